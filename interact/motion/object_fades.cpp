// Fading objects in and out inside a command: the objects are marked as
// fading and drawn at a fade level that moves a step each frame, the idle
// work going on between frames.
#include <cstdint>

#include "core/base/engine_memory.h"
#include "core/base/idle_tasks.h"
#include "core/base/prefetch.h"
#include "core/base/screen_rects.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/sketch_tick.h"
#include "core/services/deadlines.h"
#include "core/services/ui_services.h"
#include "interact/motion/motion.h"

namespace {

constexpr int32_t kFirstLevel = 1, kHalfLevel = 10, kLastLevel = 20;
constexpr uint32_t kFastFrameMs = 12, kFrameMs = 25;

// How many objects ahead the loops over the fading objects fetch the header
// lines InvalidateObject reads: a fade of every hidden object of a large page
// marks objects spread over more memory than the caches hold, on every frame.
constexpr uint32_t kFetchAhead = 8;

/*
** The union of what InvalidateObject adds for each of the n objects,
** fetching kFetchAhead ahead. United into the page's invalid rectangle as one
** rectangle, it gives what invalidating them one by one gives: a union
** ignores empty rectangles, so the order of the unions does not matter.
*/
Rect16 UnitedAreas(SketchObject* const* objects, uint32_t n) {
  Rect16 area;
  EmptyRect(&area);
  for (uint32_t i = 0; i < n; ++i) {
    if (i + kFetchAhead < n) FetchInvalidateLines(objects[i + kFetchAhead]);
    AddObjectBounds(&area, objects[i]);
  }
  return area;
}

/*
** The frames' union of the fading objects' areas. Each frame invalidates
** what InvalidateObject gives every fading object as it stands; between
** frames nothing but the idle work and the repaint runs, which on most
** frames changes no area. The union is kept with the area change count it
** was taken at and taken again only when the count has moved, so a frame
** in which nothing changed reads none of the objects' records.
*/
class FrameAreas {
 public:
  FrameAreas(SketchObject* const* objects, uint32_t n) : objects_(objects), n_(n) {}

  void Invalidate() {
    Sketch* page = CurrentPage();
    if (!page) return;
    if (!taken_ || seen_ != g_areaChangeCount) {
      area_ = UnitedAreas(objects_, n_);
      seen_ = g_areaChangeCount;
      taken_ = true;
    }
    UnionRect(area_, &page->invalidRect);
  }

 private:
  SketchObject* const* objects_;
  uint32_t n_;
  Rect16 area_{};
  uint64_t seen_ = 0;
  bool taken_ = false;
};

// The fade modes: where they start and which way they go.
//   mode  start        step
constexpr struct {
  int32_t start;
  int32_t direction;
} kModes[] = {
    {kFirstLevel, +1},  // 0: out from full
    {kHalfLevel, +1},   // 1: out from half
    {kHalfLevel, -1},   // 2: in from half
    {kLastLevel, -1},   // 3: in from nothing
};
static_assert(sizeof kModes / sizeof kModes[0] == 4, "four fade modes");

}  // namespace

void FadeObjects(SketchObject* chain, int32_t mode, int32_t fast) {
  if (mode < 0 || mode > 3) return;
  uint32_t count = 0;
  for (SketchObject* o = chain; o && !IsNotLinked(o); o = o->scratchLink) ++count;
  if (count == 0) return;
  auto** objects = static_cast<SketchObject**>(EngineAlloc(sizeof(SketchObject*) * count, 0));
  if (!objects) return;
  uint32_t n = 0;
  SketchObject* end = chain;  // what ends the chain, put back after the last object
  for (; end && !IsNotLinked(end) && n < count; end = end->scratchLink) objects[n++] = end;
  for (uint32_t i = 0; i < n; ++i) {
    if (i + kFetchAhead < n) FetchLine(&objects[i + kFetchAhead]->drawFlags);
    objects[i]->drawFlags |= kDrawFading;
  }

  const int32_t direction = kModes[mode].direction;
  int32_t level = kModes[mode].start, step = direction;
  FrameAreas frames(objects, n);
  while (level >= kFirstLevel && level <= kLastLevel) {
    uint32_t deadline = 0;
    SetDeadline(&deadline, fast ? kFastFrameMs : kFrameMs);
    SetDrawFadeLevel(level);
    if (fast) {
      RunSketchTickNow(true);
    } else {
      IdleTick();
    }
    frames.Invalidate();
    RefreshView(1);
    if (DeadlinePassed(deadline)) {
      step += direction;  // late: larger steps, so the fade ends in about its time
    } else {
      WaitForTick(deadline);
      if (step >= 2) --step;
      if (step <= -2) ++step;
    }
    level += step;
  }

  // The objects are invalidated once more, as they stand unfaded: the
  // fading flag is no part of an area, so that is the frames' union, kept
  // unless the last frame changed an area.
  for (uint32_t i = 0; i < n; ++i) {
    if (i + kFetchAhead < n) {
      FetchLine(&objects[i + kFetchAhead]->scratchLink);
      FetchLine(&objects[i + kFetchAhead]->drawFlags);
    }
    objects[i]->scratchLink = i + 1 < n ? objects[i + 1] : end;
    objects[i]->drawFlags &= static_cast<uint8_t>(~kDrawFading);
  }
  frames.Invalidate();
  NoteAreaChange();
  SetDrawFadeLevel(0);
  EngineFree(objects);
}
