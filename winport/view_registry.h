// The sketch views the painting code reaches: each view registers itself
// with its port, page and document, and the services that act on "every
// view of a document" walk this list.
#pragma once

#include <cstdint>
#include <functional>

#include "core/base/geometry_types.h"
#include "core/base/screen_rects.h"

struct DrawPort;
struct Sketch;
struct SketchDocument;

namespace winport {

class SketchViewHost {
 public:
  virtual ~SketchViewHost() = default;
  virtual DrawPort* Port() = 0;
  virtual Sketch* Page() = 0;
  virtual SketchDocument* Document() = 0;
  /* True for the document's active view. */
  virtual bool IsActive() = 0;
  /* Marks the logical rectangle (null: the whole view) for repainting; with now, paints it at once. */
  virtual void Invalidate(const Rect16* rect, bool now) = 0;
  /* Scrolls to the page's stored window origin. */
  virtual void ScrollToOrigin() {}
  /* Sets the scroll ranges from the document's scroll extent. */
  virtual void UpdateScrollExtent() {}
  /* The view's window (its widget); null for a view that has none. */
  virtual void* Window() { return nullptr; }
  /* The logical point under a point of the screen; false for a view that has no window. */
  virtual bool SketchPointAtScreen(int32_t /*x*/, int32_t /*y*/, Point16* /*point*/) { return false; }
};

void RegisterSketchView(SketchViewHost* view);
void UnregisterSketchView(SketchViewHost* view);

/*
** Calls fn for every registered view of the document (every view for null),
** over a copy of the list taken first, so fn may register or unregister views.
*/
void ForEachSketchView(SketchDocument* document, const std::function<void(SketchViewHost*)>& fn);

/* The active view of the document, or null. */
SketchViewHost* ActiveSketchView(SketchDocument* document);

/* The views of the page's document, and the active one among them (null for a page of no document). */
void ForEachViewOfPage(Sketch* page, const std::function<void(SketchViewHost*)>& fn);
SketchViewHost* ActiveViewOfPage(Sketch* page);

/* The port of the page's document's active view; null when the page has no view. */
DrawPort* GetViewPort(Sketch* page);

/* The port of the current page's document's active view; false (and null) when there is none. */
bool GetCurrentViewPort(DrawPort** port);

/*
** Every view of the page's document repaints the rectangle, each widening it
** by 7 units on the sides that are not already at the limits; with now at once.
*/
void FlushSketchViews(Sketch* page, const Rect16& rect, bool now);

/* Every view of the document repaints everything (later, or at once with now). */
void InvalidateSketchViews(SketchDocument* document, bool now);

/* Every view of the current page's document repaints everything. */
void InvalidateAllViews(int32_t flag);

/* Every view of the current page's document repaints everything at once; then the page's views are reset. */
void InvalidateCurrentViews();

/* The visible-rectangle update of the document's active view; false without one. */
bool UpdateDocumentVisibleRect(SketchDocument* document);

/* The window of the active view of the page's document, or null. */
void* GetSketchViewWindow(Sketch* page);

/* One fade frame in every view of the document. */
void StepDocumentFades(SketchDocument* document);

// Drawing on top of every repaint: a view calls NotifyPaintObservers after
// drawing a rectangle of its page, before the image goes to the window.
using PaintObserver = void (*)(void* record, const Rect16& rect, DrawPort* port);
void AddPaintObserver(void* record, PaintObserver observer);
void RemovePaintObserver(void* record);
void NotifyPaintObservers(const Rect16& rect, DrawPort* port);
bool HasPaintObserver(void* record);

/*
** Frees view buffers of every document to recover memory: pass 1 the fade
** layers of every view, pass 2 the fade layers and images of every view whose
** window context is not except's current context. True when anything was freed.
*/
bool ReleaseDocumentViewBuffers(int32_t pass, const DrawPort* except);

}  // namespace winport
