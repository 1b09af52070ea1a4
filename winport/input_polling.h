// The input the engine asks about in the middle of its work: whether the
// user asked to stop (a click, a key, Escape), the Shift key, the arrow keys
// of a nudge, and the key commands of the sketch.
//
// Qt keeps no queue the program may look into, so a poll lets the pending
// events run once through a filter: the input it looks for is taken (with
// its release, waited for a bounded time), other keys are held and posted
// again after the poll, so that they reach their windows when the engine's
// work is done. The engine's idle step is held back during a poll.
#pragma once

#include <cstdint>

namespace winport {

// Flags of PollUserInterrupt.
enum InterruptFlag : int32_t {
  kInterruptAnyKey = 0x1,
  kInterruptClick = 0x2,
  kInterruptEscape = 0x4,
};

// How long a poll waits for the release of what it took.
inline constexpr int32_t kReleaseWaitMs = 250;

/*
** True when the user asked to stop: with flag 2 a left-button press (taken
** with the mouse events up to its release; other input is not touched),
** with 1 any key press, with 4 an Escape press (taken with its release).
** A key that is not asked for stays for its window.
*/
bool PollUserInterrupt(int32_t flags);

/* Whether the Shift key is down now. */
bool IsShiftDown();

/*
** The arrow keys as two steps (dx: -1 Left, +1 Right; dy: -1 Up, +1 Down;
** opposite keys cancel), as the window's key presses and releases left them
** (TrackArrowKey). True when an arrow key is down or was pressed since the
** last poll.
*/
bool PollArrowKeys(int16_t* dx, int16_t* dy);

/* Notes a press or release of a key (the arrows are kept); the keyboard's repeats are left out. */
void TrackArrowKey(int key, bool down, bool autoRepeat);

/* Forgets the held arrows (the window lost the keyboard). */
void ClearHeldArrows();

// The engine's key commands (SketchKeyCommand) that keys map to; 0 is none.
enum SketchKeyCode : int32_t {
  kSketchKeyNone = 0,
  kSketchKeyEscape = 1,
  kSketchKeyLeft = 2,
  kSketchKeyRight = 3,
  kSketchKeyUp = 4,
  kSketchKeyDown = 5,
  kSketchKeyBackspace = 6,
  kSketchKeyDelete = 7,
  kSketchKeyEnter = 8,
  kSketchKeyHome = 10,
  kSketchKeyEnd = 11,
  kSketchKeyAltLeft = 12,
  kSketchKeyAltRight = 13,
  kSketchKeyAltUp = 14,
  kSketchKeyAltDown = 15,
};

/*
** The sketch's key command of a virtual key: Escape 1, Left 2, Right 3, Up
** 4, Down 5, Backspace 6, Delete 7, Enter 8, Home 10, End 11; with Alt only
** the arrows, 12 to 15; nothing (0) with Ctrl or for other keys.
*/
SketchKeyCode SketchKeyCodeOf(int32_t virtualKey, uint32_t keysDown);

/* Maps the key to its command and runs it on the front sketch with the Shift state; true when it was used. */
bool MapKeyToCommand(int32_t virtualKey);

}  // namespace winport
