// CSketchApp: the application object. It starts the program (command line,
// preferences and Tool Folder paths, the one running copy, the engine, the
// profile with its recent-file list, the main frame, the first document),
// runs the idle handler (the exit request, a pointer event at the cursor,
// the engine's idle step) through the one idle pump, filters input before
// Qt handles it (the command state brought up to date before keys, the main
// frame's routing), opens documents and runs Print Setup. While it exists
// it is the frames' running application (shell/frames/application_host.h).
#pragma once

#include <QObject>
#include <QPageLayout>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "shell/app/command_line.h"
#include "shell/app/recent_files.h"
#include "shell/frames/application_host.h"

class QAction;
class QApplication;
class QMenu;
class QPrinter;
class CDVLView;
class CMainFrame;
class CScribbleDoc;
class RunningCopyServer;

/* Fills the application's entries of the document host (shell/documents/document_host.h). */
void InstallAppDocumentHost();

class CSketchApp : public QObject, public shell::ApplicationHost {
  Q_OBJECT

 public:
  CSketchApp(int& argc, char** argv);
  ~CSketchApp() override;
  CSketchApp(const CSketchApp&) = delete;
  CSketchApp& operator=(const CSketchApp&) = delete;

  /*
  ** Starts the program in the order of its steps; false ends it before the
  ** message loop. When the engine cannot start, shows "Initialization
  ** failed." with the caption "Serious problem" (OK only).
  */
  bool InitInstance();
  /* Runs the message loop, then the exit; returns the exit code. */
  int Run();
  /* Saves the profile (the recent-file list); the exit code. */
  int ExitInstance();

  /* One idle pass; true while idle work waits. */
  bool OnIdle(int32_t idleCount);
  /* Filters input before Qt: true when the event was eaten. */
  bool PreTranslateMessage(QObject* receiver, QEvent* event);

  /* A message box of the program: the title as caption, the warning icon; the answer. */
  int DoMessageBox(const QString& prompt, int buttons);
  /*
  ** Opens a document by path (one already open, or of another version, as
  ** a copy); null when it cannot be opened (the user was told).
  */
  CScribbleDoc* OpenDocumentFile(const std::string& path) override;
  /* Puts a file first in the recent-file list and the File menu. */
  void AddToRecentFiles(const QString& path);
  /* Print Setup with the floating-point environment kept and the exception masks set afterwards. */
  void RunPrintSetup() override;
  /* Another copy of the program for this user: false when this copy is to end. */
  bool SecondCopyCheck();
  /* The pointer event of an idle pass: a move (or construction feedback) at the cursor for the view under it. */
  void DeliverPointerEventAtCursor();
  /* Hands a move (or, with refresh, construction feedback) at the cursor to the view. */
  void DeliverPointerEvent(CDVLView* view, bool refresh);

  // Commands of the application.
  void OnFileNew();
  void OnFileOpen();
  void OnAppAbout() override;

  // --- State ------------------------------------------------------------------------
  CMainFrame* MainFrame() const { return frame_.get(); }
  const std::string& PreferencesPath() const { return preferencesPath_; }
  const std::string& ToolFolderPath() const { return toolFolderPath_; }
  /* The folders the Tool Folder may be, in the order the engine tries them; the first is ToolFolderPath(). */
  const std::vector<std::string>& ToolFolderPaths() const { return toolFolderPaths_; }
  const CAppCommandLineInfo& CommandLine() const { return commandLine_; }
  bool MenusBuilt() const override { return menusBuilt_; }
  void SetMenusBuilt(bool built) override { menusBuilt_ = built; }
  bool ScreenSaverRunning() const { return screenSaverRunning_; }
  void SetScreenSaverRunning(bool running) override { screenSaverRunning_ = running; }
  bool PreviewOpen() const override { return previewOpen_ != 0; }
  /* Sets the preview-open flag and answers the value it had (the preview puts it back). */
  int32_t SetPreviewOpen(int32_t open) override;
  bool LargeFonts() const { return largeFonts_; }
  int32_t BarFont() const { return barFont_; }
  bool MaximiseDocuments() const override { return maximiseDocuments_; }
  bool Started() const { return started_; }
  RecentFileList& RecentFiles() { return recentFiles_; }
  /* Adds the recent-file items to a menu before an item (they open their documents), marked as recent-file items. */
  void AppendRecentFiles(QMenu* menu, QAction* before) override;
  /* Asks for the next idle pass at once. */
  void WakeIdle();

  static CSketchApp* Instance();

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  void ReadPaths();
  void StartRunningCopyServer();
  QString RunningCopyName() const;
  bool ProcessShellCommand();

  std::unique_ptr<QApplication> app_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<RunningCopyServer> runningCopy_;
  std::unique_ptr<QPrinter> printer_;
  CAppCommandLineInfo commandLine_;
  RecentFileList recentFiles_;
  std::string preferencesPath_;
  std::string toolFolderPath_;
  std::vector<std::string> toolFolderPaths_;
  bool menusBuilt_ = false;
  bool screenSaverRunning_ = false;
  int32_t previewOpen_ = 0;
  bool largeFonts_ = false;
  int32_t barFont_ = 12;  // the variable-width system font
  bool maximiseDocuments_ = false;
  bool started_ = false;
  bool quitAfterStart_ = false;
  int32_t lastMotionFrame_ = 0;
  const QEvent* lastFiltered_ = nullptr;  // an event is filtered once, not at each widget it climbs
  ulong lastFilteredTime_ = 0;
};
