/*
 * Pins down the table of construction codes and the per-code operations beside it. The first tests
 * walk every row and compare its columns with expected ranges, mostly in a form that also fails
 * when a row outside the range carries the value. The later tests work on the callbacks: parent
 * roles and computes that accept registration on certain rows only, and data movers that are
 * present without it. Those registrations are shared by the whole program, so the tests reset them
 * before relying on them and undo what they registered. The last test runs value blocks through
 * the movers between live objects and byte buffers.
 */
#include "core/model/construction_codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/construction_data.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/model/type_hierarchy.h"
#include "core/storage/record_header.h"
#include "tests/support/test_page.h"

namespace {

// Looks a row up for tests that index the table directly. A missing row is recorded as a failure
// with its code, and a zeroed static row is returned, so the caller can go on reading fields
// without dereferencing null.
const ConstructionCodeRow& Row(int32_t code) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(code);
  EXPECT_NE(row, nullptr) << code;
  static const ConstructionCodeRow none{};
  return row ? *row : none;
}

// Rows and stored codes are two numberings of the same constructions. Rows 20 to 79 store as 16 to
// 75 and rows 80 to 89 as 78 to 87, which leaves 76, 77, 88 and 89 for rows 16 to 19. No stored
// value is therefore used twice, and the mapping can be inverted.
TEST(ConstructionCodeTableTest, StoredCodesFollowTheirFormulaBothWays) {
  for (int32_t row = 0; row < kConstructionCodeCount; ++row) {
    int32_t stored = Row(row).storedCode;
    if (row <= 15 || row >= 90) {
      EXPECT_EQ(stored, row);
    } else if (row >= 20 && row <= 79) {
      EXPECT_EQ(stored, row - 4);
    } else if (row >= 80 && row <= 89) {
      EXPECT_EQ(stored, row - 2);
    }
    // Checked for rows 16 to 19 as well, which none of the ranges above cover.
    EXPECT_EQ(ConstructionCodeFromStored(stored), row);
    EXPECT_EQ(StoredConstructionCode(row), stored);
  }
  // Indexed by row minus 16, so row 17 stores as 89 and row 18 as 77.
  const int32_t iterationStored[] = {76, 89, 77, 88};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Row(16 + i).storedCode, iterationStored[i]);

  const struct {
    // Picks values at the edges of the ranges, where an offset that is wrong by one would show: 75
    // still belongs to row 79, 76 jumps back to row 16, and 78 is already row 80. Numbers outside
    // the stored range give the unknown code instead of failing.
    int32_t stored, row;
  } cases[] = {{76, 16}, {16, 20}, {88, 19}, {89, 17}, {77, 18}, {78, 80}, {75, 79},
               {90, 90}, {93, kConstructionCodeUnknown}, {-1, kConstructionCodeUnknown}};
  for (const auto& c : cases) EXPECT_EQ(ConstructionCodeFromStored(c.stored), c.row) << c.stored;
  EXPECT_EQ(GetConstructionCodeRow(kConstructionCodeUnknown), nullptr);
  EXPECT_EQ(GetConstructionCodeRow(-1), nullptr);
  EXPECT_EQ(GetConstructionOps(kConstructionCodeUnknown), nullptr);
  EXPECT_EQ(StoredConstructionCode(kConstructionCodeUnknown), -1);
}

