/*
 * Scales a spacing up or down the cycle, the position choosing each step's factor.
 */
#include "kinds/coords/spacing_cycle.h"

#include <cmath>

namespace {

constexpr int kTickLoopLimit = 2000;

}  // namespace

TickCycle TickSpacingCycle(double spacing, double minimum) {
  TickCycle c{spacing, 0};
  // The negated test also catches NaN.
  if (!(spacing > 0) || !std::isfinite(spacing)) return c;
  // With minimum 35, 10 becomes 20, then 50 at position 2.
  for (int step = 0; step < kTickLoopLimit && c.spacing > 0 && c.spacing < minimum; ++step) {
    if (c.position == 1) {
      c.spacing *= 2.5;
      c.position = 2;
    } else {
      c.spacing *= 2;
      c.position = c.position == 0 ? 1 : 0;
    }
  }
  // With minimum 35, 300 becomes 150, then 60 at position 1.
  for (int step = 0; step < kTickLoopLimit && c.spacing > 2.5 * minimum; ++step) {
    if (c.position == 2) {
      c.spacing *= 0.4;
      c.position = 1;
    } else {
      c.spacing *= 0.5;
      c.position = c.position == 0 ? 2 : 0;
    }
  }
  return c;
}
