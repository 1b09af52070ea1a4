/*
 * Gives the winport side two factory functions through which it can make the shell's message and
 * progress dialogs; InstallShellDialogs registers both, and RemoveShellDialogs puts null in their
 * place.
 */
#include "shell/dialogs/install_dialogs.h"

#include <QString>

#include "shell/dialogs/message_dlg.h"
#include "shell/dialogs/progress_dlg.h"
#include "winport/progress_dialog_qt.h"
#include "winport/ui_dialogs_qt.h"

namespace shell {

namespace {

// A null caption or text is turned into an empty string before the dialog is made.
QDialog* MakeMessageDialog(const char* caption, const char* text, int32_t buttons, int32_t helpTopic, QWidget* owner) {
  return new CMessageDlg(owner, QString::fromUtf8(caption ? caption : ""), QString::fromUtf8(text ? text : ""),
                         buttons, helpTopic);
}

QDialog* MakeProgressDialog(const char* message, int32_t range, bool cancelAllowed, int32_t* goOn, QWidget* parent) {
  return new CProgressDlg(QString::fromUtf8(message ? message : ""), range, cancelAllowed, goOn, parent);
}

}  // namespace

void InstallShellDialogs() {
  winport::RegisterMessageDialogFactory(MakeMessageDialog);
  winport::RegisterProgressDialogFactory(MakeProgressDialog);
}

void RemoveShellDialogs() {
  winport::RegisterMessageDialogFactory(nullptr);
  winport::RegisterProgressDialogFactory(nullptr);
}

}  // namespace shell
