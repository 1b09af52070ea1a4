/*
 * Carries requests that name a document by its SketchDocument or by the current page to the
 * CScribbleDoc that owns it, and from there to its views and child frames. DocumentOf makes that
 * step; when it finds no owner, the call does nothing or answers empty or false. No state is kept
 * here, as the open documents are asked of DocManager() at each call. The main frame's constructor
 * runs InstallFrameDocumentHost, and its OnCreate later runs FillDocumentServices.
 */
#include "shell/frames/document_services.h"

#include "core/base/utf8_text.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "core/services/ui_shell.h"
#include "shell/documents/document_host.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/application_host.h"
#include "shell/frames/child_frame.h"
#include "shell/frames/doc_template.h"
#include "shell/frames/main_frame.h"
#include "shell/frames/page_tabs.h"
#include "shell/views/dvl_view.h"
#include "winport/color_model.h"

namespace shell {

namespace {

CScribbleDoc* CurrentDocument() {
  Sketch* page = CurrentPage();
  return page ? DocumentOf(page->document) : nullptr;
}

/* Whether a widget is a sketch view or lies inside one. */
bool InsideView(QWidget* w) {
  // The walk starts at the widget itself, and a null widget gives false, so AnyViewHoldsMouse can
  // pass the mouse grabber unchecked.
  for (; w; w = w->parentWidget()) {
    if (qobject_cast<CDVLView*>(w)) return true;
  }
  return false;
}

}  // namespace

void ForEachDocument(void (*visit)(SketchDocument* document, Sketch* currentPage, void* data), void* data) {
  for (CScribbleDoc* document : DocManager().Documents()) {
    // A document without an engine document is skipped, so visit never gets a null document; the
    // current page is passed on unchecked.
    if (SketchDocument* d = document->EngineDocument()) visit(d, d->currentPage, data);
  }
}

bool IsDocumentNameFree(const std::string& name, const CScribbleDoc* except) {
  QString text = QString::fromStdString(name);
  for (CScribbleDoc* document : DocManager().Documents()) {
    if (document == except) continue;
    // Empty paths and titles are skipped, so an untitled document blocks no path and an empty name
    // counts as free. With a document titled Plan open, plan is taken.
    if (!document->PathName().isEmpty() && document->PathName() == text) return false;
    if (!document->Title().isEmpty() && document->Title().compare(text, Qt::CaseInsensitive) == 0) return false;
  }
  return true;
}

// The explicit std::string selects the other overload; passing the pointer on would call this
// function again without end. Null is treated as the empty name.
bool IsDocumentNameFree(const char* name) { return IsDocumentNameFree(std::string(name ? name : "")); }

void GetDocumentTitle(SketchDocument* document, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return;
  // Emptied before the lookup, so the caller reads a valid empty string when the document has no
  // owner.
  buffer[0] = 0;
  CScribbleDoc* owner = DocumentOf(document);
  if (!owner) return;
  QString title = owner->Title();
  if (!title.isEmpty()) title[0] = title[0].toUpper();
  CopyUtf8(buffer, static_cast<size_t>(size), title.toStdString());
}

std::string DocumentPath(const SketchDocument* document) {
  CScribbleDoc* owner = DocumentOf(document);
  return owner ? owner->PathName().toStdString() : std::string();
}

void FitFramesToSketch(SketchDocument* document) {
  if (CScribbleDoc* owner = DocumentOf(document)) owner->RestoreViewsFromSketch();
}

// The document must have switched already: the page comes from its CurrentPage(), while newPage
// serves only as the zero-based tab index. Scrolling comes first, then the extent is computed and
// the mapping applied again, so that the immediate repaint uses the new page's position.
void OnPageSwitched(const PageSwitch* change) {
  if (!change || change->newPage < 0) return;
  CScribbleDoc* document = DocumentOf(change->document);
  Sketch* page = document ? document->CurrentPage() : nullptr;
  if (!page) return;
  document->ScrollActiveView(false);
  document->UpdateScrollExtent();
  document->InvalidateViews(false, true, true);
  UpdateDocumentTitle(document);
  // The page is made current while the views choose their colours; a view with no window context
  // is passed over but its frame still selects the tab.
  ScopedCurrentPage current(page);
  for (CDVLView* view : document->Views()) {
    if (view->Port()->windowDc) winport::ChooseHighlightColor(page, view->Port());
    if (CChildFrame* frame = document->FrameOf(view)) frame->Splitter()->SelectPageTab(change->newPage);
  }
}

void ResetViewImages(Sketch* page) {
  if (CScribbleDoc* document = page ? DocumentOf(page->document) : nullptr) document->ResetViewImages();
}

bool CanSaveWithoutPrompt() {
  CScribbleDoc* document = CurrentDocument();
  return document && document->hasWritableFile;
}

void ScrollSketchTo(int16_t x, int16_t y) {
  Sketch* page = CurrentPage();
  CScribbleDoc* document = CurrentDocument();
  if (!page || !document) return;
  // A reference into the page, so the size must be taken before the assignment. A window from (0,
  // 0) to (400, 300) moved to (50, 20) ends at (450, 320); the sums must fit 16 bits.
  Rect16& w = page->window;
  int32_t width = w.right - w.left, height = w.bottom - w.top;
  w = {x, y, static_cast<int16_t>(x + width), static_cast<int16_t>(y + height)};
  document->ScrollActiveView(true);
}

void ScheduleExtentUpdate() {
  if (CScribbleDoc* document = CurrentDocument()) document->ScheduleExtentUpdate();
}

QString DocumentWindowTitle(const CScribbleDoc* document) {
  if (!document) return QString();
  QString title = document->Title();
  const SketchDocument* d = document->EngineDocument();
  const Sketch* page = d ? d->currentPage : nullptr;
  if (!page) return title;
  if (page->name && *page->name) return title + QStringLiteral(" - ") + QString::fromUtf8(page->name);
  // Only the suffix goes through arg, so a percent sign in the title stays as it is. The third of
  // four unnamed pages of Plan gives "Plan - 3", a single unnamed page just "Plan".
  if (d->pageCount > 1) return title + QStringLiteral(" - %1").arg(GetCurrentPageIndex(d) + 1);
  return title;
}

void UpdateDocumentTitle(CScribbleDoc* document) {
  if (!document) return;
  for (CDVLView* view : document->Views()) {
    if (CChildFrame* frame = document->FrameOf(view)) frame->OnUpdateFrameTitle();
  }
}

void RebuildPageTabs(SketchDocument* document) {
  CScribbleDoc* owner = DocumentOf(document);
  if (!owner) return;
  for (CDVLView* view : owner->Views()) {
    CChildFrame* frame = owner->FrameOf(view);
    if (!frame) continue;
    CDvlSplitter* tabs = frame->Splitter();
    tabs->DeleteAllTabs();
    // Tabs are added in page order, so tab i stands for pages[i] and the zero-based page index can
    // select it below. An unnamed page at index 2 is labelled 3. The tabs are filled even when
    // they stay hidden.
    for (int32_t i = 0; i < document->pageCount; ++i) {
      const Sketch* page = document->pages[i];
      tabs->AddPageTab(page->name && *page->name ? QString::fromUtf8(page->name) : QString::number(i + 1));
    }
    tabs->ShowPageTabs(document->showPageTabs != 0 && document->pageCount > 1);
    tabs->SelectPageTab(GetCurrentPageIndex(document));
  }
}

Sketch* GetDocCurrentPage(const CScribbleDoc* document) { return document ? document->CurrentPage() : nullptr; }

bool AnyViewHoldsMouse() {
  // Qt's grabber may be a child of the view, hence the walk up its parents; a button held without
  // a grab is found by asking the views.
  if (InsideView(QWidget::mouseGrabber())) return true;
  for (CScribbleDoc* document : DocManager().Documents()) {
    for (CDVLView* view : document->Views()) {
      if (view->ButtonHeld()) return true;
    }
  }
  return false;
}

void FillDocumentServices(winport::ShellServices* table) {
  // Only the document entries are set; the main frame clears the table and fills in its own
  // entries beforehand.
  table->forEachDocument = ForEachDocument;
  table->isDocumentNameFree = [](const char* name) { return IsDocumentNameFree(name); };
  table->getDocumentTitle = GetDocumentTitle;
  table->documentPath = DocumentPath;
  table->fitFramesToSketch = FitFramesToSketch;
  table->onPageSwitched = OnPageSwitched;
  table->resetViewImages = ResetViewImages;
  table->canSaveWithoutPrompt = CanSaveWithoutPrompt;
  table->scrollSketchTo = ScrollSketchTo;
  table->scheduleExtentUpdate = ScheduleExtentUpdate;
  table->openDocument = [](const std::string& path) {
    ApplicationHost* app = Application();
    return app && app->OpenDocumentFile(path) != nullptr;
  };
}

/*
** A document's frames are the child frames holding its views; its menus
** are the main frame's (rebuilt only when it shows the frame's own menu or
** either document has menus of its own); its dialogs open over the main
** frame.
*/
void InstallFrameDocumentHost() {
  DocumentHost* host = MutableDocumentHost();
  // The view must be a direct child of its frame; any other parent gives null, which callers of
  // FrameOf check for.
  host->FrameOfView = [](const CDVLView* view) { return qobject_cast<CChildFrame*>(view->parentWidget()); };
  host->BringFrameToFront = [](CChildFrame* frame) { frame->BringToFront(); };
  host->UpdateFrameTitles = UpdateDocumentTitle;
  host->RebuildPageTabs = RebuildPageTabs;
  host->IsNameFree = IsDocumentNameFree;
  host->ShowDocumentMenus = [](SketchDocument* document) {
    CMainFrame* frame = MainFrame();
    // While the frame's own menu shows, the build is forced, which clears the bar first. Without a
    // main frame the answer is 0.
    return frame ? frame->ShowDocumentMenus(document, frame->ShowsFrameMenu()) : 0;
  };
  host->CloseDocument = [](CScribbleDoc* document) { DocManager().CloseDocument(document); };
  // The frame is looked up at each call, so the answer becomes null once the main frame is
  // destroyed.
  host->MainWindow = []() -> QWidget* { return MainFrame(); };
}

}  // namespace shell
