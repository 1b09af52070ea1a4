// DrawPort: the drawing port of one sketch view, handed to every renderer.
// Renderers draw into currentDc; they never know whether that is the window,
// the off-screen image, the fade layer, a printer band or a picture being
// recorded. The view's port owns its off-screen image and fade layer (the
// painting functions in winport/view_painting.h make and free them); a port
// copied for printing or picture export borrows them and frees nothing.
//
// Plain data: the engine may read it (the text layer draws through currentDc
// and measures through windowDc).
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "platform/device_context.h"

struct DrawPort {
  DrawPort() = default;
  // A port is never copied implicitly: CopyPortForOutput makes the borrowing copy.
  DrawPort(const DrawPort&) = delete;
  DrawPort& operator=(const DrawPort&) = delete;

  DeviceContext* currentDc = nullptr;  // where renderers draw now
  DeviceContext* windowDc = nullptr;   // the view window's context (owned by the view)
  DeviceContext* imageDc = nullptr;    // memory context of the off-screen image; null when none
  DeviceContext* fadeDc = nullptr;     // memory context of the fade layer; null when none
  DcObject imageBitmap = 0;  // the bitmap the image's bitmap replaced in imageDc
  DcObject fadeBitmap = 0;   // the same for the fade layer
  int16_t scrollX = 0;       // scroll position in device pixels (brush origins)
  int16_t scrollY = 0;
  DcRect drawLimit{};        // logical: lines and large curves are clipped to it
  DcRect bufferRect{};       // client rectangle the image and fade layer were made for
  Rect16 fadeRect{32767, 32767, -32768, -32768};  // part of the fade layer still fading
  Rect16 stripeRect{32767, 32767, -32768, -32768};  // fadeRect at the start of the stripe cycle
  DcRect updateRect{};       // logical rectangle being repainted now
  void* window = nullptr;    // the view
  int32_t fadeFramesLeft = 0;  // 0: no fade runs
  int32_t stripeIndex = 0;     // next stripe of the fade
  int32_t interiorRop = 13;    // raster mode of filled interiors (13 copy during the mask pass)
  DcColor contrastColor = 0;   // black on light backgrounds, white on dark ones
  DcColor highlightColor = 0;  // pick highlights
  bool ownsBuffers = true;     // false in a copy for output: the buffers are borrowed
};
