/*
 * Turns DeviceContext calls into records of a picture format by way of the virtual Write methods,
 * while a measuring context, the shadow, holds the selected objects, colours, modes and current
 * position. The recorder keeps the mapping and the clip itself, and stacks them in step with the
 * shadow's saves. A drawing call works out a device box, unites it into bounds_ and passes its
 * logical coordinates to a writer. Record() sets broken_ at the first failed write; after that
 * drawing calls fail, but state calls still update the shadow. Pens, brushes and fonts are written
 * when first selected, and a delete record waits until its object is no longer current.
 */
#include "platform/metafile/recorder_base.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <cstring>

#include "platform/dc_objects.h"
#include "platform/raster_dc.h"

namespace metafile {

namespace {

// Shared by the recorders of the whole process: SetMetafileRecordFaults sets it and AllowRecord
// uses it up.
int32_t g_recordFaults = 0;

// The numbers StockNumber tries. A stock object absent from this list is taken for an ordinary one
// and gets a create record and a slot.
constexpr int32_t kStockNumbers[] = {kStockWhiteBrush, kStockLightGrayBrush, kStockGrayBrush,
                                     kStockDarkGrayBrush, kStockBlackBrush,   kStockNullBrush,
                                     kStockWhitePen,      kStockBlackPen,     kStockNullPen,
                                     kStockSystemFont,    kStockDefaultGuiFont};

// Expects two boxes that are not inverted, since an inverted one would still stretch the result;
// AddBounds drops such boxes first.
DcRect Unite(const DcRect& a, const DcRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Bits 16 to 23 of a ternary raster operation are a truth table indexed by pattern (4), source (2)
// and destination (1). The source matters when the entries with its bit set differ from those with
// it clear. For 0xCC (source copy) the halves are 0x33 and 0, so it does; for 0xF0 (pattern copy)
// both are 0x30, so it does not.
bool RopUsesSource(uint32_t rop3) {
  uint32_t t = (rop3 >> 16) & 0xFF;
  return ((t >> 2) & 0x33) != (t & 0x33);
}

/* A box's corners as two points, for bounds. */
void Corners(int32_t l, int32_t t, int32_t r, int32_t b, DcPoint out[2]) {
  // Right and bottom are exclusive in a box but inclusive in bounds, hence the 1 taken off after
  // sorting: edges 10 and 20, in either order, give 10 and 19.
  out[0] = {std::min(l, r), std::min(t, b)};
  out[1] = {std::max(l, r) - 1, std::max(t, b) - 1};
}

}  // namespace

bool MakeDib(const DcConstPixels& px, int32_t x, int32_t y, int32_t w, int32_t h, DibBlock* dib) {
  // Comparing x with width - w, not x + w with width, keeps a large x from overflowing the sum; w
  // and h are already known to be positive here.
  if (!px.bits || w <= 0 || h <= 0 || x < 0 || y < 0 || x > px.width - w || y > px.height - h) return false;
  dib->width = w;
  dib->height = h;
  // The cast comes first so that the whole product is computed in size_t and not in 32-bit int.
  dib->pixels.assign(static_cast<size_t>(w) * h * 4, 0);
  for (int32_t row = 0; row < h; ++row) {
    const uint32_t* source = px.bits + static_cast<size_t>(y + row) * px.stride + x;
    // The source runs top row first and the DIB bottom row first, so with h = 3 source row 0 lands
    // in DIB row 2.
    uint8_t* out = dib->pixels.data() + static_cast<size_t>(h - 1 - row) * w * 4;
    for (int32_t i = 0; i < w; ++i) {
      uint32_t p = source[i];
      out[4 * i] = static_cast<uint8_t>(p);
      out[4 * i + 1] = static_cast<uint8_t>(p >> 8);
      out[4 * i + 2] = static_cast<uint8_t>(p >> 16);
      // Whatever the source holds in its top byte is dropped; the fourth byte of a 32-bit DIB
      // pixel is reserved.
      out[4 * i + 3] = 0;
    }
  }
  return true;
}

bool MonoPatternRows(DcObject brush, uint8_t rows[8]) {
  const BrushInfo* info = dc_objects::Brush(brush);
  // On failure rows is left as the caller had it.
  if (!info || info->style != kBrushPattern) return false;
  std::memcpy(rows, info->pattern, 8);
  return true;
}

DcRect DeviceBounds(DeviceContext* dc, const DcPoint* points, size_t count, int32_t grow) {
  // Starts inverted, so that the first point sets all four edges.
  DcRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  constexpr size_t kChunk = 64;
  DcPoint buffer[kChunk];
  for (size_t i = 0; i < count; i += kChunk) {
    size_t n = std::min(kChunk, count - i);
    // LogicalToDevice converts in place, so the points go through a copy on the stack, 64 at a
    // time. The caller's array stays in logical units for the record, and no heap memory is needed
    // for a long polyline.
    std::memcpy(buffer, points + i, n * sizeof(DcPoint));
    dc->LogicalToDevice({buffer, n});
    for (size_t k = 0; k < n; ++k) {
      r.left = std::min(r.left, buffer[k].x);
      r.top = std::min(r.top, buffer[k].y);
      r.right = std::max(r.right, buffer[k].x);
      r.bottom = std::max(r.bottom, buffer[k].y);
    }
  }
  // No points give an inverted box, which AddBounds ignores. A box of zeros would not do, since
  // inclusive bounds make it one pixel.
  if (count == 0) return {0, 0, -1, -1};
  return {r.left - grow, r.top - grow, r.right + grow, r.bottom + grow};
}

RecorderBase::RecorderBase() : shadow_(CreateMeasureDc()) {}
RecorderBase::~RecorderBase() = default;

bool RecorderBase::AllowRecord() {
  if (g_recordFaults == 0) return true;
  // A count of 2 refuses two calls and lets the third through. A negative count is not counted
  // down, so it refuses until it is set again.
  if (g_recordFaults > 0) --g_recordFaults;
  return false;
}

/*
** Appends bytes to a picture. Past kQuadrupleFrom the buffer grows four
** times at a time, not two: each growth copies what was written into fresh
** memory, whose every page is a fault of its own once the buffer is past
** the C library's threshold for fresh blocks, so the copies' pages are a
** third of what doubling touches; the capacity not yet written is never
** touched. Both recorders' pictures grow this way.
*/
void RecorderBase::PutBytes(std::vector<uint8_t>* picture, const uint8_t* b, size_t n) {
  constexpr size_t kQuadrupleFrom = size_t{64} << 10;
  const size_t needed = picture->size() + n;
  if (needed > picture->capacity() && picture->capacity() >= kQuadrupleFrom) {
    // The larger of the two covers an append that even four times the capacity could not hold. A
    // full 64 KiB buffer taking a small record goes to 256 KiB; smaller buffers are left to the
    // vector's own growth.
    picture->reserve(std::max(needed, picture->capacity() * 4));
  }
  picture->insert(picture->end(), b, b + n);
}

void RecorderBase::AddBounds(const DcRect& box) {
  // Equal edges still mean one pixel, so only a truly inverted box is skipped, such as that of a
  // text line lying wholly outside its clip.
  if (box.right < box.left || box.bottom < box.top) return;
  bounds_ = hasBounds_ ? Unite(bounds_, box) : box;
  hasBounds_ = true;
}

// The pen's width is in logical units, so it is measured as the distance between two mapped
// points, where the origins cancel out. Half of it plus one pixel is added on each side: width 5
// in kMapText gives 5 / 2 + 1 = 3. A width of 0 counts as 1.
DcRect RecorderBase::PenBounds(const DcPoint* points, size_t count) {
  DcLogPen pen{};
  shadow_->GetLogPen(shadow_->GetCurrentObject(kDcObjectPen), &pen);
  DcPoint corner[2] = {{0, 0}, {std::max(pen.width, 1), 0}};
  LogicalToDevice(corner);
  int32_t half = std::abs(corner[1].x - corner[0].x) / 2 + 1;
  return DeviceBounds(this, points, count, half);
}

int32_t RecorderBase::StockNumber(DcObject object) {
  for (int32_t n : kStockNumbers) {
    // Stock objects are recognised by comparing handles with what the shadow returns for each
    // number; -1 means none matched.
    if (shadow_->GetStockObject(n) == object) return n;
  }
  return -1;
}

// --- Objects ---------------------------------------------------------------------

DcObject RecorderBase::CreatePen(int32_t style, int32_t width, DcColor color) {
  // Creating an object writes nothing. EnsureWritten makes the record when the object is first
  // selected, so an unused one takes no slot in the picture.
  return shadow_->CreatePen(style, width, color);
}
DcObject RecorderBase::CreateSolidBrush(DcColor color) { return shadow_->CreateSolidBrush(color); }
DcObject RecorderBase::CreateHatchBrush(int32_t hatch, DcColor color) { return shadow_->CreateHatchBrush(hatch, color); }
DcObject RecorderBase::CreatePatternBrush(const uint8_t rows[8]) { return shadow_->CreatePatternBrush(rows); }
DcObject RecorderBase::CreateFontIndirect(const DcLogFont& font) { return shadow_->CreateFontIndirect(font); }
DcObject RecorderBase::CreateCompatibleBitmap(int32_t width, int32_t height) {
  return shadow_->CreateCompatibleBitmap(width, height);
}
DcObject RecorderBase::GetStockObject(int32_t which) { return shadow_->GetStockObject(which); }
int32_t RecorderBase::GetObjectType(DcObject object) { return shadow_->GetObjectType(object); }
bool RecorderBase::GetLogPen(DcObject pen, DcLogPen* out) { return shadow_->GetLogPen(pen, out); }
bool RecorderBase::GetLogBrush(DcObject brush, DcLogBrush* out) { return shadow_->GetLogBrush(brush, out); }
bool RecorderBase::GetLogFont(DcObject font, DcLogFont* out) { return shadow_->GetLogFont(font, out); }
DcObject RecorderBase::GetCurrentObject(int32_t type) { return shadow_->GetCurrentObject(type); }
std::unique_ptr<DeviceContext> RecorderBase::CreateCompatibleDc() { return CreateMemoryDc(); }

bool RecorderBase::DeleteObject(DcObject object) {
  // The type must be read before the shadow deletes the object, because the check for the current
  // object below needs it.
  int32_t type = shadow_->GetObjectType(object);
  auto it = written_.find(object);
  if (it != written_.end()) {
    uint32_t slot = it->second;
    // The entry goes even when the delete record is put off, so that a later object with the same
    // handle is not taken for the old slot. The slot lives on in pendingDeletes_.
    written_.erase(it);
    if (shadow_->GetCurrentObject(type) == object) {
      pendingDeletes_.push_back({object, type, slot});
    } else if (!broken_) {
      Record(WriteDelete(slot));
    }
  }
  return shadow_->DeleteObject(object);
}

bool RecorderBase::EnsureWritten(DcObject object, int32_t type, uint32_t* slot) {
  auto it = written_.find(object);
  if (it != written_.end()) {
    *slot = it->second;
    return true;
  }
  // The slot enters the table only after its create record succeeded, so later selections cannot
  // refer to an object the picture lacks.
  if (!Record(WriteCreate(object, type, slot))) return false;
  written_[object] = *slot;
  return true;
}

bool RecorderBase::ReselectCurrent(int32_t type) {
  uint32_t slot = 0;
  // This goes by slot even for a stock object. Only the creation passes through Record(); a failed
  // select is returned and does not set broken_ here.
  return EnsureWritten(shadow_->GetCurrentObject(type), type, &slot) && WriteSelect(slot);
}

void RecorderBase::FlushPendingDeletes() {
  // The index moves on only past entries that stay; after an erase the next entry has slid into
  // the same place.
  for (size_t i = 0; i < pendingDeletes_.size();) {
    const Pending& p = pendingDeletes_[i];
    if (shadow_->GetCurrentObject(p.type) == p.object) {
      ++i;
      continue;
    }
    // The slot is used before the erase, which would leave p referring to another entry. A broken
    // recorder drops the entry without a record.
    if (!broken_) Record(WriteDelete(p.slot));
    pendingDeletes_.erase(pendingDeletes_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

DcObject RecorderBase::SelectObject(DcObject object) {
  int32_t type = shadow_->GetObjectType(object);
  // Other types, and handles the shadow does not know as one of these three, answer 0 and change
  // nothing.
  if (type != kDcObjectPen && type != kDcObjectBrush && type != kDcObjectFont) return 0;  // no bitmaps in a picture
  if (!broken_) {
    int32_t stock = HasStockObjects() ? StockNumber(object) : -1;
    if (stock >= 0) {
      Record(WriteSelectStock(stock));
    } else {
      // A format without stock objects writes a stock object as one of its own.
      uint32_t slot = 0;
      if (EnsureWritten(object, type, &slot)) Record(WriteSelect(slot));
    }
  }
  // The shadow follows even when the record failed, so current objects and text measurements stay
  // right for the caller.
  DcObject old = shadow_->SelectObject(object);
  // Must come after the shadow's selection, since it asks the shadow what is current. It also puts
  // the delete record behind the select record that released the object.
  FlushPendingDeletes();
  return old;
}

// --- State -----------------------------------------------------------------------

int32_t RecorderBase::SaveDc() {
  if (!broken_) Record(WriteSaveDc());
  // The shadow knows nothing of the picture's clip and mapping, so they are stacked here, one
  // entry for each save.
  saved_.push_back({hasClip_, clip_, mapping_});
  return shadow_->SaveDc();
}

bool RecorderBase::RestoreDc(int32_t level) {
  int32_t depth = static_cast<int32_t>(saved_.size());
  // A negative level counts back from the newest save, a positive one is the level itself. With
  // three saves, -1 gives 3 and -3 gives 1; level 0 stays 0 and is refused below.
  int32_t target = level < 0 ? depth + 1 + level : level;
  if (target < 1 || target > depth) return false;
  // The writer gets the relative form whichever form the caller used: level 2 of 3 becomes 2 - 3 -
  // 1 = -2.
  if (!broken_) Record(WriteRestoreDc(target - depth - 1));
  hasClip_ = saved_[target - 1].hasClip;
  clip_ = saved_[target - 1].clip;
  mapping_ = saved_[target - 1].mapping;
  // Drops the restored level and all saves above it, so it has to follow the three reads.
  saved_.resize(target - 1);
  bool restored = shadow_->RestoreDc(level);
  // Restoring can bring back other objects, which frees those whose deletion was waiting for that.
  FlushPendingDeletes();
  return restored;
}

// The setters made by this macro change the shadow first and whether or not the recorder is
// broken, so the getters and the text layout, which read the shadow, follow the caller. Signed
// values reach the writer as their 32-bit pattern.
#define DVL_STATE_SETTER(Name, Type, Record_)                 \
  Type RecorderBase::Name(Type value) {                       \
    Type old = shadow_->Name(value);                          \
    if (!broken_) Record(WriteState(Record_, static_cast<uint32_t>(value))); \
    return old;                                               \
  }
DVL_STATE_SETTER(SetTextColor, DcColor, StateRecord::kTextColor)
DVL_STATE_SETTER(SetBkColor, DcColor, StateRecord::kBkColor)
DVL_STATE_SETTER(SetBkMode, int32_t, StateRecord::kBkMode)
DVL_STATE_SETTER(SetRop2, int32_t, StateRecord::kRop2)
DVL_STATE_SETTER(SetPolyFillMode, int32_t, StateRecord::kFillMode)
DVL_STATE_SETTER(SetStretchBltMode, int32_t, StateRecord::kStretchMode)
DVL_STATE_SETTER(SetTextAlign, uint32_t, StateRecord::kTextAlign)
#undef DVL_STATE_SETTER

DcColor RecorderBase::GetTextColor() { return shadow_->GetTextColor(); }
DcColor RecorderBase::GetBkColor() { return shadow_->GetBkColor(); }
int32_t RecorderBase::GetBkMode() { return shadow_->GetBkMode(); }
int32_t RecorderBase::GetRop2() { return shadow_->GetRop2(); }
int32_t RecorderBase::GetPolyFillMode() { return shadow_->GetPolyFillMode(); }
int32_t RecorderBase::GetStretchBltMode() { return shadow_->GetStretchBltMode(); }
uint32_t RecorderBase::GetTextAlign() { return shadow_->GetTextAlign(); }

DcPoint RecorderBase::SetBrushOrg(int32_t x, int32_t y) {
  if (!broken_) Record(WritePoint(PointRecord::kBrushOrg, x, y));
  return shadow_->SetBrushOrg(x, y);
}
DcPoint RecorderBase::GetBrushOrg() { return shadow_->GetBrushOrg(); }

// --- Mapping ---------------------------------------------------------------------

int32_t RecorderBase::SetMapMode(int32_t mode) {
  // Any other mode is refused with 0 and leaves no record. Extents survive a change of mode:
  // kMapText merely ignores them.
  if (mode != kMapText && mode != kMapIsotropic && mode != kMapAnisotropic) return 0;
  if (!broken_) Record(WriteState(StateRecord::kMapMode, static_cast<uint32_t>(mode)));
  return std::exchange(mapping_.mode, mode);
}

DcMapping RecorderBase::GetMapping() { return mapping_; }

void RecorderBase::SetMapping(const DcMapping& m, bool withOrigins) {
  // The mode goes first because the extent setters keep their values only outside kMapText.
  SetMapMode(m.mode);
  if (m.windowExtent.cx != 0 && m.windowExtent.cy != 0) SetWindowExt(m.windowExtent.cx, m.windowExtent.cy);
  if (m.viewportExtent.cx != 0 && m.viewportExtent.cy != 0) SetViewportExt(m.viewportExtent.cx, m.viewportExtent.cy);
  if (withOrigins) {
    SetWindowOrg(m.windowOrigin.x, m.windowOrigin.y);
    SetViewportOrg(m.viewportOrigin.x, m.viewportOrigin.y);
  }
}

DcPoint RecorderBase::SetWindowOrg(int32_t x, int32_t y) {
  if (!broken_) Record(WritePoint(PointRecord::kWindowOrg, x, y));
  return std::exchange(mapping_.windowOrigin, DcPoint{x, y});
}
DcSize RecorderBase::SetWindowExt(int32_t cx, int32_t cy) {
  if (!broken_) Record(WritePoint(PointRecord::kWindowExt, cx, cy));
  DcSize old = mapping_.windowExtent;
  // The record is written in any case, but the recorder's own mapping takes no zero extent,
  // because the conversions below divide by it.
  if (mapping_.mode != kMapText && cx != 0 && cy != 0) mapping_.windowExtent = {cx, cy};
  return old;
}
DcPoint RecorderBase::SetViewportOrg(int32_t x, int32_t y) {
  if (!broken_) Record(WritePoint(PointRecord::kViewportOrg, x, y));
  return std::exchange(mapping_.viewportOrigin, DcPoint{x, y});
}
DcSize RecorderBase::SetViewportExt(int32_t cx, int32_t cy) {
  if (!broken_) Record(WritePoint(PointRecord::kViewportExt, cx, cy));
  DcSize old = mapping_.viewportExtent;
  if (mapping_.mode != kMapText && cx != 0 && cy != 0) mapping_.viewportExtent = {cx, cy};
  return old;
}

void RecorderBase::LogicalToDevice(std::span<DcPoint> points) {
  const DcMapping& m = mapping_;
  for (DcPoint& p : points) {
    if (m.mode == kMapText) {
      p = {p.x - m.windowOrigin.x + m.viewportOrigin.x, p.y - m.windowOrigin.y + m.viewportOrigin.y};
    } else {
      // The product is formed in double, where it cannot overflow as in int, and halves round away
      // from zero. With window origin 100 and extent 1000, viewport origin 20 and extent 500, x =
      // 300 gives 200 * 500 / 1000 + 20 = 120.
      p = {static_cast<int32_t>(std::llround(static_cast<double>(p.x - m.windowOrigin.x) * m.viewportExtent.cx /
                                             m.windowExtent.cx)) + m.viewportOrigin.x,
           static_cast<int32_t>(std::llround(static_cast<double>(p.y - m.windowOrigin.y) * m.viewportExtent.cy /
                                             m.windowExtent.cy)) + m.viewportOrigin.y};
    }
  }
}

void RecorderBase::DeviceToLogical(std::span<DcPoint> points) {
  const DcMapping& m = mapping_;
  for (DcPoint& p : points) {
    if (m.mode == kMapText) {
      p = {p.x - m.viewportOrigin.x + m.windowOrigin.x, p.y - m.viewportOrigin.y + m.windowOrigin.y};
    } else {
      // The inverse, with the extents swapped: 120 goes back to 100 * 1000 / 500 + 100 = 300.
      // Rounding can lose a unit under such a scale, as 301 maps to 121 and returns as 302.
      p = {static_cast<int32_t>(std::llround(static_cast<double>(p.x - m.viewportOrigin.x) * m.windowExtent.cx /
                                             m.viewportExtent.cx)) + m.windowOrigin.x,
           static_cast<int32_t>(std::llround(static_cast<double>(p.y - m.viewportOrigin.y) * m.windowExtent.cy /
                                             m.viewportExtent.cy)) + m.windowOrigin.y};
    }
  }
}

// --- Clipping --------------------------------------------------------------------

int32_t RecorderBase::IntersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!broken_) Record(WriteBox(BoxRecord::kIntersectClip, {left, top, right, bottom}, {}, {}, {}));
  DcPoint c[2] = {{left, top}, {right, bottom}};
  // The record keeps logical units, but the recorder's copy is held in device pixels, so a later
  // change of mapping does not move a clip already set.
  LogicalToDevice(c);
  // Extents of opposite sign flip an axis, so the corners are sorted after mapping.
  DcRect r{std::min(c[0].x, c[1].x), std::min(c[0].y, c[1].y), std::max(c[0].x, c[1].x), std::max(c[0].y, c[1].y)};
  if (hasClip_) {
    // Boxes that do not meet leave an inverted result. It is kept as it is: further intersections
    // only move the edges inward, so the clip stays empty until a reset or a restore.
    r = {std::max(r.left, clip_.left), std::max(r.top, clip_.top), std::min(r.right, clip_.right),
         std::min(r.bottom, clip_.bottom)};
  }
  clip_ = r;
  hasClip_ = true;
  return clip_.left >= clip_.right || clip_.top >= clip_.bottom ? kRegionNull : kRegionSimple;
}

int32_t RecorderBase::ResetClip() {
  if (!broken_) Record(WriteResetClip());
  // clip_ keeps its old value; hasClip_ alone decides whether it counts.
  hasClip_ = false;
  return kRegionSimple;
}

int32_t RecorderBase::GetClipBox(DcRect* box) {
  // Without a clip the answer is the range of 16-bit coordinates, in logical units whatever the
  // mapping.
  if (!hasClip_) {
    *box = {-32768, -32768, 32767, 32767};
    return kRegionSimple;
  }
  DcPoint c[2] = {{clip_.left, clip_.top}, {clip_.right, clip_.bottom}};
  // The clip is converted through the mapping in force now, which may differ from the one it was
  // set under. The corners are sorted again afterwards, so an empty clip shows in the return value
  // and not in the box.
  DeviceToLogical(c);
  *box = {std::min(c[0].x, c[1].x), std::min(c[0].y, c[1].y), std::max(c[0].x, c[1].x), std::max(c[0].y, c[1].y)};
  return clip_.left >= clip_.right || clip_.top >= clip_.bottom ? kRegionNull : kRegionSimple;
}

// --- Drawing ---------------------------------------------------------------------

DcPoint RecorderBase::MoveTo(int32_t x, int32_t y) {
  if (!broken_) Record(WritePoint(PointRecord::kMoveTo, x, y));
  return shadow_->MoveTo(x, y);
}
DcPoint RecorderBase::GetCurrentPosition() { return shadow_->GetCurrentPosition(); }

bool RecorderBase::LineTo(int32_t x, int32_t y) {
  // The start of the line has to be read before the shadow's position moves to its end.
  DcPoint line[2] = {shadow_->GetCurrentPosition(), {x, y}};
  shadow_->MoveTo(x, y);
  if (broken_) return false;
  AddBounds(PenBounds(line, 2));
  return Record(WritePoint(PointRecord::kLineTo, x, y));
}

bool RecorderBase::Polyline(std::span<const DcPoint> points) {
  // A single point succeeds without a record and no points at all fail, before broken_ is looked
  // at.
  if (points.size() < 2) return points.size() == 1;
  if (broken_) return false;
  DcRect b = PenBounds(points.data(), points.size());
  AddBounds(b);
  return Record(WritePoly(false, points, b));
}

bool RecorderBase::Polygon(std::span<const DcPoint> points) {
  if (points.size() < 2 || broken_) return false;
  DcRect b = PenBounds(points.data(), points.size());
  AddBounds(b);
  return Record(WritePoly(true, points, b));
}

bool RecorderBase::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (broken_) return false;
  DcPoint c[2];
  // Sorted corners serve the bounds alone; the record gets the edges in the caller's order.
  Corners(left, top, right, bottom, c);
  DcRect b = PenBounds(c, 2);
  AddBounds(b);
  return Record(WriteBox(BoxRecord::kRectangle, {left, top, right, bottom}, {}, {}, b));
}

bool RecorderBase::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (broken_) return false;
  DcPoint c[2];
  Corners(left, top, right, bottom, c);
  DcRect b = PenBounds(c, 2);
  AddBounds(b);
  return Record(WriteBox(BoxRecord::kEllipse, {left, top, right, bottom}, {}, {}, b));
}

bool RecorderBase::Arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye) {
  if (broken_) return false;
  DcPoint c[2];
  // The bounds take in the whole ellipse's box and not just the part swept between the two radial
  // points; Pie and Chord do the same.
  Corners(l, t, r, b, c);
  DcRect box = PenBounds(c, 2);
  AddBounds(box);
  return Record(WriteBox(BoxRecord::kArc, {l, t, r, b}, {xs, ys}, {xe, ye}, box));
}

