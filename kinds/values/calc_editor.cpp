// The calculator's expression editor. The state is one record for the one
// calculator that can be open; every edit goes through ReplaceRange, and
// after every change the keypad flags are worked out again by compiling.
#include "kinds/values/calc_editor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

#include "core/base/chunked_array.h"
#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/prefs/prefs.h"
#include "core/services/command_refresh.h"
#include "core/services/deadlines.h"
#include "core/services/ui_menus.h"
#include "core/services/ui_services.h"
#include "kinds/calc/calc_compile.h"
#include "kinds/calc/calc_evaluate.h"
#include "kinds/values/calculation_markup.h"
#include "kinds/values/measurements.h"
#include "text/charsets/windows1252.h"
#include "text/format/value_format.h"
#include "text/labels/auto_labels.h"
#include "text/labels/label_composer.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

// The items below are indices into this string list. Those marked + form or + n are the first of a
// run, so the order of the strings has to follow the numbering of the forms and of the built-in
// functions.
constexpr int kCalcList = 14;
constexpr int kUnitList = 7;
constexpr int kKeyCharsItem = 26;        // "0123456789.()pe"
constexpr int kPiCharItem = 28;          // the pi character
constexpr int kOperatorCharsItem = 29;   // "+-*/^-"
constexpr int kVariableLettersItem = 30; // "xytr"
constexpr int kIncompleteItem = 31;      // " ...?"
constexpr int kUndefinedItem = 32;       // " = undefined"
constexpr int kValueItem = 33;           // " = " value unit
constexpr int kVariableNameItem = 34;    // + form
constexpr int kEqualsItem = 47;          // + form: the heading after the name
constexpr int kFormMarkupItem = 51;      // + form: the form menu's entries
constexpr int kNewParameterItem = 56;
constexpr int kEMenuItem = 57;
constexpr int kFunctionMarkupItem = 13;  // + n

constexpr int32_t kCellGrowth = 20;
constexpr int32_t kBlinkMilliseconds = 500;
constexpr int32_t kValueCheckMilliseconds = 500;
constexpr int32_t kDoubleClickMilliseconds = 500;
constexpr int32_t kClickHoldMilliseconds = 250;
constexpr int32_t kDoubleClickSlop = 4;
constexpr int32_t kMinLineHeight = 12;
// Also the spare room that Prefix reserves after the copied tokens, so the brackets
// CloseAndCompile adds are already provided for.
constexpr int32_t kMaxClosingTries = 10;
constexpr int32_t kDisplayPrecision = 4;
constexpr int32_t kSymbolPi = 112;
constexpr int32_t kSymbolTheta = 113;
constexpr int32_t kTypeValue = 28;
constexpr int32_t kTypeFunction = 54;
// The red channel is in the low byte; DrawCalcExpression takes the colour apart in that order.
constexpr uint32_t kErrorColour = 0x000000C0;  // dark red
constexpr int32_t kShadeStep = 25;

// One token with its cached drawing. x is a port coordinate that already contains the rectangle's
// left edge, while y counts from the rectangle's top and ignores scrolling; drawing and hit
// testing work from line instead of y.
struct CalcEditorCell {
  MarkupNode* node;  // made on first layout, the cell's own
  CalcToken token;
  int32_t line;
  int16_t x;
  int16_t y;  // the top of the cell's line: line x line height + 2
};

// One entry of the open pop-up. The entry owns its tree until FreeCalcPopupItems, because the
// menu's drawing asks for it through CalcPopupItemMarkup.
struct CalcPopupItem {
  int32_t id;
  int32_t token;  // a token, or a command 0x8000 + n
  MarkupNode* tree;
};

// The editor's whole state. Between calls 0 <= selStart <= selEnd <= count <= capacity holds;
// Select and ReplaceRange keep it so, and other code should change the selection or the cells only
// through them.
struct CalcEditor {
  bool open;
  int32_t form;
  // Value and call tokens store an index into this list, so entries may be appended but not
  // removed or reordered while the editor is open. EndCalcEditor leaves the list alone.
  HandleList candidates;
  char* name;  // engine block
  CalcEditorCell* cells;
  int32_t count;
  int32_t capacity;
  int32_t selStart, selEnd;
  // Tells which end of the selection moves when it is extended with shift; the other end stays
  // put.
  bool activeIsStart;
  TextRect rect;
  int32_t lineHeight, maxAscent, firstLine, visibleLines, lineCount;
  TextRect caretRect;
  bool caretShown;
  uint32_t caretDeadline;
  // Cells from this index on are drawn in the error colour, value cells excepted. It equals count
  // when the expression compiles, so then none are.
  int32_t errorPosition;
  // The column that up and down aim for. It is kept over a run of vertical moves, so passing
  // through a short line does not lose it.
  int32_t rememberedX;
  bool rememberedValid;
  uint32_t clickDeadline;
  TextPoint lastClick;
  // Room for 20 characters of up to 4 bytes in UTF-8 and the terminator: 81 bytes.
  char typed[4 * kCalcTypedNameLength + 1];
  int32_t typedChars, typedBytes;
  int32_t flags[kKeypadFlagCount];
  int32_t valuesMenu;
  // Stays set over any number of changes until GetCalcKeypadState reads and clears it.
  bool flagsChanged;
  int32_t status;
  bool displayStale;
  // The list of objects behind the displayed expression, owned here; changeSum is the sum of their
  // change counters when last looked at.
  HandleList displayRefs;
  int64_t changeSum;
  uint32_t checkDeadline;
  bool hasDisplay;
  CalcRedrawFn redraw;
  void* user;
  bool editedSinceMove;
  bool pressed;
  int32_t anchor;
  uint32_t pressTick;
  TextPoint pressPoint;
  ChunkedArray* popup;
  int32_t popupKind;
  int32_t popupCount;
};

CalcEditor g_editor = {};
CalcNewParameterFn g_newParameter = nullptr;

TextStyle CellStyle() { return g_prefs.defaultStyles[kTextValue]; }

bool IsOperatorToken(CalcToken t) { return TokenClass(t) == kClassOperator; }
bool IsMinusToken(CalcToken t) { return t == OperatorToken(kOpMinus) || t == OperatorToken(kOpNegate); }
// The digits are the tokens 0 to 9 and the point comes right after them, so one comparison covers
// the characters of a number.
bool IsNumberToken(CalcToken t) { return t <= kTokenPoint; }

// Null for an index outside the list, which callers must expect.
SketchObject* Candidate(int32_t i) {
  return i >= 0 && static_cast<uint32_t>(i) < ListCount(g_editor.candidates)
             ? ObjectAt(g_editor.candidates, static_cast<uint16_t>(i))
             : nullptr;
}

// Statuses below kParseOutOfMemory count as usable and give the tree; from there on the answer is
// null.
MarkupNode* Parsed(std::string_view text, const ParseOptions* options = nullptr) {
  MarkupNode* tree = nullptr;
  return ParseMarkup(&tree, text, options) < kParseOutOfMemory ? tree : nullptr;
}

// Takes both trees whatever happens: if either is null or the row cannot be made, whatever was
// passed is freed. Callers can therefore nest two constructors in the call without checking each
// one.
MarkupNode* Row(MarkupNode* a, MarkupNode* b) {
  MarkupNode* row = a && b ? NewMarkupNode(kRowNode, nullptr, 0) : nullptr;
  if (!row) {
    FreeMarkupNode(a);
    FreeMarkupNode(b);
    return nullptr;
  }
  AppendChildNode(row, a);
  AppendChildNode(row, b);
  return row;
}

/* The plain text of a token in the editor's form. */
std::string_view TokenText(CalcToken t, char* buffer, int32_t size, bool withBracket) {
  // The reported length may be more than the buffer holds, so the view is capped at size - 1.
  const int32_t n = CalcTokenText(t, g_editor.form, buffer, size, withBracket, g_editor.candidates);
  return std::string_view(buffer, static_cast<size_t>(std::min(n, size - 1)));
}

