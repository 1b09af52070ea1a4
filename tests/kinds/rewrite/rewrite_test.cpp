#include "kinds/rewrite/rewrite.h"

#include <gtest/gtest.h>
#include <chrono>

#include "core/base/units.h"
#include "tests/kinds/rewrite/rewrite_test_util.h"

namespace {

class RewriteTest : public ::testing::Test {
 protected:
  RewriteTest() { SetCurrentPageUnits({kUnitPixels, kAngleRadians}); }
  ~RewriteTest() override { SetCurrentPageUnits({kUnitPixels, kAngleDegrees}); }
};

TEST_F(RewriteTest, Explore) {
  for (const char* text : {"((x^2+sin(x))^13)^8", "((x^2+sin(x))^8)^8", "((x+1)^3)^2"}) {
   for (bool d : {false, true}) {
    RewriteBuffer b = ExpressionBuffer(text, d);
    auto t0 = std::chrono::steady_clock::now();
    const int32_t r = ApplyRewriteRules(&b, nullptr, true, true, nullptr);
    auto t1 = std::chrono::steady_clock::now();
    printf("%s D=%d -> %d in %.3f s, %d tokens\n", text, d, r, std::chrono::duration<double>(t1-t0).count(), b.count);
    FreeRewriteBuffer(&b);
   }
  }
}

}  // namespace
