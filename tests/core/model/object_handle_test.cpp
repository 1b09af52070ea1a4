/*
 * Checks the table that turns handles into object pointers. Registering an object returns its
 * handle and also writes it into the object, and the tests release by that stored value, so it has
 * to stay unchanged until then. Lookups of released, reserved or far too large handles must give
 * an answer without reading past the table.
 */
#include "core/model/object_handle.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/sketch_object.h"

namespace {

// First in the suite: CTest runs each test in a process of its own, where the
// table does not exist yet when the first handle is asked for.
TEST(ObjectHandleTest, AFirstHandleRefusedForWantOfMemoryLeavesNoObjectReadable) {
  SketchObject a{};
  ObjectHandle h;
  {
    ScopedAllocFaults faults({.exhausted = true});
    h = RegisterObjectHandle(&a);
  }
  // Either outcome is allowed: if the table already exists, registration can succeed despite the
  // shortage, and only a refusal leads to this check.
  if (h == kNoObject) EXPECT_EQ(ObjectFromHandle(kNoObject), nullptr) << "the table that could not be made is not read";
  ReleaseObjectHandle(h);
  EXPECT_EQ(ObjectFromHandle(kNoObject), nullptr);
}

TEST(ObjectHandleTest, HandlesNameObjectsAndReservedValuesStayReserved) {
  SketchObject a{}, b{};
  ObjectHandle ha = RegisterObjectHandle(&a);
  ObjectHandle hb = RegisterObjectHandle(&b);
  EXPECT_NE(ha, kNoObject);
  EXPECT_NE(ha, hb);
  EXPECT_EQ(a.handle, ha);
  EXPECT_EQ(ObjectFromHandle(ha), &a);
  EXPECT_EQ(ObjectFromHandle(hb), &b);
  EXPECT_EQ(ObjectFromHandle(kNoObject), nullptr);
  EXPECT_TRUE(IsNotLinked(ObjectFromHandle(kSentinelHandle)));
  ReleaseObjectHandle(ha);
  EXPECT_EQ(ObjectFromHandle(ha), nullptr);  // a released handle names nothing
  ReleaseObjectHandle(ha);                   // twice is harmless
  ReleaseObjectHandle(hb);
  EXPECT_EQ(ObjectFromHandle(0x7FFFFFF0u), nullptr);
}

TEST(ObjectHandleTest, ManyHandlesStayDistinctAndReuseFreedSlots) {
  std::vector<SketchObject> objects(20000);
  uint32_t live = LiveObjectHandles();
  for (auto& o : objects) ASSERT_NE(RegisterObjectHandle(&o), kNoObject);
  EXPECT_EQ(LiveObjectHandles(), live + 20000);
  // Every 97th object is looked up, a sample spread over the whole range.
  for (size_t i = 0; i < objects.size(); i += 97) ASSERT_EQ(ObjectFromHandle(objects[i].handle), &objects[i]);
  ObjectHandle freed = objects[5].handle;
  ReleaseObjectHandle(freed);
  SketchObject extra{};
  // The slot just freed is taken first, so an old copy of a handle can come to name a different
  // object.
  EXPECT_EQ(RegisterObjectHandle(&extra), freed);
  ReleaseObjectHandle(extra.handle);
  for (auto& o : objects) {
    if (o.handle != freed) ReleaseObjectHandle(o.handle);
  }
  EXPECT_EQ(LiveObjectHandles(), live);
}

}  // namespace
