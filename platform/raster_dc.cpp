// The raster back end of DeviceContext: draws into a QImage of 32-bit pixels
// with our own rasteriser (platform/raster_spans.h), so every pixel rule and
// raster operation is exact. Text goes through QPainter.
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/dc_objects.h"
#include "platform/raster_dc.h"
#include "platform/raster_dc_qt.h"
#include "platform/raster_arcs.h"
#include "platform/raster_spans.h"
#include "platform/symbol_encoding.h"

namespace {

int32_t g_screenDpi = 96;

// --- Colours and raster operations ------------------------------------------

uint32_t ToPixel(DcColor c) {
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

DcColor FromPixel(uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }

/* The result of a pen raster operation on 24-bit values. */
uint32_t ApplyRop2(int32_t rop2, uint32_t p, uint32_t d) {
  uint32_t t = static_cast<uint32_t>(rop2 - 1) & 15;
  uint32_t r = 0;
  if (t & 8) r |= p & d;
  if (t & 4) r |= p & ~d;
  if (t & 2) r |= ~p & d;
  if (t & 1) r |= ~p & ~d;
  return 0xFF000000u | (r & 0xFFFFFF);
}

/*
** ApplyRop2(rop2, p, d) for one pen colour p as ((d & *keep) ^ *flip) |
** 0xFF000000: the operation's terms with d set give d's bits where they
** hold, those with d clear give the rest.
*/
void SolidRop2(int32_t rop2, uint32_t p, uint32_t* keep, uint32_t* flip) {
  uint32_t t = static_cast<uint32_t>(rop2 - 1) & 15;
  uint32_t whereSet = ((t & 8) ? p : 0) | ((t & 2) ? ~p : 0);    // the result where d's bit is 1
  uint32_t whereClear = ((t & 4) ? p : 0) | ((t & 1) ? ~p : 0);  // and where it is 0
  *keep = (whereSet ^ whereClear) & 0xFFFFFF;
  *flip = whereClear & 0xFFFFFF;
}

/* The result of a blit raster operation (truth table in bits 16-23). */
uint32_t ApplyRop3(uint32_t rop3, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t table = (rop3 >> 16) & 0xFF;
  uint32_t r = 0;
  for (uint32_t i = 0; i < 8; ++i) {
    if (!(table & (1u << i))) continue;
    uint32_t term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    r |= term;
  }
  return 0xFF000000u | (r & 0xFFFFFF);
}

bool RopUsesSource(uint32_t rop3) { return (((rop3 >> 2) ^ rop3) & 0x330000) != 0; }
bool RopUsesPattern(uint32_t rop3) { return (((rop3 >> 4) ^ rop3) & 0x0F0000) != 0; }

constexpr uint8_t kHatchRows[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF},  // horizontal
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xFF},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// On and off runs of the cosmetic pen styles, in pixels.
struct DashPattern {
  int count;
  int runs[6];
};
constexpr DashPattern kDashPatterns[] = {
    {2, {18, 6}},                // dash
    {2, {3, 3}},                 // dot
    {4, {9, 6, 3, 6}},           // dash dot
    {6, {9, 3, 3, 3, 3, 3}},     // dash dot dot
};

// --- Source colours of painted pixels -------------------------------------

// Where painted pixels take their colour from: one colour, or a pattern of
// 8 x 8 bits aligned to the brush origin (1 bits fg, 0 bits bg or nothing).
struct Fill {
  enum Kind { kNothing, kSolid, kPattern } kind = kNothing;
  uint32_t fg = 0;
  uint32_t bg = 0;
  bool drawBg = false;
  uint8_t rows[8] = {};
  int32_t ox = 0;
  int32_t oy = 0;

  /* The pattern colour of a pixel; false when the pixel is left alone. */
  bool At(int32_t x, int32_t y, uint32_t* colour) const {
    if (kind == kSolid) {
      *colour = fg;
      return true;
    }
    uint8_t row = rows[(y - oy) & 7];
    if ((row >> (7 - ((x - ox) & 7))) & 1) {
      *colour = fg;
      return true;
    }
    if (!drawBg) return false;
    *colour = bg;
    return true;
  }
};

// --- State -------------------------------------------------------------------

struct DcState {
  DcObject pen = 0;
  DcObject brush = 0;
  DcObject font = 0;
  PenInfo penInfo{kPenSolid, 0, 0};
  BrushInfo brushInfo{kBrushSolid, DcRgb(255, 255, 255), 0, {}};
  std::shared_ptr<const FontData> fontData;
  DcColor textColor = 0;
  DcColor bkColor = DcRgb(255, 255, 255);
  int32_t bkMode = kBkOpaque;
  int32_t rop2 = kRop2CopyPen;
  int32_t fillMode = kFillAlternate;
  int32_t stretchMode = kStretchBlackOnWhite;
  DcPoint brushOrg{0, 0};
  uint32_t textAlign = 0;
  DcMapping mapping{kMapText, {0, 0}, {1, 1}, {0, 0}, {1, 1}};
  bool hasClip = false;
  DcRect clip{0, 0, 0, 0};  // device pixels
  DcPoint position{0, 0};
};

DcRect Normalized(DcRect r) {
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  return r;
}

DcRect Intersect(const DcRect& a, const DcRect& b) {
  DcRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

bool IsEmpty(const DcRect& r) { return r.left >= r.right || r.top >= r.bottom; }

int32_t ClampCoord(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, -(1 << 27), 1 << 27));
}

