// Properties of the symbolic rewriting and the derivatives over random
// functions of x: sums, differences, products, quotients, whole powers from
// 2 to 20, numeric powers of x, sin, cos, tan, ln, log, sqrt, abs, Arctan,
// powers of e, calls of a second function and a measurement's value.
//
// Rewriting keeps every value where the original is defined (within 1e-9
// of the largest magnitude the original's evaluation meets) and a result
// rewritten again stays as it is. Every generated function of up to 12
// tokens differentiates exactly, and the derivative (and the derivative of
// the derivative) agrees with the central difference quotient wherever the
// function is smooth: the quotients at h and h / 2 agree there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/base/units.h"
#include "kinds/calc/calc_evaluate.h"
#include "kinds/data/object_values.h"
#include "kinds/definitions/derivatives.h"
#include "kinds/rewrite/rewrite.h"
#include "tests/kinds/definitions/calc_objects_fixture.h"
#include "tests/kinds/rewrite/rewrite_test_util.h"

namespace {

constexpr int kMaxTokens = 12;

// Random calculator text of functions of x over the candidates [m, g].
class Generator {
 public:
  explicit Generator(uint32_t seed) : random_(seed) {}

  std::string Next() {
    for (;;) {
      std::string text = Expression(3, true);
      if (static_cast<int>(Tokens(text).size()) <= kMaxTokens) return text;
    }
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  std::string Leaf() {
    static const char* const kLeaves[] = {"x", "x", "x", "2", "3", "0.5", "1.5", "m0"};
    return kLeaves[Pick(8)];
  }

  // Whole powers of whole powers are left out: ((x + 1) ^ 13) ^ 8 expands past every limit (132).
  std::string Expression(int depth, bool powers) {
    if (depth == 0) return Leaf();
    static const char* const kFunctions[] = {"sin(", "cos(", "tan(", "ln(", "log(", "sqrt(", "abs(", "Arctan("};
    static const char* const kOperators[] = {"+", "-", "*", "/"};
    static const char* const kXPowers[] = {"~3", "~1", "0.5", "1.5", "2.5", "3", "~0.5"};
    switch (Pick(7)) {
      case 0: return Leaf();
      case 1: return std::string(kFunctions[Pick(8)]) + Expression(depth - 1, powers) + ")";
      case 2:
      case 3:
        return "(" + Expression(depth - 1, powers) + kOperators[Pick(4)] + Expression(depth - 1, powers) + ")";
      case 4:
        if (!powers) return Leaf();
        return "(" + Expression(depth - 1, false) + ")^" + std::to_string(2 + Pick(19));
      case 5: return std::string("x^(") + kXPowers[Pick(7)] + ")";
      default:
        return Pick(2) ? "e^(" + Expression(depth - 1, powers) + ")" : "f1(" + Expression(depth - 1, powers) + ")";
    }
  }

  std::mt19937 random_;
};

class DerivativePropertyTest : public CalcObjectsTest {
 protected:
  DerivativePropertyTest() {
    Units(kUnitPixels, kAngleRadians);
    m_ = Length(1.7);
    g_ = Function("x^2 + sin(x)");
  }

  SketchObject* Make(const std::string& text) { return Function(text.c_str(), {m_, g_}); }

  // The largest magnitude met while evaluating a compiled list at x: of every subtree's value (an
  // infinity when one overflows).
  static double LargestMagnitude(const CompiledExpression& c, ExpressionParents parents, double x) {
    double largest = 0;
    for (int32_t k = 0; k < c.tokenCount; ++k) {
      const int32_t start = RewriteSubtreeStart(c.tokens, k);
      if (start < 0) continue;
      c.constants[0] = x;
      CompiledExpression part = c;
      part.tokens = c.tokens + start;
      part.tokenCount = k - start + 1;
      double v = 0;
      if (EvaluateCalculation(&part, parents, &v)) largest = std::max(largest, std::fabs(v));
    }
    return largest;
  }
  static double LargestMagnitude(SketchObject* f, double x) {
    return LargestMagnitude(CalculationDataOf(f)->compiled, ParentsOfList(f->parents), x);
  }

