#include "core/model/draw_sketch.h"

#include "core/base/engine_memory.h"
#include "core/base/prefetch.h"
#include "core/base/screen_rects.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/model/update_observers.h"
#include "core/services/command_refresh.h"
#include "core/services/ui_services.h"

namespace {

constexpr int32_t kRedrawMargin = 7;
constexpr int32_t kRedrawLimit = 32760;
constexpr int kMaxSetAside = 2;

// When a category draws its selection highlights.
enum HighlightMode : int32_t {
  kHighlightBelow = 0,    // before the ring's objects
  kHighlightAbove = 1,    // after them
  kHighlightInstead = 2,  // after them, standing for the selected objects
};
// clang-format off
constexpr HighlightMode kHighlightModes[kRingCount] = {
  /* 0 iteration rules  */ kHighlightAbove,
  /* 1 pictures         */ kHighlightInstead,
  /* 2 interiors        */ kHighlightAbove,
  /* 3                  */ kHighlightAbove,
  /* 4 coordinate grids */ kHighlightInstead,
  /* 5 axes             */ kHighlightBelow,
  /* 6 paths            */ kHighlightBelow,
  /* 7 tables           */ kHighlightInstead,
  /* 8 texts            */ kHighlightAbove,
  /* 9 buttons          */ kHighlightAbove,
  /* 10 points          */ kHighlightBelow,
};
// clang-format on

bool LabelFollows(SketchObject* o, const ObjectKind* kind) {
  return o->label.shown && kind->labelFollowsGeometry && kind->labelFollowsGeometry(o);
}

/* The trace layer and the trace area for a traced, moving object. */
void TraceObject(Sketch* page, DrawPort* port, SketchObject* o) {
  BeginObjectFade(port, o);
  bool wasEmpty = IsEmptyRect(page->traceArea);
  Rect16 inside = page->window;
  if (IntersectRect(o->bounds, &inside)) UnionRect(inside, &page->traceArea);
  if (wasEmpty && !IsEmptyRect(page->traceArea) && CurrentIsFront()) MarkCommandStateStale(13);
}

// How many shown objects ahead the walk fetches the next ones' records.
constexpr int32_t kFetchAhead = 6;

/*
** Fetches what the walk and a renderer read of an object drawn a few steps
** later: the header's walk fields, its draw flags, its label and the start
** of its kind data. The list holds objects spread over the page's memory,
** and on a large page nearly every one is a miss the walk would wait for.
*/
void FetchDrawnObject(const SketchObject* o) {
  const char* record = reinterpret_cast<const char*>(o);
  FetchLine(record);
  FetchLine(record + offsetof(SketchObject, definingBounds));
  FetchLine(record + offsetof(SketchObject, drawFlags));
  FetchLine(record + offsetof(SketchObject, label));
  FetchLine(record + kKindDataOffset);
  FetchLine(record + kKindDataOffset + 64);
}

int32_t Grow(int32_t side, int32_t by) {
  int32_t moved = side + by;
  if (side <= -kRedrawLimit || side >= kRedrawLimit) return side;  // outside already: left as it is
  if (moved < -kRedrawLimit) return -kRedrawLimit;
  if (moved > kRedrawLimit) return kRedrawLimit;
  return moved;
}

/*
** Makes the page's lists of shown objects again when they are not fresh:
** each ring's objects whose hidden state is 0, from its last object back,
** the order the walk draws them in. False when the memory cannot be had;
** the walk then goes through the rings themselves.
*/
int32_t g_drawDepth = 0;  // drawings in progress: a nested one never remakes the lists the outer walks

bool MakeShownLists(Sketch* page) {
  if (page->shownFresh) return true;
  if (g_drawDepth > 0) return false;
  int32_t total = 0;
  for (int32_t k = 0; k < kRingCount; ++k) {
    SketchObject* last = page->categoryRings[k];
    if (!last) continue;
    SketchObject* o = last;
    do {
      if (!o->hidden) ++total;
      o = o->ringPrev;
    } while (o != last);
  }
  if (total > page->shownCapacity || !page->shownObjects) {
    int32_t capacity = total + total / 4 + 16;
    auto* grown = static_cast<SketchObject**>(EngineAlloc(sizeof(SketchObject*) * static_cast<size_t>(capacity), 0));
    if (!grown) return false;
    EngineFree(page->shownObjects);
    page->shownObjects = grown;
    page->shownCapacity = capacity;
  }
  int32_t n = 0;
  for (int32_t k = 0; k < kRingCount; ++k) {
    page->shownStart[k] = n;
    SketchObject* last = page->categoryRings[k];
    if (!last) continue;
    SketchObject* o = last;
    do {
      if (!o->hidden) page->shownObjects[n++] = o;
      o = o->ringPrev;
    } while (o != last);
  }
  page->shownStart[kRingCount] = n;
  page->shownFresh = 1;
  return true;
}

}  // namespace

void ShownObjectsChanged(Sketch* page) {
  NoteAreaChange();
  if (!page) page = CurrentPage();
  if (page) page->shownFresh = 0;
}

Rect16 RedrawRectangle(const Rect16& r) {
  return {static_cast<int16_t>(Grow(r.left, -kRedrawMargin)), static_cast<int16_t>(Grow(r.top, -kRedrawMargin)),
          static_cast<int16_t>(Grow(r.right, kRedrawMargin)), static_cast<int16_t>(Grow(r.bottom, kRedrawMargin))};
}

