// Feeds random bytes as a stream of chunks to the picture reader: every chunk
// 8002 goes through ReadDibChunk, which must leave the stream at the chunk's
// end and hand out only a DIB whose layout fits its block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/storage/dib_chunk.h"
#include "core/storage/packed_dib.h"
#include "core/storage/record_stream.h"
#include "fuzz/fuzz_stream_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StreamHandle h = OpenFuzzInputStream(data, size);
  if (h == 0) return 0;
  // The reader checks lengths before allocating: nothing larger than the data.
  ScopedAllocFaults faults({.failAbove = size + 4096});
  for (int step = 0; step < 10000; ++step) {
    uint32_t id = 0, length = 0;
    if (StreamReadChunkHeader(h, &id, &length) != kResultOk) break;
    int32_t start = StreamSlotOf(h)->position;
    if (id == kChunkPictureDib) {
      GlobalHandle dib = nullptr;
      ResultCode r = ReadDibChunk(h, length, &dib);
      if (r != kResultOk && r != kResultRecordLong) std::abort();
      if (dib) {
        DibLayout layout{};
        std::span<const uint8_t> bytes(GlobalHandleData(dib), GlobalHandleSize(dib));
        if (!CheckPackedDib(bytes, &layout) || bytes.size() + 12 > length) std::abort();
        FreeGlobalHandle(dib);
      }
      if (StreamError(h) == kResultOk && StreamSlotOf(h)->position != int64_t{start} + length) std::abort();
    } else if (StreamSeek(h, static_cast<int32_t>(length > INT32_MAX ? INT32_MAX : length), SEEK_CUR) != 0) {
      break;
    }
    if (StreamError(h) != kResultOk) break;
  }
  StreamDiscard(h);
  return 0;
}