  /*
  ** The compiled list of a function evaluated at x in long double (its calls and values in double):
  ** where it differs from the double evaluation, rounding decides the value (an expanded power near a
  ** root of its sum cancels its terms by many orders). False where it is undefined.
  */
  static bool PreciseValue(SketchObject* f, double x, long double* out) {
    const CompiledExpression& c = CalculationDataOf(f)->compiled;
    std::vector<long double> stack;
    for (int32_t k = 0; k < c.tokenCount; ++k) {
      const ExprToken t = c.tokens[k];
      const int32_t i = t & kTokenIndexMask;
      long double top = stack.empty() ? 0 : stack.back();
      switch (t & 0xF000) {
        case kExprConstant: stack.push_back(i == 0 ? x : c.constants[i]); continue;
        case kExprValue: {
          double v = 0;
          if (!ObjectValue(ObjectAt(f->parents, static_cast<uint16_t>(i)), &v)) return false;
          stack.push_back(v);
          continue;
        }
        case kExprCall: {
          double v = 0;
          if (!At(ObjectAt(f->parents, static_cast<uint16_t>(i)), static_cast<double>(top), &v)) return false;
          stack.back() = v;
          continue;
        }
        case kExprFunction: {
          long double& v = stack.back();
          switch (i) {
            case kFnSin: v = sinl(v); break;
            case kFnCos: v = cosl(v); break;
            case kFnTan: v = tanl(v); break;
            case kFnArcsin: v = asinl(v); break;
            case kFnArccos: v = acosl(v); break;
            case kFnArctan: v = atanl(v); break;
            case kFnAbs: v = fabsl(v); break;
            case kFnSqrt: v = sqrtl(v); break;
            case kFnLn: v = logl(v); break;
            case kFnLog: v = log10l(v); break;
            case kFnSgn: v = v > 0 ? 1 : v < 0 ? -1 : 0; break;
            default: return false;
          }
          continue;
        }
        default: break;
      }
      if (t == kExprOperator + kOpNegate) {
        stack.back() = -top;
        continue;
      }
      if (stack.size() < 2) return false;
      stack.pop_back();
      long double& l = stack.back();
      switch (t & kTokenIndexMask) {
        case kOpPlus: l += top; break;
        case kOpMinus: l -= top; break;
        case kOpTimes: l *= top; break;
        case kOpDivide: l /= top; break;
        case kOpPower: {
          if (l < 0 && top != floorl(top)) {
            double v = 0;  // an odd root as calculations take it
            if (!CalcPower(static_cast<double>(l), static_cast<double>(top), &v)) return false;
            l = v;
          } else {
            l = powl(l, top);
          }
          break;
        }
        default: return false;
      }
    }
    if (stack.size() != 1 || std::isnan(stack[0])) return false;
    *out = stack[0];
    return true;
  }

  /*
  ** The central difference quotient of the function at x with step h; false where it is undefined or
  ** where rounding the function's values could move it by more than 1e-5 of itself.
  */
  static bool Quotient(SketchObject* f, double x, double h, double* q) {
    double a = 0, b = 0;
    if (!At(f, x + h, &a) || !At(f, x - h, &b) || !std::isfinite(a) || !std::isfinite(b)) return false;
    *q = (a - b) / (2 * h);
    const double rounding = 4 * 2.2e-16 * std::max(std::fabs(a), std::fabs(b)) / (2 * h);
    return std::isfinite(*q) && rounding <= 1e-6 + 1e-5 * std::fabs(*q);
  }

  /*
  ** Checks the derivative against the function's quotients at the points
  ** where the function is smooth; answers how many points were compared.
  */
  int CheckAgainstQuotients(SketchObject* f, SketchObject* derivative, const std::string& text,
                            std::mt19937* random) {
    int compared = 0;
    std::uniform_real_distribution<double> point(-5, 5);
    for (int i = 0; i < 12; ++i) {
      const double x = point(*random);
      const double h = 1e-4 * std::max(1.0, std::fabs(x));
      double q1 = 0, q2 = 0, fx = 0;
      if (!At(f, x, &fx) || !std::isfinite(fx) || !Quotient(f, x, h, &q1) || !Quotient(f, x, h / 2, &q2)) continue;
      if (!std::isfinite(LargestMagnitude(f, x))) continue;  // an intermediate value overflows
      if (std::fabs(q1 - q2) > 1e-6 + 1e-5 * std::fabs(q1)) continue;  // near a pole, a kink or an edge
      double d = 0;
      EXPECT_TRUE(At(derivative, x, &d)) << text << " at " << x << ": " << Definition(derivative);
      // A derivative that changes by much within the step (a rapid oscillation) is not smooth at its scale.
      bool smooth = true;
      for (int k = -4; k <= 4 && smooth; ++k) {
        double near = 0;
        smooth = At(derivative, x + k * h / 4, &near) && std::fabs(near - d) <= 0.02 * std::max(1.0, std::fabs(d));
      }
      if (!smooth) continue;
      // Where rounding decides the derivative's value (an expanded power near a root of its sum), its
      // formula is not what is compared.
      long double precise = 0;
      if (!PreciseValue(derivative, x, &precise) || std::fabs(d - precise) > 1e-6 * std::max(1e-6L, fabsl(precise))) {
        continue;
      }
      EXPECT_NEAR(d, q1, 1e-6 + 1e-4 * std::fabs(q1)) << text << " at " << x << ": " << Definition(derivative);
      ++compared;
    }
    return compared;
  }

