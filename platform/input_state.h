// The input state read at a given moment rather than taken from an event:
// the pointer's screen position, the modifier keys held and the primary
// mouse button. They come from the last events the windows received
// (RecordInputEvent, input_events_qt.h), so reading them never waits for
// the display server; before the first event they are asked of it. Read
// through here so that tests can set them: the offscreen platform reports
// neither a cursor that follows synthetic events nor the modifiers held.
#pragma once

#include <cstdint>

struct PointerScreenPos {
  int32_t x;
  int32_t y;
};

enum InputKeyBit : uint32_t {
  kKeyShift = 1,
  kKeyControl = 2,
  kKeyAlt = 4,
};

/* The pointer's position on the screen. */
PointerScreenPos CursorPosition();

/* The modifier keys held now (InputKeyBit). */
uint32_t KeysDown();

/* Whether the primary mouse button is held now. */
bool PrimaryButtonDown();

// --- For tests: each override stands until cleared ---------------------------

void OverrideCursorPosition(PointerScreenPos point);
void OverrideKeysDown(uint32_t keys);
void OverridePrimaryButton(bool down);
void ClearInputOverrides();
