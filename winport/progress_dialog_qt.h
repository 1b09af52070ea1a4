// The progress window of long engine operations, as the window side opens
// it: the shell registers its progress dialog, and the progress feedback
// makes one for an operation that runs long, moves its bar and closes it.
// The dialog's bar is the control 1205; its Cancel clears the operation's
// go-on flag.
#pragma once

#include <cstdint>

class QDialog;
class QWidget;

namespace winport {

inline constexpr int32_t kProgressBarId = 1205;

// A progress dialog over the message (the title), the range (0 or less: no
// bar), whether it may be cancelled, and the flag its Cancel clears. It is
// made hidden and modeless; null when it cannot be made.
using ProgressDialogFactory = QDialog* (*)(const char* message, int32_t range, bool cancelAllowed, int32_t* goOn,
                                           QWidget* parent);

/* Registers the progress dialog (null removes it); the previous one is returned. */
ProgressDialogFactory RegisterProgressDialogFactory(ProgressDialogFactory factory);

/* A progress dialog owned by the dialog owner; null without a registered one or when it cannot be made. */
QDialog* MakeProgressDialog(const char* message, int32_t range, bool cancelAllowed, int32_t* goOn);

/* Moves the dialog's bar to the position, held within its range; nothing for a dialog without a bar. */
void SetProgressDialogPosition(QDialog* dialog, int32_t position);

}  // namespace winport
