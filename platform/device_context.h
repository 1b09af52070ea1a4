// DeviceContext: the drawing surface every renderer, the view and the text
// layer draw through. It keeps the state a drawing relies on (selected pen,
// brush, font and bitmap, text and background colours, background mode,
// raster mode, fill mode, brush origin, mapping, clip box, current position)
// with a save/restore stack, and draws shapes, blits and text under these
// pixel rules:
//
//   - coordinates are integers in logical units; the mapping turns them into
//     device pixels: device = (logical - window origin) * viewport extent /
//     window extent + viewport origin (extents are ignored in kMapText);
//   - a box (left, top, right, bottom) covers left .. right-1 and
//     top .. bottom-1: Rectangle, Ellipse, Arc, Pie, Chord and FillRect;
//   - a line of a pen 0 or 1 wide leaves out its last pixel; a wider pen is
//     centred on the outline with round ends and joins;
//   - arcs, pies and chords run counter-clockwise on the screen from the
//     radial line through the start point to the one through the end point;
//   - polygons are filled by the fill mode (alternate or winding);
//   - nothing is antialiased, so colours and raster operations are exact.
//
// Drawing objects (pens, brushes, fonts, bitmaps) are process-wide handles:
// made through any context, selected into one, deleted when done. A deleted
// object that is still selected keeps drawing until something replaces it.
//
// This header is plain C++ and carries no window-system type; the engine may
// include it and call these virtual functions. The back ends (an off-screen
// raster image, the window's front image, a measuring context, picture
// recorders) implement it in platform/.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

// --- Plain values ------------------------------------------------------------

// A colour value: red in the low byte, then green, then blue (0x00BBGGRR).
using DcColor = uint32_t;
inline constexpr DcColor kDcInvalidColor = 0xFFFFFFFF;

constexpr DcColor DcRgb(uint32_t red, uint32_t green, uint32_t blue) {
  return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}
constexpr uint32_t DcRed(DcColor c) { return c & 0xFF; }
constexpr uint32_t DcGreen(DcColor c) { return (c >> 8) & 0xFF; }
constexpr uint32_t DcBlue(DcColor c) { return (c >> 16) & 0xFF; }

struct DcPoint {
  int32_t x;
  int32_t y;
};

struct DcSize {
  int32_t cx;
  int32_t cy;
};

// left, top, right, bottom; right and bottom are just outside the box.
struct DcRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// A drawing object. 0 is no object; a stale handle names nothing.
using DcObject = uint32_t;

enum DcObjectType : int32_t {
  kDcObjectNone = 0,
  kDcObjectPen = 1,
  kDcObjectBrush = 2,
  kDcObjectFont = 6,
  kDcObjectBitmap = 7,
};

enum DcPenStyle : int32_t {
  kPenSolid = 0,
  kPenDash = 1,
  kPenDot = 2,
  kPenDashDot = 3,
  kPenDashDotDot = 4,
  kPenNull = 5,
  kPenInsideFrame = 6,  // a wide pen drawn inside the box of a closed figure
};

enum DcBrushStyle : int32_t {
  kBrushSolid = 0,
  kBrushNull = 1,
  kBrushHatched = 2,
  kBrushPattern = 3,  // an 8 x 8 monochrome pattern: 0 bits text colour, 1 bits background
};

enum DcHatchStyle : int32_t {
  kHatchHorizontal = 0,
  kHatchVertical = 1,
  kHatchForwardDiagonal = 2,
  kHatchBackwardDiagonal = 3,
  kHatchCross = 4,
  kHatchDiagonalCross = 5,
};

enum DcStockObject : int32_t {
  kStockWhiteBrush = 0,
  kStockLightGrayBrush = 1,
  kStockGrayBrush = 2,
  kStockDarkGrayBrush = 3,
  kStockBlackBrush = 4,
  kStockNullBrush = 5,
  kStockWhitePen = 6,
  kStockBlackPen = 7,
  kStockNullPen = 8,
  kStockSystemFont = 13,
  kStockDefaultGuiFont = 17,
};

