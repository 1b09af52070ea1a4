// What the custom controls need of the dialog they sit in, and the pop-up
// state they share with the dialogs. The dialog bases (shell/dialogs/)
// implement ControlHost; a control finds the nearest host among its
// ancestors. The pop-up-open flag is set while a pop-up button runs its
// menu or command, so that the dialog's picking leaves the mouse alone.
#pragma once

#include <cstdint>

class QWidget;

class ControlHost {
 public:
  virtual ~ControlHost() = default;

  /* The user is leaving the dialog or asking for help: number fields neither complain nor fail. */
  virtual bool LeavingDialog() const = 0;

  /* A control committed a change (the dialog's field-change notification); answers 1. */
  virtual int32_t OnFieldsChanged() = 0;

  /* The dialog's help topic (an item of string list 21), 0 for none. */
  virtual int32_t HostHelpTopic() const { return 0; }
};

/* The nearest ancestor of the control that is a ControlHost, or null. */
ControlHost* HostOf(const QWidget* control);

/* The pop-up-open flag (process-wide). */
void SetPopupOpen(bool open);
bool PopupOpen();
