// Reads a menu description from arbitrary bytes, as a document's menu block
// is read: the result is one of the reader's three; a description read is
// well formed (one root at depth 0, menus opened and closed in pairs, every
// element at its menu's depth, depths and counts within the limits) and a
// refused one leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/commands/command_state.h"
#include "core/commands/menu_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MenuDescription d;
  int32_t result = ReadMenuDescription(std::span<const uint8_t>(data, size), &d);
  if (result == kMenuRefused) {
    if (!d.elements.empty() || d.entryCount != 0) std::abort();
    return 0;
  }
  if (result != kMenuBuilt && result != kMenuBuiltIncomplete) std::abort();
  if ((result == kMenuBuiltIncomplete) != d.skippedItems) std::abort();
  if (d.entryCount > kMaxMenuEntries || d.elements.size() > static_cast<size_t>(kMenuMaxElements)) std::abort();
  if (d.elements.empty() || d.elements.front().kind != MenuElementKind::kBeginMenu ||
      d.elements.front().depth != 0) {
    std::abort();
  }
  int depth = -1;
  for (size_t i = 0; i < d.elements.size(); ++i) {
    const MenuElement& e = d.elements[i];
    switch (e.kind) {
      case MenuElementKind::kBeginMenu:
        if (e.depth != depth + 1 || e.depth > kMenuMaxDepth) std::abort();
        if (e.titleItem < -1 || e.titleItem >= kMenuTitleTagCount) std::abort();
        depth = e.depth;
        break;
      case MenuElementKind::kEndMenu:
        if (e.depth != depth) std::abort();
        --depth;
        if (depth < 0 && i + 1 != d.elements.size()) std::abort();  // nothing after the root closes
        break;
      case MenuElementKind::kSeparator:
      case MenuElementKind::kCommand:
        if (e.depth != depth) std::abort();
        break;
    }
  }
  if (depth != -1) std::abort();
  return 0;
}
