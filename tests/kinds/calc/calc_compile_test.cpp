// Compiling and evaluating calculations: values and codes of typed
// expressions, error positions, dimensions, constant pools, typed numbers,
// brackets when expressions are written back, and damaged compiled lists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/base/engine_memory.h"
#include "core/base/units.h"
#include "kinds/calc/calc_compile.h"
#include "kinds/calc/calc_evaluate.h"
#include "tests/kinds/calc/calc_test_tokens.h"
#include "tests/kinds/kind_fixture.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kUndefined = 1e300;  // stands for "undefined" in the tables

// Fixture that turns text into tokens, compiles them and, if asked, evaluates the result. Pixels
// and radians are set before each test, so the expected numbers hold unless a test picks other
// units itself.
class CalcCompileTest : public KindTest {
 protected:
  CalcCompileTest() { SetCurrentPageUnits({kUnitPixels, kAngleRadians}); }

  /* Compiles the text against the candidates; the code, and the error position in *at. */
  int32_t Check(std::string_view text, int32_t* at = nullptr, HandleList candidates = 0, int32_t form = kFormPlain) {
    // The definition only points into this vector, so the vector has to stay alive for the whole
    // compilation.
    std::vector<CalcToken> tokens = Tokens(text);
    CalcDefinition d = DefinitionOf(tokens, form);
    // Starts at -1, which is no token index, so a position the compiler did not write would show
    // up in the comparison.
    int32_t position = -1;
    // Null outputs make this a pure check: the caller gets the code and the position and has
    // nothing to free.
    const int32_t r = CompileCalculation(&d, candidates, nullptr, nullptr, nullptr, &position);
    if (at) *at = position;
    return r;
  }

  /* Compiles with outputs and evaluates; kUndefined when undefined, NaN when it does not compile. */
  double Value(std::string_view text, HandleList candidates = 0) {
    std::vector<CalcToken> tokens = Tokens(text);
    CalcDefinition d = DefinitionOf(tokens);
    CompiledExpression c = {};
    HandleList parents = 0;
    int32_t at = 0;
    // NaN differs from every expected value, so an expression that fails to compile cannot pass as
    // a correct or an undefined one.
    if (CompileCalculation(&d, candidates, nullptr, &c, &parents, &at) != kCompileOk) return std::nan("");
    double v = 0;
    // Evaluation needs both the compiled tokens and the parents the references index, so neither
    // is freed until it is done.
    const bool defined = EvaluateCalculation(&c, ParentsOfList(parents), &v);
    FreeCompiledExpression(&c);
    ListFree(&parents);
    return defined ? v : kUndefined;
  }

  HandleList ListOf(std::initializer_list<SketchObject*> objects) {
    HandleList list = 0;
    for (SketchObject* o : objects) EXPECT_TRUE(ListAppendObject(&list, o));
    // The fixture keeps the handle and frees it in its destructor, so tests must not free a list
    // they got here.
    lists_.push_back(list);
    return list;
  }
  ~CalcCompileTest() override {
    for (HandleList& l : lists_) ListFree(&l);
  }

  /* A measurement of the construction: its dimension comes from the construction's measure type. */
  SketchObject* Measurement(int32_t code, double value) {
    SketchObject* o = Value(value);
    o->constructionCode = code;
    return o;
  }
  using KindTest::Value;

  std::vector<HandleList> lists_;
};

