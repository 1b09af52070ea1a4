// Measurements and equations: the values of the measure types with their
// units, the value text with its names, rebuilt only when the units change,
// the kind-data stream in its layouts, the merge interface, and coordinates
// and equations in a coordinate system with their forms.
#include "kinds/values/measurements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/units.h"
#include "core/model/transfer_context.h"
#include "core/storage/counted_strings.h"
#include "core/storage/record_header.h"
#include "kinds/data/arc_kind_data.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/line_record.h"
#include "kinds/data/object_values.h"
#include "kinds/data/polygon_kind_data.h"
#include "kinds/values/equations.h"
#include "tests/kinds/value_object_fixture.h"
#include "tests/support/fake_text_port.h"
#include "tests/support/markup_test_util.h"
#include "text/drawing/text_drawing.h"
#include "text/editing/merge_interface.h"
#include "text/format/value_format.h"
#include "text/labels/auto_labels.h"
#include "text/labels/captions.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_node.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kUndefined = kUndefinedValue;
constexpr double kPi = 3.1415926535898;

using MeasurementTest = ValueObjectTest;

TEST_F(MeasurementTest, ValuesOfTheMeasureTypes) {
  struct Row {
    const char* what;
    std::function<SketchObject*()> make;
    double value;
  };
  const Row rows[] = {
      {"length", [&] { return Build(kCodeMeasureLength, {Segment(0, 0, 3, 4)}); }, 5},
      {"point to vertical line",
       [&] { return Build(kCodeMeasureDistance, {Point(5, 5), Build(kCodeLine, {Point(2, 0), Point(2, 10)})}); }, 3},
      {"point on a line",
       [&] { return Build(kCodeMeasureDistance, {Point(5, 5), Build(kCodeLine, {Point(0, 0), Point(10, 10)})}); }, 0},
      {"point to line",
       [&] { return Build(kCodeMeasureDistance, {Point(0, 10), Build(kCodeLine, {Point(0, 0), Point(10, 10)})}); },
       std::sqrt(50.0)},
      {"point to point", [&] { return Build(kCodeMeasureDistance, {Point(1, 1), Point(4, 5)}); }, 5},
      {"circumference", [&] { return Build(kCodeMeasureCircumference, {Build(kCodeCircleByPoint, {Point(0, 0), Point(10, 0)})}); },
       20 * kPi},
      {"radius", [&] { return Build(kCodeMeasureRadius, {Build(kCodeCircleByPoint, {Point(0, 0), Point(0, 7)})}); }, 7},
      {"slope", [&] { return Build(kCodeMeasureSlope, {Build(kCodeLine, {Point(0, 0), Point(10, -5)})}); }, 0.5},
      {"vertical slope", [&] { return Build(kCodeMeasureSlope, {Build(kCodeLine, {Point(3, 0), Point(3, 5)})}); },
       kUndefined},
      {"segment ratio", [&] { return Build(kCodeMeasureRatio, {Segment(0, 0, 6, 0), Segment(0, 0, 0, 3)}); }, 2},
      {"three-point ratio", [&] { return Build(kCodeMeasureRatio, {Point(0, 0), Point(10, 0), Point(5, 3)}); }, 0.5},
      {"three-point ratio, first two equal",
       [&] { return Build(kCodeMeasureRatio, {Point(1, 1), Point(1, 1), Point(5, 3)}); }, kInf},
      {"arc angle, two points", [&] {
         SketchObject* centre = Point(0, 0);
         SketchObject* c = Build(kCodeCircleByPoint, {centre, Point(10, 0)});
         return Build(kCodeMeasureArcAngle, {c, Point(10, 0), Point(0, -10)});  // a quarter turn upwards
       }, 90},
      {"arc length, three points", [&] {
         SketchObject* c = Build(kCodeCircleByPoint, {Point(0, 0), Point(10, 0)});
         return Build(kCodeMeasureArcLength, {c, Point(10, 0), Point(0, 10), Point(-10, 0)});
       }, 10 * kPi},
      {"arc angle, middle point at the start", [&] {
         // a2 is exactly 0: counted positive, so the sweep goes the long way round.
         SketchObject* c = Build(kCodeCircleByPoint, {Point(0, 0), Point(10, 0)});
         return Build(kCodeMeasureArcAngle, {c, Point(10, 0), Point(20, 0), Point(0, -10)});
       }, 270},
  };
  for (const Row& row : rows) {
    SketchObject* m = row.make();
    ASSERT_NE(m, nullptr) << row.what;
    const double v = ValueOf(m);
    if (std::isinf(row.value) || row.value == kUndefined) {
      EXPECT_EQ(v, row.value) << row.what;
    } else {
      EXPECT_NEAR(v, row.value, 1e-9) << row.what;
    }
  }
}

