// The progress window, as the engine's record names it: the shell's
// progress dialog (winport/progress_dialog_qt.h), shown over the disabled
// main frame.
#pragma once

class QDialog;

struct ProgressWindow {
  QDialog* dialog;
};
