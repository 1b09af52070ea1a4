// Split and merge on small figures: the menu state they offer, splitting a
// point into its groups and from its parents, merging two points (replacing
// what becomes identical, removing what is no longer distinct) and onto a
// path, each one undo step that gives every parent list and position back,
// also when memory runs out in the middle.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/commands/command_table.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/undo/undo.h"
#include "interact/editing/editing_support.h"
#include "interact/editing/split_merge.h"
#include "kinds/paths/path_table.h"
#include "tests/support/page_invariants.h"
#include "tests/support/sketch_harness.h"

namespace {

// The page's objects with their parents, by handle, for comparing before and after.
using Figure = std::map<uint32_t, std::vector<uint32_t>>;

// An object without parents still gets an entry, because indexing the map creates it. Two figures
// are therefore equal only when the same handles are on the page and each has the same parents in
// the same order. Positions are not part of it, so tests that care about them check them
// separately.
Figure FigureOf(Sketch* page) {
  Figure f;
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    std::vector<uint32_t>& parents = f[o->handle];
    for (uint32_t k = 0, n = ListCount(o->parents); k < n; ++k) parents.push_back(ListItemAt(o->parents, static_cast<uint16_t>(k)));
  }
  return f;
}

// The list order is kept, so a comparison also tells which slot a parent sits in: a segment from A
// to C differs from one from C to A.
std::vector<uint32_t> ParentsOf(SketchObject* o) {
  std::vector<uint32_t> out;
  for (uint32_t k = 0, n = ListCount(o->parents); k < n; ++k) out.push_back(ListItemAt(o->parents, static_cast<uint16_t>(k)));
  return out;
}

struct MenuState {
  bool offered;
  int32_t text, form, handler, parameter;
};

// The record is cleared first, so a refusal that fills in nothing still leaves the fields with
// defined values.
MenuState State() {
  MenuState m{};
  m.offered = SplitMergeMenuState(&m.text, &m.form, &m.handler, &m.parameter);
  return m;
}

class SplitMergeTest : public ::testing::Test {
 protected:
  // Whatever an earlier step left selected is dropped first, so the selection is exactly the
  // listed objects, picked in the listed order.
  void Select(std::initializer_list<SketchObject*> objects) {
    DeselectAll();
    for (SketchObject* o : objects) SelectObject(o);
  }
  // Adds one for each recorded dialog call whose first number is the code; the test for an empty
  // list comes first so that a call without numbers is not indexed.
  int32_t Alerts(int64_t code) {
    int32_t n = 0;
    for (const RecordedCall& c : s.ui().CallsNamed("ShowMessageDialog")) n += !c.numbers.empty() && c.numbers[0] == code;
    return n;
  }
  SketchHarness s;
};

TEST_F(SplitMergeTest, APointOnACircleSplitsFreeAndUndoPutsItBackOnItsParameter) {
  SketchObject* circle = s.Build(kCodeCircleByPoint, {s.Point(300, 300), s.Point(400, 300)});
  SketchObject* on = s.Build(kCodePointOnPath, {circle}, {0.6, 0.8});
  // The place on the circle is read from the page instead of being worked out from the cosine and
  // sine, and the later checks are made relative to it.
  const PointD at = SketchHarness::PositionOf(on);
  Select({on});
  MenuState m = State();
  EXPECT_TRUE(m.offered);
  EXPECT_EQ(m.text, 54);
  EXPECT_EQ(m.form, 5);
  EXPECT_EQ(m.handler, kHandlerSplit);
  EXPECT_EQ(m.parameter, 1);
  const int32_t depth = s.UndoDepth();
  // The argument is the parameter the menu state has just offered. The other tests keep to the
  // same pairing: 0 or 1 from the menu goes unchanged to the split or merge command.
  SplitCommand(1);
  EXPECT_EQ(on->constructionCode, kCodeIndependent);
  EXPECT_EQ(on->type, 4);
  EXPECT_EQ(ListCount(on->parents), 0u);
  // The freed point steps 10 aside in both coordinates, so it no longer lies where the circle held
  // it.
  EXPECT_EQ(SketchHarness::PositionOf(on).x, at.x + 10);
  EXPECT_EQ(SketchHarness::PositionOf(on).y, at.y + 10);
  EXPECT_EQ(s.UndoDepth(), depth + 1);
  EXPECT_EQ(CheckPageInvariants(s.page()), "");
  UndoCommand(0);
  EXPECT_EQ(on->constructionCode, kCodePointOnPath);
  EXPECT_EQ(ParentsOf(on), std::vector<uint32_t>{circle->handle});
  // Undo has to restore the stored parameter as well as the position, so the cosine and sine given
  // at the start are read back from the point itself.
  PathParameter p{};
  ASSERT_TRUE(ReadPointParameter(on, 4, &p));
  EXPECT_NEAR(p.circle.cosine, 0.6, 1e-12);
  EXPECT_NEAR(p.circle.sine, 0.8, 1e-12);
  EXPECT_NEAR(SketchHarness::PositionOf(on).x, at.x, 1e-9);
  EXPECT_NEAR(SketchHarness::PositionOf(on).y, at.y, 1e-9);
  EXPECT_EQ(CheckPageInvariants(s.page()), "");
  UndoCommand(1);  // redo
  EXPECT_EQ(on->constructionCode, kCodeIndependent);
}

