// Loci and iterated images: the curve buffer of point loci (pieces, breaks,
// clipping, straight runs), plotted points, end marks, highlights and their
// thinning, and the elements of the other categories, drawn through the
// kinds' draw slots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "kinds/data/arc_kind_data.h"
#include "kinds/data/iterated_image_kind_data.h"
#include "kinds/data/locus_elements.h"
#include "kinds/data/locus_kind_data.h"
#include "tests/winport/test_view.h"
#include "winport/locus_renderers.h"
#include "winport/render_framework.h"

namespace {

constexpr ColorRef kNavy = Rgb(0, 0, 128);
constexpr ColorRef kRed = Rgb(255, 0, 0);
constexpr ColorRef kGreen = Rgb(0, 200, 0);
constexpr ColorRef kMagenta = Rgb(255, 0, 255);

LocusPointSample Sample(int x, int y, int32_t state) {
  LocusPointSample s{};
  s.x = static_cast<int16_t>(x);
  s.y = static_cast<int16_t>(y);
  s.state = state;
  return s;
}

/* Elements of a struct type, each followed by its colour when colours are given. */
template <class T>
std::vector<uint8_t> Bytes(const std::vector<T>& elements, const std::vector<ColorRef>& colours = {}) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < elements.size(); ++i) {
    const auto* p = reinterpret_cast<const uint8_t*>(&elements[i]);
    out.insert(out.end(), p, p + sizeof(T));
    if (!colours.empty()) {
      uint32_t c = colours[i];
      const auto* q = reinterpret_cast<const uint8_t*>(&c);
      out.insert(out.end(), q, q + 4);
    }
  }
  return out;
}

void Draw(DrawPort* port, SketchObject* object, bool selected = false) {
  const ObjectKind* kind = GetObjectKind(object->kind);
  ASSERT_NE(kind, nullptr);
  (selected ? kind->drawSelected : kind->draw)(port, object);
}

class LocusRenderers : public ::testing::Test {
 protected:
  PaintFixture f;
};

TEST_F(LocusRenderers, LongCurvesAreDrawnInPiecesThatShareTheirEnds) {
  std::vector<LocusPointSample> samples;
  for (int i = 0; i < 1000; ++i) samples.push_back(Sample(10 + i % 300, 10 + i / 3, i == 0 ? 1 : 2));
  SketchObject* locus = f.PointLocus(samples);
  RecordingPort rec(400, 400);
  Draw(&rec.port, locus);
  std::vector<DcCall> pieces = rec.dc.Named("Polyline");
  ASSERT_EQ(pieces.size(), 3u);
  size_t total = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_LE(pieces[i].points.size(), 400u);
    total += pieces[i].points.size();
    if (i == 0) continue;
    EXPECT_EQ(pieces[i].points.front().x, pieces[i - 1].points.back().x);
    EXPECT_EQ(pieces[i].points.front().y, pieces[i - 1].points.back().y);
  }
  EXPECT_EQ(total, 1000u + 2);
  EXPECT_EQ(pieces[2].points.back().x, 10 + 999 % 300);
}

// The curve buffer lives on the stack: a frame of loci asks the engine's heap
// for nothing, so a full heap still draws the curve.
TEST_F(LocusRenderers, ACurveIsDrawnWithoutEngineMemory) {
  std::vector<LocusPointSample> samples;
  for (int i = 0; i < 500; ++i) samples.push_back(Sample(10 + i % 300, 10 + i / 3, i == 0 ? 1 : 2));
  SketchObject* locus = f.PointLocus(samples);
  RecordingPort rec(400, 400);
  const int64_t live = EngineLiveBlocks();
  {
    AllocFaultPlan full;
    full.exhausted = true;
    ScopedAllocFaults faults(full);
    Draw(&rec.port, locus);
    EXPECT_EQ(EngineInjectedFailures(), 0u) << "the drawing asked the engine's heap for a block";
  }
  EXPECT_EQ(EngineLiveBlocks(), live);
  EXPECT_EQ(rec.dc.Named("Polyline").size(), 2u);
}

