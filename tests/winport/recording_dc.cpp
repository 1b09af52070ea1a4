/*
 * Draws into an in-memory bitmap while keeping a log of the drawing calls, so a test can check
 * both what was asked for and which pixels came out. Calls are forwarded to an inner context that
 * holds the state, the objects and the bitmap; the logged ones first add their name, points and
 * text to calls. Lines, shapes, FillRect, StretchBlt, text output and clip intersections are
 * logged, while state changes, pixel access and the other blits pass through silently. The device
 * capabilities can be overridden, which lets the same bitmap pose as another kind of device.
 */
#include "tests/winport/recording_dc.h"

#include "platform/raster_dc.h"

// Selects a bitmap of the given size into the inner context and paints it white, the background
// that tests compare against. The fill goes to the inner context directly, so the log starts
// empty.
RecordingDc::RecordingDc(int32_t width, int32_t height) : inner_(CreateMemoryDc()) {
  bitmap_ = inner_->CreateCompatibleBitmap(width, height);
  replaced_ = inner_->SelectObject(bitmap_);
  DcObject white = inner_->CreateSolidBrush(DcRgb(255, 255, 255));
  inner_->FillRect({0, 0, width, height}, white);
  // FillRect takes the brush as an argument and leaves it unselected, so it can be deleted at
  // once.
  inner_->DeleteObject(white);
}

RecordingDc::~RecordingDc() {
  // The bitmap is put out of use before it is deleted, by selecting back the object it replaced.
  inner_->SelectObject(replaced_);
  inner_->DeleteObject(bitmap_);
}

// Returns copies in call order, matched by exact name, so the result stays valid while more calls
// are logged. A name that was never logged gives an empty list.
std::vector<DcCall> RecordingDc::Named(const std::string& name) const {
  std::vector<DcCall> out;
  for (const DcCall& c : calls) {
    if (c.name == name) out.push_back(c);
  }
  return out;
}

// Takes over the points and the text. The format of the entry is not set here; DrawText adds it
// afterwards.
void RecordingDc::Record(const char* name, std::vector<DcPoint> points, std::string text) {
  calls.push_back({name, std::move(points), std::move(text)});
}

