// Animation entries: how each target of an animate button moves. An entry
// is eight 32-bit words per target, in the button's item list in target
// order (a flag word, then speed, step, low and high as PackedReal32
// numbers). This file makes and repairs entries, derives them from a
// parameter's own settings, and is the field model of the Animation
// properties page: which of its nine fields show for the shown target,
// moving values between the fields and the entry, and the sentence that
// describes a target in the page's list. Applying an entry to a controller
// is the motion manager's (interact/motion/animation_apply.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/list_pool.h"
#include "core/services/field_record.h"

struct SketchObject;

// AnimationEntry: eight 32-bit words per target of an animate button. Words
// 1 to 4 hold PackedReal32 numbers.
struct AnimationEntry {
  uint32_t flags;        // AnimationFlag bits
  uint32_t speed;        // points: a multiple of the base speed; parameters: change per step
  uint32_t step;         // parameters: seconds per step
  uint32_t low;          // parameters, internal units
  uint32_t high;
  uint32_t reserved[3];  // 0
};
static_assert(sizeof(AnimationEntry) == 8 * 4, "an animation entry is eight 32-bit words");
inline constexpr uint32_t kAnimationEntryWords = 8;

// The flag word's bits.
inline constexpr uint32_t kAnimationCustomSpeed = 1u << 24;
inline constexpr uint32_t kAnimationDistanceParameter = 1u << 25;
inline constexpr uint32_t kAnimationAngleParameter = 1u << 26;
inline constexpr uint32_t kAnimationDiscretely = 1u << 27;
inline constexpr uint32_t kAnimationDirectionShift = 28;  // 3 bits: 0 forward, 1 backward, 2 both ways, 3 random, 4-7 as made
inline constexpr uint32_t kAnimationDirectionMask = 7u << 28;
inline constexpr uint32_t kAnimationOnceOnly = 1u << 31;
inline constexpr uint32_t kAnimationUnitBits = kAnimationDistanceParameter | kAnimationAngleParameter;

// Directions (bits 28-30 of the flag word).
inline constexpr uint32_t kDirectionForward = 0;  // counter-clockwise on circles; increasing for parameters
inline constexpr uint32_t kDirectionBackward = 1;
inline constexpr uint32_t kDirectionBothWays = 2;
inline constexpr uint32_t kDirectionRandom = 3;

/* An entry's direction (bits 28-30). */
inline uint32_t EntryDirection(const AnimationEntry& e) { return (e.flags & kAnimationDirectionMask) >> kAnimationDirectionShift; }

/* Presets an entry: flags 0, speed 3, step 0, range 0 to 100. */
void InitAnimationEntry(AnimationEntry* entry);

/*
** An entry from a parameter's own settings, without unit conversion: low,
** high, amount (word 1), seconds (word 2); bit 27 when it changes in steps,
** bit 26 or 25 for angle and distance parameters, its direction in bits 28-30.
*/
void EntryFromParameter(AnimationEntry* entry, SketchObject* parameter);

/* The unit bits a target's entry must carry: angle or distance for those parameters, else none. */
uint32_t ExpectedUnitBits(const SketchObject* target);

/*
** The default entry of a target: speed 3; a point on an open path back
** and forth (direction 2); a parameter from its settings; others forward.
*/
void DefaultEntryFor(AnimationEntry* entry, SketchObject* target);

/*
** Brings a button's entries in step with its targets before a press and
** before its properties are shown: a list that does not hold one entry per
** target is made again (a one-word-per-target list, as older files store
** it, is widened first); a parameter whose unit bits no longer fit its kind
** gets its entry from its settings again; a parameter that goes both ways
** loses its once-only bit. False when memory ran out (the list stays).
*/
bool FixAnimationEntries(SketchObject* button);

/*
** Widens a one-word-per-target list into full entries: defaults, speed 1, 3
** or 5 by the index in bits 0-27, step 0.01, the flags of bits 28-31. False
** when memory ran out (the list stays).
*/
bool WidenOneWordEntries(HandleList* entries, uint32_t targets);

/* The one word of an entry in the older form: its bits 28-31 and the index of the speed 1, 3 or 5 nearest to it. */
uint32_t OneWordEntry(const AnimationEntry& entry);

// --- The Animation properties page --------------------------------------------------------

// Its nine fields, in order.
enum AnimationField : int32_t {
  kFieldDirection = 0,    // 0-3
  kFieldSpeedChoice = 1,  // 0 slow, 1 medium, 2 fast, 3 other
  kFieldCustomSpeed = 2,
  kFieldOnceOnly = 3,
  kFieldDiscretely = 4,
  kFieldAmount = 5,
  kFieldSeconds = 6,
  kFieldLow = 7,
  kFieldHigh = 8,
  kAnimationFieldCount = 9,
};

// The visibility word's bits.
inline constexpr uint32_t kShowNothing = 0x80000000;         // a point moved by animating its parents
inline constexpr uint32_t kShowUnitPoint = 0x40000000;       // a unit point moving along its axis
inline constexpr uint32_t kShowRandomOnce = 0x20000000;      // a random parameter change that happens once
inline constexpr uint32_t kShowRange = 0x10000000;           // low and high
inline constexpr uint32_t kShowParameterWords = 0x08000000;  // direction: increasing, decreasing, bidirectional, random
inline constexpr uint32_t kShowCircleWords = 0x04000000;     // direction: counter-clockwise, clockwise, bidirectional, random
inline constexpr uint32_t kShowRandomPlane = 0x02000000;     // a free point moving randomly on the plane
inline constexpr uint32_t kShowRandomSeconds = 0x01000000;   // seconds (random parameter)
inline constexpr uint32_t kShowDiscreteSteps = 0x00800000;   // amount and seconds (discrete parameter)
inline constexpr uint32_t kShowContinuousSteps = 0x00400000; // amount and seconds (continuous parameter)
inline constexpr uint32_t kShowDiscretely = 0x00200000;
inline constexpr uint32_t kShowCustomSpeed = 0x00100000;
inline constexpr uint32_t kShowOnceOnly = 0x00040000;
inline constexpr uint32_t kShowPathWords = 0x00020000;       // direction: forward, backward, bidirectional, random
inline constexpr uint32_t kShowSpeedChoice = 0x00010000;
inline constexpr uint32_t kEnableOnceOnly = 0x00008000;

// The page's data record (the properties model makes it).
struct AnimationPageRecord {
  SketchObject* button;
  int32_t shown;          // the target shown, from 1
  int32_t loaded;         // the target last loaded into the fields, 0 none
  uint32_t visibility;
  FieldRecord fields[kAnimationFieldCount];
};

/* The visibility word for the shown target and its entry. */
uint32_t AnimationFieldVisibility(const AnimationPageRecord* page);

/*
** Moves values between the fields and the shown target's entry: when the
** shown target is the one loaded, the fields are written into its entry
** (normalised: bounds ordered and apart, amount and seconds positive, the
** seconds held to 0.001-3600, values into internal units) and 0 answered
** unless the visibility changed; otherwise the target is loaded into the
** fields. 1 when the page must be refreshed.
*/
int32_t ExchangeAnimationEntry(AnimationPageRecord* page);

/* The sentence of string list 17 that describes target `target` (from 1) in the page's list; its length. */
size_t FormatAnimationTargetText(const AnimationPageRecord* page, int32_t target, char* buffer, size_t size);
