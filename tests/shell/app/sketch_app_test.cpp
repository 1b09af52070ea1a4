// The application object, one per test as the program makes it: start-up
// with its flags and failures, the idle handler (exit request, preview,
// the pointer event at the cursor), the input filter, the exit, and the
// engine's menus as the selection changes.
#include "shell/app/sketch_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/idle_tasks.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/engine_startup.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/command_refresh.h"
#include "core/services/ui_menus.h"
#include "platform/input_state.h"
#include "platform/modal_qt.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/child_frame.h"
#include "shell/frames/doc_template.h"
#include "shell/frames/document_services.h"
#include "shell/frames/main_frame.h"
#include "shell/frames/page_tabs.h"
#include "shell/views/dvl_view.h"
#include "tests/shell/dialog_script.h"
#include "tests/support/test_constructions.h"
#include "winport/engine_entries.h"
#include "winport/input_polling.h"
#include "winport/menu_builder_qt.h"
#include "winport/resource_strings.h"
#include "tests/shell/app/program_args.h"

namespace {

// The boxes that come up: their captions, texts and buttons; each is answered OK.
struct BoxRecorder {
  // The button field is a count, not a set of flags.
  struct Box {
    std::string caption, text;
    int buttons;
  };
  std::vector<Box> boxes;
  BoxRecorder() {
    // The driver stands in for the person at each modal dialog. It captures this, so the recorder
    // must stay where it is while the driver is installed.
    SetModalDriver([this](QDialog* d) {
      // Dialogs of other kinds are accepted too but leave no record, so an empty list means no
      // message box, not no dialog.
      if (auto* box = qobject_cast<QMessageBox*>(d)) {
        boxes.push_back({box->windowTitle().toStdString(), box->text().toStdString(),
                         static_cast<int>(box->buttons().size())});
      }
      d->accept();
    });
  }
  // Removes the driver before the recorder it points to is gone.
  ~BoxRecorder() { SetModalDriver({}); }
};

class SketchAppTest : public ::testing::Test {
 protected:
  // Test mode sends Qt's standard locations to separate test folders, so a run does not touch the
  // user's own data.
  void SetUp() override { QStandardPaths::setTestModeEnabled(true); }
  // Names a file in the test's own temporary folder; it does not exist until an application writes
  // it.
  std::string Prefs() { return dir_.filePath("Dravelin Preferences.dat").toStdString(); }
  void TearDown() override {
    // Both the entries and the input overrides outlive the application object and would carry over
    // into the next test.
    InstallEngineEntries({});
    ClearInputOverrides();
  }
  QTemporaryDir dir_;
};

TEST_F(SketchAppTest, StartUpWithStringsOfAnotherBuildShowsSeriousProblemAndEnds) {
  ProgramArgs args({"-pref", Prefs()});
  // The replaced check reports a mismatch and so forces the failure path. It is global, hence the
  // reset to null once the application is gone.
  SetStartupStringCheck([] { return false; });
  {
    CSketchApp app(args.argc, args.argv.data());
    // Declared after the application and so destroyed first: the driver is off again when the
    // application shuts down.
    BoxRecorder boxes;
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Serious problem");
    EXPECT_EQ(boxes.boxes[0].text, "Initialization failed.");
    EXPECT_EQ(boxes.boxes[0].buttons, 1);
    EXPECT_FALSE(EngineStarted());
    EXPECT_EQ(app.MainFrame(), nullptr);
  }
  SetStartupStringCheck(nullptr);
  // Looked at after the destructor has run: an application whose engine never started leaves no
  // preferences file, unlike a normal shut-down.
  EXPECT_FALSE(std::filesystem::exists(Prefs()));
}

TEST_F(SketchAppTest, TheToolFolderFlagGivesAFolderAndAnUntitledDocumentOpens) {
  ProgramArgs args({"-pref", Prefs(), "-t", "/data/tools"});
  CSketchApp app(args.argc, args.argv.data());
  BoxRecorder boxes;
  ASSERT_TRUE(app.InitInstance());
  // The flag's value had no closing slash; the application adds it, so file names can be appended
  // directly.
  EXPECT_EQ(app.ToolFolderPath(), "/data/tools/");
  EXPECT_EQ(app.ToolFolderPaths(), (std::vector<std::string>{"/data/tools/"})) << "the -t folder alone";
  EXPECT_EQ(app.PreferencesPath(), Prefs());
  ASSERT_NE(app.MainFrame()->ActiveDocument(), nullptr);
  EXPECT_TRUE(app.MainFrame()->ActiveDocument()->Title().startsWith(QStringLiteral("未命名 ")));
  EXPECT_EQ(app.MainFrame()->DocumentArea()->subWindowList().size(), 1);
  EXPECT_TRUE(boxes.boxes.empty());  // "/data/tools" was not opened as a document
  EXPECT_TRUE(app.MenusBuilt());
  EXPECT_TRUE(app.Started());
  EXPECT_TRUE(app.MainFrame()->isVisible());
}

TEST_F(SketchAppTest, APathFlagWithoutItsValueKeepsTheDefaultPath) {
  // The flag stands last, so there is no argument left to serve as its value.
  ProgramArgs args({"-pref", Prefs(), "-t"});
  CSketchApp app(args.argc, args.argv.data());
  ASSERT_TRUE(app.InitInstance());
  QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  EXPECT_EQ(app.ToolFolderPath(), (data + "/工具文件夹/").toStdString());
  // The user's data folder first, then the system's, each with the folder's name.
  QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
  ASSERT_GE(app.ToolFolderPaths().size(), 1u);
  EXPECT_EQ(app.ToolFolderPaths()[0], app.ToolFolderPath());
  EXPECT_EQ(app.ToolFolderPaths().back(), (locations.back() + "/工具文件夹/").toStdString());
  // The flag is reported by its name without the dash, and start-up still succeeded.
  EXPECT_EQ(app.CommandLine().FlagsWithoutValue(), (std::vector<std::string>{"t"}));
}

TEST_F(SketchAppTest, ARelativePreferencesFileIsMadeAbsolute) {
  QString previous = QDir::currentPath();
  // A relative name is resolved against the current folder, so own.dat has to come out as a path
  // inside the temporary folder. The setting belongs to the whole process, which is why the old
  // folder is put back at the end.
  QDir::setCurrent(dir_.path());
  {
    ProgramArgs args({"-pref", "own.dat"});
    CSketchApp app(args.argc, args.argv.data());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.PreferencesPath(), dir_.filePath("own.dat").toStdString());
  }
  QDir::setCurrent(previous);
}

