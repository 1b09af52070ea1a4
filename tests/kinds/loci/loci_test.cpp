// Loci and function plots: sampling along a path with the samples on the
// traced object's definition, joins and end handles, sample counts, the
// kind-data stream, plots of functions with their refined boundaries and
// jumps, the plot services, end-handle drags with their undo step, the
// locus as a path, and the Construct Locus command with its check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/idle_tasks.h"
#include "core/base/random_numbers.h"
#include "core/base/units.h"
#include "core/commands/command_table.h"
#include "core/model/dependency_walks.h"
#include "core/model/marks.h"
#include "core/model/selection.h"
#include "core/model/transfer_context.h"
#include "core/model/undo_records.h"
#include "core/storage/record_header.h"
#include "core/undo/undo.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/object_values.h"
#include "kinds/loci/function_plots.h"
#include "kinds/loci/loci.h"
#include "kinds/loci/locus_check.h"
#include "kinds/loci/locus_handles.h"
#include "kinds/paths/path_table.h"
#include "kinds/transforms/transforms.h"
#include "tests/kinds/kind_model_fixture.h"
#include "text/labels/auto_labels.h"

namespace {

constexpr double kEngineTwoPi = 6.2831853071796;

// The function of a test: f(x) by its name.
double (*g_function)(double) = nullptr;
int32_t g_form = 0;
bool FunctionValue(const SketchObject*, double x, double* y) {
  if (!g_function) return false;
  *y = g_function(x);
  return std::isfinite(*y);
}
int32_t FunctionForm(const SketchObject*) { return g_form; }

class LocusTest : public KindModelTest {
 protected:
  LocusTest() {
    page()->window = {0, 0, 800, 600};
    SetFunctionReader({FunctionValue, FunctionForm});
  }
  ~LocusTest() override {
    SetFunctionReader({});
    g_function = nullptr;
    g_form = 0;
  }

  static LocusKindData& Data(SketchObject* locus) { return *LocusData(locus); }
  std::vector<SketchObject*> Selection() { return SelectionOf(page()); }
  static LocusPointSample SampleAt(SketchObject* locus, int32_t i) { return LocusSampleAt(Data(locus), i); }

  /* A bare object of the kind, in the page's order, without parents. */
  SketchObject* Bare(int32_t kind, int32_t type) {
    CreationSpec spec{};
    spec.kind = kind;
    spec.type = type;
    int32_t status;
    return CreateObject(&spec, nullptr, 0, 0, nullptr, true, false, &status, false);
  }

  /* A coordinate system at (ox, oy) with the pixels per unit, on two labelled axes. */
  SketchObject* System(double ox, double oy, double unit) {
    SketchObject* xAxis = Bare(kKindAxis, 33);
    SketchObject* yAxis = Bare(kKindAxis, 33);
    StoreLabelText(xAxis, "x");
    StoreLabelText(yAxis, "y");
    CreationSpec spec{};
    spec.kind = kKindCoordinateSystem;
    spec.type = 34;
    int32_t status;
    SketchObject* cs = CreateObject(&spec, nullptr, MakeList({xAxis, yAxis}), 0, nullptr, true, false, &status, false);
    *KindData<CoordSystemKindData>(cs) = {ox, oy, unit, unit, unit, unit, kGridSquare, 0, 1};
    cs->defined = 1;
    return cs;
  }

  SketchObject* Plot(double (*f)(double), int32_t form, SketchObject* system) {
    g_function = f;
    g_form = form;
    SketchObject* function = Bare(kKindCalculation, 54);
    StoreLabelText(function, "f");
    function->defined = 1;
    return Build(kCodeFunctionPlot, {function, system});
  }

