#include "interact/tools/tool_definition.h"

#include <cstdint>

#include "core/base/string_lists.h"
#include "core/base/work_array.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_create.h"
#include "core/model/sketch.h"
#include "core/services/engine_alerts.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/stored_construction.h"
#include "interact/tools/tool_given_types.h"

namespace {

constexpr int32_t kNewToolNameItem = 20;  // string list 3
constexpr int32_t kHiddenIntermediate = 3;
constexpr int32_t kShownIntermediate = 2;

// The classes of the walk, each a fresh visit stamp.
struct Classes {
  int32_t chosen, dependent, given, intermediate, constructed, taken;
  bool InSet(const SketchObject* o) const {
    int32_t s = o->visitStamp;
    return s == chosen || s == dependent || s == given || s == intermediate || s == constructed || s == taken;
  }
};

Classes TakeClasses() {
  Classes c;
  c.chosen = NextVisitStamp();
  c.dependent = NextVisitStamp();
  c.given = NextVisitStamp();
  c.intermediate = NextVisitStamp();
  c.constructed = NextVisitStamp();
  c.taken = NextVisitStamp();
  return c;
}

bool ParentsAllIn(const SketchObject* o, const Classes& c) {
  uint32_t n = ListCount(o->parents);
  for (uint32_t k = 0; k < n; ++k) {
    SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(k));
    if (!p || !c.InSet(p)) return false;
  }
  return n > 0;
}

/*
** A chosen object joins when its parents are all in the set; one parent
** outside it is allowed in the construction's taken-along slot and is
** pulled in. Answers the parent pulled in (or null) through *taken.
*/
bool ChosenJoins(const SketchObject* o, const Classes& c, SketchObject** taken) {
  *taken = nullptr;
  const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
  int32_t slot = row ? row->coordinateSystemParent : 0;
  uint32_t n = ListCount(o->parents);
  for (uint32_t k = 0; k < n; ++k) {
    SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(k));
    if (!p) return false;
    if (c.InSet(p)) continue;
    if (static_cast<int32_t>(k) + 1 != slot) return false;
    *taken = p;
  }
  return n > 0;
}

/*
** Stamps the object constructed, and classifies its parents: a chosen one
** becomes a given, a dependent one an intermediate object whose own
** parents are classified the same way. Counts what joins the tool; false
** when memory is short.
*/
bool Join(SketchObject* o, const Classes& c, int32_t* count) {
  WorkArray<SketchObject*, 16> stack;
  o->visitStamp = c.constructed;
  ++*count;
  if (!stack.Push(o)) return false;
  while (!stack.Empty()) {
    SketchObject* x = stack.Back();
    stack.Pop();
    uint32_t n = ListCount(x->parents);
    for (uint32_t k = 0; k < n; ++k) {
      SketchObject* p = ObjectAt(x->parents, static_cast<uint16_t>(k));
      if (!p) continue;
      if (p->visitStamp == c.chosen) {
        p->visitStamp = c.given;
      } else if (p->visitStamp == c.dependent) {
        p->visitStamp = c.intermediate;
        ++*count;
        if (!stack.Push(p)) return false;
      }
    }
  }
  return true;
}

/* The classification walk over the page in construction order; 0, or 100. */
ResultCode Classify(Sketch* page, const Classes& c, int32_t* count) {
  int32_t include = -1;  // the answer to question 201, once asked
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    if (o->visitStamp == c.chosen) {
      SketchObject* taken = nullptr;
      if (!ChosenJoins(o, c, &taken)) continue;
      if (taken) taken->visitStamp = c.taken;
      if (!Join(o, c, count)) return kResultOutOfMemory;
      continue;
    }
    if (c.InSet(o) || !ParentsAllIn(o, c)) continue;
    const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
    bool rule = row && (row->flags & kCcIterationRules);
    if (o->hidden != kShown || o->defined || rule) {
      o->visitStamp = c.dependent;
      continue;
    }
    if (include < 0) include = AskEngineQuestion(kQuestionIncludeUndefined, false, 0) ? 1 : 0;
    if (include && !Join(o, c, count)) return kResultOutOfMemory;
  }
  return kResultOk;
}

/*
** The role list: the chosen givens in selection order, the taken-along
** givens in construction order, then the intermediate and constructed
** objects in construction order (intermediates stored hidden).
*/
bool BuildRoles(Sketch* page, const Classes& c, WorkArray<RoleEntry, 32>* roles, int32_t* givens) {
  WorkArray<SketchObject*, 32> selected;
  for (SketchObject* o = page->selectionHead; o; o = o->selectionLink) {
    if (o->visitStamp == c.given && !selected.Push(o)) return false;
  }
  for (size_t i = selected.Size(); i-- > 0;) {
    if (!roles->Push({selected[i], 1, kRoleGiven, kShown})) return false;
  }
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    if (o->visitStamp == c.taken && !roles->Push({o, 1, kRoleGiven, kShown})) return false;
  }
  *givens = static_cast<int32_t>(roles->Size());
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    if (o->visitStamp == c.intermediate) {
      int32_t hidden = o->hidden != kShown ? kHiddenIntermediate : kShownIntermediate;
      if (!roles->Push({o, 1, kRoleIntermediate, hidden})) return false;
    } else if (o->visitStamp == c.constructed) {
      if (!roles->Push({o, 1, kRoleConstructed, o->hidden})) return false;
    }
  }
  return true;
}

}  // namespace

ResultCode DefineToolFromSelection(const ToolList* names, Sketch** tool) {
  *tool = nullptr;
  Sketch* page = CurrentPage();
  if (!page) return kResultNoToolDefined;
  Classes c = TakeClasses();
  for (SketchObject* o = page->selectionHead; o; o = o->selectionLink) o->visitStamp = c.chosen;
  int32_t count = 0;
  if (ResultCode r = Classify(page, c, &count)) return r;
  if (count == 0) return kResultNoToolDefined;
  WorkArray<RoleEntry, 32> roles;
  int32_t givens = 0;
  if (!BuildRoles(page, c, &roles, &givens)) return kResultOutOfMemory;
  ComputeGivenTypes({roles.Data(), roles.Size()});
  Sketch* made = nullptr;
  if (ResultCode r = CopyObjectsToSketch({roles.Data(), roles.Size()}, false, givens,
                                         ListString(3, kNewToolNameItem).data(), &made)) {
    return r;
  }
  SketchDocument* previousDocument = nullptr;
  Sketch* previous = GetCurrentToolSketch(&previousDocument);
  SetCurrentTool(made, page->document);
  char name[kToolNameBufferBytes];
  if (!PromptNewToolName(names, name, sizeof name)) {
    SetCurrentTool(previous, previousDocument);
    FreeStoredConstruction(made);
    return kResultNotShown;
  }
  if (ResultCode r = SetSketchName(made, name, kToolNameMaxCharacters)) {
    SetCurrentTool(previous, previousDocument);
    FreeStoredConstruction(made);
    return r;
  }
  *tool = made;
  return kResultOk;
}
