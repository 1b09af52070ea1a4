// The end handles of open loci of points and function plots: dragging one
// stretches or shrinks the locus's range along the curve's tangent, as one
// undo step (entry type 11, "Resize Plot") recorded when the drag begins.
// The pointer handling calls these; one drag runs at a time.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/result_code.h"

struct SketchObject;

enum LocusEnd : int32_t {
  kLocusNoEnd = 0,
  kLocusStartEnd = 1,
  kLocusEndEnd = 2,
};

/*
** Which shown handle of a locus of points lies under the screen point: the
** start (its first sample within 4 pixels in x and y), else the end (its
** last sample), else none.
*/
int32_t HitLocusEndpoint(SketchObject* locus, PointD point);

/*
** Starts dragging the handle under the point: the tangent at its sample
** gives the direction and the parameter per pixel. False, with nothing
** recorded, when no handle is there, there is no tangent or the rate is 0,
** or memory is short; otherwise the range-change undo step is recorded.
*/
bool BeginLocusEndpointDrag(SketchObject* locus, PointD point);

/*
** Moves the dragged end from the range of the drag's start by the pointer's
** distance from the grabbed sample times the rate, forward along the
** tangent and back against it. When the start passes the end, a locus
** bounded at its start (mode 2) ends empty at the dragged start; the others
** exchange the ends. What depends on the locus is recomputed and redrawn.
*/
void TrackLocusEndpointDrag(PointD pointer);

/* Ends the drag (its undo step was recorded when it began). */
void EndLocusEndpointDrag();

/* Records an undo step holding the locus's range (entry 11, named "Resize Plot"); 100 when memory is short. */
ResultCode RecordLocusRangeUndo(SketchObject* locus);

/*
** The apply operation of entry type 11 ({locus, 0, start, end}, 24 bytes):
** exchanges the entry's range with the locus's, then recomputes and
** redraws what depends on the locus. Both directions are the same.
*/
ResultCode SwapLocusRangeUndo(int32_t undo, uint32_t* payload, uint32_t length, uint32_t* following,
                              uint32_t followingWords);

/* Registers entry type 11's operations; idempotent. */
void InstallLocusHandles();
