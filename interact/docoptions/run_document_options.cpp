// The Document Options command: the snapshots, the dialog, the commit.
#include "core/base/chunked_array.h"
#include "core/base/engine_memory.h"
#include "core/commands/command_table.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "core/services/field_record.h"
#include "core/services/ui_services.h"
#include "interact/docoptions/document_options.h"
#include "interact/docoptions/options_session.h"
#include "interact/tools/custom_tools.h"

namespace {

constexpr int32_t kHandlerDocumentOptions = 41;
constexpr int32_t kDocumentOptionsHelpTopic = 40;

/* The active document: the front page's, else the current page's. */
SketchDocument* ActiveDocument() {
  if (g_currentSketch.frontDocument) return g_currentSketch.frontDocument;
  return g_currentSketch.document;
}

}  // namespace

SketchDocument* DocumentOptionsDocument() { return g_options.document; }

// Clearing the whole record also resets the document pointer, which RunDocumentOptions uses as its
// sign that the dialog is already running.
void FreeDocumentSnapshots() {
  EngineFree(g_options.pages);
  FreeChunkedArray(g_options.tools);
  g_options = {};
}

bool RunDocumentOptions(bool pagesView) {
  SketchDocument* document = ActiveDocument();
  if (!document || g_options.document) return false;  // none to run on, or it runs already
  g_options.document = document;
  if (!SnapshotDocumentPages(document) || !SnapshotDocumentTools(document)) {
    FreeDocumentSnapshots();
    return false;
  }
  CancelToolUse();
  FieldRecord view = {kFieldChoice, kFieldEnabled | kFieldVisible,
                      {.integer = pagesView ? kOptionsPagesView : kOptionsToolsView}, 1, 0};
  const bool ok = RunModalDialog(kDialogDocumentOptions, &view, nullptr, kDocumentOptionsHelpTopic, 0) != 0;
  // Both commits read the document and their snapshot from g_options, so the record is freed after
  // them. Declining a question about the pages restores the pages only; the tools still follow the
  // dialog's own answer.
  ApplyDocumentPages(ok);
  // The result is false only when a tool rename failed; cancelling the dialog also gives true.
  const bool result = ApplyDocumentTools(ok);
  FreeDocumentSnapshots();
  return result;
}

// The command opens the dialog in its pages view and turns the result into 1 or 0.
int32_t RunDocumentOptionsPages(uint32_t) { return RunDocumentOptions(true) ? 1 : 0; }

void InstallDocumentOptionsCommand() { RegisterCommandHandler(kHandlerDocumentOptions, RunDocumentOptionsPages); }
