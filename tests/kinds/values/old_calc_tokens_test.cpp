// The stored tokens of previous-version calculations converted into today's
// calculator tokens: numbers, references, floats with their units,
// constants, operators and functions, the hidden coordinate measurements,
// and every look-ahead bounded by the list.
#include "kinds/values/old_calc_tokens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch.h"
#include "tests/kinds/value_object_fixture.h"

namespace {

using Tokens = std::vector<CalcToken>;

constexpr CalcToken kOpen = kTokenOpen, kClose = kTokenClose, kPoint = kTokenPoint;
constexpr CalcToken kPlus = 0x1000, kTimes = 0x1002, kPower = 0x1004, kNegate = 0x1005;

/* The two words of a float as a native file (first word low) or a swapped one stores them. */
std::vector<uint16_t> FloatWords(float f, bool swapped) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  const auto low = static_cast<uint16_t>(bits), high = static_cast<uint16_t>(bits >> 16);
  return swapped ? std::vector<uint16_t>{high, low} : std::vector<uint16_t>{low, high};
}

class OldCalcTokensTest : public ValueObjectTest {
 protected:
  /* Converts the words over the references; the tokens, or the result code's "!n" in the first token. */
  Tokens Convert(const std::vector<uint16_t>& words, HandleList* references = nullptr, OldCalcContext context = {},
                 ResultCode* result = nullptr) {
    HandleList none = 0;
    CalcDefinition out{};
    const ResultCode r = ConvertOldCalcTokens(words, context, references ? references : &none, &out);
    if (result) *result = r;
    Tokens tokens(out.tokens, out.tokens + out.count);
    FreeCalcDefinition(&out);
    return tokens;
  }
  ResultCode ResultOf(const std::vector<uint16_t>& words, HandleList* references = nullptr, OldCalcContext context = {}) {
    ResultCode r = kResultOk;
    Convert(words, references, context, &r);
    return r;
  }
  static OldCalcContext Context(int32_t distanceUnit, int32_t angleUnit, SketchObject* system = nullptr) {
    return {distanceUnit, angleUnit, 96, false, system};
  }
  HandleList References(std::initializer_list<SketchObject*> objects) {
    HandleList list = 0;
    for (SketchObject* o : objects) EXPECT_TRUE(ListAppendObject(&list, o));
    lists_.push_back(list);
    return list;
  }
  ~OldCalcTokensTest() override {
    for (HandleList& l : lists_) ListFree(&l);
  }
  std::vector<HandleList> lists_;
};

TEST_F(OldCalcTokensTest, IntegersOperatorsAndReferences) {
  EXPECT_EQ(Convert({0x0003, 0xFFFF, 0x0004}), (Tokens{3, kPlus, 4}));
  EXPECT_EQ(Convert({1234}), (Tokens{1, 2, 3, 4}));
  HandleList refs = References({Point(0, 0), Point(1, 1)});
  EXPECT_EQ(Convert({0xFF9C}, &refs), (Tokens{0x6000}));
  EXPECT_EQ(Convert({0xFF9B}, &refs), (Tokens{0x6001}));
  HandleList one = References({Point(2, 2)});
  EXPECT_EQ(ResultOf({0xFF9B}, &one), kResultDamaged);  // beyond the references
  // The table of operators and functions, brackets, pi and e.
  EXPECT_EQ(Convert({0xFF38, 0xFFF7, 0xFFF8, 0xFFFC, 2, 0xFFF9, 0xFFF6, 0xFFFB, 0xFFE5, 0xFFFA, 0xFF2C, 0xFF32}),
            (Tokens{0x2000, kOpen, kTokenPi, 0x1003, 2, kClose, kClose, kNegate, kTokenE, kPower, 0x200A, 0x200C}));
}

TEST_F(OldCalcTokensTest, FloatsArePrintedInBracketsWithThePagesUnit) {
  struct Case {
    uint16_t word;
    float value;
    int32_t distanceUnit, angleUnit;
    Tokens expected;
  };
  const Case cases[] = {
      {0xFFE8, 2.5f, kUnitPixels, kAngleDegrees, {kOpen, 2, kPoint, 5, kClose}},
      {0xFFE8, -3, kUnitPixels, kAngleDegrees, {kOpen, kNegate, 3, kClose}},
      // 96 pixels at 96 pixels per inch are 2.54 centimetres.
      {0xFFE6, 96, kUnitCentimetres, kAngleDegrees, {kOpen, 2, kPoint, 5, 4, 0x201, kClose}},
      {0xFFE6, 48, kUnitInches, kAngleDegrees, {kOpen, 0, kPoint, 5, 0x202, kClose}},
      {0xFFE7, 3.14159265f / 2, kUnitPixels, kAngleDegrees, {kOpen, 9, 0, 0x101, kClose}},
      {0xFFE7, 0.5f, kUnitPixels, kAngleRadians, {kOpen, 0, kPoint, 5, 0x100, kClose}},
      {0xFFE8, 1.5e20f, kUnitPixels, kAngleDegrees, {kOpen, 1, kPoint, 5, kTimes, 1, 0, kPower, 2, 0, kClose}},
      {0xFFE8, 1e-5f, kUnitPixels, kAngleDegrees,
       {kOpen, 1, kTimes, 1, 0, kPower, kOpen, kNegate, 5, kClose, kClose}},
  };
  for (const Case& c : cases) {
    for (bool swapped : {false, true}) {
      std::vector<uint16_t> words = {c.word};
      const std::vector<uint16_t> f = FloatWords(c.value, swapped);
      words.insert(words.end(), f.begin(), f.end());
      OldCalcContext context = Context(c.distanceUnit, c.angleUnit);
      context.swapped = swapped;
      EXPECT_EQ(Convert(words, nullptr, context), c.expected) << std::hex << c.word << " " << c.value;
    }
  }
}

