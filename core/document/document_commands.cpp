/*
 * Tells the command table how the Save and Close rows look at the moment: their text, their
 * handler and whether they are enabled. Both state functions read the current sketch's document on
 * each call and keep nothing themselves; they take effect once the install function has registered
 * them.
 */
#include "core/document/document_commands.h"

#include "core/commands/command_rows.h"
#include "core/commands/command_table.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "core/services/ui_services.h"

namespace {

constexpr int32_t kSaveWithNameText = 41;  // "保存(&S)..."
constexpr int32_t kSaveText = 42;          // "保存(&S)"
constexpr int32_t kCloseAskingText = 150;  // "关闭(&C)..."
constexpr int32_t kCloseText = 151;        // "关闭(&C)"
constexpr uint32_t kSaveParameter = 17;    // Save; any other parameter of handler 8 is Save As

}  // namespace

int32_t SaveCommandState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler, uint32_t* parameter) {
  SketchDocument* document = g_currentSketch.document;
  *text = CanSaveWithoutPrompt() ? kSaveText : kSaveWithNameText;
  *marks = 0;
  *handler = kHandlerSave;
  *parameter = kSaveParameter;
  // The outputs are filled even when the row is disabled, so it still shows a text without a
  // document.
  return document && DocumentIsModified(document) ? 1 : 0;
}

int32_t CloseCommandState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler, uint32_t* parameter) {
  SketchDocument* document = g_currentSketch.document;
  *text = document && DocumentIsModified(document) ? kCloseAskingText : kCloseText;
  *marks = 0;
  *handler = kHandlerClose;
  *parameter = 0;
  // Unlike Save, Close needs only a document, modified or not.
  return document ? 1 : 0;
}

void InstallDocumentCommandStates() {
  RegisterCommandStateFunction(kStateSave, SaveCommandState);
  RegisterCommandStateFunction(kStateClose, CloseCommandState);
}
