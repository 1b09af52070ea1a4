/*
 * Holds the state of the custom tool in use, g_use, and keeps the Script View in step with it.
 * SetCurrentTool and ForgetCurrentTool both go through ShowTool, which saves the old comment when
 * asked, resets the matching state, and then fills in title, rows and comment for the new tool.
 * The remaining functions look up a tool's givens and objects, derive the row counts, and record
 * comment and document changes. Row counts are cached in g_use, so they must be recounted before
 * the list is refreshed.
 */
#include "interact/tools/custom_tools.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/base/message_argument.h"
#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "interact/toolbox/toolbox.h"
#include "interact/tools/stored_construction.h"
#include "interact/tools/tool_use/tool_use_state.h"
#include "text/labels/templates.h"

namespace {

constexpr char kNewToolName[] = "工具 #%i";
constexpr int32_t kNameTries = 100000;
constexpr int kCommentPromptItem = 115;        // "Type your comments here."
constexpr int kFolderCommentPromptItem = 116;  // "(This tool is stored in the Tools Folder.)"
constexpr int kNoToolTitleItem = 117;          // "脚本视图"
constexpr int kToolTitleItem = 118;            // "^A Script"
constexpr size_t kTitleBytes = 1024;

ToolUseState g_use = {.state = kToolMatching, .position = -1};

// Both prompts are tested wherever the tool is kept, so prompt text left untouched in the Script
// View is not stored as a comment.
bool IsDefaultPrompt(std::string_view text) {
  return text == ListString(kScriptList, kCommentPromptItem) || text == ListString(kScriptList, kFolderCommentPromptItem);
}

/* What the Script View shows as the tool's comment: its own, or the default prompt of where it is kept. */
std::string_view ShownComment(const Sketch* tool, const SketchDocument* document) {
  if (tool->toolComment && tool->toolComment[0]) return tool->toolComment;
  return ListString(kScriptList, document ? kCommentPromptItem : kFolderCommentPromptItem);
}

/* Stepping stops at once; clicking and matching are left as they are. */
void CancelStepping() {
  if (g_use.state == kToolStepping) CancelToolUse();
}

}  // namespace

ToolUseState& ToolUse() { return g_use; }
const ToolUseState& CurrentToolUse() { return g_use; }

// --- Givens ------------------------------------------------------------------------------

SketchObject* ToolGiven(const Sketch* tool, int32_t i) {
  // Here i is a position in the givens map, which need not equal the object's position in
  // toolObjects; scriptIndex gives the latter.
  if (!tool || !tool->givensMap || i < 0 || i >= tool->givenCount) return nullptr;
  SketchObject* given = ObjectFromHandle(tool->givensMap[i].object);
  // A given belongs to its tool and stands among the leading givenCount objects of its array.
  if (!given || given->scriptIndex < 0 || given->scriptIndex >= tool->givenCount) return nullptr;
  return tool->toolObjects[given->scriptIndex] == given ? given : nullptr;
}

int32_t ToolGivenType(const Sketch* tool, int32_t i) {
  // Reads the map entry without resolving its object, so a type comes back even where ToolGiven
  // returns null. The fallback is 1.
  return tool && tool->givensMap && i >= 0 && i < tool->givenCount ? tool->givensMap[i].type : 1;
}

int32_t GivenMapIndex(const Sketch* tool, const SketchObject* object) {
  // A null object must be turned away, or it would match the first map entry that ToolGiven cannot
  // resolve.
  for (int32_t i = 0; object && tool && i < tool->givenCount; ++i) {
    if (ToolGiven(tool, i) == object) return i;
  }
  return -1;
}

int32_t AssumedGivenCount(const Sketch* tool) {
  int32_t n = 0;
  for (int32_t i = 0; tool && i < tool->givenCount; ++i) {
    SketchObject* given = ToolGiven(tool, i);
    if (given && IsAssumedGiven(given)) ++n;
  }
  return n;
}

SketchObject* ToolObject(const Sketch* tool, int32_t i) {
  if (!tool || !tool->toolObjects || i < 0 || i >= tool->toolObjectCount) return nullptr;
  return tool->toolObjects[i];
}

void ToolRowCounts(const Sketch* tool, int32_t* headerRows, int32_t* rowCount) {
  int32_t g = tool ? tool->givenCount : 0;
  int32_t objects = tool ? tool->toolObjectCount : 0;
  int32_t assumed = AssumedGivenCount(tool);
  // Two more header rows appear only when assumed and other givens are mixed. With 3 givens, 1 of
  // them assumed, and 7 objects there are 8 header rows and 12 rows in all; with none or all 3
  // assumed, 6 and 10. A null tool gives 3 and 3.
  int32_t h = g + (assumed > 0 && assumed < g ? 5 : 3);
  if (headerRows) *headerRows = h;
  if (rowCount) *rowCount = objects + h - g;
}

void RecountToolRows() { ToolRowCounts(g_use.tool, &g_use.headerRows, &g_use.rowCount); }

void RefreshToolRows(int32_t row) {
  if (g_use.tool) RefreshScriptViewList(g_use.rowCount, row);
}

// --- The current tool ----------------------------------------------------------------

