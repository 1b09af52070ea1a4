// The Iterate command (handler 60) and its mapping model. The command turns
// the selected pre-images into an iteration rule: while its dialog (dialog
// kind 13) is open the user assigns, for each map, a first image to every
// pre-image by clicking objects in the sketch, and every change rebuilds a
// preview iteration. The engine keeps the mapping in one
// IterateCommandState, lays out, paints and hit-tests the mapping grid the
// dialog shows, and answers the dialog's commands; the dialog window is the
// window side's and exchanges the ten field records below.
//
// The grid: column 1 the pre-images, column 2 an arrow, columns 3 on the
// maps, newest first (map j of m in column m - j + 3); with more than four
// maps the newest four keep their columns and column 7 stands for all older
// ones. Row 1 is the heading row, row r + 2 belongs to pre-image r. The map
// cells below the headings (not the grouped column) are editable.
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"
#include "core/services/field_record.h"
#include "platform/text_port.h"

struct SketchObject;

inline constexpr int32_t kMappingGridColumns = 7;                      // at most
inline constexpr int32_t kMappingCellColumns = kMappingGridColumns + 1;  // the record column first
inline constexpr int32_t kMappingShownMaps = 4;                         // maps with columns of their own
inline constexpr int32_t kIterateHelpTopic = 41;                        // "help://hIterate.htm"
inline constexpr int32_t kIterateStatusBytes = 256;

// What is selected (also the string list 17 item of the kind's hint).
enum IterateSelectionKind : uint16_t {
  kIterateOnlyPoints = 51,
  kIterateNoPoints = 52,
  kIteratePointsAndOthers = 53,
};

// A cell's size state.
enum MappingCellSize : int32_t {
  kCellNormalSize = 0,
  kCellSmallerSize = 1,
  kCellClipped = 2,
};

// One cell of the layout cache. Row 0 holds the column records (valid,
// width), the first cell of each row the row record (valid, largest ascent
// in `ascent`, largest descent in `descent`).
struct MappingCell {
  int32_t valid;
  int32_t ascent;
  int32_t descent;
  int32_t width;
  int32_t sizeState;  // MappingCellSize
};

struct IterateCommandState {
  HandleList preImages;  // in selection order
  uint16_t preImageCount;
  HandleList* maps;      // a list of k entries per map: the first image, or 0 unassigned
  uint16_t mapCount;
  uint16_t mapCapacity;
  uint16_t selectionKind;   // IterateSelectionKind
  SketchObject* depthValue; // the value that gives the depth, or null
  int32_t currentRow;       // 0-based pre-image
  int32_t currentMap;       // 1-based
  int32_t currentCell;      // a cell is current
  int32_t statusChanged;
  int32_t suppressPreview;  // the next field change rebuilds no preview
  char status[kIterateStatusBytes];
  SketchObject* previewRule;
  int32_t otherImages;      // what the construction offers (IterationOffer)
  int32_t pointImages;
  int32_t tabulable;
  uint32_t seed;            // of the previews: the global seed when the command began
  int32_t layoutValid;
  int32_t width;
  int32_t height;
  int32_t metrics[3];       // the grid text's font, its normal size and its smaller size
  int32_t columns;          // m + 2, at most 7
  MappingCell* cells;       // (k + 2) rows of kMappingCellColumns
};

// The dialog's field records.
enum IterateField : int32_t {
  kIterateFieldState = 0,        // the command state (the grid)
  kIterateFieldOk = 1,           // OK's enabled state
  kIterateFieldFinalOnly = 2,    // 0 every image, 1 the final iteration only
  kIterateFieldLeavePoints = 3,  // 1: points get no iterated images
  kIterateFieldTable = 4,        // make a table of the iterated values
  kIterateFieldRandom = 5,       // points on paths to random positions
  kIterateFieldAddMap = 6,       // set to 1 by the add-map command
  kIterateFieldRemoveMap = 7,    // set to 1 by the remove-map command
  kIterateFieldDepth = 8,        // the number of iterations, 1 to the maximum
  kIterateFieldStatus = 9,       // the status text
  kIterateFieldCount = 10,
};