// Decodes one UTF-8 character starting at text[i]; returns its length in bytes
// (1 for a byte that starts no valid character).
size_t Utf8Length(std::string_view text, size_t i) {
  auto b = static_cast<unsigned char>(text[i]);
  size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  if (i + n > text.size()) return 1;
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

// --- The context ---------------------------------------------------------------

/*
** The stamp of a small figure's shape: its semi-axes and the fractions of
** its centre (0 or one half), with the runs of its outline and of the
** fill inside it and their boxes, from the centre's whole pixel (the
** floor of each coordinate). Made from a table without a row of
** EllipseRow (see EllipseRows::Rooted), so that the same shape anywhere
** inside the walk's reach has these runs moved by whole pixels; a shape
** whose table had one is marked, and drawn from its table each time.
*/
struct StampRun {
  int32_t dy, x0, x1;
};
struct StampSpan {
  ptrdiff_t start;  // the first pixel's offset from the centre's whole pixel
  int32_t length;
};
struct OutlineStamp {
  double a = -1, b = -1, fx = 0, fy = 0;
  int32_t first = 0, last = -1;  // the rows, from the centre's row
  bool rooted = false;
  std::vector<StampRun> outline, fill;
  DcRect pen{0, 0, 0, 0}, brush{0, 0, 0, 0};  // empty (left >= right) when none
  // The runs as painted into an image of rows stride pixels apart: the
  // outline's pixels one by one (its runs are one or two pixels long) and
  // the fill's runs, by offsets from the centre's whole pixel; made again
  // for an image of another stride.
  size_t stride = 0;
  std::vector<ptrdiff_t> pixels;
  std::vector<StampSpan> spans;
};
constexpr int32_t kStampRows = 64;                   // figures of fewer rows have stamps
constexpr double kStampReach = 1 << 20;              // and centres inside this
constexpr size_t kStampSlots = 256;                  // slots, by a hash of the shape
thread_local OutlineStamp t_stamps[kStampSlots];
// The one-pixel outline painter's mirror row (twice the centre's y), for
// centres on whole or half rows inside the reach; kNoMirror otherwise.
constexpr int32_t kNoMirror = INT32_MIN;
constexpr double kMirrorReach = 1 << 30;

class RasterDc : public DeviceContext, public KeptPainter {
 public:
  explicit RasterDc(int32_t dpi) : dpi_(dpi > 0 ? dpi : g_screenDpi) {
    state_.pen = dc_objects::Stock(kStockBlackPen);
    state_.penInfo = *dc_objects::Pen(state_.pen);
    state_.brush = dc_objects::Stock(kStockWhiteBrush);
    state_.brushInfo = *dc_objects::Brush(state_.brush);
    state_.font = dc_objects::Stock(kStockSystemFont);
    state_.fontData = dc_objects::Font(state_.font);
  }

  // Objects.
  DcObject CreatePen(int32_t style, int32_t width, DcColor color) override {
    return dc_objects::NewPen({style, width, color & 0xFFFFFF});
  }
  DcObject CreateSolidBrush(DcColor color) override {
    return dc_objects::NewBrush({kBrushSolid, color & 0xFFFFFF, 0, {}});
  }
  DcObject CreateHatchBrush(int32_t hatch, DcColor color) override {
    if (hatch < kHatchHorizontal || hatch > kHatchDiagonalCross) hatch = kHatchDiagonalCross;
    return dc_objects::NewBrush({kBrushHatched, color & 0xFFFFFF, hatch, {}});
  }
  DcObject CreatePatternBrush(const uint8_t rows[8]) override {
    BrushInfo info{kBrushPattern, 0, 0, {}};
    std::memcpy(info.pattern, rows, 8);
    return dc_objects::NewBrush(info);
  }
  DcObject CreateFontIndirect(const DcLogFont& font) override { return dc_objects::NewFont(font); }
  DcObject CreateCompatibleBitmap(int32_t width, int32_t height) override {
    return dc_objects::NewBitmap(width, height);
  }
  DcObject GetStockObject(int32_t which) override { return dc_objects::Stock(which); }
  bool DeleteObject(DcObject object) override { return dc_objects::Delete(object); }
  int32_t GetObjectType(DcObject object) override { return dc_objects::Type(object); }
  bool GetLogPen(DcObject pen, DcLogPen* out) override {
    const PenInfo* p = dc_objects::Pen(pen);
    if (!p) return false;
    *out = {p->style, p->width, p->color};
    return true;
  }
  bool GetLogBrush(DcObject brush, DcLogBrush* out) override {
    const BrushInfo* b = dc_objects::Brush(brush);
    if (!b) return false;
    *out = {b->style, b->color, b->hatch};
    return true;
  }
  bool GetLogFont(DcObject font, DcLogFont* out) override {
    auto data = dc_objects::Font(font);
    if (!data) return false;
    *out = data->logFont;
    return true;
  }

  DcObject SelectObject(DcObject object) override {
    // Pens and brushes, selected for every primitive, take one lookup.
    const PenInfo* pen = nullptr;
    const BrushInfo* brush = nullptr;
    const int32_t type = dc_objects::PenOrBrush(object, &pen, &brush);
    if (pen) {
      DcObject old = state_.pen;
      state_.pen = object;
      state_.penInfo = *pen;
      return old ? old : dc_objects::Stock(kStockBlackPen);
    }
    if (brush) {
      DcObject old = state_.brush;
      state_.brush = object;
      state_.brushInfo = *brush;
      return old ? old : dc_objects::Stock(kStockWhiteBrush);
    }
    switch (type) {
      case kDcObjectFont: {
        DcObject old = state_.font;
        state_.font = object;
        state_.fontData = dc_objects::Font(object);
        DropKeptFonts();
        return old ? old : dc_objects::Stock(kStockSystemFont);
      }
      case kDcObjectBitmap:
        return SelectBitmap(object);
      default:
        return 0;
    }
  }

  DcObject GetCurrentObject(int32_t type) override {
    switch (type) {
      case kDcObjectPen:
        return state_.pen;
      case kDcObjectBrush:
        return state_.brush;
      case kDcObjectFont:
        return state_.font;
      case kDcObjectBitmap:
        return CurrentBitmap();
      default:
        return 0;
    }
  }

  std::unique_ptr<DeviceContext> CreateCompatibleDc() override;

  // State.
  /*
  ** The saved states are a stack of depth savedDepth_ over entries kept
  ** past it, so that saving and restoring around each primitive copy the
  ** state into storage that exists already. A kept entry may still hold a
  ** font only while it is the current one: copying a shared pointer over
  ** one to the same font leaves its count alone, and the common save and
  ** restore, across which the font did not change, touches no count.
  */
  int32_t SaveDc() override {
    if (savedDepth_ == saved_.size()) {
      saved_.push_back(state_);
    } else {
      saved_[savedDepth_] = state_;
    }
    return static_cast<int32_t>(++savedDepth_);
  }
  bool RestoreDc(int32_t level) override {
    int32_t depth = static_cast<int32_t>(savedDepth_);
    int32_t target = level < 0 ? depth + 1 + level : level;
    if (target < 1 || target > depth) return false;
    state_ = saved_[target - 1];
    savedDepth_ = static_cast<size_t>(target - 1);
    DropKeptFonts();
    return true;
  }
  /* Empties the kept entries' fonts that are not the current one, so that a deleted font's data goes as before. */
  void DropKeptFonts() {
    for (size_t i = savedDepth_; i < saved_.size(); ++i) {
      if (saved_[i].fontData != state_.fontData) saved_[i].fontData.reset();
    }
  }

  DcColor SetTextColor(DcColor c) override { return std::exchange(state_.textColor, c & 0xFFFFFF); }
  DcColor GetTextColor() override { return state_.textColor; }
  DcColor SetBkColor(DcColor c) override { return std::exchange(state_.bkColor, c & 0xFFFFFF); }
  DcColor GetBkColor() override { return state_.bkColor; }
  int32_t SetBkMode(int32_t mode) override {
    if (mode != kBkOpaque && mode != kBkTransparent) return 0;
    return std::exchange(state_.bkMode, mode);
  }
  int32_t GetBkMode() override { return state_.bkMode; }
  int32_t SetRop2(int32_t rop2) override {
    if (rop2 < kRop2Black || rop2 > kRop2White) return 0;
    return std::exchange(state_.rop2, rop2);
  }
  int32_t GetRop2() override { return state_.rop2; }
  int32_t SetPolyFillMode(int32_t mode) override {
    if (mode != kFillAlternate && mode != kFillWinding) return 0;
    return std::exchange(state_.fillMode, mode);
  }
  int32_t GetPolyFillMode() override { return state_.fillMode; }
  int32_t SetStretchBltMode(int32_t mode) override {
    if (mode < kStretchBlackOnWhite || mode > kStretchHalftone) return 0;
    return std::exchange(state_.stretchMode, mode);
  }
  int32_t GetStretchBltMode() override { return state_.stretchMode; }
  DcPoint SetBrushOrg(int32_t x, int32_t y) override { return std::exchange(state_.brushOrg, DcPoint{x, y}); }
  DcPoint GetBrushOrg() override { return state_.brushOrg; }
  uint32_t SetTextAlign(uint32_t align) override { return std::exchange(state_.textAlign, align); }
  uint32_t GetTextAlign() override { return state_.textAlign; }

  // Mapping.
  int32_t SetMapMode(int32_t mode) override {
    if (mode != kMapText && mode != kMapIsotropic && mode != kMapAnisotropic) return 0;
    return std::exchange(state_.mapping.mode, mode);
  }
  DcMapping GetMapping() override { return state_.mapping; }
  void SetMapping(const DcMapping& m, bool withOrigins) override {
    state_.mapping.mode = m.mode;
    if (m.windowExtent.cx != 0 && m.windowExtent.cy != 0) state_.mapping.windowExtent = m.windowExtent;
    if (m.viewportExtent.cx != 0 && m.viewportExtent.cy != 0) state_.mapping.viewportExtent = m.viewportExtent;
    if (withOrigins) {
      state_.mapping.windowOrigin = m.windowOrigin;
      state_.mapping.viewportOrigin = m.viewportOrigin;
    }
  }
  DcPoint SetWindowOrg(int32_t x, int32_t y) override {
    return std::exchange(state_.mapping.windowOrigin, DcPoint{x, y});
  }
  DcSize SetWindowExt(int32_t cx, int32_t cy) override {
    DcSize old = state_.mapping.windowExtent;
    if (state_.mapping.mode != kMapText && cx != 0 && cy != 0) state_.mapping.windowExtent = {cx, cy};
    return old;
  }
  DcPoint SetViewportOrg(int32_t x, int32_t y) override {
    return std::exchange(state_.mapping.viewportOrigin, DcPoint{x, y});
  }
  DcSize SetViewportExt(int32_t cx, int32_t cy) override {
    DcSize old = state_.mapping.viewportExtent;
    if (state_.mapping.mode != kMapText && cx != 0 && cy != 0) state_.mapping.viewportExtent = {cx, cy};
    return old;
  }
  void LogicalToDevice(std::span<DcPoint> points) override {
    for (DcPoint& p : points) p = ToDevice(p.x, p.y);
  }
  void DeviceToLogical(std::span<DcPoint> points) override {
    const DcMapping& m = state_.mapping;
    for (DcPoint& p : points) {
      if (m.mode == kMapText) {
        p = {p.x - m.viewportOrigin.x + m.windowOrigin.x, p.y - m.viewportOrigin.y + m.windowOrigin.y};
      } else {
        p = {ClampCoord(std::llround(static_cast<double>(p.x - m.viewportOrigin.x) * m.windowExtent.cx /
                                     m.viewportExtent.cx)) + m.windowOrigin.x,
             ClampCoord(std::llround(static_cast<double>(p.y - m.viewportOrigin.y) * m.windowExtent.cy /
                                     m.viewportExtent.cy)) + m.windowOrigin.y};
      }
    }
  }

  // Clipping.
  int32_t IntersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    DcRect r = DeviceBox(left, top, right, bottom);
    state_.clip = state_.hasClip ? Intersect(state_.clip, r) : r;
    state_.hasClip = true;
    return IsEmpty(state_.clip) ? kRegionNull : kRegionSimple;
  }
  int32_t ResetClip() override {
    state_.hasClip = false;
    return kRegionSimple;
  }
  int32_t GetClipBox(DcRect* box) override {
    DcRect d = DrawableBox();
    DcPoint corners[2] = {{d.left, d.top}, {d.right, d.bottom}};
    DeviceToLogical(corners);
    *box = Normalized({corners[0].x, corners[0].y, corners[1].x, corners[1].y});
    return IsEmpty(d) ? kRegionNull : kRegionSimple;
  }

  // Lines and shapes.
  DcPoint MoveTo(int32_t x, int32_t y) override {
    stylePos_ = 0;
    return std::exchange(state_.position, DcPoint{x, y});
  }
  DcPoint GetCurrentPosition() override { return state_.position; }
  bool LineTo(int32_t x, int32_t y) override {
    DcPoint pts[2] = {state_.position, {x, y}};
    state_.position = {x, y};
    return StrokePolyline(pts, false, stylePos_);
  }
  bool Polyline(std::span<const DcPoint> points) override {
    if (points.size() < 2) return points.size() == 1 ? true : false;
    return StrokePolyline(points, false, 0);
  }
  bool Polygon(std::span<const DcPoint> points) override {
    if (points.size() < 2) return false;
    std::vector<RasterPointD>& dev = polygonPoints_;
    dev.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      DcPoint d = ToDevice(points[i].x, points[i].y);
      dev[i] = {static_cast<double>(d.x), static_cast<double>(d.y)};
    }
    SpanSet fill;
    PolygonRegion(dev, state_.fillMode == kFillWinding, &fill);
    PaintBrush(&fill);
    return StrokePolyline(points, true, 0);
  }

  bool Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    DcRect b = DeviceBox(left, top, right, bottom);
    if (IsEmpty(b)) return true;
    const PenInfo& pen = state_.penInfo;
    int32_t w = DeviceWidth(pen);
    SpanSet fill;
    if (pen.style == kPenNull) {
      AddBox(&fill, b.left, b.top, b.right - 1, b.bottom - 1);
      PaintBrush(&fill);
      return true;
    }
    if (w <= 1) {
      AddBox(&fill, b.left + 1, b.top + 1, b.right - 1, b.bottom - 1);
      PaintBrush(&fill);
      DcPoint corners[5] = {{b.left, b.top}, {b.right - 1, b.top}, {b.right - 1, b.bottom - 1},
                            {b.left, b.bottom - 1}, {b.left, b.top}};
      StrokeDevice(corners, 0);
      return true;
    }
    DcRect outer, inner;
    if (pen.style == kPenInsideFrame) {
      outer = b;
      inner = {b.left + w, b.top + w, b.right - w, b.bottom - w};
    } else {
      double h = w / 2.0;
      auto lo = [h](int32_t v) { return static_cast<int32_t>(std::ceil(v - h)); };
      auto hi = [h](int32_t v) { return static_cast<int32_t>(std::ceil(v + h)); };
      outer = {lo(b.left), lo(b.top), hi(b.right - 1), hi(b.bottom - 1)};
      inner = {hi(b.left), hi(b.top), lo(b.right - 1), lo(b.bottom - 1)};
    }
    AddBox(&fill, inner.left, inner.top, inner.right, inner.bottom);
    PaintBrush(&fill);
    SpanSet ring, hole;
    AddBox(&ring, outer.left, outer.top, outer.right, outer.bottom);
    AddBox(&hole, inner.left, inner.top, inner.right, inner.bottom);
    ring.Normalize();
    hole.Normalize();
    ring.Subtract(hole);
    PaintPen(&ring);
    return true;
  }

  bool Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    DcRect b = DeviceBox(left, top, right, bottom);
    if (IsEmpty(b)) return true;
    EllipseBox box = MakeEllipseBox(b.left, b.top, b.right, b.bottom);
    return DrawEllipticFigure(box, kFigureEllipse, AngleRange{0, 0, true}, {}, {});
  }
  /*
  ** The general way's pixels and state without its objects: the pen, the
  ** brush and the raster mode it would select are set for the ellipse and
  ** put back after it (nothing else of the state is changed by the save,
  ** selections and restore around it), and the two creations are counted
  ** against the fault plan as making them would be.
  */
  bool SolidEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, const DcLogPen& pen,
                    DcColor fill) override {
    const bool penMade = pen.style == kPenNull || dc_objects::AllowObject();
    const bool brushMade = dc_objects::AllowObject();
    if (!penMade || !brushMade) return false;
    if (StampedSolidEllipse(left, top, right, bottom, pen, fill)) return true;
    const PenInfo keptPen = state_.penInfo;
    const BrushInfo keptBrush = state_.brushInfo;
    const int32_t keptRop2 = state_.rop2;
    state_.penInfo = pen.style == kPenNull ? *dc_objects::Pen(dc_objects::Stock(kStockNullPen)) : MadePenInfo(pen);
    state_.brushInfo = {kBrushSolid, fill & 0xFFFFFF, 0, {}};
    state_.rop2 = kRop2CopyPen;
    Ellipse(left, top, right, bottom);
    state_.penInfo = keptPen;
    state_.brushInfo = keptBrush;
    state_.rop2 = keptRop2;
    return true;
  }
  /*
  ** SolidEllipse's common figure, a point: a solid pen of at most one
  ** pixel, the figure inside the clip and small enough for a stamp, whose
  ** shape has one. It is painted from the stamp with the pen's and the
  ** fill's colours as given, without setting them in the state and going
  ** through Ellipse and DrawEllipticFigure's tests: the pixels and damage
  ** of that way, which takes the same stamp. A figure with such a pen that
  ** reaches no pixel of the clip is left there too, as that way leaves it
  ** (nothing painted, nothing damaged). False for any other figure, with
  ** nothing painted.
  */
  bool StampedSolidEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, const DcLogPen& pen,
                           DcColor fill) {
    if (pen.style != kPenSolid || pen.width > 1 || !EllipseRowWalk()) return false;
    const DcRect d = DeviceBox(left, top, right, bottom);
    if (IsEmpty(d)) return true;
    const EllipseBox box = MakeEllipseBox(d.left, d.top, d.right, d.bottom);
    const DcRect clip = DrawableBox();
    // DrawEllipticFigure's reach of a one-pixel pen: a figure above or
    // below the clip is left before its rows are worked out.
    constexpr double kReach = 0.5 + 2;
    if (box.cy + box.b + kReach < clip.top || box.cy - box.b - kReach >= clip.bottom) return true;
    int32_t first, last;
    const bool rows = EllipseOutlineRows(box, clip.top, clip.bottom, &first, &last);
    const bool within = rows && first >= clip.top && last < clip.bottom && box.cx - box.a - 1 >= clip.left &&
                        box.cx + box.a + 1 < clip.right;
    if (within) {
      if (last - first >= kStampRows || std::fabs(box.cx) >= kStampReach || std::fabs(box.cy) >= kStampReach) {
        return false;
      }
      QImage* img = Target();
      const size_t stride = static_cast<size_t>(img->bytesPerLine()) / 4;
      const OutlineStamp* stamp = Stamp(box, first, last, stride);
      if (stamp == nullptr) return false;
      PaintStamp(*stamp, box, reinterpret_cast<uint32_t*>(img->bits()), stride, ToPixel(pen.color), true,
                 ToPixel(fill));
      return true;
    }
    // Beside the clip, or in none of its rows.
    return IsEmpty(clip) || box.cx + box.a + kReach < clip.left || box.cx - box.a - kReach >= clip.right || !rows;
  }
  /* A pen's values as NewPen keeps them: a style outside the known ones solid, a negative width 0. */
  static PenInfo MadePenInfo(const DcLogPen& pen) {
    const int32_t style = pen.style < kPenSolid || pen.style > kPenInsideFrame ? kPenSolid : pen.style;
    return {style, std::max(pen.width, 0), pen.color & 0xFFFFFF};
  }
  /*
  ** The general ways' pixels and state without the pen: it and the null
  ** brush (the outline's) are set for the figure and put back after it,
  ** and the pen's creation is counted against the fault plan.
  */
  bool OutlineEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, const DcLogPen& pen) override {
    if (!dc_objects::AllowObject()) return false;
    const PenInfo keptPen = state_.penInfo;
    const BrushInfo keptBrush = state_.brushInfo;
    state_.penInfo = MadePenInfo(pen);
    state_.brushInfo = *dc_objects::Brush(dc_objects::Stock(kStockNullBrush));
    Ellipse(left, top, right, bottom);
    state_.penInfo = keptPen;
    state_.brushInfo = keptBrush;
    return true;
  }
  bool PolylineWithPen(std::span<const DcPoint> points, const DcLogPen& pen) override {
    if (!dc_objects::AllowObject()) return false;
    const PenInfo keptPen = state_.penInfo;
    state_.penInfo = MadePenInfo(pen);
    if (!points.empty()) Polyline(points);
    state_.penInfo = keptPen;
    return true;
  }
  bool Arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe,
           int32_t ye) override {
    return ArcFigure(kFigureArc, l, t, r, b, xs, ys, xe, ye);
  }
  bool Pie(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe,
           int32_t ye) override {
    return ArcFigure(kFigurePie, l, t, r, b, xs, ys, xe, ye);
  }
  bool Chord(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe,
             int32_t ye) override {
    return ArcFigure(kFigureChord, l, t, r, b, xs, ys, xe, ye);
  }

  bool FillRect(const DcRect& rect, DcObject brush) override {
    const BrushInfo* info = dc_objects::Brush(brush);
    if (!info) return false;
    DcRect b = DeviceBox(rect.left, rect.top, rect.right, rect.bottom);
    SpanSet s;
    AddBox(&s, b.left, b.top, b.right, b.bottom);
    Paint(&s, BrushFill(*info), kRop2CopyPen);
    return true;
  }
  bool InvertRect(const DcRect& rect) override {
    DcRect b = DeviceBox(rect.left, rect.top, rect.right, rect.bottom);
    SpanSet s;
    AddBox(&s, b.left, b.top, b.right, b.bottom);
    Fill f;
    f.kind = Fill::kSolid;
    Paint(&s, f, kRop2Not);
    return true;
  }
  DcColor SetPixel(int32_t x, int32_t y, DcColor color) override {
    DcPoint d = ToDevice(x, y);
    DcRect clip = DrawableBox();
    if (d.x < clip.left || d.x >= clip.right || d.y < clip.top || d.y >= clip.bottom) return kDcInvalidColor;
    QImage* img = Target();
    reinterpret_cast<uint32_t*>(img->scanLine(d.y))[d.x] = ToPixel(color);
    Damage({d.x, d.y, d.x + 1, d.y + 1});
    return color & 0xFFFFFF;
  }
  DcColor GetPixel(int32_t x, int32_t y) override {
    DcPoint d = ToDevice(x, y);
    DcRect clip = DrawableBox();
    if (d.x < clip.left || d.x >= clip.right || d.y < clip.top || d.y >= clip.bottom) return kDcInvalidColor;
    const QImage* img = Target();
    return FromPixel(reinterpret_cast<const uint32_t*>(img->constScanLine(d.y))[d.x]);
  }

  // Blits.
  bool PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop3) override {
    DcRect b = DeviceBox(x, y, x + width, y + height);
    return BlitBox(b, rop3);
  }
  bool BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, DeviceContext* source,
              int32_t xs, int32_t ys, uint32_t rop3) override {
    return StretchBlt(x, y, width, height, source, xs, ys, width, height, rop3);
  }
  bool StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, DeviceContext* source,
                  int32_t xs, int32_t ys, int32_t ws, int32_t hs, uint32_t rop3) override {
    DcRect dest = DeviceCorners(x, y, x + width, y + height);
    if (!RopUsesSource(rop3)) return BlitBox(Normalized(dest), rop3);
    if (!source) return false;
    DcPixels px = source->LockPixels();
    if (!px.bits) return false;
    DcPoint sc[2] = {{xs, ys}, {xs + ws, ys + hs}};
    source->LogicalToDevice(sc);
    // A copy when source and destination share pixels, so overlapping moves work.
    std::vector<uint32_t> copy;
    DcConstPixels src{px.bits, px.width, px.height, px.stride};
    QImage* img = Target();
    if (px.bits == reinterpret_cast<const uint32_t*>(img->constBits())) {
      copy.assign(px.bits, px.bits + static_cast<size_t>(px.stride) * px.height);
      src.bits = copy.data();
    }
    return StretchFrom(dest, src, {sc[0].x, sc[0].y, sc[1].x, sc[1].y}, rop3, true);
  }
  bool StretchPixels(int32_t x, int32_t y, int32_t width, int32_t height, const DcConstPixels& pixels,
                     int32_t xs, int32_t ys, int32_t ws, int32_t hs, uint32_t rop3) override {
    if (!pixels.bits) return false;
    DcRect dest = DeviceCorners(x, y, x + width, y + height);
    return StretchFrom(dest, pixels, {xs, ys, xs + ws, ys + hs}, rop3, false);
  }

  // Text.
  bool TextOut(int32_t x, int32_t y, std::string_view text) override;
  int32_t DrawText(std::string_view text, DcRect* rect, uint32_t format) override;
  bool GetTextExtentPoint(std::string_view text, DcSize* size) override {
    return GetTextExtentExPoint(text, 0, nullptr, {}, size);
  }
  bool GetTextExtentExPoint(std::string_view text, int32_t maxExtent, int32_t* fit,
                            std::span<int32_t> extents, DcSize* size) override;
  bool GetTextMetrics(DcTextMetrics* metrics) override {
    auto f = DeviceFont();
    *metrics = f->metrics;
    double sy = ScaleY();
    if (sy != 1.0) {
      auto scale = [sy](int32_t v) { return static_cast<int32_t>(std::lround(v / sy)); };
      metrics->height = scale(metrics->height);
      metrics->ascent = scale(metrics->ascent);
      metrics->descent = scale(metrics->descent);
      metrics->internalLeading = scale(metrics->internalLeading);
      metrics->externalLeading = scale(metrics->externalLeading);
      metrics->aveCharWidth = scale(metrics->aveCharWidth);
      metrics->maxCharWidth = scale(metrics->maxCharWidth);
    }
    return true;
  }

  int32_t GetDeviceCaps(int32_t index) override {
    QImage* img = Target();
    switch (index) {
      case kCapTechnology:
        return kTechRasterDisplay;
      case kCapHorzRes:
        return img ? img->width() : 0;
      case kCapVertRes:
        return img ? img->height() : 0;
      case kCapBitsPixel:
        return 32;
      case kCapPlanes:
        return 1;
      case kCapLineCaps:
        return 0xFE;
      case kCapRasterCaps:
        return kRasterCapStretchDib | 0x0001 | 0x0008 | 0x0800 | 0x2000;
      case kCapLogPixelsX:
      case kCapLogPixelsY:
        return dpi_;
      default:
        return 0;
    }
  }

  bool GdiComment(std::span<const uint8_t> /*data*/) override { return true; }

  DcPixels LockPixels() override {
    // Whoever locks the pixels may copy or paint them: no painter stays on.
    EndPainting();
    QImage* img = Target();
    if (!img || img->isNull()) return {};
    return {reinterpret_cast<uint32_t*>(img->bits()), img->width(), img->height(),
            static_cast<int32_t>(img->bytesPerLine() / 4)};
  }
  void PixelsChanged(const DcRect& box) override { Damage(box); }

  /* Ends the text painter kept open on the image, if any (KeptPainter). */
  void EndPainting() override {
    if (!painterImage_) return;
    painter_.end();
    painterImage_ = nullptr;
    PainterEnded();
  }

 protected:
  virtual QImage* Target() = 0;
  virtual void Damage(const DcRect& /*deviceBox*/) {}
  virtual DcObject SelectBitmap(DcObject /*bitmap*/) { return 0; }
  virtual DcObject CurrentBitmap() { return 0; }
  // The text painter's owner hooks: told before the painter begins on the
  // image (the owner ends any other painter on it and records this one) and
  // after it ended; the image the painter draws on (the target's own by
  // default).
  virtual void PainterOpening() {}
  virtual void PainterEnded() {}
  virtual QImage* PainterTarget() { return Target(); }

  int32_t dpi_;

 private:
  enum Figure { kFigureEllipse, kFigureArc, kFigurePie, kFigureChord };

  // --- Mapping helpers ---
  DcPoint ToDevice(int32_t x, int32_t y) const {
    const DcMapping& m = state_.mapping;
    if (m.mode == kMapText) {
      return {ClampCoord(static_cast<int64_t>(x) - m.windowOrigin.x + m.viewportOrigin.x),
              ClampCoord(static_cast<int64_t>(y) - m.windowOrigin.y + m.viewportOrigin.y)};
    }
    return {ClampCoord(std::llround(static_cast<double>(static_cast<int64_t>(x) - m.windowOrigin.x) *
                                    m.viewportExtent.cx / m.windowExtent.cx) + m.viewportOrigin.x),
            ClampCoord(std::llround(static_cast<double>(static_cast<int64_t>(y) - m.windowOrigin.y) *
                                    m.viewportExtent.cy / m.windowExtent.cy) + m.viewportOrigin.y)};
  }
  double ScaleX() const {
    const DcMapping& m = state_.mapping;
    return m.mode == kMapText ? 1.0 : std::fabs(static_cast<double>(m.viewportExtent.cx) / m.windowExtent.cx);
  }
  double ScaleY() const {
    const DcMapping& m = state_.mapping;
    return m.mode == kMapText ? 1.0 : std::fabs(static_cast<double>(m.viewportExtent.cy) / m.windowExtent.cy);
  }
  DcRect DeviceCorners(int32_t l, int32_t t, int32_t r, int32_t b) const {
    DcPoint a = ToDevice(l, t), c = ToDevice(r, b);
    return {a.x, a.y, c.x, c.y};
  }
  DcRect DeviceBox(int32_t l, int32_t t, int32_t r, int32_t b) const {
    return Normalized(DeviceCorners(l, t, r, b));
  }
  int32_t DeviceWidth(const PenInfo& pen) const {
    if (pen.width <= 1) return pen.width;
    return std::max(1, static_cast<int32_t>(std::lround(pen.width * ScaleX())));
  }
  DcRect DrawableBox() {
    QImage* img = Target();
    DcRect all{0, 0, img ? img->width() : 0, img ? img->height() : 0};
    return state_.hasClip ? Intersect(all, state_.clip) : all;
  }

  static void AddBox(SpanSet* s, int32_t l, int32_t t, int32_t r, int32_t b) {
    for (int32_t y = t; y < b; ++y) s->Add(y, l, r);
  }

  // --- Fills ---
  Fill PenFill() const {
    Fill f;
    if (state_.penInfo.style == kPenNull) return f;
    f.kind = Fill::kSolid;
    f.fg = ToPixel(state_.penInfo.color);
    return f;
  }
  Fill BrushFill(const BrushInfo& info) const {
    Fill f;
    f.ox = state_.brushOrg.x;
    f.oy = state_.brushOrg.y;
    switch (info.style) {
      case kBrushSolid:
        f.kind = Fill::kSolid;
        f.fg = ToPixel(info.color);
        break;
      case kBrushHatched:
        f.kind = Fill::kPattern;
        std::memcpy(f.rows, kHatchRows[std::clamp(info.hatch, 0, 5)], 8);
        f.fg = ToPixel(info.color);
        f.bg = ToPixel(state_.bkColor);
        f.drawBg = state_.bkMode == kBkOpaque;
        break;
      case kBrushPattern:
        // 1 bits take the background colour, 0 bits the text colour.
        f.kind = Fill::kPattern;
        std::memcpy(f.rows, info.pattern, 8);
        f.fg = ToPixel(state_.bkColor);
        f.bg = ToPixel(state_.textColor);
        f.drawBg = true;
        break;
      default:
        break;
    }
    return f;
  }

  void PaintBrush(SpanSet* spans) { Paint(spans, BrushFill(state_.brushInfo), state_.rop2); }
  void PaintPen(SpanSet* spans) { Paint(spans, PenFill(), state_.rop2); }

  /* Paints the spans once each with the fill and raster operation, inside the clip. */
  void Paint(SpanSet* spans, const Fill& fill, int32_t rop2) {
    if (fill.kind == Fill::kNothing || spans->Empty()) return;
    spans->Normalize();
    DcRect clip = DrawableBox();
    spans->Clip(clip.left, clip.top, clip.right, clip.bottom);
    DcRect damage;
    if (!spans->Bounds(&damage.left, &damage.top, &damage.right, &damage.bottom)) return;
    QImage* img = Target();
    auto* base = reinterpret_cast<uint32_t*>(img->bits());
    size_t stride = static_cast<size_t>(img->bytesPerLine() / 4);
    for (const RasterSpan& s : spans->Spans()) PaintSpan(base + stride * s.y, s.y, s.x0, s.x1, fill, rop2);
    Damage(damage);
  }

  /* Paints the pixels x0 .. x1 - 1 of row y (at row) with the fill and raster operation. */
  static void PaintSpan(uint32_t* row, int32_t y, int32_t x0, int32_t x1, const Fill& fill, int32_t rop2) {
    if (fill.kind == Fill::kSolid && rop2 == kRop2CopyPen) {
      std::fill(row + x0, row + x1, fill.fg);
      return;
    }
    PaintSpanByPixel(row, y, x0, x1, fill, rop2);
  }
  /* Fills the pixels from begin to end with one colour (a call of its own, so that the loop is vectorised). */
  [[gnu::noinline]] static void FillPixels(uint32_t* begin, uint32_t* end, uint32_t colour) {
    std::fill(begin, end, colour);
  }
  [[gnu::noinline]] static void PaintSpanByPixel(uint32_t* row, int32_t y, int32_t x0, int32_t x1, const Fill& fill,
                                                 int32_t rop2) {
    if (fill.kind == Fill::kSolid) {
      // ApplyRop2 with the pen fixed: (d AND keep) XOR flip, as opaque.
      uint32_t keep, flip;
      SolidRop2(rop2, fill.fg, &keep, &flip);
      for (int32_t x = x0; x < x1; ++x) row[x] = ((row[x] & keep) ^ flip) | 0xFF000000u;
      return;
    }
    for (int32_t x = x0; x < x1; ++x) {
      uint32_t c;
      if (fill.At(x, y, &c)) row[x] = ApplyRop2(rop2, c, row[x]);
    }
  }

  // --- Strokes ---

  /* Strokes the logical points with the selected pen (closed joins the last to the first). */
  bool StrokePolyline(std::span<const DcPoint> points, bool closed, int32_t stylePos) {
    // The device points go into a buffer kept between strokes.
    std::vector<DcPoint>& dev = strokePoints_;
    dev.clear();
    for (const DcPoint& p : points) dev.push_back(ToDevice(p.x, p.y));
    if (closed && dev.size() > 1) dev.push_back(dev.front());
    StrokeDevice(dev, stylePos);
    return true;
  }

  void StrokeDevice(std::span<const DcPoint> dev, int32_t stylePos) {
    const PenInfo& pen = state_.penInfo;
    if (pen.style == kPenNull || dev.size() < 2) return;
    int32_t w = DeviceWidth(pen);
    if (w > 1) {
      SpanSet s;
      double r = w / 2.0;
      for (size_t i = 0; i + 1 < dev.size(); ++i) {
        CapsuleRegion({static_cast<double>(dev[i].x), static_cast<double>(dev[i].y)},
                      {static_cast<double>(dev[i + 1].x), static_cast<double>(dev[i + 1].y)}, r, &s);
      }
      PaintPen(&s);
      return;
    }
    const DashPattern* dash = nullptr;
    if (pen.style >= kPenDash && pen.style <= kPenDashDotDot) dash = &kDashPatterns[pen.style - kPenDash];
    CosmeticPlotter plot(this, dash, stylePos);
    for (size_t i = 0; i + 1 < dev.size(); ++i) {
      if (plot.copy && plot.Inside(dev[i]) && plot.Inside(dev[i + 1])) {
        plot.SolidLine(dev[i], dev[i + 1]);
        continue;
      }
      // Only the steps whose major coordinate lies in the clip are visited;
      // the dash position counts the others.
      int64_t first, last;
      LineStepsWithin(dev[i].x, dev[i].y, dev[i + 1].x, dev[i + 1].y, plot.clip.left, plot.clip.right, plot.clip.top,
                      plot.clip.bottom, &first, &last);
      int32_t begin = plot.position;
      if (plot.copy) {
        DcRect painted{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        plot.position = begin + CosmeticPlotter::ClippedSolidSteps(plot.base, plot.stride, plot.pen, plot.clip, dev[i],
                                                                   dev[i + 1], first, last, &painted);
        plot.Cover(painted);
        continue;
      }
      plot.position = begin + static_cast<int32_t>(std::max<int64_t>(first, 0));
      int32_t steps = StepLinePart(dev[i].x, dev[i].y, dev[i + 1].x, dev[i + 1].y, first, last,
                                   [&](int32_t x, int32_t y) { plot(x, y); });
      plot.position = begin + steps;
    }
    stylePos_ = plot.position;
    plot.Finish();
  }

  // Plots one-pixel lines pixel by pixel with the pen's style: on pixels in
  // the pen colour, off pixels in the background colour when opaque.
  struct CosmeticPlotter {
    CosmeticPlotter(RasterDc* dc, const DashPattern* dash, int32_t start)
        : dc(dc), dash(dash), position(start) {
      clip = dc->DrawableBox();
      QImage* img = dc->Target();
      base = reinterpret_cast<uint32_t*>(img->bits());
      stride = static_cast<size_t>(img->bytesPerLine() / 4);
      pen = ToPixel(dc->state_.penInfo.color);
      bk = ToPixel(dc->state_.bkColor);
      opaque = dc->state_.bkMode == kBkOpaque;
      rop2 = dc->state_.rop2;
      if (dash) {
        for (int i = 0; i < dash->count; ++i) period += dash->runs[i];
      }
      copy = !dash && rop2 == kRop2CopyPen;
    }
    void operator()(int32_t x, int32_t y) {
      bool on = true;
      if (dash) {
        int32_t p = position % period;
        int i = 0;
        while (p >= dash->runs[i]) p -= dash->runs[i++];
        on = (i % 2) == 0;
      }
      ++position;
      if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
      if (!on && !opaque) return;
      uint32_t* px = base + stride * y + x;
      *px = copy ? pen : ApplyRop2(rop2, on ? pen : bk, *px);
      if (x < box.left) box.left = x;
      if (x >= box.right) box.right = x + 1;
      if (y < box.top) box.top = y;
      if (y >= box.bottom) box.bottom = y + 1;
    }
    void Finish() {
      if (box.left < box.right) dc->Damage(box);
    }
    /* Grows the painted box by a box (an empty one leaves it). */
    void Cover(const DcRect& r) {
      if (r.left >= r.right) return;
      box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
             std::max(box.bottom, r.bottom)};
    }
    bool Inside(const DcPoint& p) const {
      return p.x >= clip.left && p.x < clip.right && p.y >= clip.top && p.y < clip.bottom;
    }
    /*
    ** The common line: a solid pen in copy mode with both ends inside the
    ** clip, so every pixel between them is too. The same pixels as the
    ** stepping above (the last one left out), without a test per pixel;
    ** rows and columns are filled straight.
    */
    /*
    ** StepLine's pixels of a line that is neither a row nor a column, all
    ** inside the image, in one colour: a pointer walked one step along the
    ** major axis a pixel, with the minor step chosen without a branch
    ** (which mispredicts on most slopes). The line is walked as two halves
    ** at once, the second from its own first step, so that the loop holds
    ** two walks that do not wait on each other; a line's pixels are all
    ** different, so the order they are stored in does not show. A function
    ** of its own, so that the loop's values stay in registers. Sets *last
    ** to the last pixel plotted and returns the number of steps.
    */
    [[gnu::noinline]] static int32_t SlantedLine(uint32_t* const base, const size_t stride, const uint32_t colour,
                                                 DcPoint a, DcPoint b, DcPoint* last) {
      const int64_t dx = static_cast<int64_t>(b.x) - a.x, dy = static_cast<int64_t>(b.y) - a.y;
      const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
      const bool xMajor = adx >= ady;
      const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
      const ptrdiff_t across = dx < 0 ? -1 : 1;
      const ptrdiff_t down = dy < 0 ? -static_cast<ptrdiff_t>(stride) : static_cast<ptrdiff_t>(stride);
      const ptrdiff_t majorStep = xMajor ? across : down, minorStep = xMajor ? down : across;
      const int64_t twoMinor = 2 * minor, twoMajor = 2 * major, stepped = twoMinor - twoMajor;
      const ptrdiff_t diagonal = majorStep + minorStep;
      // As StepLine: at step i the error is 2 i minor + major less 2 major
      // for each minor step taken (floor((2 i minor + major) / (2 major))
      // of them); a step takes the minor step when the error would reach
      // 2 major. Both of a step's errors are made from the last one and
      // the one kept chosen by the second's sign, so that a step waits on
      // the one before for an addition and a choice only; on x86-64 the
      // choice is written as conditional moves, which the compiler would
      // make a branch.
      auto step = [&](int64_t& error, uint32_t*& p) __attribute__((always_inline)) {
        int64_t reduced = error;
        ptrdiff_t move = majorStep;
#if defined(__x86_64__)
        asm("add %[stepped], %[reduced]\n\t"
            "lea (%[error],%[twoMinor]), %[error]\n\t"
            "cmovns %[reduced], %[error]\n\t"
            "cmovns %[diagonal], %[move]"
            : [error] "+r"(error), [reduced] "+&r"(reduced), [move] "+r"(move)
            : [stepped] "r"(stepped), [twoMinor] "r"(twoMinor), [diagonal] "r"(diagonal)
            : "cc");
#else
        reduced += stepped;
        const int64_t mask = reduced >> 63;  // all ones while the minor step waits
        error = reduced + (twoMajor & mask);
        move = diagonal - (minorStep & static_cast<ptrdiff_t>(mask));
#endif
        p += move;
      };
      // The first half from step 0, the second from step half.
      const int64_t half = major / 2;
      const int64_t halfTaken = (half * twoMinor + major) / twoMajor;
      uint32_t* p = base + stride * static_cast<size_t>(a.y) + a.x;
      uint32_t* q = p + half * majorStep + halfTaken * minorStep;
      int64_t error = major, errorQ = half * twoMinor + major - halfTaken * twoMajor;
      for (int64_t i = 0; i < half; ++i) {
        *p = colour;
        *q = colour;
        step(error, p);
        step(errorQ, q);
      }
      if (major & 1) *q = colour;  // the second half's one step more
      // The last step's minor offset: floor((2 (major - 1) minor + major) / (2 major)).
      const int64_t taken = (2 * (major - 1) * minor + major) / twoMajor;
      const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
      *last = {a.x + static_cast<int32_t>((xMajor ? major - 1 : taken) * sx),
               a.y + static_cast<int32_t>((xMajor ? taken : major - 1) * sy)};
      return static_cast<int32_t>(major);
    }
    /*
    ** The steps first .. last - 1 of a solid copy-mode line through the
    ** clip, each stored when it lies inside: the pixels of the plotter
    ** above. The pixels of a line run monotonely in x and in y, so the box
    ** of those stored is the box of the first and the last, which are set
    ** in *painted (untouched when none is). Returns the line's steps.
    */
    [[gnu::noinline]] static int32_t ClippedSolidSteps(uint32_t* const base, const size_t stride, const uint32_t colour,
                                                       const DcRect& clip, DcPoint a, DcPoint b, int64_t first,
                                                       int64_t last, DcRect* painted) {
      const int32_t left = clip.left, top = clip.top, right = clip.right, bottom = clip.bottom;
      DcPoint from{0, 0}, to{0, 0};
      bool any = false;
      const int32_t steps = StepLinePart(a.x, a.y, b.x, b.y, first, last, [&](int32_t x, int32_t y) {
        if (x < left || x >= right || y < top || y >= bottom) return;
        base[stride * static_cast<size_t>(y) + x] = colour;
        if (!any) from = {x, y};
        any = true;
        to = {x, y};
      });
      if (any) {
        *painted = {std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
                    std::max(from.y, to.y) + 1};
      }
      return steps;
    }
    void SolidLine(DcPoint a, DcPoint b) {
      int32_t steps;
      DcPoint last = a;  // the last pixel plotted
      if (a.y == b.y) {
        int32_t x0 = a.x < b.x ? a.x : b.x + 1, x1 = a.x < b.x ? b.x : a.x + 1;
        std::fill(base + stride * a.y + x0, base + stride * a.y + x1, pen);
        steps = x1 - x0;
        last.x = a.x < b.x ? b.x - 1 : b.x + 1;
      } else if (a.x == b.x) {
        int32_t y0 = a.y < b.y ? a.y : b.y + 1, y1 = a.y < b.y ? b.y : a.y + 1;
        for (uint32_t* p = base + stride * y0 + a.x; y0 < y1; ++y0, p += stride) *p = pen;
        steps = std::abs(b.y - a.y);
        last.y = a.y < b.y ? b.y - 1 : b.y + 1;
      } else {
        steps = SlantedLine(base, stride, pen, a, b, &last);
      }
      if (steps == 0) return;
      position += steps;
      box.left = std::min({box.left, a.x, last.x});
      box.top = std::min({box.top, a.y, last.y});
      box.right = std::max({box.right, a.x + 1, last.x + 1});
      box.bottom = std::max({box.bottom, a.y + 1, last.y + 1});
    }

    RasterDc* dc;
    const DashPattern* dash;
    int32_t position;
    int32_t period = 0;
    DcRect clip;
    uint32_t* base;
    size_t stride;
    uint32_t pen, bk;
    bool opaque;
    int32_t rop2;
    bool copy;  // a solid pen in copy mode: no raster operation to work out
    DcRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  };
  // --- Elliptic figures ---

  bool ArcFigure(Figure figure, int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys,
                 int32_t xe, int32_t ye) {
    DcRect d = DeviceBox(l, t, r, b);
    if (IsEmpty(d)) return true;
    EllipseBox box = MakeEllipseBox(d.left, d.top, d.right, d.bottom);
    DcPoint s = ToDevice(xs, ys), e = ToDevice(xe, ye);
    AngleRange range = MakeAngleRange(box, s.x, s.y, e.x, e.y);
    RasterPointD p0 = EllipsePointAt(box, range.start);
    RasterPointD p1 = EllipsePointAt(box, range.start + range.sweep);
    return DrawEllipticFigure(box, figure, range, p0, p1);
  }

  /*
  ** Draws an ellipse, arc, pie or chord: the fill with the brush first (not for
  ** arcs), then the outline with the pen. p0 and p1 are the centre-line points
  ** at the start and end of the range.
  */
  bool DrawEllipticFigure(const EllipseBox& box, Figure figure, const AngleRange& range,
                          RasterPointD p0, RasterPointD p1) {
    const PenInfo& pen = state_.penInfo;
    int32_t w = DeviceWidth(pen);
    bool nullPen = pen.style == kPenNull;
    bool wide = !nullPen && w > 1;
    // Pixels outside the clip are dropped before the per-pixel work (they
    // would be at painting); a dashed outline keeps all of its pixels, whose
    // order sets the dashes.
    const DcRect clip = DrawableBox();
    bool styled = !wide && pen.style >= kPenDash && pen.style <= kPenDashDotDot;
    auto clipped = [&](SpanSet* s) {
      s->Clip(clip.left, clip.top, clip.right, clip.bottom);
    };
    auto cut = [&](SpanSet* s) {
      if (figure == kFigurePie) FilterByAngle(box, range, s);
      if (figure == kFigureChord && !range.full) FilterByChord(p0, p1, s);
    };

    if (EllipseRowWalk()) {
      if (IsEmpty(clip)) return true;
      // Nothing is drawn outside the ellipse grown by half the pen (the
      // ends of arcs and the sides of pies lie inside it).
      double reach = (wide ? w / 2.0 : 0.5) + 2;
      if (box.cx + box.a + reach < clip.left || box.cx - box.a - reach >= clip.right ||
          box.cy + box.b + reach < clip.top || box.cy - box.b - reach >= clip.bottom) {
        return true;
      }
      // The common figure, a full ellipse with a one-pixel solid pen (or
      // none): its outline and fill are painted row by row as they are made.
      if (figure == kFigureEllipse && !wide && !styled) {
        PaintEllipseRows(box, nullPen, clip);
        return true;
      }
      // Arcs, pies and chords with such a pen: row by row too, in the rows
      // their range reaches.
      if (figure != kFigureEllipse && !wide && !styled) {
        PaintArcRows(box, figure, range, p0, p1, nullPen, clip);
        return true;
      }
      // A wide pen: the ring and the fill from two row tables, and the ends'
      // discs or capsules of arcs, pies and chords.
      if (wide) {
        const double outer = pen.style == kPenInsideFrame ? 0.5 : w / 2.0;
        const double inner = pen.style == kPenInsideFrame ? 0.5 - w : -w / 2.0;
        if (figure == kFigureEllipse) {
          PaintWideEllipseRows(box, outer, inner, clip);
        } else {
          PaintWideArcRows(box, figure, range, p0, p1, outer, inner, w / 2.0, clip);
        }
        return true;
      }
    }

    // The pie's apex, rounded here: the row painters above do not take it.
    const RasterPointD centre{std::round(box.cx), std::round(box.cy)};
    // Outline pixels (one-pixel pens) or the stroke (wide pens).
    SpanSet outline;
    if (!nullPen) {
      if (wide) {
        double outer = pen.style == kPenInsideFrame ? 0.5 : w / 2.0;
        double inner = pen.style == kPenInsideFrame ? 0.5 - w : -w / 2.0;
        EllipseRing(box, outer, inner, &outline, clip.top, clip.bottom);
        clipped(&outline);
        FilterByAngle(box, range, &outline);
        if (!range.full || figure == kFigurePie) {
          double rad = w / 2.0;
          if (figure == kFigureArc) {
            DiscRegion(p0, rad, &outline);
            DiscRegion(p1, rad, &outline);
          } else if (figure == kFigurePie) {
            CapsuleRegion(centre, p0, rad, &outline);
            CapsuleRegion(centre, p1, rad, &outline);
          } else if (figure == kFigureChord) {
            CapsuleRegion(p1, p0, rad, &outline);
          }
        }
      } else {
        if (styled) {
          EllipseOutline(box, &outline);
        } else {
          EllipseOutline(box, &outline, clip.top, clip.bottom);
          clipped(&outline);
        }
        FilterByAngle(box, range, &outline);
        auto addLine = [&](RasterPointD a, RasterPointD c) {
          int32_t x0 = static_cast<int32_t>(std::lround(a.x)), y0 = static_cast<int32_t>(std::lround(a.y));
          int32_t x1 = static_cast<int32_t>(std::lround(c.x)), y1 = static_cast<int32_t>(std::lround(c.y));
          StepLine(x0, y0, x1, y1, [&](int32_t x, int32_t y) { outline.AddPixel(x, y); });
          outline.AddPixel(x1, y1);
        };
        if (figure == kFigurePie) {
          addLine(centre, p0);
          addLine(centre, p1);
        } else if (figure == kFigureChord && !range.full) {
          addLine(p1, p0);
        }
      }
      outline.Normalize();
    }

    // A hollow brush fills nothing: its region is not made at all.
    if (figure != kFigureArc && BrushFill(state_.brushInfo).kind != Fill::kNothing) {
      SpanSet fill;
      if (wide) {
        double inner = pen.style == kPenInsideFrame ? 0.5 - w : -w / 2.0;
        EllipseRegion(box, inner, true, &fill, clip.top, clip.bottom);
      } else {
        EllipseRegion(box, 0.5, false, &fill, clip.top, clip.bottom);
      }
      clipped(&fill);
      cut(&fill);
      fill.Normalize();
      if (!nullPen && !wide) fill.Subtract(outline);
      PaintBrush(&fill);
    }
    if (nullPen) return true;
    if (styled) {
      PaintStyledOutline(box, range, outline);
    } else {
      PaintPen(&outline);
    }
    return true;
  }

  // The bounds of the spans painted, as Paint reports them damaged.
  struct SpanBounds {
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    void Add(int32_t y, int32_t x0, int32_t x1) {
      left = std::min(left, x0);
      right = std::max(right, x1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
    bool Empty() const { return left >= right; }
    DcRect Rect() const { return {left, top, right, bottom}; }
  };

  /*
  ** Paints a full ellipse with a one-pixel pen that is not styled (or a null
  ** pen) inside the clip: the pixels of DrawEllipticFigure's general way,
  ** the brush's part (the region less the outline) and the pen's apart, each
  ** reported damaged as Paint does, without making the regions.
  */
  void PaintEllipseRows(const EllipseBox& box, bool nullPen, const DcRect& clip) {
    int32_t first, last;
    if (!EllipseOutlineRows(box, clip.top, clip.bottom, &first, &last)) return;
    const Fill brush = BrushFill(state_.brushInfo), penFill = PenFill();
    const int32_t rop2 = state_.rop2;
    if (brush.kind == Fill::kNothing && nullPen) return;
    // A figure whose rows all lie inside the clip is neither beside it nor
    // around it: the two square roots of those tests are left out.
    const bool within = first >= clip.top && last < clip.bottom && box.cx - box.a - 1 >= clip.left &&
                        box.cx + box.a + 1 < clip.right;
    if (!within && ClipBesideEllipse(box, clip)) return;
    if (!within && brush.kind == Fill::kNothing && ClipInsideEllipse(box, clip)) return;  // no border pixel inside
    QImage* img = Target();
    uint32_t* const base = reinterpret_cast<uint32_t*>(img->bits());
    const size_t stride = static_cast<size_t>(img->bytesPerLine()) / 4;  // unsigned: a shift
    // A small figure inside the clip with a solid pen in copy mode, hollow
    // or with a solid brush in copy mode (a point, nearly always), from the
    // stamp of its shape.
    if (within && !nullPen && penFill.kind == Fill::kSolid && rop2 == kRop2CopyPen &&
        (brush.kind == Fill::kNothing || brush.kind == Fill::kSolid) && last - first < kStampRows &&
        std::fabs(box.cx) < kStampReach && std::fabs(box.cy) < kStampReach) {
      if (const OutlineStamp* stamp = Stamp(box, first, last, stride)) {
        PaintStamp(*stamp, box, base, stride, penFill.fg, brush.kind == Fill::kSolid, brush.fg);
        return;
      }
    }
    EllipseRows rows;
    rows.Make(box, 0.5, false, first, last);
    const int32_t left = clip.left, right = clip.right;
    SpanBounds brushDamage, penDamage;
    const bool copyBrush = brush.kind == Fill::kSolid && rop2 == kRop2CopyPen;
    auto brushSpan = [&](int32_t y, int32_t x0, int32_t x1) {
      x0 = std::max(x0, left);
      x1 = std::min(x1, right);
      if (x1 <= x0) return;
      if (copyBrush) {
        FillPixels(base + stride * y + x0, base + stride * y + x1, brush.fg);
      } else {
        PaintSpan(base + stride * y, y, x0, x1, brush, rop2);
      }
      brushDamage.Add(y, x0, x1);
    };
    auto noBrush = [](int32_t, int32_t, int32_t) {};
    if (nullPen) {
      for (int32_t y = std::max(first, clip.top); y <= last && y < clip.bottom; ++y) {
        int32_t x0, x1;
        if (rows.Row(y, &x0, &x1)) brushSpan(y, x0, x1);
      }
    } else if (penFill.kind == Fill::kSolid && rop2 == kRop2CopyPen && (brush.kind == Fill::kNothing || copyBrush)) {
      // Four forms: with a fill or not, between the clip's sides or through
      // them (a figure cut by the clip's top or bottom alone is painted from
      // the clip's rows unclamped). The row nearest the centre, where the
      // rows stop widening, within the table.
      const bool between = box.cx - box.a - 1 >= clip.left && box.cx + box.a + 1 < clip.right;
      const int32_t centre = static_cast<int32_t>(
          std::clamp(std::floor(box.cy + 0.5), static_cast<double>(first), static_cast<double>(last)));
      // Rows y and mirror - y mirror each other about a centre on whole or
      // half rows (EllipseRow squares y - cy, exactly).
      const double twice = 2 * box.cy;
      const int32_t mirror =
          twice == std::floor(twice) && std::fabs(twice) < kMirrorReach ? static_cast<int32_t>(twice) : kNoMirror;
      auto paint = [&]<bool kFill>(std::bool_constant<kFill>) {
        auto* const paintRows = between ? &PaintCopiedOutlineRows<kFill, false> : &PaintCopiedOutlineRows<kFill, true>;
        paintRows(rows.Table(), first, last, centre, mirror, clip, base, stride, penFill.fg, brush.fg, &penDamage,
                  &brushDamage);
      };
      if (brush.kind == Fill::kNothing) {
        paint(std::false_type{});
      } else {
        paint(std::true_type{});
      }
    } else {
      auto penSpan = [&](int32_t y, int32_t x0, int32_t x1) {
        x0 = std::max(x0, left);
        x1 = std::min(x1, right);
        if (x1 <= x0) return;
        PaintSpan(base + stride * y, y, x0, x1, penFill, rop2);
        penDamage.Add(y, x0, x1);
      };
      if (brush.kind == Fill::kNothing) {
        ForEachEllipseOutlineRow(rows, first, last, clip.top, clip.bottom, penSpan, noBrush);
      } else {
        ForEachEllipseOutlineRow(rows, first, last, clip.top, clip.bottom, penSpan, brushSpan);
      }
    }
    if (!brushDamage.Empty()) Damage(brushDamage.Rect());
    if (!penDamage.Empty()) Damage(penDamage.Rect());
  }

  /*
  ** Paints an arc, pie or chord with a one-pixel pen that is not styled (or
  ** a null pen) inside the clip, row by row as ForEachArcRow makes the
  ** rows: the pixels of DrawEllipticFigure's general way.
  */
  void PaintArcRows(const EllipseBox& box, Figure figure, const AngleRange& range, RasterPointD p0, RasterPointD p1,
                    bool nullPen, const DcRect& clip) {
    const ArcKind kind = figure == kFigureArc ? ArcKind::kArc : figure == kFigurePie ? ArcKind::kPie : ArcKind::kChord;
    const bool fill = kind != ArcKind::kArc && BrushFill(state_.brushInfo).kind != Fill::kNothing;
    if (nullPen && !fill) return;
    const ArcRowsFigure f{kind, box, range, p0, p1, !nullPen, fill};
    PaintRows([&](ArcRowSink sink, void* context) {
      ForEachArcRow(f, clip.left, clip.top, clip.right, clip.bottom, sink, context);
    });
  }

  /* Paints an arc, pie or chord with a wide pen inside the clip, row by row as ForEachWideArcRow makes the rows. */
  void PaintWideArcRows(const EllipseBox& box, Figure figure, const AngleRange& range, RasterPointD p0,
                        RasterPointD p1, double outer, double inner, double radius, const DcRect& clip) {
    const ArcKind kind = figure == kFigureArc ? ArcKind::kArc : figure == kFigurePie ? ArcKind::kPie : ArcKind::kChord;
    const bool fill = kind != ArcKind::kArc && BrushFill(state_.brushInfo).kind != Fill::kNothing;
    const ArcRowsFigure f{kind, box, range, p0, p1, true, fill};
    PaintRows([&](ArcRowSink sink, void* context) {
      ForEachWideArcRow(f, outer, inner, radius, clip.left, clip.top, clip.right, clip.bottom, sink, context);
    });
  }

  /*
  ** Paints a full ellipse with a wide pen (the ring between outer and inner)
  ** inside the clip, row by row as ForEachWideEllipseRow makes the rows.
  */
  void PaintWideEllipseRows(const EllipseBox& box, double outer, double inner, const DcRect& clip) {
    const bool fill = BrushFill(state_.brushInfo).kind != Fill::kNothing;
    PaintRows([&](ArcRowSink sink, void* context) {
      ForEachWideEllipseRow(box, outer, inner, fill, clip.left, clip.top, clip.right, clip.bottom, sink, context);
    });
  }

  /*
  ** Paints the rows make hands its sink, the brush's spans and the pen's
  ** of each (apart), with the raster operation, and reports the brush's
  ** box damaged and then the pen's, as Paint does for each of the two.
  */
  template <class Make>
  void PaintRows(Make&& make) {
    struct Painter {
      uint32_t* base;
      size_t stride;
      Fill brush, pen;
      int32_t rop2;
      SpanBounds brushDamage, penDamage;
    };
    QImage* img = Target();
    Painter painter{reinterpret_cast<uint32_t*>(img->bits()),
                    static_cast<size_t>(img->bytesPerLine() / 4),
                    BrushFill(state_.brushInfo),
                    PenFill(),
                    state_.rop2,
                    {},
                    {}};
    auto paintRow = [](void* context, int32_t y, const RasterSpan* brush, int brushCount, const RasterSpan* pen,
                       int penCount) {
      Painter& p = *static_cast<Painter*>(context);
      uint32_t* const row = p.base + p.stride * static_cast<size_t>(y);
      for (int i = 0; i < brushCount; ++i) {
        PaintSpan(row, y, brush[i].x0, brush[i].x1, p.brush, p.rop2);
        p.brushDamage.Add(y, brush[i].x0, brush[i].x1);
      }
      for (int i = 0; i < penCount; ++i) {
        PaintSpan(row, y, pen[i].x0, pen[i].x1, p.pen, p.rop2);
        p.penDamage.Add(y, pen[i].x0, pen[i].x1);
      }
    };
    make(+paintRow, &painter);
    if (!painter.brushDamage.Empty()) Damage(painter.brushDamage.Rect());
    if (!painter.penDamage.Empty()) Damage(painter.penDamage.Rect());
  }

  /*
  ** The stamp of the figure's shape, made now from its table when the slot
  ** holds another; null when the shape's table takes a row from EllipseRow.
  ** The figure's rows are first..last, all of its own (inside the clip);
  ** its offsets are for an image of rows stride pixels apart.
  */
  static const OutlineStamp* Stamp(const EllipseBox& box, int32_t first, int32_t last, size_t stride) {
    const double ox = std::floor(box.cx), oy = std::floor(box.cy);
    const double fx = box.cx - ox, fy = box.cy - oy;
    const int32_t x = static_cast<int32_t>(ox), y = static_cast<int32_t>(oy);
    uint64_t ka, kb;
    std::memcpy(&ka, &box.a, sizeof ka);
    std::memcpy(&kb, &box.b, sizeof kb);
    const uint64_t key = ka * 0x9E3779B97F4A7C15ull ^ kb * 0xC2B2AE3D27D4EB4Full ^
                         static_cast<uint64_t>((fx != 0) * 2 + (fy != 0));
    OutlineStamp& s = t_stamps[(key >> 40) % kStampSlots];
    if (s.a == box.a && s.b == box.b && s.fx == fx && s.fy == fy && s.first == first - y && s.last == last - y) {
      if (s.rooted) return nullptr;
      if (s.stride != stride) PlaceStamp(&s, stride);
      return &s;
    }
    EllipseRows rows;
    rows.Make(box, 0.5, false, first, last);
    s.a = box.a;
    s.b = box.b;
    s.fx = fx;
    s.fy = fy;
    s.first = first - y;
    s.last = last - y;
    s.rooted = rows.Rooted();
    s.outline.clear();
    s.fill.clear();
    s.pen = s.brush = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    if (s.rooted) return nullptr;
    // The rows' border and inside as PaintCopiedOutlineRows paints them.
    auto add = [y](std::vector<StampRun>* runs, DcRect* bounds, int32_t row, int32_t x0, int32_t x1) {
      runs->push_back({row - y, x0, x1});
      *bounds = {std::min(bounds->left, x0), std::min(bounds->top, row), std::max(bounds->right, x1),
                 std::max(bounds->bottom, row + 1)};
    };
    const RasterSpan* t = rows.Table();
    for (int32_t row = first; row <= last; ++row, ++t) {
      const int32_t x0 = t->x0, x1 = t->x1;
      if (x1 <= x0) continue;
      const int32_t in0 = std::max({x0 + 1, t[-1].x0, t[1].x0});
      const int32_t in1 = std::min({x1 - 1, t[-1].x1, t[1].x1});
      if (in1 <= in0) {
        add(&s.outline, &s.pen, row, x0, x1);
      } else {
        add(&s.outline, &s.pen, row, x0, in0);
        add(&s.fill, &s.brush, row, in0, in1);
        add(&s.outline, &s.pen, row, in1, x1);
      }
    }
    // From the centre's whole pixel.
    for (std::vector<StampRun>* runs : {&s.outline, &s.fill}) {
      for (StampRun& r : *runs) {
        r.x0 -= x;
        r.x1 -= x;
      }
    }
    for (DcRect* r : {&s.pen, &s.brush}) {
      if (r->left < r->right) *r = {r->left - x, r->top - y, r->right - x, r->bottom - y};
    }
    PlaceStamp(&s, stride);
    return &s;
  }

  /* Makes a stamp's offsets for an image of rows stride pixels apart from its runs. */
  static void PlaceStamp(OutlineStamp* s, size_t stride) {
    const ptrdiff_t across = static_cast<ptrdiff_t>(stride);
    s->stride = stride;
    s->pixels.clear();
    s->spans.clear();
    for (const StampRun& r : s->outline) {
      for (int32_t x = r.x0; x < r.x1; ++x) s->pixels.push_back(across * r.dy + x);
    }
    for (const StampRun& r : s->fill) s->spans.push_back({across * r.dy + r.x0, r.x1 - r.x0});
  }

  /* Paints a stamp at the figure's centre, the fill too with withFill, and reports the brush's box and the pen's. */
  void PaintStamp(const OutlineStamp& s, const EllipseBox& box, uint32_t* const base, const size_t stride,
                  const uint32_t colour, const bool withFill, const uint32_t fill) {
    const int32_t x = static_cast<int32_t>(std::floor(box.cx)), y = static_cast<int32_t>(std::floor(box.cy));
    uint32_t* const origin = base + stride * static_cast<size_t>(y) + x;
    for (const ptrdiff_t at : s.pixels) origin[at] = colour;
    if (withFill) {
      // A stamp's runs are short: stored in place, without FillPixels' call.
      for (const StampSpan& r : s.spans) {
        uint32_t* const run = origin + r.start;
        for (int32_t i = 0; i < r.length; ++i) run[i] = fill;
      }
      if (s.brush.left < s.brush.right) {
        Damage({s.brush.left + x, s.brush.top + y, s.brush.right + x, s.brush.bottom + y});
      }
    }
    if (s.pen.left < s.pen.right) Damage({s.pen.left + x, s.pen.top + y, s.pen.right + x, s.pen.bottom + y});
  }

  /*
  ** The rows of a one-pixel outline in the pen's colour and, with kFill,
  ** the fill inside it in the brush's colour, both stored straight, their
  ** painted boxes set in penDamage and brushDamage: the figure of nearly
  ** every circle and point. A function of its own, so that the colour, the
  ** clip and the boxes stay in registers; the clip's rows are walked
  ** straight down the table, and each row's border is its part outside the
  ** rows above and below it. Without kClip the figure lies between the
  ** clip's sides: no store is clamped to them, and the pen's box is the box
  ** of the clip's rows of the table, which each row's two runs span.
  **
  ** An ellipse's rows are nested: a row's interval holds the interval of
  ** every row farther from the centre on its side (EllipseRow's half width
  ** falls with |y - cy|, rounding and all, and absent rows are the
  ** narrowest). So of a row's two neighbours the narrower, which alone
  ** bounds its inside, is the one above for rows above centre - 1 and the
  ** one below for rows below centre + 1 (centre the row nearest cy); only
  ** the rows centre - 1 .. centre + 1 read both. The absent rows of the
  ** walked range lie at its ends and are left out before the walk, so no
  ** row is tested for one; and the pen's box without kClip is the box of
  ** the range's end rows and its rows beside the centre, the widest.
  **
  ** A hollow figure between the clip's sides paints a row below the centre
  ** and its mirror above (row mirror - y, mirror twice the centre's y;
  ** kNoMirror for none) from one reading of the table, wherever both lie
  ** in the rows walked: the two have one interval, and the narrower
  ** neighbour of each is the mirror of the other's.
  */
  template <bool kFill, bool kClip>
  [[gnu::noinline]] static void PaintCopiedOutlineRows(const RasterSpan* table, int32_t first, int32_t last,
                                                       int32_t centre, int32_t mirror, const DcRect& clip,
                                                       uint32_t* const base, const size_t stride,
                                                       const uint32_t colour, const uint32_t fill,
                                                       SpanBounds* penDamage, SpanBounds* brushDamage) {
    const int32_t left = clip.left, right = clip.right;
    int32_t from = std::max(first, clip.top), to = std::min(last, clip.bottom - 1);
    auto absent = [&](int32_t y) { return table[y - first].x1 <= table[y - first].x0; };
    while (from <= to && absent(from)) ++from;
    while (from <= to && absent(to)) --to;
    if (from > to) return;
    int32_t pl = INT32_MAX, pr = INT32_MIN, pt = INT32_MAX, pb = INT32_MIN;
    int32_t bl = INT32_MAX, br = INT32_MIN, bt = INT32_MAX, bb = INT32_MIN;
    const RasterSpan* t = table + (from - first);
    uint32_t* row = base + stride * static_cast<size_t>(from);
    auto store = [&](int32_t y, int32_t x0, int32_t x1) __attribute__((always_inline)) {
      if constexpr (kClip) {
        x0 = std::max(x0, left);
        x1 = std::min(x1, right);
        if (x1 <= x0) return;
      }
      row[x0] = row[x1 - 1] = colour;
      for (int32_t x = x0 + 1; x < x1 - 1; ++x) row[x] = colour;
      if constexpr (kClip) {
        pl = std::min(pl, x0);
        pr = std::max(pr, x1);
        pt = std::min(pt, y);
        pb = y + 1;  // the rows come from the top
      }
    };
    auto fillInside = [&](int32_t y, int32_t x0, int32_t x1) __attribute__((always_inline)) {
      if constexpr (kClip) {
        x0 = std::max(x0, left);
        x1 = std::min(x1, right);
      }
      if (x1 <= x0) return;
      FillPixels(row + x0, row + x1, fill);
      bl = std::min(bl, x0);
      br = std::max(br, x1);
      bt = std::min(bt, y);
      bb = y + 1;
    };
    // One row whose inside lies within [n0, n1), the narrower neighbours' ends.
    auto paintRow = [&](int32_t y, int32_t n0, int32_t n1) __attribute__((always_inline)) {
      const int32_t x0 = t->x0, x1 = t->x1;
      // An absent neighbour makes in0 >= in1: the whole row is border.
      const int32_t in0 = std::max(x0 + 1, n0), in1 = std::min(x1 - 1, n1);
      if (in1 <= in0) {
        store(y, x0, x1);
      } else {
        store(y, x0, in0);
        if constexpr (kFill) fillInside(y, in0, in1);
        store(y, in1, x1);
      }
    };
    // Above the centre, beside it, below it.
    const int32_t aboveTo = std::min(to, centre - 2), belowFrom = std::max(from, centre + 2);
    // The rows below the centre painted with their mirrors above
    // (pairFrom..pairTo), and those mirrors (skipFrom..skipTo, left out of
    // the walk above); none without a mirror.
    int32_t pairFrom = belowFrom, pairTo = belowFrom - 1;
    if constexpr (!kClip && !kFill) {
      if (mirror != kNoMirror) {
        pairFrom = std::max(belowFrom, mirror - aboveTo);
        pairTo = std::min(to, mirror - from);
      }
    }
    const bool paired = pairFrom <= pairTo;
    const int32_t skipFrom = paired ? mirror - pairTo : aboveTo + 1, skipTo = paired ? mirror - pairFrom : aboveTo;
    int32_t y = from;
    for (; y < skipFrom && y <= aboveTo; ++y, ++t, row += stride) paintRow(y, t[-1].x0, t[-1].x1);
    if (paired) {
      y = skipTo + 1;
      t = table + (y - first);
      row = base + stride * static_cast<size_t>(y);
    }
    for (; y <= aboveTo; ++y, ++t, row += stride) paintRow(y, t[-1].x0, t[-1].x1);
    for (; y < belowFrom && y <= to; ++y, ++t, row += stride) {
      paintRow(y, std::max(t[-1].x0, t[1].x0), std::min(t[-1].x1, t[1].x1));
    }
    for (; y < pairFrom && y <= to; ++y, ++t, row += stride) paintRow(y, t[1].x0, t[1].x1);
    if constexpr (!kClip && !kFill) {
      // A row and its mirror have one interval, and the mirror's narrower
      // neighbour (the row above it) is the mirror of the row's (the one
      // below): one reading paints both.
      auto run = [colour](uint32_t* r, int32_t x0, int32_t x1) __attribute__((always_inline)) {
        r[x0] = r[x1 - 1] = colour;
        for (int32_t x = x0 + 1; x < x1 - 1; ++x) r[x] = colour;
      };
      uint32_t* above = base + stride * static_cast<size_t>(skipTo);
      for (const RasterSpan* const end = t + std::max(pairTo - y + 1, 0); t != end; ++t, row += stride, above -= stride) {
        const int32_t x0 = t->x0, x1 = t->x1;
        const int32_t in0 = std::max(x0 + 1, t[1].x0), in1 = std::min(x1 - 1, t[1].x1);
        if (in1 <= in0) [[unlikely]] {
          run(row, x0, x1);
          run(above, x0, x1);
          continue;
        }
        // The two runs' end pixels (nearly every run is one or two pixels
        // long), then the pixels between for longer ones.
        const ptrdiff_t a = x0, b = in0 - 1, c = in1, d = x1 - 1;
        row[a] = row[b] = row[c] = row[d] = colour;
        above[a] = above[b] = above[c] = above[d] = colour;
        if (std::max(b - a, d - c) > 1) [[unlikely]] {
          for (ptrdiff_t x = a + 1; x < b; ++x) row[x] = above[x] = colour;
          for (ptrdiff_t x = c + 1; x < d; ++x) row[x] = above[x] = colour;
        }
      }
      y = std::max(y, pairTo + 1);
    }
    for (; y <= to; ++y, ++t, row += stride) paintRow(y, t[1].x0, t[1].x1);
    if constexpr (!kClip) {
      // Every row from..to is painted whole (the rows nearest the centre
      // clamped into them: the widest of the rows from..to is among them).
      for (int32_t r : {from, to, centre - 1, centre, centre + 1}) {
        const RasterSpan& s = table[std::clamp(r, from, to) - first];
        pl = std::min(pl, s.x0);
        pr = std::max(pr, s.x1);
      }
      pt = from;
      pb = to + 1;
    }
    if (pl < pr) *penDamage = SpanBounds{pl, pt, pr, pb};
    if (kFill && bl < br) *brushDamage = SpanBounds{bl, bt, br, bb};
  }

  /*
  ** Whether every pixel of the clip and its four neighbours lie in the
  ** region of the ellipse (grow 0.5), so that none of them is border: the
  ** rows just above and below the clip take in the columns just beside it.
  ** Every row between them does too, since a row's interval only widens
  ** toward the centre row (EllipseRow's half width falls with the distance
  ** from the centre, rounding and all).
  */
  static bool ClipInsideEllipse(const EllipseBox& box, const DcRect& clip) {
    double A = box.a + 0.5, B = box.b + 0.5;
    for (int32_t y : {clip.top - 1, clip.bottom}) {
      int32_t x0, x1;
      if (!EllipseRow(box.cx, box.cy, A, 1.0 / B, y, false, &x0, &x1) || x0 > clip.left - 1 || x1 < clip.right + 1) {
        return false;
      }
    }
    return true;
  }

  /* Whether the clip's row nearest the centre, the widest, holds no pixel of the region in the clip's columns. */
  static bool ClipBesideEllipse(const EllipseBox& box, const DcRect& clip) {
    int32_t y = static_cast<int32_t>(std::clamp(std::floor(box.cy), static_cast<double>(clip.top),
                                                static_cast<double>(clip.bottom - 1)));
    int32_t x0, x1;
    if (!EllipseRow(box.cx, box.cy, box.a + 0.5, 1.0 / (box.b + 0.5), y, false, &x0, &x1)) return true;
    return x1 <= clip.left || x0 >= clip.right;
  }


  /* Paints a one-pixel outline with a dash style, in angle order from the range's start. */
  void PaintStyledOutline(const EllipseBox& box, const AngleRange& range, const SpanSet& outline) {
    std::vector<OutlinePixel>& pixels = outlinePixels_;
    pixels.clear();
    for (const RasterSpan& s : outline.Spans()) {
      for (int32_t x = s.x0; x < s.x1; ++x) {
        double a = ScreenAngle(box, x, s.y) - range.start;
        a = std::fmod(a + 4 * std::numbers::pi, 2 * std::numbers::pi);
        pixels.push_back({a, x, s.y});
      }
    }
    std::sort(pixels.begin(), pixels.end(),
              [](const OutlinePixel& a, const OutlinePixel& b) { return a.key < b.key; });
    CosmeticPlotter plot(this, &kDashPatterns[state_.penInfo.style - kPenDash], 0);
    for (const OutlinePixel& p : pixels) plot(p.x, p.y);
    plot.Finish();
  }

  // --- Blits ---

  /* A raster operation over a device box with the selected brush and no source. */
  bool BlitBox(DcRect box, uint32_t rop3) {
    box = Intersect(box, DrawableBox());
    if (IsEmpty(box)) return true;
    Fill pattern = BrushFill(state_.brushInfo);
    pattern.drawBg = true;  // blits paint the gaps of hatches in the background colour
    if (pattern.kind == Fill::kNothing && RopUsesPattern(rop3)) return true;
    QImage* img = Target();
    auto* base = reinterpret_cast<uint32_t*>(img->bits());
    size_t stride = static_cast<size_t>(img->bytesPerLine() / 4);
    for (int32_t y = box.top; y < box.bottom; ++y) {
      uint32_t* row = base + stride * y;
      for (int32_t x = box.left; x < box.right; ++x) {
        uint32_t p = 0;
        if (pattern.kind != Fill::kNothing) pattern.At(x, y, &p);
        row[x] = ApplyRop3(rop3, p, 0, row[x]);
      }
    }
    Damage(box);
    return true;
  }

  /*
  ** Stretches the source box (device pixels of src; the corners may run
  ** backwards to mirror) onto the destination corners, nearest pixel.
  ** sourceOpaque: the source's top bytes are 0xFF already (another context).
  */
  bool StretchFrom(DcRect dest, const DcConstPixels& src, DcRect sbox, uint32_t rop3, bool sourceOpaque) {
    int32_t dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    int32_t sw = sbox.right - sbox.left, sh = sbox.bottom - sbox.top;
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return true;
    // Mirroring: a negative width on one side only flips the picture.
    bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);
    DcRect d = Normalized(dest);
    DcRect s = Normalized(sbox);
    int32_t adw = d.right - d.left, adh = d.bottom - d.top;
    int32_t asw = s.right - s.left, ash = s.bottom - s.top;
    DcRect clipped = Intersect(d, DrawableBox());
    if (IsEmpty(clipped)) return true;
    Fill pattern = BrushFill(state_.brushInfo);
    pattern.drawBg = true;
    bool usesPattern = RopUsesPattern(rop3);
    QImage* img = Target();
    auto* base = reinterpret_cast<uint32_t*>(img->bits());
    size_t stride = static_cast<size_t>(img->bytesPerLine() / 4);
    std::vector<int32_t> columns(static_cast<size_t>(clipped.right - clipped.left));
    for (int32_t x = clipped.left; x < clipped.right; ++x) {
      int64_t i = x - d.left;
      if (flipX) i = adw - 1 - i;
      columns[static_cast<size_t>(x - clipped.left)] =
          s.left + static_cast<int32_t>((2 * i + 1) * asw / (2 * static_cast<int64_t>(adw)));
    }
    bool fast = rop3 == kRopSrcCopy && asw == adw && !flipX;
    bool rowCopy = fast && ash == adh && !flipY;
    DcRect touched{clipped.right, clipped.bottom, clipped.left, clipped.top};
    for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
      int64_t j = y - d.top;
      if (flipY) j = adh - 1 - j;
      int32_t sy = s.top + static_cast<int32_t>((2 * j + 1) * ash / (2 * static_cast<int64_t>(adh)));
      if (sy < 0 || sy >= src.height) continue;
      const uint32_t* srow = src.bits + static_cast<size_t>(src.stride) * sy;
      uint32_t* row = base + stride * y;
      int32_t first = -1, last = -1;
      if (rowCopy) {
        // Unscaled copy: the columns are consecutive; copy the part inside the source.
        int32_t x0 = clipped.left, x1 = clipped.right;
        while (x0 < x1 && (columns[static_cast<size_t>(x0 - clipped.left)] < 0)) ++x0;
        while (x1 > x0 && columns[static_cast<size_t>(x1 - 1 - clipped.left)] >= src.width) --x1;
        if (x1 > x0) {
          std::memcpy(row + x0, srow + columns[static_cast<size_t>(x0 - clipped.left)],
                      static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
          if (!sourceOpaque) {
            for (int32_t x = x0; x < x1; ++x) row[x] |= 0xFF000000u;
          }
          first = x0;
          last = x1 - 1;
        }
        if (first >= 0) {
          touched = {std::min(touched.left, first), std::min(touched.top, y), std::max(touched.right, last + 1),
                     std::max(touched.bottom, y + 1)};
        }
        continue;
      }
      for (int32_t x = clipped.left; x < clipped.right; ++x) {
        int32_t sx = columns[static_cast<size_t>(x - clipped.left)];
        if (sx < 0 || sx >= src.width) continue;
        if (fast) {
          row[x] = srow[sx] | 0xFF000000u;
        } else {
          uint32_t p = 0;
          if (usesPattern && pattern.kind != Fill::kNothing) pattern.At(x, y, &p);
          row[x] = ApplyRop3(rop3, p, srow[sx], row[x]);
        }
        if (first < 0) first = x;
        last = x;
      }
      if (first >= 0) {
        touched = {std::min(touched.left, first), std::min(touched.top, y),
                   std::max(touched.right, last + 1), std::max(touched.bottom, y + 1)};
      }
    }
    if (!IsEmpty(touched)) Damage(touched);
    return true;
  }

  // --- Text ---
  std::shared_ptr<const FontData> DeviceFont() {
    double sy = ScaleY();
    if (sy == 1.0 || !state_.fontData) return state_.fontData;
    if (scaledFor_ != state_.fontData || scaledBy_ != sy) {
      DcLogFont lf = state_.fontData->logFont;
      lf.height = static_cast<int32_t>(std::lround(-state_.fontData->pixelSize * sy));
      if (lf.height == 0) lf.height = -1;
      lf.width = static_cast<int32_t>(std::lround(lf.width * ScaleX()));
      scaled_ = dc_objects::MakeFontData(lf);
      scaledFor_ = state_.fontData;
      scaledBy_ = sy;
    }
    return scaled_;
  }
  /*
  ** The text as the font draws it, into the buffer: symbol codes as their
  ** Unicode characters, else UTF-8 decoded. The buffer keeps its storage
  ** from text to text, so ASCII and symbol texts (nearly every label) are
  ** converted without an allocation; other texts go through Qt's decoder.
  ** The font caches copy a text they keep, so the buffer stays unshared.
  */
  static void ConvertText(std::string_view text, const FontData& f, QString* out) {
    const bool symbol = f.logFont.charSet == kCharsetSymbol;
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!symbol && !ascii) {
      *out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
      return;
    }
    out->resize(static_cast<qsizetype>(text.size()));
    QChar* d = out->data();
    for (char c : text) {
      char16_t u = static_cast<unsigned char>(c);
      if (symbol) {
        u = SymbolCodeToUnicode(static_cast<uint8_t>(c));
        if (!u) u = u' ';
      }
      *d++ = QChar(u);
    }
  }
  /*
  ** The painter on the image for text, clipped to the device box: the one
  ** kept open since the last text on the same image, else begun now (its
  ** owner told first). Only the clip that differs is set again. Null when
  ** no painter can begin on the image.
  */
  QPainter* TextPainter(QImage* img, const DcRect& clip) {
    if (painterImage_ != img) {
      EndPainting();
      if (!img) return nullptr;
      PainterOpening();
      painterImage_ = img;
      if (!painter_.begin(img)) {
        painterImage_ = nullptr;
        PainterEnded();
        return nullptr;
      }
      painter_.setRenderHint(QPainter::TextAntialiasing, true);
      painterClipSet_ = false;
    }
    if (!painterClipSet_ || clip.left != painterClip_.left || clip.top != painterClip_.top ||
        clip.right != painterClip_.right || clip.bottom != painterClip_.bottom) {
      painter_.setClipRect(QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
      painterClip_ = clip;
      painterClipSet_ = true;
    }
    return &painter_;
  }
  /*
  ** A pen of the colour, from the few made last: a painter handed a kept
  ** pen shares its data, where a pen made (or recoloured) for each label
  ** is an allocation.
  */
  const QPen& TextPen(const QColor& colour) {
    for (const QPen& pen : textPens_) {
      if (pen.color() == colour) return pen;
    }
    QPen& pen = textPens_[nextTextPen_];
    nextTextPen_ = (nextTextPen_ + 1) % std::size(textPens_);
    pen = QPen(colour);
    return pen;
  }
  /* Copies the image's pixels in the device box (inside the image) into keptPixels_. */
  void KeepPixels(const DcRect& box) {
    if (IsEmpty(box)) return;
    const QImage* img = Target();
    const size_t w = static_cast<size_t>(box.right - box.left);
    keptPixels_.resize(w * static_cast<size_t>(box.bottom - box.top));
    uint32_t* out = keptPixels_.data();
    for (int32_t y = box.top; y < box.bottom; ++y, out += w) {
      std::memcpy(out, reinterpret_cast<const uint32_t*>(img->constScanLine(y)) + box.left, w * sizeof(uint32_t));
    }
  }
  /* Puts back the pixels KeepPixels copied from the box, except those inside the clip. */
  void RestorePixelsOutside(const DcRect& box, const DcRect& clip) {
    if (IsEmpty(box)) return;
    QImage* img = Target();
    auto* base = reinterpret_cast<uint32_t*>(img->bits());
    const size_t stride = static_cast<size_t>(img->bytesPerLine() / 4);
    const size_t w = static_cast<size_t>(box.right - box.left);
    const uint32_t* in = keptPixels_.data();
    for (int32_t y = box.top; y < box.bottom; ++y, in += w) {
      uint32_t* row = base + stride * static_cast<size_t>(y);
      const bool rowInside = y >= clip.top && y < clip.bottom;
      for (int32_t x = box.left; x < box.right; ++x) {
        if (!rowInside || x < clip.left || x >= clip.right) row[x] = in[x - box.left];
      }
    }
  }
  /* Draws one line of text with its top-left corner at device (x, y). */
  void DrawTextLine(const QString& s, const FontData& f, int32_t x, int32_t y, int32_t width,
                    const DcRect& clip) {
    int32_t h = f.metrics.height;
    DcRect cell = Intersect({x, y, x + width, y + h}, clip);
    // The glyphs as shaped the first time the text was drawn in the font.
    // The painter clips to the drawable box, which stays from line to line
    // (a new clip is a clip record and a span table of the image, built
    // for the first glyph the clip cuts); pixels the glyphs change beyond a
    // narrower clip are put back as they were, which is what clipping them
    // would have left.
    const FontData::Shaped& shaped = dc_objects::ShapedText(f, s);
    const DcRect drawable = DrawableBox();
    QPainter* painter = TextPainter(PainterTarget(), drawable);
    if (!painter) return;
    const QRect ink = shaped.ink.translated(x, y);
    const bool inside = ink.left() >= clip.left && ink.top() >= clip.top && ink.right() < clip.right &&
                        ink.bottom() < clip.bottom;
    const DcRect kept = inside ? DcRect{0, 0, 0, 0}
                               : Intersect({ink.left(), ink.top(), ink.right() + 1, ink.bottom() + 1}, drawable);
    KeepPixels(kept);
    if (state_.bkMode == kBkOpaque && !IsEmpty(cell)) {
      painter->fillRect(QRect(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top),
                        QColor::fromRgb(ToPixel(state_.bkColor)));
    }
    const QColor colour = QColor::fromRgb(ToPixel(state_.textColor));
    if (painter->pen().color() != colour) painter->setPen(TextPen(colour));
    // On the font's baseline.
    QPointF origin(x, y + f.metrics.ascent - shaped.ascent);
    for (const QGlyphRun& run : shaped.runs) painter->drawGlyphRun(origin, run);
    RestorePixelsOutside(kept, clip);
    // Italic and overhanging glyphs may reach a little past the advance.
    DcRect touched = Intersect({x - h / 4, y, x + width + h / 4, y + h}, clip);
    if (!IsEmpty(touched)) Damage(touched);
  }

  DcState state_;
  std::vector<DcState> saved_;  // entries past savedDepth_ are storage, not states
  size_t savedDepth_ = 0;
  // A pixel of a dashed outline with its angle from the start, for ordering.
  struct OutlinePixel {
    double key;
    int32_t x, y;
  };
  std::vector<DcPoint> strokePoints_;        // scratch of strokes
  std::vector<RasterPointD> polygonPoints_;  // scratch of polygon fills
  std::vector<OutlinePixel> outlinePixels_;  // scratch of dashed outlines
  int32_t stylePos_ = 0;
  QPainter painter_;                         // of text, kept open on painterImage_
  QImage* painterImage_ = nullptr;           // the image it is open on; null when ended
  DcRect painterClip_{0, 0, 0, 0};           // its clip, when painterClipSet_
  bool painterClipSet_ = false;
  QPen textPens_[4];                         // text pens made last
  std::vector<uint32_t> keptPixels_;         // pixels round glyphs cut by a clip
  size_t nextTextPen_ = 0;                   // the one made next
  QString text_;                             // scratch of the text being drawn or measured
  std::vector<std::pair<qsizetype, qsizetype>> lines_;  // scratch of its lines: start and length
  std::vector<int32_t> lineWidths_;          // and their advances
  std::shared_ptr<const FontData> scaled_;
  std::shared_ptr<const FontData> scaledFor_;
  double scaledBy_ = 1.0;
};

