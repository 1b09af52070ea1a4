// Building iterations: one map level after level, several maps depth first
// in preorder, the final-only walk, a shift through the temporary slot,
// random placement with the rule's own seed, images without a buffer, depth
// lowered short of memory, and a property test of random iterations against
// an independent computation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/random_numbers.h"
#include "core/base/screen_rects.h"
#include "core/model/object_queries.h"
#include "core/model/sketch.h"
#include "core/services/output_state.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/paths/path_table.h"
#include "tests/kinds/iteration/iteration_fixture.h"

namespace {

std::vector<int16_t> Xs(const std::vector<PointImageElement>& images) {
  std::vector<int16_t> xs;
  for (const PointImageElement& e : images) xs.push_back(e.x);
  return xs;
}

/* The bits of every point's position. */
std::vector<uint64_t> PositionBits(const std::vector<SketchObject*>& points) {
  std::vector<uint64_t> bits;
  for (const SketchObject* p : points) {
    const PointKindData* d = KindData<PointKindData>(p);
    uint64_t x, y;
    std::memcpy(&x, &d->x, sizeof x);
    std::memcpy(&y, &d->y, sizeof y);
    bits.push_back(x);
    bits.push_back(y);
  }
  return bits;
}

class IterationBuildTest : public IterationTest {};

TEST_F(IterationBuildTest, OneMapIteratesItsConstructionLevelAfterLevel) {
  SketchObject* a = Point(100, 100);
  SketchObject* c = Point(300, 100);
  SketchObject* b = Midpoint(a, c);
  SketchObject* rule = Iterate({a}, {{b}}, 3);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(RuleData(rule)->imageCount, 3);
  ASSERT_EQ(ImagesOf(rule).size(), 2u);  // the segment a-c and b
  SketchObject* bImage = ImageOf(rule, b);
  ASSERT_NE(bImage, nullptr);
  // a -> b = 200 gives b = 250, then 275, then 287.5 (drawn at 288).
  EXPECT_EQ(Xs(PointImages(bImage)), (std::vector<int16_t>{250, 275, 288}));
  EXPECT_TRUE(bImage->defined);
  EXPECT_DOUBLE_EQ(ImageData(bImage)->finalX, 287.5);
  EXPECT_TRUE(ImageData(bImage)->finalDefined);
  EXPECT_EQ(bImage->bounds.left, 250 - g_displayMetrics.PointMetric);
  // Everything is back: a and b as before, bit for bit.
  EXPECT_EQ(At(a).x, 100);
  EXPECT_EQ(At(b).x, 200);

  // The images follow a drag of the pre-image; at the same depth the buffers stay where they are.
  const uint8_t* buffer = ImageData(bImage)->images;
  Drag(a, 0, 100);
  EXPECT_EQ(Xs(PointImages(bImage)), (std::vector<int16_t>{225, 263, 281}));
  EXPECT_EQ(ImageData(bImage)->images, buffer);
  EXPECT_EQ(At(b).x, 150);
  EXPECT_EQ(g_samplingDepth, 0);
}

TEST_F(IterationBuildTest, SeveralMapsGoDepthFirstAndFinalOnlyShowsTheDeepestLevel) {
  SketchObject* a = Point(0, 0);
  SketchObject* left = Dilation(a, Point(0, 0), 0.5);    // x -> x / 2
  SketchObject* right = Translation(a, 64, 0);          // x -> x + 64
  SketchObject* rule = Iterate({a}, {{left}, {right}}, 3);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(RuleData(rule)->imageCount, 2 + 4 + 8);
  // The image of `left` at each node is left applied once more to the
  // node's pre-image; the nodes in preorder:
  //   L  LL LLL LLR  LR LRL LRR   R  RL RLL RLR  RR RRL RRR
  SketchObject* image = ImageOf(rule, left);
  const std::vector<int16_t> expected = {0, 0, 0, 32, 32, 16, 64, 32, 16, 8, 48, 64, 32, 96};
  EXPECT_EQ(Xs(PointImages(image)), expected);
  std::vector<int32_t> all(14);
  for (int32_t i = 0; i < 14; ++i) all[static_cast<size_t>(i)] = i;
  EXPECT_EQ(WalkedImages(image), all);
  ASSERT_TRUE(SetIterationOption(rule, kIterationFinalOnly, 1));
  EXPECT_EQ(WalkedImages(image), (std::vector<int32_t>{2, 3, 5, 6, 9, 10, 12, 13}));
  // With one map, final-only is the last image.
  SketchObject* single = Iterate({a}, {{right}}, 5, {.finalOnly = 1});
  EXPECT_EQ(WalkedImages(ImageOf(single, right)), (std::vector<int32_t>{4}));
}

// P0 -> mid(P0, P1), P1 -> P0: copying the map in order would overwrite P0
// before P1 reads it.
TEST_F(IterationBuildTest, AShiftGoesThroughTheTemporarySlot) {
  SketchObject* p0 = Point(0, 0);
  SketchObject* p1 = Point(512, 256);
  SketchObject* q = Midpoint(p0, p1);
  const std::vector<uint64_t> before = PositionBits({p0, p1, q});
  SketchObject* rule = Iterate({p0, p1}, {{q, p0}}, 6);
  ASSERT_NE(rule, nullptr);
  PointD s0{0, 0}, s1{512, 256};
  std::vector<PointImageElement> expected;
  for (int level = 0; level < 6; ++level) {
    const PointD mid{(s0.x + s1.x) / 2, (s0.y + s1.y) / 2};
    s1 = s0;
    s0 = mid;
    const Point16 at = Screen({(s0.x + s1.x) / 2, (s0.y + s1.y) / 2});
    expected.push_back({at.x, at.y, 1});
  }
  const std::vector<PointImageElement> got = PointImages(ImageOf(rule, q));
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].x, expected[i].x) << i;
    EXPECT_EQ(got[i].y, expected[i].y) << i;
  }
  EXPECT_EQ(PositionBits({p0, p1, q}), before);
}

