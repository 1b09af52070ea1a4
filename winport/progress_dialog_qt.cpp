#include "winport/progress_dialog_qt.h"

#include <QDialog>
#include <QProgressBar>

#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"

namespace winport {

namespace {

ProgressDialogFactory g_progressDialog = nullptr;

}  // namespace

ProgressDialogFactory RegisterProgressDialogFactory(ProgressDialogFactory factory) {
  ProgressDialogFactory previous = g_progressDialog;
  g_progressDialog = factory;
  return previous;
}

QDialog* MakeProgressDialog(const char* message, int32_t range, bool cancelAllowed, int32_t* goOn) {
  return g_progressDialog ? g_progressDialog(message, range, cancelAllowed, goOn, DialogOwner()) : nullptr;
}

void SetProgressDialogPosition(QDialog* dialog, int32_t position) {
  if (auto* bar = FindControl<QProgressBar>(dialog, kProgressBarId)) bar->setValue(position);
}

}  // namespace winport
