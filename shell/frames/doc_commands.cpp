// The commands that act on the active document: the Toolbox tools and the
// pop-ups of its held buttons, the text style, size and font commands, the
// text style dialog and stopping every motion.
#include <QMetaObject>
#include <QToolBar>
#include <algorithm>
#include <iterator>
#include <vector>

#include "core/base/text_style.h"
#include "core/model/sketch.h"
#include "core/services/command_refresh.h"
#include "core/services/font_table.h"
#include "core/services/ui_services.h"
#include "platform/modal_qt.h"
#include "shell/bars/tool_popout_wnd.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/bar_images.h"
#include "shell/frames/main_frame.h"
#include "winport/engine_entries.h"
#include "winport/menu_builder_qt.h"

namespace {

// Tool numbers (a tool's id in the Toolbox layout is its number + 1).
enum ToolNumber : int32_t {
  kToolInformationNo = 8,
  kToolCustomNo = 10,
};
constexpr int32_t kCustomToolId = 11;

// The commands of the tools. Columns: command, tool number, the family
// button whose image the command changes (0 for a tool of its own).
struct ToolCommand {
  int32_t command;
  int32_t number;
  int32_t familyButton;
};
// command  number  family button
constexpr ToolCommand kToolCommands[] = {
    {32771, 0, kCmdArrowTool},
    {32772, 1, kCmdArrowTool},
    {32773, 2, kCmdArrowTool},
    {32774, 3, 0},
    {32775, 4, 0},
    {32776, 5, kCmdStraightedgeTool},
    {32777, 6, kCmdStraightedgeTool},
    {32778, 7, kCmdStraightedgeTool},
    {32780, 8, 0},
    {32779, 9, 0},
};
static_assert(std::size(kToolCommands) == 10, "ten tools have commands of their own");

// The two families with drop-down palettes: button, Toolbox group, first
// variant command, the main frame's slot of the variant, the family's tools.
struct ToolFamily {
  int32_t button;
  int32_t group;
  int32_t firstVariantCommand;
  int32_t variantSlot;
  int32_t firstNumber;
  int32_t count;
};
// button                group  first variant  slot  first number  count
constexpr ToolFamily kFamilies[] = {
    {kCmdArrowTool, 1, 32771, 1, 0, 3},
    {kCmdStraightedgeTool, 4, 32776, 2, 5, 3},
};

const ToolFamily* FamilyOf(int32_t button) {
  for (const ToolFamily& f : kFamilies) {
    if (f.button == button) return &f;
  }
  return nullptr;
}

// The text style commands.
enum TextCommand : int32_t {
  kCmdPlain = 32881,
  kCmdBold = 32882,
  kCmdUnderline = 32883,
  kCmdItalic = 32884,
  kCmdFirstSize = 32886,
  kCmdLastSize = 32891,
  kCmdLarger = winport::kIncreaseSizeId,
  kCmdSmaller = winport::kDecreaseSizeId,
  kCmdTextStyleDialog = 32894,
  kCmdFirstFont = winport::kFontItemBaseId + 1,
  kCmdLastFont = 33900,
};
constexpr int16_t kSizes[] = {9, 10, 12, 14, 18, 24};
static_assert(std::size(kSizes) == kCmdLastSize - kCmdFirstSize + 1, "a size per size command");

/* A toggle of bold, italic or underline: 3 - value when set (plain and on swap), else on. */
int16_t Toggled(int16_t value) { return value != 0 ? static_cast<int16_t>(3 - value) : kStyleOn; }

bool IsTextCommand(int32_t id) {
  return (id >= kCmdPlain && id <= kCmdItalic) || (id >= kCmdFirstSize && id <= kCmdSmaller);
}

/*
** Selects a tool by number: its Toolbox position, selected when it is not
** the current selection already.
*/
void SelectToolNumber(int32_t number) {
  if (number < 0 || number >= kToolCustomNo) return;
  int32_t group = 0, item = 0, currentGroup = -1, currentItem = -1;
  if (!entries::FindToolboxTool(number + 1, &group, &item)) return;
  entries::GetToolboxSelection(&currentGroup, &currentItem);
  if (group != currentGroup || item != currentItem) entries::SelectToolboxItem(group, item);
}

/*
** The family's pop-out palette at the anchor in the direction: cell 0 the
** family's current tool, then its tools; 0 ... count, -1 for none.
*/
int32_t RunFamilyPalette(const ToolFamily& family, QPoint anchor, int32_t direction, QWidget* owner) {
  CToolPopoutWnd popout(owner);
  std::vector<int32_t> cells;
  CMainFrame* main = MainFrame();
  cells.push_back(main ? main->ToolboxTools()[family.variantSlot] : family.firstNumber);
  for (int32_t k = 1; k <= family.count; ++k) cells.push_back(family.firstNumber + k - 1);
  popout.Setup(family.group, anchor, direction, cells,
               [](int32_t number) { return ToolboxIcon(number).pixmap(20, 19); });
  return popout.RunPopout();
}

}  // namespace

