/*
 * Turns the action-button payload of an old document record into live buttons, in four steps
 * registered together. The read step checks lengths, decodes the head and any animation entries,
 * and leaves a ButtonState in read->state. The finish step needs that state and sends its lists
 * through the replaceable maker g_maker, as one button or as several animate buttons gathered by a
 * presentation. The remaining steps place the button from the record's rectangle and free the
 * state.
 */
#include "interact/commands/old_button_payload.h"

#include <algorithm>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/packed_reals.h"
#include "core/document/previous/old_payloads.h"
#include "core/model/construction_codes.h"
#include "core/model/object_delete.h"
#include "core/model/object_visibility.h"
#include "interact/buttons/buttons.h"
#include "interact/targets/action_buttons.h"

namespace {

constexpr uint32_t kHeadBytes = 10;
// Each step is a count and a width in bytes, ended by {0, 0}: here 2 single bytes and 4 two-byte
// fields, which add up to kHeadBytes.
constexpr SwapStep kHeadSwap[] = {{2, 1}, {4, 2}, {0, 0}};
constexpr SwapStep kEntrySwap[] = {{4, 2}, {8, 1}, {0, 0}};
constexpr SwapStep kLengthSwap[] = {{1, 4}, {0, 0}};
constexpr int32_t kTypeAnimate = 2, kTypePresentation = 7;
constexpr int32_t kOldAnimationType = 3;
constexpr uint16_t kDirectionMask = 7, kOnceOnly = 0x8000;
constexpr int32_t kWordsPerEntry = sizeof(AnimationEntry) / 4;
constexpr int16_t kDefaultButtonWidth = 80, kDefaultButtonHeight = 20;

// clang-format off
constexpr int8_t kNewTypes[kOldButtonTypeCount] = {3, 1, 0, 2, 7};   // old type -> new type
constexpr double kSpeeds[] = {1, 3, 5};                              // old speed code -> speed
// clang-format on

// What the payload keeps from its read to its finish.
struct ButtonState {
  int32_t type;
  uint32_t count;
  // Stays null from the zero fill unless the old type is an animation.
  OldAnimationTarget* targets;  // count entries (animations)
};

ButtonState* StateOf(OldObjectRead* read) { return static_cast<ButtonState*>(read->state); }

OldButtonMaker g_maker = CreateActionButton;

/* The animation entries of the targets as one value list (8 words each). */
bool EntryList(std::span<const OldAnimationTarget> targets, HandleList* list) {
  const auto words = static_cast<uint32_t>(targets.size() * kWordsPerEntry);
  *list = 0;
  // No targets is a success with list 0, not an allocation failure.
  if (words == 0) return true;
  if (!ListAlloc(words, words, list)) return false;
  uint32_t* at = ListItems(*list);
  for (const OldAnimationTarget& t : targets) {
    AnimationEntry e;
    OldAnimationEntry(t, &e);
    std::memcpy(at, &e, sizeof e);
    at += kWordsPerEntry;
  }
  return true;
}

/* An animate button over one or more targets; null when it cannot be made. */
SketchObject* AnimateButton(std::span<const OldAnimationTarget> targets) {
  HandleList list = 0, entries = 0;
  // The objects and the entries are built in the same target order, so item i of one list belongs
  // to entry i of the other.
  for (const OldAnimationTarget& t : targets) {
    if (!ListAppendObject(&list, t.object)) {
      ListFree(&list);
      return nullptr;
    }
  }
  if (!EntryList(targets, &entries)) {
    ListFree(&list);
    return nullptr;
  }
  return g_maker(kTypeAnimate, list, entries, 0, 0);
}

/* Deletes the buttons made for a presentation that could not be made, the last first. */
void DeleteButtons(SketchObject* const* buttons, size_t n) {
  while (n-- > 0) DeleteObject(buttons[n], true, true);
}

ResultCode ReadButtonPayload(OldObjectRead* read) {
  uint8_t l[4];
  ResultCode r = ReadOldFields(read, l, sizeof l, kLengthSwap);
  if (r != kResultOk) return r;
  const uint32_t length = LoadOldU32(l);
  // Both bounds come before any use of length: this one keeps the payload inside the data, the
  // next keeps length - kHeadBytes from wrapping below zero.
  if (length > OldBytesLeft(read)) return kResultEndOfData;
  if (length < kHeadBytes) return kResultDamaged;
  uint8_t head[kHeadBytes];
  if ((r = ReadOldFields(read, head, sizeof head, kHeadSwap)) != kResultOk) return r;
  uint32_t used = kHeadBytes;
  const int32_t type = OldButtonType(head[0]);
  auto* state = static_cast<ButtonState*>(EngineAlloc(sizeof(ButtonState), kAllocZeroFill));
  if (!state) return kResultOutOfMemory;
  // Attached before the entries are read, so that ReleaseButtonPayload can find the state and its
  // targets even when a later step returns an error.
  read->state = state;
  state->type = type;
  if (head[0] == kOldAnimationType) {
    const uint32_t count = LoadOldU16(head + 2);
    // With a length of 42, 32 bytes follow the head: 2 entries fit, while a count of 3 needs 48
    // and is damaged.
    if (uint64_t{count} * kOldButtonEntryBytes > length - kHeadBytes) return kResultDamaged;
    // At least one element is requested, so a null result means lack of memory even when the count
    // is 0.
    state->targets = static_cast<OldAnimationTarget*>(EngineAlloc(sizeof(OldAnimationTarget) * std::max(count, 1u), 0));
    if (!state->targets) return kResultOutOfMemory;
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t e[kOldButtonEntryBytes];
      if ((r = ReadOldFields(read, e, sizeof e, kEntrySwap)) != kResultOk) return r;
      state->targets[i] = {OldObjectAt(read, LoadOldU16(e)), OldObjectAt(read, LoadOldU16(e + 2)), LoadOldU16(e + 4),
                           LoadOldU16(e + 6)};
    }
    // Set only once every entry is filled; until then the zero fill keeps it 0, so it never covers
    // unread entries.
    state->count = count;
    used += count * kOldButtonEntryBytes;
  }
  // The leftover is passed before the type is judged, so an unknown type still leaves the reader
  // at the payload's end. A length of 50 with 2 entries has used 42 and skips 8.
  if ((r = SkipOldBytes(read, length - used)) != kResultOk) return r;
  return type < 0 ? kResultUnknownObjects : kResultOk;
}

