// Printing a page on a QPrinter by the caller protocol of the print layout:
// the settings from the printer and the page's print options, the print
// bounds, output mode, number fonts for the printer's resolution, then each
// tile drawn by the raster back end in bands and laid on its sheet, and
// output mode ends. The raster back end draws the interiors' raster modes,
// which Qt's PDF and printer engines cannot; the bands are laid on the sheet
// as lossless images. The steps go through the engine entries, as the
// view's printing handlers call them.
#pragma once

#include <QImage>
#include <functional>

#include "platform/device_context.h"

class QPainter;
class QPrinter;
struct DrawPort;
struct PrintSettings;
struct Sketch;

namespace winport {

/* Rows of one band for a sheet width: bands of at most 32 MB, at least 64 rows. */
int32_t BandRows(int32_t width);

/*
** Draws a sheet of width x height pixels in bands of bandRows: each band an
** RGB32 image on which draw paints the whole sheet through a context whose
** viewport is moved to the band, laid on the painter at its row. False when a
** band cannot be made.
*/
bool PaintInBands(QPainter* painter, int32_t width, int32_t height, int32_t dpi, int32_t bandRows,
                  const std::function<void(DeviceContext*)>& draw);

/*
** Prints the page's tiles on the printer, one sheet each, through a copy of
** the view's port. False when there is nothing to print or the printer
** cannot be painted on.
*/
bool PrintSketchOnPrinter(QPrinter* printer, Sketch* page, const DrawPort& viewPort, PrintSettings* settings);

/*
** Tile n of a print job drawn directly into an image of the sheet's size
** (with the job's settings already set up by output mode): what a sheet
** must show.
*/
QImage DrawPrintTile(Sketch* page, const DrawPort& viewPort, PrintSettings* settings, int32_t n);

}  // namespace winport
