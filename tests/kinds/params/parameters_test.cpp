// Parameters: their limits, their values written as definitions, setting a
// value with and without undo (and the text it then shows), the parameter dialog's engine side and the +
// and - keys that join presses within 750 ms into one undo step.
#include "kinds/params/parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/selection.h"
#include "core/services/field_record.h"
#include "core/undo/undo.h"
#include "kinds/calc/calc_compile.h"
#include "kinds/definitions/calc_edits.h"
#include "text/labels/captions.h"
#include "kinds/values/measurements.h"
#include "tests/kinds/definitions/calc_objects_fixture.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/sketch_harness.h"
#include "tests/support/undo_inspect.h"

namespace {

constexpr CalcToken kMinus = 0x1005, kTimes = 0x1002, kPower = 0x1004;

// What the parameter dialog answers: OK or Cancel, and the fields it leaves.
struct DialogScript {
  int answer = 1;
  double value = 0;
  bool setValue = false;
  const char* name = nullptr;
  int32_t unitKind = -1;
  std::vector<FieldRecord> seen;  // the fields as the dialog got them (their texts below)
  std::string seenName, seenCaption;
};
DialogScript g_dialog;

int32_t PlayParameterDialog(int32_t kind, void* data, FieldChangeCallback, int32_t, int32_t) {
  if (kind != kDialogParameter) return 0;
  auto* f = static_cast<FieldRecord*>(data);
  g_dialog.seen.assign(f, f + 4);
  g_dialog.seenName = FieldText(&f[1]);
  g_dialog.seenCaption = FieldText(&f[3]);
  if (g_dialog.setValue) f[0].value.real = g_dialog.value;
  if (g_dialog.name) StoreFieldText(&f[1], g_dialog.name);
  if (g_dialog.unitKind >= 0) f[2].value.integer = g_dialog.unitKind;
  return g_dialog.answer;
}

// The styles of a parameter's text the in-place sets are held to a new build in.
struct ParameterStyle {
  const char* name;
  int32_t type;
  bool labelled;  // named by its label "r", as New Parameter names it; else by the template
};
constexpr ParameterStyle kParameterStyles[] = {
    // name               type                     labelled
    {"distance",          kTypeDistanceParameter, false},
    {"plain",             kTypePlainParameter,    false},
    {"angle",             kTypeAngleParameter,    false},
    {"labelled distance", kTypeDistanceParameter, true},
};

class ParameterTest : public CalcObjectsTest {
 protected:
  ParameterTest() {
    ui_.Services().RunModalDialog = PlayParameterDialog;
    g_dialog = {};
    Units(kUnitPixels, kAngleDegrees);
  }
  ~ParameterTest() override { g_dialog = {}; }