/* The mark-up of a cell (see the header); null when it cannot be made (the cell stays blank). */
MarkupNode* MakeCellNode(CalcToken t) {
  char text[96];
  const int32_t i = TokenIndex(t);
  switch (TokenClass(t)) {
    case kClassOperator: {
      // The operator's text starts at text + 1 to leave room for a space on each side. With 96
      // bytes it gets a size of 94, hence at most 93 characters, and the closing space lands at
      // index 94 at the latest.
      const std::string_view op = TokenText(t, text + 1, sizeof text - 2, false);
      text[0] = ' ';
      text[op.size() + 1] = ' ';
      return NewTextRun(std::string_view(text, op.size() + 2));
    }
    case kClassFunction: return NewTextRun(TokenText(t, text, sizeof text, true));
    case kClassValue: {
      SketchObject* o = Candidate(i);
      // A candidate that cannot be found gives an empty node, so the cell still exists and can be
      // selected and deleted.
      return o ? ComposeObjectText(o, nullptr, -1, false) : NewMarkupNode(kEmptyNode, nullptr, 0);
    }
    case kClassCall: {
      SketchObject* o = Candidate(i);
      if (!o) return NewMarkupNode(kEmptyNode, nullptr, 0);
      return Row(ComposeObjectText(o, nullptr, -1, false), NewTextRun(TokenText(kTokenOpen, text, sizeof text, false)));
    }
    default:
      if (t == kTokenPi) return NewSymbolNode(kSymbolPi);
      // In the r of theta form the variable is drawn as a symbol, which is why a change of form
      // has to discard the nodes of variable cells.
      if (t == kTokenVariable && g_editor.form == kFormROfTheta) return NewSymbolNode(kSymbolTheta);
      return NewTextRun(TokenText(t, text, sizeof text, false));
  }
}

// Clearing the pointer makes the next Layout build the node again, so this also serves to refresh
// a cell whose look has changed.
void FreeCellNodes(int32_t from, int32_t to) {
  for (int32_t i = from; i < to; ++i) {
    FreeMarkupNode(g_editor.cells[i].node);
    g_editor.cells[i].node = nullptr;
  }
}

// --- Compiling ----------------------------------------------------------------------------

/* The first n tokens and then the extra ones, as a definition of the editor's form. */
bool Prefix(int32_t n, std::initializer_list<CalcToken> extra, CalcDefinition* d) {
  *d = {g_editor.form, 0, nullptr, 0};
  // The caller owns the tokens from here on and releases them with FreeCalcDefinition.
  if (!ReserveCalcTokens(d, n + static_cast<int32_t>(extra.size()) + kMaxClosingTries)) return false;
  for (int32_t i = 0; i < n; ++i) d->tokens[i] = g_editor.cells[i].token;
  d->count = n;
  for (CalcToken t : extra) d->tokens[d->count++] = t;
  return true;
}

/* Compiles the first n tokens and the extra ones without outputs; the status and where it stopped. */
int32_t CompilePrefix(int32_t n, std::initializer_list<CalcToken> extra, int32_t* position = nullptr) {
  // When the copy cannot be made, *position is not written, so callers give it a value beforehand.
  CalcDefinition d = {};
  if (!Prefix(n, extra, &d)) return kCompileOutOfMemory;
  int32_t at = 0;
  const int32_t r = CompileCalculation(&d, g_editor.candidates, nullptr, nullptr, nullptr, &at);
  FreeCalcDefinition(&d);
  if (position) *position = at;
  return r;
}

// A probe passes when the expression is complete or could still be completed by typing on. After
// "3" the plus key is usable, since "3+" merely expects an operand.
bool Usable(int32_t status) {
  return status == kCompileOk || status == kCompileOpenAtEnd || status == kCompileOperandExpected;
}

// Compares before storing, so flagsChanged is raised by a real change alone; it is not lowered
// here.
void SetFlag(int32_t flag, bool on) {
  const int32_t v = on ? 1 : 0;
  if (g_editor.flags[flag] != v) g_editor.flagsChanged = true;
  g_editor.flags[flag] = v;
}

void SetValuesMenu(bool on) {
  const int32_t v = on ? 1 : 0;
  if (g_editor.valuesMenu != v) g_editor.flagsChanged = true;
  g_editor.valuesMenu = v;
}

/*
** The keypad flags after a change: the whole list compiled for the OK flag
** and the error position, then each key probed after the tokens before the
** caret (see the flags' enum).
*/
void UpdateKeypadFlags() {
  // Costs up to eight compiles: one of the whole list and up to seven probes, each compiling the
  // tokens before the selection again.
  CalcEditor& e = g_editor;
  int32_t at = 0;
  const int32_t status = CompilePrefix(e.count, {}, &at);
  e.status = status;
  const bool whole = status == kCompileOk || status == kCompileOpenAtEnd;
  SetFlag(kKeypadOk, whole);
  // A whole expression puts the error position past the last cell; otherwise the compiler's
  // stopping point is clamped to the cells that exist.
  e.errorPosition = whole ? e.count : std::clamp(at, 0, e.count);
  SetFlag(kKeypadSelection, e.selStart > 0);
  // With the fault already in front of the caret every probe would stop there and switch all keys
  // off, so the keys are left on instead. The loop needs the flags from kKeypadDigits to
  // kKeypadUnits to be consecutive in the enum.
  if ((status == kCompileUnmatchedClose || status == kCompileMisplaced) && e.errorPosition < e.selStart) {
    for (int32_t f = kKeypadDigits; f <= kKeypadUnits; ++f) SetFlag(f, true);
    SetValuesMenu(true);
    return;
  }
  // Without memory nothing can be probed, so everything is switched off except the selection flag,
  // which does not come from compiling.
  if (status == kCompileOutOfMemory) {
    for (int32_t f = 0; f < kKeypadFlagCount; ++f) {
      if (f != kKeypadSelection) SetFlag(f, false);
    }
    SetValuesMenu(false);
    return;
  }
  // Tokens inside and after the selection are ignored: the selected ones would be replaced, and
  // the later ones do not decide what may be typed here.
  const int32_t n = e.selStart;
  auto probe = [&](CalcToken t) { return Usable(CompilePrefix(n, {t})); };
  // One token stands for its whole group in these probes: 0 for the digits, plus for the
  // operators, pi for anything that begins an operand, one angle unit for all units.
  SetFlag(kKeypadDigits, probe(0));
  SetFlag(kKeypadPoint, probe(kTokenPoint));
  const bool plus = probe(OperatorToken(kOpPlus));
  SetFlag(kKeypadOperators, plus);
  // Minus has a flag of its own because it can be allowed as a sign where plus is refused. Its own
  // probe is run only when plus has failed.
  SetFlag(kKeypadMinus, plus || probe(OperatorToken(kOpMinus)));
  const bool operand = probe(kTokenPi);
  SetFlag(kKeypadOperand, operand);
  SetValuesMenu(operand);
  SetFlag(kKeypadClose, probe(kTokenClose));
  SetFlag(kKeypadUnits, probe(kClassAngleUnit));
}

void ClearFlags() {
  for (int32_t f = 0; f < kKeypadFlagCount; ++f) SetFlag(f, false);
  SetValuesMenu(false);
}

// --- Selection and edits --------------------------------------------------------------

void ClearTyped() {
  g_editor.typedChars = 0;
  g_editor.typedBytes = 0;
  g_editor.typed[0] = '\0';
}

// Shows the caret at once and for a full interval, so it does not vanish just after a move or a
// keystroke.
void RestartBlink() {
  g_editor.caretShown = true;
  SetDeadline(&g_editor.caretDeadline, kBlinkMilliseconds);
}

/* The caret moved: the next edit counts as a first edit again. */
void CaretMoved() { g_editor.editedSinceMove = false; }

// The command state is marked stale only by the first edit after a caret move, while each edit
// makes the display stale.
void MarkEdited() {
  if (!g_editor.editedSinceMove) MarkCommandStateStale(6);
  g_editor.editedSinceMove = true;
  g_editor.displayStale = true;
}

// Passing no rectangle makes the drawing reuse the last one it was given.
void Redraw(TextPort* port) {
  if (port) DrawCalcExpression(port, nullptr);
}