TEST_F(CalcCompileTest, TypedExpressionsEvaluate) {
  struct Row {
    const char* text;
    double value;
  };
  // The rows fix precedence and grouping. Power binds before a leading minus, so -2^2 is -(2^2) =
  // -4, and it groups from the right, so 2^3^2 is 2^9 = 512. Minus and divide group from the left:
  // (10-4)-3 = 3 and (12/3)/2 = 2. Rounding 2.5 gives 3 and truncating -2.7 gives -2, which sum to
  // 1. A cube root of -8 exists, but a square root is undefined.
  const Row rows[] = {
      {"2(3)", 6},
      {"2pi", 6.2831853071796},
      {"-2^2", -4},
      {"~2^2", 4},  // the unary minus token starting a literal makes a negative constant
      {"2^3^2", 512},
      {"2*-3", -6},
      {"1/0", kInf},
      {"ln(0)", -kInf},
      {"sqrt(~1)", kUndefined},
      {"ln(~1)", kUndefined},
      {"log(~1)", kUndefined},
      {"Arcsin(2)", kUndefined},
      {"sgn(0)", 0},
      {"sgn(~2)", -1},
      {"round(2.5)+trunc(~2.7)", 1},
      {"(~8)^(1/3)", -2},
      {"(~8)^0.5", kUndefined},
      {"0/0", kUndefined},
      {"10-4-3", 3},
      {"12/3/2", 2},
      {"1.25", 1.25},
      {"2e", 2 * 2.7182818284591},
      {"3cm", 3 * PixelsPerUnit(kUnitCentimetres)},  // distances are kept in pixels, shown in the page's unit
  };
  for (const Row& row : rows) {
    const double v = Value(row.text);
    // Infinities are compared exactly, because infinity minus infinity is NaN and no tolerance
    // accepts that. The undefined marker is finite, so it goes through the other branch with a
    // difference of 0.
    if (std::isinf(row.value)) {
      EXPECT_EQ(v, row.value) << row.text;
    } else {
      EXPECT_NEAR(v, row.value, 1e-9) << row.text;
    }
  }
}

TEST_F(CalcCompileTest, DegreesAreTheAngleUnitOfTrigonometry) {
  // Replaces the radians set by the fixture. A literal with an explicit rad suffix is then
  // converted to degrees, while a plain number such as the 30 in sin(30) is already taken as
  // degrees.
  SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
  EXPECT_NEAR(Value("sin(30)"), 0.5, 1e-12);
  EXPECT_NEAR(Value("30rad"), 30 * kDegreesPerRadian, 1e-9);
  EXPECT_NEAR(Value("Arctan(1)"), 45, 1e-9);
  EXPECT_NEAR(Value("Arcsin(~1)"), -90, 1e-9);  // directed: the sign stays
}

TEST_F(CalcCompileTest, CodesAndErrorPositions) {
  struct Row {
    std::vector<CalcToken> tokens;
    int32_t code;
    int32_t position;
  };
  // One bracket more than is allowed: the openings at indexes 0 to 23 are accepted and the 25th,
  // at index 24, is refused.
  std::vector<CalcToken> nested(25, kTokenOpen);
  // Positions count tokens, not characters. In "sin(2" the function and its bracket are one token,
  // so the list has two tokens and the missing close is reported at 2, just past the end. In
  // "(2)3" the stray 3 is token 3.
  const Row rows[] = {
      {{}, kCompileEmpty, 0},
      {{kTokenOpen}, kCompileOpenAtEnd, 1},
      {{kTokenClose}, kCompileMisplaced, 0},
      {{1, kTokenClose}, kCompileUnmatchedClose, 1},
      {{2, OperatorToken(kOpPlus)}, kCompileOperandExpected, 2},
      {{kTokenPi, 2}, kCompileMisplaced, 1},
      {Tokens("(2)3"), kCompileMisplaced, 3},
      {{kTokenPoint}, kCompileOperandExpected, 0},
      {{kTokenPoint, OperatorToken(kOpPlus), 1}, kCompileMisplaced, 0},
      {nested, kCompileTooDeep, 24},
      {Tokens("sin(2"), kCompileOpenAtEnd, 2},
      {{kTokenVariable}, kCompileMisplaced, 0},  // no variable in a plain calculation
      {{FunctionToken(kFnDerivative), 2, kTokenClose}, kCompileMisplaced, 0},
      {{ValueToken(0)}, kCompileMisplaced, 0},  // no candidates: the reference names nothing
      {{2, 0x101, 0x101}, kCompileMisplaced, 2},
  };
  for (const Row& row : rows) {
    // Copied because the definition needs tokens it can write to and the table is const.
    std::vector<CalcToken> tokens = row.tokens;
    CalcDefinition d = DefinitionOf(tokens);
    int32_t at = -1;
    EXPECT_EQ(CompileCalculation(&d, 0, nullptr, nullptr, nullptr, &at), row.code) << ::testing::PrintToString(row.tokens);
    EXPECT_EQ(at, row.position) << ::testing::PrintToString(row.tokens);
  }
  // The variable that a plain calculation refuses above is accepted once the form is a function of
  // x.
  EXPECT_EQ(Check("x^2", nullptr, 0, kFormYOfX), kCompileOk);
}