  /* A point on a circle about (cx, cy) of radius r, and the circle. */
  SketchObject* PointOnCircle(double cx, double cy, double r, SketchObject** circle) {
    *circle = Build(kCodeCircleByPoint, {Point(cx, cy), Point(cx + r, cy)});
    return Build(kCodePointOnPath, {*circle}, {1.0, 0.0});
  }
};

TEST_F(LocusTest, ALocusSampleLiesOnTheTracedObjectAtItsParameter) {
  SketchObject* circle;
  SketchObject* driver = PointOnCircle(0, 0, 100, &circle);
  SketchObject* fixed = Point(60, 20);
  SketchObject* mid = Build(kCodeMidpoint, {Build(kCodeSegment, {driver, fixed})});
  const PointD before = At(driver), midBefore = At(mid);
  bool reused = true;
  SketchObject* locus = ConstructLocus(mid, driver, circle, &reused);
  ASSERT_NE(locus, nullptr);
  EXPECT_FALSE(reused);
  EXPECT_EQ(locus->type, 37);  // a locus of a point is a path
  ASSERT_TRUE(locus->defined);
  LocusKindData& l = Data(locus);
  EXPECT_EQ(l.sampleCount, 250);
  EXPECT_EQ(l.rangeMode, kLocusClosed);
  EXPECT_EQ(l.stride, 24);
  ASSERT_EQ(ListCount(locus->parents), 5u);  // traced, path, driver, then the chain: segment, traced
  EXPECT_EQ(ObjectAt(locus->parents, 3)->constructionCode, kCodeSegment);
  EXPECT_EQ(ObjectAt(locus->parents, 4), mid);
  for (int32_t i = 0; i < l.sampleCount; ++i) {
    const LocusPointSample s = SampleAt(locus, i);
    ASSERT_NE(s.state, kSampleUndefined) << i;
    // The driver at the sample's angle, and the midpoint from it.
    const PointD d{100 * std::cos(s.parameter), -100 * std::sin(s.parameter)};
    EXPECT_NEAR(s.x, (d.x + 60) / 2, 0.5 + 1e-9) << i;
    EXPECT_NEAR(s.y, (d.y + 20) / 2, 0.5 + 1e-9) << i;
    if (i > 0) {
      EXPECT_EQ(s.state, kSampleJoined) << i;
    }
  }
  EXPECT_EQ(SampleAt(locus, 0).state, kSampleJoined);  // the closed locus joins across its wrap
  EXPECT_EQ(l.startHandle, kHandleNone);
  EXPECT_EQ(l.endHandle, kHandleNone);
  // The construction is left as it was.
  EXPECT_EQ(At(driver).x, before.x);
  EXPECT_EQ(At(mid).y, midBefore.y);
  EXPECT_EQ(Selection(), std::vector<SketchObject*>{locus});
  EXPECT_EQ(LocusSamplingDepth(), 0);

  // Dragging a parent of the chain moves the locus.
  Drag(fixed, 160, 20);
  EXPECT_NEAR(SampleAt(locus, 0).x, (100 + 160) / 2.0, 0.5 + 1e-9);
}

TEST_F(LocusTest, SampleCountsAndTheirSteps) {
  SketchObject* circle;
  SketchObject* driver = PointOnCircle(0, 0, 50, &circle);
  SketchObject* mid = Build(kCodeMidpoint, {Build(kCodeSegment, {driver, Point(0, 0)})});
  SketchObject* locus = ConstructLocus(mid, driver, circle, nullptr);
  ASSERT_NE(locus, nullptr);
  EXPECT_TRUE(SetLocusSampleCount(locus, 5));
  EXPECT_EQ(Data(locus).sampleCount, 10);
  EXPECT_TRUE(SetLocusSampleCount(locus, 20000));
  EXPECT_EQ(Data(locus).sampleCount, 10000);
  SetLocusSampleCount(locus, 250);
  StepLocusSampleCount(locus, true);
  EXPECT_EQ(Data(locus).sampleCount, 332);
  SetLocusSampleCount(locus, 250);
  StepLocusSampleCount(locus, false);
  EXPECT_EQ(Data(locus).sampleCount, 187);
  SetLocusSampleCount(locus, 10);
  StepLocusSampleCount(locus, false);
  EXPECT_EQ(Data(locus).sampleCount, 10);
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_FALSE(SetLocusSampleCount(locus, 500));
  }
  EXPECT_EQ(Data(locus).sampleCount, 10);  // a failed resize keeps the count

