// Modal message boxes of the platform, and the beep. Boxes run through the
// one modal runner (platform/modal_qt.h), owned by the dialog owner.
#pragma once

enum MessageBoxButtons : int {
  kButtonsOk = 0,
  kButtonsOkCancel = 3,
  kButtonsYesNo = 12,
  kButtonsYesNoCancel = 46,
};

// The answers of a box.
enum MessageBoxAnswer : int {
  kAnswerOk = 1,
  kAnswerCancel = 2,
  kAnswerYes = 6,
  kAnswerNo = 7,
};

/*
** Shows a modal message box with the caption, the text (UTF-8) and the
** buttons, with the warning icon. Returns the answer (Cancel when the box
** was closed without one).
*/
int PlatformMessageBoxAnswer(const char* caption, const char* text, int buttons);

/* The same; true for OK or Yes. */
bool PlatformMessageBox(const char* caption, const char* text, int buttons);

/* The system's beep; counted for tests. */
void PlatformBeep();
int PlatformBeepCount();
