// Loci and function plots (kind 6). A locus (construction 39) keeps the
// samples of a traced object while a driver point runs along a path: its
// parents are the traced object, the path, then the chain from the driver
// through every object between it and the traced object, which ends the
// chain (built by MakeLocusParents, kinds/loci/locus_check.h). A function plot
// (construction 76) keeps the points (x, f(x)) or one of the other three
// forms of a function (parent 0) on a coordinate system (parent 1).
//
// Samples are rebuilt by every recompute and never stored. Their layout is
// the traced kind's element row (kinds/data/locus_elements.h); samples of points
// and plots are LocusPointSample records, post-processed into joined runs,
// with boundaries refined by bisection and drag handles at open ends. A
// locus of points is a path (kinds/paths/locus_paths.cpp), whose end handles drag
// (kinds/loci/locus_handles.h).
//
// The kind's table entries and the computes of constructions 39 and 76 are
// installed by InstallLocusKind and reached only through the tables.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/result_code.h"
#include "kinds/data/locus_kind_data.h"

struct SketchObject;
struct LocusElementDescriptor;

inline constexpr int32_t kMinLocusSamples = 10;
inline constexpr int32_t kLocusRecordBytes = 32;  // the stored kind data
inline constexpr int32_t kOversamplingDefault = 5;

// Notices of the kind-data stream: a form or mode this layout cannot hold
// (9 into a memory image; 10 into a handheld record, which leaves the object
// out).
inline constexpr ResultCode kResultLocusFormUnknown = 9;
inline constexpr ResultCode kResultLocusNotWritable = 10;

/* The kind data of a locus or plot, or null for any other object. */
LocusKindData* LocusData(SketchObject* object);
const LocusKindData* LocusData(const SketchObject* object);

/* The element row of the locus's traced kind (points for plots), or null. */
const LocusElementDescriptor* LocusElementRowOf(const SketchObject* locus);

/* Whether the locus traces a point (a plot counts as one). */
int LocusTracesPoint(SketchObject* locus);

/* The engine's sampling depth: nonzero while a locus or an iteration is sampled (nested samplings count each). */
int32_t LocusSamplingDepth();

/*
** The point of the locus at one driver parameter (of the plot at one domain
** value) and whether it is defined: a locus sets the driver where the path
** puts the parameter, recomputes the chain and reads the traced point; the
** driver is left there for the caller to restore (RestoreLocusDriver). A
** plot evaluates its function. Sketch coordinates, without the output
** transform.
*/
void EvaluateLocusAt(SketchObject* locus, double parameter, PointD* point, int32_t* defined);

/* A locus's driver as it was (its saved position and defined flag) with the chain recomputed. */
struct LocusDriverState {
  SketchObject* driver;
  PointD position;
  int32_t defined;
};
LocusDriverState SaveLocusDriver(SketchObject* locus);
void RestoreLocusDriver(SketchObject* locus, const LocusDriverState& saved);

/*
** A tangent at parameter p: the points at p - h and p + h, when both are
** defined and lie within 10 pixels of each other in x and in y; otherwise h
** is halved, at most ten tries in all. Screen coordinates of the output (the
** output transform applied while printing). The driver is restored.
*/
bool FindLocusTangent(SketchObject* locus, double p, double h, PointD* before, PointD* after);

/*
** Sets the sample count, clamped to 10 and the preferences' maximum: the
** buffer is reallocated and, when the count changed, the locus recomputed
** and redrawn. False when memory runs out (the count stays).
*/
bool SetLocusSampleCount(SketchObject* locus, int32_t n);

/* The '+' and '-' keys: the count times 1.33 or 0.75 (truncated), then SetLocusSampleCount. */
bool StepLocusSampleCount(SketchObject* locus, bool up);

/* The default count of a new locus tracing the object (a plot when traced is null). */
int32_t DefaultLocusSampleCount(const SketchObject* traced, bool plot);

/* Fills the locus kind's table entries and the computes of constructions 39 and 76; idempotent. */
void InstallLocusKind();
