// The program: starts the application object and runs its message loop.
#include "shell/app/sketch_app.h"

int main(int argc, char** argv) {
  CSketchApp app(argc, argv);
  if (!app.InitInstance()) return 1;
  return app.Run();
}
