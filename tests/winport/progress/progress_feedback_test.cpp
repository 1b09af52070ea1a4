// Progress feedback on a scripted clock: quiet, busy (hourglass and status
// text), windowed (bar from the step after the window opened), Cancel, a
// window that cannot be made, and the main frame disabled while it is up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QProgressBar>
#include <QWidget>
#include <vector>

#include "core/commands/status_line.h"
#include "core/services/progress_record.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "winport/progress/progress_feedback.h"
#include "winport/progress/progress_window_qt.h"
#include "winport/progress_dialog_qt.h"
#include "winport/shell_services.h"

namespace {

// The scripted time in milliseconds. It is a global because the clock installed by the fixture is
// a lambda without captures.
uint32_t g_now = 0;

// What the fake window operations were asked to do. The exception is fail, which a test sets
// beforehand to make opening return null.
struct WindowLog {
  int opened = 0;
  int closed = 0;
  bool fail = false;
  std::vector<int32_t> steps;
  bool cancel = false;
  int32_t range = 0;
};
WindowLog g_log;
// A marker that only has to be non-null. The fake operations never dereference it.
ProgressWindow* const kFakeWindow = reinterpret_cast<ProgressWindow*>(0x1000);

const winport::ProgressWindowOps kFakeOps = {
    [](const char*, int32_t range, bool cancel) -> ProgressWindow* {
      // Counted before the failure is decided, so opened gives the attempts, not the windows that
      // came up.
      ++g_log.opened;
      g_log.range = range;
      g_log.cancel = cancel;
      return g_log.fail ? nullptr : kFakeWindow;
    },
    [](ProgressWindow*, int32_t position) { g_log.steps.push_back(position); },
    [](ProgressWindow*) { ++g_log.closed; },
};

QWidget* g_frame = nullptr;
const winport::ShellServices kShell = {.mainWindow = []() -> void* { return g_frame; }};

class Progress : public ::testing::Test {
 protected:
  // Every test starts from the same time, an empty log and fake operations, with the fixture's own
  // widget as the main frame.
  Progress() {
    g_now = 100000;
    g_log = {};
    winport::SetProgressClock([] { return g_now; });
    winport::SetProgressWindowOps(&kFakeOps);
    g_frame = &frame_;
    winport::InstallShellServices(&kShell);
  }
  // Takes the hooks out while frame_ still exists: members are destroyed after this body, so no
  // global is left pointing at a dead widget.
  ~Progress() override {
    winport::SetProgressClock(nullptr);
    winport::SetProgressWindowOps(nullptr);
    winport::InstallShellServices(nullptr);
    g_frame = nullptr;
  }

  /* Begins an operation and steps it at each of the times (ms after its start). */
  ProgressRecord* Run(int32_t message, int32_t range, int32_t cancel, std::initializer_list<uint32_t> times) {
    // The times count from the start, not from the step before, and the positions run 1, 2, 3. The
    // clock stays at the last time and the operation stays open, so the caller must end it with
    // EndProgress.
    ProgressRecord* record = nullptr;
    winport::BeginProgress(message, range, cancel, &record);
    const uint32_t start = g_now;
    int32_t position = 0;
    for (uint32_t t : times) {
      g_now = start + t;
      winport::UpdateProgress(++position, record);
    }
    return record;
  }

  static bool Hourglass() {
    // Qt returns null when no override cursor is set, which counts as no hourglass.
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
  }