TEST_F(MeasurementTest, UndefinedSegmentsAndZeroLengths) {
  // A segment by two defined points that is itself undefined has length 0.
  SketchObject* degenerate = Build(kCodeSegment, {Point(5, 5), Point(5, 5)});
  ASSERT_EQ(degenerate->defined, 0);
  EXPECT_EQ(ValueOf(Build(kCodeMeasureLength, {degenerate})), 0);
  // A ratio needs both segments: with the undefined one there is no measurement.
  EXPECT_EQ(Build(kCodeMeasureRatio, {Segment(0, 0, 3, 4), degenerate})->defined, 0);
  // The ratio of lengths 5 and 0 is infinity, of 0 and 0 undefined (segments of those line records).
  auto segment = [&](double dx, double dy) {
    SketchObject* s = page_.MakeBareObject(kKindStraight, 14);
    s->defined = 1;
    MutableLineData(s)->dx = dx;
    MutableLineData(s)->dy = dy;
    return s;
  };
  const MeasureType* ratio = GetMeasureType(11);
  ASSERT_NE(ratio, nullptr);
  SketchObject* five[2] = {segment(3, 4), segment(0, 0)};
  SketchObject* zeros[2] = {segment(0, 0), segment(0, 0)};
  double v = 0;
  EXPECT_EQ(ratio->compute(nullptr, five, 2, &v), kMeasureDefined);
  EXPECT_EQ(v, kInf);
  EXPECT_EQ(ratio->compute(nullptr, zeros, 2, &v), kMeasureUndefinedValue);
  // An undefined parent makes the measurement undefined, not only its value.
  SketchObject* p = Point(0, 0);
  SketchObject* circle = Build(kCodeCircleByPoint, {p, Point(0, 4)});
  SketchObject* radius = Build(kCodeMeasureRadius, {circle});
  Drag(p, 0, 4);
  EXPECT_EQ(circle->defined, 0);
  EXPECT_EQ(radius->defined, 0);
  Drag(p, 0, 1);
  EXPECT_NEAR(ValueOf(radius), 3, 1e-12);
}

TEST_F(MeasurementTest, AreasOfEveryShape) {
  // Polygon interiors are made by their own kind; here their vertices are set directly.
  PointD square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  PointD reversed[4] = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
  for (PointD* vertices : {square, reversed}) {
    SketchObject* polygon = page_.MakeBareObject(kKindPolygonInterior, 16);
    polygon->defined = 1;
    KindData<PolygonKindData>(polygon)->vertexCount = 4;
    KindData<PolygonKindData>(polygon)->vertices = vertices;
    SketchObject* area = Build(kCodeMeasureArea, {polygon});
    EXPECT_NEAR(ValueOf(area), 100, 1e-9);
    KindData<PolygonKindData>(polygon)->vertices = nullptr;
  }
  SketchObject* circle = Build(kCodeCircleByPoint, {Point(0, 0), Point(10, 0)});
  EXPECT_DOUBLE_EQ(ValueOf(Build(kCodeMeasureArea, {circle})), 314.15926535898);
  SketchObject* disc = Build(kCodeCircleInterior, {circle});
  EXPECT_DOUBLE_EQ(ValueOf(Build(kCodeMeasureArea, {disc})), 314.15926535898);

  // A sector of a quarter turn and radius 10, and the segment of the same arc.
  for (int32_t type : {26, 27}) {
    SketchObject* arc = page_.MakeBareObject(kKindArcInterior, type);
    arc->defined = 1;
    ArcKindData* d = KindData<ArcKindData>(arc);
    d->radius = 10;
    d->firstAngle = 0;
    d->secondAngle = kPi / 2;
    d->orientation = 1;
    d->cacheStamp = arc->changeCounter - 1;  // stale: the sweep is worked out from the angles
    const double expected = type == 26 ? 25 * kPi : (kPi / 2 * 100 - 100) / 2;
    EXPECT_NEAR(ValueOf(Build(kCodeMeasureArea, {arc})), expected, 1e-9) << type;
  }

  // On a centimetre page areas divide by the factor squared.
  SetCurrentPageUnits({kUnitCentimetres, kAngleDegrees});
  const double f = PixelsPerUnit(kUnitCentimetres);
  SketchObject* other = Build(kCodeCircleByPoint, {Point(0, 0), Point(0, 20)});
  EXPECT_NEAR(ValueOf(Build(kCodeMeasureArea, {other})), kPi * 400 / (f * f), 1e-9);
}

