// The rows the Script View shows for the current tool, numbered from 1:
// a heading ("Assuming:" or "Given:"), the givens, a blank row and
// "Steps:", then one row per step. A tool with both assumed and plain
// givens shows the assumed ones under "Assuming:", a blank row, and the
// others under "Given:". The rows are described on demand; the Script View
// keeps nothing of them.
#pragma once

#include <cstdint>

struct MarkupNode;
struct SketchObject;

// The template items (string list 13) rows are made from.
enum ScriptRowTemplate : int32_t {
  kRowBlank = 0,
  kRowAssumingHeading = 107,  // "<SW2<T'Assuming:'>>"
  kRowGivenHeading = 108,     // "<SW2<T'Given:'>>"
  kRowStepsHeading = 109,     // "<SW2<T'Steps:'>>"
  kRowGiven = 110,            // "<H<%#><%2xL0>>": number and label
  kRowMarkedSystem = 111,     // "<H<%#><T'Marked '><%2xL0>>": an assumed coordinate system
  kRowStep = 129,             // a step: its object's description (no string has this number)
};

// How a row is drawn.
enum ScriptRowKind : int32_t {
  kRowText = 0,
  kRowDottedLine = 1,  // the blank row between the assumed and the plain givens
  kRowSolidLine = 2,   // the blank row above "Steps:"
};

// Marks of a row.
enum ScriptRowMark : int32_t {
  kRowPlain = 0,
  kRowNext = 1,  // the row the tool waits for
  kRowDone = 2,  // matched, or made
};

struct ScriptRowInfo {
  int32_t templateItem;  // ScriptRowTemplate
  int32_t givenIndex;    // a given's index in the givens map; -1 for other rows
  int32_t kind;          // ScriptRowKind
  SketchObject* object;  // the given or the step's stored object; null for headings and blank rows
  int32_t number;        // what the row counts: a given from 1 in its section, a step from 1
  int32_t mark;          // ScriptRowMark
};

/*
** Describes row `row` of the current tool; false (info cleared) without a
** tool or outside its rows. With text, the row's formatted text (parsed
** with the tool page current; null for blank rows or when it cannot be
** made), which the caller frees.
*/
bool DescribeScriptRow(int32_t row, ScriptRowInfo* info, MarkupNode** text);

/* The row's formatted text (the caller's), its kind and its mark; null for blank rows. */
MarkupNode* GetScriptRowText(int32_t row, int32_t* kind, int32_t* mark);

/* The row's object (null for headings and blank rows); *reorderable: a given that may be dragged. */
SketchObject* ScriptRowCanReorder(int32_t row, bool* reorderable);

/*
** Moves the dragged given one place toward the target given: beside a
** given of the same assumed state the two exchange places; at the boundary
** between the sections the dragged given takes its neighbour's state. A
** construction in progress ends first. *rowCount is the row count after.
** False when nothing moved (either is no given, or they are the same).
*/
bool MoveGivenInScript(SketchObject* dragged, SketchObject* target, int32_t* rowCount);

/* The row that shows an object of the current tool (a given or a step); 0 for none. */
int32_t ScriptRowOf(const SketchObject* object);

// What the context menu of a row may offer.
struct ScriptRowMenu {
  bool colour;
  bool lineStyle;
  bool trace;
  bool properties;
};

/* Nothing for a given; else colour (not for construction 79), line style and trace by the kind, and properties. */
ScriptRowMenu ScriptRowMenuState(const SketchObject* object);

/*
** While stepping: the previous highlight goes and the target-page object
** mapped to the stored object (null: none) is highlighted; true when one is.
*/
bool HighlightMatchedObject(const SketchObject* stored);

/* Ends a construction in progress and opens the object's properties with the tool page current. */
void OpenScriptObjectProperties(SketchObject* object);
