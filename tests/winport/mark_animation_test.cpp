// The marking animation: frames and shapes per slot family, and the frame
// loop drawing on top of every repaint.
#include <gtest/gtest.h>

#include <vector>

#include "core/base/screen_rects.h"
#include "core/model/sketch_object.h"
#include "tests/winport/test_view.h"
#include "winport/mark_animation.h"
#include "winport/view_registry.h"

namespace {

class MarkAnimationTest : public ::testing::Test {
 protected:
  MarkAnimationTest() { winport::SetMarkFrameMilliseconds(0); }
  ~MarkAnimationTest() override { winport::SetMarkFrameMilliseconds(50); }

  void Mark(int32_t slot, SketchObject* o) { f.page()->marks.slot[slot] = {o, 3}; }

  // Shapes drawn by each frame of the slot's animation.
  std::vector<int32_t> ShapesPerFrame(int32_t slot) {
    winport::MarkAnimation a;
    EXPECT_TRUE(winport::PrepareMarkAnimation(slot, &a));
    TestView view(f.page(), 200, 200);
    view.Paint();
    view.Port()->currentDc = view.Port()->imageDc;
    std::vector<int32_t> shapes;
    for (a.frame = 1; a.frame <= a.frames; ++a.frame) shapes.push_back(winport::DrawMarkFrame(view.Port(), a));
    return shapes;
  }

  PaintFixture f;
};

TEST_F(MarkAnimationTest, BoxesAndRingsGrowAndShrink) {
  Mark(9, f.Point(100, 100));
  EXPECT_EQ(ShapesPerFrame(9), (std::vector<int32_t>{1, 2, 3, 3, 2, 1}));
  Mark(0, f.Point(80, 80));
  EXPECT_EQ(ShapesPerFrame(0), (std::vector<int32_t>{1, 2, 3, 4, 5, 5, 4, 3, 2, 1}));
}

TEST_F(MarkAnimationTest, PiecesRunAlongTheVectorAndBack) {
  Mark(3, f.Point(20, 20));
  Mark(4, f.Point(180, 20));
  EXPECT_EQ(ShapesPerFrame(4), (std::vector<int32_t>{1, 3, 5, 7, 9, 10, 8, 6, 4, 2}));
}

TEST_F(MarkAnimationTest, AngleTicksAndMirrorSquares) {
  Mark(6, f.Point(150, 100));
  Mark(7, f.Point(100, 100));
  Mark(8, f.Point(100, 40));
  EXPECT_EQ(ShapesPerFrame(8), (std::vector<int32_t>{2, 6, 10, 14, 18, 20, 16, 12, 8, 4}));
  f.page()->window = {0, 0, 200, 200};
  Mark(1, f.Segment(10, 10, 190, 190));
  EXPECT_EQ(ShapesPerFrame(1), (std::vector<int32_t>{2, 4, 6, 8, 10, 10, 8, 6, 4, 2}));
  // A mirror outside the window is not animated.
  f.page()->window = {300, 300, 400, 400};
  winport::MarkAnimation a;
  EXPECT_FALSE(winport::PrepareMarkAnimation(1, &a));
  // Arms of no length draw nothing.
  Mark(6, f.page()->marks.slot[7].object);
  EXPECT_FALSE(winport::PrepareMarkAnimation(8, &a));
  EXPECT_FALSE(winport::PrepareMarkAnimation(2, &a));  // an empty slot
}

TEST_F(MarkAnimationTest, FramesArePaintedOverEachRepaintAndErasedAfter) {
  SketchObject* p = f.Point(100, 100);
  Mark(9, p);
  TestView view(f.page(), 200, 200);
  view.Paint();
  view.requests.clear();
  QImage before = view.Front().copy();
  // Every repaint of the animation reaches the paint observers.
  struct Probe {
    int repaints = 0;
  } probe;
  winport::AddPaintObserver(&probe, [](void* record, const Rect16&, DrawPort*) {
    static_cast<Probe*>(record)->repaints++;
  });
  winport::AnimateMark(9);
  winport::RemovePaintObserver(&probe);
  int now = 0;
  for (const auto& r : view.requests) now += r.now;
  EXPECT_EQ(now, 7);  // six frames and the final repaint
  EXPECT_EQ(probe.repaints, 7);
  EXPECT_EQ(view.Front(), before);  // the last frame is gone
  EXPECT_TRUE(IsEmptyRect(f.page()->invalidRect));
}

}  // namespace
