/*
 * Takes objects apart at three depths: a full delete that refuses objects with children, a bare
 * release for page disposal, and a release of already detached objects that builds on the bare
 * one. Each path frees the kind data first, then the handle and record together.
 */
#include "core/model/object_delete.h"

#include <cassert>

#include "core/base/engine_memory.h"
#include "core/model/layer_hooks.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/page_order.h"
#include "core/model/selection.h"
#include "core/model/sketch_object.h"

namespace {

// The kind table's operation entries start null, so a kind without a freeData hook is passed over.
void FreeKindData(SketchObject* object) {
  const ObjectKind* kind = GetObjectKind(object->kind);
  if (kind && kind->freeData) kind->freeData(object);
}

void FreeRecord(SketchObject* object) {
  // The handle is read from the record, so it must be released before the record is freed.
  ReleaseObjectHandle(object->handle);
  RecordPoolFree(object);
}

}  // namespace

bool DeleteObject(SketchObject* object, bool unlinkFromOrder, bool freeLists) {
  if (!object) return false;
  assert(!IsSelected(object) && "deselect an object before deleting it");
  assert(ListCount(object->children) == 0 && "delete an object's dependents first");
  if (ListCount(object->children) != 0) return false;
  if (IsSelected(object)) DeselectObject(object);
  layers::ForgetPointerObject(object);
  layers::ReleaseObjectLabel(object);
  // Needs the parents list and the object's handle, so it must run before either is freed.
  UnlinkFromParents(object);
  // An object still in the order always leaves it, so the order never holds
  // a freed record; unlinkFromOrder only tells what the caller expects.
  (void)unlinkFromOrder;
  if (InOrder(object)) {
    RemoveFromOrder(object);
  } else {
    // Reached, for example, when CreateObject's kind initialisation fails before InsertInOrder.
    layers::DropMotionOfObject(object, 1, 1);
    layers::DetachActionButton(object);
  }
  MarkObjectEvent(object, kMarkEventDeleted);
  FreeKindData(object);
  if (freeLists) {
    ListFree(&object->parents);
    ListFree(&object->children);
    ListFree(&object->values);
  }
  FreeRecord(object);
  return true;
}

void DeleteObjectInTeardown(SketchObject* object) {
  layers::ForgetPointerObject(object);
  layers::ReleaseObjectLabel(object);
  layers::DropMotionOfObject(object, 1, 1);
  layers::DetachActionButton(object);
  FreeKindData(object);
  FreeRecord(object);
}

void FreeDetachedObject(SketchObject* object) {
  MarkObjectEvent(object, kMarkEventDeleted);
  // Lists go first, because the teardown call frees the record holding them.
  ListFree(&object->parents);
  ListFree(&object->children);
  ListFree(&object->values);
  DeleteObjectInTeardown(object);
}