  /* A parameter of the number's definition (typed on the page as a calculation), with its type. */
  SketchObject* Parameter(const char* text) {
    SketchObject* p = Calc(Tokens(text));
    EXPECT_NE(p, nullptr) << text;
    SetParameterKind(p, true, true);
    EXPECT_TRUE(IsParameter(p)) << text;
    return p;
  }
  static std::vector<CalcToken> Written(double v, int32_t type, int32_t room = 40) {
    CalcDefinition d = {kFormPlain, 0, nullptr, 0};
    if (!NumberToCalcTokens(&d, room, v, type)) return {9999};
    std::vector<CalcToken> t(d.tokens, d.tokens + d.count);
    FreeCalcDefinition(&d);
    return t;
  }
  static ParameterSettings Settings(const SketchObject* p) { return CalculationDataOf(p)->settings; }
  /* Two parameters of the style and value, alike (null on a failure). */
  std::pair<SketchObject*, SketchObject*> StyledTwins(const ParameterStyle& style, double value) {
    SketchObject* p = MakeParameter(value, 0, 10, 1, 1, 0, style.type);
    SketchObject* twin = MakeParameter(value, 0, 10, 1, 1, 0, style.type);
    if (!p || !twin) return {nullptr, nullptr};
    if (style.labelled) {
      for (SketchObject* o : {p, twin}) {
        SetLabelText(o, "r", false);
        SetValueNameLabel(o);
      }
    }
    return {p, twin};
  }
};

TEST_F(ParameterTest, LimitsAreClampedOrderedAndStored) {
  SketchObject* p = Parameter("1");
  const struct {
    double start, end, speed, period, increment;
    int32_t continuous, direction;
    double wantStart, wantEnd, wantSpeed, wantPeriod, wantIncrement;
    uint16_t wantFlags;
  } rows[] = {
      // start   end    speed  period  inc  cont dir   start    end      speed    period  inc  flags
      {10,       5,     1,     1,      1,   1,   2,    5,       10,      1,       1,      1,   2},
      {3,        3,     1,     1,      1,   1,   0,    2,       3,       1,       1,      1,   0},
      {0,        1,     -2,    1,      1,   1,   0,    0,       1,       2,       1,      1,   1},
      {0,        1,     -2,    1,      1,   1,   2,    0,       1,       2,       1,      1,   2},
      {0,        1,     0,     1,      1,   1,   0,    0,       1,       1,       1,      1,   0},
      {0,        1,     1e6,   1,      1,   1,   0,    0,       1,       500000,  1,      1,   0},
      {0,        1,     1,     5000,   1,   1,   0,    0,       1,       1,       3600,   1,   0},
      {0,        1,     1,     0,      1,   1,   0,    0,       1,       1,       0.001,  1,   0},
      {0,        1,     1,     1,      0,   1,   0,    0,       1,       1,       1,      1,   0},
      {0,        1,     1,     1,      -3,  1,   0,    0,       1,       1,       1,      3,   0},
      {0,        1,     1,     1,      1,   0,   1,    0,       1,       1,       1,      1,   5},
      // Both ends into range first, then ordered: a range beyond the limits stays a range.
      {2e6,      3e6,   1,     1,      1,   1,   0,    999999,  1e6,     1,       1,      1,   0},
      {-3e6,     -2e6,  1,     1,      1,   1,   0,    -1e6,    -999999, 1,       1,      1,   0},
      {NAN,      4,     NAN,   NAN,    NAN, 1,   0,    0,       4,       1,       0.001,  1,   0},
  };
  for (const auto& r : rows) {
    ValidateParameterLimits(p, r.start, r.end, r.speed, r.period, r.increment, r.continuous, r.direction);
    const ParameterSettings s = Settings(p);
    const std::string row = std::to_string(r.start) + ".." + std::to_string(r.end);
    EXPECT_EQ(s.rangeStart, r.wantStart) << row;
    EXPECT_EQ(s.rangeEnd, r.wantEnd) << row;
    EXPECT_EQ(s.speed, r.wantSpeed) << row;
    EXPECT_EQ(s.period, r.wantPeriod) << row;
    EXPECT_EQ(s.increment, r.wantIncrement) << row;
    EXPECT_EQ(s.flags, r.wantFlags) << row;
  }
}

TEST_F(ParameterTest, AnAngleParameterShowsDegreesAndStoresRadians) {
  SketchObject* a = Parameter("30deg");
  EXPECT_EQ(a->type, kTypeAngleParameter);
  double start, end, speed, period, increment;
  int32_t continuous, direction;
  ASSERT_TRUE(GetParameterLimits(a, &start, &end, &speed, &period, &increment, &continuous, &direction, false));
  EXPECT_NEAR(increment, 5, 1e-12);
  EXPECT_NEAR(end, 360, 1e-9);
  EXPECT_NEAR(speed, 45, 1e-9);
  EXPECT_EQ(continuous, 1);
  EXPECT_EQ(direction, 0);
  ASSERT_TRUE(GetParameterLimits(a, nullptr, nullptr, nullptr, nullptr, &increment, nullptr, nullptr, true));
  EXPECT_DOUBLE_EQ(increment, 0.08726646259971667);
  ValidateParameterLimits(a, 0, 90, 10, 2, 15, 1, 0);
  EXPECT_NEAR(Settings(a).rangeEnd, 1.5707963267949, 1e-12);
  EXPECT_NEAR(Settings(a).increment, 15 * 0.017453292519943334, 1e-15);
}

TEST_F(ParameterTest, ValuesAsDefinitions) {
  EXPECT_EQ(Written(2.5, kTypePlainParameter), (std::vector<CalcToken>{2, 10, 5}));
  EXPECT_EQ(Written(100, kTypePlainParameter), (std::vector<CalcToken>{1, 0, 0}));
  EXPECT_EQ(Written(-3, kTypeAngleParameter), (std::vector<CalcToken>{kMinus, 3, 0x101}));
  EXPECT_EQ(Written(0.000012345, kTypePlainParameter),
            (std::vector<CalcToken>{1, 10, 2, 3, 4, 5, kTimes, 1, 0, kPower, kMinus, 5}));
  EXPECT_EQ(Written(1e12, kTypePlainParameter), (std::vector<CalcToken>{1, kTimes, 1, 0, kPower, 1, 2}));
  Units(kUnitCentimetres, kAngleRadians);
  EXPECT_EQ(Written(4, kTypeDistanceParameter), (std::vector<CalcToken>{4, 0x201}));
  EXPECT_EQ(Written(4, kTypeAngleParameter), (std::vector<CalcToken>{4, 0x100}));
  // The room must hold the "%#.9g" text and five more; no definition for what is no number.
  EXPECT_EQ(Written(2.5, kTypePlainParameter, 14), (std::vector<CalcToken>{9999}));  // "2.50000000": 10 + 5
  EXPECT_EQ(Written(2.5, kTypePlainParameter, 15), (std::vector<CalcToken>{2, 10, 5}));
  EXPECT_EQ(Written(INFINITY, kTypePlainParameter), (std::vector<CalcToken>{9999}));
  EXPECT_EQ(Written(NAN, kTypePlainParameter), (std::vector<CalcToken>{9999}));
}

/*
** A value's definition as it was written from its "%#.9g" text, with its
** room check on that text's length: the reference the written definitions
** are held to ({9999} for none).
*/
std::vector<CalcToken> PrintedDefinition(double v, int32_t type, int32_t room) {
  if (!std::isfinite(v)) return {9999};
  char text[48];
  const int length = std::snprintf(text, sizeof text, "%#.9g", v);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof text || room < length + 5) return {9999};
  std::string_view mantissa(text, static_cast<size_t>(length)), exponent;
  bool negativeExponent = false;
  if (const size_t mark = mantissa.find_first_of("eE"); mark != std::string_view::npos) {
    exponent = mantissa.substr(mark + 1);
    mantissa = mantissa.substr(0, mark);
    negativeExponent = exponent[0] == '-';
    exponent.remove_prefix(1);
    while (exponent.size() > 1 && exponent[0] == '0') exponent.remove_prefix(1);
  }
  while (mantissa.back() == '0') mantissa.remove_suffix(1);
  if (mantissa.back() == '.' || mantissa.back() == ',') mantissa.remove_suffix(1);
  std::vector<CalcToken> out;
  auto digits = [&out](std::string_view t) {
    for (char c : t) {
      if (c >= '0' && c <= '9') out.push_back(static_cast<CalcToken>(c - '0'));
      if (c == '-') out.push_back(kMinus);
      if (c == '.' || c == ',') out.push_back(kTokenPoint);
    }
  };
  digits(mantissa);
  const PageUnits units = CurrentPageUnits();
  if (type == kTypeAngleParameter) out.push_back(static_cast<CalcToken>(kClassAngleUnit + units.angleUnit));
  if (type == kTypeDistanceParameter) out.push_back(static_cast<CalcToken>(kClassDistanceUnit + units.distanceUnit));
  if (!exponent.empty()) {
    out.insert(out.end(), {kTimes, 1, 0, kPower});
    if (negativeExponent) out.push_back(kMinus);
    digits(exponent);
  }
  return out;
}