bool RasterDc::GetTextExtentExPoint(std::string_view text, int32_t maxExtent, int32_t* fit,
                                    std::span<int32_t> extents, DcSize* size) {
  auto f = DeviceFont();
  bool symbol = f->logFont.charSet == kCharsetSymbol;
  double sx = ScaleX();
  int32_t total = 0;
  int32_t fitBytes = 0;
  bool fitting = true;
  for (size_t i = 0; i < text.size();) {
    size_t n = symbol ? 1 : Utf8Length(text, i);
    ConvertText(text.substr(i, n), *f, &text_);
    total += dc_objects::TextAdvance(*f, text_);
    int32_t logical = static_cast<int32_t>(std::lround(total / sx));
    if (extents.size() >= text.size()) {
      for (size_t k = 0; k < n; ++k) extents[i + k] = logical;
    }
    if (fitting && logical <= maxExtent) {
      fitBytes = static_cast<int32_t>(i + n);
    } else {
      fitting = false;
    }
    i += n;
  }
  if (fit) *fit = fitBytes;
  if (size) {
    size->cx = static_cast<int32_t>(std::lround(total / sx));
    size->cy = static_cast<int32_t>(std::lround(f->metrics.height / ScaleY()));
  }
  return true;
}

bool RasterDc::TextOut(int32_t x, int32_t y, std::string_view text) {
  auto f = DeviceFont();
  ConvertText(text, *f, &text_);
  const QString& s = text_;
  int32_t width = dc_objects::TextAdvance(*f, s);
  bool updateCp = (state_.textAlign & kAlignUpdateCp) != 0;
  DcPoint ref = updateCp ? state_.position : DcPoint{x, y};
  DcPoint d = ToDevice(ref.x, ref.y);
  int32_t left = d.x;
  switch (state_.textAlign & kAlignCenter) {
    case kAlignRight:
      left = d.x - width;
      break;
    case kAlignCenter:
      left = d.x - width / 2;
      break;
    default:
      break;
  }
  int32_t top = d.y;
  switch (state_.textAlign & kAlignBaseline) {
    case kAlignBaseline:
      top = d.y - f->metrics.ascent;
      break;
    case kAlignBottom:
      top = d.y - f->metrics.height;
      break;
    default:
      break;
  }
  if (!s.isEmpty()) DrawTextLine(s, *f, left, top, width, DrawableBox());
  if (updateCp && (state_.textAlign & kAlignCenter) == kAlignLeft) {
    state_.position.x += static_cast<int32_t>(std::lround(width / ScaleX()));
  }
  return true;
}

