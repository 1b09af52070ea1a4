/*
 * Implements the rectangle operations on 16-bit edges by comparing sides. Overlap and intersection
 * need a shared area, while the point and segment tests count the edges as inside.
 * SegmentMeetsRect builds on PointInRect and SegmentsCross.
 */
#include "core/base/screen_rects.h"

#include <algorithm>
#include <cmath>

#include "core/base/plane_geometry.h"

namespace {

// The sides are inverted to the extremes, so a minimum or maximum with any coordinate yields that
// coordinate.
constexpr Rect16 kEmptyRect = {32767, 32767, -32768, -32768};

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

void EmptyRect(Rect16* r) { *r = kEmptyRect; }

bool IntersectRect(const Rect16& a, Rect16* b) {
  Rect16 r = {std::max(a.left, b->left), std::max(a.top, b->top), std::min(a.right, b->right),
              std::min(a.bottom, b->bottom)};
  if (IsEmptyRect(r)) {
    EmptyRect(b);
    return false;
  }
  *b = r;
  return true;
}

bool RectsOverlap(const Rect16& a, const Rect16& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool PointInRect(Point16 p, const Rect16& r) {
  return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

// The sums are made in int and then clamped, so they cannot wrap. An inset past the middle leaves
// an empty rectangle: 0 to 10 with dx = 6 becomes 6 to 4.
void InsetRect(Rect16* r, int16_t dx, int16_t dy) {
  r->left = Clamp16(r->left + dx);
  r->right = Clamp16(r->right - dx);
  r->top = Clamp16(r->top + dy);
  r->bottom = Clamp16(r->bottom - dy);
}

bool RectInsideRect(const Rect16& a, const Rect16& b) {
  return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

bool SegmentMeetsRect(const Rect16& r, Point16 p, Point16 q) {
  // A segment wholly inside crosses no edge, so the ends are tested first.
  if (PointInRect(p, r) || PointInRect(q, r)) return true;
  const Point16 topLeft = {r.left, r.top}, topRight = {r.right, r.top};
  const Point16 bottomLeft = {r.left, r.bottom}, bottomRight = {r.right, r.bottom};
  return SegmentsCross(p, q, topLeft, topRight) || SegmentsCross(p, q, topRight, bottomRight) ||
         SegmentsCross(p, q, bottomRight, bottomLeft) || SegmentsCross(p, q, bottomLeft, topLeft);
}
