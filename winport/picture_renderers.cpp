/*
 * Draws picture objects through device contexts: the image, the frame and the two corner handles.
 * DrawPictureBody composes the visible part in a memory context by PlayPicture, then lays it on
 * the target, opaquely on a printer and otherwise ANDed through a fading stipple. Contexts that
 * give their pixels at a one to one mapping are written directly; others go through their own
 * raster operations. The frame is drawn after the body and the handles last, since each covers
 * what lies beneath. DrawPictureForOutput reuses the same path with the object's bounds scaled for
 * the time of the call.
 */
#include "winport/picture_renderers.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/output_state.h"
#include "core/storage/packed_dib.h"
#include "kinds/data/picture_kind_data.h"
#include "kinds/pictures/picture_resize.h"
#include "kinds/pictures/pictures.h"
#include "platform/dib_image.h"
#include "platform/draw_port.h"
#include "winport/page_access.h"
#include "winport/picture_data.h"
#include "winport/render_framework.h"
#include "winport/view_painting.h"

namespace winport {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
// A DIB drawn on a context that does not give its pixels is decoded whole
// first; beyond this many pixels it is not drawn there.
constexpr int64_t kMaxDecodedPixels = int64_t{1} << 24;
constexpr int32_t kFadingPreviewLevel = 10;

// Rectangles that do not meet give a result with its edges crossed, so callers test it with
// IsEmpty before using its size.
DcRect Intersect(const DcRect& a, const DcRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const DcRect& r) { return r.left >= r.right || r.top >= r.bottom; }

/* A mapping that moves logical units onto device pixels one to one. */
bool OneToOne(const DcMapping& m) {
  // Only the scale matters; the origins may differ, since DeviceRect takes them into account.
  return m.mode == kMapText || (m.windowExtent.cx == m.viewportExtent.cx && m.windowExtent.cy == m.viewportExtent.cy);
}

/* A logical rectangle in device pixels. */
DcRect DeviceRect(DeviceContext* dc, const DcRect& r) {
  DcPoint corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  dc->LogicalToDevice(corners);
  return {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
          std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
}

/* What may be drawn of a context with pixels: its clip box in device pixels, inside the pixels. */
DcRect DrawableDeviceBox(DeviceContext* dc, const DcPixels& px) {
  DcRect clip{};
  dc->GetClipBox(&clip);
  return Intersect(DeviceRect(dc, clip), {0, 0, px.width, px.height});
}

std::span<const uint8_t> BytesOf(GlobalHandle block) { return {GlobalHandleData(block), GlobalHandleSize(block)}; }

/*
** The DIB sampled into the pixels of dest (device pixels, the whole image's
** box) inside box: nearest pixels as the raster stretch picks them. Rows are
** visited in the order the DIB stores them, so run-coded rows are decoded
** once each.
*/
bool SampleDib(std::span<const uint8_t> dib, const DibLayout& l, const DcPixels& px, const DcRect& dest,
               const DcRect& box) {
  const int64_t dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  std::vector<int32_t> columns(static_cast<size_t>(box.right - box.left));
  for (int32_t x = box.left; x < box.right; ++x) {
    const int64_t i = x - dest.left;
    // Takes the source column under the centre of each target pixel: 4 columns shrunk to 2 give 1
    // * 4 / 4 = 1 and 3 * 4 / 4 = 3. The box must lie inside dest, which keeps the index between 0
    // and l.width - 1; the 64-bit i and dw keep the product from overflowing.
    columns[static_cast<size_t>(x - box.left)] = static_cast<int32_t>((2 * i + 1) * l.width / (2 * dw));
  }
  DibRowReader* reader = NewDibRowReader(dib, l);
  if (!reader) return false;
  // Image rows grow with y; stored rows grow with y only for top-down DIBs.
  const int32_t first = l.topDown ? box.top : box.bottom - 1, step = l.topDown ? 1 : -1;
  // Both ends are tested because the loop runs down the box for top-down DIBs and up it for the
  // others.
  for (int32_t y = first; y >= box.top && y < box.bottom; y += step) {
    const int64_t j = y - dest.top;
    const auto imageRow = static_cast<int32_t>((2 * j + 1) * l.height / (2 * dh));
    const int32_t stored = l.topDown ? imageRow : l.height - 1 - imageRow;
    const uint32_t* source = DibStoredRow(reader, stored);
    uint32_t* row = px.bits + static_cast<size_t>(px.stride) * y;
    for (int32_t x = box.left; x < box.right; ++x) {
      row[x] = source[columns[static_cast<size_t>(x - box.left)]] | kOpaque;
    }
  }
  FreeDibRowReader(reader);
  return true;
}

/* The stipple's bit for a device pixel, the pattern aligned to the brush origin. */
bool StippleBit(const StippleBitmap& s, DcPoint origin, int32_t x, int32_t y) {
  // The remainder of a negative number is negative in C++, so 8 is added: a pixel 3 to the left of
  // the origin gives -3, then column 5.
  const int32_t row = ((y - origin.y) % 8 + 8) % 8, column = ((x - origin.x) % 8 + 8) % 8;
  return (s.rows[row] >> column) & 1;
}

/* The stipple as a pattern brush's rows (bit 7 the leftmost pixel). */
void PatternRows(const StippleBitmap& s, uint8_t rows[8]) {
  for (int r = 0; r < 8; ++r) {
    uint8_t v = 0;
    for (int b = 0; b < 8; ++b) {
      // Mirrors each row, as the stipple's bit 0 is its leftmost pixel: 0x03 becomes 0xC0.
      if ((s.rows[r] >> b) & 1) v |= static_cast<uint8_t>(0x80 >> b);
    }
    rows[r] = v;
  }
}

/* The blit through the context's own raster operations (contexts without pixels, scaled mappings). */
void BlitThroughContext(DeviceContext* dc, int32_t x, int32_t y, int32_t w, int32_t h, DeviceContext* source,
                        int32_t sx, int32_t sy, int32_t level) {
  if (level == 0) {
    dc->BitBlt(x, y, w, h, source, sx, sy, kRopSrcAnd);
    return;
  }
  uint8_t rows[8];
  PatternRows(CreateStippleBitmap(level), rows);
  DcObject brush = dc->CreatePatternBrush(rows);
  if (!brush) return;
  dc->SaveDc();
  dc->SelectObject(brush);
  // These colours make set stipple bits white and clear ones black. With (pattern OR source) AND
  // target, white leaves the target alone and black ANDs the source in, which is the rule of the
  // direct loop in BlitWithStipple.
  dc->SetTextColor(kBlack);
  dc->SetBkColor(kWhite);
  dc->BitBlt(x, y, w, h, source, sx, sy, kRopPatOrSrcAndDst);
  dc->RestoreDc(-1);
  dc->DeleteObject(brush);
}

/* The placeholder of a picture without an image: the background, a frame and both diagonals. */
void DrawPlaceholder(DrawPort* port, DeviceContext* dc, const DcRect& r) {
  Sketch* page = CurrentPage();
  FillRectWithColour(dc, r, page ? PageBackground(page) : kWhite);
  DcObject pen = dc->CreatePen(kPenSolid, 1, port->highlightColor);
  if (!pen) return;
  dc->SaveDc();
  dc->SelectObject(pen);
  dc->SelectObject(dc->GetStockObject(kStockNullBrush));
  dc->SetRop2(kRop2CopyPen);
  dc->Rectangle(r.left, r.top, r.right, r.bottom);
  dc->MoveTo(r.left, r.top);
  dc->LineTo(r.right, r.bottom);
  dc->MoveTo(r.right - 1, r.top);
  dc->LineTo(r.left - 1, r.bottom);
  dc->RestoreDc(-1);
  dc->DeleteObject(pen);
}

/* The fade level the body is laid on with: the session's for a fading picture, 10 for a preview, else 0. */
int32_t BodyFadeLevel(const SketchObject* picture) {
  if (picture->drawFlags & kDrawFading) return GetDrawFadeLevel();
  if (picture->drawFlags & kDrawPreview) return kFadingPreviewLevel;
  return 0;
}

bool ToPrinter() { return g_outputState.outputFlag && g_outputState.toPrinter; }

}  // namespace

// False means the DIB was not drawn, for example because it fails its check, cannot be decoded or
// is too large for this context. An empty rectangle or one clipped away counts as done, so
// PlayPicture does not go to its fallback for it.
bool StretchDibToDc(DeviceContext* dc, const DcRect& rect, GlobalHandle dib) {
  DibLayout l{};
  const std::span<const uint8_t> bytes = BytesOf(dib);
  if (!dc || !CheckPackedDib(bytes, &l)) return false;
  if (rect.right <= rect.left || rect.bottom <= rect.top) return true;
  const DcPixels px = dc->LockPixels();
  if (px.bits && OneToOne(dc->GetMapping())) {
    const DcRect dest = DeviceRect(dc, rect);
    const DcRect box = Intersect(dest, DrawableDeviceBox(dc, px));
    if (IsEmpty(box)) return true;
    if (!SampleDib(bytes, l, px, dest, box)) return false;
    dc->PixelsChanged(box);
    return true;
  }
  if (int64_t{l.width} * l.height > kMaxDecodedPixels) return false;
  std::vector<uint32_t> pixels(static_cast<size_t>(l.width) * l.height);
  if (!DecodeDib(bytes, l, pixels.data(), l.width)) return false;
  const DcConstPixels image{pixels.data(), l.width, l.height, l.width};
  return dc->StretchPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, image, 0, 0, l.width,
                           l.height, kRopSrcCopy);
}