  // Other traced kinds take the default by their row's factor.
  SketchObject* c = Build(kCodeCircleByPoint, {driver, Point(5, 5)});
  SketchObject* circleLocus = ConstructLocus(c, driver, circle, nullptr);
  ASSERT_NE(circleLocus, nullptr);
  EXPECT_EQ(Data(circleLocus).sampleCount, 125);
  SketchObject* disc = Build(kCodeCircleInterior, {c});
  SketchObject* discLocus = ConstructLocus(disc, driver, circle, nullptr);
  ASSERT_NE(discLocus, nullptr);
  EXPECT_EQ(Data(discLocus).sampleCount, 31);
  EXPECT_EQ(Data(discLocus).ring, 2);
  SketchObject* triangle = Build(kCodePolygonInterior, {driver, Point(5, 5), Point(9, 1)});
  SketchObject* polygonLocus = ConstructLocus(triangle, driver, circle, nullptr);
  ASSERT_NE(polygonLocus, nullptr);
  EXPECT_EQ(Data(polygonLocus).stride, 4 + 4 * 3);
  EXPECT_TRUE(polygonLocus->defined);
}

TEST_F(LocusTest, TheStoredKindDataIsThirtyTwoBytes) {
  SketchObject* circle;
  SketchObject* driver = PointOnCircle(0, 0, 50, &circle);
  SketchObject* mid = Build(kCodeMidpoint, {Build(kCodeSegment, {driver, Point(0, 0)})});
  SketchObject* locus = ConstructLocus(mid, driver, circle, nullptr);
  const ObjectKind* kind = GetObjectKind(kKindLocus);
  uint8_t record[40] = {};
  TransferContext out;
  out.source = LiveEnd(locus);
  out.target = StoredEnd(record, 32);
  ASSERT_EQ(kind->streamKindData(&out), kResultOk);
  EXPECT_EQ(LoadLE32(record + 16), 250u);
  EXPECT_EQ(LoadLE16(record + 20), kPlotLocus);
  EXPECT_EQ(LoadLE16(record + 22), kLocusClosed);

  auto read = [&](int32_t size, int32_t version = kLayoutNative) {
    TransferContext in;
    in.source = StoredEnd(record, size, version, version);
    in.target = LiveEnd(locus);
    return kind->streamKindData(&in);
  };
  EXPECT_EQ(read(31), kResultDamaged);
  EXPECT_EQ(read(33), kResultRecordLong);
  StoreLE32(record + 16, 3);  // a count below 10
  EXPECT_EQ(read(32), kResultOk);
  EXPECT_EQ(Data(locus).sampleCount, 10);
  StoreLE16(record + 20, 5);  // a form no locus has
  EXPECT_EQ(read(32), kResultLocusFormUnknown);
  EXPECT_EQ(read(32, kLayoutHandheld), kResultOk);  // the handheld layout's form 5 reads as 4
  EXPECT_EQ(Data(locus).plotForm, kPlotLocus);
  StoreLE16(record + 20, 4);
  StoreLE16(record + 22, 4);  // a range mode no locus has
  EXPECT_EQ(read(32), kResultLocusFormUnknown);

  // Writing a form the handheld layout cannot hold leaves the object out.
  Data(locus).plotForm = 5;
  uint8_t handheld[32];
  TransferContext toHandheld;
  toHandheld.source = LiveEnd(locus);
  toHandheld.target = StoredEnd(handheld, 32, kLayoutHandheld, kLayoutHandheld);
  EXPECT_EQ(kind->streamKindData(&toHandheld), kResultLocusNotWritable);
  Data(locus).plotForm = kPlotLocus;
}

double SquareRoot(double x) { return std::sqrt(x); }
double Tangent(double x) { return std::tan(x); }
double Five(double) { return 5; }