// Raster operations of pens and brushes: result from pen P and destination D.
enum DcRop2 : int32_t {
  kRop2Black = 1,
  kRop2NotMergePen = 2,
  kRop2MaskNotPen = 3,
  kRop2NotCopyPen = 4,
  kRop2MaskPenNot = 5,
  kRop2Not = 6,          // inverts the destination
  kRop2XorPen = 7,
  kRop2NotMaskPen = 8,
  kRop2MaskPen = 9,      // P AND D
  kRop2NotXorPen = 10,   // NOT (P XOR D)
  kRop2Nop = 11,
  kRop2MergeNotPen = 12, // (NOT P) OR D
  kRop2CopyPen = 13,
  kRop2MergePenNot = 14,
  kRop2MergePen = 15,    // P OR D
  kRop2White = 16,
};

// Raster operations of blits: bits 16-23 are the truth table over pattern,
// source and destination.
enum DcRop3 : uint32_t {
  kRopSrcCopy = 0x00CC0020,
  kRopSrcPaint = 0x00EE0086,   // S OR D
  kRopSrcAnd = 0x008800C6,     // S AND D
  kRopSrcInvert = 0x00660046,  // S XOR D
  kRopNotSrcCopy = 0x00330008,
  kRopDstInvert = 0x00550009,
  kRopPatCopy = 0x00F00021,
  kRopPatInvert = 0x005A0049,
  kRopBlackness = 0x00000042,
  kRopWhiteness = 0x00FF0062,
  kRopPatOrSrcAndDst = 0x00A803A9,  // D AND (P OR S): stippled pictures
};

enum DcBackgroundMode : int32_t {
  kBkTransparent = 1,
  kBkOpaque = 2,
};

enum DcFillMode : int32_t {
  kFillAlternate = 1,
  kFillWinding = 2,
};

enum DcStretchMode : int32_t {
  kStretchBlackOnWhite = 1,
  kStretchWhiteOnBlack = 2,
  kStretchColorOnColor = 3,
  kStretchHalftone = 4,
};

enum DcMapMode : int32_t {
  kMapText = 1,
  kMapIsotropic = 7,
  kMapAnisotropic = 8,
};

// Text alignment bits: horizontal (left 0, right 2, centre 6), vertical (top
// 0, bottom 8, baseline 24) and whether the current position moves.
enum DcTextAlign : uint32_t {
  kAlignLeft = 0,
  kAlignUpdateCp = 1,
  kAlignRight = 2,
  kAlignCenter = 6,
  kAlignTop = 0,
  kAlignBottom = 8,
  kAlignBaseline = 24,
};

// DrawText formats.
enum DcDrawTextFormat : uint32_t {
  kDtLeft = 0x0,
  kDtCenter = 0x1,
  kDtRight = 0x2,
  kDtVCenter = 0x4,
  kDtBottom = 0x8,
  kDtSingleLine = 0x20,
  kDtNoClip = 0x100,
  kDtCalcRect = 0x400,
  kDtNoPrefix = 0x800,
};

enum DcDeviceCap : int32_t {
  kCapTechnology = 2,
  kCapHorzRes = 8,
  kCapVertRes = 10,
  kCapBitsPixel = 12,
  kCapPlanes = 14,
  kCapLineCaps = 30,     // nonzero: styled lines can be drawn
  kCapRasterCaps = 38,   // bit 0x800: device-independent bitmaps can be stretched
  kCapLogPixelsX = 88,
  kCapLogPixelsY = 90,
};
inline constexpr int32_t kRasterCapStretchDib = 0x800;

// Answers of kCapTechnology.
enum DcTechnology : int32_t {
  kTechRasterDisplay = 1,
  kTechRasterPrinter = 2,
  kTechMetafile = 5,
};

// Results of the clip functions.
enum DcRegionKind : int32_t {
  kRegionError = 0,
  kRegionNull = 1,
  kRegionSimple = 2,
};

enum DcCharset : uint8_t {
  kCharsetAnsi = 0,
  kCharsetDefault = 1,
  kCharsetSymbol = 2,  // bytes are codes of the math-symbol encoding
  kCharsetGb2312 = 134,
};

enum DcFontFamily : uint8_t {
  kFamilyDontCare = 0x00,
  kFamilyRoman = 0x10,
  kFamilySwiss = 0x20,
  kFamilyModern = 0x30,
  kFamilyScript = 0x40,
  kFamilyDecorative = 0x50,
  kPitchDefault = 0,
  kPitchFixed = 1,
  kPitchVariable = 2,
};

inline constexpr int kDcFaceNameBytes = 128;  // UTF-8 face name and its NUL

