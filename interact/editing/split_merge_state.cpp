// What Split/Merge offers for the selection: the groups of a point's
// dependents, whether one object depends on another, the menu state; and
// the construction order after re-parenting.
#include <cstdint>

#include "core/base/work_array.h"
#include "core/commands/command_table.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_kinds.h"
#include "core/model/page_order.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "interact/editing/editing_support.h"
#include "interact/editing/split_merge.h"

namespace {

constexpr int32_t kTypeAxis = 33;
constexpr int32_t kTypeUnitPoint = 35;
constexpr int32_t kTypePath = 5;

// String list 1: the texts of the entry.
enum SplitMergeText : int32_t {
  kTextSplitFrom = 54,   // "从 ^B 中分割 ^A(&S)"
  kTextSplitPoint = 55,  // "分割点(&S)"
  kTextMergeOnto = 56,   // "合并 ^A 到 ^B (&M)"
  kTextMergePoints = 57, // "合并点(&M)"
};
constexpr int32_t kFormPlain = 0, kFormSplit = 5, kFormMerge = 6;

bool IsPoint(const SketchObject* o) { return o && o->kind == kKindPoint; }
bool IsFreePoint(const SketchObject* o) { return IsPoint(o) && o->constructionCode == kCodeIndependent; }

uint32_t FlagsOf(const SketchObject* o) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
  return row ? row->flags : 0;
}

// The groups of a point's dependents, as a union-find over the objects
// they bind (the dependents first, the bound parents after).
struct Groups {
  WorkArray<SketchObject*, 16> objects;
  WorkArray<int32_t, 16> root;
  bool ok = true;

  int32_t IndexOf(SketchObject* o) {
    for (size_t i = 0; i < objects.Size(); ++i) {
      if (objects[i] == o) return static_cast<int32_t>(i);
    }
    if (!objects.Push(o) || !root.Push(static_cast<int32_t>(objects.Size() - 1))) ok = false;
    return ok ? static_cast<int32_t>(objects.Size() - 1) : -1;
  }
  int32_t Find(int32_t i) {
    while (root[static_cast<size_t>(i)] != i) i = root[static_cast<size_t>(i)] = root[static_cast<size_t>(root[static_cast<size_t>(i)])];
    return i;
  }
  void Join(int32_t a, int32_t b) {
    if (a < 0 || b < 0) return;
    a = Find(a);
    b = Find(b);
    if (a != b) root[static_cast<size_t>(b)] = a;
  }
};

/* Builds the groups of the point's dependents; *dependents is how many of the objects are its dependents. */
void BuildGroups(SketchObject* point, Groups* g, size_t* dependents) {
  for (uint32_t i = 0, n = ListCount(point->children); i < n; ++i) {
    SketchObject* d = ObjectAt(point->children, static_cast<uint16_t>(i));
    if (d && !IsNotLinked(d)) g->IndexOf(d);
  }
  *dependents = g->objects.Size();
  int32_t system = -1;  // the axes and unit points go together with their coordinate system
  for (size_t i = 0; i < *dependents && g->ok; ++i) {
    SketchObject* d = g->objects[i];
    int32_t at = static_cast<int32_t>(i);
    if (d->type == kTypeAxis || d->type == kTypeUnitPoint) {
      if (system < 0) {
        system = at;
      } else {
        g->Join(system, at);
      }
    }
    if (!(FlagsOf(d) & kCcBoundToParents)) continue;
    for (uint32_t k = 0, n = ListCount(d->parents); k < n; ++k) {
      SketchObject* p = ObjectAt(d->parents, static_cast<uint16_t>(k));
      if (p && p != point && !IsNotLinked(p)) g->Join(at, g->IndexOf(p));
    }
  }
}

/* Whether one of the point's parents is bound into a group of its dependents. */
bool ParentTakesPartInAGroup(SketchObject* point) {
  Groups g;
  size_t dependents = 0;
  BuildGroups(point, &g, &dependents);
  for (size_t i = dependents; i < g.objects.Size(); ++i) {
    SketchObject* o = g.objects[i];
    for (uint32_t k = 0, n = ListCount(point->parents); k < n; ++k) {
      if (ObjectAt(point->parents, static_cast<uint16_t>(k)) == o) return true;
    }
  }
  return !g.ok;
}

/* Whether every other selected object is a parent of the point and all its parents are selected. */
bool SelectionIsPointAndItsParents(SketchObject* point) {
  uint32_t parents = 0;
  for (uint32_t k = 0, n = ListCount(point->parents); k < n; ++k) {
    SketchObject* p = ObjectAt(point->parents, static_cast<uint16_t>(k));
    bool repeated = false;
    for (uint32_t j = 0; j < k; ++j) repeated |= ObjectAt(point->parents, static_cast<uint16_t>(j)) == p;
    if (repeated) continue;
    if (!p || !IsSelected(p)) return false;
    ++parents;
  }
  if (parents == 0) return false;
  uint32_t selected = 0;
  for (SketchObject* o = CurrentPage()->selectionHead; o && selected <= parents + 1; o = o->selectionLink) ++selected;
  return parents + 1 == selected;
}

}  // namespace

int32_t DependentGroupCount(SketchObject* point) {
  if (!point) return 0;
  Groups g;
  size_t dependents = 0;
  BuildGroups(point, &g, &dependents);
  if (!g.ok) return 1;
  // Joining always hangs a set under a dependent's root, so every group's root is a dependent.
  int32_t count = 0;
  for (size_t i = 0; i < dependents; ++i) count += g.Find(static_cast<int32_t>(i)) == static_cast<int32_t>(i);
  return count;
}