TEST_F(ParameterTest, DefinitionsAreThoseOfTheValuesPrintedText) {
  // Roundings that carry into a new digit or exponent, the bounds of the plain form, signs, zeros,
  // the smallest and largest numbers, and a sweep of magnitudes; each at rooms around its text's.
  std::vector<double> values = {0.0,          -0.0,         1,           -1,          0.1,         0.0001,
                                0.00009999999995, 0.000099999999, 9.9999999949, 9.99999999951, 999999999.4,
                                999999999.5,  123456789,    1234567891,  1e-300,      5e-324,      1.7976931348623157e308,
                                -2.5e-7,      1e100,        0.1 + 0.2,   20.032,      -0.004};
  uint64_t x = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 2000; ++i) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    const double mantissa = static_cast<double>(x >> 11) / 9007199254740992.0;  // [0, 1)
    const int exponent = static_cast<int>((x >> 3) % 41) - 20;
    values.push_back(((x & 1) ? -1 : 1) * mantissa * std::pow(10.0, exponent));
  }
  for (double v : values) {
    for (int32_t type : {kTypePlainParameter, kTypeDistanceParameter}) {
      for (int32_t room : {40, 21, 20, 19, 18, 17, 16, 15, 14, 13}) {
        ASSERT_EQ(Written(v, type, room), PrintedDefinition(v, type, room)) << v << " room " << room;
      }
    }
  }
}