TEST_F(SketchAppTest, MaMaximisesTheMainWindowAndMaInCapitalsDoesNot) {
  {
    // Each application lives in a block of its own, so the first is fully shut down before the
    // second is made.
    ProgramArgs args({"-pref", Prefs(), "-ma"});
    CSketchApp app(args.argc, args.argv.data());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(app.MainFrame()->isMaximized());
  }
  {
    ProgramArgs args({"-pref", Prefs(), "-MA"});
    CSketchApp app(args.argc, args.argv.data());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_FALSE(app.MainFrame()->isMaximized());
  }
}

TEST_F(SketchAppTest, ADocumentThatCannotBeOpenedIsReportedAndEndsStartUp) {
  // An argument that belongs to no flag is taken as a document to open; this one names a file that
  // was never created.
  ProgramArgs args({"-pref", Prefs(), dir_.filePath("missing.dvl").toStdString()});
  CSketchApp app(args.argc, args.argv.data());
  BoxRecorder boxes;
  EXPECT_FALSE(app.InitInstance());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, "Dravelin");
  EXPECT_EQ(boxes.boxes[0].text, dir_.filePath("missing.dvl").toStdString() + " was not found.");
  // A path that failed to open must not enter the recent files.
  EXPECT_TRUE(app.RecentFiles().Paths().isEmpty());
}

// An idle task that counts its runs and stays active.
int g_runs = 0;
int32_t CountingTask(IdleTask*, int32_t) {
  ++g_runs;
  return 1;
}

