// The engine's pseudo-random numbers: a linear congruential generator with
// a 32-bit seed (1 at start; the main frame seeds it with the tick count).
// Iteration saves and restores the seed around random placements so that
// they repeat.
#pragma once

#include <cstdint>

inline constexpr int32_t kRandomMax = 32767;

/* seed := seed x 1103515245 + 12345 (mod 2^32); returns (seed >> 16) & 0x7FFF, 0-32767. */
int32_t NextRandom();

void SetRandomSeed(uint32_t seed);
uint32_t GetRandomSeed();
