// The command tables: the CommandTable of the 64 execute handlers that menu
// entries run, and the CommandStateTable of the 18 state functions that find
// a row's state. The engine's own entries are built in; every other slot
// starts empty and is registered by the code that owns the command. A row
// whose state function or handler is missing shows its default text
// disabled and never runs.
#pragma once

#include <cstdint>

inline constexpr int32_t kCommandHandlerCount = 64;

// Handler indexes used by the engine's own rows and state functions.
enum CommandHandlerId : int32_t {
  kHandlerConstructByRecipe = 0,
  kHandlerConnectPoints = 1,
  kHandlerIntersection = 2,
  kHandlerPointOnObject = 3,
  kHandlerTransform = 4,
  kHandlerMark = 5,
  kHandlerQuit = 6,
  kHandlerOpen = 7,
  kHandlerSave = 8,
  kHandlerLocus = 9,
  kHandlerHide = 10,
  kHandlerShowAllHidden = 11,
  kHandlerNew = 12,
  kHandlerUndo = 13,
  kHandlerSplit = 14,
  kHandlerMerge = 15,
  kHandlerSplitText = 16,
  kHandlerMergeText = 17,
  kHandlerAnimate = 18,
  kHandlerTrace = 19,
  kHandlerMotionSpeed = 20,
  kHandlerClear = 21,
  kHandlerDoNothing = 22,
  kHandlerSelectAll = 23,
  kHandlerSelectRelatives = 24,
  kHandlerActionButton = 25,
  kHandlerGrid = 27,
  kHandlerEraseTraces = 31,
  kHandlerStopMotion = 32,
  kHandlerPauseMotion = 33,
  kHandlerShowLabels = 34,
  kHandlerProperties = 36,
  kHandlerToolbox = 37,
  kHandlerLineStyle = 38,
  kHandlerEquation = 40,
  kHandlerTextBar = 43,
  kHandlerStopAllMotion = 44,
  kHandlerClose = 45,
  kHandlerMotionBar = 48,
  kHandlerIterate = 60,
};

/* An execute handler; the caller ignores its result. */
using CommandHandler = int32_t (*)(uint32_t parameter);

/*
** A state function: called with the entry index, the row's state argument
** and the entry's outputs (the handler starts as the entry index); returns
** the state value, nonzero for enabled.
*/
using CommandStateFn = int32_t (*)(int32_t entry, int32_t argument, int32_t* text, int32_t* marks,
                                   int32_t* handler, uint32_t* parameter);

/* The handler of an index, or null for an empty slot or an index outside 0-63. */
CommandHandler GetCommandHandler(int32_t index);

/* Fills a handler slot (null empties it); false for an index outside the table. */
bool RegisterCommandHandler(int32_t index, CommandHandler handler);

/* The state function of an index, or null. */
CommandStateFn GetCommandStateFunction(int32_t index);

/* Fills a state-function slot; false for an index outside the table. */
bool RegisterCommandStateFunction(int32_t index, CommandStateFn function);

/* Puts both tables back to their built-in entries (tests). */
void ResetCommandTables();

/* The About command's handler: nothing. */
int32_t DoNothing(uint32_t parameter);
