// The editor's record, caret, drawing, selection, mouse and undo. The
// edits are in text/editor/editor_edits.cpp.
#include "text/editor/markup_editor.h"

#include <algorithm>
#include <cstdlib>

#include "core/base/engine_memory.h"
#include "core/model/page_extent.h"
#include "core/services/command_refresh.h"
#include "core/services/deadlines.h"
#include "text/editing/range_walks.h"
#include "text/editor/editor_internal.h"
#include "text/markup/line_stack.h"
#include "text/markup/markup_node.h"

namespace {

// Keeps the editor's selection, caret, layout and undo state consistent as mouse events and
// commands arrive. The mouse handlers turn points into text positions and pass them to
// SetEditorSelection, which stores the ordered range, reports the style and marks the next edit as
// a new undo step. Caret code only invalidates the page; the pixels come from RedrawEditor. Undo
// holds one spare tree that is swapped with the live one, and snapshotValid tells whether that
// tree is the state to undo or to redo to. A change to the tree must therefore be preceded by a
// snapshot and followed by a new layout.
constexpr int32_t kUndoStateGroup = 6;

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

/* Adds the caret line (a pixel either side) to the page's invalid rectangle. */
void InvalidateCaretLine(const MarkupEditor* e) {
  // The caret can lean, so either end may have the smaller x: a top at 12 and a bottom at 10 give
  // a rectangle from 9 to 14.
  const Rect16 r{Clamp16(std::min(e->caretTop.x, e->caretBottom.x) - 1), Clamp16(e->caretTop.y - 1),
                 Clamp16(std::max(e->caretTop.x, e->caretBottom.x) + 2), Clamp16(e->caretBottom.y + 1)};
  UnionDirtyRect(&r);
}

}  // namespace

// --- What the edits share ------------------------------------------------------------------

namespace editor {

// A width of 0 means that there is no wrap to keep, and RestoreWrap then does nothing.
KeptWrap KeepWrap(MarkupNode* root) {
  KeptWrap kept{0, 0};
  kept.width = root ? GetWrapWidth(root, nullptr) : 0;
  if (const LineStackNode* stack = AsLineStack(root ? FindLineStack(root) : nullptr)) kept.grow = stack->grow;
  return kept;
}

void RestoreWrap(MarkupEditor* e, const KeptWrap& kept) {
  // Acts only when the wrap has been lost. SetWrapWidth gets the address of the root because it
  // may put another node there.
  if (kept.width != 0 && e->root && GetWrapWidth(e->root, nullptr) == 0) SetWrapWidth(&e->root, kept.width, kept.grow);
}

// The order matters: normalising may return another root and lose the wrap, the wrap affects the
// layout, and the pen needs the ascent that measuring yields.
void SettleTree(MarkupEditor* e, const KeptWrap& kept) {
  if (!e->root) return;
  if (e->root->normalize) e->root = NormalizeMarkup(e->root, &e->context.style);
  RestoreWrap(e, kept);
  if (e->root->dirty != kNodeClean) MeasureMarkup(e->root, &e->context);
  e->context.penY = e->frame.top + e->root->ascent;
}

int32_t TreePositions(const MarkupEditor* e) { return e->root ? e->root->positions : 0; }

// The bare store, for callers that have just changed the tree: unlike SetEditorSelection it leaves
// the caret, the change callback and the undo step to them. Clamping covers a tree that became
// shorter, so 3 to 9 in a tree of 5 positions becomes 3 to 5.
void StoreSelection(MarkupEditor* e, int32_t start, int32_t end) {
  const int32_t n = TreePositions(e);
  start = std::clamp(start, 0, n);
  end = std::clamp(end, 0, n);
  e->selectionStart = std::min(start, end);
  e->selectionEnd = std::max(start, end);
  NotifyEditorStyle(e);
}

int32_t MovingEnd(const MarkupEditor* e) { return e->anchorAtStart ? e->selectionEnd : e->selectionStart; }

void ExtendSelectionTo(MarkupEditor* e, int32_t position) {
  const int32_t fixed = e->anchorAtStart ? e->selectionStart : e->selectionEnd;
  // Crossing the fixed end turns the selection round. With 4 to 9 fixed at 4, extending to 2 gives
  // 2 to 4 with the flag 0, so MovingEnd answers 2.
  e->anchorAtStart = position >= fixed ? 1 : 0;
  SetEditorSelection(e, std::min(fixed, position), std::max(fixed, position));
}

void NotifyEditorStyle(MarkupEditor* e) {
  e->currentStyle = EditorCurrentStyle(e);
  if (e->styleChanged) e->styleChanged(e, &e->currentStyle);
}

void NotifyChange(MarkupEditor* e) {
  if (e->change) e->change(e, e->userWord);
}

}  // namespace editor

