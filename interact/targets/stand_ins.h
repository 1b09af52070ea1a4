// Least forms of functions that other parts of the engine own and that the
// key commands, the motion controllers, the animation entries and the edit
// commands call: parameters (their settings, value and the + and - keys),
// iterations (depth and random seed), the open text editor's keys and
// clipboard, and the Clear command. Each has its owner's name and
// arguments; the owner's definition replaces this file.
//
// Also the least forms of the engine commands' state programs and their
// handlers for the rows this layer's commands run (Delete and Clear, Cut and
// Copy, the action buttons), installed by InstallStandInCommands.
//
// What the least forms do: a parameter is a calculation object of a
// parameter type (62-64) whose settings are its ParameterSettings (no unit
// conversion: what is stored is given); its value is its computed value,
// and setting it writes the number (with the page's unit for distance and
// angle parameters) as its definition; no iteration changes; no editor is
// open, so the editor's functions do nothing; Clear deletes the selection
// (DeleteSelection).
#pragma once

#include <cstdint>

struct MarkupEditor;
struct SketchObject;

// --- Parameters -----------------------------------------------------------------------

/* Whether the object is a parameter. */
bool IsParameter(const SketchObject* object);

/*
** The parameter's animation settings: range start and end, the amount of a
** step, its seconds, the keyboard step, whether it changes continuously,
** its direction (0 increasing, 1 decreasing, 2 back and forth, 3 random);
** in the page's units unless raw. False for an object that is no parameter.
*/
bool GetParameterLimits(SketchObject* parameter, double* low, double* high, double* amount, double* seconds,
                        double* keyStep, int32_t* continuous, int32_t* direction, int32_t raw);

/* The current value of a parameter, in the page's units (0 when it has none). */
double GetParameterValue(const SketchObject* parameter);

/* Sets a parameter's value (with an undo step when asked) and refreshes it; false when it cannot be set. */
bool SetParameterValue(SketchObject* parameter, double value, int32_t undo);

/* The + (up) and - keys on the selected parameters: one keyboard step each; whether any changed. */
bool StepSelectedParameters(int32_t up);

// --- Iterations -----------------------------------------------------------------------

/* Option 0 steps the depth of the selected iterations, 2 draws them a new random seed; whether anything changed. */
bool ChangeSelectedIterations(int32_t option, int32_t step);

// --- The open text editor ---------------------------------------------------------------

void EditorInsertText(MarkupEditor* editor, const char* text, int32_t length);
int32_t EditorKey(MarkupEditor* editor, int32_t code, int32_t shift);
void ScrollCaretIntoView();
/* The editor's selection as formatted and plain text (new engine blocks, the caller's); false when empty. */
bool EditorCut(MarkupEditor* editor, char** formatted, int32_t* formattedLength, char** plain);
bool EditorCopy(MarkupEditor* editor, char** formatted, int32_t* formattedLength, char** plain);
/* Inserts clipboard text (formatted unless plain); false when it cannot be read. */
bool EditorPaste(MarkupEditor* editor, const char* data, int32_t length, int32_t plain);
void EditorClear(MarkupEditor* editor);

// --- Commands -------------------------------------------------------------------------------

/* Deletes the selected objects and what depends on them as one undo step; 100 when memory ran out (nothing deleted). */
int32_t DeleteSelection();

/* Deletes the editor's selection or the page's selection as one undo step. */
int32_t ClearCommand(uint32_t mode);

/*
** The action-button command (handler 25, parameter the type; 52 a link to
** a page): the selection in order becomes the targets (an animate button's
** from the motion the selection would get); a presentation over a URL
** button gives 149, over a link button other than the first 148.
*/
int32_t ActionButtonCommand(uint32_t type);

/*
** Registers the least forms of the state-program function (for the rows
** Delete, Clear, Cut, Copy and the action buttons: enabled with a
** selection as their programs say) and of handlers 21 and 25.
*/
void InstallStandInCommands();
