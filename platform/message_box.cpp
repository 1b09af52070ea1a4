/*
 * Shows warning boxes through Qt and translates both ways: a button-set code becomes Qt's standard
 * buttons, and the button that ended the box becomes an answer code. The calls without an owner
 * end in OwnedMessageBoxAnswer, so icon, buttons and answers are the same with or without one.
 */
#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/message_box_qt.h"
#include "platform/modal_qt.h"

namespace {

int g_beeps = 0;

QMessageBox::StandardButtons ButtonsOf(int buttons) {
  switch (buttons) {
    case kButtonsOkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case kButtonsYesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case kButtonsYesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    // kButtonsOk and any unlisted code end here, so a box has at least one button.
    default:
      return QMessageBox::Ok;
  }
}

}  // namespace

int PlatformMessageBoxAnswer(const char* caption, const char* text, int buttons) {
  return OwnedMessageBoxAnswer(nullptr, caption, text, buttons);
}

int OwnedMessageBoxAnswer(QWidget* owner, const char* caption, const char* text, int buttons) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(caption), QString::fromUtf8(text), ButtonsOf(buttons),
                  owner ? owner : DialogOwner());
  switch (RunModal(&box)) {
    case QMessageBox::Ok:
      return kAnswerOk;
    case QMessageBox::Yes:
      return kAnswerYes;
    case QMessageBox::No:
      return kAnswerNo;
    // Cancel, and any result of RunModal not listed above, counts as Cancel.
    default:
      return kAnswerCancel;
  }
}

bool PlatformMessageBox(const char* caption, const char* text, int buttons) {
  int answer = PlatformMessageBoxAnswer(caption, text, buttons);
  return answer == kAnswerOk || answer == kAnswerYes;
}

void PlatformBeep() {
  ++g_beeps;
  QApplication::beep();
}

int PlatformBeepCount() { return g_beeps; }