int32_t RasterDc::DrawText(std::string_view text, DcRect* rect, uint32_t format) {
  if (!rect) return 0;
  auto f = DeviceFont();
  // Lines, with "&" prefixes removed unless told not to: spans of the
  // converted text, measured without copying it.
  ConvertText(text, *f, &text_);
  if (!(format & kDtNoPrefix)) {
    QChar* d = text_.data();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < text_.size(); ++i) {
      if (d[i] == u'&' && i + 1 < text_.size()) ++i;
      else if (d[i] == u'&') continue;
      d[kept++] = d[i];
    }
    text_.truncate(kept);
  }
  lines_.clear();
  if (format & kDtSingleLine) {
    lines_.emplace_back(0, text_.size());
  } else {
    for (qsizetype start = 0;;) {
      qsizetype end = text_.indexOf(u'\n', start);
      qsizetype stop = end < 0 ? text_.size() : end;
      qsizetype length = stop - start;
      if (length > 0 && text_[stop - 1] == u'\r') --length;
      lines_.emplace_back(start, length);
      if (end < 0) break;
      start = end + 1;
    }
  }
  auto line = [&](size_t i) { return QString::fromRawData(text_.constData() + lines_[i].first, lines_[i].second); };
  int32_t lineHeight = f->metrics.height;
  int32_t widest = 0;
  lineWidths_.clear();
  for (size_t i = 0; i < lines_.size(); ++i) {
    lineWidths_.push_back(dc_objects::TextAdvance(*f, line(i)));
    widest = std::max(widest, lineWidths_.back());
  }
  double sx = ScaleX(), sy = ScaleY();
  int32_t totalHeight = lineHeight * static_cast<int32_t>(lines_.size());
  int32_t logicalHeight = static_cast<int32_t>(std::lround(totalHeight / sy));
  if (format & kDtCalcRect) {
    rect->right = rect->left + static_cast<int32_t>(std::lround(widest / sx));
    rect->bottom = rect->top + logicalHeight;
    return logicalHeight;
  }
  DcRect box = DeviceBox(rect->left, rect->top, rect->right, rect->bottom);
  DcRect clip = DrawableBox();
  if (!(format & kDtNoClip)) clip = Intersect(clip, box);
  int32_t y = box.top;
  if (format & kDtSingleLine) {
    if (format & kDtVCenter) y = box.top + (box.bottom - box.top - lineHeight) / 2;
    else if (format & kDtBottom) y = box.bottom - lineHeight;
  }
  for (size_t i = 0; i < lines_.size(); ++i, y += lineHeight) {
    int32_t x = box.left;
    if (format & kDtRight) x = box.right - lineWidths_[i];
    else if (format & kDtCenter) x = box.left + (box.right - box.left - lineWidths_[i]) / 2;
    if (lines_[i].second > 0) DrawTextLine(line(i), *f, x, y, lineWidths_[i], clip);
  }
  return logicalHeight;
}