TEST_F(IterationBuildTest, RandomPlacementRepeatsWithTheRulesSeedAndPutsTheSeedBack) {
  SketchObject* a = Point(200, 200);
  SketchObject* circle = Build(kCodeCircleByPoint, {a, Translation(a, 40, 0)});
  SketchObject* on = Build(kCodePointOnPath, {circle}, {1.0, 0.0});  // on the circle about a, at angle 0
  SketchObject* rule = Iterate({a}, {{on}}, 4, {.randomPlacement = 1});
  ASSERT_NE(rule, nullptr);
  ASSERT_TRUE(RuleHasPathPoints(rule));
  PathParameter stored{};
  ASSERT_TRUE(ReadPointParameter(on, 4, &stored));
  const std::vector<PointImageElement> first = PointImages(ImageOf(rule, on));
  SetRandomSeed(12345);
  RecomputeObject(rule, nullptr, false);
  EXPECT_EQ(GetRandomSeed(), 12345u);  // the global seed is put back
  PathParameter after{};
  ASSERT_TRUE(ReadPointParameter(on, 4, &after));
  EXPECT_EQ(std::memcmp(&after, &stored, sizeof(CirclePathParameter)), 0);  // so is the point's parameter
  const std::vector<PointImageElement> again = PointImages(ImageOf(rule, on));
  EXPECT_EQ(Xs(again), Xs(first));  // the rule's seed repeats the placements
  // Off, every step keeps the same angle: the images lie 40 apart along x.
  ASSERT_TRUE(SetIterationOption(rule, kIterationRandomPlacement, 0));
  EXPECT_EQ(Xs(PointImages(ImageOf(rule, on))), (std::vector<int16_t>{280, 320, 360, 400}));
  // A new seed places them anew when random placement is on.
  ASSERT_TRUE(SetIterationOption(rule, kIterationRandomPlacement, 1));
  ASSERT_TRUE(SetIterationOption(rule, kIterationSeed, 777));
  EXPECT_NE(Xs(PointImages(ImageOf(rule, on))), Xs(first));
}

TEST_F(IterationBuildTest, ShortOfMemoryTheDepthComesDownInsteadOfFailing) {
  SketchObject* a = Point(0, 0);
  SketchObject* b = Translation(a, 1, 0);
  SketchObject* rule = Iterate({a}, {{b}}, 100);
  ASSERT_NE(rule, nullptr);
  SketchObject* image = ImageOf(rule, b);
  {
    // Buffers of more than 1000 images cannot be had: three tries go down
    // by one, then the depth drops to 2.
    ScopedAllocFaults faults({.failAbove = 8 * 1000});
    EXPECT_TRUE(SetIterationOption(rule, kIterationDepth, 2500));
  }
  EXPECT_EQ(RuleData(rule)->depth, 2);
  EXPECT_EQ(ImageData(image)->capacity, 2);
  EXPECT_EQ(Xs(PointImages(image)), (std::vector<int16_t>{2, 3}));
  // A stack that cannot be had leaves the images as they were.
  KindData<PointKindData>(a)->x = 10;
  RecomputeObject(b, nullptr, false);
  {
    ScopedAllocFaults faults({.exhausted = true});
    RecomputeObject(rule, nullptr, false);
  }
  EXPECT_EQ(Xs(PointImages(image)), (std::vector<int16_t>{2, 3}));
  EXPECT_EQ(g_samplingDepth, 0);
}