TEST(ConstructionCodeTableTest, FlagBitsOnTheRowsThatCarryThem) {
  // Collecting the rows and comparing whole sets catches a flag set on a wrong row as well as one
  // missing from a right row.
  std::set<int32_t> ownParameter;
  for (int32_t row = 0; row < kConstructionCodeCount; ++row) {
    if (Row(row).flags & kCcOwnParameter) ownParameter.insert(row);
  }
  EXPECT_EQ(ownParameter, (std::set<int32_t>{15, 56, 57, 59, 61}));

  const struct {
    int32_t row, rule;
  } deletion[] = {{18, kDeleteIteratedImages}, {56, kDeleteAxisUnitPoint}, {57, kDeleteAxisUnitPoint},
                  {58, kDeleteWithParents}, {59, kDeleteWithParents}, {60, kDeleteWithParents},
                  {61, kDeleteWithParents}, {65, kDeleteWithParents}, {62, kDeleteAxisFromUnit}};
  // The count of rows with a nonzero rule must equal the nine entries listed, so together with the
  // check of each entry it shows that no other row has a deletion rule.
  int32_t withRule = 0;
  for (int32_t row = 0; row < kConstructionCodeCount; ++row) withRule += ConstructionDeletionRule(row) != 0;
  EXPECT_EQ(withRule, static_cast<int32_t>(std::size(deletion)));
  for (const auto& d : deletion) EXPECT_EQ(ConstructionDeletionRule(d.row), d.rule) << d.row;

  EXPECT_EQ(Row(16).flags & kCcIterationRules, kCcIterationRules);
  EXPECT_EQ(Row(66).flags, 0u);
  for (int32_t row : {2, 67, 68}) {
    // Compared as a whole and not through a mask, so any further flag on these rows fails the
    // test.
    EXPECT_EQ(Row(row).flags, kCcAllParentsDefined | kCcFirstParentLiesOn | kCcSecondParentLiesOn |
                                  kCcLabelFromParents);
  }
}

TEST(ConstructionCodeTableTest, ColumnsOfTheRowRanges) {
  for (int32_t row = 0; row < kConstructionCodeCount; ++row) {
    const ConstructionCodeRow& r = Row(row);
    // Variants run from 0 at row 20 to 18 at row 38; rows 58 and 79 continue with 19 and 20
    // although they lie apart from that range.
    int32_t variant = row >= 20 && row <= 38 ? row - 20 : row == 58 ? 19 : row == 79 ? 20 : kNotTransform;
    EXPECT_EQ(r.transformVariant, variant) << row;
    // Row 58 is left out on purpose: it has a transform variant, but its kind is not that of an
    // image of its first parent.
    bool imageKind = (row >= 20 && row <= 38) || row == 79;
    EXPECT_EQ(r.kind == kKindImageOfFirstParent, imageKind) << row;
    if (imageKind) {
      EXPECT_EQ(r.type, kTypeOfFirstParent);
      EXPECT_EQ(r.principalParent, 0);
      EXPECT_EQ(r.flags & kCcStyleFromFirstParent, kCcStyleFromFirstParent);
    }
    // Both sides are truth values, so a row outside this set with a cache size of six fails too.
    bool cacheSix = (row >= 40 && row <= 52) || row == 69 || row == 70 || row == 88 || row == 89;
    EXPECT_EQ(r.textCacheSize == 6, cacheSix) << row;
    if (row >= 40 && row <= 52) {
      EXPECT_EQ(r.measureType, row - 40);
    }
    for (int32_t mode = 0; mode < kDragModes; ++mode) {
      for (int32_t slot = 0; slot < kDragSlots; ++slot) EXPECT_LE(r.dragRules[mode][slot], 7) << row;
    }
  }
  EXPECT_EQ(Row(0).measureType, kMeasureDecidedPerObject);
  EXPECT_EQ(Row(0).textCacheSize, kTextCachePerObject);
  EXPECT_EQ(Row(77).textCacheSize, kTextCachePerObject);
  EXPECT_EQ(Row(39).type, kTypeLocusOfFirstParent);
  for (int32_t row : {75, 80}) EXPECT_EQ(Row(row).measureType, 15);
  EXPECT_EQ(Row(5).principalParent, 1);
  EXPECT_EQ(Row(53).coordinateSystemParent, 2);
  EXPECT_EQ(Row(73).coordinateSystemParent, 3);
  EXPECT_FALSE(Row(66).computed);
  EXPECT_EQ(Row(66).parentSignature, kAnyParentsSignature);
}

