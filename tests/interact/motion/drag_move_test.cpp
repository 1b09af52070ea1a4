// Drags through the motion manager: planned objects move frame by frame
// from their start states, their dependents follow, the whole drag is one
// undo step and the release point is never lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/base/screen_rects.h"
#include "core/model/marks.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/recompute.h"
#include "core/model/object_delete.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/undo/undo.h"
#include "interact/editing/split_merge.h"
#include "interact/motion/drag_move.h"
#include "interact/motion/drag_plan.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_controller.h"
#include "interact/toolbox/toolbox.h"
#include "kinds/data/circle_kind_data.h"
#include "kinds/data/straight_kind_data.h"
#include "tests/interact/positions.h"
#include "tests/support/page_fixture.h"
#include "tests/support/sketch_harness.h"

namespace {

class DragMoveTest : public ::testing::Test {
 protected:
  bool Begin(std::initializer_list<SketchObject*> dragged, PointerPoint at, int32_t mode = kDragTranslate) {
    return s.BeginDrag(dragged, at, mode);
  }
  static void Frame() { RunMotionFrame(); }
  static PointD At(const SketchObject* p) { return SketchHarness::PositionOf(p); }

  NoObjectLeft noObjectLeft_;
  SketchHarness s;
};


TEST_F(DragMoveTest, ASegmentMovesByTheVectorAndItsDependentsFollow) {
  SketchObject* a = s.Point(10, 10);
  SketchObject* b = s.Point(50, 10);
  SketchObject* segment = s.Build(kCodeSegment, {a, b});
  SketchObject* middle = s.Build(kCodeMidpoint, {segment});
  SketchObject* still = s.Point(300, 300);
  int32_t stillChanges = still->changeCounter;
  ASSERT_TRUE(Begin({segment}, {30, 10}));
  StoreDragTarget({60, 30});
  Frame();
  EXPECT_AT(a, 40, 30);
  EXPECT_AT(b, 80, 30);
  EXPECT_AT(middle, 60, 30);
  EXPECT_EQ(KindData<StraightKindData>(segment)->line.x1, 40);
  EXPECT_EQ(still->changeCounter, stillChanges);  // not moving: never recomputed
  EndDragMove();
  EXPECT_FALSE(DragInProgress());
}

TEST_F(DragMoveTest, EveryFrameStartsFromTheStartStates) {
  SketchObject* p = s.Point(100.25, 100.5);
  ASSERT_TRUE(Begin({p}, {100, 100}));
  for (PointerPoint t : {PointerPoint{250, 90}, PointerPoint{-40, 300}, PointerPoint{100, 100}}) {
    StoreDragTarget(t);
    Frame();
  }
  EXPECT_AT(p, 100.25, 100.5);
  EndDragMove();
}

TEST_F(DragMoveTest, TheReleasePointIsAppliedWhenNoFrameRanSinceTheLastMove) {
  SketchObject* a = s.Point(10, 10);
  SketchObject* b = s.Point(50, 10);
  SketchObject* segment = s.Build(kCodeSegment, {a, b});
  SketchObject* middle = s.Build(kCodeMidpoint, {segment});
  ASSERT_TRUE(Begin({a}, {10, 10}));
  StoreDragTarget({20, 10});
  Frame();
  StoreDragTarget({30, 50});  // released before the next frame
  EndDragMove();
  EXPECT_AT(a, 30, 50);
  EXPECT_AT(middle, 40, 30);
}

// While the pointer rests, the tick's frames find no new target: they move
// and recompute nothing, and the objects stay where the last target put
// them; a new target, or a scroll of the view, moves them again.
TEST_F(DragMoveTest, FramesWithoutANewTargetRecomputeNothing) {
  SketchObject* a = s.Point(10, 10);
  SketchObject* b = s.Point(50, 10);
  SketchObject* segment = s.Build(kCodeSegment, {a, b});
  SketchObject* middle = s.Build(kCodeMidpoint, {segment});
  ASSERT_TRUE(Begin({a}, {10, 10}));
  StoreDragTarget({20, 30});
  Frame();
  EXPECT_AT(middle, 35, 20);
  const int32_t changes = middle->changeCounter;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(RunMotionFrame()) << "a drag counts as moving";
  EXPECT_EQ(middle->changeCounter, changes);
  EXPECT_AT(a, 20, 30);
  EXPECT_AT(middle, 35, 20);

  s.page()->window.right = static_cast<int16_t>(s.page()->window.right + 40);  // the view scrolled
  Frame();
  EXPECT_GT(middle->changeCounter, changes);
  const int32_t scrolled = middle->changeCounter;
  Frame();
  EXPECT_EQ(middle->changeCounter, scrolled);

  StoreDragTarget({30, 50});
  Frame();
  EXPECT_GT(middle->changeCounter, scrolled);
  EXPECT_AT(middle, 40, 30);
  EndDragMove();
}

// Each idle pass delivers the pointer where it is, so one position is
// stored many times between frames: storing the target the last frame
// applied is nothing new, and only a position that differs moves again
// (also when it comes back to an earlier one).
TEST_F(DragMoveTest, TheSameTargetStoredAgainRecomputesNothing) {
  SketchObject* a = s.Point(10, 10);
  SketchObject* b = s.Point(50, 10);
  SketchObject* segment = s.Build(kCodeSegment, {a, b});
  SketchObject* middle = s.Build(kCodeMidpoint, {segment});
  ASSERT_TRUE(Begin({a}, {10, 10}));
  StoreDragTarget({10, 10});  // where the button went down
  Frame();
  int32_t changes = middle->changeCounter;
  EXPECT_AT(a, 10, 10);
  struct Step {
    PointerPoint at;
    bool moves;
    double x, y;
  };
  const Step steps[] = {{{20, 30}, true, 20, 30}, {{20, 30}, false, 20, 30}, {{21, 30}, true, 21, 30},
                        {{20, 30}, true, 20, 30}, {{20, 30}, false, 20, 30}};
  for (const Step& step : steps) {
    StoreDragTarget(step.at);
    StoreDragTarget(step.at);  // a second pass before the frame
    Frame();
    EXPECT_EQ(middle->changeCounter != changes, step.moves) << step.at.x << "," << step.at.y;
    changes = middle->changeCounter;
    EXPECT_AT(a, step.x, step.y);
  }
  StoreDragTarget({40, 10});
  StoreDragTarget({20, 30});  // back to the applied target before a frame ran
  Frame();
  EXPECT_AT(a, 20, 30);
  StoreDragTarget({60, 70});
  StoreDragTarget({60, 70});
  EndDragMove();  // released at the stored target before its frame
  EXPECT_AT(a, 60, 70);
  EXPECT_AT(middle, 55, 40);
}

TEST_F(DragMoveTest, APointOnACircleStaysOnIt) {
  SketchObject* centre = s.Point(100, 100);
  SketchObject* through = s.Point(150, 100);
  SketchObject* circle = s.Build(kCodeCircleByPoint, {centre, through});
  SketchObject* on = s.Build(kCodePointOnPath, {circle}, {0.6, 0.8});
  PointD start = At(on);
  ASSERT_TRUE(Begin({on}, {static_cast<int16_t>(start.x), static_cast<int16_t>(start.y)}));
  StoreDragTarget({400, 100});
  Frame();
  PointD p = At(on);
  EXPECT_NEAR(std::hypot(p.x - 100, p.y - 100), 50, 1e-9);
  EXPECT_NEAR(p.x, 150, 1e-9);
  EXPECT_AT(through, 150, 100);
  EXPECT_EQ(KindData<CircleKindData>(circle)->radius, 50);
  EndDragMove();
}

TEST_F(DragMoveTest, RotateAndDilateDragsTurnAndScaleAboutTheMarkedCentre) {
  SketchObject* centre = s.Point(100, 100);
  ASSERT_EQ(MarkObject(kSlotCentre, centre, 0), 1);
  SketchObject* p = s.Point(200, 100);
  SketchObject* q = s.Point(150, 100);
  SelectTool(kToolRotateArrow);
  ASSERT_TRUE(Begin({p, q}, {200, 100}, ArrowMoveKind()));
  StoreDragTarget({100, 200});
  Frame();
  PointD at = At(p);
  EXPECT_NEAR(at.x, 100, 1e-9);
  EXPECT_NEAR(at.y, 200, 1e-9);
  at = At(q);
  EXPECT_NEAR(at.x, 100, 1e-9);
  EXPECT_NEAR(at.y, 150, 1e-9);
  EndDragMove();

  SelectTool(kToolDilateArrow);
  ASSERT_TRUE(Begin({q}, {100, 150}, ArrowMoveKind()));
  StoreDragTarget({100, 250});  // three times as far from the centre
  Frame();
  at = At(q);
  EXPECT_NEAR(at.x, 100, 1e-9);
  EXPECT_NEAR(at.y, 250, 1e-9);
  EXPECT_AT(centre, 100, 100);
  EndDragMove();
}

TEST_F(DragMoveTest, AWholeDragIsOneUndoStepThatRestoresEveryPositionExactly) {
  SketchObject* a = s.Point(10.125, 10.5);
  SketchObject* b = s.Point(50.75, 12.25);
  SketchObject* segment = s.Build(kCodeSegment, {a, b});
  SketchObject* middle = s.Build(kCodeMidpoint, {segment});
  SelectObject(segment);
  PointD before[3] = {At(a), At(b), At(middle)};
  int32_t depth = s.UndoDepth();
  ASSERT_TRUE(Begin({segment}, {30, 11}));
  for (int16_t i = 1; i <= 5; ++i) {
    StoreDragTarget({static_cast<int16_t>(30 + 7 * i), static_cast<int16_t>(11 + 3 * i)});
    Frame();
  }
  EndDragMove();
  PointD after[3] = {At(a), At(b), At(middle)};
  EXPECT_EQ(s.UndoDepth(), depth + 1);
  EXPECT_EQ(PageLastDone(s.page())->storedCode, kUndoActionTranslate);

  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  SketchObject* objects[3] = {a, b, middle};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(At(objects[i]).x, before[i].x);
    EXPECT_EQ(At(objects[i]).y, before[i].y);
  }
  EXPECT_TRUE(IsSelected(segment));
  ASSERT_EQ(ReplayUndoRecord(0), kResultOk);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(At(objects[i]).x, after[i].x);
    EXPECT_EQ(At(objects[i]).y, after[i].y);
  }
}

