/*
 * Works out how a page is cut into printed tiles and keeps the output state that drawing reads
 * meanwhile. ComputePrintBounds stores the print rectangle in page->extent, SetPrintScale turns it
 * into scale, margin, tile size and centring, and TileGrid, PageCount, TileRect and PrintPage go
 * by those numbers. The calls therefore run in that order, with BeginPrintOutput before the pages
 * and EndPrintOutput after them. Scale, origin and flags live in g_outputState. Tiles and margins
 * are in sketch units, page sizes in device pixels.
 */
#include "winport/output/print_layout.h"

#include <algorithm>
#include <cmath>

#include "core/base/screen_rects.h"
#include "core/model/draw_sketch.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/services/output_state.h"
#include "core/services/print_settings.h"
#include "platform/draw_port.h"
#include "winport/display_setup.h"
#include "winport/region_paint.h"

namespace winport {

namespace {

// Below the 16-bit maximum of 32767, so clamped values and their negatives can be cast to int16_t
// without wrapping.
constexpr int32_t kCoordinateLimit = 30000;
constexpr int32_t kTwoPointSystemCode = 65;  // the coordinate system defined by two points

int32_t ClampCoordinate(double v) {
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp(v, double{-kCoordinateLimit}, double{kCoordinateLimit}));
}

int32_t RoundClamped(double v) { return ClampCoordinate(std::floor(v + 0.5)); }
int32_t CeilClamped(double v) { return ClampCoordinate(std::ceil(v)); }

/* Keeps the output flag set for a scope and puts the previous value back. */
class OutputFlagScope {
 public:
  OutputFlagScope() : previous_(g_outputState.outputFlag) { g_outputState.outputFlag = 1; }
  ~OutputFlagScope() { g_outputState.outputFlag = previous_; }
  OutputFlagScope(const OutputFlagScope&) = delete;
  OutputFlagScope& operator=(const OutputFlagScope&) = delete;

 private:
  // Kept instead of assuming 0, because scopes also run within output mode: PrintPage between
  // BeginPrintOutput and EndPrintOutput must leave the flag at 1.
  int32_t previous_;
};

/* A layout that prints nothing: no tile, no margin, no centring. */
void RefuseLayout(PrintSettings* settings) {
  // A tile size of 0 makes TileCount return 0, which in turn makes PageCount 0 and TileRect false.
  settings->tileWidth = settings->tileHeight = 0;
  settings->margin = 0;
  settings->centringX = settings->centringY = 0;
}

/* Columns (or rows) of tiles of the given size, stepping by size - margin, over a length. */
int32_t TileCount(int32_t length, int32_t tile, int32_t margin) {
  int32_t step = tile - margin;
  if (length <= 0 || tile <= 0 || step <= 0) return 0;
  if (length <= tile) return 1;
  // Rounds up: length 250 with tiles of 100 and margin 20 steps by 80 and gives 1 + (150 + 79) /
  // 80 = 3.
  return 1 + (length - tile + step - 1) / step;
}

/* How far the grid starts before the area so that the tiles' overhang is shared on both sides. */
int16_t Centring(int32_t length, int32_t count, int32_t tile, int32_t margin) {
  if (count <= 0) return 0;
  // Three tiles of 100 with margin 20 cover 2 * 80 + 100 = 260; over a length of 250 the grid
  // starts (260 - 250) / 2 = 5 before the area.
  int32_t covered = (count - 1) * (tile - margin) + tile;
  return static_cast<int16_t>(std::clamp((covered - length) / 2, -kCoordinateLimit, kCoordinateLimit));
}

/* The union of a shown two-point coordinate system's defined parents (their defining bounds where they have them). */
void AddTwoPointSystems(Sketch* page, Rect16* r) {
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    if (o->kind != kKindCoordinateSystem || o->constructionCode != kTwoPointSystemCode || !o->defined || o->hidden) {
      continue;
    }
    uint32_t count = ListCount(o->parents);
    for (uint32_t i = 0; i < count && i < 0xFFFF; ++i) {
      SketchObject* parent = ObjectAt(o->parents, static_cast<uint16_t>(i));
      if (!parent || !parent->defined) continue;
      const ObjectKind* kind = GetObjectKind(parent->kind);
      UnionExtentRect(kind && kind->viewClippedExtent ? parent->definingBounds : parent->bounds, r);
    }
  }
}

}  // namespace

void InitPrintSettings(PrintSettings* settings) {
  if (!settings) return;
  settings->scalePercent = 100.0;
  settings->fitToPage = 0;
  settings->noMargin = 0;
  settings->clipLargeLoci = 1;
}