TEST_F(CalcCompileTest, ReferencesOutsideTheCandidatesAreRefused) {
  SketchObject* a = Value(3);
  // A single candidate makes m0 the only valid reference. In "m0+m1" the bad reference is the
  // third token, hence position 2.
  const HandleList one = ListOf({a});
  int32_t at = -1;
  EXPECT_EQ(Check("m0+m1", &at, one), kCompileMisplaced);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(Check("f3(2)", &at, one), kCompileMisplaced);
  EXPECT_EQ(Value("m0*2", one), 6);
}

TEST_F(CalcCompileTest, ConstantsAndReferencesAreKeptOnce) {
  SketchObject* m1 = Value(4);
  SketchObject* m2 = Value(5);
  std::vector<CalcToken> tokens = Tokens("2+2");
  CalcDefinition d = DefinitionOf(tokens);
  CompiledExpression c = {};
  HandleList parents = 0;
  int32_t at = 0;
  ASSERT_EQ(CompileCalculation(&d, 0, nullptr, &c, &parents, &at), kCompileOk);
  EXPECT_EQ(c.tokenCount, 3);
  // Both literals share one slot of the pool, while the token list still has three entries: the
  // constant twice and the operator.
  EXPECT_EQ(c.constantCount, 1);
  // On success the position is the number of tokens read.
  EXPECT_EQ(at, 3);
  FreeCompiledExpression(&c);

  // The second candidate referred to twice: one parent, both tokens 0x6000.
  const HandleList candidates = ListOf({m1, m2});
  // The digit in the text is a candidate index, so "m1" means the second candidate, the variable
  // m2 with value 5. Compiling also rewrites the definition's own tokens to index the parents
  // list, where that object is number 0. The result is 5*5+1 = 26.
  std::vector<CalcToken> refs = Tokens("m1*m1+1");
  CalcDefinition r = DefinitionOf(refs);
  ASSERT_EQ(CompileCalculation(&r, candidates, nullptr, &c, &parents, &at), kCompileOk);
  ASSERT_EQ(ListCount(parents), 1u);
  EXPECT_EQ(ObjectAt(parents, 0), m2);
  EXPECT_EQ(refs[0], ValueToken(0));
  EXPECT_EQ(refs[2], ValueToken(0));
  EXPECT_EQ(c.tokens[0], kExprValue + 0);
  EXPECT_EQ(c.tokens[1], kExprValue + 0);
  double v = 0;
  EXPECT_TRUE(EvaluateCalculation(&c, ParentsOfList(parents), &v));
  EXPECT_EQ(v, 26);
  FreeCompiledExpression(&c);
  ListFree(&parents);

  // In a function constant 0 is the variable, and other constants follow it.
  std::vector<CalcToken> f = Tokens("x*0+0");
  CalcDefinition fd = DefinitionOf(f, kFormYOfX);
  ASSERT_EQ(CompileCalculation(&fd, 0, nullptr, &c, &parents, &at), kCompileOk);
  // Slot 0 belongs to x and slot 1 holds the literal 0, which appears twice but is stored once.
  EXPECT_EQ(c.constantCount, 2);
  EXPECT_EQ(c.tokens[0], kExprConstant + 0);
  EXPECT_EQ(c.tokens[1], kExprConstant + 1);
  FreeCompiledExpression(&c);
}

