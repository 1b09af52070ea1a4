// Iteration rules: image counts and depth limits, the stored record and its
// normalisations, depths taken from values, options and their batches, the
// '+', '-' and '!' keys, parent roles, the dependency walk and deleting a
// rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "core/commands/command_table.h"
#include "core/model/construction_codes.h"
#include "core/model/selection.h"
#include "core/model/transfer_context.h"
#include "core/storage/record_header.h"
#include "kinds/data/object_values.h"
#include "kinds/iteration/iterate_command.h"
#include "tests/kinds/iteration/iteration_fixture.h"
#include "text/labels/label_composer.h"

namespace {

std::map<const SketchObject*, double> g_values;
bool ReadValue(const SketchObject* o, double* v) {
  auto it = g_values.find(o);
  if (it == g_values.end() || !o->defined) return false;
  *v = it->second;
  return true;
}

class IterationRuleTest : public IterationTest {
 protected:
  IterationRuleTest() { previous_ = SetObjectValueReader(ReadValue); }
  ~IterationRuleTest() override {
    SetObjectValueReader(previous_);
    g_values.clear();
  }

  /* A value object (outside the page's order) with the value. */
  SketchObject* Value(double v) {
    SketchObject* o = page_.MakeBareObject(kKindMeasurement, 46);
    g_values[o] = v;
    return o;
  }

  /* A point, its translation and a rule of one map between them. */
  SketchObject* SimpleRule(int32_t depth, SketchObject** image = nullptr) {
    SketchObject* a = Point(0, 0);
    SketchObject* b = Translation(a, 10, 0);
    SketchObject* rule = Iterate({a}, {{b}}, depth);
    if (image) *image = ImageOf(rule, b);
    return rule;
  }

  static std::vector<uint8_t> Record(uint16_t random, uint16_t finalOnly, uint16_t k, uint16_t m, int32_t seed,
                                     int32_t depth, int32_t oldDepth = 0) {
    std::vector<uint8_t> r(kIterationRuleRecordBytes, 0);
    StoreLE32(r.data(), static_cast<uint32_t>(oldDepth));
    if (random) StoreLE16(r.data() + 2, random);
    StoreLE16(r.data() + 4, finalOnly);
    StoreLE16(r.data() + 6, k);
    StoreLE16(r.data() + 8, m);
    StoreLE32(r.data() + 12, static_cast<uint32_t>(seed));
    StoreLE32(r.data() + 16, static_cast<uint32_t>(depth));
    return r;
  }
  static ResultCode ReadInto(SketchObject* rule, const std::vector<uint8_t>& record) {
    TransferContext in;
    in.source = StoredEnd(record.data(), static_cast<int32_t>(record.size()));
    in.target = LiveEnd(rule);
    return GetObjectKind(kKindIterationRule)->streamKindData(&in);
  }
  static std::vector<uint8_t> Written(SketchObject* rule) {
    std::vector<uint8_t> out(kIterationRuleRecordBytes, 0xEE);
    TransferContext back;
    back.source = LiveEnd(rule);
    back.target = StoredEnd(out.data(), static_cast<int32_t>(out.size()));
    EXPECT_EQ(GetObjectKind(kKindIterationRule)->streamKindData(&back), kResultOk);
    return out;
  }

  ObjectValueReader previous_ = nullptr;
};

TEST_F(IterationRuleTest, ImageCountsAndDepthLimits) {
  struct Case {
    int32_t depth, maps;
    int64_t count;     // IterationImageCount
    int32_t largest;   // LargestIterationDepth with the maximum of 2500
  };
  const int64_t kCeiling = int64_t{1} << 31;
  const Case cases[] = {
      {3, 2, 14, 3},              // 2 + 4 + 8
      {3, 1, 3, 3},
      {2500, 1, 2500, 2500},
      {2600, 1, 2600, 2500},
      {15, 2, 65534, 10},         // 2046 at 10; 4094 at 11 is above 2500
      {11, 2, 4094, 10},
      {6, 3, 1092, 6},
      {25, 1, 25, 25},
      {25, 2, (int64_t{1} << 26) - 2, 10},
      {30, 1, 30, 30},            // one map may go past 20
      {1, 2500, 2500, 1},
      {1, 2501, 2501, 0},         // even one level would be too many
      {2, 65535, kCeiling, 0},    // 65535 + 65535^2 does not fit 32 bits: no wrap
      {20, 65535, kCeiling, 0},
      {0, 2, 0, 0},
      {-1, 1, 0, 0},
      {5, 0, 0, 5},               // no maps: no images at any depth
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IterationImageCount(c.depth, c.maps), c.count) << c.depth << " x " << c.maps;
    EXPECT_EQ(LargestIterationDepth(c.depth, c.maps), c.largest) << c.depth << " x " << c.maps;
  }
}

