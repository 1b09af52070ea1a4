#include "core/model/construct_transaction.h"

#include "core/base/engine_memory.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"

namespace {

struct Made {
  SketchObject* object;
  int32_t status;
  int32_t previousHidden;  // adopted re-shown objects: their state before
};

// A transaction in progress, with the objects adopted from the finders.
struct OpenTransaction {
  OpenTransaction* outer;
  Made* adopted;
  int32_t adoptedCount;
  int32_t adoptedCapacity;
};
OpenTransaction* g_open = nullptr;

/* Takes back the adopted objects, the last first. */
void RollBackAdopted(OpenTransaction* t) {
  for (int32_t i = t->adoptedCount; i-- > 0;) {
    Made& m = t->adopted[i];
    if (m.status == kCreationNew) {
      DeleteCreatedObject(i, nullptr, m.object, kCreationNew);
    } else {
      SetObjectHidden(m.object, m.previousHidden, false);
    }
  }
  t->adoptedCount = 0;
}

/* Takes back made[0..n) through the undo callback, the last first. */
void RollBack(Made* made, int32_t n, TransactionUndoFn undo, void* userData) {
  for (int32_t i = n; i-- > 0;) undo(i, userData, made[i].object, made[i].status);
}

/* Writes an entry of the objects of list[0..n) when there are any. */
void AppendObjects(uint32_t** cursor, uint32_t type, SketchObject** list, uint32_t n) {
  if (n == 0) return;
  AppendUndoWord(cursor, type, 4 * n);
  for (uint32_t i = 0; i < n; ++i) *(*cursor)++ = list[i]->handle;
}

}  // namespace

