/*
 * Turns the raw words of an animate button's list into motion settings and back, for the
 * properties page and its sentences. FixAnimationEntries comes first: it leaves eight words per
 * target, and EntryAt answers null for a shorter list. ExchangeAnimationEntry then loads the shown
 * entry into the fields or stores the fields into it, depending on the page's loaded index.
 * VisibilityOf derives from target and entry which fields apply, and UpdateFieldFlags spreads that
 * word over them. FormatAnimationTargetText reads the same entry and fills a sentence template
 * through SentenceCallout and CodeText.
 */
#include "interact/targets/animation_entries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/base/packed_reals.h"
#include "core/base/string_lists.h"
#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "kinds/params/parameters.h"
#include "kinds/data/kind_access.h"
#include "kinds/paths/path_table.h"
#include "text/format/value_format.h"
#include "text/labels/auto_labels.h"
#include "text/labels/templates.h"

namespace {

// Both ends belong to the range that UsesCircleWords tests.
constexpr int32_t kFirstUnionType = 68, kLastUnionType = 74;
constexpr double kOldFormStep = 0.01;
// The position here is also the speed choice field's value and the index kept in one-word entries,
// so the order must stay, rising from slow to fast.
constexpr double kSpeeds[3] = {1, 3, 5};  // slow, medium, fast
constexpr double kMinSeconds = 0.001, kMaxSeconds = 3600;

// String list 17: the target sentences and the words of their codes.
constexpr int kTargetList = 17;
// CodeText reaches some words by adding to an item: kWordSlow plus a speed choice of 0 to 3, and
// kWordForward or kWordCounterClockwise plus a direction of 0 or 1. Those runs must stay
// consecutive in the string list.
enum TargetItem : int {
  kSentenceFreePoint = 60,
  kSentenceOnPath = 61,
  kSentenceUnitPoint = 62,
  kSentenceOtherPoint = 63,
  kSentenceRandomParameter = 64,
  kSentenceBothWaysParameter = 65,
  kSentenceIncreasing = 66,
  kSentenceDecreasing = 67,
  kWordContinuously = 68,
  kWordDiscretely = 69,
  kWordAround = 70,
  kWordAlong = 71,
  kWordSlow = 72,  // medium 73, fast 74, "at speed " 75
  kWordOnceOnly = 76,
  kWordForward = 78,  // backward 79
  kWordCounterClockwise = 80,  // clockwise 81
  kWordBothWays = 82,
  kWordRandomly = 83,
};

// Views the plain words as entries, so the list must already hold eight words for each target.
// EntryAt checks this, and FixAnimationEntries rebuilds the list before it indexes.
AnimationEntry* EntriesOf(SketchObject* button) {
  return reinterpret_cast<AnimationEntry*>(ListItems(button->values));
}

bool IsUnitPointCode(int32_t code) {
  return code == kCodeUnitPointX || code == kCodeUnitPointY || code == kCodeSecondUnitPoint2;
}

/* Whether the speed word is one of the three named speeds. */
bool NamedSpeed(double speed) { return speed == kSpeeds[0] || speed == kSpeeds[1] || speed == kSpeeds[2]; }
// A speed outside the three named ones counts as custom even without the flag, so an entry with
// speed 6 still shows its number instead of a wrong name.
bool CustomSpeed(const AnimationEntry& e) {
  return (e.flags & kAnimationCustomSpeed) || !NamedSpeed(UnpackReal32(e.speed));
}

/* A value of an angle or distance parameter between internal units and the page's. */
double ToPage(double v, uint32_t unitBits) {
  // Units are read from the current page at each call. An entry without unit bits passes through
  // unchanged, and the angle bit is tested first. A stored angle of pi/2 becomes 90 on a page in
  // degrees and stays as it is in radians.
  PageUnits units = CurrentPageUnits();
  if (unitBits & kAnimationAngleParameter) return units.angleUnit == kAngleRadians ? v : v * kDegreesPerRadian;
  if (unitBits & kAnimationDistanceParameter) return PixelsToUnit(v, units.distanceUnit);
  return v;
}
// The inverse of ToPage. Loading and storing must pass the same unit bits, or a value would change
// each time it goes through the fields.
double ToInternal(double v, uint32_t unitBits) {
  PageUnits units = CurrentPageUnits();
  if (unitBits & kAnimationAngleParameter) return AngleToRadians(v, units.angleUnit);
  if (unitBits & kAnimationDistanceParameter) return UnitToPixels(v, units.distanceUnit);
  return v;
}

/* The path a point target lies on, or null. */
SketchObject* PathOf(const SketchObject* target) {
  return target && target->kind == kKindPoint && target->constructionCode == kCodePointOnPath ? ParentAt(target, 0)
                                                                                              : nullptr;
}

bool OnOpenPath(const SketchObject* target) {
  SketchObject* path = PathOf(target);
  const PathRow* row = path ? PathRowOf(path) : nullptr;
  // A path whose row is absent or has no endKind counts as not open, so DefaultEntryFor gives its
  // point the forward direction.
  return row && row->endKind && row->endKind(path) != kPathClosed;
}

/* A circle or circle interior, unless it is a given standing for a union type on a stored construction's page. */
bool UsesCircleWords(const SketchObject* path) {
  // Compares row addresses, so the path's type must map to the circle row of the table itself.
  if (!path || PathRowOf(path) != &PathTypeTable[kPathCircle]) return false;
  const Sketch* page = CurrentPage();
  if (page && page->givensMap) {
    for (int32_t i = 0; i < page->givenCount; ++i) {
      const GivenEntry& g = page->givensMap[i];
      // One given with this path's handle and a type from 68 to 74 is enough to fall back to the
      // forward and backward words.
      if (g.object == path->handle && g.type >= kFirstUnionType && g.type <= kLastUnionType) return false;
    }
  }
  return true;
}

SketchObject* TargetAt(const AnimationPageRecord* page, int32_t index) {
  SketchObject* b = page->button;
  // Indexes count from 1 while parents count from 0: with three parents, 1 to 3 are accepted and 3
  // reads parent 2.
  if (!b || index < 1 || static_cast<uint32_t>(index) > ListCount(b->parents)) return nullptr;
  return ParentAt(b, static_cast<uint16_t>(index - 1));
}

AnimationEntry* EntryAt(const AnimationPageRecord* page, int32_t index) {
  SketchObject* b = page->button;
  // TargetAt has to be asked first, since it also rules out a null button before the lists are
  // counted. Three targets need at least 24 words; with fewer, the entry counts as absent.
  if (!TargetAt(page, index) || ListCount(b->values) < kAnimationEntryWords * ListCount(b->parents)) return nullptr;
  return EntriesOf(b) + (index - 1);
}

// Builds the word in two stages: the target's kind and construction choose the basic set, then the
// once-only bits are added for sets that have direction words. It reads only the target and the
// entry, so it must be asked again after the entry changes.
uint32_t VisibilityOf(SketchObject* target, const AnimationEntry& e) {
  uint32_t v = 0;
  const bool once = (e.flags & kAnimationOnceOnly) != 0;
  const uint32_t direction = EntryDirection(e);
  if (target->kind == kKindPoint) {
    const bool custom = CustomSpeed(e);
    if (target->constructionCode == kCodeIndependent) {
      v = kShowRandomPlane | kShowSpeedChoice | (custom ? kShowCustomSpeed : 0);
    } else if (target->constructionCode == kCodePointOnPath) {
      v = kShowSpeedChoice | (custom ? kShowCustomSpeed : 0);
      v |= UsesCircleWords(PathOf(target)) ? kShowCircleWords : kShowPathWords;
    } else if (IsUnitPointCode(target->constructionCode)) {
      v = kShowUnitPoint | kShowSpeedChoice | (custom ? kShowCustomSpeed : 0);
    } else {
      // Leaves at once, so kShowNothing is not combined with other bits.
      return kShowNothing;
    }
  } else if (direction == kDirectionRandom) {
    // A random change that happens once has no interval between changes, so the seconds field is
    // left out.
    v = once ? kShowRandomOnce | kShowRange | kShowParameterWords : kShowRange | kShowParameterWords | kShowRandomSeconds;
  } else {
    v = (e.flags & kAnimationDiscretely) ? kShowRange | kShowParameterWords | kShowDiscretely | kShowDiscreteSteps
                                         : kShowRange | kShowParameterWords | kShowDiscretely | kShowContinuousSteps;
  }
  // Free points and unit points have no direction words, so they skip the once-only box as well.
  if (v & (kShowParameterWords | kShowCircleWords | kShowPathWords)) {
    if (direction == kDirectionBothWays) {
      // Going both ways excludes once only: the box stays visible but lacks the bit that enables
      // it.
      v |= kShowOnceOnly;
    } else {
      v |= kShowOnceOnly | kEnableOnceOnly;
      // A single random jump along a path has no speed.
      if ((v & (kShowCircleWords | kShowPathWords)) && direction == kDirectionRandom && once) {
        v &= ~(kShowSpeedChoice | kShowCustomSpeed);
      }
    }
  }
  return v;
}

/* The fields' flags from the visibility word. */
void UpdateFieldFlags(AnimationPageRecord* page) {
  // One row per field in the order of AnimationField. A field shows when at least one of its bits
  // is set in the visibility word, which is how the seconds field serves three kinds of parameter
  // motion.
  static constexpr uint32_t kShows[kAnimationFieldCount] = {
      kShowParameterWords | kShowCircleWords | kShowPathWords,     // direction
      kShowSpeedChoice,                                            // speed choice
      kShowCustomSpeed,                                            // custom speed
      kShowOnceOnly,                                               // once only (visible)
      kShowDiscretely,                                             // discretely
      kShowDiscreteSteps | kShowContinuousSteps,                   // amount
      kShowRandomSeconds | kShowDiscreteSteps | kShowContinuousSteps,  // seconds
      kShowRange,                                                  // low
      kShowRange,                                                  // high
  };
  for (int32_t i = 0; i < kAnimationFieldCount; ++i) {
    page->fields[i].flags = (page->visibility & kShows[i]) ? kFieldEnabled | kFieldVisible : 0;
  }
  // Replaces what the loop gave this field, because it alone can be visible without being enabled.
  if (page->visibility & kShowOnceOnly) {
    page->fields[kFieldOnceOnly].flags = kFieldVisible | ((page->visibility & kEnableOnceOnly) ? kFieldEnabled : 0);
  }
}

double HeldSeconds(double seconds) {
  // The sign is dropped and a value that is not finite becomes the longest time. Zero turns into 1
  // before the clamp, which would otherwise make it 0.001. So -2 gives 2, 0 gives 1 and 5000 gives
  // 3600.
  seconds = std::isfinite(seconds) ? std::fabs(seconds) : kMaxSeconds;
  if (seconds == 0) seconds = 1;
  return std::clamp(seconds, kMinSeconds, kMaxSeconds);
}

int32_t SpeedChoiceOf(const AnimationEntry& e) {
  if (CustomSpeed(e)) return 3;
  double s = UnpackReal32(e.speed);
  // CustomSpeed has ruled out other values by now, so what is neither 1 nor 3 must be 5.
  return s == kSpeeds[0] ? 0 : s == kSpeeds[1] ? 1 : 2;
}

// Fills all nine fields, hidden ones too, so a field that appears later already has a value from
// this entry.
void LoadFields(AnimationPageRecord* page, const AnimationEntry& e) {
  FieldRecord* f = page->fields;
  const uint32_t unit = e.flags & kAnimationUnitBits;
  f[kFieldDirection].value.integer = static_cast<int32_t>(std::min<uint32_t>(EntryDirection(e), 3));
  f[kFieldSpeedChoice].value.integer = SpeedChoiceOf(e);
  // The page counts speed relative to medium, which is stored as 3: a stored 6 shows as 2.
  // StoreFields multiplies by 3 again.
  f[kFieldCustomSpeed].value.real = UnpackReal32(e.speed) / 3;
  f[kFieldOnceOnly].value.integer = (e.flags & kAnimationOnceOnly) ? 1 : 0;
  f[kFieldDiscretely].value.integer = (e.flags & kAnimationDiscretely) ? 1 : 0;
  // The same word as the custom speed above; for a parameter it is the change per step, in the
  // parameter's own unit.
  f[kFieldAmount].value.real = ToPage(UnpackReal32(e.speed), unit);
  f[kFieldSeconds].value.real = UnpackReal32(e.step);
  f[kFieldLow].value.real = ToPage(UnpackReal32(e.low), unit);
  f[kFieldHigh].value.real = ToPage(UnpackReal32(e.high), unit);
}

void StoreFields(const AnimationPageRecord* page, SketchObject* target, AnimationEntry* e) {
  const FieldRecord* f = page->fields;
  const uint32_t unit = e->flags & kAnimationUnitBits;
  // Only directions 0 to 3 are written, so an entry that carried 4 to 7 is stored as 3 once its
  // fields come back.
  const uint32_t direction = static_cast<uint32_t>(std::clamp(f[kFieldDirection].value.integer, 0, 3));
  e->flags = (e->flags & ~kAnimationDirectionMask) | direction << kAnimationDirectionShift;
  auto setBit = [&](uint32_t bit, bool on) { e->flags = on ? e->flags | bit : e->flags & ~bit; };
  setBit(kAnimationOnceOnly, f[kFieldOnceOnly].value.integer != 0);
  if (target->kind == kKindPoint) {
    int32_t choice = std::clamp(f[kFieldSpeedChoice].value.integer, 0, 3);
    if (choice == 3) {
      setBit(kAnimationCustomSpeed, true);
      // The number is taken only while its field is showing. On the first exchange after choosing
      // "other" the entry keeps its earlier speed, and the new visibility then brings up the
      // field.
      if (page->visibility & kShowCustomSpeed) {
        double custom = f[kFieldCustomSpeed].value.real;
        // Zero, negative and non-finite input leaves the earlier speed in place.
        if (std::isfinite(custom) && custom > 0) e->speed = PackReal32(custom * 3);
      }
    } else {
      setBit(kAnimationCustomSpeed, false);
      e->speed = PackReal32(kSpeeds[choice]);
    }
    // Points end here, so their step and range words stay untouched.
    return;
  }
  setBit(kAnimationDiscretely, f[kFieldDiscretely].value.integer != 0);
  // The order of these repairs matters: non-finite bounds are replaced first, because comparing or
  // swapping them would give no usable range; equal bounds are then parted, and reversed ones
  // swapped last. Input 5 and 5 gives 5 to 6, and 10 and 2 gives 2 to 10.
  double low = f[kFieldLow].value.real, high = f[kFieldHigh].value.real;
  if (!std::isfinite(low)) low = 0;
  if (!std::isfinite(high)) high = low + 1;
  if (low == high) high = low + 1;
  if (high < low) std::swap(low, high);
  // Converted only after the repairs, so the gap of 1 between equal bounds is one page unit, such
  // as one degree, and not one radian.
  e->low = PackReal32(ToInternal(low, unit));
  e->high = PackReal32(ToInternal(high, unit));
  double amount = f[kFieldAmount].value.real;
  // The direction bits say which way the value moves, so the amount keeps only its size; zero
  // would never move and becomes 1.
  amount = std::isfinite(amount) ? std::fabs(amount) : 1;
  if (amount == 0) amount = 1;
  e->speed = PackReal32(ToInternal(amount, unit));
  e->step = PackReal32(HeldSeconds(f[kFieldSeconds].value.real));
}

// --- The target sentence's codes ------------------------------------------------------------

struct SentenceContext {
  SketchObject* target;
  const AnimationEntry* entry;
};

std::string TypeAndLabel(SketchObject* o) {
  char buffer[512] = "";
  GetTypeAndLabelText(o, 0, kLabelAskedShown, buffer, sizeof buffer, true);
  return buffer;
}

std::string Number(double v) {
  char buffer[128] = "";
  FormatNumberPiFraction(buffer, sizeof buffer, v, false);
  return buffer;
}

// Gives the text for one template letter. A letter that does not apply, or is unknown, gives an
// empty string, so one sentence can serve several settings.
std::string CodeText(char code, const SentenceContext& c) {
  const AnimationEntry& e = *c.entry;
  const uint32_t direction = EntryDirection(e);
  const bool once = (e.flags & kAnimationOnceOnly) != 0;
  // Directions 4 to 7 read as random here, as they do in SentenceItem.
  const bool randomOnce = direction >= kDirectionRandom && once;
  SketchObject* path = PathOf(c.target);
  const uint32_t unit = e.flags & kAnimationUnitBits;
  auto word = [](int item) { return std::string(ListString(kTargetList, item)); };
  switch (code) {
    case 'A': return TypeAndLabel(c.target);
    case 'a': return std::string(GetLabelText(c.target, kLabelAskedShown));
    case 'P': return path ? TypeAndLabel(path) : std::string();
    // Says "around" only for a path known to be closed; a missing path or row gives "along".
    case 'p': return word(!path || !PathRowOf(path) || OnOpenPath(c.target) ? kWordAlong : kWordAround);
    case 'd':
      if (direction >= kDirectionRandom) return word(kWordRandomly);
      if (direction == kDirectionBothWays) return word(kWordBothWays);
      // Direction is 0 or 1 at this point, since larger values have returned, so it picks the
      // first or second word of the pair.
      return word((UsesCircleWords(path) ? kWordCounterClockwise : kWordForward) + static_cast<int>(direction));
    case 's':
      if (randomOnce) return {};
      // A custom speed adds 3 and lands on item 75, the words that lead up to the number from 'S'.
      // A speed of 6 thus gives item 75 and then 2.
      return word(kWordSlow + (CustomSpeed(e) ? 3 : SpeedChoiceOf(e)));
    case 'S': return !randomOnce && CustomSpeed(e) ? Number(UnpackReal32(e.speed) / 3) : std::string();
    case 'o': return once && direction != kDirectionBothWays ? word(kWordOnceOnly) : std::string();
    case 'x': return word((e.flags & kAnimationDiscretely) ? kWordDiscretely : kWordContinuously);
    case 'L': return Number(ToPage(UnpackReal32(e.low), unit));
    case 'H': return Number(ToPage(UnpackReal32(e.high), unit));
    default: return {};
  }
}

int32_t SentenceCallout(char code, int32_t, void* context, int32_t length, char* destination) {
  std::string text = CodeText(code, *static_cast<const SentenceContext*>(context));
  // Without a destination only the length in bytes is answered. With one, at most that many bytes
  // are copied and no terminating zero is added, so CodeText must give the same text on both
  // calls.
  if (!destination) return static_cast<int32_t>(text.size());
  std::memcpy(destination, text.data(), std::min<size_t>(static_cast<size_t>(length), text.size()));
  return length;
}

int SentenceItem(SketchObject* target, const AnimationEntry& e) {
  if (target->kind == kKindPoint) {
    if (target->constructionCode == kCodeIndependent) return kSentenceFreePoint;
    if (target->constructionCode == kCodePointOnPath) return kSentenceOnPath;
    return IsUnitPointCode(target->constructionCode) ? kSentenceUnitPoint : kSentenceOtherPoint;
  }
  switch (EntryDirection(e)) {
    case kDirectionForward: return kSentenceIncreasing;
    case kDirectionBackward: return kSentenceDecreasing;
    case kDirectionBothWays: return kSentenceBothWaysParameter;
    default: return kSentenceRandomParameter;
  }
}

}  // namespace

