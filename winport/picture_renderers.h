// The renderers of pictures (kind 16): the image is drawn through one
// off-screen body, filled with the page's background, the image stretched
// into it and the result laid onto the view with the AND transfer, so white
// parts of the image let the page show through. A fading picture (or a
// preview) is laid on through a stipple that keeps the view's pixels under
// its set bits. Selected pictures get their frame and resize handles; a
// picture without a DIB to draw shows the placeholder box with its
// diagonals; on printers the body is stretched onto the page as a DIB.
//
// The body covers only the part of the picture inside the context's clip
// (the rectangle being repainted), placed so that every pixel is the one the
// whole picture would show there.
#pragma once

#include <cstdint>

#include "core/storage/global_block.h"
#include "platform/device_context.h"

struct DrawPort;
struct PrintSettings;
struct SketchObject;

namespace winport {

inline constexpr int32_t kPictureFrameWidth = 5;      // the selection frame, in the selection colour
inline constexpr int32_t kPicturePickFrameWidth = 7;  // the pick frame, in the highlight colour
inline constexpr int32_t kStippleLevels = 20;         // level 20 or more lays nothing on

// An 8 x 8 monochrome stipple: row r is rows[r], pixel b of a row at bit b.
struct StippleBitmap {
  uint16_t rows[8];
};

void DrawPicture(DrawPort* port, SketchObject* picture);
void DrawPictureSelected(DrawPort* port, SketchObject* picture);

/* The body: the image through the off-screen body (see the header), or straight onto the context without one. */
void DrawPictureBody(DrawPort* port, SketchObject* picture);

/*
** Nothing unless always or the picture is picked: an inside-frame pen of
** width 5 in the page's selection colour (7 in the port's highlight colour
** when picked), a hollow brush, the rectangle of the bounds.
*/
void DrawPictureFrame(DrawPort* port, SketchObject* picture, bool always);

/* The picture's resize handles filled with the page's background colour. */
void DrawPictureHandles(DrawPort* port, SketchObject* picture);

/*
** Draws the picture's image into rect on dc: its DIB stretched whole (the
** nearest pixel, as colour-on-colour stretching does); a picture without a
** DIB gets the placeholder (the background, a frame and both diagonals in
** the port's highlight colour). When the DIB cannot be drawn there and a
** fallback context is given, it is drawn into fallbackRect on that and the
** answer is false; otherwise true.
*/
bool PlayPicture(DrawPort* port, SketchObject* picture, DeviceContext* dc, const DcRect& rect,
                 DeviceContext* fallbackDc, const DcRect& fallbackRect);

/*
** Stretches a packed DIB whole onto rect of dc (copying); false when it is
** no DIB or the context can take neither its pixels nor a stretch of them.
*/
bool StretchDibToDc(DeviceContext* dc, const DcRect& rect, GlobalHandle dib);

/*
** The stipple of a fade level: with p = 1 and a = 0, repeatedly, pixel
** p - 1 (when below 64) is set while a < level; then p = 12p mod 67 and a
** steps on, wrapping from 20 to 0, until p is 1 again. About level / 20 of
** the 64 pixels are set.
*/
StippleBitmap CreateStippleBitmap(int32_t level);

/*
** Lays w x h pixels of source (from sx, sy) onto dc at (x, y): level 0
** ANDs them with the destination; level 20 or more draws nothing; other
** levels keep the destination under the stipple's set bits (aligned to the
** brush origin) and AND the rest: the ternary operation D AND (P OR S) with
** P white on set bits. Done by our own loop on contexts that give their
** pixels, by the context's blit otherwise.
*/
void BlitWithStipple(DeviceContext* dc, int32_t x, int32_t y, int32_t w, int32_t h, DeviceContext* source,
                     int32_t sx, int32_t sy, int32_t level);

/*
** Stretches a bitmap's pixels (sx, sy, sw, sh) onto (x, y, w, h) of a
** device that can stretch device-independent bitmaps (raster capability
** 0x800), through a 24-bit DIB of them, with the raster operation. 0, or
** 101 when the device cannot or the conversion fails.
*/
int32_t StretchBitmapToDevice(DeviceContext* dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                              int32_t sw, int32_t sh, const DcConstPixels& bitmap, int32_t usage, uint32_t rop);

/* The draw-for-output entry: the bounds at the output scale and origin, the ordinary renderer, the bounds put back. */
void DrawPictureForOutput(DrawPort* port, SketchObject* picture, const PrintSettings* settings);

}  // namespace winport