TEST_F(SketchAppTest, NoEngineIdleStepRunsWhileAPreviewIsOpen) {
  ProgramArgs args({"-pref", Prefs()});
  CSketchApp app(args.argc, args.argv.data());
  ASSERT_TRUE(app.InitInstance());
  // The task lives on the stack while the idle list refers to it, so it has to be removed before
  // the test returns.
  IdleTask task{};
  AddIdleTask(&task, CountingTask, 0);
  g_runs = 0;
  // The setter returns the previous state, which is kept and put back below rather than assuming
  // it was closed.
  int32_t before = app.SetPreviewOpen(1);
  // Runs counts 0 to 4, so a step that waits for a later count would be noticed too.
  for (int i = 0; i < 5; ++i) app.OnIdle(i);
  EXPECT_EQ(g_runs, 0);
  // Answers 1, the open state set above, while restoring the earlier one.
  EXPECT_EQ(app.SetPreviewOpen(before), 1);
  for (int i = 0; i < 5; ++i) app.OnIdle(i);
  // The same task now runs, which shows that the zero above came from the preview and not from a
  // task that was never registered.
  EXPECT_GT(g_runs, 0);
  EXPECT_FALSE(app.PreviewOpen());
  // A running screen saver holds the engine's idle work back in the same way.
  app.SetScreenSaverRunning(true);
  g_runs = 0;
  app.OnIdle(0);
  EXPECT_EQ(g_runs, 0);
  app.SetScreenSaverRunning(false);
  RemoveIdleTask(&task);
}

TEST_F(SketchAppTest, AnExitRequestClosesTheFrameAtTheNextIdlePass) {
  ProgramArgs args({"-pref", Prefs()});
  CSketchApp app(args.argc, args.argv.data());
  ASSERT_TRUE(app.InitInstance());
  // Quit only posts a request; the frame is still visible on the next line and closes in the idle
  // pass after it.
  QuitCommand(0);
  EXPECT_TRUE(app.MainFrame()->isVisible());
  // False tells the caller that no further idle pass is wanted.
  EXPECT_FALSE(app.OnIdle(0));
  EXPECT_FALSE(app.MainFrame()->isVisible());
  int32_t code = 0, value = 0;
  EXPECT_FALSE(TakeExitRequest(&code, &value));  // taken by the pass
}

TEST_F(SketchAppTest, CloseBoxRunsQuitAndShutDownWritesThePreferences) {
  ProgramArgs args({"-pref", Prefs()});
  {
    CSketchApp app(args.argc, args.argv.data());
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    bool stillShownAfterCloseBox = false;
    // A zero timer fires once Run has entered its event loop, so the close happens while idle
    // passes are there to act on the request.
    QTimer::singleShot(0, [&] {
      frame->close();  // the close box: refused, the Quit command posts the request
      stillShownAfterCloseBox = frame->isVisible();
    });
    QTimer::singleShot(10000, [] { QApplication::quit(); });  // never hang
    app.Run();  // ends when the idle handler has closed the frame
    EXPECT_TRUE(stillShownAfterCloseBox);
    EXPECT_FALSE(frame->isVisible());
    // Checked inside the block, while the application still exists; the same check after the block
    // expects the file, because the destructor is what writes it.
    EXPECT_FALSE(std::filesystem::exists(Prefs()));  // written at shut-down, not before
  }
  EXPECT_FALSE(EngineStarted());
  EXPECT_TRUE(std::filesystem::exists(Prefs()));
}

// Kept outside the test so that the entry's lambda can reach it without a capture.
std::vector<PointerPoint> g_moves;

TEST_F(SketchAppTest, AnIdlePassMovesThePointerOfTheViewUnderTheCursor) {
  ProgramArgs args({"-pref", Prefs()});
  CSketchApp app(args.argc, args.argv.data());
  ASSERT_TRUE(app.InitInstance());
  // The window must be on screen before its positions can be mapped to global ones.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app.MainFrame()));
  // Installs a set with a single entry filled in, so only pointer moves reach the test.
  EngineEntries e{};
  e.CanvasMouseMove = [](int32_t, PointerPoint p) { g_moves.push_back(p); };
  InstallEngineEntries(e);
  CDVLView* view = app.MainFrame()->ActiveView();
  ASSERT_NE(view, nullptr);
  // The cursor is given in global coordinates, while the engine should receive sketch coordinates;
  // the expected value below makes the same trip from the client point (33, 44).
  QPoint inside = view->viewport()->mapToGlobal(QPoint(33, 44));
  OverrideCursorPosition({inside.x(), inside.y()});
  // Drops moves recorded before this point, so the count of one belongs to the single pass that
  // follows.
  g_moves.clear();
  app.OnIdle(0);
  ASSERT_EQ(g_moves.size(), 1u);
  PointerPoint expected = view->ClientToSketch(33, 44);
  EXPECT_EQ(g_moves[0].x, expected.x);
  EXPECT_EQ(g_moves[0].y, expected.y);
  // Away from every view nothing moves.
  OverrideCursorPosition({-5000, -5000});
  g_moves.clear();
  app.OnIdle(0);
  EXPECT_TRUE(g_moves.empty());
}

