// The values and functions a calculator may refer to, and picking them in
// the sketch while it is open.
#include <cstring>

#include "core/commands/status_line.h"
#include "core/model/dependency_walks.h"
#include "core/model/layer_hooks.h"
#include "core/model/marks.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "kinds/calculator/calc_commands.h"
#include "kinds/calculator/calculator_run.h"
#include "kinds/values/calc_editor.h"
#include "kinds/values/calculations.h"

namespace {

constexpr int32_t kTypeValue = 28;
constexpr int32_t kTypeFunction = 54;

// Status hints of string list 16.
constexpr int32_t kHintClickValues = 27;    // "Click measurements or functions in the sketch ..."
constexpr int32_t kHintIncludeValue = 28;   // "Click to include this measurement's value ..."
constexpr int32_t kHintIncludeFunction = 29;

bool IsCandidateType(const SketchObject* o) { return TypeIsA(o->type, kTypeValue) || TypeIsA(o->type, kTypeFunction); }

// Room for a single token is enough, because the caller needs to know whether the expression is
// empty and not what it holds.
bool CalculatorHasExpression() {
  CalcToken first = 0;
  return GetCalcEditorTokens(&first, 1) > 0;
}

}  // namespace

// Works in three passes: it marks what may be referred to, gathers the list back to front, and
// rewrites the definition's indices. The definition is touched only when an object is edited, so
// it may be null for a new one.
bool BuildCalcCandidates(SketchObject* edited, CalcDefinition* definition, HandleList* candidates) {
  Sketch* page = CurrentPage();
  *candidates = 0;
  if (!page) return false;
  // The edited object and what depends on it, by a stamp carried along the order.
  const int32_t stamp = NextVisitStamp();
  // Stamping the edited object starts the walk and also keeps the object out of the candidates,
  // since the test below refuses whatever carries the stamp.
  if (edited) StampVisit(edited, stamp);
  // One pass finds indirect dependents too, provided that parents stand before their children in
  // the page's order: a child takes the stamp from a parent visited earlier.
  for (SketchObject* o = page->firstObject; o && !IsNotLinked(o); o = o->orderNext) {
    if (edited && o != edited) {
      for (uint32_t i = 0, n = ListCount(o->parents); i < n; ++i) {
        const SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(i));
        if (p && p->visitStamp == stamp) {
          StampVisit(o, stamp);
          break;
        }
      }
    }
    if (o->visitStamp != stamp && IsCandidateType(o)) MarkObject(kSetCalculationEdit, o, 0);
  }
  // Each added at the front: the edited object's parents, then the selected candidates.
  HandleList reversed = 0;
  // An object already in the list counts as a success and is not added twice, so a parent that is
  // also selected keeps its place among the parents.
  auto add = [&](const SketchObject* o) { return ListIndexOf(reversed, o->handle) >= 0 || ListAppendObject(&reversed, o); };
  bool ok = true;
  const uint32_t parentCount = edited ? ListCount(edited->parents) : 0;
  for (uint32_t i = 0; i < parentCount && ok; ++i) {
    if (const SketchObject* p = ObjectAt(edited->parents, static_cast<uint16_t>(i))) ok = add(p);
  }
  HandleList selection = 0;
  uint32_t selected = 0;
  ok = ok && SnapshotSelection(&selected, &selection, 0);
  for (uint32_t i = 0; i < selected && ok; ++i) {
    const SketchObject* s = ObjectAt(selection, static_cast<uint16_t>(i));
    if (s && ObjectInMarkSet(kSetCalculationEdit, s)) ok = add(s);
  }
  ListFree(&selection);
  const uint32_t n = ListCount(reversed);
  // Parents P0, P1 and selected S0, S1 were gathered in that order; copying from the back gives
  // S1, S0, P1, P0.
  for (uint32_t i = n; i-- > 0 && ok;) ok = ListAppend(candidates, ListItemAt(reversed, static_cast<uint16_t>(i)));
  ListFree(&reversed);
  if (!ok) {
    ListFree(candidates);
    return false;
  }
  // The edited definition's references: from its parents list to the candidates.
  for (int32_t k = 0; edited && k < definition->count; ++k) {
    const CalcToken t = definition->tokens[k];
    // Only value and call tokens carry an index into the parents; other tokens stay as they are.
    if (TokenClass(t) != kClassValue && TokenClass(t) != kClassCall) continue;
    const uint32_t i = static_cast<uint32_t>(TokenIndex(t));
    const SketchObject* p = i < parentCount ? ObjectAt(edited->parents, static_cast<uint16_t>(i)) : nullptr;
    const int32_t at = p ? ListIndexOf(*candidates, p->handle) : -1;
    // The class bits stay and only the index changes. With parents P0, P1 and one other selected
    // object S0 the list is S0, P1, P0, so index 0 becomes 2. A reference whose object is not
    // found gets all index bits set.
    definition->tokens[k] = static_cast<CalcToken>(TokenClass(t) | (at >= 0 ? at : kTokenIndexMask));
  }
  return true;
}

int CalcPickHover(SketchObject* object, void*) {
  if (!CurrentCalculatorRun().open) return 0;
  if (object && ObjectInMarkSet(kSetCalculationEdit, object)) {
    layers::SetPointerHint(IsFunctionObject(object) ? kHintIncludeFunction : kHintIncludeValue);
    return 1;
  }
  if (CalculatorHasExpression()) {
    layers::SetPointerHint(kHintClickValues);
  } else {
    ClearStatusProvider(0);
  }
  return 0;
}

CalcToken CalcPickObject(SketchObject* object) {
  if (!CurrentCalculatorRun().open || !object || !ObjectInMarkSet(kSetCalculationEdit, object)) return 0;
  // The append comes before the selection change, so a failure returns 0 and leaves the selection
  // alone.
  const int32_t index = AppendCalcCandidate(object);
  if (index < 0) return 0;
  if (object->defined && object->hidden == kShown && !IsSelected(object)) SelectObject(object);
  return IsFunctionObject(object) ? CallToken(index) : ValueToken(index);
}
