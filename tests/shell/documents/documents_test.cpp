// Documents in the shown main frame: made new, saved in each format through
// a temporary file, opened again (as a copy when already open), refused
// with the right message, asked about before they close; the save and open
// dialogs with the program's file types; the Save and Close commands.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/string_lists.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/document/document_save.h"
#include "core/document/sketch_document.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/command_refresh.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_menus.h"
#include "core/storage/record_stream.h"
#include "shell/documents/document_exporters.h"
#include "shell/documents/file_dialog.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/child_frame.h"
#include "shell/frames/doc_template.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "tests/shell/dialog_script.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/test_constructions.h"
#include "winport/menu_builder_qt.h"

namespace {

/* The text of a result code's alert. */
std::string AlertText(int32_t code) {
  const MessageRow* row = FindMessageRow(code);
  return std::string(ListString(kMessageList, row ? row->textItem : kGenericTextItem));
}

int32_t ObjectCount(const Sketch* page) {
  int32_t n = 0;
  for (const SketchObject* o = page->firstObject; o; o = o->orderNext) ++n;
  return n;
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

/* The number in "未命名 N". */
int UntitledNumber(const CScribbleDoc* document) {
  return document->Title().section(QLatin1Char(' '), 1).toInt();
}

// The writers the program has no picture or web page writer for yet:
// records of what they were asked and what they answer.
struct FakeExporters {
  static inline Rect16 rect{};
  static inline ResultCode pictureResult = kResultOk;
  static inline ResultCode webResult = kResultWebPageDone;
  static inline int pictures = 0;
  FakeExporters() {
    pictures = 0;
    pictureResult = kResultOk;
    webResult = kResultWebPageDone;
    DocumentExporters e{};
    e.writePlaceableMetafile = [](const Rect16* r, const char* path) -> ResultCode {
      ++pictures;
      rect = *r;
      if (pictureResult != kResultOk) return pictureResult;
      QFile f(QString::fromUtf8(path));
      if (!f.open(QIODevice::WriteOnly)) return kResultAccessDenied;
      f.write(QByteArray("\xD7\xCD\xC6\x9A", 4));
      f.write(reinterpret_cast<const char*>(r), sizeof *r);
      return kResultOk;
    };
    e.writeEnhancedMetafile = [](const Rect16* r, const char* path) {
      ++pictures;
      rect = *r;
      QFile f(QString::fromUtf8(path));
      return f.open(QIODevice::WriteOnly) && f.write(" EMF", 4) == 4;
    };
    e.exportAppletPage = [](StreamHandle stream, SketchDocument*, const char*) -> ResultCode {
      StreamWrite(stream, "<html>", 6);
      return webResult;
    };
    InstallDocumentExporters(e);
  }
  ~FakeExporters() { InstallDocumentExporters({}); }
};

class DocumentsTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ASSERT_TRUE(dir_.isValid());
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }
  std::string PathS(const QString& name) const { return Path(name).toStdString(); }

  /* The fixture's document with a second page and points on both (as undo steps): modified. */
  void DrawTwoPages(int first, int second) {
    SketchDocument* d = doc()->EngineDocument();
    Sketch* page2 = nullptr;
    ASSERT_EQ(AddPage(d, &page2, kDocumentPages), kResultOk);
    {
      ScopedCurrentPage current(d->pages[0]);
      for (int i = 0; i < first; ++i) ASSERT_NE(FreePoint(10 + 20 * i, 30, true), nullptr);
    }
    ScopedCurrentPage current(page2);
    for (int i = 0; i < second; ++i) ASSERT_NE(FreePoint(40, 10 + 20 * i, true), nullptr);
  }

  CScribbleDoc* Last() { return DocManager().Documents().back(); }
  size_t Count() { return DocManager().Documents().size(); }

  QTemporaryDir dir_;
};

// --- New documents and closing ------------------------------------------------------------

