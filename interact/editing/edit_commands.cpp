#include "interact/editing/edit_commands.h"

#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/base/text_style.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_table.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/sketch_tick.h"
#include "core/services/command_refresh.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "core/undo/undo.h"
#include "interact/tools/construction_transfer.h"
#include "kinds/pictures/pictures.h"
#include "text/editor/markup_editor.h"
#include "text/sketch/caption_edit.h"
#include "text/labels/object_text.h"

namespace {

// String list 1: the Paste entry's texts.
constexpr int32_t kTextPaste = 169;         // "粘贴(&P)"
constexpr int32_t kTextPastePicture = 187;  // "粘贴图片(&P)"
constexpr int32_t kTextPasteText = 188;     // "粘贴文本(&P)"
constexpr int32_t kPasteGroup = 5;
constexpr int32_t kColourGroup = 1;
constexpr int16_t kPictureMargin = 10;
constexpr int32_t kPlotColourClass = 4;
constexpr int32_t kLocusColourClass = 5;
constexpr int32_t kTypeFunctionPlot = 55;

ClipboardFlags g_clipboard = {};

bool EditorOpen(const Sketch* page) { return page && page->activeEditor; }

/* The only selected object, or null when there is not exactly one. */
SketchObject* OnlySelected(Sketch* page) {
  SketchObject* o = page->selectionHead;
  return o && !IsNotLinked(o) && IsNotLinked(o->selectionLink) ? o : nullptr;
}

/* The editor's selection onto the clipboard (cut or copied); false when it had none. */
bool CopyEditorText(Sketch* page, bool cut) {
  char *formatted = nullptr, *plain = nullptr;
  size_t formattedLength = 0, plainLength = 0;
  if (cut) {
    EditorCut(page->activeEditor, &formatted, &formattedLength, &plain, &plainLength);
  } else {
    EditorCopy(page->activeEditor, &formatted, &formattedLength, &plain, &plainLength);
  }
  const bool any = formatted && plain && plainLength > 0;
  if (any) {
    PutClipboardText(plain, static_cast<int32_t>(plainLength), formatted, static_cast<int32_t>(formattedLength));
    if (cut) ScrollCaretIntoView();
  }
  EngineFree(formatted);
  EngineFree(plain);
  return any;
}

/* The rectangle of the copy's picture: the extent grown by 10, within the window, widened to the kept area. */
Rect16 PictureRect(Sketch* page) {
  Rect16 r;
  SelectionExtent(&r, false, false);
  if (IsEmptyRect(r)) return r;
  InsetRect(&r, -kPictureMargin, -kPictureMargin);
  if (!IntersectRect(page->window, &r)) EmptyRect(&r);
  if (!IsEmptyRect(r)) {
    Rect16 kept;
    KeptAreaInWindow(&kept);
    if (!IsEmptyRect(kept)) UnionRect(kept, &r);
  }
  return r;
}

/* The copy of the selection onto the clipboard; a code's alert on failure. */
int32_t CopyObjects(Sketch* page) {
  SketchObject* only = OnlySelected(page);
  ClipboardContents contents{};
  contents.page = page;
  contents.pictureRect = PictureRect(page);
  void* script = nullptr;
  if (only && only->kind == kKindPicture) {
    contents.picture = only;
    EmptyRect(&contents.pictureRect);
  } else {
    int32_t size = 0;
    Rect16 extent{};
    if (ResultCode r = CopySelection(false, &script, &size, &extent); r != kResultOk) return ShowEngineAlert(r);
    contents.script = script;
    contents.scriptSize = size;
    contents.extent = extent;
  }
  CopyToClipboard(&contents);
  EngineFree(script);
  return 0;
}

void ColourTextOf(SketchObject* o, ColorRef colour) {
  const ObjectKind* kind = GetObjectKind(o->kind);
  if (!kind || (kind->textCategory != kTextCaption && kind->textCategory != kTextValue)) return;
  if (TextStyle* style = ObjectTextStyle(o)) ColorToTriple(colour, style);
  ColorToTriple(colour, &o->label.style);
}

}  // namespace

void UpdateClipboardFlags(int32_t construction, int32_t plainText, int32_t formattedText, int32_t picture) {
  ClipboardFlags now{construction != 0, plainText != 0, formattedText != 0, picture != 0};
  if (std::memcmp(&now, &g_clipboard, sizeof now) == 0) return;
  g_clipboard = now;
  MarkCommandStateStale(kPasteGroup);
}

int32_t PasteCommandState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler, uint32_t* parameter) {
  *marks = 0;
  *handler = kHandlerPaste;
  *parameter = 0;
  Sketch* page = FrontPage();
  if (!page) {
    *text = kTextPaste;
    return 0;
  }
  if (EditorOpen(page)) {
    *text = kTextPasteText;
    return g_clipboard.plainText || g_clipboard.formattedText ? 1 : 0;
  }
  if (g_clipboard.construction) {
    *text = kTextPaste;
    return 1;
  }
  *text = kTextPastePicture;
  return g_clipboard.picture ? 1 : 0;
}