// --- Commands -------------------------------------------------------------------------

bool CScribbleDoc::OnCommand(int32_t id) {
  CMainFrame* main = MainFrame();
  Sketch* page = CurrentPage();
  ScopedCurrentPage current(page);
  for (const ToolCommand& t : kToolCommands) {
    if (t.command != id) continue;
    if (main) {
      if (const ToolFamily* family = FamilyOf(t.familyButton)) {
        main->SetToolboxButtonImage(family->button, t.number);
        main->SetToolboxTool(family->variantSlot, t.number);
      }
      main->SetToolboxTool(0, t.number);
    }
    SelectToolNumber(t.number);
    if (t.number == kToolInformationNo) entries::ResetInfoTool();
    return true;
  }
  if (FamilyOf(id)) {
    DropDownClick(id, false);
    return true;
  }
  if (id == kCmdCustomTool) return true;
  if (IsTextCommand(id)) {
    FlushCommandState();
    TextStyle style{}, apply{};
    if (!entries::GetCurrentTextStyle(&style)) return true;
    switch (id) {
      case kCmdPlain: apply.bold = apply.italic = apply.underline = kStylePlain; break;
      case kCmdBold: apply.bold = Toggled(style.bold); break;
      case kCmdUnderline: apply.underline = Toggled(style.underline); break;
      case kCmdItalic: apply.italic = Toggled(style.italic); break;
      case kCmdLarger:
      case kCmdSmaller:
        if (style.size <= 0) return true;  // sizes differ: no step to take
        apply.size = static_cast<int16_t>(std::max(1, style.size + (id == kCmdLarger ? 1 : -1)));
        break;
      default: apply.size = kSizes[id - kCmdFirstSize]; break;
    }
    entries::ApplyTextStyle(&apply, 0);
    ScopedCurrentPage front(FrontPage());
    RefreshView(1);
    return true;
  }
  if (id >= kCmdFirstFont && id <= kCmdLastFont) {
    int32_t entry = id - winport::kFontItemBaseId;  // the table entry of the item
    if (entry >= g_fontTable.count) return true;  // no such font: nothing to apply
    TextStyle apply{};
    apply.font = static_cast<int16_t>(entry + 1);  // font numbers count from 1
    entries::ApplyTextStyle(&apply, 0);
    return true;
  }
  if (id == kCmdTextStyleDialog) {
    entries::ChooseTextStyleCommand(0);
    return true;
  }
  if (id == kCmdStopAllMotion) {
    entries::StopAllDocumentsMotion();
    return true;
  }
  return false;
}

bool CScribbleDoc::CommandState(int32_t id, bool* enabled, bool* checked) const {
  *enabled = true;
  *checked = false;
  CMainFrame* main = MainFrame();
  int32_t tool = main ? main->ToolboxTools()[0] : -1;
  for (const ToolCommand& t : kToolCommands) {
    if (t.command == id) {
      *checked = tool == t.number;
      return true;
    }
  }
  if (const ToolFamily* family = FamilyOf(id)) {
    *checked = main && tool == main->ToolboxTools()[family->variantSlot];
    return true;
  }
  if (id == kCmdCustomTool) {
    *checked = tool == kToolCustomNo;
    return true;
  }
  if (!IsTextCommand(id)) return false;
  TextStyle style{};
  {
    ScopedCurrentPage current(FrontPage());
    *enabled = entries::GetCurrentTextStyle(&style);
  }
  switch (id) {
    case kCmdPlain:
      *checked = style.bold == kStylePlain && style.italic == kStylePlain && style.underline == kStylePlain;
      break;
    case kCmdBold: *checked = style.bold == kStyleOn; break;
    case kCmdUnderline: *checked = style.underline == kStyleOn; break;
    case kCmdItalic: *checked = style.italic == kStyleOn; break;
    case kCmdLarger:
    case kCmdSmaller: break;
    default: *checked = style.size == kSizes[id - kCmdFirstSize]; break;
  }
  *checked = *checked && *enabled;
  return true;
}

