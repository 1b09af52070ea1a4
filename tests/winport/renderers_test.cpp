// Points and straight objects drawn through the real view path: buffered
// paint, the drawing walk, the blit to the window's front image.
#include <gtest/gtest.h>

#include "core/model/sketch_object.h"
#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "kinds/data/point_kind_data.h"
#include "platform/raster_dc.h"
#include "tests/winport/test_view.h"
#include "winport/point_line_renderers.h"
#include "winport/render_framework.h"
#include "winport/view_painting.h"

namespace {

// Draws points, straight objects and arrowheads and reads single pixels back, so the expected
// numbers are coordinates worked out from a radius, a pen width or a clip edge. Some tests fill
// the page, set flags and then paint a whole TestView, since flags must be in place before Paint.
// Others need an exact limit or mapping and call one renderer directly on a WhiteCanvas. The
// fixture resets no globals, so tests that switch g_outputState or the arrowhead preference must
// restore them.
constexpr ColorRef kRed = Rgb(255, 0, 0);
// Objects made without a colour are expected in these two: points in red, segments in navy.
constexpr ColorRef kNavy = Rgb(0, 0, 128);
// Selection shows in magenta and picking in cyan, so the two highlights cannot be confused.
constexpr ColorRef kMagenta = Rgb(255, 0, 255);
constexpr ColorRef kCyan = Rgb(0, 255, 255);

class Renderers : public ::testing::Test {
 protected:
  PaintFixture f;
};

// A white memory context of the given size with a port on it.
class WhiteCanvas {
 public:
  WhiteCanvas(int w, int h) : dc_(CreateMemoryDc()) {
    bitmap_ = dc_->CreateCompatibleBitmap(w, h);
    // The displaced bitmap is kept because the destructor must select it again before it can
    // delete this one.
    replaced_ = dc_->SelectObject(bitmap_);
    Clear();
    port.currentDc = dc_.get();
    port.contrastColor = kBlack;
    port.highlightColor = kCyan;
    port.drawLimit = {0, 0, w, h};
  }
  ~WhiteCanvas() {
    dc_->SelectObject(replaced_);
    dc_->DeleteObject(bitmap_);
  }
  void Clear() {
    DcObject white = dc_->CreateSolidBrush(kWhite);
    // The rectangle is in logical units and far larger than the bitmap, so it still covers
    // everything when a test has moved the window origin to x 29980.
    dc_->FillRect({-40000, -40000, 40000, 40000}, white);
    dc_->DeleteObject(white);
  }
  DeviceContext* dc() { return dc_.get(); }
  DrawPort port;

