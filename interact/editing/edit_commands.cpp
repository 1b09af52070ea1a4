/*
 * Carries out cut, copy, paste, clear and colour choice on the front page, and starts redraws that
 * are still pending. The clipboard commands and delete first look for an open text editor and act
 * on its text; without one they work on the selected objects. A small record of what the clipboard
 * holds, updated through UpdateClipboardFlags, decides both the Paste entry's wording and which
 * form PasteCommand fetches. Copied constructions travel with an eight-byte header giving their
 * extent, which is read back when they are pasted. The handlers take effect once
 * InstallEditCommands has registered them.
 */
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
#include "core/storage/record_header.h"
#include "core/undo/undo.h"
#include "interact/tools/construction_transfer.h"
#include "kinds/pictures/pictures.h"
#include "kinds/tables/table_commands.h"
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

constexpr int32_t kScriptHeaderLength = 8;  // the copy's extent, four little-endian 16-bit values

// What the clipboard holds, as the window side last reported it.
struct ClipboardFlags {
  int32_t construction;
  int32_t plainText;
  int32_t formattedText;
  int32_t picture;
};
ClipboardFlags g_clipboard = {};

bool EditorOpen(const Sketch* page) { return page && page->activeEditor; }

/* The only selected object, or null when there is not exactly one (the selection chain ends in null). */
SketchObject* OnlySelected(Sketch* page) {
  // IsNotLinked is tested because the head may hold a marker instead of an object; a null link
  // after the head means nothing else is selected.
  SketchObject* o = page->selectionHead;
  return o && !IsNotLinked(o) && !o->selectionLink ? o : nullptr;
}

/* The editor's selection onto the clipboard (cut or copied) as mark-up and plain text; false when it had none. */
bool CopyEditorText(Sketch* page, bool cut) {
  char *formatted = nullptr, *plain = nullptr;
  size_t formattedLength = 0, plainLength = 0;
  if (cut) {
    EditorCut(page->activeEditor, &formatted, &formattedLength, &plain, &plainLength);
  } else {
    EditorCopy(page->activeEditor, &formatted, &formattedLength, &plain, &plainLength);
  }
  // With nothing selected the clipboard is left as it was, and whatever the editor handed out is
  // freed here.
  if (!formatted || !plain || plainLength == 0) {
    EngineFree(formatted);
    EngineFree(plain);
    return false;
  }
  PutClipboardText(formatted, static_cast<int32_t>(formattedLength), plain, static_cast<int32_t>(plainLength));
  if (cut) ScrollCaretIntoView();
  return true;
}

/* The rectangle of the copy's picture: the extent grown by 10, within the window, widened to the kept area. */
Rect16 PictureRect(Sketch* page) {
  Rect16 r;
  SelectionExtent(&r, false, false);
  // An empty extent must return before it is grown, because the margin would turn it into a small
  // rectangle that looks valid.
  if (IsEmptyRect(r)) return r;
  InsetRect(&r, -kPictureMargin, -kPictureMargin);
  // The grown rectangle is cut to the window: an extent from 5 to 200 grows to -5 to 210 and then
  // begins at the window's edge. If nothing lies in the window, the result is empty and no picture
  // is made.
  if (!IntersectRect(page->window, &r)) EmptyRect(&r);
  if (!IsEmptyRect(r)) {
    Rect16 kept;
    KeptAreaInWindow(&kept);
    // The kept area is joined only when both rectangles hold something, so it never yields a
    // picture by itself when the selection is out of sight.
    if (!IsEmptyRect(kept)) UnionRect(kept, &r);
  }
  return r;
}

/* The header of a construction's script block: the copy's extent. */
void StoreExtent(const Rect16& e, uint8_t* header) {
  // Coordinates are stored as their 16-bit patterns, so negative ones survive: -5 is written as
  // 0xFFFB, and the signed cast in LoadExtent makes it -5 again.
  StoreLE16(header, static_cast<uint16_t>(e.left));
  StoreLE16(header + 2, static_cast<uint16_t>(e.top));
  StoreLE16(header + 4, static_cast<uint16_t>(e.right));
  StoreLE16(header + 6, static_cast<uint16_t>(e.bottom));
}

Rect16 LoadExtent(const uint8_t* header) {
  return {static_cast<int16_t>(LoadLE16(header)), static_cast<int16_t>(LoadLE16(header + 2)),
          static_cast<int16_t>(LoadLE16(header + 4)), static_cast<int16_t>(LoadLE16(header + 6))};
}