using namespace editor;

// --- The record ------------------------------------------------------------------------------

MarkupEditor* NewMarkupEditor(MarkupNode* root, const TextContext* context, const Rect16& frame,
                              int32_t initialSelection, EditorChangeFn change, uint32_t userWord,
                              EditorStyleFn styleChanged, EditorEndFn end) {
  if (!root || !context) return nullptr;
  // The zero fill matters: fields not set below start as no snapshot, no deadline, no tracking and
  // a selection at 0.
  auto* e = static_cast<MarkupEditor*>(EngineAlloc(sizeof(MarkupEditor), kAllocZeroFill));
  if (!e) return nullptr;
  e->context = *context;
  e->frame = frame;
  e->root = root;
  e->change = change;
  e->userWord = userWord;
  e->styleChanged = styleChanged;
  e->end = end;
  if (root->dirty != kNodeClean) MeasureMarkup(root, &e->context);
  e->context.penX = frame.left;
  e->context.penY = frame.top + root->ascent;
  const int32_t n = root->positions;
  switch (initialSelection) {
    case kEditorCaretAtEnd: e->selectionStart = e->selectionEnd = n; break;
    case kEditorSelectAll: e->selectionEnd = n; break;
    default: break;
  }
  e->anchorAtStart = 1;
  NotifyEditorStyle(e);
  if (e->selectionStart == e->selectionEnd) ShowEditorCaret(e);
  return e;
}

void FreeMarkupEditor(MarkupEditor* e, int32_t commit) {
  if (!e) return;
  HideEditorCaret(e);
  if (e->end) e->end(e, commit);
  // Undo swaps the trees, so the snapshot freed here can be the tree first given to
  // NewMarkupEditor. The owner has to take e->root, not the pointer it passed in.
  FreeMarkupNode(e->snapshotTree);
  EngineFree(e);
}

// --- The caret and drawing --------------------------------------------------------------------

void ShowEditorCaret(MarkupEditor* e) {
  if (!e || !e->root || e->selectionStart != e->selectionEnd) return;
  FillTextStyle(&e->typingStyle, 0);
  // The old line must be invalidated before CaretRectAt overwrites its ends.
  if (e->caretDrawn) InvalidateCaretLine(e);
  CaretRectAt(e->root, &e->context, e->selectionStart, &e->caretTop, &e->caretBottom);  // leaning with italics
  e->caretDrawn = 1;
  InvalidateCaretLine(e);
  SetDeadline(&e->caretDeadline, kEditorBlinkMs);
}

void HideEditorCaret(MarkupEditor* e) {
  if (!e) return;
  // Cleared before the early return, since a caret in the dark half of its blink would otherwise
  // come back at the next deadline.
  e->caretDeadline = 0;
  if (!e->caretDrawn) return;
  e->caretDrawn = 0;
  InvalidateCaretLine(e);
}

void BlinkEditorCaret(MarkupEditor* e) {
  if (!e || e->caretDeadline == 0 || !DeadlinePassed(e->caretDeadline)) return;
  e->caretDrawn = !e->caretDrawn;
  InvalidateCaretLine(e);
  SetDeadline(&e->caretDeadline, kEditorBlinkMs);
}

void RedrawEditor(MarkupEditor* e, TextPort* port) {
  if (!e || !e->root || !port) return;
  // Draws with a copy of the context, so the editor's own measuring port stays in place.
  TextContext c = e->context;
  c.port = port;
  EraseRectWindowColor(&c, {e->frame.left, e->frame.top, e->frame.right, e->frame.bottom});
  DrawMarkup(e->root, &c);
  if (e->selectionStart != e->selectionEnd) {
    HighlightRange(e->root, &c, e->selectionStart, e->selectionEnd);
  } else if (e->caretDrawn) {
    // Exclusive-or drawing erases a line drawn twice; it works here because the frame has just
    // been repainted.
    port->XorLine(e->caretTop, e->caretBottom);
  }
}

bool GetEditorFrame(const MarkupEditor* e, Rect16* frame) {
  if (!e) return false;
  *frame = e->frame;
  return true;
}

// --- The style -------------------------------------------------------------------------------

TextStyle EditorCurrentStyle(MarkupEditor* e) {
  TextStyle style = e->context.style;
  const int32_t s = e->selectionStart, end = e->selectionEnd;
  if (s != end) {
    RangeTextStyle(e->root, &e->context, s, end, &style);
    return style;
  }
  // A caret takes the style of the character before it: at 5 the range 4 to 5 is asked. At 0 the
  // base style stands.
  if (s > 0) RangeTextStyle(e->root, &e->context, s - 1, s, &style);
  OverlayTextStyle(&style, e->typingStyle);
  return style;
}

