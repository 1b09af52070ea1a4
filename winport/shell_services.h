// What the window side's services need of the application shell: the bars
// the engine shows and hides, the status line, the state the menus keep
// for the text palette. The main frame installs its table when it is made
// and removes it when it goes; without one the bars count as hidden and
// nothing is shown.
#pragma once

#include <cstdint>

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
};

/* Installs the shell's table (null removes it). */
void InstallShellServices(const ShellServices* services);
const ShellServices* InstalledShellServices();

bool IsShellBarVisible(ShellBar bar);
bool ShowShellBar(ShellBar bar, bool show);
void SetShellStatusText(const char* text);
void SetTextSizeBoxState(int32_t enabled);

/* Set while a long operation shows its progress: the views show the wait cursor. */
void SetLongOperationBusy(bool busy);
bool LongOperationBusy();

}  // namespace winport