TEST_F(SketchAppTest, AKeyBringsTheCommandStateUpToDateFirst) {
  ProgramArgs args({"-pref", Prefs()});
  CSketchApp app(args.argc, args.argv.data());
  ASSERT_TRUE(app.InitInstance());
  MarkCommandStateStale(6);
  // Makes sure there is something stale to begin with; otherwise the final check would hold
  // without the key doing anything.
  ASSERT_NE(StaleCommandGroups(), 0u);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  // sendEvent delivers before it returns, so the result can be read at once without running the
  // event loop.
  QApplication::sendEvent(app.MainFrame()->ActiveView()->viewport(), &key);
  EXPECT_EQ(StaleCommandGroups(), 0u);
}

TEST_F(SketchAppTest, AnArrowKeyFromTheWindowSystemReachesTheEngine) {
  ProgramArgs args({"-pref", Prefs()});
  CSketchApp app(args.argc, args.argv.data());
  ASSERT_TRUE(app.InitInstance());
  CDVLView* view = app.MainFrame()->ActiveView();
  ASSERT_NE(view, nullptr);
  app.MainFrame()->activateWindow();
  // A key sent to the window goes to its focus widget, so the window has to be active and the view
  // focused before the click.
  ASSERT_TRUE(QTest::qWaitForWindowActive(app.MainFrame()));
  view->setFocus();
  // Static so that the lambda needs no capture; cleared because a static keeps its contents if the
  // test is repeated in one process.
  static std::vector<int32_t> codes;
  codes.clear();
  EngineEntries e{};
  e.SketchKeyCommand = [](int32_t code, int32_t) -> int32_t {
    codes.push_back(code);
    // Reports the key as handled.
    return 1;
  };
  // Uses the real key mapping but reduces its result to 1 or 0, so the entry only says whether the
  // key has a command.
  e.MapKeyToCommand = [](int32_t key) -> int32_t { return winport::MapKeyToCommand(key) ? 1 : 0; };
  InstallEngineEntries(e);
  // Through the window, as the window system delivers it: the window's pass comes first.
  QTest::keyClick(app.MainFrame()->windowHandle(), Qt::Key_Right);
  // Comparing the whole vector also catches a key delivered twice, which would give {3, 3}.
  EXPECT_EQ(codes, std::vector<int32_t>{3}) << "the Right arrow's key command, once";
}

TEST_F(SketchAppTest, TheProgramsBoxesCarryItsTitle) {
  ProgramArgs args({"-pref", Prefs()});
  CSketchApp app(args.argc, args.argv.data());
  ASSERT_TRUE(app.InitInstance());
  BoxRecorder boxes;
  app.DoMessageBox("问题", 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, "Dravelin");
  EXPECT_EQ(boxes.boxes[0].text, "问题");
}

// --- Documents as a person uses them ----------------------------------------------------------

int32_t ObjectCount(const Sketch* page) {
  // Follows the construction order links from the first object; an empty page gives 0, but the
  // page itself must not be null.
  int32_t n = 0;
  for (const SketchObject* o = page->firstObject; o; o = o->orderNext) ++n;
  return n;
}

