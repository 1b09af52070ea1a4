/*
 * Each entry looks up the front page's open editor, applies the edit, then scrolls to the caret
 * and refreshes the view. A single character joins the text path as UTF-8; Escape instead stops
 * the editing mode.
 */
#include "interact/editing/key_commands.h"

#include "core/model/motion_state.h"
#include "core/model/sketch.h"
#include "core/services/ui_services.h"
#include "interact/motion/motion.h"
#include "interact/pointer/pointer.h"
#include "text/charsets/windows1252.h"
#include "text/editor/markup_editor.h"
#include "text/sketch/caption_edit.h"

namespace {

constexpr int32_t kKeyEscape = 1;
constexpr int32_t kShiftBit = 1;

MarkupEditor* FrontEditor() { return FrontPage() ? FrontPage()->activeEditor : nullptr; }

}  // namespace

int32_t SketchTypedText(const char* text, int32_t length) {
  MarkupEditor* editor = FrontEditor();
  if (!editor || !text || length <= 0) return 0;
  ScopedCurrentPage front(FrontPage());
  ForgetLastPointer();
  EditorInsertText(editor, text, static_cast<size_t>(length));
  ScrollCaretIntoView();
  RefreshView(1);
  return 1;
}

int32_t SketchKeyChar(int32_t character) {
  if (character <= 0 || character > 0x10FFFF) return 0;
  // Four bytes fit the longest UTF-8 form, and no terminator is added, so the length goes along:
  // 0xE9 becomes C3 A9 with length 2.
  char utf8[4];
  const size_t n = EncodeUtf8(static_cast<uint32_t>(character), utf8);
  return SketchTypedText(utf8, static_cast<int32_t>(n));
}

int32_t EscapeKeyCommand() {
  if (!(g_runningModes & kModeTextEditing)) return 0;
  StopMode(kModeTextEditing);
  return 1;
}

int32_t SketchKeyCommand(int32_t code, int32_t modifiers) {
  // Tested before the editor lookup, since Escape depends on the running mode; the last pointer is
  // forgotten even when the answer is 0.
  if (code == kKeyEscape) {
    ForgetLastPointer();
    return EscapeKeyCommand();
  }
  MarkupEditor* editor = FrontEditor();
  if (!editor) return 0;
  ScopedCurrentPage front(FrontPage());
  ForgetLastPointer();
  EditorKey(editor, code, (modifiers & kShiftBit) != 0);
  ScrollCaretIntoView();
  RefreshView(1);
  return 1;
}