// A font description. A negative height is the character height (the em),
// a positive one the cell height (ascent + descent), 0 a default size.
// width 0 keeps the face's own proportions; otherwise it is the average
// character width wanted.
struct DcLogFont {
  int32_t height;
  int32_t width;
  int32_t escapement;
  int32_t orientation;
  int32_t weight;  // 400 normal, 700 bold
  uint8_t italic;
  uint8_t underline;
  uint8_t strikeOut;
  uint8_t charSet;  // DcCharset
  uint8_t outPrecision;
  uint8_t clipPrecision;
  uint8_t quality;
  uint8_t pitchAndFamily;  // pitch in bits 0-1, DcFontFamily in bits 4-7
  char faceName[kDcFaceNameBytes];  // UTF-8; empty: any face of the family
};

struct DcTextMetrics {
  int32_t height;  // ascent + descent
  int32_t ascent;
  int32_t descent;
  int32_t internalLeading;  // height minus the character height
  int32_t externalLeading;
  int32_t aveCharWidth;
  int32_t maxCharWidth;
  int32_t weight;
  int32_t overhang;
  uint8_t italic;
  uint8_t underlined;
  uint8_t charSet;
  uint8_t pitchAndFamily;
};

struct DcLogPen {
  int32_t style;  // DcPenStyle
  int32_t width;
  DcColor color;
};

struct DcLogBrush {
  int32_t style;  // DcBrushStyle
  DcColor color;
  int32_t hatch;  // DcHatchStyle of a hatched brush
};

// Window and viewport of a context's mapping.
struct DcMapping {
  int32_t mode;  // DcMapMode
  DcPoint windowOrigin;
  DcSize windowExtent;
  DcPoint viewportOrigin;
  DcSize viewportExtent;
};

// Rows of 32-bit pixels, top row first, each 0x00RRGGBB (the top byte is
// ignored on reading and 0xFF on writing). stride is in pixels.
struct DcPixels {
  uint32_t* bits;
  int32_t width;
  int32_t height;
  int32_t stride;
};

struct DcConstPixels {
  const uint32_t* bits;
  int32_t width;
  int32_t height;
  int32_t stride;
};

// --- The context -------------------------------------------------------------

struct DeviceContext {
  virtual ~DeviceContext() = default;

  // Drawing objects (process-wide; see the header comment).
  virtual DcObject CreatePen(int32_t style, int32_t width, DcColor color) = 0;
  virtual DcObject CreateSolidBrush(DcColor color) = 0;
  virtual DcObject CreateHatchBrush(int32_t hatch, DcColor color) = 0;
  /* An 8 x 8 pattern brush: row r is rows[r], bit 7 the leftmost pixel. */
  virtual DcObject CreatePatternBrush(const uint8_t rows[8]) = 0;
  virtual DcObject CreateFontIndirect(const DcLogFont& font) = 0;
  /* A bitmap of the context's pixel format, or 0 when it cannot be made. */
  virtual DcObject CreateCompatibleBitmap(int32_t width, int32_t height) = 0;
  virtual DcObject GetStockObject(int32_t which) = 0;
  /* False for a stale handle or a bitmap still selected; stock objects stay. */
  virtual bool DeleteObject(DcObject object) = 0;
  virtual int32_t GetObjectType(DcObject object) = 0;
  /* Copy the description of a pen, brush or font; false for a handle of another kind. */
  virtual bool GetLogPen(DcObject pen, DcLogPen* out) = 0;
  virtual bool GetLogBrush(DcObject brush, DcLogBrush* out) = 0;
  virtual bool GetLogFont(DcObject font, DcLogFont* out) = 0;

  /*
  ** Selects a pen, brush, font or (into a memory context) bitmap and returns
  ** the one it replaces; 0 when the object cannot be selected.
  */
  virtual DcObject SelectObject(DcObject object) = 0;
  virtual DcObject GetCurrentObject(int32_t type) = 0;

  /* A memory context like this one, holding a 1 x 1 bitmap; null on failure. */
  virtual std::unique_ptr<DeviceContext> CreateCompatibleDc() = 0;

  // State and its stack.
  /* Pushes the whole state; returns the new depth, 0 on failure. */
  virtual int32_t SaveDc() = 0;
  /* Pops to a depth (1 is the first save) or, when negative, by that many. */
  virtual bool RestoreDc(int32_t level) = 0;