TEST_F(ParameterTest, SettingAValueKeepsAParameterAndRefusesWhatIsNoNumber) {
  SketchObject* p = Parameter("1");
  SketchObject* twice = Calc(Tokens("m0*2"), {p});
  ASSERT_TRUE(SetParameterValue(p, 0.000012345, false));
  EXPECT_TRUE(IsParameterDefinition(p));
  EXPECT_EQ(p->type, kTypePlainParameter);
  EXPECT_DOUBLE_EQ(GetParameterValue(p), 0.000012345);
  const std::vector<CalcToken> before = TokensOf(p);
  EXPECT_FALSE(SetParameterValue(p, INFINITY, false));
  EXPECT_FALSE(SetParameterValue(p, NAN, true));
  EXPECT_EQ(TokensOf(p), before);
  EXPECT_FALSE(SetParameterValue(twice, 3, false));  // no parameter
  // With undo: one step, and undo gives the old value back to it and to what depends on it.
  const int depth = UndoDepth(page());
  ASSERT_TRUE(SetParameterValue(p, 7, true));
  EXPECT_EQ(UndoDepth(page()), depth + 1);
  EXPECT_DOUBLE_EQ(ValueOf(twice), 14);
  ASSERT_EQ(UndoCommand(0), kResultOk);
  EXPECT_DOUBLE_EQ(GetParameterValue(p), 0.000012345);
  EXPECT_DOUBLE_EQ(ValueOf(twice), 0.00002469);
}

TEST_F(ParameterTest, ASetValueShowsTheTextANewBuildGives) {
  // Under its label a parameter keeps its text and only its number is written again; under the
  // template its name is its definition, and only the name is built again besides. Each is set
  // through the rows in turn, its twin likewise but built anew after every row: digits that change
  // and digits that round the same, a sign, zero, the power of ten and back, a change of the page's
  // units, with a unit and without.
  struct Style {
    const char* name;
    int32_t type;
    bool labelled;
  };
  static constexpr Style kStyles[] = {
      // name         type                     labelled
      {"labelled", kTypeDistanceParameter, true},
      {"named", kTypeDistanceParameter, false},
      {"plain named", kTypePlainParameter, false},
  };
  struct Row {
    double value;
    bool unitsChange;    // the page's distance unit changes before the value is set
    const char* number;  // the number shown after " = "
    bool kept;           // the text kept (not built anew)
  };
  static constexpr Row kRows[] = {
      // value  units change  number  kept
      {2.345, false, "2.34", true},
      {2.3449, false, "2.34", true},
      {2.35, false, "2.35", true},
      {-0.004, false, "0.00", true},
      {0, false, "0.00", true},
      {99.996, false, "100.00", true},
      {1e7, false, "1.00", true},    // the slot's choice is made
      {12, false, "12.00", false},   // which a build does not make
      {12.5, true, "12.50", false},  // new units: built anew
      {13, false, "13.00", true},
  };
  for (const Style& style : kStyles) {
    Units(kUnitPixels, kAngleDegrees);
    SketchObject* p = MakeParameter(1, 0, 10, 1, 1, 0, style.type);
    SketchObject* twin = MakeParameter(1, 0, 10, 1, 1, 0, style.type);
    ASSERT_TRUE(p && twin);
    if (style.labelled) {
      for (SketchObject* o : {p, twin}) {
        SetLabelText(o, "r", false);
        SetValueNameLabel(o);
      }
      EXPECT_TRUE(ValueTextKeepsAllButItsNumber(p));
    } else {
      ASSERT_EQ(ValueDataOf(p)->nameStyle, kValueNameTemplate);
      EXPECT_FALSE(ValueTextKeepsAllButItsNumber(p));
    }
    for (const Row& row : kRows) {
      SCOPED_TRACE(testing::Message() << style.name << " " << row.value);
      if (row.unitsChange) Units(kUnitInches, kAngleDegrees);
      const MarkupNode* tree = p->textTree;
      ASSERT_TRUE(SetParameterValue(p, row.value, false));
      ASSERT_TRUE(SetParameterValue(twin, row.value, false));
      ASSERT_TRUE(BuildValueText(twin));
      EXPECT_EQ(MarkupText(p->textTree), MarkupText(twin->textTree));
      const std::string plain = PlainTextOf(p->textTree);
      EXPECT_NE(plain.find(std::string(" = ") + row.number), std::string::npos) << plain;
      EXPECT_EQ(p->textTree == tree, row.kept);
    }
  }
}