bool RecorderBase::Pie(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye) {
  if (broken_) return false;
  DcPoint c[2];
  Corners(l, t, r, b, c);
  DcRect box = PenBounds(c, 2);
  AddBounds(box);
  return Record(WriteBox(BoxRecord::kPie, {l, t, r, b}, {xs, ys}, {xe, ye}, box));
}

bool RecorderBase::Chord(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye) {
  if (broken_) return false;
  DcPoint c[2];
  Corners(l, t, r, b, c);
  DcRect box = PenBounds(c, 2);
  AddBounds(box);
  return Record(WriteBox(BoxRecord::kChord, {l, t, r, b}, {xs, ys}, {xe, ye}, box));
}

bool RecorderBase::FillRect(const DcRect& rect, DcObject brush) {
  // The type is checked first because SelectObject would accept a pen or a font as well.
  if (broken_ || shadow_->GetObjectType(brush) != kDcObjectBrush) return false;
  // Selecting through the recorder puts the brush into the picture, where the pattern copy takes
  // it from. The previous brush is selected again the same way, also after a failed PatBlt.
  DcObject previous = SelectObject(brush);
  bool ok = PatBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, kRopPatCopy);
  SelectObject(previous);
  return ok;
}

bool RecorderBase::InvertRect(const DcRect& rect) {
  // Inverting the destination uses neither source nor brush, so nothing has to be selected.
  return PatBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, kRopDstInvert);
}

