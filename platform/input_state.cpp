#include "platform/input_state.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <optional>

#include "platform/input_events_qt.h"

namespace {

struct Overrides {
  std::optional<PointerScreenPos> cursor;
  std::optional<uint32_t> keys;
  std::optional<bool> primaryButton;
};

Overrides& TheOverrides() {
  static Overrides overrides;
  return overrides;
}

// What the events given to the windows said.
struct Received {
  bool pointerSeen = false;  // a pointer event came: position and window are known
  bool keysSeen = false;     // an input event came: the modifier keys are known
  QPoint position;
  QPointer<QWindow> window;  // the window the pointer is over; null once it has left
  QPointer<QWidget> top;     // that window's top-level widget, found once per window
  uint32_t keys = 0;
};

Received& TheReceived() {
  static Received received;
  return received;
}

uint32_t KeyBits(Qt::KeyboardModifiers m) {
  uint32_t keys = 0;
  if (m & Qt::ShiftModifier) keys |= kKeyShift;
  if (m & Qt::ControlModifier) keys |= kKeyControl;
  if (m & Qt::AltModifier) keys |= kKeyAlt;
  return keys;
}

/* The bit of a modifier key, 0 for other keys. */
uint32_t ModifierKeyBit(int key) {
  switch (key) {
    case Qt::Key_Shift:
      return kKeyShift;
    case Qt::Key_Control:
      return kKeyControl;
    case Qt::Key_Alt:
      return kKeyAlt;
    default:
      return 0;
  }
}

void PointerAt(Received& r, QWindow* window, QPointF global) {
  r.pointerSeen = true;
  r.position = global.toPoint();
  if (r.window != window) {
    r.window = window;
    r.top = nullptr;
  }
}

}  // namespace

bool RecordInputEvent(QObject* receiver, const QEvent* event) {
  auto* window = qobject_cast<QWindow*>(receiver);
  if (!window || !event) return false;
  Received& r = TheReceived();
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<const QMouseEvent*>(event);
      PointerAt(r, window, mouse->globalPosition());
      r.keys = KeyBits(mouse->modifiers());
      r.keysSeen = true;
      return true;
    }
    case QEvent::Wheel: {
      auto* wheel = static_cast<const QWheelEvent*>(event);
      PointerAt(r, window, wheel->globalPosition());
      r.keys = KeyBits(wheel->modifiers());
      r.keysSeen = true;
      return true;
    }
    case QEvent::Enter:
      PointerAt(r, window, static_cast<const QEnterEvent*>(event)->globalPosition());
      return true;
    case QEvent::Leave:
      if (r.window == window) r.window = nullptr;
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<const QKeyEvent*>(event);
      r.keys = KeyBits(key->modifiers());
      // The event of a modifier key itself may or may not count it held.
      if (uint32_t bit = ModifierKeyBit(key->key())) {
        r.keys = event->type() == QEvent::KeyPress ? (r.keys | bit) : (r.keys & ~bit);
      }
      r.keysSeen = true;
      return true;
    }
    default:
      return false;
  }
}

void ForgetReceivedInput() { TheReceived() = {}; }

PointerScreenPos CursorPosition() {
  if (TheOverrides().cursor) return *TheOverrides().cursor;
  if (TheReceived().pointerSeen) return {TheReceived().position.x(), TheReceived().position.y()};
  QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

QWidget* WidgetUnderPointer() {
  Received& r = TheReceived();
  if (TheOverrides().cursor || !r.pointerSeen) {
    PointerScreenPos s = CursorPosition();
    return QApplication::widgetAt(QPoint(s.x, s.y));
  }
  if (!r.window || !r.window->isVisible()) return nullptr;
  if (!r.top) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->windowHandle() == r.window) r.top = top;
    }
  }
  if (!r.top || !r.top->isVisible()) return nullptr;
  QPoint local = r.top->mapFromGlobal(r.position);
  if (!r.top->rect().contains(local)) return nullptr;
  QWidget* child = r.top->childAt(local);
  return child ? child : r.top.data();
}

uint32_t KeysDown() {
  if (TheOverrides().keys) return *TheOverrides().keys;
  if (TheReceived().keysSeen) return TheReceived().keys;
  return KeyBits(QGuiApplication::queryKeyboardModifiers());
}

bool PrimaryButtonDown() {
  if (TheOverrides().primaryButton) return *TheOverrides().primaryButton;
  return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

void OverrideCursorPosition(PointerScreenPos point) { TheOverrides().cursor = point; }
void OverrideKeysDown(uint32_t keys) { TheOverrides().keys = keys; }
void OverridePrimaryButton(bool down) { TheOverrides().primaryButton = down; }
void ClearInputOverrides() { TheOverrides() = {}; }
