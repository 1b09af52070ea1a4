/*
 * Checks a 32-bit packed form of doubles, the finite and NaN tests, and the copying of eight-byte
 * items. A packed word holds the sign in bit 31, an exponent offset by 64 in bits 24 to 30, and a
 * 24-bit mantissa whose top bit is stored, so it is not laid out like an IEEE single. Zero is the
 * word 0, and magnitudes too large for the exponent become the largest word of their sign.
 */
#include "core/base/packed_reals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

TEST(PackedRealTest, KnownWords) {
  struct Case {
    double value;
    uint32_t word;
  };
  // 3.0 is 1.5 * 2^1: exponent 64 + 1 = 0x41 and mantissa 1.5 * 2^23 = 0xC00000 give 0x41C00000.
  // Both zeros give 0, so the sign of -0.0 is lost.
  const Case cases[] = {
      {1.0, 0x40800000}, {-0.5, 0xBF800000}, {3.0, 0x41C00000}, {0.0, 0},         {-0.0, 0},
      {2.0, 0x41800000}, {0.75, 0x3FC00000}, {10.0, 0x43A00000}, {1e300, 0x7FFFFFFF},
      {-1e300, 0xFFFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(PackReal32(c.value), c.word) << c.value;
  EXPECT_EQ(UnpackReal32(0x41C00000), 3.0);
  EXPECT_EQ(UnpackReal32(0xBF800000), -0.5);
  EXPECT_EQ(UnpackReal32(0), 0.0);
}

TEST(PackedRealTest, RoundsHalfUpAndCarriesIntoTheExponent) {
  // 1 + 2^-24 lies exactly half way past the last mantissa bit: rounds up.
  EXPECT_EQ(PackReal32(1.0 + std::ldexp(1.0, -24)), 0x40800001u);
  // The last mantissa bit of 1.0 is worth 2^-23, so this excess is a quarter of it and is dropped.
  EXPECT_EQ(PackReal32(1.0 + std::ldexp(1.0, -25)), 0x40800000u);
  // Just below 2 rounds up to 2: the mantissa wraps and gets its top bit back.
  EXPECT_EQ(PackReal32(2.0 - std::ldexp(1.0, -25)), 0x41800000u);
  EXPECT_EQ(UnpackReal32(PackReal32(2.0 - std::ldexp(1.0, -25))), 2.0);
}

TEST(PackedRealTest, RoundTripKeepsTwentyFourBits) {
  for (double v : {0.1, 1.0 / 3, 12345.678, -987.25, 1e-10, 4e18}) {
    double back = UnpackReal32(PackReal32(v));
    // Rounding to nearest is off by at most 2^-24 of the value, about 6e-8. Cutting the mantissa
    // off could lose nearly 1.2e-7 and break this bound.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-7) << v;
  }
}

TEST(PackedRealTest, NonFiniteValuesAreClampedExplicitly) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(PackReal32(inf), 0x7FFFFFFFu);
  EXPECT_EQ(PackReal32(-inf), 0xFFFFFFFFu);
  EXPECT_EQ(PackReal32(std::nan("")), 0u);
  // The sign bit of a NaN must not reach the word.
  EXPECT_EQ(PackReal32(-std::numeric_limits<double>::quiet_NaN()), 0u);
}

TEST(NumberBitsTest, FiniteAndNaN) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(IsFiniteNumber(1e308));
  EXPECT_TRUE(IsFiniteNumber(-0.0));
  EXPECT_TRUE(IsFiniteNumber(std::numeric_limits<double>::denorm_min()));
  EXPECT_FALSE(IsFiniteNumber(inf));
  EXPECT_FALSE(IsFiniteNumber(-inf));
  EXPECT_FALSE(IsFiniteNumber(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(IsNaN(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(IsNaN(std::numeric_limits<double>::signaling_NaN()));
  // Infinity has the same all-ones exponent as a NaN; only its zero fraction tells them apart.
  EXPECT_FALSE(IsNaN(inf));
  EXPECT_FALSE(IsNaN(1.0));
}

TEST(EightByteItemsTest, CopiesCountItemsAndReportsBytes) {
  double source[3] = {1.5, -2.25, 1e300};
  double destination[3] = {};
  EXPECT_EQ(CopyEightByteItems(destination, source, 3), 24);
  EXPECT_EQ(std::memcmp(destination, source, sizeof source), 0);
  EXPECT_EQ(CopyEightByteItems(destination, source, 0), 0);
  double overlap[3] = {1, 2, 3};
  // The ranges overlap with the destination one item ahead. A plain front-to-back copy would read
  // the 1 it had just written and leave 1, 1, 1.
  EXPECT_EQ(CopyEightByteItems(overlap + 1, overlap, 2), 16);
  EXPECT_EQ(overlap[1], 1);
  EXPECT_EQ(overlap[2], 2);
}

}  // namespace
