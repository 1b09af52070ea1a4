/*
 * Keeps a tool list's used entries packed at the front of its block, so that appending, removing
 * and swapping are plain array work. Functions that take an index look it up through one bounds
 * check, and a null list or an outside index ends in a no-op, null, false or an error result.
 * Removing and swapping report the indexes to the current-tool bookkeeping before the entries
 * move.
 */
#include "interact/tools/tool_list.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/model/sketch.h"
#include "interact/toolbox/toolbox.h"
#include "interact/tools/stored_construction.h"

namespace {

constexpr int kToolNameList = 3;
constexpr int kUnnamedToolItem = 1;     // "结构"
constexpr int kMissingToolItem = 2;     // "(不可用)"

// Checks against count, not capacity: a list with 2 entries and room for 5 accepts only indexes 0
// and 1.
ToolEntry* EntryAt(const ToolList* list, int32_t index) {
  if (!list || index < 0 || index >= list->count) return nullptr;
  return &list->entries[index];
}

}  // namespace

ToolList* NewToolList(int32_t capacity, SketchDocument* owner) {
  if (capacity <= 0) capacity = kToolListGrowth;
  auto* list = static_cast<ToolList*>(EngineAlloc(sizeof(ToolList), kAllocZeroFill));
  if (!list) return nullptr;
  list->entries = static_cast<ToolEntry*>(
      EngineAlloc(static_cast<size_t>(capacity) * sizeof(ToolEntry), kAllocZeroFill));
  // Without its entries the record is released again, so a caller gets a complete list or null.
  if (!list->entries) {
    EngineFree(list);
    return nullptr;
  }
  list->capacity = capacity;
  list->owner = owner;
  return list;
}

/* The tools go from the last to the first, as the document's pages do. */
void FreeToolList(ToolList* list) {
  if (!list) return;
  for (int32_t i = list->count; i-- > 0;) {
    Sketch* tool = list->entries[i].tool;
    // The slot is emptied before its tool is freed, so a look at the list during that call finds
    // null and not a dying tool.
    list->entries[i].tool = nullptr;
    FreeStoredConstruction(tool);
  }
  EngineFree(list->entries);
  EngineFree(list);
}

int32_t ToolCount(const ToolList* list) { return list ? list->count : 0; }

bool AppendToolEntry(ToolList* list, Sketch* tool, uint8_t flags, int32_t value) {
  if (!list) return false;
  if (list->count == list->capacity) {
    // A full list of 5 asks for room for 10. The capacity is raised only after the block has
    // grown, so a failure leaves it matching the old block.
    size_t bytes = static_cast<size_t>(list->capacity + kToolListGrowth) * sizeof(ToolEntry);
    if (!EngineReallocT(&list->entries, bytes, true)) return false;
    list->capacity += kToolListGrowth;
  }
  list->entries[list->count++] = ToolEntry{.tool = tool, .value = value, .useCount = 0, .flags = flags};
  return true;
}

bool AppendTool(ToolList** list, Sketch* tool, uint8_t flags, int32_t value) {
  // A list made here has 5 free slots, so the append that follows needs no further memory.
  if (!*list) {
    *list = NewToolList(0, nullptr);
    if (!*list) return false;
  }
  return AppendToolEntry(*list, tool, flags, value);
}

void RemoveTool(ToolList* list, int32_t index, bool freeTool) {
  ToolEntry* entry = EntryAt(list, index);
  if (!entry) return;
  // Saved first, because the move below overwrites the entry.
  Sketch* tool = entry->tool;
  CurrentToolEntryRemoved(list, index);
  // With 5 entries, removing index 1 moves 3 down; removing the last moves none.
  std::memmove(entry, entry + 1, static_cast<size_t>(list->count - index - 1) * sizeof(ToolEntry));
  --list->count;
  // Clears the vacated slot, which would otherwise still hold a copy of the last entry's tool
  // pointer.
  list->entries[list->count] = {};
  if (freeTool) FreeStoredConstruction(tool);
}

bool GetToolName(const ToolList* list, int32_t index, char* buffer, int32_t size) {
  const ToolEntry* entry = EntryAt(list, index);
  const Sketch* tool = entry ? entry->tool : nullptr;
  std::string_view name;
  if (!tool) {
    name = ListString(kToolNameList, kMissingToolItem);
  } else if (tool->name && tool->name[0]) {
    name = tool->name;
  } else {
    name = ListString(kToolNameList, kUnnamedToolItem);
  }
  if (buffer && size > 0) CopyUtf8(buffer, static_cast<size_t>(size), name);
  return tool != nullptr;
}

ResultCode RenameTool(ToolList* list, int32_t index, const char* name) {
  ToolEntry* entry = EntryAt(list, index);
  if (!entry || !entry->tool) return kResultToolMissing;
  return SetSketchName(entry->tool, name, kToolNameMaxCharacters);
}

ResultCode AcquireTool(ToolList* list, int32_t index, Sketch** tool) {
  ToolEntry* entry = EntryAt(list, index);
  if (!entry || !entry->tool) {
    if (tool) *tool = nullptr;
    return kResultToolMissing;
  }
  // The use is counted even when the caller passes no place for the tool, so it still needs a
  // matching release.
  ++entry->useCount;
  if (tool) *tool = entry->tool;
  return kResultOk;
}

void ReleaseTool(ToolList* list, int32_t index) {
  ToolEntry* entry = EntryAt(list, index);
  // Stops at zero, so a surplus release cannot make the count negative.
  if (entry && entry->useCount > 0) --entry->useCount;
}

void SetToolFlags(ToolList* list, int32_t index, uint8_t bits) {
  if (ToolEntry* entry = EntryAt(list, index)) entry->flags |= bits;
}

void ClearToolFlags(ToolList* list, int32_t index, uint8_t bits) {
  if (ToolEntry* entry = EntryAt(list, index)) entry->flags &= static_cast<uint8_t>(~bits);
}

bool TestToolFlags(const ToolList* list, int32_t index, uint8_t bits) {
  const ToolEntry* entry = EntryAt(list, index);
  // One matching bit is enough: kToolChangedMask answers true for either changed bit.
  return entry && (entry->flags & bits) != 0;
}

void SwapTools(ToolList* list, int32_t i, int32_t j) {
  ToolEntry* a = EntryAt(list, i);
  ToolEntry* b = EntryAt(list, j);
  if (!a || !b || a == b) return;
  CurrentToolEntriesSwapped(list, i, j);
  ToolEntry t = *a;
  *a = *b;
  *b = t;
}

SketchDocument* GetToolListOwner(const ToolList* list) { return list ? list->owner : nullptr; }

void SetToolListOwner(ToolList* list, SketchDocument* owner) {
  if (list) list->owner = owner;
}
