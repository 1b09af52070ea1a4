#include "platform/input_state.h"

#include <QApplication>
#include <QCoreApplication>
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

// The last answer of WidgetUnderPointer, good while the pointer, its window
// and every widget's place, size, visibility, stacking and parent are as
// they were then: an idle pass between two moves asks again for the same
// place. The widget events that change any of them are counted by an
// application event filter; without it the answer is never kept.
enum LookupAnswer : uint8_t { kAnswerNone, kAnswerTop, kAnswerChild };
struct Lookup {
  bool kept = false;
  uint64_t layout = 0;
  QPointer<QWindow> window;
  QPointer<QWidget> top;
  QPoint position;
  LookupAnswer answer = kAnswerNone;
  QPointer<QWidget> child;
};

// The last widget whose screen offset MapFromScreen found, good while no
// widget moved, was resized, shown, hidden or given a new parent.
struct KeptOffset {
  bool kept = false;
  uint64_t layout = 0;
  QPointer<QWidget> widget;
  QPoint offset;  // added to a screen point, the widget's point
};

struct LayoutWatch {
  QPointer<QObject> filter;  // the event filter counting the changes; none: nothing is kept
  uint64_t changes = 0;
  Lookup last;
  KeptOffset offset;
};

LayoutWatch& TheLayoutWatch() {
  static LayoutWatch watch;
  return watch;
}

bool ChangesWidgetLayout(QEvent::Type t) {
  switch (t) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::ZOrderChange:
    case QEvent::ParentChange:
    case QEvent::WindowStateChange:
    case QEvent::LayoutDirectionChange:
      return true;
    default:
      return false;
  }
}

class LayoutFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (receiver->isWidgetType() && ChangesWidgetLayout(event->type())) ++TheLayoutWatch().changes;
    return false;
  }
};

}  // namespace

void WatchWidgetLayout() {
  LayoutWatch& w = TheLayoutWatch();
  if (w.filter || !QCoreApplication::instance()) return;
  w.filter = new LayoutFilter(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(w.filter);
}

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

void ForgetReceivedInput() {
  TheReceived() = {};
  TheLayoutWatch().last = {};
  TheLayoutWatch().offset = {};
}

/*
** QWidget::mapFromGlobal walks the widget's parents and its window on every
** call, and each idle pass and pointer move maps the pointer into the view.
** A widget's mapping is a plain shift: the shift is found once and kept
** while the layout watch counts no change. It is kept only when the widget
** maps two far places (on either side of the origin) by the same shift,
** so a transformed or half-pixel mapping is always asked of the widget.
*/
QPoint MapFromScreen(QWidget* widget, QPoint global) {
  LayoutWatch& w = TheLayoutWatch();
  if (!widget || w.filter.isNull()) return widget ? widget->mapFromGlobal(global) : global;
  KeptOffset& k = w.offset;
  if (!k.kept || k.layout != w.changes || k.widget != widget) {
    const QPoint origin = widget->mapFromGlobal(QPoint(0, 0)), far(1 << 14, 1 << 14);
    const bool shift = widget->mapFromGlobal(far) == origin + far && widget->mapFromGlobal(-far) == origin - far;
    k = {shift, w.changes, widget, origin};
    if (!shift) return widget->mapFromGlobal(global);
  }
  return global + k.offset;
}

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
  LayoutWatch& w = TheLayoutWatch();
  Lookup& last = w.last;
  // The same place with nothing moved, shown, hidden or restacked since: the same widget.
  bool watched = !w.filter.isNull();
  if (watched && last.kept && last.layout == w.changes && last.window == r.window && last.top == r.top &&
      last.position == r.position && (last.answer != kAnswerChild || last.child)) {
    return last.answer == kAnswerNone ? nullptr : last.answer == kAnswerTop ? r.top.data() : last.child.data();
  }
  QPoint local = r.top->mapFromGlobal(r.position);
  LookupAnswer answer = kAnswerNone;
  QWidget* child = nullptr;
  if (r.top->rect().contains(local)) {
    child = r.top->childAt(local);
    answer = child ? kAnswerChild : kAnswerTop;
  }
  last = {watched, w.changes, r.window, r.top, r.position, answer, child};
  return answer == kAnswerNone ? nullptr : child ? child : r.top.data();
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
