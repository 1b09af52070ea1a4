#include "text/sketch/caption_edit.h"

#include <algorithm>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/motion_state.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/sketch_tick.h"
#include "core/model/undo_records.h"
#include "core/model/update_observers.h"
#include "core/prefs/prefs.h"
#include "core/services/colour_values.h"
#include "core/services/command_refresh.h"
#include "core/services/display_metrics.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "core/undo/undo.h"
#include "text/drawing/text_drawing.h"
#include "text/editing/range_walks.h"
#include "text/editor/markup_editor.h"
#include "text/labels/captions.h"
#include "text/labels/object_text.h"
#include "text/markup/line_stack.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"
#include "text/sketch/text_styles.h"

namespace {

constexpr int32_t kTypeCaption = 19;
constexpr int16_t kCaptionTypeWord = 36;     // string list 0: one caption (2 x 19 - 2)
constexpr int16_t kActionEditCaption = 15;   // "Edit Caption"
constexpr int32_t kMinimumWrapWidth = 20;
constexpr int32_t kRightEdgeGap = 20;
constexpr int32_t kWrapSlack = 5;
constexpr int32_t kGroupEditing = 5;
constexpr int32_t kGroupUndo = 6;
constexpr int32_t kGroupTextStyle = 14;

// The running edit (one in the whole program).
struct CaptionEditState {
  MarkupEditor* editor;
  SketchObject* caption;
  Sketch* page;
  bool newCaption;
  bool ending;
  int32_t minimumHeight;
  UpdateObserver observer;
};
CaptionEditState g_edit = {};

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

Rect16 GrownFrame(const Rect16& f) {
  return {Clamp16(f.left - kEditFrameGrowX), Clamp16(f.top - kEditFrameGrowY), Clamp16(f.right + kEditFrameGrowX),
          Clamp16(f.bottom + kEditFrameGrowY)};
}

void InvalidateFrame(const MarkupEditor* e) {
  const Rect16 grown = GrownFrame(e->frame);
  UnionDirtyRect(&grown);
}

/* The style the caption's text is drawn in: its own style, unset fields from the caption category's default. */
TextStyle CaptionStyle(SketchObject* caption) { return ResolvedObjectTextStyle(caption); }

/*
** The change callback: the frame follows the text: its bottom the larger
** of the text's height and the minimum height (forgotten once the text is
** taller), its right the text's width and overhang + 1.
*/
void RefitFrame(MarkupEditor* e, uint32_t) {
  ScopedCurrentPage current(g_edit.page);
  InvalidateFrame(e);
  if (e->root->dirty != kNodeClean) MeasureMarkup(e->root, &e->context);
  const int32_t height = e->root->ascent + e->root->descent;
  if (height >= g_edit.minimumHeight) g_edit.minimumHeight = 0;
  e->frame.bottom = Clamp16(e->frame.top + std::max(height, g_edit.minimumHeight));
  e->frame.right = Clamp16(e->frame.left + e->root->width + e->root->overhang + 1);
  InvalidateFrame(e);
  RefreshView(1);
}

/* The style callback: the text-style rows follow, and the colour menus mark the style's colour. */
void StyleShown(MarkupEditor*, const TextStyle* style) {
  MarkCommandStateStale(kGroupTextStyle);
  ColorRef colour = kNoColour;
  TripleToColor(style, &colour);
  SetColorMenuMark(colour == kNoColour ? nullptr : &colour);
}

/* The page's repaint: the dotted frame with its grow handle, then the editor. */
void DrawEdit(UpdateObserver*, const Rect16* update, DrawPort* port) {
  MarkupEditor* e = g_edit.editor;
  if (!e) return;
  const Rect16 grown = GrownFrame(e->frame);
  DrawTextEditFrame(&grown, update, port, 1);
  if (TextPort* text = TextPortOfDrawPort(port)) RedrawEditor(e, text);
}

/* Puts the caption's appearance and colour in step with its text, fits its frame and selects it. */
void KeepCaption(SketchObject* caption, const TextContext& context) {
  FitCaptionFrame(caption);
  CaptionText* text = CaptionTextOf(caption);
  if (text && caption->textTree) {
    TextStyle common = {};
    const int32_t n = caption->textTree->positions;
    if (n > 0) RangeTextStyle(caption->textTree, &context, 0, n, &common);
    TextStyle appearance = text->style;
    OverlayTextStyle(&appearance, common);
    caption->label.style = appearance;
    ColorRef colour = kNoColour;
    TripleToColor(&appearance, &colour);
    if (colour != kNoColour) caption->colour = static_cast<int32_t>(colour);
  }
  if (!IsSelected(caption)) SelectObject(caption);
}

/* The creation step of a new caption with text: its empty tree replaced, its bounds moved by the shift. */
bool RecordNewCaption(SketchObject* caption, MarkupNode* tree, int32_t shift) {
  const UndoSpec spec{kUndoActionConstruct, kCaptionTypeWord, 0, nullptr};
  uint32_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&spec, 1, 4, &cursor);
  if (!record) return false;
  AppendUndoWord(&cursor, kUndoEntryCreated, 4);
  *cursor++ = caption->handle;
  FreeMarkupNode(caption->textTree);
  caption->textTree = tree;
  caption->bounds.left = Clamp16(caption->bounds.left + shift);
  caption->bounds.right = Clamp16(caption->bounds.right + shift);
  LinkUndoRecord(record, false);
  return true;
}

