/*
 * Prints a page through Qt: it sets up the job from the printer and the page's own print settings,
 * then paints each tile onto the printer as a stack of raster bands. The whole tile is drawn again
 * for every band, and the band's viewport offset selects the rows that land in the image, so a
 * full sheet is not held in memory at high resolutions. DrawPrintTile renders one tile into a
 * single image instead and relies on a layout already present in the settings.
 */
#include "winport/output/printer_output_qt.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <memory>

#include "core/model/sketch.h"
#include "core/services/print_settings.h"
#include "core/services/ui_services.h"
#include "platform/draw_port.h"
#include "platform/fpu_environment.h"
#include "platform/raster_dc_qt.h"
#include "winport/display_setup.h"
#include "winport/engine_entries.h"
#include "winport/render_framework.h"
#include "winport/view_painting.h"

namespace winport {

namespace {

constexpr int64_t kBandBytes = 32 << 20;
constexpr int32_t kMinBandRows = 64;

/* Draws the settings' tile through a copy of the view's port onto the context. */
void DrawTile(Sketch* page, const DrawPort& viewPort, PrintSettings* settings, DeviceContext* dc) {
  DrawPort copy;
  CopyPortForOutput(viewPort, &copy);
  // Only the copy gets the new context, so the view's port keeps its own.
  copy.currentDc = dc;
  entries::PrintPage(&copy, page, settings);
  ResetFpuControlWord();
}

}  // namespace

int32_t BandRows(int32_t width) {
  if (width <= 0) return kMinBandRows;
  // Aims at 32 MiB of 4-byte pixels: at width 4800 a row takes 19200 bytes, which allows 1747
  // rows.
  return static_cast<int32_t>(std::max<int64_t>(kMinBandRows, kBandBytes / (int64_t{width} * 4)));
}

bool PaintInBands(QPainter* painter, int32_t width, int32_t height, int32_t dpi, int32_t bandRows,
                  const std::function<void(DeviceContext*)>& draw) {
  if (width <= 0 || height <= 0 || bandRows <= 0) return false;
  // The PDF engine would compress the bands as JPEG otherwise.
  painter->setRenderHint(QPainter::LosslessImageRendering);
  QImage band(width, std::min(bandRows, height), QImage::Format_RGB32);
  if (band.isNull()) return false;
  for (int32_t top = 0; top < height; top += bandRows) {
    // The last band may be shorter: height 4000 in bands of 1747 starts at 0, 1747 and 3494 and
    // leaves 506 rows.
    const int32_t rows = std::min(bandRows, height - top);
    if (rows != band.height()) band = QImage(width, rows, QImage::Format_RGB32);
    // A new QImage has undefined contents, and a reused one still holds the previous band.
    band.fill(Qt::white);
    std::unique_ptr<DeviceContext> dc = CreateImageDc(&band, dpi);
    dc->SetViewportOrg(0, -top);
    draw(dc.get());
    painter->drawImage(QPoint(0, top), band);
  }
  return true;
}

bool PrintSketchOnPrinter(QPrinter* printer, Sketch* page, const DrawPort& viewPort, PrintSettings* settings) {
  if (!page || !printer || !settings) return false;
  ScopedFpuEnvironment fpu;
  ScopedCurrentPage current(page);
  const int32_t dpi = printer->resolution();
  const QRect paper = printer->pageLayout().paintRectPixels(dpi);
  InitPrintSettings(settings);
  settings->resolution = dpi;
  settings->pageWidth = static_cast<int16_t>(std::clamp(paper.width(), 0, 32767));
  settings->pageHeight = static_cast<int16_t>(std::clamp(paper.height(), 0, 32767));
  settings->scalePercent = page->printSettings.scalePercent > 0 ? page->printSettings.scalePercent : 100.0;
  settings->fitToPage = page->printSettings.fitToPage;
  settings->clipLargeLoci = page->printSettings.clipLargeLoci;
  // The bounds must be known before BeginPrintOutput lays out the tiles, and the page count is
  // meaningful only after it.
  entries::ComputePrintBounds(settings->clipLargeLoci);
  entries::BeginPrintOutput(page, 1, settings);
  const int32_t pages = entries::PrintPageCount(page, settings);
  SelectNumberFontsForDpi(dpi);
  QPainter painter;
  // With no pages the painter is not started; control still reaches the end, where the fonts and
  // output mode are put back.
  bool ok = pages > 0 && painter.begin(printer);
  const int32_t width = settings->pageWidth, height = settings->pageHeight;
  for (int32_t n = 1; ok && n <= pages; ++n) {
    // QPainter::begin has already opened the first page.
    if (n > 1 && !printer->newPage()) break;
    settings->pageNumber = n;
    ok = PaintInBands(&painter, width, height, dpi, BandRows(width),
                      [&](DeviceContext* dc) { DrawTile(page, viewPort, settings, dc); });
  }
  if (painter.isActive()) painter.end();
  RestoreNumberFonts();
  entries::EndPrintOutput(page);
  return ok;
}

QImage DrawPrintTile(Sketch* page, const DrawPort& viewPort, PrintSettings* settings, int32_t n) {
  // At least 1 by 1, since a QImage of size 0 is null.
  QImage sheet(std::max<int>(settings->pageWidth, 1), std::max<int>(settings->pageHeight, 1), QImage::Format_RGB32);
  sheet.fill(Qt::white);
  settings->pageNumber = n;
  std::unique_ptr<DeviceContext> dc = CreateImageDc(&sheet, settings->resolution);
  ScopedCurrentPage current(page);
  DrawTile(page, viewPort, settings, dc.get());
  return sheet;
}

}  // namespace winport
