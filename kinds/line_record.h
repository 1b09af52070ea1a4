// The LineRecord at the start of the kind data of straight objects and
// axes, as the mark finders and the tests read it.
#pragma once

#include "kinds/straight_kind_data.h"

struct SketchObject;

/*
** The line record of a straight object or an axis, or null for other kinds
** and when the kind record has no room for one (the kind not installed).
*/
const LineRecord* LineData(const SketchObject* object);
LineRecord* MutableLineData(SketchObject* object);