TEST_F(SplitMergeTest, AFreePointOfTwoSegmentsSplitsIntoTwoFannedPointsAndComesBackAsOne) {
  SketchObject* x = s.Point(200, 200);
  SketchObject* ab = s.Build(kCodeSegment, {x, s.Point(100, 100)});
  SketchObject* cd = s.Build(kCodeSegment, {x, s.Point(300, 100)});
  Select({x});
  MenuState m = State();
  EXPECT_EQ(m.text, 55);
  EXPECT_EQ(m.parameter, 0);
  const Figure before = FigureOf(s.page());
  SplitCommand(0);
  // The figure starts with three points, the shared one and the two far ends; splitting into two
  // groups adds one more.
  ASSERT_EQ(s.CountOfKind(kKindPoint), 4);
  SketchObject* other = ObjectAt(cd->parents, 0);
  ASSERT_NE(other, x);
  // The first segment keeps the original point and the second gets the new one, so handles held
  // elsewhere for the original stay valid.
  EXPECT_EQ(ObjectAt(ab->parents, 0), x);
  PointD a = SketchHarness::PositionOf(x), b = SketchHarness::PositionOf(other);
  EXPECT_NEAR(std::hypot(a.x - 200, a.y - 200), 15, 1e-9);
  EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), 30, 1e-9) << "two points fanned 15 pixels out, on opposite sides";
  EXPECT_EQ(CheckPageInvariants(s.page()), "");
  UndoCommand(0);
  // Equality here means that the added point is gone and that the second segment names the
  // original handle again.
  EXPECT_EQ(FigureOf(s.page()), before);
  EXPECT_EQ(SketchHarness::PositionOf(x).x, 200);
  EXPECT_EQ(CheckPageInvariants(s.page()), "");
  UndoCommand(1);
  EXPECT_EQ(s.CountOfKind(kKindPoint), 4);
  EXPECT_EQ(CheckPageInvariants(s.page()), "");
}

TEST_F(SplitMergeTest, MergingTwoEndpointsReparentsAndUndoGivesTheParentsBack) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(200, 100);
  SketchObject* c = s.Point(100, 300);
  SketchObject* d = s.Point(200, 300);
  SketchObject* ab = s.Build(kCodeSegment, {a, b});
  s.Build(kCodeSegment, {c, d});
  // The object selected first is the one that survives: C stays where it is and B is merged into
  // it.
  Select({c, b});
  MenuState m = State();
  EXPECT_EQ(m.text, 57);
  EXPECT_EQ(m.handler, kHandlerMerge);
  EXPECT_EQ(m.parameter, 0);
  const Figure before = FigureOf(s.page());
  s.ui().QueueAnswerFor("PollUserInterrupt", 1);  // the slide is cut short
  MergeCommand(0);
  EXPECT_EQ(s.CountOfKind(kKindPoint), 3);
  // C takes over the slot B had, so the segment still starts at A and keeps its direction.
  EXPECT_EQ(ParentsOf(ab), (std::vector<uint32_t>{a->handle, c->handle}));
  EXPECT_FALSE(InOrder(b));
  EXPECT_EQ(s.Selection(), std::vector<SketchObject*>{c});
  EXPECT_EQ(CheckPageInvariants(s.page()), "");
  UndoCommand(0);
  EXPECT_EQ(s.CountOfKind(kKindPoint), 4);
  EXPECT_EQ(FigureOf(s.page()), before);
  // The figure comparison holds parents only, so the position B had before it slid towards C needs
  // its own check.
  EXPECT_EQ(SketchHarness::PositionOf(b).x, 200) << "back where it started";
  EXPECT_EQ(CheckPageInvariants(s.page()), "");
}

