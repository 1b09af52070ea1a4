// Making and removing iterations: the dependency walk of the pre-images,
// making a rule with its iterated images (and a table of its values) from a
// mapping, and deleting a rule with everything made on it.
#include <algorithm>

#include "core/base/random_numbers.h"
#include "core/base/work_array.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/draw_sketch.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/model/undo_records.h"
#include "kinds/iteration/iterations.h"
#include "kinds/tables/tables.h"

namespace {

// Finds what a set of pre-images determines, makes an iteration from a mapping, and deletes an
// iteration with its dependents. The chain walk stamps objects in page order and links its result
// through scratchLink, so creation copies that chain into its own arrays before starting other
// walks. The rule is made first because the images and the table take it as a parent. Each new
// object joins one list in order of making, which serves recomputing forwards and, when a step
// fails, deleting backwards.
constexpr int32_t kTypePoint = 4, kTypeRule = 51;
constexpr int16_t kUndoTypeOneRule = 2 * kTypeRule - 2;  // string list 0: "Iteration Rule"

bool AnyParentStamped(const SketchObject* o, int32_t stamp) {
  for (uint32_t item : ListSpan(o->parents)) {
    const SketchObject* p = ObjectFromHandle(item);
    if (p && !IsNotLinked(p) && p->visitStamp == stamp) return true;
  }
  return false;
}

int32_t StampAncestor(SketchObject* o, intptr_t stamp) { return StampVisit(o, static_cast<int32_t>(stamp)) ? 1 : 0; }

// A construction code without a row counts as iterable.
bool LeftOutOfIterations(const SketchObject* o) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
  return row && (row->flags & kCcNotIterated);
}

/*
** Deletes objects made on a page, the last first, without an undo step; one
** that still has children (none of the objects) stays.
*/
void DeleteMade(SketchObject* const* objects, size_t count) {
  // Running backwards takes images and tables before the rule they have as a parent, so the rule's
  // child list can be empty by the time its turn comes.
  for (size_t i = count; i-- > 0;) {
    SketchObject* o = objects[i];
    if (ListCount(o->children) != 0) continue;
    InvalidateObject(o);
    if (IsSelected(o)) DeselectObject(o);
    DeleteObject(o, true, true);
  }
}

/* A new object of the construction on the parents, without an undo step; null when memory is short. */
SketchObject* Make(int32_t code, void* record, std::initializer_list<SketchObject*> first,
                   SketchObject* const* rest, size_t restCount) {
  // Until the creation call the list belongs to this function, which frees it when an append
  // fails; afterwards it is not touched here.
  HandleList parents = 0;
  bool ok = true;
  for (SketchObject* o : first) ok = ok && ListAppendObject(&parents, o);
  for (size_t i = 0; ok && i < restCount; ++i) ok = ListAppendObject(&parents, rest[i]);
  if (!ok) {
    ListFree(&parents);
    return nullptr;
  }
  int32_t status = 0;
  return CreateObjectByCode(code, record, parents, 0, true, false, &status);
}

}  // namespace

// One pass suffices when parents precede children in page order: each dependent is stamped when
// met, so its own dependents are recognised later in the same pass. With pre-images A and B, a
// segment C on them and a midpoint D of C, C is found through A and D through C, giving C -> D.
// The links last only until scratchLink is used again.
IterationChainResult FindIterationChain(SketchObject* const* objects, uint32_t count, SketchObject** head,
                                        SketchObject** conflict) {
  *head = nullptr;
  *conflict = nullptr;
  Sketch* page = CurrentPage();
  if (!page || count == 0) return kChainEmpty;
  const int32_t stamp = NextVisitStamp();
  for (uint32_t i = 0; i < count; ++i) StampVisit(objects[i], stamp);
  SketchObject* tail = nullptr;
  for (SketchObject* o = page->firstObject; o && !IsNotLinked(o); o = o->orderNext) {
    const bool inSet = o->visitStamp == stamp;  // reached in order: only the set is stamped yet
    if (!AnyParentStamped(o, stamp)) continue;
    // A pre-image that depends on another one, directly or through the chain, cannot be moved
    // independently, so the whole search ends without a head.
    if (inSet) {
      *conflict = o;
      *head = nullptr;
      return kChainConflict;
    }
    o->visitStamp = stamp;
    o->scratchLink = nullptr;
    if (tail) {
      tail->scratchLink = o;
    } else {
      *head = o;
    }
    tail = o;
  }
  return *head ? kChainFound : kChainEmpty;
}

