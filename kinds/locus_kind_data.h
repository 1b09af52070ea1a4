// The kind data of loci and function plots (kind 6). The loci's own file
// computes it and owns the sample buffer; the locus path operations read
// the range, the mode and the samples of point loci.
#pragma once

#include <cstdint>

enum LocusRangeMode : int32_t {
  kLocusClosed = 0,         // a closed path: no ends
  kLocusBounded = 1,        // bounded at both ends
  kLocusBoundedStart = 2,   // bounded at the start only (a ray)
  kLocusUnbounded = 3,      // a line; function plots
};

// A sample of a locus of points or a function plot. Samples lie stride
// bytes apart (24, or 28 with a colour after the state), so they are read
// by copying.
enum LocusSampleState : int32_t {
  kSampleUndefined = 0,
  kSampleDefined = 1,  // defined, not joined to the previous sample
  kSampleJoined = 2,   // defined and joined to the previous sample
};
struct LocusPointSample {
  int16_t x, y;      // screen point
  double parameter;  // the driver's path parameter (the domain value of a plot)
  int32_t state;     // LocusSampleState
};

struct LocusKindData {
  double rangeStart, rangeEnd;
  int32_t plotForm;     // 0-3 the function forms; 4 a geometric locus
  int32_t sampleCount;
  int32_t rangeMode;    // LocusRangeMode
  int32_t pointsOnly;
  uint8_t* samples;     // stride x count bytes, owned
  int32_t startHandle, endHandle;
  double startHandleDirection, endHandleDirection;
  int32_t ring;
  uint16_t stride;
  int32_t tracedKind;
  int32_t perSampleColour;
  uint8_t elementData[8];
};