/*
** The selection is walked first: it tells how many of the ring's objects
** are selected. One is drawn straight away; more are found by walking the
** ring from its last object back only until the last of them is met, so
** that they are drawn in the ring's order, as a walk of the whole ring
** would draw them.
*/
void DrawSelectionHighlights(DrawPort* port, const Rect16* redraw, int32_t k) {
  Sketch* page = CurrentPage();
  if (!page || k < 0 || k >= kRingCount || !page->categoryRings[k]) return;
  int32_t inRing = 0;
  SketchObject* only = nullptr;
  for (SketchObject* o = page->selectionHead; o; o = o->selectionLink) {
    if (o->ringIndex == k) {
      ++inRing;
      only = o;
    }
  }
  if (inRing == 0) return;
  bool begun = false;
  auto highlight = [&](SketchObject* o) {
    if (!o->defined || !RectsOverlap(o->bounds, *redraw)) return;
    if (!begun) SetupHighlightPen(port, k, 1);
    begun = true;
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (kind && kind->drawSelected) kind->drawSelected(port, o);
  };
  if (inRing == 1) {
    highlight(only);
  } else {
    SketchObject* last = page->categoryRings[k];
    SketchObject* o = last;
    do {
      if (IsSelected(o)) {
        highlight(o);
        --inRing;
      }
      o = o->ringPrev;
    } while (o != last && inRing > 0);
  }
  if (begun) SetupHighlightPen(port, k, 0);
}

void DrawSketch(DrawPort* port, const Rect16* rect, int32_t mode, const PrintSettings* settings) {
  Sketch* page = CurrentPage();
  if (!page || !rect) return;
  bool screen = mode == kDrawScreen;
  bool picture = mode == kDrawPicture;
  Rect16 drawn;
  if (!page->activeEditor || !layers::GetEditorFrame(page->activeEditor, &drawn)) EmptyRect(&drawn);
  if (!picture && IsEmptyRect(*rect)) return;
  Rect16 redraw = RedrawRectangle(*rect);
  bool lists = MakeShownLists(page);
  struct Depth {
    Depth() { ++g_drawDepth; }
    ~Depth() { --g_drawDepth; }
  } depth;

  for (int32_t k = 1; k < kRingCount; ++k) {
    SketchObject* last = page->categoryRings[k];
    if (!last) continue;
    HighlightMode highlight = kHighlightModes[k];
    bool anyDrawn = false;
    SketchObject* setAside[kMaxSetAside];
    int setAsideCount = 0;
    // The ring's shown objects from its list, or the whole ring without one.
    int32_t at = lists ? page->shownStart[k] : 0, end = lists ? page->shownStart[k + 1] : 0;
    if (lists && at == end) continue;
    SketchObject* o = lists ? page->shownObjects[at] : last;
    if (lists) {
      for (int32_t i = at + 1; i < end && i < at + kFetchAhead; ++i) FetchDrawnObject(page->shownObjects[i]);
    }
    auto following = [&](SketchObject* from) -> SketchObject* {
      if (!lists) return from->ringPrev == last ? nullptr : from->ringPrev;
      if (at + kFetchAhead < end) FetchDrawnObject(page->shownObjects[at + kFetchAhead]);
      return ++at < end ? page->shownObjects[at] : nullptr;
    };
    for (SketchObject* previous = nullptr; o; o = previous) {
      previous = following(o);  // a renderer never relinks, but read it first
      const ObjectKind* kind = GetObjectKind(o->kind);
      if (!o->defined || o->hidden || !kind) continue;
      if (screen) UnionExtentRect(kind->viewClippedExtent ? o->definingBounds : o->bounds, &drawn);
      Rect16 area = o->bounds;
      Rect16 label;
      if (layers::GetLabelRect(o, &label)) {
        UnionRect(label, &area);
        if (screen) UnionRect(label, &drawn);
      }
      if (!RectsOverlap(area, redraw) || (picture && !IsSelected(o))) continue;
      if (screen) {
        if (!anyDrawn && highlight == kHighlightBelow) DrawSelectionHighlights(port, &redraw, k);
        anyDrawn = true;
        bool stands = highlight == kHighlightInstead && IsSelected(o);
        if (!stands) {
          if ((o->drawFlags & kDrawPicked) && setAsideCount < kMaxSetAside) {
            setAside[setAsideCount++] = o;
          } else if (kind->draw) {
            kind->draw(port, o);
          }
        }
        if (o->trace && o->motionState != 0) TraceObject(page, port, o);
        if (LabelFollows(o, kind)) layers::DrawLabel(port, o);
      } else {
        if (picture) BeginGdiCommentGroup(port, o, &area);
        if (kind->drawScaled) kind->drawScaled(port, o, settings);
        if (LabelFollows(o, kind)) layers::DrawLabel(port, o);
        if (picture) EndGdiCommentGroup(port, o);
      }
    }
    if (screen && anyDrawn) {
      for (int i = setAsideCount; i-- > 0;) {
        const ObjectKind* kind = GetObjectKind(setAside[i]->kind);
        if (kind && kind->draw) kind->draw(port, setAside[i]);
      }
      if (highlight != kHighlightBelow) DrawSelectionHighlights(port, &redraw, k);
    }
  }

  if (screen) {
    NotifyUpdateObservers(rect, port);
    ReplaceSketchExtent(drawn);
  }
}

void DrawSketchRect(DrawPort* port, const Rect16* rect) { DrawSketch(port, rect, kDrawScreen, nullptr); }

void PrintSketchRect(DrawPort* port, const Rect16* rect, const PrintSettings* settings) {
  DrawSketch(port, rect, kDrawPrint, settings);
}

void DrawSketchForMetafile(DrawPort* port) {
  Sketch* page = CurrentPage();
  if (!page) return;
  UpdateVisibleRect(page);
  Rect16 r = page->window;
  IntersectRect(page->extent, &r);
  DrawSketch(port, &r, kDrawPicture, &page->printSettings);
}
