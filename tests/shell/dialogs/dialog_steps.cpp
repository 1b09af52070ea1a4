/*
 * Answers modal dialogs from a test's list of steps: the constructor installs a driver that notes
 * each dialog and hands it to the next step, and the destructor clears it.
 */
#include "tests/shell/dialogs/dialog_steps.h"

#include <QAbstractButton>
#include <QMessageBox>

#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/dialogs/message_dlg.h"

DialogSteps::DialogSteps(std::vector<Step> steps) : steps_(std::move(steps)) {
  SetModalDriver([this](QDialog* dialog) {
    classes.push_back(dialog->metaObject()->className());
    if (auto* message = qobject_cast<CMessageDlg*>(dialog)) texts.push_back(message->Text().toStdString());
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) texts.push_back(box->text().toStdString());
    if (next_ >= steps_.size()) {
      dialog->reject();
      return;
    }
    // Counted before it runs, because a step may open another dialog, which re-enters here and
    // must get the following step.
    Step step = steps_[next_++];
    step(dialog);
  });
}

DialogSteps::~DialogSteps() { SetModalDriver({}); }

DialogSteps::Step Press(int id) {
  return [id](QDialog* dialog) {
    // A message box's OK is found as a standard button, whatever the id.
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
      box->button(QMessageBox::Ok)->click();
      return;
    }
    if (auto* button = FindControl<QAbstractButton>(dialog, id)) button->click();
  };
}

DialogSteps::Step Cancel() {
  return [](QDialog* dialog) { dialog->reject(); };
}
