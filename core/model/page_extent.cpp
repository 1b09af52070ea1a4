/*
 * Keeps two rectangles of the current page: the invalid one, which grows as areas are added to it,
 * and the extent, which is measured afresh from the object list. Page and selection extents share
 * one rule for what an object adds. A changed extent reaches the scroll range only through
 * ReplaceSketchExtent; ComputeSketchExtent just stores it.
 */
#include "core/model/page_extent.h"

#include "core/base/screen_rects.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/services/command_refresh.h"
#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "core/services/ui_services.h"

namespace {

constexpr Rect16 kWholePlane = {-20000, -20000, 20000, 20000};
constexpr int32_t kWideLocusUnits = 7;

/* The area an object adds to an extent, as ComputeSketchExtent and SelectionExtent count it. */
void AddExtentOf(const Sketch* page, const SketchObject* o, bool useDefiningBounds, bool clipWideLoci, Rect16* r) {
  const ObjectKind* kind = GetObjectKind(o->kind);
  bool clipped = kind && kind->viewClippedExtent && useDefiningBounds;
  if (clipped) {
    Rect16 area = o->definingBounds;
    if (clipWideLoci && o->kind == kKindLocus) {
      int32_t limit = WideLocusLimit();
      // The drawn bounds decide whether the locus is wide, but it is the defining bounds that are
      // cut to the window. With a limit of 14, a locus 15 wide is cut and one 14 wide counts in
      // full.
      if (o->bounds.right - o->bounds.left > limit || o->bounds.bottom - o->bounds.top > limit) {
        Rect16 inside = page->window;
        IntersectRect(area, &inside);
        area = inside;
      }
    }
    UnionExtentRect(area, r);
  } else {
    UnionRect(o->bounds, r);
  }
  Rect16 label;
  if (layers::GetLabelRect(o, &label)) UnionRect(label, r);
}

/* The page extent as ComputeSketchExtent describes it. */
Rect16 MeasuredExtent(const Sketch* page, bool clipWideLoci) {
  Rect16 r;
  EmptyRect(&r);
  for (const SketchObject* o = page->firstObject; o; o = o->orderNext) {
    if (!o->defined || o->hidden) continue;
    AddExtentOf(page, o, true, clipWideLoci, &r);
  }
  Rect16 frame;
  if (page->activeEditor && layers::GetEditorFrame(page->activeEditor, &frame)) UnionRect(frame, &r);
  if (g_outputState.outputFlag) {
    Rect16 kept;
    KeptAreaInWindow(&kept);
    UnionRect(kept, &r);
  }
  return r;
}

}  // namespace

void InvalidateObject(SketchObject* object) {
  // Counted even when there is no current page, because the count serves the whole process and not
  // one page.
  NoteAreaChange();
  Sketch* page = CurrentPage();
  if (page) AddObjectBounds(&page->invalidRect, object);
}

Rect16* UnionDirtyRect(const Rect16* rect) {
  NoteAreaChange();
  Sketch* page = CurrentPage();
  if (!page) return nullptr;
  if (!rect) {
    page->invalidRect = kWholePlane;
  } else {
    UnionRect(*rect, &page->invalidRect);
  }
  return &page->invalidRect;
}

void RecomputeAllObjects(bool addOldAreas) {
  Sketch* page = CurrentPage();
  if (!page) return;
  Rect16 r;
  EmptyRect(&r);
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    // The old area has to be taken before RecomputeObject, which may move the object and overwrite
    // its bounds.
    if (addOldAreas) AddObjectBounds(&r, o);
    RecomputeObject(o, &r, true);
  }
  UnionDirtyRect(&r);
}

void UnionExtentRect(const Rect16& source, Rect16* r) {
  if (source.left > source.right || source.top > source.bottom) return;  // inverted: empty
  Rect16 s = source;
  // A vertical line with defining bounds (40, 10, 40, 90) counts as (40, 10, 41, 90). An edge
  // already at INT16_MAX stays, since adding one would wrap it to a negative value.
  if (s.right == s.left && s.right < INT16_MAX) ++s.right;
  if (s.bottom == s.top && s.bottom < INT16_MAX) ++s.bottom;
  UnionRect(s, r);
}

void ComputeSketchExtent(bool clipWideLoci) {
  Sketch* page = CurrentPage();
  if (page) page->extent = MeasuredExtent(page, clipWideLoci);
}

void UpdateSketchExtent(bool clipWideLoci) {
  Sketch* page = CurrentPage();
  if (page) ReplaceSketchExtent(MeasuredExtent(page, clipWideLoci));
}

void ReplaceSketchExtent(const Rect16& extent) {
  Sketch* page = CurrentPage();
  if (!page) return;
  const Rect16& old = page->extent;
  // An equal extent returns early, so repeated measuring does not schedule needless updates.
  if (old.left == extent.left && old.top == extent.top && old.right == extent.right && old.bottom == extent.bottom) {
    return;
  }
  page->extent = extent;
  ScheduleExtentUpdate();
}

void SelectionExtent(Rect16* out, bool useDefiningBounds, bool clipWideLoci) {
  EmptyRect(out);
  Sketch* page = CurrentPage();
  if (!page) return;
  for (const SketchObject* o = page->selectionHead; o; o = o->selectionLink) {
    if (!o->defined || o->hidden) continue;
    // Without useDefiningBounds each object counts by its bounds, and clipWideLoci then has no
    // effect, because AddExtentOf looks at it only for defining bounds.
    AddExtentOf(page, o, useDefiningBounds, clipWideLoci, out);
  }
}

void KeptAreaInWindow(Rect16* out) {
  Sketch* page = CurrentPage();
  if (!page) {
    EmptyRect(out);
    return;
  }
  *out = page->window;
  // The result goes into the second argument, which is why the window is copied first. Window (0,
  // 0, 500, 300) and trace area (400, 200, 700, 350) give (400, 200, 500, 300).
  IntersectRect(page->traceArea, out);
}

void ResetSketchViews(Sketch* page) {
  if (!page) return;
  if (page == FrontPage()) MarkCommandStateStale(13);
  // The caller may pass a page that is not the current one, so it is made current before its view
  // images are reset.
  ScopedCurrentPage current(page);
  ResetViewImages(page);
  EmptyRect(&page->traceArea);
}

int32_t WideLocusLimit() { return kWideLocusUnits * g_displayMetrics.ThickPenWidth; }
