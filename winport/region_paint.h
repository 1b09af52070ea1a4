// Painting an output region: printing draws a page tile by tile through a
// DrawPort whose current context is the printer's, and before each tile the
// port is prepared as the view painter prepares its off-screen image (clip,
// background, interior mask pass, interior raster mode, the trace layer).
// While a tile is painted its context is the region-paint target, on which
// plain labels are measured.
#pragma once

#include "platform/device_context.h"

struct DrawPort;
struct PrintSettings;

namespace winport {

/* The context of the output region being painted; null between tiles. */
DeviceContext* RegionPaintTarget();

/*
** Prepares the port for one output tile: the target becomes the port's
** current context; the tile (tile size times the output scale) becomes the
** drawing limit, the update rectangle and the clip; the page background is
** painted unless white, the page's traces laid in from the fade layer, the
** interior mask pass run unless the page is pure white or black, and the
** interior raster mode chosen.
*/
void PaintRegionToTarget(DrawPort* port, const PrintSettings* settings);

/* Clears the region-paint target. */
void EndRegionPaint();

// Paints one tile for its scope: PaintRegionToTarget now and EndRegionPaint
// on every way out, so measuring never uses a context that is gone.
class RegionPaintScope {
 public:
  RegionPaintScope(DrawPort* port, const PrintSettings* settings) { PaintRegionToTarget(port, settings); }
  ~RegionPaintScope() { EndRegionPaint(); }
  RegionPaintScope(const RegionPaintScope&) = delete;
  RegionPaintScope& operator=(const RegionPaintScope&) = delete;
};

}  // namespace winport
