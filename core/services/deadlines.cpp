/*
 * Computes due times on the wrapping millisecond clock and tests them.
 */
#include "core/services/deadlines.h"

#include "core/services/ui_services.h"

uint32_t SetDeadline(uint32_t* word, uint32_t milliseconds) {
  uint32_t deadline = 0;
  if (milliseconds != 0) {
    deadline = GetTickCount() + milliseconds;
    if (deadline == 0) deadline = 1;
  }
  if (word) *word = deadline;
  return deadline;
}

bool DeadlinePassed(uint32_t deadline) {
  if (deadline == 0) return true;
  // Holds for delays below 2^31 ms: tick 0xFFFFFFFB against deadline 5 gives -10, still pending.
  return static_cast<int32_t>(GetTickCount() - deadline) >= 0;
}