TEST_F(DocumentsTest, NewDocumentsAreUntitledOnePageWindowsCountedThroughTheRun) {
  CScribbleDoc* first = doc();
  int n = UntitledNumber(first);
  EXPECT_GT(n, 0);
  EXPECT_EQ(first->EngineDocument()->pageCount, 1);
  EXPECT_FALSE(first->IsModified());
  auto* frame1 = qobject_cast<CChildFrame*>(frame()->DocumentArea()->activeSubWindow());
  ASSERT_NE(frame1, nullptr);
  EXPECT_EQ(frame1->View(), view());
  EXPECT_EQ(frame1->windowTitle(), first->Title());
  EXPECT_EQ(frame()->ActiveDocument(), first);

  CScribbleDoc* second = DocManager().OnFileNew();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(UntitledNumber(second), n + 1);
  EXPECT_EQ(frame()->ActiveDocument(), second);
  for (QMdiSubWindow* w : frame()->DocumentArea()->subWindowList()) w->close();
  EXPECT_EQ(Count(), 0u);
  EXPECT_TRUE(frame()->ShowsFrameMenu());
  CScribbleDoc* third = DocManager().OnFileNew();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(UntitledNumber(third), n + 2);
  EXPECT_FALSE(frame()->ShowsFrameMenu());
}

TEST_F(DocumentsTest, AModifiedDocumentAsksBeforeItsWindowCloses) {
  SetDocumentChanged(doc()->EngineDocument(), 1);
  QMdiSubWindow* window = frame()->DocumentArea()->activeSubWindow();
  DialogScript script;
  script.Answer(QMessageBox::Cancel);
  window->close();
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0], "Save changes to " + doc()->Title().toStdString() + "?");
  EXPECT_TRUE(doc()->Title().startsWith(QStringLiteral("未命名 ")));
  EXPECT_EQ(Count(), 1u);  // Cancel keeps it
  script.Answer(QMessageBox::Yes);  // Yes, then the save dialog cancelled: the save failed, it stays
  window->close();
  EXPECT_EQ(script.fileDialogs, 1);
  EXPECT_EQ(Count(), 1u);
  script.Answer(QMessageBox::No);
  window->close();
  EXPECT_EQ(Count(), 0u);  // No lets it go, writing nothing
  EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(DocumentsTest, TheSaveQuestionShowsItsDocumentsWindowFirst) {
  CScribbleDoc* asked = doc();
  SetDocumentChanged(asked->EngineDocument(), 1);
  CScribbleDoc* other = DocManager().OnFileNew();
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(frame()->DocumentArea()->activeSubWindow(), other->FrameOf(nullptr));
  DialogScript script;
  script.Answer(QMessageBox::Cancel);
  EXPECT_FALSE(asked->SaveModified());
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(frame()->DocumentArea()->activeSubWindow(), asked->FrameOf(nullptr));
  EXPECT_TRUE(other->SaveModified());  // not modified: nothing asked
  EXPECT_EQ(script.boxes.size(), 1u);
}

// --- Saving -----------------------------------------------------------------------------------

TEST_F(DocumentsTest, SaveAsWritesTheDocumentThatOpensAgainWithItsPages) {
  DrawTwoPages(3, 2);
  ASSERT_TRUE(doc()->IsModified());
  DialogScript script;
  script.TypeNames({PathS("two")});  // the native type gives the name its extension
  ASSERT_TRUE(doc()->DoSave(QString(), true));
  EXPECT_EQ(doc()->PathName(), Path("two.dvl"));
  EXPECT_EQ(doc()->Title(), QStringLiteral("two.dvl"));
  EXPECT_TRUE(doc()->hasWritableFile);
  EXPECT_FALSE(doc()->IsModified());
  EXPECT_EQ(doc()->saveKind, kSaveNative);
  EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("tmp*")}, QDir::Files).isEmpty());

  // Opened while it is open: a modified copy with a copy name and notice 6.
  CScribbleDoc* copy = DocManager().OpenDocumentFile(Path("two.dvl"));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->openedAsCopy);
  EXPECT_FALSE(copy->hasWritableFile);
  EXPECT_TRUE(copy->IsModified());
  EXPECT_EQ(copy->Title(), QStringLiteral("two 的副本"));
  ASSERT_FALSE(script.boxes.empty());
  EXPECT_EQ(script.boxes.back(), AlertText(kResultSameTitleOpen));

  CScribbleDoc* original = doc();
  DocManager().CloseDocument(copy);
  DocManager().CloseDocument(original);
  CScribbleDoc* again = DocManager().OpenDocumentFile(Path("two.dvl"));
  ASSERT_NE(again, nullptr);
  SketchDocument* d = again->EngineDocument();
  ASSERT_EQ(d->pageCount, 2);
  EXPECT_EQ(ObjectCount(d->pages[0]), 3);
  EXPECT_EQ(ObjectCount(d->pages[1]), 2);
  EXPECT_FALSE(again->IsModified());
  EXPECT_FALSE(again->openedAsCopy);
  EXPECT_TRUE(again->hasWritableFile);
}

