// What the two picture recorders share (internal to platform/metafile/): the
// measuring context that keeps the drawing state, the table of objects
// written, deletions put off while an object is selected, the clip the
// recorder answers for, the device bounds of what was drawn, and the
// DeviceContext calls turned into calls of the format's record writers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/metafile/metafile_dc.h"

namespace metafile {

// Records that carry one value.
enum class StateRecord : int32_t {
  kTextColor,
  kBkColor,
  kBkMode,
  kRop2,
  kFillMode,
  kStretchMode,
  kTextAlign,
  kMapMode,
};

// Records that carry one point or size.
enum class PointRecord : int32_t {
  kMoveTo,
  kLineTo,
  kWindowOrg,
  kWindowExt,
  kViewportOrg,
  kViewportExt,
  kBrushOrg,
};

// Records of a box (and, for the arcs, two radial points).
enum class BoxRecord : int32_t {
  kRectangle,
  kEllipse,
  kIntersectClip,
  kArc,
  kPie,
  kChord,
};

// A block of pixels as a bottom-up 32-bit device-independent bitmap.
struct DibBlock {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // rows bottom first, 4 bytes a pixel (blue, green, red, 0)
};

/* Copies the part (x, y, w, h) of the pixels into a bottom-up DIB; false for an empty or outside part. */
bool MakeDib(const DcConstPixels& pixels, int32_t x, int32_t y, int32_t w, int32_t h, DibBlock* dib);

/* The eight rows of a pattern brush (bit 7 the leftmost pixel); false for anything else. */
bool MonoPatternRows(DcObject brush, uint8_t rows[8]);

/* The device box (inclusive) of logical points through the context's mapping, grown by the pen's half width. */
DcRect DeviceBounds(DeviceContext* dc, const DcPoint* points, size_t count, int32_t grow);

class RecorderBase : public MetafileRecorder {
 public:
  RecorderBase();
  ~RecorderBase() override;

  // Objects.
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
  std::unique_ptr<DeviceContext> CreateCompatibleDc() override;

  // State.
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

  // Mapping.
  int32_t SetMapMode(int32_t mode) override;
  DcMapping GetMapping() override;
  void SetMapping(const DcMapping& mapping, bool withOrigins) override;
  DcPoint SetWindowOrg(int32_t x, int32_t y) override;
  DcSize SetWindowExt(int32_t cx, int32_t cy) override;
  DcPoint SetViewportOrg(int32_t x, int32_t y) override;
  DcSize SetViewportExt(int32_t cx, int32_t cy) override;
  void LogicalToDevice(std::span<DcPoint> points) override;
  void DeviceToLogical(std::span<DcPoint> points) override;

  // Clipping.
  int32_t IntersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  int32_t ResetClip() override;
  int32_t GetClipBox(DcRect* box) override;

  // Drawing.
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

