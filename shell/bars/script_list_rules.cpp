/*
 * Pure arithmetic for scrolling and dragging: row heights and row roles go in, and a top row, an
 * insertion index or a move count comes out, with no state kept between calls. ScrollTopForStep
 * counts rows from 1, the drag functions from 0. CountGivenMoves takes the target and direction
 * that ScriptDropTarget gave for the same source.
 */
#include "shell/bars/script_list_rules.h"

namespace {

constexpr int32_t kTallestShortRow = 21;  // a text this high or lower gets the minimum height

/* The height of row k (1-based). */
int32_t HeightOf(std::span<const int32_t> heights, int32_t k) { return heights[static_cast<size_t>(k - 1)]; }

/* Moves the top up from row top while the row above fits into the space left. */
int32_t WalkUp(std::span<const int32_t> heights, int32_t top, int32_t space) {
  // A negative space, left by a row taller than the view, ends the walk at once.
  while (top > 1 && HeightOf(heights, top - 1) <= space) {
    space -= HeightOf(heights, top - 1);
    --top;
  }
  return top;
}

}  // namespace

int32_t ScriptRowHeight(int32_t kind, int32_t textHeight) {
  if (kind == 1 || kind == 2) return kScriptSeparatorHeight;
  return textHeight > kTallestShortRow ? textHeight : kScriptRowMinHeight;
}

int32_t ScrollTopForStep(int32_t n, int32_t top, int32_t clientHeight, std::span<const int32_t> heights,
                         bool constructing) {
  const auto rows = static_cast<int32_t>(heights.size());
  if (n < 1 || n > rows) return top;
  top = top < 1 ? 1 : top > rows ? rows : top;
  auto sum = [&](int32_t from, int32_t to) {
    int64_t s = 0;
    for (int32_t k = from; k <= to; ++k) s += HeightOf(heights, k);
    return s;
  };
  // With a view of 100 and rows of 22, 39 is left above row n, so one row fits and the top is n -
  // 1.
  auto centred = [&] { return WalkUp(heights, n, (clientHeight - HeightOf(heights, n)) / 2); };
  if (n < top) return sum(1, n) <= clientHeight ? 1 : centred();
  if (n == top || sum(top, n) <= clientHeight) return top;
  if (constructing) return centred();
  int32_t space = clientHeight - HeightOf(heights, n) - (n < rows ? HeightOf(heights, n + 1) : 0);
  return WalkUp(heights, n, space);
}

int32_t ScriptDropTarget(int32_t under, bool belowTop, int32_t rowCount, int32_t source,
                         const ScriptRowQuery& role, bool* down) {
  int32_t d = under;
  if (d < 0) {
    if (rowCount <= 0) return -1;
    d = belowTop ? rowCount - 1 : 0;
  }
  // Settled before d is adjusted below, so it reflects the row under the pointer, not the returned
  // index.
  if (down) *down = d > source;
  auto at = [&](int32_t row) { return row >= 0 && row < rowCount ? role(row) : ScriptRowRole{}; };
  ScriptRowRole r = at(d);
  if (d == 0 && !r.hasObject) {
    while (d < rowCount - 1 && !at(d).hasObject) ++d;
    r = at(d);
  }
  if (r.reorderable) return d;
  if (r.hasObject) {
    // Over a step, the place is just after the nearest reorderable given above: givens in rows 1
    // to 3 and a step in row 6 give 4.
    int32_t g = d - 1;
    while (g >= 0 && !at(g).reorderable) --g;
    return g >= 0 ? g + 1 : 1;
  }
  // On the second of two rows without an object, insert before the first, at the end of the
  // section above.
  if (d > 0 && !at(d - 1).hasObject) --d;
  return d;
}

int32_t CountGivenMoves(int32_t source, int32_t target, bool down, const ScriptRowQuery& role, bool* crossing) {
  const int32_t f = down ? 1 : -1;
  // The target is an insertion index, so going down stops a row short: 1 to 4 passes two rows, 4
  // to 1 passes three.
  int32_t left = down ? target - source - 1 : source - target;
  int32_t w = down ? source + 1 : source;
  int32_t count = 0;
  bool crossed = false;
  while (left > 0) {
    ++count;
    w += f;
    --left;
    // The pair of rows without an object costs one move but two rows, so left can reach -1.
    if (!role(w).hasObject) {
      w += f;
      --left;
      crossed = true;
    }
  }
  if (crossing) *crossing = crossed;
  return count;
}