void InitAnimationEntry(AnimationEntry* entry) {
  *entry = AnimationEntry{};
  // Three is the medium speed, so a fresh entry starts with a named speed rather than a custom
  // one.
  entry->speed = PackReal32(3.0);
  entry->high = PackReal32(100.0);
}

uint32_t ExpectedUnitBits(const SketchObject* target) {
  if (!IsParameter(target)) return 0;
  if (target->type == kTypeAngleParameter) return kAnimationAngleParameter;
  return target->type == kTypeDistanceParameter ? kAnimationDistanceParameter : 0;
}

void EntryFromParameter(AnimationEntry* entry, SketchObject* parameter) {
  // Done before the settings are read, so an entry is complete even when GetParameterLimits fails.
  InitAnimationEntry(entry);
  double low = 0, high = 100, amount = 1, seconds = 1, key = 0;
  int32_t continuous = 1, direction = 0;
  if (!GetParameterLimits(parameter, &low, &high, &amount, &seconds, &key, &continuous, &direction, 1)) return;
  entry->low = PackReal32(low);
  entry->high = PackReal32(high);
  entry->speed = PackReal32(amount);
  entry->step = PackReal32(seconds);
  // Sets the whole flag word, so an earlier once-only or custom speed bit does not survive.
  entry->flags = ExpectedUnitBits(parameter) | (continuous ? 0 : kAnimationDiscretely) |
                 (static_cast<uint32_t>(std::clamp(direction, 0, 3)) << kAnimationDirectionShift);
}

