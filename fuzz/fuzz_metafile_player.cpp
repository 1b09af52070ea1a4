// Arbitrary bytes played as a picture: the first byte chooses an enhanced
// (even) or a Windows metafile (odd), the rest is the file. The context is a
// counting one without pixels, so the target needs no window system.
//
// Checked: no read outside the bytes; every object the player made is
// deleted again; its saves and restores balance.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "platform/metafile/metafile_player.h"

namespace {

// Aborting, unlike assert, still stops the run when NDEBUG is defined, and the fuzzer records the
// abort as a crash for that input.
void Check(bool condition) {
  if (!condition) std::abort();
}

// A context that keeps only what the player's bookkeeping needs: live
// objects, the selected pen, the save depth.
class CountingDc final : public DeviceContext {
 public:
  // Goes up in Make and down in DeleteObject. It is signed, so one deletion too many leaves -1 and
  // fails the final check just as a leftover object does.
  int32_t live = 0;
  int32_t depth = 0;
  // Made objects are numbered from 100 upwards and stock objects from 1, so DeleteObject can tell
  // them apart by value alone. A number is not handed out twice in a run.
  DcObject next = 100;
  // The one selection slot: SelectObject stores whatever it is given here, brushes and fonts
  // included. 0 means nothing has been selected yet.
  DcObject pen = 0;
  // Style of the pen created last; GetLogPen reports it for whichever object it is asked about.
  int32_t penStyle = 0;