  SketchObject* m_;
  SketchObject* g_;
};

// The functions the soundness of power rules 6 and 7 and the ln rule turns on.
const char* const kFixedCases[] = {"sqrt(~x)", "sqrt(x^2)", "ln(x^2)", "(x*x)^0.5", "ln(x^4)", "ln(x^3)",
                                   "(~x)^(1/3)", "sqrt(x^2*x^2)"};

TEST_F(DerivativePropertyTest, RewritingKeepsValuesAndIsStable) {
  Generator generator(20240601);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> point(-5, 5);
  std::vector<std::string> texts(std::begin(kFixedCases), std::end(kFixedCases));
  for (int i = 0; i < 300; ++i) texts.push_back(generator.Next());
  for (const std::string& text : texts) {
    SketchObject* f = Make(text);
    ASSERT_NE(f, nullptr) << text;
    RewriteBuffer b;
    ASSERT_TRUE(LoadRewriteBuffer(&b, CalculationDataOf(f)->compiled, true));
    HandleList parents = 0;
    for (uint32_t item : ListSpan(f->parents)) ASSERT_TRUE(ListAppend(&parents, item));
    ASSERT_EQ(ApplyRewriteRules(&b, &parents, true, true, nullptr), 0) << text;
    for (int k = 0; k < 8; ++k) {
      const double x = point(random);
      double original = 0, rewritten = 0;
      if (!At(f, x, &original) || !std::isfinite(original)) continue;
      ASSERT_TRUE(EvaluateBuffer(b, x, &rewritten, ParentsOfList(parents))) << text << " at " << x << ": "
                                                                             << PostfixText(b);
      // Folding, reassociation and expanded powers round differently: the tolerance follows the largest
      // magnitude either evaluation meets.
      const CompiledExpression written = {b.tokens, b.constants, b.count, b.constantCount, 0, 0, 0};
      const double largest =
          std::max({1.0, LargestMagnitude(f, x), LargestMagnitude(written, ParentsOfList(parents), x)});
      if (!std::isfinite(largest)) continue;
      EXPECT_NEAR(rewritten, original, 1e-9 * largest) << text << " at " << x << ": " << PostfixText(b);
    }
    const std::string once = PostfixText(b);
    ASSERT_EQ(ApplyRewriteRules(&b, &parents, true, true, nullptr), 0) << text;
    EXPECT_EQ(PostfixText(b), once) << text;
    FreeRewriteBuffer(&b);
    ListFree(&parents);
  }
}

TEST_F(DerivativePropertyTest, DerivativesAreExactAndAgreeWithQuotients) {
  Generator generator(977);
  std::mt19937 random(11);
  std::vector<std::string> texts(std::begin(kFixedCases), std::end(kFixedCases));
  for (int i = 0; i < 300; ++i) texts.push_back(generator.Next());
  int compared = 0, secondCompared = 0;
  for (const std::string& text : texts) {
    SketchObject* f = Make(text);
    ASSERT_NE(f, nullptr) << text;
    SketchObject* first = Derivative(f);
    ASSERT_NE(first, nullptr) << text;
    ASSERT_EQ(ExactDerivative(first, true, nullptr), 0) << text;
    ASSERT_EQ(first->type, kTypeExactDerivative) << text;
    compared += CheckAgainstQuotients(f, first, text, &random);
    SketchObject* second = Derivative(first);
    ASSERT_NE(second, nullptr) << text;
    const int32_t r = ExactDerivative(second, true, nullptr);
    if (r != 0) {
      // Too complex for an exact second derivative: it stays approximate and is checked as its template.
      EXPECT_EQ(second->type, kTypeApproximateDerivative) << text;
      double a = 0, b = 0, d = 0;
      if (At(first, 1.3 + 0.005, &a) && At(first, 1.3 - 0.005, &b) && At(second, 1.3, &d)) {
        EXPECT_NEAR(d, (a - b) / 0.01, 1e-9 * std::max(1.0, std::fabs(d))) << text;
      }
      continue;
    }
    secondCompared += CheckAgainstQuotients(first, second, text, &random);
  }
  EXPECT_GT(compared, 500);
  EXPECT_GT(secondCompared, 300);
}

}  // namespace