bool SetPrintScale(Sketch* page, PrintSettings* settings) {
  if (!settings || !page) {
    g_outputState.outputScale = 1.0;
    return true;
  }
  // At 600 dpi and a sketch resolution of 100 the ratio is 6 and the margin 150 pixels; at 100
  // percent that makes 25 sketch units of margin, and a 4800 pixel page a tile of 800.
  const double ratio = static_cast<double>(settings->resolution) / SketchResolution();
  const int32_t marginPixels = settings->noMargin ? 0 : settings->resolution / 4;
  const Rect16& r = page->extent;
  if (settings->fitToPage) {
    double across = (r.right - r.left) * ratio, down = (r.bottom - r.top) * ratio;
    if (across > 0 && down > 0) {
      double fitX = (settings->pageWidth - 2.0 * marginPixels) * 100.0 / across;
      double fitY = (settings->pageHeight - 2.0 * marginPixels) * 100.0 / down;
      // An extent of 1600 units at ratio 6 is 9600 pixels; a 4800 pixel page less two margins of
      // 150 leaves 4500, so 46.875 percent. Paper narrower than its margins gives a negative
      // value, which the test below refuses.
      settings->scalePercent = std::min(fitX, fitY);
    }
  }
  const double scale = ratio * settings->scalePercent * 0.01;
  if (!(scale > 0) || !std::isfinite(scale) || settings->pageWidth <= 0 || settings->pageHeight <= 0) {
    g_outputState.outputScale = 1.0;
    RefuseLayout(settings);
    return false;
  }
  g_outputState.outputScale = scale;
  ScaleOutputMetrics(settings->resolution, scale);
  const int32_t margin = std::max(0, RoundClamped(marginPixels / scale));
  const int32_t tileWidth = CeilClamped(settings->pageWidth / scale);
  const int32_t tileHeight = CeilClamped(settings->pageHeight / scale);
  if (tileWidth <= margin || tileHeight <= margin) {
    g_outputState.outputScale = 1.0;
    // ScaleOutputMetrics has already run here, so the screen metrics have to be brought back; the
    // earlier refusal comes before it.
    InitDisplayMetrics();
    RefuseLayout(settings);
    return false;
  }
  // Stored before PrintArea and TileGrid, which read margin and tile size from the settings.
  settings->margin = static_cast<uint16_t>(margin);
  settings->tileWidth = static_cast<int16_t>(tileWidth);
  settings->tileHeight = static_cast<int16_t>(tileHeight);
  Rect16 area = PrintArea(page, settings);
  int32_t cols = 0, rows = 0;
  TileGrid(page, settings, &cols, &rows);
  settings->centringX = Centring(area.right - area.left, cols, tileWidth, margin);
  settings->centringY = Centring(area.bottom - area.top, rows, tileHeight, margin);
  return true;
}

void SetOutputScale(PrintSettings* settings) {
  if (!settings) {
    g_outputState.outputScale = 1.0;
    g_outputState.outputFlag = 0;
    InitDisplayMetrics();
    return;
  }
  // Integer division, unlike SetPrintScale: 250 dpi over 100 gives 2, not 2.5.
  const int32_t quotient = std::max(1, settings->resolution / SketchResolution());
  const double scale = quotient * settings->scalePercent * 0.01;
  if (!(scale > 0) || !std::isfinite(scale)) {
    RefuseLayout(settings);
    return;
  }
  g_outputState.outputScale = scale;
  ScaleOutputMetrics(settings->resolution, scale);
  settings->tileWidth = static_cast<int16_t>(CeilClamped(settings->pageWidth / scale));
  settings->tileHeight = static_cast<int16_t>(CeilClamped(settings->pageHeight / scale));
  g_outputState.outputFlag = 1;
}

void BeginPrintOutput(Sketch* page, int32_t toPrinter, PrintSettings* settings) {
  g_outputState.outputFlag = 1;
  g_outputState.toPrinter = toPrinter;
  SetPrintScale(page, settings);
}

void EndPrintOutput(Sketch* page) {
  g_outputState.outputFlag = 0;
  g_outputState.toPrinter = 0;
  g_outputState.outputScale = 1.0;
  g_outputState.originX = g_outputState.originY = 0;
  InitDisplayMetrics();
  if (!page) return;
  ScopedCurrentPage current(page);
  // Runs once the screen scale and metrics are back, and before the recompute, so both steps work
  // with screen values.
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (kind && kind->refreshTextMetrics) kind->refreshTextMetrics(o);
  }
  RecomputeAllObjects(true);
}

bool ComputePrintBounds(int32_t clipLargeLoci) {
  Sketch* page = CurrentPage();
  if (!page) return false;
  OutputFlagScope output;
  ComputeSketchExtent(clipLargeLoci != 0);
  if (IsEmptyRect(page->extent)) {
    Rect16 r;
    // AddTwoPointSystems only adds to the rectangle, so it has to start out empty.
    EmptyRect(&r);
    AddTwoPointSystems(page, &r);
    if (!IsEmptyRect(r)) page->extent = r;
  }
  return !IsEmptyRect(page->extent);
}

