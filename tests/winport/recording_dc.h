// RecordingDc: a device context that draws through a real memory context
// (so pixels can be checked too) and records each shape call with its
// logical points, so tests can count the ellipses, polylines and polygons a
// renderer makes and see their points.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/device_context.h"

struct DcCall {
  // "Polyline", "Polygon", "Ellipse", "Arc", "Pie", "Chord", "Rectangle", "MoveTo", "LineTo", "FillRect",
  // "StretchBlt", "IntersectClipRect", "TextOut", "DrawText" and "MeasureText" (DrawText with kDtCalcRect)
  std::string name;
  // For a box, points[0] is left and top, points[1] right and bottom: a clip to a tile 100 wide
  // reads back points[1].x as 100. A text-out at (5, 7) has points[0].y equal to 7.
  std::vector<DcPoint> points;  // the call's points; boxes as two corners, then radial points
  std::string text;
  // Record has no parameter for this, so an entry made there starts at 0 and the format must be
  // filled in separately.
  uint32_t format = 0;          // DrawText's format
};

// A DrawPort holds it as a plain pointer in currentDc, so it must outlive all drawing through that
// port.
class RecordingDc : public DeviceContext {
 public:
  /* A white surface of the size to draw on. */
  RecordingDc(int32_t width, int32_t height);
  ~RecordingDc() override;

  // Kept in order of arrival, so filtering by name also shows layering, such as FillRect before
  // StretchBlt before Ellipse.
  std::vector<DcCall> calls;
  /* The calls of one name. */
  std::vector<DcCall> Named(const std::string& name) const;
  // Drops the record only. Pixels, selected objects and modes stay as they were.
  void Clear() { calls.clear(); }

  // The object, mode and mapping calls from here to DeviceToLogical are not among the names listed
  // in DcCall. Check them by their effect, through getters such as GetRop2 or through pixels.
  DcObject CreatePen(int32_t style, int32_t width, DcColor color) override;
  DcObject CreateSolidBrush(DcColor color) override;
  DcObject CreateHatchBrush(int32_t hatch, DcColor color) override;
  DcObject CreatePatternBrush(const uint8_t rows[8]) override;
  DcObject CreateFontIndirect(const DcLogFont& font) override;
  DcObject CreateCompatibleBitmap(int32_t width, int32_t height) override;
  DcObject GetStockObject(int32_t which) override;
  bool DeleteObject(DcObject object) override;
  int32_t GetObjectType(DcObject object) override;
  bool GetLogPen(DcObject pen, DcLogPen* out) override;
  bool GetLogBrush(DcObject brush, DcLogBrush* out) override;
  bool GetLogFont(DcObject font, DcLogFont* out) override;
  DcObject SelectObject(DcObject object) override;
  DcObject GetCurrentObject(int32_t type) override;
  // The caller owns the result, and its type promises no recorder, so expect entries only for
  // drawing made on this object itself.
  std::unique_ptr<DeviceContext> CreateCompatibleDc() override;
  int32_t SaveDc() override;
  bool RestoreDc(int32_t level) override;
  DcColor SetTextColor(DcColor color) override;
  DcColor GetTextColor() override;
  DcColor SetBkColor(DcColor color) override;
  DcColor GetBkColor() override;
  int32_t SetBkMode(int32_t mode) override;
  int32_t GetBkMode() override;
  int32_t SetRop2(int32_t rop2) override;
  int32_t GetRop2() override;
  int32_t SetPolyFillMode(int32_t mode) override;
  int32_t GetPolyFillMode() override;
  int32_t SetStretchBltMode(int32_t mode) override;
  int32_t GetStretchBltMode() override;
  DcPoint SetBrushOrg(int32_t x, int32_t y) override;
  DcPoint GetBrushOrg() override;
  uint32_t SetTextAlign(uint32_t align) override;
  uint32_t GetTextAlign() override;
  int32_t SetMapMode(int32_t mode) override;
  DcMapping GetMapping() override;
  void SetMapping(const DcMapping& mapping, bool withOrigins) override;
  DcPoint SetWindowOrg(int32_t x, int32_t y) override;
  DcSize SetWindowExt(int32_t cx, int32_t cy) override;
  DcPoint SetViewportOrg(int32_t x, int32_t y) override;
  DcSize SetViewportExt(int32_t cx, int32_t cy) override;
  void LogicalToDevice(std::span<DcPoint> points) override;
  void DeviceToLogical(std::span<DcPoint> points) override;
  int32_t IntersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  int32_t ResetClip() override;
  int32_t GetClipBox(DcRect* box) override;
  DcPoint MoveTo(int32_t x, int32_t y) override;
  DcPoint GetCurrentPosition() override;
  bool LineTo(int32_t x, int32_t y) override;
  bool Polyline(std::span<const DcPoint> points) override;
  bool Polygon(std::span<const DcPoint> points) override;
  bool Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  bool Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  bool Arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye) override;
  bool Pie(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye) override;
  bool Chord(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye) override;
  bool FillRect(const DcRect& rect, DcObject brush) override;
  bool InvertRect(const DcRect& rect) override;
  DcColor SetPixel(int32_t x, int32_t y, DcColor color) override;
  DcColor GetPixel(int32_t x, int32_t y) override;
  bool PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop3) override;
  bool BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, DeviceContext* source, int32_t xSource,
              int32_t ySource, uint32_t rop3) override;
  // The only block transfer among the names listed in DcCall, so a copied trace can be found in
  // the list by it.
  bool StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, DeviceContext* source, int32_t xSource,
                  int32_t ySource, int32_t widthSource, int32_t heightSource, uint32_t rop3) override;
  bool StretchPixels(int32_t x, int32_t y, int32_t width, int32_t height, const DcConstPixels& pixels,
                     int32_t xSource, int32_t ySource, int32_t widthSource, int32_t heightSource,
                     uint32_t rop3) override;
  bool TextOut(int32_t x, int32_t y, std::string_view text) override;
  // One method feeds two names. Calls that only compute the rectangle are kept apart, so
  // Named("DrawText") counts just the text really drawn.
  int32_t DrawText(std::string_view text, DcRect* rect, uint32_t format) override;
  bool GetTextExtentPoint(std::string_view text, DcSize* size) override;
  bool GetTextExtentExPoint(std::string_view text, int32_t maxExtent, int32_t* fit, std::span<int32_t> extents,
                            DcSize* size) override;
  bool GetTextMetrics(DcTextMetrics* metrics) override;
  int32_t GetDeviceCaps(int32_t index) override;
  bool GdiComment(std::span<const uint8_t> data) override;
  DcPixels LockPixels() override;
  void PixelsChanged(const DcRect& deviceBox) override;

  /* Answers of GetDeviceCaps that differ from the memory context's (a printer's). */
  int32_t technology = 0;  // 0: the memory context's
  // Unset is -1 here because 0 is a possible answer of its own: a device with no line
  // capabilities.
  int32_t lineCaps = -1;   // -1: the memory context's

 private:
  // The text defaults to empty because shape calls have none.
  void Record(const char* name, std::vector<DcPoint> points, std::string text = {});

  std::unique_ptr<DeviceContext> inner_;
  DcObject bitmap_ = 0;
  // A bitmap cannot be deleted in GDI while it is selected, so the object it displaced has to be
  // kept for the swap back.
  DcObject replaced_ = 0;
};
