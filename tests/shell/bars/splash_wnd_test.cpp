// The start-up splash and the About window over the shown main frame: size,
// place and timers, closing on the first key or press (eaten only when aimed
// at the window), and the credits scrolling through the idle queue on a fake
// clock, block after block.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include "core/base/idle_tasks.h"
#include "core/services/ui_services.h"
#include "shell/bars/splash_wnd.h"
#include "shell/frames/main_frame.h"
#include "tests/shell/shell_fixture.h"

namespace {

// Drives the one splash window through its static functions, as a start-up splash that closes
// itself and as an About window whose credits scroll. Its timer is fired by calling OnTimer, and
// the credits advance only when a test runs the idle tasks, so nobody waits for real seconds. The
// time the credits see is this counter, once FakeTicks has been put into the UI services. Whether
// start-up splashes are allowed is a setting that outlives a window, so each test leaves it off
// for the next.
uint32_t g_now = 0;
uint32_t FakeTicks() { return g_now; }

// Counts the presses and keys that reach an object.
struct Reached : QObject {
  // Returning false lets the event go on, so counting doesn't change what the object receives. Qt
  // runs the application's filters before an object's own, so an event eaten there is not counted.
  bool eventFilter(QObject*, QEvent* event) override {
    count += event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress;
    return false;
  }
  int count = 0;
};

class SplashWndTest : public ShellFixture {
 protected:
  // The window is closed and pending events are run while the frame still stands; only then does
  // the fixture take the frame down.
  void TearDown() override {
    CSplashWnd::HideSplashScreen();
    CSplashWnd::EnableSplashScreen(false);
    QApplication::processEvents();
    ShellFixture::TearDown();
  }
};

TEST_F(SplashWndTest, TheStartUpSplashIsCentredAsLargeAsItsPictureAndClosesAfter15Seconds) {
  CSplashWnd::ShowSplashScreen(frame(), false);
  EXPECT_EQ(CSplashWnd::Current(), nullptr) << "splashes are off until the command line allows them";
  CSplashWnd::EnableSplashScreen(true);
  CSplashWnd::ShowSplashScreen(frame(), false);
  CSplashWnd* splash = CSplashWnd::Current();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_EQ(splash->size(), DrawSplashPicture(true).size());
  EXPECT_EQ(splash->geometry().center(), splash->screen()->availableGeometry().center());
  EXPECT_TRUE(splash->HighColour()) << "the offscreen screen has 32 bits";
  EXPECT_EQ(splash->Timer().interval(), kSplashCloseMs);
  EXPECT_TRUE(splash->Timer().isActive());
  // Asking for About while the splash is up neither replaces it nor opens a second window.
  CSplashWnd::ShowSplashScreen(frame(), true);
  EXPECT_EQ(CSplashWnd::Current(), splash) << "one window at a time";
  // Stands in for the 15 seconds running out.
  splash->OnTimer();
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

TEST_F(SplashWndTest, AKeyElsewhereClosesItAndGoesOnAPressOnItClosesItAndIsEaten) {
  CSplashWnd::EnableSplashScreen(true);
  Reached frameSaw, splashSaw;
  frame()->installEventFilter(&frameSaw);
  CSplashWnd::ShowSplashScreen(frame(), false);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  // Sent straight to the frame, so the result doesn't depend on which window has the focus.
  QApplication::sendEvent(frame(), &key);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  EXPECT_EQ(frameSaw.count, 1) << "the key still reaches its window";

  CSplashWnd::ShowSplashScreen(frame(), false);
  CSplashWnd* splash = CSplashWnd::Current();
  ASSERT_NE(splash, nullptr);
  splash->installEventFilter(&splashSaw);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(splash, &press);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  EXPECT_EQ(splashSaw.count, 0) << "a press on the splash is not passed on";
  frame()->removeEventFilter(&frameSaw);
}

TEST_F(SplashWndTest, AboutScrollsItsCreditsAPixelEvery30MsAfterSixSecondsBlockAfterBlock) {
  // A copy of the installed services with only the clock replaced, so everything else works as
  // before. It lives on the stack, which is why the previous table is put back at the end.
  UiServices fake = *InstalledUiServices();
  fake.GetTickCount = FakeTicks;
  const UiServices* previous = InstallUiServices(&fake);
  g_now = 1000;
  CSplashWnd::ShowSplashScreen(frame(), true);  // the splash flag is off: About shows all the same
  CSplashWnd* about = CSplashWnd::Current();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->AboutMode());
  EXPECT_EQ(about->Timer().interval(), kCreditsStartMs);
  EXPECT_FALSE(IdleTaskQueued(&about->CreditsTask())) << "no credits task before the timer";
  // repaint draws at once instead of queuing a paint event, so the first block has its baseline
  // when the next line reads it.
  about->repaint();
  const int32_t placed = about->BlockBaseline();
  ASSERT_NE(placed, kCreditsNotPlaced) << "the first block is placed when first drawn";
  EXPECT_GT(placed, 0);
  EXPECT_LT(placed, kCreditsBottom);

  about->OnTimer();
  EXPECT_TRUE(about->Scrolling());
  ASSERT_TRUE(IdleTaskQueued(&about->CreditsTask()));
  EXPECT_EQ(about->CreditsTask().priority, 0);
  // The clock still stands at 1000, the moment scrolling began, so running the queue must not move
  // anything.
  RunIdleTasks();
  EXPECT_EQ(about->BlockBaseline(), placed) << "the step time has not come";
  // Ten rounds of 30 ms take the clock from 1000 to 1300, one pixel a round.
  for (int i = 0; i < 10; ++i) {
    g_now += 30;
    RunIdleTasks();
  }
  EXPECT_EQ(about->BlockBaseline(), placed - 10) << "300 ms: 10 pixels";

  // The limit of 400 rounds, 12 seconds on the fake clock, keeps the loop from running forever if
  // the block never changes. It stops in the round that brings in block 1, so the new block is
  // read at its starting place, one pixel below the bottom edge.
  for (int i = 0; i < 400 && about->BlockIndex() == 0; ++i) {
    g_now += 30;
    RunIdleTasks();
    about->repaint();
  }
  EXPECT_EQ(about->BlockIndex(), 1) << "the first block left at the top, the second came in";
  EXPECT_EQ(about->BlockBaseline(), kCreditsBottom + 1);
  CSplashWnd::HideSplashScreen();
  EXPECT_FALSE(IdleTaskQueued(&about->CreditsTask()));
  InstallUiServices(previous);
}

}  // namespace