// A folder of its own under the shared temporary folder, owned by the user
// the cases run as: an ordinary user, since permissions do not bind the
// super-user. Run as root, the folder and its files go to "nobody" and the
// cases run with that user's real and effective ids, taken back afterwards
// (the saved id stays root's; a child process could not carry the painting
// threads). Removed with everything in it at the end.
class UserFolder {
 public:
  static constexpr uid_t kNobody = 65534;
  UserFolder() {
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/dravelin-user-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = QFile::decodeName(pattern);
  }
  ~UserFolder() {
    if (path_.isEmpty()) return;
    chmod(QFile::encodeName(path_).constData(), 0700);
    QDir(path_).removeRecursively();
  }
  bool ok() const { return !path_.isEmpty(); }
  QString File(const char* name) const { return path_ + QLatin1Char('/') + QLatin1String(name); }
  const QString& path() const { return path_; }
  /* The file (or the folder itself, for an empty name) is the ordinary user's. */
  bool Own(const QString& file) const {
    return geteuid() != 0 || chown(QFile::encodeName(file).constData(), kNobody, kNobody) == 0;
  }
  /* Runs the cases as the ordinary user: their answer, or 100 when the user could not be taken on. */
  template <class Cases>
  int RunAsUser(Cases cases) const {
    if (getuid() != 0) return cases();
    if (!Own(path_) || setresgid(kNobody, kNobody, 0) != 0) return 100;
    if (setresuid(kNobody, kNobody, 0) != 0) {
      if (setresgid(0, 0, 0) != 0) std::abort();
      return 100;
    }
    int failed = cases();
    if (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0) std::abort();
    return failed;
  }

 private:
  QString path_;
};

// Saves into a folder that may not be written, as plain checks: 0 when all
// hold, else the number of the first that failed. The folder holds
// "kept.dvl", the document's own writable file; the document is modified.
int LockedFolderCases(CScribbleDoc* doc, const UserFolder& folder, const DialogScript& script) {
  const QString kept = folder.File("kept.dvl");
  if (chmod(QFile::encodeName(folder.path()).constData(), 0500) != 0) return 99;
  // Save As a new name there: the alert of the locked file, nothing written, nothing taken.
  if (doc->DoSave(folder.File("new.dvl"), true)) return 1;
  if (script.boxes.empty() || script.boxes.back() != AlertText(kResultAccessDenied)) return 2;
  if (!doc->IsModified() || doc->PathName() != kept) return 3;
  // File Save over its own file: no temporary file can be made beside it, the file stays.
  size_t shown = script.boxes.size();
  if (doc->DoFileSave()) return 4;
  if (script.boxes.size() != shown + 1 || script.boxes.back() != AlertText(kResultAccessDenied)) return 5;
  if (!doc->IsModified()) return 6;
  if (FileBytes(kept) != QByteArray("keep me")) return 7;
  if (QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System) != QStringList{QStringLiteral("kept.dvl")}) {
    return 8;
  }
  return 0;
}

TEST_F(DocumentsTest, ASaveIntoALockedFolderFailsAndKeepsTheWork) {
  UserFolder folder;
  ASSERT_TRUE(folder.ok());
  const QString kept = folder.File("kept.dvl");
  WriteFile(kept, "keep me");
  ASSERT_TRUE(folder.Own(kept));
  doc()->SetPathName(kept, false);
  doc()->hasWritableFile = true;
  DrawTwoPages(1, 1);
  DialogScript script;
  EXPECT_EQ(folder.RunAsUser([&] { return LockedFolderCases(doc(), folder, script); }), 0)
      << "first failed case (100: the user could not be taken on)";
  EXPECT_EQ(FileBytes(kept), QByteArray("keep me"));
}

