// SurfaceSync: where a view's front image (the window surface its paint
// event shows) may differ from its off-screen image, so that a paint copies
// only that part instead of the whole rectangle being painted. The view
// marks every change of either side (the image's context reports its
// changes through its pixel change hook, the surface's through its damage)
// and tells what it copied; what was copied and not changed since needs no
// copy again. One bounding box in device pixels: a part it cannot tell is
// the same is copied, as before.
#pragma once

#include "platform/device_context.h"

/*
** The smallest device box inside box where two pixel buffers (both holding
** box) differ; empty when they agree there. A copy needs to cover only it.
*/
DcRect DifferingBox(const DcPixels& a, const DcPixels& b, const DcRect& box);

class SurfaceSync {
 public:
  SurfaceSync() { MarkAll(); }

  /* Everything may differ: a start, a new or resized surface. */
  void MarkAll();
  /* A device box of the surface or of the image changed. */
  void Mark(const DcRect& box);
  /* Pixels outside the surface's bounds do not exist: what may differ is held within them. */
  void Limit(const DcRect& bounds);
  /* The part of a device box that must be copied for the surface to show the image there; empty when none. */
  DcRect Needed(const DcRect& box) const;
  /* The image's pixels of a device box were copied to the surface. */
  void Copied(const DcRect& box);
  /* Makes the image's context report its changes here; a context that did not yet marks everything. */
  void Watch(DeviceContext* imageDc);
  /* Whether the image's context reports its changes here already. */
  bool Watches(DeviceContext* imageDc) const;
  const DcRect& Differs() const { return differs_; }

 private:
  static void OnImageChanged(void* self, const DcRect& box);
  DcRect differs_{};  // device pixels
};
