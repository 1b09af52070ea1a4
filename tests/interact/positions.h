// Checks of a point's position in the interaction tests.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/sketch_harness.h"

#define EXPECT_AT(point, ex, ey)                  \
  do {                                            \
    PointD p_ = SketchHarness::PositionOf(point); \
    EXPECT_DOUBLE_EQ(p_.x, ex);                   \
    EXPECT_DOUBLE_EQ(p_.y, ey);                   \
  } while (0)