// A value's dimension is a pair of whole exponents, angle first and then distance, plus an invalid
// flag. Products add exponents and quotients subtract them: a distance times a distance gives 2,
// and the square root of that gives 1. The root of a single distance would need one half, so it is
// invalid, as is adding a distance to an angle. A computed exponent such as (1+1) is refused where
// the literal 2 works.
TEST_F(CalcCompileTest, DimensionsFollowTheOperations) {
  SketchObject* m1 = Measurement(kCodeMeasureDistance, 3);
  SketchObject* m2 = Measurement(kCodeMeasureDistance, 4);
  SketchObject* a = Measurement(kCodeMeasureAngle, 30);
  const HandleList candidates = ListOf({m1, m2, a});
  struct Row {
    const char* text;
    ValueDimension dimension;
  };
  const Row rows[] = {
      {"m0+m2", {1, 1, 1}},   {"m0*m1", {0, 2, 0}},         {"m0/m1", {0, 0, 0}},
      {"sqrt(m0*m1)", {0, 1, 0}}, {"sqrt(m0)", {0, 0, 1}},  {"Arcsin(0.5)", {1, 0, 0}},
      {"m0^2", {0, 2, 0}},    {"m0^(1+1)", {0, 0, 1}},      {"sin(m2)", {0, 0, 0}},
      {"ln(m0)", {0, 0, 1}},  {"2cm", {0, 1, 0}},           {"m2+30deg", {1, 0, 0}},
      {"abs(m0)-m1", {0, 1, 0}},
  };
  for (const Row& row : rows) {
    std::vector<CalcToken> tokens = Tokens(row.text);
    CalcDefinition d = DefinitionOf(tokens);
    CompiledExpression c = {};
    HandleList parents = 0;
    int32_t at = 0;
    ASSERT_EQ(CompileCalculation(&d, candidates, nullptr, &c, &parents, &at), kCompileOk) << row.text;
    // The exponents mean nothing for an invalid dimension, so those rows compare the flag alone.
    if (row.dimension.invalid) {
      EXPECT_EQ(c.dimensionInvalid, 1) << row.text;
    } else {
      EXPECT_EQ(c.dimensionInvalid, 0) << row.text;
      EXPECT_EQ(c.angleExponent, row.dimension.angle) << row.text;
      EXPECT_EQ(c.distanceExponent, row.dimension.distance) << row.text;
    }
    FreeCompiledExpression(&c);
    ListFree(&parents);
  }
}

TEST_F(CalcCompileTest, TypedNumbers) {
  struct Row {
    const char* text;
    bool defined;
    double value;
  };
  const Row rows[] = {
      {"2+3", true, 5},   {"Pi", true, 3.1415926535898}, {"p", true, 3.1415926535898},
      {"", false, 0},     {"abc", false, 0},             {"1/0", false, 0},
      {" 1.5 * 2 ", true, 3}, {"2pI", true, 2 * 3.1415926535898}, {"(", false, 0},
  };
  for (const Row& row : rows) {
    // The start value 7 appears in no row, so the comparison below shows that a failed call stores
    // 0 instead of leaving the variable alone.
    double v = 7;
    EXPECT_EQ(EvaluateTypedNumber(row.text, &v), row.defined) << row.text;
    EXPECT_DOUBLE_EQ(v, row.value) << row.text;
  }
}

