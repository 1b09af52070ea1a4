/*
 * Answers the Paste entry's state and command requests from a cached flag that says whether the
 * clipboard offers a picture. UpdatePictureAvailability refreshes the flag, and the state function
 * reads it without asking the clipboard, so the entry is as current as the last update. While the
 * front page has an active editor, state and command both pass to the editor's own functions.
 */
#include "shell/frames/picture_paste_stand_in.h"

#include "core/commands/command_rows.h"
#include "core/commands/command_table.h"
#include "core/model/sketch.h"
#include "core/services/command_refresh.h"
#include "kinds/pictures/pictures.h"
#include "text/sketch/standin_commands.h"
#include "winport/engine_entries.h"
#include "winport/picture_clipboard.h"

namespace shell {

namespace {

constexpr int32_t kHandlerPaste = 54;
constexpr int32_t kPasteText = 169;         // "粘贴(&P)"
constexpr int32_t kPastePictureText = 187;  // "粘贴图片(&P)"
constexpr int32_t kClipboardGroup = 5;      // the command-state group of the clipboard's contents

bool g_pictureOnClipboard = false;

int32_t PastePictureState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                          uint32_t* parameter) {
  if (FrontPage() && FrontPage()->activeEditor) return EditorPasteState(entry, argument, text, marks, handler, parameter);
  *marks = 0;
  *handler = kHandlerPaste;
  *parameter = 0;
  if (!FrontPage()) {
    *text = kPasteText;
    return 0;
  }
  *text = kPastePictureText;
  return g_pictureOnClipboard ? 1 : 0;
}

int32_t PastePictureCommand(uint32_t parameter) {
  if (FrontPage() && FrontPage()->activeEditor) return EditorPasteCommand(parameter);
  return PastePicture() ? 1 : 0;
}

void UpdatePictureAvailability() {
  const bool picture = winport::ClipboardHasPicture();
  // An unchanged answer leaves the command states alone; a change marks their group stale so that
  // the Paste entry is worked out again.
  if (picture == g_pictureOnClipboard) return;
  g_pictureOnClipboard = picture;
  MarkCommandStateStale(kClipboardGroup);
}

}  // namespace

void InstallPicturePasteStandIn() {
  if (!GetCommandStateFunction(kStatePaste)) RegisterCommandStateFunction(kStatePaste, PastePictureState);
  if (!GetCommandHandler(kHandlerPaste)) RegisterCommandHandler(kHandlerPaste, PastePictureCommand);
  EngineEntries& entries = InstalledEngineEntries();
  if (!entries.UpdatePasteAvailability) entries.UpdatePasteAvailability = UpdatePictureAvailability;
  // Gives the flag its first value, as it starts out false.
  UpdatePictureAvailability();
}

}  // namespace shell
