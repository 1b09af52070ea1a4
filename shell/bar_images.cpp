/*
 * Draws small black icons in code on transparent square pixmaps, either a fixed figure chosen by
 * image number or a text glyph centred in a square of the caller's size.
 */
#include "shell/bar_images.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace {

constexpr int kToolSide = 20;

}  // namespace

// The figures' coordinates are written for a 20-pixel square and do not scale with kToolSide; any
// number without its own case gets the default figure.
QIcon ToolboxIcon(int image) {
  QPixmap pixmap(kToolSide, kToolSide);
  // A new pixmap's contents are undefined, so it is cleared before painting.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(Qt::black, 1.4));
  switch (image) {
    case kImageArrow:
      p.setBrush(Qt::black);
      p.drawPolygon(QPolygon({{6, 2}, {6, 17}, {9, 13}, {12, 18}, {14, 17}, {11, 12}, {16, 12}}));
      break;
    case kImagePoint:
      p.setBrush(Qt::black);
      p.drawEllipse(QPointF(10, 10), 3.5, 3.5);
      break;
    case kImageCompass:
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(10, 10), 7, 7);
      p.setBrush(Qt::black);
      p.drawEllipse(QPointF(10, 10), 1.5, 1.5);
      break;
    case kImageStraightedge:
      p.drawLine(QPointF(3, 16), QPointF(17, 4));
      p.setBrush(Qt::black);
      p.drawEllipse(QPointF(3, 16), 1.8, 1.8);
      p.drawEllipse(QPointF(17, 4), 1.8, 1.8);
      break;
    case kImageText: {
      QFont font = p.font();
      font.setPixelSize(15);
      font.setBold(true);
      p.setFont(font);
      p.drawText(QRect(0, 0, kToolSide, kToolSide), Qt::AlignCenter, QStringLiteral("A"));
      break;
    }
    default:  // the custom tool: two stacked arrows
      p.setBrush(Qt::black);
      p.drawPolygon(QPolygon({{4, 13}, {10, 5}, {16, 13}}));
      p.drawLine(QPointF(4, 16), QPointF(16, 16));
      break;
  }
  // Painting ends before the icon takes the pixmap.
  p.end();
  return QIcon(pixmap);
}

QIcon GlyphIcon(const QString& glyph, int side) {
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  QFont font = p.font();
  // Integer division: side 20 gives 13 pixels; below side 12 the minimum of 8 applies.
  font.setPixelSize(std::max(8, side * 2 / 3));
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, glyph);
  p.end();
  return QIcon(pixmap);
}