  virtual DcColor SetTextColor(DcColor color) = 0;
  virtual DcColor GetTextColor() = 0;
  virtual DcColor SetBkColor(DcColor color) = 0;
  virtual DcColor GetBkColor() = 0;
  virtual int32_t SetBkMode(int32_t mode) = 0;
  virtual int32_t GetBkMode() = 0;
  virtual int32_t SetRop2(int32_t rop2) = 0;
  virtual int32_t GetRop2() = 0;
  virtual int32_t SetPolyFillMode(int32_t mode) = 0;
  virtual int32_t GetPolyFillMode() = 0;
  virtual int32_t SetStretchBltMode(int32_t mode) = 0;
  virtual int32_t GetStretchBltMode() = 0;
  /* The brush origin is in device pixels; returns the previous one. */
  virtual DcPoint SetBrushOrg(int32_t x, int32_t y) = 0;
  virtual DcPoint GetBrushOrg() = 0;
  virtual uint32_t SetTextAlign(uint32_t align) = 0;
  virtual uint32_t GetTextAlign() = 0;

  // Mapping.
  virtual int32_t SetMapMode(int32_t mode) = 0;
  virtual DcMapping GetMapping() = 0;
  /* Sets mode, extents and (with withOrigins) origins at once. */
  virtual void SetMapping(const DcMapping& mapping, bool withOrigins) = 0;
  virtual DcPoint SetWindowOrg(int32_t x, int32_t y) = 0;
  virtual DcSize SetWindowExt(int32_t cx, int32_t cy) = 0;
  virtual DcPoint SetViewportOrg(int32_t x, int32_t y) = 0;
  virtual DcSize SetViewportExt(int32_t cx, int32_t cy) = 0;
  virtual void LogicalToDevice(std::span<DcPoint> points) = 0;
  virtual void DeviceToLogical(std::span<DcPoint> points) = 0;

  // Clipping (a rectangle; logical units in, kept in device pixels).
  virtual int32_t IntersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  /* Removes the clip rectangle: the whole surface is drawable again. */
  virtual int32_t ResetClip() = 0;
  /* The clip box in logical units. */
  virtual int32_t GetClipBox(DcRect* box) = 0;