TEST_F(LocusRenderers, UndefinedSamplesBreakTheCurveAndRunStartsBeginANewPiece) {
  std::vector<LocusPointSample> samples;
  for (int i = 0; i < 10; ++i) samples.push_back(Sample(10 + 5 * i, 50, i == 0 ? 1 : 2));
  samples.push_back(Sample(70, 50, 0));  // a gap
  for (int i = 0; i < 10; ++i) samples.push_back(Sample(80 + 5 * i, 50, i == 0 ? 1 : 2));
  for (int i = 0; i < 10; ++i) samples.push_back(Sample(10 + 5 * i, 80 + (i == 0 ? 20 : 0), i == 0 ? 1 : 2));
  samples.push_back(Sample(60, 100, 1));  // a new piece without a gap
  samples.push_back(Sample(70, 100, 2));
  SketchObject* locus = f.PointLocus(samples, kNavy);
  TestView view(f.page(), 160, 140);
  view.Paint();
  SaveTestImage(view, "locus_breaks");
  EXPECT_EQ(view.Pixel(30, 50), kNavy);
  EXPECT_EQ(view.Pixel(60, 50), kWhite);  // 55 .. 80 is the gap: left out
  EXPECT_EQ(view.Pixel(75, 50), kWhite);
  EXPECT_EQ(view.Pixel(90, 50), kNavy);
  EXPECT_EQ(view.Pixel(57, 90), kWhite);  // no line from (55, 80) to (60, 100)
  EXPECT_EQ(view.Pixel(65, 100), kNavy);
  (void)locus;
}

TEST_F(LocusRenderers, StretchesBeyondTheRepaintedAreaAreDropped) {
  // Left out of the window (its left edge grown by 5 is -5), along it outside, and back.
  std::vector<LocusPointSample> samples;
  int x[] = {100, 50, 10, -20, -40, -60, -80, -60, -30, 20, 60};
  for (size_t i = 0; i < std::size(x); ++i) samples.push_back(Sample(x[i], 50 + static_cast<int>(i), i ? 2 : 1));
  SketchObject* locus = f.PointLocus(samples);
  RecordingPort rec(200, 200);
  Draw(&rec.port, locus);
  std::vector<DcCall> pieces = rec.dc.Named("Polyline");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].points.back().x, -20);  // up to the first sample outside
  EXPECT_EQ(pieces[1].points.front().x, -30);  // from the last one outside
  for (const DcCall& p : pieces) {
    for (const DcPoint& q : p.points) EXPECT_NE(q.x, -80);
  }
}

