/*
 * Finds a free spot in the window for a new screen-placed object, and streams and maps the frame
 * of an existing one. PlaceNewObject chooses a starting point, then FindFreePlacement moves it
 * down and across until the reserved room is clear. Both walk the current page's objects from the
 * newest backwards and change none of them.
 */
#include "core/model/object_placement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/base/screen_rects.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"

namespace {

constexpr int32_t kNotPlaced = 3;  // geometric kinds: never placed, never obstacles
constexpr int32_t kFrameBytes = 8;

// clang-format off
//                                           home x  home y  gap  width  height
constexpr PlacementRecord kPlacement[2] = {
  /* 0 captions, values, tables */        {10,     5,      1,   60,    15},
  /* 1 buttons, pictures */               {10,     5,      3,   50,    15},
};
// clang-format on

int32_t ClassOf(const SketchObject* o) {
  const ObjectKind* kind = GetObjectKind(o->kind);
  return kind ? kind->placementClass : kNotPlaced;
}

bool Overlap(const Rect16& a, const Rect16& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Shown(const SketchObject* o) { return o->hidden == kShown && !IsEmptyRect(o->bounds); }

}  // namespace

const PlacementRecord* GetPlacementRecord(int32_t placementClass) {
  return placementClass == 0 || placementClass == 1 ? &kPlacement[placementClass] : nullptr;
}

bool FindFreePlacement(PointD* point, const PlacementRecord& r, const Rect16& window) {
  const Sketch* page = CurrentPage();
  // In 32 bits: near the 16-bit clamp a bottom plus the gap would wrap.
  auto whole = [](double v) {
    // Halves round up: 2.5 gives 3 and -2.5 gives -2. The clamp keeps the cast within int32_t,
    // with headroom for the sizes and steps added later.
    return static_cast<int32_t>(std::clamp(std::floor(v + 0.5), -1.0e9, 1.0e9));
  };
  int32_t x = whole(point->x), y = whole(point->y);
  const int32_t columnStep = (window.right - window.left) / 5;
  // Each step moves down past an obstacle or on to the next column, so the
  // search ends; the bound only guards the loop itself.
  for (int32_t steps = 0; steps < 1 << 20; ++steps) {
    const int32_t left = x, top = y, right = x + r.width, bottom = y + r.height;
    if (bottom > window.bottom) {
      // In a window 500 wide the step is 100, so a room that started at x 10 is tried next at 110,
      // again from the top.
      x += columnStep;
      if (columnStep <= 0 || x + r.width > window.right) return false;
      y = window.top + r.homeY;
      continue;
    }
    const SketchObject* obstacle = nullptr;
    // The first hit is enough: after the move the whole list is searched again, since the new
    // position may touch an object already passed over.
    for (const SketchObject* o = page ? page->lastObject : nullptr; o; o = o->orderPrev) {
      const Rect16& b = o->bounds;
      if (ClassOf(o) != kNotPlaced && Shown(o) && b.left < right && left < b.right && b.top < bottom &&
          top < b.bottom) {
        obstacle = o;
        break;
      }
    }
    if (!obstacle) {
      *point = {static_cast<double>(x), static_cast<double>(y)};
      return true;
    }
    // Taking the larger x keeps the search from going back left. With gap 1, an obstacle ending at
    // y 20 moves the room to y 21.
    x = std::max<int32_t>(x, obstacle->bounds.left);
    y = obstacle->bounds.bottom + r.gap;
  }
  return false;
}

PointD PlaceNewObject(int32_t kind) {
  const ObjectKind* k = GetObjectKind(kind);
  const PlacementRecord* r = GetPlacementRecord(k ? k->placementClass : kNotPlaced);
  if (!r) r = &kPlacement[0];
  PointD point = {static_cast<double>(r->homeX), static_cast<double>(r->homeY)};
  const Sketch* page = CurrentPage();
  if (!page || IsEmptyRect(page->window)) return point;
  const Rect16& w = page->window;
  for (const SketchObject* o = page->lastObject; o; o = o->orderPrev) {
    if (ClassOf(o) == k->placementClass && Shown(o) && Overlap(o->bounds, w)) {
      PointD below = {static_cast<double>(o->bounds.left), static_cast<double>(o->bounds.bottom + r->gap)};
      if (FindFreePlacement(&below, *r, w)) return below;
      // Only the newest match is tried; when no room is left from there on, the search starts
      // again from the home position.
      break;
    }
  }
  PointD home = {static_cast<double>(w.left + r->homeX), static_cast<double>(w.top + r->homeY)};
  PointD tried = home;
  return FindFreePlacement(&tried, *r, w) ? tried : home;
}

ResultCode StreamFrameRect(TransferContext* context) {
  ResultCode running = kResultOk;
  if (CheckRecordLength(context, &running, kFrameBytes, kFrameBytes)) return running;
  MergeError(&running, TransferField(context, nullptr, offsetof(SketchObject, bounds), sizeof(Rect16), kFrameBytes,
                                     nullptr));
  return running;
}

int MapFrameRect(const SketchObject* source, SketchObject* destination, const void* argument, GeometryMapFn map) {
  if (!map) return 0;
  const Rect16& b = source->bounds;
  PointD centre = {(b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0};
  const PointD before = centre;
  // Only the centre is mapped, so the frame moves but is neither turned nor scaled. Bounds (10,
  // 20, 50, 40) have their centre at (30, 30); if that maps to (45, 10), the shift is 15 and -20
  // and the result (25, 0, 65, 20).
  map(&centre, &centre, 1, argument);
  const int32_t dx = ScreenCoordinate(centre.x - before.x), dy = ScreenCoordinate(centre.y - before.y);
  Rect16& d = destination->bounds;
  // All four values are computed before the assignment, so source and destination may be the same
  // object.
  d = {ScreenCoordinate(b.left + dx), ScreenCoordinate(b.top + dy), ScreenCoordinate(b.right + dx),
       ScreenCoordinate(b.bottom + dy)};
  return 1;
}
