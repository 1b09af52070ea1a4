// Fuzz input as a record stream: the bytes copied into an engine block and
// opened as a memory stream over it, for the targets that read streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/storage/record_stream.h"

// The largest input the stream targets take (1 MiB).
inline constexpr size_t kFuzzStreamMax = size_t{1} << 20;

/*
** Opens the bytes as a memory stream (the stream table made once). Returns
** the handle, which the caller ends with StreamDiscard, or 0 when the input
** is too large or the stream cannot be made.
*/
inline StreamHandle OpenFuzzInputStream(const uint8_t* data, size_t size) {
  static bool ready = StreamTableCreate();
  if (!ready || size > kFuzzStreamMax) return 0;
  void* block = EngineAlloc(size > 0 ? size : 1, 0);
  if (!block) return 0;
  if (size > 0) std::memcpy(block, data, size);
  StreamHandle h = 0;
  if (StreamOpenOnBlock(block, static_cast<int32_t>(size), &h) != kResultOk) {
    EngineFree(block);
    return 0;
  }
  return h;
}
