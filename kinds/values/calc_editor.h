// The calculator's expression editor: the engine side of the calculator
// dialog. One expression is edited at a time (the state is the module's):
// a cell per token, the caret and selection, the line layout and drawing on
// a text port, keys, typing names, automatic brackets, which keypad keys
// may be used, the live display of the expression with its value, and the
// pop-up menus of values, functions, units and function forms.
//
// The dialog forwards its events: a press, the pointer's moves while the
// button is down, and the release (a drag extends the selection and calls
// the dialog's redraw callback), keys, typed characters and keypad tokens.
// Each entry redraws on the port it is given (none: nothing is drawn).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/base/list_pool.h"
#include "kinds/calc/calc_tokens.h"
#include "platform/text_port.h"

struct MarkupNode;
struct SketchObject;

// The dialog's key codes.
enum CalcEditorKeyCode : int32_t {
  kCalcKeyLeft = 2,
  kCalcKeyRight = 3,
  kCalcKeyUp = 4,
  kCalcKeyDown = 5,
  kCalcKeyBackspace = 6,
  kCalcKeyDelete = 7,
  kCalcKeySelectAll = 9,
  kCalcKeyHome = 10,
  kCalcKeyEnd = 11,
};

// The keypad flags: which keys may be used at the caret.
enum CalcKeypadFlag : int32_t {
  kKeypadDigits = 0,
  kKeypadPoint = 1,
  kKeypadOperators = 2,
  kKeypadMinus = 3,
  kKeypadClose = 4,
  kKeypadOperand = 5,   // "(", pi, e, values and functions
  kKeypadUnits = 6,
  kKeypadSelection = 7, // the selection does not start at the beginning
  kKeypadOk = 8,        // the expression can be accepted
  kKeypadFlagCount = 9,
};

// The pop-up menus.
enum CalcPopupKind : int32_t {
  kCalcPopupValues = 0,
  kCalcPopupFunctions = 1,
  kCalcPopupUnits = 2,
  kCalcPopupForms = 3,
};

inline constexpr CalcToken kCommandNewParameter = kClassCommand;  // + form: the function forms
inline constexpr int32_t kCalcTypedNameLength = 20;               // characters of a typed name

using CalcRedrawFn = void (*)(void* user);

/*
** Makes a new parameter for "New Parameter..." (the calculator commands):
** appends it to the candidate list and answers its index, or -1 when none
** was made. Until installed the entry does nothing.
*/
using CalcNewParameterFn = int32_t (*)(HandleList* candidates);
void SetCalcNewParameterSource(CalcNewParameterFn source);

/*
** Starts editing a copy of the definition against the candidate list (the
** caller's) for the object named name: the caret at the end, the keypad
** flags worked out, the display to be built. False when memory is short.
*/
bool BeginCalcEditor(const CalcDefinition* definition, HandleList candidates, std::string_view name,
                     CalcRedrawFn redraw, void* user);

/*
** Ends editing. With a definition, writes the form and tokens back into it
** (its block grows as needed) and closes the brackets still open (a bounded
** loop). False when memory is short (the definition is then unchanged).
*/
bool EndCalcEditor(CalcDefinition* definition);

/* The current function form. */
int32_t GetCalcEditorMode();

/* Copies at most room edited tokens into out; answers how many there are. */
int32_t GetCalcEditorTokens(CalcToken* out, int32_t room);

/* The selection (start <= end; equal: a caret). */
void GetCalcSelection(int32_t* start, int32_t* end);

/* Sets the selection (clamped, ends put in order) and redraws on the port. */
void SetCalcSelection(int32_t start, int32_t end, TextPort* port);

/* The candidate list (it grows when "New Parameter..." adds one). */
HandleList GetCalcEditorCandidates();

/*
** The index of the object in the open editor's candidate list, appended when
** it is not in it (an object picked in the sketch); -1 when no editor is
** open, the list is full or memory is short.
*/
int32_t AppendCalcCandidate(SketchObject* object);

/* Copies the nine keypad flags and the values-menu flag; answers and clears the changed mark. */
bool GetCalcKeypadState(int32_t flags[kKeypadFlagCount], int32_t* valuesMenu);

/* The last compile status (0-7); answers whether the display must be rebuilt. */
bool GetCalcCompileStatus(int32_t* status);

/* The tree the display shows (the caller's), or null when memory is short. */
MarkupNode* BuildCalcDisplayMarkup();

/* Blinks the caret and watches the displayed values; answers whether the display must be rebuilt. */
bool CalcEditorIdle(TextPort* port);

/* Lays out and draws the cells in the rectangle (null: the previous one). */
void DrawCalcExpression(TextPort* port, const TextRect* rect);

/* Draws a value reference: its rectangle in the window colour darkened by 25, then its name. */
void DrawShadedExprItem(TextPort* port, MarkupNode* node, const TextRect& rect, int32_t baseline);

void CalcEditorMouseDown(TextPoint point, bool shift, TextPort* port);
void CalcEditorMouseMove(TextPoint point, TextPort* port);
void CalcEditorMouseUp(TextPoint point, TextPort* port);

/* A key of CalcEditorKeyCode. */
void CalcEditorKey(int32_t key, bool shift, TextPort* port);

/* A typed character (a Unicode code point); answers whether it was used. */
bool CalcEditorTypeChar(uint32_t character, TextPort* port);

/* Inserts a token at the caret (a keypad key) and redraws; false when memory is short. */
bool InsertCalcToken(CalcToken token, TextPort* port);

/*
** Appends the entries of a pop-up menu (CalcPopupKind) to the platform's
** menu, *counter giving the next command id. False (and no items kept) when
** an entry cannot be added.
*/
bool BuildCalcPopupItems(void* menu, int32_t kind, int32_t* counter);

/* Chooses an entry: inserts its token, switches the form, or makes a new parameter. False for an unknown id. */
bool PickCalcPopupItem(int32_t id, TextPort* port);

/* The object an entry of the values or functions menu names (to highlight in the sketch), or null. */
SketchObject* CalcPopupItemObject(int32_t id);

/* The mark-up an entry is drawn with (the editor's), or null. */
MarkupNode* CalcPopupItemMarkup(int32_t id);

void FreeCalcPopupItems();