/* Two laid-out trees alike node for node: kinds, run texts, symbols, alternatives and metrics. */
void ExpectLaidOutAlike(const MarkupNode* a, const MarkupNode* b) {
  for (; a && b; a = a->nextSibling, b = b->nextSibling) {
    ASSERT_EQ(a->kind, b->kind);
    EXPECT_EQ(std::tie(a->x, a->y, a->width, a->overhang, a->alignAscent, a->ascent, a->descent, a->positions),
              std::tie(b->x, b->y, b->width, b->overhang, b->alignAscent, b->ascent, b->descent, b->positions));
    if (a->kind == kTextRunNode) {
      const auto* ra = static_cast<const TextRunNode*>(a);
      const auto* rb = static_cast<const TextRunNode*>(b);
      EXPECT_EQ(std::string_view(ra->chars ? ra->chars : "", static_cast<size_t>(ra->length)),
                std::string_view(rb->chars ? rb->chars : "", static_cast<size_t>(rb->length)));
    }
    if (a->kind == kSymbolNode) {
      EXPECT_EQ(static_cast<const SymbolNode*>(a)->code, static_cast<const SymbolNode*>(b)->code);
    }
    if (a->kind == kChoiceNode) {
      const auto* ca = static_cast<const ChoiceNode*>(a);
      const auto* cb = static_cast<const ChoiceNode*>(b);
      ASSERT_EQ(std::tie(ca->shown, ca->count), std::tie(cb->shown, cb->count));
      for (int32_t i = 0; i < ca->count; ++i) ExpectLaidOutAlike(ca->alternatives[i].tree, cb->alternatives[i].tree);
    }
    ExpectLaidOutAlike(a->firstChild, b->firstChild);
  }
  EXPECT_EQ(a == nullptr, b == nullptr);
}

/*
** A value set as a frame set it through a compile before a single number's
** was written in place: the reference for what SetParameterValue leaves.
*/
void SetThroughACompile(SketchObject* p, double value) {
  CalculationKindData* d = CalculationDataOf(p);
  CalcDefinition definition = {kFormPlain, 0, nullptr, 0};
  ASSERT_TRUE(NumberToCalcTokens(&definition, 40, value, p->type));
  CompiledExpression compiled = {};
  HandleList parents = 0;
  int32_t at = 0;
  ASSERT_EQ(CompileCalculation(&definition, 0, nullptr, &compiled, &parents, &at), kCompileOk);
  ListFree(&parents);
  ++p->changeCounter;
  EngineFree(d->tokens);
  FreeCompiledExpression(&d->compiled);
  d->tokens = definition.tokens;
  d->tokenCount = definition.count;
  d->compiled = compiled;
  const int32_t typeBefore = p->type;
  p->type = PlainCalculationType(d->compiled);
  if (p->type == typeBefore && CaptionValuesRefreshable(p) && (ValueTextKeepsAllButItsNumber(p) || RebuildValueName(p))) {
    RefreshCaptionNumbers(p);
  } else {
    RefreshCaptionValues(p);
  }
}

