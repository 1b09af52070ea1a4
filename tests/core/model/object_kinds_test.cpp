/*
 * Pins down the table of object kinds and the rules for reading it. Each kind has one record,
 * holding fixed scalar properties beside operation entries and a record size that can be changed
 * at run time. Those changes are global, so the tests that depend on them call
 * ResetObjectKindOperations first, and again once they have filled entries in. The last test
 * follows the category of an object through its kind, a hook or its first parent.
 */
#include "core/model/object_kinds.h"

#include <gtest/gtest.h>

#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "tests/support/test_page.h"

namespace {

// The values are written out a second time on purpose, in the order of the struct's fields, so a
// change to the table has to be made here too. In the last column every kind maps to itself except
// 9, whose image is of kind 2.
TEST(ObjectKindsTest, ScalarRowsOfTheTable) {
  struct Row {
    int32_t kind, geometry, ring, traceable, lineStyle, placed, clipped, text, intersect, placement,
        colour, image;
  };
  // One row per kind, as the table gives them.
  const Row rows[] = {
      {0, 6, 8, 0, 0, 1, 0, 1, 0, 0, 9, 0},     {1, 0, 10, 1, 0, 0, 0, 0, 0, 3, 0, 1},
      {2, 1, 6, 1, 1, 0, 1, 0, -1, 3, 1, 2},    {3, 2, 6, 1, 1, 0, 0, 0, -1, 3, 2, 3},
      {4, 3, 2, 1, 0, 0, 0, 0, 0, 3, 3, 4},     {5, 2, 2, 1, 0, 0, 0, 0, 0, 3, 3, 5},
      {6, 6, 12, 1, 1, 0, 1, 0, 0, 3, 5, 6},    {7, 6, 8, 0, 0, 1, 0, 2, 0, 0, 9, 7},
      {8, 6, 4, 0, 1, 0, 1, 0, 0, 3, 8, 8},     {9, 6, 5, 1, 1, 0, 1, 0, -1, 3, 1, 2},
      {10, 6, 9, 0, 0, 1, 0, 3, 0, 1, 10, 10},  {11, 6, 8, 0, 0, 1, 0, 2, 0, 0, 9, 11},
      {12, 4, 6, 1, 1, 0, 0, 0, -1, 3, 2, 12},  {13, 4, 2, 1, 0, 0, 0, 0, 0, 3, 3, 13},
      {14, 6, 0, 0, 0, 0, 0, 7, 0, 3, 9, 14},   {15, 6, 12, 1, 1, 0, 1, 7, 0, 3, 9, 15},
      {16, 6, 1, 0, 0, 0, 0, 7, 0, 1, 9, 16},   {17, 6, 7, 0, 0, 1, 0, 4, 0, 0, 9, 17},
  };
  // A kind added without a row here stops the build.
  static_assert(sizeof(rows) / sizeof(rows[0]) == kObjectKindCount);
  for (const Row& r : rows) {
    const ObjectKind* k = GetObjectKind(r.kind);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->storedKind, r.kind);
    EXPECT_EQ(k->geometryCategory, r.geometry) << r.kind;
    EXPECT_EQ(k->ring, r.ring) << r.kind;
    EXPECT_EQ(k->traceable, r.traceable) << r.kind;
    EXPECT_EQ(k->hasLineStyle, r.lineStyle) << r.kind;
    EXPECT_EQ(k->screenPlaced, r.placed) << r.kind;
    EXPECT_EQ(k->viewClippedExtent, r.clipped) << r.kind;
    EXPECT_EQ(k->textCategory, r.text) << r.kind;
    EXPECT_EQ(k->intersectionRule, r.intersect) << r.kind;
    EXPECT_EQ(k->placementClass, r.placement) << r.kind;
    EXPECT_EQ(k->colourClass, r.colour) << r.kind;
    EXPECT_EQ(k->imageKind, r.image) << r.kind;
  }
}

// The valid kinds run from 0 to 17, so 18 is the first value past the end. Stored values outside
// that range become kKindUnknown, which itself has no record.
TEST(ObjectKindsTest, OutOfRangeKindsHaveNoRecord) {
  EXPECT_EQ(GetObjectKind(kKindUnknown), nullptr);
  EXPECT_EQ(GetObjectKind(18), nullptr);
  EXPECT_EQ(GetObjectKind(-1), nullptr);
  EXPECT_EQ(MutableObjectKind(19), nullptr);
  for (int32_t s = 0; s < 18; ++s) EXPECT_EQ(StoredKindToKind(s), s);
  for (int32_t s : {18, 19, 255, -1, 0x7FFFFFFF}) EXPECT_EQ(StoredKindToKind(s), kKindUnknown);
}

TEST(ObjectKindsTest, OperationEntriesStartNullAndCanBeFilled) {
  ResetObjectKindOperations();
  for (int32_t k = 0; k < kObjectKindCount; ++k) {
    const ObjectKind* kind = GetObjectKind(k);
    EXPECT_EQ(kind->draw, nullptr);
    EXPECT_EQ(kind->streamGeometry, nullptr);
    // Without kind data of its own, a record ends where that data would begin.
    EXPECT_EQ(kind->recordSize, static_cast<int32_t>(kKindDataOffset));
  }
  MutableObjectKind(kKindPoint)->recordSize = 400;
  EXPECT_EQ(GetObjectKind(kKindPoint)->recordSize, 400);
  ResetObjectKindOperations();
  EXPECT_EQ(GetObjectKind(kKindPoint)->recordSize, static_cast<int32_t>(kKindDataOffset));
}

// Reads the category from the start of the object's own data, so two loci could give different
// answers.
int32_t LocusRingFromData(const SketchObject* o) { return *KindData<int32_t>(o); }

// An iterated image has no category of its own and takes that of its first parent, however deep
// the chain: imageOfImage asks image, which asks point and gets 10.
TEST(ObjectKindsTest, CategoryOfPerObjectRings) {
  ResetObjectKindOperations();
  TestPage page;
  SketchObject* point = page.MakeBareObject(kKindPoint, 10);
  SketchObject* image = page.MakeBareObject(kKindIteratedImage, 52);
  SketchObject* imageOfImage = page.MakeBareObject(kKindIteratedImage, 52);
  page.Link(image, point);
  page.Link(imageOfImage, image);
  EXPECT_EQ(ObjectCategory(point), 10);
  EXPECT_EQ(ObjectCategory(image), 10);
  EXPECT_EQ(ObjectCategory(imageOfImage), 10);

  // The size is raised before the locus is made, so that its record has room for the integer
  // written below.
  MutableObjectKind(kKindLocus)->recordSize = static_cast<int32_t>(kKindDataOffset + 8);
  SketchObject* locus = page.MakeBareObject(kKindLocus, 37);
  EXPECT_EQ(ObjectCategory(locus), 0);  // no hook: nothing decided
  *KindData<int32_t>(locus) = 6;
  MutableObjectKind(kKindLocus)->ringOf = LocusRingFromData;
  EXPECT_EQ(ObjectCategory(locus), 6);
  page.Link(image, locus);  // a second parent does not matter
  EXPECT_EQ(ObjectCategory(image), 10);

  SketchObject* orphan = page.MakeBareObject(kKindIteratedImage, 52);
  // With no parent to ask, the answer is 0, as for a locus without a hook.
  EXPECT_EQ(ObjectCategory(orphan), 0);
  ResetObjectKindOperations();
}

}  // namespace
