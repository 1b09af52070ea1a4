// A randomized model test: random constructions (free points, segments,
// midpoints, intersections, reflections and rotations), drags, hiding and
// showing, selection, marks, transactions and deletions; after every step
// the page's invariants hold and every defined midpoint lies in the middle
// of its segment.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/construct_transaction.h"
#include "core/construction_codes.h"
#include "core/dependency_walks.h"
#include "core/marks.h"
#include "core/object_create.h"
#include "core/object_delete.h"
#include "core/object_kinds.h"
#include "core/object_visibility.h"
#include "core/selection.h"
#include "kinds/line_record.h"
#include "tests/support/page_fixture.h"

namespace {

// The random generator is seeded from the test parameter, so a failing seed repeats the same
// steps. The page itself is the only record of what was built; each step chooses from what it
// finds there.
class PageModelTest : public PageFixture, public ::testing::WithParamInterface<uint32_t> {
 protected:
  // Returns a snapshot in page order. Its pointers are good only until something is deleted, so a
  // new list is needed for each step.
  std::vector<SketchObject*> Objects(bool (*keep)(const SketchObject*)) {
    std::vector<SketchObject*> out;
    for (SketchObject* o = page()->firstObject; o; o = o->orderNext) {
      if (keep(o)) out.push_back(o);
    }
    return out;
  }
  // The container must not be empty: `size() - 1` would wrap round to a huge index.
  template <class V>
  typename V::value_type Pick(const V& v) {
    return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng_)];
  }
  double Coordinate() { return std::uniform_real_distribution<double>(-300, 300)(rng_); }
  int Roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  /* Deletes the object and everything that depends on it, dependents first. */
  void DeleteWithDependents(SketchObject* o) {
    // The object and its dependents are chained through `scratchLink` and the chain is then
    // reversed, so that each object goes before the ones it was built from.
    SketchObject* chain = o;
    CollectDependents(&chain, true);
    ReverseScratchList(&chain);
    while (chain) {
      // Read before the deletion, because the link is part of the object that is about to go.
      SketchObject* next = chain->scratchLink;
      if (IsSelected(chain)) DeselectObject(chain);
      ASSERT_TRUE(DeleteObject(chain, true, true));
      chain = next;
    }
  }

  /*
  ** Every object whose construction needs defined parents is undefined when
  ** one is not, and every defined midpoint is the middle of its segment.
  */
  void CheckGeometry() {
    for (SketchObject* o = page()->firstObject; o; o = o->orderNext) {
      const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
      // The rule is checked in one direction only: an undefined parent must make the object
      // undefined, but an object may be undefined although all its parents are defined.
      if (row && (row->flags & kCcAllParentsDefined)) {
        for (uint32_t item : ListSpan(o->parents)) {
          if (!ObjectFromHandle(item)->defined) {
            EXPECT_FALSE(o->defined) << "object " << o->handle;
          }
        }
      }
      if (o->constructionCode != kCodeMidpoint || !o->defined) continue;
      const LineRecord* l = LineData(FirstParent(o));
      ASSERT_NE(l, nullptr);
      EXPECT_NEAR(PositionOf(o).x, (l->x1 + l->x2) / 2, 1e-9);
      EXPECT_NEAR(PositionOf(o).y, (l->y1 + l->y2) / 2, 1e-9);
    }
  }

  void Step();

  std::mt19937 rng_{GetParam()};
  bool undefinedSeen_ = false;
};

bool IsPoint(const SketchObject* o) { return o->kind == kKindPoint; }
bool IsFreePoint(const SketchObject* o) { return o->kind == kKindPoint && o->constructionCode == kCodeIndependent; }
bool IsSegment(const SketchObject* o) { return o->kind == kKindStraight && o->parents != 0; }
bool Any(const SketchObject*) { return true; }

// A transaction's plan: two segments from three points.
struct Triangle {
  SketchObject* p[3];
};
// The modulo closes the ring: index 2 joins the third point to the first.
SketchObject* TriangleSide(int32_t i, void* data, int32_t* status) {
  auto* t = static_cast<Triangle*>(data);
  return CreateObjectByCode(kCodeSegment, nullptr, MakeList({t->p[i], t->p[(i + 1) % 3]}), 0, true, false, status);
}