/* Sets the selection; the active end is the one given last. */
void Select(int32_t anchor, int32_t active, TextPort* port) {
  // Out-of-range ends are clamped, so callers may pass one step too far, such as -1 for left at
  // the start. With 5 cells, Select(4, 1) gives 1 to 4 with the start active, and Select(4, 9)
  // gives 4 to 5 with the end active.
  CalcEditor& e = g_editor;
  anchor = std::clamp(anchor, 0, e.count);
  active = std::clamp(active, 0, e.count);
  e.activeIsStart = active < anchor;
  e.selStart = std::min(anchor, active);
  e.selEnd = std::max(anchor, active);
  if (e.selStart == e.selEnd) RestartBlink();
  Redraw(port);
}

int32_t ActiveEnd() { return g_editor.activeIsStart ? g_editor.selStart : g_editor.selEnd; }
int32_t OtherEnd() { return g_editor.activeIsStart ? g_editor.selEnd : g_editor.selStart; }

/*
** Replaces the cells [from, to) by the tokens; false (nothing changed, the
** keypad flags cleared) when the array cannot grow. The caret goes after
** the inserted tokens.
*/
bool ReplaceRange(int32_t from, int32_t to, std::initializer_list<CalcToken> tokens) {
  CalcEditor& e = g_editor;
  const int32_t inserted = static_cast<int32_t>(tokens.size());
  // Replacing [2, 4) of 7 cells by one token needs 7 - 2 + 1 = 6 cells, which fits without
  // growing. A pure deletion therefore cannot fail.
  const int32_t needed = e.count - (to - from) + inserted;
  if (needed > e.capacity) {
    // The block is grown through a copy of the pointer, which is stored only on success, so after
    // a failure the old cells are still in place.
    CalcEditorCell* grown = e.cells;
    const int32_t capacity = std::max(needed, e.capacity + kCellGrowth);
    if (!EngineReallocT(&grown, static_cast<size_t>(capacity) * sizeof(CalcEditorCell), true)) {
      ClearFlags();
      return false;
    }
    e.cells = grown;
    e.capacity = capacity;
  }
  // The replaced cells' nodes have to go before the move, which overwrites the only pointers to
  // them.
  FreeCellNodes(from, to);
  // Source and destination overlap, hence memmove. The nodes of the later cells move along with
  // them and need not be built again.
  std::memmove(e.cells + from + inserted, e.cells + to, static_cast<size_t>(e.count - to) * sizeof(CalcEditorCell));
  int32_t k = from;
  for (CalcToken t : tokens) e.cells[k++] = CalcEditorCell{nullptr, t, 0, 0, 0};
  e.count = needed;
  e.selStart = e.selEnd = from + inserted;
  e.activeIsStart = false;
  MarkEdited();
  return true;
}

// Openers minus closers over the whole list: positive while a bracket is open, negative when there
// is a closer too many. Function and call tokens that bring their own bracket count through
// IsOpeningToken.
int32_t Balance() {
  int32_t b = 0;
  for (int32_t i = 0; i < g_editor.count; ++i) {
    const CalcToken t = g_editor.cells[i].token;
    if (IsOpeningToken(t)) ++b;
    if (t == kTokenClose) --b;
  }
  return b;
}

/* Deletes [from, to); a single opener directly followed by ")" takes it along when the brackets then balance. */
void DeleteRange(int32_t from, int32_t to) {
  // Has to be read before the deletion, after which the cell at from is a different one.
  const bool opener = to - from == 1 && IsOpeningToken(g_editor.cells[from].token);
  ReplaceRange(from, to, {});
  // Deleting the opener of "()" leaves ")" with a balance of -1, so the orphaned closer goes too.
  // If another opener still needs it, the balance is positive and it stays.
  if (opener && from < g_editor.count && g_editor.cells[from].token == kTokenClose && Balance() <= 0) {
    ReplaceRange(from, from + 1, {});
  }
}

// The flags come first because they set the error position, which the redraw uses to colour the
// cells.
void AfterChange(TextPort* port) {
  UpdateKeypadFlags();
  if (g_editor.selStart == g_editor.selEnd) RestartBlink();
  Redraw(port);
}

// --- Layout and hit testing ---------------------------------------------------------

/* Lays the cells out in the rectangle on the port (see the header). */
void Layout(TextPort* port) {
  // Works in two passes: all cells share one line height, so each must be measured before any can
  // be placed. Hit testing and drawing rely on the positions left here.
  CalcEditor& e = g_editor;
  const TextContext context = {port, CellStyle(), 0, 0};
  const int32_t usable = std::max(e.rect.bottom - e.rect.top - 4, 1);
  int32_t height = 0, ascent = 0;
  for (int32_t i = 0; i < e.count; ++i) {
    CalcEditorCell& c = e.cells[i];
    if (!c.node) c.node = MakeCellNode(c.token);
    if (!c.node) continue;
    // Only nodes that are not clean are measured, so a repeated layout costs little.
    if (c.node->dirty != kNodeClean) MeasureMarkup(c.node, &context);
    height = std::max(height, c.node->ascent + c.node->descent + 2);
    ascent = std::max(ascent, c.node->ascent);
  }
  // The tallest cell sets the height, limited to what the rectangle can show but never under 12
  // pixels, which also keeps the division for the visible lines away from zero.
  e.lineHeight = std::max(std::min(height, usable), kMinLineHeight);
  e.maxAscent = ascent;
  int32_t x = e.rect.left + 2, line = 0;
  bool first = true;
  for (int32_t i = 0; i < e.count; ++i) {
    CalcEditorCell& c = e.cells[i];
    const int32_t w = c.node ? c.node->width : 0;
    // A cell wraps when its right edge would reach right - 2. In a rectangle from 0 to 200, a cell
    // 50 wide fits at x 147 (197) but wraps at 150 (200). The first cell never wraps, so even an
    // overlong one leaves no empty line above it.
    if (!first && x + w >= e.rect.right - 2) {
      ++line;
      x = e.rect.left + 2;
    }
    first = false;
    c.x = static_cast<int16_t>(std::clamp(x, -32768, 32767));
    c.line = line;
    c.y = static_cast<int16_t>(std::min(line * e.lineHeight + 2, 32767));
    x += w;
  }
  e.lineCount = line + 1;
  e.visibleLines = std::max(usable / e.lineHeight, 1);
  const int32_t caret = ActiveEnd();
  const int32_t caretLine = e.count == 0 ? 0 : e.cells[std::min(caret, e.count - 1)].line;
  if (caretLine < e.firstLine) e.firstLine = caretLine;
  if (caretLine >= e.firstLine + e.visibleLines) e.firstLine = caretLine - e.visibleLines + 1;
  // After a deletion the text may have fewer lines than were scrolled past; this brings the view
  // back.
  e.firstLine = std::clamp(e.firstLine, 0, std::max(e.lineCount - e.visibleLines, 0));
}

int32_t CellWidth(const CalcEditorCell& c) { return c.node ? c.node->width : 0; }

/* The token boundary nearest the point. */
int32_t BoundaryAt(TextPoint p) {
  const CalcEditor& e = g_editor;
  if (e.count == 0) return 0;
  // Adds the scrolled-off lines back, so the line found is counted from the start of the text and
  // can be compared with a cell's line.
  const int32_t offset = p.y - e.rect.top + e.firstLine * e.lineHeight - 2;
  if (offset < 0) return 0;
  const int32_t line = offset / std::max(e.lineHeight, 1);
  int32_t lastOnLine = -1;
  for (int32_t i = 0; i < e.count; ++i) {
    const CalcEditorCell& c = e.cells[i];
    if (c.line != line) continue;
    lastOnLine = i;
    // The first cell on the line whose right edge lies beyond the point decides. For a cell at x
    // 50 and 20 wide, 59 gives the boundary before it and 60 the one after it. A point left of the
    // line gives the line's first boundary.
    if (c.x + CellWidth(c) > p.x) return p.x < c.x + CellWidth(c) / 2 ? i : i + 1;
  }
  // Right of the last cell gives the boundary after it; on a line below the text the answer is the
  // end.
  if (lastOnLine >= 0) return lastOnLine + 1;
  return line >= e.cells[e.count - 1].line ? e.count : 0;
}