  // Lines and shapes (logical units).
  virtual DcPoint MoveTo(int32_t x, int32_t y) = 0;
  virtual DcPoint GetCurrentPosition() = 0;
  virtual bool LineTo(int32_t x, int32_t y) = 0;
  virtual bool Polyline(std::span<const DcPoint> points) = 0;
  virtual bool Polygon(std::span<const DcPoint> points) = 0;
  virtual bool Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  virtual bool Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  virtual bool Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xStart,
                   int32_t yStart, int32_t xEnd, int32_t yEnd) = 0;
  virtual bool Pie(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xStart,
                   int32_t yStart, int32_t xEnd, int32_t yEnd) = 0;
  virtual bool Chord(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xStart,
                     int32_t yStart, int32_t xEnd, int32_t yEnd) = 0;
  /*
  ** An ellipse in copy mode with a pen of the style, width and colour (the
  ** stock null pen for kPenNull) and a solid brush of the fill colour, the
  ** state left as it was: the figure of a point. This way makes the pen and
  ** the brush, selects them between a save and a restore and deletes them,
  ** drawing nothing (false) when one of them cannot be made; a back end
  ** may draw the same pixels without making them.
  */
  virtual bool SolidEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, const DcLogPen& pen,
                            DcColor fill) {
    const bool ownPen = pen.style != kPenNull;
    DcObject madePen = ownPen ? CreatePen(pen.style, pen.width, pen.color) : GetStockObject(kStockNullPen);
    DcObject brush = CreateSolidBrush(fill);
    if (!madePen || !brush) {
      if (madePen && ownPen) DeleteObject(madePen);
      if (brush) DeleteObject(brush);
      return false;
    }
    SaveDc();
    SetRop2(kRop2CopyPen);
    SelectObject(madePen);
    SelectObject(brush);
    Ellipse(left, top, right, bottom);
    RestoreDc(-1);
    if (ownPen) DeleteObject(madePen);
    DeleteObject(brush);
    return true;
  }
  /*
  ** An ellipse's outline with a pen of the style, width and colour and the
  ** stock null brush, the state left as it was: the figure of a circle.
  ** This way makes the pen, selects it and the null brush between a save
  ** and a restore and deletes it, drawing nothing (false) when the pen
  ** cannot be made; a back end may draw the same pixels without making it.
  */
  virtual bool OutlineEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, const DcLogPen& pen) {
    DcObject madePen = CreatePen(pen.style, pen.width, pen.color);
    if (!madePen) return false;
    SaveDc();
    SelectObject(madePen);
    SelectObject(GetStockObject(kStockNullBrush));
    Ellipse(left, top, right, bottom);
    RestoreDc(-1);
    DeleteObject(madePen);
    return true;
  }
  /*
  ** A polyline with a pen of the style, width and colour, the state left as
  ** it was: the figure of a segment. This way makes the pen, selects it
  ** between a save and a restore and deletes it, drawing nothing (false)
  ** when the pen cannot be made; no points (a segment clipped away) make,
  ** select and delete the pen all the same and draw no line. A back end
  ** may draw the same pixels without making it.
  */
  virtual bool PolylineWithPen(std::span<const DcPoint> points, const DcLogPen& pen) {
    DcObject madePen = CreatePen(pen.style, pen.width, pen.color);
    if (!madePen) return false;
    SaveDc();
    SelectObject(madePen);
    if (!points.empty()) Polyline(points);
    RestoreDc(-1);
    DeleteObject(madePen);
    return true;
  }
  /* Fills the box with a brush (not the selected one), ignoring the raster mode. */
  virtual bool FillRect(const DcRect& rect, DcObject brush) = 0;
  /* Inverts every pixel of the box. */
  virtual bool InvertRect(const DcRect& rect) = 0;
  virtual DcColor SetPixel(int32_t x, int32_t y, DcColor color) = 0;
  /* kDcInvalidColor outside the surface or clip, or on a context without pixels. */
  virtual DcColor GetPixel(int32_t x, int32_t y) = 0;

  // Blits (logical units on both sides).
  /* The selected brush over the box with a raster operation of pattern and destination. */
  virtual bool PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop3) = 0;
  virtual bool BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, DeviceContext* source,
                      int32_t xSource, int32_t ySource, uint32_t rop3) = 0;
  virtual bool StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height,
                          DeviceContext* source, int32_t xSource, int32_t ySource,
                          int32_t widthSource, int32_t heightSource, uint32_t rop3) = 0;
  /* Stretches a part of a pixel block onto the box. */
  virtual bool StretchPixels(int32_t x, int32_t y, int32_t width, int32_t height,
                             const DcConstPixels& pixels, int32_t xSource, int32_t ySource,
                             int32_t widthSource, int32_t heightSource, uint32_t rop3) = 0;

  // Text: UTF-8 in every font but a symbol-charset one, whose bytes are codes.
  virtual bool TextOut(int32_t x, int32_t y, std::string_view text) = 0;
  /*
  ** Draws (or, with kDtCalcRect, only measures into *rect) a line of text in
  ** the rectangle. Returns the text's height, 0 on failure.
  */
  virtual int32_t DrawText(std::string_view text, DcRect* rect, uint32_t format) = 0;
  virtual bool GetTextExtentPoint(std::string_view text, DcSize* size) = 0;
  /*
  ** Measures the text; *fit gets how many bytes of whole characters fit in
  ** maxExtent (when fit is not null). extents, when not empty, gets per byte
  ** the width of the text up to the end of the character that byte belongs
  ** to; it must hold text.size() entries.
  */
  virtual bool GetTextExtentExPoint(std::string_view text, int32_t maxExtent, int32_t* fit,
                                    std::span<int32_t> extents, DcSize* size) = 0;
  virtual bool GetTextMetrics(DcTextMetrics* metrics) = 0;

  virtual int32_t GetDeviceCaps(int32_t index) = 0;

  /*
  ** Writes a comment record into a picture being recorded (group markers
  ** around objects); other contexts ignore it and answer true.
  */
  virtual bool GdiComment(std::span<const uint8_t> data) = 0;

  /* The pixels of a memory or window context for direct access; bits is null otherwise. */
  virtual DcPixels LockPixels() = 0;
  /* Reports that pixels written through LockPixels changed inside the device box. */
  virtual void PixelsChanged(const DcRect& deviceBox) = 0;
};