  // Blits.
  bool PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop3) override;
  bool BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, DeviceContext* source, int32_t xs, int32_t ys,
              uint32_t rop3) override;
  bool StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, DeviceContext* source, int32_t xs,
                  int32_t ys, int32_t ws, int32_t hs, uint32_t rop3) override;
  bool StretchPixels(int32_t x, int32_t y, int32_t width, int32_t height, const DcConstPixels& pixels, int32_t xs,
                     int32_t ys, int32_t ws, int32_t hs, uint32_t rop3) override;

  // Text.
  bool TextOut(int32_t x, int32_t y, std::string_view text) override;
  int32_t DrawText(std::string_view text, DcRect* rect, uint32_t format) override;
  bool GetTextExtentPoint(std::string_view text, DcSize* size) override;
  bool GetTextExtentExPoint(std::string_view text, int32_t maxExtent, int32_t* fit, std::span<int32_t> extents,
                            DcSize* size) override;
  bool GetTextMetrics(DcTextMetrics* metrics) override;

  int32_t GetDeviceCaps(int32_t index) override;
  bool GdiComment(std::span<const uint8_t> data) override;
  DcPixels LockPixels() override { return {}; }
  void PixelsChanged(const DcRect&) override {}

 protected:
  // --- The format's record writers; each answers false when its record could not be made. ---
  /* Writes the creation of a pen, brush or font described by the shadow; the slot it takes in *slot. */
  virtual bool WriteCreate(DcObject object, int32_t type, uint32_t* slot) = 0;
  virtual bool WriteSelect(uint32_t slot) = 0;
  /* Whether the format selects stock objects by number (else they are written as created objects). */
  virtual bool HasStockObjects() const = 0;
  virtual bool WriteSelectStock(int32_t stock) = 0;
  virtual bool WriteDelete(uint32_t slot) = 0;
  virtual bool WriteSaveDc() = 0;
  virtual bool WriteRestoreDc(int32_t relative) = 0;
  virtual bool WriteState(StateRecord record, uint32_t value) = 0;
  virtual bool WritePoint(PointRecord record, int32_t x, int32_t y) = 0;
  virtual bool WriteBox(BoxRecord record, const DcRect& box, DcPoint start, DcPoint end, const DcRect& bounds) = 0;
  virtual bool WritePoly(bool closed, std::span<const DcPoint> points, const DcRect& bounds) = 0;
  virtual bool WriteResetClip() = 0;
  virtual bool WritePatBlt(const DcRect& box, uint32_t rop3, const DcRect& bounds) = 0;
  /* A DIB stretched onto the box (logical x, y, width, height). */
  virtual bool WriteDib(const DcRect& box, const DibBlock& dib, uint32_t rop3, const DcRect& bounds) = 0;
  virtual bool WriteSetPixel(int32_t x, int32_t y, DcColor color, const DcRect& bounds) = 0;
  /* One line of text at the reference point, optionally clipped to a logical box. */
  virtual bool WriteText(int32_t x, int32_t y, std::string_view text, const DcRect* clip, const DcRect& bounds) = 0;
  virtual bool WriteComment(std::span<const uint8_t> data) = 0;

  /* Selects the shadow's current object of the type again in the picture (writing it when it is new). */
  bool ReselectCurrent(int32_t type);
  /* Unites a device box into the picture's bounds. */
  void AddBounds(const DcRect& box);
  /* The selected object of a type as the format recorded it (0 before any selection). */
  DeviceContext* Shadow() { return shadow_.get(); }
  /* Marks the recorder broken after a failed record: nothing more is drawn. */
  bool Record(bool written) {
    if (!written) broken_ = true;
    return written;
  }
  /* Counts a record against the failure plan; false when it must fail. */
  static bool AllowRecord();
  /* Appends a record's bytes to a picture buffer, growing it four times at a time past 64 KiB. */
  static void PutBytes(std::vector<uint8_t>* picture, const uint8_t* b, size_t n);

  bool broken_ = false;
  bool hasBounds_ = false;
  DcRect bounds_{0, 0, 0, 0};  // inclusive device bounds

  // The state and its stack as far as the recorder answers for it itself.
  struct Saved {
    bool hasClip;
    DcRect clip;  // device pixels
    DcMapping mapping;
  };

 private:
  /* The slot of an object written to the picture, writing its creation when it is new. */
  bool EnsureWritten(DcObject object, int32_t type, uint32_t* slot);
  /* Writes the deletions put off for objects no longer selected. */
  void FlushPendingDeletes();
  int32_t StockNumber(DcObject object);
  DcRect PenBounds(const DcPoint* points, size_t count);

  std::unique_ptr<DeviceContext> shadow_;
  std::map<DcObject, uint32_t> written_;  // process-wide object -> slot
  struct Pending {
    DcObject object;
    int32_t type;
    uint32_t slot;
  };
  std::vector<Pending> pendingDeletes_;  // deleted while selected
  bool hasClip_ = false;
  DcRect clip_{0, 0, 0, 0};
  // The picture's mapping, kept apart from the measuring context: texts are
  // measured in logical units at one logical unit a pixel, as on the screen,
  // so a picture lays out its labels exactly as the view does.
  DcMapping mapping_{kMapText, {0, 0}, {1, 1}, {0, 0}, {1, 1}};
  std::vector<Saved> saved_;
};

}  // namespace metafile
