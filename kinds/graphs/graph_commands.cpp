/*
 * Carries out the menu commands for a page's coordinate system: defining one, showing or hiding
 * its grid, switching point snapping and choosing the grid form. The handlers share the current
 * page's coordinate system mark slot, which says which system a command acts on when several could
 * exist. Two state functions supply text, check mark and availability for the snapping and grid
 * form entries. Nothing here is reachable through the command tables until InstallGraphCommands
 * has run.
 */
#include "kinds/graphs/graph_commands.h"

#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/document/sketch_document.h"
#include "core/model/marks.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/command_refresh.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_views.h"
#include "kinds/coords/coordinate_systems.h"
#include "kinds/coords/grid_snap.h"
#include "kinds/graphs/coordinate_system_build.h"
#include "kinds/graphs/grid_forms.h"
#include "kinds/graphs/plot_points.h"

namespace {

// Questions of the message table: a system exists (shown, hidden).
constexpr ResultCode kAskNewSystem = 127;
constexpr ResultCode kAskNewOrShowSystem = 128;

constexpr int32_t kSnapPointsText = 103;  // "对齐点(&S)"
constexpr int32_t kGridFormTextOffset = 49;  // rows 60-62 show items 109-111
constexpr int32_t kMarkChecked = 8;

// Groups the commands refresh.
constexpr int32_t kGroupSnapAndForms = 11;
constexpr int32_t kGroupGrid = 12;

// Both the slot's state and its object must match; an object left in a slot that is not set does
// not count as marked.
bool IsMarked(const SketchObject* system) {
  const Sketch* page = CurrentPage();
  return page && page->marks.slot[kSlotCoordinateSystem].state == kMarkStateSet &&
         page->marks.slot[kSlotCoordinateSystem].object == system;
}

}  // namespace

// Returns 1 only when a new system was made. Declining the question returns 0, even though the
// existing system may have been shown and marked on the way.
int32_t DefineCoordinateSystemCommand(uint32_t flags) {
  Sketch* page = CurrentPage();
  if (!page) return 0;
  if (SketchObject* existing = ExistingCoordinateSystem()) {
    // Read before asking, because it picks the question and also decides whether a declined one
    // must bring the hidden system back into view.
    const bool shown = CoordSystemIsShown(existing);
    if (!AskEngineQuestion(shown ? kAskNewSystem : kAskNewOrShowSystem, false, 1)) {
      if (!shown) {
        SetCoordSystemShown(existing, true);
        RefreshView(1);
      }
      if (!IsMarked(existing)) MarkObject(kSlotCoordinateSystem, existing, 1);
      return 0;
    }
  }
  SketchObject* system =
      CreateCoordinateSystem(static_cast<int32_t>(flags), 1, 1, kGridSquare, nullptr, nullptr);
  if (!system) return 0;
  // Creation with select 1 leaves the new objects selected. The system itself is taken out again,
  // so its new axes and points stay selected, unless flags is 0, when the whole selection is
  // cleared.
  DeselectObject(system);
  if (flags == 0) DeselectAll();
  return 1;
}

int32_t ShowGridCommand(uint32_t flags) {
  Sketch* page = CurrentPage();
  if (!page) return 0;
  const bool hide = (flags & kShowGridHide) != 0;
  const bool whole = (flags & kShowGridWholeSystem) != 0;
  const MarkSlot& slot = page->marks.slot[kSlotCoordinateSystem];
  // An undefined marked system is passed over as if the slot were empty.
  SketchObject* system = slot.state == kMarkStateSet && slot.object && slot.object->defined ? slot.object : nullptr;
  bool created = false;
  if (!system) system = GetMarkedCoordinateSystem(kGridSquare, true, &created, nullptr, nullptr);
  // A system created by a show request is left as it was made; one created by a hide request still
  // goes on to be hidden.
  if (system && !(created && !hide)) {
    if (whole) {
      SetCoordSystemShown(system, !hide);
    } else if (hide) {
      // Deselected first, so that the grid does not stay in the selection while hidden.
      DeselectObject(system);
      ChangeObjectHidden(system, kHiddenByUser, true);
    } else {
      ChangeObjectHidden(system, kShown, true);
    }
  }
  MarkCommandStateStale(kGroupGrid);
  return system != nullptr;
}

int32_t SnapPointsCommand(uint32_t) {
  Sketch* page = CurrentPage();
  if (!page) return 0;
  page->gridSnapping = page->gridSnapping ? 0 : 1;
  SetDocumentChanged(page->document, 1);
  MarkCommandStateStale(kGroupSnapAndForms);
  return 1;
}

// The form is used twice: for the system to be made if there is none, and for changing one that
// already exists.
int32_t GridFormCommand(uint32_t form) {
  bool created = false;
  SketchObject* system =
      GetMarkedCoordinateSystem(static_cast<int32_t>(form), true, &created, nullptr, nullptr);
  return system ? ChangeGridForm(system, static_cast<int32_t>(form), false) : 0;
}

// The check mark follows the page's snapping flag, while availability depends on a marked system,
// so an unavailable entry can still be checked.
int32_t SnapPointsState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler, uint32_t* parameter) {
  const Sketch* page = CurrentPage();
  *text = kSnapPointsText;
  *marks = page && page->gridSnapping ? kMarkChecked : 0;
  *handler = kHandlerSnapPoints;
  *parameter = 0;
  return MarkedCoordinateSystem() != nullptr;
}

int32_t GridFormState(int32_t entry, int32_t, int32_t* text, int32_t* marks, int32_t* handler,
                      uint32_t* parameter) {
  const int32_t row = MenuEntryRow(entry);
  const int32_t first = kRowPolarGrid;
  // Row 61 gives form 1 and text 60 + 1 + 49 = 110; a row outside the three forms is treated as
  // the square grid.
  const int32_t form = row >= first && row <= first + int32_t{kGridRectangular} ? row - first : int32_t{kGridSquare};
  *text = first + form + kGridFormTextOffset;
  *handler = kHandlerGridForm;
  *parameter = static_cast<uint32_t>(form);
  *marks = 0;
  if (!CurrentPage()) return 0;
  // Without a system the command makes one of the form chosen.
  SketchObject* system = ExistingCoordinateSystem();
  if (!system) return 1;
  if (CoordSystemGridForm(system) == form) *marks = kMarkChecked;
  return ChangeGridForm(system, form, true);
}

void InstallGraphCommands() {
  // clang-format off
  //   handler                          function
  static constexpr struct { int32_t slot; CommandHandler handler; } kHandlers[] = {
    {kHandlerDefineCoordinateSystem,  DefineCoordinateSystemCommand},
    {kHandlerShowGrid,                ShowGridCommand},
    {kHandlerSnapPoints,              SnapPointsCommand},
    {kHandlerPlotPoints,              PlotPointsCommand},
    {kHandlerGridForm,                GridFormCommand},
  };
  // clang-format on
  for (const auto& row : kHandlers) RegisterCommandHandler(row.slot, row.handler);
  // Only these two commands get a state function here; the other three are registered with a
  // handler alone.
  RegisterCommandStateFunction(kStateGridForm, GridFormState);
  RegisterCommandStateFunction(kStateSnap, SnapPointsState);
  InstallGridFormUndo();
}
