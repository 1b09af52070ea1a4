// Printing layout and the output scale: the print settings of a job, the
// output state every renderer reads while it draws for a printer or a
// picture, the tile grid a page is printed on, and printing one tile.
//
// A page is printed at a percentage (or fitted to the paper) with a
// quarter-inch margin, and split into tiles when it does not fit one sheet.
// Neighbouring tiles overlap by the margin: the grid steps by tile - margin,
// and page n is the tile at column (n - 1) mod cols, row (n - 1) div cols,
// so the tiles always cover the whole area and the page numbers land on the
// grid that counted them.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"

struct DrawPort;
struct PrintSettings;
struct Sketch;
struct SketchObject;

namespace winport {

/* Scale 100, no fit, margin on, clip large loci; page size and resolution are the caller's. */
void InitPrintSettings(PrintSettings* settings);

/*
** The output scale, margin, tile size and centring for the page's print
** rectangle (page->extent). ratio = resolution / sketch resolution; the
** margin a quarter inch unless noMargin; fitting takes the smaller of the
** two axis percentages. Without settings (or page) the output scale is 1.0
** and nothing else changes. Returns false when the layout is refused: a
** resolution, percentage or page size that gives no positive scale, or a
** tile no larger than the margin; the tile size is then 0, so no page is
** counted or printed.
*/
bool SetPrintScale(Sketch* page, PrintSettings* settings);

/*
** The variant of script printing: the scale is the integer quotient
** resolution / sketch resolution (at least 1, so a 96-dpi device draws at 1,
** not 0) times the percentage; tile size from it, the output flag set.
** Without settings: scale 1.0, output flag 0, screen metrics.
*/
void SetOutputScale(PrintSettings* settings);

/* Output mode begins: output flag 1, the to-printer flag, then SetPrintScale. */
void BeginPrintOutput(Sketch* page, int32_t toPrinter, PrintSettings* settings);

/*
** Output mode ends, with the page current: screen scale, metrics and
** origin; the after-print handler of every object whose kind has one; every
** object recomputed.
*/
void EndPrintOutput(Sketch* page);

/*
** The current page's print rectangle, computed with the output flag set for
** the duration; when it is empty, the defined parents of every shown
** coordinate system defined by two points count. True when not empty.
*/
bool ComputePrintBounds(int32_t clipLargeLoci);

/*
** The page's print rectangle without and with clipping large loci; the
** page's own rectangle is restored. True when the two are equal.
*/
bool ComparePrintBounds(Sketch* page, Rect16* unclipped, Rect16* clipped);

/* The print rectangle grown by the settings' margin: the area the tiles cover. */
Rect16 PrintArea(const Sketch* page, const PrintSettings* settings);

/*
** The tile grid over the print area: columns and rows counted with the
** step tile - margin. Both 0 for an empty area, a tile of 0 or a step of 0
** or less.
*/
void TileGrid(const Sketch* page, const PrintSettings* settings, int32_t* cols, int32_t* rows);

/* cols x rows, or 0. */
int32_t PageCount(const Sketch* page, const PrintSettings* settings);

/*
** The rectangle (sketch units) of tile n, from 1; false when n is outside
** the grid.
*/
bool TileRect(const Sketch* page, const PrintSettings* settings, int32_t n, Rect16* tile);

/*
** Prints the tile of settings->pageNumber through the port: running modes
** end, the output origin moves to the tile, the port is prepared for the
** tile (clip, background, mask pass) and the page drawn in output mode.
** Nothing for an empty area or a page number outside the grid.
*/
void PrintPage(Sketch* page, DrawPort* port, PrintSettings* settings);

/*
** The picture kind's ordinary renderer at the picture's bounds converted to
** output coordinates (rounded, clamped to +-30000); the bounds are put back.
*/
void DrawPictureForOutput(DrawPort* port, SketchObject* picture);

}  // namespace winport
