// The engine's line to the platform: the user-interface and platform services
// that the engine calls (dialogs, message boxes, progress, views, status line,
// menus, fonts, pictures, the tick count). The platform installs one table at
// start-up; tests install a recording one. Every entry may be null: the
// wrappers below skip a null entry and give the neutral answer (0, false,
// null), as they do while no table is installed.
#pragma once

#include <cstdint>

struct UiServices {
  // Time.
  uint32_t (*GetTickCount)();  // milliseconds, monotonic, wraps at 2^32

  // Messages.
  int (*ShowMessageDialog)(const char* caption, const char* text, int32_t code, int32_t buttonStyle,
                           int32_t callerFlag, int32_t noticeFlag);

  // Menus, bars and the screen.
  bool (*InitMenuBuilder)();                 // creates the list of inserted menus and items
  void (*UpdateMotionBarItem)(int32_t index);  // refreshes one item of the Motion Controller bar
  int32_t (*GetScreenPixelsPerInch)();       // the screen's horizontal logical resolution
};

/* Installs the table (null for none); returns the previous one. */
const UiServices* InstallUiServices(const UiServices* services);
const UiServices* InstalledUiServices();

// --- Wrappers: the engine calls these ----------------------------------------

/* Milliseconds from the platform, or from the process's steady clock when none is installed. */
uint32_t GetTickCount();

int ShowMessageDialog(const char* caption, const char* text, int32_t code, int32_t buttonStyle,
                      int32_t callerFlag, int32_t noticeFlag);

bool InitMenuBuilder();
void UpdateMotionBarItem(int32_t index);
int32_t GetScreenPixelsPerInch();
