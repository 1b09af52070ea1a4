// The cell painter of the Iterate dialog's mapping grid: an editable cell is
// filled with the window colour (the palette's base) when it is current,
// else with the button face, and gets a two-pixel sunken edge (the Win32
// edge: outer ring dark over light, inner ring shadow over midlight); the
// cell's contents are clipped to its interior, a cell that is not editable
// to itself. It draws through the device context of a DcTextPort; on any
// other port it only draws the contents.
#pragma once

#include <cstdint>

#include "kinds/iteration/iterate_command.h"
#include "platform/text_port.h"

namespace winport {

inline constexpr int32_t kGridCellEdge = 2;  // the sunken edge's width

void DrawGridCellFrame(TextPort* port, const TextRect* cell, int32_t editable, int32_t current,
                       GridCellContents contents, void* data);

}  // namespace winport
