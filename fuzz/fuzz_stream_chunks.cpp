// Feeds random bytes to the chunk reader of a memory stream: peeks, whole
// chunks into the scratch buffer, chunks into a small buffer (skipping the
// chunk after a notice, as callers must), until the stream fails or ends.
// Every chunk handed out must lie inside the data; damaged lengths must never
// lead to an allocation larger than the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/storage/record_stream.h"
#include "fuzz/fuzz_stream_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StreamHandle h = OpenFuzzInputStream(data, size);
  if (h == 0) return 0;
  // Nothing the reader asks for may exceed the data (plus a small scratch minimum).
  ScopedAllocFaults faults({.failAbove = size + 4096});
  uint8_t small[16];
  for (int step = 0; step < 100000; ++step) {
    int32_t before = StreamSlotOf(h)->position;
    if (StreamPeekChunkId(h) == 0 && StreamError(h) != kResultOk) break;
    if (StreamSlotOf(h)->position != before) std::abort();
    uint32_t id = 0, length = 0;
    ResultCode r;
    if (step % 2 == 0) {
      const uint8_t* chunk = nullptr;
      r = StreamReadChunk(h, &id, &length, &chunk);
      if (r == kResultOk && length > 0 &&
          (!chunk || int64_t{before} + 8 + length > static_cast<int64_t>(size))) {
        std::abort();
      }
    } else {
      r = StreamReadChunkInto(h, &id, &length, small, sizeof small);
      if (r == kResultRecordShort || r == kResultRecordLong) {
        if (StreamSlotOf(h)->position != before) std::abort();
        const uint8_t* chunk = nullptr;
        r = StreamReadChunk(h, &id, &length, &chunk);  // skip it
      }
    }
    if (r != kResultOk) break;
    if (StreamSlotOf(h)->position <= before) std::abort();  // every step makes progress
  }
  StreamDiscard(h);
  return 0;
}