TEST_F(ParameterTest, AValueSetInPlaceLeavesWhatItsCompileLeft) {
  // A definition that stays a single number has its tokens and its one constant written in place,
  // and under the template its name's number too; one that takes or leaves the power of ten is
  // compiled. A twin set through each row by a compile (as before) holds the same definition,
  // compiled form, type, value, change count and bounds, and its text is alike node for node, laid
  // out as it is.
  struct Row {
    double value;
    bool unitsChange;  // centimetres and radians before the value is set
    bool inPlace;      // the compiled form kept, its constant written
  };
  static constexpr Row kRows[] = {
      // value          units change  in place
      {20.0333333333,   false,        true},
      {20.03,           false,        true},   // fewer tokens
      {123456.789,      false,        true},   // more: a new block
      {-7.25,           false,        true},
      {0,               false,        true},
      {-0.0,            false,        true},
      {2.5e-7,          false,        false},  // the power of ten
      {3.5,             false,        false},  // and back
      {4.25,            false,        true},
      {12.5,            true,         true},   // the text built anew for the new units
      {13,              false,        true},
      {-1e15,           false,        false},
  };
  for (const ParameterStyle& style : kParameterStyles) {
    Units(kUnitPixels, kAngleDegrees);
    auto [p, twin] = StyledTwins(style, 1);
    ASSERT_TRUE(p && twin);
    const uint32_t counter = p->changeCounter, twinCounter = twin->changeCounter;
    for (const Row& row : kRows) {
      SCOPED_TRACE(testing::Message() << style.name << " " << row.value);
      if (row.unitsChange) Units(kUnitCentimetres, kAngleRadians);
      const double* constants = CalculationDataOf(p)->compiled.constants;
      ASSERT_TRUE(SetParameterValue(p, row.value, false));
      SetThroughACompile(twin, row.value);
      EXPECT_EQ(CalculationDataOf(p)->compiled.constants == constants, row.inPlace);
      EXPECT_EQ(TokensOf(p), TokensOf(twin));
      const CompiledExpression& c = CalculationDataOf(p)->compiled;
      const CompiledExpression& t = CalculationDataOf(twin)->compiled;
      ASSERT_EQ(std::tie(c.tokenCount, c.constantCount, c.angleExponent, c.distanceExponent, c.dimensionInvalid),
                std::tie(t.tokenCount, t.constantCount, t.angleExponent, t.distanceExponent, t.dimensionInvalid));
      EXPECT_EQ(std::vector<ExprToken>(c.tokens, c.tokens + c.tokenCount),
                std::vector<ExprToken>(t.tokens, t.tokens + t.tokenCount));
      EXPECT_EQ(std::vector<double>(c.constants, c.constants + c.constantCount),
                std::vector<double>(t.constants, t.constants + t.constantCount));
      EXPECT_EQ(p->type, twin->type);
      EXPECT_EQ(p->changeCounter - counter, twin->changeCounter - twinCounter);
      EXPECT_EQ(GetParameterValue(p), GetParameterValue(twin));
      EXPECT_EQ(MarkupText(p->textTree), MarkupText(twin->textTree));
      ExpectLaidOutAlike(p->textTree, twin->textTree);
      EXPECT_EQ(std::tie(p->bounds.left, p->bounds.top, p->bounds.right, p->bounds.bottom),
                std::tie(twin->bounds.left, twin->bounds.top, twin->bounds.right, twin->bounds.bottom));
    }
  }
}

/*
** The text's laid-out size against that of a text built anew for the same
** value: the root's and its parts' metrics, and the frame the caption is
** given (its place aside); the redraw since the set covers the new frame.
*/
void ExpectLaidOutAsBuilt(const SketchObject* o, const SketchObject* built, const Rect16& redraw) {
  const MarkupNode* a = o->textTree;
  const MarkupNode* b = built->textTree;
  ASSERT_TRUE(a && b);
  EXPECT_EQ(PlainTextOf(a), PlainTextOf(b));
  for (; a && b; a = a == o->textTree ? a->firstChild : a->nextSibling, b = b == built->textTree ? b->firstChild : b->nextSibling) {
    SCOPED_TRACE(testing::Message() << "node of kind " << a->kind);
    ASSERT_EQ(a->kind, b->kind);
    EXPECT_EQ(std::tie(a->x, a->width, a->overhang, a->ascent, a->descent),
              std::tie(b->x, b->width, b->overhang, b->ascent, b->descent));
  }
  const Rect16& f = o->bounds;
  const Rect16& g = built->bounds;
  EXPECT_EQ(std::make_pair(f.right - f.left, f.bottom - f.top), std::make_pair(g.right - g.left, g.bottom - g.top));
  EXPECT_TRUE(redraw.left <= f.left && redraw.top <= f.top && redraw.right >= f.left + (g.right - g.left) &&
              redraw.bottom >= f.top + (g.bottom - g.top))
      << "redraw " << redraw.left << "," << redraw.top << "," << redraw.right << "," << redraw.bottom;
}

