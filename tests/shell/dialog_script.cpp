/*
 * Installs a modal driver that looks at the type of each dialog it is handed and ends it in the
 * matching way. A file dialog takes one list of names from its queue, while the two kinds of
 * message box share one queue of answers, so answers must be queued in the order the boxes appear.
 * A dialog of another type is rejected, so that the modal run can end.
 */
#include "tests/shell/dialog_script.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/dialogs/message_dlg.h"
#include "shell/documents/file_dialog.h"

namespace {

/* The message dialog's button of a box's answer. */
int32_t MessageButtonOf(QMessageBox::StandardButton answer) {
  switch (answer) {
    case QMessageBox::Cancel:
      return kIdCancel;
    case QMessageBox::Yes:
      return kIdYes;
    case QMessageBox::No:
      return kIdNo;
    // Ok and any answer without a button of its own here come out as OK.
    default:
      return kIdOk;
  }
}

}  // namespace

DialogScript::DialogScript() {
  SetModalDriver([this](QDialog* d) {
    if (auto* files = qobject_cast<CDvlFileDialog*>(d)) {
      ++fileDialogs;
      std::vector<std::string> names;
      if (!names_.empty()) {
        names = names_.front();
        names_.pop_front();
      }
      for (const std::string& name : names) {
        files->NameField()->setText(QString::fromStdString(name));
        files->accept();
        // A dialog still visible after accept() has refused the name, so the next one is tried. An
        // empty list skips the loop and goes straight to reject().
        if (!files->isVisible()) return;
        refusedNames.push_back(name);
        QTest::qWait(50);  // a folder typed: the dialog lists it before the next name
      }
      files->reject();
      return;
    }
    if (auto* message = qobject_cast<CMessageDlg*>(d)) {
      boxes.push_back(message->Text().toStdString());
      std::vector<int32_t> ids = {kIdOk, kIdYes};
      if (!answers_.empty()) {
        // The queued answer goes in front of OK and Yes, which remain as a fallback if the message
        // lacks that button.
        ids.insert(ids.begin(), MessageButtonOf(answers_.front()));
        answers_.pop_front();
      }
      for (int32_t id : ids) {
        auto* button = FindControl<QAbstractButton>(message, id);
        // The dialog can contain buttons it keeps hidden, so finding one is not enough.
        if (button && !button->isHidden()) {
          button->click();
          return;
        }
      }
      d->reject();
      return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(d)) {
      boxes.push_back(box->text().toStdString());
      QAbstractButton* button = nullptr;
      if (!answers_.empty()) {
        button = box->button(answers_.front());
        answers_.pop_front();
      }
      for (auto standard : {QMessageBox::Ok, QMessageBox::Yes}) {
        // Reached with a null button when no answer was queued or the box lacks the one asked for;
        // OK is tried before Yes.
        if (!button) button = box->button(standard);
      }
      if (button) {
        button->click();
        return;
      }
    }
    d->reject();
  });
}

// The driver holds this object's address, so it must be removed before the object goes.
DialogScript::~DialogScript() { SetModalDriver({}); }