// Images copied into a tool definition or for the clipboard have no buffer:
// nothing is built into them, drawn or hit.
TEST_F(IterationBuildTest, AnImageWithoutABufferStaysEmpty) {
  SketchObject* a = Point(0, 0);
  SketchObject* b = Translation(a, 5, 0);
  SketchObject* rule = Iterate({a}, {{b}}, 3);
  ASSERT_NE(rule, nullptr);
  page()->creationContext = kCreateCopyingForClipboard;
  SketchObject* copy = Build(kCodeIteratedImage, {a, rule});
  page()->creationContext = kCreateInteractive;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ImageData(copy)->images, nullptr);
  RecomputeObject(rule, nullptr, false);
  RecomputeObject(copy, nullptr, false);
  EXPECT_FALSE(copy->defined);
  const ObjectKind* kind = GetObjectKind(kKindIteratedImage);
  EXPECT_EQ(kind->hitTest(copy, {5, 0}), 0);
  const Rect16 everything{-30000, -30000, 30000, 30000};
  EXPECT_EQ(kind->inRectangle(&everything, copy), 0);
  EXPECT_TRUE(WalkedImages(copy).empty());
  kind->drawScaled(nullptr, copy, nullptr);
  // The other image is built as ever; it is hit at its images once it has
  // taken them up after the build, not before.
  SketchObject* image = ImageOf(rule, b);
  EXPECT_EQ(kind->hitTest(image, {10, 0}), 0);
  RecomputeObject(image, nullptr, false);
  EXPECT_EQ(kind->hitTest(image, {10, 0}), 1);
  EXPECT_EQ(kind->hitTest(image, {10, 40}), 0);
}

// What a print's draw of an iterated image saw: its point images.
std::vector<PointImageElement> g_printed;
void RecordPrintedImages(DrawPort*, SketchObject* image) { g_printed = PointImages(image); }

TEST_F(IterationBuildTest, PrintingBuildsAtTheOutputScaleThenForTheScreenAgain) {
  SketchObject* a = Point(10, 10);
  SketchObject* b = Translation(a, 10, 0);
  SketchObject* rule = Iterate({a}, {{b}}, 2);
  ASSERT_NE(rule, nullptr);
  SketchObject* image = ImageOf(rule, b);
  const Rect16 bounds = image->bounds;
  MutableObjectKind(kKindIteratedImage)->draw = RecordPrintedImages;
  const OutputState printing = {1, 1, 2.0, 0, 0, 0};
  g_outputState = printing;
  GetObjectKind(kKindIteratedImage)->drawScaled(nullptr, image, nullptr);
  const OutputState after = g_outputState;
  g_outputState = kScreenOutputState;
  ASSERT_EQ(g_printed.size(), 2u);
  EXPECT_EQ(g_printed[0].x, 60);  // (10 + 20) x 2
  EXPECT_EQ(g_printed[1].x, 80);
  EXPECT_EQ(Xs(PointImages(image)), (std::vector<int16_t>{30, 40}));  // built for the screen again
  EXPECT_EQ(after.outputFlag, 1);  // the output state is put back for the rest of the print
  EXPECT_EQ(after.outputScale, 2.0);
  EXPECT_EQ(std::memcmp(&image->bounds, &bounds, sizeof bounds), 0);
  EXPECT_EQ(ui_.CallsNamed("InitDisplayMetrics").size(), 1u);
  g_printed.clear();
}

// --- Random iterations against an independent computation --------------------------------

// A derived point of the random construction: an operation on earlier points.
struct Op {
  enum Kind { kMid, kRotate, kDilate, kTranslate } kind;
  int32_t a, b;        // operands: indexes into the point list (pre-images first)
  double p, q;         // angle in degrees, ratio, or the translation
  PointD centre;       // of rotations and dilations: a fixed point
};