// --- The held Toolbox buttons -------------------------------------------------------------

/* At once when the button's family is the current Toolbox group, or for Custom Tool without a custom tool. */
int32_t CScribbleDoc::DropDownDelay(int32_t buttonId) const {
  constexpr int32_t kHoldMs = 400;
  if (buttonId == kCmdCustomTool) return entries::HasCurrentCustomTool() ? kHoldMs : 0;
  const ToolFamily* family = FamilyOf(buttonId);
  if (!family) return kHoldMs;
  int32_t group = -1, item = -1;
  {
    ScopedCurrentPage current(CurrentPage());
    entries::GetToolboxSelection(&group, &item);
  }
  return group == family->group ? 0 : kHoldMs;
}

/*
** The pop-up beside the button R: below it when the Toolbox is laid out
** horizontally, to the right when the Toolbox begins in the left half of
** the main window, else to the left. Custom Tool's menu goes on as a click
** when it made a tool current; a family's palette selects the chosen
** variant (and sends its command) or, for the family's own cell, the
** family's current tool, and goes on as a click.
*/
bool CScribbleDoc::OpenDropDown(int32_t buttonId, const QRect& r, QWidget* toolbox) {
  CMainFrame* main = MainFrame();
  ScopedCurrentPage current(CurrentPage());
  auto* bar = qobject_cast<QToolBar*>(toolbox);
  bool below = bar && bar->orientation() == Qt::Horizontal;
  bool toRight = true;
  if (!below && main && toolbox) {
    int left = toolbox->mapToGlobal(QPoint(0, 0)).x(), mainLeft = main->mapToGlobal(QPoint(0, 0)).x();
    toRight = left < mainLeft + main->width() / 2;
  }
  if (buttonId == kCmdCustomTool) {
    QPoint at = below ? r.bottomLeft() + QPoint(0, 1) : toRight ? r.topRight() + QPoint(1, 0) : r.topLeft();
    int32_t chosen = winport::TrackCustomToolMenu(at.x(), at.y(), main);
    if (main) main->activateWindow();
    return chosen != 0 && entries::HasCurrentCustomTool();
  }
  const ToolFamily* family = FamilyOf(buttonId);
  if (!family) return false;
  // Beside the button: below its bottom-left corner, right of its top-right one, or ending at its left edge.
  const QPoint anchor = below ? r.bottomLeft() : toRight ? r.topRight() : r.topLeft() - QPoint(kPopoutRowExtra + 2, 0);
  const int32_t direction = below ? kPopoutDown : toRight ? kPopoutRight : kPopoutLeft;
  int32_t k = RunFamilyPalette(*family, anchor, direction, main);
  if (k < 0) return false;
  int32_t group = -1, item = -1;
  entries::GetToolboxSelection(&group, &item);
  if (k == 0) {
    entries::SelectToolboxItem(0, family->group);
  } else {
    if (group != family->group || item != k) entries::SelectToolboxItem(family->group, k);
    int32_t command = family->firstVariantCommand + k - 1;
    if (main) QMetaObject::invokeMethod(main, [command] { if (CMainFrame* m = MainFrame()) m->OnCommand(command); },
                                        Qt::QueuedConnection);
  }
  return true;
}

/*
** A click: a family's button makes its variant the current tool (selected
** unless a pop-up already chose it); Custom Tool starts the current custom
** tool through its Toolbox item, or selects the default tool when it
** cannot.
*/
void CScribbleDoc::DropDownClick(int32_t buttonId, bool popupShown) {
  CMainFrame* main = MainFrame();
  ScopedCurrentPage current(CurrentPage());
  if (const ToolFamily* family = FamilyOf(buttonId)) {
    if (!main) return;
    int32_t variant = main->ToolboxTools()[family->variantSlot];
    main->SetToolboxTool(0, variant);
    if (!popupShown) SelectToolNumber(variant);
    return;
  }
  if (buttonId != kCmdCustomTool || !entries::HasCurrentCustomTool()) return;
  int32_t group = 0, item = 0;
  if (entries::FindToolboxTool(kCustomToolId, &group, &item)) {
    entries::SelectToolboxItem(group, item);
    if (entries::SelectCustomTool()) {
      if (main) main->SetToolboxTool(0, kToolCustomNo);
      return;
    }
  }
  entries::SelectDefaultTool();
}