TEST_F(DragMoveTest, AFailedBeginFreesThePlanAndRecordsNothing) {
  SketchObject* p = s.Point(200, 100);
  int32_t depth = s.UndoDepth();
  int64_t live = EngineLiveBlocks();
  {
    // No centre is marked and none can be made: the rotation is refused.
    SelectTool(kToolRotateArrow);
    p->scratchLink = nullptr;
    DragPlanEntry* plan = nullptr;
    MovedObject* moved = nullptr;
    ASSERT_TRUE(PlanDrag(p, kDragRotate, &plan, &moved));
    EngineFree(moved);
    UndoSpec spec{kUndoActionRotate, kUndoNoType, 0, nullptr};
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_FALSE(BeginDragMove({200, 100}, plan, &spec, nullptr));
  }
  EXPECT_EQ(EngineLiveBlocks(), live);
  SelectTool(kToolTranslateArrow);
  for (int64_t n = 0; n < 2; ++n) {
    p->scratchLink = nullptr;
    DragPlanEntry* plan = nullptr;
    MovedObject* moved = nullptr;
    ASSERT_TRUE(PlanDrag(p, kDragTranslate, &plan, &moved));
    EngineFree(moved);
    UndoSpec spec{kUndoActionTranslate, kUndoNoType, 0, nullptr};
    ScopedAllocFaults faults({.succeedFirst = n});  // the start states or the undo step cannot be made
    EXPECT_FALSE(BeginDragMove({200, 100}, plan, &spec, nullptr));
    EXPECT_FALSE(DragInProgress());
  }
  EXPECT_EQ(EngineLiveBlocks(), live);
  EXPECT_EQ(s.UndoDepth(), depth);
}