TEST_F(LocusTest, APlotStartsWhereItsFunctionIsDefined) {
  SketchObject* system = System(400, 300, 20);
  SketchObject* plot = Plot(SquareRoot, 0, system);
  ASSERT_NE(plot, nullptr);
  LocusKindData& l = Data(plot);
  l.rangeStart = 10;  // as a stored (10, -10) domain
  l.rangeEnd = -10;
  RecomputeObject(plot, nullptr, true);
  ASSERT_TRUE(plot->defined);
  EXPECT_EQ(l.rangeStart, -10);  // sampled from -10 to 10, and the record holds them so
  EXPECT_EQ(l.rangeEnd, 10);
  EXPECT_EQ(l.sampleCount, 500);
  int32_t first = 0;
  while (first < l.sampleCount && SampleAt(plot, first).state == kSampleUndefined) ++first;
  ASSERT_LT(first, l.sampleCount);
  const LocusPointSample s = SampleAt(plot, first);
  EXPECT_NEAR(s.x, 400, 1);  // the origin's screen point, not the first sample past 0
  EXPECT_NEAR(s.y, 300, 1);
  EXPECT_EQ(SampleAt(plot, first + 1).state, kSampleJoined);
  EXPECT_EQ(l.endHandle, kHandleShown);
  EXPECT_LE(plot->bounds.right, 400 + 200 + 5 + 8 + 1);

  // A stored domain that is not finite leaves the plot undefined.
  l.rangeStart = NAN;
  RecomputeObject(plot, nullptr, true);
  EXPECT_FALSE(plot->defined);
}

TEST_F(LocusTest, APlotOfTheTangentBreaksAtEachAsymptote) {
  SketchObject* system = System(400, 300, 30);
  SketchObject* plot = Plot(Tangent, 0, system);
  LocusKindData& l = Data(plot);
  l.rangeStart = -10;
  l.rangeEnd = 10;
  RecomputeObject(plot, nullptr, true);
  ASSERT_TRUE(plot->defined);
  // No joined step runs across an asymptote (pi / 2 + k pi).
  int breaks = 0;
  for (int32_t i = 1; i < l.sampleCount; ++i) {
    const LocusPointSample a = SampleAt(plot, i - 1), b = SampleAt(plot, i);
    if (b.state != kSampleJoined) {
      ++breaks;
      continue;
    }
    const double k1 = std::floor((a.parameter - M_PI / 2) / M_PI), k2 = std::floor((b.parameter - M_PI / 2) / M_PI);
    EXPECT_EQ(k1, k2) << "joined across an asymptote at sample " << i;
  }
  EXPECT_GE(breaks, 6);
}

TEST_F(LocusTest, APolarPlotTurnsItsDirectionByRecurrence) {
  SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
  SketchObject* system = System(400, 300, 10);
  SketchObject* plot = Plot(Five, 2, system);
  ASSERT_TRUE(plot->defined);
  LocusKindData& l = Data(plot);
  EXPECT_EQ(l.rangeStart, 0);
  EXPECT_EQ(l.rangeEnd, kEngineTwoPi);
  for (int32_t i = 0; i < l.sampleCount; ++i) {
    const LocusPointSample s = SampleAt(plot, i);
    ASSERT_NE(s.state, kSampleUndefined);
    EXPECT_NEAR(std::hypot(s.x - 400, s.y - 300), 50, 1) << i;
  }
  char label[64];
  EXPECT_EQ(std::string(label, FunctionPlotLabelText(label, sizeof label, plot)), "r=f(theta)");
}

