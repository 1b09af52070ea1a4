// What the window side's services need of the application shell: the bars
// the engine shows and hides, the status line, the state the menus keep
// for the text palette. The main frame installs its table when it is made
// and removes it when it goes; without one the bars count as hidden and
// nothing is shown.
#pragma once

#include <cstdint>
#include <functional>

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

// An open document as the shell knows it.
struct ShellDocumentInfo {
  SketchDocument* document;  // its engine record; null while the shell's document has none
  Sketch* page;              // its current page
  const char* title;         // UTF-8, valid for the visit
  const char* path;          // its file, UTF-8; empty while it was never saved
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
  /* Calls visit with every open document, in the order of the document template. */
  void (*forEachDocument)(void (*visit)(const ShellDocumentInfo& info, void* data), void* data);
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
};

/* Installs the shell's table (null removes it). */
void InstallShellServices(const ShellServices* services);
const ShellServices* InstalledShellServices();

bool IsShellBarVisible(ShellBar bar);
bool ShowShellBar(ShellBar bar, bool show);
void SetShellStatusText(const char* text);
void SetTextSizeBoxState(int32_t enabled);
bool ShellMenusReady();
void ForEachShellDocument(const std::function<void(const ShellDocumentInfo&)>& visit);
bool RunFrameCommand(int32_t id);
void ShowToolboxTool(int32_t button, int32_t image);
void* ShellBarWidget(ShellBar bar);
void SetShellBarTitle(ShellBar bar, const char* text);
void* ShellMainWindow();

/* Set while a long operation shows its progress: the views show the wait cursor. */
void SetLongOperationBusy(bool busy);
bool LongOperationBusy();

}  // namespace winport
