#include "platform/image_region_copy_qt.h"

#include <cstring>

bool CopyImageRegion(const QImage& source, const QRegion& region, QImage* target, QPoint offset) {
  const bool targetFits =
      target && (target->format() == QImage::Format_RGB32 || target->format() == QImage::Format_ARGB32_Premultiplied);
  if (!targetFits || source.format() != QImage::Format_RGB32 ||
      source.devicePixelRatio() != 1.0 || target->devicePixelRatio() != 1.0) {
    return false;
  }
  const QRect reach = source.rect().intersected(target->rect().translated(offset));
  if (reach.isEmpty()) return true;
  // bits() on the target as a painter's begin takes it: a shared image is detached once.
  uchar* to = nullptr;
  const uchar* from = source.constBits();
  const qsizetype fromStride = source.bytesPerLine();
  for (const QRect& part : region) {
    const QRect r = part.intersected(reach);
    if (r.isEmpty()) continue;
    if (!to) to = target->bits();
    const qsizetype toStride = target->bytesPerLine();
    const size_t bytes = sizeof(quint32) * static_cast<size_t>(r.width());
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const uchar* row = from + fromStride * y + sizeof(quint32) * r.left();
      uchar* into = to + toStride * (y - offset.y()) + sizeof(quint32) * (r.left() - offset.x());
      std::memcpy(into, row, bytes);
    }
  }
  // A painter draws a one-pixel source as a fill of its colour, which is opaque.
  if (to && region.boundingRect().size() == QSize(1, 1)) {
    const QPoint p = region.boundingRect().topLeft() - offset;
    quint32* pixel = reinterpret_cast<quint32*>(to + target->bytesPerLine() * p.y()) + p.x();
    *pixel |= 0xFF000000u;
  }
  return true;
}