void DefaultEntryFor(AnimationEntry* entry, SketchObject* target) {
  if (IsParameter(target)) {
    EntryFromParameter(entry, target);
    return;
  }
  InitAnimationEntry(entry);
  if (OnOpenPath(target)) entry->flags = kDirectionBothWays << kAnimationDirectionShift;
}

// Loses information: step, range and the flag bits 24 to 27 do not fit into the word.
uint32_t OneWordEntry(const AnimationEntry& entry) {
  double speed = UnpackReal32(entry.speed);
  uint32_t nearest = 0;
  for (uint32_t i = 1; i < 3; ++i) {
    // The strict comparison keeps the earlier index on a tie: speed 4 lies as far from 3 as from 5
    // and gives index 1.
    if (std::fabs(speed - kSpeeds[i]) < std::fabs(speed - kSpeeds[nearest])) nearest = i;  // ties to the lower
  }
  return (entry.flags & 0xF0000000u) | nearest;
}

bool WidenOneWordEntries(HandleList* entries, uint32_t targets) {
  HandleList wide = 0;
  if (!ListAlloc(kAnimationEntryWords * targets, kAnimationEntryWords * targets, &wide)) return false;
  for (uint32_t i = 0; i < targets; ++i) {
    // A list that is too short reads as word 0 for the rest, which means slow and forward.
    uint32_t word = i < ListCount(*entries) ? ListItemAt(*entries, static_cast<uint16_t>(i)) : 0;
    AnimationEntry e;
    InitAnimationEntry(&e);
    uint32_t index = word & 0x0FFFFFFF;
    // An index above 2 falls back to medium. The word 0x20000002 gives speed 5 and direction 2,
    // both ways.
    e.speed = PackReal32(kSpeeds[index < 3 ? index : 1]);
    e.step = PackReal32(kOldFormStep);
    e.flags = word & 0xF0000000u;
    std::memcpy(ListItems(wide) + kAnimationEntryWords * i, &e, sizeof e);
  }
  // The old list is freed only once the new one is complete, which keeps it intact if the
  // allocation fails.
  ListFree(entries);
  *entries = wide;
  return true;
}

