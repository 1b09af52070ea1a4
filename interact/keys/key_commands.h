// Key commands: what typed characters and the sketch's key codes do on the
// front page. An open text editor takes every key first; otherwise
// characters change iterations, loci, tables of values and parameters
// ("!", "+" and "-"), and the key codes end modes (Escape), delete the
// selection (Backspace and Delete), step the Toolbox (Shift with an arrow)
// or nudge the selection by a pixel (an arrow). Both entries make the front
// page current for their duration.
//
// The nudge does not block the window: the first key press plans a
// translation of the selection (whatever arrow tool is selected) and moves
// it a pixel; then an idle task of its own, run by every idle pass, moves it
// a pixel more once the page's tick has shown the last step (after a 300 ms
// pause for the first two), for as long as an arrow key is held
// (PollArrowKeys); the release ends the drag, so the whole nudge is one undo
// step. A tick that does not come is not waited for: the tick is started
// again, and after a quarter of a second the step is taken anyway.
#pragma once

#include <cstdint>

// The key codes the window side maps its keys to (MapKeyToCommand).
enum SketchKeyCode : int32_t {
  kKeyNone = 0,
  kKeyEscape = 1,
  kKeyLeftArrow = 2,
  kKeyRightArrow = 3,
  kKeyUpArrow = 4,
  kKeyDownArrow = 5,
  kKeyBackspaceCode = 6,
  kKeyDeleteCode = 7,
  kKeyEnterCode = 8,
  kKeyHomeCode = 10,
  kKeyEndCode = 11,
};

/* A typed character; nonzero when it was used. */
int32_t SketchKeyChar(int32_t character);

/*
** Typed text (UTF-8: an input method's commit or a key press's text) into
** the open text editor of the front page as one edit; nonzero when used
** (never without an editor).
*/
int32_t SketchTypedText(const char* text, int32_t length);

/* A key code with the Shift state (bit 0 of modifiers); nonzero when it was used. */
int32_t SketchKeyCommand(int32_t code, int32_t modifiers);

/*
** Escape (also a command handler): ends text editing; otherwise, with the
** pointer idle or constructing, selects the default tool, and when that was
** current already deselects everything, else stops all motion (selecting
** what moved), else repaints every view.
*/
int32_t EscapeKeyCommand(uint32_t parameter);

/*
** Nudges the selection of the front page by one pixel in the arrow's
** direction and goes on while an arrow is held (see above). False when it
** cannot: low memory, nothing selected, or the selection cannot be dragged
** (alert 136).
*/
bool NudgeSelection(int32_t code);

/* Whether a nudge runs. */
bool NudgeRunning();

/* Ends a running nudge (its drag, so its undo step, ends with it). */
void EndNudge();
