// The document's life cycle: a new document, opening a file with the
// reader's codes and notices, the menus a document shows, closing it.
#include "shell/documents/scribble_doc.h"

#include <QFileInfo>
#include <algorithm>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/document/document_save.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "core/services/engine_alerts.h"
#include "platform/draw_port.h"
#include "platform/message_box.h"
#include "shell/documents/document_host.h"
#include "shell/documents/program_message_box.h"
#include "shell/documents/scribble_item.h"
#include "shell/documents/wait_cursor.h"
#include "winport/color_model.h"
#include "winport/engine_entries.h"
#include "winport/resource_strings.h"

namespace {

constexpr char kHandheldSuffix[] = "dv4";
constexpr char kOldScriptSuffix[] = "dvs";
// The extensions of files the reader's failures are taken to be its own.
constexpr const char* kDocumentSuffixes[] = {"dv4", "dvl", "dvx", "dvt"};

QString Res(int32_t id) { return QString::fromUtf8(winport::ResourceString(id)); }

/* The file name's own extension (after its last dot), lower-cased; null for a name without a dot. */
QString SuffixOf(const QString& path) {
  QString name = QFileInfo(path).fileName();
  int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

/*
** A fatal code of a file that is not a document file of this program: an
** old script is 38, any other extension 33; a name without an extension
** keeps the reader's code.
*/
ResultCode MapFailureBySuffix(const QString& path, ResultCode code) {
  QString suffix = SuffixOf(path);
  if (suffix.isNull()) return code;
  if (suffix == QLatin1String(kOldScriptSuffix)) return kResultOldScript;
  for (const char* own : kDocumentSuffixes) {
    if (suffix == QLatin1String(own)) return code;
  }
  return kResultNotADocument;
}

}  // namespace

CScribbleDoc* DocumentOf(const SketchDocument* document) {
  return document ? static_cast<CScribbleDoc*>(document->owner) : nullptr;
}

CScribbleDoc::CScribbleDoc() { extentUpdate_.document = this; }

/*
** The document is deactivated, its extent task taken off the queue, its
** views let go of it, and the engine document freed.
*/
CScribbleDoc::~CScribbleDoc() {
  Activate(false);
  RemoveIdleTask(&extentUpdate_.task);
  for (CDVLView* view : std::vector<CDVLView*>(views_)) host::DetachView(view);
  embeddedItem_.reset();
  if (engineDocument_) FreeSketchDocument(engineDocument_);
}

Sketch* CScribbleDoc::CurrentPage() const { return engineDocument_ ? engineDocument_->currentPage : nullptr; }

bool CScribbleDoc::IsModified() const { return engineDocument_ && DocumentIsModified(engineDocument_); }

bool CScribbleDoc::OnNewDocument() {
  if (engineDocument_) return true;
  if (NewSketchDocument(&engineDocument_, this) != kResultOk) return false;
  Sketch* page = nullptr;
  if (AddPage(engineDocument_, &page, kDocumentPages) != kResultOk || !page) {
    FreeSketchDocument(engineDocument_);
    engineDocument_ = nullptr;
    return false;
  }
  BindViewsToCurrentPage();
  return true;
}

/* The views show the engine document's current page: each port takes its colours for it. */
void CScribbleDoc::BindViewsToCurrentPage() {
  Sketch* page = CurrentPage();
  if (!page) return;
  ScopedCurrentPage current(page);
  for (CDVLView* view : views_) {
    DrawPort* port = host::ViewPort(view);
    if (port && port->windowDc) winport::ChooseHighlightColor(page, port);
  }
}

/*
** The steps of opening, in order: the file read (its code, the copy flag
** and a notice text); the handheld flag from the file's own extension; a
** second opening of an open document becomes a copy with notice 6; a fatal
** code of a file of another kind becomes 38 or 33; a document without a
** page is 40; the code is shown unless a notice text came with it (21 as
** "... was not found." with the path). Then the views are bound to the
** current page, the page tabs built, the page's colours chosen and the
** buttons that run on opening pressed; the notice text is shown last.
*/
bool CScribbleDoc::OnOpenDocument(const QString& path) {
  if (engineDocument_) {
    FreeSketchDocument(engineDocument_);
    engineDocument_ = nullptr;
  }
  ResultCode code = kResultOk;
  char* notice = nullptr;
  bool copy = false;
  {
    WaitCursor wait;
    QByteArray file = path.toUtf8();
    code = OpenDocumentFile(file.constData(), &engineDocument_, &copy, this, &notice, false);
    handheld = SuffixOf(path) == QLatin1String(kHandheldSuffix);
    if (!copy && !host::IsNameFree(path.toStdString(), this)) {
      copy = true;
      MergeError(&code, kResultSameTitleOpen);
    }
    if (IsFatalError(code)) {
      code = MapFailureBySuffix(path, code);
    } else if (!CurrentPage()) {
      code = kResultNoSketches;
      FreeSketchDocument(engineDocument_);
      engineDocument_ = nullptr;
    } else if (!copy && QFileInfo(path).isWritable()) {
      hasWritableFile = true;
    }
  }
  openedAsCopy = copy;
  if (code != kResultOk && !notice) {
    if (code == kResultFileNotFound) {
      ProgramMessageBox(Res(winport::kStringFileNotFound).arg(path), kButtonsOk);
    } else {
      ShowEngineAlert(code);
    }
  }
  if (IsFatalError(code)) {
    if (notice) ProgramMessageBox(QString::fromUtf8(notice), kButtonsOk);
    EngineFree(notice);
    if (engineDocument_) FreeSketchDocument(engineDocument_);
    engineDocument_ = nullptr;
    return false;
  }
  BindViewsToCurrentPage();
  for (CDVLView* view : views_) host::RepaintView(view);
  if (Sketch* page = CurrentPage()) {
    ScopedCurrentPage current(page);
    host::RebuildPageTabs(engineDocument_);
    if (DrawPort* port = host::ViewPort(GetActiveView())) winport::ChooseHighlightColor(page, port);
    entries::PressButtonsOnOpen();
  }
  if (notice) {
    ProgramMessageBox(QString::fromUtf8(notice), kButtonsOk);
    EngineFree(notice);
  }
  return true;
}

void CScribbleDoc::ReplaceEngineDocument(SketchDocument* document) {
  if (document == engineDocument_) return;
  Activate(false);
  if (engineDocument_) FreeSketchDocument(engineDocument_);
  engineDocument_ = document;
  if (engineDocument_) engineDocument_->owner = this;
  BindViewsToCurrentPage();
  host::RebuildPageTabs(engineDocument_);
  UpdateScrollExtent();
  for (CDVLView* view : views_) host::InvalidateView(view);
}

// --- Names and views -----------------------------------------------------------------------

void CScribbleDoc::SetPathName(const QString& path, bool addToRecent) {
  pathName_ = QFileInfo(path).absoluteFilePath();
  SetTitle(QFileInfo(pathName_).fileName());
  if (addToRecent) host::AddToRecentFiles(pathName_);
}

void CScribbleDoc::SetTitle(const QString& title) {
  title_ = title;
  host::UpdateFrameTitles(this);
}

void CScribbleDoc::AddView(CDVLView* view) {
  if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void CScribbleDoc::RemoveView(CDVLView* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
  if (activeView_ == view) activeView_ = nullptr;
}

CChildFrame* CScribbleDoc::FrameOf(const CDVLView* view) const {
  if (!view) view = GetActiveView();
  return view ? host::FrameOfView(view) : nullptr;
}

// --- Menus and closing -----------------------------------------------------------------------

/*
** The bar of the main frame: the engine's menus built from the document's
** menu blocks (rebuilt only when the document has menus of its own or the
** bar shows another document's, unless none was built yet), the help
** entries and the recent files; the application learns that menus are built.
*/
int32_t CScribbleDoc::GetDefaultMenu() { return host::ShowDocumentMenus(engineDocument_); }

/*
** Another frame of the document may close at once; its last frame closes
** only when the user answers the save question (or there was none).
*/
bool CScribbleDoc::CanCloseFrame(CChildFrame* frame) {
  int frames = 0;
  for (CDVLView* view : views_) {
    if (FrameOf(view) && FrameOf(view) != frame) ++frames;
  }
  return frames > 0 || SaveModified();
}

void CScribbleDoc::OnCloseDocument() { host::CloseDocument(this); }
