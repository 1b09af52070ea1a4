// Reads arbitrary bytes as a native document, from memory. The first byte
// chooses the mode: below 128 every allocation is granted; from 128 on
// every Nth allocation is refused (N = 2 + the byte's low seven bits). The
// rest is the document.
//
// Checked: the result is 0, a notice or a fatal code; a fatal result leaves
// no document and nothing allocated; an opened document's pages keep their
// invariants, and with every allocation granted it writes again, and what it
// writes reads again without a fatal code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/base/engine_memory.h"
#include "core/document/document_file.h"
#include "core/document/sketch_document.h"
#include "core/model/object_handle.h"
#include "core/model/sketch.h"
#include "core/storage/record_stream.h"
#include "fuzz/fuzz_engine_setup.h"
#include "fuzz/fuzz_stream_input.h"
#include "tests/support/page_invariants.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

/* Reads the stream as a document; the result's rules hold, and the document (or null) is handed back. */
SketchDocument* ReadChecked(StreamHandle stream, ResultCode* result) {
  SketchDocument* document = nullptr;
  bool copy = false;
  char* notice = nullptr;
  *result = ReadDocument(stream, &document, &copy, nullptr, &notice, false);
  EngineFree(notice);
  Check(*result >= 0);
  Check(IsFatalError(*result) == (document == nullptr));
  Check(*result == kResultOk || IsFatalError(*result) || copy);
  return document;
}

void CheckPages(SketchDocument* document) {
  for (int32_t i = 0; i < document->pageCount; ++i) Check(CheckPageInvariants(document->pages[i]).empty());
}

/* Writes the document into memory and reads that again. */
void WriteAndReadAgain(SketchDocument* document) {
  StreamHandle out = 0;
  Check(StreamOpenMemory(0, &out) == kResultOk);
  ResultCode written = WriteDocument(out, document, false);
  Check(!IsFatalError(written));
  StreamClose(out, nullptr);
  int32_t length = 0;
  void* bytes = StreamTakeContents(out, &length);
  Check(bytes != nullptr);
  StreamHandle in = 0;
  Check(StreamOpenOnBlock(bytes, length, &in) == kResultOk);
  ResultCode result = kResultOk;
  SketchDocument* again = ReadChecked(in, &result);
  StreamDiscard(in);
  Check(again != nullptr);
  CheckPages(again);
  FreeSketchDocument(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = InstallEngineForFuzzing();
  if (!installed || size < 1) return 0;
  const bool faults = data[0] >= 128;
  int64_t before = EngineLiveBlocks();
  uint32_t handles = LiveObjectHandles();
  StreamHandle stream = OpenFuzzInputStream(data + 1, size - 1);
  if (stream == 0) return 0;
  if (faults) SetAllocFaultPlan({.failEvery = 2u + (data[0] & 0x7Fu)});
  ResultCode result = kResultOk;
  SketchDocument* document = ReadChecked(stream, &result);
  ClearAllocFaultPlan();
  StreamDiscard(stream);
  if (document) {
    CheckPages(document);
    if (!faults) WriteAndReadAgain(document);
    FreeSketchDocument(document);
  }
  Check(EngineLiveBlocks() == before);
  Check(LiveObjectHandles() == handles);
  return 0;
}
