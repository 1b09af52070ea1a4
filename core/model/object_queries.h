// Queries about objects: whether anybody sees them, whether intersections
// can be taken on them, and the size of their position data.
#pragma once

#include <cstdint>

struct SketchObject;

// The sampling depth: raised by the locus and iteration samplers while they
// recompute objects at a depth; 0 otherwise.
extern int32_t g_samplingDepth;

/*
** False when the object is shown and nothing is being sampled; otherwise
** true at a sampling depth of 2 or more, or when no dependent of a display
** construction (flag 0x80) shows it. Text computations skip their
** formatting work when this is true.
*/
bool IsHiddenFromDisplay(const SketchObject* object);

/*
** True when some child whose construction displays others (flag 0x80) is
** shown, or is hidden but has such a shown dependent itself, at any depth.
** Iterative; each object is looked at once.
*/
bool HasShownDisplayDependent(const SketchObject* object);

/* The kind's intersection rule: never, always, or its test. */
bool CanIntersect(SketchObject* object);

/* The byte size of the object's own position data, as its kind's geometry stream measures it. */
int32_t KindDataSize(SketchObject* object);
