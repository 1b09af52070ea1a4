#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>

bool PlatformMessageBox(const char* caption, const char* text, int buttons) {
  QMessageBox box;
  box.setWindowTitle(QString::fromUtf8(caption));
  box.setText(QString::fromUtf8(text));
  switch (buttons) {
    case kButtonsOkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case kButtonsYesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case kButtonsYesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    default:
      box.setStandardButtons(QMessageBox::Ok);
      break;
  }
  int answer = box.exec();
  return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
}