bool FixAnimationEntries(SketchObject* button) {
  if (!button) return false;
  const uint32_t targets = ListCount(button->parents);
  const uint32_t words = ListCount(button->values);
  if (words != kAnimationEntryWords * targets) {
    // The second call finds eight words per target, so it goes straight to the repairs below.
    // Widened entries carry no unit bits, so angle and distance parameters are then made again
    // from their settings.
    if (targets > 0 && words == targets) return WidenOneWordEntries(&button->values, targets) && FixAnimationEntries(button);
    HandleList made = 0;
    // With no targets nothing is allocated and the button ends up with the empty list 0.
    if (targets > 0 && !ListAlloc(kAnimationEntryWords * targets, kAnimationEntryWords * targets, &made)) return false;
    for (uint32_t i = 0; i < targets; ++i) {
      AnimationEntry e;
      DefaultEntryFor(&e, ParentAt(button, static_cast<uint16_t>(i)));
      std::memcpy(ListItems(made) + kAnimationEntryWords * i, &e, sizeof e);
    }
    ListFree(&button->values);
    button->values = made;
  }
  for (uint32_t i = 0; i < targets; ++i) {
    SketchObject* target = ParentAt(button, static_cast<uint16_t>(i));
    if (!target || !IsParameter(target)) continue;
    AnimationEntry* e = EntriesOf(button) + i;
    if ((e->flags & kAnimationUnitBits) != ExpectedUnitBits(target)) EntryFromParameter(e, target);
    // Keeps stored parameters in line with the page, where once only is disabled for this
    // direction.
    if (EntryDirection(*e) == kDirectionBothWays) e->flags &= ~kAnimationOnceOnly;
  }
  return true;
}

