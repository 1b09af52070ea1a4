// The 1, 2, 5 cycle of spacings that axes take for their ticks and square
// and rectangular grids for their grid points: a unit length brought into a
// band of readable spacings by whole steps of the cycle.
#pragma once

#include <cstdint>

// A spacing and where it stands in the cycle.
struct TickCycle {
  double spacing;
  int32_t position;  // 0, 1 or 2 in the cycle
};

/*
** Brings a spacing into [minimum, 2.5 minimum] by the 1, 2, 5 cycle: up by
** 2, 2.5, 2, ... while below the minimum, down by 0.5, 0.4, 0.5, ... while
** above 2.5 minimum. Each loop is bounded (2000 steps), so an infinite or
** vanishing spacing ends too; a spacing that is not finite and positive is
** left as it is.
*/
TickCycle TickSpacingCycle(double spacing, double minimum);
