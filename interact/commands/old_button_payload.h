// The previous-version reader's action buttons, registered in its payload
// table (core/document/previous/old_payloads.h).
//
//   u32 length L of what follows (at least 10, and within the data), then
//   10 bytes {u8 old type, u8, u16 entry count, 3 x u16}; an animation (old
//   type 3) goes on with its entries, 16 bytes each {u16 object index, u16
//   path index, u16 speed code, u16 direction, 8 bytes}, all inside L; the
//   rest of L is passed
//
// Old types 0-4 are move, show, hide, animate and presentation. Buttons
// other than animations act on the record's parents. An animation whose
// every entry moves a point on its own path is one animate button;
// otherwise each entry gets an animate button of its own (hidden) and a
// presentation button gathers them, with the old button's label and place.
#pragma once

#include <cstdint>
#include <span>

struct AnimationEntry;
struct SketchObject;

inline constexpr int32_t kOldButtonTypeCount = 5;
inline constexpr uint32_t kOldButtonEntryBytes = 16;

/* The new button type of an old one (3, 1, 0, 2, 7); -1 for a type outside 0-4. */
int32_t OldButtonType(int32_t oldType);

// One entry of an old animation.
struct OldAnimationTarget {
  SketchObject* object;  // null: its index named no object made
  SketchObject* path;
  uint16_t speedCode;    // 0 slow, 1 medium, 2 fast
  uint16_t direction;    // bits 0-2 the direction, bit 15 once only
};

/* Whether every target is a point on its own path, so that one animate button runs them all. */
bool AnimatesOnOwnPaths(std::span<const OldAnimationTarget> targets);

/* The animation entry of a target: the defaults, the speed of its code (1, 3, 5), its direction and once-only flag. */
void OldAnimationEntry(const OldAnimationTarget& target, AnimationEntry* entry);

/*
** What makes the buttons: CreateActionButton (the tests put a maker of
** their own in its place); answers the previous one. A button the maker
** cannot make (null) leaves the old button out (9): the document is read
** without it.
*/
using OldButtonMaker = SketchObject* (*)(int32_t type, uint32_t targets, uint32_t data, int32_t askProperties,
                                         int32_t recordUndo);
OldButtonMaker SetOldButtonMaker(OldButtonMaker maker);

/* Fills the payload table's entry of kind 10; idempotent. */
void InstallOldButtonPayload();