TEST_F(MeasurementTest, AnglesInEachUnit) {
  SketchObject* a = Point(1, 0);
  SketchObject* b = Point(0, 0);
  SketchObject* up = Point(0, -1);
  SketchObject* down = Point(0, 1);
  EXPECT_NEAR(ValueOf(Build(kCodeMeasureAngle, {a, b, up})), 90, 1e-9);
  SketchObject* clockwise = Build(kCodeMeasureAngle, {a, b, down});
  EXPECT_NEAR(ValueOf(clockwise), 90, 1e-9);  // degrees: absolute
  SetCurrentPageUnits({kUnitPixels, kAngleDirectedDegrees});
  RecomputeObject(clockwise, nullptr, true);
  EXPECT_NEAR(ValueOf(clockwise), -90, 1e-9);
  SetCurrentPageUnits({kUnitPixels, kAngleRadians});
  RecomputeObject(clockwise, nullptr, true);
  EXPECT_NEAR(ValueOf(clockwise), -kPi / 2, 1e-12);
  EXPECT_NE(Text(clockwise).find("-0.5"), std::string::npos) << Text(clockwise);  // a multiple of pi
  // A point on the vertex gives no angle.
  EXPECT_EQ(ValueOf(Build(kCodeMeasureAngle, {b, b, up})), kUndefined);
}

TEST_F(MeasurementTest, ValueTextsAndNames) {
  SketchObject* ab = Segment(0, 0, 3, 4);
  SketchObject* m = Build(kCodeMeasureLength, {ab});
  ValueObjectData* d = ValueDataOf(m);
  ASSERT_NE(d, nullptr);
  d->precision = 2;
  BuildValueText(m);
  const std::string label(GetLabelText(ab, kLabelDerived));
  EXPECT_EQ(Text(m), "m " + label + " = 5.00 pixels") << Text(m);
  EXPECT_GT(m->bounds.right, m->bounds.left);  // the frame fits the text

  SetValueNoName(m);
  EXPECT_EQ(Text(m), "5.00 pixels");
  SetValueNameLabel(m);
  EXPECT_EQ(Text(m), std::string(GetLabelText(m, kLabelDerived)) + " = 5.00 pixels");
  SetValueNameStyle(m, kValueNameCustom, ParseTree("<T4xside>").release());
  EXPECT_EQ(Text(m), "side = 5.00 pixels");
  SetValueNameDefault(m);
  EXPECT_EQ(d->customName, nullptr);  // the replaced custom name is freed
  EXPECT_EQ(Text(m), "m " + label + " = 5.00 pixels");

  // A new value replaces only the number; new units rebuild the text.
  MarkupNode* before = m->textTree;
  Drag(ParentAt(ab, 1), 6, 8);
  EXPECT_EQ(m->textTree, before);
  EXPECT_EQ(Text(m), "m " + label + " = 10.00 pixels");
  SetCurrentPageUnits({kUnitInches, kAngleDegrees});
  RecomputeObject(m, nullptr, true);
  EXPECT_NE(m->textTree, before);
  char inches[32];
  std::snprintf(inches, sizeof inches, "%.2f", 10 / PixelsPerUnit(kUnitInches));
  EXPECT_EQ(Text(m), "m " + label + " = " + inches + "\xE8\x8B\xB1\xE5\xAF\xB8");  // 英寸

  // Unitless values show no unit; an undefined value the word.
  SketchObject* slope = Build(kCodeMeasureSlope, {Build(kCodeLine, {Point(3, 0), Point(3, 5)})});
  EXPECT_NE(Text(slope).find("undefined"), std::string::npos) << Text(slope);
}