bool ComparePrintBounds(Sketch* page, Rect16* unclipped, Rect16* clipped) {
  if (!page) return false;
  ScopedCurrentPage current(page);
  // ComputePrintBounds writes its result into page->extent, so the page's own value is saved here
  // and put back after both runs.
  const Rect16 own = page->extent;
  ComputePrintBounds(0);
  *unclipped = page->extent;
  ComputePrintBounds(1);
  *clipped = page->extent;
  page->extent = own;
  const Rect16 &a = *unclipped, &b = *clipped;
  // Two empty rectangles count as equal even if their coordinates differ.
  return (a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom) ||
         (IsEmptyRect(a) && IsEmptyRect(b));
}

Rect16 PrintArea(const Sketch* page, const PrintSettings* settings) {
  Rect16 r = page->extent;
  // Growing an empty rectangle by the margin could make it look like an area worth printing.
  if (IsEmptyRect(r)) return r;
  const int32_t m = settings->margin;
  auto grow = [](int32_t v, int32_t by) { return static_cast<int16_t>(std::clamp(v + by, -32768, 32767)); };
  return {grow(r.left, -m), grow(r.top, -m), grow(r.right, m), grow(r.bottom, m)};
}

void TileGrid(const Sketch* page, const PrintSettings* settings, int32_t* cols, int32_t* rows) {
  *cols = *rows = 0;
  if (!page || !settings || IsEmptyRect(page->extent)) return;
  Rect16 area = PrintArea(page, settings);
  int32_t across = TileCount(area.right - area.left, settings->tileWidth, settings->margin);
  int32_t down = TileCount(area.bottom - area.top, settings->tileHeight, settings->margin);
  if (across <= 0 || down <= 0) return;
  *cols = across;
  *rows = down;
}

int32_t PageCount(const Sketch* page, const PrintSettings* settings) {
  int32_t cols = 0, rows = 0;
  TileGrid(page, settings, &cols, &rows);
  return cols * rows;
}

bool TileRect(const Sketch* page, const PrintSettings* settings, int32_t n, Rect16* tile) {
  int32_t cols = 0, rows = 0;
  TileGrid(page, settings, &cols, &rows);
  // Also guards the division below: an empty grid has cols * rows = 0, so no n gets past.
  if (n < 1 || n > cols * rows) return false;
  Rect16 area = PrintArea(page, settings);
  const int32_t col = (n - 1) % cols, row = (n - 1) / cols;
  // With area.left -25, centring 5, tile 100 and margin 20, column 1 starts at -25 - 5 + 80 = 50,
  // while column 0 ends at 70: an overlap of 20.
  const int32_t x = area.left - settings->centringX + col * (settings->tileWidth - settings->margin);
  const int32_t y = area.top - settings->centringY + row * (settings->tileHeight - settings->margin);
  auto c = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)); };
  *tile = {c(x), c(y), c(x + settings->tileWidth), c(y + settings->tileHeight)};
  return true;
}

void PrintPage(Sketch* page, DrawPort* port, PrintSettings* settings) {
  if (!page || !port || !settings) return;
  layers::StopModes(0);
  Rect16 tile;
  if (!TileRect(page, settings, settings->pageNumber, &tile)) return;
  // Moves the tile's corner to output 0: a tile at 50 gives origin -50. TileRect's clamp to 30000
  // keeps the negated value in 16 bits. The origin stays set on return, until the next page or
  // EndPrintOutput.
  g_outputState.originX = static_cast<int16_t>(-tile.left);
  g_outputState.originY = static_cast<int16_t>(-tile.top);
  ScopedCurrentPage current(page);
  RegionPaintScope region(port, settings);
  OutputFlagScope output;
  PrintSketchRect(port, &tile, settings);
}

void DrawPictureForOutput(DrawPort* port, SketchObject* picture) {
  if (!port || !picture) return;
  const ObjectKind* kind = GetObjectKind(picture->kind);
  if (!kind || !kind->draw) return;
  const Rect16 kept = picture->bounds;
  const double s = g_outputState.outputScale;
  // Shifts first, then scales: 120 with origin -50 at scale 6 gives 420.
  auto place = [s](int32_t v, int16_t origin) { return static_cast<int16_t>(RoundClamped((v + origin) * s)); };
  picture->bounds = {place(kept.left, g_outputState.originX), place(kept.top, g_outputState.originY),
                     place(kept.right, g_outputState.originX), place(kept.bottom, g_outputState.originY)};
  kind->draw(port, picture);
  // Without this the object would keep output coordinates, and the next drawing would convert them
  // again.
  picture->bounds = kept;
}

}  // namespace winport
