// Stand-ins, in their least form, for window-side pieces that other parts
// will supply: the text layer's measuring port over the desktop, the table
// renderer (kind 17's draw entries) and the Plot
// Points, Add Table Data, Remove Table Data and Plot Table Data dialogs
// (dialog kinds 7, 14, 15 and 16), each a plain form over the engine's field
// records. Installed only where nothing is installed yet, so the real ones
// win whenever they are installed, before or after these.
#pragma once

struct DrawPort;
struct SketchObject;

namespace winport {

/* The table's cells centred in their rows and columns, the frame and the grid lines. */
void DrawTableStandIn(DrawPort* port, SketchObject* table);

/* Fills the measuring port, the table's draw entries and the four dialogs' factories where they are empty. */
void InstallStandIns();

}  // namespace winport
