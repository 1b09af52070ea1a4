// What the files of a tool use share: the state record, to change, and the
// small helpers over the current tool's givens.
#pragma once

#include <cstdint>

#include "interact/tools/custom_tools.h"

struct Sketch;
struct SketchObject;

inline constexpr int32_t kCoordinateSystemType = 34;
inline constexpr int32_t kScriptList = 13;  // string list of the Script View's texts

/* The tool use, to change. */
ToolUseState& ToolUse();

/* Given i (givens-map order) of the tool, or null when the map does not hold one. */
SketchObject* ToolGiven(const Sketch* tool, int32_t i);

/* The given's type in the givens map; 1 (any object) outside it. */
int32_t ToolGivenType(const Sketch* tool, int32_t i);

/* The index in the givens map of a given of the tool; -1 for any other object. */
int32_t GivenMapIndex(const Sketch* tool, const SketchObject* object);

/* The number of assumed givens (they come first in the map). */
int32_t AssumedGivenCount(const Sketch* tool);

/* The stored object of script index i, or null. */
SketchObject* ToolObject(const Sketch* tool, int32_t i);

/*
** Pairs the page's selection, taken in the order it was selected, with the
** tool's givens in givens-map order: the next selected object matches a
** given of whose type it is; an assumed coordinate-system given that does
** not match is passed with no object; anything else stops. Answers the
** number of givens passed, or -1 when selected objects are left over (or
** memory is short). paired (givenCount entries, or null) receives each
** passed given's object.
*/
int32_t PairSelectionWithGivens(const Sketch* tool, const Sketch* page, SketchObject** paired);

/* The row of given i (givens-map order) of the current tool. */
int32_t GivenRow(int32_t i);

/* Whether the current tool is being stepped. */
inline bool Stepping() { return ToolUse().state == kToolStepping; }

/* Refreshes the Script View's rows (and scrolls to row, when nonzero). */
void RefreshToolRows(int32_t row);

/* Recomputes the current tool's header rows and row count. */
void RecountToolRows();
