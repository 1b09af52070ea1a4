#include <gtest/gtest.h>

#include <cstring>

#include "core/base/packed_reals.h"
#include "interact/targets/action_buttons.h"

namespace {

TEST(AnimationEntryTest, NewEntriesMoveAtSpeedThreeOverZeroToHundred) {
  AnimationEntry entry;
  std::memset(&entry, 0xAB, sizeof entry);
  InitAnimationEntry(&entry);
  EXPECT_EQ(entry.flags, 0u);
  EXPECT_EQ(UnpackReal32(entry.speed), 3.0);
  EXPECT_EQ(UnpackReal32(entry.step), 0.0);
  EXPECT_EQ(UnpackReal32(entry.low), 0.0);
  EXPECT_EQ(UnpackReal32(entry.high), 100.0);
  for (uint32_t word : entry.reserved) EXPECT_EQ(word, 0u);
}

}  // namespace
