/*
 * Rebuilds the shared selection summary that command state is read from, in a single walk over the
 * current page's selection. Gather folds each object into a local Facts record and, for type
 * counts, common type, text style, line styles and colour, straight into the summary. After the
 * walk the counts are added up the type hierarchy and the facts become the flags array. Without a
 * page only the built mark and the no-page flag are set.
 */
#include <cmath>

#include "core/commands/command_state.h"
#include "core/commands/selection_summary.h"
#include "core/model/construction_codes.h"
#include "core/model/motion_state.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/services/colour_values.h"
#include "core/services/ui_services.h"
#include "interact/commands/selection_state.h"
#include "interact/motion/motion.h"
#include "interact/tools/custom_tools.h"
#include "kinds/data/object_values.h"
#include "kinds/data/point_line_access.h"
#include "text/labels/label_placement.h"
#include "text/labels/object_text.h"

namespace {

constexpr int32_t kTypeGeometric = 2;      // every object that lies in the plane
constexpr int32_t kTypePointLike = 3;      // points and what stands for one
constexpr int32_t kTypePoint = 4;
constexpr int32_t kTypePathObject = 6;
constexpr int32_t kTypeValue = 28;
constexpr int32_t kFirstParameterType = 62;  // parameter, distance and angle parameter
constexpr int32_t kLastParameterType = 64;

bool IsParameterType(int32_t type) { return type >= kFirstParameterType && type <= kLastParameterType; }

bool FreeOrOnPath(const SketchObject* o) {
  return o->constructionCode == kCodeIndependent || o->constructionCode == kCodePointOnPath;
}

/* The style of the object's text: a text-like kind's own, else its label's. */
const TextStyle& TextStyleOf(SketchObject* o) {
  const TextStyle* own = ObjectTextStyle(o);
  return own ? *own : o->label.style;
}

// What the walk over the selection gathers before it becomes flags.
struct Facts {
  // The "all" facts start true and the "some" facts start false, and each changes at most once
  // during the walk. An empty selection therefore leaves every "all" fact true, which
  // SummarizeSelection corrects for some flags with its own test for a non-empty selection.
  uint32_t count = 0;
  bool allTrace = true, someTrace = false;
  bool allLabels = true, someCarryLabel = false;
  bool valuesDefined = true;
  bool someParents = false, someChildren = false;
  bool allShowText = true, someShowText = false;
  bool allTransformable = true, someTransformable = false;
  bool someAnimating = false, allAnimating = true, someAnimatable = false;
  bool allIterable = true;
  bool someTraceable = false, someNotTraceable = false;
  bool styledAreSystems = true;
  bool sameColour = true;
  bool haveStyle = false;
};

// Raises the count first, because a count of 1 marks the first object further down: it seeds the
// common type and the colour that later objects are merged into or compared with.
void Gather(SketchObject* o, Facts* f, SelectionSummary* s) {
  const ObjectKind* kind = GetObjectKind(o->kind);
  const int32_t type = o->type;
  ++f->count;
  // A type outside the table is left out of the counts but still counts as selected, and a full
  // counter stays at its maximum instead of wrapping to 0.
  if (type >= 0 && type < kSummaryCountCount && s->counts[type] < UINT16_MAX) ++s->counts[type];
  s->commonType = f->count == 1 ? type : CommonAncestorType(s->commonType, type);

  const bool traceable = kind && kind->traceable;
  if (traceable) {
    f->someTraceable = true;
    if (o->trace) {
      f->someTrace = true;
    } else {
      // Only traceable objects can clear this, so a selection with none keeps allTrace true;
      // someTraceable tells the two cases apart.
      f->allTrace = false;
    }
  } else {
    f->someNotTraceable = true;
  }
  const int32_t category = kind ? kind->textCategory : kTextNone;
  if (category == kTextLabelOnly) {
    f->someCarryLabel = true;
    if (f->allLabels && !IsLabelShown(o)) f->allLabels = false;
  }
  // The range test relies on the text categories from caption to table being consecutive in their
  // enum.
  const bool showsText = (category == kTextLabelOnly && o->label.shown) ||
                         (category >= kTextCaption && category <= kTextTable);
  if (showsText) {
    CommonTextStyle(&s->textStyle, TextStyleOf(o), !f->haveStyle);
    f->haveStyle = true;
    f->someShowText = true;
  } else {
    f->allShowText = false;
  }
  if (TypeIsA(type, kTypeValue)) {
    double v = 0;
    // One undefined, unreadable, infinite or NaN value is enough to clear the fact; objects that
    // are not values don't affect it.
    if (!o->defined || !ObjectValue(o, &v) || !std::isfinite(v)) f->valuesDefined = false;
  }
  // Once known, the lists (in the list pool, away from the record) are not read again.
  if (!f->someParents && ListCount(o->parents) > 0) f->someParents = true;
  if (!f->someChildren && ListCount(o->children) > 0) f->someChildren = true;
  const bool transformable = TypeIsA(type, kTypePointLike) || TypeIsA(type, kTypePathObject);
  if (transformable) {
    f->someTransformable = true;
  } else {
    f->allTransformable = false;
  }
  // Both tests compare by order, so the numbering of the motion states matters: the two facts use
  // different thresholds.
  if (o->motionState >= kMotionSomeParentsMove) f->someAnimating = true;
  if (o->motionState < kMotionAllParentsMove) f->allAnimating = false;
  if (TypeIsA(type, kTypeGeometric) || IsParameterType(type)) f->someAnimatable = true;
  // Iterable means an independent or on-path object that is either a point or a calculation of a
  // parameter type.
  const bool iterable = FreeOrOnPath(o) && (TypeIsA(type, kTypePoint) ||
                                            (o->kind == kKindCalculation && IsParameterType(type)));
  if (!iterable) f->allIterable = false;
  if (kind && kind->hasLineStyle) {
    // Objects without a line style are passed over, so the fact also holds when nothing selected
    // has one.
    if (o->kind != kKindCoordinateSystem) f->styledAreSystems = false;
    if (o->lineStyle >= 0 && o->lineStyle < 3) s->lineStylePresent[o->lineStyle] = 1;
  }
  if (f->count == 1) {
    s->colour = static_cast<ColorRef>(o->colour);
  } else if (!SameColor(s->colour, static_cast<ColorRef>(o->colour))) {
    f->sameColour = false;
  }
}

/* Two points at different positions. */
bool PointsApart(const SketchObject* a, const SketchObject* b) {
  // Compares the coordinates exactly, with no tolerance; a non-point or a point without a position
  // gives false.
  PointD pa{}, pb{};
  if (!TypeIsA(a->type, kTypePoint) || !TypeIsA(b->type, kTypePoint)) return false;
  if (!PointPosition(a, &pa) || !PointPosition(b, &pb)) return false;
  return pa.x != pb.x || pa.y != pb.y;
}

}  // namespace