TEST_F(DragMoveTest, DeletingAnObjectOfThePageEndsTheDrag) {
  SketchObject* p = s.Point(10, 10);
  SketchObject* other = s.Point(90, 90);
  ASSERT_TRUE(Begin({p}, {10, 10}));
  StoreDragTarget({30, 30});
  Frame();
  EXPECT_TRUE(DeleteObject(other, true, true));
  EXPECT_FALSE(DragInProgress());
  Frame();
  EndDragMove();
  EXPECT_AT(p, 30, 30);
}

// What a frame leaves in one object: its defined flag, its screen rectangles
// and the bytes of its kind data (geometry and screen geometry alike).
struct ObjectState {
  int32_t defined;
  Rect16 bounds, definingBounds;
  std::string kindData;
  bool operator==(const ObjectState& o) const {
    return defined == o.defined && std::memcmp(&bounds, &o.bounds, sizeof bounds) == 0 &&
           std::memcmp(&definingBounds, &o.definingBounds, sizeof definingBounds) == 0 && kindData == o.kindData;
  }
};
std::vector<ObjectState> PageState(const Sketch* page) {
  std::vector<ObjectState> states;
  for (const SketchObject* o = page->firstObject; o; o = o->orderNext) {
    const ObjectKind* k = GetObjectKind(o->kind);
    size_t bytes = k && k->recordSize > static_cast<int32_t>(kKindDataOffset) ? k->recordSize - kKindDataOffset : 0;
    states.push_back({o->defined, o->bounds, o->definingBounds,
                      std::string(reinterpret_cast<const char*>(o) + kKindDataOffset, bytes)});
  }
  return states;
}

