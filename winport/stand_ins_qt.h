// Stand-ins, in their least form, for window-side pieces that other parts
// will supply: the text layer's measuring port over the desktop and the
// table renderer (kind 17's draw entries). Installed only where nothing is
// installed yet, so the real ones win whenever they are installed, before
// or after these.
#pragma once

struct DrawPort;
struct SketchObject;

namespace winport {

/* The table's cells centred in their rows and columns, the frame and the grid lines. */
void DrawTableStandIn(DrawPort* port, SketchObject* table);

/* Fills the measuring port and the table's draw entries where they are empty. */
void InstallStandIns();

}  // namespace winport