// A point of the independent computation: where it is, and whether it exists.
struct Where {
  PointD at;
  bool defined;
};

/* The operation on earlier points; the midpoint of one point twice does not exist (its segment does not). */
Where Apply(const Op& op, const std::vector<Where>& points) {
  const Where& w = points[static_cast<size_t>(op.a)];
  const PointD a = w.at;
  switch (op.kind) {
    case Op::kMid: {
      const Where& v = points[static_cast<size_t>(op.b)];
      const PointD b = v.at;
      return {{(a.x + b.x) / 2, (a.y + b.y) / 2}, w.defined && v.defined && (a.x != b.x || a.y != b.y)};
    }
    case Op::kRotate: {  // as the block stores it: minus the sine, the cosine
      const double r = AngleToRadians(op.p, kAngleDegrees), s = -std::sin(r), c = std::cos(r);
      const PointD o = op.centre;
      return {{o.x + c * (a.x - o.x) - s * (a.y - o.y), o.y + s * (a.x - o.x) + c * (a.y - o.y)}, w.defined};
    }
    case Op::kDilate:
      return {{op.centre.x + op.p * (a.x - op.centre.x), op.centre.y + op.p * (a.y - op.centre.y)}, w.defined};
    case Op::kTranslate:
      return {{a.x + op.p, a.y + op.q}, w.defined};
  }
  return w;
}

/* The screen coordinate the engine's rule gives, or within a pixel where v lies within 1e-9 of a half. */
bool ScreenMatches(double v, int16_t got) {
  const int32_t expected = ScreenCoordinate(v);
  if (got == expected) return true;
  const double half = std::floor(v) + 0.5;
  return std::fabs(v - half) <= 1e-9 * std::max(1.0, std::fabs(v)) && std::abs(got - expected) <= 1;
}

