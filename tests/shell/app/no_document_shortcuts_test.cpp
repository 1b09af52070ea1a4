// The menu model's Ctrl shortcuts in the running program, offscreen, once
// the last document has closed and the main frame shows its own menu: the
// rows that need no page (New, Open, Quit) run from their keys as they do
// with a document open; the rows that need a page stay without effect.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/engine_startup.h"
#include "core/model/sketch.h"
#include "platform/input_state.h"
#include "shell/app/sketch_app.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/doc_template.h"
#include "shell/frames/main_frame.h"
#include "tests/shell/dialog_script.h"
#include "winport/engine_entries.h"
#include "tests/shell/app/program_args.h"

namespace {

class NoDocumentShortcutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QStandardPaths::setTestModeEnabled(true);
    args_ = std::make_unique<ProgramArgs>(std::vector<std::string>{"-pref", dir_.filePath("prefs.dat").toStdString()});
    app_ = std::make_unique<CSketchApp>(args_->argc, args_->argv.data());
    ASSERT_TRUE(app_->InitInstance());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame()));
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    // The untitled document of the start goes: the frame shows its own menu.
    ASSERT_EQ(DocManager().Documents().size(), 1u);
    DocManager().CloseAllDocuments();
    ASSERT_TRUE(DocManager().Documents().empty());
    ASSERT_TRUE(Frame()->ShowsFrameMenu());
    ASSERT_EQ(FrontPage(), nullptr);
  }
  void TearDown() override {
    ClearExitRequest();
    app_.reset();
    InstallEngineEntries({});
    ClearInputOverrides();
  }

  CMainFrame* Frame() { return app_->MainFrame(); }
  /* Ctrl and the letter, through the window as the window system delivers them, and the idle passes after. */
  void PressCtrl(Qt::Key key) {
    QTest::keyClick(Frame()->windowHandle(), key, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i) {
      app_->OnIdle(i);
      QApplication::processEvents();
    }
  }

  QTemporaryDir dir_;
  std::unique_ptr<ProgramArgs> args_;
  std::unique_ptr<CSketchApp> app_;
};

TEST_F(NoDocumentShortcutsTest, NewOpenAndQuitRunFromTheirKeys) {
  {
    SCOPED_TRACE("Ctrl+N: a new sketch");
    PressCtrl(Qt::Key_N);
    ASSERT_EQ(DocManager().Documents().size(), 1u);
    EXPECT_FALSE(Frame()->ShowsFrameMenu());
    EXPECT_NE(Frame()->ActiveView(), nullptr);
    DocManager().CloseAllDocuments();
    ASSERT_TRUE(Frame()->ShowsFrameMenu());
  }
  {
    SCOPED_TRACE("Ctrl+O: the open dialog (cancelled)");
    DialogScript script;
    PressCtrl(Qt::Key_O);
    EXPECT_EQ(script.fileDialogs, 1);
    EXPECT_TRUE(DocManager().Documents().empty());
    EXPECT_FALSE(FindMenuEntry(kRowOpen, nullptr));
  }
  {
    SCOPED_TRACE("Ctrl+Q: the engine's Quit, whose exit request the idle pass turns into closing the frame");
    EXPECT_TRUE(Frame()->isVisible());
    PressCtrl(Qt::Key_Q);
    EXPECT_FALSE(Frame()->isVisible());
  }
}

TEST_F(NoDocumentShortcutsTest, RowsThatNeedAPageStayWithoutEffect) {
  struct Case {
    Qt::Key key;
    int32_t row;
  };
  const Case cases[] = {
      {Qt::Key_S, kRowSave},
      {Qt::Key_A, kRowSelectAll},
      {Qt::Key_Z, kRowUndo},
      {Qt::Key_W, kRowClose},
  };
  DialogScript script;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    PressCtrl(c.key);
    EXPECT_TRUE(DocManager().Documents().empty());
    EXPECT_EQ(script.fileDialogs, 0);
    EXPECT_TRUE(script.boxes.empty());
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_TRUE(Frame()->ShowsFrameMenu());
    EXPECT_FALSE(FindMenuEntry(c.row, nullptr));  // the entry the key's run bound is gone again
  }
  // The keys leave the frame working: New still runs afterwards.
  PressCtrl(Qt::Key_N);
  EXPECT_EQ(DocManager().Documents().size(), 1u);
}

}  // namespace