/* Whether the edited tree writes the same mark-up as the caption's own (nothing was changed). */
bool SameText(const MarkupNode* a, const MarkupNode* b) {
  if (!a || !b) return false;
  const WriteOptions options = {};
  const size_t n = WriteMarkup(a, {}, &options);
  if (n != WriteMarkup(b, {}, &options)) return false;
  auto* x = static_cast<char*>(EngineAlloc(2 * n + 1, 0));
  if (!x) return false;
  WriteMarkup(a, std::span<char>(x, n), &options);
  WriteMarkup(b, std::span<char>(x + n, n), &options);
  const bool same = std::equal(x, x + n, x + n);
  EngineFree(x);
  return same;
}

/*
** The end callback: the observer and the editing bit go; the edited tree is
** normalised, laid out and its wrap width fitted to its lines (the shift
** keeps right-aligned and centred text in place); then the caption takes
** it as one step, or is deleted, and is shown again.
*/
void EndEdit(MarkupEditor* e, int32_t) {
  SketchObject* caption = g_edit.caption;
  Sketch* page = g_edit.page;
  ScopedCurrentPage current(page);
  RemoveUpdateObserver(&g_edit.observer);
  MarkCommandStateStale(kGroupEditing);
  ShowNotationBar(0);
  g_runningModes &= static_cast<uint16_t>(~kModeTextEditing);
  InvalidateFrame(e);
  InvalidateObject(caption);

  MarkupNode* tree = e->root;
  e->root = nullptr;
  tree = NormalizeMarkup(tree, &e->context.style);
  MeasureMarkup(tree, &e->context);
  const int32_t shift = FitCaptionWrapWidth(&tree, &e->context);
  const bool empty = tree->positions == 0;
  bool kept = true;
  if (!g_edit.newCaption && !empty) {
    if (SameText(tree, caption->textTree) && shift == 0) {
      FreeMarkupNode(tree);
    } else {
      RecordCaptionTextUndo(caption, tree, shift);
    }
  } else if (!g_edit.newCaption) {
    FreeMarkupNode(tree);
    SetObjectHidden(caption, kShown, false);
    DeselectAll();
    SelectObject(caption);
    DeleteSelectedObjects(kUndoTypeFromSelection);  // as Clear deletes it
    kept = false;
  } else if (!empty && RecordNewCaption(caption, tree, shift)) {
    // The new caption stays as one creation step.
  } else {
    if (!empty) {
      FreeMarkupNode(tree);
      ShowEngineAlert(kResultOutOfMemory);
    } else {
      FreeMarkupNode(tree);
    }
    DeleteObject(caption, true, true);
    MarkCommandStateStale(kGroupUndo);
    kept = false;
  }
  if (kept) KeepCaption(caption, e->context);
  MarkCommandStateStale(kGroupTextStyle);
  InvalidateFrame(e);
  page->activeEditor = nullptr;
  if (kept) SetObjectHidden(caption, kShown, false);
  EndEditorOnView();
  g_edit = {};
  RefreshView(0);
}

}  // namespace

// --- Starting and ending -------------------------------------------------------------------------

int32_t FitCaptionWrapWidth(MarkupNode** tree, const TextContext* context) {
  MarkupNode* stack = FindLineStack(*tree);
  if (!stack || GetWrapWidth(*tree, nullptr) == 0) return 0;
  if ((*tree)->dirty != kNodeClean) MeasureMarkup(*tree, context);
  const int32_t old = stack->width;
  int32_t alignment = kLineAlignLeft;
  GetWrapWidth(*tree, &alignment);
  FitWrapWidth(tree, context);
  // Fitted, the stack is as wide as its widest line; laid out again it takes the width it now wraps at.
  stack = FindLineStack(*tree);
  MarkNodeDirty(stack);
  MeasureMarkup(*tree, context);
  const int32_t shift = old - stack->width;
  return alignment == kLineAlignRight ? shift : alignment == kLineAlignCentre ? shift / 2 : 0;
}

