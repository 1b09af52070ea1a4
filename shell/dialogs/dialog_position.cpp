/*
 * Works out where a dialog opens: it stores and recalls a class's last position, computes a
 * default place over the main window, and moves a window so that it stays on a screen.
 */
#include "shell/dialogs/dialog_position.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/modal_qt.h"

bool RememberDialogPosition(bool save, QPoint* point, RememberedPosition* stored) {
  if (save) {
    stored->point = *point;
    stored->valid = true;
    return true;
  }
  *point = stored->point;
  // The point is overwritten even when nothing was stored, so use it only if the answer is true.
  return stored->valid;
}

QPoint DefaultDialogPosition(const QRect& main, const QSize& window) {
  // Left plus width is used because QRect::right() is one less. For a main window at (100, 50) of
  // 800 by 600 and a dialog of 300 by 200: x = (100 + 900 - 300) / 2 = 350, y = (50 + 650 - 200) /
  // 3 = 166.
  const int right = main.left() + main.width(), bottom = main.top() + main.height();
  return QPoint((main.left() + right - window.width()) / 2, (main.top() + bottom - window.height()) / 3);
}

QPoint DefaultDialogPosition(const QWidget* window) {
  const QWidget* main = window && window->parentWidget() ? window->parentWidget()->window() : DialogOwner();
  if (!window || !main) return QPoint(0, 0);
  return DefaultDialogPosition(main->frameGeometry(), window->frameGeometry().size());
}

/*
** Each axis: onto the near edge when before it, else back by what passes the
** far edge; the near edge wins for a window larger than the desktop, so its
** title stays reachable.
*/
QPoint PlaceOnDesktop(const QRect& desktop, const QSize& window, QPoint at) {
  auto place = [](int at, int size, int low, int high) {
    if (at < low) return low;
    // On a desktop from 0 to 1000, size 300 at 800 passes the edge by 100 and moves to 700. Size
    // 1200 at 50 would land at -200, and the last line returns 0.
    if (at + size > high) at -= at + size - high;
    return std::max(at, low);
  };
  return QPoint(place(at.x(), window.width(), desktop.left(), desktop.left() + desktop.width()),
                place(at.y(), window.height(), desktop.top(), desktop.top() + desktop.height()));
}

void PlaceDialogOnDesktop(QWidget* window, int x, int y) {
  if (!window) return;
  QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
  // No screen lies under a point remembered from a monitor since unplugged, so the window's own
  // screen and then the primary one are tried.
  if (!screen) screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  QPoint at(x, y);
  if (screen) at = PlaceOnDesktop(screen->availableGeometry(), window->frameGeometry().size(), at);
  window->move(at);
}