TEST_F(SketchAppTest, ADrawingSavedClosedAndReopenedFromTheRecentFilesIsTheSame) {
  ProgramArgs args({"-pref", Prefs()});
  CSketchApp app(args.argc, args.argv.data());
  ASSERT_TRUE(app.InitInstance());
  CMainFrame* frame = app.MainFrame();
  CScribbleDoc* doc = frame->ActiveDocument();
  ASSERT_NE(doc, nullptr);
  {
    ScopedCurrentPage current(doc->CurrentPage());
    ASSERT_NE(FreePoint(50, 60, true), nullptr);
    ASSERT_NE(FreePoint(120, 80, true), nullptr);
  }
  ASSERT_TRUE(doc->IsModified());
  // The first document's window was sized before the main window was shown.
  const int16_t width = doc->EngineDocument()->windowWidth, height = doc->EngineDocument()->windowHeight;
  EXPECT_GT(width, 100) << "the size the window has on screen";
  EXPECT_GT(height, 100);
  DialogScript script;
  // The scripted name has no extension; the path checked after saving shows that .dvl was added.
  script.TypeNames({dir_.filePath("drawn").toStdString()});
  frame->OnCommand(kCmdSave);  // no file of its own yet: Save asks for a name
  EXPECT_EQ(script.fileDialogs, 1);
  QString path = dir_.filePath("drawn.dvl");
  ASSERT_EQ(doc->PathName(), path);
  ASSERT_FALSE(app.RecentFiles().Paths().isEmpty());
  EXPECT_EQ(app.RecentFiles().Paths().first(), path);
  frame->OnCommand(kCmdClose);
  EXPECT_TRUE(script.boxes.empty());  // saved: closing asks nothing
  // Closing the only document leaves none, and the main window falls back to its own menu bar,
  // whose first menu is searched next.
  EXPECT_TRUE(DocManager().Documents().empty());
  EXPECT_TRUE(frame->ShowsFrameMenu());

  QAction* recent = nullptr;
  for (QAction* a : frame->menuBar()->actions().first()->menu()->actions()) {
    // Recent-file items are known by their property, and separators are passed over. Only the
    // first match is kept, which is the newest file and so the one just saved.
    if (!recent && a->property(kRecentFileItem).toBool() && !a->isSeparator()) recent = a;
  }
  ASSERT_NE(recent, nullptr);
  recent->trigger();
  ASSERT_EQ(DocManager().Documents().size(), 1u);
  CScribbleDoc* again = frame->ActiveDocument();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->PathName(), path);
  EXPECT_FALSE(again->IsModified());
  Sketch* page = again->CurrentPage();
  // Both points return in their old order: the first has x 50 from (50, 60), the last y 80 from
  // (120, 80).
  ASSERT_EQ(ObjectCount(page), 2);
  EXPECT_EQ(PositionOf(page->firstObject).x, 50);
  EXPECT_EQ(PositionOf(page->lastObject).y, 80);
  EXPECT_FALSE(frame->ShowsFrameMenu());
  // The file holds that size (the header record after the magic and the chunk's length and id).
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // 34 bytes reach exactly to the end of the height: 4 + 8 + 20 is its offset, plus its two bytes.
  const QByteArray bytes = saved.read(34);
  ASSERT_EQ(bytes.size(), 34);
  // Joins two bytes with the low one first. The casts to uint8_t keep a byte of 0x80 or more from
  // being sign-extended over the other half.
  auto le16 = [&](int at) { return static_cast<int16_t>(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
  EXPECT_EQ(le16(4 + 8 + 18), width);
  EXPECT_EQ(le16(4 + 8 + 20), height);
  // The window comes back at about that size (within what the screen and the frame allow), not 64 x 43.
  EXPECT_GT(again->EngineDocument()->windowWidth, width / 2);
  EXPECT_GT(again->EngineDocument()->windowHeight, height / 2);
}

TEST_F(SketchAppTest, TwoDocumentsOfTwoPagesSideBySide) {
  ProgramArgs args({"-pref", Prefs(), "-md"});
  CSketchApp app(args.argc, args.argv.data());
  ASSERT_TRUE(app.InitInstance());
  CMainFrame* frame = app.MainFrame();
  EXPECT_TRUE(frame->DocumentArea()->activeSubWindow()->isMaximized());  // the first document window, with -md
  frame->OnCommand(kCmdNew);
  // The checks below take index 0 as the first document and index 1 as the one made by New.
  std::vector<CScribbleDoc*> docs = DocManager().Documents();
  ASSERT_EQ(docs.size(), 2u);
  for (CScribbleDoc* d : docs) {
    Sketch* second = nullptr;
    ASSERT_EQ(AddPage(d->EngineDocument(), &second, kDocumentPages), kResultOk);
    // The page was added directly in the engine's document, so the tabs are brought up to date by
    // hand.
    shell::RebuildPageTabs(d->EngineDocument());
  }
  frame->OnCommand(kCmdWindowTile);
  // Both rectangles are relative to the same document area, so they can be compared directly.
  QRect a = docs[0]->FrameOf(nullptr)->geometry(), b = docs[1]->FrameOf(nullptr)->geometry();
  EXPECT_FALSE(a.intersects(b));
  for (CScribbleDoc* d : docs) {
    EXPECT_EQ(d->FrameOf(nullptr)->Splitter()->Tabs()->count(), 2);
    EXPECT_TRUE(d->FrameOf(nullptr)->Splitter()->TabsShown());
  }
  // Each keeps its own page: switching one leaves the other.
  ASSERT_EQ(GoToPage(docs[1]->EngineDocument(), 1), kResultOk);
  EXPECT_EQ(GetCurrentPageIndex(docs[0]->EngineDocument()), 0);
  EXPECT_EQ(docs[1]->FrameOf(nullptr)->windowTitle(), docs[1]->Title() + QStringLiteral(" - 2"));

  // The Window menu lists both windows in their order, the active one
  // checked; choosing the other makes it the active one.
  QMenu* windows = nullptr;
  for (QAction* a : frame->menuBar()->actions()) {
    // The menu is found through the same resource string that names it, so the test does not
    // depend on the wording.
    if (a->menu() && a->text() == QString::fromUtf8(winport::ResourceString(winport::kStringMenuWindow))) {
      windows = a->menu();
    }
  }
  ASSERT_NE(windows, nullptr);
  auto listed = [windows] {
    // The menu is never really opened here, so the signal that refreshes its window list is sent
    // by hand.
    emit windows->aboutToShow();
    std::vector<QAction*> items;
    for (QAction* a : windows->actions()) {
      // The window items are recognised by being checkable, so another checkable item in this menu
      // would upset the counts.
      if (a->isCheckable()) items.push_back(a);
    }
    return items;
  };
  // Activates the second window explicitly, so the expected check mark does not depend on what
  // tiling left active.
  frame->DocumentArea()->setActiveSubWindow(docs[1]->FrameOf(nullptr));
  std::vector<QAction*> items = listed();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->text(), QStringLiteral("&1 ") + docs[0]->FrameOf(nullptr)->windowTitle());
  EXPECT_FALSE(items[0]->isChecked());
  EXPECT_TRUE(items[1]->isChecked());
  items[0]->trigger();
  EXPECT_EQ(frame->DocumentArea()->activeSubWindow(), docs[0]->FrameOf(nullptr));
  // Fetched again because the list is rebuilt on each showing; the earlier action pointers must
  // not be used after that.
  items = listed();
  ASSERT_EQ(items.size(), 2u) << "the list is made anew, not added to";
  EXPECT_TRUE(items[0]->isChecked());
}