// Every frame of a drag leaves each object, shown or hidden, as recomputing
// the whole page in construction order would: the moving set misses no
// object and recomputes them in an order that leaves nothing stale, screen
// geometry included. A hidden segment shown after the drag has the bounds of
// its ends where they are, and is hit where it now lies.
TEST_F(DragMoveTest, FramesLeaveEveryObjectAsAFullRecomputeWould) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 140);
  SketchObject* segment = s.Build(kCodeSegment, {a, b});
  SketchObject* middle = s.Build(kCodeMidpoint, {segment});
  SketchObject* circle = s.Build(kCodeCircleByPoint, {b, middle});
  SketchObject* line = s.Build(kCodeLine, {a, middle});
  SketchObject* ray = s.Build(kCodeRay, {middle, b});
  s.Build(kCodeIntersectStraightCircle1, {line, circle});
  s.Build(kCodePerpendicular, {middle, ray});
  SketchObject* hidden = s.Build(kCodeSegment, {middle, s.Point(20, 500)});
  SetObjectHidden(hidden, kHiddenByUser, false);
  SetObjectHidden(s.Build(kCodeMidpoint, {hidden}), kHiddenByUser, false);
  ASSERT_TRUE(Begin({a}, {100, 100}));
  for (PointerPoint t : {PointerPoint{140, 90}, PointerPoint{300, 140}, PointerPoint{-30000, 200},
                         PointerPoint{420, 610}, PointerPoint{101, 100}}) {
    StoreDragTarget(t);
    Frame();
    std::vector<ObjectState> framed = PageState(s.page());
    for (SketchObject* o = s.page()->firstObject; o; o = o->orderNext) RecomputeObject(o, nullptr, false);
    std::vector<ObjectState> full = PageState(s.page());
    ASSERT_EQ(framed.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) EXPECT_TRUE(framed[i] == full[i]) << "object " << i << " at " << t.x;
  }
  EndDragMove();
  ASSERT_EQ(SetObjectHidden(hidden, kShown, false), kResultOk);
  const LineRecord& l = KindData<StraightKindData>(hidden)->line;
  const Point16 p = ScreenPoint({l.x1, l.y1}), q = ScreenPoint({l.x2, l.y2});
  EXPECT_AT(middle, l.x1, l.y1);
  EXPECT_EQ(hidden->bounds.left, std::min(p.x, q.x) - 2);
  EXPECT_EQ(hidden->bounds.top, std::min(p.y, q.y) - 2);
  EXPECT_EQ(hidden->bounds.right, std::max(p.x, q.x) + 2);
  EXPECT_EQ(hidden->bounds.bottom, std::max(p.y, q.y) + 2);
  EXPECT_EQ(GetObjectKind(hidden->kind)->hitTest(hidden, {(l.x1 + l.x2) / 2, (l.y1 + l.y2) / 2}), 1);
}

