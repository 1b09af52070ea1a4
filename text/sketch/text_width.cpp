/*
 * Changes a selected caption's wrap width by dragging the handle at the bottom right of its
 * bounds. BeginTextWidthDrag records the state before the drag, DragTextWidth rewraps the text as
 * the pointer moves and EndTextWidthDrag fits the width to the lines; they share g_drag and must
 * run in that order. Undo and redo both exchange the recorded state with the caption's own.
 */
#include "text/sketch/text_width.h"

#include <algorithm>
#include <cstring>

#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/undo_records.h"
#include "core/services/display_metrics.h"
#include "core/undo/undo.h"
#include "text/drawing/text_drawing.h"
#include "text/labels/object_text.h"
#include "text/markup/line_stack.h"
#include "text/markup/markup_node.h"
#include "text/sketch/caption_edit.h"

namespace {

constexpr int16_t kActionResizeCaption = 20;  // "Resize Caption"

// The drag in progress.
struct WidthDrag {
  // Null while no drag runs, which makes the drag and end functions return at once.
  SketchObject* caption;
  int32_t grab;
};
WidthDrag g_drag = {};

// Entry 20's payload: the caption and the frame's left and top and the wrap width of the other state.
struct TextWidthEntry {
  ObjectHandle caption;
  int16_t left;
  int16_t top;
  int32_t width;
};
static_assert(sizeof(TextWidthEntry) == 12, "entry 20 holds 12 bytes");

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

/* The wrap width of the caption, or without one the width its frame gives the text. */
int32_t CurrentWidth(const SketchObject* caption) {
  const int32_t wrap = caption->textTree ? GetWrapWidth(caption->textTree, nullptr) : 0;
  if (wrap > 0) return wrap;
  // The bounds include a text margin on either side: 210 across with a margin of 5 leaves 200 for
  // the text.
  return caption->bounds.right - caption->bounds.left - 2 * g_displayMetrics.TextMarginX;
}

void SetWidth(SketchObject* caption, int32_t width) {
  // An existing line stack keeps its grow setting; a tree without one gets 1.
  const LineStackNode* stack = AsLineStack(FindLineStack(caption->textTree));
  SetWrapWidth(&caption->textTree, width, stack ? stack->grow : 1);
}

ResultCode SwapTextWidthUndo(int32_t, uint32_t* payload, uint32_t length, uint32_t*, uint32_t) {
  if (length < sizeof(TextWidthEntry)) return kResultDamaged;
  TextWidthEntry entry;
  std::memcpy(&entry, payload, sizeof entry);
  SketchObject* caption = ObjectFromHandle(entry.caption);
  if (!caption || !caption->textTree) return kResultDataMissing;
  InvalidateObject(caption);
  // Taken before the bounds and the width change, so the payload ends up with the state being left
  // and the next application returns to it.
  const TextWidthEntry now{entry.caption, caption->bounds.left, caption->bounds.top, CurrentWidth(caption)};
  const int32_t dx = entry.left - caption->bounds.left, dy = entry.top - caption->bounds.top;
  // Right and bottom move by the same distance as left and top: bounds from 100 to 300 with a
  // recorded left of 120 become 120 to 320.
  caption->bounds = {entry.left, entry.top, Clamp16(caption->bounds.right + dx), Clamp16(caption->bounds.bottom + dy)};
  SetWidth(caption, entry.width);
  RelayoutObjectText(caption, true);
  std::memcpy(payload, &now, sizeof now);
  return kResultOk;
}

// No free function is needed, as the entry holds a handle and numbers and owns no memory.
constexpr UndoEntryOps kTextWidthOps = {SwapTextWidthUndo, nullptr};

}  // namespace

bool HasTextWidthHandle(const SketchObject* object) {
  // Null counts as having no handle, so the hit test can pass its object on unchecked.
  return object && object->constructionCode == kCodeIndependent && object->kind == kKindCaption &&
         object->selectable && IsSelected(object);
}

bool HitTextWidthHandle(const SketchObject* object, TextPoint point) {
  if (!HasTextWidthHandle(object)) return false;
  const Rect16& b = object->bounds;
  return point.x >= b.right - kTextWidthHandleSize && point.x <= b.right && point.y >= b.bottom - kTextWidthHandleSize &&
         point.y <= b.bottom;
}

bool BeginTextWidthDrag(SketchObject* caption, TextPoint point) {
  // The hit test comes first because it also rejects a null caption, before textTree is read.
  if (!HitTextWidthHandle(caption, point) || !caption->textTree) return false;
  const int32_t width = CurrentWidth(caption);
  // The grab is how far the pointer lies past the wrap width, which keeps the edge from jumping at
  // the first move. With left 100, width 200 and a press at 306 it is 6; a pointer at 326 then
  // gives a width of 220.
  g_drag = {caption, point.x - caption->bounds.left - width};
  // The type word is worked out over objects chained by scratchLink, so clearing the link makes
  // this caption a list of one.
  caption->scratchLink = nullptr;
  const UndoSpec spec{kActionResizeCaption, CommonTypeWord(caption, &SketchObject::scratchLink), 0, nullptr};
  uint32_t* cursor = nullptr;
  if (UndoRecord* record = NewUndoRecord(&spec, 1, sizeof(TextWidthEntry), &cursor)) {
    AppendUndoWord(&cursor, kUndoEntryCaptionPosition, sizeof(TextWidthEntry));
    // Recorded once, before the first change, so all the moves of a drag are undone as a single
    // step.
    const TextWidthEntry entry{caption->handle, caption->bounds.left, caption->bounds.top, width};
    std::memcpy(cursor, &entry, sizeof entry);
    LinkUndoRecord(record, false);
  }
  return true;
}

void DragTextWidth(TextPoint point) {
  SketchObject* caption = g_drag.caption;
  if (!caption || !caption->defined || !caption->textTree) return;
  const int32_t width = std::max(kMinimumDraggedWidth, point.x - caption->bounds.left - g_drag.grab);
  // Vertical moves, and moves that stay below the minimum width, cause no new layout.
  if (width == GetWrapWidth(caption->textTree, nullptr)) return;
  SetWidth(caption, width);
  RelayoutObjectText(caption, true);
}

void EndTextWidthDrag() {
  SketchObject* caption = g_drag.caption;
  // Cleared before the checks, so the drag is over even when the caption can no longer be fitted.
  g_drag = {};
  if (!caption || !caption->defined || !caption->textTree) return;
  InvalidateObject(caption);
  Sketch* page = CurrentPage();
  TextPort* port = AcquireMeasurePort(page, nullptr);
  const TextContext context{port, ResolvedObjectTextStyle(caption), 0, 0};
  // If fitting narrows the text from 200 to 180, the shift is 20 for right-aligned text, 10 for
  // centred and 0 for left-aligned, which keeps the aligned edge or centre in place.
  const int32_t shift = FitCaptionWrapWidth(&caption->textTree, &context);
  ReleaseMeasurePort(page, port);
  caption->bounds.left = Clamp16(caption->bounds.left + shift);
  caption->bounds.right = Clamp16(caption->bounds.right + shift);
  RelayoutObjectText(caption, true);
}

void InstallTextWidth() { RegisterUndoEntryOps(kUndoEntryCaptionPosition, &kTextWidthOps); }