// Looks the row up in the engine's menu table and adds the entry's index to the first command id
// to find the Qt action. Null means the row has no entry or the id no action, so callers check
// before using it.
QAction* ItemOfRow(int32_t row) {
  int32_t entry = -1;
  return FindMenuEntry(row, &entry) ? winport::FindMenuCommand(kFirstMenuCommandId + entry) : nullptr;
}

/* Draws every menu of the bar into the shots folder, when one is named. */
void Shoot(QMenuBar* bar, const std::string& selection) {
  const char* folder = std::getenv("DRAVELIN_MENU_SHOTS");
  if (!folder || !*folder) return;
  QDir().mkpath(folder);
  int index = 0;
  for (QAction* top : bar->actions()) {
    QMenu* menu = top->menu();
    if (!menu) continue;
    // The menus are drawn without having been shown, so style and size have to be settled before
    // the grab.
    menu->ensurePolished();
    menu->adjustSize();
    // The running number keeps the files of one selection in menu bar order and apart from each
    // other.
    QString name = QString("%1/%2-%3.png").arg(folder, QString::fromStdString(selection)).arg(index++, 2, 10, QChar('0'));
    menu->grab().save(name);
  }
}

// The program's menus as a person sees them: objects on the first page, and
// the items of the engine's menus enabled for nothing, one point, two points
// and a segment selected. With DRAVELIN_MENU_SHOTS naming a folder, each
// menu is drawn into a PNG there for every selection (the offscreen
// platform draws them as on screen).
// A point dragged through a small scene of overlapping objects (a circle
// through it, segments crossing it and one another, a midpoint on each):
// after every move the window shows exactly what a whole redraw of the page
// shows, though each move draws and copies only what it changed.
TEST_F(SketchAppTest, EachMoveOfADragShowsWhatAWholeRedrawShows) {
  ProgramArgs args({"-pref", Prefs()});
  CSketchApp app(args.argc, args.argv.data());
  ASSERT_TRUE(app.InitInstance());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app.MainFrame()));
  CDVLView* view = app.MainFrame()->ActiveView();
  ASSERT_NE(view, nullptr);
  Sketch* page = view->GetViewPage();
  const QPoint start(120, 110);
  // The objects are placed in sketch coordinates but the mouse works in client ones; converting
  // first puts the point exactly under the press.
  const PointerPoint at = view->ClientToSketch(start.x(), start.y());
  {
    ScopedCurrentPage current(page);
    SketchObject* p = FreePoint(at.x, at.y);
    SketchObject* a = FreePoint(at.x + 60, at.y + 10);
    SketchObject* b = FreePoint(at.x + 20, at.y + 70);
    Construct(kCodeCircleByPoint, {a, p});
    // This segment and its midpoint do not depend on p. They stay still while the circle and the
    // other segments sweep over them, so what a move uncovers has to be drawn again.
    SketchObject* ab = Construct(kCodeSegment, {a, b});
    SketchObject* pb = Construct(kCodeSegment, {p, b});
    Construct(kCodeMidpoint, {ab});
    Construct(kCodeMidpoint, {pb});
    Construct(kCodeSegment, {p, a});
  }
  // Starts from a complete drawing of the new objects, so the first comparison does not depend on
  // how they were added.
  view->Invalidate(nullptr, true);
  QTest::qWait(30);
  DrawPort* port = view->Port();
  auto shown = [&] {
    DcPixels px = port->windowDc->LockPixels();
    std::vector<uint32_t> copy;
    // Copies row by row because a row in memory may be longer than the visible width; any padding
    // would otherwise enter the comparison. The copy also stays unchanged when the port is drawn
    // on again.
    for (int y = 0; y < px.height; ++y) copy.insert(copy.end(), px.bits + y * px.stride, px.bits + y * px.stride + px.width);
    return copy;
  };
  QWidget* vp = view->viewport();
  // Sets the polled cursor position in global coordinates. It has to go along with each mouse
  // event, as the idle passes take the pointer from there.
  auto pointer = [&](QPoint c) {
    QPoint g = vp->mapToGlobal(c);
    OverrideCursorPosition({g.x(), g.y()});
  };
  pointer(start);
  QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, start);
  // Keeps the button down for code that polls its state instead of following the events.
  OverridePrimaryButton(true);
  const std::vector<uint32_t> before = shown();
  bool changed = false;
  for (int i = 1; i <= 24; ++i) {
    // The path zigzags instead of running straight: move 5 is at (35, -3) from the start and move
    // 6 at (-3, 5). Long jumps back make old and new areas lie apart, short steps make them
    // overlap.
    QPoint c = start + QPoint((i % 6) * 7 - (i / 6) * 3, (i / 4) * 5 - (i % 3) * 4);
    pointer(c);
    QTest::mouseMove(vp, c);
    QTest::qWait(40);  // the move's frame (16 ms apart) and its idle passes
    // Taken before the whole view is invalidated, so it holds what the moves alone have drawn.
    std::vector<uint32_t> moved = shown();
    // If the drag never took hold, every comparison would match trivially; this records that the
    // picture really changed at least once.
    changed = changed || moved != before;
    view->Invalidate(nullptr, true);
    ASSERT_EQ(moved, shown()) << "move " << i;
  }
  pointer(start + QPoint(40, 40));
  QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 40));
  ClearInputOverrides();
  EXPECT_TRUE(changed);  // the point was dragged
}