/*
** The copy of the selection onto the clipboard: a single picture object as
** itself, else the selection as a construction (a single table also as its
** text) with a picture of the rectangle; a code's alert on failure.
*/
int32_t CopyObjects(Sketch* page) {
  SketchObject* only = OnlySelected(page);
  Rect16 rect = PictureRect(page);
  SketchObject* picture = nullptr;
  void* script = nullptr;
  int32_t scriptLength = 0;
  char* text = nullptr;
  size_t textLength = 0;
  uint8_t header[kScriptHeaderLength] = {};
  if (only && only->kind == kKindPicture) {
    picture = only;
  } else {
    Rect16 extent{};
    // The script, its length and the extent come from one call; on failure the alert is shown and
    // the clipboard is not touched.
    if (ResultCode r = CopySelection(false, &script, &scriptLength, &extent); r != kResultOk) return ShowEngineAlert(r);
    StoreExtent(extent, header);
    if (only && only->kind == kKindTable) {
      text = TableToText(only, true, false, "\t", "\r\n", &textLength);
      if (!text) {
        // The script was already made when the table's text fails, so it has to be freed before
        // leaving.
        EngineFree(script);
        return ShowEngineAlert(kResultOutOfMemory);
      }
    }
  }
  // A picture object goes out as itself, so no second picture of the rectangle is asked for, and
  // the script and header stay empty. For a construction the rectangle must also be non-empty.
  const int32_t withPicture = !picture && !IsEmptyRect(rect) ? 1 : 0;
  CopyToClipboard(withPicture, &rect, picture, text, static_cast<int32_t>(textLength), nullptr, 0,
                  static_cast<char*>(script), scriptLength, picture ? nullptr : header,
                  picture ? 0 : kScriptHeaderLength);
  return 0;
}

void ColourTextOf(SketchObject* o, ColorRef colour) {
  const ObjectKind* kind = GetObjectKind(o->kind);
  // Only captions and values have text that takes the object's colour; other kinds, and unknown
  // ones, are left alone. Both the object's own text style, if it has one, and its label style are
  // set.
  if (!kind || (kind->textCategory != kTextCaption && kind->textCategory != kTextValue)) return;
  if (TextStyle* style = ObjectTextStyle(o)) ColorToTriple(colour, style);
  ColorToTriple(colour, &o->label.style);
}

}  // namespace

void UpdateClipboardFlags(int32_t construction, int32_t plainText, int32_t formattedText, int32_t picture) {
  // Each value is reduced to 0 or 1 first, so reports of 1 and 5 compare as equal, and the Paste
  // entry is refreshed only when something really changed.
  ClipboardFlags now{construction != 0, plainText != 0, formattedText != 0, picture != 0};
  if (std::memcmp(&now, &g_clipboard, sizeof now) == 0) return;
  g_clipboard = now;
  MarkCommandStateStale(kPasteGroup);
}

// Returns 1 when Paste can be used and 0 when it is greyed, and fills in the entry's text. An open
// editor accepts text alone, marked up or plain; otherwise a construction takes precedence over a
// picture.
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
  // The front page is made current for the length of the command, since helpers such as
  // CopySelection take no page and work on the current one.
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
    // Mark-up is preferred when the clipboard was reported to hold it, with plain text as the
    // fallback.
    const bool formatted = g_clipboard.formattedText != 0;
    char* text = nullptr;
    int32_t length = 0;
    if (GetClipboardBytes(formatted ? kClipboardMarkup : kClipboardText, &text, &length) != kResultOk ||
        length <= 0) {
      AlertBeep();
      (formatted ? g_clipboard.formattedText : g_clipboard.plainText) = 0;
      MarkCommandStateStale(kPasteGroup);
    } else {
      EditorPaste(page->activeEditor, text, static_cast<size_t>(length), formatted);
      ScrollCaretIntoView();
    }
    // Reached on both paths; the pointer starts as null, so a failed fetch still leaves it with a
    // defined value.
    EngineFree(text);
    return 0;
  }
  // Without a construction the picture is tried, and the result is 1 only if it was pasted.
  if (!g_clipboard.construction) return g_clipboard.picture && PastePicture() ? 1 : 0;
  int32_t length = 0;
  uint8_t header[kScriptHeaderLength] = {};
  char* block = PasteScriptFromClipboard(&length, header, kScriptHeaderLength);
  if (!block) {
    AlertBeep();
    return 0;
  }
  // The header filled by the call above supplies the extent the copy had. Only fatal errors raise
  // an alert here; lesser results pass silently.
  if (ResultCode r = PasteClipboardBlock(block, length, LoadExtent(header)); IsFatalError(r)) ShowEngineAlert(r);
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
    // The colour becomes the default for new objects only if the caller allows it and the page's
    // preference asks for it.
    if (keepDefaults || !page->prefs.newObjectsTakeLastColour) continue;
    const ObjectKind* kind = GetObjectKind(o->kind);
    int32_t k = kind ? kind->colourClass : -1;
    // A function plot shares its kind's class with loci, yet has a default colour of its own, so
    // its class changes from 5 to 4 before the lookup.
    if (k == kLocusColourClass && o->type == kTypeFunctionPlot) k = kPlotColourClass;
    // Kinds without a colour class, or with one beyond the table, change no default.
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
  // The chooser opens with the first selected object's colour, reduced to its low 24 bits, or with
  // black when nothing is selected.
  if (SketchObject* o = page->selectionHead; o && !IsNotLinked(o)) colour = static_cast<ColorRef>(o->colour) & 0xFFFFFF;
  if (!ChooseColor(&colour)) return 0;
  // Bit 0 of the command parameter keeps the defaults for new objects untouched.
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
  // The current page is checked separately as well, whether or not the walk over the documents
  // came to it.
  if (Sketch* page = CurrentPage(); page && !IsEmptyRect(page->invalidRect)) StartSketchTick(page);
}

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
  // Paste also needs a state function, because its wording and availability change with the
  // clipboard and the editor.
  RegisterCommandStateFunction(kStatePaste, PasteCommandState);
}