TEST_F(CalcCompileTest, MultiplicationMadeExplicit) {
  struct Row {
    const char* before;
    const char* after;
  };
  // A times sign is added only where a typed number is followed by something other than a number.
  // After pi, a closing bracket or a reference nothing is inserted, so "2(3)4" becomes "2*(3)4"
  // and keeps its second gap.
  const Row rows[] = {{"2pi", "2*pi"}, {"pi2", "pi2"}, {"2(3)4", "2*(3)4"}, {"1.5m0sin(2)", "1.5*m0sin(2)"}};
  for (const Row& row : rows) {
    std::vector<CalcToken> tokens = Tokens(row.before);
    CalcDefinition view = DefinitionOf(tokens);
    CalcDefinition d = {};
    // The view has no spare capacity and its memory belongs to the vector. Inserting a token needs
    // a copy that can grow and be freed on its own.
    ASSERT_TRUE(CopyCalcDefinition(&d, view));
    EXPECT_TRUE(MakeMultiplicationExplicit(&d));
    EXPECT_EQ(std::vector<CalcToken>(d.tokens, d.tokens + d.count), Tokens(row.after)) << row.before;
    FreeCalcDefinition(&d);
  }
  // Short of memory the definition stays as it was.
  std::vector<CalcToken> tokens = Tokens("2pi");
  CalcDefinition view = DefinitionOf(tokens);
  CalcDefinition d = {};
  ASSERT_TRUE(CopyCalcDefinition(&d, view));
  {
    ScopedAllocFaults faults(AllocFaultPlan{.exhausted = true});
    EXPECT_FALSE(MakeMultiplicationExplicit(&d));
  }
  // Still the two tokens 2 and pi, with no half-made insertion.
  EXPECT_EQ(d.count, 2);
  FreeCalcDefinition(&d);
}

// The first argument is the operator at the top of an operand, the second the operator around it,
// and the third the side the operand is on. So plus inside times needs brackets, as in (a+b)*c,
// while times inside plus does not. A 0 as the outer operator means nothing encloses the operand,
// and no brackets are needed.
TEST_F(CalcCompileTest, BracketsWhenWrittenBack) {
  const ExprToken plus = kExprOperator + kOpPlus, minus = kExprOperator + kOpMinus;
  const ExprToken times = kExprOperator + kOpTimes, divide = kExprOperator + kOpDivide;
  const ExprToken power = kExprOperator + kOpPower, negate = kExprOperator + kOpNegate;
  EXPECT_TRUE(TokensNeedSeparation(minus, minus, kRightOperand));   // 5 - (3 - 1)
  EXPECT_FALSE(TokensNeedSeparation(minus, minus, kLeftOperand));   // (5 - 3) - 1 is 5 - 3 - 1
  EXPECT_TRUE(TokensNeedSeparation(divide, divide, kRightOperand)); // a / (b / c)
  EXPECT_TRUE(TokensNeedSeparation(power, power, kLeftOperand));    // (2^3)^2
  EXPECT_FALSE(TokensNeedSeparation(power, power, kRightOperand));  // 2^3^2
  EXPECT_TRUE(TokensNeedSeparation(plus, times, kLeftOperand));
  EXPECT_FALSE(TokensNeedSeparation(times, plus, kRightOperand));
  EXPECT_FALSE(TokensNeedSeparation(minus, plus, kLeftOperand));
  EXPECT_TRUE(TokensNeedSeparation(plus, minus, kRightOperand));
  EXPECT_TRUE(TokensNeedSeparation(negate, power, kLeftOperand));   // (-2)^2
  EXPECT_FALSE(TokensNeedSeparation(plus, 0, kLeftOperand));
  EXPECT_TRUE(TokensNeedSeparation(0, plus, kLeftOperand));
  EXPECT_FALSE(TokensNeedSeparation(kExprConstant, times, kLeftOperand));

  // 1 2 + 3 4 - *: the right operand of the times starts at index 3.
  const ExprToken postfix[] = {kExprConstant, kExprConstant + 1, plus, kExprConstant + 2, kExprConstant + 3,
                               minus, times};
  // The result is the index where the operand ending at the given index begins. The minus at 5
  // takes the constants at 3 and 4, so its span starts at 3. The times at 6 covers the whole list
  // and starts at 0.
  EXPECT_EQ(OperandSpan(postfix, 5), 3);
  EXPECT_EQ(OperandSpan(postfix, 2), 0);
  EXPECT_EQ(OperandSpan(postfix, 6), 0);
}

