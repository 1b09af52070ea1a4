// Circles, arcs and their interiors: the arc stepper, the flattening of
// shapes the device cannot take whole, and the pixels the renderers draw
// through the view.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/model/sketch_object.h"
#include "kinds/data/arc_kind_data.h"
#include "tests/winport/test_view.h"
#include "winport/circle_arc_renderers.h"
#include "winport/render_framework.h"

namespace {

using winport::ArcStepper;

constexpr double kPi = std::numbers::pi;
constexpr ColorRef kNavy = Rgb(0, 0, 128);
constexpr ColorRef kMagenta = Rgb(255, 0, 255);
constexpr ColorRef kCyan = Rgb(0, 255, 255);
constexpr ColorRef kGreen = Rgb(0, 200, 0);

std::vector<PointD> Points(ArcStepper s) {
  std::vector<PointD> out;
  for (winport::BeginArcSteps(&s); !winport::ArcStepsDone(&s); winport::NextArcStep(&s)) out.push_back({s.x, s.y});
  return out;
}

/* Pixels of the colour in the view's box (left, top, right, bottom exclusive). */
int CountIn(TestView& view, DcRect box, ColorRef colour) {
  int n = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) n += view.Pixel(x, y) == colour;
  return n;
}

class CircleArcRenderers : public ::testing::Test {
 protected:
  PaintFixture f;
};

TEST_F(CircleArcRenderers, StepperGivesStepsPlusOnePointsWithAnglesGrowing) {
  struct Case {
    double r, start, end;
    int32_t steps;
  } cases[] = {
      {10, 0, kPi / 2, 4},            // trunc(pi/2 x 20 / 8) = 3, raised to 4
      {100, 0, kPi / 2, 39},          // trunc(pi/2 x 200 / 8)
      {1000, 0, 2 * kPi, 1024},       // capped
      {50, kPi / 2, 0, 58},           // from pi/2 on round to 0: three quarters of a turn
      {std::nan(""), 0, kPi, 4},      // a damaged radius takes the least
  };
  for (const Case& c : cases) {
    ArcStepper s = winport::MakeArcStepper(200, 100, c.r, c.r, c.start, c.end);
    std::vector<PointD> p = Points(s);
    winport::BeginArcSteps(&s);
    EXPECT_LE(s.sweep, 0.0) << c.r;
    EXPECT_EQ(s.steps, c.steps) << c.r << " " << c.start;
    ASSERT_EQ(p.size(), static_cast<size_t>(c.steps + 1));
    if (!std::isfinite(c.r)) continue;
    // Every point on the circle, the angle growing (clockwise on the screen) from start to end.
    double previous = c.start - 1e-9;
    for (const PointD& q : p) {
      EXPECT_NEAR(std::hypot(q.x - 200, q.y - 100), c.r, 1e-6);
      double a = std::atan2(q.y - 100, q.x - 200);
      while (a < previous - 1e-9) a += 2 * kPi;
      EXPECT_GE(a, previous);
      previous = a;
    }
    EXPECT_NEAR(p.front().x, 200 + c.r * std::cos(c.start), 1e-9);
    EXPECT_NEAR(p.back().x, 200 + c.r * std::cos(c.end), 1e-9);
    EXPECT_NEAR(p.back().y, 100 + c.r * std::sin(c.end), 1e-9);
  }
  // A full turn ends exactly where it began.
  std::vector<PointD> full = Points(winport::MakeArcStepper(0, 0, 37.3, 21.9, 0.3, 0.3 + 2 * kPi));
  EXPECT_EQ(full.back().x, full.front().x);
  EXPECT_EQ(full.back().y, full.front().y);
}

TEST_F(CircleArcRenderers, CirclesFromARadiusOfAThousandAreFlattened) {
  for (double r : {999.9, 1000.0}) {
    RecordingPort rec(400, 300);
    SketchObject* c = f.Circle(200, 150, r);
    winport::DrawCircle(&rec.port, c);
    bool whole = r < 1000;
    EXPECT_EQ(rec.dc.Named("Ellipse").size(), whole ? 1u : 0u) << r;
    std::vector<DcCall> lines = rec.dc.Named("Polyline");
    ASSERT_EQ(lines.size(), whole ? 0u : 1u) << r;
    if (!whole) {
      EXPECT_EQ(lines[0].points.size(), 1025u);
      EXPECT_EQ(lines[0].points.front().x, 1200);
      EXPECT_EQ(lines[0].points.back().x, 1200);
    }
  }
  // An ellipse box is flattened by either radius, into a polygon when filled.
  RecordingDc dc(100, 100);
  winport::DrawEllipseShape(&dc, {-1000, 10, 1002, 40}, true);
  ASSERT_EQ(dc.Named("Polygon").size(), 1u);
  EXPECT_EQ(dc.Named("Ellipse").size(), 0u);
  dc.Clear();
  winport::DrawEllipseShape(&dc, {10, 10, 40, 40}, false);
  ASSERT_EQ(dc.Named("Ellipse").size(), 1u);
  EXPECT_EQ(dc.Named("Ellipse")[0].points[1].x, 41);  // right and bottom plus 1
}