TEST_F(MeasurementTest, ShortOfMemoryTheOldTextStays) {
  SketchObject* m = Build(kCodeMeasureLength, {Segment(0, 0, 3, 4)});
  const std::string before = Text(m);
  MarkupNode* tree = m->textTree;
  {
    AllocFaultPlan plan;
    plan.exhausted = true;
    ScopedAllocFaults faults(plan);
    EXPECT_FALSE(BuildValueText(m));
  }
  EXPECT_EQ(m->textTree, tree);
  EXPECT_EQ(Text(m), before);
  for (int32_t n = 0; n < 40; ++n) {  // failing at every step of a rebuild
    AllocFaultPlan plan;
    plan.succeedFirst = n;
    bool built = false;
    {
      ScopedAllocFaults faults(plan);
      built = BuildValueText(m);
    }
    EXPECT_EQ(Text(m), before) << n;
    if (built) break;
  }
}

TEST_F(MeasurementTest, KindDataStreams) {
  SketchObject* m = Build(kCodeMeasureLength, {Segment(0, 0, 3, 4)});
  ValueObjectData* d = ValueDataOf(m);
  d->precision = 5;
  SetValueNameStyle(m, kValueNameCustom, ParseTree("<T2xAB>").release());

  const std::vector<uint8_t> native = Stored(m);
  EXPECT_EQ(native.size() % 4, 0u);
  EXPECT_EQ(ValueWords(native, 3), (std::vector<uint16_t>{6, kValueNameCustom, 5}));
  ValueCreationRecord record = {};
  ASSERT_EQ(Read(native, &record), kResultOk);
  EXPECT_EQ(record.precision, 5);
  EXPECT_EQ(record.nameStyle, kValueNameCustom);
  ASSERT_NE(record.customName, nullptr);
  EXPECT_EQ(PlainTextOf(record.customName), "AB");
  FreeMarkupNode(record.customName);

  // The handheld layout writes precision 4 at most and no name.
  const std::vector<uint8_t> handheld = Stored(m, kLayoutHandheld);
  EXPECT_EQ(ValueWords(handheld, 4), (std::vector<uint16_t>{0, 0, 1, 4}));

  // Read back, a third word 0 takes the name from the stored text: "AB = " names it "AB".
  struct Case {
    const char* text;
    int32_t nameStyle;
    const char* name;
  };
  const Case cases[] = {{"AB = ", kValueNameCustom, "AB"}, {"  ==  ", kValueNoName, nullptr}, {"", kValueNoName, nullptr}};
  for (const Case& c : cases) {
    // A handheld record of the case's plain text and the value part {0, 0, 0, 3}.
    const size_t variable = CountedStringSize(std::strlen(c.text));
    std::vector<uint8_t> hand((12 + 4 + variable + 3) & ~size_t{3}, 0);
    uint8_t* at = hand.data();
    WriteRecordHeader(&at, kCaptionRecordTag, 4, static_cast<uint32_t>(hand.size() - 16));
    PackCountedString(std::span<uint8_t>(at + 4, variable), c.text);
    for (uint16_t w : {uint16_t{0}, uint16_t{0}, uint16_t{0}, uint16_t{3}}) {
      hand.push_back(static_cast<uint8_t>(w));
      hand.push_back(static_cast<uint8_t>(w >> 8));
    }
    ValueCreationRecord r = {};
    ASSERT_EQ(Read(hand, &r, kLayoutHandheld), kResultOk) << c.text;
    EXPECT_EQ(r.precision, 3);
    EXPECT_EQ(r.nameStyle, c.nameStyle) << c.text;
    if (c.name) {
      ASSERT_NE(r.customName, nullptr);
      EXPECT_EQ(PlainTextOf(r.customName), c.name);
    } else {
      EXPECT_EQ(r.customName, nullptr);
    }
    FreeMarkupNode(r.customName);
  }

  // A record cut short is damage, and nothing is made of it.
  std::vector<uint8_t> cut(native.begin(), native.end() - 4);
  ValueCreationRecord r = {};
  EXPECT_EQ(Read(cut, &r), kResultDamaged);
  EXPECT_EQ(r.customName, nullptr);

  // The creation record makes the same measurement.
  ValueCreationRecord again = {};
  ASSERT_EQ(Read(native, &again), kResultOk);
  SketchObject* copy = Build(kCodeMeasureLength, {Segment(0, 0, 3, 4)}, {}, &again);
  EXPECT_EQ(again.customName, nullptr);  // the object took it
  EXPECT_EQ(Text(copy), "AB = 5.00000 pixels");
}

