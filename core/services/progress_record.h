// ProgressRecord: the feedback record of one long engine operation (opening
// and saving documents, rebuilding derivatives, copying pages or tools,
// preparing custom tools), made by BeginProgress and freed by EndProgress
// (core/services/ui_dialogs.h). Engine memory, owned by the operation in between.
#pragma once

#include <cstdint>

struct ProgressWindow;  // the window side's progress dialog

struct ProgressRecord {
  uint32_t startTick;      // tick count when the operation began
  int32_t message;         // item of string list 19 naming the operation
  int32_t range;           // size in the units of the positions passed; 0 or less: no bar
  int32_t cancelAllowed;   // nonzero: the window has a Cancel button
  int32_t statusShown;     // set once the status line has been taken over
  ProgressWindow* window;  // null until the window is shown
};

// Items of string list 19.
enum ProgressMessage : int32_t {
  kProgressDifferentiating = 0,
  kProgressOpening = 1,
  kProgressSaving = 2,
  kProgressCopying = 3,
  kProgressPreparingTools = 4,
};
