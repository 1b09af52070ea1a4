// Where dialogs open. Each dialog class remembers, for as long as the
// program runs, where the user last left it (a class that keeps no pair of
// its own shares its base class's). A dialog opening for the first time
// sits centred across the main window and a third of the way down it; every
// dialog is kept on the desktop (the screen's available area).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// One class's remembered position.
struct RememberedPosition {
  bool valid = false;
  QPoint point;
};

/* Saving stores the point and marks it valid (true); loading copies it out and answers whether one was stored. */
bool RememberDialogPosition(bool save, QPoint* point, RememberedPosition* stored);

/*
** A window's default top-left corner over the main window's rectangle: x =
** (main left + main right - width) / 2, y = (main top + main bottom -
** height) / 3, both truncated toward zero (right and bottom exclusive).
*/
QPoint DefaultDialogPosition(const QRect& main, const QSize& window);

/* The same for a window and its main window (the dialog owner's); (0, 0) without one. */
QPoint DefaultDialogPosition(const QWidget* window);

/*
** The top-left corner at which a window of the size lies on the desktop as
** near to the point as it can: moved right onto the left edge or left by
** what sticks out on the right, the same vertically. A window larger than
** the desktop keeps its top-left corner on it.
*/
QPoint PlaceOnDesktop(const QRect& desktop, const QSize& window, QPoint at);

/* Moves the window to the point kept on the available area of the screen under it. */
void PlaceDialogOnDesktop(QWidget* window, int x, int y);