TEST_F(LocusTest, PlotServices) {
  SketchObject* system = System(400, 300, 20);
  SketchObject* plot = Plot(SquareRoot, 0, system);
  char label[64];
  EXPECT_EQ(std::string(label, FunctionPlotLabelText(label, sizeof label, plot)), "y=f(x)");
  Data(plot).plotForm = 1;
  EXPECT_EQ(std::string(label, FunctionPlotLabelText(label, sizeof label, plot)), "x=f(y)");
  EXPECT_EQ(FunctionPlotLabelText(label, 4, plot), 3u);  // cut to the buffer

  DefaultPlotDomain(plot, 0);
  EXPECT_EQ(Data(plot).rangeStart, -20);
  EXPECT_EQ(Data(plot).rangeEnd, 20);
  DefaultPlotDomain(plot, 1);
  EXPECT_EQ(Data(plot).rangeStart, 15);
  EXPECT_EQ(Data(plot).rangeEnd, -15);
  DefaultPlotDomain(plot, 3);
  EXPECT_EQ(Data(plot).rangeStart, 0);
  EXPECT_EQ(Data(plot).rangeEnd, 20);
  system->defined = 0;
  DefaultPlotDomain(plot, 0);
  EXPECT_EQ(Data(plot).rangeStart, 10);
  EXPECT_EQ(Data(plot).rangeEnd, -10);
  system->defined = 1;

  // Resetting the domains for a new form: an undo entry per plot, applied when replayed.
  DefaultPlotDomain(plot, 0);
  SketchObject* function = ObjectAt(plot->parents, 0);
  uint32_t size = 0;
  EXPECT_EQ(ResetPlotDomains(function, nullptr, 2, &size), 1);
  EXPECT_EQ(size, 24u);
  UndoSpec spec{11, kUndoNoType, 0, nullptr};
  uint32_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&spec, 1, size, &cursor);
  ASSERT_NE(record, nullptr);
  ResetPlotDomains(function, &cursor, 2, nullptr);
  EXPECT_EQ(Data(plot).rangeEnd, 20);  // unchanged until the step runs
  ASSERT_TRUE(FinishUndoRecord(record, cursor));
  ASSERT_EQ(PushUndoRecord(record, true), kResultOk);
  EXPECT_EQ(Data(plot).rangeStart, 0);
  EXPECT_EQ(Data(plot).rangeEnd, kEngineTwoPi);
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(Data(plot).rangeEnd, 20);
}

TEST_F(LocusTest, DraggingAnEndHandleAndUndoingIt) {
  for (int32_t mode : {kLocusBoundedStart, kLocusUnbounded}) {
    SCOPED_TRACE(mode);
    SketchObject* a = Point(100, 100);
    SketchObject* b = Point(300, 100);
    SketchObject* path = Build(mode == kLocusBoundedStart ? kCodeRay : kCodeLine, {a, b});
    // A free driver: a point on the path itself would widen the range to its place.
    SketchObject* driver = Point(150, 120);
    SketchObject* mid = Build(kCodeMidpoint, {Build(kCodeSegment, {driver, Point(100, 300)})});
    SketchObject* locus = ConstructLocus(mid, driver, path, nullptr);
    ASSERT_NE(locus, nullptr);
    LocusKindData& l = Data(locus);
    EXPECT_EQ(l.rangeMode, mode);
    l.rangeStart = 0.25;
    l.rangeEnd = 0.75;
    RecomputeObject(locus, nullptr, true);
    ASSERT_EQ(l.startHandle, kHandleShown);
    ASSERT_EQ(l.endHandle, kHandleShown);
    EXPECT_NEAR(std::fabs(l.startHandleDirection), M_PI, 1e-9);  // outward: to the left
    const LocusPointSample first = SampleAt(locus, 0);
    const PointD grab{static_cast<double>(first.x), static_cast<double>(first.y)};
    EXPECT_EQ(HitLocusEndpoint(locus, grab), kLocusStartEnd);
    EXPECT_EQ(HitLocusEndpoint(locus, {grab.x, grab.y + 20}), kLocusNoEnd);
    const double start = l.rangeStart, end = l.rangeEnd;
    UndoRecord* lastDone = PageLastDone(page());
    ASSERT_TRUE(BeginLocusEndpointDrag(locus, grab));
    EXPECT_NE(PageLastDone(page()), lastDone);  // the step is recorded when the drag begins
    // Along the line to the right, past the end: the start's parameter grows to 1.
    TrackLocusEndpointDrag({grab.x + 75, grab.y});
    if (mode == kLocusBoundedStart) {
      EXPECT_EQ(l.rangeStart, l.rangeEnd);  // empty at the dragged start
      EXPECT_NEAR(l.rangeStart, 1.0, 0.05);
    } else {
      EXPECT_EQ(l.rangeStart, end);  // the ends exchanged
      EXPECT_NEAR(l.rangeEnd, 1.0, 0.05);
    }
    EndLocusEndpointDrag();
    ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
    EXPECT_EQ(std::memcmp(&l.rangeStart, &start, sizeof start), 0);  // bit for bit
    EXPECT_EQ(std::memcmp(&l.rangeEnd, &end, sizeof end), 0);
  }
}

