/*
 * Watches the application's events while a dialog runs and decides which of them may go on to
 * their receivers. Each event first updates the target's leaving flag; then, if this filter holds
 * the hook, DialogMouseHookProc passes it, swallows it or hands it to the target's OnSketchMouse.
 * RouteSketchMouse turns a mouse event over the active sketch view into a pick hover or a pick
 * click. The hooked dialog, the list of registered dialogs and the activation flag sit in one
 * state shared by the whole program.
 */
#include "shell/dialogs/dialog_input.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "core/model/sketch.h"
#include "core/services/ui_views.h"
#include "interact/tools/dialog_pick.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/controls/control_host.h"
#include "shell/views/dvl_view.h"
#include "shell/views/view_cursors.h"
#include "winport/ui_dialogs_qt.h"

namespace {

// The QPointers turn null when their dialog is destroyed, so the readers below test for null
// instead of meeting a dangling pointer.
struct PickingState {
  QPointer<QDialog> hooked;
  std::vector<QPointer<QDialog>> registered;  // oldest first
  bool activation = false;
};

PickingState& State() {
  static PickingState state;
  return state;
}

bool IsMouseEvent(QEvent::Type t) {
  return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick ||
         t == QEvent::MouseMove || t == QEvent::Wheel;
}

bool IsKeyEvent(QEvent::Type t) {
  // The shortcut events belong here too: without them a menu shortcut of the main window could
  // still run while the dialog is picking.
  return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride ||
         t == QEvent::Shortcut || t == QEvent::ContextMenu || t == QEvent::InputMethod;
}

/* Whether the object is the dialog or lies inside it, across its own windows. */
bool InsideDialog(const QObject* object, const QDialog* dialog) {
  // Follows QObject parents, which cross window borders, so a combo box list or a child window
  // opened from the dialog counts as inside. QWidget::isAncestorOf would stop at the window.
  for (const QObject* o = object; o; o = o->parent()) {
    if (o == dialog) return true;
  }
  return false;
}

/* The widget a left press lands on inside the dialog: the receiver, or for the dialog's window the child under the press. */
QWidget* PressedWidget(QObject* receiver, QEvent* event, QDialog* dialog) {
  // Qt sends a press to the native window first and then to the widget, so both kinds of receiver
  // are resolved.
  if (auto* widget = qobject_cast<QWidget*>(receiver)) return InsideDialog(widget, dialog) ? widget : nullptr;
  auto* window = qobject_cast<QWindow*>(receiver);
  if (!window || window != dialog->windowHandle()) return nullptr;
  QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
  QWidget* child = dialog->childAt(at);
  return child ? child : dialog;
}

/* The id of the control a widget belongs to: its own or its nearest ancestor's inside the dialog; -1 for none. */
int32_t ControlIdOf(const QWidget* widget, const QDialog* dialog) {
  // Climbs from the pressed widget, so a press on an inner part of a compound control is credited
  // to the control that carries the id. The dialog's own id is not looked at.
  for (const QWidget* w = widget; w && w != dialog; w = w->parentWidget()) {
    int32_t id = ControlId(w);
    if (id >= 0) return id;
  }
  return -1;
}

}  // namespace

DialogInputFilter::DialogInputFilter(DialogInputTarget* target) : target_(target) {
  // A filter made while another dialog is hooked stays unhooked: it still keeps the leaving flag
  // but swallows nothing.
  if (target_->HookFlag() && !State().hooked) {
    State().hooked = target_->InputDialog();
    hooked_ = true;
  }
  qApp->installEventFilter(this);
}

DialogInputFilter::~DialogInputFilter() {
  qApp->removeEventFilter(this);
  // Only the filter that took the hook releases it, so a nested dialog closing does not unhook the
  // outer one.
  if (hooked_) State().hooked = nullptr;
}

bool DialogInputFilter::eventFilter(QObject* receiver, QEvent* event) {
  // Runs before the event is delivered. A press on Cancel thus sets the flag before the focus
  // leaves a number field and its check could run.
  PreTranslateMessage(receiver, event);
  return hooked_ && DialogMouseHookProc(receiver, event);
}

void DialogInputFilter::PreTranslateMessage(QObject* receiver, QEvent* event) {
  QDialog* dialog = target_->InputDialog();
  if (event->type() == QEvent::KeyPress) {
    if (!qobject_cast<QWidget*>(receiver) || !InsideDialog(receiver, dialog)) return;
    int key = static_cast<QKeyEvent*>(event)->key();
    // Set anew at each key press inside the dialog: Escape makes it true, a following Tab makes it
    // false.
    target_->SetLeavingFlag(key == Qt::Key_Escape || key == Qt::Key_F1);
  } else if (event->type() == QEvent::MouseButtonPress &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    QWidget* pressed = PressedWidget(receiver, event, dialog);
    // A press on the dialog's bare background asks LeavesOn with -1.
    if (pressed) target_->SetLeavingFlag(target_->LeavesOn(ControlIdOf(pressed, dialog)));
  }
}

