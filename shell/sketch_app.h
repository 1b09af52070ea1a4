// CSketchApp: the application object: start-up (command line, preferences
// path, the engine), the idle handler that runs the engine's idle queue and
// turns the exit request into closing the main frame, and exit.
#pragma once

#include <memory>
#include <string>

#include "shell/command_line.h"

class QApplication;
class QTimer;
class CMainFrame;

class CSketchApp {
 public:
  CSketchApp(int& argc, char** argv);
  ~CSketchApp();
  CSketchApp(const CSketchApp&) = delete;
  CSketchApp& operator=(const CSketchApp&) = delete;

  /*
  ** Starts the program: reads the command line, sets the preferences path,
  ** installs the engine's tables and the platform's services, starts the
  ** engine and shows the main frame. When the engine cannot start, shows
  ** "Initialization failed." with the caption "Serious problem" and answers
  ** false.
  */
  bool InitInstance();
  /* Runs the message loop; returns the exit code. */
  int Run();
  /* One idle pass: the exit request, then the engine's idle queue. */
  void OnIdle();
  /* Asks for idle passes until the engine's queue has no active task. */
  void WakeIdle();

  CMainFrame* MainFrame() const { return frame_.get(); }
  const std::string& PreferencesPath() const { return preferencesPath_; }
  const std::string& ToolFolderPath() const { return toolFolderPath_; }
  static CSketchApp* Instance();

 private:
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<QTimer> idleTimer_;
  CAppCommandLineInfo commandLine_;
  std::string preferencesPath_;
  std::string toolFolderPath_;
  bool quitAfterStart_ = false;
};