TEST_F(CalcCompileTest, DamagedCompiledListsAreUndefined) {
  double constants[30];
  for (int i = 0; i < 30; ++i) constants[i] = i;
  ExprToken pushes[30];
  // Each push names a constant that exists, so the row using all 30 cannot be refused for a bad
  // pool index.
  for (int i = 0; i < 30; ++i) pushes[i] = static_cast<ExprToken>(kExprConstant + i);
  struct Row {
    std::vector<ExprToken> tokens;
    bool broken;  // the list itself is malformed: its dimension is invalid too
    const char* why;
  };
  const Row rows[] = {
      {{kExprConstant + 1, kExprFunction + kFnDerivative}, false, "a derivative operator"},
      {{kExprConstant + 1, kExprFunction + 40}, false, "an unknown function"},
      {{kExprConstant + 1, kExprOperator + 9}, true, "an unknown operator"},
      {{kExprOperator + kOpPlus}, true, "an operator without operands"},
      {{kExprConstant + 1, kExprConstant + 2}, true, "two values left"},
      {{kExprConstant + 31}, false, "a constant outside the pool"},
      {{kExprValue + 0}, false, "a reference without parents"},
      {{kExprConstant + 2, kExprCall + 0}, true, "a call without parents"},
      {std::vector<ExprToken>(pushes, pushes + 30), true, "more than the stack holds"},
      {{0x8123}, true, "a token of no class"},
  };
  for (const Row& row : rows) {
    // The expression borrows the row's tokens and the local constants, so it must not be passed to
    // FreeCompiledExpression. The last three zeros clear the dimension, so an invalid flag seen
    // later was set by the analysis.
    CompiledExpression c = {const_cast<ExprToken*>(row.tokens.data()), constants,
                            static_cast<int32_t>(row.tokens.size()), 30, 0, 0, 0};
    double v = 0;
    EXPECT_FALSE(EvaluateCalculation(&c, ParentsOfList(0), &v)) << row.why;
    // Evaluation has to fail for each row, but the dimension must be invalid only where the list's
    // structure is broken. For the other rows it is left unchecked.
    AnalyseDimension(&c, 0, nullptr);
    if (row.broken) {
      EXPECT_EQ(c.dimensionInvalid, 1) << row.why;
    }
  }
}

TEST_F(CalcCompileTest, OutOfMemoryLeavesNothing) {
  SketchObject* m = Value(1);
  const HandleList candidates = ListOf({m});
  // Taken after the object and the candidate list exist, so only blocks left behind by the
  // compilations count.
  const int64_t before = EngineLiveBlocks();
  for (int32_t n = 0; n < 6; ++n) {
    std::vector<CalcToken> tokens = Tokens("2+3*m0");
    CalcDefinition d = DefinitionOf(tokens);
    CompiledExpression c = {};
    HandleList parents = 0;
    int32_t at = 0;
    int32_t r = 0;
    {
      // The first n allocations succeed and later ones fail, so each round stops the compilation
      // at a later point. The expression has constants, operators and a reference, which makes it
      // fill the tokens, the pool and the parents list.
      ScopedAllocFaults faults(AllocFaultPlan{.succeedFirst = n});
      r = CompileCalculation(&d, candidates, nullptr, &c, &parents, &at);
    }
    // A round may have enough allocations to succeed, and then the outputs belong to the test. On
    // failure they must be empty, since nobody would free them.
    if (r == kCompileOk) {
      FreeCompiledExpression(&c);
      ListFree(&parents);
    } else {
      EXPECT_EQ(r, kCompileOutOfMemory);
      EXPECT_EQ(c.tokens, nullptr);
      EXPECT_EQ(parents, 0u);
    }
  }
  EXPECT_EQ(EngineLiveBlocks(), before);
}

}  // namespace