/* The x of a token boundary: the left edge of the cell after it, the right edge of the last cell, or left + 2. */
int32_t BoundaryX(int32_t i) {
  // Where the text wraps, a boundary belongs to the cell after it and so lies at the start of the
  // next line, not at the end of the previous one. BoundaryLine follows the same rule.
  const CalcEditor& e = g_editor;
  if (e.count == 0) return e.rect.left + 2;
  if (i < e.count) return e.cells[i].x;
  const CalcEditorCell& last = e.cells[e.count - 1];
  return last.x + CellWidth(last);
}

int32_t BoundaryLine(int32_t i) {
  const CalcEditor& e = g_editor;
  if (e.count == 0) return 0;
  return e.cells[std::min(i, e.count - 1)].line;
}

// In port coordinates, so a line scrolled out above the view has a top above the rectangle.
int32_t LineTop(int32_t line) {
  return g_editor.rect.top + (line - g_editor.firstLine) * g_editor.lineHeight + 2;
}

// Drawing twice in the same place restores the pixels, so each call toggles the caret and has to
// go with a matching change of caretShown. Before the first drawing the rectangle is empty and
// nothing is drawn.
void XorCaret(TextPort* port) {
  const TextRect& r = g_editor.caretRect;
  if (port && r.bottom > r.top) port->XorLine({r.left, r.top}, {r.left, r.bottom});
}

/* Selects the number around the caret: digits and points, with a minus before them that stands as a sign. */
void SelectNumber(TextPort* port) {
  // Scans both ways from the caret, so it works inside a number and at either of its edges.
  const CalcEditor& e = g_editor;
  int32_t start = e.selStart, end = e.selStart;
  while (start > 0 && IsNumberToken(e.cells[start - 1].token)) --start;
  while (end < e.count && IsNumberToken(e.cells[end].token)) ++end;
  if (start > 0 && IsMinusToken(e.cells[start - 1].token)) {
    const int32_t before = start - 2;
    if (before < 0 || IsOperatorToken(e.cells[before].token) || e.cells[before].token < kTokenClose) --start;
  }
  Select(start, end, port);
}

// --- Typing ---------------------------------------------------------------------------

/* Whether the item's text starts with the typed buffer, ignoring ASCII case. */
bool StartsWithTyped(std::string_view text) {
  // Only the text is lower-cased here, since AddTyped has already done so for the buffer. An empty
  // buffer matches nothing.
  const std::string_view typed(g_editor.typed, static_cast<size_t>(g_editor.typedBytes));
  if (typed.empty() || text.size() < typed.size()) return false;
  for (size_t i = 0; i < typed.size(); ++i) {
    char a = text[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != typed[i]) return false;
  }
  return true;
}

/* The tokens whose names start with the typed buffer: *found the only one when the count is 1. */
int32_t MatchTyped(CalcToken* found) {
  int32_t matches = 0;
  // *found is overwritten by each match, so it means something only when the count is 1.
  auto consider = [&](std::string_view name, CalcToken t) {
    if (!StartsWithTyped(name)) return;
    ++matches;
    *found = t;
  };
  // Names that cannot stand at the caret are left out, so they do not make an otherwise unique
  // name ambiguous.
  if (g_editor.flags[kKeypadOperand]) {
    for (int32_t n = 0; n < kBuiltinFunctionCount; ++n) consider(ListString(kCalcList, n), FunctionToken(n));
    const uint32_t n = ListCount(g_editor.candidates);
    for (uint32_t i = 0; i < n; ++i) {
      SketchObject* o = Candidate(static_cast<int32_t>(i));
      if (o && TypeIsA(o->type, kTypeFunction)) consider(GetLabelText(o, kLabelDerived), CallToken(static_cast<int32_t>(i)));
    }
  }
  if (g_editor.flags[kKeypadUnits]) {
    // Unit strings and unit tokens run in parallel: item 3 + u is distance unit u and item 6 + u
    // angle unit u, the same mapping as in the units pop-up.
    consider(ListString(kUnitList, 4), kClassDistanceUnit + 1);
    consider(ListString(kUnitList, 5), kClassDistanceUnit + 2);
    consider(ListString(kUnitList, 6), kClassAngleUnit + 0);
    consider(ListString(kUnitList, 7), kClassAngleUnit + 1);
  }
  return matches;
}

/* The character as a keypad key: a key character, the pi character or an operator, when its flag allows. */
bool TypeAsKey(std::string_view utf8, TextPort* port) {
  const std::string_view keys = ListString(kCalcList, kKeyCharsItem);
  if (utf8.size() == 1) {
    const size_t at = keys.find(utf8[0]);
    // The character's position in the string is its token, so the string must keep the order of
    // the tokens. "7" is found at 7 and gives the token 7.
    if (at != std::string_view::npos && at <= kTokenE) {
      const CalcToken t = static_cast<CalcToken>(at);
      // The opening bracket has no flag of its own; like pi and e it begins an operand and falls
      // under that flag.
      const int32_t flag = t <= 9 ? kKeypadDigits : t == kTokenPoint ? kKeypadPoint
                         : t == kTokenClose ? kKeypadClose : kKeypadOperand;
      return g_editor.flags[flag] && InsertCalcToken(t, port);
    }
    const std::string_view ops = ListString(kCalcList, kOperatorCharsItem);
    // The position is the operator's number. "-" occurs twice in the string and the search finds
    // the first, so typing it gives the minus operator and not the negation.
    const size_t op = ops.find(utf8[0]);
    if (op != std::string_view::npos) {
      const bool allowed = g_editor.flags[kKeypadOperators] || (op == kOpMinus && g_editor.flags[kKeypadMinus]);
      return allowed && InsertCalcToken(OperatorToken(static_cast<int32_t>(op)), port);
    }
  }
  // In UTF-8 the pi character takes more than one byte, so it cannot be found by the single-byte
  // search above and is compared as a whole.
  if (utf8 == ListString(kCalcList, kPiCharItem) && g_editor.flags[kKeypadOperand]) {
    return InsertCalcToken(kTokenPi, port);
  }
  return false;
}

/* Appends the character (ASCII lower-cased) to the typed buffer, which restarts after 20 characters. */
void AddTyped(std::string_view utf8) {
  CalcEditor& e = g_editor;
  // Restarting before the append keeps the buffer within its size, as there is room for exactly 20
  // characters of 4 bytes.
  if (e.typedChars >= kCalcTypedNameLength) ClearTyped();
  for (char c : utf8) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    e.typed[e.typedBytes++] = c;
  }
  e.typed[e.typedBytes] = '\0';
  ++e.typedChars;
}

// The form's number is the index of its letter in the string. Setting bit 0x20 turns an ASCII
// capital into its small letter.
bool IsVariableLetter(std::string_view utf8) {
  const std::string_view letters = ListString(kCalcList, kVariableLettersItem);
  return FormHasVariable(g_editor.form) && utf8.size() == 1 && static_cast<size_t>(g_editor.form) < letters.size() &&
         (utf8[0] | 0x20) == letters[static_cast<size_t>(g_editor.form)];
}

// --- The display ----------------------------------------------------------------------

struct DisplayValue {
  double value;
  int32_t angle, distance;
  bool unitless;
};

// Called by the parser for each placeholder of the value text: V becomes the number and U its
// unit. Given a parent, the node is appended there; without one a row is made, returned, and freed
// again on failure. The parent itself is never freed here.
int32_t DisplayCallout(MarkupNode** out, const char* name, int32_t length, MarkupNode* parent,
                       const ParseOptions* options) {
  const auto* v = static_cast<const DisplayValue*>(options->user);
  const std::string_view text(name, static_cast<size_t>(length));
  MarkupNode* holder = parent ? parent : NewMarkupNode(kRowNode, nullptr, 0);
  if (!holder) return kParseOutOfMemory;
  bool ok = false;
  if (text == "V") {
    MarkupNode* number = NumberToTextTree(v->value, kDisplayPrecision);
    if (number) AppendChildNode(holder, number);
    ok = number != nullptr;
  } else if (text == "U") {
    // Even a value without a unit appends an empty node, because the result is read as the
    // parent's last child and would otherwise be the node before the placeholder.
    ok = v->unitless ? NewMarkupNode(kEmptyNode, holder, 0) != nullptr
                     : UnitsToMarkup(v->angle, v->distance, holder, false);
  } else {
    if (!parent) FreeMarkupNode(holder);
    return kParseSyntaxError;
  }
  if (!ok) {
    if (!parent) FreeMarkupNode(holder);
    return kParseOutOfMemory;
  }
  *out = parent ? LastChild(parent) : holder;
  return kParseOk;
}

