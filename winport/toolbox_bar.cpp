/*
 * Turns a Toolbox position into a button and picture and passes them to the shell's bar.
 */
#include "winport/toolbox_bar.h"

#include "winport/shell_services.h"

namespace winport {

bool ToolboxVariantOf(int32_t group, int32_t item, ToolboxVariant* variant) {
  // Group 0: the root's tools. Item: 1 arrows, 2 point, 3 compass, 4 straightedges, 5 text, 6 custom tools.
  //   item               1   2  3   4   5  6
  static constexpr int32_t kRootImages[] = {-1, -1, 3, 4, -1, 9, 10};
  switch (group) {
    case 0:
      // Item 4 has no picture of its own here and is refused like an item out of range; variant is
      // then left unwritten.
      if (item < 1 || item > 6 || kRootImages[item] < 0) return false;
      *variant = {item - 1, kRootImages[item]};
      return true;
    case 1:
      *variant = {0, item >= 1 && item <= 3 ? item - 1 : -1};
      return true;
    // Group 4 item 2 gives button 3 with picture 6.
    case 4:
      *variant = {3, item >= 1 && item <= 3 ? item + 4 : -1};
      return true;
    default:
      return false;
  }
}

void SyncToolboxVariant(int32_t group, int32_t item) {
  ToolboxVariant variant{};
  if (ToolboxVariantOf(group, item, &variant)) ShowToolboxTool(variant.button, variant.image);
}

}  // namespace winport