 private:
  std::unique_ptr<DeviceContext> dc_;
  DcObject bitmap_;
  DcObject replaced_;
};

TEST_F(Renderers, PointIsAFiveByFiveEllipseAtTheRoundedPosition) {
  f.Point(100.4, 50.6);
  TestView view(f.page(), 400, 300);
  view.Paint();
  // The bounds start inside out, so a blank picture leaves left at 400 and right at -1 and fails
  // the checks. The position rounds to (100, 51), and a radius of 2 gives 98 to 102 and 49 to 53.
  int left = 400, right = -1, top = 300, bottom = -1;
  for (int y = 40; y < 60; ++y) {
    for (int x = 90; x < 110; ++x) {
      if (view.Pixel(x, y) == kWhite) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  EXPECT_EQ(left, 98);
  EXPECT_EQ(right, 102);
  EXPECT_EQ(top, 49);
  EXPECT_EQ(bottom, 53);
  EXPECT_EQ(view.Pixel(100, 51), kRed);
  EXPECT_EQ(view.Pixel(98, 51), kBlack);
  EXPECT_EQ(view.Pixel(102, 51), kBlack);
}

TEST_F(Renderers, SelectedPointHasItsHighlightUnderThePoint) {
  f.Select(f.Point(100.4, 50.6));
  TestView view(f.page(), 400, 300);
  view.Paint();
  // From the outside in, the row shows magenta at distance 4, red at 3 and the point's black
  // outline at 2. A highlight drawn after the point would have covered that outline.
  EXPECT_EQ(view.Pixel(104, 51), kMagenta);
  EXPECT_EQ(view.Pixel(103, 51), kRed);
  EXPECT_EQ(view.Pixel(102, 51), kBlack);
  EXPECT_EQ(view.Pixel(96, 51), kMagenta);
  EXPECT_EQ(view.Pixel(105, 51), kWhite);
}

TEST_F(Renderers, PickHighlightedPointTakesTheHighlightColour) {
  SketchObject* p = f.Point(60, 60);
  p->drawFlags = kDrawPicked;
  TestView view(f.page(), 200, 150);
  view.Paint();
  EXPECT_EQ(view.Pixel(64, 60), kCyan);  // outline of radius 4, 3 wide
  EXPECT_EQ(view.Pixel(60, 60), kRed);
  // The outline is centred on radius 4 and 3 wide, so it covers 63 to 65 and ends before 66.
  EXPECT_EQ(view.Pixel(66, 60), kWhite);
  // On a blue page the highlight is red.
  f.SetBackground(Rgb(0, 0, 255));
  TestView blue(f.page(), 200, 150);
  blue.Paint();
  EXPECT_EQ(blue.Pixel(64, 60), kRed);
}

TEST_F(Renderers, GhostPointIsFilledHalfwayToTheExtremeWithoutOutline) {
  SketchObject* p = f.Point(20, 20);
  TestView view(f.page(), 60, 60);
  // Painted first as a normal point, so the ghost drawn over it has to cover a black outline that
  // is already there.
  view.Paint();
  // DrawPoint draws on currentDc, so it is pointed at the image buffer that the checks read.
  view.Port()->currentDc = view.Port()->imageDc;
  p->drawFlags = kDrawGhost;
  winport::DrawPoint(view.Port(), p);
  DeviceContext* image = view.Port()->imageDc;
  EXPECT_EQ(image->GetPixel(20, 20), Rgb(255, 127, 127));
  EXPECT_EQ(image->GetPixel(18, 20), Rgb(255, 127, 127));  // where the outline was
  for (int y = 15; y < 26; ++y)
    for (int x = 15; x < 26; ++x) EXPECT_NE(image->GetPixel(x, y), kBlack) << x << "," << y;
  // Coloured by parameters: drawn as itself.
  p->constructionCode = winport::kCodeColourByParameters;
  winport::DrawPoint(view.Port(), p);
  // The ghost flag is still set, so the construction code alone brings the outline back.
  EXPECT_EQ(image->GetPixel(18, 20), kBlack);
}

TEST_F(Renderers, PreviewPointIsFadedAtLevelFifteen) {
  SketchObject* p = f.Point(20, 20);
  p->drawFlags = kDrawPreview;
  TestView view(f.page(), 60, 60);
  view.Paint();
  EXPECT_EQ(view.Pixel(20, 20), Rgb(255, 191, 191));
  // Unlike a ghost, a preview keeps its outline: black faded by 15/20 toward white is 255 * 15 /
  // 20 = 191.
  EXPECT_EQ(view.Pixel(18, 20), Rgb(191, 191, 191));
}

TEST_F(Renderers, PointsAtTheLimitsAndInOutput) {
  // The x lies past the limit, so it is clamped to 30000 before drawing.
  SketchObject* p = f.Point(40000, 10);
  WhiteCanvas c(40, 40);
  DcMapping m = c.dc()->GetMapping();
  // Device x is 30000 - 29980 = 20 and device y is 10 + 10 = 20, the middle of the small bitmap.
  // GetPixel takes logical points too, so the checks use 30000.
  m.windowOrigin = {29980, -10};  // logical (30000, 10) is device (20, 20)
  c.dc()->SetMapping(m, true);
  winport::DrawPoint(&c.port, p);
  EXPECT_EQ(c.dc()->GetPixel(30000, 10), kRed);
  EXPECT_EQ(c.dc()->GetPixel(29998, 10), kBlack);
  EXPECT_EQ(c.dc()->GetPixel(29997, 10), kWhite);
  // In output the radius is twice the output scale, whatever the flags.
  c.Clear();
  g_outputState.outputFlag = 1;
  g_outputState.outputScale = 3.0;
  p->drawFlags = kDrawSelectionPass;
  winport::DrawPoint(&c.port, p);
  g_outputState = kScreenOutputState;
  // The radius is 2 * 3 = 6, so the point reaches from 29994 to 30006.
  EXPECT_EQ(c.dc()->GetPixel(29994, 10), kMagenta);
  EXPECT_EQ(c.dc()->GetPixel(29993, 10), kWhite);
  EXPECT_EQ(c.dc()->GetPixel(30006, 10), kMagenta);
}

TEST_F(Renderers, SegmentLeavesOutItsLastPixel) {
  f.Segment(10, 100, 200, 100);
  TestView view(f.page(), 400, 300);
  view.Paint();
  // ASSERT stops at the first wrong pixel instead of reporting up to 190 of them.
  for (int x = 10; x < 200; ++x) ASSERT_EQ(view.Pixel(x, 100), kNavy) << x;
  EXPECT_EQ(view.Pixel(200, 100), kWhite);
  EXPECT_EQ(view.Pixel(100, 99), kWhite);
}

TEST_F(Renderers, ThickSegmentIsThreeWideOnScreen) {
  SketchObject* s = f.Segment(10, 100, 200, 100);
  s->lineStyle = kLineThick;
  TestView view(f.page(), 400, 300);
  view.Paint();
  EXPECT_EQ(view.Pixel(100, 99), kNavy);
  EXPECT_EQ(view.Pixel(100, 100), kNavy);
  EXPECT_EQ(view.Pixel(100, 101), kNavy);
  EXPECT_EQ(view.Pixel(100, 98), kWhite);
  EXPECT_EQ(view.Pixel(100, 102), kWhite);
}

TEST_F(Renderers, PreviewAndDashedSegments) {
  SketchObject* preview = f.Segment(10, 50, 200, 50);
  preview->drawFlags = kDrawPreview;
  SketchObject* dashed = f.Segment(10, 80, 200, 80);
  dashed->lineStyle = kLineDashed;
  TestView view(f.page(), 400, 300);
  view.Paint();
  EXPECT_EQ(view.Pixel(100, 50), Rgb(191, 191, 223));
  int on = 0, off = 0;
  // The 190 pixels are split into two counts that must both pass 80, so neither a solid nor a
  // missing line can pass.
  for (int x = 10; x < 200; ++x) (view.Pixel(x, 80) == kNavy ? on : off)++;
  EXPECT_GT(on, 80);
  EXPECT_GT(off, 80);
}

TEST_F(Renderers, SelectedThickSegmentGetsTwoOffsetCopies) {
  SketchObject* s = f.Segment(20, 100, 200, 100);
  s->lineStyle = kLineThick;
  f.Select(s);
  TestView view(f.page(), 400, 300);
  view.Paint();
  // The thick segment itself covers 99 to 101, so its copies must reach further out than a thin
  // one's: to distance 3, with nothing at 4.
  EXPECT_EQ(view.Pixel(100, 97), kMagenta);
  EXPECT_EQ(view.Pixel(100, 103), kMagenta);
  EXPECT_EQ(view.Pixel(100, 100), kNavy);
  EXPECT_EQ(view.Pixel(100, 96), kWhite);
  // A steep thin one is shifted left and right by 2.
  PaintFixture g;
  // It moves 4 across and 180 down. Shifted up and down, the copies would fall almost wholly on
  // the segment itself.
  g.Select(g.Segment(100, 20, 104, 200));
  TestView steep(g.page(), 400, 300);
  steep.Paint();
  EXPECT_EQ(steep.Pixel(100, 20), kNavy);
  EXPECT_EQ(steep.Pixel(99, 20), kWhite);
  EXPECT_EQ(steep.Pixel(98, 20), kMagenta);
  EXPECT_EQ(steep.Pixel(102, 20), kMagenta);
}

TEST_F(Renderers, ClippedSegmentStaysInsideTheDrawingLimit) {
  WhiteCanvas c(100, 100);
  DeviceContext* dc = c.dc();
  // Grown by 2, the limit runs from 18 to 62 both ways. The start at 18 is drawn, and the end at
  // 62 is left out, so 61 is the last pixel.
  c.port.drawLimit = {20, 20, 60, 60};
  winport::DrawClippedSegment(&c.port, {-30000, 40, 30000, 40});
  EXPECT_EQ(dc->GetPixel(18, 40), kBlack);  // the limit grown by 2
  EXPECT_EQ(dc->GetPixel(17, 40), kWhite);
  EXPECT_EQ(dc->GetPixel(61, 40), kBlack);
  EXPECT_EQ(dc->GetPixel(62, 40), kWhite);  // the clipped end is left out
  winport::DrawClippedSegment(&c.port, {70, 0, 70, 100});  // wholly right of it
  winport::DrawClippedSegment(&c.port, {0, 0, 10, 5});     // wholly left of it
  EXPECT_EQ(dc->GetPixel(70, 50), kWhite);
  EXPECT_EQ(dc->GetPixel(5, 2), kWhite);
  // Top and bottom swapped: the same limit.
  c.port.drawLimit = {20, 60, 60, 20};
  winport::DrawClippedSegment(&c.port, {40, -500, 40, 500});
  EXPECT_EQ(dc->GetPixel(40, 18), kBlack);
  EXPECT_EQ(dc->GetPixel(40, 17), kWhite);
  // Clipped ends are truncated: (100, 30) clipped at x = 62 ends at y 18.6, drawn to 18.
  c.Clear();
  c.port.drawLimit = {0, 0, 60, 60};
  winport::DrawClippedSegment(&c.port, {0, 0, 100, 30});
  // Drawn to (62, 18), the line is at 61 * 18 / 62 = 17.7 here, which is row 18. Had the end been
  // rounded to 19, it would be at 18.7, in row 19.
  EXPECT_EQ(dc->GetPixel(61, 18), kBlack);
  EXPECT_EQ(dc->GetPixel(61, 19), kWhite);
}

TEST_F(Renderers, ArrowheadsOnlyInOutputAndWithThePreference) {
  // A vertical line: arrowheads point down at the bottom edge and up at the top.
  SketchObject* line = f.Segment(50, 20, 50, 80, kNavy, 12);
  WhiteCanvas c(100, 100);
  DeviceContext* dc = c.dc();
  c.port.drawLimit = {10, 10, 90, 90};
  // Counts navy pixels in the given rows but skips columns 50 and 30, where the two shafts run, so
  // 0 means no arrowhead even though a shaft was drawn.
  auto strokes = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 100; ++x) n += x != 50 && x != 30 && dc->GetPixel(x, y) == kNavy;
    return n;
  };
  winport::DrawStraight(&c.port, line);
  EXPECT_EQ(strokes(0, 100), 0);  // never on screen
  g_outputState.outputFlag = 1;
  g_outputState.toPrinter = 1;
  winport::DrawStraight(&c.port, line);
  // The heads sit where the line meets the limit at 10 and 90, not at its defining points 20 and
  // 80, so the strokes lie in the outermost rows.
  EXPECT_GT(strokes(80, 91), 0);  // at the bottom edge, opening upward
  EXPECT_GT(strokes(9, 20), 0);   // and at the top
  EXPECT_EQ(strokes(30, 70), 0);
  c.Clear();
  winport::g_arrowheadPreference = false;
  winport::DrawStraight(&c.port, line);
  // A global, so it is restored before anything else is drawn.
  winport::g_arrowheadPreference = true;
  EXPECT_EQ(strokes(0, 100), 0);
  // Segments never get them.
  SketchObject* segment = f.Segment(30, 20, 30, 80, kNavy, 14);
  winport::DrawStraight(&c.port, segment);
  g_outputState = kScreenOutputState;
  EXPECT_EQ(strokes(0, 100), 0);
}

TEST_F(Renderers, ArrowheadStrokesOpenBesideTheShaft) {
  WhiteCanvas c(40, 40);
  // The strokes use whatever pen is selected. A stock pen needs no deleting afterwards.
  c.dc()->SelectObject(c.dc()->GetStockObject(kStockBlackPen));
  winport::DrawArrowhead(&c.port, {20, 20}, 0.0);  // pointing right: strokes come from the left
  // L = 8: from (20 - 8, 20 - 4) and (20 - 8, 20 + 4).
  EXPECT_EQ(c.dc()->GetPixel(12, 16), kBlack);
  EXPECT_EQ(c.dc()->GetPixel(12, 24), kBlack);
  EXPECT_EQ(c.dc()->GetPixel(20, 20), kWhite);  // the tip itself is the left-out end
  EXPECT_EQ(c.dc()->GetPixel(25, 20), kWhite);
}

TEST_F(Renderers, DrawingMakesNoLastingObjects) {
  // Compared with this count and not with 0, because objects may be alive before the test begins.
  int32_t live = LiveDrawObjects();
  SketchObject* p = f.Point(30, 30);
  f.Select(p);
  SketchObject* s = f.Segment(10, 10, 90, 60);
  f.Select(s);
  s->lineStyle = kLineDashed;
  {
    // The inner block destroys the view, so its own buffers are gone before the count is taken.
    TestView view(f.page(), 100, 100);
    view.Paint();
  }
  EXPECT_EQ(LiveDrawObjects(), live);
  // A pen that cannot be made skips the drawing.
  TestView view(f.page(), 100, 100);
  view.Paint();
  {
    // Set only after the view has painted, so that its buffers exist and the failures hit just the
    // two draw calls. Both must return without a pen or brush to draw with.
    ScopedDcFaults faults({.failObjects = -1});
    view.Port()->currentDc = view.Port()->imageDc;
    winport::DrawStraight(view.Port(), s);
    winport::DrawPoint(view.Port(), p);
  }
}

}  // namespace