TEST_F(IterationRuleTest, TheStoredRecordAndItsNormalisations) {
  SketchObject* rule = SimpleRule(3);
  ASSERT_NE(rule, nullptr);
  const IterationRuleData* d = RuleData(rule);
  struct Case {
    std::vector<uint8_t> record;
    ResultCode result;
    int32_t depth, finalOnly, random;
    const char* what;
  };
  const Case cases[] = {
      {Record(1, 1, 1, 1, 77, 4), kResultOk, 4, 1, 1, "as written"},
      {Record(0, 0, 1, 1, 77, 0, 5), kResultOk, 5, 0, 0, "an earlier layout: the depth at offset 0"},
      {Record(7, 7, 1, 1, 77, 6), kResultOk, 6, 1, 1, "flags of 7 read as 1"},
      {Record(0, 0, 1, 1, 77, 5000), kResultOk, 2500, 0, 0, "more images than the maximum"},
      {Record(0, 0, 1, 1, 77, -4), kResultOk, 0, 0, 0, "a negative depth: no images"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadInto(rule, c.record), c.result) << c.what;
    EXPECT_EQ(d->depth, c.depth) << c.what;
    EXPECT_EQ(d->finalOnly, c.finalOnly) << c.what;
    EXPECT_EQ(d->randomPlacement, c.random) << c.what;
    EXPECT_EQ(d->seed, 77) << c.what;
    EXPECT_EQ(d->imageCount, IterationImageCount(d->depth, 1)) << c.what;
  }
  // Written in its own layout: {0, random, final-only, k, m, 0, seed, depth, 0}.
  ASSERT_EQ(ReadInto(rule, Record(1, 1, 1, 1, 77, 4)), kResultOk);
  EXPECT_EQ(Written(rule), Record(1, 1, 1, 1, 77, 4));
  // A record too short is refused and changes nothing; one too long is read with notice 4.
  std::vector<uint8_t> shorter = Record(0, 0, 1, 1, 5, 9);
  shorter.pop_back();
  EXPECT_EQ(ReadInto(rule, shorter), kResultDamaged);
  EXPECT_EQ(d->depth, 4);
  std::vector<uint8_t> longer = Record(0, 0, 1, 1, 5, 9);
  longer.push_back(0);
  EXPECT_EQ(ReadInto(rule, longer), kResultRecordLong);
  EXPECT_EQ(d->depth, 9);
  // Counts the rule's parents do not hold are refused: three pre-images, or
  // 65535 maps of one, on a rule of one point and its translation.
  EXPECT_EQ(ReadInto(rule, Record(0, 0, 3, 1, 5, 2)), kResultDamaged);
  EXPECT_EQ(ReadInto(rule, Record(0, 0, 1, 65535, 5, 2)), kResultDamaged);
  EXPECT_EQ(d->preImages, 1);
  EXPECT_EQ(d->maps, 1);
  // A new rule whose record claims more than its parents is not made.
  IterationInitRecord claim{2, 1, 3, 0, 0, 0};
  int32_t status = 0;
  EXPECT_EQ(CreateObjectByCode(kCodeIterationRule, &claim, MakeList({Point(1, 1), Point(2, 2)}), 0, true, false,
                               &status),
            nullptr);
  // A rule of no maps builds nothing (a finding of the kind-stream target: its state stack was 9 bytes).
  IterationInitRecord none{1, 0, 2, 0, 0, 0};
  SketchObject* empty = CreateObjectByCode(kCodeIterationRule, &none, MakeList({Point(3, 3)}), 0, true, false, &status);
  ASSERT_NE(empty, nullptr);
  RecomputeObject(empty, nullptr, false);
  EXPECT_EQ(RuleData(empty)->imageCount, 0);
}