// The frame walks an array copied from the moving list when it is marked.
// Objects made, hidden and shown between the frames of a drag, and a mark
// that finds no memory for the array, leave every frame as a full recompute
// of the page would; whenever there is an array it holds the list's objects
// in the list's order, and the drag's end frees it.
TEST_F(DragMoveTest, TheMovingArrayFollowsThePageChangedBetweenFrames) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 140);
  SketchObject* segment = s.Build(kCodeSegment, {a, b});
  SketchObject* middle = s.Build(kCodeMidpoint, {segment});
  SketchObject* hidden = s.Build(kCodeSegment, {middle, s.Point(20, 500)});
  SetObjectHidden(hidden, kHiddenByUser, false);
  ASSERT_TRUE(Begin({a}, {100, 100}));
  const SketchMotionRecord& m = s.page()->motion;
  auto listed = [&m] {
    std::vector<SketchObject*> list;
    for (SketchObject* o = m.movingList; o && !IsNotLinked(o); o = o->movingLink) list.push_back(o);
    return list;
  };
  SketchObject* added = nullptr;
  const std::vector<std::function<void()>> changes = {
      [] {},
      [&] { added = s.Build(kCodeMidpoint, {s.Build(kCodeSegment, {a, middle})}); },
      [&] { SetObjectHidden(middle, kHiddenByUser, false); },
      [&] { SetObjectHidden(hidden, kShown, false); },
      [&] {
        s.Build(kCodeCircleByPoint, {added, b});
        ScopedAllocFaults noArray({.failAbove = sizeof(SketchObject*) * 4});
        Frame();  // marked again without an array: the list is walked
        EXPECT_EQ(m.movingArray, nullptr);
      },
      [&] { s.Build(kCodeSegment, {added, s.Point(-40, 7)}); },
  };
  int16_t x = 100;
  for (const auto& change : changes) {
    change();
    for (int frame = 0; frame < 2; ++frame) {
      x = static_cast<int16_t>(x + 37);
      StoreDragTarget({x, static_cast<int16_t>(x / 3)});
      Frame();
      const std::vector<SketchObject*> list = listed();
      if (m.movingArray) {
        EXPECT_EQ(std::vector<SketchObject*>(m.movingArray, m.movingArray + m.movingCount), list) << x;
      }
      EXPECT_GE(list.size(), 3u);
      std::vector<ObjectState> framed = PageState(s.page());
      for (SketchObject* o = s.page()->firstObject; o; o = o->orderNext) RecomputeObject(o, nullptr, false);
      std::vector<ObjectState> full = PageState(s.page());
      ASSERT_EQ(framed.size(), full.size());
      for (size_t i = 0; i < full.size(); ++i) EXPECT_TRUE(framed[i] == full[i]) << "object " << i << " at " << x;
    }
  }
  EXPECT_NE(m.movingArray, nullptr);
  EndDragMove();
  EXPECT_EQ(m.movingArray, nullptr);
  EXPECT_EQ(m.movingCount, 0u);
}

