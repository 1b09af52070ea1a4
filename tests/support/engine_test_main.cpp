// The main of the engine's test programs: the layers above the core fill the
// core's layer hooks, as at the program's start-up, then every test runs.
#include <gtest/gtest.h>

#include "tests/support/engine_layers.h"

int main(int argc, char** argv) {
  InstallEngineLayerHooks();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