int32_t CopyCommand(uint32_t) {
  ScopedCurrentPage front(FrontPage());
  Sketch* page = CurrentPage();
  if (!page) return 0;
  if (EditorOpen(page)) {
    CopyEditorText(page, false);
    return 0;
  }
  if (!page->selectionHead) return 0;
  return CopyObjects(page);
}

int32_t CutCommand(uint32_t) {
  ScopedCurrentPage front(FrontPage());
  Sketch* page = CurrentPage();
  if (!page) return 0;
  if (EditorOpen(page)) {
    CopyEditorText(page, true);
    return 0;
  }
  if (!page->selectionHead) return 0;
  int32_t result = CopyObjects(page);
  if (ResultCode r = DeleteSelectedObjects(kUndoTypeFromSelection); r != kResultOk) ShowEngineAlert(r);
  return result;
}

int32_t PasteCommand(uint32_t) {
  ScopedCurrentPage front(FrontPage());
  Sketch* page = CurrentPage();
  if (!page) return 0;
  if (EditorOpen(page)) {
    bool formatted = g_clipboard.formattedText != 0;
    int32_t length = 0;
    char* text = GetClipboardText(formatted ? 1 : 0, &length);
    if (!text || length <= 0) {
      AlertBeep();
      (formatted ? g_clipboard.formattedText : g_clipboard.plainText) = 0;
      MarkCommandStateStale(kPasteGroup);
    } else {
      EditorPaste(page->activeEditor, text, static_cast<size_t>(length), formatted);
      ScrollCaretIntoView();
    }
    EngineFree(text);
    return 0;
  }
  if (!g_clipboard.construction) return g_clipboard.picture && PastePicture() ? 1 : 0;
  int32_t size = 0;
  Rect16 extent{};
  void* block = PasteScriptFromClipboard(&size, &extent);
  if (!block) {
    AlertBeep();
    return 0;
  }
  if (ResultCode r = PasteClipboardBlock(block, size, extent); IsFatalError(r)) ShowEngineAlert(r);
  return 0;
}

int32_t ClearOrDeleteCommand(uint32_t) {
  ScopedCurrentPage front(FrontPage());
  Sketch* page = CurrentPage();
  if (!page) return 0;
  if (EditorOpen(page)) {
    EditorClear(page->activeEditor);
    ScrollCaretIntoView();
    return 0;
  }
  if (ResultCode r = DeleteSelectedObjects(kUndoTypeFromSelection); r != kResultOk) ShowEngineAlert(r);
  return 0;
}

void ApplyColorToSelection(ColorRef colour, int32_t keepDefaults) {
  Sketch* page = CurrentPage();
  if (!page) return;
  for (SketchObject* o = page->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) {
    o->colour = static_cast<int32_t>(colour);
    ColourTextOf(o, colour);
    InvalidateObject(o);
    if (keepDefaults || !page->prefs.newObjectsTakeLastColour) continue;
    const ObjectKind* kind = GetObjectKind(o->kind);
    int32_t k = kind ? kind->colourClass : -1;
    if (k == kLocusColourClass && o->type == kTypeFunctionPlot) k = kPlotColourClass;
    if (k >= 0 && k < kDefaultColourCount) page->prefs.colours.colours[k] = colour;
  }
  MarkCommandStateStale(kColourGroup);
}

void ApplyTextColor(ColorRef colour) {
  ScopedCurrentPage front(FrontPage());
  Sketch* page = CurrentPage();
  if (!page) return;
  if (EditorOpen(page)) return;  // the editor's text colour is the text layer's
  ApplyColorToSelection(colour, 0);
  RefreshView(0);
}

int32_t ChooseColorCommand(uint32_t flag) {
  ScopedCurrentPage front(FrontPage());
  Sketch* page = CurrentPage();
  if (!page) return 0;
  ColorRef colour = kBlack;
  if (SketchObject* o = page->selectionHead; o && !IsNotLinked(o)) colour = static_cast<ColorRef>(o->colour) & 0xFFFFFF;
  if (!ChooseColor(&colour)) return 0;
  ApplyColorToSelection(colour, static_cast<int32_t>(flag & 1));
  RefreshView(0);
  return 0;
}

void FlushPendingRedraws() {
  ForEachDocument(
      [](SketchDocument*, Sketch* page, void*) {
        if (page && !IsEmptyRect(page->invalidRect)) StartSketchTick(page);
      },
      nullptr);
  if (Sketch* page = CurrentPage(); page && !IsEmptyRect(page->invalidRect)) StartSketchTick(page);
}

void EmptyTableSlot() {}

void InstallEditCommands() {
  // clang-format off
  //   command-table slot       handler
  static constexpr struct { int32_t slot; CommandHandler handler; } kHandlers[] = {
    {kHandlerChooseColour,      ChooseColorCommand},
    {kHandlerCut,               CutCommand},
    {kHandlerCopy,              CopyCommand},
    {kHandlerPaste,             PasteCommand},
    {kHandlerClearOrDelete,     ClearOrDeleteCommand},
  };
  // clang-format on
  for (const auto& row : kHandlers) RegisterCommandHandler(row.slot, row.handler);
  RegisterCommandStateFunction(kStatePaste, PasteCommandState);
}
