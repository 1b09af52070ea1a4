/*
 * Moves and stretches rectangles by the difference between a dialog's old and new client size. A
 * first pass over the table settles how the two growing groups share the height change, and a
 * second applies it together with the width change. As only differences are added, the rectangles
 * passed in must belong to the reference size.
 */
#include "shell/dialogs/layout_table.h"

#include <algorithm>

namespace {

enum class Group { kNone, kUpper, kLower };

/* The correction of a half step: +1 for an odd growth to an even size, -1 for an odd shrink to an odd size. */
int32_t HalfStep(int32_t change, int32_t size) {
  // Halving drops the odd pixel, so every second odd step gives it back: widths 7, 10 and 13 move
  // a control by 1 + 1 and then by 1, together half of 6.
  if (change % 2 == 0) return 0;
  if (change > 0 && size % 2 == 0) return 1;
  if (change < 0 && size % 2 != 0) return -1;
  return 0;
}

}  // namespace

void LayoutResizableDialog(std::span<const LayoutEntry> table, std::span<LayoutRect> rects, int32_t* referenceWidth,
                           int32_t* referenceHeight, int32_t newWidth, int32_t newHeight) {
  const int32_t dx = newWidth - *referenceWidth, dy = newHeight - *referenceHeight;
  const int32_t hx = HalfStep(dx, newWidth), hy = HalfStep(dy, newHeight);
  size_t count = std::min(table.size(), rects.size());
  for (size_t i = 0; i < count; ++i) {
    if (table[i].id == 0) {
      count = i;
      break;
    }
  }
  // The growth of the two groups: each starts at dy when it becomes current
  // and grows to what its members' minimum heights need.
  Group current = Group::kNone;
  int32_t upper = dy, lower = dy;
  for (size_t i = 0; i < count; ++i) {
    const LayoutEntry& e = table[i];
    if (!rects[i].exists || !(e.flags & kLayoutGrowDown)) continue;
    int32_t* growth = nullptr;
    if (e.flags & kLayoutUpperGroup) {
      if (current != Group::kUpper) upper = dy;
      current = Group::kUpper;
      growth = &upper;
    } else if (e.flags & kLayoutLowerGroup) {
      if (current != Group::kLower) lower = dy;
      current = Group::kLower;
      growth = &lower;
    }
    const int32_t height = rects[i].bottom - rects[i].top;
    // With dy -40, a height of 50 and a minimum of 30, the group shrinks by only 20.
    if (growth && height + dy < e.minimumHeight) *growth = std::max(*growth, e.minimumHeight - height);
  }
  // The group current last in the table keeps its growth and the other gets what is left, so the
  // two add up to dy.
  if (current == Group::kNone) {
    upper = lower = dy;
  } else if (current == Group::kUpper) {
    lower = dy - upper;
  } else {
    upper = dy - lower;
  }
  *referenceWidth = newWidth;
  *referenceHeight = newHeight;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t f = table[i].flags;
    LayoutRect& r = rects[i];
    if (!r.exists) continue;
    if (f & kLayoutGrowRight) {
      r.right += dx;
    } else if (f & kLayoutMoveRight) {
      r.left += dx;
      r.right += dx;
    } else if (f & kLayoutHalfRight) {
      r.left += dx / 2 + hx;
      r.right += dx / 2 + hx;
    }
    if (f & kLayoutGrowDown) {
      if (f & kLayoutUpperGroup) {
        r.bottom += upper;
      } else {
        r.bottom += dy;
        // The height thus changes by dy - upper, the lower group's share.
        if (f & kLayoutLowerGroup) r.top += upper;
      }
    } else if (f & kLayoutMoveDown) {
      if (f & kLayoutLowerGroup) {
        r.top += upper;
        r.bottom += upper + lower;
      } else {
        r.top += dy;
        r.bottom += dy;
      }
    } else if (f & kLayoutHalfDown) {
      r.top += dy / 2 + hy;
      r.bottom += dy / 2 + hy;
    } else if (f & kLayoutUpperGroup) {
      r.bottom += upper;
    }
  }
}