// --- Selection -------------------------------------------------------------------------------

void SetEditorSelection(MarkupEditor* e, int32_t start, int32_t end) {
  const int32_t n = TreePositions(e);
  start = std::clamp(start, 0, n);
  end = std::clamp(end, 0, n);
  if (start > end) std::swap(start, end);
  // Leaving here also keeps the typing style and the current undo run.
  if (start == e->selectionStart && end == e->selectionEnd) return;
  const bool wasRange = e->selectionStart != e->selectionEnd;
  HideEditorCaret(e);
  e->selectionStart = start;
  e->selectionEnd = end;
  // Cleared before the report below; ShowEditorCaret clears it too, but only after the style has
  // gone out.
  if (start == end) FillTextStyle(&e->typingStyle, 0);
  NotifyEditorStyle(e);
  if (start == end) ShowEditorCaret(e);
  if (start != end || wasRange) NotifyChange(e);
  SnapshotEditorUndo(e, 1);
}

void EditorSelectAll(MarkupEditor* e) {
  if (!e) return;
  e->anchorAtStart = 1;
  SetEditorSelection(e, 0, TreePositions(e));
}

// --- The mouse --------------------------------------------------------------------------------

namespace {

int32_t PositionUnder(MarkupEditor* e, TextPoint point, int32_t* extra) {
  int32_t position = 0;
  PositionAtPoint(e->root, &e->context, point, &position, extra);
  return position;
}

/* The selection follows the pointer: the fixed end stays, the other goes to the position under the point. */
void FollowPointer(MarkupEditor* e, TextPoint point) { ExtendSelectionTo(e, PositionUnder(e, point, nullptr)); }

}  // namespace

void EditorMouseDown(MarkupEditor* e, TextPoint point, bool extend) {
  if (!e || !e->root) return;
  e->columnValid = 0;
  if (e->doubleClickDeadline != 0 && !DeadlinePassed(e->doubleClickDeadline) &&
      std::abs(point.x - e->lastClick.x) <= kEditorDoubleClickPixels &&
      std::abs(point.y - e->lastClick.y) <= kEditorDoubleClickPixels && e->selectionStart == e->selectionEnd) {
    // Disarmed so that a third press starts as a plain one. Tracking stays off, so the release
    // does not disturb the selected word.
    e->doubleClickDeadline = 0;
    int32_t start = 0, end = 0;
    WordBoundsAt(e->root, &e->context, e->selectionStart, &start, &end, e->wordMode != 0);
    e->anchorAtStart = 1;
    SetEditorSelection(e, start, end);
    return;
  }
  e->doubleClickDeadline = 0;
  int32_t extra = 0;
  const int32_t position = PositionUnder(e, point, &extra);
  // Kept for a second press, which passes it to WordBoundsAt.
  e->wordMode = extra;
  if (extend) {
    ExtendSelectionTo(e, position);
  } else {
    e->anchorAtStart = 1;
    SetEditorSelection(e, position, position);
  }
  e->tracking = kEditorSelecting;
  e->dragging = 0;
  e->pressPoint = point;
  SetDeadline(&e->holdDeadline, kEditorHoldMs);
}

void EditorMouseMove(MarkupEditor* e, TextPoint point) {
  if (!e) return;
  if (e->tracking == kEditorWrapDrag) {
    DragEditorWrapWidthMove(e, point);
    return;
  }
  if (e->tracking != kEditorSelecting) return;
  if (!e->dragging) {
    // Movement during the first 250 ms is ignored, so a slight shift within a click selects
    // nothing.
    if (!DeadlinePassed(e->holdDeadline)) return;
    e->dragging = 1;
  }
  FollowPointer(e, point);
}

void EditorMouseUp(MarkupEditor* e, TextPoint point) {
  if (!e) return;
  if (e->tracking == kEditorWrapDrag) {
    EndEditorWrapWidthDrag(e, point);
    return;
  }
  if (e->tracking != kEditorSelecting) return;
  e->tracking = kEditorNotTracking;
  // A press held past the deadline without a move falls through: the selection still extends to
  // the release point, and no double click is armed.
  if (!e->dragging && !DeadlinePassed(e->holdDeadline)) {
    SetDeadline(&e->doubleClickDeadline, kEditorDoubleClickMs);
    e->lastClick = e->pressPoint;
    return;
  }
  FollowPointer(e, point);
  e->dragging = 0;
}

int32_t EditorMovingEnd(const MarkupEditor* e) { return e ? MovingEnd(e) : 0; }

int32_t EditorTrackingState(const MarkupEditor* e) { return e ? e->tracking : kEditorNotTracking; }

