#include "shell/views/view_cursors.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <iterator>
#include <map>

namespace {

// Hover state -> shape, one row per state.
constexpr ViewCursor kHoverCursors[] = {
    ViewCursor::kPlain,          // 0 plain arrow
    ViewCursor::kOverObject,     // 1 over an object
    ViewCursor::kStretch,        // 2 stretch a locus endpoint
    ViewCursor::kPress,          // 3 press a button
    ViewCursor::kPlain,          // 4
    ViewCursor::kOverObject,     // 5
    ViewCursor::kTool,           // 6
    ViewCursor::kTool,           // 7
    ViewCursor::kTool,           // 8
    ViewCursor::kTool,           // 9 construction tool
    ViewCursor::kTextTool,       // 10 text tool
    ViewCursor::kTextToolLabel,  // 11 text tool over a label that can be shown or hidden
    ViewCursor::kOverLabel,      // 12 over a label
    ViewCursor::kIBeam,          // 13 text insertion
    ViewCursor::kAltHeld,        // 14 Alt held
    ViewCursor::kScrolling,      // 15 scrolling
    ViewCursor::kSizeHor,        // 16 rescaling a horizontal axis
    ViewCursor::kSizeVer,        // 17 rescaling a vertical axis
};
static_assert(std::size(kHoverCursors) == 18, "one shape per hover state 0-17");

/* The program's arrow with a badge beside its tip: a dot, a letter or a letter and a box. */
QCursor DrawnArrow(char badge, bool boxed) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QPolygon arrow({{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}});
  p.setPen(Qt::white);
  p.setBrush(Qt::black);
  p.drawPolygon(arrow);
  p.setPen(Qt::black);
  if (badge == '.') {
    p.setBrush(Qt::black);
    p.drawEllipse(QPoint(17, 17), 3, 3);
  } else if (badge) {
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(12, 10, 12, 12), Qt::AlignCenter, QString(QChar(badge)));
    if (boxed) p.drawRect(QRect(12, 22, 8, 6));
  }
  p.end();
  return QCursor(pixmap, 0, 0);
}

}  // namespace

ViewCursor CursorOfHoverState(int32_t state) {
  if (state < 0 || state >= static_cast<int32_t>(std::size(kHoverCursors))) return ViewCursor::kPlain;
  return kHoverCursors[state];
}

QCursor CursorOf(ViewCursor shape) {
  // shape                      system cursor, or 0 for a drawn one   badge  boxed
  struct Row {
    ViewCursor shape;
    Qt::CursorShape system;
    char badge;
    bool boxed;
  };
  static constexpr Row kRows[] = {
      {ViewCursor::kArrow, Qt::ArrowCursor, 0, false},
      {ViewCursor::kWait, Qt::WaitCursor, 0, false},
      {ViewCursor::kIBeam, Qt::IBeamCursor, 0, false},
      {ViewCursor::kSizeHor, Qt::SizeHorCursor, 0, false},
      {ViewCursor::kSizeVer, Qt::SizeVerCursor, 0, false},
      {ViewCursor::kPlain, Qt::ArrowCursor, 0, false},
      {ViewCursor::kStretch, Qt::SizeFDiagCursor, 0, false},
      {ViewCursor::kPress, Qt::PointingHandCursor, 0, false},
      {ViewCursor::kTool, Qt::CrossCursor, 0, false},
      {ViewCursor::kAltHeld, Qt::OpenHandCursor, 0, false},
      {ViewCursor::kScrolling, Qt::ClosedHandCursor, 0, false},
      {ViewCursor::kOverObject, Qt::BitmapCursor, '.', false},
      {ViewCursor::kTextTool, Qt::BitmapCursor, 'A', false},
      {ViewCursor::kTextToolLabel, Qt::BitmapCursor, 'A', true},
      {ViewCursor::kOverLabel, Qt::BitmapCursor, 'a', false},
      {ViewCursor::kPickObject, Qt::BitmapCursor, '+', false},
      {ViewCursor::kPickNothing, Qt::ArrowCursor, 0, false},
  };
  static std::map<ViewCursor, QCursor> drawn;  // each drawn once
  for (const Row& r : kRows) {
    if (r.shape != shape) continue;
    if (r.system != Qt::BitmapCursor) return QCursor(r.system);
    auto it = drawn.find(shape);
    if (it == drawn.end()) it = drawn.emplace(shape, DrawnArrow(r.badge, r.boxed)).first;
    return it->second;
  }
  return QCursor(Qt::ArrowCursor);
}
