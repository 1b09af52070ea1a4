// The run of a dialog of the program (DoModal of the dialog bases): the
// end codes, and the modal loop with the two turns the bases give it. The
// bases' exec() runs it, so the one modal runner (RunModal) reaches it.
#pragma once

#include <cstdint>

class DialogInputTarget;
class QDialog;

// End codes of the bases' dialogs.
enum DialogEndCode : int32_t {
  kEndOk = 1,
  kEndCancel = 2,
};

// Control ids every dialog shares.
enum StandardControlId : int32_t {
  kIdOk = 1,
  kIdCancel = 2,
  kIdSheetHelp = 9,  // a property sheet's Help button
  kIdHelp = 57670,   // the Help button and command of a dialog or page
};

/*
** Runs the dialog: without a visible main window it answers Cancel at once
** and shows nothing. Otherwise the dialog is shown and the sketch's pending
** repaint done before its loop starts; a picking dialog runs without
** modality in an event loop of its own, the rest application-modal. The
** input filter watches the dialog's loop. Answers the end code.
*/
int RunDialogLoop(QDialog* dialog, DialogInputTarget* target, bool picking);
