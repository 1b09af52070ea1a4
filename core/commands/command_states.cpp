#include "core/commands/command_states.h"

#include "core/base/screen_rects.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_kinds.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/services/ui_services.h"
#include "core/undo/undo.h"

namespace {

constexpr int32_t kToolboxShowText = 134;   // "显示工具箱(&B)"
constexpr int32_t kToolboxHideText = 135;   // "隐藏工具箱(&B)"
constexpr int32_t kTextBarShowText = 185;   // "显示文本栏(&T)"
constexpr int32_t kTextBarHideText = 186;   // "隐藏文本栏(&T)"
constexpr int32_t kShowGridText = 99;       // "显示网格(&G)"
constexpr int32_t kHideGridText = 100;      // "隐藏网格(&G)"
constexpr int32_t kShowCoordinatesText = 101;  // "显示坐标系"
constexpr int32_t kHideCoordinatesText = 102;  // "隐藏坐标系"
constexpr int32_t kEraseTracesText = 120;   // "擦除痕迹(&E)"
constexpr int32_t kShowAllHiddenText = 47;  // "显示所有隐藏对象(&S)"
constexpr int32_t kSplitMergeText = 53;     // "分割/合并(&S)"
constexpr int32_t kSplitTextText = 58;      // "分割文本(&S)"
constexpr int32_t kMergeTextText = 59;      // "合并文本(&M)"
constexpr int32_t kMergeTextToPointText = 60;  // "合并文本到点(&M)"
constexpr int32_t kTypePoint = 4;
constexpr int32_t kTypeText = 17;
constexpr int32_t kTypeMergedText = 56;


/* The row of the entry being refreshed. */
int32_t RowOf(int32_t entry) { return MenuEntryRow(entry); }

}  // namespace

int32_t GenericCommandState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                            uint32_t* parameter) {
  uint16_t a = static_cast<uint16_t>(argument);
  *text = a >> 8;
  *marks = 0;
  *handler = a & 0xFF;
  *parameter = static_cast<uint32_t>(RowOf(entry));
  return 1;
}

int32_t PageCommandState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                         uint32_t* parameter) {
  GenericCommandState(entry, argument, text, marks, handler, parameter);
  return CurrentPage() != nullptr;
}

/*
** Undo (argument 0) and Redo (1). While a text is edited, the editor's own
** one-level undo; otherwise the page's records, with the template text that
** the window side expands (marks 4). With Shift: Undo All, Redo All.
*/
int32_t UndoRedoCommandState(int32_t, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                             uint32_t* parameter) {
  bool redo = argument != 0;
  *handler = kHandlerUndo;
  *parameter = static_cast<uint32_t>(argument);
  *marks = 0;
  Sketch* page = CurrentPage();
  if (page && page->activeEditor) {
    *text = redo ? kRedoPlainText : kUndoPlainText;
    return TextEditorCanUndo(redo);
  }
  bool possible = page && (redo ? PageNextRedo(page) : PageLastDone(page)) != nullptr;
  if (!possible) {
    *text = redo ? kRedoPlainText : kUndoPlainText;
    return 0;
  }
  if (CommandMode() != 0) {
    *text = redo ? kRedoAllText : kUndoAllText;
    *parameter |= kUndoRepeatBit;
    return 1;
  }
  *text = redo ? kRedoTemplateText : kUndoTemplateText;
  *marks = kMarksUndoTemplate;
  return 1;
}

