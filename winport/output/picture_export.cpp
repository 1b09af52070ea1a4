/*
 * Draws a rectangle of the current page into a metafile and returns it as bytes or writes it to a
 * file. LayoutPicture turns rectangle, kind, scale and resolution into plain numbers; DrawPicture
 * applies them while it puts the shared output state, number fonts and print bounds into picture
 * mode, draws, and ends that mode. The writers create a recording context, let DrawPicture fill
 * it, collect the bytes with Finish and, for files, pass them to the stream functions. None of
 * these functions takes a page, so the right one has to be current.
 */
#include "winport/output/picture_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/screen_rects.h"
#include "core/model/draw_sketch.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "core/services/output_state.h"
#include "core/services/print_settings.h"
#include "core/storage/record_stream.h"
#include "platform/draw_port.h"
#include "platform/fpu_environment.h"
#include "platform/metafile/metafile_dc.h"
#include "winport/display_setup.h"
#include "winport/output/print_layout.h"
#include "winport/view_painting.h"
#include "winport/view_registry.h"

namespace winport {

namespace {

constexpr int32_t kPercent = 100;  // pictures are drawn at 100 %
constexpr int32_t kMaxPictureScale = 8;
constexpr char kDescription[] = "Dravelin";

// Rounds to nearest with halves away from zero, so mirrored coordinates stay mirrored: 5 / 2 gives
// 3 and -5 / 2 gives -3. A zero divisor gives 0.
int32_t MulDiv(int64_t v, int64_t num, int64_t den) {
  if (den == 0) return 0;
  const int64_t q = v * num;
  return static_cast<int32_t>(q >= 0 ? (q + den / 2) / den : -((-q + den / 2) / den));
}

bool Fits16(int64_t v) { return v >= -32768 && v <= 32767; }

/* Whether every 16-bit field of a Windows metafile of the rectangle fits at the scale. */
bool WindowsFieldsFit(const Rect16& r, int32_t s) {
  // Size is tested as well as the edges: left -20000 and right 20000 fit on their own, but the
  // width of 40000 does not.
  const int64_t w = int64_t{r.right} - r.left, h = int64_t{r.bottom} - r.top;
  return Fits16(w * s) && Fits16(h * s) && Fits16(int64_t{r.left} * s) && Fits16(int64_t{r.top} * s) &&
         Fits16(int64_t{r.right} * s) && Fits16(int64_t{r.bottom} * s);
}

/* The preferences' picture enlargement: 1, 2, 4 or 8. */
int32_t PictureScale() {
  int32_t s = g_prefs.pictureEnlargement;
  if (s < 1) return 1;
  return std::min(s, kMaxPictureScale);
}

}  // namespace

PictureLayout LayoutPicture(const Rect16& r, PictureKind kind, int32_t s, int32_t res) {
  if (res <= 0) res = 100;
  s = std::clamp(s, 1, kMaxPictureScale);
  // Halves the scale until the fields fit: a rectangle from 0 to 10000 asked for at 8 would reach
  // 80000, then 40000, and settles at 2 with 20000. At 1 the loop stops in any case, and the
  // clamps further down hold the range.
  if (kind == PictureKind::kWindows) {
    while (s > 1 && !WindowsFieldsFit(r, s)) s /= 2;
  }
  PictureLayout l{};
  l.scale = s;
  l.resolution = res;
  // The inset of one sketch unit is applied before scaling, so it grows with the picture: at scale
  // 4 a left edge of 10 becomes 44 and a right edge of 50 becomes 196.
  auto at = [s](int32_t v, int32_t inset) { return s * (v * kPercent / 100 + inset); };
  l.drawLimit = {at(r.left, 1), at(r.top, 1), at(r.right, -1), at(r.bottom, -1)};
  // The frame in 0.01 mm: value * percent * 25.4 / resolution (percent 100 gives the hundredths).
  auto mm = [s, res](int32_t v) { return MulDiv(int64_t{s} * v * kPercent, 254, int64_t{res} * 10); };
  // At scale 1 and resolution 100, an edge at 100 gives 10000 * 254 / 1000 = 2540, which is 25.4
  // mm or one inch.
  l.frame = {mm(r.left), mm(r.top), mm(r.right), mm(r.bottom)};
  // Aspect of the reference device's pixels.
  const int64_t a = int64_t{kReferenceMillimetres.cy} * kReferencePixels.cx;
  const int64_t b = int64_t{kReferenceMillimetres.cx} * kReferencePixels.cy;
  // When the reference pixels are wider than tall (a < b) the width is stretched by b / a; when
  // they are taller, the height by a / b. Square pixels leave the frame alone.
  if (a < b) l.frame.right = l.frame.left + MulDiv(l.frame.right - l.frame.left, b, a);
  if (a > b) l.frame.bottom = l.frame.top + MulDiv(l.frame.bottom - l.frame.top, a, b);
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (kind == PictureKind::kEnhanced) {
    // The scale is left out of both extents, since only their ratio matters to an anisotropic
    // mapping; the frame above does include it.
    l.windowExtent = {w * kPercent / 100, h * kPercent / 100};
    l.windowOrigin = {0, 0};
    // The size through the sketch resolution to millimetres, then to the reference device's pixels.
    l.viewportExtent = {MulDiv(int64_t{w} * 254, kReferencePixels.cx, int64_t{res} * 10 * kReferenceMillimetres.cx),
                        MulDiv(int64_t{h} * 254, kReferencePixels.cy, int64_t{res} * 10 * kReferenceMillimetres.cy)};
  } else {
    auto clamp16 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -32768, 32767)); };
    l.windowExtent = {clamp16(int64_t{w} * s), clamp16(int64_t{h} * s)};
    if (a < b) l.windowExtent.cx = clamp16(MulDiv(l.windowExtent.cx, b, a));
    if (a > b) l.windowExtent.cy = clamp16(MulDiv(l.windowExtent.cy, a, b));
    l.windowOrigin = {clamp16(int64_t{s} * r.left), clamp16(int64_t{s} * r.top)};
    l.viewportExtent = {0, 0};
  }
  return l;
}