TEST_F(LocusTest, ALocusOfPointsIsAPath) {
  SketchObject* circle;
  SketchObject* driver = PointOnCircle(0, 0, 100, &circle);
  SketchObject* mid = Build(kCodeMidpoint, {Build(kCodeSegment, {driver, Point(0, 0)})});
  SketchObject* locus = ConstructLocus(mid, driver, circle, nullptr);
  ASSERT_NE(locus, nullptr);
  const PathRow* row = PathRowOf(locus);
  ASSERT_NE(row, nullptr);
  SketchObject* on = Build(kCodePointOnPath, {locus}, {0.25});
  ASSERT_TRUE(on->defined);
  EXPECT_NEAR(At(on).x, 0, 1e-9);  // a quarter of the way round: straight up, at half the radius
  EXPECT_NEAR(At(on).y, -50, 1e-9);
  PointD p;
  double u = -1;
  PathParameter stored;
  row->project(locus, {0, 60}, &p, &u, &stored);
  EXPECT_NEAR(u, 0.75, 1e-3);
  EXPECT_NEAR(std::hypot(p.x, p.y), 50, 1e-6);
  double length = 0;
  bool forward = true;
  ParameterRange range;
  row->travel(locus, 0.1, 0.9, &range, &length, &forward);
  EXPECT_FALSE(forward);  // the shorter way round a closed locus
  // Along the polyline of screen samples, a little longer than the circle.
  EXPECT_NEAR(length, 0.2 * kEngineTwoPi * 50, 0.05 * 0.2 * kEngineTwoPi * 50);
  // Its random parameter, with bounds outside the rectangle: one draw.
  const Rect16 away{5000, 5000, 5100, 5100};
  SetRandomSeed(1);
  row->newPoint(locus, true, &away, &stored, &p);
  EXPECT_DOUBLE_EQ(stored.t, 16838.0 / 32767);
  EXPECT_EQ(At(driver).x, 100);  // evaluations leave the driver where it was
}

// The locus of the midpoint Q of P and (200, 100), P on the circle about
// (100, 100) through (140, 100): a closed locus whose last sample is joined
// to sample 0, a segment that range lengths and travel count like any other.
TEST_F(LocusTest, AClosedLocusCountsItsClosingSegment) {
  SketchObject* circle = Build(kCodeCircleByPoint, {Point(100, 100), Point(140, 100)});
  SketchObject* p = Build(kCodePointOnPath, {circle}, {1.0, 0.0});
  SketchObject* q = Build(kCodeMidpoint, {Build(kCodeSegment, {p, Point(200, 100)})});
  SketchObject* locus = ConstructLocus(q, p, circle, nullptr);
  ASSERT_NE(locus, nullptr);
  ASSERT_EQ(Data(locus).sampleCount, 250);
  ASSERT_EQ(Data(locus).rangeMode, kLocusClosed);
  ASSERT_EQ(SampleAt(locus, 0).state, kSampleJoined);
  const PathRow* row = PathRowOf(locus);
  double length = 0;
  bool forward = true;
  ParameterRange range;
  row->travel(locus, 0.102, 0.898, &range, &length, &forward);
  EXPECT_FALSE(forward);
  EXPECT_DOUBLE_EQ(length, 30.82842712474619);
  // The whole way round is the polyline through every sample, closing segment included.
  double whole = 0;
  for (int32_t i = 0; i < 250; ++i) {
    const LocusPointSample a = SampleAt(locus, i), b = SampleAt(locus, (i + 1) % 250);
    whole += std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
  }
  double around = 0;
  row->rangeLength(locus, {0, 1}, &around);
  EXPECT_DOUBLE_EQ(around, whole);
}