SketchObject* ConstructTransaction(bool makeSelection, bool hideFirstParents, int32_t count,
                                   TransactionCreateFn create, TransactionUndoFn undo, void* userData,
                                   int32_t undoName) {
  if (count <= 0 || !create || !CurrentPage()) return nullptr;
  if (!undo) undo = DeleteCreatedObject;
  auto* made = static_cast<Made*>(EngineAlloc(sizeof(Made) * static_cast<size_t>(count), kAllocZeroFill));
  if (!made) return nullptr;

  OpenTransaction open{g_open, nullptr, 0, 0};
  g_open = &open;
  int32_t n = 0;
  while (n < count) {
    int32_t status = kCreationNew;
    SketchObject* o = create(n, userData, &status);
    if (!o) break;
    made[n] = {o, status, 0};
    ++n;
    if (status == kCreationNew) RecomputeObject(o, nullptr, true);
  }
  g_open = open.outer;

  auto fail = [&](bool clearSelection, SketchObject** hiddenParents, uint32_t hiddenParentCount) -> SketchObject* {
    if (clearSelection) DeselectAll();
    // Hidden parents are shown first: one of them may be an object this
    // transaction made, which the rollback then deletes.
    for (uint32_t i = hiddenParentCount; i-- > 0;) SetObjectHidden(hiddenParents[i], kShown, false);
    RollBack(made, n, undo, userData);
    RollBackAdopted(&open);
    EngineFree(open.adopted);
    EngineFree(made);
    return nullptr;
  };
  if (n < count) return fail(false, nullptr, 0);

  // The three chains are kept apart: an object can be created and then, as
  // a later object's first parent, hidden by the same transaction.
  // The selection the step replaces (oldest first) goes with it, so that
  // undoing the step gives it back as it was.
  size_t total = static_cast<size_t>(count) + static_cast<size_t>(open.adoptedCount);
  const uint32_t selected = makeSelection ? SelectionCount() : 0;
  auto** chains = static_cast<SketchObject**>(EngineAlloc((3 * total + selected) * sizeof(SketchObject*), 0));
  if (!chains) return fail(false, nullptr, 0);
  SketchObject** created = chains;
  SketchObject** reshown = chains + total;
  SketchObject** hidden = chains + 2 * total;
  SketchObject** before = chains + 3 * total;
  uint32_t k = selected;
  for (SketchObject* o = CurrentPage()->selectionHead; o && !IsNotLinked(o) && k > 0; o = o->selectionLink) {
    before[--k] = o;
  }
  uint32_t createdCount = 0, reshownCount = 0, hiddenCount = 0;

  // Objects shown again by this transaction are not hidden again as first
  // parents: one step cannot both show and hide an object and be undone.
  int32_t reshownStamp = NextVisitStamp();
  for (int32_t i = 0; i < n; ++i) {
    if (made[i].status & kCreationReshown) made[i].object->visitStamp = reshownStamp;
  }
  for (int32_t i = 0; i < open.adoptedCount; ++i) {
    if (open.adopted[i].status != kCreationNew) open.adopted[i].object->visitStamp = reshownStamp;
  }

  if (makeSelection) DeselectAll();
  for (int32_t i = 0; i < n; ++i) {
    SketchObject* o = made[i].object;
    if (o->defined && o->hidden == kShown) {
      const ObjectKind* kind = GetObjectKind(o->kind);
      if (makeSelection && kind && kind->drawSelected) SelectObject(o);
      InvalidateObject(o);
    }
    if (made[i].status == kCreationNew) {
      created[createdCount++] = o;
    } else if (made[i].status & kCreationReshown) {
      reshown[reshownCount++] = o;
    }
    if (hideFirstParents) {
      SketchObject* p = FirstParent(o);
      if (p && !IsNotLinked(p) && p->hidden == kShown && p->visitStamp != reshownStamp) {
        hidden[hiddenCount++] = p;
        SetObjectHidden(p, kHiddenBySystem, false);
      }
    }
  }
  for (int32_t i = 0; i < open.adoptedCount; ++i) {
    Made& m = open.adopted[i];
    if (m.status == kCreationNew) {
      created[createdCount++] = m.object;
    } else {
      reshown[reshownCount++] = m.object;
    }
  }

  // Hidden first parents alone (every object reused) still make a step, so
  // that no change of the page is left without one.
  if (undoName != kNoUndoStep && (createdCount || reshownCount || hiddenCount)) {
    UndoSpec spec{};
    spec.actionCode = createdCount || !reshownCount ? kUndoActionConstruct : kUndoActionShow;
    spec.typeWord = static_cast<int16_t>(undoName);
    uint32_t entries = (createdCount ? 1 : 0) + (reshownCount ? 1 : 0) + (hiddenCount ? 1 : 0) + (selected ? 1 : 0);
    uint32_t payload = 4 * (createdCount + reshownCount + hiddenCount + selected);
    uint32_t* cursor = nullptr;
    UndoRecord* record = NewUndoRecord(&spec, entries, payload, &cursor);
    if (!record) {
      SketchObject* result = fail(makeSelection, hidden, hiddenCount);
      EngineFree(chains);
      return result;
    }
    AppendObjects(&cursor, kUndoEntryCreated, created, createdCount);
    AppendObjects(&cursor, kUndoEntryShown, reshown, reshownCount);
    AppendObjects(&cursor, kUndoEntryHidden, hidden, hiddenCount);
    AppendObjects(&cursor, kUndoEntrySelectionBefore, before, selected);
    LinkUndoRecord(record, false);
  }
  SketchObject* last = made[n - 1].object;
  EngineFree(chains);
  EngineFree(open.adopted);
  EngineFree(made);
  return last;
}

bool AdoptIntoOpenTransaction(SketchObject* object, int32_t status, int32_t previousHidden) {
  OpenTransaction* t = g_open;
  if (!t || !object) return false;
  if (t->adoptedCount == t->adoptedCapacity) {
    int32_t grown = t->adoptedCapacity ? 2 * t->adoptedCapacity : 4;
    void* p = t->adopted;
    if (!EngineRealloc(&p, sizeof(Made) * static_cast<size_t>(grown), true)) return false;
    t->adopted = static_cast<Made*>(p);
    t->adoptedCapacity = grown;
  }
  t->adopted[t->adoptedCount++] = {object, status, previousHidden};
  return true;
}

bool TransactionInProgress() { return g_open != nullptr; }
