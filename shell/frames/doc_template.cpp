/*
 * Creates, opens, names and closes documents, which the manager owns through its list. New and
 * open both run through the template's OpenDocumentFile, where an empty path means a new document;
 * the manager's function of the same name then renames a document that was opened as a copy.
 * Everyone else holds plain pointers, good only until CloseDocument drops the entry, and a failed
 * open and CloseAllDocuments go through that function too.
 */
#include "shell/frames/doc_template.h"

#include <QFileInfo>
#include <QMdiArea>
#include <algorithm>

#include "core/document/sketch_document.h"
#include "shell/documents/document_titles.h"
#include "shell/documents/file_dialog.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/child_frame.h"
#include "shell/frames/document_services.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "winport/resource_strings.h"

namespace {

NameFreeFn FreeAmongOpenDocuments() {
  return [](const std::string& name) { return shell::IsDocumentNameFree(name); };
}

}  // namespace

// --- The template ---------------------------------------------------------------------------

void CDVLDocTemplate::SetDefaultTitle(CScribbleDoc* document) {
  document->SetTitle(QString::fromStdString(NextUntitledName(&untitledCount_, kTitleWidth, FreeAmongOpenDocuments())));
}

DocMatch CDVLDocTemplate::MatchDocType(const QString& path, CScribbleDoc** match) const {
  *match = nullptr;
  QString extension = GetDocString(kFilterExtension);
  // An empty extension is ruled out first, because every path ends with the empty string and would
  // count as native.
  bool ours = !extension.isEmpty() && path.endsWith(extension, Qt::CaseInsensitive);
  return ours ? DocMatch::kYesAttemptNative : DocMatch::kMaybeAttemptNative;
}

/*
** The document first, then its frame and view (hidden), then the document
** is made new or read; a failure takes both away again. The frame is shown
** last, which activates the document.
*/
CScribbleDoc* CDVLDocTemplate::OpenDocumentFile(const QString& path) {
  CMainFrame* main = MainFrame();
  if (!main || !main->DocumentArea()) return nullptr;
  auto owned = std::make_unique<CScribbleDoc>();
  CScribbleDoc* document = owned.get();
  // Ownership passes to the manager here, before anything can fail, so a failure below is undone
  // through CloseDocument and not by the local pointer.
  DocManager().AddDocument(std::move(owned));
  auto* frame = new CChildFrame(document);
  main->DocumentArea()->addSubWindow(frame);
  bool made;
  if (path.isEmpty()) {
    SetDefaultTitle(document);
    made = document->OnNewDocument();
  } else {
    made = document->OnOpenDocument(path);
    if (made) document->SetPathName(path, true);
  }
  if (!made) {
    DocManager().CloseDocument(document);
    return nullptr;
  }
  frame->InitialUpdateFrame();
  return document;
}

// --- The manager ------------------------------------------------------------------------------

CDvlDocManager& DocManager() {
  static CDvlDocManager manager;
  return manager;
}

// A list of its own, so a caller's loop is not upset when documents_ changes; the pointers in it
// still die with their documents.
std::vector<CScribbleDoc*> CDvlDocManager::Documents() const {
  std::vector<CScribbleDoc*> list;
  for (const auto& d : documents_) list.push_back(d.get());
  return list;
}

void CDvlDocManager::AddDocument(std::unique_ptr<CScribbleDoc> document) { documents_.push_back(std::move(document)); }

CScribbleDoc* CDvlDocManager::OnFileNew() { return template_.OpenDocumentFile(QString()); }

void CDvlDocManager::OnFileOpen() {
  QStringList names;
  if (!DoPromptFileName(&names, winport::kStringOpenTitle, kFileMustExist | kFileHideReadOnly, true, nullptr)) return;
  // Results are not checked: a file that fails to open does not keep the rest from being tried.
  for (const QString& name : names) OpenDocumentFile(name);
}

CScribbleDoc* CDvlDocManager::OpenDocumentFile(const QString& path) {
  CScribbleDoc* document = template_.OpenDocumentFile(path);
  if (!document || !document->openedAsCopy) return document;
  QFileInfo file(path);
  // Only the last suffix is dropped: /work/plan.v2.ext gives /work/plan.v2.
  std::string stem = (file.absolutePath() + QLatin1Char('/') + file.completeBaseName()).toStdString();
  std::string copy = MakeCopyName(stem, kCopyPathWidth, FreeAmongOpenDocuments());
  document->SetPathName(QString::fromStdString(copy), false);  // the name of no file: not a recent file
  SetDocumentChanged(document->EngineDocument(), 1);
  return document;
}

bool CDvlDocManager::DoPromptFileName(QStringList* names, int32_t titleId, uint32_t flags, bool open,
                                      CScribbleDoc* saving) {
  return PromptFileName(names, titleId, flags, open, saving, MainFrame());
}

bool CDvlDocManager::SaveAllModified() {
  for (CScribbleDoc* document : Documents()) {
    // The first refusal ends the round: documents before it have already been dealt with, those
    // after it are not asked.
    if (!document->SaveModified()) return false;
  }
  return true;
}

// Ends because each CloseDocument removes the entry it was given; the newest document goes first.
void CDvlDocManager::CloseAllDocuments() {
  while (!documents_.empty()) CloseDocument(documents_.back().get());
}

/*
** The document's frames go first (a frame closing itself is deleted once
** its close has finished), then the document; when no document is left the
** main frame shows its own menu and hides the text palette.
*/
void CDvlDocManager::CloseDocument(CScribbleDoc* document) {
  auto at = std::find_if(documents_.begin(), documents_.end(),
                         [document](const auto& d) { return d.get() == document; });
  // A pointer that is not in the list is ignored; up to here it is compared by address only.
  if (at == documents_.end()) return;
  // Frames are collected before any is disposed of, since Dispose can delete a frame at once, and
  // its view with it, while the document's views are being walked.
  std::vector<CChildFrame*> frames;
  for (CDVLView* view : document->Views()) {
    if (CChildFrame* frame = document->FrameOf(view)) frames.push_back(frame);
  }
  for (CChildFrame* frame : frames) frame->Dispose();
  // Taken out of the list before it is destroyed, so whatever its destructor runs no longer finds
  // it among the open documents.
  std::unique_ptr<CScribbleDoc> owned = std::move(*at);
  documents_.erase(at);
  owned.reset();
  if (documents_.empty()) {
    if (CMainFrame* main = MainFrame()) {
      main->ShowFrameMenu();
      main->HideTextPaletteWithoutDocument();
    }
  }
}
