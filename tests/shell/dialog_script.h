// Answers the dialogs a shell test brings up, through the modal runner:
// file dialogs get the names queued for them (a name the dialog refuses
// keeps it open and the next is typed; with none left the dialog is
// cancelled), message boxes and the message dialog the answers queued
// (else OK or Yes), and every box's text is kept.
#pragma once

#include <QMessageBox>
#include <deque>
#include <string>
#include <vector>

class DialogScript {
 public:
  DialogScript();
  ~DialogScript();
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  /* The names the next file dialog is given, one after the other. */
  void TypeNames(std::vector<std::string> names) { names_.push_back(std::move(names)); }
  /* The button the next message box is answered with. */
  void Answer(QMessageBox::StandardButton button) { answers_.push_back(button); }

  std::vector<std::string> boxes;        // the texts of the message boxes, in order
  int fileDialogs = 0;                   // file dialogs shown
  std::vector<std::string> refusedNames;  // names a file dialog kept itself open for

 private:
  std::deque<std::vector<std::string>> names_;
  std::deque<QMessageBox::StandardButton> answers_;
};