// --- Back ends ------------------------------------------------------------------

// A context over an image the caller owns.
class ImageDc final : public RasterDc {
 public:
  ImageDc(QImage* image, int32_t dpi) : RasterDc(dpi), image_(image) {}
  ~ImageDc() override { EndPainting(); }

 protected:
  QImage* Target() override { return image_; }
  /*
  ** The caller owns the image and may paint, copy or replace it between
  ** any two calls, unseen: the painter draws on an image of this context's
  ** own over the caller's pixels, which the caller's painters never meet.
  ** Each text first unshares the caller's pixels (a copy made since keeps
  ** its own), and a painter left over pixels the image no longer holds
  ** (replaced, or unshared into new ones) ends before anything is drawn.
  */
  QImage* PainterTarget() override {
    if (!image_ || image_->isNull()) return nullptr;
    uchar* bits = image_->bits();
    if (over_.constBits() == bits && over_.width() == image_->width() && over_.height() == image_->height() &&
        over_.bytesPerLine() == image_->bytesPerLine() && over_.format() == image_->format()) {
      return &over_;
    }
    EndPainting();
    over_ = QImage(bits, image_->width(), image_->height(), image_->bytesPerLine(), image_->format());
    return &over_;
  }

 private:
  QImage* image_;
  QImage over_;  // over the pixels of *image_ when the painter began
};