TEST_F(DocumentsTest, ADocumentOpenedFromAReadOnlyFileHasNoFileOfItsOwn) {
  UserFolder folder;
  ASSERT_TRUE(folder.ok());
  const QString path = folder.File("fixed.dvl");
  ASSERT_TRUE(doc()->DoSave(path, false));
  ASSERT_TRUE(folder.Own(path));
  ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
  DialogScript script;
  CScribbleDoc* fixed = nullptr;
  int failed = folder.RunAsUser([&] {
    fixed = DocManager().OpenDocumentFile(path);
    if (!fixed) return 1;
    if (fixed->hasWritableFile || fixed->openedAsCopy) return 2;
    if (fixed->SaveQuestionName() != fixed->Title()) return 3;
    int dialogs = script.fileDialogs;
    if (fixed->DoFileSave() || script.fileDialogs != dialogs + 1) return 4;  // Save asks for a name (cancelled)
    return 0;
  });
  EXPECT_EQ(failed, 0) << "first failed case (100: the user could not be taken on)";
  ASSERT_NE(fixed, nullptr);
  // The same file that may be written is the document's own.
  ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0644), 0);
  DocManager().CloseDocument(fixed);
  CScribbleDoc* free = DocManager().OpenDocumentFile(path);
  ASSERT_NE(free, nullptr);
  EXPECT_TRUE(free->hasWritableFile);
  EXPECT_EQ(free->SaveQuestionName(), path);
}

TEST_F(DocumentsTest, AFailedSaveAsOverAnExistingFileLeavesThatFile) {
  FakeExporters exporters;
  FakeExporters::pictureResult = kResultDataMissing;
  WriteFile(Path("old.wmf"), "keep");
  SetDocumentChanged(doc()->EngineDocument(), 1);
  DialogScript script;
  script.TypeNames({PathS("old.wmf")});
  script.Answer(QMessageBox::Yes);  // replace it
  EXPECT_FALSE(doc()->DoSave(QString(), true));
  EXPECT_EQ(FileBytes(Path("old.wmf")), QByteArray("keep"));
  EXPECT_TRUE(doc()->IsModified());
  // A native save whose file cannot take the target's place: the target stays too.
  QDir().mkpath(Path("folder.dvl"));
  EXPECT_FALSE(doc()->DoSave(Path("folder.dvl"), true));
  EXPECT_TRUE(QFileInfo(Path("folder.dvl")).isDir());
  EXPECT_TRUE(doc()->IsModified());
  EXPECT_TRUE(doc()->PathName().isEmpty());
  EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("tmp*")}, QDir::Files).isEmpty());
}

TEST_F(DocumentsTest, APictureKeepsTheSelectionAndTheModifiedState) {
  FakeExporters exporters;
  SketchObject* a = nullptr;
  {
    ScopedCurrentPage current(page());
    a = FreePoint(100, 100, true);
    ASSERT_NE(FreePoint(200, 150, true), nullptr);
    DeselectAll();
    SelectObject(a);
  }
  ASSERT_TRUE(doc()->IsModified());
  DialogScript script;
  script.TypeNames({PathS("pic.wmf")});  // a picture's name, whatever type is chosen
  ASSERT_TRUE(doc()->DoSave(QString(), true));
  QByteArray bytes = FileBytes(Path("pic.wmf"));
  ASSERT_GE(bytes.size(), 4);
  EXPECT_EQ(bytes.left(4), QByteArray("\xD7\xCD\xC6\x9A", 4));
  EXPECT_TRUE(doc()->IsModified());
  EXPECT_TRUE(doc()->PathName().isEmpty());  // a picture is not the document's file
  EXPECT_EQ(doc()->saveKind, kSaveNative);
  ScopedCurrentPage current(page());
  EXPECT_EQ(SelectionCount(), 1u);
  EXPECT_EQ(page()->selectionHead, a);
  // The picture covered both points, 10 units around them, within the window.
  EXPECT_LE(FakeExporters::rect.left, 90);
  EXPECT_GE(FakeExporters::rect.right, 210);
  EXPECT_GE(FakeExporters::rect.left, page()->window.left);
  EXPECT_LE(FakeExporters::rect.bottom, page()->window.bottom);
  script.TypeNames({PathS("pic.emf")});
  ASSERT_TRUE(doc()->DoSave(QString(), false));
  EXPECT_EQ(FileBytes(Path("pic.emf")), QByteArray(" EMF"));
}

