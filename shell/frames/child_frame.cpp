#include "shell/frames/child_frame.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/application_host.h"
#include "shell/frames/document_services.h"
#include "shell/frames/main_frame.h"
#include "shell/frames/page_tabs.h"
#include "shell/views/dvl_view.h"

namespace {

constexpr int kInitialWidth = 640;
constexpr int kInitialHeight = 460;

}  // namespace

CChildFrame::CChildFrame(CScribbleDoc* document, QWidget* parent) : QMdiSubWindow(parent), document_(document) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The window menu's own shortcuts (Close on Ctrl+W) would shadow the engine's menus.
  if (QMenu* menu = systemMenu()) {
    for (QAction* a : menu->actions()) a->setShortcut(QKeySequence());
  }
  OnCreateClient();
  resize(kInitialWidth, kInitialHeight);
}

CChildFrame::~CChildFrame() = default;

/* The one sketch view, with the page tab strip beside its horizontal scroll bar. */
void CChildFrame::OnCreateClient() {
  view_ = new CDVLView(document_);
  setWidget(view_);
  splitter_ = new CDvlSplitter(view_);
}

void CChildFrame::InitialUpdateFrame() {
  view_->OnInitialUpdate();
  OnUpdateFrameTitle();
  ActivateFrame();
}

void CChildFrame::ActivateFrame() {
  CMainFrame* main = MainFrame();
  shell::ApplicationHost* app = shell::Application();
  QMdiSubWindow* active = main && main->DocumentArea() ? main->DocumentArea()->activeSubWindow() : nullptr;
  bool first = !active || active == this;
  if (first && app && app->MaximiseDocuments()) {
    showMaximized();
  } else {
    show();
  }
  BringToFront();
}

void CChildFrame::BringToFront() {
  if (QMdiArea* area = mdiArea()) {
    if (area->activeSubWindow() != this) area->setActiveSubWindow(this);
  }
}

void CChildFrame::OnUpdateFrameTitle() { setWindowTitle(shell::DocumentWindowTitle(document_)); }

/*
** With the document's page current: it becomes the active page when it
** is not; the title is brought up to date and the size recorded; the view
** activates the document, whose menus the main frame then shows.
*/
void CChildFrame::OnMDIActivate() {
  if (!document_) return;
  if (Sketch* page = document_->CurrentPage()) {
    ScopedCurrentPage current(page);
    if (FrontPage() != page) ActivateCurrentPage();
  }
  shell::UpdateDocumentTitle(document_);
  RecordWindowSize();
  document_->GetDefaultMenu();
  view_->OnActivateView();
}

int16_t CChildFrame::StoredSide(int pixels, double scale) {
  double v = pixels / (scale > 0 ? scale : 1.0);
  return static_cast<int16_t>(std::clamp<double>(v, std::numeric_limits<int16_t>::min(),
                                                 std::numeric_limits<int16_t>::max()));
}

void CChildFrame::RecordWindowSize() {
  SketchDocument* d = document_ ? document_->EngineDocument() : nullptr;
  if (!d || !view_ || !isVisible() || isMinimized()) return;
  d->windowWidth = StoredSide(view_->width() - view_->verticalScrollBar()->sizeHint().width(), view_->ScaleX());
  d->windowHeight = StoredSide(view_->height() - view_->horizontalScrollBar()->sizeHint().height(), view_->ScaleY());
}

void CChildFrame::Dispose() {
  if (closing_) {
    document_ = nullptr;
    hide();
    deleteLater();
  } else {
    delete this;
  }
}

bool CChildFrame::CycleWindows(QMdiArea* area, bool previous) {
  if (!area || shell::AnyViewHoldsMouse()) return false;
  if (previous) {
    area->activatePreviousSubWindow();
  } else {
    area->activateNextSubWindow();
  }
  return true;
}

/*
** A frame of the document closes at once while another stays; the last
** one only when the document may go (the save question), and then the
** document closes with it.
*/
void CChildFrame::closeEvent(QCloseEvent* event) {
  if (closing_) return;
  if (!document_ || !document_->CanCloseFrame(this)) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
  if (!event->isAccepted()) return;
  closing_ = true;
  bool last = std::none_of(document_->Views().begin(), document_->Views().end(),
                           [this](CDVLView* v) { return document_->FrameOf(v) != this; });
  if (last) {
    document_->OnCloseDocument();
  } else {
    Dispose();
  }
}

void CChildFrame::resizeEvent(QResizeEvent* event) {
  QMdiSubWindow::resizeEvent(event);
  RecordWindowSize();
}

void CChildFrame::showEvent(QShowEvent* event) {
  QMdiSubWindow::showEvent(event);
  // The first document's frame is sized before the main window is shown,
  // when no size is recorded for want of visibility.
  RecordWindowSize();
}
