// The Graph commands: defining, showing and hiding the coordinate system,
// snapping dragged points to its grid, plotting points and choosing the grid
// form; handlers 26 to 30 of the CommandTable and the state functions of
// the snapping (11) and grid-form rows (7).
#pragma once

#include <cstdint>

// The handlers' slots.
enum GraphCommandHandler : int32_t {
  kHandlerDefineCoordinateSystem = 26,
  kHandlerShowGrid = 27,
  kHandlerSnapPoints = 28,
  kHandlerPlotPoints = 29,
  kHandlerGridForm = 30,
};

// The parameter of Show Grid: what the grid row's state gives.
enum ShowGridFlag : uint32_t {
  kShowGridHide = 0x1,          // the system is shown: hide it
  kShowGridWholeSystem = 0x2,   // the axes and their points too (Shift)
};

/*
** Define Coordinate System (flags: what the selection supplies,
** CoordSystemSource). When a system exists, asks whether to make another
** (alert 127 for a shown system, 128 for a hidden one); No shows a hidden
** system and marks it. Yes, or no system at all, makes a square-grid system
** from the selection as one named step, the new objects selected but the
** system; with flags 0 nothing stays selected.
*/
int32_t DefineCoordinateSystemCommand(uint32_t flags);

/*
** Show or hide the grid, with kShowGridWholeSystem the whole system: the
** marked defined system, else one found or made. Showing a system that is
** shown (or was just made) changes nothing. One undo step.
*/
int32_t ShowGridCommand(uint32_t flags);

/* Toggles the page's snapping of dragged points to the grid; the document changes. */
int32_t SnapPointsCommand(uint32_t parameter);

/* Changes the grid form of the marked system (found or made) to the parameter (GridForm). */
int32_t GridFormCommand(uint32_t form);

/* Snap Points: enabled while a defined system is marked, checked while the page snaps. */
int32_t SnapPointsState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                        uint32_t* parameter);

/*
** The grid-form rows 60 to 62 (polar, square, rectangular): the row's text,
** checked for the current form, enabled when the change is possible.
*/
int32_t GridFormState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                      uint32_t* parameter);

/* Registers the handlers, the state functions and the undo entries of the Graph commands. */
void InstallGraphCommands();
