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

// KeptPainter: a context's text painter left open on an image between its
// draws. Whoever else reaches the image (to resize, copy, read or paint it)
// ends it first, so no one ever sees an image with a painter still on it.
class KeptPainter {
 public:
  virtual void EndPainting() = 0;

 protected:
  ~KeptPainter() = default;
};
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
  ~WindowSurface();
  WindowSurface(const WindowSurface&) = delete;
  WindowSurface& operator=(const WindowSurface&) = delete;

  /* Resizes the image, keeping the pixels that both sizes share; new ones are white. */
  void Resize(int width, int height);
  /* The image, with no context's painter left on it. */
  QImage& Image();
  void Damaged(const QRect& rect) {
    if (onDamage && !rect.isEmpty()) onDamage(rect);
  }

  // For the surface's contexts: the image as it is (a kept painter stays
  // open), and the painter a context keeps on it (the one before is ended;
  // null when the context ended its own).
  QImage& ContextImage() { return image_; }
  void KeepPainter(KeptPainter* painter);
  void PainterEnded(KeptPainter* painter) {
    if (painter_ == painter) painter_ = nullptr;
  }

  std::function<void(const QRect&)> onDamage;

 private:
  QImage image_;
  KeptPainter* painter_ = nullptr;
};

/* A context on the surface (the view's window context). */
std::unique_ptr<DeviceContext> CreateWindowDc(WindowSurface* surface);
