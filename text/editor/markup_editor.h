// The formatted-text editor: one MarkupNode tree edited in place. It keeps
// the selection and caret, selects with the mouse (a second click within 4
// pixels and 500 ms selects a word; a press held 250 ms becomes a drag),
// moves by keys (up and down by a pixel search), types and pastes plain
// text or mark-up, inserts structures and symbols, deletes, breaks lines,
// aligns, styles, cuts and copies in two forms, and undoes and redoes the
// last run of edits. Its owner gives it callbacks for changes, the style
// and the end, and takes the tree afterwards (captions in a sketch:
// text/sketch/caption_edit.h).
//
// The editor is driven by events: a press, moves and a release (and the
// same three for the wrap-width drag) each return at once, timed by the
// engine's deadlines, so nothing re-enters the engine in the middle of an
// operation. It draws nothing by itself: the page's repaint calls
// RedrawEditor into the view's off-screen image, and the caret's blink and
// every change only invalidate what they touch.
//
// Text comes in as UTF-8 with one text position per character; bytes that
// are not valid UTF-8 are read as Windows-1252.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/text_style.h"
#include "platform/text_port.h"
#include "text/drawing/text_drawing.h"

struct MarkupNode;
struct MarkupEditor;

// Initial selections of NewMarkupEditor.
enum EditorInitialSelection : int32_t {
  kEditorCaretAtStart = 0,
  kEditorCaretAtEnd = 1,
  kEditorSelectAll = 2,
};

// Key codes of EditorKey.
enum EditorKeyCode : int32_t {
  kEditorKeyLeft = 2,
  kEditorKeyRight = 3,
  kEditorKeyUp = 4,
  kEditorKeyDown = 5,
  kEditorKeyBackspace = 6,
  kEditorKeyDelete = 7,
  kEditorKeyEnter = 8,
  kEditorKeySelectAll = 9,
  kEditorKeyHome = 10,
  kEditorKeyEnd = 11,
  kEditorKeyAlignLeft = 12,
  kEditorKeyAlignRight = 13,
  kEditorKeyAlignCentre = 14,
  kEditorKeyAlignCentre2 = 15,
  kEditorKeyFraction = 16,        // node kind 8
  kEditorKeyBrackets = 17,        // 3
  kEditorKeyParentheses = 18,     // 2
  kEditorKeyBraces = 19,          // 4
  kEditorKeySuperscript = 20,     // 10
  kEditorKeyRadical = 21,         // 6
  kEditorKeyAbsoluteValue = 22,   // 5
  kEditorKeySubscript = 23,       // 12
  kEditorKeySymbol = 0x800,       // + the code of the math-symbol character
};

// What the mouse is doing with the editor.
enum EditorTracking : int32_t {
  kEditorNotTracking = 0,
  kEditorSelecting = 1,   // a press inside the text, until its release
  kEditorWrapDrag = 2,    // the wrap-width drag of the grow corner
};

inline constexpr int32_t kEditorDoubleClickPixels = 4;
inline constexpr uint32_t kEditorDoubleClickMs = 500;
inline constexpr uint32_t kEditorHoldMs = 250;
inline constexpr uint32_t kEditorBlinkMs = 500;

using EditorChangeFn = void (*)(MarkupEditor* editor, uint32_t userWord);
using EditorStyleFn = void (*)(MarkupEditor* editor, const TextStyle* style);
using EditorEndFn = void (*)(MarkupEditor* editor, int32_t commit);

struct MarkupEditor {
  TextContext context;        // the measuring port, the base style, the pen at the text's origin
  Rect16 frame;               // the edit area
  MarkupNode* root;           // the tree being edited (operations may replace it)
  int32_t snapshotPending;    // 1: the next edit starts a new undo step
  int32_t selectionStart;
  int32_t selectionEnd;       // equal to the start for a caret
  TextStyle currentStyle;     // the style at the selection, as last reported
  int32_t anchorAtStart;      // 1: the selection's fixed end is its start
  uint32_t doubleClickDeadline;
  TextPoint lastClick;
  int32_t columnValid;        // up and down reuse the remembered column
  int32_t wordMode;           // the extra answer of the press's hit test
  int32_t caretDrawn;         // the caret line is shown
  TextPoint caretTop, caretBottom;
  uint32_t caretDeadline;     // the next blink; 0 stops blinking
  int32_t columnX, columnPosition;
  EditorChangeFn change;      // text or selection changed
  uint32_t userWord;
  EditorStyleFn styleChanged; // or null
  EditorEndFn end;            // called when the editor is freed
  MarkupNode* snapshotTree;   // before the current undo step, or after an undo
  int32_t snapshotValid;      // 1: undo restores the snapshot; 0: it holds an undone state (redo)
  int32_t snapshotStart, snapshotEnd;
  TextStyle typingStyle;      // for the next typed text at a caret; all unset when none
  // The mouse, between a press and its release.
  int32_t tracking;           // EditorTracking
  int32_t dragging;           // the press became a drag: the moving end follows the pointer
  uint32_t holdDeadline;      // 250 ms after the press
  TextPoint pressPoint;
  int32_t wrapStartWidth;     // the wrap drag: the width and pointer x at its start
  int32_t wrapStartX;
  void* owner;                // the owner's record, for its callbacks
};

/*
** A new editor on the tree (which stays the owner's) in the context's
** style, its pen at the frame's left and the frame's top plus the root's
** ascent (the root measured first when dirty); the initial selection
** (EditorInitialSelection); the current style reported; the caret shown
** when the selection is empty. Null when memory is short.
*/
MarkupEditor* NewMarkupEditor(MarkupNode* root, const TextContext* context, const Rect16& frame,
                              int32_t initialSelection, EditorChangeFn change, uint32_t userWord,
                              EditorStyleFn styleChanged, EditorEndFn end);