TEST_F(IterationBuildTest, RandomIterationsMatchAnIndependentComputation) {
  std::mt19937 random(20240529);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  auto pick = [&](int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(random); };
  for (int trial = 0; trial < 60; ++trial) {
    const int32_t k = 1 + pick(3), m = 1 + pick(3);
    std::vector<SketchObject*> points;
    std::vector<Where> start;
    for (int32_t i = 0; i < k; ++i) {
      start.push_back({{std::round(uniform(100, 700)), std::round(uniform(100, 500))}, true});
      points.push_back(Point(start.back().at.x, start.back().at.y));
    }
    // Derived points, each from earlier ones.
    std::vector<Op> ops;
    const int32_t derived = 2 + pick(5);
    for (int32_t d = 0; d < derived; ++d) {
      const int32_t n = k + d;
      Op op{static_cast<Op::Kind>(pick(4)), pick(n), pick(n), 0, 0, {uniform(200, 600), uniform(200, 400)}};
      if (op.kind == Op::kMid && op.a == op.b) op.kind = Op::kTranslate;
      SketchObject* from = points[static_cast<size_t>(op.a)];
      SketchObject* made = nullptr;
      switch (op.kind) {
        case Op::kMid: made = Midpoint(from, points[static_cast<size_t>(op.b)]); break;
        case Op::kRotate:
          op.p = 1 + pick(358) + 0.25;
          made = Rotation(from, Point(op.centre.x, op.centre.y), op.p);
          break;
        case Op::kDilate:
          op.p = uniform(0.3, 0.95);
          made = Dilation(from, Point(op.centre.x, op.centre.y), op.p);
          break;
        case Op::kTranslate:
          op.p = std::round(uniform(-20, 20));
          op.q = std::round(uniform(-20, 20));
          made = Translation(from, op.p, op.q);
          break;
      }
      ASSERT_NE(made, nullptr);
      ops.push_back(op);
      points.push_back(made);
    }
    // Each map sends each pre-image to a derived point (or, now and then, to a pre-image).
    std::vector<int32_t> targets;
    std::vector<SketchObject*> mapping(points.begin(), points.begin() + k);
    for (int32_t j = 0; j < m; ++j) {
      for (int32_t i = 0; i < k; ++i) {
        const int32_t t = pick(5) == 0 ? pick(k) : k + pick(derived);
        targets.push_back(t);
        mapping.push_back(points[static_cast<size_t>(t)]);
      }
    }
    const int32_t limit = m == 1 ? 60 : m == 2 ? 10 : 6;
    const int32_t asked = pick(limit + 3);
    const std::vector<uint64_t> before = PositionBits(points);
    SketchObject* rule = IterateMapping(mapping, static_cast<uint16_t>(k), static_cast<uint16_t>(m), asked);
    ASSERT_NE(rule, nullptr) << trial;
    const IterationRuleData* d = RuleData(rule);
    EXPECT_EQ(d->depth, LargestIterationDepth(asked, m)) << trial;
    EXPECT_EQ(d->imageCount, IterationImageCount(d->depth, m)) << trial;

    // The independent computation: every point at a state of the pre-images.
    auto evaluate = [&](const std::vector<Where>& pre) {
      std::vector<Where> at(pre);
      for (const Op& op : ops) at.push_back(Apply(op, at));
      return at;
    };
    std::vector<std::vector<Where>> nodes;  // every point at each node, in preorder
    std::function<void(const std::vector<Where>&, int32_t)> descend = [&](const std::vector<Where>& pre,
                                                                           int32_t level) {
      const std::vector<Where> at = evaluate(pre);
      for (int32_t j = 0; j < m; ++j) {
        std::vector<Where> next;
        for (int32_t i = 0; i < k; ++i) next.push_back(at[static_cast<size_t>(targets[static_cast<size_t>(j * k + i)])]);
        nodes.push_back(evaluate(next));
        if (level + 1 < d->depth) descend(next, level + 1);
      }
    };
    if (d->depth > 0) descend(start, 0);
    ASSERT_EQ(static_cast<int64_t>(nodes.size()), IterationImageCount(d->depth, m)) << trial;

    for (int32_t p = k; p < static_cast<int32_t>(points.size()); ++p) {
      SketchObject* image = ImageOf(rule, points[static_cast<size_t>(p)]);
      ASSERT_NE(image, nullptr) << trial << " point " << p;
      const std::vector<PointImageElement> got = PointImages(image);
      ASSERT_EQ(got.size(), nodes.size()) << trial;
      for (size_t n = 0; n < nodes.size(); ++n) {
        const Where want = nodes[n][static_cast<size_t>(p)];
        ASSERT_EQ(got[n].defined != 0, want.defined) << "trial " << trial << " point " << p << " node " << n;
        if (!want.defined) continue;
        ASSERT_TRUE(ScreenMatches(want.at.x, got[n].x) && ScreenMatches(want.at.y, got[n].y))
            << "trial " << trial << " point " << p << " node " << n << ": " << want.at.x << ", " << want.at.y
            << " drawn at " << got[n].x << ", " << got[n].y;
      }
      if (m == 1 && !nodes.empty() && nodes.back()[static_cast<size_t>(p)].defined) {
        const PointD last = nodes.back()[static_cast<size_t>(p)].at;
        EXPECT_NEAR(ImageData(image)->finalX, last.x, 1e-9 * std::max(1.0, std::fabs(last.x))) << trial;
        EXPECT_NEAR(ImageData(image)->finalY, last.y, 1e-9 * std::max(1.0, std::fabs(last.y))) << trial;
      }
      // Final-only: exactly the deepest level, in the same order.
      SetIterationOption(rule, kIterationFinalOnly, 1);
      std::vector<int32_t> deepest;
      const int64_t shallower = IterationImageCount(d->depth - 1, m);
      if (m == 1 && d->depth > 0) {
        deepest.push_back(d->depth - 1);
      } else if (m > 1) {
        // In preorder the deepest images are those after which no deeper node follows.
        std::vector<int32_t> levels;
        std::function<void(int32_t)> walk = [&](int32_t level) {
          for (int32_t j = 0; j < m; ++j) {
            levels.push_back(level);
            if (level + 1 < d->depth) walk(level + 1);
          }
        };
        if (d->depth > 0) walk(0);
        for (size_t n = 0; n < levels.size(); ++n) {
          if (levels[n] == d->depth - 1) deepest.push_back(static_cast<int32_t>(n));
        }
        EXPECT_EQ(static_cast<int64_t>(deepest.size()), IterationImageCount(d->depth, m) - shallower);
      }
      EXPECT_EQ(WalkedImages(image), deepest) << trial;
      SetIterationOption(rule, kIterationFinalOnly, 0);
    }
    EXPECT_EQ(PositionBits(points), before) << trial;
    DeleteIteration(rule);
  }
  EXPECT_EQ(g_samplingDepth, 0);
}

}  // namespace
