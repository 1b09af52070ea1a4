#include "kinds/rewrite/rewrite.h"

#include <gtest/gtest.h>

#include "core/base/units.h"
#include "tests/kinds/rewrite/rewrite_test_util.h"

namespace {

class RewriteTest : public ::testing::Test {
 protected:
  RewriteTest() { SetCurrentPageUnits({kUnitPixels, kAngleRadians}); }
  ~RewriteTest() override { SetCurrentPageUnits({kUnitPixels, kAngleDegrees}); }
};

TEST_F(RewriteTest, Explore) {
  for (const char* text : {"x^3", "1/x", "sin(2*x)", "(x+1)^2", "(x+1)^15", "x^0.5", "ln(x^2)", "sqrt(~x)", "sqrt(x^2)", "x*x*x", "3*x+2*x", "tan(x)", "e^x", "abs(x)", "Arctan(x)", "log(x)", "x^(~2)", "(x^6+2*x^5-x^4+3*x^3-x^2+x-1)*sin(2*x)/(1+x^2)"}) {
    RewriteBuffer b = ExpressionBuffer(text, true);
    const int32_t r = ApplyRewriteRules(&b, nullptr, true, true, nullptr);
    if (r) { printf("%s -> %d\n", text, r); continue; }
    printf("%s -> %s\n", text, PostfixText(b).c_str());
    double v = 0;
    bool ok = EvaluateBuffer(b, 2, &v);
    printf("   at 2: %d %g\n", ok, v);
    FreeRewriteBuffer(&b);
  }
}

}  // namespace