// Gives an 8 x 8 pattern with about level / kStippleLevels of its bits set. The steps p = p * 12
// mod 67 pass through each number from 1 to 66 once and return to 1, so the loop ends and meets
// each of the 64 cells once in scattered order: p = 1, 12, 10 are cells 0, 11 and 9. A cell is set
// when its counter a is below level, so a higher level keeps the bits of a lower one.
StippleBitmap CreateStippleBitmap(int32_t level) {
  StippleBitmap s{};
  int32_t p = 1, a = 0;
  do {
    const int32_t i = p - 1;
    // p reaches 65 and 66 as well, which have no cell, but a still advances for them.
    if (i < 64 && a < level) s.rows[i / 8] = static_cast<uint16_t>(s.rows[i / 8] | 1u << (i % 8));
    p = p * 12 % 67;
    a = a + 1 == kStippleLevels ? 0 : a + 1;
  } while (p != 1);
  return s;
}

void BlitWithStipple(DeviceContext* dc, int32_t x, int32_t y, int32_t w, int32_t h, DeviceContext* source,
                     int32_t sx, int32_t sy, int32_t level) {
  // From kStippleLevels on, the pattern has each bit set and nothing would be drawn.
  if (!dc || !source || level >= kStippleLevels || w <= 0 || h <= 0) return;
  const DcPixels d = dc->LockPixels(), s = source->LockPixels();
  if (!d.bits || !s.bits || !OneToOne(dc->GetMapping()) || !OneToOne(source->GetMapping())) {
    BlitThroughContext(dc, x, y, w, h, source, sx, sy, level);
    return;
  }
  const DcRect to = DeviceRect(dc, {x, y, x + w, y + h});
  const DcRect from = DeviceRect(source, {sx, sy, sx + w, sy + h});
  // The pixels both sides hold: the destination's drawable part, and the source's shifted over.
  const int32_t shiftX = from.left - to.left, shiftY = from.top - to.top;
  DcRect box = Intersect(to, DrawableDeviceBox(dc, d));
  // A target column c reads source column c + shiftX, so the source's columns 0 to s.width become
  // -shiftX to s.width - shiftX: with shiftX = -100 the target may use 100 to s.width + 100.
  box = Intersect(box, {-shiftX, -shiftY, s.width - shiftX, s.height - shiftY});
  if (IsEmpty(box)) return;
  const StippleBitmap stipple = CreateStippleBitmap(level);
  const DcPoint origin = dc->GetBrushOrg();
  for (int32_t row = box.top; row < box.bottom; ++row) {
    uint32_t* out = d.bits + static_cast<size_t>(d.stride) * row;
    const uint32_t* in = s.bits + static_cast<size_t>(s.stride) * (row + shiftY) + shiftX;
    if (level == 0) {
      for (int32_t col = box.left; col < box.right; ++col) out[col] = (out[col] & in[col]) | kOpaque;
    } else {
      for (int32_t col = box.left; col < box.right; ++col) {
        if (!StippleBit(stipple, origin, col, row)) out[col] = (out[col] & in[col]) | kOpaque;
      }
    }
  }
  dc->PixelsChanged(box);
}

