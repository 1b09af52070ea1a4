// Arbitrary bytes as the clipboard's blocks, through the paste paths: as the
// script block (expected header length 8), whose script goes on to the
// stored-construction reader and is pasted into an empty page; as plain
// text; and as formatted text, which goes on to the mark-up parser.
//
// Checked: a block shorter than 4 + 8 bytes gives no script; a text block
// comes back whole with a NUL after it; the page keeps its invariants;
// nothing is left allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/model/object_handle.h"
#include "core/model/sketch.h"
#include "fuzz/fuzz_engine_setup.h"
#include "interact/tools/construction_transfer.h"
#include "tests/support/page_invariants.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"
#include "winport/clipboard/clipboard_blocks.h"

namespace {

constexpr int32_t kHeader = 8;
constexpr size_t kInputMax = size_t{1} << 20;

void Check(bool condition) {
  if (!condition) std::abort();
}

int16_t Word(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

void PasteScript(const uint8_t* data, size_t size) {
  uint8_t header[kHeader] = {};
  int32_t length = -1;
  char* script = winport::ParseScriptBlock(data, size, kHeader, header, &length);
  if (size < 4 + kHeader) Check(script == nullptr);
  if (!script) return;
  Check(length >= 0 && static_cast<size_t>(length) == size - 4 - kHeader);
  const Rect16 extent{Word(header), Word(header + 2), Word(header + 4), Word(header + 6)};
  uint32_t handles = LiveObjectHandles();
  Sketch* page = NewSketch(0, nullptr);
  if (!page) {
    EngineFree(script);
    return;
  }
  {
    ScopedCurrentPage current(page);
    page->window = {0, 0, 800, 600};
    ResultCode result = PasteClipboardBlock(script, length, extent);  // takes the block
    Check(result >= 0);
    Check(CheckPageInvariants(page).empty());
  }
  DisposeSketch(page);
  Check(LiveObjectHandles() == handles);
}

void ReadText(const uint8_t* data, size_t size, bool markup) {
  char* buffer = nullptr;
  int32_t length = -1;
  if (winport::CopyClipboardBlock(data, size, &buffer, &length) != kResultOk) return;
  Check(static_cast<size_t>(length) == size && buffer[length] == '\0');
  Check(size == 0 || std::memcmp(buffer, data, size) == 0);
  if (markup) {
    MarkupNode* root = nullptr;
    ParseMarkup(&root, std::string_view(buffer, std::strlen(buffer)), nullptr);
    if (root) FreeMarkupNode(root);
  }
  EngineFree(buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = InstallEngineForFuzzing();
  if (!installed || size > kInputMax) return 0;
  int64_t before = EngineLiveBlocks();
  PasteScript(data, size);
  ReadText(data, size, false);
  ReadText(data, size, true);
  Check(EngineLiveBlocks() == before);
  return 0;
}
