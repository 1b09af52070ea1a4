// The keyboard's engine entries: typed characters and text, and key
// commands (1 Escape, 2-5 the arrows, 6 Backspace, 7 Delete, 8 Enter, 10
// Home, 11 End, 12-15 Alt with an arrow; bit 0 of the modifiers Shift). An
// open text editor on the front page takes every key first: typed text is
// inserted at its caret and key commands are its keys, and the caret is
// scrolled into view. Escape ends text editing. Both entries make the front
// page current for their duration; an answer of 0 means the key was not
// used and goes on to the window's own handling.
#pragma once

#include <cstdint>

/* A typed character (a Unicode code point); nonzero when used. */
int32_t SketchKeyChar(int32_t character);

/* Typed text (UTF-8, an input method's commit or a key press's text) as one edit; nonzero when used. */
int32_t SketchTypedText(const char* text, int32_t length);

/* A key command with its modifiers; nonzero when used. */
int32_t SketchKeyCommand(int32_t code, int32_t modifiers);

/* Escape: ends text editing; nonzero when it did. */
int32_t EscapeKeyCommand();