// The frame's recompute takes each moving object's parents as resolved on
// the first frame while nothing has changed which objects they are. A
// change of structure ends a drag, but not an animation: between the
// frames of the random walk of a point, a merge gives a moving segment
// another still end and its undo gives the old one back; a point made on
// another page takes the handle a moving segment names but no object held
// (as a damaged document leaves it), and goes again with its page. After
// each change every frame leaves the page as a full recompute would, and
// no frame reads a parent freed since (the test build's checks see to that).
TEST_F(DragMoveTest, FramesFollowParentsChangedBetweenThem) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(200, 100);
  SketchObject* c = s.Point(100, 300);
  SketchObject* d = s.Point(200, 300);
  SketchObject* ab = s.Build(kCodeSegment, {a, b});
  SketchObject* middle = s.Build(kCodeMidpoint, {ab});
  s.Build(kCodeSegment, {c, d});
  s.Build(kCodeCircleByPoint, {middle, d});
  SketchObject* loose = s.Build(kCodeSegment, {a, s.Point(50, 50)});
  // The loose segment's second end names a handle that no object holds.
  SketchObject* gone = s.Point(60, 60);
  const uint32_t goneHandle = gone->handle;
  ASSERT_TRUE(DeleteObject(gone, true, true));
  const uint32_t looseEnd = ListSpan(loose->parents)[1];
  ListSpan(loose->parents)[1] = goneHandle;
  double speed = 3;
  MotionController* walk = NewMotionController(a, nullptr, kMotionRandomWalk, 0, 1, &speed);
  int32_t isNew = 0;
  ASSERT_EQ(StartMotionController(walk, nullptr, &isNew), 0);

  Sketch* other = nullptr;
  const std::vector<std::function<void()>> changes = {
      [] {},
      [&] {
        DeselectAll();
        SelectObject(c);
        SelectObject(b);
        s.ui().QueueAnswerFor("PollUserInterrupt", 1);  // the slide is cut short
        MergeCommand(0);
        ASSERT_EQ(ListSpan(ab->parents)[1], c->handle) << "the moving segment's still end is now c";
      },
      [&] {
        UndoCommand(0);
        ASSERT_EQ(ListSpan(ab->parents)[1], b->handle);
      },
      [&] {
        Sketch* here = CurrentPage();
        other = NewSketch(0, nullptr);
        ASSERT_NE(other, nullptr);
        SetCurrentPage(other);
        SketchObject* taker = s.Point(250, 20);
        SetCurrentPage(here);
        ASSERT_EQ(taker->handle, goneHandle) << "the freed handle is given out again";
      },
      [&] {
        DisposeSketch(other);  // the point that held the handle is freed
        SetCurrentPage(s.page());
      },
  };
  for (size_t step = 0; step < changes.size(); ++step) {
    changes[step]();
    ASSERT_EQ(PageControllerCount(s.page()), 1) << step;
    for (int frame = 0; frame < 2; ++frame) {
      const PointD was = At(a);
      Frame();
      EXPECT_TRUE(At(a).x != was.x || At(a).y != was.y) << "the walk moves the point on every frame";
      std::vector<ObjectState> framed = PageState(s.page());
      for (SketchObject* o = s.page()->firstObject; o; o = o->orderNext) RecomputeObject(o, nullptr, false);
      std::vector<ObjectState> full = PageState(s.page());
      ASSERT_EQ(framed.size(), full.size());
      for (size_t i = 0; i < full.size(); ++i) EXPECT_TRUE(framed[i] == full[i]) << "object " << i << " step " << step;
    }
    if (step == 3) EXPECT_TRUE(loose->defined) << "its end is the other page's point";
  }
  EXPECT_FALSE(loose->defined);
  RemoveMotionController(walk);
  Frame();
  ListSpan(loose->parents)[1] = looseEnd;
}

