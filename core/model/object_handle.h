// Object handles: 32-bit names of objects for the places that keep object
// references in 32-bit words (list items, undo words, some records). Handle 0
// is no object; kSentinelHandle stands for the -1 sentinel of such words. The
// table is process-wide, so a handle stays valid across page switches and
// names the same object in every page's lists.
#pragma once

#include <cstdint>

struct SketchObject;

using ObjectHandle = uint32_t;

inline constexpr ObjectHandle kNoObject = 0;
inline constexpr ObjectHandle kSentinelHandle = 0xFFFFFFFFu;

// The -1 sentinel as a pointer: "not in the list" for order, ring, selection
// and moving links.
inline SketchObject* NotLinked() { return reinterpret_cast<SketchObject*>(~uintptr_t{0}); }
inline bool IsNotLinked(const SketchObject* p) { return p == NotLinked(); }

// Assigns a handle to the object (stored in its header). 0 when memory is short.
ObjectHandle RegisterObjectHandle(SketchObject* object);
// Frees the object's handle for reuse.
void ReleaseObjectHandle(ObjectHandle handle);
// Number of handles in use.
uint32_t LiveObjectHandles();

namespace object_handle_detail {
extern SketchObject** g_slots;
extern uint32_t g_slotCount;
extern uint32_t g_generation;
}

/*
** Raised whenever a handle is given out or freed, so whenever a handle
** comes to name another object (or none): a pointer resolved from a handle
** is still the one it names while the generation is the same.
*/
inline uint32_t ObjectHandleGeneration() { return object_handle_detail::g_generation; }

/* One more than the highest handle given out so far: an array of this many entries is indexed by any handle. */
inline uint32_t ObjectHandleLimit() { return object_handle_detail::g_slotCount; }

/*
** The object a handle names: null for 0 or a handle not in use, NotLinked()
** for the sentinel. One bounds check and one load.
*/
inline SketchObject* ObjectFromHandle(ObjectHandle handle) {
  using namespace object_handle_detail;
  if (handle == kSentinelHandle) return NotLinked();
  if (handle >= g_slotCount) return nullptr;
  SketchObject* p = g_slots[handle];
  // Free slots hold a tagged index (low bit set), never an object.
  if (reinterpret_cast<uintptr_t>(p) & 1) return nullptr;
  return p;
}
