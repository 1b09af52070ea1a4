#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "interact/action_buttons.h"

namespace {

// Reads a packed real as its format defines it: bit 31 the sign, bits 24-30
// the exponent E, bits 0-23 the mantissa M; value M x 2^(E - 87).
double ReadPackedReal(uint32_t word) {
  double value = std::ldexp(static_cast<double>(word & 0xFFFFFF), static_cast<int>((word >> 24) & 0x7F) - 87);
  return (word & 0x80000000u) ? -value : value;
}

TEST(AnimationEntryTest, NewEntriesMoveAtSpeedThreeOverZeroToHundred) {
  AnimationEntry entry;
  std::memset(&entry, 0xAB, sizeof entry);
  InitAnimationEntry(&entry);
  EXPECT_EQ(entry.flags, 0u);
  EXPECT_EQ(ReadPackedReal(entry.speed), 3.0);
  EXPECT_EQ(ReadPackedReal(entry.step), 0.0);
  EXPECT_EQ(ReadPackedReal(entry.low), 0.0);
  EXPECT_EQ(ReadPackedReal(entry.high), 100.0);
  for (uint32_t word : entry.reserved) EXPECT_EQ(word, 0u);
}

}  // namespace
