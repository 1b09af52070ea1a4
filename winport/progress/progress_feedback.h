// Progress feedback for long engine operations (opening, saving, copying,
// preparing custom tools, rebuilding derivatives): quiet below half a
// second; then the hourglass and the operation's text on the status line;
// from one second a progress window with a bar when the operation knows its
// size and a Cancel button when it may be cancelled, over a disabled main
// frame. The engine polls UpdateProgress's answer to stop.
//
// While the window pumps events the idle pump runs no engine pass, and a
// close request of the main window waits until the operation has ended.
#pragma once

#include <cstdint>

struct ProgressRecord;
struct ProgressWindow;

namespace winport {

inline constexpr uint32_t kProgressQuietMs = 500;
inline constexpr uint32_t kProgressWindowMs = 1000;

/* Makes a record with the current tick; null (no feedback) when engine memory is short. */
void BeginProgress(int32_t messageItem, int32_t range, int32_t cancelAllowed, ProgressRecord** record);

/* One step; the value of ProgressContinue (0: the user cancelled). A null record answers 1. */
bool UpdateProgress(int32_t position, ProgressRecord* record);

/* Ends the feedback: hourglass, status text and window go; the record is freed. */
void EndProgress(ProgressRecord* record);

/* 1 from BeginProgress until Cancel is pressed; what every UpdateProgress answers. */
int32_t ProgressContinue();

/* Cancel of the progress window: every later step answers 0 until the next BeginProgress. */
void CancelProgress();

/* While set, the sketch view shows the hourglass whenever it is asked for its cursor. */
bool WaitCursorShown();

/* Whether an operation is between BeginProgress and EndProgress with a record. */
bool ProgressRunning();

/*
** The main window was asked to close while an operation runs: the request
** is kept and made again once the operation has ended.
*/
void DeferCloseRequest();

// The progress window, replaceable (the program's progress dialog, tests).
// open makes and shows the window (null when it cannot be made); step moves
// its bar; close destroys it. The default is the shell's registered progress
// dialog (none before it is registered: then only the hourglass and the status
// text show).
struct ProgressWindowOps {
  ProgressWindow* (*open)(const char* title, int32_t range, bool cancelAllowed);
  void (*step)(ProgressWindow* window, int32_t position);
  void (*close)(ProgressWindow* window);
};

/* Installs the window's functions; null puts the default back. */
void SetProgressWindowOps(const ProgressWindowOps* ops);

/* The tick source (milliseconds, wrapping); null puts the platform's back. */
using ProgressClock = uint32_t (*)();
void SetProgressClock(ProgressClock clock);

}  // namespace winport