// Does one random action. The three lists are taken once at the top, which is enough because no
// case uses them again after deleting something.
void PageModelTest::Step() {
  auto points = Objects(IsPoint);
  auto segments = Objects(IsSegment);
  auto all = Objects(Any);
  int32_t status = 0;
  // With fewer than three points a free point is always added. The other cases may therefore pick
  // from `points` and `all` without checking for empty lists, and three different points exist for
  // the triangle.
  switch (points.size() < 3 ? 0 : Roll(12)) {
    case 0:
    case 1:
      FreePoint(Coordinate(), Coordinate(), Roll(2) == 0);
      break;
    case 2: {
      SketchObject* a = Pick(points);
      SketchObject* b = Pick(points);
      // Two picks may give the same object. The step then does nothing, which is simpler than
      // drawing again.
      if (a != b) Construct(kCodeSegment, {a, b}, {}, Roll(2) == 0, &status);
      break;
    }
    case 3:
      if (!segments.empty()) Construct(kCodeMidpoint, {Pick(segments)}, {}, Roll(2) == 0);
      break;
    case 4:
      if (segments.size() >= 2) {
        SketchObject* a = Pick(segments);
        SketchObject* b = Pick(segments);
        if (a != b) Construct(kCodeIntersectStraights, {a, b});
      }
      break;
    case 5:
      if (!segments.empty()) Construct(kCodeReflect, {Pick(points), Pick(segments)});
      break;
    case 6: {
      SketchObject* p = Pick(points);
      SketchObject* c = Pick(points);
      // Gives 90, 180 or 270 degrees, never a full turn that would put the image on top of the
      // point.
      if (p != c) Construct(kCodeRotateFixed, {p, c}, RotationBlock(90.0 * (1 + Roll(3))));
      break;
    }
    case 7: {
      auto free = Objects(IsFreePoint);
      if (!free.empty()) MoveFreePoint(Pick(free), Coordinate(), Coordinate());
      break;
    }
    case 8: {
      static const int32_t kStates[] = {kShown, kHiddenByUser, kHiddenBySystem};
      SketchObject* o = Pick(all);
      if (Roll(2)) {
        SetObjectHidden(o, kStates[Roll(3)], Roll(2) == 0);
      } else {
        ChangeObjectHidden(o, kStates[Roll(3)], Roll(2) == 0);
      }
      break;
    }
    case 9:
      if (Roll(3) == 0) {
        DeselectAll();
      } else {
        SketchObject* o = Pick(all);
        if (IsSelected(o)) {
          DeselectObject(o);
        } else {
          SelectObject(o);
        }
      }
      break;
    case 10:
      if (Roll(2)) {
        MarkObject(Roll(27), Pick(all), 0);
      } else {
        ClearMarks(Roll(27));
      }
      break;
    case 11:
      if (Roll(3) == 0) {
        Triangle t{{Pick(points), Pick(points), Pick(points)}};
        // Three independent picks can repeat, so each pair is compared before the transaction
        // starts.
        if (t.p[0] != t.p[1] && t.p[1] != t.p[2] && t.p[2] != t.p[0]) {
          ConstructTransaction(Roll(2) == 0, Roll(2) == 0, 3, TriangleSide, nullptr, &t, -1);
        }
      } else {
        DeleteWithDependents(Pick(all));
      }
      break;
  }
}

// The page's structure is checked before its geometry, because CheckGeometry follows parent
// handles and line data that a broken page might not have.
TEST_P(PageModelTest, InvariantsHoldAfterEveryStep) {
  for (int step = 0; step < 400; ++step) {
    Step();
    std::string broken = CheckPageInvariants(page());
    ASSERT_EQ(broken, "") << "after step " << step;
    CheckGeometry();
    // A failed assertion inside CheckGeometry leaves only that function. Without this test the
    // loop would go on and repeat the same failure for hundreds of steps.
    if (HasFatalFailure() || HasNonfatalFailure()) return;
    undefinedSeen_ = undefinedSeen_ || Objects([](const SketchObject* o) { return !o->defined; }).size() > 0;
  }
  // A seed whose page never had an undefined object would leave the first rule of CheckGeometry
  // untested, so that counts as a failure too.
  EXPECT_TRUE(undefinedSeen_);  // the run went through undefined objects too
  // Everything goes, dependents first, and the page is empty and whole.
  while (page()->lastObject) DeleteWithDependents(page()->lastObject);
  // Counters and rings are kept apart from the object list, so an empty list alone doesn't show
  // that they were brought down with it.
  EXPECT_EQ(page()->hiddenCount, 0);
  for (SketchObject* ring : page()->categoryRings) EXPECT_EQ(ring, nullptr);
  ExpectConsistent();
}

// Fixed seeds keep the runs repeatable.
INSTANTIATE_TEST_SUITE_P(Seeds, PageModelTest, ::testing::Values(1u, 2u, 3u, 5u, 8u, 13u));

}  // namespace
