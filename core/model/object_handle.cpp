#include "core/model/object_handle.h"

#include <algorithm>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/model/sketch_object.h"

namespace object_handle_detail {
SketchObject** g_slots = nullptr;
uint32_t g_slotCount = 0;
uint32_t g_generation = 0;
}  // namespace object_handle_detail

using namespace object_handle_detail;

namespace {

uint32_t g_capacity = 0;
uint32_t g_freeHead = 0;  // first free slot, 0 = none (slot 0 is never used)
uint32_t g_live = 0;

SketchObject* TagFree(uint32_t next) {
  return reinterpret_cast<SketchObject*>((uintptr_t{next} << 1) | 1);
}
uint32_t FreeNextOf(SketchObject* slot) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(slot) >> 1);
}

}  // namespace

/*
** Gives the object a handle: a free slot when there is one, else a new slot
** at the end of the table (which grows by half). Returns the handle, also
** stored in the object's header, or 0 when memory is short.
*/
ObjectHandle RegisterObjectHandle(SketchObject* object) {
  uint32_t h;
  if (g_freeHead != 0) {
    h = g_freeHead;
    g_freeHead = FreeNextOf(g_slots[h]);
  } else {
    // Slot 0 stands for "no object"; it is counted once the table exists, so
    // that a table that could not be made is never read.
    if (std::max<uint32_t>(g_slotCount, 1) >= g_capacity) {
      uint64_t grown = g_capacity < 64 ? 64 : uint64_t{g_capacity} + g_capacity / 2;
      if (grown >= kSentinelHandle) return kNoObject;
      void* block = g_slots;
      if (!EngineRealloc(&block, grown * sizeof(SketchObject*), true)) return kNoObject;
      g_slots = static_cast<SketchObject**>(block);
      g_slots[0] = nullptr;
      g_capacity = static_cast<uint32_t>(grown);
    }
    if (g_slotCount == 0) g_slotCount = 1;
    h = g_slotCount++;
  }
  g_slots[h] = object;
  object->handle = h;
  ++g_live;
  ++g_generation;
  return h;
}

void ReleaseObjectHandle(ObjectHandle handle) {
  if (handle == kNoObject || handle >= g_slotCount || ObjectFromHandle(handle) == nullptr) return;
  g_slots[handle] = TagFree(g_freeHead);
  g_freeHead = handle;
  --g_live;
  ++g_generation;
}

uint32_t LiveObjectHandles() { return g_live; }