uint32_t AnimationFieldVisibility(const AnimationPageRecord* page) {
  SketchObject* target = TargetAt(page, page->shown);
  const AnimationEntry* e = EntryAt(page, page->shown);
  return target && e ? VisibilityOf(target, *e) : kShowNothing;
}

int32_t ExchangeAnimationEntry(AnimationPageRecord* page) {
  SketchObject* target = TargetAt(page, page->shown);
  AnimationEntry* e = EntryAt(page, page->shown);
  if (!target || !e) return 0;
  // Fields are stored only into the entry they were loaded from; otherwise one target's values
  // would overwrite another's. Edits must therefore be exchanged before the shown index changes,
  // since loading replaces them.
  if (page->shown == page->loaded) {
    StoreFields(page, target, e);
    uint32_t v = VisibilityOf(target, *e);
    if (v == page->visibility) return 0;
    // Only the fields' flags are renewed here. Their values stay as typed, even where StoreFields
    // put a repaired value into the entry.
    page->visibility = v;
    UpdateFieldFlags(page);
    return 1;
  }
  page->loaded = page->shown;
  page->visibility = VisibilityOf(target, *e);
  LoadFields(page, *e);
  UpdateFieldFlags(page);
  return 1;
}

size_t FormatAnimationTargetText(const AnimationPageRecord* page, int32_t target, char* buffer, size_t size) {
  SketchObject* o = TargetAt(page, target);
  const AnimationEntry* e = EntryAt(page, target);
  if (!buffer || size == 0) return 0;
  // Emptied before the lookup is judged, so a bad index leaves an empty string and not old text.
  buffer[0] = '\0';
  if (!o || !e) return 0;
  SentenceContext context{o, e};
  int32_t n = ExpandCaretTemplate(ListString(kTargetList, SentenceItem(o, *e)), true, static_cast<int32_t>(size - 1),
                                  buffer, SentenceCallout, &context);
  return n > 0 ? static_cast<size_t>(n) : 0;
}
