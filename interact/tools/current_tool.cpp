/*
 * Keeps two selections, the active tool id and the one custom-tool entry held from a tool list,
 * and moves the program between them. Picking a tool stops the construction and text-editing
 * modes, then sets status line and cursor. Picking or creating a custom tool acquires its list
 * entry, remembers list and index, and hands the stored construction to SetCurrentTool. Tool-list
 * edits must be reported to the functions further down, because the held entry is known only by
 * its position.
 */
#include <cstring>
#include <string_view>

#include "core/base/utf8_text.h"
#include "core/commands/status_line.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "core/services/command_refresh.h"
#include "core/services/engine_alerts.h"
#include "interact/motion/motion.h"
#include "interact/pointer/pointer.h"
#include "interact/pointer/pointer_internal.h"
#include "interact/toolbox/toolbox.h"
#include "interact/tools/construction.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/stored_construction.h"
#include "interact/tools/tool_definition.h"
#include "interact/tools/tool_list.h"

namespace {

constexpr int32_t kSelectAllStateGroup = 10;
constexpr int32_t kToolsStateGroup = 4;

int32_t g_activeTool = kToolTranslateArrow;

// The current custom tool: an entry of a tool list, acquired once.
ToolList* g_customList = nullptr;
// Moves together with g_customList: -1 exactly when no list is held.
int32_t g_customIndex = -1;

// Clearing both fields makes a second call harmless, so each acquisition is given back once.
void ReleaseCustomTool() {
  if (g_customList) ReleaseTool(g_customList, g_customIndex);
  g_customList = nullptr;
  g_customIndex = -1;
}

}  // namespace

int32_t ActiveTool() { return g_activeTool; }

// Only stores the id; modes, cursor and status line stay as they are, unlike SelectTool.
void SetActiveToolId(int32_t tool) { g_activeTool = tool; }

// The translate arrow gives 0, and so does a tool that is not an arrow, so 0 alone does not prove
// an arrow is active.
int32_t ArrowMoveKind() { return IsArrowTool(g_activeTool) ? g_activeTool - kToolTranslateArrow : 0; }

/*
** The arrows describe the selection on the status line, with the arrow
** cursor; the construction tools and the custom-tool entry clear it with
** the construction cursor, the text tool with its own.
*/
bool SelectTool(int32_t tool) {
  if (g_runningModes & kModeConstruction) StopMode(kModeConstruction);
  if (g_runningModes & kModeTextEditing) StopMode(kModeTextEditing);
  g_activeTool = tool;
  ForgetConstructionToolSketch();
  MarkCommandStateStale(kSelectAllStateGroup);
  if (IsArrowTool(tool)) {
    SetSelectionStatusProvider();
    SetPointerCursor(kCursorArrow);
  } else {
    ClearStatusProvider(0);
    SetPointerCursor(tool == kToolText ? kCursorText : kCursorConstruct);
  }
  // Tools without a built-in definition need no preparation. When preparation fails the result is
  // false, but the new tool id is already active.
  if (!FindBuiltInTool(tool)) return true;
  return PrepareConstructionTool(false) == kResultOk;
}

bool SelectCustomTool(ToolList* list, int32_t index) {
  ReleaseCustomTool();
  Sketch* tool = nullptr;
  ResultCode r = AcquireTool(list, index, &tool);
  if (r) {
    ShowEngineAlert(r == kResultOutOfMemory ? kResultOutOfMemory : kResultToolMissing);
    return false;
  }
  // A tool that will not start gives its acquisition back here, so no entry is held after a
  // failure.
  if (!StartCustomToolFromList(tool)) {
    ReleaseTool(list, index);
    return false;
  }
  g_customList = list;
  g_customIndex = index;
  SetCurrentTool(tool, list->owner);
  return true;
}

/*
** The tool defined from the selection is current (the definition made it
** so) while it is named; when it cannot be appended it is freed, and the
** tool that was current before comes back.
*/
ResultCode CreateNewCustomToolIn(ToolList** holder, SketchDocument* owner) {
  if (!*holder) *holder = NewToolList(0, owner);
  if (!*holder) {
    ShowEngineAlert(kResultOutOfMemory);
    return kResultOutOfMemory;
  }
  SketchDocument* previousDocument = nullptr;
  // Read before the definition, which replaces the current tool.
  Sketch* previous = GetCurrentToolSketch(&previousDocument);
  Sketch* tool = nullptr;
  if (ResultCode r = DefineToolFromSelection(*holder, &tool)) {
    ShowEngineAlert(r);
    return r;
  }
  if (!AppendTool(holder, tool, kToolChanged, 0)) {
    // The previous tool is put back first, so that the current tool does not point at the
    // construction freed next.
    SetCurrentTool(previous, previousDocument);
    FreeStoredConstruction(tool);
    ShowEngineAlert(kResultOutOfMemory);
    return kResultOutOfMemory;
  }
  MarkCommandStateStale(kToolsStateGroup);
  ReleaseCustomTool();
  // The appended tool is the last entry: with five tools now in the list, its index is 4.
  int32_t index = ToolCount(*holder) - 1;
  Sketch* acquired = nullptr;
  if (AcquireTool(*holder, index, &acquired) == kResultOk) {
    g_customList = *holder;
    g_customIndex = index;
  }
  SetCurrentTool(tool, owner);
  return kResultOk;
}

ResultCode CreateNewCustomTool() {
  SketchDocument* document = g_currentSketch.frontDocument;
  if (!document) return kResultNotShown;  // no document, no tool list: nothing to do
  ScopedCurrentPage front(FrontPage());
  return CreateNewCustomToolIn(&document->tools, document);
}

bool GetCurrentCustomTool(ToolList** list, int32_t* index) {
  if (list) *list = g_customList;
  if (index) *index = g_customIndex;
  return g_customList != nullptr;
}

void ReleaseCurrentToolIfIn(ToolList* list, bool* released) {
  bool in = list && g_customList == list;
  // A null list never matches, even while no custom tool is held and g_customList is null too.
  if (in) ReleaseCustomTool();
  if (released) *released = in;
}

void CurrentToolEntryRemoved(ToolList* list, int32_t index) {
  if (!list || list != g_customList) return;
  if (g_customIndex == index) {
    ReleaseCustomTool();
  } else if (g_customIndex > index) {
    // Entries behind the removed one move down: holding 4 when 2 is removed leaves 3.
    --g_customIndex;
  }
}

void CurrentToolEntriesSwapped(ToolList* list, int32_t i, int32_t j) {
  if (!list || list != g_customList) return;
  if (g_customIndex == i) {
    g_customIndex = j;
  } else if (g_customIndex == j) {
    g_customIndex = i;
  }
}

bool ToolNameIsUnused(const ToolList* list, const char* name) {
  if (!name) return true;
  std::string_view wanted(name);
  // Both names are cut to the same number of characters, not bytes, so names that differ only
  // beyond the limit count as equal. A tool without a name compares as an empty one.
  wanted = wanted.substr(0, Utf8PrefixBytes(wanted, kToolNameMaxCharacters));
  for (int32_t i = ToolCount(list); i-- > 0;) {
    const Sketch* tool = list->entries[i].tool;
    std::string_view own(tool && tool->name ? tool->name : "");
    if (own.substr(0, Utf8PrefixBytes(own, kToolNameMaxCharacters)) == wanted) return false;
  }
  return true;
}
