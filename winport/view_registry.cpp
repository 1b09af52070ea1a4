/*
 * Keeps two process-wide lists, the registered views and the paint observers, and turns requests
 * about a page or document into calls on the matching views. Page requests resolve to the page's
 * document first, then walk the view list, so views showing other pages of that document are
 * reached too. Repainting, fading and buffer release share one walk that tolerates changes to the
 * list. The lists hold plain pointers and own nothing, so a view must unregister before it is
 * destroyed.
 */
#include "winport/view_registry.h"

#include <algorithm>
#include <vector>

#include "core/base/screen_rects.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "platform/draw_port.h"
#include "winport/view_painting.h"

namespace winport {

namespace {

// The list is built on first use, so registering works even during static initialisation.
std::vector<SketchViewHost*>& Views() {
  static std::vector<SketchViewHost*> views;
  return views;
}

// A side of the repaint rectangle widens by 7 unless it is at the limits already.
int16_t Widen(int16_t v, int32_t by) {
  // The sum is formed in 32 bits and clamped before narrowing: 29998 + 7 = 30005 becomes 30000,
  // while 29999 returns unchanged.
  if (v <= -29999 || v >= 29999) return v;
  return static_cast<int16_t>(std::clamp<int32_t>(v + by, -30000, 30000));
}

struct ObserverEntry {
  void* record;
  PaintObserver observer;
};

std::vector<ObserverEntry>& Observers() {
  static std::vector<ObserverEntry> observers;
  return observers;
}

}  // namespace

void AddPaintObserver(void* record, PaintObserver observer) {
  // Dropping the old entry first keeps one observer per record; adding a record again replaces its
  // function and moves it to the end.
  RemovePaintObserver(record);
  Observers().push_back({record, observer});
}

void RemovePaintObserver(void* record) {
  auto& o = Observers();
  o.erase(std::remove_if(o.begin(), o.end(), [record](const ObserverEntry& e) { return e.record == record; }),
          o.end());
}

bool HasPaintObserver(void* record) {
  for (const ObserverEntry& e : Observers()) {
    if (e.record == record) return true;
  }
  return false;
}

void NotifyPaintObservers(const Rect16& rect, DrawPort* port) {
  // Observers may add or remove entries while running: the copy keeps the loop valid, a removed
  // record is skipped, and a new one waits for the next call.
  std::vector<ObserverEntry> snapshot = Observers();
  for (const ObserverEntry& e : snapshot) {
    if (HasPaintObserver(e.record)) e.observer(e.record, rect, port);
  }
}

void RegisterSketchView(SketchViewHost* view) {
  auto& v = Views();
  if (std::find(v.begin(), v.end(), view) == v.end()) v.push_back(view);
}

void UnregisterSketchView(SketchViewHost* view) {
  auto& v = Views();
  v.erase(std::remove(v.begin(), v.end(), view), v.end());
}

void ForEachSketchView(SketchDocument* document, const std::function<void(SketchViewHost*)>& fn) {
  std::vector<SketchViewHost*> snapshot = Views();
  for (SketchViewHost* view : snapshot) {
    // A view unregistered by an earlier call is skipped.
    const auto& now = Views();
    // The pointer is compared before it is used, since an unregistered view may already be
    // deleted.
    if (std::find(now.begin(), now.end(), view) == now.end()) continue;
    if (document == nullptr || view->Document() == document) fn(view);
  }
}

SketchViewHost* ActiveSketchView(SketchDocument* document) {
  // This walks the live list, so Document() and IsActive() must not register or unregister views.
  for (SketchViewHost* view : Views()) {
    if (view->Document() == document && view->IsActive()) return view;
  }
  return nullptr;
}

void ForEachViewOfPage(Sketch* page, const std::function<void(SketchViewHost*)>& fn) {
  // Without the document check, a page of no document would pass null and reach every view.
  if (page && page->document) ForEachSketchView(page->document, fn);
}

SketchViewHost* ActiveViewOfPage(Sketch* page) {
  return page && page->document ? ActiveSketchView(page->document) : nullptr;
}

DrawPort* GetViewPort(Sketch* page) {
  SketchViewHost* view = ActiveViewOfPage(page);
  return view ? view->Port() : nullptr;
}

bool GetCurrentViewPort(DrawPort** port) {
  *port = nullptr;
  SketchViewHost* view = ActiveViewOfPage(CurrentPage());
  if (!view || !view->Port()) return false;
  *port = view->Port();
  return true;
}

void FlushSketchViews(Sketch* page, const Rect16& rect, bool now) {
  Rect16 wide{Widen(rect.left, -7), Widen(rect.top, -7), Widen(rect.right, 7), Widen(rect.bottom, 7)};
  ForEachViewOfPage(page, [&](SketchViewHost* view) { view->Invalidate(&wide, now); });
}

void InvalidateSketchViews(SketchDocument* document, bool now) {
  ForEachSketchView(document, [&](SketchViewHost* view) { view->Invalidate(nullptr, now); });
}

void InvalidateAllViews(int32_t /*flag*/) {
  ForEachViewOfPage(CurrentPage(), [](SketchViewHost* view) { view->Invalidate(nullptr, false); });
}

void InvalidateCurrentViews() {
  Sketch* page = CurrentPage();
  ForEachViewOfPage(page, [](SketchViewHost* view) { view->Invalidate(nullptr, true); });
  ResetSketchViews(page);
}

bool UpdateDocumentVisibleRect(SketchDocument* document) {
  SketchViewHost* view = ActiveSketchView(document);
  return view && UpdateVisibleRect(view->Page());
}

void* GetSketchViewWindow(Sketch* page) {
  SketchViewHost* view = ActiveViewOfPage(page);
  return view ? view->Window() : nullptr;
}

void StepDocumentFades(SketchDocument* document) {
  ForEachSketchView(document, [](SketchViewHost* view) {
    if (DrawPort* port = view->Port()) {
      // FadeViewStep receives only the port, so the view's page is made current for it first.
      ScopedCurrentPage current(view->Page());
      FadeViewStep(port);
    }
  });
}

bool ReleaseDocumentViewBuffers(int32_t pass, const DrawPort* except) {
  bool freed = false;
  ForEachSketchView(nullptr, [&](SketchViewHost* view) {
    DrawPort* port = view->Port();
    if (!port) return;
    if (pass == 1) {
      // The |= form still calls FreeViewBuffers after an earlier view has freed something; this
      // pass ignores except.
      freed |= FreeViewBuffers(port, true);
    } else if (!except || port->windowDc != except->currentDc) {
      freed |= FreeViewBuffers(port, false);
    }
  });
  return freed;
}

}  // namespace winport
