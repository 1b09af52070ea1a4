#include "shell/controls/popup_button_face.h"

#include <QPainter>
#include <QPalette>
#include <QPolygon>

namespace {

// The narrowest item whose arrow sits at its own right edge.
constexpr int kArrowRoom = 22;

// A rectangle with exclusive right and bottom edges, as the face is laid out.
struct Edges {
  int left, top, right, bottom;
  QRect Rect() const { return QRect(left, top, right - left, bottom - top); }
};

Edges EdgesOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

/* A frame one pixel wide: the top and left edges in one colour, the bottom and right in the other. */
void Draw3dFrame(QPainter* p, const Edges& e, const QColor& topLeft, const QColor& bottomRight) {
  int w = e.right - e.left, h = e.bottom - e.top;
  if (w <= 0 || h <= 0) return;
  p->fillRect(e.left, e.top, w - 1, 1, topLeft);
  p->fillRect(e.left, e.top, 1, h - 1, topLeft);
  p->fillRect(e.right - 1, e.top, 1, h, bottomRight);
  p->fillRect(e.left, e.bottom - 1, w, 1, bottomRight);
}

/* The inner frame: the item with its left and top edges in by 2 (with the focus, its right and bottom too). */
Edges InnerFrame(const QRect& item, bool focused) {
  Edges e = EdgesOf(item);
  e.left += 2;
  e.top += 2;
  e.right -= focused ? 2 : 1;
  e.bottom -= focused ? 2 : 1;
  return e;
}

}  // namespace

PopupFaceRects PopupFaceGeometry(const QRect& item, bool focused) {
  PopupFaceRects out;
  Edges text = InnerFrame(item, focused);
  text.top += 2;
  text.left += 18;
  out.text = text.Rect();
  Edges e = EdgesOf(item);
  int right = e.right;
  if (item.width() < kArrowRoom) right += (kArrowRoom - item.width()) / 2;
  out.arrow = {QPoint(right - 15, e.top + 8), QPoint(right - 7, e.top + 8), QPoint(right - 11, e.top + 12)};
  return out;
}

void DrawPopupButtonFace(QPainter* p, const QPalette& palette, const QRect& item, bool focused, bool enabled,
                         const QString& text) {
  const QColor face = palette.color(QPalette::Button);
  p->save();
  p->fillRect(item, face);
  Edges outer = EdgesOf(item);
  outer.left += 1;
  outer.top += 1;
  if (focused) {
    outer.right -= 1;
    outer.bottom -= 1;
  }
  Draw3dFrame(p, outer, palette.color(QPalette::Light), Qt::black);
  Draw3dFrame(p, InnerFrame(item, focused), face, palette.color(QPalette::Dark));
  QRect textRect = PopupFaceGeometry(item, focused).text;
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
  if (enabled) {
    p->setPen(palette.color(QPalette::Active, QPalette::ButtonText));
    p->drawText(textRect, flags, text);
  } else {
    p->setPen(Qt::white);
    p->drawText(textRect.translated(1, 1), flags, text);
    p->setPen(palette.color(QPalette::Disabled, QPalette::ButtonText));
    p->drawText(textRect, flags, text);
  }
  if (focused) {
    p->setPen(Qt::black);
    p->setBrush(Qt::NoBrush);
    p->drawRect(item.adjusted(0, 0, -1, -1));
    QPen dotted(Qt::black, 1, Qt::DotLine);
    p->setPen(dotted);
    p->drawRect(item.adjusted(4, 4, -5, -5));
  }
  p->restore();
}

void DrawPopupArrow(QPainter* p, const QPalette& palette, const QRect& item, bool enabled, bool active) {
  const auto corners = PopupFaceGeometry(item, false).arrow;
  QPolygon arrow(QList<QPoint>(corners.begin(), corners.end()));
  p->save();
  p->setPen(Qt::NoPen);
  if (enabled && active) {
    p->setBrush(Qt::black);
    p->drawPolygon(arrow);
  } else {
    p->setBrush(palette.color(QPalette::Disabled, QPalette::ButtonText));
    p->drawPolygon(arrow);
    p->setBrush(Qt::white);
    p->drawPolygon(arrow.translated(1, 1));
  }
  p->restore();
}