TEST_F(SplitMergeTest, MergingAPointOntoTheOtherEndOfItsSegmentRemovesTheSegment) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(200, 100);
  SketchObject* ab = s.Build(kCodeSegment, {a, b});
  SketchObject* middle = s.Build(kCodeMidpoint, {ab});
  // This segment hangs on the midpoint, which will disappear with its own segment. It shows what
  // happens to a dependent of a removed point: it must not go too, but be given another parent.
  SketchObject* far = s.Build(kCodeSegment, {middle, s.Point(150, 300)});
  Select({a, b});
  const Figure before = FigureOf(s.page());
  MergeCommand(0);
  EXPECT_FALSE(InOrder(b));
  EXPECT_FALSE(InOrder(ab)) << "its parents are no longer distinct";
  EXPECT_FALSE(InOrder(middle)) << "its point stays on the segment's first parent";
  // With both ends on A, the midpoint would lie on A as well, so A takes its place as the first
  // parent of the remaining segment.
  EXPECT_EQ(ObjectAt(far->parents, 0), a);
  EXPECT_EQ(CheckPageInvariants(s.page()), "");
  UndoCommand(0);
  EXPECT_EQ(FigureOf(s.page()), before);
  EXPECT_EQ(CheckPageInvariants(s.page()), "");
  UndoCommand(1);
  EXPECT_FALSE(InOrder(ab));
  EXPECT_EQ(CheckPageInvariants(s.page()), "");
}

TEST_F(SplitMergeTest, WhatBecomesIdenticalIsMergedWithItsTwin) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(200, 100);
  SketchObject* c = s.Point(100, 300);
  SketchObject* cb = s.Build(kCodeSegment, {c, b});
  SketchObject* ab = s.Build(kCodeSegment, {a, b});
  SketchObject* m1 = s.Build(kCodeMidpoint, {ab});
  SketchObject* m2 = s.Build(kCodeMidpoint, {cb});
  // A is merged into C, which turns the segment from A to B into one from C to B, the same
  // construction with the same parents as the existing one. Once those two are one, both midpoints
  // have the same parent and become twins in turn.
  Select({c, a});
  const Figure before = FigureOf(s.page());
  MergeCommand(0);
  EXPECT_FALSE(InOrder(ab)) << "it would be the segment from C to B again";
  EXPECT_FALSE(InOrder(m1)) << "and its midpoint the other's";
  EXPECT_TRUE(InOrder(cb));
  EXPECT_TRUE(InOrder(m2));
  // Five points existed: A, B, C and two midpoints. A and the midpoint of the removed segment go,
  // which leaves three.
  EXPECT_EQ(s.CountOfKind(kKindPoint), 3);
  EXPECT_EQ(CheckPageInvariants(s.page()), "");
  UndoCommand(0);
  EXPECT_EQ(FigureOf(s.page()), before);
  EXPECT_EQ(CheckPageInvariants(s.page()), "");
}

TEST_F(SplitMergeTest, AFreePointMergesOntoASegmentAtItsNearestPlace) {
  SketchObject* segment = s.Build(kCodeSegment, {s.Point(0, 100), s.Point(200, 100)});
  SketchObject* p = s.Point(50, 130);
  s.Build(kCodeSegment, {p, s.Point(50, 400)});
  Select({segment, p});
  MenuState m = State();
  EXPECT_EQ(m.text, 56);
  EXPECT_EQ(m.parameter, 1);
  MergeCommand(1);
  EXPECT_EQ(p->constructionCode, kCodePointOnPath);
  EXPECT_EQ(ParentsOf(p), std::vector<uint32_t>{segment->handle});
  // The segment is horizontal at y 100 and runs from x 0 to 200, so the nearest place to (50, 130)
  // is straight across at (50, 100), a quarter of the way along.
  EXPECT_NEAR(SketchHarness::PositionOf(p).x, 50, 1e-9);
  EXPECT_NEAR(SketchHarness::PositionOf(p).y, 100, 1e-9);
  EXPECT_EQ(CheckPageInvariants(s.page()), "");
  UndoCommand(0);
  EXPECT_EQ(p->constructionCode, kCodeIndependent);
  EXPECT_EQ(SketchHarness::PositionOf(p).y, 130);
  EXPECT_EQ(CheckPageInvariants(s.page()), "");
}