  QWidget frame_;
};

TEST_F(Progress, QuietThenBusyThenWindowed) {
  struct Case {
    uint32_t lasts;
    bool busy, windowed;
  } cases[] = {{400, false, false}, {700, true, false}, {3000, true, true}};
  for (const Case& c : cases) {
    // The opened and closed counts are checked per case, so they restart at zero.
    g_log = {};
    // The named list keeps its values alive until Run has used them. For 3000 the steps fall at
    // 100, 1500 and 3000 ms: the second opens the window and the third sets the hourglass again.
    std::initializer_list<uint32_t> steps = {100, c.lasts / 2, c.lasts};
    ProgressRecord* record = Run(kProgressOpening, 1000, 0, steps);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(winport::WaitCursorShown(), c.busy) << c.lasts;  // set again after the window
    EXPECT_EQ(Hourglass(), c.busy) << c.lasts;
    EXPECT_EQ(CurrentStatusProvider() != nullptr, c.busy) << c.lasts;
    EXPECT_EQ(g_log.opened, c.windowed ? 1 : 0) << c.lasts;
    winport::EndProgress(record);
    EXPECT_FALSE(winport::WaitCursorShown());
    EXPECT_FALSE(Hourglass());
    EXPECT_EQ(CurrentStatusProvider(), nullptr);
    EXPECT_EQ(g_log.closed, c.windowed ? 1 : 0);
  }
}

TEST_F(Progress, TheBarMovesFromTheStepAfterTheWindowOpened) {
  ProgressRecord* record = Run(kProgressOpening, 500, 0, {200, 600, 900, 1100, 1500, 2000});
  // Steps 4 (1100 ms) opened the window; 5 and 6 moved its bar.
  EXPECT_EQ(g_log.opened, 1);
  // The step that opens the window does not move the bar, so position 4 is absent.
  EXPECT_EQ(g_log.steps, (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(g_log.range, 500);
  EXPECT_FALSE(g_log.cancel);
  EXPECT_TRUE(Hourglass());  // set again at each step after the window
  winport::EndProgress(record);
}

TEST_F(Progress, CancelAnswersZeroUntilTheNextOperation) {
  // The single step at 1200 ms is late enough to open the window, which receives the cancel flag.
  ProgressRecord* record = Run(kProgressDifferentiating, 0, 1, {1200});
  EXPECT_TRUE(g_log.cancel);
  winport::CancelProgress();
  g_now += 10;
  EXPECT_FALSE(winport::UpdateProgress(1, record));
  g_now += 5000;
  // The request is not used up by the first refusal: later steps are refused too, until another
  // operation begins.
  EXPECT_FALSE(winport::UpdateProgress(2, record));
  winport::EndProgress(record);
  ProgressRecord* next = Run(kProgressSaving, 0, 0, {10});
  EXPECT_TRUE(winport::UpdateProgress(3, next));
  winport::EndProgress(next);
  EXPECT_TRUE(winport::UpdateProgress(1, nullptr));  // no record: go on
}

TEST_F(Progress, AWindowThatCannotBeMadeIsNotTriedAgain) {
  // Set after the fixture has cleared the log. All four steps come late enough to open a window,
  // so a count of 1 shows that the failure is remembered.
  g_log.fail = true;
  ProgressRecord* record = Run(kProgressOpening, 100, 0, {1000, 1500, 2000, 3000});
  EXPECT_EQ(g_log.opened, 1);
  EXPECT_TRUE(winport::WaitCursorShown());  // busy feedback goes on without the window
  EXPECT_TRUE(frame_.isEnabled());
  winport::EndProgress(record);
}

/* A registered progress dialog as the shell's: owned by the dialog owner, its bar the control 1205. */
QDialog* MakeBarDialog(const char*, int32_t range, bool, int32_t*, QWidget* parent) {
  auto* dialog = new QDialog(parent);
  auto* bar = new QProgressBar(dialog);
  bar->setRange(0, range);
  // The id is how the bar is found when a step moves it, here and in the test's own check.
  SetControlId(bar, winport::kProgressBarId);
  return dialog;
}

TEST_F(Progress, TheMainFrameIsDisabledWhileTheRegisteredDialogIsUp) {
  // Clearing the fake operations brings the registered factory into use. The factory and the
  // dialog owner are saved first, since both outlive the test.
  winport::SetProgressWindowOps(nullptr);  // the registered dialog, on the offscreen platform
  winport::ProgressDialogFactory previous = winport::RegisterProgressDialogFactory(MakeBarDialog);
  QWidget* owner = DialogOwner();
  SetDialogOwner(&frame_);
  ProgressRecord* record = Run(kProgressOpening, 100, 1, {1000});
  // The window is dereferenced on the next line, so a null one must end the test.
  ASSERT_NE(record->window, nullptr);
  QDialog* dialog = record->window->dialog;
  EXPECT_FALSE(frame_.isEnabled());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->isEnabled());  // not disabled with the frame it is shown over
  g_now += 100;
  EXPECT_TRUE(winport::UpdateProgress(50, record));
  EXPECT_EQ(FindControl<QProgressBar>(dialog, winport::kProgressBarId)->value(), 50);
  winport::EndProgress(record);
  EXPECT_TRUE(frame_.isEnabled());
  // The owner must not go on pointing at frame_, which dies with this fixture.
  SetDialogOwner(owner);
  winport::RegisterProgressDialogFactory(previous);
}

TEST_F(Progress, WithoutARegisteredDialogOnlyTheBusyFeedbackShows) {
  winport::SetProgressWindowOps(nullptr);
  winport::ProgressDialogFactory previous = winport::RegisterProgressDialogFactory(nullptr);
  // Both steps come late enough for a window, but with no factory the record keeps a null one and
  // the frame stays enabled.
  ProgressRecord* record = Run(kProgressOpening, 100, 1, {1000, 1500});
  EXPECT_EQ(record->window, nullptr);
  EXPECT_TRUE(winport::WaitCursorShown());
  EXPECT_TRUE(frame_.isEnabled());
  winport::EndProgress(record);
  winport::RegisterProgressDialogFactory(previous);
}

TEST_F(Progress, ACloseRequestWaitsForTheOperation) {
  ProgressRecord* record = Run(kProgressSaving, 0, 0, {100});
  frame_.show();
  EXPECT_TRUE(winport::ProgressRunning());
  winport::DeferCloseRequest();
  // Gives a queued close its chance to run, so a frame still visible afterwards shows that the
  // request was held back.
  QCoreApplication::processEvents();
  EXPECT_TRUE(frame_.isVisible());
  winport::EndProgress(record);
  EXPECT_FALSE(winport::ProgressRunning());
  QCoreApplication::processEvents();
  EXPECT_FALSE(frame_.isVisible());  // closed once the operation was over
}

}  // namespace
