/*
 * Sets the global running-mode bits by hand and checks which ones StopModes and StopMode leave,
 * with a recording UI counting view refreshes; the fixture zeroes the bits before and after each
 * test because they are shared by the process.
 */
#include <gtest/gtest.h>

#include "interact/motion/motion.h"
#include "tests/support/recording_ui.h"

namespace {

class RunningModesTest : public ::testing::Test {
 protected:
  void SetUp() override { g_runningModes = 0; }
  void TearDown() override { g_runningModes = 0; }
  RecordingUi ui;
};

TEST_F(RunningModesTest, KeepingMotionAndPauseEndsConstructionAndTextEditing) {
  g_runningModes = kModeConstruction | kModeMotion | kModeTextEditing;
  // The argument is the set to keep, and the result is what still runs: a pause that was not
  // running is not added.
  EXPECT_EQ(StopModes(kModeMotion | kModePaused), kModeMotion);
  EXPECT_EQ(g_runningModes, kModeMotion);
  EXPECT_EQ(ui.CallsNamed("RefreshView").size(), 1u);
}

TEST_F(RunningModesTest, StoppingMotionAlsoEndsItsPause) {
  g_runningModes = kModeMotion | kModePaused | kModeTextEditing;
  // Pause is outside the kept set as well, so text editing alone is left.
  EXPECT_EQ(StopModes(kModeTextEditing), kModeTextEditing);
}

TEST_F(RunningModesTest, NothingToStopRefreshesNothing) {
  g_runningModes = kModeMotion;
  EXPECT_EQ(StopModes(kModeMotion | kModePaused), kModeMotion);
  g_runningModes = 0;
  EXPECT_EQ(StopModes(0), 0);
  EXPECT_TRUE(ui.CallsNamed("RefreshView").empty());
}

TEST_F(RunningModesTest, StopModeEndsOnlyItsOwnMode) {
  g_runningModes = kModeConstruction | kModeTextEditing;
  StopMode(kModeTextEditing);
  EXPECT_EQ(g_runningModes, kModeConstruction);
  StopMode(3);  // not a single mode: nothing
  EXPECT_EQ(g_runningModes, kModeConstruction);
}

}  // namespace
