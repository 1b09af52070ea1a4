// The motion frame leaves out the areas of moving objects that came out the
// same: the pixels a drag paints frame by frame in the program's view are
// the same with and without it, and the same as a repaint of everything.
#include <QApplication>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_visibility.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/undo_records.h"
#include "core/services/colour_values.h"
#include "core/services/ui_views.h"
#include "interact/motion/drag_move.h"
#include "interact/motion/drag_plan.h"
#include "interact/motion/motion.h"
#include "kinds/geometry/points.h"
#include "kinds/loci/locus_check.h"
#include "platform/draw_port.h"
#include "shell/views/dvl_view.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/document_scenes.h"
#include "tests/support/test_constructions.h"
#include "text/labels/auto_labels.h"

namespace {

// The scene's links of the converging chain, and the drag's targets.
constexpr int kLinks = 60;
constexpr PointerPoint kStart{100, 100};
constexpr PointerPoint kTargets[] = {{103, 101}, {110, 104}, {124, 112}, {140, 130}, {141, 130}, {141, 140}, {141, 150},
                                     {160, 150}, {160, 120}, {150, 120}, {120, 100}, {100, 100}};

class MotionFramePixelsTest : public ShellFixture {
 protected:
  void TearDown() override {
    SetUnchangedAreasSkipped(true);
    ShellFixture::TearDown();
  }

  /* P and the chain's midpoints in order, those that shown(link) names shown; the segments hidden. */
  template <class Shown>
  std::vector<SketchObject*> BuildChain(Shown shown) {
    p_ = FreePoint(kStart.x, kStart.y);
    SketchObject* ends[2] = {FreePoint(260, 60), FreePoint(60, 260)};
    std::vector<SketchObject*> mid;
    SketchObject* last = p_;
    for (int i = 0; i < kLinks; ++i) {
      SketchObject* segment = BuildObject(kCodeSegment, {ends[i % 2], last});
      SetObjectHidden(segment, kHiddenByUser, false);
      last = BuildObject(kCodeMidpoint, {segment});
      mid.push_back(last);
      if (!shown(i)) SetObjectHidden(last, kHiddenByUser, false);
    }
    changingLastBits_ = mid[40];
    return mid;
  }

  /*
  ** The dragged point P and a chain of midpoints from it between two anchors
  ** (each the middle of an anchor and the one before), which converge to two
  ** limits: the first links move with P, the last come out the same in every
  ** bit. Shown: a few of each, one near the limits that still changes in its
  ** last bits, and objects of every kind built on the converged ones and
  ** lying over P's path (a segment, a line, a circle and its interior, an
  ** arc, a polygon, a locus, a measurement, a label, a trace), besides
  ** objects that move with P over them.
  */
  void BuildScene() {
    ScopedCurrentPage current(page());
    const std::vector<SketchObject*> mid = BuildChain([](int i) { return i < 3 || i == 40 || i >= kLinks - 4; });
    SketchObject* m = mid[kLinks - 3];
    SketchObject* n = mid[kLinks - 2];
    SketchObject* f = FreePoint(230, 230);
    SketchObject* mn = BuildObject(kCodeSegment, {m, n});
    mn->lineStyle = kLineThick;
    BuildObject(kCodeLine, {m, n})->lineStyle = kLineDashed;
    SketchObject* circle = BuildObject(kCodeCircleByPoint, {m, n});
    BuildObject(kCodeCircleInterior, {circle})->colour = static_cast<int32_t>(Rgb(255, 255, 0));
    BuildObject(kCodeArcThroughPoints, {m, f, n});
    BuildObject(kCodePolygonInterior, {m, n, f})->colour = static_cast<int32_t>(Rgb(0, 200, 255));
    BuildObject(kCodeMeasureLength, {mn});
    StoreLabelText(n, "N");
    n->label.origin = kLabelTyped;
    n->label.shown = 1;
    mid[kLinks - 1]->trace = 1;
    // A locus of the middle of m and a point running round a circle.
    SketchObject* path = BuildObject(kCodeCircleByPoint, {FreePoint(150, 150), FreePoint(190, 150)});
    SketchObject* driver = BuildObject(kCodePointOnPath, {path}, {1.0, 0.0});
    SketchObject* traced = BuildObject(kCodeMidpoint, {BuildObject(kCodeSegment, {driver, m})});
    HandleList parents = 0;
    ASSERT_TRUE(MakeLocusParents(traced, driver, path, &parents));
    int32_t status = 0;
    SketchObject* locus = CreateObjectByCode(kCodeLocus, nullptr, parents, 0, true, false, &status);
    ASSERT_NE(locus, nullptr);
    RecomputeObject(locus, nullptr, true);
    // What moves with P over them.
    BuildObject(kCodeSegment, {p_, f});
    BuildObject(kCodeCircleByRadius, {p_, BuildObject(kCodeSegment, {FreePoint(250, 20), FreePoint(262, 25)})});
    BuildObject(kCodeMeasureDistance, {p_, m});
    // The foot of P's (hidden) perpendicular on a level segment below follows
    // P across and not up and down, and its mirror image in an upright line
    // lies beyond everything else: a move up or down leaves the image as it
    // was, and the next move across moves it in, away from the rest of the
    // frame's area, from where it was left.
    SketchObject* level = BuildObject(kCodeSegment, {FreePoint(20, 320), FreePoint(280, 320)});
    SketchObject* perpendicular = BuildObject(kCodePerpendicular, {p_, level});
    SetObjectHidden(perpendicular, kHiddenByUser, false);
    SketchObject* foot = BuildObject(kCodeIntersectStraights, {perpendicular, level});
    SetObjectHidden(foot, kHiddenByUser, false);
    SketchObject* mirror = BuildObject(kCodeSegment, {FreePoint(300, 330), FreePoint(300, 340)});
    BuildObject(kCodeReflect, {foot, mirror});
  }

