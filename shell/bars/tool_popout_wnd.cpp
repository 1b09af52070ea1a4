#include "shell/bars/tool_popout_wnd.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <utility>

namespace {

constexpr int32_t kDialogFrame = 3;  // the dialog frame's width and height
CToolPopoutWnd::Driver g_driver;

/* A 3-D frame one pixel wide: top and left in one colour, bottom and right in the other. */
void Frame3D(QPainter* p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  p->setPen(topLeft);
  p->drawLine(r.topLeft(), r.topRight());
  p->drawLine(r.topLeft(), r.bottomLeft());
  p->setPen(bottomRight);
  p->drawLine(r.bottomLeft(), r.bottomRight());
  p->drawLine(r.topRight(), r.bottomRight());
}

}  // namespace

// --- Geometry -------------------------------------------------------------------------------------------

QRect PopoutGeometry(int32_t direction, int32_t toolCount, QPoint anchor, const QRect& workArea, int32_t frameWidth,
                     int32_t frameHeight) {
  const int32_t n = std::max(toolCount, 0);
  const int32_t x = anchor.x() + 1;
  int32_t y = anchor.y();
  if (direction == kPopoutDown) {
    const int32_t height = n * kPopoutCellHeight + kPopoutColumnExtra;
    const int32_t width = 2 * frameWidth + kPopoutColumnDepth;
    int32_t top = y + 1;
    if (top + height - 1 > workArea.bottom()) top = workArea.bottom() - height + 1;
    return QRect(x + 2, top, width, height);
  }
  const int32_t width = n * kPopoutCellWidth + kPopoutRowExtra;
  const int32_t height = 2 * frameHeight + kPopoutStripDepth;
  const int32_t left = direction == kPopoutLeft ? x - n * kPopoutCellWidth + 2 : x + 2;
  return QRect(left, y, width, height);
}

/*
** Rows: x / 28 (to the left: n - x / 28); the column: y / 29, truncating
** towards zero, so that a point less than a cell before the first still
** counts as it. Outside the strip (rows: y below 0 or above 30; the column:
** x below 0 or from 32) or beyond the cells: -1.
*/
int32_t PopoutCellAt(int32_t direction, int32_t toolCount, QPoint client) {
  int32_t cell = -1;
  bool inStrip = false;
  switch (direction) {
    case kPopoutRight:
      cell = client.x() / kPopoutCellWidth;
      inStrip = client.y() >= 0 && client.y() <= kPopoutStripDepth;
      break;
    case kPopoutLeft:
      cell = toolCount - client.x() / kPopoutCellWidth;
      inStrip = client.y() >= 0 && client.y() <= kPopoutStripDepth;
      break;
    case kPopoutDown:
      cell = client.y() / kPopoutCellHeight;
      inStrip = client.x() >= 0 && client.x() < kPopoutColumnStrip;
      break;
    default:
      return -1;
  }
  return inStrip && cell >= 0 && cell <= toolCount ? cell : -1;
}

QPoint PopoutCellOrigin(int32_t direction, int32_t toolCount, int32_t k) {
  switch (direction) {
    case kPopoutLeft: return QPoint(kPopoutCellWidth * (toolCount - k) + 1, 0);
    case kPopoutDown: return QPoint(1, kPopoutCellHeight * k);
    default: return QPoint(kPopoutCellWidth * k + 1, 0);
  }
}

// --- The window -----------------------------------------------------------------------------------------

CToolPopoutWnd::CToolPopoutWnd(QWidget* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("toolPopout"));
  setMouseTracking(true);
  setAttribute(Qt::WA_DeleteOnClose, false);
}

CToolPopoutWnd::Driver CToolPopoutWnd::SetDriver(Driver driver) { return std::exchange(g_driver, std::move(driver)); }

void CToolPopoutWnd::Setup(int32_t group, QPoint anchor, int32_t direction, std::vector<int32_t> cellTools,
                           ToolImage image) {
  group_ = group;
  anchor_ = anchor;
  direction_ = direction;
  cellTools_ = std::move(cellTools);
  toolCount_ = cellTools_.empty() ? 0 : static_cast<int32_t>(cellTools_.size()) - 1;
  image_ = std::move(image);
}

