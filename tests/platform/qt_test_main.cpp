// Test programs of the Qt side: a QApplication on the offscreen platform
// (fonts, painters and dialogs need one) in the test mode of the standard
// paths, and the core's layer hooks filled as at the program's start-up,
// then every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "tests/support/engine_layers.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);  // settings and dialogs' state stay out of the user's folders
  QApplication app(argc, argv);
  InstallEngineLayerHooks();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