/* The heading of a function: its name and "(x) = " or the like. */
MarkupNode* Heading() {
  return Row(NewTextRun(g_editor.name ? g_editor.name : ""), Parsed(ListString(kCalcList, kEqualsItem + g_editor.form)));
}

/* " ...?" in a grey italic span. */
MarkupNode* Incomplete() {
  MarkupNode* span = NewMarkupNode(kStyleSpanNode, nullptr, 0);
  MarkupNode* text = span ? NewTextRun(ListString(kCalcList, kIncompleteItem)) : nullptr;
  if (!text) {
    FreeMarkupNode(span);
    return nullptr;
  }
  TextStyle& s = AsStyleSpan(span)->style;
  s.italic = kStyleOn;
  // Style channels are written as the value plus one, as for the error colour in
  // DrawCalcExpression, so 129 is a level of 128.
  s.red = s.green = s.blue = 129;
  AppendChildNode(span, text);
  return span;
}

// Takes over the list and frees the previous one. The sum of the change counters lets
// CalcEditorIdle notice a changed value without evaluating anything; objects that no longer exist
// are skipped.
void StoreDisplayReferences(HandleList parents) {
  CalcEditor& e = g_editor;
  ListFree(&e.displayRefs);
  e.displayRefs = parents;
  e.changeSum = 0;
  for (uint32_t item : ListSpan(parents)) {
    if (const SketchObject* o = ObjectFromHandle(item)) e.changeSum += o->changeCounter;
  }
  SetDeadline(&e.checkDeadline, kValueCheckMilliseconds);
  e.hasDisplay = true;
}

int64_t ReferenceSum() {
  int64_t sum = 0;
  for (uint32_t item : ListSpan(g_editor.displayRefs)) {
    if (const SketchObject* o = ObjectFromHandle(item)) sum += o->changeCounter;
  }
  return sum;
}

/* Appends closing brackets while the definition compiles to "a bracket is still open", at most ten. */
int32_t CloseAndCompile(CalcDefinition* d) {
  // The brackets stay in the definition, so the caller can compile the same tokens again with
  // outputs. "2*(3" becomes "2*(3)". With more than ten open brackets the status stays open, and
  // the display falls back to a shorter prefix.
  int32_t at = 0;
  int32_t status = CompileCalculation(d, g_editor.candidates, nullptr, nullptr, nullptr, &at);
  for (int32_t k = 0; status == kCompileOpenAtEnd && k < kMaxClosingTries; ++k) {
    if (!InsertCalcTokenAt(d, d->count, kTokenClose)) return kCompileOutOfMemory;
    status = CompileCalculation(d, g_editor.candidates, nullptr, nullptr, nullptr, &at);
  }
  return status;
}

// --- Pop-up menus ----------------------------------------------------------------------

CalcPopupItem* PopupItem(int32_t id) {
  // Searches by the id the menu gave the entry, not by its position, because separators take no
  // entry here.
  for (int32_t i = 0; i < g_editor.popupCount; ++i) {
    auto* item = ChunkedArrayAtT<CalcPopupItem>(g_editor.popup, i);
    if (item && item->id == id) return item;
  }
  return nullptr;
}

/* Appends an entry drawn from the tree (which it takes); false when it cannot be added. */
bool AddEntry(void* menu, int32_t* counter, int32_t token, MarkupNode* tree, bool checked) {
  if (!tree) return false;
  CalcPopupItem* item = ChunkedArrayAtT<CalcPopupItem>(g_editor.popup, g_editor.popupCount);
  char text[128];
  // The menu gets a plain-text version while the tree is kept for drawing the entry as
  // mathematics.
  WriteOptions plain = {};
  plain.flags = kWritePlainText;
  const size_t length = WriteMarkup(tree, std::span<char>(text, sizeof text - 1), &plain);
  // WriteMarkup may report more than fits, so the length is capped, and the cut is moved so that
  // it does not split a UTF-8 character.
  text[Utf8FitLength(std::string_view(text, std::min(length, sizeof text - 1)), sizeof text - 1)] = '\0';
  int32_t id = 0;
  if (!item || !AppendPopupMenuItem(menu, 3, text, checked ? 1 : 0, 1, counter, &id)) {
    FreeMarkupNode(tree);
    return false;
  }
  *item = {id, token, tree};
  // Counted only once the entry is filled in, so FreeCalcPopupItems never meets a half-made one.
  ++g_editor.popupCount;
  return true;
}

bool AddSeparator(void* menu, int32_t* counter) {
  int32_t id = 0;
  return AppendPopupMenuItem(menu, 0, nullptr, 0, 0, counter, &id) != 0;
}

MarkupNode* VariableEntry() {
  if (g_editor.form == kFormROfTheta) return NewSymbolNode(kSymbolTheta);
  return NewTextRun(ListString(kCalcList, kVariableNameItem + g_editor.form));
}

// Stops at the first entry that cannot be added; BuildCalcPopupItems then discards the entries
// made so far.
bool BuildEntries(void* menu, int32_t kind, int32_t* counter) {
  const uint32_t n = ListCount(g_editor.candidates);
  switch (kind) {
    case kCalcPopupValues:
      if (FormHasVariable(g_editor.form)) {
        if (!AddEntry(menu, counter, kTokenVariable, VariableEntry(), false) || !AddSeparator(menu, counter)) {
          return false;
        }
      }
      for (uint32_t i = 0; i < n; ++i) {
        SketchObject* o = Candidate(static_cast<int32_t>(i));
        if (!o || !TypeIsA(o->type, kTypeValue)) continue;
        // The token carries the object's index among the candidates, not its place in the menu, as
        // objects of other types are skipped.
        if (!AddEntry(menu, counter, ValueToken(static_cast<int32_t>(i)), ComposeObjectText(o, nullptr, -1, false),
                      false)) {
          return false;
        }
      }
      return AddSeparator(menu, counter) &&
             AddEntry(menu, counter, kCommandNewParameter, NewTextRun(ListString(kCalcList, kNewParameterItem)), false) &&
             AddSeparator(menu, counter) && AddEntry(menu, counter, kTokenPi, NewSymbolNode(kSymbolPi), false) &&
             AddEntry(menu, counter, kTokenE, NewTextRun(ListString(kCalcList, kEMenuItem)), false);
    case kCalcPopupFunctions: {
      int32_t objects = 0;
      for (uint32_t i = 0; i < n; ++i) {
        SketchObject* o = Candidate(static_cast<int32_t>(i));
        if (!o || !TypeIsA(o->type, kTypeFunction)) continue;
        if (!AddEntry(menu, counter, CallToken(static_cast<int32_t>(i)), ComposeObjectText(o, nullptr, -1, false),
                      false)) {
          return false;
        }
        ++objects;
      }
      // The separator is added only below actual function objects, so the menu does not begin with
      // one.
      if (objects > 0 && !AddSeparator(menu, counter)) return false;
      for (int32_t f = 0; f < kBuiltinFunctionCount; ++f) {
        if (!AddEntry(menu, counter, FunctionToken(f), Parsed(ListString(kCalcList, kFunctionMarkupItem + f)), false)) {
          return false;
        }
        if (f == kFnArctan && !AddSeparator(menu, counter)) return false;
      }
      return true;
    }
    case kCalcPopupUnits:
      for (int32_t u = 0; u < 3; ++u) {
        if (!AddEntry(menu, counter, kClassDistanceUnit + u, NewTextRun(ListString(kUnitList, 3 + u)), false)) return false;
      }
      if (!AddSeparator(menu, counter)) return false;
      for (int32_t u = 0; u < 2; ++u) {
        if (!AddEntry(menu, counter, kClassAngleUnit + u, NewTextRun(ListString(kUnitList, 6 + u)), false)) return false;
      }
      return true;
    case kCalcPopupForms:
      for (int32_t f = kFormYOfX; f <= kFormThetaOfR; ++f) {
        if (f == kFormROfTheta && !AddSeparator(menu, counter)) return false;
        // Form entries use the same command range as the new-parameter entry, so PickCalcPopupItem
        // has to look at the pop-up's kind before it reads the token.
        if (!AddEntry(menu, counter, kCommandNewParameter + f, Parsed(ListString(kCalcList, kFormMarkupItem + f)),
                      f == g_editor.form)) {
          return false;
        }
      }
      return true;
    default: return false;
  }
}

}  // namespace