  // Each creator that hands out a countable object goes through here, so the count and the
  // numbering stay in step.
  DcObject Make() {
    ++live;
    return next++;
  }
  DcObject CreatePen(int32_t style, int32_t, DcColor) override {
    penStyle = style;
    return Make();
  }
  DcObject CreateSolidBrush(DcColor) override { return Make(); }
  DcObject CreateHatchBrush(int32_t, DcColor) override { return Make(); }
  DcObject CreatePatternBrush(const uint8_t[8]) override { return Make(); }
  DcObject CreateFontIndirect(const DcLogFont&) override { return Make(); }
  // Returns no object and leaves the count alone, so there is nothing to delete afterwards.
  DcObject CreateCompatibleBitmap(int32_t, int32_t) override { return 0; }
  // The added 1 keeps stock object 0 from becoming 0, the value for no object: 0 gives 1, 7 gives
  // 8.
  DcObject GetStockObject(int32_t which) override { return static_cast<DcObject>(1 + which); }
  // Numbers below 100 are stock objects or 0; they are refused and do not change the count.
  bool DeleteObject(DcObject o) override {
    if (o >= 100) --live;
    return o >= 100;
  }
  int32_t GetObjectType(DcObject o) override { return o ? kDcObjectPen : kDcObjectNone; }
  bool GetLogPen(DcObject, DcLogPen* out) override {
    *out = {penStyle, 1, 0};
    return true;
  }
  bool GetLogBrush(DcObject, DcLogBrush*) override { return false; }
  bool GetLogFont(DcObject, DcLogFont*) override { return false; }
  // Hands back the object selected before, so a caller can put it back later; the first call
  // returns 0.
  DcObject SelectObject(DcObject o) override { return std::exchange(pen, o); }
  DcObject GetCurrentObject(int32_t) override { return pen; }
  std::unique_ptr<DeviceContext> CreateCompatibleDc() override { return nullptr; }
  // Returns the new depth, which is also the level RestoreDc accepts to undo this save: the first
  // save returns 1.
  int32_t SaveDc() override { return ++depth; }
  bool RestoreDc(int32_t level) override {
    // A negative level counts back from the latest save, a positive one names a save directly. At
    // depth 3, -1 gives target 3 and -2 gives target 2.
    int32_t target = level < 0 ? depth + 1 + level : level;
    // Level 0 and levels beyond the saves made fail without changing the depth: at depth 3, -4
    // gives target 0.
    if (target < 1 || target > depth) return false;
    // Restoring a save also drops the later ones: at depth 3, level 1 leaves depth 0.
    depth = target - 1;
    return true;
  }
  DcColor SetTextColor(DcColor) override { return 0; }
  DcColor GetTextColor() override { return 0; }
  DcColor SetBkColor(DcColor) override { return 0; }
  DcColor GetBkColor() override { return 0; }
  int32_t SetBkMode(int32_t) override { return 0; }
  int32_t GetBkMode() override { return 0; }
  int32_t SetRop2(int32_t) override { return 0; }
  int32_t GetRop2() override { return 0; }
  int32_t SetPolyFillMode(int32_t) override { return 0; }
  int32_t GetPolyFillMode() override { return 0; }
  int32_t SetStretchBltMode(int32_t) override { return 0; }
  int32_t GetStretchBltMode() override { return 0; }
  DcPoint SetBrushOrg(int32_t, int32_t) override { return {}; }
  DcPoint GetBrushOrg() override { return {}; }
  uint32_t SetTextAlign(uint32_t) override { return 0; }
  uint32_t GetTextAlign() override { return 0; }
  int32_t SetMapMode(int32_t) override { return 0; }
  DcMapping GetMapping() override { return {}; }
  void SetMapping(const DcMapping&, bool) override {}
  DcPoint SetWindowOrg(int32_t, int32_t) override { return {}; }
  DcSize SetWindowExt(int32_t, int32_t) override { return {}; }
  DcPoint SetViewportOrg(int32_t, int32_t) override { return {}; }
  DcSize SetViewportExt(int32_t, int32_t) override { return {}; }
  void LogicalToDevice(std::span<DcPoint>) override {}
  void DeviceToLogical(std::span<DcPoint>) override {}
  int32_t IntersectClipRect(int32_t, int32_t, int32_t, int32_t) override { return kRegionSimple; }
  int32_t ResetClip() override { return kRegionSimple; }
  int32_t GetClipBox(DcRect* box) override {
    *box = {};
    return kRegionSimple;
  }
  DcPoint MoveTo(int32_t, int32_t) override { return {}; }
  DcPoint GetCurrentPosition() override { return {}; }
  bool LineTo(int32_t, int32_t) override { return true; }
  bool Polyline(std::span<const DcPoint>) override { return true; }
  bool Polygon(std::span<const DcPoint>) override { return true; }
  bool Rectangle(int32_t, int32_t, int32_t, int32_t) override { return true; }
  bool Ellipse(int32_t, int32_t, int32_t, int32_t) override { return true; }
  bool Arc(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return true; }
  bool Pie(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return true; }
  bool Chord(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return true; }
  bool FillRect(const DcRect&, DcObject) override { return true; }
  bool InvertRect(const DcRect&) override { return true; }
  DcColor SetPixel(int32_t, int32_t, DcColor c) override { return c; }
  DcColor GetPixel(int32_t, int32_t) override { return kDcInvalidColor; }
  bool PatBlt(int32_t, int32_t, int32_t, int32_t, uint32_t) override { return true; }
  bool BitBlt(int32_t, int32_t, int32_t, int32_t, DeviceContext*, int32_t, int32_t, uint32_t) override { return true; }
  bool StretchBlt(int32_t, int32_t, int32_t, int32_t, DeviceContext*, int32_t, int32_t, int32_t, int32_t,
                  uint32_t) override {
    return true;
  }
  bool StretchPixels(int32_t, int32_t, int32_t, int32_t, const DcConstPixels& px, int32_t xs, int32_t ys,
                     int32_t ws, int32_t hs, uint32_t) override {
    // The player hands over pixels it checked: touch every one of them.
    uint32_t sum = 0;
    for (int32_t y = 0; y < px.height; ++y) {
      // The stride counts elements of bits, not bytes. The row offset is computed in size_t so
      // that a tall, wide picture does not overflow 32 bits.
      for (int32_t x = 0; x < px.width; ++x) sum += px.bits[static_cast<size_t>(y) * px.stride + x];
    }
    (void)xs, (void)ys, (void)ws, (void)hs;
    // Making the result depend on the sum keeps the compiler from dropping the reads, which a
    // sanitizer needs in order to see a bad one.
    return sum != 1;
  }
  bool TextOut(int32_t, int32_t, std::string_view) override { return true; }
  int32_t DrawText(std::string_view, DcRect*, uint32_t) override { return 0; }
  bool GetTextExtentPoint(std::string_view, DcSize* size) override {
    *size = {};
    return true;
  }
  bool GetTextExtentExPoint(std::string_view, int32_t, int32_t*, std::span<int32_t>, DcSize* size) override {
    *size = {};
    return true;
  }
  bool GetTextMetrics(DcTextMetrics* m) override {
    *m = {};
    return true;
  }
  int32_t GetDeviceCaps(int32_t) override { return 0; }
  bool GdiComment(std::span<const uint8_t>) override { return true; }
  DcPixels LockPixels() override { return {}; }
  void PixelsChanged(const DcRect&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The mode byte must exist before it is read, and inputs above 1 MiB are skipped. A one-byte
  // input plays an empty file.
  if (size < 1 || size > (size_t{1} << 20)) return 0;
  // Built anew for each input, so the counters start at zero and no state carries over.
  CountingDc dc;
  PlayOptions options;
  // Bit 1 is independent of the format in bit 0: a first byte of 2 plays an enhanced metafile with
  // mapping, 3 a Windows metafile with mapping.
  options.applyMapping = (data[0] & 2) != 0;
  // A view of the input rather than a copy, ending exactly where the input ends.
  std::span<const uint8_t> bytes(data + 1, size - 1);
  if (data[0] & 1) {
    PlayWindowsMetafile(bytes, &dc, options, nullptr);
  } else {
    PlayEnhancedMetafile(bytes, &dc, options, nullptr);
  }
  // Holds however the playing ended: a file that breaks off halfway must still have its objects
  // deleted by the time the player returns.
  Check(dc.live == 0);
  Check(dc.depth == 0);
  return 0;
}
