// The current page's invalid rectangle (what must be repainted) and extent
// (what everything shown covers, for scrolling and printing).
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/prefetch.h"
#include "core/model/sketch_object.h"

struct Sketch;

/*
** The area change count: raised wherever an object's area (what
** AddObjectBounds adds: its defined and hidden states, bounds and label
** rectangle) can change, that is by every invalidation (InvalidateObject,
** UnionDirtyRect, InvalidateLabel through it), every recompute entry, every
** change of the shown objects (ShownObjectsChanged) and the label's sizing
** and placing. Code that changes an area invalidates the old and the new
** one, so while the count has not moved no object's area has changed: a walk
** that unites the same objects' areas again and again (a fade's frames)
** keeps its union as long as the count stays where it was. Process-wide, for
** every page; 64 bits, so it never comes round.
*/
inline uint64_t g_areaChangeCount = 0;
inline void NoteAreaChange() { ++g_areaChangeCount; }

/* Adds a defined, shown object's bounds and label rectangle to the invalid rectangle. */
void InvalidateObject(SketchObject* object);

/*
** Fetches the header lines InvalidateObject reads of the object (its hidden
** and defined states, its bounds, its label's shown state), for walks that
** know which objects they will invalidate next on pages larger than the
** caches. Only fetches: o need not be valid.
*/
inline void FetchInvalidateLines(const SketchObject* o) {
  FetchLine(&o->hidden);
  FetchLine(&o->bounds);
  FetchLine(&o->label.shown);
}

/*
** Unites the rectangle into the invalid rectangle; null sets it to
** (-20000, -20000, 20000, 20000). Returns the invalid rectangle.
*/
Rect16* UnionDirtyRect(const Rect16* rect);

/* Recomputes every object in construction order with bump, invalidating the new (and, when asked, the old) areas. */
void RecomputeAllObjects(bool addOldAreas);

/*
** Unites the area an object stands for when a page's extent is measured
** into r. Unlike UnionRect, a rectangle of zero width or height (the
** defining points of a vertical or horizontal line) counts, as a line one
** unit wide; only an inverted (empty) one is left out.
*/
void UnionExtentRect(const Rect16& source, Rect16* r);

/*
** The page extent: the defining bounds (for kinds whose drawn extent depends
** on the window) or bounds, and the label rectangles, of the defined, shown
** objects; with clipWideLoci a locus wider or taller than 7 line-width units
** counts only inside the window. The active editor's frame is added, and
** while printing or exporting the trace area inside the window.
*/
void ComputeSketchExtent(bool clipWideLoci);

/* Recomputes the extent and asks for the scroll range update when it changed. */
void UpdateSketchExtent(bool clipWideLoci);

/* Stores the extent of the current page and asks for the scroll range update when it differs from the old one. */
void ReplaceSketchExtent(const Rect16& extent);

/* The same union over the selected objects only (defining bounds only when asked). */
void SelectionExtent(Rect16* out, bool useDefiningBounds, bool clipWideLoci);

/* The trace area intersected with the window. */
void KeptAreaInWindow(Rect16* out);

/* Resets the page's view images and empties its trace area; group 13 goes stale on the front page. */
void ResetSketchViews(Sketch* page);

/* The width in pixels above which a locus counts only inside the window. */
int32_t WideLocusLimit();