// A memory context: draws into the bitmap selected into it.
class MemoryDc final : public RasterDc {
 public:
  explicit MemoryDc(int32_t dpi) : RasterDc(dpi) {
    bitmap_ = dc_objects::Stock(kStockDefaultBitmap);
    target_ = dc_objects::Bitmap(bitmap_);
  }
  ~MemoryDc() override {
    EndPainting();
    if (BitmapData* b = dc_objects::Bitmap(bitmap_); b && b->selectedInto == this) b->selectedInto = nullptr;
  }

 protected:
  /*
  ** The selected bitmap's image, through its data kept at selection: a
  ** bitmap selected here is not deleted (Delete refuses it) and a stock one
  ** never is, and the table holds each bitmap's data at one address for its
  ** life, so the handle need not be looked up for every primitive.
  */
  QImage* Target() override { return target_ ? &target_->image : nullptr; }
  DcObject SelectBitmap(DcObject bitmap) override {
    BitmapData* b = dc_objects::Bitmap(bitmap);
    if (!b) return 0;
    bool stock = dc_objects::IsStock(bitmap);
    if (!stock && b->selectedInto && b->selectedInto != this) return 0;
    EndPainting();
    DcObject old = bitmap_;
    if (BitmapData* o = dc_objects::Bitmap(old); o && o->selectedInto == this) o->selectedInto = nullptr;
    if (!stock) b->selectedInto = this;
    bitmap_ = bitmap;
    target_ = b;
    Damage(kAllPixels);  // other pixels now: every one of them changed
    return old;
  }
  DcObject CurrentBitmap() override { return bitmap_; }
  // A stock bitmap is selected into many contexts: the painter of another
  // one on it ends first.
  void PainterOpening() override {
    BitmapData* b = dc_objects::Bitmap(bitmap_);
    if (!b || b->painter == this) return;
    dc_objects::EndBitmapPainter(b);
    b->painter = this;
  }
  void PainterEnded() override {
    if (BitmapData* b = dc_objects::Bitmap(bitmap_); b && b->painter == this) b->painter = nullptr;
  }
  void Damage(const DcRect& box) override {
    if (changeHook_) changeHook_(changeContext_, box);
  }

