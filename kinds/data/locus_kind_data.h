// The kind data of loci and function plots (kind 6). The loci's own file
// computes it and owns the sample buffer; the locus path operations read
// the range, the mode and the samples of point loci.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// End-handle states.
enum LocusHandleState : int32_t {
  kHandleNotComputed = 0,
  kHandleNone = 1,
  kHandleShown = 2,  // a drag handle at that end
};

// Plot forms.
enum PlotForm : int32_t {
  kPlotYOfX = 0,
  kPlotXOfY = 1,
  kPlotROfTheta = 2,
  kPlotThetaOfR = 3,
  kPlotLocus = 4,  // a geometric locus
};

struct LocusKindData {
  double rangeStart, rangeEnd;  // the driver's parameter range; a plot's domain (radians when polar)
  int32_t plotForm;     // PlotForm
  int32_t sampleCount;
  int32_t rangeMode;    // LocusRangeMode
  int32_t pointsOnly;   // drawn as separate dots
  uint8_t* samples;     // stride x count bytes, owned; null while a copied construction is read
  int32_t startHandle, endHandle;  // LocusHandleState
  double startHandleDirection, endHandleDirection;  // outward, radians from +x on screen
  int32_t ring;         // the drawing ring
  uint16_t stride;      // bytes per sample
  int32_t tracedKind;   // the traced object's kind (1 for function plots)
  int32_t perSampleColour;  // each sample ends with the traced object's colour
  uint8_t elementData[8];   // the element row's header
};

/* Sample i of a locus of points or a plot (copied out: the stride need not keep the double aligned). */
inline LocusPointSample LocusSampleAt(const LocusKindData& l, int32_t i) {
  LocusPointSample s;
  const uint8_t* at = l.samples + static_cast<size_t>(i) * l.stride;
  std::memcpy(&s.x, at + offsetof(LocusPointSample, x), sizeof s.x);
  std::memcpy(&s.y, at + offsetof(LocusPointSample, y), sizeof s.y);
  std::memcpy(&s.parameter, at + offsetof(LocusPointSample, parameter), sizeof s.parameter);
  std::memcpy(&s.state, at + offsetof(LocusPointSample, state), sizeof s.state);
  return s;
}

/* Writes sample i's fields (a colour after them stays). */
inline void SetLocusSample(LocusKindData& l, int32_t i, const LocusPointSample& s) {
  uint8_t* at = l.samples + static_cast<size_t>(i) * l.stride;
  std::memcpy(at + offsetof(LocusPointSample, x), &s.x, sizeof s.x);
  std::memcpy(at + offsetof(LocusPointSample, y), &s.y, sizeof s.y);
  std::memcpy(at + offsetof(LocusPointSample, parameter), &s.parameter, sizeof s.parameter);
  std::memcpy(at + offsetof(LocusPointSample, state), &s.state, sizeof s.state);
}

/* The number of point samples the locus holds: its count, or 0 when it has no point samples. */
inline int32_t LocusPointSampleCount(const LocusKindData& l) {
  const bool usable = l.samples && l.stride >= offsetof(LocusPointSample, state) + sizeof(int32_t);
  return usable && l.sampleCount > 0 ? l.sampleCount : 0;
}