ResultCode NewCaptionAt(int32_t x, int32_t y, int32_t wrapWidth, int32_t minimumHeight) {
  Sketch* page = CurrentPage();
  if (!page) return kResultDataMissing;
  if (wrapWidth <= 0) {
    const Rect16& w = page->window;
    wrapWidth = std::min((w.right - w.left) / 3, w.right - kRightEdgeGap - x);
    wrapWidth = std::max(wrapWidth, kMinimumWrapWidth);
  }
  CaptionSpec spec = {};
  if (!NewCaptionSpec(&spec, g_prefs.defaultStyles[kTextCaption], x, y)) return kResultOutOfMemory;
  if (!SetWrapWidth(&spec.root, wrapWidth, 1)) {
    FreeMarkupNode(spec.root);
    return kResultOutOfMemory;
  }
  CreationSpec creation{kCodeIndependent, 0, kShown, kKindCaption, kLineNormal, kTypeCaption, 0};
  SketchObject* caption = CreateObject(&creation, &spec, 0, 0, nullptr, true, false, nullptr, false);
  if (!caption) return kResultOutOfMemory;
  RecomputeObject(caption, nullptr, true);
  const ResultCode r = BeginCaptionEdit(caption, true, minimumHeight);
  if (r != kResultOk) {
    InvalidateObject(caption);
    DeleteObject(caption, true, true);
  }
  return r;
}

ResultCode BeginCaptionEdit(SketchObject* caption, bool newCaption, int32_t minimumHeight) {
  Sketch* page = CurrentPage();
  if (!page || !caption || !caption->textTree) return kResultDataMissing;
  if (g_edit.editor && g_edit.caption == caption) return kResultOk;
  if (g_edit.editor) EndCaptionEdit();
  TextPort* port = nullptr;
  if (!GetViewPort(page) || BeginEditorOnView(AcquireMeasurePort(page, nullptr), &port) != kResultOk) {
    EndEditorOnView();
    return kResultDataMissing;
  }
  MarkupNode* copy = nullptr;
  if (CopyMarkupTree(caption->textTree, &copy) != 0) {
    EndEditorOnView();
    return kResultOutOfMemory;
  }
  const TextContext context = {port, CaptionStyle(caption), 0, 0};
  MeasureMarkup(copy, &context);
  if (GetWrapWidth(copy, nullptr) == 0) {
    const int32_t width = std::max(copy->width + copy->overhang + kWrapSlack, kMinimumWrapWidth);
    if (!SetWrapWidth(&copy, width, 1)) {
      FreeMarkupNode(copy);
      EndEditorOnView();
      return kResultOutOfMemory;
    }
    MeasureMarkup(copy, &context);
  }
  Rect16 frame = caption->bounds;
  frame.left = Clamp16(frame.left + g_displayMetrics.TextMarginX);
  frame.top = Clamp16(frame.top + g_displayMetrics.TextMarginY);
  frame.right = Clamp16(frame.left + copy->width + copy->overhang);
  frame.bottom = Clamp16(frame.top + copy->ascent + copy->descent);
  MarkupEditor* e = NewMarkupEditor(copy, &context, frame, kEditorCaretAtStart, RefitFrame, 0, StyleShown, EndEdit);
  if (!e) {
    FreeMarkupNode(copy);
    EndEditorOnView();
    return kResultOutOfMemory;
  }
  g_edit = {e, caption, page, newCaption, false, minimumHeight, {}};
  DeselectAll();
  g_runningModes |= kModeTextEditing;
  page->activeEditor = e;
  if (page->document) SetDocumentChanged(page->document, 1);
  AddUpdateObserver(&g_edit.observer, DrawEdit, page);
  RefitFrame(e, 0);
  SetObjectHidden(caption, kHiddenBySystem, false);
  StartSketchTick(page);
  MarkCommandStateStale(kGroupUndo);
  MarkCommandStateStale(kGroupEditing);
  if (page->prefs.textBarWhileEditing) SetTextPaletteShown(1);
  return kResultOk;
}

void EndCaptionEdit() {
  if (!g_edit.editor || g_edit.ending) return;
  g_edit.ending = true;
  FreeMarkupEditor(g_edit.editor, 1);
}

MarkupEditor* ActiveCaptionEditor() { return g_edit.editor; }
SketchObject* EditedCaption() { return g_edit.caption; }
Sketch* CaptionEditPage() { return g_edit.editor ? g_edit.page : nullptr; }

// --- The frame and the caret ----------------------------------------------------------------------

bool HitActiveEditor(TextPoint point, bool* onGrowCorner) {
  if (onGrowCorner) *onGrowCorner = false;
  const Sketch* page = CurrentPage();
  MarkupEditor* e = page ? page->activeEditor : nullptr;
  if (!e) return false;
  const Rect16 g = GrownFrame(e->frame);
  if (point.x < g.left || point.x > g.right || point.y < g.top || point.y > g.bottom) return false;
  if (onGrowCorner) *onGrowCorner = point.x >= g.right - kEditGrowCorner && point.y >= g.bottom - kEditGrowCorner;
  return true;
}

