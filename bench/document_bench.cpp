// Documents: writing and reading a document of 1 000 to 50 000 objects
// (free points joined by segments, each with its midpoint) to and from
// memory and a file, reading with the recompute of every object. Time per
// object should stay flat as the document grows.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/base/engine_memory.h"
#include "core/document/document_file.h"
#include "core/document/document_save.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "core/storage/record_stream.h"
#include "tests/support/document_scenes.h"
#include "tests/support/installed_kinds.h"

namespace {

// A document of one page with the objects, with the kinds and the stream table it needs.
struct LargeDocument {
  explicit LargeDocument(int objects) {
    SetPrefsDefaults(&g_prefs);
    StreamTableCreate();
    NewSketchDocument(&document, nullptr);
    Sketch* page = nullptr;
    AddPage(document, &page, kDocumentPages);
    ScopedCurrentPage current(page);
    BuildLargePage(objects);
  }
  ~LargeDocument() { FreeSketchDocument(document); }

  /* The document's bytes, as a memory stream holds them. */
  std::string Bytes() const {
    StreamHandle h = 0;
    StreamOpenMemory(0, &h);
    WriteDocument(h, document, false);
    StreamClose(h, nullptr);
    int32_t length = 0;
    void* data = StreamTakeContents(h, &length);
    std::string bytes(static_cast<const char*>(data), static_cast<size_t>(length));
    EngineFree(data);
    return bytes;
  }

  InstalledKinds kinds;
  SketchDocument* document = nullptr;
};

// A document file in a scratch folder of its own, removed with it.
struct ScratchFile {
  ScratchFile() {
    char pattern[] = "/tmp/dravelin-bench-XXXXXX";
    if (mkdtemp(pattern)) folder = pattern;
    path = folder + "/document.dvl";
  }
  ~ScratchFile() {
    unlink(path.c_str());
    rmdir(folder.c_str());
  }
  std::string folder = "/tmp";
  std::string path;
};

void BM_WriteDocumentToMemory(benchmark::State& state) {
  LargeDocument large(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    StreamHandle h = 0;
    StreamOpenMemory(0, &h);
    WriteDocument(h, large.document, false);
    StreamClose(h, nullptr);
    int32_t length = 0;
    EngineFree(StreamTakeContents(h, &length));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteDocumentToMemory)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ReadDocumentFromMemory(benchmark::State& state) {
  LargeDocument large(static_cast<int>(state.range(0)));
  std::string bytes = large.Bytes();
  for (auto _ : state) {
    void* block = EngineAlloc(bytes.size(), 0);
    std::memcpy(block, bytes.data(), bytes.size());
    StreamHandle h = 0;
    StreamOpenOnBlock(block, static_cast<int32_t>(bytes.size()), &h);
    SketchDocument* read = nullptr;
    bool copy = false;
    if (ReadDocument(h, &read, &copy, nullptr, nullptr, false) != kResultOk) state.SkipWithError("not read");
    StreamDiscard(h);
    state.PauseTiming();
    FreeSketchDocument(read);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadDocumentFromMemory)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SaveDocumentToFile(benchmark::State& state) {
  LargeDocument large(static_cast<int>(state.range(0)));
  ScratchFile file;
  for (auto _ : state) {
    if (IsFatalError(SaveDocumentFile(large.document, file.path.c_str(), false))) state.SkipWithError("not saved");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveDocumentToFile)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_OpenDocumentFile(benchmark::State& state) {
  LargeDocument large(static_cast<int>(state.range(0)));
  ScratchFile file;
  SaveDocumentFile(large.document, file.path.c_str(), false);
  for (auto _ : state) {
    SketchDocument* read = nullptr;
    bool copy = false;
    if (OpenDocumentFile(file.path.c_str(), &read, &copy, nullptr, nullptr, false) != kResultOk) {
      state.SkipWithError("not opened");
    }
    state.PauseTiming();
    FreeSketchDocument(read);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenDocumentFile)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