TEST_F(OldCalcTokensTest, LookAheadsStayInsideTheList) {
  EXPECT_EQ(ResultOf({0xFFE8}), kResultDamaged);
  EXPECT_EQ(ResultOf({0xFFE6, 0x0000}), kResultDamaged);
  EXPECT_EQ(ResultOf({0xFFE4, 0xFFF8}), kResultDamaged);
  EXPECT_EQ(ResultOf({0xFED3}, nullptr, Context(0, 1, Point(0, 0))), kResultDamaged);
  // A float that is not a number cannot be written: the calculation is unknown.
  const std::vector<uint16_t> nan = FloatWords(std::nanf(""), false);
  EXPECT_EQ(ResultOf({0xFFE8, nan[0], nan[1]}), kResultUnknownObjects);
}

TEST_F(OldCalcTokensTest, ConstantsTakeTheirUnitCode) {
  // Unit codes below 128 are the old distance units (1 centimetres), 128-130 the old angle units (129 directed degrees).
  EXPECT_EQ(Convert({0xFFE4, 0xFFF8, 129}), (Tokens{kTokenPi, 0x102}));
  EXPECT_EQ(Convert({0xFFE4, 0xFFF5, 1}), (Tokens{kTokenE, 0x201}));
  EXPECT_EQ(ResultOf({0xFFE4, 0x1234, 1}), kResultUnknownObjects);
  EXPECT_EQ(ResultOf({0xFFE4, 0xFFF8, 131}), kResultUnknownObjects);
  EXPECT_EQ(ResultOf({0xFFE4, 0xFFF8, 7}), kResultUnknownObjects);
}

TEST_F(OldCalcTokensTest, WordsThisVersionDoesNotKnowLeaveTheCalculationOut) {
  for (uint16_t word : {0x8000, 0xFED1, 0xFF2B, 0xFF9D, 0xFFE3, 0xFFE9, 0xFFF5}) {
    EXPECT_EQ(ResultOf({word}), kResultUnknownObjects) << std::hex << word;
  }
}

TEST_F(OldCalcTokensTest, CoordinateTokensMakeOneHiddenMeasurementOfTheSystem) {
  SketchObject* system = System(100, 100, 10, 10);
  SketchObject* a = Point(120, 80);
  SketchObject* mid = Build(kCodeMidpoint, {a, Point(140, 80)});
  HandleList refs = References({mid});
  const OldCalcContext context = Context(kUnitPixels, kAngleDegrees, system);
  // The abscissa of the midpoint's first parent: a new reference.
  EXPECT_EQ(Convert({0xFED3, 0xFF9C}, &refs, context), (Tokens{0x6001}));
  ASSERT_EQ(ListCount(refs), 2u);
  SketchObject* abscissa = ObjectAt(refs, 1);
  EXPECT_EQ(abscissa->constructionCode, kCodeMeasureAbscissa);
  EXPECT_EQ(abscissa->hidden, kHiddenByUser);
  EXPECT_EQ(ObjectAt(abscissa->parents, 0), a);
  EXPECT_EQ(ObjectAt(abscissa->parents, 1), system);
  // Asked again, the same measurement (and reference) serves; the ordinate is another.
  EXPECT_EQ(Convert({0xFED3, 0xFF9C, 0xFFFF, 0xFED2, 0xFF9C}, &refs, context), (Tokens{0x6001, kPlus, 0x6002}));
  EXPECT_EQ(ListCount(refs), 3u);
  EXPECT_EQ(ObjectAt(refs, 2)->constructionCode, kCodeMeasureOrdinate);
  // Without the file's coordinate system, or on an object of another parent count: damaged.
  EXPECT_EQ(ResultOf({0xFED3, 0xFF9C}, &refs, Context(kUnitPixels, kAngleDegrees)), kResultDamaged);
  HandleList point = References({a});
  EXPECT_EQ(ResultOf({0xFED3, 0xFF9C}, &point, context), kResultDamaged);
}

}  // namespace