TEST_F(MeasurementTest, MergeInterface) {
  SketchObject* m = Build(kCodeMeasureLength, {Segment(0, 0, 3, 4)});
  ValueDataOf(m)->precision = 1;
  const MergeInterface* merge = GetObjectKind(kKindMeasurement)->getValueInterface();
  ASSERT_NE(merge, nullptr);
  EXPECT_EQ(merge->hidesWhenMerged(m), 1);
  EXPECT_EQ(merge->partCount(m), 4);
  const int32_t rules[5][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 1}, {1, 1}};
  for (int32_t part = 0; part < 5; ++part) {
    int32_t changes = -1, drop = -1;
    merge->refreshRule(m, part, &changes, &drop);
    EXPECT_EQ(changes, rules[part][0]) << part;
    EXPECT_EQ(drop, rules[part][1]) << part;
  }
  int32_t flatten = 0, join = 0, wrap = 0, owned = 0;
  TextStyle style = {};
  Tree value(merge->render(m, 0, &flatten, &join, &wrap, &style, &owned));
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(PlainTextOf(value.get()), "5.0 pixels");
  MarkupNode* whole = merge->render(m, 1, &flatten, &join, &wrap, &style, &owned);
  EXPECT_EQ(whole, m->textTree);
  EXPECT_EQ(owned, 0);
  EXPECT_EQ(wrap, 1);
}

TEST_F(MeasurementTest, ValuesReadByOtherConstructions) {
  SketchObject* m = Build(kCodeMeasureLength, {Segment(0, 0, 3, 4)});
  double v = 0;
  ASSERT_TRUE(ObjectValue(m, &v));
  EXPECT_EQ(v, 5);
  SketchObject* slope = Build(kCodeMeasureSlope, {Build(kCodeLine, {Point(3, 0), Point(3, 5)})});
  EXPECT_FALSE(ObjectValue(slope, &v));
}

// --- Coordinates and equations ---

class EquationTest : public MeasurementTest {
 protected:
  EquationTest() { InstallCaptionKind(); }  // the text layer's kind: coordinates and equations are captions

  /* The shown alternative of the text's choice as plain text. */
  static std::string Shown(const SketchObject* o) {
    const MarkupNode* shown = o->textTree && o->textTree->kind == kChoiceNode ? ShownAlternative(o->textTree) : nullptr;
    return shown ? PlainTextOf(shown) : "(none)";
  }
  static int32_t ShownIndex(const SketchObject* o) { return ShownAlternativeIndex(o->textTree); }
};

TEST_F(EquationTest, CoordinatesOfAPoint) {
  SketchObject* system = System(100, 100, 10, 10);
  SketchObject* p = Point(130, 80);
  SketchObject* xy = Build(kCodeCoordinatesText, {p, system});
  ASSERT_NE(xy, nullptr);
  const std::string label(GetLabelText(p, kLabelDerived));
  EXPECT_EQ(Shown(xy), label + ": (3.00, 2.00)") << Shown(xy);
  MarkupNode* tree = xy->textTree;
  Drag(p, 90, 120);
  EXPECT_EQ(xy->textTree, tree);  // only the numbers change
  EXPECT_EQ(Shown(xy), label + ": (-1.00, -2.00)");
}