// Pens, brushes, fonts and bitmaps are made by the inner context and go back to it through
// SelectObject and DeleteObject. None of this is logged, so a test sees the effect of a pen or
// brush only in the pixels.
DcObject RecordingDc::CreatePen(int32_t style, int32_t width, DcColor color) {
  return inner_->CreatePen(style, width, color);
}
DcObject RecordingDc::CreateSolidBrush(DcColor color) { return inner_->CreateSolidBrush(color); }
DcObject RecordingDc::CreateHatchBrush(int32_t hatch, DcColor color) { return inner_->CreateHatchBrush(hatch, color); }
DcObject RecordingDc::CreatePatternBrush(const uint8_t rows[8]) { return inner_->CreatePatternBrush(rows); }
DcObject RecordingDc::CreateFontIndirect(const DcLogFont& font) { return inner_->CreateFontIndirect(font); }
DcObject RecordingDc::CreateCompatibleBitmap(int32_t width, int32_t height) {
  return inner_->CreateCompatibleBitmap(width, height);
}
DcObject RecordingDc::GetStockObject(int32_t which) { return inner_->GetStockObject(which); }
bool RecordingDc::DeleteObject(DcObject object) { return inner_->DeleteObject(object); }
int32_t RecordingDc::GetObjectType(DcObject object) { return inner_->GetObjectType(object); }
bool RecordingDc::GetLogPen(DcObject pen, DcLogPen* out) { return inner_->GetLogPen(pen, out); }
bool RecordingDc::GetLogBrush(DcObject brush, DcLogBrush* out) { return inner_->GetLogBrush(brush, out); }
bool RecordingDc::GetLogFont(DcObject font, DcLogFont* out) { return inner_->GetLogFont(font, out); }
DcObject RecordingDc::SelectObject(DcObject object) { return inner_->SelectObject(object); }
DcObject RecordingDc::GetCurrentObject(int32_t type) { return inner_->GetCurrentObject(type); }
// The new context is the inner one's and not a recording one. What is drawn into it leaves no
// trace in calls; only a logged call that copies it here does.
std::unique_ptr<DeviceContext> RecordingDc::CreateCompatibleDc() { return inner_->CreateCompatibleDc(); }
int32_t RecordingDc::SaveDc() { return inner_->SaveDc(); }
bool RecordingDc::RestoreDc(int32_t level) { return inner_->RestoreDc(level); }
DcColor RecordingDc::SetTextColor(DcColor color) { return inner_->SetTextColor(color); }
DcColor RecordingDc::GetTextColor() { return inner_->GetTextColor(); }
DcColor RecordingDc::SetBkColor(DcColor color) { return inner_->SetBkColor(color); }
DcColor RecordingDc::GetBkColor() { return inner_->GetBkColor(); }
int32_t RecordingDc::SetBkMode(int32_t mode) { return inner_->SetBkMode(mode); }
int32_t RecordingDc::GetBkMode() { return inner_->GetBkMode(); }
int32_t RecordingDc::SetRop2(int32_t rop2) { return inner_->SetRop2(rop2); }
int32_t RecordingDc::GetRop2() { return inner_->GetRop2(); }
int32_t RecordingDc::SetPolyFillMode(int32_t mode) { return inner_->SetPolyFillMode(mode); }
int32_t RecordingDc::GetPolyFillMode() { return inner_->GetPolyFillMode(); }
int32_t RecordingDc::SetStretchBltMode(int32_t mode) { return inner_->SetStretchBltMode(mode); }
int32_t RecordingDc::GetStretchBltMode() { return inner_->GetStretchBltMode(); }
DcPoint RecordingDc::SetBrushOrg(int32_t x, int32_t y) { return inner_->SetBrushOrg(x, y); }
DcPoint RecordingDc::GetBrushOrg() { return inner_->GetBrushOrg(); }
uint32_t RecordingDc::SetTextAlign(uint32_t align) { return inner_->SetTextAlign(align); }
uint32_t RecordingDc::GetTextAlign() { return inner_->GetTextAlign(); }
// The mapping is applied by the inner context. The log keeps coordinates as the caller passed
// them, in logical units.
int32_t RecordingDc::SetMapMode(int32_t mode) { return inner_->SetMapMode(mode); }
DcMapping RecordingDc::GetMapping() { return inner_->GetMapping(); }
void RecordingDc::SetMapping(const DcMapping& mapping, bool withOrigins) { inner_->SetMapping(mapping, withOrigins); }
DcPoint RecordingDc::SetWindowOrg(int32_t x, int32_t y) { return inner_->SetWindowOrg(x, y); }
DcSize RecordingDc::SetWindowExt(int32_t cx, int32_t cy) { return inner_->SetWindowExt(cx, cy); }
DcPoint RecordingDc::SetViewportOrg(int32_t x, int32_t y) { return inner_->SetViewportOrg(x, y); }
DcSize RecordingDc::SetViewportExt(int32_t cx, int32_t cy) { return inner_->SetViewportExt(cx, cy); }
void RecordingDc::LogicalToDevice(std::span<DcPoint> points) { inner_->LogicalToDevice(points); }
void RecordingDc::DeviceToLogical(std::span<DcPoint> points) { inner_->DeviceToLogical(points); }
int32_t RecordingDc::IntersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Rectangles are logged as two points, top-left then bottom-right, just as passed.
  Record("IntersectClipRect", {{left, top}, {right, bottom}});
  return inner_->IntersectClipRect(left, top, right, bottom);
}
// Not logged, so the log shows a clip being narrowed but not its reset.
int32_t RecordingDc::ResetClip() { return inner_->ResetClip(); }
int32_t RecordingDc::GetClipBox(DcRect* box) { return inner_->GetClipBox(box); }
DcPoint RecordingDc::MoveTo(int32_t x, int32_t y) {
  Record("MoveTo", {{x, y}});
  return inner_->MoveTo(x, y);
}
DcPoint RecordingDc::GetCurrentPosition() { return inner_->GetCurrentPosition(); }
bool RecordingDc::LineTo(int32_t x, int32_t y) {
  // The start of the line is read before forwarding, because LineTo moves the current position to
  // its end. After MoveTo(2, 3), LineTo(8, 3) is logged as (2, 3), (8, 3).
  Record("LineTo", {inner_->GetCurrentPosition(), {x, y}});
  return inner_->LineTo(x, y);
}
bool RecordingDc::Polyline(std::span<const DcPoint> points) {
  // Copies the vertices, so the entry outlives the caller's array.
  Record("Polyline", {points.begin(), points.end()});
  return inner_->Polyline(points);
}
bool RecordingDc::Polygon(std::span<const DcPoint> points) {
  // Holds the vertices as given; the closing edge is not added as an extra point.
  Record("Polygon", {points.begin(), points.end()});
  return inner_->Polygon(points);
}
bool RecordingDc::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Record("Rectangle", {{left, top}, {right, bottom}});
  return inner_->Rectangle(left, top, right, bottom);
}
bool RecordingDc::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Record("Ellipse", {{left, top}, {right, bottom}});
  return inner_->Ellipse(left, top, right, bottom);
}
bool RecordingDc::Arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye) {
  // Four points: the two corners of the bounding box, then the start and end points that bound the
  // curve. Pie and Chord use the same layout.
  Record("Arc", {{l, t}, {r, b}, {xs, ys}, {xe, ye}});
  return inner_->Arc(l, t, r, b, xs, ys, xe, ye);
}
bool RecordingDc::Pie(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye) {
  Record("Pie", {{l, t}, {r, b}, {xs, ys}, {xe, ye}});
  return inner_->Pie(l, t, r, b, xs, ys, xe, ye);
}
bool RecordingDc::Chord(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye) {
  Record("Chord", {{l, t}, {r, b}, {xs, ys}, {xe, ye}});
  return inner_->Chord(l, t, r, b, xs, ys, xe, ye);
}
bool RecordingDc::FillRect(const DcRect& rect, DcObject brush) {
  // Only the rectangle is kept. The brush has to be checked through the pixels it left.
  Record("FillRect", {{rect.left, rect.top}, {rect.right, rect.bottom}});
  return inner_->FillRect(rect, brush);
}
bool RecordingDc::InvertRect(const DcRect& rect) { return inner_->InvertRect(rect); }
DcColor RecordingDc::SetPixel(int32_t x, int32_t y, DcColor color) { return inner_->SetPixel(x, y, color); }
// Reads the inner bitmap, so it shows the result of logged and unlogged drawing alike.
DcColor RecordingDc::GetPixel(int32_t x, int32_t y) { return inner_->GetPixel(x, y); }
bool RecordingDc::PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop3) {
  return inner_->PatBlt(x, y, width, height, rop3);
}
bool RecordingDc::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, DeviceContext* source,
                         int32_t xSource, int32_t ySource, uint32_t rop3) {
  // Unlike StretchBlt, a plain copy is forwarded without an entry.
  return inner_->BitBlt(x, y, width, height, source, xSource, ySource, rop3);
}
bool RecordingDc::StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, DeviceContext* source,
                             int32_t xSource, int32_t ySource, int32_t widthSource, int32_t heightSource,
                             uint32_t rop3) {
  // Four points: the corners of the destination, then those of the source, with sizes turned into
  // far corners. An x of 10 and a width of 4 give 14; a negative width puts the second corner left
  // of the first.
  Record("StretchBlt", {{x, y}, {x + width, y + height}, {xSource, ySource},
                        {xSource + widthSource, ySource + heightSource}});
  return inner_->StretchBlt(x, y, width, height, source, xSource, ySource, widthSource, heightSource, rop3);
}
bool RecordingDc::StretchPixels(int32_t x, int32_t y, int32_t width, int32_t height, const DcConstPixels& pixels,
                                int32_t xSource, int32_t ySource, int32_t widthSource, int32_t heightSource,
                                uint32_t rop3) {
  return inner_->StretchPixels(x, y, width, height, pixels, xSource, ySource, widthSource, heightSource, rop3);
}
bool RecordingDc::TextOut(int32_t x, int32_t y, std::string_view text) {
  // The view is copied into a string of its own, since the caller's text may be gone when the log
  // is read.
  Record("TextOut", {{x, y}}, std::string(text));
  return inner_->TextOut(x, y, text);
}
int32_t RecordingDc::DrawText(std::string_view text, DcRect* rect, uint32_t format) {
  // Without a rectangle there are no points to log, so the call is only forwarded.
  if (!rect) return inner_->DrawText(text, rect, format);
  // A measurement is recorded with the rectangle it gave.
  bool measure = (format & kDtCalcRect) != 0;
  // Measuring changes the rectangle, so it runs before the entry is made; drawing runs after it,
  // on the last line. Each call therefore reaches the inner context once, and the 0 is never
  // returned.
  int32_t result = measure ? inner_->DrawText(text, rect, format) : 0;
  Record(measure ? "MeasureText" : "DrawText", {{rect->left, rect->top}, {rect->right, rect->bottom}},
         std::string(text));
  // Completes the entry that Record has just appended.
  calls.back().format = format;
  return measure ? result : inner_->DrawText(text, rect, format);
}
bool RecordingDc::GetTextExtentPoint(std::string_view text, DcSize* size) {
  // Measuring through the extent calls is not logged; MeasureText entries come from DrawText
  // alone.
  return inner_->GetTextExtentPoint(text, size);
}
bool RecordingDc::GetTextExtentExPoint(std::string_view text, int32_t maxExtent, int32_t* fit,
                                       std::span<int32_t> extents, DcSize* size) {
  return inner_->GetTextExtentExPoint(text, maxExtent, fit, extents, size);
}
bool RecordingDc::GetTextMetrics(DcTextMetrics* metrics) { return inner_->GetTextMetrics(metrics); }
// The two overrides are switched off differently: technology by 0, lineCaps by a negative value. A
// test can therefore pose as a device with line capabilities of 0, but not as one whose technology
// is 0.
int32_t RecordingDc::GetDeviceCaps(int32_t index) {
  if (index == kCapTechnology && technology) return technology;
  if (index == kCapLineCaps && lineCaps >= 0) return lineCaps;
  return inner_->GetDeviceCaps(index);
}
bool RecordingDc::GdiComment(std::span<const uint8_t> data) { return inner_->GdiComment(data); }
// Hands out the inner bitmap's own pixels. Code that writes to them directly changes what GetPixel
// reads without adding to calls.
DcPixels RecordingDc::LockPixels() { return inner_->LockPixels(); }
void RecordingDc::PixelsChanged(const DcRect& deviceBox) { inner_->PixelsChanged(deviceBox); }
