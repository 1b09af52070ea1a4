// Test programs of the Qt side: a QApplication on the offscreen platform
// (fonts, painters and dialogs need one) and the core's layer hooks filled
// as at the program's start-up, then every test.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/engine_layers.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallEngineLayerHooks();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