TEST(ConstructionCodeTableTest, DragRules) {
  // One group for all modes, and rows that differ by mode.
  const uint8_t translate[] = {1, 2, 2, 0, 0}, rotate[] = {1, 3, 3, 0, 0};
  // Row 20 moves differently under translation than under the other two modes, which share one
  // group of slots.
  EXPECT_TRUE(std::equal(translate, translate + 5, Row(20).dragRules[kDragTranslate]));
  EXPECT_TRUE(std::equal(rotate, rotate + 5, Row(20).dragRules[kDragRotate]));
  EXPECT_TRUE(std::equal(rotate, rotate + 5, Row(20).dragRules[kDragDilate]));
  // Rows 4 and 5 differ in which mode gets the 2 in slot 1: row 4 has it for rotation and 0 for
  // dilation, row 5 the reverse.
  EXPECT_EQ(Row(4).dragRules[kDragTranslate][1], 2);
  EXPECT_EQ(Row(4).dragRules[kDragRotate][1], 2);
  EXPECT_EQ(Row(4).dragRules[kDragDilate][1], 0);
  EXPECT_EQ(Row(5).dragRules[kDragRotate][1], 0);
  EXPECT_EQ(Row(5).dragRules[kDragDilate][1], 2);
  for (int32_t slot = 0; slot < kDragSlots; ++slot) {
    for (int32_t mode = 0; mode < kDragModes; ++mode) {
      EXPECT_EQ(Row(66).dragRules[mode][slot], 7);    // buttons never pass a drag on
      EXPECT_EQ(Row(40).dragRules[mode][slot], 5);    // values pass it only to moving parents
    }
  }
  EXPECT_EQ(Row(15).dragRules[kDragTranslate][0], 2);
  EXPECT_EQ(Row(79).dragRules[kDragTranslate][1], 6);
}

TEST(ConstructionCodeTableTest, DuplicateSearchOfStraightObjects) {
  // Segments and lines are found identical with their parents reversed;
  // rays are not (their order gives the direction).
  EXPECT_EQ(Row(kCodeSegment).duplicateSearch, 4);
  EXPECT_EQ(Row(kCodeLine).duplicateSearch, 4);
  EXPECT_EQ(Row(kCodeRay).duplicateSearch, 1);
  EXPECT_EQ(Row(kCodeIntersectStraights).duplicateSearch, 5);
}

TEST(ConstructionCodeTableTest, CheckParentDistinctness) {
  // The four objects are initialised alike, so the cases that pass show that parents are told
  // apart by identity and not by content.
  SketchObject a{}, b{}, c{}, x{};
  // Rows carrying each rule: 7 (1548), 8 (1), 2 (255), 26 (14), 29 (28), 0 (none).
  ASSERT_EQ(Row(7).distinctParents, 1548);
  // Asserted rather than expected, because the outcomes listed below mean nothing if a row carries
  // another rule.
  ASSERT_EQ(Row(8).distinctParents, 1);
  ASSERT_EQ(Row(26).distinctParents, 14);
  ASSERT_EQ(Row(29).distinctParents, 28);
  struct Case {
    int32_t row;
    std::vector<SketchObject*> parents;
    bool pass;
  };
  // The cases show how far each rule reaches. Row 7 refuses equal neighbours but lets the first
  // and third parent coincide, while row 26 refuses exactly that pair. An empty parent list fails
  // on row 8 and passes on row 2, so having no parents is not treated alike by all rules.
  const Case cases[] = {
      {26, {&a, &b, &a}, false},
      {29, {&x, &a, &b, &c}, true},
      {29, {&x, &a, &b, &a}, false},
      {8, {&a, &b, &a, &b}, false},
      {8, {&a, &b, &c}, true},
      {2, {&a}, true},
      {2, {&a, &a}, false},
      {7, {&a, &a, &b}, false},
      {7, {&a, &b, &b}, false},
      {7, {&a, &b, &a}, true},
      {0, {&a, &a}, true},
      {8, {}, false},
      {2, {}, true},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CheckParentDistinctness(k.row, k.parents.data(), static_cast<int32_t>(k.parents.size())), k.pass)
        << "row " << k.row << " with " << k.parents.size() << " parents";
  }
  EXPECT_FALSE(CheckParentDistinctness(kConstructionCodeUnknown, nullptr, 0));

  // Many parents: the all-different rule sorts instead of comparing every pair.
  std::vector<SketchObject> many(5000);
  // Holds pointers into the vector above, which must not be resized while they are in use.
  std::vector<SketchObject*> parents;
  for (SketchObject& o : many) parents.push_back(&o);
  EXPECT_TRUE(CheckParentDistinctness(kCodeActionButton, parents.data(), static_cast<int32_t>(parents.size())));
  // The repeated parent stands thousands of places from its first occurrence, so comparing
  // neighbours in the given order would miss it.
  parents.push_back(&many[1234]);
  EXPECT_FALSE(CheckParentDistinctness(kCodeActionButton, parents.data(), static_cast<int32_t>(parents.size())));
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_FALSE(CheckParentDistinctness(kCodeActionButton, parents.data(), static_cast<int32_t>(parents.size())));
  }
}