// The dialog's commands.
enum IterateDialogCommandId : int32_t {
  kIterateAddMap = 0,
  kIterateRemoveMap = 1,
  kIterateAllImages = 2,        // item 3 off
  kIterateNoPointImages = 3,    // item 3 on
  kIterateToggleTable = 4,
  kIterateSamePositions = 5,    // item 5 off
  kIterateRandomPositions = 6,  // item 5 on (again: a new seed)
  kIterateMoreIterations = 7,
  kIterateFewerIterations = 8,
  kIterateFullOrbit = 9,        // item 2 off
  kIterateFinalOnly = 10,       // item 2 on
  kIteratePreviousRow = 11,
  kIterateNextRow = 12,
  kIterateNextMap = 13,
  kIteratePreviousMap = 14,
  kIterateNextCell = 15,
  kIteratePreviousCell = 16,
  kIterateClearCell = 17,
  kIterateDialogCommandCount = 18,
};

/*
** Handler 60: iterates the selected points and values; parameter 1 (or the
** menu's 256) takes the depth from the most recently selected value.
** Answers 1 when an iteration was made.
*/
int32_t IterateCommand(uint32_t parameter);

/*
** Starts the command over the selection: the depth value, the pre-images
** without the selected objects that depend on other selected ones (alert
** 147 once they are left out), or, with nothing depending on them, alert
** 144, 145 or 146 and false; then the command state with one empty map and
** the first pre-image alone selected. False too when memory is short (the
** command then does nothing). The state lives until EndIterateCommand.
*/
bool BeginIterateCommand(uint32_t parameter);

/* The field records of the running command (null when none runs). */
FieldRecord* IterateCommandFields();

/* Frees the command state. */
void EndIterateCommand();

/*
** Deletes the previous preview and makes the iteration of the mapping, the
** unassigned cells standing for their pre-images and the maps equal to the
** pre-images or to an earlier map left out; as the preview, or for good
** with one undo step. Sets the status text (items 54, 57, 58) and item 8
** when the depth came out lower. The rule, or null.
*/
SketchObject* BuildIterationFromMapping(FieldRecord* fields, bool preview);

/* The dialog's field-change callback: adds or removes a map, rebuilds the preview, refreshes the states; 1. */
int IterateFieldChanged(void* data);

/* The enabled states of OK, add and remove map and items 3, 4 and 5. */
void UpdateIterateDialogStates(FieldRecord* fields);

/* One of the 18 dialog commands; the current row's pre-image is then selected alone. 1 when it acted. */
int32_t IterateDialogCommand(FieldRecord* fields, int32_t command);

// Picking first images in the sketch (data: the field records).
int IterateAcceptPick(SketchObject* object, void* data);
void IteratePicked(SketchObject* object, void* data, void** result);
void IterateRefusedPick(SketchObject* object, void* data, void** result);

// --- The grid ------------------------------------------------------------------------

/*
** Lays the grid out on the port with the dialog's metrics (the text's font
** number, its normal and its smaller size): a cell is measured in the
** normal size, editable cells 5 wider and 3 and 2 higher and deeper for
** their frame; a cell wider than 75 or higher or deeper than 30 is measured
** in the smaller size, and clipped to those limits when it still exceeds
** them. Columns are 10 apart, rows 6. The total size goes out.
*/
void LayoutIterationMapping(FieldRecord* fields, TextPort* port, int32_t font, int32_t size, int32_t smallerSize,
                            int32_t* width, int32_t* height);

/* Paints the laid-out grid with its top-left corner at (x, y), each cell through the cell painter. */
void DrawIterationMapping(FieldRecord* fields, TextPort* port, int32_t x, int32_t y);

/*
** The cell under the point, the grid's top-left corner at (x, y): 0 for a
** cell that is not editable; 1 for an editable one, which, asked to, becomes
** the current cell (0 when it is already), with its row's pre-image selected.
*/
int32_t HitIterationMappingCell(FieldRecord* fields, TextPoint point, bool makeCurrent, int32_t x, int32_t y);

// The cell painter, which the window side installs: it paints the cell's
// frame (an editable cell filled with the window colour when current, else
// with the button face, and a two-pixel sunken edge), clips the port to
// the cell (an editable one to its interior) for the contents, which it
// calls, and removes the clip afterwards. Without one, cells are drawn
// unframed and unclipped.
using GridCellContents = void (*)(TextPort* port, void* data);
using GridCellPainter = void (*)(TextPort* port, const TextRect* cell, int32_t editable, int32_t current,
                                 GridCellContents contents, void* data);

/* Installs the painter (null: none) and gives the previous one. */
GridCellPainter SetGridCellPainter(GridCellPainter painter);

/* Registers handler 60; idempotent. */
void InstallIterateCommand();