TEST_F(LocusRenderers, StraightRunsBecomeOneLineWithTheirFixUps) {
  struct Case {
    std::vector<DcPoint> points;
    DcPoint from, to;
  } cases[] = {
      {{{10, 10}, {10, 20}, {10, 30}}, {10, 10}, {10, 30}},  // down: leaves out the last pixel
      {{{10, 10}, {10, 30}, {10, 20}}, {10, 10}, {10, 31}},  // down and back up: the whole range
      {{{30, 5}, {20, 5}, {10, 5}}, {11, 5}, {31, 5}},       // leftward: leaves out the last pixel
      {{{10, 5}, {30, 5}}, {10, 5}, {30, 5}},
      {{{7, 7}, {7, 7}}, {7, 7}, {7, 8}},                    // one pixel
  };
  for (const Case& c : cases) {
    RecordingDc dc(50, 50);
    winport::DrawPiecePolyline(&dc, c.points.data(), static_cast<int32_t>(c.points.size()));
    std::vector<DcCall> lines = dc.Named("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points[0].x, c.from.x);
    EXPECT_EQ(lines[0].points[0].y, c.from.y);
    EXPECT_EQ(lines[0].points[1].x, c.to.x);
    EXPECT_EQ(lines[0].points[1].y, c.to.y);
    EXPECT_TRUE(dc.Named("Polyline").empty());
  }
  RecordingDc dc(50, 50);
  const DcPoint bend[3] = {{10, 10}, {20, 10}, {20, 20}};
  winport::DrawPiecePolyline(&dc, bend, 3);
  EXPECT_EQ(dc.Named("Polyline").size(), 1u);
}

TEST_F(LocusRenderers, OpenLociEndInTheirMarks) {
  std::vector<LocusPointSample> samples;
  for (int i = 0; i < 20; ++i) samples.push_back(Sample(40 + 5 * i, 60, i ? 2 : 1));
  SketchObject* locus = f.PointLocus(samples, kNavy);
  locus->lineStyle = kLineDashed;
  auto* l = KindData<LocusKindData>(locus);
  l->startHandle = l->endHandle = winport::kEndMarkArrowhead;
  l->startHandleDirection = std::numbers::pi;  // outward: left at the start, right at the end
  l->endHandleDirection = 0;
  TestView view(f.page(), 200, 120);
  view.Paint();
  SaveTestImage(view, "locus_arrows");
  // The arrowhead at the end (135, 60) pointing right: solid strokes from (127, 56) and (127, 64).
  int stroke = 0;
  for (int x = 127; x < 135; ++x) {
    for (int y = 55; y < 66; ++y) stroke += view.Pixel(x, y) == kNavy && y != 60;
  }
  EXPECT_GE(stroke, 14);
  EXPECT_EQ(view.Pixel(48, 56), kNavy);  // the start's strokes open to the right, from (48, 56) and (48, 64)
  EXPECT_EQ(view.Pixel(48, 64), kNavy);
  // Squares: 3 x 3 centred on the ends.
  l->startHandle = l->endHandle = winport::kEndMarkSquare;
  locus->lineStyle = kLineNormal;
  RecordingPort rec(200, 120);
  Draw(&rec.port, locus);
  std::vector<DcCall> squares = rec.dc.Named("Rectangle");
  ASSERT_EQ(squares.size(), 2u);
  EXPECT_EQ(squares[0].points[0].x, 39);
  EXPECT_EQ(squares[0].points[1].x, 42);
  EXPECT_EQ(squares[1].points[0].x, 134);
}

TEST_F(LocusRenderers, EmptyOrDamagedSampleSetsDrawNothing) {
  SketchObject* empty = f.PointLocus({});
  auto* l = KindData<LocusKindData>(empty);
  l->startHandle = l->endHandle = winport::kEndMarkSquare;  // end marks would read sample N - 1
  RecordingPort rec(100, 100);
  Draw(&rec.port, empty);
  Draw(&rec.port, empty, true);
  EXPECT_TRUE(rec.dc.calls.empty());
  // A stride too small for the elements of its category.
  std::vector<StraightElement> segments = {{10, 10, 50, 50, 1}};
  SketchObject* narrow = f.Locus(kKindStraight, Bytes(segments), 8, 14, 6);
  KindData<LocusKindData>(narrow)->sampleCount = 1;
  Draw(&rec.port, narrow);
  EXPECT_TRUE(rec.dc.calls.empty());
  // A traced kind outside the table.
  SketchObject* unknown = f.Locus(kKindUnknown, Bytes(segments), sizeof(StraightElement), 14, 6);
  Draw(&rec.port, unknown);
  EXPECT_TRUE(rec.dc.calls.empty());
}

TEST_F(LocusRenderers, PlottedHighlightMarksTheFirstSampleAndAboutEverySixteenth) {
  // Sample i lies at y = 20 + i.
  std::vector<LocusPointSample> samples;
  for (int i = 0; i < 160; ++i) samples.push_back(Sample(20 + (i * 100) / 159, 20 + i, 1));
  SketchObject* locus = f.PointLocus(samples);
  KindData<LocusKindData>(locus)->pointsOnly = 1;
  RecordingPort rec(200, 200);
  Draw(&rec.port, locus, true);
  // f = 10 for bounds 100 wide: a step of 159 / 10 = 15.9.
  std::vector<DcCall> marks = rec.dc.Named("Rectangle");
  ASSERT_EQ(marks.size(), 11u);
  EXPECT_EQ(marks[0].points[0].y + 1 - 20, 0);
  for (size_t k = 1; k < marks.size(); ++k) {
    int gap = marks[k].points[0].y - marks[k - 1].points[0].y;
    EXPECT_TRUE(gap == 16 || gap == 15) << k << ": " << gap;
    EXPECT_EQ(marks[k].points[1].x - marks[k].points[0].x, 3);
  }
  // An integer step (15) would mark every 15th sample from the start.
  EXPECT_EQ(marks[1].points[0].y - marks[0].points[0].y, 16);
}

TEST_F(LocusRenderers, PlottedPointsAndIteratedImages) {
  std::vector<LocusPointSample> samples = {Sample(20, 20, 1), Sample(40, 20, 0), Sample(60, 20, 2)};
  SketchObject* locus = f.PointLocus(samples, kRed);
  KindData<LocusKindData>(locus)->pointsOnly = 1;
  RecordingPort rec(100, 100);
  Draw(&rec.port, locus);
  std::vector<DcCall> dots = rec.dc.Named("Rectangle");
  ASSERT_EQ(dots.size(), 2u);  // the undefined sample is not shown
  EXPECT_EQ(dots[0].points[0].x, 19);
  EXPECT_EQ(dots[0].points[1].x, 23);  // a size-3 point: x - 1 to x - 1 + 3 + 1
  EXPECT_EQ(rec.dc.GetPixel(20, 20), kRed);
  // An iterated image of points: its defined images as plotted points.
  SketchObject* point = f.Point(0, 0);
  std::vector<PointImageElement> images = {{30, 60, 1}, {50, 60, 0}, {70, 60, 1}};
  SketchObject* iterated = f.IteratedImage(point, Bytes(images), sizeof(PointImageElement), 0, kRed);
  rec.dc.Clear();
  Draw(&rec.port, iterated);
  EXPECT_EQ(rec.dc.Named("Rectangle").size(), 2u);
  EXPECT_EQ(rec.dc.GetPixel(70, 60), kRed);
}

TEST_F(LocusRenderers, PerSampleColoursColourEachStretchByItsEnd) {
  std::vector<LocusPointSample> samples = {Sample(10, 30, 1), Sample(50, 30, 2), Sample(90, 30, 2)};
  std::vector<uint8_t> bytes = Bytes(samples, {kRed, kGreen, kNavy});
  SketchObject* locus = f.Locus(kKindPoint, bytes, sizeof(LocusPointSample) + 4, 0, 6, kRed);
  KindData<LocusKindData>(locus)->perSampleColour = 1;
  RecordingPort rec(100, 60);
  Draw(&rec.port, locus);
  EXPECT_EQ(rec.dc.GetPixel(30, 30), kGreen);
  EXPECT_EQ(rec.dc.GetPixel(70, 30), kNavy);
}

TEST_F(LocusRenderers, JoinedHighlightIsTwoCopiesBesideTheCurve) {
  std::vector<LocusPointSample> samples = {Sample(20, 50, 1), Sample(60, 50, 2), Sample(100, 50, 2)};
  SketchObject* locus = f.PointLocus(samples);
  RecordingPort rec(140, 100);
  Draw(&rec.port, locus, true);
  std::vector<DcCall> copies = rec.dc.Named("Polyline");
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].points[1].y, 48);  // the inner point 2 away on each side
  EXPECT_EQ(copies[1].points[1].y, 52);
  EXPECT_EQ(rec.dc.GetPixel(60, 48), kMagenta);
  EXPECT_EQ(rec.dc.GetPixel(60, 50), kWhite);
}

