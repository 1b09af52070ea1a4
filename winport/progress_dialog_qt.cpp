/*
 * Holds one replaceable factory and forwards dialog creation to it, adding the dialog owner as
 * parent; the bar is looked up again by its control id on every move.
 */
#include "winport/progress_dialog_qt.h"

#include <QDialog>
#include <QProgressBar>
#include <algorithm>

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
  auto* bar = FindControl<QProgressBar>(dialog, kProgressBarId);
  // A bar with an empty range is left alone; on a 0 to 50 bar, position 70 sets 50.
  if (bar && bar->maximum() > bar->minimum()) bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
}

}  // namespace winport