TEST_F(CircleArcRenderers, DeviceBoxRefusesWhatTheDeviceCannotTake) {
  Rect16 box;
  Point16 a, b;
  struct Case {
    double cx, r, start, end;
    bool drawn;
  } cases[] = {
      {100, 50, 0, kPi / 2, true},
      {100, 999, 0, 1, true},
      {100, 1000, 0, 1, false},          // a radius of 1000
      {29960, 50, 0, 1, false},          // reaching the device limit
      {-29960, 50, 0, 1, false},
      {100, 50, 0, 1e-4, false},         // both ends round to one device point
      {100, 50, 0, 2 * kPi, true},       // a full turn
      {100, 50, 1, 1 + 2 * kPi - 1e-12, true},  // a turn computed to 2 pi
  };
  for (const Case& c : cases) {
    ArcStepper s = winport::MakeArcStepper(c.cx, 100, c.r, c.r, c.start, c.end);
    EXPECT_EQ(winport::ArcToDeviceBox(&s, &box, &a, &b), c.drawn) << c.cx << " " << c.r << " " << c.end;
  }
  ArcStepper s = winport::MakeArcStepper(100, 100, 50, 50, 0, kPi / 2);
  ASSERT_TRUE(winport::ArcToDeviceBox(&s, &box, &a, &b));
  EXPECT_EQ(box.left, 50);
  EXPECT_EQ(box.bottom, 150);
  EXPECT_EQ(a.x, 150);
  EXPECT_EQ(a.y, 100);
  EXPECT_EQ(b.x, 100);
  EXPECT_EQ(b.y, 150);
}

TEST_F(CircleArcRenderers, CircleOutlinesAndTheirHighlight) {
  SketchObject* c = f.Circle(100, 100, 40);
  SketchObject* thick = f.Circle(250, 100, 40);
  thick->lineStyle = kLineThick;
  f.Select(c);
  TestView view(f.page(), 400, 200);
  view.Paint();
  SaveTestImage(view, "circles");
  EXPECT_EQ(view.Pixel(140, 100), kNavy);
  EXPECT_EQ(view.Pixel(100, 60), kNavy);
  EXPECT_EQ(view.Pixel(100, 100), kWhite);
  // The selection: two rings 2 units inside and outside.
  EXPECT_EQ(view.Pixel(142, 100), kMagenta);
  EXPECT_EQ(view.Pixel(138, 100), kMagenta);
  EXPECT_EQ(view.Pixel(141, 100), kWhite);
  // Thick: 3 wide.
  EXPECT_EQ(view.Pixel(289, 100), kNavy);
  EXPECT_EQ(view.Pixel(291, 100), kNavy);
  EXPECT_EQ(view.Pixel(293, 100), kWhite);
}

TEST_F(CircleArcRenderers, InteriorsFadeOnceLikePolygonInteriors) {
  // A fading disc and a fading polygon of the same colour take the same colour.
  SketchObject* disc = f.Disc(60, 60, 30, kGreen);
  const Point16 square[4] = {{120, 30}, {180, 30}, {180, 90}, {120, 90}};
  SketchObject* polygon = f.Polygon(square, kGreen);
  disc->drawFlags = polygon->drawFlags = kDrawFading;
  winport::SetDrawFadeLevel(10);
  TestView view(f.page(), 220, 120);
  view.Paint();
  ColorRef once = winport::FadeColorAt(kGreen, 10);
  EXPECT_EQ(view.Pixel(60, 60), once);
  EXPECT_EQ(view.Pixel(150, 60), once);
  winport::SetDrawFadeLevel(0);
}

TEST_F(CircleArcRenderers, PickedInteriorGetsAWideOutlineInTheHighlightColour) {
  SketchObject* disc = f.Disc(60, 60, 30, kGreen);
  disc->drawFlags = kDrawPicked;
  TestView view(f.page(), 120, 120);
  view.Paint();
  EXPECT_EQ(view.Pixel(90, 60), kCyan);
  EXPECT_EQ(view.Pixel(92, 60), kCyan);  // width 5
  EXPECT_EQ(view.Pixel(94, 60), kWhite);
  EXPECT_EQ(view.Pixel(60, 60), kGreen);
}