TEST_F(ParameterTest, AValueSetWithoutUndoIsLaidOutAsANewBuild) {
  // A set without undo writes the new number into the text it has; where the number's width
  // changes (more digits and fewer, a sign, into the power of ten and out of it) the text, the
  // frame and the redraw are those of a text built anew. The same for a calculation that follows a
  // parameter and a length measurement whose segment is dragged, both refreshed in place.
  static constexpr double kValues[] = {9.5, 10.5, 9.5, 123456.5, -9.5, 1e7, 3.5, -1e15, 0, 7.5};
  for (const ParameterStyle& style : kParameterStyles) {
    SCOPED_TRACE(style.name);
    auto [p, twin] = StyledTwins(style, 9.25);
    ASSERT_TRUE(p && twin);
    SketchObject* follows = Calc(Tokens("m0*1"), {p});
    SketchObject* twinFollows = Calc(Tokens("m0*1"), {twin});
    ASSERT_TRUE(follows && twinFollows);
    for (SketchObject* o : {follows, twinFollows}) {
      SetLabelText(o, "c", false);
      SetValueNameLabel(o);
    }
    for (double value : kValues) {
      SCOPED_TRACE(value);
      EmptyRect(&page()->invalidRect);
      ASSERT_TRUE(SetParameterValue(p, value, false));
      const Rect16 redraw = page()->invalidRect;
      ASSERT_TRUE(SetParameterValue(twin, value, false));
      ASSERT_TRUE(BuildValueText(twin));
      ASSERT_TRUE(BuildValueText(twinFollows));
      ExpectLaidOutAsBuilt(p, twin, redraw);
      ExpectLaidOutAsBuilt(follows, twinFollows, redraw);
    }
  }
  SketchObject* length = Length(9.5, "d");
  SketchObject* twinLength = Length(9.5, "d");
  ASSERT_TRUE(length && twinLength);
  for (double value : {10.5, 9.5, 123456.5, 0.0, 3.25}) {
    SCOPED_TRACE(value);
    EmptyRect(&page()->invalidRect);
    Drag(ParentAt(ParentAt(length, 0), 1), value, 0);
    const Rect16 redraw = page()->invalidRect;
    Drag(ParentAt(ParentAt(twinLength, 0), 1), value, 0);
    ASSERT_TRUE(BuildValueText(twinLength));
    ExpectLaidOutAsBuilt(length, twinLength, redraw);
  }
}

TEST_F(ParameterTest, HeldKeysAreOneUndoStep) {
  SketchObject* p = Parameter("1");
  SketchObject* twice = Calc(Tokens("m0*2"), {p});
  SelectObject(p);
  const int depth = UndoDepth(page());
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(StepSelectedParameters(true));
    ui_.AdvanceTick(100);
  }
  EXPECT_DOUBLE_EQ(GetParameterValue(p), 11);
  EXPECT_DOUBLE_EQ(ValueOf(twice), 22);
  EXPECT_EQ(UndoDepth(page()), depth + 1);
  ASSERT_EQ(UndoCommand(0), kResultOk);
  EXPECT_DOUBLE_EQ(GetParameterValue(p), 1);
  EXPECT_DOUBLE_EQ(ValueOf(twice), 2);

  // Three presses 100 ms apart; one 800 ms after the last is a new step, and so is a change of direction.
  SelectObject(p);
  for (int i = 0; i < 3; ++i) {
    StepSelectedParameters(true);
    ui_.AdvanceTick(100);
  }
  EXPECT_DOUBLE_EQ(GetParameterValue(p), 4);
  ui_.AdvanceTick(700);
  StepSelectedParameters(true);
  EXPECT_EQ(UndoDepth(page()), depth + 2);
  ui_.AdvanceTick(100);
  StepSelectedParameters(false);
  EXPECT_EQ(UndoDepth(page()), depth + 3);
  EXPECT_DOUBLE_EQ(GetParameterValue(p), 4);
  ASSERT_EQ(UndoCommand(0), kResultOk);
  ASSERT_EQ(UndoCommand(0), kResultOk);
  EXPECT_DOUBLE_EQ(GetParameterValue(p), 4);
  ASSERT_EQ(UndoCommand(0), kResultOk);
  EXPECT_DOUBLE_EQ(GetParameterValue(p), 1);
  DeselectAll();
  EXPECT_FALSE(StepSelectedParameters(true));  // nothing selected
}

