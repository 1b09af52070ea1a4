#include "core/command_states.h"

#include "core/command_rows.h"
#include "core/command_state.h"
#include "core/command_table.h"
#include "core/screen_rects.h"
#include "core/sketch.h"
#include "core/sketch_object.h"
#include "core/ui_services.h"
#include "core/undo.h"
#include "interact/motion.h"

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
constexpr int32_t kMarkedCoordinateSystemSlot = 20;
constexpr int32_t kMarkSet = 3;

/* The row of the entry being refreshed. */
int32_t RowOf(int32_t entry) { return MenuEntryRow(entry); }

/* Shows the row's default text, disabled: for states whose data are not there. */
int32_t DefaultDisabled(int32_t entry, int32_t* text, int32_t* marks) {
  const CommandRow* row = GetCommandRow(RowOf(entry));
  *text = row ? row->defaultText : 0;
  *marks = 0;
  return 0;
}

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
  if (g_runningModes & kModeTextEditing) {
    *text = redo ? kRedoPlainText : kUndoPlainText;
    return TextEditorCanUndo(redo);
  }
  Sketch* page = CurrentPage();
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

int32_t SplitMergeCommandState(int32_t entry, int32_t, int32_t* text, int32_t* marks, int32_t*, uint32_t*) {
  return DefaultDisabled(entry, text, marks);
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
int32_t GridCommandState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler, uint32_t* parameter) {
  Sketch* page = CurrentPage();
  const MarkSlot* slot = page ? &page->markSlots[kMarkedCoordinateSystemSlot] : nullptr;
  bool shown = slot && slot->state == kMarkSet && slot->object && slot->object->defined && slot->object->hidden == 0;
  bool shift = CommandMode() != 0;
  *text = shift ? (shown ? kHideCoordinatesText : kShowCoordinatesText) : (shown ? kHideGridText : kShowGridText);
  *marks = 0;
  *handler = kHandlerGrid;
  *parameter = (shift ? 2u : 0u) + (shown ? 1u : 0u);
  return page != nullptr;
}

int32_t ShowAllHiddenCommandState(int32_t entry, int32_t, int32_t* text, int32_t* marks, int32_t*, uint32_t*) {
  return DefaultDisabled(entry, text, marks);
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

int32_t SaveCommandState(int32_t entry, int32_t, int32_t* text, int32_t* marks, int32_t*, uint32_t*) {
  return DefaultDisabled(entry, text, marks);
}

int32_t CloseCommandState(int32_t entry, int32_t, int32_t* text, int32_t* marks, int32_t*, uint32_t*) {
  return DefaultDisabled(entry, text, marks);
}