void SetCalcNewParameterSource(CalcNewParameterFn source) { g_newParameter = source; }

bool BeginCalcEditor(const CalcDefinition* definition, HandleList candidates, std::string_view name,
                     CalcRedrawFn redraw, void* user) {
  // An editor that is still open is closed first and its expression dropped. This happens even if
  // the allocations below then fail.
  if (g_editor.open) EndCalcEditor(nullptr);
  CalcEditor e = {};
  const int32_t count = definition ? std::max(definition->count, 0) : 0;
  e.capacity = count + kCellGrowth;
  e.cells = static_cast<CalcEditorCell*>(EngineAlloc(static_cast<size_t>(e.capacity) * sizeof(CalcEditorCell), 0));
  e.name = static_cast<char*>(EngineAlloc(name.size() + 1, 0));
  if (!e.cells || !e.name) {
    // Nothing has reached g_editor yet, so freeing the two local blocks is enough.
    EngineFree(e.cells);
    EngineFree(e.name);
    return false;
  }
  std::memcpy(e.name, name.data(), name.size());
  e.name[name.size()] = '\0';
  for (int32_t i = 0; i < count; ++i) e.cells[i] = CalcEditorCell{nullptr, definition->tokens[i], 0, 0, 0};
  e.open = true;
  e.form = definition ? std::clamp(definition->form, 0, kFunctionFormCount - 1) : kFormPlain;
  e.candidates = candidates;
  e.count = count;
  e.selStart = e.selEnd = count;
  e.rect = {0, 0, 200, 40};
  e.redraw = redraw;
  e.user = user;
  e.displayStale = true;
  g_editor = e;
  // From here on the helpers work on g_editor, so they must come after the assignment.
  ClearTyped();
  UpdateKeypadFlags();
  // Makes the first GetCalcKeypadState report a change even if all flags happen to equal their
  // zeroed start.
  g_editor.flagsChanged = true;
  RestartBlink();
  return true;
}

// A null definition discards the edit. If the tokens cannot be copied, the answer is false and the
// caller's definition is untouched, but the editor is closed all the same. Success does not mean
// the expression compiles: it is written as it stands.
bool EndCalcEditor(CalcDefinition* definition) {
  CalcEditor& e = g_editor;
  if (!e.open) return false;
  bool ok = true;
  if (definition) {
    CalcDefinition written = {};
    ok = Prefix(e.count, {}, &written);
    if (ok) {
      // Close what is still open: at most one bracket per opener, and never past a memory failure.
      int32_t at = 0;
      // One round more than there are open brackets: for "(2+(3" the balance is 2, two rounds each
      // add a closer, and the third compile finds nothing open and stops.
      const int32_t most = std::max(BracketBalance(written.tokens, written.count), 0) + 1;
      for (int32_t k = 0; k < most; ++k) {
        if (CompileCalculation(&written, e.candidates, nullptr, nullptr, nullptr, &at) != kCompileOpenAtEnd) break;
        if (!InsertCalcTokenAt(&written, written.count, kTokenClose)) break;
      }
      // The old tokens are released only now that the replacement exists; the assignment then
      // passes the new ones to the caller.
      FreeCalcDefinition(definition);
      *definition = written;
    }
  }
  FreeCalcPopupItems();
  // The nodes are reached through the cells, so they must be freed before the array is.
  FreeCellNodes(0, e.count);
  ListFree(&e.displayRefs);
  EngineFree(e.cells);
  EngineFree(e.name);
  e = CalcEditor{};
  return ok;
}

int32_t GetCalcEditorMode() { return g_editor.form; }

// Returns the full count even when room is smaller, so a call with room 0 asks for the size.
int32_t GetCalcEditorTokens(CalcToken* out, int32_t room) {
  for (int32_t i = 0; i < std::min(room, g_editor.count); ++i) out[i] = g_editor.cells[i].token;
  return g_editor.count;
}

void GetCalcSelection(int32_t* start, int32_t* end) {
  *start = g_editor.selStart;
  *end = g_editor.selEnd;
}

void SetCalcSelection(int32_t start, int32_t end, TextPort* port) {
  Select(start, end, port);
  CaretMoved();
  // The probes depend on the tokens before the selection, so moving it can change which keys are
  // usable.
  UpdateKeypadFlags();
}

HandleList GetCalcEditorCandidates() { return g_editor.candidates; }

int32_t AppendCalcCandidate(SketchObject* object) {
  CalcEditor& e = g_editor;
  if (!e.open || !object) return -1;
  // An object already among the candidates keeps its index and is not added twice.
  if (const int32_t at = ListIndexOf(e.candidates, object->handle); at >= 0) return at;
  // An index must fit into the token's index bits, so the list is full at kTokenIndexMask + 1
  // entries.
  if (ListCount(e.candidates) > kTokenIndexMask || !ListAppendObject(&e.candidates, object)) return -1;
  UpdateKeypadFlags();
  return static_cast<int32_t>(ListCount(e.candidates)) - 1;
}

// Reading clears the change mark, so with two callers only the first would learn of a change.
bool GetCalcKeypadState(int32_t flags[kKeypadFlagCount], int32_t* valuesMenu) {
  std::memcpy(flags, g_editor.flags, sizeof g_editor.flags);
  if (valuesMenu) *valuesMenu = g_editor.valuesMenu;
  const bool changed = g_editor.flagsChanged;
  g_editor.flagsChanged = false;
  return changed;
}

// The returned bool tells whether the display needs rebuilding; whether the expression compiles is
// in *status.
bool GetCalcCompileStatus(int32_t* status) {
  *status = g_editor.status;
  return g_editor.displayStale;
}

/*
** The display: the longest prefix that compiles (closing brackets added as
** needed) as mathematics, a function after its heading; in a plain
** calculation that compiled whole, " = " and its value with its unit (or
** " = undefined"); " ...?" when the whole list did not compile.
*/
MarkupNode* BuildCalcDisplayMarkup() {
  CalcEditor& e = g_editor;
  // Cleared before the work, so a failed build is not asked for again until something changes.
  e.displayStale = false;
  const bool function = FormHasVariable(e.form);
  if (e.count == 0) return function ? Heading() : NewMarkupNode(kEmptyNode, nullptr, 0);
  CalcDefinition d = {};
  int32_t n = e.count;
  if (!Prefix(n, {}, &d)) return nullptr;
  int32_t status = CloseAndCompile(&d);
  // Brackets added by CloseAndCompile do not count against this, so "2*(3" is whole and shows its
  // value.
  const bool whole = status == kCompileOk;
  // Drops one token at a time from the end: "3+4*" fails with 4 tokens and "3+4" compiles with 3.
  // The definition is copied afresh each round, as the last attempt may have added brackets to it.
  while (status != kCompileOk && status != kCompileOutOfMemory && n > 1) {
    --n;
    FreeCalcDefinition(&d);
    if (!Prefix(n, {}, &d)) return nullptr;
    status = CloseAndCompile(&d);
  }
  if (status == kCompileOutOfMemory) {
    FreeCalcDefinition(&d);
    return nullptr;
  }
  MarkupNode* tree = nullptr;
  if (status == kCompileOk) {
    CompiledExpression compiled = {};
    HandleList parents = 0;
    int32_t at = 0;
    // A second compile, this time with outputs, because CloseAndCompile asks for the status alone.
    if (CompileCalculation(&d, e.candidates, nullptr, &compiled, &parents, &at) != kCompileOk) {
      FreeCalcDefinition(&d);
      return nullptr;
    }
    tree = CalculationTextTree(e.form, parents, &compiled, function ? NewTextRun(e.name) : nullptr, nullptr);
    if (tree && !function && whole) {
      MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
      double value = 0;
      const bool defined = EvaluateCalculation(&compiled, ParentsOfList(parents), &value);
      // Shown without a unit when the dimensions do not agree or both exponents are 0.
      DisplayValue v = {value, compiled.angleExponent, compiled.distanceExponent,
                        compiled.dimensionInvalid != 0 ||
                            (compiled.angleExponent == 0 && compiled.distanceExponent == 0)};
      ParseOptions options = {};
      options.placeholder = DisplayCallout;
      options.user = &v;
      MarkupNode* tail = row ? Parsed(ListString(kCalcList, defined ? kValueItem : kUndefinedItem), &options) : nullptr;
      if (tail) {
        AppendChildNode(row, tree);
        AppendChildNode(row, tail);
        tree = row;
      } else {
        FreeMarkupNode(row);
        FreeMarkupNode(tree);
        tree = nullptr;
      }
    }
    FreeCompiledExpression(&compiled);
    if (tree) {
      // The list passes to the editor when there is a tree to watch; without one it is freed here.
      StoreDisplayReferences(parents);
    } else {
      ListFree(&parents);
    }
  } else {
    // Not even the first token compiles, so only the heading, or nothing, stands before the
    // incomplete mark.
    tree = function ? Heading() : NewMarkupNode(kEmptyNode, nullptr, 0);
  }
  FreeCalcDefinition(&d);
  if (tree && !whole) {
    MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
    MarkupNode* tail = row ? Incomplete() : nullptr;
    if (!tail) {
      FreeMarkupNode(row);
      FreeMarkupNode(tree);
      return nullptr;
    }
    AppendChildNode(row, tree);
    AppendChildNode(row, tail);
    tree = row;
  }
  return tree;
}

