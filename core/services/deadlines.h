// Deadline words: an unsigned 32-bit millisecond tick count (GetTickCount)
// at which something is due; 0 means no deadline and counts as passed.
// Deadlines are compared by signed difference, so they keep working across
// the wrap of the tick count every 49.7 days.
#pragma once

#include <cstdint>

/*
** Stores now + milliseconds in the word and returns it; 0 milliseconds
** stores 0. A sum that wraps to exactly 0 is stored as 1, so that a real
** deadline is never taken for "none".
*/
uint32_t SetDeadline(uint32_t* word, uint32_t milliseconds);

/* True once the tick count has reached the deadline; always true for 0. */
bool DeadlinePassed(uint32_t deadline);
