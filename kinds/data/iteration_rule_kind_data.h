// The kind data of iteration rules (kind 14): the counts and options of an
// iteration, read by the iteration's own code (kinds/iteration/), by the
// composer's rule counts and by the tables of iterated values.
//
// A rule's parents are, in order: [the depth value, construction 17 only],
// the pre-images P0 .. P(k-1), for each map j = 1 .. m the first images
// I(j,0) .. I(j,k-1), then the intermediate objects of the construction in
// construction order.
#pragma once

#include <cstddef>
#include <cstdint>

// What a new rule is made with (the creation argument of its kind's init):
// the first 20 bytes of the kind data.
struct IterationInitRecord {
  uint16_t preImages;       // k
  uint16_t maps;            // m
  int32_t depth;            // n
  int32_t finalOnly;        // only the deepest images are drawn
  int32_t randomPlacement;  // points on paths among the first images get a random position at each step
  int32_t seed;             // the rule's own random seed
};
static_assert(sizeof(IterationInitRecord) == 20, "the init record is the kind data's first 20 bytes");

struct IterationRuleData {
  uint16_t preImages;
  uint16_t maps;
  int32_t depth;
  int32_t finalOnly;
  int32_t randomPlacement;
  int32_t seed;
  int32_t imageCount;       // n when m = 1, else m + m^2 + ... + m^n
  uint8_t* randomBuffer;    // the saved stored parameters of the first images that are points on paths, owned
  int32_t randomBytes;      // its size
  // Options applied between a batch's begin and end (SetIterationOption 4 and 5).
  int32_t batchDepth;
  int32_t pendingRebuild;
  int32_t pendingRedraw;
};
static_assert(offsetof(IterationRuleData, seed) == offsetof(IterationInitRecord, seed) &&
                  offsetof(IterationRuleData, imageCount) == sizeof(IterationInitRecord),
              "the kind data begins with the init record's fields");
