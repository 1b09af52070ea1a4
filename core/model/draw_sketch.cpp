#include "core/model/draw_sketch.h"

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

int32_t Grow(int32_t side, int32_t by) {
  int32_t moved = side + by;
  if (side <= -kRedrawLimit || side >= kRedrawLimit) return side;  // outside already: left as it is
  if (moved < -kRedrawLimit) return -kRedrawLimit;
  if (moved > kRedrawLimit) return kRedrawLimit;
  return moved;
}

}  // namespace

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

  for (int32_t k = 1; k < kRingCount; ++k) {
    SketchObject* last = page->categoryRings[k];
    if (!last) continue;
    HighlightMode highlight = kHighlightModes[k];
    bool anyDrawn = false;
    SketchObject* setAside[kMaxSetAside];
    int setAsideCount = 0;
    SketchObject* o = last;
    do {
      SketchObject* previous = o->ringPrev;  // a renderer never relinks, but read it first
      const ObjectKind* kind = GetObjectKind(o->kind);
      if (!o->defined || o->hidden || !kind) {
        o = previous;
        continue;
      }
      if (screen) UnionExtentRect(kind->viewClippedExtent ? o->definingBounds : o->bounds, &drawn);
      Rect16 area = o->bounds;
      Rect16 label;
      if (layers::GetLabelRect(o, &label)) {
        UnionRect(label, &area);
        if (screen) UnionRect(label, &drawn);
      }
      if (!RectsOverlap(area, redraw) || (picture && !IsSelected(o))) {
        o = previous;
        continue;
      }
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
      o = previous;
    } while (o != last);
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