/*
** The mouse hook's rules. What goes to the dialog passes, after the sketch's
** hover is cleared; so does everything while a pop-up is open or a modal
** window is over the dialog (Qt's modality guards the rest then). Anything
** else the user does to another window is swallowed.
*/
bool DialogInputFilter::DialogMouseHookProc(QObject* receiver, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool mouse = IsMouseEvent(type), key = IsKeyEvent(type);
  // Paints, timers and other events pass untouched.
  if (!mouse && !key && type != QEvent::Close && type != QEvent::WindowActivate) return false;
  QDialog* dialog = target_->InputDialog();
  auto* widget = qobject_cast<QWidget*>(receiver);
  if (!widget) return false;  // a window's own event: its widget's follows
  QWidget* modal = QApplication::activeModalWidget();
  const bool popup = PopupOpen() || QApplication::activePopupWidget();
  if (popup || InsideDialog(widget, dialog) || (modal && modal != dialog)) {
    if (mouse && (popup || InsideDialog(widget, dialog))) {
      ClearDialogPickHover();
      RefreshView(1);
    }
    return false;
  }
  if (type == QEvent::WindowActivate) {
    // The main window taken to the front: the dialog gets the activation back.
    if (widget->isWindow() && widget == DialogOwner()) {
      // Delayed until the event loop runs again, so the main window finishes its own activation
      // first. The dialog is the timer's context, so the call is dropped if the dialog is
      // destroyed before it.
      QTimer::singleShot(0, dialog, [dialog] {
        if (dialog->isVisible()) dialog->activateWindow();
      });
    }
    return false;
  }
  if (type == QEvent::Close) {
    // A close event starts out accepted, and swallowing it alone would still let the window close.
    event->ignore();
    return true;
  }
  if (key) return true;
  auto* area = qobject_cast<QMdiArea*>(widget->parentWidget());
  if (area && area->viewport() == widget) {
    widget->setCursor(Qt::ArrowCursor);  // the document area's empty background
    return true;
  }
  target_->OnSketchMouse(event, widget);
  return true;
}

QDialog* HookedDialog() { return State().hooked.data(); }

void BeepOnButtonDown(const QEvent* event) {
  // The type is tested first because the cast below holds just for mouse button events.
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return;
  Qt::MouseButton button = static_cast<const QMouseEvent*>(event)->button();
  if (button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton) winport::AlertBeep();
}

CDVLView* ActiveSketchViewOf(QWidget* widget) {
  auto* view = widget ? qobject_cast<CDVLView*>(widget->parentWidget()) : nullptr;
  // A view has other children, such as scroll bars, so the widget must be the viewport itself.
  if (!view || view->viewport() != widget || !FrontPage()) return nullptr;
  return GetSketchViewWindow(FrontPage()) == static_cast<QWidget*>(view) ? view : nullptr;
}

SketchMouse RouteSketchMouse(QEvent* event, QWidget* widget, void** followUp) {
  *followUp = nullptr;
  CDVLView* view = ActiveSketchViewOf(widget);
  if (!view) {
    ClearDialogPickHover();
    RefreshView(1);
    BeepOnButtonDown(event);
    return SketchMouse::kOutside;
  }
  const QEvent::Type type = event->type();
  auto* mouse = static_cast<QMouseEvent*>(event);
  const bool move = type == QEvent::MouseMove;
  // The button is read only once the type is known to be a press, since a wheel event can arrive
  // here as well. Releases, double clicks and right presses end here without a beep.
  if (!move && !(type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)) return SketchMouse::kIgnored;
  const QPoint at = mouse->position().toPoint();
  const PointerPoint point = view->ClientToSketch(at.x(), at.y());
  bool answer;
  {
    // The page is current just for the engine's call; the block closes before the repaint.
    ScopedCurrentPage current(view->GetViewPage());
    answer = move ? DialogPickHover(point) : DialogPickClick(point, followUp);
  }
  RefreshView(1);
  if (move) {
    widget->setCursor(CursorOf(answer ? ViewCursor::kPickObject : ViewCursor::kPickNothing));
    return SketchMouse::kHovered;
  }
  // The caller has followUp to run in this case. On a refusal the press beeps instead.
  if (answer) return SketchMouse::kPicked;
  BeepOnButtonDown(event);
  return SketchMouse::kRefused;
}

void RegisterPickingDialog(QDialog* dialog) {
  // Removing it first avoids a duplicate and makes it the newest: with A and B listed, registering
  // A again gives B, A.
  UnregisterPickingDialog(dialog);
  State().registered.emplace_back(dialog);
}

void UnregisterPickingDialog(QDialog* dialog) {
  auto& list = State().registered;
  // Entries of destroyed dialogs are dropped along the way.
  list.erase(std::remove_if(list.begin(), list.end(), [dialog](const QPointer<QDialog>& d) { return !d || d == dialog; }),
             list.end());
}

QDialog* RegisteredPickingDialog() {
  auto& list = State().registered;
  while (!list.empty() && !list.back()) list.pop_back();
  // With A, a destroyed B and C listed, this answers C. Once C is destroyed, the loop drops both
  // and A is answered.
  return list.empty() ? nullptr : list.back().data();
}

// One flag for the whole list; registering or removing a dialog does not change it.
void SetPickingActivation(bool active) { State().activation = active; }

bool PickingActivation() { return State().activation; }