int32_t StretchBitmapToDevice(DeviceContext* dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                              int32_t sw, int32_t sh, const DcConstPixels& bitmap, int32_t usage, uint32_t rop) {
  if (!dc || !bitmap.bits || !(dc->GetDeviceCaps(kCapRasterCaps) & kRasterCapStretchDib)) return kResultDataMissing;
  PixelImage image;
  image.width = bitmap.width;
  image.height = bitmap.height;
  image.bitsPerPixel = 32;
  image.stride = bitmap.width * 4;
  image.pixels.resize(static_cast<size_t>(image.stride) * bitmap.height);
  for (int32_t row = 0; row < bitmap.height; ++row) {
    const uint32_t* from = bitmap.bits + static_cast<size_t>(bitmap.stride) * row;
    // Copied row by row, as the bitmap's stride may be wider than its rows while the image's rows
    // are packed.
    std::copy(from, from + bitmap.width, reinterpret_cast<uint32_t*>(image.pixels.data()) + row * bitmap.width);
  }
  GlobalHandle dib = nullptr;
  uint32_t bitsOffset = 0;
  if (ConvertBitmapToDib(&dib, 24, image, &bitsOffset) != kResultOk) return kResultDataMissing;
  DibLayout l{};
  bool ok = CheckPackedDib(BytesOf(dib), &l);
  std::vector<uint32_t> pixels;
  if (ok) {
    pixels.resize(static_cast<size_t>(l.width) * l.height);
    ok = DecodeDib(BytesOf(dib), l, pixels.data(), l.width);
  }
  FreeGlobalHandle(dib);
  if (!ok) return kResultDataMissing;
  const DcConstPixels rows{pixels.data(), l.width, l.height, l.width};
  return dc->StretchPixels(x, y, w, h, rows, sx, sy, sw, sh, rop) ? kResultOk : kResultDataMissing;
}

