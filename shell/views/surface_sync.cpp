#include "shell/views/surface_sync.h"

#include <algorithm>
#include <cstring>

#include "platform/raster_dc_qt.h"

namespace {

bool Empty(const DcRect& r) { return r.left >= r.right || r.top >= r.bottom; }

bool Contains(const DcRect& outer, const DcRect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

constexpr DcRect kNothing{0, 0, 0, 0};

}  // namespace

DcRect DifferingBox(const DcPixels& a, const DcPixels& b, const DcRect& box) {
  DcRect found{box.right, box.bottom, box.left, box.top};
  const size_t width = static_cast<size_t>(std::max(box.right - box.left, 0));
  for (int32_t y = box.top; y < box.bottom; ++y) {
    const uint32_t* ra = a.bits + static_cast<size_t>(a.stride) * y + box.left;
    const uint32_t* rb = b.bits + static_cast<size_t>(b.stride) * y + box.left;
    if (std::memcmp(ra, rb, width * sizeof(uint32_t)) == 0) continue;
    // The row differs somewhere; its ends are looked for only as far as
    // they could widen the box found so far.
    size_t first = 0, last = width;
    const size_t firstStop = static_cast<size_t>(found.left - box.left);
    const size_t lastStop = static_cast<size_t>(found.right - box.left);
    while (first < firstStop && ra[first] == rb[first]) ++first;
    while (last > lastStop && ra[last - 1] == rb[last - 1]) --last;
    found.left = std::min(found.left, box.left + static_cast<int32_t>(first));
    found.right = std::max(found.right, box.left + static_cast<int32_t>(last));
    found.top = std::min(found.top, y);
    found.bottom = y + 1;
  }
  return Empty(found) ? kNothing : found;
}

void SurfaceSync::MarkAll() { differs_ = kAllPixels; }

void SurfaceSync::Mark(const DcRect& box) {
  if (Empty(box)) return;
  if (Empty(differs_)) {
    differs_ = box;
    return;
  }
  differs_ = {std::min(differs_.left, box.left), std::min(differs_.top, box.top), std::max(differs_.right, box.right),
              std::max(differs_.bottom, box.bottom)};
}

void SurfaceSync::Limit(const DcRect& bounds) { differs_ = Needed(bounds); }

DcRect SurfaceSync::Needed(const DcRect& box) const {
  DcRect r{std::max(box.left, differs_.left), std::max(box.top, differs_.top), std::min(box.right, differs_.right),
           std::min(box.bottom, differs_.bottom)};
  return Empty(r) ? kNothing : r;
}

/*
** What the copy covers is the same on both sides now. The box that may
** differ shrinks only where what is left is still one rectangle: covered
** whole it is empty, covered across its width from its top or bottom it
** loses those rows, across its height from a side those columns.
*/
void SurfaceSync::Copied(const DcRect& c) {
  DcRect& d = differs_;
  if (Empty(d) || Empty(c)) return;
  if (Contains(c, d)) {
    d = kNothing;
    return;
  }
  if (c.left <= d.left && c.right >= d.right) {
    if (c.top <= d.top && c.bottom > d.top) d.top = c.bottom;
    else if (c.bottom >= d.bottom && c.top < d.bottom) d.bottom = c.top;
  } else if (c.top <= d.top && c.bottom >= d.bottom) {
    if (c.left <= d.left && c.right > d.left) d.left = c.right;
    else if (c.right >= d.right && c.left < d.right) d.right = c.left;
  }
  if (Empty(d)) d = kNothing;
}

void SurfaceSync::OnImageChanged(void* self, const DcRect& box) { static_cast<SurfaceSync*>(self)->Mark(box); }

bool SurfaceSync::Watches(DeviceContext* imageDc) const {
  return imageDc && PixelChangeHookContext(imageDc) == this;
}

void SurfaceSync::Watch(DeviceContext* imageDc) {
  if (!imageDc || Watches(imageDc)) return;
  SetPixelChangeHook(imageDc, &SurfaceSync::OnImageChanged, this);
  MarkAll();
}
