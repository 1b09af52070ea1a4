// The input of a running dialog, seen before Qt hands it on: an
// application event filter installed for the length of the dialog's loop.
//
// For every dialog it keeps the leaving flag: Escape or F1 sets it and any
// other key clears it; a left press on a control sets it when the control
// is Cancel, Help or one of the dialog's skip-validation controls, and
// clears it otherwise. Number fields skip their checks while it is set.
//
// For a dialog that lets the user pick in the sketch (its hook flag) it
// stands in for the thread mouse hook: the dialog runs without modality
// over the enabled main window, and the filter lets through what goes to
// the dialog, its own windows and open pop-ups (menus, combo box lists, a
// pop-up button's command) and to any modal window opened over it. The
// mouse elsewhere goes to the dialog's OnSketchMouse (which hands the
// active sketch view's moves and clicks to the engine's picking and beeps
// at the rest) and is swallowed there; keys and close requests to other
// windows are swallowed; the main window becoming active hands the
// activation back to the dialog. Only one dialog is hooked at a time.
#pragma once

#include <QObject>
#include <cstdint>

class CDVLView;
class QDialog;
class QEvent;
class QWidget;

// What the filter needs of the dialog or property sheet it serves.
class DialogInputTarget {
 public:
  virtual ~DialogInputTarget() = default;
  virtual QDialog* InputDialog() = 0;
  /* Picking in the sketch: the filter stands in for the mouse hook. */
  virtual bool HookFlag() const = 0;
  virtual void SetLeavingFlag(bool leaving) = 0;
  /* Whether a press on the control of the id sets the leaving flag. */
  virtual bool LeavesOn(int32_t id) const = 0;
  /* A mouse event outside the dialog, for a widget of another window; always swallowed. */
  virtual void OnSketchMouse(QEvent* event, QWidget* widget) = 0;
};

class DialogInputFilter : public QObject {
 public:
  /* Installs the filter on the application for its lifetime; a hooking target becomes the hooked dialog. */
  explicit DialogInputFilter(DialogInputTarget* target);
  ~DialogInputFilter() override;

  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  /* The leaving flag (the dialog's PreTranslateMessage). */
  void PreTranslateMessage(QObject* receiver, QEvent* event);
  /* The mouse hook's stand-in: true when the event is swallowed. */
  bool DialogMouseHookProc(QObject* receiver, QEvent* event);

  DialogInputTarget* target_;
  bool hooked_ = false;
};

/* The dialog hooked now (picking in the sketch), or null. */
QDialog* HookedDialog();

/* The default beep for a left, right or middle button press (or double click); nothing for other events. */
void BeepOnButtonDown(const QEvent* event);

// What a mouse event outside a picking dialog came to (RouteSketchMouse).
enum class SketchMouse {
  kIgnored,  // over the active sketch view, neither a move nor a left press
  kHovered,  // a move over the active sketch view: the pick hover followed it
  kPicked,   // a left press the engine's picking used; the follow-up is to run
  kRefused,  // a left press the picking did not use: beeped
  kOutside,  // not over the active sketch view: the hover cleared, a press beeped
};

/*
** The common part of OnSketchMouse: over the active sketch view, with its
** page current, a move asks DialogPickHover (and sets the pointer's shape)
** and a left press DialogPickClick; elsewhere the hover is cleared and a
** press beeps. The pending repaint is done either way.
*/
SketchMouse RouteSketchMouse(QEvent* event, QWidget* widget, void** followUp);

/*
** The sketch view whose client area (viewport) the widget is, when that view
** is the active view of the front page's document; null otherwise.
*/
CDVLView* ActiveSketchViewOf(QWidget* widget);

// The picking dialogs registered with the main frame: the newest is the
// registered one, and the activation flag says whether it takes part in the
// program's activation (the main frame hands activation back to it).
void RegisterPickingDialog(QDialog* dialog);
void UnregisterPickingDialog(QDialog* dialog);
QDialog* RegisteredPickingDialog();
void SetPickingActivation(bool active);
bool PickingActivation();