TEST_F(EquationTest, PolarCoordinatesFollowTheAngleUnit) {
  SetCurrentPageUnits({kUnitPixels, kAngleRadians});
  SketchObject* system = System(0, 0, 50, 50);
  SketchObject* p = Point(0, -50);  // (0, 1) in the system
  SketchObject* polar = Build(kCodePolarCoordinatesText, {p, system});
  ASSERT_NE(polar, nullptr);
  const std::string text = Shown(polar);
  EXPECT_NE(text.find("(1.00, 0.5"), std::string::npos) << text;  // theta as a multiple of pi
  MarkupNode* tree = polar->textTree;
  SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
  RecomputeObject(polar, nullptr, true);
  EXPECT_NE(polar->textTree, tree);  // the unit text was for radians: the whole text is new
  EXPECT_NE(Shown(polar).find("(1.00, 90.00"), std::string::npos) << Shown(polar);
  // At the origin theta is 0.
  Drag(p, 0, 0);
  EXPECT_NE(Shown(polar).find("(0.00, 0"), std::string::npos) << Shown(polar);
}

TEST_F(EquationTest, FormsOfLinesAndCircles) {
  SketchObject* system = System(0, 0, 10, 10);
  SketchObject* a = Point(0, 0);
  SketchObject* b = Point(10, -20);
  SketchObject* line = Build(kCodeLine, {a, b});
  SketchObject* equation = Build(kCodeLinearEquation, {line, system});
  ASSERT_NE(equation, nullptr);
  EXPECT_EQ(ShownIndex(equation), 1);  // y = mx + b
  EXPECT_NE(Shown(equation).find("= 2.00"), std::string::npos) << Shown(equation);
  Drag(b, 0, -20);  // vertical: x = c
  EXPECT_EQ(ShownIndex(equation), 2);
  Drag(b, 10, 0);  // horizontal: y = d
  EXPECT_EQ(ShownIndex(equation), 3);
  EXPECT_NE(Shown(equation).find("= 0.00"), std::string::npos) << Shown(equation);

  struct Row {
    double cx, cy, xUnit, yUnit;
    int32_t alternative;
  };
  const Row rows[] = {
      {30, -20, 10, 10, 1},  // (x - 3)^2 + (y - 2)^2
      {0, -20, 10, 10, 2},   // x^2 + (y - 2)^2
      {30, 0, 10, 10, 3},    // (x - 3)^2 + y^2
      {0, 0, 10, 10, 4},     // x^2 + y^2
      {0, 0, 10, 20, 5},     // different scales: an ellipse
  };
  for (const Row& row : rows) {
    SketchObject* s = System(0, 0, row.xUnit, row.yUnit);
    SketchObject* circle = Build(kCodeCircleByPoint, {Point(row.cx, row.cy), Point(row.cx + 20, row.cy)});
    SketchObject* e = Build(kCodeQuadraticEquation, {circle, s});
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ShownIndex(e), row.alternative) << row.cx << ", " << row.cy << " " << Shown(e);
  }
  SketchObject* circle = Build(kCodeCircleByPoint, {Point(30, -20), Point(50, -20)});
  SketchObject* e = Build(kCodeQuadraticEquation, {circle, System(0, 0, 10, 10)});
  EXPECT_NE(Shown(e).find("-3.00"), std::string::npos) << Shown(e);
  EXPECT_NE(Shown(e).find("-2.00"), std::string::npos) << Shown(e);
  EXPECT_NE(Shown(e).find("2.00"), std::string::npos) << Shown(e);
}

TEST_F(EquationTest, WithoutASystemTheTextIsUndefined) {
  SketchObject* system = System(0, 0, 0, 10);  // no scale
  SketchObject* xy = Build(kCodeCoordinatesText, {Point(1, 1), system});
  ASSERT_NE(xy, nullptr);
  EXPECT_EQ(xy->defined, 0);
}

TEST_F(EquationTest, TheFormTable) {
  // The groups are the runs of rising alternatives; every named slot fits the largest cache (37 items).
  int32_t expected[kEquationFormCount] = {1, 1, 1, 2, 3, 1, 2, 3, 4, 5};
  for (int32_t f = 0; f < kEquationFormCount; ++f) {
    const EquationForm* row = GetEquationForm(f);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->alternative, expected[f]) << f;
    EXPECT_EQ(row->templateItem, 17 + f);
    for (int32_t i = 0; i < kEquationNumbers; ++i) {
      EXPECT_EQ(row->slots[i] == 0, row->valueForms[i] == kValueNotShown) << f << " " << i;
    }
  }
  EXPECT_EQ(GetEquationForm(10), nullptr);
  EXPECT_EQ(GetEquationForm(-1), nullptr);
}

}  // namespace
