// The tool snapshot of Document Options: the tools view edits only it; OK
// commits it to the document's tool list, Cancel lets it go.
#include <cstring>
#include <string_view>

#include "core/base/chunked_array.h"
#include "core/base/engine_memory.h"
#include "core/base/utf8_text.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "interact/docoptions/document_options.h"
#include "interact/docoptions/options_session.h"
#include "interact/toolbox/toolbox.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/tool_list.h"

namespace {

constexpr int32_t kRowsPerChunk = 16;

// Null while no dialog runs, or when the document has no tool list.
ToolList* Tools() { return g_options.document ? g_options.document->tools : nullptr; }

/* The name into a row: at most 80 characters, terminated. */
void SetRowName(ToolSnapshotRow* row, std::string_view name) {
  CopyUtf8(row->name, sizeof row->name, name.substr(0, Utf8PrefixBytes(name, kOptionsNameCharacters)));
}

/* The Script View's title for the tool, with the name given (null: the tool's own), when the tool can be had. */
void RetitleScriptView(ToolList* list, int32_t index, const char* name) {
  Sketch* tool = nullptr;
  // A tool that could not be acquired is not released either; the release below pairs with a
  // successful acquire.
  if (AcquireTool(list, index, &tool) != kResultOk) return;
  UpdateScriptViewTitle(tool, name);
  ReleaseTool(list, index);
}

/* Step 1 of the commit: copied-in tools kept, removed ones freed (the rows' indexes above them drop by one). */
bool CommitRemovals(ToolList* list) {
  bool changed = false;
  // The index advances only past a tool that stays. After a removal the next tool has moved into
  // place i and must be examined there.
  for (int32_t i = 0; i < ToolCount(list);) {
    if (TestToolFlags(list, i, kToolWorkingCopied)) {
      ClearToolFlags(list, i, kToolWorkingCopied);
      changed = true;
    }
    if (!TestToolFlags(list, i, kToolWorkingRemoved)) {
      ++i;
      continue;
    }
    RemoveTool(list, i, true);
    changed = true;
    for (int32_t r = 0; r < g_options.toolRows; ++r) {
      // With rows for tools 0, 2 and 3, removing tool 1 makes them 0, 1 and 2. The removed tool's
      // own row already left the snapshot in RemoveToolSnapshotEntry.
      if (ToolRow(r)->tool > i) --ToolRow(r)->tool;
    }
  }
  return changed;
}

/* Step 2: the list put in the rows' order by swaps; both tools of a swap marked changed. */
bool CommitOrder(ToolList* list) {
  bool changed = false;
  for (int32_t j = 0; j < g_options.toolRows; ++j) {
    // For a list A B C and rows 2, 0, 1, the first swap gives C B A and rows 0, 2, 1; the second
    // gives C A B and rows 0, 1, 2. Rows before j are settled, so a tool already in its place is
    // simply passed over.
    const int32_t b = ToolRow(j)->tool;
    if (b <= j) continue;
    SwapTools(list, b, j);
    SetToolFlags(list, b, kToolChangedToo);
    SetToolFlags(list, j, kToolChangedToo);
    // The tool that stood at j now stands at b, so the later row that named it must follow, or the
    // next swap would move the wrong tool.
    for (int32_t r = j + 1; r < g_options.toolRows; ++r) {
      if (ToolRow(r)->tool == j) ToolRow(r)->tool = b;
    }
    ToolRow(j)->tool = j;
    changed = true;
  }
  return changed;
}

/* Step 3: each tool still marked renamed takes its row's name; false when a rename failed. */
bool CommitNames(ToolList* list, bool* changed) {
  // After removals and ordering, row j describes tool j, so one index serves both the list and the
  // snapshot. Run earlier, this step would give names to the wrong tools.
  for (int32_t j = 0; j < g_options.toolRows && j < ToolCount(list); ++j) {
    if (!TestToolFlags(list, j, kToolWorkingRenamed)) continue;
    ClearToolFlags(list, j, kToolWorkingRenamed);
    if (RenameTool(list, j, ToolRow(j)->name) != kResultOk) return false;
    SetToolFlags(list, j, kToolChangedToo);
    *changed = true;
  }
  return true;
}

}  // namespace

ToolSnapshotRow* ToolRow(int32_t row) {
  if (!g_options.tools || row < 0 || row >= g_options.toolRows) return nullptr;
  return ChunkedArrayAtT<ToolSnapshotRow>(g_options.tools, row);
}

