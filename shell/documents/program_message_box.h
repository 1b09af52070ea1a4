// The program's message box: the program's title as its caption and the
// warning icon, run through the one modal runner.
#pragma once

#include <QString>

/* A message box of the program: its title as caption, the warning icon; the answer. */
int ProgramMessageBox(const QString& text, int buttons);
