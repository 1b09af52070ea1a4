/*
 * Answers questions about input while other work is running: whether an interrupting key or click
 * came, which arrows are held, and which sketch command a key stands for. An interrupt poll runs
 * pending events through a temporary filter that eats what was asked for and holds back other user
 * input, which is posted again when the filter is destroyed. The arrow state is shared: both the
 * filter and TrackArrowKey write it, and PollArrowKeys reads it and clears the mark of a new
 * press.
 */
#include "winport/input_polling.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <vector>

#include "platform/input_events_qt.h"
#include "platform/input_state.h"
#include "platform/virtual_keys_qt.h"
#include "winport/engine_entries.h"
#include "winport/idle_update.h"

namespace winport {

namespace {

// The key commands.
constexpr struct {
  int32_t key;
  SketchKeyCode code;
  SketchKeyCode altCode;  // none: refused with Alt
} kKeyCommands[] = {
    // clang-format off
    // key        code                 with Alt
    {kVkEscape, kSketchKeyEscape,    kSketchKeyNone},
    {kVkLeft,   kSketchKeyLeft,      kSketchKeyAltLeft},
    {kVkRight,  kSketchKeyRight,     kSketchKeyAltRight},
    {kVkUp,     kSketchKeyUp,        kSketchKeyAltUp},
    {kVkDown,   kSketchKeyDown,      kSketchKeyAltDown},
    {kVkBack,   kSketchKeyBackspace, kSketchKeyNone},
    {kVkDelete, kSketchKeyDelete,    kSketchKeyNone},
    {kVkReturn, kSketchKeyEnter,     kSketchKeyNone},
    {kVkHome,   kSketchKeyHome,      kSketchKeyNone},
    {kVkEnd,    kSketchKeyEnd,       kSketchKeyNone},
    // clang-format on
};

bool IsMouse(QEvent::Type t) {
  return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick ||
         t == QEvent::MouseMove;
}

/*
** The filter of one poll. What it takes is eaten; the input it does not
** look for is held (a copy posted again afterwards) unless the poll takes
** all the keys.
*/
class PollFilter : public QObject {
 public:
  explicit PollFilter(int32_t flags, bool takeKeys) : flags_(flags), takeKeys_(takeKeys) {}
  ~PollFilter() override {
    for (auto& [receiver, event] : held_) {
      // Posting hands the copy to the event queue, which deletes it after delivery. A receiver
      // destroyed during the poll has turned the guarded pointer null, and then the copy must be
      // deleted here.
      if (receiver) {
        QCoreApplication::postEvent(receiver, event);
      } else {
        delete event;
      }
    }
  }

  bool hit() const { return hit_; }
  bool waiting() const { return waitingKey_ != 0 || waitingMouse_; }
  // Arrow keys seen pressed in this poll, and their state at its end.
  bool arrowPressed = false;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    QEvent::Type t = event->type();
    if (!IsUserInputEvent(t, true)) return false;
    // Input that Mouse or Key turns down falls through to Hold, which returns true as well, so no
    // event accepted as user input reaches its receiver during the poll.
    if (IsMouse(t)) return Mouse(t, static_cast<QMouseEvent*>(event)) || Hold(receiver, event);
    if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
      if (Key(t, static_cast<QKeyEvent*>(event))) return true;
    }
    return Hold(receiver, event);
  }

 private:
  bool Mouse(QEvent::Type t, QMouseEvent* event) {
    // After a taken press, all mouse events are eaten up to and including the left button's
    // release, so no window gets a release whose press it never saw.
    if (waitingMouse_) {
      if (t == QEvent::MouseButtonRelease && event->button() == Qt::LeftButton) waitingMouse_ = false;
      return true;
    }
    // Only the first left press counts as a hit. The second press of a double click arrives as its
    // own event type and is therefore held, not taken.
    if (hit_ || !(flags_ & kInterruptClick) || t != QEvent::MouseButtonPress || event->button() != Qt::LeftButton) {
      return false;
    }
    hit_ = true;
    waitingMouse_ = true;
    return true;
  }

  bool Key(QEvent::Type t, QKeyEvent* event) {
    int key = event->key();
    if (t == QEvent::KeyRelease) {
      // A repeating key can send release events while it is still down; those must not end the
      // wait.
      if (key == waitingKey_ && !event->isAutoRepeat()) waitingKey_ = 0;
      TrackArrow(key, false);
      // takenKey_ stays set after waitingKey_ is cleared, so the release of the taken key is eaten
      // like its press.
      return takeKeys_ || key == takenKey_;
    }
    // Repeats of the taken key belong to the press already eaten; holding them would deliver them
    // later as fresh input.
    if (event->isAutoRepeat() && key == takenKey_) return true;
    TrackArrow(key, true);
    bool wanted = (flags_ & kInterruptAnyKey) || ((flags_ & kInterruptEscape) && key == Qt::Key_Escape);
    if (!hit_ && wanted) {
      hit_ = true;
      takenKey_ = waitingKey_ = key;
      return true;
    }
    return takeKeys_;
  }

