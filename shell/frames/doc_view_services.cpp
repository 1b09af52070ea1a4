// The services through which the engine reaches a document's views:
// activation, invalidation, fades, the visible rectangle, the scroll
// extent and its deferred update, scrolling to the stored origin, the
// active view, typed characters and memory recovery.
#include <QApplication>
#include <QToolBar>
#include <algorithm>

#include "core/base/screen_rects.h"
#include "core/commands/status_line.h"
#include "core/document/sketch_document.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/services/command_refresh.h"
#include "core/services/deadlines.h"
#include "core/services/ui_services.h"
#include "platform/input_events_qt.h"
#include "platform/input_state.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "shell/views/idle_step.h"
#include "winport/engine_entries.h"
#include "winport/view_painting.h"

namespace {

constexpr int32_t kExtentMargin = 5;
constexpr uint32_t kExtentDelayMs = 500;
constexpr int32_t kExtentTaskPriority = 10;
constexpr int32_t kFirstPrintable = 32;

/* The Toolbox shows the state the engine has now. */
void RefreshToolbox() {
  CMainFrame* main = MainFrame();
  if (!main || !main->Toolbox() || !main->Toolbox()->isVisible()) return;
  FlushCommandState();
  main->Toolbox()->repaint();
}

}  // namespace

/*
** On: the previous active document is deactivated first; a press under
** way sets the menu-just-left flag (and the pressed-in-view flag when it
** is inside one of the document's views); the views get their window
** contexts and the document's page becomes the active page. Off, for the
** active document: a custom tool in use ends, and when the active page is
** the document's, no page is active, the views repaint whole at once and
** the status line drops what the pointer or the selection said of that
** page (the line with no provider: an empty pane), at once, as no idle
** pass of a front page is left to refresh it.
*/
void CScribbleDoc::Activate(bool on) {
  CMainFrame* main = MainFrame();
  if (!main) return;
  if (on) {
    if (main->ActiveDocument() == this) return;
    if (CScribbleDoc* previous = main->ActiveDocument()) previous->Activate(false);
    main->SetActiveDocument(this);
    if (PrimaryButtonDown()) {
      menuJustLeft = true;
      QWidget* under = WidgetUnderPointer();
      for (CDVLView* view : views_) {
        if (under && (under == view || view->isAncestorOf(under))) pressedInView = true;
      }
    }
    Sketch* page = CurrentPage();
    if (!page) return;
    ScopedCurrentPage current(page);
    for (CDVLView* view : views_) {
      DrawPort* port = nullptr;
      view->GetDrawPort(&port);
    }
    ActivateCurrentPage();
    RefreshToolbox();
    return;
  }
  if (main->ActiveDocument() != this) return;
  entries::CancelToolUse();
  main->SetActiveDocument(nullptr);
  Sketch* front = FrontPage();
  if (front && engineDocument_ && front->document == engineDocument_) {
    SetCurrentPage(nullptr);
    ActivateCurrentPage();
    for (CDVLView* view : views_) view->Invalidate(nullptr, true);
    RefreshToolbox();
    ClearStatusProvider(1);
  }
}

void CScribbleDoc::InvalidateViews(bool pageRectOnly, bool paintNow, bool whole) {
  Sketch* page = CurrentPage();
  if (!page) return;
  for (CDVLView* view : std::vector<CDVLView*>(views_)) {
    Rect16 pending = page->invalidRect;
    if (view->InvalidateSketchRect(pageRectOnly ? &pending : nullptr, paintNow, whole)) repaintPending = true;
  }
}

void CScribbleDoc::FlushInvalidRect(bool paintNow) {
  Sketch* page = CurrentPage();
  if (!page) return;
  for (CDVLView* view : views_) view->FlushInvalidRect(paintNow);
  if (paintNow) EmptyRect(&page->invalidRect);
}

void CScribbleDoc::ResetViewImages() {
  Sketch* page = CurrentPage();
  if (!page) return;
  ScopedCurrentPage current(page);
  for (CDVLView* view : views_) winport::ClearFadeLayer(view->Port());
}

void CScribbleDoc::SendVisibleRect() {
  if (CDVLView* view = GetActiveView()) view->SendVisibleRect();
}

void CScribbleDoc::StepViewFades() {
  Sketch* page = CurrentPage();
  if (!page) return;
  bool fading = false;
  for (CDVLView* view : views_) {
    view->StepFade();
    fading |= view->Port()->fadeFramesLeft > 0;
  }
  if (!fading) ResetSketchViews(page);
}

