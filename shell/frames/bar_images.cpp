/*
 * Paints the bars' button pictures at run time. Both functions work alike: a transparent pixmap, a
 * painter on it, black shapes or text, then an icon made from the pixmap. ToolboxIcon picks its
 * shape by image number on a fixed grid, so its coordinates do not scale, while GlyphIcon derives
 * its text size from the side it is given.
 */
#include "shell/frames/bar_images.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace {

constexpr int kToolSide = 20;

}  // namespace

QIcon ToolboxIcon(int image) {
  QPixmap pixmap(kToolSide, kToolSide);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(Qt::black, 1.4));
  const QPolygon arrow({{6, 2}, {6, 17}, {9, 13}, {12, 18}, {14, 17}, {11, 12}, {16, 12}});
  switch (image) {
    case kImageArrow:
      p.setBrush(Qt::black);
      p.drawPolygon(arrow);
      break;
    case kImageRotateArrow:  // the arrow and a turn around it
      p.setBrush(Qt::black);
      // Three pixels to the left, so the arrow spans x 3 to 13 and leaves room on the right for
      // the arc.
      p.drawPolygon(arrow.translated(-3, 0));
      p.setBrush(Qt::NoBrush);
      // Angles count in sixteenths of a degree, anticlockwise from three o'clock: the arc starts
      // at the top (90) and runs 200 degrees clockwise to -110, just past the bottom.
      p.drawArc(QRectF(9, 3, 9, 14), 90 * 16, -200 * 16);
      break;
    case kImageDilateArrow:  // the arrow and a growing corner
      p.setBrush(Qt::black);
      p.drawPolygon(arrow.translated(-3, 0));
      p.drawLine(QPointF(13, 6), QPointF(18, 1));
      p.drawLine(QPointF(18, 1), QPointF(18, 5));
      p.drawLine(QPointF(18, 1), QPointF(14, 1));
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
    case kImageRay:  // from its point through the edge
      p.drawLine(QPointF(3, 16), QPointF(19, 2));
      p.setBrush(Qt::black);
      p.drawEllipse(QPointF(3, 16), 1.8, 1.8);
      break;
    case kImageLine:  // edge to edge
      p.drawLine(QPointF(1, 18), QPointF(19, 2));
      break;
    case kImageInformation: {
      QFont font = p.font();
      font.setPixelSize(15);
      font.setBold(true);
      p.setFont(font);
      p.drawText(QRect(0, 0, kToolSide, kToolSide), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    case kImageText: {
      QFont font = p.font();
      font.setPixelSize(15);
      font.setBold(true);
      p.setFont(font);
      p.drawText(QRect(0, 0, kToolSide, kToolSide), Qt::AlignCenter, QStringLiteral("A"));
      break;
    }
    // Also catches numbers outside the enum, so no value gives a blank icon.
    default:  // the custom tool: two stacked arrows
      p.setBrush(Qt::black);
      p.drawPolygon(QPolygon({{4, 13}, {10, 5}, {16, 13}}));
      p.drawLine(QPointF(4, 16), QPointF(16, 16));
      break;
  }
  // Ends painting explicitly; otherwise the painter would still be active on the pixmap when the
  // icon is made from it.
  p.end();
  return QIcon(pixmap);
}

QIcon GlyphIcon(const QString& glyph, int side) {
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  QFont font = p.font();
  // Two thirds of the side in whole pixels, but at least 8: side 20 gives 13, side 9 would give 6
  // and gets 8.
  font.setPixelSize(std::max(8, side * 2 / 3));
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, glyph);
  p.end();
  return QIcon(pixmap);
}