TEST_F(LocusTest, ConstructLocusOffersTheSelectionOrAlerts) {
  SketchObject* circle;
  SketchObject* driver = PointOnCircle(0, 0, 100, &circle);
  SketchObject* mid = Build(kCodeMidpoint, {Build(kCodeSegment, {driver, Point(40, 0)})});
  SketchObject* unrelated = Point(7, 7);
  ActivateCurrentPage();

  SelectObject(mid);
  SelectObject(unrelated);
  RestartLocusCheckTask(-1, 1);
  ASSERT_TRUE(LocusCheckQueued());
  EXPECT_EQ(GetCommandHandler(kHandlerLocus)(0), 0);
  ASSERT_EQ(ui_.CallsNamed("ShowMessageDialog").size(), 1u);
  EXPECT_EQ(ui_.CallsNamed("ShowMessageDialog")[0].numbers[0], 109);

  DeselectAll();
  SelectObject(driver);
  SelectObject(mid);
  RestartLocusCheckTask(-1, 1);
  // A change of selection while the check waits ends it without a locus,
  // and the command checks the selection again for itself.
  DeselectObject(mid);
  SelectObject(mid);
  EXPECT_EQ(GetCommandHandler(kHandlerLocus)(0), 1);
  ASSERT_EQ(Selection().size(), 1u);
  SketchObject* locus = Selection()[0];
  EXPECT_EQ(locus->constructionCode, kCodeLocus);
  EXPECT_EQ(ObjectAt(locus->parents, 1), circle);  // the driver's path

  // The same selection again reuses the locus.
  DeselectAll();
  SelectObject(driver);
  SelectObject(mid);
  EXPECT_EQ(GetCommandHandler(kHandlerLocus)(0), 1);
  EXPECT_EQ(Selection()[0], locus);
  // Fewer than two objects define no locus.
  DeselectAll();
  SelectObject(mid);
  EXPECT_EQ(GetCommandHandler(kHandlerLocus)(0), 0);
}

TEST_F(LocusTest, TheCheckStopsWhenItsPageIsGone) {
  SketchObject* circle;
  SketchObject* driver = PointOnCircle(0, 0, 100, &circle);
  {
    TestPage other;
    SketchObject* a = Point(1, 1);
    SketchObject* b = Point(2, 2);
    ActivateCurrentPage();
    SelectObject(a);
    SelectObject(b);
    RestartLocusCheckTask(-1, 1);
    ASSERT_TRUE(LocusCheckQueued());
  }  // the front page is disposed of while the check waits
  SetCurrentPage(page());
  for (int pass = 0; pass < 100 && LocusCheckQueued(); ++pass) IdleTick();
  EXPECT_FALSE(LocusCheckQueued());
  EXPECT_NE(driver, nullptr);
}

TEST_F(LocusTest, WithoutABufferNothingIsSampledOrDrawn) {
  SketchObject* circle;
  SketchObject* driver = PointOnCircle(0, 0, 100, &circle);
  SketchObject* mid = Build(kCodeMidpoint, {Build(kCodeSegment, {driver, Point(40, 0)})});
  HandleList parents = 0;
  ASSERT_TRUE(MakeLocusParents(mid, driver, circle, &parents));
  page()->creationContext = kCreateReadingStream;
  int32_t status;
  SketchObject* locus = CreateObjectByCode(kCodeLocus, nullptr, parents, 0, true, false, &status);
  page()->creationContext = kCreateInteractive;
  ASSERT_NE(locus, nullptr);
  EXPECT_EQ(Data(locus).samples, nullptr);
  RecomputeObject(locus, nullptr, true);
  EXPECT_FALSE(locus->defined);
  GetObjectKind(kKindLocus)->drawScaled(nullptr, locus, nullptr);
  EXPECT_EQ(GetObjectKind(kKindLocus)->hitTest(locus, {0, 0}), 0);
}