// Meant to be called repeatedly. It answers true until BuildCalcDisplayMarkup has run, not just
// once per change.
bool CalcEditorIdle(TextPort* port) {
  CalcEditor& e = g_editor;
  if (!e.open) return false;
  if (e.selStart == e.selEnd && DeadlinePassed(e.caretDeadline)) {
    e.caretShown = !e.caretShown;
    XorCaret(port);
    SetDeadline(&e.caretDeadline, kBlinkMilliseconds);
  }
  // Only a plain calculation shows a value, so functions need no watching. The counters are
  // compared at most every 500 milliseconds.
  if (e.form == kFormPlain && e.hasDisplay && DeadlinePassed(e.checkDeadline)) {
    const int64_t sum = ReferenceSum();
    if (sum != e.changeSum) {
      e.changeSum = sum;
      e.displayStale = true;
    }
    SetDeadline(&e.checkDeadline, kValueCheckMilliseconds);
  }
  return e.displayStale;
}

void DrawShadedExprItem(TextPort* port, MarkupNode* node, const TextRect& rect, int32_t baseline) {
  if (!port || !node) return;
  const ColorRef window = GetSystemWindowColor();
  // The subtraction may wrap in unsigned arithmetic, but read as a signed number it is negative
  // and becomes 1. White 255 turns into 230, and a channel of 10 into 1.
  auto shade = [](uint32_t channel) { return static_cast<uint32_t>(std::max<int32_t>(channel - kShadeStep, 1)); };
  const uint32_t colour = shade(window & 0xFF) | shade((window >> 8) & 0xFF) << 8 | shade((window >> 16) & 0xFF) << 16;
  port->FillRect(rect, colour);
  const TextContext context = {port, CellStyle(), rect.left, baseline};
  DrawMarkup(node, &context);
}

void DrawCalcExpression(TextPort* port, const TextRect* rect) {
  CalcEditor& e = g_editor;
  if (!e.open || !port) return;
  if (rect) e.rect = *rect;
  // Comes before the painting because it makes missing nodes, places the cells and settles which
  // line is on top.
  Layout(port);
  port->FillRect(e.rect, GetSystemWindowColor());
  TextStyle error = CellStyle();
  // Style channels hold the value plus one: the red 0xC0 (192) is written as 193, and the zero
  // green and blue as 1.
  error.red = static_cast<int16_t>((kErrorColour & 0xFF) + 1);
  error.green = static_cast<int16_t>(((kErrorColour >> 8) & 0xFF) + 1);
  error.blue = static_cast<int16_t>(((kErrorColour >> 16) & 0xFF) + 1);
  for (int32_t i = 0; i < e.count; ++i) {
    CalcEditorCell& c = e.cells[i];
    if (!c.node || c.line < e.firstLine || c.line >= e.firstLine + e.visibleLines) continue;
    const int32_t top = LineTop(c.line);
    const TextRect cell = {c.x, top, c.x + CellWidth(c), top + e.lineHeight};
    const int32_t baseline = top + e.maxAscent;
    // Values keep their shaded box even after the error position; the other cells there change to
    // the error colour.
    if (TokenClass(c.token) == kClassValue) {
      DrawShadedExprItem(port, c.node, cell, baseline);
    } else {
      const TextContext context = {port, i >= e.errorPosition ? error : CellStyle(), c.x, baseline};
      DrawMarkup(c.node, &context);
    }
    if (i >= e.selStart && i < e.selEnd) port->InvertRect(cell);
  }
  const int32_t line = BoundaryLine(e.selStart);
  const int32_t x = BoundaryX(e.selStart);
  e.caretRect = {x, LineTop(line), x + 1, LineTop(line) + e.lineHeight};
  // The fill above wiped the old caret, so a single XOR puts it back. When caretShown is false it
  // stays off until the next blink.
  if (e.selStart == e.selEnd && e.caretShown) XorCaret(port);
}

void CalcEditorMouseDown(TextPoint point, bool shift, TextPort* port) {
  CalcEditor& e = g_editor;
  if (!e.open) return;
  // Hit testing reads the stored positions, which may be out of date after an edit.
  if (port) Layout(port);
  const int32_t b = BoundaryAt(point);
  CaretMoved();
  e.rememberedValid = false;
  // A second press counts as a double click when it comes before the deadline set by the last
  // short click, lies within 4 pixels of it both ways and finds nothing selected.
  const bool again = !DeadlinePassed(e.clickDeadline) && std::abs(point.x - e.lastClick.x) <= kDoubleClickSlop &&
                     std::abs(point.y - e.lastClick.y) <= kDoubleClickSlop && e.selStart == e.selEnd;
  e.clickDeadline = 0;
  if (again) {
    SelectNumber(port);
    UpdateKeypadFlags();
    // Leaves pressed unset, so moving the mouse before releasing does not disturb the selected
    // number.
    return;
  }
  // With shift the fixed end of the present selection stays the anchor, so the click extends it.
  e.anchor = shift ? OtherEnd() : b;
  Select(e.anchor, b, port);
  e.pressed = true;
  e.pressTick = GetTickCount();
  e.pressPoint = point;
  UpdateKeypadFlags();
}

void CalcEditorMouseMove(TextPoint point, TextPort* port) {
  CalcEditor& e = g_editor;
  if (!e.open || !e.pressed) return;
  const int32_t b = BoundaryAt(point);
  // Most small movements stay at the same boundary and need no redraw. The keypad flags are left
  // until the button is released.
  if (b == ActiveEnd()) return;
  Select(e.anchor, b, port);
  if (e.redraw) e.redraw(e.user);
}

void CalcEditorMouseUp(TextPoint point, TextPort*) {
  CalcEditor& e = g_editor;
  if (!e.open || !e.pressed) return;
  e.pressed = false;
  // The unsigned difference stays right when the tick counter wraps round. A press held over 250
  // milliseconds, or released at another boundary than the anchor, does not begin a double click.
  if (GetTickCount() - e.pressTick <= kClickHoldMilliseconds && BoundaryAt(point) == e.anchor) {
    e.lastClick = e.pressPoint;
    SetDeadline(&e.clickDeadline, kDoubleClickMilliseconds);
  }
  UpdateKeypadFlags();
}