/*
** The buttons, once the parents are read: an animation over its entries'
** objects (entries naming no object made are dropped; none left is 9), any
** other over the parents.
*/
ResultCode FinishButtonPayload(OldObjectRead* read) {
  ButtonState* state = StateOf(read);
  ScopedBuilderCreation interactive(read);
  if (state->type != kTypeAnimate) {
    HandleList targets = read->parents;
    // The parent list goes to the maker, so the record lets go of its handle first.
    read->parents = 0;
    read->made = g_maker(state->type, targets, 0, 0, 0);
    return read->made ? kResultOk : kResultUnknownObjects;
  }
  OldAnimationTarget* t = state->targets;
  // Survivors move to the front in their old order. Only a missing object drops an entry; one with
  // a missing path stays and fails the own-path test below, so it gets a button of its own.
  const auto end = std::remove_if(t, t + state->count, [](const OldAnimationTarget& e) { return !e.object; });
  const std::span<const OldAnimationTarget> targets(t, static_cast<size_t>(end - t));
  if (targets.empty()) return kResultUnknownObjects;
  if (AnimatesOnOwnPaths(targets)) {
    read->made = AnimateButton(targets);
    return read->made ? kResultOk : kResultUnknownObjects;
  }
  auto* buttons = static_cast<SketchObject**>(EngineAlloc(sizeof(SketchObject*) * targets.size(), 0));
  if (!buttons) return kResultOutOfMemory;
  size_t n = 0;
  HandleList list = 0;
  for (const OldAnimationTarget& target : targets) {
    SketchObject* button = AnimateButton({&target, 1});
    // Recorded before the append is tried, so a button that fails to join the list is still
    // deleted below.
    if (button) buttons[n++] = button;
    if (!button || !ListAppendObject(&list, button)) break;
    ChangeObjectHidden(button, kHiddenByUser, false);  // the presentation shows for them
  }
  // Both counts matter: if the append of the last button fails, n equals the number of targets but
  // the list is one short.
  if (n == targets.size() && ListCount(list) == n) {
    read->made = g_maker(kTypePresentation, list, 0, 0, 0);
  } else {
    ListFree(&list);
  }
  // Relies on read->made being null on entry, because the branch that frees the list does not set
  // it.
  if (!read->made) DeleteButtons(buttons, n);
  EngineFree(buttons);
  return read->made ? kResultOk : kResultUnknownObjects;
}