TEST_F(CircleArcRenderers, ArcsAndTheirHighlight) {
  // From 0 to pi/2: the quarter below and right of the centre (y grows down).
  SketchObject* arc = f.Arc(100, 100, 50, 0, kPi / 2, kNavy);
  f.Select(arc);
  TestView view(f.page(), 200, 200);
  view.Paint();
  SaveTestImage(view, "arc");
  int x = 100 + static_cast<int>(std::lround(50 * std::cos(kPi / 4)));
  int y = 100 + static_cast<int>(std::lround(50 * std::sin(kPi / 4)));
  EXPECT_GE(CountIn(view, {x - 1, y - 1, x + 2, y + 2}, kNavy), 1);
  EXPECT_EQ(CountIn(view, {0, 0, 100, 100}, kNavy), 0);  // the opposite quarter is not drawn
  EXPECT_EQ(CountIn(view, {0, 0, 200, 99}, kMagenta), 0);
  EXPECT_GE(CountIn(view, {x - 5, y - 5, x + 6, y + 6}, kMagenta), 4);
}

TEST_F(CircleArcRenderers, ShortArcsAreNotDrawnAndCollinearOnesAreTheirSegment) {
  RecordingPort rec(200, 200);
  SketchObject* tiny = f.Arc(100, 100, 1, 0, 1.5, kNavy);  // 1.5 units long
  winport::DrawArc(&rec.port, tiny);
  EXPECT_TRUE(rec.dc.calls.empty());
  SketchObject* flat = f.Arc(100, 100, 10, 0, 1, kNavy);
  auto* a = KindData<ArcKindData>(flat);
  a->orientation = 0;
  a->screenP1 = {20, 30};
  a->screenP2 = {120, 30};
  winport::DrawArc(&rec.port, flat);
  ASSERT_EQ(rec.dc.Named("Polyline").size(), 1u);
  EXPECT_EQ(rec.dc.Named("Polyline")[0].points[0].x, 20);
  EXPECT_EQ(rec.dc.Named("Polyline")[0].points[1].x, 120);
}

TEST_F(CircleArcRenderers, SectorsAndSegmentsFillTheirOwnParts) {
  SketchObject* sector = f.Arc(60, 60, 40, 0, kPi / 2, kGreen, 26);
  SketchObject* segment = f.Arc(180, 60, 40, 0, kPi / 2, kGreen, 27);
  TestView view(f.page(), 240, 120);
  view.Paint();
  SaveTestImage(view, "sector_segment");
  EXPECT_EQ(view.Pixel(70, 70), kGreen);   // near the centre, inside the sector
  EXPECT_EQ(view.Pixel(190, 70), kWhite);  // the same place is outside the segment
  EXPECT_EQ(view.Pixel(205, 85), kGreen);  // between chord and arc
  EXPECT_EQ(view.Pixel(50, 50), kWhite);   // the other quarters stay empty
  // Selected: hatched in the selection pass, with the hatch anchored at the screen centre.
  f.Select(sector);
  f.Select(segment);
  TestView hatched(f.page(), 240, 120);
  hatched.Paint();
  int hatch = 0;
  for (int y = 62; y < 90; ++y)
    for (int x = 62; x < 90; ++x) hatch += hatched.Pixel(x, y) != kGreen && hatched.Pixel(x, y) != kWhite;
  EXPECT_GT(hatch, 20);
}

TEST_F(CircleArcRenderers, SectorBeyondTheDeviceIsAFanFromItsCentre) {
  RecordingPort rec(200, 200);
  SketchObject* sector = f.Arc(100, 100, 5000, 0, kPi / 2, kGreen, 26);
  sector->drawFlags = kDrawPicked;
  winport::DrawArcInterior(&rec.port, sector);
  std::vector<DcCall> fans = rec.dc.Named("Polygon");
  ASSERT_EQ(fans.size(), 1u);
  EXPECT_EQ(fans[0].points.front().x, 100);
  EXPECT_EQ(fans[0].points.front().y, 100);
  // The pick outline runs from the centre along the arc and closes back to the centre.
  std::vector<DcCall> outline = rec.dc.Named("Polyline");
  ASSERT_EQ(outline.size(), 2u);
  EXPECT_EQ(outline[0].points.front().x, 100);
  EXPECT_EQ(outline[0].points.size(), fans[0].points.size());
  EXPECT_EQ(outline[1].points.back().x, 100);
  EXPECT_EQ(outline[1].points.back().y, 100);
  // Later pieces of an outline leave out the shared apex; only the last closes.
  RecordingDc dc(50, 50);
  const DcPoint piece[4] = {{5, 5}, {10, 5}, {20, 5}, {30, 5}};
  winport::DrawInteriorOutline(&dc, kCyan, piece, 4, false, false);
  ASSERT_EQ(dc.Named("Polyline").size(), 1u);
  EXPECT_EQ(dc.Named("Polyline")[0].points.front().x, 10);
  dc.Clear();
  winport::DrawInteriorOutline(&dc, kCyan, piece, 4, true, true);
  ASSERT_EQ(dc.Named("Polyline").size(), 2u);
  EXPECT_EQ(dc.Named("Polyline")[1].points.back().x, 5);
}

}  // namespace
