// Saving a document: by its save kind into a temporary file beside the
// target that replaces the target only when complete; Save As and Save
// Copy As; the question before a modified document closes.
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <string>

#include "core/base/screen_rects.h"
#include "core/document/applet/applet_export.h"
#include "core/document/document_save.h"
#include "core/document/sketch_document.h"
#include "core/model/object_handle.h"
#include "core/model/page_extent.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/command_refresh.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "core/storage/record_stream.h"
#include "core/storage/safe_replace.h"
#include "platform/message_box.h"
#include "shell/documents/document_exporters.h"
#include "shell/documents/document_host.h"
#include "shell/documents/document_type.h"
#include "shell/documents/file_dialog.h"
#include "shell/documents/program_message_box.h"
#include "shell/documents/scribble_doc.h"
#include "shell/documents/wait_cursor.h"
#include "winport/resource_strings.h"

namespace {

constexpr char kAppletArchive[] = "jdv/jdv4.jar";
constexpr char kTitleStops[] = " #%;/\\";
constexpr int16_t kCoordinateLimit = 30000;
constexpr ResultCode kResultLinkFailed = 403;

DocumentExporters g_exporters{};

QString Res(int32_t id) { return QString::fromUtf8(winport::ResourceString(id)); }

int16_t Grow(int16_t v, int32_t by) {
  return static_cast<int16_t>(std::clamp<int32_t>(v + by, -kCoordinateLimit, kCoordinateLimit));
}

/*
** The selection of the current page, kept while a picture is written and
** put back afterwards; false when it cannot be kept (memory).
*/
class RememberedSelection {
 public:
  RememberedSelection() { kept_ = SnapshotSelection(&count_, &list_, 0); }
  ~RememberedSelection() {
    if (!kept_) return;
    DeselectAll();
    for (uint32_t i = 0; i < count_; ++i) {
      if (SketchObject* o = ObjectFromHandle(ListItemAt(list_, static_cast<uint16_t>(i)))) SelectObject(o);
    }
    if (list_) ListFree(&list_);
  }
  RememberedSelection(const RememberedSelection&) = delete;
  RememberedSelection& operator=(const RememberedSelection&) = delete;
  bool Kept() const { return kept_; }

 private:
  bool kept_ = false;
  uint32_t count_ = 0;
  HandleList list_ = 0;
};

/* Selects every shown, defined, selectable object of the current page. */
void SelectEveryObject() {
  for (SketchObject* o = CurrentPage()->firstObject; o; o = o->orderNext) {
    if (o->defined && !o->hidden && o->selectable) SelectObject(o);
  }
}

}  // namespace

void InstallDocumentExporters(const DocumentExporters& exporters) { g_exporters = exporters; }
const DocumentExporters& InstalledDocumentExporters() { return g_exporters; }
void InstallWebPageExporter() { g_exporters.exportAppletPage = ExportAppletPage; }

/*
** A picture of the current page into the temporary file: every object
** selected, the extent of the selection with its labels grown by 10 units
** and clipped to the visible rectangle, then the writer of the kind; the
** selection is the user's again afterwards.
*/
ResultCode CScribbleDoc::WritePicture(const char* tempPath) {
  Sketch* page = CurrentPage();
  if (!page) return kResultDataMissing;
  ScopedCurrentPage current(page);
  RememberedSelection remembered;
  if (!remembered.Kept()) return kResultOutOfMemory;
  SelectEveryObject();
  Rect16 extent;
  SelectionExtent(&extent, false, false);
  extent = {Grow(extent.left, -kPictureMargin), Grow(extent.top, -kPictureMargin), Grow(extent.right, kPictureMargin),
            Grow(extent.bottom, kPictureMargin)};
  UpdateVisibleRect(page);
  IntersectRect(page->window, &extent);
  if (saveKind == kSavePlaceableMetafile) {
    if (!g_exporters.writePlaceableMetafile) return kResultDataMissing;
    return g_exporters.writePlaceableMetafile(&extent, tempPath);
  }
  if (!g_exporters.writeEnhancedMetafile) return kResultDataMissing;
  return g_exporters.writeEnhancedMetafile(&extent, tempPath) ? kResultOk : kResultAccessDenied;
}