TEST_F(DocumentsTest, WithoutItsWriterAPictureOrWebPageSaveFailsAndWritesNothing) {
  SetDocumentChanged(doc()->EngineDocument(), 1);
  DialogScript script;
  for (const char* name : {"pic.wmf", "pic.emf", "page.htm"}) {
    size_t shown = script.boxes.size();
    script.TypeNames({PathS(QString::fromLatin1(name))});  // the name's extension chooses the kind
    EXPECT_FALSE(doc()->DoSave(QString(), false)) << name;
    ASSERT_EQ(script.boxes.size(), shown + 1) << name;
    EXPECT_EQ(script.boxes.back(), AlertText(kResultDataMissing)) << name;
    EXPECT_FALSE(QFile::exists(Path(QString::fromLatin1(name)))) << name;
  }
  EXPECT_TRUE(doc()->IsModified());
  EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(DocumentsTest, AWebPageOffersItsPreviewOnlyBesideTheAppletArchive) {
  FakeExporters exporters;
  SetDocumentChanged(doc()->EngineDocument(), 1);
  DialogScript script;
  script.TypeNames({PathS("fig.htm")});
  ASSERT_TRUE(doc()->DoSave(QString(), false));
  EXPECT_EQ(FileBytes(Path("fig.htm")), QByteArray("<html>"));
  ASSERT_FALSE(script.boxes.empty());
  EXPECT_EQ(script.boxes.back(), AlertText(kResultWebPageNoApplet));
  EXPECT_TRUE(doc()->IsModified());

  QDir().mkpath(Path("jdv"));
  WriteFile(Path("jdv/jdv4.jar"), "jar");
  FakeExporters::webResult = kResultWebPagePartial;
  script.TypeNames({PathS("fig.htm")});
  script.Answer(QMessageBox::Yes);  // replace the page
  script.Answer(QMessageBox::No);   // no preview
  size_t before = script.boxes.size();
  ASSERT_TRUE(doc()->DoSave(QString(), false));
  ASSERT_EQ(script.boxes.size(), before + 2);
  EXPECT_NE(script.boxes.back().find("preview"), std::string::npos);
  EXPECT_TRUE(doc()->IsModified());
}

TEST_F(DocumentsTest, TheProgramsWebPageWriterWritesTheAppletPage) {
  InstallWebPageExporter();
  SetDocumentChanged(doc()->EngineDocument(), 1);
  DialogScript script;
  script.TypeNames({PathS("web page.htm")});
  ASSERT_TRUE(doc()->DoSave(QString(), false));
  const QByteArray page = FileBytes(Path("web page.htm"));
  EXPECT_TRUE(page.startsWith("<!--This file created by Dravelin 4.03-->\r\n<HTML>\r\n")) << page.left(80).data();
  EXPECT_TRUE(page.contains("<APPLET CODE=\"DVL.class\"  ARCHIVE=\"jdv4.jar\" CODEBASE=\"jdv\""));
  ASSERT_FALSE(script.boxes.empty());
  EXPECT_EQ(script.boxes.back(), AlertText(kResultWebPageNoApplet));
  EXPECT_TRUE(doc()->IsModified());  // a web page is no save of the document
  InstallDocumentExporters({});
}

TEST_F(DocumentsTest, APreviousVersionDocumentOpensAsACopy) {
  // "DVLk", a header of no objects, then the trailing blocks' end.
  QByteArray bytes("DVLk", 4);
  QByteArray header(322, '\0');
  header[4] = 12;                 // version 12
  header[8] = char(326 & 0xFF);   // the header size
  header[9] = char(326 >> 8);
  header[14] = char(200);         // the window 200 x 150
  header[16] = char(150);
  bytes += header;
  bytes += QByteArray(2, '\0');
  WriteFile(Path("old sketch"), bytes);
  DialogScript script;
  CScribbleDoc* old = DocManager().OpenDocumentFile(Path("old sketch"));
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(old->openedAsCopy);
  EXPECT_FALSE(old->hasWritableFile);
  EXPECT_TRUE(old->IsModified());
  ASSERT_FALSE(script.boxes.empty());
  EXPECT_EQ(script.boxes.back(), AlertText(kResultPreviousVersion));
  EXPECT_EQ(old->EngineDocument()->pageCount, 1);
  DocManager().CloseDocument(old);
}

TEST_F(DocumentsTest, AHandheldFileIsKnownByItsOwnExtensionInAnyCase) {
  DialogScript script;
  script.TypeNames({PathS("Small.DV4")});
  ASSERT_TRUE(doc()->DoSave(QString(), false));
  QDir().mkpath(Path("x.dv4s"));
  ASSERT_TRUE(doc()->DoSave(Path("x.dv4s/big.dvl"), false));
  CScribbleDoc* small = DocManager().OpenDocumentFile(Path("Small.DV4"));
  ASSERT_NE(small, nullptr);
  EXPECT_TRUE(small->handheld);
  CScribbleDoc* big = DocManager().OpenDocumentFile(Path("x.dv4s/big.dvl"));
  ASSERT_NE(big, nullptr);
  EXPECT_FALSE(big->handheld);  // ".dv4" only in a folder's name
  // A handheld file opens as a copy: saving it asks for a name.
  EXPECT_TRUE(small->openedAsCopy);
  int dialogs = script.fileDialogs;
  EXPECT_FALSE(small->DoFileSave());
  EXPECT_EQ(script.fileDialogs, dialogs + 1);
}

// --- The save and open dialogs ------------------------------------------------------------------

struct NameCase {
  const char* typed;
  int32_t saveKind;
  bool handheldBefore;
  bool handheldAfter;
};

TEST_F(DocumentsTest, TheSaveKindFollowsTheFileNamesOwnExtension) {
  QDir().mkpath(Path("site.dvl"));
  // typed                saved as                handheld before, after
  const NameCase cases[] = {
      {"pic.wmf", kSavePlaceableMetafile, false, false},
      {"Pic.DV4", kSaveHandheld, true, true},
      {"x.dvl", kSaveNative, true, false},
      {"site.dvl/fig.htm", kSaveWebPage, false, false},
      {"x.EMF", kSaveEnhancedMetafile, false, false},
      {"x.dvlx", kSaveNative, false, false},  // no type's extension: the type chosen
  };
  DialogScript script;
  for (const NameCase& c : cases) {
    doc()->handheld = c.handheldBefore;
    doc()->saveKind = -1;
    script.TypeNames({PathS(QString::fromLatin1(c.typed))});
    QStringList names;
    ASSERT_TRUE(DocManager().DoPromptFileName(&names, 0, 0, false, doc())) << c.typed;
    EXPECT_EQ(doc()->saveKind, c.saveKind) << c.typed;
    EXPECT_EQ(doc()->handheld, c.handheldAfter) << c.typed;
  }
  doc()->handheld = false;
}

TEST_F(DocumentsTest, TheOpenDialogCompletesNamesAndChecksThatTheyExist) {
  doc()->DoSave(Path("tri.dvl"), false);
  DialogScript script;
  script.TypeNames({PathS("tri")});
  QStringList names;
  ASSERT_TRUE(DocManager().DoPromptFileName(&names, 0, kFileMustExist, true, nullptr));
  EXPECT_EQ(names, QStringList{Path("tri.dvl")});

  script.TypeNames({PathS("tri.xyz"), PathS("nothing")});
  size_t before = script.boxes.size();
  EXPECT_FALSE(DocManager().DoPromptFileName(&names, 0, kFileMustExist, true, nullptr));
  EXPECT_EQ(script.refusedNames, (std::vector<std::string>{PathS("tri.xyz"), PathS("nothing")}));
  ASSERT_EQ(script.boxes.size(), before + 1);  // the missing name with an extension is refused silently
  EXPECT_NE(script.boxes.back().find("nothing"), std::string::npos);
}

TEST_F(DocumentsTest, ChoosingSeveralFilesOpensEachInTheOrderGiven) {
  for (const char* name : {"a.dvl", "b.dvl", "c.dvl"}) ASSERT_TRUE(doc()->DoSave(Path(name), false));
  size_t before = Count();
  DialogScript script;
  script.TypeNames({dir_.path().toStdString(), "\"c.dvl\" \"a.dvl\" \"b.dvl\""});  // to the folder, then the names
  DocManager().OnFileOpen();
  ASSERT_EQ(Count(), before + 3);
  std::vector<CScribbleDoc*> docs = DocManager().Documents();
  EXPECT_EQ(docs[before]->Title(), QStringLiteral("c.dvl"));
  EXPECT_EQ(docs[before + 1]->Title(), QStringLiteral("a.dvl"));
  EXPECT_EQ(docs[before + 2]->Title(), QStringLiteral("b.dvl"));
}

TEST_F(DocumentsTest, ChoosingAnotherTypeGivesTheTypedNameItsExtension) {
  CDvlFileDialog dialog(false, QString(), 0, frame());
  dialog.show();
  dialog.NameField()->setText(QStringLiteral("fig.dvl"));
  dialog.OnTypeChange(dialog.nameFilters().at(2));
  EXPECT_EQ(dialog.NameField()->text(), QStringLiteral("fig.htm"));
  dialog.NameField()->setText(QStringLiteral("a.b.dvl"));
  dialog.OnTypeChange(dialog.nameFilters().at(4));
  EXPECT_EQ(dialog.NameField()->text(), QStringLiteral("a.b.wmf"));
  EXPECT_EQ(dialog.nameFilters().at(0), QStringLiteral("Dravelin文档 (*.dvl)"));
  CDvlFileDialog open(true, QString(), 0, frame());
  EXPECT_EQ(open.nameFilters().at(0), QStringLiteral("Dravelin文件 (*.dvl *.dv4)"));
}

// --- Opening failures ------------------------------------------------------------------------

struct OpenCase {
  const char* name;
  const char* bytes;  // null: no file
  int32_t code;       // the alert shown; 21 is the not-found message, 0 the reader's own code
};

TEST_F(DocumentsTest, FilesThatCannotBeOpenedShowTheirMessageAndOpenNothing) {
  // name            bytes             alert
  const OpenCase cases[] = {
      {"missing.dvl", nullptr, kResultFileNotFound},
      {"old.dvs", "not a sketch", kResultOldScript},
      {"notes.txt", "not a sketch", kResultNotADocument},
      {"broken.dvl", "DVL4\x01\x02", 0},
      {"broken", "DVL4\x01\x02", 0},  // no extension: the reader's own code too
  };
  size_t before = Count();
  DialogScript script;
  for (const OpenCase& c : cases) {
    QString path = Path(QString::fromLatin1(c.name));
    if (c.bytes) WriteFile(path, QByteArray(c.bytes));
    size_t shown = script.boxes.size();
    EXPECT_EQ(DocManager().OpenDocumentFile(path), nullptr) << c.name;
    ASSERT_EQ(script.boxes.size(), shown + 1) << c.name;
    int32_t code = c.code;
    if (code == 0) {
      SketchDocument* read = nullptr;
      bool copy = false;
      code = OpenDocumentFile(path.toUtf8().constData(), &read, &copy, nullptr, nullptr, false);
      ASSERT_TRUE(IsFatalError(code)) << c.name;
      ASSERT_NE(code, kResultNotADocument) << c.name;
    }
    std::string expected = code == kResultFileNotFound ? path.toStdString() + " was not found." : AlertText(code);
    EXPECT_EQ(script.boxes.back(), expected) << c.name;
    EXPECT_EQ(Count(), before) << c.name;
  }
  EXPECT_EQ(frame()->DocumentArea()->subWindowList().size(), static_cast<int>(before));
}

// --- The document's commands in the menus --------------------------------------------------------

TEST_F(DocumentsTest, SaveAndCloseShowWhatTheDocumentNeeds) {
  auto state = [](int32_t row, int32_t* text) {
    int32_t entry = -1, marks = 0, value = 0;
    uint32_t parameter = 0;
    EXPECT_TRUE(FindMenuEntry(row, &entry));
    MarkCommandStateStale(kDocumentStateGroup);
    FlushCommandState();
    GetMenuEntryState(entry, text, &marks, &value, &parameter);
    return value;
  };
  ScopedCurrentPage current(page());
  int32_t text = 0;
  EXPECT_EQ(state(kRowSave, &text), 0);  // nothing to save yet
  SetDocumentChanged(doc()->EngineDocument(), 1);
  EXPECT_NE(state(kRowSave, &text), 0);
  EXPECT_EQ(text, 41);  // "保存(&S)...": no file of its own
  EXPECT_NE(state(kRowClose, &text), 0);
  EXPECT_EQ(text, 150);
  ASSERT_TRUE(doc()->DoSave(Path("s.dvl"), true));
  EXPECT_EQ(state(kRowSave, &text), 0);
  EXPECT_EQ(text, 42);
  EXPECT_EQ(state(kRowClose, &text), 1);
  EXPECT_EQ(text, 151);
}

TEST_F(DocumentsTest, TheFileMenuItemsRunTheDocumentsCommands) {
  auto run = [](int32_t row) {
    int32_t entry = -1;
    ASSERT_TRUE(FindMenuEntry(row, &entry));
    FlushCommandState();
    winport::RunMenuModelCommand(entry);
  };
  DialogScript script;
  script.TypeNames({PathS("menu.dvl")});
  run(kRowSaveAs);
  EXPECT_EQ(script.fileDialogs, 1);
  EXPECT_EQ(doc()->PathName(), Path("menu.dvl"));
  size_t before = Count();
  run(kRowNew);
  EXPECT_EQ(Count(), before + 1);
  run(kRowClose);
  EXPECT_EQ(Count(), before);
  script.TypeNames({PathS("menu.dvl")});
  run(kRowOpen);
  EXPECT_EQ(script.fileDialogs, 2);
  EXPECT_EQ(Count(), before + 1);
  EXPECT_TRUE(Last()->openedAsCopy);  // it was open already
}

}  // namespace