TEST_F(IterationRuleTest, DepthsFromValues) {
  struct Case {
    double value;
    int32_t maps, depth;
  };
  const Case cases[] = {
      {3.7, 1, 3},
      {2600, 1, 2500},
      {25, 2, 20},
      {-1, 1, 0},
      {-0.5, 1, 0},
      {std::numeric_limits<double>::infinity(), 1, 0},
      {std::numeric_limits<double>::quiet_NaN(), 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DepthFromValue(Value(c.value), c.maps), c.depth) << c.value;
  SketchObject* undefined = Value(4);
  undefined->defined = 0;
  EXPECT_EQ(DepthFromValue(undefined, 1), 0);

  // A rule of construction 17 takes its depth from the value at every compute.
  SketchObject* depth = Value(3.7);
  SketchObject* a = Point(0, 0);
  SketchObject* b = Translation(a, 10, 0);
  SketchObject* rule = Iterate({a}, {{b}}, 1, {.depthValue = depth});
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->constructionCode, kCodeIterationRuleByValue);
  SketchObject* image = ImageOf(rule, b);
  EXPECT_EQ(PointImages(image).size(), 3u);
  g_values[depth] = -1;
  RecomputeObject(rule, nullptr, false);
  RecomputeObject(image, nullptr, false);
  EXPECT_EQ(RuleData(rule)->depth, 0);
  EXPECT_TRUE(PointImages(image).empty());
  EXPECT_FALSE(image->defined);
  // Its depth is the value's: the depth option leaves it.
  EXPECT_FALSE(SetIterationOption(rule, kIterationDepth, 7));
  EXPECT_EQ(IterationParentRole(rule, 0), 28);
  EXPECT_EQ(IterationParentRole(rule, 1), 4);
}

TEST_F(IterationRuleTest, OptionsRebuildOrRedrawAndBatchesDoItOnce) {
  SketchObject* image = nullptr;
  SketchObject* rule = SimpleRule(3, &image);
  ASSERT_NE(rule, nullptr);
  const int32_t builds = rule->changeCounter;
  // Final-only only redraws.
  EXPECT_TRUE(SetIterationOption(rule, kIterationFinalOnly, 5));
  EXPECT_EQ(RuleData(rule)->finalOnly, 1);
  EXPECT_EQ(rule->changeCounter, builds);
  EXPECT_FALSE(SetIterationOption(rule, kIterationFinalOnly, 1));  // no change
  // A depth change rebuilds once; a depth the clamp keeps changes nothing.
  EXPECT_TRUE(SetIterationOption(rule, kIterationDepth, 5));
  EXPECT_EQ(rule->changeCounter, builds + 1);
  EXPECT_EQ(PointImages(image).size(), 5u);
  EXPECT_FALSE(SetIterationOption(rule, kIterationDepth, 5));
  // Without points on paths a seed or random placement needs no rebuild.
  EXPECT_TRUE(SetIterationOption(rule, kIterationSeed, 99));
  EXPECT_TRUE(SetIterationOption(rule, kIterationRandomPlacement, 1));
  EXPECT_EQ(rule->changeCounter, builds + 1);
  // In a batch the rebuilds are collected and done once at its end.
  EXPECT_TRUE(SetIterationOption(rule, kIterationBeginBatch, 0));
  EXPECT_TRUE(SetIterationOption(rule, kIterationDepth, 6));
  EXPECT_TRUE(SetIterationOption(rule, kIterationDepth, 7));
  EXPECT_EQ(rule->changeCounter, builds + 1);
  EXPECT_TRUE(SetIterationOption(rule, kIterationEndBatch, 0));
  EXPECT_EQ(rule->changeCounter, builds + 2);
  EXPECT_EQ(PointImages(image).size(), 7u);
  EXPECT_FALSE(SetIterationOption(rule, kIterationEndBatch, 0));  // no batch open
  // A new seed of 0 draws one.
  const int32_t seed = RuleData(rule)->seed;
  EXPECT_TRUE(SetIterationOption(rule, kIterationSeed, 0));
  EXPECT_NE(RuleData(rule)->seed, seed);
}

