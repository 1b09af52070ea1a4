// The raster back ends for the window side, which knows Qt: a context over
// an image the caller owns, the window's front image, and the image behind a
// bitmap object. The engine never includes this header.
#pragma once

#include <QImage>
#include <QRect>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/device_context.h"

/*
** A context drawing into an RGB32 image owned by the caller, which must
** outlive it. dpi 0 takes the screen's resolution.
*/
std::unique_ptr<DeviceContext> CreateImageDc(QImage* image, int32_t dpi = 0);

/* The image of a bitmap object; null for anything else. */
QImage* BitmapImage(DcObject bitmap);

// What a memory context reports each change of its pixels to: the device
// box changed (kAllPixels when another bitmap was selected). Every drawing
// path reports what it changed, as it does to the window's context.
using PixelChangeHook = void (*)(void* context, const DcRect& deviceBox);
inline constexpr DcRect kAllPixels{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};

/* Sets (null: clears) a memory context's change hook; false for any other kind of context. */
bool SetPixelChangeHook(DeviceContext* dc, PixelChangeHook hook, void* context);
/* The context a memory context's hook reports to; null when it has none or is another kind. */
void* PixelChangeHookContext(DeviceContext* dc);

// WindowSurface: the front image a view's paint event shows. Drawing "on the
// window" draws into this image; every change is reported to onDamage (the
// view schedules a repaint of that device rectangle).
class WindowSurface {
 public:
  WindowSurface() = default;
  WindowSurface(const WindowSurface&) = delete;
  WindowSurface& operator=(const WindowSurface&) = delete;

  /* Resizes the image, keeping the pixels that both sizes share; new ones are white. */
  void Resize(int width, int height);
  QImage& Image() { return image_; }
  void Damaged(const QRect& rect) {
    if (onDamage && !rect.isEmpty()) onDamage(rect);
  }

  std::function<void(const QRect&)> onDamage;

 private:
  QImage image_;
};

/* A context on the surface (the view's window context). */
std::unique_ptr<DeviceContext> CreateWindowDc(WindowSurface* surface);
