// Record streams: writing and reading back 100 000 chunks through a memory
// stream and through a file stream. Time per chunk should stay flat as the
// count grows (the memory stream's chain is never walked from its start).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/base/engine_memory.h"
#include "core/storage/record_stream.h"

namespace {

struct StreamTable {
  StreamTable() { StreamTableCreate(); }
  ~StreamTable() { StreamTableFree(); }
};

constexpr uint32_t kChunkBytes = 24;
const uint8_t kData[kChunkBytes] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

void WriteChunks(StreamHandle h, int64_t chunks) {
  for (int64_t i = 0; i < chunks; ++i) StreamWriteChunk(h, kChunkBytes, static_cast<uint32_t>(2000 + (i & 7)), kData);
}

// Reads every chunk back the way readers do: peek, then read.
int64_t ReadChunks(StreamHandle h) {
  int64_t n = 0;
  while (StreamPeekChunkId(h) != 0) {
    uint32_t id = 0, length = 0;
    const uint8_t* data = nullptr;
    if (StreamReadChunk(h, &id, &length, &data) != kResultOk) break;
    ++n;
  }
  return n;
}

void BM_MemoryStreamChunks(benchmark::State& state) {
  StreamTable table;
  const int64_t chunks = state.range(0);
  for (auto _ : state) {
    StreamHandle h = 0;
    StreamOpenMemory(0, &h);
    WriteChunks(h, chunks);
    StreamSeek(h, 0, SEEK_SET);
    if (ReadChunks(h) != chunks) state.SkipWithError("chunks lost");
    StreamClose(h, nullptr);
    int32_t length = 0;
    EngineFree(StreamTakeContents(h, &length));
  }
  state.SetItemsProcessed(state.iterations() * chunks);
}
BENCHMARK(BM_MemoryStreamChunks)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FileStreamChunks(benchmark::State& state) {
  StreamTable table;
  const int64_t chunks = state.range(0);
  char folder[] = "/tmp/dravelin-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::string path = std::string(folder) + "/chunks";
  for (auto _ : state) {
    StreamHandle h = 0;
    StreamOpenFile(path.c_str(), &h);
    WriteChunks(h, chunks);
    StreamClose(h, nullptr);
    StreamOpenFileForRead(path.c_str(), &h);
    if (ReadChunks(h) != chunks) state.SkipWithError("chunks lost");
    StreamClose(h, nullptr);
  }
  StreamDeleteFile(path.c_str());
  rmdir(folder);
  state.SetItemsProcessed(state.iterations() * chunks);
}
BENCHMARK(BM_FileStreamChunks)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
