// Reads arbitrary bytes as a construction from the clipboard and pastes it
// into an empty page. The first byte chooses the mode: below 128 every
// allocation is granted; from 128 on every Nth allocation is refused (N = 2
// + the byte's low seven bits). The next 8 bytes are the script block's
// header (the copy's extent, four little-endian 16-bit numbers), the rest
// the construction's clip stream.
//
// Checked: the result is 0, a notice or a fatal code; the page keeps its
// invariants; with every allocation granted, a paste that made objects is
// one undo step that takes them all away again; nothing is left allocated
// once the page is gone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/model/object_handle.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/storage/record_stream.h"
#include "core/undo/undo.h"
#include "fuzz/fuzz_engine_setup.h"
#include "interact/tools/construction_transfer.h"
#include "tests/support/page_invariants.h"

namespace {

constexpr size_t kHeaderBytes = 8;
constexpr size_t kInputMax = size_t{1} << 20;

void Check(bool condition) {
  if (!condition) std::abort();
}

int16_t Word(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = InstallEngineForFuzzing();
  if (!installed || size < 1 + kHeaderBytes || size > kInputMax) return 0;
  const bool faults = data[0] >= 128;
  const Rect16 extent{Word(data + 1), Word(data + 3), Word(data + 5), Word(data + 7)};
  int64_t before = EngineLiveBlocks();
  uint32_t handles = LiveObjectHandles();
  Sketch* page = NewSketch(0, nullptr);
  if (!page) return 0;
  {
    ScopedCurrentPage current(page);
    page->window = {0, 0, 800, 600};
    size_t length = size - 1 - kHeaderBytes;
    void* block = EngineAlloc(length > 0 ? length : 1, 0);
    Check(block != nullptr);
    if (length > 0) std::memcpy(block, data + 1 + kHeaderBytes, length);
    if (faults) SetAllocFaultPlan({.failEvery = 2u + (data[0] & 0x7Fu)});
    ResultCode result = PasteClipboardBlock(block, static_cast<int32_t>(length), extent);
    ClearAllocFaultPlan();
    Check(result >= 0);
    Check(CheckPageInvariants(page).empty());
    if (!faults && !IsFatalError(result) && page->firstObject) {
      Check(PageLastDone(page) != nullptr);
      Check(ReplayUndoRecord(1) == kResultOk);
      Check(page->firstObject == nullptr);
      Check(CheckPageInvariants(page).empty());
    }
  }
  DisposeSketch(page);
  Check(EngineLiveBlocks() == before);
  Check(LiveObjectHandles() == handles);
  return 0;
}
