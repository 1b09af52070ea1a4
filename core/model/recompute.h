// Recomputing objects from their parents, and collecting the areas that
// change so that only they are repainted.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/screen_rects.h"
#include "core/model/layer_hooks.h"
#include "core/model/sketch_object.h"

// An entry of a change list, ended by a null object. Flag 0x4 without 0x1
// means redraw only; any other entry is recomputed.
struct ChangeListEntry {
  SketchObject* object;
  uint16_t flags;
  uint16_t reserved;
};
inline constexpr uint16_t kChangeRecompute = 0x1;
inline constexpr uint16_t kChangeRedraw = 0x4;

/*
** Recomputes the object: an object standing for a given of a tool being
** applied is left alone. With bump the change counter rises. The object is
** defined unless its construction needs all parents defined and one is not
** (or a parent is missing); a defined object's compute runs when its row
** has one (it may clear defined; an undefined object keeps its last
** geometry). With bump a shown label that follows the geometry is placed
** again. With a rectangle the new area is added to it.
*/
void RecomputeObject(SketchObject* object, Rect16* rect, bool bump);

/*
** Recomputes, with bump, every object of a moving list (linked through
** movingLink, ended by null or NotLinked()) in its order, adding each one's
** new area to movingRect. An object redrawn only on change adds its area
** only when it appeared or disappeared. Fetches the records two ahead.
*/
void RecomputeMovingObjects(SketchObject* list, Rect16* movingRect);

/*
** RecomputeMovingObjects of the count objects of an array in its order
** (the moving list copied when it was marked), fetching records a few
** entries ahead without following links. With hints, hints[i] is a record
** the recompute of objects[i] reads (a parent that does not move), whose
** lines are fetched as far ahead; any address will do, nothing is read
** through it.
*/
void RecomputeMovingArray(SketchObject* const* objects, uint32_t count, Rect16* movingRect,
                          SketchObject* const* hints = nullptr);

/*
** Each object's parents of a moving array, resolved from their handles once
** so that a frame's recompute reads neither the list pool nor the handle
** slots: one block, this header, then the parents of each object in turn,
** then each object's number of parents (kParentsNotKept for one with more
** than a walk's inline array, whose handles are resolved as they are
** without it). The pointers are the ones the handles name while the page's
** structure counter (raised by every change of parents, children or order)
** and the handle table's generation (raised by every object made or freed)
** are those it was made at, and only then is a kept pointer read.
*/
struct KeptParents {
  SketchObject* const* array;  // the moving array it was made from
  uint32_t count;              // that array's objects
  const int32_t* structure;    // the page's structure counter
  int32_t structureStamp;      // its value then
  uint32_t handleGeneration;   // ObjectHandleGeneration() then
  uint32_t total;              // entries of parents
  SketchObject** parents;      // in the block: total entries
  uint8_t* counts;             // in the block: count entries
};
inline constexpr uint8_t kParentsNotKept = 0xFF;

/*
** The parents of the count objects resolved into a new block stamped with
** *structure (EngineFree frees it); null when memory is short.
*/
KeptParents* KeepMovingParents(SketchObject* const* objects, uint32_t count, const int32_t* structure);

/*
** RecomputeMovingArray (with its hints) that keeps the parents it resolves:
** each object's parents are resolved from its handles as its turn comes
** (so that the walk sees what RecomputeMovingArray sees) into a new block,
** which *kept receives: the block KeepMovingParents would have built just
** before the walk, stamped with *structure as the walk begins. bound is at
** least the number of parents of the count objects (any bound will do: a
** short one only ends the keeping). *kept is null when memory is short,
** when the bound runs out, or when an object was made or freed or the
** structure changed during the walk; the walk is whole either way.
*/
void RecomputeMovingArrayKeeping(SketchObject* const* objects, uint32_t count, uint32_t bound,
                                 const int32_t* structure, KeptParents** kept, Rect16* movingRect,
                                 SketchObject* const* hints = nullptr);

/* True while kept is of this array and its stamp and generation are those of now. */
bool KeptParentsHold(const KeptParents* kept, SketchObject* const* objects, uint32_t count);

/*
** RecomputeMovingArray of the array kept was made from (with its hints),
** each object's parents taken from kept instead of from its handles while
** it holds; should an object be made or freed, or the structure change,
** during the walk (no compute does), the objects after it are resolved
** from their handles.
*/
void RecomputeMovingKept(SketchObject* const* objects, const KeptParents& kept, Rect16* movingRect,
                         SketchObject* const* hints = nullptr);

/* Invalidates the object's area, recomputes it with bump and invalidates the new area. */
void RecomputeAndRedraw(SketchObject* object);

/* RecomputeAndRedraw for each object of a scratch chain (isChain) or of a null-ended array. */
void RecomputeAndRedrawList(SketchObject* chain, bool isChain, SketchObject* const* array);

/*
** For each entry in order: a redraw-only entry adds the object's area to a
** local rectangle; any other adds the old area (unless skipOldAreas) and is
** recomputed with bump, adding the new area. The local rectangle goes into
** the invalid rectangle; with out, out's incoming value does too, and out
** then receives the local rectangle.
*/
void RecomputeTouchedObjects(const ChangeListEntry* entries, Rect16* out, bool skipOldAreas);

/* Unites a defined, shown object's bounds and label rectangle into rect. Inline: every moving object adds its own. */
inline void AddObjectBounds(Rect16* rect, const SketchObject* object) {
  if (!object->defined || object->hidden) return;
  UnionRect(object->bounds, rect);
  // Most objects show no label: their rectangle is not asked for.
  Rect16 label;
  if (object->label.shown && layers::GetLabelRect(object, &label)) UnionRect(label, rect);
}