// True tells DrawPictureBody to lay the body on the target. False means the image was sent
// straight to fallbackDc instead, so laying the body as well would cover or darken it.
bool PlayPicture(DrawPort* port, SketchObject* picture, DeviceContext* dc, const DcRect& rect,
                 DeviceContext* fallbackDc, const DcRect& fallbackRect) {
  const PictureKindData* p = PictureOf(picture);
  if (!p || !p->data.dib) {
    DrawPlaceholder(port, dc, rect);
    return true;
  }
  if (StretchDibToDc(dc, rect, p->data.dib)) return true;
  if (fallbackDc) {
    StretchDibToDc(fallbackDc, fallbackRect, p->data.dib);
    return false;
  }
  return true;
}

void DrawPictureBody(DrawPort* port, SketchObject* picture) {
  DeviceContext* dc = port->currentDc;
  const Rect16& b = picture->bounds;
  if (!dc || b.right <= b.left || b.bottom <= b.top) return;
  const DcRect bounds{b.left, b.top, b.right, b.bottom};
  DcRect clip{};
  dc->GetClipBox(&clip);
  // Only the part inside the clip box gets a body, which keeps the bitmap small when a large
  // picture is partly hidden.
  const DcRect v = Intersect(bounds, clip);
  if (IsEmpty(v)) return;
  const int32_t w = v.right - v.left, h = v.bottom - v.top;
  std::unique_ptr<DeviceContext> body = (port->windowDc ? port->windowDc : dc)->CreateCompatibleDc();
  const DcObject bitmap = body ? body->CreateCompatibleBitmap(w, h) : 0;
  // Without a body the image is drawn straight on the target, with neither AND nor fading.
  if (!bitmap) {
    PlayPicture(port, picture, dc, bounds, nullptr, bounds);
    return;
  }
  const DcObject previous = body->SelectObject(bitmap);
  body->SetStretchBltMode(kStretchColorOnColor);
  // The body in the page's background; a DIB covers all of it (the part of the whole image), so it needs none.
  const PictureKindData* p = PictureOf(picture);
  if (!p || !p->data.dib) {
    Sketch* page = CurrentPage();
    FillRectWithColour(body.get(), {0, 0, w, h}, page ? PageBackground(page) : kWhite);
  }
  // The whole image's rectangle, moved so that v starts at (0, 0). Bounds from 50 to 250 with v
  // from 120 give -70 to 130: the body's 130 columns show the right part at the same scale.
  const DcRect inBody{bounds.left - v.left, bounds.top - v.top, bounds.right - v.left, bounds.bottom - v.top};
  if (PlayPicture(port, picture, body.get(), inBody, dc, bounds)) {
    // A printer gets an opaque copy, so neither the AND nor the fade level applies there.
    if (ToPrinter()) {
      const DcPixels px = body->LockPixels();
      StretchBitmapToDevice(dc, v.left, v.top, w, h, 0, 0, w, h, {px.bits, px.width, px.height, px.stride}, 0,
                            kRopSrcCopy);
    } else {
      BlitWithStipple(dc, v.left, v.top, w, h, body.get(), 0, 0, BodyFadeLevel(picture));
    }
  }
  // The bitmap has to leave the context before it is deleted.
  body->SelectObject(previous);
  body->DeleteObject(bitmap);
}