// The first frame of a drag keeps the moving objects' parents as its walk
// resolves them. Should the allocator refuse the block, that frame (and the
// next, refused again) resolves the handles and leaves the page as a full
// recompute would; the first frame the block is granted keeps it, and the
// frames after it walk it.
TEST_F(DragMoveTest, AFirstFrameRefusedItsKeptParentsIsWholeAndTheNextKeepsThem) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* last = a;
  for (int i = 0; i < 40; ++i) {
    SketchObject* segment = s.Build(kCodeSegment, {last, s.Point(10 * i, 400 - 7 * i)});
    last = s.Build(kCodeMidpoint, {segment});
  }
  ASSERT_TRUE(Begin({a}, {100, 100}));
  const SketchMotionRecord& m = s.page()->motion;
  ASSERT_EQ(m.keptParents, nullptr) << "nothing kept before the first frame";
  const bool refused[] = {true, true, false, false, false};
  int16_t x = 100;
  for (size_t frame = 0; frame < std::size(refused); ++frame) {
    x = static_cast<int16_t>(x + 23);
    StoreDragTarget({x, static_cast<int16_t>(x / 2)});
    const uint64_t refusals = EngineInjectedFailures();
    {
      // The block holds the moving objects' 120 parents: no other request of a frame is as large.
      ScopedAllocFaults faults({.failAbove = refused[frame] ? 512 : SIZE_MAX});
      Frame();
    }
    ASSERT_NE(m.movingArray, nullptr);
    EXPECT_EQ(m.movingCount, 81u) << "the point, 40 segments and their midpoints";
    EXPECT_EQ(EngineInjectedFailures() - refusals, refused[frame] ? 1u : 0u) << frame;
    EXPECT_EQ(m.keptParents == nullptr, refused[frame]) << frame;
    if (m.keptParents) {
      EXPECT_TRUE(KeptParentsHold(m.keptParents, m.movingArray, m.movingCount));
      EXPECT_EQ(m.keptParents->total, 120u) << "a segment's two ends, a midpoint's segment";
    }
    std::vector<ObjectState> framed = PageState(s.page());
    for (SketchObject* o = s.page()->firstObject; o; o = o->orderNext) RecomputeObject(o, nullptr, false);
    std::vector<ObjectState> full = PageState(s.page());
    ASSERT_EQ(framed.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) EXPECT_TRUE(framed[i] == full[i]) << "object " << i << " frame " << frame;
  }
  EndDragMove();
  EXPECT_EQ(m.keptParents, nullptr);
}

TEST_F(DragMoveTest, TheTickRunsTheFramesAndStopsWhenTheDragEnds) {
  SketchObject* p = s.Point(10, 10);
  ASSERT_TRUE(Begin({p}, {10, 10}));
  StoreDragTarget({15, 25});
  s.Wait(16);
  EXPECT_AT(p, 15, 25);
  EndDragMove();
  EXPECT_FALSE(RunMotionFrame());
}

// Dragging an image moves its pre-image through the transformation, so the
// image itself follows the pointer: across a mirror a drag to the right
// moves the original to the left.
TEST_F(DragMoveTest, DraggingAnImageMovesItsPreImageThroughTheTransformation) {
  SketchObject* top = s.Point(100, 0);
  SketchObject* bottom = s.Point(100, 400);
  SketchObject* mirror = s.Build(kCodeSegment, {top, bottom});
  SketchObject* a = s.Point(60, 100);
  SketchObject* b = s.Point(60, 200);
  SketchObject* segment = s.Build(kCodeSegment, {a, b});
  SketchObject* image = s.Build(kCodeReflect, {segment, mirror});
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(image->defined);
  ASSERT_TRUE(Begin({image}, {140, 150}));
  StoreDragTarget({170, 190});
  Frame();
  EXPECT_AT(a, 30, 140);
  EXPECT_AT(b, 30, 240);
  EXPECT_EQ(KindData<StraightKindData>(image)->line.x1, 170);
  EXPECT_EQ(KindData<StraightKindData>(image)->line.y1, 140);
  EXPECT_AT(top, 100, 0);
  EndDragMove();
}

}  // namespace
