// Command rows: every engine command that a menu item, a key or a button can
// run is one of 112 rows. A row says which state function finds the
// command's current state (menu text, marks, enabled, handler and its
// parameter), with which argument, and which of the 16 state groups it
// belongs to, so that a change can mark only the groups it affects stale.
//
// The menu description names commands by position (0-114); the position
// table maps a position to its row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/services/command_refresh.h"  // kCommandGroupCount

inline constexpr int32_t kCommandRowCount = 112;
inline constexpr int32_t kCommandPositionCount = 115;
inline constexpr uint8_t kNoCommandRow = 112;  // a position without a row

enum CommandRowFlag : uint8_t {
  kRowRunsWhenMemoryLow = 0x01,
  kRowMarkFirst = 0x02,            // belongs in the context menu of an object
  kRowMarkSecond = 0x04,           // belongs in the context menu of the background
  kRowMarksFromParameter = 0x08,   // the marks are bits 30 and 31 of the state's parameter
  kRowRunsDuringMouse = 0x10,      // may run while a mouse operation is in progress
  kRowKeepsTextEditing = 0x20,     // running it does not end text editing
};

// Indexes of the CommandStateTable.
enum CommandStateFunctionId : uint8_t {
  kStateGeneric = 0,         // text and handler from the argument; enabled
  kStateProgram = 1,         // a command-state program
  kStateUndoRedo = 2,
  kStateSplitMerge = 3,
  kStateUnused4 = 4,
  kStateToolbox = 5,
  kStateSelectAll = 6,
  kStateGridForm = 7,
  kStateGrid = 8,
  kStateShowAllHidden = 9,
  kStateEraseTraces = 10,
  kStateSnap = 11,
  kStateTextBar = 12,
  kStateWithPage = 13,       // as generic, enabled only with a current page
  kStateSave = 14,
  kStateClose = 15,
  kStateSettings = 16,
  kStatePaste = 17,
  kCommandStateCount = 18,
};

// A row. The first three bytes are read by the menu builder (byte 2, the
// group, decides the Shift variant of shortcuts: groups 6 and 7).
struct CommandRow {
  int16_t stateArgument;  // generic: text item << 8 | handler; program: the program (the row's number)
  uint8_t group;          // state group 0-15
  uint8_t stateFunction;  // CommandStateFunctionId
  uint8_t flags;          // CommandRowFlag
  uint8_t defaultText;    // string list 1: the text shown disabled or before the first state
};
static_assert(offsetof(CommandRow, group) == 2, "the menu builder reads the group as byte 2");

enum CommandRowId : int32_t {
  kRowPointOnObject = 0,
  kRowMidpoint = 1,
  kRowIntersection = 2,
  kRowSegment = 3,
  kRowParallel = 4,
  kRowPerpendicular = 5,
  kRowAngleBisector = 6,
  kRowCircleByCentrePoint = 7,
  kRowCircleByCentreRadius = 8,
  kRowInterior = 9,
  kRowTranslate = 10,
  kRowRotate = 11,
  kRowDilate = 12,
  kRowReflect = 13,
  kRowMark = 14,
  kRowQuit = 15,
  kRowOpen = 16,
  kRowSave = 17,
  kRowSaveAs = 18,
  kRowLocus = 19,
  kRowHide = 20,
  kRowShowAllHidden = 21,
  kRowNew = 22,
  kRowUndo = 23,
  kRowRedo = 24,
  kRowSplitMerge = 25,
  kRowAnimate = 26,
  kRowTrace = 27,
  kRowIncreaseSpeed = 28,
  kRowDecreaseSpeed = 29,
  kRowDelete = 30,
  kRowAbout = 31,
  kRowLength = 32,
  kRowDistance = 33,
  kRowPerimeter = 34,
  kRowCircumference = 35,
  kRowAngle = 36,
  kRowArea = 37,
  kRowArcAngle = 38,
  kRowArcLength = 39,
  kRowSlope = 40,
  kRowRadius = 41,
  kRowRatio = 42,
  kRowCalculate = 43,
  kRowCoordinates = 44,
  kRowEquation = 45,
  kRowSelectAll = 46,
  kRowSelectParents = 47,
  kRowSelectChildren = 48,
  kRowHideShowButton = 49,
  kRowAnimateButton = 50,
  kRowMoveButton = 51,
  kRowLinkButton = 52,
  kRowScrollButton = 53,
  kRowDefineCoordinates = 54,
  kRowMarkCoordinates = 55,
  kRowGrid = 56,
  kRowSnapToGrid = 57,
  kRowPlotPoints = 58,
  kRowPlotNewFunction = 59,
  kRowPolarGrid = 60,
  kRowSquareGrid = 61,
  kRowRectangularGrid = 62,
  kRowLine = 63,
  kRowRay = 64,
  kRowEraseTraces = 65,
  kRowStopAnimation = 66,
  kRowShowLabels = 67,
  kRowMarkCentre = 68,
  kRowMarkMirror = 69,
  kRowMarkAngle = 70,
  kRowMarkRatio = 71,
  kRowMarkDistance = 72,
  kRowMarkVector = 73,
  kRowSettings = 74,
  kRowProperties = 75,
  kRowToolbox = 76,
  kRowAbscissa = 77,
  kRowOrdinate = 78,
  kRowLengthDistance = 79,
  kRowPerimeterMeasure = 80,
  kRowDashed = 81,
  kRowThin = 82,
  kRowThick = 83,
  kRowTextStyle = 84,
  kRowTextBar = 85,
  kRowAngleMeasure = 86,
  kRowClose = 87,
  kRowPresentationButton = 88,
  kRowColourByParameter = 89,
  kRowOtherColour = 90,
  kRowMotionController = 91,
  kRowNewFunction = 92,
  kRowDocumentOptions = 93,
  kRowPageSetup = 94,
  kRowPrintPreview = 95,
  kRowPrint = 96,
  kRowCut = 97,
  kRowCopy = 98,
  kRowPaste = 99,
  kRowClear = 100,
  kRowArcOnCircle = 101,
  kRowArcThroughPoints = 102,
  kRowDerivative = 103,
  kRowIterate = 104,
  kRowEditDefinition = 105,
  kRowCoordinateDistance = 106,
  kRowCoordinateSlope = 107,
  kRowNewParameter = 108,
  kRowTabulate = 109,
  kRowAddTableData = 110,
  kRowRemoveTableData = 111,
};

/* The row, or null outside 0-111. */
const CommandRow* GetCommandRow(int32_t row);

/* The row of a command position (0-114); false for positions above 114 or without a row. */
bool CommandRowAtPosition(int32_t position, int32_t* row);

/* The row's shortcut character (string list 3 item 0, one per row); ' ' for none. */
char CommandShortcut(int32_t row);