SketchObject* CreateIteration(const IterationSpec& spec, IterationOffer* offer) {
  *offer = {};
  Sketch* page = CurrentPage();
  const uint32_t k = spec.preImages, m = spec.maps;
  // The mapping holds k pre-images, then k first images for each map: k = 2 and m = 3 need 2 * 4 =
  // 8 entries. The 64-bit product cannot wrap; entries beyond it are ignored.
  const uint64_t mapped = uint64_t{k} * (uint64_t{m} + 1);
  if (!page || k == 0 || m == 0 || ListCount(spec.mapping) < mapped) return nullptr;
  WorkArray<SketchObject*, 16> mapping;
  for (uint32_t i = 0; i < mapped; ++i) {
    SketchObject* o = ObjectAt(spec.mapping, static_cast<uint16_t>(i));
    if (!o || IsNotLinked(o) || !mapping.Push(o)) return nullptr;
  }
  SketchObject* chain = nullptr;
  SketchObject* conflict = nullptr;
  if (FindIterationChain(mapping.Data(), k, &chain, &conflict) != kChainFound) return nullptr;

  // The construction, what gets images and what can be tabulated.
  WorkArray<SketchObject*, 32> between;
  WorkArray<SketchObject*, 16> iterated;
  WorkArray<SketchObject*, 4> values;
  for (SketchObject* o = chain; o; o = o->scratchLink) {
    if (LeftOutOfIterations(o)) continue;
    if (!between.Push(o)) return nullptr;
    // A hidden object gets no image of its own but stays in the construction, since shown objects
    // may depend on it.
    if (o->hidden != kShown || std::find(mapping.Data(), mapping.Data() + k, o) != mapping.Data() + k) continue;
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (kind && kind->geometryCategory != kGeomOther) {
      // The offer reports point images even when leavePoints then keeps the point from getting
      // one.
      const bool point = TypeIsA(o->type, kTypePoint);
      (point ? offer->pointImages : offer->otherImages) = true;
      if (!(spec.leavePoints && point) && !iterated.Push(o)) return nullptr;
    } else if (TableColumnTabulatable(o)) {
      offer->tabulable = true;
      if (!values.Push(o)) return nullptr;
    }
  }
  const bool table = spec.makeTable && !values.Empty();
  if (iterated.Empty() && !table) return nullptr;

  // Outside a preview only what the first images, the iterated objects and
  // the tabulated values need is run again.
  size_t kept = between.Size();
  if (!spec.preview) {
    const int32_t stamp = NextVisitStamp();
    bool walked = true;
    // Starts at k, so the pre-images themselves are not walked from. If a walk fails, kept stays
    // at the full count, which costs extra recomputing but omits nothing.
    for (size_t i = k; i < mapped; ++i) walked &= WalkAncestors(true, mapping[i], StampAncestor, stamp);
    for (size_t i = 0; i < iterated.Size(); ++i) walked &= WalkAncestors(true, iterated[i], StampAncestor, stamp);
    for (size_t i = 0; table && i < values.Size(); ++i) walked &= WalkAncestors(true, values[i], StampAncestor, stamp);
    if (walked) {
      kept = 0;
      for (size_t i = 0; i < between.Size(); ++i) {
        // Compacting in place is possible because kept never passes i; the order of the
        // construction is preserved.
        if (between[i]->visitStamp == stamp) between[kept++] = between[i];
      }
    }
  }

  // The build finds parents by position: the optional depth value, the pre-images, the first
  // images map by map, then the construction. With a depth value, k = 2 and m = 3, the
  // construction starts at index 1 + 8 = 9.
  HandleList parents = 0;
  bool ok = !spec.depthValue || ListAppendObject(&parents, spec.depthValue);
  for (size_t i = 0; ok && i < mapped; ++i) ok = ListAppendObject(&parents, mapping[i]);
  for (size_t i = 0; ok && i < kept; ++i) ok = ListAppendObject(&parents, between[i]);
  if (!ok) {
    ListFree(&parents);
    return nullptr;
  }
  IterationInitRecord record{};
  record.preImages = static_cast<uint16_t>(k);
  record.maps = static_cast<uint16_t>(m);
  record.depth = spec.depthValue ? DepthFromValue(spec.depthValue, static_cast<int32_t>(m)) : spec.depth;
  record.finalOnly = spec.finalOnly != 0;
  record.randomPlacement = spec.randomPlacement != 0;
  const uint32_t high = static_cast<uint32_t>(NextRandom());
  // The first draw supplies the upper half. The seed is stored in the rule's record because a
  // build with random placement restarts the generator from it and so repeats the same placements.
  record.seed = static_cast<int32_t>(high << 16 | static_cast<uint32_t>(NextRandom()));
  const int32_t code = spec.depthValue ? kCodeIterationRuleByValue : kCodeIterationRule;
  int32_t status = 0;
  SketchObject* rule = CreateObjectByCode(code, &record, parents, 0, true, false, &status);
  if (!rule) return nullptr;

  WorkArray<SketchObject*, 16> made;
  ok = made.Push(rule);
  for (size_t i = 0; ok && i < iterated.Size(); ++i) {
    // The parent order matters: the image's init reads the iterated object as parent 0 and the
    // rule as parent 1.
    SketchObject* image = Make(kCodeIteratedImage, nullptr, {iterated[i], rule}, nullptr, 0);
    ok = image && made.Push(image);
    if (!ok) {
      // An image that could not be pushed is missing from made, so it is deleted here, before the
      // rule it depends on.
      if (image) DeleteMade(&image, 1);
      break;
    }
    image->hidden = iterated[i]->hidden;
    ShownObjectsChanged(nullptr);
    if (spec.preview) image->drawFlags |= kDrawPreview;
  }
  if (ok && table) {
    SketchObject* t = Make(kCodeIteratedTable, nullptr, {rule}, values.Data(), values.Size());
    ok = t && made.Push(t);
    if (!ok && t) DeleteMade(&t, 1);
    if (ok && spec.preview) t->drawFlags |= kDrawPreview;
  }
  if (!ok) {
    DeleteMade(made.Data(), made.Size());
    return nullptr;
  }
  // The rule comes first: its build fills the images' buffers, and each image then takes over the
  // resulting bounds and defined state.
  for (size_t i = 0; i < made.Size(); ++i) RecomputeAndRedraw(made[i]);
  if (!spec.preview) {
    const UndoSpec undo{kUndoActionConstruct, kUndoTypeOneRule, 0, nullptr};
    if (!RecordCreationStep(undo, {made.Data(), made.Size()}, {})) return nullptr;
  }
  return rule;
}

void DeleteIteration(SketchObject* rule) {
  if (!rule || !InOrder(rule)) return;
  SketchObject* head = rule;
  // The rule starts as a chain of one, so a stale link from an earlier walk cannot bring in
  // unrelated objects.
  rule->scratchLink = nullptr;
  CollectDependents(&head, true);
  WorkArray<SketchObject*, 16> doomed;
  for (SketchObject* o = head; o; o = o->scratchLink) {
    if (!doomed.Push(o)) break;  // short of memory: what has dependents left stays
  }
  DeleteMade(doomed.Data(), doomed.Size());
}
