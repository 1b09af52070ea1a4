// What the frames need of the application object (shell/app/): its
// options and states the main frame and the child frames follow, the
// recent files in the File menu, the commands of the application's own
// (Print Setup, About) and opening a file dropped on the main frame.
// CSketchApp implements it and is the running application from its
// construction to its destruction; without one (a main frame made alone,
// as the frames' tests make it) shell::Application() is null and every
// caller gives its own answer for that case.
#pragma once

#include <string>

class CScribbleDoc;
class QAction;
class QMenu;

// The property that marks the recent-file items of a menu.
inline constexpr char kRecentFileItem[] = "recentFile";

namespace shell {

class ApplicationHost {
 public:
  /* Whether "-md" was given: the first document window opens maximised. */
  virtual bool MaximiseDocuments() const = 0;
  /* Whether a menu bar has been built from the engine's menu model. */
  virtual bool MenusBuilt() const = 0;
  /* The main frame has built (or given up) the engine's menu bar. */
  virtual void SetMenusBuilt(bool built) = 0;
  /* Whether a print preview is open (the main frame then routes no input). */
  virtual bool PreviewOpen() const = 0;
  /* Sets the preview-open flag (a print preview opens or closes); answers the old value. */
  virtual int32_t SetPreviewOpen(int32_t open) = 0;
  /* Whether the screen saver runs (the idle step then rests), as the main frame's timer finds it. */
  virtual void SetScreenSaverRunning(bool running) = 0;
  /* Adds the recent-file items to a menu before an item (they open their documents), marked as recent-file items. */
  virtual void AppendRecentFiles(QMenu* menu, QAction* before) = 0;
  /* Opens a document by path (one already open as a copy); null when it cannot be opened (the user was told). */
  virtual CScribbleDoc* OpenDocumentFile(const std::string& path) = 0;
  /* Print Setup. */
  virtual void RunPrintSetup() = 0;
  /* The About box. */
  virtual void OnAppAbout() = 0;

 protected:
  ~ApplicationHost() = default;
};

/* The running application, or null. */
ApplicationHost* Application();

/* The application object becomes the running one (null: none runs). */
void SetApplication(ApplicationHost* application);

}  // namespace shell
