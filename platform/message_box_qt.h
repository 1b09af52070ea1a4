// Message boxes owned by a window of their caller (a dialog asking about one
// of its controls), for the window side, which knows Qt.
#pragma once

class QWidget;

/*
** PlatformMessageBoxAnswer with the box owned by the window (the dialog
** owner when null): the same icon, buttons and answers.
*/
int OwnedMessageBoxAnswer(QWidget* owner, const char* caption, const char* text, int buttons);