 public:
  // Where the changes of the selected bitmap's pixels are reported (SetPixelChangeHook).
  PixelChangeHook changeHook_ = nullptr;
  void* changeContext_ = nullptr;

 private:
  DcObject bitmap_;
  BitmapData* target_ = nullptr;  // bitmap_'s data
};

// The window's context: draws into the front image and reports the damage.
class WindowDc final : public RasterDc {
 public:
  explicit WindowDc(WindowSurface* surface) : RasterDc(0), surface_(surface) {}
  ~WindowDc() override { EndPainting(); }

 protected:
  QImage* Target() override { return &surface_->ContextImage(); }
  void PainterOpening() override { surface_->KeepPainter(this); }
  void PainterEnded() override { surface_->PainterEnded(this); }
  void Damage(const DcRect& box) override {
    surface_->Damaged(QRect(box.left, box.top, box.right - box.left, box.bottom - box.top));
  }

 private:
  WindowSurface* surface_;
};

std::unique_ptr<DeviceContext> RasterDc::CreateCompatibleDc() {
  if (!dc_objects::AllowMemoryDc()) return nullptr;
  return std::make_unique<MemoryDc>(dpi_);
}

}  // namespace

std::unique_ptr<DeviceContext> CreateMemoryDc() {
  if (!dc_objects::AllowMemoryDc()) return nullptr;
  return std::make_unique<MemoryDc>(0);
}