TEST_F(IterationRuleTest, TheKeysStepDepthsAndSeedsOfTheSelectedIterations) {
  SketchObject* a = Point(0, 0);
  SketchObject* b = Translation(a, 10, 0);
  SketchObject* c = Translation(b, 10, 0);
  SketchObject* rule = Iterate({a}, {{b}}, 3);
  ASSERT_NE(rule, nullptr);
  SketchObject* bImage = ImageOf(rule, b);
  SketchObject* cImage = ImageOf(rule, c);
  const int32_t builds = rule->changeCounter;
  // '+' on two images of one rule: depth 4, one rebuild.
  SelectObject(bImage);
  SelectObject(cImage);
  EXPECT_TRUE(ChangeSelectedIterations(kIterationDepth, 1));
  EXPECT_EQ(RuleData(rule)->depth, 4);
  EXPECT_EQ(rule->changeCounter, builds + 1);
  // '-' down to 1, where it stays.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ChangeSelectedIterations(kIterationDepth, -1));
  EXPECT_EQ(RuleData(rule)->depth, 1);
  EXPECT_FALSE(ChangeSelectedIterations(kIterationDepth, -1));
  EXPECT_EQ(RuleData(rule)->depth, 1);
  // '!' needs points on paths among the first images.
  EXPECT_FALSE(ChangeSelectedIterations(kIterationSeed, 0));
  DeselectAll();
  SketchObject* p = Point(300, 300);
  SketchObject* circle = Build(kCodeCircleByPoint, {p, Translation(p, 30, 0)});
  SketchObject* on = Build(kCodePointOnPath, {circle}, {1.0, 0.0});
  SketchObject* randomRule = Iterate({p}, {{on}}, 3);
  ASSERT_NE(randomRule, nullptr);
  SelectObject(ImageOf(randomRule, on));
  EXPECT_TRUE(ChangeSelectedIterations(kIterationSeed, 0));  // turns random placement on
  EXPECT_EQ(RuleData(randomRule)->randomPlacement, 1);
  const int32_t seed = RuleData(randomRule)->seed;
  EXPECT_TRUE(ChangeSelectedIterations(kIterationSeed, 0));  // then draws a new seed
  EXPECT_NE(RuleData(randomRule)->seed, seed);
  // Nothing selected of an iteration: nothing changes.
  DeselectAll();
  SelectObject(p);
  EXPECT_FALSE(ChangeSelectedIterations(kIterationDepth, 1));
}

TEST_F(IterationRuleTest, RolesImagesOfPointsAndCounts) {
  SketchObject* a = Point(0, 0);
  SketchObject* b = Translation(a, 10, 0);
  SketchObject* rule = Iterate({a}, {{b}}, 3);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(GetCommandHandler(kHandlerIterate), IterateCommand);
  EXPECT_EQ(ParentRoleCallback(kCodeIterationRule), IterationParentRole);
  EXPECT_EQ(ParentRoleCallback(kCodeIterationRuleByValue), IterationParentRole);
  EXPECT_EQ(IterationParentRole(rule, 0), 4);  // the pre-image
  EXPECT_EQ(IterationParentRole(rule, 1), 4);  // its first image
  EXPECT_EQ(IterationParentRole(rule, 2), 1);  // beyond: intermediates
  EXPECT_TRUE(IsIteratedPointImage(ImageOf(rule, b)));
  EXPECT_FALSE(IsIteratedPointImage(b));
  EXPECT_EQ(RuleOf(ImageOf(rule, b)), rule);
  // The composer's counts of the rule's maps.
  int32_t preImages = 0, maps = 0;
  ASSERT_TRUE(GetComposerSources()->ruleCounts(rule, &preImages, &maps));
  EXPECT_EQ(preImages, 1);
  EXPECT_EQ(maps, 1);
  // Under two maps an image of a point is not one of a single-map rule.
  SketchObject* two = Iterate({a}, {{b}, {Translation(a, 0, 10)}}, 2);
  ASSERT_NE(two, nullptr);
  EXPECT_FALSE(IsIteratedPointImage(ImageOf(two, b)));
}

TEST_F(IterationRuleTest, TheDependencyWalkAndDeletingARule) {
  SketchObject* a = Point(0, 0);
  SketchObject* free = Point(50, 50);
  SketchObject* b = Translation(a, 10, 0);
  SketchObject* s = Build(kCodeSegment, {b, free});
  SketchObject* head = nullptr;
  SketchObject* conflict = nullptr;
  SketchObject* starts[] = {a, b};
  EXPECT_EQ(FindIterationChain(starts, 2, &head, &conflict), kChainConflict);
  EXPECT_EQ(conflict, b);
  EXPECT_EQ(FindIterationChain(starts, 1, &head, &conflict), kChainFound);
  std::vector<SketchObject*> chain;
  for (SketchObject* o = head; o; o = o->scratchLink) chain.push_back(o);
  EXPECT_EQ(chain, (std::vector<SketchObject*>{b, s}));
  SketchObject* alone[] = {free};
  EXPECT_EQ(FindIterationChain(alone, 1, &head, &conflict), kChainFound);
  SketchObject* lonely[] = {Point(9, 9)};
  EXPECT_EQ(FindIterationChain(lonely, 1, &head, &conflict), kChainEmpty);

  const size_t before = OrderOf(page()).size();
  SketchObject* rule = Iterate({a}, {{b}}, 3);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(OrderOf(page()).size(), before + 3);  // the rule and the images of b and the segment
  DeleteIteration(rule);
  EXPECT_EQ(OrderOf(page()).size(), before);
  EXPECT_EQ(CheckPageInvariants(page()), "");
}

}  // namespace
