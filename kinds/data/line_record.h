// The LineRecord at the start of the kind data of straight objects and
// axes, as other code reads it (kinds/geometry/straights.cpp keeps it).
#pragma once

#include "core/base/geometry_types.h"
#include "kinds/data/straight_kind_data.h"

struct SketchObject;

/*
** The line record of a straight object or an axis, or null for other kinds
** and when the kind record has no room for one (the kind not installed).
*/
const LineRecord* LineData(const SketchObject* object);
LineRecord* MutableLineData(SketchObject* object);

/* The two defining points of LineData's record; false (nothing written) when there is none. */
bool StraightLinePoints(const SketchObject* object, PointD* first, PointD* second);