TEST_F(ParameterTest, TheDialogOfAnExistingParameter) {
  SketchObject* p = Parameter("2cm");
  SetLabelText(p, "t", false);
  g_dialog.answer = 0;
  EXPECT_EQ(EditParameterDialog(p, nullptr, nullptr, nullptr, 0), 0);
  ASSERT_EQ(g_dialog.seen.size(), 4u);
  EXPECT_EQ(g_dialog.seen[2].value.integer, 2);  // a distance, the choice greyed
  EXPECT_EQ(g_dialog.seen[2].flags & kFieldEnabled, 0);
  EXPECT_EQ(g_dialog.seenName, "t");
  EXPECT_EQ(g_dialog.seenCaption, "Edit Parameter Value");
  g_dialog = {1, 3.5, true, "speed", 0};
  const int depth = UndoDepth(page());
  EXPECT_EQ(EditParameterDialog(p, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(GetLabelText(p, kLabelDerived), "speed");
  EXPECT_DOUBLE_EQ(GetParameterValue(p), 3.5);
  EXPECT_EQ(p->type, kTypeDistanceParameter);  // the unit kind is not applied to an existing one
  EXPECT_EQ(UndoDepth(page()), depth + 1);
}

TEST_F(ParameterTest, TheDialogOfANewParameter) {
  CalcDefinition d = {kFormPlain, 0, nullptr, 0};
  char name[16] = "a";
  double value = 1;
  g_dialog = {1, 45, true, "angle", 1};
  ASSERT_EQ(EditParameterDialog(nullptr, &value, &d, name, sizeof name), 1);
  EXPECT_EQ(g_dialog.seenCaption, "New Parameter");
  EXPECT_EQ(g_dialog.seenName, "a");
  EXPECT_NE(g_dialog.seen[2].flags & kFieldEnabled, 0);
  EXPECT_STREQ(name, "angle");
  EXPECT_DOUBLE_EQ(value, 45);
  EXPECT_EQ(std::vector<CalcToken>(d.tokens, d.tokens + d.count), (std::vector<CalcToken>{4, 5, 0x101}));
  FreeCalcDefinition(&d);
}

}  // namespace

TEST_F(ParameterTest, TheNamesMadeFromAValuesDefinitionFollowItsChange) {
  // A parameter or calculation named by its definition shows its number or expression as its name,
  // and so do the names of the calculations made from it. After each change, by any path, every such
  // text is the one a build from the present state gives.
  auto stale = [](std::initializer_list<SketchObject*> objects) {
    std::string found;
    for (SketchObject* o : objects) {
      const std::string shown = MarkupText(o->textTree);
      if (!BuildValueText(o)) return std::string("no build");
      if (MarkupText(o->textTree) != shown) found += shown + " instead of " + MarkupText(o->textTree) + "\n";
    }
    return found;
  };
  SketchObject* p = MakeParameter(9.25, 0, 10, 1, 1, 0, kTypeDistanceParameter);
  ASSERT_EQ(ValueDataOf(p)->nameStyle, kValueNameTemplate);
  SketchObject* c = Calc(Tokens("m0*1"), {p});
  SketchObject* d = Calc(Tokens("m0+1"), {c});
  SketchObject* labelled = Calc(Tokens("m0*2"), {p});
  SetLabelText(labelled, "e", false);
  SetValueNameLabel(labelled);
  const std::string before = MarkupText(d->textTree);
  const auto all = {p, c, d, labelled};

  ASSERT_TRUE(SetParameterValue(p, 10.5, false));  // a controller's or a held key's set
  EXPECT_EQ(stale(all), "");
  EXPECT_NE(MarkupText(d->textTree), before);
  ASSERT_TRUE(SetParameterValue(p, 123456.5, true));  // the dialog's, with undo
  EXPECT_EQ(stale(all), "");
  ASSERT_EQ(UndoCommand(0), kResultOk);
  EXPECT_EQ(stale(all), "");
  ASSERT_EQ(UndoCommand(1), kResultOk);
  EXPECT_EQ(stale(all), "");

  // A calculation named by its expression, edited with undo.
  SketchObject* q = Calc(Tokens("2+3"));
  SketchObject* r = Calc(Tokens("m0*1"), {q});
  std::vector<CalcToken> tokens = Tokens("2+4");
  CalcDefinition owned = {};
  ASSERT_TRUE(CopyCalcDefinition(&owned, DefinitionOf(tokens)));
  CompiledExpression compiled = {};
  HandleList parents = 0;
  int32_t at = 0;
  ASSERT_EQ(CompileCalculation(&owned, 0, nullptr, &compiled, &parents, &at), kCompileOk);
  ASSERT_EQ(RecordCalculationEdit(q, parents, &owned, &compiled), kResultOk);
  EXPECT_EQ(stale({q, r}), "");
  EXPECT_DOUBLE_EQ(ValueOf(r), 6);
  ASSERT_EQ(UndoCommand(0), kResultOk);
  EXPECT_EQ(stale({q, r}), "");
}