TEST_F(SketchAppTest, TheConstructionMenusEnableWhatTheSelectionAllows) {
  ProgramArgs args({"-pref", Prefs()});
  CSketchApp app(args.argc, args.argv.data());
  ASSERT_TRUE(app.InitInstance());
  CMainFrame* frame = app.MainFrame();
  CScribbleDoc* doc = frame->ActiveDocument();
  ASSERT_NE(doc, nullptr);
  Sketch* page = doc->CurrentPage();
  SketchObject *a, *b, *segment;
  {
    // FreePoint and Construct take no page argument, so the page has to be made current around
    // them, and likewise around the selecting below.
    ScopedCurrentPage current(page);
    a = FreePoint(100, 100);
    b = FreePoint(300, 120);
    // Built on two further points, not on a and b, so the single point in the second case has no
    // children and Select Children stays disabled.
    segment = Construct(kCodeSegment, {FreePoint(120, 300), FreePoint(320, 260)});
  }
  // The lists hold only the rows that tell about a selection; a row in neither list goes
  // unchecked. Midpoint, for example, is expected off for two points and on for a segment.
  struct Case {
    const char* name;
    std::vector<SketchObject*> selection;
    std::vector<int32_t> enabled, disabled;
  };
  const Case cases[] = {
      {"nothing", {},
       {kRowToolbox, kRowMotionController, kRowSelectAll, kRowQuit, kRowOpen, kRowNew, kRowSaveAs},
       {kRowSegment, kRowMidpoint, kRowHide, kRowDistance, kRowTranslate, kRowMark, kRowClear}},
      {"one-point", {a},
       {kRowTranslate, kRowRotate, kRowDilate, kRowReflect, kRowMark, kRowHide, kRowClear, kRowTrace,
        kRowShowLabels, kRowMarkCentre, kRowAbscissa, kRowCoordinates},
       {kRowSegment, kRowMidpoint, kRowDistance, kRowPointOnObject, kRowSelectParents, kRowSelectChildren}},
      {"two-points", {a, b},
       {kRowSegment, kRowRay, kRowLine, kRowCircleByCentrePoint, kRowDistance, kRowMark, kRowMarkVector,
        kRowHide},
       {kRowMidpoint, kRowLength, kRowPointOnObject, kRowAngle, kRowInterior}},
      {"segment", {segment},
       {kRowMidpoint, kRowPointOnObject, kRowLength, kRowHide, kRowMark, kRowMarkMirror, kRowSlope,
        kRowSelectParents, kRowReflect, kRowDashed, kRowThin, kRowThick},
       {kRowSegment, kRowDistance, kRowIntersection, kRowMarkCentre}},
  };
  // The order matters at the end: the segment case comes last, and the Hide text checked after the
  // loop names that selection.
  for (const Case& c : cases) {
    {
      ScopedCurrentPage current(page);
      // Each case starts from nothing selected; otherwise the two-points case would depend on what
      // the case before it left.
      DeselectAll();
      for (SketchObject* o : c.selection) SelectObject(o);
    }
    // Brings the menu items in line with the new selection; the checks below read the actions
    // directly, without opening a menu.
    FlushCommandState();
    for (int32_t row : c.enabled) {
      QAction* item = ItemOfRow(row);
      // Stops the test on a missing item, since the next line uses the pointer, while a wrong
      // enabled state is only noted so that the remaining rows are still checked.
      ASSERT_NE(item, nullptr) << "row " << row;
      EXPECT_TRUE(item->isEnabled()) << c.name << ": row " << row << " " << item->text().toStdString();
    }
    for (int32_t row : c.disabled) {
      QAction* item = ItemOfRow(row);
      ASSERT_NE(item, nullptr) << "row " << row;
      EXPECT_FALSE(item->isEnabled()) << c.name << ": row " << row << " " << item->text().toStdString();
    }
    Shoot(frame->menuBar(), c.name);
  }
  // The texts name what is selected.
  EXPECT_EQ(ItemOfRow(kRowHide)->text().toStdString().substr(0, 10), "隐藏 线");
  // A segment made from the menu: one step, which Undo names.
  {
    ScopedCurrentPage current(page);
    DeselectAll();
    SelectObject(a);
    SelectObject(b);
  }
  FlushCommandState();
  // Runs the item's command on the two points just selected. The flush after it is needed again,
  // because the Undo item's state and text change with the new step.
  ItemOfRow(kRowSegment)->trigger();
  FlushCommandState();
  EXPECT_TRUE(ItemOfRow(kRowUndo)->isEnabled());
  EXPECT_EQ(ItemOfRow(kRowUndo)->text().toStdString(), "撤销 构造 线段(&U)\tCtrl+Z");
  Shoot(frame->menuBar(), "after-segment");
}

}  // namespace