int32_t RoleOne(const SketchObject*, int32_t) { return 1; }
int g_computed = 0;
// Returns 0, unlike the 1 that comes back when no compute is registered, so the result alone tells
// which path ran.
int ComputeOnce(SketchObject*, SketchObject* const*) {
  ++g_computed;
  return 0;
}

TEST(ConstructionCodeTableTest, RegistrableEntriesAndTheirGuards) {
  ResetConstructionOps();
  for (int32_t row = 0; row < kConstructionCodeCount; ++row) {
    EXPECT_EQ(ParentRoleCallback(row), nullptr);
    EXPECT_EQ(GetConstructionOps(row)->compute, nullptr);
  }
  // Parent roles only for the rows with any parents: 16, 17 and 66.
  std::set<int32_t> anyParents;
  for (int32_t row = 0; row < kConstructionCodeCount; ++row) {
    // Registration is tried on every row, and the returned bool tells which ones accept it; a
    // refused row keeps its null callback, as row 2 shows below.
    if (RegisterParentRole(row, RoleOne)) anyParents.insert(row);
  }
  EXPECT_EQ(anyParents, (std::set<int32_t>{16, 17, 66}));
  EXPECT_EQ(ParentRoleCallback(66), RoleOne);
  EXPECT_EQ(ParentRoleCallback(2), nullptr);

  // A missing compute is never called and keeps the object as it is.
  SketchObject object{};
  object.constructionCode = kCodeMidpoint;
  object.defined = 1;
  EXPECT_EQ(ComputeConstruction(&object, nullptr), 1);
  EXPECT_EQ(object.defined, 1);
  EXPECT_TRUE(RegisterConstructionCompute(kCodeMidpoint, ComputeOnce));
  EXPECT_EQ(ComputeConstruction(&object, nullptr), 0);
  // Exactly one call, so the earlier attempt without a registered compute did not reach the
  // function.
  EXPECT_EQ(g_computed, 1);
  EXPECT_FALSE(RegisterConstructionCompute(kCodeActionButton, ComputeOnce));  // never computed
  EXPECT_FALSE(RegisterConstructionCompute(kConstructionCodeUnknown, ComputeOnce));
  object.constructionCode = kConstructionCodeUnknown;
  EXPECT_EQ(ComputeConstruction(&object, nullptr), 1);
  // Takes the stub out again so that later tests do not run it.
  ResetConstructionOps();
  EXPECT_EQ(GetConstructionOps(kCodeMidpoint)->compute, nullptr);
}

TEST(ConstructionCodeTableTest, ConstructionDataEntries) {
  ResetConstructionOps();
  std::set<int32_t> withData;
  for (int32_t row = 0; row < kConstructionCodeCount; ++row) {
    // Read straight after the reset with nothing registered, so these entries belong to the table
    // itself.
    if (GetConstructionOps(row)->data) withData.insert(row);
  }
  EXPECT_EQ(withData, (std::set<int32_t>{15, 21, 22, 23, 25, 26, 27, 28, 31, 34, 56, 57, 58, 59, 60, 61, 66,
                                         71, 72, 79}));
  EXPECT_EQ(GetConstructionOps(56)->data, TransferEightByteValueBlock);
  EXPECT_EQ(GetConstructionOps(71)->data, TransferSixteenByteValueBlock);
  EXPECT_EQ(GetConstructionOps(79)->data, StreamParamColorBlock);
  EXPECT_EQ(GetConstructionOps(31)->data, ConvertTransformParamsVariant11);
  EXPECT_EQ(GetConstructionOps(34)->data, ConvertTransformParamsVariant14);
}