TEST_F(SplitMergeTest, APointIsSplitFromItsParentsOnlyWhenTheSelectionIsExactlyThem) {
  SketchObject* centre = s.Point(300, 300);
  SketchObject* circle = s.Build(kCodeCircleByPoint, {centre, s.Point(400, 300)});
  SketchObject* on = s.Build(kCodePointOnPath, {circle}, {0.6, 0.8});
  SketchObject* free1 = s.Point(10, 10);
  SketchObject* free2 = s.Point(20, 10);
  struct Row {
    // The lists are built in place with the array, which keeps their elements alive as long as the
    // array itself. A row copied out of it would carry a list that still points into the original.
    std::initializer_list<SketchObject*> selection;
    bool offered;
  };
  const Row rows[] = {
      {{on, circle}, true},
      {{circle, on}, true},
      {{on, circle, free1}, false},          // one more than the point and its parent
      {{free1, on, circle, free2}, false},   // two more
      {{on, centre}, false},                 // not its parent
  };
  for (const Row& row : rows) {
    DeselectAll();
    for (SketchObject* o : row.selection) SelectObject(o);
    MenuState m = State();
    EXPECT_EQ(m.offered, row.offered) << row.selection.size() << " selected";
    if (row.offered) {
      // The form is 6 here and 5 when the point is selected alone, while handler and parameter are
      // the same: both selections lead to the same split.
      EXPECT_EQ(m.form, 6);
      EXPECT_EQ(m.handler, kHandlerSplit);
      EXPECT_EQ(m.parameter, 1);
    }
  }
}

TEST_F(SplitMergeTest, NothingIsOfferedOrDoneWhereItCannotBe) {
  SketchObject* p = s.Point(100, 100);
  SketchObject* segment = s.Build(kCodeSegment, {p, s.Point(200, 100)});
  // Putting the point on this segment would make each depend on the other, so the pair has to be
  // refused.
  Select({p, segment});
  EXPECT_FALSE(State().offered) << "the segment depends on the point";
  Select({p});
  EXPECT_FALSE(State().offered) << "one dependent";
  s.ui().ClearCalls();
  // The command is called although the menu does not offer it: it must check the selection itself
  // and answer with one alert. Calls recorded earlier were cleared so that the count belongs to
  // this command.
  SplitCommand(0);
  EXPECT_EQ(Alerts(kResultCannotSplit), 1);
}

TEST_F(SplitMergeTest, AMergeShortOfMemoryLeavesTheFigureAsItWas) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(200, 100);
  SketchObject* c = s.Point(100, 300);
  SketchObject* cb = s.Build(kCodeSegment, {c, b});
  SketchObject* ab = s.Build(kCodeSegment, {a, b});
  s.Build(kCodeMidpoint, {ab});
  s.Build(kCodeMidpoint, {cb});
  // Enough dependents that the walk's arrays leave their inline room.
  for (int32_t i = 0; i < 20; ++i) s.Build(kCodeMidpoint, {s.Build(kCodeSegment, {a, s.Point(50 + 10 * i, 50)})});
  const Figure before = FigureOf(s.page());
  bool succeeded = false;
  int32_t refused = 0;
  // Each round lets n allocations succeed before memory runs out, so the failure moves one
  // allocation further into the merge until the whole merge fits. The limit of 200 ends the loop
  // should it never succeed.
  for (int64_t n = 0; n < 200 && !succeeded; ++n) {
    // The selection is set before the faults begin, so a refusal comes from the merge and not from
    // selecting.
    Select({c, a});
    const int32_t depth = s.UndoDepth();
    AllocFaultPlan plan;
    plan.succeedFirst = n;
    {
      // The inner block ends the faults before the checks and the undo below, which need working
      // memory.
      ScopedAllocFaults faults(plan);
      MergeCommand(0);
    }
    EXPECT_EQ(CheckPageInvariants(s.page()), "") << n;
    EXPECT_EQ(MarkCount(21), 0) << "the walk's flagged set is emptied, done or not: " << n;
    // An unchanged undo depth is the sign of a refused merge. The figure must then be untouched,
    // which also makes it a proper starting point for the next round.
    if (s.UndoDepth() == depth) {
      EXPECT_EQ(FigureOf(s.page()), before) << n;
      ++refused;
      continue;
    }
    succeeded = true;
    UndoCommand(0);
    EXPECT_EQ(FigureOf(s.page()), before) << n;
  }
  EXPECT_TRUE(succeeded);
  EXPECT_GE(refused, 2) << "memory ran out at more than one point of the merge";
}

}  // namespace