/* The button takes the record's rectangle (a default size when it holds none). */
void MadeButton(OldObjectRead* read, SketchObject* button) {
  const uint8_t* rec = read->record;
  const int16_t left = LoadOldI16(rec + kOldRecordLeft), top = LoadOldI16(rec + kOldRecordTop);
  int16_t right = LoadOldI16(rec + kOldRecordRight), bottom = LoadOldI16(rec + kOldRecordBottom);
  // An empty or reversed width is replaced: left 100 with right 100 gives 180. The sum is taken in
  // 32 bits and capped, so left 32760 gives 32767 instead of wrapping negative.
  if (right <= left) right = static_cast<int16_t>(std::min<int32_t>(left + kDefaultButtonWidth, INT16_MAX));
  if (bottom <= top) bottom = static_cast<int16_t>(std::min<int32_t>(top + kDefaultButtonHeight, INT16_MAX));
  button->bounds = {left, top, right, bottom};
}

void ReleaseButtonPayload(OldObjectRead* read) {
  if (ButtonState* state = StateOf(read)) EngineFree(state->targets);
  EngineFree(read->state);
  read->state = nullptr;
}

}  // namespace

// A null maker restores CreateActionButton, so g_maker is never null when the finish step calls
// it.
OldButtonMaker SetOldButtonMaker(OldButtonMaker maker) {
  OldButtonMaker previous = g_maker;
  g_maker = maker ? maker : CreateActionButton;
  return previous;
}

int32_t OldButtonType(int32_t oldType) {
  return oldType >= 0 && oldType < kOldButtonTypeCount ? kNewTypes[oldType] : -1;
}

bool AnimatesOnOwnPaths(std::span<const OldAnimationTarget> targets) {
  return std::all_of(targets.begin(), targets.end(), [](const OldAnimationTarget& t) {
    // The path must be the point's first parent; a point built on some other path fails. An empty
    // span would pass, but FinishButtonPayload returns before asking.
    return t.object && t.path && t.object->kind == kKindPoint && t.object->constructionCode == kCodePointOnPath &&
           ListCount(t.object->parents) > 0 && ObjectAt(t.object->parents, 0) == t.path;
  });
}

void OldAnimationEntry(const OldAnimationTarget& target, AnimationEntry* entry) {
  InitAnimationEntry(entry);
  // Codes beyond the table fall back to the medium speed: code 7 gives 3.
  const double speed = target.speedCode < std::size(kSpeeds) ? kSpeeds[target.speedCode] : kSpeeds[1];
  entry->speed = PackReal32(speed);
  // A direction of 0x8002 puts 2 in the direction bits, and its top bit sets the once-only flag;
  // bits 3 to 14 are ignored.
  entry->flags = (uint32_t{target.direction} & kDirectionMask) << kAnimationDirectionShift;
  if (target.direction & kOnceOnly) entry->flags |= kAnimationOnceOnly;
}

void InstallOldButtonPayload() {
  MutableOldFormatServices()->payloads[kKindActionButton] = {ReadButtonPayload, FinishButtonPayload, MadeButton,
                                                             ReleaseButtonPayload};
}
