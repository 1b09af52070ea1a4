// Stand-ins for the tables of iterated values (construction 92), which the
// iteration calls and the tables' own code will provide: until then no
// value can be tabulated, so no table of iterated values is ever made, and
// the two calls a build makes on such a table do nothing.
#pragma once

#include <cstdint>

struct SketchObject;

/* Prepares a table of iterated values for steps rows (step 0 included); false when memory is short. */
inline bool ResizeIterationTable(SketchObject*, int32_t) { return true; }

/* Fills the row of a step (an image number, 0 the pre-images) with the level number and the values. */
inline void FillIterationTableRow(SketchObject*, int32_t, int32_t) {}

/* Whether a value can be a column of a table. */
inline bool CanTabulateValue(const SketchObject*) { return false; }
