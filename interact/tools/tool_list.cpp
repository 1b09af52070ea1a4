#include "interact/tools/tool_list.h"

#include <cstddef>

#include "core/base/engine_memory.h"

namespace {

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
  if (!list->entries) {
    EngineFree(list);
    return nullptr;
  }
  list->capacity = capacity;
  list->owner = owner;
  return list;
}

/*
** Frees the list's own memory. Its tool pages are its owner's to dispose of
** first (a document does, as it empties its tool list).
*/
void FreeToolList(ToolList* list) {
  if (!list) return;
  EngineFree(list->entries);
  EngineFree(list);
}

int32_t ToolCount(const ToolList* list) { return list ? list->count : 0; }

ResultCode AcquireTool(ToolList* list, int32_t index, Sketch** tool) {
  ToolEntry* entry = EntryAt(list, index);
  if (!entry || !entry->tool) {
    if (tool) *tool = nullptr;
    return kResultToolMissing;
  }
  ++entry->useCount;
  if (tool) *tool = entry->tool;
  return kResultOk;
}

void ReleaseTool(ToolList* list, int32_t index) {
  ToolEntry* entry = EntryAt(list, index);
  if (entry && entry->useCount > 0) --entry->useCount;
}

void ClearToolFlags(ToolList* list, int32_t index, uint8_t bits) {
  if (ToolEntry* entry = EntryAt(list, index)) entry->flags &= static_cast<uint8_t>(~bits);
}

bool TestToolFlags(const ToolList* list, int32_t index, uint8_t bits) {
  const ToolEntry* entry = EntryAt(list, index);
  return entry && (entry->flags & bits) != 0;
}

bool AppendTool(ToolList** list, Sketch* tool, uint8_t flags, int32_t value) {
  if (!*list) {
    *list = NewToolList(0, nullptr);
    if (!*list) return false;
  }
  ToolList* l = *list;
  if (l->count == l->capacity) {
    size_t bytes = static_cast<size_t>(l->capacity + kToolListGrowth) * sizeof(ToolEntry);
    if (!EngineReallocT(&l->entries, bytes, true)) return false;
    l->capacity += kToolListGrowth;
  }
  l->entries[l->count++] = ToolEntry{.tool = tool, .value = value, .useCount = 0, .flags = flags};
  return true;
}