void CalcEditorKey(int32_t key, bool shift, TextPort* port) {
  CalcEditor& e = g_editor;
  if (!e.open) return;
  if (port) Layout(port);
  const bool vertical = key == kCalcKeyUp || key == kCalcKeyDown;
  if (!vertical) e.rememberedValid = false;
  const bool empty = e.selStart == e.selEnd;
  // Selects without a port, because AfterChange redraws once at the end.
  auto move = [&](int32_t to) {
    CaretMoved();
    if (shift) {
      Select(OtherEnd(), to, nullptr);
    } else {
      Select(to, to, nullptr);
    }
  };
  switch (key) {
    // Without shift an existing selection collapses to the side of the arrow instead of moving a
    // step beyond it.
    case kCalcKeyLeft: move(shift ? ActiveEnd() - 1 : empty ? e.selStart - 1 : e.selStart); break;
    case kCalcKeyRight: move(shift ? ActiveEnd() + 1 : empty ? e.selEnd + 1 : e.selEnd); break;
    case kCalcKeyUp:
    case kCalcKeyDown: {
      const int32_t active = ActiveEnd();
      if (!e.rememberedValid) {
        e.rememberedX = BoundaryX(active);
        e.rememberedValid = true;
      }
      const int32_t line = BoundaryLine(active) + (key == kCalcKeyUp ? -1 : 1);
      int32_t to = 0;
      // Up from the first line goes to the start and down from the last line to the end.
      if (line < 0) {
        to = 0;
      } else if (e.count == 0 || line > e.cells[e.count - 1].line) {
        to = e.count;
      } else {
        // Aims at the middle of the target line. That line may be outside the view, but BoundaryAt
        // adds back the scrolling that LineTop subtracts.
        to = BoundaryAt({e.rememberedX, LineTop(line) + e.lineHeight / 2});
      }
      move(to);
      break;
    }
    case kCalcKeyBackspace:
      if (!empty) {
        DeleteRange(e.selStart, e.selEnd);
      } else if (e.selStart > 0) {
        DeleteRange(e.selStart - 1, e.selStart);
      }
      break;
    case kCalcKeyDelete:
      if (!empty) {
        DeleteRange(e.selStart, e.selEnd);
      } else if (e.selStart < e.count) {
        DeleteRange(e.selStart, e.selStart + 1);
      }
      break;
    case kCalcKeySelectAll:
      CaretMoved();
      Select(0, e.count, nullptr);
      break;
    case kCalcKeyHome: move(0); break;
    case kCalcKeyEnd: move(e.count); break;
    default: return;
  }
  ClearTyped();
  AfterChange(port);
}

bool InsertCalcToken(CalcToken token, TextPort* port) {
  CalcEditor& e = g_editor;
  if (!e.open) return false;
  // An inserted token ends the name being typed; otherwise its letters would count towards the
  // next one.
  ClearTyped();
  const bool caret = e.selStart == e.selEnd;
  // Typing ")" in front of an existing one steps over it when no bracket is open: in "sin(30)"
  // with the caret after 30, the caret moves on and nothing is added.
  if (token == kTokenClose && caret && e.selStart < e.count && e.cells[e.selStart].token == kTokenClose &&
      Balance() <= 0) {
    CaretMoved();
    Select(e.selStart + 1, e.selStart + 1, nullptr);
    AfterChange(port);
    return true;
  }
  if (!ReplaceRange(e.selStart, e.selEnd, {token})) {
    Redraw(port);
    return false;
  }
  if (IsOpeningToken(token)) {
    bool onlyClosing = true;
    for (int32_t i = e.selStart; i < e.count && onlyClosing; ++i) onlyClosing = e.cells[i].token == kTokenClose;
    // An opener brings its closer along at the end of the text, or when only closers follow and
    // they are too few. Typing "(" inside "()" gives "((" and ")", balance 1, so one more ")" is
    // added.
    if (e.selStart == e.count || (Balance() > 0 && onlyClosing)) {
      const int32_t at = e.selStart;
      // ReplaceRange leaves the caret after the new closer, so it is set back between the
      // brackets.
      if (ReplaceRange(at, at, {kTokenClose})) Select(at, at, nullptr);
    }
  }
  AfterChange(port);
  return true;
}

bool CalcEditorTypeChar(uint32_t character, TextPort* port) {
  CalcEditor& e = g_editor;
  if (!e.open) return false;
  // Zero, surrogates and values above 0x10FFFF are refused before the encoding.
  if (character == 0 || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) return false;
  char utf8[8];
  const size_t length = EncodeUtf8(character, utf8);
  const std::string_view c(utf8, length);
  // Must be read before AddTyped, which restarts a full buffer and counts the new character.
  const bool wasEmpty = e.typedChars == 0 || e.typedChars >= kCalcTypedNameLength;
  AddTyped(c);
  // The variable's letter counts as the variable only at the start of a name; later on it may be
  // part of a function's name.
  if (wasEmpty && e.flags[kKeypadOperand] && IsVariableLetter(c)) return InsertCalcToken(kTokenVariable, port);
  CalcToken found = 0;
  const int32_t matches = MatchTyped(&found);
  if (matches == 1) return InsertCalcToken(found, port);
  if (matches > 1) {
    // While several names still fit, a character that is also a key is entered as one at once.
    // Otherwise it just waits in the buffer, and the character counts as taken either way.
    TypeAsKey(c, port);
    return true;
  }
  // The buffer fits no name any more, so this character begins a new one and is tried by itself as
  // variable or key.
  ClearTyped();
  AddTyped(c);
  if (e.flags[kKeypadOperand] && IsVariableLetter(c)) return InsertCalcToken(kTokenVariable, port);
  return TypeAsKey(c, port);
}

bool BuildCalcPopupItems(void* menu, int32_t kind, int32_t* counter) {
  FreeCalcPopupItems();
  g_editor.popup = NewChunkedArray(sizeof(CalcPopupItem), 32, 16, 0);
  if (!g_editor.popup) return false;
  g_editor.popupKind = kind;
  if (!BuildEntries(menu, kind, counter)) {
    FreeCalcPopupItems();
    return false;
  }
  return true;
}

bool PickCalcPopupItem(int32_t id, TextPort* port) {
  CalcEditor& e = g_editor;
  const CalcPopupItem* item = PopupItem(id);
  if (!e.open || !item) return false;
  const int32_t token = item->token;
  if (e.popupKind == kCalcPopupValues && token == kCommandNewParameter) {
    // The source gets the address of the list, so it can add the new parameter there; the index it
    // returns then names the value. A negative index inserts nothing.
    const int32_t index = g_newParameter ? g_newParameter(&e.candidates) : -1;
    return index >= 0 && InsertCalcToken(ValueToken(index), port);
  }
  if (e.popupKind == kCalcPopupForms) {
    const int32_t form = token - kCommandNewParameter;
    if (form != e.form && form >= kFormYOfX && form <= kFormThetaOfR) {
      e.form = form;
      for (int32_t i = 0; i < e.count; ++i) {
        // Only the variable looks different from form to form, so the other cells keep their nodes
        // and Layout rebuilds just these.
        if (e.cells[i].token == kTokenVariable) FreeCellNodes(i, i + 1);
      }
      // The tokens are unchanged and no edit is recorded, so the display has to be marked stale
      // here.
      e.displayStale = true;
      AfterChange(port);
    }
    return true;
  }
  return InsertCalcToken(static_cast<CalcToken>(token), port);
}

SketchObject* CalcPopupItemObject(int32_t id) {
  const CalcPopupItem* item = PopupItem(id);
  // In the other pop-ups a token holds no candidate index, so the kind is checked before the token
  // is taken apart.
  if (!item || (g_editor.popupKind != kCalcPopupValues && g_editor.popupKind != kCalcPopupFunctions)) return nullptr;
  const CalcToken t = static_cast<CalcToken>(item->token);
  if (TokenClass(t) != kClassValue && TokenClass(t) != kClassCall) return nullptr;
  return Candidate(TokenIndex(t));
}

// The tree still belongs to the pop-up; the caller must not free it or keep it beyond
// FreeCalcPopupItems.
MarkupNode* CalcPopupItemMarkup(int32_t id) {
  const CalcPopupItem* item = PopupItem(id);
  return item ? item->tree : nullptr;
}

void FreeCalcPopupItems() {
  CalcEditor& e = g_editor;
  // The trees are reached through the array and have to be freed before it. With no pop-up open
  // the count is 0 and the loop does nothing.
  for (int32_t i = 0; i < e.popupCount; ++i) {
    if (auto* item = ChunkedArrayAtT<CalcPopupItem>(e.popup, i)) FreeMarkupNode(item->tree);
  }
  FreeChunkedArray(e.popup);
  e.popup = nullptr;
  e.popupCount = 0;
}
