// The Toolbox bar's side of the Toolbox model: the button of each root entry
// shows the picture of its current tool, and the button of the current
// position is the checked one.
#pragma once

#include <cstdint>

namespace winport {

// What the bar shows for a Toolbox position.
struct ToolboxVariant {
  int32_t button;  // the root entry's button, 0-5
  int32_t image;   // the picture of the Toolbox's strip; -1: the picture stays
};

/*
** The button and picture of a position: group 0 items 2, 3, 5 and 6 the
** pictures 3, 4, 9 and 10; the arrows' group 1 items 1-3 the pictures 0-2;
** the straightedges' group 4 items 1-3 the pictures 5-7 (other items of
** those two groups keep the picture). False for any other position.
*/
bool ToolboxVariantOf(int32_t group, int32_t item, ToolboxVariant* variant);

/* SyncToolboxVariant of the services: the bar shows the position, repainted at once. */
void SyncToolboxVariant(int32_t group, int32_t item);

}  // namespace winport