int32_t g_variant = -1;
// Stands in for the real converter and keeps only the variant it was handed.
ResultCode RecordVariant(TransferContext*, int32_t variant) {
  g_variant = variant;
  return kResultOk;
}

TEST(ConstructionCodeTableTest, TransformationRowsPassTheirVariant) {
  // The variant is the row minus 20, so row 31 passes 11. The data entry takes nothing but the
  // context, so the function stored in each row has to supply the number itself.
  const struct {
    int32_t row, variant;
  } rows[] = {{21, 1}, {22, 2}, {23, 3}, {25, 5}, {26, 6}, {27, 7}, {28, 8}, {31, 11}, {34, 14}};
  RegisterTransformParamsConverter(RecordVariant);
  for (const auto& r : rows) {
    TransferContext c;
    ASSERT_EQ(GetConstructionOps(r.row)->data(&c), kResultOk);
    // The variant changes from one entry to the next, so a value left over from the previous round
    // cannot pass.
    EXPECT_EQ(g_variant, r.variant) << r.row;
  }
  RegisterTransformParamsConverter(nullptr);
}

TEST(ConstructionCodeTableTest, ValueMoversCarryWholeItems) {
  TestPage page;
  SketchObject* point = page.MakeBareObject(kKindPoint, 53);
  point->constructionCode = kCodePlotStoredRectangular;
  // List items are four bytes wide, so two doubles take four of them; the values are copied
  // bytewise for that reason.
  ASSERT_TRUE(ListAlloc(4, 4, &point->values));
  const double values[2] = {1.25, -7.5};
  std::memcpy(ListItems(point->values), values, sizeof values);
  TransferContext out;
  out.source = LiveEnd(point);
  // Sixteen bytes of values follow a four-byte leading word.
  std::vector<uint8_t> stored(20);
  out.target = StoredEnd(stored.data(), -1);
  ASSERT_EQ(GetConstructionOps(kCodePlotStoredRectangular)->data(&out), 0);
  EXPECT_EQ(LoadLE32(stored.data()) & 0xFFFF, 67u);
  TransferContext in;
  in.source = StoredEnd(stored.data(), 20);
  // Reading back starts without an object: the mover leaves the values in the target's own list,
  // which the test then has to free.
  in.target = LiveEnd(nullptr);
  ASSERT_EQ(GetConstructionOps(kCodePlotStoredRectangular)->data(&in), 0);
  EXPECT_EQ(std::memcmp(ListItems(in.target.valueList), values, sizeof values), 0);
  ListFree(&in.target.valueList);

  // The colour block: a mode word and two doubles, 20 bytes, round trip.
  SketchObject* image = page.MakeBareObject(kKindPoint, 10);
  image->constructionCode = kCodeParamColoredImage;
  ASSERT_TRUE(ListAlloc(5, 5, &image->values));
  uint8_t block[20];
  // Gives 1, 4, 7 and so on up to 58, all different, so a shifted or swapped byte is noticed.
  for (int i = 0; i < 20; ++i) block[i] = static_cast<uint8_t>(3 * i + 1);
  std::memcpy(ListItems(image->values), block, 20);
  std::vector<uint8_t> colour(24);
  TransferContext w;
  w.source = LiveEnd(image);
  w.target = StoredEnd(colour.data(), -1);
  ASSERT_EQ(StreamParamColorBlock(&w), 0);
  EXPECT_EQ(LoadLE32(colour.data()), 75u);
  EXPECT_EQ(std::memcmp(colour.data() + 4, block, 20), 0);
}

}  // namespace
