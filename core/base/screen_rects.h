// Screen geometry: 16-bit screen coordinates and rectangles beside the
// double-precision geometry, so that invalidation, hit tests and drawing
// stay cheap. A rectangle (Rect16: left, top, right, bottom) is empty
// unless top < bottom and left < right.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/base/geometry_types.h"

// A screen point: two i16.
struct Point16 {
  int16_t x;
  int16_t y;
};

inline constexpr int16_t kScreenLimit = 30000;
inline constexpr int16_t kScreenNaN = kScreenLimit;  // where a NaN lands: off screen

/*
** A double as a screen coordinate: floor(v + 0.5) when -30000 < v < 30000,
** 30000 when v >= 30000, -30000 when v <= -30000. A NaN gives 30000 (far off
** screen); code that can produce one treats the object as undefined. Inline
** and without a call to floor: every moving object converts its geometry
** on every frame.
*/
inline int16_t ScreenCoordinate(double v) {
  if (!(v > -kScreenLimit)) return std::isnan(v) ? kScreenNaN : static_cast<int16_t>(-kScreenLimit);
  if (v >= kScreenLimit) return kScreenLimit;
  double t = v + 0.5;
  int32_t i = static_cast<int32_t>(t);  // toward zero, then down for a negative fraction
  return static_cast<int16_t>(i - (i > t ? 1 : 0));
}

/* Both coordinates of a point as screen coordinates. */
inline Point16 ScreenPoint(PointD p) { return {ScreenCoordinate(p.x), ScreenCoordinate(p.y)}; }

/* Sets r to the start of a union, (32767, 32767, -32768, -32768). */
void EmptyRect(Rect16* r);

/* True unless top < bottom and left < right. */
inline bool IsEmptyRect(const Rect16& r) { return !(r.top < r.bottom && r.left < r.right); }

/*
** Grows destination to contain source, side by side minimum and maximum.
** An empty source leaves it unchanged; an empty destination, of whatever
** coordinates (a zero-filled one too), is replaced by the source. Inline:
** every moving object adds its bounds on every frame.
*/
inline void UnionRect(const Rect16& source, Rect16* destination) {
  if (IsEmptyRect(source)) return;
  if (IsEmptyRect(*destination)) {
    *destination = source;
    return;
  }
  destination->left = source.left < destination->left ? source.left : destination->left;
  destination->top = source.top < destination->top ? source.top : destination->top;
  destination->right = source.right > destination->right ? source.right : destination->right;
  destination->bottom = source.bottom > destination->bottom ? source.bottom : destination->bottom;
}

/*
** b becomes a intersected with b. When the result is empty, b becomes the
** empty rectangle of EmptyRect and the answer is false; else true.
*/
bool IntersectRect(const Rect16& a, Rect16* b);

/* True when max(left) < min(right) and max(top) < min(bottom): touching edges do not overlap. */
bool RectsOverlap(const Rect16& a, const Rect16& b);

/* True when left <= x <= right and top <= y <= bottom (edges included). */
bool PointInRect(Point16 p, const Rect16& r);

/* left += dx, right -= dx, top += dy, bottom -= dy (negative values grow it), kept in range. */
void InsetRect(Rect16* r, int16_t dx, int16_t dy);

/* True when a lies within b (edges may touch). */
bool RectInsideRect(const Rect16& a, const Rect16& b);

/* True when p or q lies in r (edges included) or the segment p-q crosses one of r's edges. */
bool SegmentMeetsRect(const Rect16& r, Point16 p, Point16 q);