void DrawPictureFrame(DrawPort* port, SketchObject* picture, bool always) {
  DeviceContext* dc = port->currentDc;
  Sketch* page = CurrentPage();
  const bool picked = (picture->drawFlags & kDrawPicked) != 0;
  // A picked picture gets its frame from both callers; always only adds one for the others, in the
  // page's selection colour.
  if (!dc || !page || !(always || picked)) return;
  const DcObject pen = picked ? dc->CreatePen(kPenInsideFrame, kPicturePickFrameWidth, port->highlightColor)
                              : dc->CreatePen(kPenInsideFrame, kPictureFrameWidth, PageSelectionColour(page));
  if (!pen) return;
  const Rect16& b = picture->bounds;
  dc->SaveDc();
  dc->SelectObject(pen);
  dc->SelectObject(dc->GetStockObject(kStockNullBrush));
  dc->Rectangle(b.left, b.top, b.right, b.bottom);
  dc->RestoreDc(-1);
  dc->DeleteObject(pen);
}

void DrawPictureHandles(DrawPort* port, SketchObject* picture) {
  DeviceContext* dc = port->currentDc;
  Sketch* page = CurrentPage();
  if (!dc || !page) return;
  Rect16 box{};
  for (auto handle : {PictureTopLeftHandle, PictureBottomRightHandle}) {
    if (handle(picture, &box)) FillRectWithColour(dc, {box.left, box.top, box.right, box.bottom}, PageBackground(page));
  }
}

void DrawPicture(DrawPort* port, SketchObject* picture) {
  OutputFpuGuard guard;
  DrawPictureBody(port, picture);
  DrawPictureFrame(port, picture, false);
}

void DrawPictureSelected(DrawPort* port, SketchObject* picture) {
  OutputFpuGuard guard;
  DrawPictureBody(port, picture);
  DrawPictureFrame(port, picture, true);
  // Drawn last so that the frame does not cross the handles.
  DrawPictureHandles(port, picture);
}

void DrawPictureForOutput(DrawPort* port, SketchObject* picture, const PrintSettings*) {
  // The drawing code reads picture->bounds itself, so the scaled rectangle is put there for the
  // call and the page's own is put back after it.
  const Rect16 saved = picture->bounds;
  const double s = g_outputState.outputScale;
  // The origin is added before scaling: with an origin of -20 and a scale of 2, an edge at 100
  // lands on 160. Each edge is converted on its own, so pictures that share an edge on the page
  // still share it in the output.
  auto out = [&](int16_t v, int16_t origin) { return RoundToDevice((static_cast<double>(v) + origin) * s); };
  picture->bounds = {out(saved.left, g_outputState.originX), out(saved.top, g_outputState.originY),
                     out(saved.right, g_outputState.originX), out(saved.bottom, g_outputState.originY)};
  DrawPicture(port, picture);
  picture->bounds = saved;
}

}  // namespace winport
