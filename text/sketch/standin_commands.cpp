#include "text/sketch/standin_commands.h"

#include "core/base/engine_memory.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/model/layer_hooks.h"
#include "core/model/motion_state.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/prefs/prefs.h"
#include "core/services/colour_values.h"
#include "core/services/command_refresh.h"
#include "core/services/ui_services.h"
#include "core/undo/undo.h"
#include "text/editing/range_walks.h"
#include "text/editor/markup_editor.h"
#include "text/labels/captions.h"
#include "text/labels/label_placement.h"
#include "text/labels/object_text.h"
#include "text/markup/markup_node.h"

namespace {

constexpr int32_t kGroupTextStyle = 14;
constexpr int32_t kHandlerClear = 21;
constexpr int32_t kHandlerCut = 52;
constexpr int32_t kHandlerCopy = 53;
constexpr int32_t kHandlerPaste = 54;
constexpr int32_t kHandlerTextStyle = 42;
constexpr int32_t kTextStyleText = 141;  // "文本样式(&X)..."
constexpr int32_t kCutText = 167;
constexpr int32_t kCopyText = 168;
constexpr int32_t kPasteText = 169;
constexpr int32_t kClearTypeText = 178;  // "清除 ^A (&E)"
constexpr int32_t kClearText = 179;
constexpr int32_t kMarksTextBar = 10;
constexpr int32_t kMarksTypeName = 1;

MarkupEditor* FrontEditor() { return FrontPage() ? FrontPage()->activeEditor : nullptr; }

bool EditorHasRange(const MarkupEditor* e) { return e && e->selectionStart != e->selectionEnd; }

/* Whether the object shows text: a shown label, or a kind whose text category is 1 to 4. */
bool ShowsText(SketchObject* o) {
  const ObjectKind* kind = GetObjectKind(o->kind);
  return IsLabelShown(o) || (kind && kind->textCategory >= kTextCaption && kind->textCategory <= kTextTable);
}

/* The text rows' programs: Text Style (84), Cut (97), Copy (98), Clear (100); other rows stay disabled. */
int32_t TextRowsState(int32_t entry, int32_t, int32_t* text, int32_t* marks, int32_t* handler, uint32_t* parameter) {
  const int32_t row = MenuEntryRow(entry);
  const CommandRow* r = GetCommandRow(row);
  *text = r ? r->defaultText : 0;
  *marks = 0;
  *handler = 0;
  *parameter = 0;
  Sketch* page = FrontPage();
  if (!page) return 0;
  ScopedCurrentPage current(page);
  const uint32_t selected = SelectionCount();
  MarkupEditor* e = page->activeEditor;
  switch (row) {
    case kRowTextStyle: {
      TextStyle style{};
      const bool common = GetSelectionTextStyle(&style);
      *text = kTextStyleText;
      *marks = kMarksTextBar;
      *handler = kHandlerTextStyle;
      *parameter = common && CommandMode() != 0 ? 1 : 0;
      return common || e ? 1 : 0;
    }
    case kRowCut:
    case kRowCopy:
      *text = row == kRowCut ? kCutText : kCopyText;
      *handler = row == kRowCut ? kHandlerCut : kHandlerCopy;
      return selected >= 1 || EditorHasRange(e) ? 1 : 0;
    case kRowClear:
      *handler = kHandlerClear;
      if (selected >= 1) {
        *text = kClearTypeText;
        *marks = kMarksTypeName;
        return 1;
      }
      *text = kClearText;
      return EditorHasRange(e) ? 1 : 0;
    default:
      return 0;
  }
}

/* Paste while a text is edited: the clipboard's text. */
int32_t PasteState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler, uint32_t* parameter) {
  *text = kPasteText;
  *marks = 0;
  *handler = kHandlerPaste;
  *parameter = 0;
  int32_t markup = 0;
  return FrontEditor() && GetClipboardText(nullptr, 0, &markup) > 0 ? 1 : 0;
}

/* Clear: the editor's selection, else the selected objects. */
int32_t ClearHandler(uint32_t) {
  layers::StopModes(kModeMotion | kModePaused | kModeTextEditing);
  if (MarkupEditor* e = FrontEditor()) {
    EditorClear(e);
    return 0;
  }
  ScopedCurrentPage current(FrontPage());
  DeleteSelectionAsClear();
  RefreshView(1);
  return 0;
}

/* Cut and copy of the editor's selection to the clipboard, as mark-up and as plain text. */
int32_t CutOrCopy(bool cut) {
  MarkupEditor* e = FrontEditor();
  if (!e) return 0;
  ScopedCurrentPage current(FrontPage());
  char *markup = nullptr, *plain = nullptr;
  size_t markupLength = 0, plainLength = 0;
  if (cut) {
    EditorCut(e, &markup, &markupLength, &plain, &plainLength);
  } else {
    EditorCopy(e, &markup, &markupLength, &plain, &plainLength);
  }
  if (markup && plain) {
    PutClipboardText(markup, static_cast<int32_t>(markupLength), plain, static_cast<int32_t>(plainLength));
  }
  EngineFree(markup);
  EngineFree(plain);
  RefreshView(1);
  return 0;
}
int32_t CutHandler(uint32_t) { return CutOrCopy(true); }
int32_t CopyHandler(uint32_t) { return CutOrCopy(false); }

