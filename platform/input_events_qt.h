// Which of Qt's events are the user's input.
#pragma once

#include <QEvent>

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