/* Calls the end callback with the commit flag, then frees the snapshot and the record (not the tree). */
void FreeMarkupEditor(MarkupEditor* editor, int32_t commit);

// --- The caret and drawing ------------------------------------------------------------

/*
** The caret is shown only while the selection is empty: showing clears the
** typing style, computes the caret line at the selection, invalidates it
** and arms the blink at 500 ms; hiding stops the blink and invalidates a
** shown caret; the blink (from the page tick) toggles it when its deadline
** has passed.
*/
void ShowEditorCaret(MarkupEditor* editor);
void HideEditorCaret(MarkupEditor* editor);
void BlinkEditorCaret(MarkupEditor* editor);

/*
** Draws the editor on a port: the frame filled with the window colour, the
** tree at the pen, then the selection highlight or the caret when shown.
*/
void RedrawEditor(MarkupEditor* editor, TextPort* port);

/* The editor's frame; false without an editor. */
bool GetEditorFrame(const MarkupEditor* editor, Rect16* frame);

// --- Selection and the mouse ------------------------------------------------------------

/*
** Sets the selection (ordered, within the tree): nothing when unchanged; a
** shown caret is hidden; a new caret is shown (the change callback runs
** only when the old selection was a range), a range runs the change
** callback; the style is reported and the next edit starts a new undo step.
*/
void SetEditorSelection(MarkupEditor* editor, int32_t start, int32_t end);

/*
** A press in the text. A press within 4 pixels of the last click before the
** double-click deadline, at a caret, selects the word around the caret.
** Otherwise the position under the point becomes a caret, or with extend
** the moving end of the selection, and the press is tracked: held past 250
** ms it becomes a drag (EditorMouseMove extends the selection to the
** pointer); released before, it arms the double-click deadline.
*/
void EditorMouseDown(MarkupEditor* editor, TextPoint point, bool extend);
void EditorMouseMove(MarkupEditor* editor, TextPoint point);
void EditorMouseUp(MarkupEditor* editor, TextPoint point);

/*
** The wrap-width drag: from the press on, the tree's wrap width is the
** starting width plus the pointer's horizontal movement (positive widths
** only), each change laid out and passed to the change callback. The drag
** is one step of the editor's undo.
*/
void DragEditorWrapWidth(MarkupEditor* editor, TextPoint point);
void DragEditorWrapWidthMove(MarkupEditor* editor, TextPoint point);
void EndEditorWrapWidthDrag(MarkupEditor* editor, TextPoint point);

/* The end of the selection that moves with Shift and the pointer (the other end is fixed). */
int32_t EditorMovingEnd(const MarkupEditor* editor);

/* Whether the editor is tracking a press (EditorTracking). */
int32_t EditorTrackingState(const MarkupEditor* editor);

// --- Keys, text and the clipboard -----------------------------------------------------------

/* A key command (EditorKeyCode) with the Shift state; false for a code the editor has no use for. */
bool EditorKey(MarkupEditor* editor, int32_t code, bool shift);

/*
** Inserts UTF-8 text at the selection as one undo run: line breaks (CR,
** LF, CR LF and LF CR counting as one) break the line, a NUL ends the text,
** a tab becomes a blank and other control characters are dropped. False
** when nothing could be inserted (memory).
*/
bool EditorInsertText(MarkupEditor* editor, const char* text, size_t length);

/*
** Pastes mark-up (parsed; invalid mark-up beeps and changes nothing) or
** plain text at the selection; a paste that inserts nothing beeps.
*/
void EditorPaste(MarkupEditor* editor, const char* data, size_t length, bool markup);

/* Deletes the selection (nothing at a caret). */
void EditorClear(MarkupEditor* editor);

/* Whether the editor's selection holds some text (a range, not a caret). */
bool EditorHasSelection(const MarkupEditor* editor);
void EditorSelectAll(MarkupEditor* editor);

/*
** The selection as mark-up and as plain text, each a new NUL-terminated
** engine block (lengths without the NUL); both null for an empty selection
** or when memory is short (which beeps). Cut also deletes it.
*/
void EditorCut(MarkupEditor* editor, char** markup, size_t* markupLength, char** plain, size_t* plainLength);
void EditorCopy(MarkupEditor* editor, char** markup, size_t* markupLength, char** plain, size_t* plainLength);

/* Applies the set fields of the style to the selection, or to the typing style at a caret. */
void EditorApplyStyle(MarkupEditor* editor, const TextStyle& style);

/* The style at the selection (the typing style laid over it at a caret). */
TextStyle EditorCurrentStyle(MarkupEditor* editor);

// --- Undo ------------------------------------------------------------------------------------

/* Undo (true) or redo (false) of the last run of edits; nothing when not possible. */
void EditorUndo(MarkupEditor* editor, bool undo);
bool EditorCanUndo(const MarkupEditor* editor, bool redo);

/*
** Before an edit (pending 0) and at a selection change (1): with a valid
** snapshot only the pending flag is set when no step is pending or the
** value is 1; otherwise the tree is copied as the new snapshot with the
** selection. A copy that fails leaves no snapshot (undo is not offered).
*/
void SnapshotEditorUndo(MarkupEditor* editor, int32_t pending);

/* A deep copy of the tree in *out: 0, or 2 when memory is short (*out null). */
int32_t CopyMarkupTree(const MarkupNode* tree, MarkupNode** out);
