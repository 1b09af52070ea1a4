// What the window side's services need of the application shell: the bars
// the engine shows and hides, the status line, the state the menus keep
// for the text palette, and the open documents with their views. The main
// frame installs its table when it is made and removes it when it goes;
// without one the bars count as hidden, nothing is shown and no document
// is open.
#pragma once

#include <cstdint>
#include <string>

struct PageSwitch;
struct Sketch;
struct SketchDocument;

namespace winport {

enum ShellBar : int32_t {
  kBarToolbox = 0,
  kBarTextPalette = 1,
  kBarNotation = 2,
  kBarMotionController = 3,
  kBarScriptView = 4,
};

struct ShellServices {
  bool (*isBarVisible)(ShellBar bar);
  /* Shows or hides the bar (with its floating frame); answers whether it was visible. */
  bool (*showBar)(ShellBar bar, bool show);
  /* Pane 0 of the status bar. */
  void (*setStatusText)(const char* text);
  /* The text palette's size box is enabled or greyed (the menu model's entry of kind 1). */
  void (*setTextSizeBoxState)(int32_t enabled);
  /* Whether a menu bar has been built from the engine's menu model (the idle step waits for it). */
  bool (*menusReady)();
  /* A command of the main frame (the class library's File commands); false when it has none. */
  bool (*runFrameCommand)(int32_t id);
  /* The Toolbox button of a root entry (0-5) shows the image of its tool and is the current one. */
  void (*showToolboxTool)(int32_t button, int32_t image);
  /* The bar's widget, or null. */
  void* (*barWidget)(ShellBar bar);
  /* The bar's title and that of the floating frame holding it. */
  void (*setBarTitle)(ShellBar bar, const char* text);
  /* The main frame's window. */
  void* (*mainWindow)();

  // --- The open documents and their views ------------------------------------------
  /* Calls visit with every open document, its current page and data, in the template's order. */
  void (*forEachDocument)(void (*visit)(SketchDocument* document, Sketch* currentPage, void* data), void* data);
  /* False when an open document has this path name (exactly) or this title (any case). */
  bool (*isDocumentNameFree)(const char* name);
  /* The document's title in the buffer (cut on a character boundary), its first letter upper-case. */
  void (*getDocumentTitle)(SketchDocument* document, char* buffer, int32_t size);
  /* The document's file, UTF-8; empty while it has none. */
  std::string (*documentPath)(const SketchDocument* document);
  /* After reading: each view takes the stored origin, each frame the stored window size. */
  void (*fitFramesToSketch)(SketchDocument* document);
  /* A document's current page changed: its views, title and page tabs follow. */
  void (*onPageSwitched)(const PageSwitch* change);
  /* Every view of the page's document clears its off-screen image and ends its fade. */
  void (*resetViewImages)(Sketch* page);
  /* The current page's document has a writable file of its own. */
  bool (*canSaveWithoutPrompt)();
  /* The current page's visible rectangle starts at (x, y); its document's active view scrolls there. */
  void (*scrollSketchTo)(int16_t x, int16_t y);
  /* The current page's document updates its scroll extent 500 ms from now (once for many calls). */
  void (*scheduleExtentUpdate)();
  /* Opens a document of the program's own by path, in the program; false when it could not be opened. */
  bool (*openDocument)(const std::string& path);
};

/* Installs the shell's table (null removes it). */
void InstallShellServices(const ShellServices* services);
const ShellServices* InstalledShellServices();

bool IsShellBarVisible(ShellBar bar);
bool ShowShellBar(ShellBar bar, bool show);
void SetShellStatusText(const char* text);
void SetTextSizeBoxState(int32_t enabled);
bool ShellMenusReady();
bool RunFrameCommand(int32_t id);
void ShowToolboxTool(int32_t button, int32_t image);
void* ShellBarWidget(ShellBar bar);
void SetShellBarTitle(ShellBar bar, const char* text);
void* ShellMainWindow();

// The documents' services (each neutral without the table or the entry).
void ForEachShellDocument(void (*visit)(SketchDocument* document, Sketch* currentPage, void* data), void* data);
bool IsDocumentNameFree(const char* name);
void GetDocumentTitle(SketchDocument* document, char* buffer, int32_t size);
std::string ShellDocumentPath(const SketchDocument* document);
void FitFramesToSketch(SketchDocument* document);
void OnPageSwitched(const PageSwitch* change);
void ResetViewImages(Sketch* page);
bool CanSaveWithoutPrompt();
void ScrollSketchTo(int16_t x, int16_t y);
void ScheduleExtentUpdate();
bool OpenShellDocument(const std::string& path);

/* Set while a long operation shows its progress: the views show the wait cursor. */
void SetLongOperationBusy(bool busy);
bool LongOperationBusy();

}  // namespace winport