DcColor RecorderBase::SetPixel(int32_t x, int32_t y, DcColor color) {
  if (broken_) return kDcInvalidColor;
  DcPoint p{x, y};
  DcRect b = DeviceBounds(this, &p, 1, 0);
  AddBounds(b);
  return Record(WriteSetPixel(x, y, color & 0xFFFFFF, b)) ? (color & 0xFFFFFF) : kDcInvalidColor;
}

// A picture is a list of records and has no pixels to read back.
DcColor RecorderBase::GetPixel(int32_t, int32_t) { return kDcInvalidColor; }

// --- Blits -----------------------------------------------------------------------

bool RecorderBase::PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop3) {
  if (broken_) return false;
  DcPoint c[2];
  // Negative sizes are sorted out here: x = 10 with width -4 covers pixels 6 to 9. No pen is
  // involved, so the bounds are not grown.
  Corners(x, y, x + width, y + height, c);
  DcRect b = DeviceBounds(this, c, 2, 0);
  AddBounds(b);
  return Record(WritePatBlt({x, y, width, height}, rop3, b));
}

bool RecorderBase::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, DeviceContext* source, int32_t xs,
                          int32_t ys, uint32_t rop3) {
  return StretchBlt(x, y, width, height, source, xs, ys, width, height, rop3);
}