bool CScribbleDoc::GetActiveViewContext(DrawPort** port) {
  *port = nullptr;
  CDVLView* view = GetActiveView();
  return view && view->GetDrawPort(port);
}

void CScribbleDoc::CallWithSketch(void (*function)(SketchDocument*, Sketch*, void*), void* data) {
  if (function) function(engineDocument_, CurrentPage(), data);
}

void CScribbleDoc::ScrollActiveView(bool useScrolling) {
  CDVLView* active = GetActiveView();
  Sketch* page = CurrentPage();
  if (!active || !page) return;
  active->ScrollToSketchOrigin(page, useScrolling);
  active->ApplySketchMapping();
  for (CDVLView* view : views_) {
    if (view != active) view->Invalidate(nullptr, false);
  }
}

void CScribbleDoc::RestoreViewsFromSketch() {
  if (!engineDocument_) return;
  for (CDVLView* view : views_) view->RestoreFrameSize(engineDocument_->windowWidth, engineDocument_->windowHeight);
}

/* A different view of the document becomes the active one; the page's open text editor follows it. */
void CScribbleDoc::SetActiveView(CDVLView* view) {
  if (view == activeView_ || std::find(views_.begin(), views_.end(), view) == views_.end()) return;
  activeView_ = view;
  Sketch* page = CurrentPage();
  if (page && page->activeEditor) entries::SetEditorDC(page->activeEditor, view->Port());
}

CDVLView* CScribbleDoc::GetActiveView() const {
  if (activeView_ && std::find(views_.begin(), views_.end(), activeView_) != views_.end()) return activeView_;
  return views_.empty() ? nullptr : views_.front();
}

DcRect CScribbleDoc::ScrollExtent(double scaleX, double scaleY, const DcRect& client) const {
  Sketch* page = CurrentPage();
  if (!page || page->extent.right < page->extent.left) return client;
  const Rect16& e = page->extent;
  auto scaled = [](int16_t v, double scale) { return static_cast<int32_t>(v * scale); };
  return {scaled(e.left, scaleX) - kExtentMargin, scaled(e.top, scaleY) - kExtentMargin,
          scaled(e.right, scaleX) + kExtentMargin, scaled(e.bottom, scaleY) + kExtentMargin};
}

void CScribbleDoc::UpdateScrollExtent() {
  if (views_.empty()) return;
  CDVLView* first = views_.front();
  DcRect client{0, 0, first->viewport()->width(), first->viewport()->height()};
  extentRect_ = ScrollExtent(first->ScaleX(), first->ScaleY(), client);
  for (CDVLView* view : views_) view->ApplySketchMapping();
}

void CScribbleDoc::ScheduleExtentUpdate() {
  if (IdleTaskQueued(&extentUpdate_.task)) return;
  SetDeadline(&extentUpdate_.deadline, kExtentDelayMs);
  AddIdleTask(&extentUpdate_.task, ExtentTask, kExtentTaskPriority);
}

/* Waits for the deadline (unless the queue is flushed), then updates the extent once. */
int32_t CScribbleDoc::ExtentTask(IdleTask* task, int32_t mode) {
  auto* update = reinterpret_cast<ExtentUpdate*>(task);
  if (mode != kIdleModeFlush && !DeadlinePassed(update->deadline)) {
    IdleTaskWaitsUntil(update->deadline);
    return 1;
  }
  update->document->UpdateScrollExtent();
  return 0;
}

bool CScribbleDoc::ReleaseViewBuffers(const DrawPort* port, bool all) {
  bool freed = false;
  for (CDVLView* view : views_) {
    DrawPort* own = view->Port();
    if (all || !port || own->windowDc != port->currentDc) freed |= winport::FreeViewBuffers(own, false);
  }
  return freed;
}

/*
** A typed character: a control character goes to the key map as the key
** of that code (Backspace, Tab, Enter, Escape), any other to the engine's
** character entry and then one idle step. True when the engine used it.
*/
bool CScribbleDoc::HandleTypedChar(int32_t character) {
  if (character < kFirstPrintable) return entries::MapKeyToCommand(character) != 0;
  bool used = entries::SketchKeyChar(character) != 0;
  EngineIdleStep(0);
  return used;
}