std::unique_ptr<DeviceContext> CreateMeasureDc() { return std::make_unique<MemoryDc>(0); }

std::unique_ptr<DeviceContext> CreateImageDc(QImage* image, int32_t dpi) {
  return std::make_unique<ImageDc>(image, dpi);
}

std::unique_ptr<DeviceContext> CreateWindowDc(WindowSurface* surface) {
  return std::make_unique<WindowDc>(surface);
}

bool SetPixelChangeHook(DeviceContext* dc, PixelChangeHook hook, void* context) {
  auto* memory = dynamic_cast<MemoryDc*>(dc);
  if (!memory) return false;
  memory->changeHook_ = hook;
  memory->changeContext_ = hook ? context : nullptr;
  return true;
}

void* PixelChangeHookContext(DeviceContext* dc) {
  auto* memory = dynamic_cast<MemoryDc*>(dc);
  return memory && memory->changeHook_ ? memory->changeContext_ : nullptr;
}

QImage* BitmapImage(DcObject bitmap) {
  BitmapData* b = dc_objects::Bitmap(bitmap);
  if (!b) return nullptr;
  dc_objects::EndBitmapPainter(b);
  return &b->image;
}

int32_t ScreenDpi() { return g_screenDpi; }
void SetScreenDpi(int32_t dpi) {
  if (dpi > 0) g_screenDpi = dpi;
}

WindowSurface::~WindowSurface() {
  if (KeptPainter* p = std::exchange(painter_, nullptr)) p->EndPainting();
}

QImage& WindowSurface::Image() {
  if (KeptPainter* p = std::exchange(painter_, nullptr)) p->EndPainting();
  return image_;
}

void WindowSurface::KeepPainter(KeptPainter* painter) {
  if (painter_ && painter_ != painter) std::exchange(painter_, nullptr)->EndPainting();
  painter_ = painter;
}

void WindowSurface::Resize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (image_.width() == width && image_.height() == height) return;
  // The image's data is replaced, and the engine of a painter on it with it.
  if (KeptPainter* p = std::exchange(painter_, nullptr)) p->EndPainting();
  QImage next(width, height, QImage::Format_RGB32);
  next.fill(0xFFFFFFFF);
  if (!image_.isNull()) {
    QPainter p(&next);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, image_);
  }
  image_ = std::move(next);
}