TEST_F(LocusRenderers, StraightAndCircleElements) {
  std::vector<StraightElement> segments;
  for (int i = 0; i < 33; ++i) segments.push_back({static_cast<int16_t>(10 + 5 * i), 10, static_cast<int16_t>(10 + 5 * i), 40, i != 5});
  SketchObject* straight = f.Locus(kKindStraight, Bytes(segments), sizeof(StraightElement), 14, 6, kNavy);
  RecordingPort rec(200, 200);
  Draw(&rec.port, straight);
  EXPECT_EQ(rec.dc.Named("Polyline").size(), 32u);  // the undefined one is left out
  EXPECT_EQ(rec.dc.GetPixel(10, 20), kNavy);
  EXPECT_EQ(rec.dc.GetPixel(35, 20), kWhite);
  rec.dc.Clear();
  Draw(&rec.port, straight, true);
  // Open, 33 elements: a step of 2; each mark is a pair of offset copies.
  size_t pairs = rec.dc.Named("Polyline").size() / 2;
  EXPECT_GE(pairs, 15u);
  EXPECT_LE(pairs, 17u);
  std::vector<CircleElement> circles = {{{20, 60, 60, 100}, 1}, {{80, 60, 120, 100}, 1}};
  for (int32_t filled : {0, 1}) {
    SketchObject* round = f.Locus(kKindCircle, Bytes(circles), sizeof(CircleElement), filled, filled ? 2 : 6, kGreen);
    RecordingPort r(200, 200);
    Draw(&r.port, round);
    ASSERT_EQ(r.dc.Named("Ellipse").size(), 2u);
    EXPECT_EQ(r.dc.GetPixel(40, 80), filled ? kGreen : kWhite);
    EXPECT_EQ(r.dc.GetPixel(20, 80), kGreen);
  }
}

