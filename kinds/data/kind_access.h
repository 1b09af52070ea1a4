// Small helpers the construction kinds share: reading another object's kind
// data only when its kind's record holds it, the creation record at a live
// end, and the record of a point's parents.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"

/*
** The kind data of an object of the kind as T, or null when the object is
** of another kind or its kind's record is too small to hold a T (a kind not
** installed yet): a read never passes the end of the object.
*/
template <class T>
const T* KindDataOf(const SketchObject* object, int32_t kind) {
  if (!object || object->kind != kind) return nullptr;
  const ObjectKind* k = GetObjectKind(kind);
  if (!k || k->recordSize < static_cast<int32_t>(kKindDataOffset + sizeof(T))) return nullptr;
  return KindData<T>(object);
}

/* The record size of a kind whose data is T: the header and T, in whole 8-byte words. */
template <class T>
constexpr int32_t KindRecordSize() {
  return static_cast<int32_t>((kKindDataOffset + sizeof(T) + 7) & ~size_t{7});
}

/* Raises a kind's record size to hold a T (never lowers it). */
template <class T>
void ReserveKindRecord(int32_t kind) {
  if (ObjectKind* k = MutableObjectKind(kind)) {
    if (k->recordSize < KindRecordSize<T>()) k->recordSize = KindRecordSize<T>();
  }
}

/*
** The creation record a kind-data stream reads into at a live end: a
** detached end is the record itself; an object end is a record laid out as
** an object of the kind (the document reader's), whose kind data holds the
** record and is what its creation takes. Null for other ends.
*/
template <class T>
T* LiveCreationRecord(const TransferEnd& end) {
  if (end.form != kFormLive || !end.base) return nullptr;
  if (end.addressing == kAddressDetached) return static_cast<T*>(end.base);
  return end.addressing == kAddressObject ? KindData<T>(static_cast<SketchObject*>(end.base)) : nullptr;
}

/* Parent i of the object, or null when it has none there. */
inline SketchObject* ParentAt(const SketchObject* object, uint16_t i) {
  if (!object->parents || ListCount(object->parents) <= i) return nullptr;
  SketchObject* p = ObjectAt(object->parents, i);
  return p && !IsNotLinked(p) ? p : nullptr;
}

/* The label-follows-geometry entry of the geometric kinds: always. */
inline int LabelAlwaysFollowsGeometry(SketchObject*) { return 1; }