// --- The wrap-width drag -------------------------------------------------------------------------

void DragEditorWrapWidth(MarkupEditor* e, TextPoint point) {
  if (!e || !e->root) return;
  int32_t width = GetWrapWidth(e->root, nullptr);
  // Without a wrap width the drag starts from the width as laid out.
  if (width <= 0) width = e->root->width + e->root->overhang;
  e->wrapStartWidth = width;
  e->wrapStartX = point.x;
  e->tracking = kEditorWrapDrag;
  HideEditorCaret(e);
  SnapshotEditorUndo(e, 0);
}

void DragEditorWrapWidthMove(MarkupEditor* e, TextPoint point) {
  if (!e || e->tracking != kEditorWrapDrag || !e->root) return;
  // Measured from the press, not from the last move: width 200 pressed at x 150 gives 180 at x
  // 130.
  const int32_t width = e->wrapStartWidth + point.x - e->wrapStartX;
  if (width <= 0 || width == GetWrapWidth(e->root, nullptr)) return;
  const LineStackNode* stack = AsLineStack(FindLineStack(e->root));
  if (!SetWrapWidth(&e->root, width, stack ? stack->grow : 0)) return;
  // KeepWrap runs after SetWrapWidth, so it is the new width that survives normalising.
  SettleTree(e, KeepWrap(e->root));
  StoreSelection(e, e->selectionStart, e->selectionEnd);
  NotifyChange(e);
}

void EndEditorWrapWidthDrag(MarkupEditor* e, TextPoint point) {
  if (!e || e->tracking != kEditorWrapDrag) return;
  // Must come before tracking is cleared, as the move ignores calls outside a drag.
  DragEditorWrapWidthMove(e, point);
  e->tracking = kEditorNotTracking;
  e->snapshotPending = 1;  // what follows is a step of its own
  ShowEditorCaret(e);
}

// --- Undo --------------------------------------------------------------------------------------

int32_t CopyMarkupTree(const MarkupNode* tree, MarkupNode** out) {
  *out = tree ? DuplicateSubtree(tree) : nullptr;
  return tree && !*out ? 2 : 0;
}

void SnapshotEditorUndo(MarkupEditor* e, int32_t pending) {
  if (!e) return;
  // Selecting sets pending to 1, the first edit then copies the tree and sets 0, and further edits
  // keep that copy, so one undo takes back the whole run. After an undo snapshotValid is 0, so the
  // next call replaces the redo tree.
  if (e->snapshotTree && e->snapshotValid && (e->snapshotPending == 0 || pending == 1)) {
    e->snapshotPending = pending;
    return;
  }
  FreeMarkupNode(e->snapshotTree);
  e->snapshotTree = nullptr;
  e->snapshotValid = 0;
  MarkupNode* copy = nullptr;
  if (CopyMarkupTree(e->root, &copy) == 0 && copy) {
    // Laid out now, so that an undo can swap it in ready to draw.
    MeasureMarkup(copy, &e->context);
    e->snapshotTree = copy;
    e->snapshotValid = 1;
    e->snapshotStart = e->selectionStart;
    e->snapshotEnd = e->selectionEnd;
  }
  MarkCommandStateStale(kUndoStateGroup);
  e->snapshotPending = pending;
}

bool EditorCanUndo(const MarkupEditor* e, bool redo) {
  if (!e || !e->snapshotTree) return false;
  return redo ? !e->snapshotValid : e->snapshotValid != 0;
}

void EditorUndo(MarkupEditor* e, bool undo) {
  if (!EditorCanUndo(e, !undo)) return;
  HideEditorCaret(e);
  std::swap(e->root, e->snapshotTree);
  // Read before the fields take the current selection, which the opposite command will restore.
  const int32_t start = e->snapshotStart, end = e->snapshotEnd;
  e->snapshotStart = e->selectionStart;
  e->snapshotEnd = e->selectionEnd;
  e->snapshotValid = undo ? 0 : 1;
  // After a redo the snapshot is valid again; this makes the next edit copy the tree instead of
  // joining the redone run.
  e->snapshotPending = 1;
  // The tree comes back as it was: laid out, not normalised again.
  if (e->root->dirty != kNodeClean) MeasureMarkup(e->root, &e->context);
  e->context.penY = e->frame.top + e->root->ascent;
  StoreSelection(e, start, end);
  NotifyChange(e);
  ShowEditorCaret(e);
  MarkCommandStateStale(kUndoStateGroup);
  // Reported again because ShowEditorCaret has cleared the typing style that StoreSelection's
  // report may have included.
  NotifyEditorStyle(e);
}

bool EditorHasSelection(const MarkupEditor* editor) {
  return editor && editor->selectionStart != editor->selectionEnd;
}