void PlaceableHeader(const Rect16& r, int32_t s, int32_t unitsPerInch, uint8_t out[kPlaceableHeaderBytes]) {
  auto clamp16 = [](int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, -32768, 32767)); };
  // The box starts at 0, 0 and holds only the scaled size; the position goes into the window
  // origin. A width of 200 at scale 2 with 100 units per inch is 400 units, or 4 inches.
  const uint16_t words[10] = {static_cast<uint16_t>(kPlaceableKey & 0xFFFF),
                              static_cast<uint16_t>(kPlaceableKey >> 16),
                              0,
                              0,
                              0,
                              clamp16((int64_t{r.right} - r.left) * s),
                              clamp16((int64_t{r.bottom} - r.top) * s),
                              static_cast<uint16_t>(unitsPerInch),
                              0,
                              0};
  uint16_t checksum = 0;
  for (uint16_t w : words) checksum ^= w;
  for (int i = 0; i < 10; ++i) {
    out[2 * i] = static_cast<uint8_t>(words[i]);
    out[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
  }
  out[20] = static_cast<uint8_t>(checksum);
  out[21] = static_cast<uint8_t>(checksum >> 8);
}

bool DrawPicture(DeviceContext* dc, const Rect16& rect, PictureKind kind, bool mapping, PictureLayout* layout) {
  Sketch* page = CurrentPage();
  // These refusals come before the shared state is touched, so a false return has nothing to undo.
  if (!page || !dc || IsEmptyRect(rect)) return false;
  const PictureLayout l = LayoutPicture(rect, kind, PictureScale(), SketchResolution());
  if (layout) *layout = l;
  ScopedFpuEnvironment fpu;
  PrintSettings settings{};
  InitPrintSettings(&settings);
  // Makes the ratio SetPrintScale computes equal to the picture scale: 4 * 100 over a sketch
  // resolution of 100 is 4.
  settings.resolution = l.scale * l.resolution;
  settings.pageWidth = static_cast<int16_t>(std::clamp((rect.right - rect.left) * l.scale, 0, 32767));
  settings.pageHeight = static_cast<int16_t>(std::clamp((rect.bottom - rect.top) * l.scale, 0, 32767));
  DrawPort port;
  if (DrawPort* view = GetViewPort(page)) CopyPortForOutput(*view, &port);
  port.currentDc = dc;
  port.drawLimit = l.drawLimit;
  port.updateRect = l.drawLimit;
  if (mapping) {
    if (kind == PictureKind::kEnhanced) {
      dc->SetMapMode(kMapAnisotropic);
      dc->SetWindowExt(l.windowExtent.cx, l.windowExtent.cy);
      dc->SetViewportExt(l.viewportExtent.cx, l.viewportExtent.cy);
      dc->SetWindowOrg(l.windowOrigin.x, l.windowOrigin.y);
      dc->SetViewportOrg(0, 0);
    } else {
      dc->SetWindowExt(l.windowExtent.cx, l.windowExtent.cy);
      dc->SetWindowOrg(l.windowOrigin.x, l.windowOrigin.y);
    }
  }
  g_outputState.windowsMetafile = kind == PictureKind::kWindows ? 1 : 0;
  SelectNumberFontsForDpi(settings.resolution);
  // Must precede BeginPrintOutput, whose layout reads the page extent computed here.
  ComputePrintBounds(settings.clipLargeLoci);
  BeginPrintOutput(page, 0, &settings);
  g_outputState.originX = g_outputState.originY = 0;
  DrawOutputBackground(&port, page, &settings);
  DrawSketchForMetafile(&port);
  EndPrintOutput(page);
  RestoreNumberFonts();
  g_outputState.windowsMetafile = 0;
  if (mapping && kind == PictureKind::kEnhanced) dc->SetMapMode(kMapText);
  return true;
}

