// Shared methods of the screen-placed kinds (captions, measurements,
// calculations, tables, buttons, pictures): where a new one goes when no
// position was given, and the stream and map of their frame, the bounds.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/result_code.h"
#include "core/model/object_kinds.h"

struct SketchObject;
struct TransferContext;

// Where objects of a placement class go: home offset from the window's
// top-left, the gap below the previous object, and the room to reserve.
struct PlacementRecord {
  int32_t homeX, homeY, gap, width, height;
};

/* The record of placement class 0 (texts and tables) or 1 (buttons and pictures); null for any other. */
const PlacementRecord* GetPlacementRecord(int32_t placementClass);

/*
** The top-left of a new object of the kind on the current page: below the
** newest shown object of its class that overlaps the window, else at the
** window's top-left + the home offset, in a free place when one is found
** (the next column, a fifth of the window on, when the bottom is reached).
** Without a window the home offset itself.
*/
PointD PlaceNewObject(int32_t kind);

/*
** Moves *point down past the shown objects (of placement classes other
** than 3) that overlap the room of the record, and to the next column when
** the window's bottom is reached; false when no column is left.
*/
bool FindFreePlacement(PointD* point, const PlacementRecord& record, const Rect16& window);

/* The geometry stream of the screen-placed kinds: the bounds, 4 x i16 (8 bytes stored). */
ResultCode StreamFrameRect(TransferContext* context);

/* Maps the centre of the bounds through the mapping (one point) and moves the destination's bounds to it. */
int MapFrameRect(const SketchObject* source, SketchObject* destination, const void* argument, GeometryMapFn map);