bool RecorderBase::StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, DeviceContext* source, int32_t xs,
                              int32_t ys, int32_t ws, int32_t hs, uint32_t rop3) {
  // An operation that ignores the source becomes a pattern blit before the source is looked at, so
  // it works with a null source.
  if (!RopUsesSource(rop3)) return PatBlt(x, y, width, height, rop3);
  if (broken_ || !source) return false;
  DcPixels px = source->LockPixels();
  // A source without pixels, such as another recorder, fails the call but does not pass through
  // Record(), so the picture can go on.
  if (!px.bits) return false;
  DcPoint sc[2] = {{xs, ys}, {xs + ws, ys + hs}};
  // The source box is in the source's own logical units and becomes pixels through its mapping;
  // MakeDib needs a top-left corner and positive sizes.
  source->LogicalToDevice(sc);
  DcConstPixels pixels{px.bits, px.width, px.height, px.stride};
  return StretchPixels(x, y, width, height, pixels, std::min(sc[0].x, sc[1].x), std::min(sc[0].y, sc[1].y),
                       std::abs(sc[1].x - sc[0].x), std::abs(sc[1].y - sc[0].y), rop3);
}

bool RecorderBase::StretchPixels(int32_t x, int32_t y, int32_t width, int32_t height, const DcConstPixels& pixels,
                                 int32_t xs, int32_t ys, int32_t ws, int32_t hs, uint32_t rop3) {
  if (broken_) return false;
  DibBlock dib;
  // The source part is in pixels, the destination in logical units. A part reaching outside the
  // pixels is refused, not trimmed, and leaves the recorder usable.
  if (!MakeDib(pixels, xs, ys, ws, hs, &dib)) return false;
  DcPoint c[2];
  Corners(x, y, x + width, y + height, c);
  DcRect b = DeviceBounds(this, c, 2, 0);
  AddBounds(b);
  return Record(WriteDib({x, y, width, height}, dib, rop3, b));
}