  void TrackArrow(int key, bool down);

  bool Hold(QObject* receiver, QEvent* event) {
    // The toolkit owns the original event and may destroy it once the filter returns, so only a
    // clone can be kept.
    held_.push_back({QPointer<QObject>(receiver), event->clone()});
    return true;
  }

  int32_t flags_;
  bool takeKeys_;
  bool hit_ = false;
  bool waitingMouse_ = false;
  int waitingKey_ = 0;
  int takenKey_ = 0;
  std::vector<std::pair<QPointer<QObject>, QEvent*>> held_;
};

// The arrow keys held, as the polls have seen them pressed and released.
struct ArrowState {
  bool left, right, up, down;
} g_arrows = {};
bool g_arrowPressed = false;  // an arrow went down since the last poll

void PollFilter::TrackArrow(int key, bool down) {
  switch (key) {
    case Qt::Key_Left: g_arrows.left = down; break;
    case Qt::Key_Right: g_arrows.right = down; break;
    case Qt::Key_Up: g_arrows.up = down; break;
    case Qt::Key_Down: g_arrows.down = down; break;
    default: return;
  }
  // arrowPressed speaks for this poll alone; g_arrowPressed lasts until PollArrowKeys reads it.
  if (down) {
    arrowPressed = true;
    g_arrowPressed = true;
  }
}

/*
** Lets the pending events run once through the filter with the idle step
** held back, then waits, a bounded time, for the release of what it took.
*/
void RunPoll(PollFilter* filter) {
  // The events run below could otherwise start an idle step in the middle of the work that is
  // polling.
  ScopedIdleBusy busy;
  QCoreApplication* app = QCoreApplication::instance();
  app->installEventFilter(filter);
  QCoreApplication::processEvents(QEventLoop::AllEvents, 0);
  QElapsedTimer waited;
  waited.start();
  // The filter must still be installed when the release arrives, or a window would receive it
  // without its press. The time limit keeps a key that stays down from blocking the caller.
  while (filter->waiting() && waited.elapsed() < kReleaseWaitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  app->removeEventFilter(filter);
}

}  // namespace

bool PollUserInterrupt(int32_t flags) {
  // With none of the three flags set, no events are run at all.
  if (!QCoreApplication::instance() || !(flags & (kInterruptAnyKey | kInterruptClick | kInterruptEscape))) {
    return false;
  }
  // The held input is posted when this goes out of scope, after RunPoll has removed the filter, so
  // the filter cannot catch it a second time.
  PollFilter filter(flags, false);
  RunPoll(&filter);
  return filter.hit();
}

bool IsShiftDown() { return (KeysDown() & kKeyShift) != 0; }

void TrackArrowKey(int key, bool down, bool autoRepeat) {
  // Following these would make a held arrow look released between repeats.
  if (autoRepeat) return;  // the release and press pairs of the keyboard's repeat
  switch (key) {
    case Qt::Key_Left: g_arrows.left = down; break;
    case Qt::Key_Right: g_arrows.right = down; break;
    case Qt::Key_Up: g_arrows.up = down; break;
    case Qt::Key_Down: g_arrows.down = down; break;
    default: return;
  }
  if (down) g_arrowPressed = true;
}

// A press not yet polled stays marked, so the next PollArrowKeys can still return true, with both
// directions 0.
void ClearHeldArrows() { g_arrows = {}; }

bool PollArrowKeys(int16_t* dx, int16_t* dy) {
  // An arrow pressed and released between two polls still gives true, with dx and dy 0. Left and
  // right held together cancel out (1 - 1 = 0) and give true as well; down counts as positive y.
  bool pressed = g_arrowPressed;
  g_arrowPressed = false;
  int16_t x = static_cast<int16_t>((g_arrows.right ? 1 : 0) - (g_arrows.left ? 1 : 0));
  int16_t y = static_cast<int16_t>((g_arrows.down ? 1 : 0) - (g_arrows.up ? 1 : 0));
  if (dx) *dx = x;
  if (dy) *dy = y;
  return pressed || g_arrows.left || g_arrows.right || g_arrows.up || g_arrows.down;
}

SketchKeyCode SketchKeyCodeOf(int32_t virtualKey, uint32_t keysDown) {
  // Control rules out every key command. Alt selects the second code: with Left it gives
  // kSketchKeyAltLeft, with Home kSketchKeyNone.
  if (keysDown & kKeyControl) return kSketchKeyNone;
  for (const auto& row : kKeyCommands) {
    if (row.key == virtualKey) return (keysDown & kKeyAlt) ? row.altCode : row.code;
  }
  return kSketchKeyNone;
}

bool MapKeyToCommand(int32_t virtualKey) {
  uint32_t keys = KeysDown();
  SketchKeyCode code = SketchKeyCodeOf(virtualKey, keys);
  if (code == kSketchKeyNone) return false;
  // Shift does not affect the code, so it is passed on separately. False means either that the key
  // has no command or that the command returned 0.
  return entries::SketchKeyCommand(code, (keys & kKeyShift) ? 1 : 0) != 0;
}

}  // namespace winport
