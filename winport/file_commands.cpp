/*
 * Fills slots of the engine's command table with handlers that mostly forward a File command to
 * the main frame and hand back its result. New, Open and Close first end a custom tool in use,
 * since the current document may change under it. InstallFileCommands only registers the handlers;
 * nothing runs until a slot is called.
 */
#include "winport/file_commands.h"

#include <iterator>

#include "core/commands/command_table.h"
#include "core/model/sketch.h"
#include "core/services/command_refresh.h"
#include "core/services/ui_services.h"
#include "interact/tools/custom_tools.h"
#include "winport/menu_builder_qt.h"
#include "winport/shell_services.h"

namespace winport {

namespace {

constexpr int32_t kViewsStateGroup = 13;
constexpr uint32_t kArcSectorRecipe = 123;
constexpr uint32_t kArcSegmentRecipe = 126;

int32_t NewDocumentCommand(uint32_t) {
  CancelToolUse();
  return RunFrameCommand(kFileNew);
}

int32_t OpenDocumentCommand(uint32_t) {
  CancelToolUse();
  return RunFrameCommand(kFileOpen);
}

// Unlike New, Open and Close, saving does not cancel a custom tool in use.
int32_t SaveDocumentCommand(uint32_t parameter) {
  return RunFrameCommand(parameter == kSaveParameter ? kFileSave : kFileSaveAs);
}

int32_t CloseDocumentCommand(uint32_t) {
  CancelToolUse();
  return RunFrameCommand(kFileClose);
}

/* Every view of the current document repainted at once (InvalidateCurrentViews); a front page's view state goes stale. */
int32_t RepaintViewsCommand(uint32_t) {
  ::InvalidateCurrentViews();
  // Without a front page there is no view state to mark, and the command still counts as done.
  if (FrontPage()) MarkCommandStateStale(kViewsStateGroup);
  return 1;
}

int32_t ConstructArcInterior(uint32_t) {
  // Looked up at each call, so this handler may be registered before the recipe handler; while
  // that one is absent the answer is 0. Variant 1 builds recipe 123, any other value 126.
  CommandHandler construct = GetCommandHandler(kHandlerConstructByRecipe);
  return construct ? construct(ArcInteriorVariant() == 1 ? kArcSectorRecipe : kArcSegmentRecipe) : 0;
}

int32_t PrintCommand(uint32_t) { return RunFrameCommand(kFilePrint); }
int32_t PrintPreviewCommand(uint32_t) { return RunFrameCommand(kFilePrintPreview); }
int32_t SendPrintSetupCommand(uint32_t) { return RunFrameCommand(kFilePrintSetup); }

}  // namespace

void InstallFileCommands() {
  // clang-format off
  //   slot                 handler
  static constexpr struct { int32_t slot; CommandHandler handler; } kHandlers[] = {
    {kSlotOpen,          OpenDocumentCommand},
    {kSlotSave,          SaveDocumentCommand},
    {kSlotNew,           NewDocumentCommand},
    {kSlotRepaintViews,  RepaintViewsCommand},
    {kSlotClose,         CloseDocumentCommand},
    {kSlotArcInterior,   ConstructArcInterior},
    {kSlotPrint,         PrintCommand},
    {kSlotPrintPreview,  PrintPreviewCommand},
    {kSlotPrintSetup,    SendPrintSetupCommand},
  };
  // clang-format on
  for (const auto& row : kHandlers) RegisterCommandHandler(row.slot, row.handler);
}

}  // namespace winport
