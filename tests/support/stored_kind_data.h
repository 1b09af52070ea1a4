// A live object's kind data as its stored record, for tests that compare
// what a document or a copy would store.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"

/*
** The object's stored record as its kind's stream function writes it: the
** record measured first, then written into a buffer of that size.
*/
inline std::vector<uint8_t> StoredKindData(SketchObject* object) {
  const ObjectKind* kind = GetObjectKind(object->kind);
  TransferContext measure;
  measure.operation = kTransferMeasure;
  measure.source = LiveEnd(object);
  measure.target = StoredEnd(nullptr, 0);
  EXPECT_EQ(kind->streamKindData(&measure), kResultOk);
  std::vector<uint8_t> out(static_cast<size_t>(measure.target.length));
  TransferContext copy;
  copy.source = LiveEnd(object);
  copy.target = StoredEnd(out.data(), static_cast<int32_t>(out.size()));
  EXPECT_EQ(kind->streamKindData(&copy), kResultOk);
  return out;
}
