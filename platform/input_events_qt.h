// Which of Qt's events are the user's input, and the input state kept from
// the events the windows received.
#pragma once

#include <QEvent>
#include <QPoint>

class QObject;
class QWidget;

/* Key presses and releases, mouse buttons and the wheel; with withMoves pointer moves too. */
inline bool IsUserInputEvent(QEvent::Type t, bool withMoves = false) {
  switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      return true;
    case QEvent::MouseMove:
      return withMoves;
    default:
      return false;
  }
}

/*
** Keeps the input state an event brings, for CursorPosition, KeysDown and
** WidgetUnderPointer: an event given to a window (every pointer and key
** event of the display server passes its window first) sets the pointer's
** screen position and the window under it (a leave clears it), the
** modifier keys held and, for a key event, the change of a modifier key.
** Any other receiver or event is left alone. Answers whether the event
** brought input state.
*/
bool RecordInputEvent(QObject* receiver, const QEvent* event);

/*
** The widget under the pointer: the deepest child of the received window
** at the received position (no round trip to the display server); null
** when the pointer has left the program's windows. With a position set by
** a test, or before any event came, the widget at CursorPosition.
*/
QWidget* WidgetUnderPointer();

/*
** Lets WidgetUnderPointer keep its last answer while the pointer stays put:
** an application event filter counts the widget events that can change
** which widget lies under a place (shown, hidden, moved, resized, restacked,
** a child added or removed, a new parent), and any of them drops the answer.
** Installed once, with the application's own input filter.
*/
void WatchWidgetLayout();

/*
** The widget's point of a screen point, as QWidget::mapFromGlobal gives it:
** with the layout watched, the widget's shift is found once and kept until
** a widget moves, is resized, shown, hidden or given a new parent.
*/
QPoint MapFromScreen(QWidget* widget, QPoint global);

/* Forgets the state received (the position and keys are read afresh until the next event). */
void ForgetReceivedInput();