  /* The view's off-screen image, every pixel. */
  std::vector<uint32_t> Image() {
    DrawPort* port = nullptr;
    EXPECT_TRUE(view()->GetDrawPort(&port));
    DcPixels pixels = port->imageDc->LockPixels();
    std::vector<uint32_t> out;
    for (int y = 0; y < pixels.height; ++y)
      out.insert(out.end(), pixels.bits + y * pixels.stride, pixels.bits + y * pixels.stride + pixels.width);
    return out;
  }
  /* P back at the start and the whole view drawn again. */
  void Reset() {
    Sketch* page = this->page();
    ScopedCurrentPage current(page);
    MoveFreePoint(p_, kStart.x, kStart.y);
    page->invalidRect = page->window;
    RefreshView(1);
  }
  /* A drag of P along the targets: after each frame, the image and the invalid area the frame drew. */
  struct Run {
    std::vector<std::vector<uint32_t>> images;
    int64_t area = 0;
  };
  Run Drag() {
    Run run;
    Sketch* page = this->page();
    {
      ScopedCurrentPage current(page);
      DragPlanEntry* plan = nullptr;
      MovedObject* moved = nullptr;
      p_->scratchLink = nullptr;
      EXPECT_TRUE(PlanDrag(p_, kDragTranslate, &plan, &moved));
      EngineFree(moved);
      UndoSpec spec{kUndoActionTranslate, kUndoNoType, 0, nullptr};
      EXPECT_TRUE(BeginDragMoveInMode(kStart, plan, &spec, nullptr, kDragTranslate));
    }
    for (const PointerPoint& target : kTargets) {
      ScopedCurrentPage current(page);
      StoreDragTarget(target);
      RunMotionFrame();
      const Rect16& r = page->invalidRect;
      if (!IsEmptyRect(r)) run.area += int64_t{r.right - r.left} * (r.bottom - r.top);
      RefreshView(1);
      run.images.push_back(Image());
    }
    ScopedCurrentPage current(page);
    EndDragMove();
    RefreshView(1);
    return run;
  }

  SketchObject* p_ = nullptr;
  SketchObject* changingLastBits_ = nullptr;
};

// Every frame's pixels are the same with the skip and without it, and the
// last frame's are those of a repaint of the whole view; the skip draws less.
TEST_F(MotionFramePixelsTest, FramesPaintTheSamePixelsWithAndWithoutTheSkip) {
  BuildScene();
  Reset();
  const std::vector<uint32_t> start = Image();
  const Run skipped = Drag();

  SetUnchangedAreasSkipped(false);
  Reset();
  ASSERT_EQ(Image(), start);
  const Run whole = Drag();
  ASSERT_EQ(skipped.images.size(), whole.images.size());
  for (size_t i = 0; i < whole.images.size(); ++i) EXPECT_TRUE(skipped.images[i] == whole.images[i]) << "frame " << i;
  EXPECT_LT(skipped.area, whole.area);

  // The last frame against the page drawn whole at P's last place.
  SetUnchangedAreasSkipped(true);
  Reset();
  EXPECT_TRUE(skipped.images.back() == Image());
}

// A shown midpoint whose value changed in its last bits only (its bounds
// the same) is drawn again: its area is in the frame's invalid rectangle,
// and that of a link at the other limit that came out the same is not.
TEST_F(MotionFramePixelsTest, AnObjectWhoseValueChangedInItsLastBitsIsDrawnAgain) {
  Sketch* page = this->page();
  ScopedCurrentPage current(page);
  const std::vector<SketchObject*> mid = BuildChain([](int i) { return i == 40 || i == kLinks - 3; });
  SketchObject* same = mid[kLinks - 3];
  Reset();
  DragPlanEntry* plan = nullptr;
  MovedObject* moved = nullptr;
  p_->scratchLink = nullptr;
  ASSERT_TRUE(PlanDrag(p_, kDragTranslate, &plan, &moved));
  EngineFree(moved);
  UndoSpec spec{kUndoActionTranslate, kUndoNoType, 0, nullptr};
  ASSERT_TRUE(BeginDragMoveInMode(kStart, plan, &spec, nullptr, kDragTranslate));
  StoreDragTarget({101, 100});
  RunMotionFrame();  // the first frame invalidates every moving object's old area
  RefreshView(1);
  // The next finds which bounds come out the same, and the one after leaves
  // them out of its area, but for the last frame's.
  for (int16_t x : {102, 103}) {
    StoreDragTarget({x, 100});
    RunMotionFrame();
    RefreshView(1);
  }
  const PointD before = PositionOf(changingLastBits_);
  const Rect16 bounds = changingLastBits_->bounds;
  StoreDragTarget({100, 101});
  RunMotionFrame();
  const PointD after = PositionOf(changingLastBits_);
  ASSERT_TRUE(before.x != after.x || before.y != after.y);
  ASSERT_EQ(std::memcmp(&bounds, &changingLastBits_->bounds, sizeof bounds), 0);
  Rect16 both = page->invalidRect;
  UnionRect(bounds, &both);
  EXPECT_EQ(std::memcmp(&both, &page->invalidRect, sizeof both), 0) << "its area is drawn again";
  Rect16 apart = page->invalidRect;
  EXPECT_FALSE(IntersectRect(same->bounds, &apart)) << "the one that came out the same is not";
  EndDragMove();
}

}  // namespace