/*
** Split/Merge: merging a text into a point (Shift, a text and a point),
** splitting a merged text, merging texts (two or more objects that all show
** text, some of them texts); otherwise the points' split and merge state.
*/
int32_t SplitMergeCommandState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler,
                               uint32_t* parameter) {
  *text = kSplitMergeText;
  *marks = 0;
  *parameter = 0;
  Sketch* page = CurrentPage();
  if (!page || !page->selectionHead) return 0;
  // One walk counts the selection and its types; the objects showing text
  // matter only beside a text, so only then are their labels read (a line
  // of each record the first walk does not touch).
  uint32_t count = 0, texts = 0, points = 0, showingText = 0, merged = 0;
  for (SketchObject* o = page->selectionHead; o; o = o->selectionLink) {
    ++count;
    if (TypeIsA(o->type, kTypeText)) ++texts;
    if (TypeIsA(o->type, kTypePoint)) ++points;
    if (o->type == kTypeMergedText) ++merged;
  }
  if (count >= 2 && texts > 0) {
    for (SketchObject* o = page->selectionHead; o; o = o->selectionLink) {
      const ObjectKind* kind = GetObjectKind(o->kind);
      bool textKind = kind && kind->textCategory >= kTextCaption && kind->textCategory <= kTextTable;
      if (o->label.shown || textKind) ++showingText;
    }
  }
  if (CommandMode() != 0 && count == 2 && texts == 1 && points == 1) {
    *text = kMergeTextToPointText;
    *handler = kHandlerMergeText;
    *parameter = 1;
    return 1;
  }
  if (count == 1 && merged == 1) {
    *text = kSplitTextText;
    *handler = kHandlerSplitText;
    return 1;
  }
  if (count >= 2 && texts > 0 && showingText == count) {
    *text = kMergeTextText;
    *handler = kHandlerMergeText;
    return 1;
  }
  int32_t item = 0, form = 0, pointHandler = 0, pointParameter = 0;
  if (!layers::SplitMergeMenuState(&item, &form, &pointHandler, &pointParameter)) return 0;
  *text = item;
  *marks = form;
  *handler = pointHandler;
  *parameter = static_cast<uint32_t>(pointParameter);
  return 1;
}

int32_t ToolboxCommandState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler,
                            uint32_t* parameter) {
  bool shown = IsToolboxVisible();
  *text = shown ? kToolboxHideText : kToolboxShowText;
  *marks = 0;
  *handler = kHandlerToolbox;
  *parameter = shown ? 0 : 1;
  return 1;
}

/*
** Grid: "hide" while the marked coordinate system (mark slot 20) is set,
** defined and shown, else "show"; with Shift the coordinate system itself.
** The parameter is Shift x 2 + 1 when shown; enabled with a page.
*/
int32_t GridCommandState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler,
                         uint32_t* parameter) {
  Sketch* page = CurrentPage();
  const MarkSlot* slot = page ? &page->marks.slot[kSlotCoordinateSystem] : nullptr;
  const SketchObject* system = slot && slot->state == kMarkStateSet ? slot->object : nullptr;
  bool shown = system && system->defined && system->hidden == kShown;
  bool shift = CommandMode() != 0;
  *text = shift ? (shown ? kHideCoordinatesText : kShowCoordinatesText) : (shown ? kHideGridText : kShowGridText);
  *marks = 0;
  *handler = kHandlerGrid;
  *parameter = (shift ? 2u : 0u) + (shown ? 1u : 0u);
  return page != nullptr;
}

/* Show all hidden: enabled while the page has objects hidden by the user. */
int32_t ShowAllHiddenCommandState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler,
                                  uint32_t* parameter) {
  Sketch* page = CurrentPage();
  *text = kShowAllHiddenText;
  *marks = 0;
  *handler = kHandlerShowAllHidden;
  *parameter = 0;
  return page && page->hiddenCount != 0;
}

/* Erase traces: enabled when the page has traces. */
int32_t EraseTracesCommandState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler,
                                uint32_t* parameter) {
  Sketch* page = CurrentPage();
  *text = kEraseTracesText;
  *marks = 0;
  *handler = kHandlerEraseTraces;
  *parameter = 0;
  return page && !IsEmptyRect(page->traceArea);
}

int32_t TextBarCommandState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler,
                            uint32_t* parameter) {
  bool shown = IsTextPaletteVisible();
  *text = shown ? kTextBarHideText : kTextBarShowText;
  *marks = 0;
  *handler = kHandlerTextBar;
  *parameter = shown ? 0 : 1;
  return 1;
}