void ScrollCaretIntoView() {
  Sketch* page = FrontPage();
  MarkupEditor* e = page ? page->activeEditor : nullptr;
  if (!e) return;
  ScopedCurrentPage current(page);
  TextPoint top{}, bottom{};
  CaretRectAt(e->root, &e->context, EditorMovingEnd(e), &top, &bottom);
  const int32_t left = std::min(top.x, bottom.x) - kCaretScrollMargin;
  const int32_t right = std::max(top.x, bottom.x) + kCaretScrollMargin;
  const int32_t upper = top.y - kCaretScrollMargin, lower = bottom.y + kCaretScrollMargin;
  const Rect16& w = page->window;
  int32_t x = w.left, y = w.top;
  if (left < w.left) {
    x = left;
  } else if (right > w.right) {
    x = std::min<int32_t>(w.left + right - w.right, left);
  }
  if (upper < w.top) {
    y = upper;
  } else if (lower > w.bottom) {
    y = std::min<int32_t>(w.top + lower - w.bottom, upper);
  }
  if (x != w.left || y != w.top) ScrollSketchTo(Clamp16(x), Clamp16(y));
}

// --- The caption-text undo step -------------------------------------------------------------------

namespace {

// Entry 15's payload: the caption, the tree it does not hold now, the shift of the next application.
struct CaptionTextEntry {
  ObjectHandle caption;
  int32_t shift;
  MarkupNode* tree;
};

// Payloads start on word boundaries, so the entry is copied in and out rather than addressed in place.
bool ReadEntry(const uint32_t* payload, uint32_t length, CaptionTextEntry* entry) {
  if (length < sizeof(CaptionTextEntry)) return false;
  std::memcpy(entry, payload, sizeof *entry);
  return true;
}

void WriteEntry(uint32_t* payload, const CaptionTextEntry& entry) { std::memcpy(payload, &entry, sizeof entry); }

/*
** Applying entry 15, in either direction: the caption and the entry
** exchange trees, the bounds move by the shift and the shift turns round;
** the frame is fitted and what shows the caption's text is recomputed.
*/
ResultCode SwapCaptionTextUndo(int32_t, uint32_t* payload, uint32_t length, uint32_t*, uint32_t) {
  CaptionTextEntry entry;
  if (!ReadEntry(payload, length, &entry)) return kResultDamaged;
  SketchObject* caption = ObjectFromHandle(entry.caption);
  if (!caption || !entry.tree) return kResultDataMissing;
  InvalidateObject(caption);
  std::swap(caption->textTree, entry.tree);
  caption->bounds.left = Clamp16(caption->bounds.left + entry.shift);
  caption->bounds.right = Clamp16(caption->bounds.right + entry.shift);
  entry.shift = -entry.shift;
  WriteEntry(payload, entry);
  FitCaptionFrame(caption);
  caption->scratchLink = nullptr;
  RecomputeChangedObjects(caption);
  return kResultOk;
}

void FreeCaptionTextUndo(uint32_t* payload, uint32_t length) {
  CaptionTextEntry entry;
  if (!ReadEntry(payload, length, &entry)) return;
  FreeMarkupNode(entry.tree);
  entry.tree = nullptr;
  WriteEntry(payload, entry);
}

constexpr UndoEntryOps kCaptionTextOps = {SwapCaptionTextUndo, FreeCaptionTextUndo};

bool EditorCanUndoHook(int32_t redo) { return EditorCanUndo(ActiveCaptionEditor(), redo != 0); }
bool EditorUndoHook(int32_t redo) {
  MarkupEditor* e = ActiveCaptionEditor();
  if (!EditorCanUndo(e, redo != 0)) return false;
  EditorUndo(e, redo == 0);
  return true;
}

}  // namespace

ResultCode RecordCaptionTextUndo(SketchObject* caption, MarkupNode* tree, int32_t shift) {
  caption->scratchLink = nullptr;
  const UndoSpec spec{kActionEditCaption, CommonTypeWord(caption, &SketchObject::scratchLink), 0, nullptr};
  uint32_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&spec, 1, sizeof(CaptionTextEntry), &cursor);
  if (!record) {
    FreeMarkupNode(tree);
    return kResultOutOfMemory;
  }
  AppendUndoWord(&cursor, kUndoEntryCaptionText, sizeof(CaptionTextEntry));
  WriteEntry(cursor, {caption->handle, shift, tree});
  cursor += UndoPayloadWords(sizeof(CaptionTextEntry));
  return PushUndoRecord(record, true);
}

void InstallCaptionEditing() {
  RegisterUndoEntryOps(kUndoEntryCaptionText, &kCaptionTextOps);
  RegisterEditorUndo(EditorCanUndoHook, EditorUndoHook);
}
