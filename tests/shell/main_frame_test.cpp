/*
 * Creates a QApplication and a main frame, shows it and checks that it is visible with the
 * program's title.
 */
#include "shell/main_frame.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

// No fixture is used, so the test makes the QApplication that every widget needs before it makes
// the frame.
TEST(MainFrameTest, ShowsTheProgramTitle) {
  int argc = 1;
  char name[] = "shell_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  CMainFrame frame;
  frame.show();
  EXPECT_TRUE(frame.isVisible());
  EXPECT_EQ(frame.windowTitle().toStdString(), "Dravelin");
}

}  // namespace