void CToolPopoutWnd::ShowPopout() {
  QScreen* screen = QGuiApplication::screenAt(anchor_);
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 32767, 32767);
  setGeometry(PopoutGeometry(direction_, toolCount_, anchor_, work, kDialogFrame, kDialogFrame));
  hovered_ = 0;
  show();
  raise();
  setFocus(Qt::PopupFocusReason);
}

/* The window's own loop: the idle pump runs in it, so animation goes on while the palette is open. */
int32_t CToolPopoutWnd::RunPopout() {
  ShowPopout();
  running_ = true;
  if (g_driver) {
    g_driver(this);
    if (isVisible()) Close();
  }
  if (isVisible()) {
    QEventLoop loop;
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (isVisible() && running_) loop.processEvents(QEventLoop::WaitForMoreEvents);
  }
  running_ = false;
  return hovered_;
}

void CToolPopoutWnd::Close() {
  running_ = false;
  hide();
}

/* The frames of the window around the button face, cell 0 (the group's current tool), then the tools. */
void CToolPopoutWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const QRect all = rect();
  p.fillRect(all, pal.color(QPalette::Button));
  Frame3D(&p, all, pal.color(QPalette::Light), pal.color(QPalette::ButtonText));
  Frame3D(&p, all.adjusted(1, 1, -1, -1), pal.color(QPalette::Midlight), pal.color(QPalette::Dark));
  for (int32_t k = 0; k <= toolCount_ && k < static_cast<int32_t>(cellTools_.size()); ++k) {
    DrawCell(&p, PopoutCellOrigin(direction_, toolCount_, k), cellTools_[static_cast<size_t>(k)], hovered_ == k);
  }
}

/* A cell: the face, the tool's image (a pressed one a pixel right and down), its two 3-D frames. */
void CToolPopoutWnd::DrawCell(QPainter* p, QPoint at, int32_t tool, bool pressed) {
  const QPalette& pal = palette();
  const int x = at.x(), y = at.y();
  p->fillRect(QRect(QPoint(x + 4, y + 5), QPoint(x + 27, y + 29)), pal.color(QPalette::Button));
  const int u = pressed ? 4 : 3;
  if (image_) p->drawPixmap(x + u + 3, y + u + 5, image_(tool));
  const QColor light = pal.color(QPalette::Light), text = pal.color(QPalette::ButtonText);
  const QColor mid = pal.color(QPalette::Midlight), shadow = pal.color(QPalette::Dark);
  const QRect outer(x + 2, y + 3, 28, 29), inner(x + 3, y + 4, 26, 27);
  if (pressed) {
    Frame3D(p, outer, text, light);
    Frame3D(p, inner, shadow, mid);
  } else {
    Frame3D(p, outer, light, text);
    Frame3D(p, inner, mid, shadow);
  }
}

void CToolPopoutWnd::mouseMoveEvent(QMouseEvent* event) {
  const int32_t cell = PopoutCellAt(direction_, toolCount_, event->position().toPoint());
  if (cell != hovered_) {
    hovered_ = cell;
    repaint();
  }
  QWidget::mouseMoveEvent(event);
}

/*
** Any press, release or double click closes the window with the hovered
** cell as the choice. A press outside the window closes it too and then
** reaches the window under the pointer as usual (Qt replays it there).
*/
void CToolPopoutWnd::mousePressEvent(QMouseEvent*) { Close(); }

void CToolPopoutWnd::mouseReleaseEvent(QMouseEvent*) { Close(); }
void CToolPopoutWnd::mouseDoubleClickEvent(QMouseEvent*) { Close(); }
void CToolPopoutWnd::keyPressEvent(QKeyEvent*) { Close(); }

void CToolPopoutWnd::hideEvent(QHideEvent* event) {
  running_ = false;
  QWidget::hideEvent(event);
}
