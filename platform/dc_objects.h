// The process-wide table of drawing objects behind DcObject handles, shared
// by every back end of the platform. Internal to platform/.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>
#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/device_context.h"

struct PenInfo {
  int32_t style;  // DcPenStyle
  int32_t width;  // logical units; 0 and 1 draw one pixel
  DcColor color;
};

struct BrushInfo {
  int32_t style;  // DcBrushStyle
  DcColor color;
  int32_t hatch;  // DcHatchStyle of a hatched brush
  uint8_t pattern[8];
};

// A font as the raster back end draws it. Immutable once made; contexts keep
// a reference, so a deleted font still draws where it is selected.
struct FontData {
  DcLogFont logFont;
  QFont font;
  DcTextMetrics metrics;
  int32_t pixelSize;
  std::optional<QFontMetrics> qtMetrics;
  // Advances of texts measured in this font: labels and captions are drawn
  // and measured again and again, and shaping a text is the dear part.
  mutable QHash<QString, int32_t> advances;
  // The shaped glyphs of texts drawn in this font, for the same reason.
  struct Shaped {
    QList<QGlyphRun> runs;  // positions from the line's top-left corner
    qreal ascent;           // of the line (larger than the font's with fallback faces)
    // The pixels the glyphs change, from the line's top-left corner (whole
    // pixels: the glyphs' fractional offsets are the same wherever a line
    // starts); empty for a text without ink.
    QRect ink;
  };
  mutable QHash<QString, Shaped> shaped;
  // The application the glyphs were shaped under: their font engines go
  // with it, so a font kept past one application (tests make several in
  // turn) shapes its texts again under the next.
  mutable const void* shapedUnder = nullptr;
};

class KeptPainter;

// A bitmap's image is reached through BitmapImage and BitmapPixels, which
// end the painter a memory context left open on it.
struct BitmapData {
  QImage image;
  const void* selectedInto = nullptr;  // the memory context holding it
  KeptPainter* painter = nullptr;      // the context whose text painter is open on the image
};

// Internal stock object: the 1 x 1 bitmap a new memory context holds.
inline constexpr int32_t kStockDefaultBitmap = 21;

namespace dc_objects {

DcObject NewPen(const PenInfo& info);
DcObject NewBrush(const BrushInfo& info);
DcObject NewFont(const DcLogFont& logFont);
DcObject NewBitmap(int32_t width, int32_t height);
DcObject Stock(int32_t which);
bool Delete(DcObject object);
int32_t Type(DcObject object);
bool IsStock(DcObject object);

// Lookups; null for a stale handle or another type.
const PenInfo* Pen(DcObject object);
const BrushInfo* Brush(DcObject object);
/* The object's type (kDcObjectNone for a stale handle), in one lookup with *pen or *brush set for a pen or a brush. */
int32_t PenOrBrush(DcObject object, const PenInfo** pen, const BrushInfo** brush);
std::shared_ptr<const FontData> Font(DcObject object);
BitmapData* Bitmap(DcObject object);

/* The advance width of a text in the font, remembered for the next time. */
int32_t TextAdvance(const FontData& font, const QString& text);

/* The glyphs of a text shaped in the font on one line, remembered for the next time. */
const FontData::Shaped& ShapedText(const FontData& font, const QString& text);

/* The font data for a description, without a handle (scaled text, measuring). */
std::shared_ptr<const FontData> MakeFontData(const DcLogFont& logFont);

/* Ends the text painter a memory context keeps open on the bitmap's image, if any. */
void EndBitmapPainter(BitmapData* bitmap);

/* Counts a pen's or a brush's creation against the fault plan without making it; false when it must fail. */
bool AllowObject();

/* Counts a memory-context creation against the fault plan; false when it must fail. */
bool AllowMemoryDc();

}  // namespace dc_objects