bool AssignDependentGroups(SketchObject* point, SketchObject* const* dependents, size_t count,
                           WorkArray<int32_t, 16>* groups) {
  Groups g;
  size_t all = 0;
  BuildGroups(point, &g, &all);
  if (!g.ok) return false;
  WorkArray<int32_t, 16> roots;  // the root of each group, in numbering order
  for (size_t i = 0; i < count; ++i) {
    int32_t root = -1;
    for (size_t k = 0; k < all; ++k) {
      if (g.objects[k] == dependents[i]) root = g.Find(static_cast<int32_t>(k));
    }
    int32_t group = -1;
    for (size_t r = 0; r < roots.Size(); ++r) {
      if (roots[r] == root) group = static_cast<int32_t>(r);
    }
    if (group < 0) {
      if (!roots.Push(root)) return false;
      group = static_cast<int32_t>(roots.Size() - 1);
    }
    if (!groups->Push(group)) return false;
  }
  return true;
}

bool DependsOn(SketchObject* object, SketchObject* on) {
  if (!object || !on) return false;
  int32_t stamp = NextVisitStamp();
  WorkArray<SketchObject*, 32> stack;
  if (!stack.Push(object)) return true;  // short of memory: say yes, so nothing is offered
  while (!stack.Empty()) {
    SketchObject* o = stack.Back();
    stack.Pop();
    for (uint32_t k = 0, n = ListCount(o->parents); k < n; ++k) {
      SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(k));
      if (!p || IsNotLinked(p)) continue;
      if (p == on) return true;
      if (StampVisit(p, stamp) && !stack.Push(p)) return true;
    }
  }
  return false;
}

bool SplitMergeMenuState(int32_t* textItem, int32_t* argumentForm, int32_t* handler, int32_t* parameter) {
  auto set = [&](int32_t text, int32_t form, int32_t h, int32_t p) {
    *textItem = text;
    *argumentForm = form;
    *handler = h;
    *parameter = p;
    return true;
  };
  *textItem = *argumentForm = *handler = *parameter = 0;
  Sketch* page = CurrentPage();
  if (!page || !page->selectionHead) return false;
  // One, two or more: the whole selection is counted only where a point's
  // parents are matched against it.
  uint32_t selected = 0;
  for (SketchObject* o = page->selectionHead; o && selected < 3; o = o->selectionLink) ++selected;
  SketchObject* a = page->selectionHead;
  SketchObject* b = selected == 2 ? a->selectionLink : nullptr;
  if (selected == 1 && IsPoint(a)) {
    if (IsFreePoint(a) && ListCount(a->children) > 1 && DependentGroupCount(a) >= 2) {
      return set(kTextSplitPoint, kFormPlain, kHandlerSplit, 0);
    }
    if ((FlagsOf(a) & kCcOnObjects) && !ParentTakesPartInAGroup(a)) return set(kTextSplitFrom, kFormSplit, kHandlerSplit, 1);
  }
  if (selected == 2) {
    SketchObject* p = IsFreePoint(a) ? a : IsFreePoint(b) ? b : nullptr;
    SketchObject* q = p == a ? b : a;
    if (p && q && !DependsOn(q, p)) {
      if (IsPoint(q)) return set(kTextMergePoints, kFormPlain, kHandlerMerge, 0);
      if (TypeIsA(q->type, kTypePath)) return set(kTextMergeOnto, kFormMerge, kHandlerMerge, 1);
    }
  }
  for (SketchObject* o = a; o && !IsNotLinked(o); o = o->selectionLink) {
    if (!IsPoint(o) || !(FlagsOf(o) & kCcOnObjects)) continue;
    if (SelectionIsPointAndItsParents(o)) return set(kTextSplitFrom, kFormMerge, kHandlerSplit, 1);
    break;
  }
  return false;
}

void RenumberObjects() {
  if (Sketch* page = CurrentPage()) page->orderStampsStale = 1;
  ValidateOrderStamps();
}

void RestoreDependencyOrder(SketchObject* object, int32_t moveAfterParents, int32_t skipRenumbering) {
  if (!object || !InOrder(object)) return;
  if (!skipRenumbering) ValidateOrderStamps();
  WorkArray<SketchObject*, 16> moved;
  auto moveAfterLatestParent = [](SketchObject* o) {
    SketchObject* latest = nullptr;
    for (uint32_t k = 0, n = ListCount(o->parents); k < n; ++k) {
      SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(k));
      if (p && !IsNotLinked(p) && InOrder(p) && (!latest || p->orderStamp > latest->orderStamp)) latest = p;
    }
    if (!latest || latest->orderStamp < o->orderStamp) return false;
    MoveInOrder(o, latest);
    ValidateOrderStamps();
    return true;
  };
  if (moveAfterParents) moveAfterLatestParent(object);
  if (!moved.Push(object)) return;
  // Each moved object's dependents that now come before it follow it, and theirs in turn.
  while (!moved.Empty()) {
    SketchObject* o = moved.Back();
    moved.Pop();
    for (uint32_t k = 0, n = ListCount(o->children); k < n; ++k) {
      SketchObject* c = ObjectAt(o->children, static_cast<uint16_t>(k));
      if (c && !IsNotLinked(c) && InOrder(c) && c->orderStamp < o->orderStamp && moveAfterLatestParent(c)) {
        if (!moved.Push(c)) return;
      }
    }
  }
}
