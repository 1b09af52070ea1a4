/*
 * Moves text between the clipboard and the markup editor open on the front page. Cut and Copy
 * share one routine and enter the command table as handlers, while Paste's state and command are
 * plain functions for a caller to use. Each command looks the editor up afresh and returns 0
 * whether or not it found anything to do.
 */
#include "text/sketch/standin_commands.h"

#include <algorithm>

#include "core/base/engine_memory.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/model/sketch.h"
#include "core/services/ui_services.h"
#include "text/editor/markup_editor.h"

namespace {

constexpr int32_t kHandlerCut = 52;
constexpr int32_t kHandlerCopy = 53;
constexpr int32_t kHandlerPaste = 54;
constexpr int32_t kPasteText = 169;

MarkupEditor* FrontEditor() { return FrontPage() ? FrontPage()->activeEditor : nullptr; }

}  // namespace

int32_t EditorPasteState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler, uint32_t* parameter) {
  *text = kPasteText;
  *marks = 0;
  *handler = kHandlerPaste;
  *parameter = 0;
  int32_t markup = 0;
  // The null buffer of size 0 asks for the length alone, so no text is copied just to decide the
  // state.
  return FrontEditor() && GetClipboardText(nullptr, 0, &markup) > 0 ? 1 : 0;
}

namespace {

/* Cut and copy of the editor's selection to the clipboard, as mark-up and as plain text. */
int32_t CutOrCopy(bool cut) {
  MarkupEditor* e = FrontEditor();
  if (!e) return 0;
  ScopedCurrentPage current(FrontPage());
  char *markup = nullptr, *plain = nullptr;
  size_t markupLength = 0, plainLength = 0;
  if (cut) {
    EditorCut(e, &markup, &markupLength, &plain, &plainLength);
  } else {
    EditorCopy(e, &markup, &markupLength, &plain, &plainLength);
  }
  if (markup && plain) {
    PutClipboardText(markup, static_cast<int32_t>(markupLength), plain, static_cast<int32_t>(plainLength));
  }
  // The buffers the editor filled are this function's to free, whether or not they reached the
  // clipboard.
  EngineFree(markup);
  EngineFree(plain);
  RefreshView(1);
  return 0;
}
int32_t CutHandler(uint32_t) { return CutOrCopy(true); }
int32_t CopyHandler(uint32_t) { return CutOrCopy(false); }

}  // namespace

int32_t EditorPasteCommand(uint32_t) {
  MarkupEditor* e = FrontEditor();
  if (!e) return 0;
  ScopedCurrentPage current(FrontPage());
  int32_t markup = 0;
  const int32_t n = GetClipboardText(nullptr, 0, &markup);
  if (n <= 0) return 0;
  // One byte more than the length counted, matching the size n + 1 passed below: a text of 10 gets
  // 11 bytes.
  auto* text = static_cast<char*>(EngineAlloc(static_cast<size_t>(n) + 1, 0));
  if (!text) return 0;
  const int32_t got = GetClipboardText(text, n + 1, &markup);
  EditorPaste(e, text, static_cast<size_t>(std::min(got, n)), markup != 0);
  EngineFree(text);
  RefreshView(1);
  return 0;
}

namespace {

// The slot is tested at the moment of the call, so only a handler registered earlier is kept.
void RegisterIfEmpty(int32_t handler, CommandHandler fn) {
  if (!GetCommandHandler(handler)) RegisterCommandHandler(handler, fn);
}

}  // namespace

void InstallStandinCommands() {
  RegisterIfEmpty(kHandlerCut, CutHandler);
  RegisterIfEmpty(kHandlerCopy, CopyHandler);
}