bool WriteEnhancedMetafile(const Rect16& rect, const char* fileName, EnhancedMetafile* out) {
  if (!CurrentPage()) return false;
  const PictureLayout l = LayoutPicture(rect, PictureKind::kEnhanced, PictureScale(), SketchResolution());
  std::unique_ptr<MetafileRecorder> dc = CreateEmfDc({l.frame, kDescription});
  if (!dc || !DrawPicture(dc.get(), rect, PictureKind::kEnhanced, true, nullptr)) return false;
  EnhancedMetafile picture;
  picture.frame = l.frame;
  if (!dc->Finish(&picture.bytes)) return false;
  if (fileName) {
    StreamHandle stream = 0;
    ResultCode result = StreamOpenFile(fileName, &stream);
    if (IsFatalError(result)) return false;
    // The stream is open from here on, so a failed write still goes on to StreamClose, and the
    // merged result is tested only afterwards.
    MergeError(&result, StreamWrite(stream, picture.bytes.data(), static_cast<uint32_t>(picture.bytes.size())));
    MergeError(&result, StreamClose(stream, nullptr));
    if (IsFatalError(result)) return false;
  }
  // Filled last, so a failed file write leaves the caller's picture untouched.
  if (out) *out = std::move(picture);
  return true;
}

bool WriteWindowsMetafile(const Rect16& rect, std::vector<uint8_t>* bytes, int32_t* scale, DcRect* frame) {
  if (!CurrentPage()) return false;
  std::unique_ptr<MetafileRecorder> dc = CreateWmfDc();
  PictureLayout l{};
  if (!dc || !DrawPicture(dc.get(), rect, PictureKind::kWindows, true, &l)) return false;
  if (!dc->Finish(bytes)) return false;
  // Reported because fitting 16 bits may have lowered it, and the placeable header has to use the
  // same scale.
  if (scale) *scale = l.scale;
  if (frame) *frame = l.frame;
  return true;
}

ResultCode WritePlaceableMetafile(const Rect16& rect, const char* path) {
  std::vector<uint8_t> bytes;
  int32_t scale = 1;
  // The metafile is complete before the file is opened, so a failure here opens none. An empty
  // rectangle or no current page also ends in this result code.
  if (!WriteWindowsMetafile(rect, &bytes, &scale, nullptr)) return kResultOutOfMemory;
  uint8_t header[kPlaceableHeaderBytes];
  // One resolution for both kinds: the sketch resolution's units per inch.
  PlaceableHeader(rect, scale, SketchResolution(), header);
  StreamHandle stream = 0;
  ResultCode result = StreamOpenFile(path, &stream);
  if (IsFatalError(result)) return result;
  MergeError(&result, StreamWrite(stream, header, kPlaceableHeaderBytes));
  MergeError(&result, StreamWrite(stream, bytes.data(), static_cast<uint32_t>(bytes.size())));
  MergeError(&result, StreamClose(stream, nullptr));
  return result;
}

}  // namespace winport
