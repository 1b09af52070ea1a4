/*
 * Adapts the command table's handler signature to the main frame: each handler picks one frame
 * command, and SendToFrame reduces the outcome to 1 when the frame took it, 0 when it did not or
 * no frame exists.
 */
#include "shell/file_commands.h"

#include <cstdint>

#include "core/commands/command_table.h"
#include "shell/main_frame.h"
#include "winport/engine_entries.h"

namespace {

constexpr uint32_t kSaveParameter = 17;

int32_t SendToFrame(int32_t command) {
  CMainFrame* frame = MainFrame();
  return frame && frame->OnCommand(command) ? 1 : 0;
}

int32_t OpenDocumentCommand(uint32_t) {
  // Comes before the frame is asked, so it happens even when the command is then refused.
  entries::CancelToolUse();
  return SendToFrame(kCmdOpen);
}

int32_t SaveDocumentCommand(uint32_t parameter) {
  return SendToFrame(parameter == kSaveParameter ? kCmdSave : kCmdSaveAs);
}

int32_t NewDocumentCommand(uint32_t) {
  entries::CancelToolUse();
  return SendToFrame(kCmdNew);
}

int32_t CloseDocumentCommand(uint32_t) {
  entries::CancelToolUse();
  return SendToFrame(kCmdClose);
}

}  // namespace

void InstallFileCommands() {
  RegisterCommandHandler(kHandlerOpen, OpenDocumentCommand);
  RegisterCommandHandler(kHandlerSave, SaveDocumentCommand);
  RegisterCommandHandler(kHandlerNew, NewDocumentCommand);
  RegisterCommandHandler(kHandlerClose, CloseDocumentCommand);
}
