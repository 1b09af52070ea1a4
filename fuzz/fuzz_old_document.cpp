// Reads arbitrary bytes as a previous-version document, from memory. The
// first byte chooses the mode: bit 6 clear puts the magic "DVLk" before the
// rest (a native file), set leaves the rest as it is (a byte-swapped file
// starts with its count); with bit 7 every Nth allocation is refused (N = 2
// + the byte's low six bits).
//
// Checked: the result is a fatal code or at least notice 1 (such a document
// always opens as a copy); a fatal result leaves no document and nothing
// allocated; an opened page keeps its invariants, and with every allocation
// granted it exports as a web page and writes natively, and that reads
// again without a fatal code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/document/applet/applet_export.h"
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

SketchDocument* ReadChecked(StreamHandle stream, ResultCode* result, bool old) {
  SketchDocument* document = nullptr;
  bool copy = false;
  char* notice = nullptr;
  *result = ReadDocument(stream, &document, &copy, nullptr, &notice, false);
  EngineFree(notice);
  Check(IsFatalError(*result) == (document == nullptr));
  if (old) Check(IsFatalError(*result) || (*result >= kResultPreviousVersion && copy));
  return document;
}

/* The page exported into memory: 13, 14 and an applet element. */
void ExportPage(SketchDocument* document) {
  StreamHandle out = 0;
  Check(StreamOpenMemory(0, &out) == kResultOk);
  const ResultCode r = ExportAppletPage(out, document, "fuzz.htm");
  Check(r == kResultAppletAllExported || r == kResultAppletSomeLeftOut);
  StreamClose(out, nullptr);
  int32_t length = 0;
  void* bytes = StreamTakeContents(out, &length);
  Check(bytes != nullptr && length > 0);
  EngineFree(bytes);
}

void WriteAndReadAgain(SketchDocument* document) {
  StreamHandle out = 0;
  Check(StreamOpenMemory(0, &out) == kResultOk);
  Check(!IsFatalError(WriteDocument(out, document, false)));
  StreamClose(out, nullptr);
  int32_t length = 0;
  void* bytes = StreamTakeContents(out, &length);
  Check(bytes != nullptr);
  StreamHandle in = 0;
  Check(StreamOpenOnBlock(bytes, length, &in) == kResultOk);
  ResultCode result = kResultOk;
  SketchDocument* again = ReadChecked(in, &result, false);
  StreamDiscard(in);
  Check(again != nullptr);
  FreeSketchDocument(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = InstallEngineForFuzzing();
  if (!installed || size < 1 || size > kFuzzStreamMax) return 0;
  const bool faults = (data[0] & 0x80) != 0, swapped = (data[0] & 0x40) != 0;
  std::vector<uint8_t> bytes;
  if (!swapped) bytes = {'D', 'V', 'L', 'k'};
  bytes.insert(bytes.end(), data + 1, data + size);
  const int64_t before = EngineLiveBlocks();
  const uint32_t handles = LiveObjectHandles();
  StreamHandle stream = OpenFuzzInputStream(bytes.data(), bytes.size());
  if (stream == 0) return 0;
  if (faults) SetAllocFaultPlan({.failEvery = 2u + (data[0] & 0x3Fu)});
  ResultCode result = kResultOk;
  SketchDocument* document = ReadChecked(stream, &result, !swapped);
  ClearAllocFaultPlan();
  StreamDiscard(stream);
  if (document) {
    for (int32_t i = 0; i < document->pageCount; ++i) Check(CheckPageInvariants(document->pages[i]).empty());
    if (!faults) {
      ExportPage(document);
      WriteAndReadAgain(document);
    }
    FreeSketchDocument(document);
  }
  Check(EngineLiveBlocks() == before);
  Check(LiveObjectHandles() == handles);
  return 0;
}