int32_t PasteHandler(uint32_t) {
  MarkupEditor* e = FrontEditor();
  if (!e) return 0;
  ScopedCurrentPage current(FrontPage());
  int32_t markup = 0;
  const int32_t n = GetClipboardText(nullptr, 0, &markup);
  if (n <= 0) return 0;
  auto* text = static_cast<char*>(EngineAlloc(static_cast<size_t>(n) + 1, 0));
  if (!text) return 0;
  const int32_t got = GetClipboardText(text, n + 1, &markup);
  EditorPaste(e, text, static_cast<size_t>(std::min(got, n)), markup != 0);
  EngineFree(text);
  RefreshView(1);
  return 0;
}

void RegisterIfEmpty(int32_t handler, CommandHandler fn) {
  if (!GetCommandHandler(handler)) RegisterCommandHandler(handler, fn);
}

}  // namespace

ResultCode DeleteSelectionAsClear() {
  Sketch* page = CurrentPage();
  if (!page || !page->selectionHead) return kResultOk;
  SketchObject* chain = ChainSelection();
  const int16_t typeWord = CommonTypeWord(chain, &SketchObject::scratchLink);
  DeselectAll();
  SketchObject *head = nullptr, *tail = nullptr;
  ResultCode r = kResultOk;
  for (SketchObject* o = chain; o;) {
    SketchObject* next = o->scratchLink;
    if (r == kResultOk && InOrder(o)) r = CollectDeletion(o, &head, &tail);
    o = next;
  }
  const UndoSpec spec{kUndoActionDelete, typeWord, 0, nullptr};
  if (r == kResultOk) r = RecordListChange(&spec, head, false);
  if (r != kResultOk) {
    // Put the collected objects back, parents first.
    SketchObject* reversed = nullptr;
    for (SketchObject* o = head; o;) {
      SketchObject* next = o->scratchLink;
      o->scratchLink = reversed;
      reversed = o;
      o = next;
    }
    for (SketchObject* o = reversed; o; o = o->scratchLink) ReinsertObject(o);
  }
  return r;
}

bool GetSelectionTextStyle(TextStyle* style) {
  *style = TextStyle{};
  Sketch* page = CurrentPage();
  bool found = false;
  for (SketchObject* o = page ? page->selectionHead : nullptr; o && !IsNotLinked(o); o = o->selectionLink) {
    if (!ShowsText(o)) continue;
    const TextStyle own = ResolvedObjectTextStyle(o);
    CommonTextStyle(style, own, !found);
    found = true;
  }
  return found;
}

void ApplyTextStyleToSelection(const TextStyle& change, int32_t, bool keepDefaults) {
  Sketch* page = CurrentPage();
  for (SketchObject* o = page ? page->selectionHead : nullptr; o && !IsNotLinked(o); o = o->selectionLink) {
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (!kind || !ShowsText(o)) continue;
    InvalidateObject(o);
    InvalidateLabel(o);
    OverlayTextStyle(&o->label.style, change);
    if (kind->textCategory == kTextCaption || kind->textCategory == kTextValue) {
      if (CaptionText* text = CaptionTextOf(o)) OverlayTextStyle(&text->style, change);
      ColorRef colour = kNoColour;
      TripleToColor(&o->label.style, &colour);
      if (colour != kNoColour) o->colour = static_cast<int32_t>(colour);
      if (o->textTree && o->kind == kKindCaption) {
        const TextStyle base = ResolvedObjectTextStyle(o);
        TextPort* port = AcquireMeasurePort(page, nullptr);
        const TextContext context{port, base, 0, 0};
        CountTreePositions(o->textTree);
        ApplyStyleToRange(&o->textTree, &context, 0, o->textTree->positions, change);
        ReleaseMeasurePort(page, port);
      }
      if (o->textTree) MarkSubtreeDirty(o->textTree);
    }
    if (!keepDefaults && kind->textCategory < kTextCategoryCount) {
      OverlayTextStyle(&g_prefs.defaultStyles[kind->textCategory], change);
    }
    RelayoutObjectText(o, true);
  }
  MarkCommandStateStale(kGroupTextStyle);
}

void InstallStandinCommands() {
  if (!GetCommandStateFunction(kStateProgram)) RegisterCommandStateFunction(kStateProgram, TextRowsState);
  if (!GetCommandStateFunction(kStatePaste)) RegisterCommandStateFunction(kStatePaste, PasteState);
  RegisterIfEmpty(kHandlerClear, ClearHandler);
  RegisterIfEmpty(kHandlerCut, CutHandler);
  RegisterIfEmpty(kHandlerCopy, CopyHandler);
  RegisterIfEmpty(kHandlerPaste, PasteHandler);
}