namespace {

/*
** Shows the tool (null for none) in the Script View; the tool shown
** before keeps the Script View's comment unless it is being freed.
*/
void ShowTool(Sketch* tool, SketchDocument* document, bool keepComment) {
  // Must come before g_use.tool changes, since StoreToolComment accepts only the current tool, and
  // before the Script View's text is replaced. It returns the old comment, which is freed here.
  if (g_use.tool && keepComment) EngineFree(StoreToolComment(g_use.tool));
  // Stepping is cancelled while g_use still describes the old tool.
  CancelStepping();
  g_use.tool = tool;
  g_use.toolDocument = tool ? document : nullptr;
  g_use.folderNoticeShown = false;
  g_use.state = kToolMatching;
  g_use.position = -1;
  g_use.mayConstruct = false;
  g_use.step = 0;
  if (!tool) {
    g_use.headerRows = g_use.rowCount = 0;
    ShowToolInScriptView(0, nullptr);
    SetScriptViewTitle(ListString(kScriptList, kNoToolTitleItem).data());
    RefreshScriptViewStatus();
    return;
  }
  // The counts are needed by ShowToolInScriptView below, and both this and the title update rely
  // on g_use.tool being set already.
  RecountToolRows();
  UpdateScriptViewTitle(tool, nullptr);
  std::string_view comment = ShownComment(tool, document);
  char* text = static_cast<char*>(EngineAlloc(comment.size() + 1, 0));
  if (text) {
    std::memcpy(text, comment.data(), comment.size());
    text[comment.size()] = '\0';
  }
  ShowToolInScriptView(g_use.rowCount, text ? text : "");
  EngineFree(text);
  // Matching starts from the reset state above, so objects already selected can serve as givens at
  // once.
  MatchSelectionToGivens();
  RefreshScriptViewStatus();
}

}  // namespace

void SetCurrentTool(Sketch* tool, SketchDocument* document) {
  if (tool == g_use.tool) {
    // Choosing the same tool again keeps its progress, unless it is stepping in a page that is no
    // longer in front. The document argument is not used in this case.
    if (tool && g_use.state == kToolStepping && g_use.targetPage != FrontPage()) CancelToolUse();
    return;
  }
  ShowTool(tool, document, true);
}

Sketch* GetCurrentToolSketch(SketchDocument** document) {
  if (document) *document = g_use.toolDocument;
  return g_use.tool;
}

void ForgetCurrentTool(Sketch* tool) {
  // The tool is going: its comment is not kept, and what its stepping made stays.
  if (tool && tool == g_use.tool) ShowTool(nullptr, nullptr, false);
}

bool PromptNewToolName(const ToolList* list, char* name, int32_t size) {
  if (!name || size <= 0) return false;
  // Proposes the first free number: with #1 and #2 taken, the dialog opens with #3.
  for (int32_t n = 1; n < kNameTries; ++n) {
    std::snprintf(name, static_cast<size_t>(size), kNewToolName, n);
    if (ToolNameIsUnused(list, name)) break;
  }
  // Repeats until the name is unused or the dialog is cancelled; the buffer carries the rejected
  // name back into the dialog.
  for (;;) {
    if (!RunNewToolDialog(name, size)) return false;
    if (ToolNameIsUnused(list, name)) return true;
    ShowEngineAlert(kResultToolNameTaken);
  }
}

// Moves the Script View's text into the tool, which then owns it. The caller must free the
// returned old comment. Null can mean that there was none, or that nothing was stored because the
// tool is not current or no text was available.
char* StoreToolComment(Sketch* tool) {
  if (!tool || tool != g_use.tool) return nullptr;
  char* text = GetScriptViewComment();
  if (!text) return nullptr;
  char* replaced = tool->toolComment;
  // Storing null instead of an empty text or a prompt lets ShownComment choose the prompt again
  // later.
  if (text[0] == '\0' || IsDefaultPrompt(text)) {
    EngineFree(text);
    text = nullptr;
  }
  tool->toolComment = text;
  return replaced;
}

void UpdateScriptViewTitle(Sketch* tool, const char* name) {
  if (!tool || tool != g_use.tool) return;
  // A given name takes precedence over the tool's own, even when it is empty, which then leads to
  // the title without a tool name.
  std::string_view own = name ? std::string_view(name) : std::string_view(tool->name ? tool->name : "");
  char title[kTitleBytes];
  if (own.empty()) {
    CopyUtf8(title, sizeof title, ListString(kScriptList, kNoToolTitleItem));
  } else {
    char named[kTitleBytes];
    CopyUtf8(named, sizeof named, own);
    const MessageArgument arguments[] = {{kArgumentText, named, 0, 0}};
    // A tool named Square gets the title "Square Script".
    ExpandMessageTemplate(ListString(kScriptList, kToolTitleItem), title, arguments, sizeof title);
  }
  SetScriptViewTitle(title);
}

void MarkToolDocumentChanged() {
  if (!g_use.tool) return;
  if (g_use.toolDocument) {
    SetDocumentChanged(g_use.toolDocument, 1);
    return;
  }
  if (g_use.folderNoticeShown) return;
  // Set before the alert, so the notice appears once for each showing of a folder tool; ShowTool
  // clears it.
  g_use.folderNoticeShown = true;
  ShowEngineAlert(kResultFolderToolChanged);
}

void RefreshToolGivens(SketchObject* object, bool markChanged) {
  if (!g_use.tool || !object) return;
  if (markChanged) MarkToolDocumentChanged();
  // Sorting can move givens and a changed assumed count can change the header rows, so the recount
  // follows and the list is refreshed from row 0.
  SortAssumedFirst(g_use.tool);
  RecountToolRows();
  RefreshToolRows(0);
}
