/*
 * Steps one seed shared by all callers, so putting back a saved seed replays the same sequence of
 * numbers.
 */
#include "core/base/random_numbers.h"

namespace {

constexpr uint32_t kMultiplier = 1103515245u;
constexpr uint32_t kIncrement = 12345u;

uint32_t g_seed = 1;

}  // namespace

int32_t NextRandom() {
  g_seed = g_seed * kMultiplier + kIncrement;
  return static_cast<int32_t>((g_seed >> 16) & 0x7FFF);
}

void SetRandomSeed(uint32_t seed) { g_seed = seed; }
uint32_t GetRandomSeed() { return g_seed; }
