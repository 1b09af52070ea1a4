/*
 * Shows a dialog over the visible main window and blocks until it finishes, in QDialog's own loop
 * or, while picking, in a local one.
 */
#include "shell/dialogs/dialog_run.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>

#include "core/services/ui_views.h"
#include "platform/modal_qt.h"
#include "shell/dialogs/dialog_input.h"

int RunDialogLoop(QDialog* dialog, DialogInputTarget* target, bool picking) {
  QPointer<QWidget> main = DialogOwner();
  if (!dialog || !main || !main->isVisible()) return kEndCancel;
  DialogInputFilter filter(target);
  QPointer<QDialog> guard(dialog);
  dialog->setWindowModality(picking ? Qt::NonModal : Qt::ApplicationModal);
  dialog->setResult(0);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  RefreshView(1);
  // The qualified call matters: the bases override exec() to run DoModal, which leads back here.
  if (!picking) return dialog->QDialog::exec();
  QEventLoop loop;
  QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  if (dialog->isVisible()) loop.exec(QEventLoop::DialogExec);
  // The dialog may have been deleted while the loop ran; its result is then out of reach.
  if (!guard) return kEndCancel;
  if (main && main->isVisible()) main->activateWindow();
  return dialog->result();
}