bool SnapshotDocumentTools(SketchDocument* document) {
  FreeChunkedArray(g_options.tools);
  g_options.tools = nullptr;
  g_options.toolRows = 0;
  bool released = false;
  // A tool of this document that is in use is let go before the rows are built, and the toolbox
  // leaves its item.
  ReleaseCurrentToolIfIn(document->tools, &released);
  if (released) LeaveCustomToolItem();
  const int32_t count = ToolCount(document->tools);
  ChunkedArray* rows = NewChunkedArray(sizeof(ToolSnapshotRow), count, kRowsPerChunk, 0);
  if (!rows) return false;
  for (int32_t i = 0; i < count; ++i) {
    auto* row = ChunkedArrayAtT<ToolSnapshotRow>(rows, i);
    if (!row) {
      FreeChunkedArray(rows);
      return false;
    }
    row->tool = i;
    char name[kOptionsNameBytes];
    GetToolName(document->tools, i, name, sizeof name);
    SetRowName(row, name);
  }
  // The rows are published only once all are filled; a failure above leaves an empty snapshot
  // behind.
  g_options.tools = rows;
  g_options.toolRows = count;
  return true;
}

bool ApplyDocumentTools(bool ok) {
  ToolList* list = Tools();
  bool result = true;
  if (list && ok) {
    bool changed = CommitRemovals(list);
    // CommitOrder stands on the left of the "or" so that it runs even when removals already
    // changed the list.
    changed = CommitOrder(list) || changed;
    result = CommitNames(list, &changed);
    if (changed) SetDocumentChanged(g_options.document, 1);
  } else if (list) {
    // Cancel undoes the working marks: renamed tools get their own Script View title back, removed
    // ones lose the mark, and tools copied in are taken out. It runs from the end because a
    // removal shifts the tools behind it.
    for (int32_t i = ToolCount(list) - 1; i >= 0; --i) {
      if (TestToolFlags(list, i, kToolWorkingRenamed)) {
        ClearToolFlags(list, i, kToolWorkingRenamed);
        RetitleScriptView(list, i, nullptr);
      }
      ClearToolFlags(list, i, kToolWorkingRemoved);
      if (TestToolFlags(list, i, kToolWorkingCopied)) RemoveTool(list, i, true);
    }
  }
  FreeChunkedArray(g_options.tools);
  g_options.tools = nullptr;
  g_options.toolRows = 0;
  return result;
}

int32_t ToolSnapshotCount() { return g_options.toolRows; }

int32_t GetToolSnapshotName(int32_t row, char* buffer, int32_t size) {
  const ToolSnapshotRow* r = ToolRow(row);
  const std::string_view name = r ? std::string_view(r->name) : std::string_view();
  // Without a buffer the answer is the size needed including the terminator, which is 1 for a row
  // outside the snapshot.
  if (!buffer) return static_cast<int32_t>(name.size()) + 1;
  return static_cast<int32_t>(CopyUtf8(buffer, static_cast<size_t>(size), name));
}

void RenameToolSnapshotEntry(int32_t row, const char* text) {
  ToolSnapshotRow* r = ToolRow(row);
  ToolList* list = Tools();
  if (!r || !list) return;
  SetRowName(r, text ? text : "");
  // Only the row and the Script View title show the new name for now; the mark tells CommitNames
  // to rename the tool itself on OK.
  SetToolFlags(list, r->tool, kToolWorkingRenamed);
  RetitleScriptView(list, r->tool, r->name);
}

void MoveToolSnapshotEntry(int32_t from, int32_t to) {
  if (!ToolRow(from) || !ToolRow(to) || from == to) return;
  ToolSnapshotRow moved = *ToolRow(from);
  const int32_t step = from < to ? 1 : -1;
  // Each row on the way takes its neighbour's content: moving 0 to 2 in A B C gives B C A. The
  // tool indexes travel with the rows, and CommitOrder later turns that order into swaps.
  for (int32_t i = from; i != to; i += step) *ToolRow(i) = *ToolRow(i + step);
  *ToolRow(to) = moved;
}

void RemoveToolSnapshotEntry(int32_t row) {
  ToolSnapshotRow* r = ToolRow(row);
  if (!r) return;
  // The tool itself stays in the list, marked, so the indexes in the other rows remain valid until
  // CommitRemovals.
  SetToolFlags(Tools(), r->tool, kToolWorkingRemoved);
  for (int32_t i = row; i + 1 < g_options.toolRows; ++i) *ToolRow(i) = *ToolRow(i + 1);
  --g_options.toolRows;
}

bool AppendToolSnapshotEntry() {
  ToolList* list = Tools();
  // The new row stands for the last tool of the list, so this must be called right after a tool
  // was copied in at the end.
  const int32_t last = ToolCount(list) - 1;
  if (last < 0 || !g_options.tools) return false;
  // The slot just past the rows is fetched directly, since ToolRow refuses it until the count has
  // grown.
  auto* row = ChunkedArrayAtT<ToolSnapshotRow>(g_options.tools, g_options.toolRows);
  if (!row) return false;
  ++g_options.toolRows;
  // The copied mark lets Cancel remove the tool again; CommitRemovals clears it on OK.
  SetToolFlags(list, last, kToolChanged | kToolWorkingCopied);
  row->tool = last;
  char name[kOptionsNameBytes];
  GetToolName(list, last, name, sizeof name);
  SetRowName(row, name);
  return true;
}