namespace {

TEST_F(DocumentsTest, ClosingFromTheMenuSavesAModifiedDocumentOnYes) {
  ASSERT_TRUE(doc()->DoSave(Path("closing.dvl"), true));
  {
    ScopedCurrentPage current(page());
    ASSERT_NE(FreePoint(30, 30, true), nullptr);
  }
  ASSERT_TRUE(doc()->IsModified());
  DialogScript script;
  script.Answer(QMessageBox::Yes);
  int32_t entry = -1;
  ASSERT_TRUE(FindMenuEntry(kRowClose, &entry));
  FlushCommandState();
  winport::RunMenuModelCommand(entry);
  EXPECT_EQ(script.boxes.size(), 1u);
  EXPECT_TRUE(DocManager().Documents().empty());
  QTest::qWait(10);
  CScribbleDoc* again = DocManager().OpenDocumentFile(Path("closing.dvl"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->CurrentPage()->firstObject != nullptr, true);
}

}  // namespace

namespace {

TEST_F(DocumentsTest, AMenuItemThatSwapsTheMenuBarOutlivesItsOwnCommand) {
  int32_t entry = -1;
  ASSERT_TRUE(FindMenuEntry(kRowClose, &entry));
  FlushCommandState();
  QPointer<QAction> close = winport::FindMenuCommand(kFirstMenuCommandId + entry);
  ASSERT_FALSE(close.isNull());
  QPointer<QMenu> file = qobject_cast<QMenu*>(close->associatedObjects().value(0));
  ASSERT_FALSE(file.isNull());
  close->trigger();  // the last document closes: the frame's own menu takes the bar's place
  EXPECT_TRUE(frame()->ShowsFrameMenu());
  EXPECT_FALSE(close.isNull());  // the item and its menu are still there while the command returns
  EXPECT_FALSE(file.isNull());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(close.isNull());
  EXPECT_TRUE(file.isNull());
}

}  // namespace
