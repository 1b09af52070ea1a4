// Symbolic rewriting over plain expressions: the rule lists case by case
// with their token forms, the acceptance forms of the derivatives, the
// limits that end pathological input (132), interruption (134) and memory
// failure (100), malformed buffers, and the constant pool.
#include "kinds/rewrite/rewrite.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/units.h"
#include "core/services/progress_record.h"
#include "tests/kinds/rewrite/rewrite_test_util.h"
#include "tests/support/recording_ui.h"

namespace {

class RewriteTest : public ::testing::Test {
 protected:
  RewriteTest() { SetCurrentPageUnits({kUnitPixels, kAngleRadians}); }
  ~RewriteTest() override { SetCurrentPageUnits({kUnitPixels, kAngleDegrees}); }

  /* The rewritten postfix text of the expression (inside D when asked), or "132"... for a failure. */
  static std::string Rewritten(const char* text, bool inD) {
    RewriteBuffer b = ExpressionBuffer(text, inD);
    const int32_t r = ApplyRewriteRules(&b, nullptr, true, true, nullptr);
    if (r != 0) return std::to_string(r);
    std::string out = PostfixText(b);
    FreeRewriteBuffer(&b);
    return out;
  }
};

// The rules list by list: each case is led by the rule it shows; the whole
// rewriting runs, so the later rules (orders, folding) shape the results too.
struct RuleCase {
  const char* expression;
  bool inD;
  const char* rewritten;  // postfix, numbers as %g, x the variable
};
// clang-format off
const RuleCase kRuleCases[] = {
    // Plus.
    {"2+3",                       false, "5"},
    {"0+x",                       false, "x"},
    {"x+0",                       false, "x"},
    {"x+x",                       false, "x 2 *"},
    {"x*3+x",                     false, "x 4 *"},
    {"x+x*3",                     false, "x 4 *"},
    {"x*2+x*5",                   false, "x 7 *"},
    {"1/2+3",                     false, "7 2 /"},
    {"1/2+1/3",                   false, "5 6 /"},
    {"sin(x)+(x+1)",              false, "x sin 1 + x +"},          // L + (S + T), summands by degree
    {"sin(x)/x+cos(x)/x",         false, "x cos x sin + x /"},
    {"x^2+x",                     false, "x x 2 ^ +"},
    // Times.
    {"2*3",                       false, "6"},
    {"(x+1)*0",                   false, "0"},
    {"0*x",                       false, "0"},
    {"x*1",                       false, "x"},
    {"sin(x)*(cos(x)*x)",         false, "x cos x sin * x *"},       // L x (S x T), factors by class
    {"sin(x)*sin(x)",             false, "x sin 2 ^"},
    {"sin(x)^3*sin(x)",           false, "x sin 4 ^"},
    {"sin(x)^x*sin(x)^2",         false, "x sin 2 x + ^"},
    {"sin(x)*sin(x)^3",           false, "x sin 4 ^"},
    {"x*(x+1)",                   false, "x x 2 ^ +"},
    {"(x+1)*sin(x)",              false, "x sin x sin x * +"},
    {"(sin(x)/x)*cos(x)",         false, "x cos x sin * x /"},
    {"cos(x)*(sin(x)/x)",         false, "x cos x sin * x /"},
    {"3*x",                       false, "x 3 *"},
    // Minus.
    {"5-2",                       false, "3"},
    {"x-0",                       false, "x"},
    {"x-x",                       false, "0"},
    {"0-x",                       false, "x -1 *"},
    {"x-sin(x)",                  false, "x sin -1 * x +"},
    // Divide.
    {"6/4",                       false, "3 2 /"},                   // numbers stay an exact fraction
    {"x/1",                       false, "x"},
    {"0/x",                       false, "0"},
    {"(x/2)/3",                   false, "x 6 /"},
    {"x/(3/x)",                   false, "x 2 ^ 3 /"},
    {"x/~2",                      false, "x -1 * 2 /"},
    {"x/(sin(x)*~2)",             false, "x -1 * x sin 2 * /"},
    {"6/(x*4)",                   false, "3 x 2 * /"},
    {"(x*6)/(sin(x)*4)",          false, "x 3 * x sin 2 * /"},
    {"(x*6)/4",                   false, "x 3 * 2 /"},
    {"(x^3*sin(x))/(x*cos(x))",   false, "x sin x 2 ^ * x cos /"},
    // Power.
    {"x^~2",                      false, "1 x 2 ^ /"},
    {"2^3",                       false, "8"},
    {"x^1",                       false, "x"},
    {"x^0",                       false, "1"},
    {"1^x",                       false, "1"},
    {"(x*sin(x))^2",              false, "x sin 2 ^ x 2 ^ *"},
    {"(x*sin(x))^0.5",            false, "x sin x * 1 2 / ^"},      // rule 6 only for a whole exponent
    {"(x^3)^2",                   false, "x 6 ^"},
    {"(x^2)^0.5",                 false, "x 2 ^ 1 2 / ^"},          // rule 7 only for a whole exponent
    {"x^(sin(x)*~2)",             false, "1 x x sin 2 * ^ /"},
    {"(x+1)^3",                   false, "1 x 3 * + x 2 ^ 3 * + x 3 ^ +"},
    {"(x+1)^15",                  false, "1 x + 15 ^"},             // only powers 2 to 14 expand
    // Unary minus.
    {"~(~x)",                     false, "x"},
    {"~(x+1)",                    false, "-1 x -1 * +"},
    {"~sin(x)",                   false, "x sin -1 *"},
    // The other roots and the leaves.
    {"ln(x^3)",                   false, "x ln 3 *"},
    {"ln(x^2)",                   false, "x 2 ^ ln"},               // not for an even whole exponent
    {"ln(x^(2/3))",               false, "x 2 3 / ^ ln"},           // nor for a quotient
    {"log(10)",                   false, "1"},
    {"ln(e)",                     false, "1"},
    {"abs(~3)",                   false, "3"},
    {"abs(3)",                    false, "3"},
    {"sqrt(x)",                   false, "x 1 2 / ^"},
    {"0.25",                      false, "1 4 /"},
    {"0.3",                       false, "0.3"},
    {"1",                         false, "1"},
    // D.
    {"x+1",                       true,  "1"},
    {"x*sin(x)",                  true,  "x sin x cos x * +"},
    {"x^3",                       true,  "x 2 ^ 3 *"},
    {"x^x",                       true,  "x ln x x ^ * x x ^ +"},
    {"sin(x)/pi",                 true,  "x cos 3.14159 /"},
    {"sin(x)/x",                  true,  "x sin -1 * x cos x * + x 2 ^ /"},
    {"x",                         true,  "1"},
    {"5",                         true,  "0"},
    {"3cm",                       true,  "0"},
    {"30deg",                     true,  "0"},
    {"cos(x)",                    true,  "x sin -1 *"},
    {"sin(x)",                    true,  "x cos"},
    {"tan(x)",                    true,  "1 x cos 2 ^ /"},
    {"abs(x)",                    true,  "x sgn"},
    {"ln(x)",                     true,  "1 x /"},
    {"log(x)",                    true,  "1 10 ln x * /"},
    {"~x",                        true,  "-1"},
    {"Arcsin(x)",                 true,  "1 1 x 2 ^ -1 * + 1 2 / ^ /"},
    {"Arccos(x)",                 true,  "-1 1 x 2 ^ -1 * + 1 2 / ^ /"},
    {"Arctan(x)",                 true,  "1 1 x 2 ^ + /"},
    {"sqrt(x)",                   true,  "x -1 2 / ^ 2 /"},
    {"round(x)",                  true,  "0"},
    {"sgn(x)",                    true,  "0"},
    {"trunc(x)",                  true,  "0"},
    {"1/x",                       true,  "-1 x 2 ^ /"},             // whole numbers, never a decimal
    {"(x+1)^2",                   true,  "2 x 2 * +"},              // expanded: no power of a sum left
};
// clang-format on

TEST_F(RewriteTest, RuleListsCaseByCase) {
  for (const RuleCase& c : kRuleCases) {
    EXPECT_EQ(Rewritten(c.expression, c.inD), c.rewritten) << (c.inD ? "D " : "") << c.expression;
  }
}

TEST_F(RewriteTest, TheDerivativeOfACubeReadsAsUsualAndEvaluates) {
  RewriteBuffer b = ExpressionBuffer("x^3", true);
  ASSERT_EQ(ApplyRewriteRules(&b, nullptr, true, true, nullptr), 0);
  // The buffer is x ^ 2 x 3; written right operand of times first: 3 x x ^ 2.
  ASSERT_EQ(b.count, 5);
  EXPECT_EQ(b.tokens[0], kExprConstant + 0);
  EXPECT_EQ(b.tokens[2], kExprOperator + kOpPower);
  EXPECT_EQ(b.tokens[4], kExprOperator + kOpTimes);
  EXPECT_EQ(WrittenTokens(b), Tokens("3*x^2"));
  double v = 0;
  ASSERT_TRUE(EvaluateBuffer(b, 2, &v));
  EXPECT_DOUBLE_EQ(v, 12);
  // Written out, compiled again and evaluated, it is the same function.
  std::vector<CalcToken> written = WrittenTokens(b);
  CalcDefinition d = DefinitionOf(written, kFormYOfX);
  CompiledExpression c = {};
  HandleList parents = 0;
  int32_t at = 0;
  ASSERT_EQ(CompileCalculation(&d, 0, nullptr, &c, &parents, &at), kCompileOk);
  c.constants[0] = 2;
  ASSERT_TRUE(EvaluateCalculation(&c, ParentsOfArray(nullptr, 0), &v));
  EXPECT_DOUBLE_EQ(v, 12);
  FreeCompiledExpression(&c);
  FreeRewriteBuffer(&b);
}

TEST_F(RewriteTest, LimitsEndPathologicalInputWith132AndFreeTheBuffer) {
  // A power of an expanded power of a sum grows past every limit.
  RewriteBuffer b = ExpressionBuffer("((x^2+sin(x))^13)^8", true);
  EXPECT_EQ(ApplyRewriteRules(&b, nullptr, true, true, nullptr), kAlertTooComplex);
  EXPECT_EQ(b.tokens, nullptr);
  EXPECT_EQ(b.count, 0);
  EXPECT_EQ(b.constants, nullptr);
}

TEST_F(RewriteTest, AnInterruptFromTheProgressPollGives134) {
  RecordingUi ui;  // its progress step answers no, as a pressed interrupt key does
  ProgressRecord progress = {};
  RewriteBuffer b = ExpressionBuffer("sin(x)^2", true);
  EXPECT_EQ(ApplyRewriteRules(&b, nullptr, true, true, &progress), kAlertInterrupted);
  EXPECT_EQ(b.tokens, nullptr);
  EXPECT_FALSE(ui.CallsNamed("UpdateProgress").empty());
  // Going on, the poll is asked at the first visit and then at most every 10 ms.
  ui.SetStandingAnswer("UpdateProgress", 1);
  ui.ClearCalls();
  RewriteBuffer c = ExpressionBuffer("sin(x)^2", true);
  EXPECT_EQ(ApplyRewriteRules(&c, nullptr, true, true, &progress), 0);
  EXPECT_EQ(ui.CallsNamed("UpdateProgress").size(), 1u);
  FreeRewriteBuffer(&c);
}

TEST_F(RewriteTest, MemoryFailuresGive100AndLeaveNothingBehind) {
  int failures = 0;
  for (int64_t succeed = 0; succeed < 400; succeed += 7) {
    RewriteBuffer b = ExpressionBuffer("(x+1)^3*sin(x)", true);
    const int64_t live = EngineLiveBlocks();
    int32_t r = 0;
    {
      AllocFaultPlan plan;
      plan.succeedFirst = succeed;
      ScopedAllocFaults faults(plan);
      r = ApplyRewriteRules(&b, nullptr, true, true, nullptr);
    }
    ASSERT_TRUE(r == 0 || r == kAlertOutOfMemory) << succeed;
    if (r == kAlertOutOfMemory) {
      ++failures;
      EXPECT_EQ(b.tokens, nullptr);
      EXPECT_EQ(EngineLiveBlocks(), live - 2) << succeed;  // the buffer's two blocks went too
    } else {
      FreeRewriteBuffer(&b);
    }
  }
  EXPECT_GT(failures, 0);
}

// Buffers a damaged function's tokens could make: each fails with 132 without reading outside.
TEST_F(RewriteTest, MalformedBuffersFailWithoutReadingOutside) {
  const struct {
    std::vector<ExprToken> tokens;
    int32_t constants;
  } cases[] = {
      {{kExprOperator + kOpPlus}, 1},                                     // an operator without operands
      {{kExprConstant, kExprOperator + kOpTimes}, 1},                     // one operand short
      {{kExprConstant, kExprConstant}, 1},                                // two expressions
      {{kExprConstant, kExprFunction + 14}, 1},                           // no such function
      {{kExprConstant, 0x8001, kExprOperator + kOpPlus}, 1},              // a token of no class
      {{kExprConstant + 3, kExprFunction + kFnDerivative}, 1},            // a constant past the pool
      {{kExprConstant, kExprOperator + 7, kExprConstant}, 1},             // no such operator
      {{kExprValue + 0}, 1},                                               // a reference past the parents
  };
  for (const auto& c : cases) {
    RewriteBuffer b = {};
    b.count = b.capacity = static_cast<int32_t>(c.tokens.size());
    b.tokens = static_cast<ExprToken*>(EngineAlloc(c.tokens.size() * sizeof(ExprToken), 0));
    std::memcpy(b.tokens, c.tokens.data(), c.tokens.size() * sizeof(ExprToken));
    b.constantCount = b.constantCapacity = c.constants;
    b.constants = static_cast<double*>(EngineAlloc(sizeof(double), kAllocZeroFill));
    EXPECT_EQ(ApplyRewriteRules(&b, nullptr, true, true, nullptr), kAlertTooComplex);
    EXPECT_EQ(b.tokens, nullptr);
  }
  const ExprToken plus = kExprOperator + kOpPlus;
  EXPECT_EQ(RewriteSubtreeStart(&plus, 0), -1);
}

TEST_F(RewriteTest, TheConstantPool) {
  RewriteBuffer b = ExpressionBuffer("x*0", false);  // function mode: constant 0 is x, 1 the number 0
  ASSERT_EQ(b.constantCount, 2);
  EXPECT_EQ(FindOrAddConstant(&b, 0), 1);  // the variable's slot is never taken for a number
  EXPECT_EQ(FindOrAddConstant(&b, 2.5), 2);
  EXPECT_EQ(FindOrAddConstant(&b, 2.5), 2);
  // Unused constants go and the tokens follow.
  CollectUnusedConstants(&b);
  EXPECT_EQ(b.constantCount, 2);
  EXPECT_EQ(PostfixText(b), "x 0 *");

  // A full pool is collected first; one that stays full answers -1.
  while (b.constantCount < kMaxRewriteConstants) FindOrAddConstant(&b, b.constantCount + 0.5);
  EXPECT_EQ(FindOrAddConstant(&b, -7), 2);  // the 4093 unused ones were collected
  FreeRewriteBuffer(&b);

  // 4094 numbers in use and one more needed: the pool is full, 132.
  std::vector<ExprToken> tokens = {kExprConstant + 1, kExprConstant + 2, kExprOperator + kOpPlus};
  for (int i = 3; i < kMaxRewriteConstants; ++i) {
    tokens.push_back(static_cast<ExprToken>(kExprConstant + i));
    tokens.push_back(kExprOperator + kOpPlus);
  }
  RewriteBuffer full = {};
  full.functionMode = 1;  // constant 0 is x, kept though no token uses it
  full.count = full.capacity = static_cast<int32_t>(tokens.size());
  full.tokens = static_cast<ExprToken*>(EngineAlloc(tokens.size() * sizeof(ExprToken), 0));
  std::memcpy(full.tokens, tokens.data(), tokens.size() * sizeof(ExprToken));
  full.constantCount = full.constantCapacity = kMaxRewriteConstants;
  full.constants = static_cast<double*>(EngineAlloc(sizeof(double) * kMaxRewriteConstants, 0));
  for (int i = 0; i < kMaxRewriteConstants; ++i) full.constants[i] = 1 + i * 1e-9;  // no sum of two is one
  const int32_t first = FindOrAddConstant(&full, 1e9);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(ApplyRewriteRules(&full, nullptr, true, true, nullptr), kAlertTooComplex);
  EXPECT_EQ(full.tokens, nullptr);
}

}  // namespace
