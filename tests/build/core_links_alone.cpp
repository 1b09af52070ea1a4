// Links every object of the core library with the resources and nothing else
// of the engine (see CMakeLists.txt); running it makes and disposes of a page
// with none of the layers above the core installed.
#include "core/model/sketch.h"

int main() {
  Sketch* page = NewSketch(0, nullptr);
  if (!page) return 1;
  DisposeSketch(page);
  return 0;
}