// --- Text ------------------------------------------------------------------------

bool RecorderBase::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (broken_) return false;
  if (text.empty()) return true;
  DcSize size{};
  shadow_->GetTextExtentPoint(text, &size);
  DcTextMetrics tm{};
  shadow_->GetTextMetrics(&tm);
  uint32_t align = shadow_->GetTextAlign();
  DcPoint ref = (align & kAlignUpdateCp) ? shadow_->GetCurrentPosition() : DcPoint{x, y};
  int32_t left = ref.x, top = ref.y;
  // kAlignCenter and kAlignBaseline double as masks for their fields, so the comparisons tell
  // apart values that share bits. A text 50 wide at x = 100 starts at 50 when right aligned and at
  // 75 when centred.
  if ((align & kAlignCenter) == kAlignRight) left -= size.cx;
  else if ((align & kAlignCenter) == kAlignCenter) left -= size.cx / 2;
  if ((align & kAlignBaseline) == kAlignBaseline) top -= tm.ascent;
  else if ((align & kAlignBaseline) == kAlignBottom) top -= tm.height;
  DcPoint c[2] = {{left, top}, {left + size.cx - 1, top + size.cy - 1}};
  // Glyphs may reach beyond their measured box, so the bounds get a margin of a quarter of the
  // line height, at least 1: height 16 adds 4.
  DcRect b = DeviceBounds(this, c, 2, std::max(1, tm.height / 4));
  AddBounds(b);
  // The record takes the caller's reference point; the shifted corner above serves only the
  // bounds.
  bool ok = Record(WriteText(x, y, text, nullptr, b));
  if ((align & kAlignUpdateCp) && (align & kAlignCenter) == kAlignLeft) shadow_->MoveTo(ref.x + size.cx, ref.y);
  return ok;
}

