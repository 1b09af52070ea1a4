// CSketchApp: the application object: start-up, the main frame, exit.
#pragma once

#include <memory>

class QApplication;
class CMainFrame;

class CSketchApp {
 public:
  CSketchApp(int& argc, char** argv);
  ~CSketchApp();

  /* Starts the engine's services and shows the main frame; false when start-up fails. */
  bool InitInstance();
  /* Runs the message loop; returns the exit code. */
  int Run();
  CMainFrame* MainFrame() const { return frame_.get(); }

 private:
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<CMainFrame> frame_;
  bool quitAfterStart_ = false;
};
