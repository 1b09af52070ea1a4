// The rules of the Script View's step list that need no window: a row's
// height, the top row that brings a step into view, and where a given
// dragged in the list lands and how many moves take it there. Rows are
// 0-based here (the list's item indexes); the engine's are 1-based.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

inline constexpr int32_t kScriptRowMinHeight = 22;      // a text row is never lower
inline constexpr int32_t kScriptSeparatorHeight = 4;    // the dotted and solid separator rows

/* A row's height: 4 for a separator (kind 1 or 2), else its text's height when above 21, else 22. */
int32_t ScriptRowHeight(int32_t kind, int32_t textHeight);

/*
** The top row (1-based) that shows row n of a list whose top row is now
** top, whose client area is clientHeight pixels high and whose rows are
** heights[0] (row 1) on. A row already wholly in view keeps the top; a row
** above the view scrolls row 1 to the top when rows 1 to n fit, else row n
** is centred; a row below the view is centred while a construction is in
** progress, else it comes to stand with the row after it at the bottom.
** Moving up from row n takes only rows that fit into the space left, so row
** n is never cut; centring leaves row n at or just below the middle. A row
** outside the list keeps the top.
*/
int32_t ScrollTopForStep(int32_t n, int32_t top, int32_t clientHeight, std::span<const int32_t> heights,
                         bool constructing);

// What a row of the list is for dragging givens.
struct ScriptRowRole {
  bool hasObject;    // a given, an assumed object or a step (not a heading or a blank row)
  bool reorderable;  // a given that may be dragged to another place
};
using ScriptRowQuery = std::function<ScriptRowRole(int32_t row)>;

/*
** The index before which a given dragged from row source is to be
** inserted, for a point over row under (-1 for none; belowTop: the point
** lies at or below the list's top edge) in a list of rowCount rows; -1 when
** there is no target (an empty list). *down: the move goes down (the row
** under the point lies below the source).
*/
int32_t ScriptDropTarget(int32_t under, bool belowTop, int32_t rowCount, int32_t source,
                         const ScriptRowQuery& role, bool* down);

/*
** The number of moves that take the given from source to before target
** (each given passed is one move, and the blank row and the heading between
** the Assuming and the Given sections together are one), and in *crossing
** whether the walk passed such a row without an object.
*/
int32_t CountGivenMoves(int32_t source, int32_t target, bool down, const ScriptRowQuery& role, bool* crossing);