int32_t RecorderBase::DrawText(std::string_view text, DcRect* rect, uint32_t format) {
  if (!rect) return 0;
  // Pure measuring needs no record, so the shadow does it; a broken recorder takes the same path
  // and still returns a height.
  if ((format & kDtCalcRect) || broken_) return shadow_->DrawText(text, rect, format);
  // The lines as the raster back end lays them out, each written as text at
  // its top-left with left and top alignment.
  std::string all(text);
  if (!(format & kDtNoPrefix)) {
    std::string stripped;
    for (size_t i = 0; i < all.size(); ++i) {
      // An ampersand is dropped and the character after it kept unexamined: "&File" gives "File",
      // "a&&b" gives "a&b", and a lone one at the end vanishes.
      if (all[i] == '&' && i + 1 < all.size()) ++i;
      else if (all[i] == '&') continue;
      stripped.push_back(all[i]);
    }
    all = stripped;
  }
  std::vector<std::string> lines;
  if (format & kDtSingleLine) {
    lines.push_back(all);
  } else {
    size_t start = 0;
    while (true) {
      size_t end = all.find('\n', start);
      std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
      // Both line endings are accepted: "a\r\nb" gives "a" and "b". A newline at the very end adds
      // an empty line, which counts in the height.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  DcTextMetrics tm{};
  shadow_->GetTextMetrics(&tm);
  const int32_t lineHeight = tm.height;
  int32_t y = rect->top;
  if (format & kDtSingleLine) {
    // Vertical placement applies to a single line only: height 16 in a box from 0 to 40 starts at
    // 12.
    if (format & kDtVCenter) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & kDtBottom) y = rect->bottom - lineHeight;
  }
  const uint32_t align = shadow_->GetTextAlign();
  // Set through the recorder so that the picture holds the change too; it is put back after the
  // loop, also when a record failed.
  if (align != (kAlignLeft | kAlignTop)) SetTextAlign(kAlignLeft | kAlignTop);
  const DcRect* clip = (format & kDtNoClip) ? nullptr : rect;
  for (const std::string& line : lines) {
    if (!line.empty()) {
      DcSize size{};
      shadow_->GetTextExtentPoint(line, &size);
      int32_t x = rect->left;
      if (format & kDtRight) x = rect->right - size.cx;
      else if (format & kDtCenter) x = rect->left + (rect->right - rect->left - size.cx) / 2;
      DcPoint c[2] = {{x, y}, {x + size.cx - 1, y + size.cy - 1}};
      DcRect b = DeviceBounds(this, c, 2, std::max(1, tm.height / 4));
      if (clip) {
        // The clip's right and bottom are exclusive, so 1 comes off before they are mapped into
        // inclusive bounds.
        DcPoint k[2] = {{clip->left, clip->top}, {clip->right - 1, clip->bottom - 1}};
        DcRect cb = DeviceBounds(this, k, 2, 0);
        b = {std::max(b.left, cb.left), std::max(b.top, cb.top), std::min(b.right, cb.right),
             std::min(b.bottom, cb.bottom)};
      }
      AddBounds(b);
      if (!Record(WriteText(x, y, line, clip, b))) break;
    }
    // An empty line writes no text but still takes up its height.
    y += lineHeight;
  }
  if (align != (kAlignLeft | kAlignTop)) SetTextAlign(align);
  return lineHeight * static_cast<int32_t>(lines.size());
}

bool RecorderBase::GetTextExtentPoint(std::string_view text, DcSize* size) {
  return shadow_->GetTextExtentPoint(text, size);
}
bool RecorderBase::GetTextExtentExPoint(std::string_view text, int32_t maxExtent, int32_t* fit,
                                        std::span<int32_t> extents, DcSize* size) {
  return shadow_->GetTextExtentExPoint(text, maxExtent, fit, extents, size);
}
bool RecorderBase::GetTextMetrics(DcTextMetrics* metrics) { return shadow_->GetTextMetrics(metrics); }

int32_t RecorderBase::GetDeviceCaps(int32_t index) {
  // Technology, size and resolution describe the picture's fixed reference device; other
  // capabilities come from the shadow.
  switch (index) {
    case kCapTechnology:
      return kTechMetafile;
    case kCapHorzRes:
      return kReferencePixels.cx;
    case kCapVertRes:
      return kReferencePixels.cy;
    case kCapLogPixelsX:
    case kCapLogPixelsY:
      return kReferenceDpi;
    default:
      return shadow_->GetDeviceCaps(index);
  }
}

bool RecorderBase::GdiComment(std::span<const uint8_t> data) {
  if (broken_) return false;
  // The bytes go to the writer as they are and add nothing to the bounds, since a comment draws
  // nothing.
  return Record(WriteComment(data));
}

}  // namespace metafile

// Defined in this source file because the counter has internal linkage. It takes effect at the
// next AllowRecord, also for recorders already in use.
void SetMetafileRecordFaults(int32_t count) { metafile::g_recordFaults = count; }