void SummarizeSelection() {
  SelectionSummary& s = MutableSelectionSummary();
  // Clears the previous summary first, so that whatever is not set below, on either path, reads as
  // zero.
  s = {};
  s.built = true;
  Sketch* page = CurrentPage();
  if (!page) {
    // Nothing else without a page: the line-style rows then find no style.
    s.flags[kFlagNoPage] = 1;
    SetColorMenuMark(nullptr);
    return;
  }
  // Both calls come before the selection counter is copied and the walk begins, so the summary
  // reflects whatever they change, including the motion states Gather reads.
  MatchSelectionToGivens();
  UpdateMovingObjectsIfStale();
  s.page = page;
  s.selectionCounter = page->selectionCounter;

  Facts f;
  SketchObject* recent[kSummaryFirstObjects] = {};  // the last ones walked: the oldest selected
  for (SketchObject* o = page->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) {
    Gather(o, &f, &s);
    // A ring buffer keeps just the last objects walked, however long the selection is.
    recent[(f.count - 1) % kSummaryFirstObjects] = o;
  }
  // Reads the ring backwards from the last object walked. With 3 slots and A to E walked, the ring
  // holds D, E, C and first becomes E, D, C. A shorter selection leaves the remaining entries
  // null.
  for (uint32_t k = 0; k < kSummaryFirstObjects && k < f.count; ++k) {
    s.first[k] = recent[(f.count - 1 - k) % kSummaryFirstObjects];
  }
  // Each type's count goes to its parent, from the highest type down.
  for (int32_t t = kSummaryCountCount - 1; t >= 1; --t) {
    // Going downwards gives full subtotals only if a parent's number is below its child's: the
    // child has then received its own children's counts before passing them on.
    const TypeRow* row = GetTypeRow(t);
    // A type that is its own parent must be skipped, or its count would be doubled.
    if (!row || row->parent == t) continue;
    // Added in 32 bits and then capped: 65000 + 1000 gives 65535, not a wrapped 464.
    uint32_t sum = uint32_t{s.counts[row->parent]} + s.counts[t];
    s.counts[row->parent] = static_cast<uint16_t>(sum < UINT16_MAX ? sum : UINT16_MAX);
  }

  const bool any = f.count > 0;
  uint32_t* F = s.flags;
  F[kFlagShift] = CommandMode() != 0;
  F[kFlagAllTrace] = f.allTrace;
  F[kFlagSomeTrace] = f.someTrace;
  F[kFlagAllLabelsShown] = f.allLabels;
  F[kFlagSomeCarryLabel] = f.someCarryLabel;
  // The count is tested first because the two entries are null in a smaller selection.
  F[kFlagTwoPointsApart] = f.count == 2 && PointsApart(s.first[0], s.first[1]);
  F[kFlagMotionRunning] = (g_runningModes & kModeMotion) != 0;
  F[kFlagMotionPaused] = (g_runningModes & kModePaused) != 0;
  F[kFlagValuesDefined] = f.valuesDefined;
  F[kFlagSomeParents] = f.someParents;
  F[kFlagSomeChildren] = f.someChildren;
  F[kFlagOneCalculation] = f.count == 1 && s.first[0]->kind == kKindCalculation;
  F[kFlagAllShowText] = f.allShowText;
  F[kFlagSomeShowText] = f.someShowText;
  // Needs a non-empty selection, unlike kFlagAllTrace or kFlagAllShowText, which are 1 when
  // nothing is selected.
  F[kFlagAllTransformable] = any && f.allTransformable;
  F[kFlagSomeTransformable] = f.someTransformable;
  F[kFlagSomeAnimating] = f.someAnimating;
  F[kFlagAllAnimating] = f.allAnimating;
  F[kFlagSomeAnimatable] = f.someAnimatable;
  F[kFlagMotionAnywhere] = RunningControllerCount() > 0;
  F[kFlagMotionBarShown] = IsMotionControlBarVisible();
  F[kFlagAllIterable] = any && f.allIterable && s.commonType != 0;
  F[kFlagSomeTraceable] = f.someTraceable;
  F[kFlagSomeNotTraceable] = f.someNotTraceable;
  F[kFlagStyledAreSystems] = f.styledAreSystems;
  // Holds the number itself, not 0 or 1, so a test for nonzero means that something is selected.
  F[kFlagSelectedCount] = f.count;
  s.sameColour = any && f.sameColour;
  // No selected object supplied a text style, so the summary's style is filled here instead of by
  // CommonTextStyle.
  if (!f.haveStyle) FillTextStyle(&s.textStyle, 0);
  // A null colour is passed for mixed colours or an empty selection; while the page has an active
  // editor the mark is left as it is.
  if (!page->activeEditor) SetColorMenuMark(s.sameColour ? &s.colour : nullptr);
}