/*
** The file of the save kind, written whole into a temporary file beside
** path that then replaces it: native and handheld documents through the
** document file's own save (which commits the saved state), the web page
** through its exporter (15 or 16 instead of 13 or 14 when no applet archive
** lies beside it, else a preview is offered), pictures through theirs. Any
** failure removes the temporary file and leaves path as it was.
*/
ResultCode CScribbleDoc::WriteByKind(const QString& path, bool* offerPreview) {
  *offerPreview = false;
  QByteArray target = path.toUtf8();
  if (saveKind == kSaveNative || saveKind == kSaveHandheld) {
    if (!engineDocument_) return kResultDataMissing;
    return SaveDocumentFile(engineDocument_, target.constData(), saveKind == kSaveHandheld);
  }
  std::string temp;
  ResultCode code = kResultOk;
  if (saveKind == kSaveWebPage) {
    char name[kTempNameSize];
    StreamHandle stream = 0;
    code = StreamOpenTempFile(target.constData(), name, sizeof name, &stream);
    if (code != kResultOk) return code;
    temp = name;
    QByteArray fileName = QFileInfo(path).fileName().toUtf8();
    code = g_exporters.exportAppletPage ? g_exporters.exportAppletPage(stream, engineDocument_, fileName.constData())
                                        : kResultDataMissing;
    ResultCode closed = StreamClose(stream, nullptr);
    if (!IsFatalError(code) && closed != kResultOk) code = closed;
  } else {
    code = MakeTempFileBeside(target.toStdString(), &temp, nullptr);
    if (code != kResultOk) return code;
    code = WritePicture(temp.c_str());
  }
  if (IsFatalError(code)) {
    StreamDeleteFile(temp.c_str());
    return code;
  }
  ResultCode replaced = ReplaceWithTempFile(target.toStdString(), temp);
  if (replaced != kResultOk) return replaced;
  if (saveKind == kSaveWebPage) {
    bool applet = QFileInfo(QFileInfo(path).absoluteDir().filePath(QLatin1String(kAppletArchive))).exists();
    if (!applet && code == kResultWebPageDone) code = kResultWebPageNoApplet;
    if (!applet && code == kResultWebPagePartial) code = kResultWebPagePartialNoApplet;
    *offerPreview = applet && (code == kResultWebPageDone || code == kResultWebPagePartial);
  }
  return code;
}

/*
** One save attempt: the file written by kind, then the code told (a
** preview of a web page offered as a question, 104 silent, anything else
** nonzero as its alert). True unless the code is fatal; the save kind is
** native again.
*/
bool CScribbleDoc::OnSaveDocument(const QString& path) {
  bool offerPreview = false;
  ResultCode code;
  try {
    WaitCursor wait;
    code = WriteByKind(path, &offerPreview);
  } catch (const std::exception&) {
    saveKind = kSaveNative;
    ProgramMessageBox(Res(winport::kStringSaveFailed), kButtonsOk);
    return false;
  }
  saveKind = kSaveNative;
  if (code == kResultNotShown) return false;
  if (offerPreview) {
    if (AskEngineQuestion(code, false, 0) && !QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
      ShowEngineAlert(kResultLinkFailed, 1);
    }
  } else if (code != kResultOk) {
    ShowEngineAlert(code);
  }
  return !IsFatalError(code);
}

/*
** Save As (replace) or Save Copy As: the dialog asks for a name when none
** is given, starting from the path name or, for Save As of a document
** without one, its title up to the first blank, "#", "%", ";" or slash
** with the template's extension. A native Save As that succeeds names the
** document after its new file. A failed save deletes nothing.
*/
bool CScribbleDoc::DoSave(const QString& path, bool replace) {
  QString name = path;
  if (name.isEmpty()) {
    name = pathName_;
    if (replace && name.isEmpty()) {
      QString title = title_;
      int cut = title.size();
      for (const char* c = kTitleStops; *c; ++c) {
        int at = title.indexOf(QLatin1Char(*c));
        if (at >= 0) cut = std::min(cut, at);
      }
      name = title.left(cut) + DocumentTypeString(DocStringField::kFilterExtension);
    }
    uint32_t flags = kFileHideReadOnly | kFilePathMustExist | kFileNoReadOnlyReturn;
    QStringList names{name};
    if (!PromptFileName(&names, replace ? winport::kStringSaveAs : winport::kStringSaveCopyAs, flags, false, this,
                        host::MainWindow())) {
      saveKind = kSaveNative;
      return false;
    }
    name = names.first();
  }
  int32_t kind = saveKind;
  bool saved;
  {
    WaitCursor wait;
    saved = OnSaveDocument(name);
  }
  saveKind = kSaveNative;
  if (!saved) return false;
  if (replace && kind == kSaveNative) {
    SetPathName(name, true);
    hasWritableFile = true;
    MarkCommandStateStale(kDocumentStateGroup);  // Save no longer asks for a name
  }
  return true;
}

/*
** To the document's own file when it has one that may be written;
** otherwise Save As asks for a name (a copy's name or a read-only file is
** never written over).
*/
bool CScribbleDoc::DoFileSave() {
  if (!hasWritableFile || pathName_.isEmpty() || !QFileInfo(pathName_).isWritable()) return DoSave(QString(), true);
  return DoSave(pathName_, true);
}

QString CScribbleDoc::SaveQuestionName() const {
  if (hasWritableFile && !pathName_.isEmpty()) return pathName_;
  if (!title_.isEmpty()) return title_;
  return Res(winport::kStringUntitled);
}

/*
** The question for a modified document, after its window has come to the
** front: Yes saves (a failed save keeps it open), No lets it go, Cancel
** keeps it.
*/
bool CScribbleDoc::SaveModified() {
  if (!IsModified()) return true;
  QString name = SaveQuestionName();
  if (CChildFrame* frame = FrameOf(nullptr)) host::BringFrameToFront(frame);
  int answer = ProgramMessageBox(Res(winport::kStringSaveChanges).arg(name), kButtonsYesNoCancel);
  if (answer == kAnswerYes) return DoFileSave();
  return answer == kAnswerNo;
}
