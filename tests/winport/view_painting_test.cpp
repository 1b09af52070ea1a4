// View painting through the DrawPort: the image and fade layer, the interior
// mask pass by background, scroll fill, repaint requests, recovery when
// buffers cannot be made, the fade of traces and the feedback frames.
#include <gtest/gtest.h>

#include "core/base/idle_tasks.h"
#include "core/base/screen_rects.h"
#include "core/model/sketch_object.h"
#include "core/services/output_state.h"
#include "platform/raster_dc.h"
#include "tests/winport/test_view.h"
#include "winport/color_model.h"
#include "winport/page_access.h"
#include "winport/view_painting.h"
#include "winport/view_registry.h"

namespace {

constexpr ColorRef kYellow = Rgb(255, 255, 0);
constexpr ColorRef kCyan = Rgb(0, 255, 255);
constexpr ColorRef kGreen = Rgb(0, 255, 0);
constexpr ColorRef kBlue = Rgb(0, 0, 255);
constexpr ColorRef kMagenta = Rgb(255, 0, 255);

// The low-memory warning is global, so it is cleared before and after each test; otherwise the
// time of one test's box could hold back a box in the next. The destructor body runs before the
// member f is destroyed, so the idle task is removed while f still exists.
class ViewPainting : public ::testing::Test {
 protected:
  ViewPainting() { ResetWarning(); }
  ~ViewPainting() override { ResetWarning(); }
  static void ResetWarning() {
    RemoveIdleTask(&winport::g_memoryWarning.task);
    winport::g_memoryWarning = {};
  }
  // Painting leaves the box to an idle task, so the idle tasks run before counting. The count
  // covers the boxes since f was made, not those since the last call.
  int WarningBoxes() {
    RunIdleTasks();
    return static_cast<int>(f.ui().CallsNamed("ShowMessageBox").size());
  }
  PaintFixture f;
};

// Two overlapping discs show how interiors combine. On the light backgrounds the colours are
// ANDed: yellow (255, 255, 0) and cyan (0, 255, 255) give green (0, 255, 0). On black they are
// ORed: yellow and blue (0, 0, 255) give white. The grey row still expects plain yellow, so the
// background itself must not enter the mix.
TEST_F(ViewPainting, InteriorsBlendByTheBackground) {
  struct Case {
    ColorRef background;
    ColorRef second;
    ColorRef first, only, overlap;
  } cases[] = {
      {kWhite, kCyan, kYellow, kCyan, kGreen},
      {Rgb(128, 128, 128), kCyan, kYellow, kCyan, kGreen},
      {kBlack, kBlue, kYellow, kBlue, kWhite},
  };
  for (const Case& c : cases) {
    PaintFixture g;
    g.SetBackground(c.background);
    g.Disc(100, 100, 40, kYellow);
    g.Disc(150, 100, 40, c.second);
    TestView view(g.page(), 400, 300);
    view.Paint();
    // At y = 100 the discs span x 60 to 140 and 110 to 190, so 80 lies in the first alone, 170 in
    // the second alone and 125 in both.
    EXPECT_EQ(view.Pixel(80, 100), c.first) << std::hex << c.background;
    EXPECT_EQ(view.Pixel(170, 100), c.only) << std::hex << c.background;
    EXPECT_EQ(view.Pixel(125, 100), c.overlap) << std::hex << c.background;
    EXPECT_EQ(view.Pixel(300, 250), c.background);
    // In GDI's numbering 15 is R2_MERGEPEN (OR) and 9 is R2_MASKPEN (AND), matching the overlap
    // colours above.
    EXPECT_EQ(view.Port()->interiorRop, winport::IsDarkBackground(c.background) ? 15 : 9);
  }
}

// Each sampled pixel must be the interior colour or the hatch's magenta. The square runs from 85
// to 114 both ways; its farthest corner is about 21 from the centre, within the radius of 30, so
// outline and background stay out of the count.
TEST_F(ViewPainting, SelectedInteriorsShowTheirHatch) {
  struct Case {
    ColorRef interior;
    ColorRef a, b;
  } cases[] = {{kBlack, kBlack, kMagenta}, {kGreen, kGreen, kMagenta}};
  for (const Case& c : cases) {
    PaintFixture g;
    g.Select(g.Disc(100, 100, 30, c.interior));
    TestView view(g.page(), 200, 200);
    view.Paint();
    int a = 0, b = 0, other = 0;
    for (int y = 85; y < 115; ++y) {
      for (int x = 85; x < 115; ++x) {
        ColorRef p = view.Pixel(x, y);
        (p == c.a ? a : p == c.b ? b : other)++;
      }
    }
    EXPECT_GT(a, 100) << std::hex << c.interior;
    EXPECT_GT(b, 100) << std::hex << c.interior;
    EXPECT_EQ(other, 0) << std::hex << c.interior;
  }
}

TEST_F(ViewPainting, ScrollFillsTheExposedStrips) {
  TestView view(f.page(), 400, 300);
  view.Paint();
  // One strip is expected for each axis that moves, in either direction, and one immediate repaint
  // for each strip; no movement gives neither.
  struct Case {
    int dx, dy;
    int strips, repaints;
  } cases[] = {{0, 0, 0, 0}, {5, 5, 2, 2}, {300, 0, 1, 1}, {-5, 0, 1, 1}, {-5, -5, 2, 2}};
  for (const Case& c : cases) {
    view.requests.clear();
    EmptyRect(&f.page()->invalidRect);
    EXPECT_EQ(winport::ScrollViewBy(f.page(), view.Port(), c.dx, c.dy), c.strips) << c.dx << "," << c.dy;
    int repaints = 0;
    for (const auto& r : view.requests) repaints += r.now;
    EXPECT_EQ(repaints, c.repaints) << c.dx << "," << c.dy;
  }
  // A small scroll's second strip stops where the first begins.
  view.requests.clear();
  EmptyRect(&f.page()->invalidRect);
  winport::ScrollViewBy(f.page(), view.Port(), 5, 5);
  ASSERT_EQ(view.requests.size(), 2u);
  // The strip's left edge is 5, past the columns of the first strip, and the request is widened by
  // 7: 5 - 7 = -2.
  EXPECT_EQ(view.requests[1].rect.left, 5 - 7);
}

TEST_F(ViewPainting, PaintingIsClippedToItsRectangleAndScrollsFillOutsideIt) {
  SketchObject* c = f.Circle(100, 100, 60);
  TestView view(f.page(), 200, 200);
  view.Paint();
  // A repaint of a small rectangle draws only inside it.
  DeviceContext* image = view.Port()->imageDc;
  // The image is wiped by hand, because the circle from the first paint would otherwise still
  // stand at (40, 100) and hide whether the second paint was clipped.
  DcObject white = image->CreateSolidBrush(kWhite);
  image->ResetClip();
  image->FillRect({0, 0, 200, 200}, white);
  image->DeleteObject(white);
  Rect16 part{150, 80, 170, 120};
  view.Paint(&part);
  // The clip is lifted before reading, since (40, 100) lies outside part and in GDI a pixel
  // outside the clip region reads as invalid.
  image->ResetClip();
  EXPECT_EQ(image->GetPixel(160, 100), Rgb(0, 0, 128));
  EXPECT_EQ(image->GetPixel(40, 100), kWhite);  // the circle's other side: not drawn
  (void)c;
  // A scroll after it fills its strips wherever they are (the view is out
  // of the registry, so only the fill can colour them).
  view.Paint(&part);
  f.SetBackground(kBlue);
  winport::UnregisterSketchView(&view);
  winport::ScrollViewBy(f.page(), view.Port(), 5, 0);
  winport::RegisterSketchView(&view);
  EXPECT_EQ(image->GetPixel(2, 10), kBlue);
}

TEST_F(ViewPainting, RefreshRepaintsTheInvalidRectangleWidened) {
  TestView view(f.page(), 400, 300);
  view.Paint();  // the new fade layer asks for the whole view once
  view.requests.clear();
  f.page()->invalidRect = {10, 20, 30, 40};
  // 0 asks for a deferred repaint and leaves the invalid rectangle as it is; 1 below repaints at
  // once and empties it.
  EXPECT_EQ(winport::RefreshView(0), 1);
  ASSERT_EQ(view.requests.size(), 1u);
  EXPECT_FALSE(view.requests[0].now);
  EXPECT_EQ(view.requests[0].rect.left, 3);
  EXPECT_EQ(view.requests[0].rect.bottom, 47);
  EXPECT_FALSE(IsEmptyRect(f.page()->invalidRect));
  EXPECT_EQ(winport::RefreshView(1), 1);
  EXPECT_TRUE(view.requests.back().now);
  EXPECT_TRUE(IsEmptyRect(f.page()->invalidRect));
  EXPECT_EQ(winport::RefreshView(1), 0);  // nothing left
  // The limits are not widened past; nothing while printing.
  f.page()->invalidRect = {-30000, -30000, 30000, 30000};
  // The refused refresh leaves the invalid rectangle alone, so the deferred one below still finds
  // it. The output state is global and must be put back before that call.
  g_outputState.outputFlag = 1;
  EXPECT_EQ(winport::RefreshView(1), 0);
  g_outputState = kScreenOutputState;
  view.requests.clear();
  winport::RefreshView(0);
  ASSERT_EQ(view.requests.size(), 1u);
  EXPECT_EQ(view.requests[0].rect.left, -30000);
  EXPECT_EQ(view.requests[0].rect.right, 30000);
  // The visible rectangle of the active view goes into the page.
  EXPECT_TRUE(winport::UpdateVisibleRect(f.page()));
  EXPECT_EQ(f.page()->window.right, 400);
  EXPECT_EQ(f.page()->window.bottom, 300);
}

TEST_F(ViewPainting, WithoutAnImageTheViewPaintsOnTheWindowAndWarnsOncePerMinute) {
  f.Point(20, 20);
  TestView view(f.page(), 100, 100);
  {
    ScopedDcFaults faults({.failBitmaps = -1});
    view.Paint();
    EXPECT_EQ(view.Port()->imageDc, nullptr);
    EXPECT_EQ(view.Port()->currentDc, view.WindowDc());
    EXPECT_EQ(view.Pixel(20, 20), Rgb(255, 0, 0));  // drawn straight into the window
    EXPECT_EQ(WarningBoxes(), 1);
    auto box = f.ui().CallsNamed("ShowMessageBox").front();
    EXPECT_EQ(box.text[0], "内存不足");
    EXPECT_EQ(box.text[1], "内存不足，请保存您的文件然后关闭一些程序在重新启动Dravelin。");
    f.ui().AdvanceTick(59000);
    view.Paint();
    EXPECT_EQ(WarningBoxes(), 1);
    f.ui().AdvanceTick(2000);
    view.Paint();
    EXPECT_EQ(WarningBoxes(), 2);
    // Across the wrap of the tick count the minute still counts.
    f.ui().SetTick(0xFFFFFFF0u);
    view.Paint();
    EXPECT_EQ(WarningBoxes(), 3);
    // In unsigned 32-bit arithmetic 100 - 0xFFFFFFF0 is 116, so just 116 ms have passed since the
    // third box and no new one is due.
    f.ui().SetTick(100);
    view.Paint();
    EXPECT_EQ(WarningBoxes(), 3);
  }
  view.Paint();
  EXPECT_NE(view.Port()->imageDc, nullptr);
  EXPECT_NE(view.Port()->fadeDc, nullptr);
}

TEST_F(ViewPainting, ShortMemoryTakesTheFadeLayersOfOtherViews) {
  TestView a(f.page(), 100, 100, false);
  a.Paint();
  ASSERT_NE(a.Port()->fadeDc, nullptr);
  TestView b(f.page(), 120, 100);
  {
    // A single bitmap creation fails here, so once a's fade layer has been released b's next
    // attempt succeeds, and no warning is raised.
    ScopedDcFaults faults({.failBitmaps = 1});
    b.Paint();
  }
  EXPECT_NE(b.Port()->imageDc, nullptr);
  EXPECT_EQ(a.Port()->fadeDc, nullptr);  // given up for b's image
  EXPECT_NE(a.Port()->imageDc, nullptr);
  EXPECT_EQ(WarningBoxes(), 0);
}

TEST_F(ViewPainting, AnOutputCopyBorrowsTheBuffers) {
  TestView view(f.page(), 50, 50);
  view.Paint();
  DrawPort copy;
  winport::CopyPortForOutput(*view.Port(), &copy);
  EXPECT_EQ(copy.imageDc, view.Port()->imageDc);
  // The copy does not own its buffers: the call answers false, drops the copy's pointer and leaves
  // the bitmap with the view's port.
  EXPECT_FALSE(winport::FreeViewBuffers(&copy, false));
  EXPECT_EQ(copy.imageDc, nullptr);
  EXPECT_NE(view.Port()->imageDc, nullptr);
  EXPECT_NE(view.Port()->imageDc->GetPixel(1, 1), kDcInvalidColor);  // still alive
  EXPECT_TRUE(winport::FreeViewBuffers(view.Port(), true));
  EXPECT_EQ(view.Port()->fadeDc, nullptr);
  EXPECT_NE(view.Port()->imageDc, nullptr);
}

TEST(FadeArithmetic, StepsAndSpeeds) {
  // The expected values fit a sixteenth of the distance, fractions dropped: 200 / 16 gives 12, so
  // 188, and (255 - 127) / 16 gives 8, so 135. The short distances of 3 and 2 land on the target
  // at once, which lets a fade reach the background exactly.
  EXPECT_EQ(winport::FadeChannelStep(200, 0, 256), 188);
  EXPECT_EQ(winport::FadeChannelStep(3, 0, 256), 0);
  EXPECT_EQ(winport::FadeChannelStep(127, 255, 256), 135);
  EXPECT_EQ(winport::FadeChannelStep(253, 255, 256), 255);
  EXPECT_EQ(winport::FadeChannelStep(40, 40, 256), 40);
  EXPECT_EQ(winport::FadeChannelStep(0, 255, 32), 1);   // 5-bit channels: target 31
  EXPECT_EQ(winport::FadeChannelStep(31, 0, 32), 30);
  PaintFixture f;
  f.page()->prefs.traceFading = 16;
  EXPECT_EQ(winport::FadeStepsForSpeed(f.page()), 1);
  f.page()->prefs.traceFading = 0;
  EXPECT_EQ(winport::FadeStepsForSpeed(f.page()), 8);
  f.page()->prefs.traceFading = 9;
  EXPECT_EQ(winport::FadeStepsForSpeed(f.page()), 4);
}

TEST_F(ViewPainting, GhostFadesTowardTheBackgroundStripeByStripe) {
  SketchObject* p = f.Point(50, 50);
  TestView view(f.page(), 100, 100);
  view.Paint();
  DrawPort* port = view.Port();
  winport::BeginObjectFade(port, p);
  EXPECT_EQ(port->fadeFramesLeft, 40);
  EXPECT_EQ(p->drawFlags, 0);  // the ghost flag was only for the call
  EXPECT_EQ(port->fadeDc->GetPixel(50, 50), Rgb(255, 127, 127));
  f.page()->traceArea = p->bounds;  // what the engine keeps of the fade
  // One call fades one stripe, so kFadeStripeCount calls make one frame: green and blue go from
  // 127 to 135 and the frames left from 40 to 39.
  for (int i = 0; i < winport::kFadeStripeCount; ++i) winport::FadeViewStep(port);
  EXPECT_EQ(port->fadeDc->GetPixel(50, 50), Rgb(255, 135, 135));
  EXPECT_EQ(port->fadeFramesLeft, 39);
  // The image shows the fading pixels under the drawing.
  p->hidden = kHiddenByUser;
  view.Paint();
  EXPECT_EQ(view.Pixel(50, 50), Rgb(255, 135, 135));
  // A resize keeps them in place and starts the count again.
  view.Resize(140, 120);
  view.Paint();
  EXPECT_EQ(port->bufferRect.right, 140);
  EXPECT_EQ(port->fadeFramesLeft, 40);
  EXPECT_EQ(view.Pixel(50, 50), Rgb(255, 135, 135));
  // The fade ends after its frames.
  for (int i = 0; i < 40 * winport::kFadeStripeCount; ++i) winport::FadeViewStep(port);
  EXPECT_EQ(port->fadeFramesLeft, 0);
  EXPECT_TRUE(IsEmptyRect(port->fadeRect));
  EXPECT_EQ(port->fadeDc->GetPixel(50, 50), kWhite);
}

TEST_F(ViewPainting, ClearingTheFadeLayerStopsTheFade) {
  SketchObject* p = f.Point(30, 30);
  TestView view(f.page(), 60, 60);
  view.Paint();
  winport::BeginObjectFade(view.Port(), p);
  // Emptied first, so that the right edge of 60 checked below comes from ClearFadeLayer and not
  // from earlier drawing.
  EmptyRect(&f.page()->invalidRect);
  winport::ClearFadeLayer(view.Port());
  EXPECT_EQ(view.Port()->fadeFramesLeft, 0);
  EXPECT_TRUE(IsEmptyRect(view.Port()->fadeRect));
  EXPECT_EQ(view.Port()->fadeDc->GetPixel(30, 30), kWhite);
  EXPECT_EQ(f.page()->invalidRect.right, 60);
  // Steps of every view of the document, through the current page.
  winport::BeginObjectFade(view.Port(), p);
  winport::StepViewFades();
  EXPECT_EQ(view.Port()->stripeIndex, 1);
}

TEST_F(ViewPainting, TextEditFrameWithItsHandle) {
  TestView view(f.page(), 200, 150);
  view.Paint();
  DrawPort* port = view.Port();
  port->currentDc = view.WindowDc();
  winport::DrawTextEditFrame(Rect16{50, 50, 150, 100}, port, true);
  // The handle is a 5 by 5 black square in the bottom right corner. Right 150 and bottom 100 are
  // exclusive, so it covers x 145 to 149 and y 95 to 99, and its neighbours at (144, 94) and (150,
  // 99) stay white.
  for (int y = 95; y < 100; ++y)
    for (int x = 145; x < 150; ++x) EXPECT_EQ(view.Pixel(x, y), kBlack) << x << "," << y;
  EXPECT_EQ(view.Pixel(144, 94), kWhite);
  EXPECT_EQ(view.Pixel(150, 99), kWhite);
  int black = 0, white = 0;
  for (int x = 50; x < 140; ++x) (view.Pixel(x, 50) == kBlack ? black : white)++;
  EXPECT_GT(black, 20);
  EXPECT_GT(white, 20);
}

TEST_F(ViewPainting, MarqueeInTheContrastColour) {
  for (ColorRef background : {kWhite, kBlack}) {
    PaintFixture g;
    g.SetBackground(background);
    TestView view(g.page(), 100, 100);
    view.Paint();
    view.Port()->currentDc = view.WindowDc();
    winport::DrawMarquee(Rect16{10, 10, 80, 60}, view.Port());
    ColorRef contrast = background == kWhite ? kBlack : kWhite;
    // A third colour adds more than 1000 to other, while background pixels add 1 each and number
    // at most 70. So other below 1000 shows that the edge holds just the two colours.
    int dashes = 0, other = 0;
    for (int x = 10; x < 80; ++x) {
      ColorRef p = view.Pixel(x, 10);
      (p == contrast ? dashes : p == background ? other : other += 1000)++;
    }
    EXPECT_GT(dashes, 30) << std::hex << background;
    EXPECT_LT(other, 1000) << std::hex << background;
    EXPECT_EQ(view.Pixel(40, 40), background);
  }
}

TEST_F(ViewPainting, OutputBackgroundLaysTheTracesOver) {
  SketchObject* p = f.Point(30, 30);
  TestView view(f.page(), 60, 60);
  view.Paint();
  winport::BeginObjectFade(view.Port(), p);
  f.page()->traceArea = p->bounds;
  std::unique_ptr<DeviceContext> out = CreateMemoryDc();
  DcObject bitmap = out->CreateCompatibleBitmap(60, 60);
  DcObject replaced = out->SelectObject(bitmap);
  DcObject white = out->CreateSolidBrush(kWhite);
  out->FillRect({0, 0, 60, 60}, white);
  DrawPort copy;
  winport::CopyPortForOutput(*view.Port(), &copy);
  copy.currentDc = out.get();
  copy.updateRect = {0, 0, 60, 60};
  g_outputState.outputFlag = 1;
  winport::DrawOutputBackground(&copy, f.page(), nullptr);
  g_outputState = kScreenOutputState;
  EXPECT_EQ(out->GetPixel(30, 30), Rgb(255, 127, 127));
  EXPECT_EQ(out->GetPixel(5, 5), kWhite);
  EXPECT_EQ(copy.interiorRop, 9);
  // The old bitmap goes back in before the deletion, because a GDI object must not be deleted
  // while it is selected into a device context.
  out->SelectObject(replaced);
  out->DeleteObject(bitmap);
  out->DeleteObject(white);
}

}  // namespace
