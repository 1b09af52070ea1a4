#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/services/command_refresh.h"
#include "core/services/ui_services.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_controller.h"

namespace {

// A third of an octave up and down, as the speed commands step.
constexpr double kFaster = 1.2599210498948732;
constexpr double kSlower = 0.7937005259840998;

// Motion Controller bar codes.
enum MotionBarCode : int32_t {
  kBarPlay = 0,
  kBarStop = 1,
  kBarPause = 2,
  kBarFaster = 3,
  kBarSlower = 4,
  kBarReverse = 7,
};

// Command-table handlers (their parameter is the entry's).
int32_t StopMotionHandler(uint32_t flags) {
  ScopedCurrentPage front(FrontPage());
  StopMotion(static_cast<int32_t>(flags));
  return 0;
}

int32_t TogglePauseHandler(uint32_t) {
  ScopedCurrentPage front(FrontPage());
  TogglePause();
  return 0;
}

int32_t StopAllDocumentsMotionHandler(uint32_t) {
  StopAllDocumentsMotion();
  return 0;
}

}  // namespace

/*
** Starts controllers for the selection (a failed start frees its own); when
** something new moves, the state before it is one undo step "动画", and
** the Motion Controller bar is shown when it is hidden and the menus can
** show it.
*/
int32_t AnimateSelectionCommand(uint32_t parameter) {
  ScopedCurrentPage front(FrontPage());
  if (!CurrentPage()) return 0;
  int32_t anyNew = 0;
  for (MotionController* c = MakeMotionControllers(ChainSelection()); c;) {
    MotionController* next = c->temporaryLink;
    int32_t isNew = 0;
    if (StartMotionController(c, nullptr, &isNew) == 0 && isNew) anyNew = 1;
    c = next;
  }
  if (anyNew) {
    UndoSpec spec{kUndoActionAnimate, kUndoTypeFromSelection, 0, nullptr};
    RecordMotionUndo(&spec, ChainSelection());
    if (!IsMotionControlBarVisible() && HasMenuItemForRow91()) ShowMotionControllerBar(1);
  }
  return 0;
}

int32_t ChangeMotionSpeedCommand(uint32_t flags) {
  ScopedCurrentPage front(FrontPage());
  SetMotionSpeed((flags & 2) ? kFaster : kSlower, (flags & 1) != 0, true);
  MarkCommandStateStale(kMotionBarStateGroup);
  return 0;
}

void MotionBarCommand(int32_t code) {
  ScopedCurrentPage front(FrontPage());
  Sketch* page = CurrentPage();
  if (!page) return;
  bool selection = page->selectionHead != nullptr;
  switch (code) {
    case kBarPlay:
      if (page->motion.paused) TogglePause();
      AnimateSelectionCommand(0);
      break;
    case kBarStop:
      StopMotion(selection ? 2 : 1);
      break;
    case kBarPause:
      TogglePause();
      break;
    case kBarFaster:
    case kBarSlower:
      ChangeMotionSpeedCommand((code == kBarFaster ? 2u : 0u) | (selection ? 1u : 0u));
      break;
    case kBarReverse:
      ReverseMotion(selection);
      break;
    default:
      break;
  }
}

int32_t ShowMotionControllerBar(uint32_t show) {
  ShowMotionControlBar(show != 0);
  MarkCommandStateStale(kMotionBarStateGroup);
  FlushCommandState();
  return 0;
}

void InstallMotionCommands() {
  // clang-format off
  //   command-table slot      handler
  static constexpr struct { int32_t slot; CommandHandler handler; } kHandlers[] = {
    {kHandlerAnimate,          AnimateSelectionCommand},
    {kHandlerMotionSpeed,      ChangeMotionSpeedCommand},
    {kHandlerStopMotion,       StopMotionHandler},
    {kHandlerPauseMotion,      TogglePauseHandler},
    {kHandlerStopAllMotion,    StopAllDocumentsMotionHandler},
    {kHandlerMotionBar,        ShowMotionControllerBar},
  };
  // clang-format on
  for (const auto& row : kHandlers) RegisterCommandHandler(row.slot, row.handler);
}
