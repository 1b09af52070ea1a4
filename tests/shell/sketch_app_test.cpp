/*
 * Starts and ends the whole application in-process, each time on a preferences file in a temporary
 * directory named through the command line. One test makes the startup string check fail and
 * expects an error box and no engine; the other runs the event loop until a close request has gone
 * through. Both keep the application object in an inner scope, so that what its destruction leaves
 * behind can be checked afterwards.
 */
#include "shell/sketch_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "core/commands/engine_startup.h"
#include "shell/main_frame.h"

namespace {

struct Args {
  explicit Args(std::vector<std::string> list) : strings(std::move(list)) {
    // The program name goes in before any pointer is taken, since inserting moves the strings. Two
    // arguments give argc 3 and four argv entries, the last null.
    strings.insert(strings.begin(), "shell_tests");
    for (auto& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    argc = static_cast<int>(strings.size());
  }
  std::vector<std::string> strings;
  std::vector<char*> argv;
  int argc;
};

// Closes the first modal box that comes up and remembers what it said.
struct ModalBoxCatcher {
  QString title, text;
  // Call this before the code that opens the box: the timer fires inside the box's own event loop,
  // and tries again every 20 ms until a message box is active.
  void Arm() {
    QTimer::singleShot(20, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) {
        Arm();
        return;
      }
      title = box->windowTitle();
      text = box->text();
      box->done(QMessageBox::Ok);
    });
  }
};

TEST(SketchAppTest, StartUpWithStringsOfAnotherBuildShowsSeriousProblemAndEnds) {
  QTemporaryDir dir;
  Args args({"-pref", dir.filePath("p.dat").toStdString()});
  SetStartupStringCheck([] { return false; });
  {
    CSketchApp app(args.argc, args.argv.data());
    ModalBoxCatcher catcher;
    catcher.Arm();
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(catcher.title.toStdString(), "Serious problem");
    EXPECT_EQ(catcher.text.toStdString(), "Initialization failed.");
    EXPECT_FALSE(EngineStarted());
    EXPECT_EQ(app.MainFrame(), nullptr);
  }
  // The check outlives the application object, so it is taken out here or later tests would fail
  // to start.
  SetStartupStringCheck(nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir.filePath("p.dat").toStdString()));
}

TEST(SketchAppTest, CloseBoxRunsQuitAndShutDownWritesThePreferences) {
  QTemporaryDir dir;
  std::string prefs = dir.filePath("Dravelin Preferences.dat").toStdString();
  Args args({"-pref", prefs});
  {
    CSketchApp app(args.argc, args.argv.data());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.PreferencesPath(), prefs);
    CMainFrame* frame = app.MainFrame();
    bool stillShownAfterCloseBox = false;
    // Runs once the event loop has started; visibility is read right after close() returns, before
    // the idle handler can act.
    QTimer::singleShot(0, [&] {
      frame->close();  // the close box: refused, the Quit command posts the request
      stillShownAfterCloseBox = frame->isVisible();
    });
    QTimer::singleShot(10000, [] { QApplication::quit(); });  // never hang
    app.Run();  // ends when the idle handler has closed the frame
    EXPECT_TRUE(stillShownAfterCloseBox);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(std::filesystem::exists(prefs));  // written at shut-down, not before
  }
  EXPECT_FALSE(EngineStarted());
  EXPECT_TRUE(std::filesystem::exists(prefs));
}

}  // namespace
