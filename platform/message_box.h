// Modal message boxes of the platform.
#pragma once

enum MessageBoxButtons : int {
  kButtonsOk = 0,
  kButtonsOkCancel = 3,
  kButtonsYesNo = 12,
  kButtonsYesNoCancel = 46,
};

/*
** Shows a modal message box with the caption, the text (UTF-8) and the
** buttons. Returns true for OK or Yes.
*/
bool PlatformMessageBox(const char* caption, const char* text, int buttons);