TEST_F(LocusRenderers, PolygonElementsOfAnyVertexCountWithTheirOwnColours) {
  // Two triangles: {defined, three vertices} and a colour each.
  struct Triangle {
    int32_t defined;
    Point16 v[3];
  };
  std::vector<Triangle> triangles = {{1, {{10, 10}, {60, 10}, {10, 60}}}, {1, {{70, 10}, {120, 10}, {70, 60}}}};
  std::vector<uint8_t> bytes = Bytes(triangles, {kRed, kGreen});
  SketchObject* locus = f.Locus(kKindPolygonInterior, bytes, sizeof(Triangle) + 4, 3, 2, kNavy);
  KindData<LocusKindData>(locus)->perSampleColour = 1;
  RecordingPort rec(140, 80);
  Draw(&rec.port, locus);
  EXPECT_EQ(rec.dc.GetPixel(20, 20), kRed);
  EXPECT_EQ(rec.dc.GetPixel(80, 20), kGreen);
  // Selected: hatched, every element.
  rec.dc.Clear();
  Draw(&rec.port, locus, true);
  EXPECT_EQ(rec.dc.Named("Polygon").size(), 2u);
}

TEST_F(LocusRenderers, ArcElementsByTypeAndFlattenedWhenLarge) {
  ArcElement arc{};
  arc.bounds = {40, 40, 120, 120};
  arc.centre = {80, 80};
  arc.radius = 40;
  arc.p1 = {120, 80};
  arc.p2 = {80, 120};
  arc.visible = 1;
  arc.orientation = 0xFF;
  ArcElement large = arc;
  large.radius = 2000;
  large.p1 = {2080, 80};
  large.p2 = {80, 2080};
  ArcElement flat = arc;
  flat.orientation = 0;
  std::vector<ArcElement> elements = {arc, large, flat};
  struct Case {
    int32_t type;
    const char* whole;
    const char* flattened;
  } cases[] = {{24, "Arc", "Polyline"}, {26, "Pie", "Polygon"}, {27, "Chord", "Polygon"}};
  for (const Case& c : cases) {
    SketchObject* locus = f.Locus(kKindArc, Bytes(elements), sizeof(ArcElement), c.type, c.type == 24 ? 6 : 2, kGreen);
    RecordingPort rec(200, 200);
    Draw(&rec.port, locus);
    EXPECT_EQ(rec.dc.Named(c.whole).size(), 1u) << c.type;
    // The flattened element, and the segment of the one that is not curved.
    EXPECT_EQ(rec.dc.Named(c.flattened).size(), c.type == 24 ? 2u : 1u) << c.type;
    if (c.type == 26) {
      EXPECT_EQ(rec.dc.GetPixel(90, 90), kGreen);
    }
  }
}

}  // namespace