// For random figures every sample lies on the traced object's definition at
// its driver's parameter: the reflection of a point on a line across another
// line, and the rotation of a midpoint about a fixed point as the driver runs
// round a circle.
TEST_F(LocusTest, RandomLociSampleTheirDefinitions) {
  std::mt19937_64 random(2142);
  std::uniform_real_distribution<double> coordinate(-300, 300);
  auto at = [&] { return Point(400 + coordinate(random), 300 + coordinate(random)); };
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    // A line path, its driver a free point: the reflection across a mirror.
    SketchObject* a = at(), *b = at(), *m1 = at(), *m2 = at();
    SketchObject* path = Build(kCodeLine, {a, b});
    SketchObject* driver = at();
    SketchObject* mirror = Build(kCodeLine, {m1, m2});
    SketchObject* image = Build(kCodeReflect, {driver, mirror});
    SketchObject* reflection = ConstructLocus(image, driver, path, nullptr);
    ASSERT_NE(reflection, nullptr);
    const PointD pa = At(a), pb = At(b), q1 = At(m1), q2 = At(m2);
    for (int32_t i = 0; i < Data(reflection).sampleCount; ++i) {
      const LocusPointSample s = SampleAt(reflection, i);
      if (s.state == kSampleUndefined) continue;
      const PointD d{pa.x + s.parameter * (pb.x - pa.x), pa.y + s.parameter * (pb.y - pa.y)};
      const double mx = q2.x - q1.x, my = q2.y - q1.y,
                   e = ((d.x - q1.x) * mx + (d.y - q1.y) * my) / (mx * mx + my * my);
      const PointD r{2 * (q1.x + e * mx) - d.x, 2 * (q1.y + e * my) - d.y};
      ASSERT_NEAR(s.x, r.x, 0.5 + 1e-6) << i;
      ASSERT_NEAR(s.y, r.y, 0.5 + 1e-6) << i;
    }
    // A circle path: the midpoint of the driver and a point, rotated about that point.
    SketchObject* centre = at(), *rim = at(), *fixed = at();
    SketchObject* circle = Build(kCodeCircleByPoint, {centre, rim});
    SketchObject* onCircle = Build(kCodePointOnPath, {circle}, {1.0, 0.0});
    SketchObject* middle = Build(kCodeMidpoint, {Build(kCodeSegment, {onCircle, fixed})});
    const double degrees = coordinate(random);
    TransformParamBlock block{};
    const double radians = AngleToRadians(degrees, kAngleDegrees);
    block.angle = {-std::sin(radians), std::cos(radians), degrees, kAngleDegrees, 0};
    HandleList list = 0;
    ASSERT_TRUE(MakeTransformParamList(block, *GetTransformVariant(11), &list));
    int32_t status;
    SketchObject* turned =
        CreateObjectByCode(kCodeRotateFixed, nullptr, MakeList({middle, fixed}), list, true, false, &status);
    RecomputeObject(turned, nullptr, true);
    SketchObject* rotation = ConstructLocus(turned, onCircle, circle, nullptr);
    ASSERT_NE(rotation, nullptr);
    const PointD c = At(centre), f = At(fixed);
    const double r = std::hypot(At(rim).x - c.x, At(rim).y - c.y);
    for (int32_t i = 0; i < Data(rotation).sampleCount; ++i) {
      const LocusPointSample s = SampleAt(rotation, i);
      if (s.state == kSampleUndefined) continue;
      const PointD d{c.x + r * std::cos(s.parameter), c.y - r * std::sin(s.parameter)};
      const PointD mid{(d.x + f.x) / 2 - f.x, (d.y + f.y) / 2 - f.y};
      const PointD expected{f.x + block.angle.cosine * mid.x - block.angle.minusSine * mid.y,
                            f.y + block.angle.minusSine * mid.x + block.angle.cosine * mid.y};
      ASSERT_NEAR(s.x, expected.x, 0.5 + 1e-6) << i;
      ASSERT_NEAR(s.y, expected.y, 0.5 + 1e-6) << i;
    }
  }
}

TEST_F(LocusTest, ADriverBeyondTheRangeWidensIt) {
  SketchObject* a = Point(100, 100), *b = Point(200, 100);
  SketchObject* line = Build(kCodeLine, {a, b});
  SketchObject* driver = Build(kCodePointOnPath, {line}, {0.5});
  SketchObject* mid = Build(kCodeMidpoint, {Build(kCodeSegment, {driver, Point(150, 300)})});
  SketchObject* locus = ConstructLocus(mid, driver, line, nullptr);
  ASSERT_NE(locus, nullptr);
  LocusKindData& l = Data(locus);
  l.rangeStart = 0.25;
  l.rangeEnd = 0.75;
  SetPointValue(driver, 400, 100, 1, nullptr, 0);  // t = 3 on the line
  RecomputeObject(locus, nullptr, true);
  EXPECT_EQ(l.rangeStart, 0.25);
  EXPECT_NEAR(l.rangeEnd, 3, 1e-12);
}

}  // namespace
