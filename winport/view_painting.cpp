/*
 * Paints sketch views through two off-screen buffers: an image in which the view is composed, and
 * a fade layer that holds ghosts of objects while they fade. BeginBufferedPaint makes or resizes
 * both, points currentDc at the image and lays down the background; if no image can be made,
 * drawing goes to the window. Drawing follows currentDc, so code that redirects it for one object
 * puts it back. Scrolling and fading only add to the page's invalid rectangle, which RefreshView
 * passes to the views. Output to printers or pictures reuses the background code with a port that
 * borrows the buffers.
 */
#include "winport/view_painting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/base/screen_rects.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/output_state.h"
#include "core/services/ui_services.h"
#include "winport/color_model.h"
#include "winport/page_access.h"
#include "winport/resource_strings.h"
#include "winport/view_registry.h"

namespace winport {

// Bits per pixel as of the last buffered paint, or 0 for depths under 16, which IsDeep takes as a
// palette display.
int32_t g_displayDepth = 32;
MemoryWarning g_memoryWarning = {};

namespace {

constexpr uint32_t kMemoryWarningInterval = 60000;

// Saturates rather than wraps: an edge at 40000 becomes 32767, where a plain cast would give
// -25536 and turn the rectangle inside out.
Rect16 ToRect16(const DcRect& r) {
  auto c = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); };
  return {c(r.left), c(r.top), c(r.right), c(r.bottom)};
}

DcRect ToDcRect(const Rect16& r) { return {r.left, r.top, r.right, r.bottom}; }

Rect16 EmptyRect16() {
  Rect16 r;
  EmptyRect(&r);
  return r;
}

/* A device box of a context in its logical units. */
DcRect DeviceToLogicalRect(DeviceContext* dc, const DcRect& device) {
  DcPoint corners[2] = {{device.left, device.top}, {device.right, device.bottom}};
  dc->DeviceToLogical(corners);
  // A mapping may flip an axis, so the converted corners are sorted again.
  return {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
          std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
}

bool IsDeep() { return g_displayDepth != 0; }
int32_t FadeFrames() { return IsDeep() ? kFadeFramesDeep : kFadeFramesPalette; }

int32_t MemoryWarningTask(IdleTask* /*task*/, int32_t /*mode*/) {
  ShowMessageBox(ResourceString(kStringLowMemoryCaption), ResourceString(kStringLowMemoryText), 0, 0);
  return 0;
}

/*
** Queues the low-memory warning unless one was posted in the last minute or
** is still queued. The elapsed time is compared, so a wrapping tick count
** never silences the warning.
*/
void PostMemoryWarning() {
  uint32_t now = GetTickCount();
  if (g_memoryWarning.task.active) return;
  // Unsigned subtraction gives the elapsed milliseconds across a wrap: 0x00000100 - 0xFFFFFF00 is
  // 0x200, or 512. The shown flag keeps the initial lastTick of 0 from counting as an earlier
  // warning.
  if (g_memoryWarning.shown && now - g_memoryWarning.lastTick <= kMemoryWarningInterval) return;
  g_memoryWarning.lastTick = now;
  g_memoryWarning.shown = true;
  AddIdleTask(&g_memoryWarning.task, MemoryWarningTask, 0);
}

/* Frees view buffers of the open documents, fade layers first; true when something was freed. */
bool RecoverViewMemory(const DrawPort* port) {
  return ReleaseDocumentViewBuffers(1, port) || ReleaseDocumentViewBuffers(2, port);
}

/* A memory context compatible with the window, retried after memory recovery. */
DeviceContext* MakeBufferDc(DrawPort* port) {
  // Each further attempt follows a recovery that freed something, so the loop ends when nothing is
  // left to free. The caller owns the context returned.
  for (;;) {
    std::unique_ptr<DeviceContext> dc = port->windowDc->CreateCompatibleDc();
    if (dc) return dc.release();
    if (!RecoverViewMemory(port)) return nullptr;
  }
}

DcObject MakeBufferBitmap(DrawPort* port, int32_t width, int32_t height) {
  for (;;) {
    DcObject bitmap = port->windowDc->CreateCompatibleBitmap(width, height);
    if (bitmap) return bitmap;
    if (!RecoverViewMemory(port)) return 0;
  }
}

/* Puts back the bitmap a buffer replaced, deletes the buffer's bitmap and the context. */
bool ReleaseBuffer(DeviceContext* dc, DcObject replaced) {
  // The replaced bitmap is the one the context held before the buffer's own was selected, so
  // selecting it again yields the bitmap to delete. Without it the context is still deleted, but
  // false reports that no bitmap was freed.
  if (!dc) return false;
  bool freed = false;
  if (replaced) {
    DcObject ours = dc->SelectObject(replaced);
    freed = ours && dc->DeleteObject(ours);
  }
  delete dc;
  return freed;
}

/* Points the current context back at the window when it named a buffer that goes away. */
void ForgetCurrent(DrawPort* port, const DeviceContext* gone) {
  if (gone && port->currentDc == gone) port->currentDc = port->windowDc;
}

/* Copies the pixels both fade layers cover, device to device. */
void CopyFadeLayer(DeviceContext* from, const DcRect& fromBuffer, DeviceContext* to, const DcRect& toBuffer) {
  int32_t w = std::min(fromBuffer.right - fromBuffer.left, toBuffer.right - toBuffer.left);
  int32_t h = std::min(fromBuffer.bottom - fromBuffer.top, toBuffer.bottom - toBuffer.top);
  if (w <= 0 || h <= 0) return;
  // Pixels are addressed directly because the two contexts can carry different mappings; the save
  // and restore pairs bring the logical mappings back for later drawing.
  DcMapping identity{kMapText, {0, 0}, {1, 1}, {0, 0}, {1, 1}};
  from->SaveDc();
  to->SaveDc();
  from->SetMapping(identity, true);
  to->SetMapping(identity, true);
  to->BitBlt(0, 0, w, h, from, 0, 0, kRopSrcCopy);
  to->RestoreDc(-1);
  from->RestoreDc(-1);
}

}  // namespace

void FillRectWithColour(DeviceContext* dc, const DcRect& rect, ColorRef colour) {
  DcObject brush = dc->CreateSolidBrush(colour);
  if (!brush) return;
  dc->FillRect(rect, brush);
  dc->DeleteObject(brush);
}

void InitDrawPort(DrawPort* port, DeviceContext* windowDc, void* window, Sketch* page) {
  port->windowDc = windowDc;
  port->currentDc = windowDc;
  port->window = window;
  port->ownsBuffers = true;
  if (page) winport::ChooseHighlightColor(page, port);
}

// The copy borrows the source's contexts and bitmaps, so ownsBuffers is false and freeing through
// it only clears its own pointers. It must not be used once the source has released its buffers. A
// field added to DrawPort needs its own line here.
void CopyPortForOutput(const DrawPort& s, DrawPort* c) {
  c->currentDc = s.currentDc;
  c->windowDc = s.windowDc;
  c->imageDc = s.imageDc;
  c->fadeDc = s.fadeDc;
  c->imageBitmap = s.imageBitmap;
  c->fadeBitmap = s.fadeBitmap;
  c->scrollX = s.scrollX;
  c->scrollY = s.scrollY;
  c->drawLimit = s.drawLimit;
  c->bufferRect = s.bufferRect;
  c->fadeRect = s.fadeRect;
  c->stripeRect = s.stripeRect;
  c->updateRect = s.updateRect;
  c->window = s.window;
  c->fadeFramesLeft = s.fadeFramesLeft;
  c->stripeIndex = s.stripeIndex;
  c->interiorRop = s.interiorRop;
  c->contrastColor = s.contrastColor;
  c->highlightColor = s.highlightColor;
  c->ownsBuffers = false;
}

DcRect ClientDeviceRect(const DrawPort* port) {
  if (!port->windowDc) return {0, 0, 0, 0};
  return {0, 0, port->windowDc->GetDeviceCaps(kCapHorzRes), port->windowDc->GetDeviceCaps(kCapVertRes)};
}

void CopyMapping(DeviceContext* target, DeviceContext* source, bool withOrigins) {
  target->SetMapping(source->GetMapping(), withOrigins);
}

// The size is the window's, but the units are those of the context being drawn on, so the answer
// can change when currentDc is switched.
void GetClientLogicalRect(DrawPort* port, Rect16* out) {
  DeviceContext* dc = port->currentDc ? port->currentDc : port->windowDc;
  if (!dc) {
    EmptyRect(out);
    return;
  }
  *out = ToRect16(DeviceToLogicalRect(dc, ClientDeviceRect(port)));
}

// Frees the fade layer, and the image too unless keepImage is set. currentDc is moved back to the
// window before a context it names is deleted, or it would dangle. The result is true only if a
// bitmap was deleted.
bool FreeViewBuffers(DrawPort* port, bool keepImage) {
  bool freed = false;
  if (!port->ownsBuffers) {
    port->fadeDc = nullptr;
    port->fadeBitmap = 0;
    if (!keepImage) {
      port->imageDc = nullptr;
      port->imageBitmap = 0;
    }
    return false;
  }
  ForgetCurrent(port, port->fadeDc);
  freed |= ReleaseBuffer(port->fadeDc, port->fadeBitmap);
  port->fadeDc = nullptr;
  port->fadeBitmap = 0;
  if (!keepImage) {
    ForgetCurrent(port, port->imageDc);
    freed |= ReleaseBuffer(port->imageDc, port->imageBitmap);
    port->imageDc = nullptr;
    port->imageBitmap = 0;
  }
  return freed;
}

// Unlike FreeViewBuffers, this can hand the fade layer over instead of freeing it. With a non-null
// fadeDc the caller owns that context and must release it together with fadeBitmap, which is the
// bitmap to select back, not the layer's own. A borrowing port hands out nothing.
void DropViewBuffers(DrawPort* port, DeviceContext** fadeDc, DcObject* fadeBitmap) {
  if (port->ownsBuffers) {
    ForgetCurrent(port, port->imageDc);
    ReleaseBuffer(port->imageDc, port->imageBitmap);
    ForgetCurrent(port, port->fadeDc);
    if (fadeDc) {
      *fadeDc = port->fadeDc;
      if (fadeBitmap) *fadeBitmap = port->fadeBitmap;
    } else {
      ReleaseBuffer(port->fadeDc, port->fadeBitmap);
    }
  }
  port->imageDc = nullptr;
  port->imageBitmap = 0;
  port->fadeDc = nullptr;
  port->fadeBitmap = 0;
}

void BeginBufferedPaint(DrawPort* port) {
  if (!port->windowDc) return;
  // Saved now because ClearFadeLayer, called for a new layer below, zeroes the frame count and
  // empties the rectangle.
  bool fading = port->fadeFramesLeft > 0;
  Rect16 keptFade = port->fadeRect;
  DcRect client = ClientDeviceRect(port);
  int32_t width = client.right - client.left, height = client.bottom - client.top;
  if (width <= 0 || height <= 0) {
    // A window without a client area (minimised) has nothing to buffer.
    port->currentDc = port->windowDc;
    return;
  }

  // A new client size: the old buffers go; a running fade's layer is kept aside.
  DeviceContext* oldFadeDc = nullptr;
  DcObject oldFadeBitmap = 0;
  DcRect oldBuffer = port->bufferRect;
  bool sameSize = client.left == oldBuffer.left && client.top == oldBuffer.top &&
                  client.right == oldBuffer.right && client.bottom == oldBuffer.bottom;
  if (port->imageDc && !sameSize) {
    DropViewBuffers(port, fading ? &oldFadeDc : nullptr, &oldFadeBitmap);
  }

  // While the buffers are made the port draws on the window, so that memory
  // recovery (which spares the view drawing on its window) never frees them
  // under our feet.
  port->currentDc = port->windowDc;
  if (!port->imageDc) {
    port->imageDc = MakeBufferDc(port);
    port->imageBitmap = 0;
  }
  if (port->imageDc) {
    CopyMapping(port->imageDc, port->windowDc, true);
    if (!port->imageBitmap) {
      DcObject bitmap = MakeBufferBitmap(port, width, height);
      if (bitmap) {
        // SelectObject returns the bitmap the context had before. That one is stored, for
        // ReleaseBuffer to put back and as the sign that the buffer already has a bitmap of its
        // own.
        port->imageBitmap = port->imageDc->SelectObject(bitmap);
        port->bufferRect = client;
      } else {
        // A context without a client-sized bitmap is no use as a buffer; with imageDc null the
        // rest of this paint goes to the window.
        delete port->imageDc;
        port->imageDc = nullptr;
        PostMemoryWarning();
      }
    }
  }

  if (port->imageDc) {
    if (!port->fadeDc) {
      // Made aside and installed whole, so that recovery cannot free half of it.
      std::unique_ptr<DeviceContext> fadeDc(MakeBufferDc(port));
      DcObject bitmap = fadeDc ? MakeBufferBitmap(port, width, height) : 0;
      if (bitmap) {
        port->fadeBitmap = fadeDc->SelectObject(bitmap);
        port->fadeDc = fadeDc.release();
        CopyMapping(port->fadeDc, port->windowDc, true);
        ClearFadeLayer(port);
      } else {
        PostMemoryWarning();
      }
    }
  } else {
    PostMemoryWarning();
  }

  DeviceContext* depthDc = port->fadeDc ? port->fadeDc : port->windowDc;
  int32_t bits = depthDc->GetDeviceCaps(kCapBitsPixel);
  g_displayDepth = bits >= 16 ? bits : 0;

  if (oldFadeDc) {
    // The new layer has just been cleared, so the old pixels and rectangle are put back and the
    // fade goes on with a full frame count.
    if (fading && port->fadeDc) {
      CopyFadeLayer(oldFadeDc, oldBuffer, port->fadeDc, port->bufferRect);
      port->fadeRect = keptFade;
      port->fadeFramesLeft = FadeFrames();
    }
    ReleaseBuffer(oldFadeDc, oldFadeBitmap);
  }

  if (port->imageDc) {
    // Only the part being repainted is ever copied to the window, so only it
    // is erased (the whole buffer when no update rectangle is set) and drawn:
    // the image is clipped to it, and shapes reaching beyond it are
    // rasterised only inside.
    port->currentDc = port->imageDc;
    const DcRect& u = port->updateRect;
    bool part = u.left < u.right && u.top < u.bottom;
    // Intersecting can only narrow a clip, so the previous paint's clip has to go first or the
    // drawable area would shrink from paint to paint.
    port->imageDc->ResetClip();
    if (part) port->imageDc->IntersectClipRect(u.left, u.top, u.right, u.bottom);
    PrepareViewImage(port, part ? &u : nullptr);
  } else {
    port->currentDc = port->windowDc;
  }
}

// Lays the background under the part to be painted, given in logical units; a null rect means the
// whole buffer. While a fade runs, the fade layer itself is copied in as the background, so the
// ghosts lie beneath whatever is drawn next. Without an image, only the plain colour goes on the
// window.
void PrepareViewImage(DrawPort* port, const DcRect* rect) {
  Sketch* page = CurrentPage();
  if (!page) return;
  ColorRef background = PageBackground(page);
  if (!port->imageDc) {
    port->currentDc = port->windowDc;
    if (!port->windowDc) return;
    DcRect r = rect ? *rect : DeviceToLogicalRect(port->windowDc, ClientDeviceRect(port));
    FillRectWithColour(port->windowDc, r, background);
    return;
  }
  port->currentDc = port->imageDc;
  DcRect r = rect ? *rect : DeviceToLogicalRect(port->imageDc, port->bufferRect);
  if (IsEmptyRect(*PageFadeRect(page)) || port->fadeFramesLeft < 1 || !port->fadeDc) {
    FillRectWithColour(port->imageDc, r, background);
  } else {
    port->imageDc->BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, port->fadeDc, r.left, r.top,
                          kRopSrcCopy);
  }
  bool dark = IsDarkBackground(background);
  if (!IsPlainBackground(background)) DrawObjectList(port, r, dark, nullptr);
  // Set after DrawObjectList, which leaves interiorRop at plain copy. Interiors combine by OR on a
  // dark background and by AND on a light one.
  port->interiorRop = dark ? kRop2MergePen : kRop2MaskPen;
}

// Draws the defined, shown objects of page ring 2 that overlap rect and returns the union of their
// bounds, empty when nothing was drawn. It draws on currentDc, yet does nothing unless the port
// also has an image buffer. Given settings, a kind's drawScaled is preferred to its plain draw.
Rect16 DrawObjectList(DrawPort* port, const DcRect& rect, bool dark, const PrintSettings* settings) {
  Rect16 drawn = EmptyRect16();
  Sketch* page = CurrentPage();
  SketchObject* last = page ? PageRingLast(page, 2) : nullptr;
  if (!port->imageDc || !last || !port->currentDc) return drawn;
  DeviceContext* dc = port->currentDc;
  ColorRef punch = dark ? kBlack : kWhite;
  DcObject pen = dc->CreatePen(kPenSolid, 0, punch);
  DcObject brush = dc->CreateSolidBrush(punch);
  if (!pen || !brush) {
    if (pen) dc->DeleteObject(pen);
    if (brush) dc->DeleteObject(brush);
    return drawn;
  }
  dc->SaveDc();
  dc->SelectObject(pen);
  dc->SelectObject(brush);
  port->interiorRop = kRop2CopyPen;
  Rect16 area = ToRect16(rect);
  // Output that does not go to the printer counts as a picture, and a picture takes only the
  // selected objects.
  bool pictureExport = g_outputState.outputFlag && !g_outputState.toPrinter;
  SketchObject* first = last->ringNext;
  SketchObject* o = first;
  do {
    bool selected = o->selectionLink != NotLinked();
    if (o->defined && o->hidden == kShown && RectsOverlap(o->bounds, area) && (!pictureExport || selected)) {
      if (const ObjectKind* kind = GetObjectKind(o->kind)) {
        if (settings && kind->drawScaled) {
          kind->drawScaled(port, o, settings);
        } else if (kind->draw) {
          kind->draw(port, o);
        }
        UnionRect(o->bounds, &drawn);
      }
    }
    o = o->ringNext;
  } while (o != first && o != nullptr && o != NotLinked());
  // Restoring deselects the pen and brush, which must happen before they are deleted.
  dc->RestoreDc(-1);
  dc->DeleteObject(pen);
  dc->DeleteObject(brush);
  return drawn;
}

// Erases and invalidates the strips a scroll uncovers and returns their number, 0 to 2. A negative
// dx uncovers the right edge, a positive one the left: in a client from 0 to 800, -30 gives the
// strip 770 to 800 and 30 gives 0 to 30. dy does the same for bottom and top. Strips are limited
// to the client, so a longer jump erases all of it.
int32_t ScrollViewBy(Sketch* page, DrawPort* port, int32_t dx, int32_t dy) {
  if (!port->imageDc || (dx == 0 && dy == 0)) return 0;
  // RefreshView works on the current page, so this one has to stay current until the last strip is
  // flushed.
  ScopedCurrentPage current(page);
  port->imageDc->ResetClip();  // the last paint's clip
  Rect16 c16;
  GetClientLogicalRect(port, &c16);
  DcRect client = ToDcRect(c16);
  int32_t width = client.right - client.left, height = client.bottom - client.top;
  // A short diagonal scroll refreshes its two strips separately, because the union of both would
  // be the whole client. Other scrolls end in a single refresh.
  bool small = dx != 0 && dy != 0 && std::abs(dx) < width / 2 && std::abs(dy) < height / 2;
  ColorRef background = PageBackground(page);
  bool fadeToo = port->fadeDc && !IsEmptyRect(*PageFadeRect(page));
  int32_t strips = 0;
  auto fill = [&](const DcRect& strip) {
    FillRectWithColour(port->imageDc, strip, background);
    if (fadeToo) FillRectWithColour(port->fadeDc, strip, background);
    UnionRect(ToRect16(strip), PageInvalidRect(page));
    ++strips;
    if (small) RefreshView(1);
  };
  DcRect vertical{0, 0, 0, 0};
  if (dx != 0) {
    vertical = client;
    if (dx < 0) {
      vertical.left = std::max(client.left, client.right + dx);
    } else {
      vertical.right = std::min(client.right, client.left + dx);
    }
    fill(vertical);
  }
  if (dy != 0) {
    DcRect horizontal = client;
    if (dy < 0) {
      horizontal.top = std::max(client.top, client.bottom + dy);
    } else {
      horizontal.bottom = std::min(client.bottom, client.top + dy);
    }
    if (small) {
      // The vertical strip already covers the shared corner, so the horizontal one stops at its
      // edge.
      if (dx < 0) horizontal.right = vertical.left;
      else horizontal.left = vertical.right;
    }
    fill(horizontal);
  }
  if (!small) RefreshView(1);
  if (!IsDeep() && fadeToo) port->fadeFramesLeft = kFadeFramesPalette;
  return strips;
}

int32_t RefreshView(int32_t paintNow) {
  Sketch* page = CurrentPage();
  if (!page || g_outputState.outputFlag) return 0;
  Rect16* invalid = PageInvalidRect(page);
  if (IsEmptyRect(*invalid)) return 0;
  Rect16 rect = *invalid;
  // Emptied before the flush, so that areas invalidated while the views paint are kept for the
  // next refresh. A deferred refresh leaves the rectangle in place.
  if (paintNow) EmptyRect(invalid);
  FlushSketchViews(page, rect, paintNow != 0);
  return 1;
}

// Records what the active view shows, in logical units, as the page's window; without such a view
// the old value stays.
bool UpdateVisibleRect(Sketch* page) {
  SketchViewHost* view = ActiveViewOfPage(page);
  if (!view || !view->Port()) return false;
  GetClientLogicalRect(view->Port(), &page->window);
  return true;
}

// --- Fades ------------------------------------------------------------------------

int32_t FadeChannelStep(int32_t value, int32_t target, int32_t levels) {
  // With 32 levels the 8-bit target is cut to 5 bits, while value is expected in 0 to 31 already.
  if (levels == 32) target >>= 3;
  if (value == target) return target;
  // Moves about a sixteenth of the distance, truncated toward zero: from 0 to 255 with 256 levels
  // this is 16 * 255 / 256 = 15.
  int32_t move = (16 / (256 / levels)) * (target - value) / levels;
  int32_t minimum = levels == 256 ? 4 : 1;
  // Near the target the truncated move would be 0 and the fade would stall. The minimum prevents
  // that and is capped by the distance left: 250 goes by 4 to 254, then by 1 to 255.
  if (std::abs(move) < minimum) {
    move = target > value ? std::min(minimum, target - value) : -std::min(minimum, value - target);
  }
  return value + move;
}

// A larger fade time gives fewer steps. With four stripes, time 1 gives 16 * 2 / 4 = 8, and times
// of 14 and above give 1.
int32_t FadeStepsForSpeed(Sketch* page) {
  return std::max(1, (17 - PageFadeTime(page)) * 2 / kFadeStripeCount);
}

// The weight is the share of rgb that is kept, out of 256: 256 leaves the colour alone and 0 gives
// the target. At 64, a channel of 200 against a white target becomes (64 * 200 + 192 * 255) >> 8 =
// 241. towardExtreme replaces the background colour with pure black or white.
void BlendWithBackground(uint8_t rgb[3], int32_t weight, bool towardExtreme) {
  Sketch* page = CurrentPage();
  ColorRef background = page ? PageBackground(page) : kWhite;
  uint8_t target[3] = {RedOf(background), GreenOf(background), BlueOf(background)};
  if (towardExtreme) {
    uint8_t t = IsDarkBackground(background) ? 0 : 255;
    target[0] = target[1] = target[2] = t;
  }
  weight = std::clamp(weight, 0, 256);
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>((weight * rgb[i] + (256 - weight) * target[i]) >> 8);
}

ColorRef BlendColourWithBackground(ColorRef colour, int32_t weight, bool towardExtreme) {
  uint8_t rgb[3] = {RedOf(colour), GreenOf(colour), BlueOf(colour)};
  BlendWithBackground(rgb, weight, towardExtreme);
  return Rgb(rgb[0], rgb[1], rgb[2]);
}

// Draws the object as a ghost into the fade layer, where FadeViewStep later moves it toward the
// background. The object's drawFlags and the port's currentDc are changed for the one draw call
// and then put back. Setting the frame count afresh also prolongs a fade already running.
void BeginObjectFade(DrawPort* port, SketchObject* object) {
  if (!port->fadeDc || !object) return;
  const ObjectKind* kind = GetObjectKind(object->kind);
  Rect16 client;
  GetClientLogicalRect(port, &client);
  Rect16 bounds = object->bounds;
  bool visible = IntersectRect(client, &bounds);
  if (kind && kind->draw) {
    DeviceContext* previous = port->currentDc;
    port->currentDc = port->fadeDc;
    port->fadeDc->SaveDc();
    port->fadeDc->SetRop2(kRop2CopyPen);
    uint8_t flags = object->drawFlags;
    object->drawFlags = kDrawGhost;
    kind->draw(port, object);
    object->drawFlags = flags;
    port->fadeDc->RestoreDc(-1);
    port->currentDc = previous;
  }
  if (visible) UnionRect(bounds, &port->fadeRect);
  port->fadeFramesLeft = FadeFrames();
}

// Fills the layer with the page background, or white without a page, and ends the running fade.
// The client area is invalidated so that the ghosts vanish from the view at the next refresh.
void ClearFadeLayer(DrawPort* port) {
  if (!port->fadeDc) return;
  Sketch* page = CurrentPage();
  DcRect all = DeviceToLogicalRect(port->fadeDc, port->bufferRect);
  FillRectWithColour(port->fadeDc, all, page ? PageBackground(page) : kWhite);
  port->fadeFramesLeft = 0;
  port->stripeIndex = 0;
  if (page) {
    Rect16 client;
    GetClientLogicalRect(port, &client);
    UnionRect(client, PageInvalidRect(page));
  }
  EmptyRect(&port->fadeRect);
}

namespace {

// One fade step toward the background per 8-bit channel value.
struct FadeTables {
  uint8_t red[256], green[256], blue[256];
};

void BuildFadeTables(ColorRef background, FadeTables* t) {
  for (int32_t v = 0; v < 256; ++v) {
    t->red[v] = static_cast<uint8_t>(FadeChannelStep(v, RedOf(background), 256));
    t->green[v] = static_cast<uint8_t>(FadeChannelStep(v, GreenOf(background), 256));
    t->blue[v] = static_cast<uint8_t>(FadeChannelStep(v, BlueOf(background), 256));
  }
}

/* Maps the fade layer's pixels of a logical rectangle through the tables. */
void FadeRect(DeviceContext* dc, const DcRect& logical, const FadeTables& t) {
  DcPixels px = dc->LockPixels();
  if (!px.bits) return;
  DcPoint corners[2] = {{logical.left, logical.top}, {logical.right, logical.bottom}};
  dc->LogicalToDevice(corners);
  // Corners are sorted in case an axis is flipped, and clamped because the logical rectangle can
  // reach beyond the bitmap.
  int32_t x0 = std::clamp(std::min(corners[0].x, corners[1].x), 0, px.width);
  int32_t x1 = std::clamp(std::max(corners[0].x, corners[1].x), 0, px.width);
  int32_t y0 = std::clamp(std::min(corners[0].y, corners[1].y), 0, px.height);
  int32_t y1 = std::clamp(std::max(corners[0].y, corners[1].y), 0, px.height);
  for (int32_t y = y0; y < y1; ++y) {
    // The stride counts pixels, not bytes, since bits points to 32-bit values.
    uint32_t* row = px.bits + static_cast<size_t>(px.stride) * y;
    for (int32_t x = x0; x < x1; ++x) {
      uint32_t p = row[x];  // 0x..RRGGBB
      row[x] = 0xFF000000u | (static_cast<uint32_t>(t.red[(p >> 16) & 0xFF]) << 16) |
               (static_cast<uint32_t>(t.green[(p >> 8) & 0xFF]) << 8) | t.blue[p & 0xFF];
    }
  }
  if (x1 > x0 && y1 > y0) dc->PixelsChanged({x0, y0, x1, y1});
}

}  // namespace

// Moves one horizontal stripe of the layer one step toward the background and invalidates the fade
// rectangle so that the change gets painted. stripeIndex carries the position from call to call,
// going from top to bottom.
bool FadeViewStep(DrawPort* port) {
  Sketch* page = CurrentPage();
  if (!port->fadeDc || IsEmptyRect(port->fadeRect) || !page) return true;
  UnionRect(port->fadeRect, PageInvalidRect(page));
  Rect16 r = port->fadeRect;
  InsetRect(&r, -1, -1);
  // The rectangle is latched at the first stripe, so an object that joins fadeRect partway does
  // not shift the stripes still to come.
  if (port->stripeIndex == 0) {
    port->stripeRect = r;
    --port->fadeFramesLeft;
  }
  // Deep displays: a quarter of the rectangle per step. (Palette displays
  // do not occur: every buffer here has 32 bits per pixel.)
  FadeTables tables;
  BuildFadeTables(PageBackground(page), &tables);
  const Rect16& s = port->stripeRect;
  int32_t height = s.bottom - s.top;
  int32_t part = height / kFadeStripeCount;
  int32_t k = port->stripeIndex;
  DcRect stripe{s.left, s.top, s.right, s.bottom};
  bool process = true;
  // Too low to be divided: the first step takes the whole rectangle and the other steps skip it.
  if (part == 0) {
    process = k == 0;
  } else {
    stripe.top = s.top + k * part;
    // The last stripe takes the remainder: with four stripes, a height of 10 splits into 2, 2, 2
    // and 4.
    stripe.bottom = k == kFadeStripeCount - 1 ? s.bottom : s.top + (k + 1) * part;
  }
  if (process) FadeRect(port->fadeDc, stripe, tables);
  port->stripeIndex = (port->stripeIndex + 1) % kFadeStripeCount;
  if (port->fadeFramesLeft <= 0) {
    port->fadeFramesLeft = 0;
    EmptyRect(&port->fadeRect);
  }
  return true;
}

// Output counterpart of PrepareViewImage: the colour goes down first, then the object list, then
// the fade layer is laid over both, stretched from screen to output size. The page is made current
// because DrawObjectList looks it up there.
void DrawOutputBackground(DrawPort* port, Sketch* page, const PrintSettings* settings) {
  DeviceContext* dc = port->currentDc;
  if (!dc || !page) return;
  ScopedCurrentPage current(page);
  ColorRef background = PageBackground(page);
  bool dark = IsDarkBackground(background);
  if ((background & 0xFFFFFF) != kWhite) FillRectWithColour(dc, port->updateRect, background);
  if (!IsPlainBackground(background)) DrawObjectList(port, port->updateRect, dark, settings);
  port->interiorRop = dark ? kRop2MergePen : kRop2MaskPen;
  if (!port->fadeDc || IsEmptyRect(*PageFadeRect(page))) return;
  // The update rectangle back in screen pixels of the fade layer.
  double scale = g_outputState.outputScale > 0 ? g_outputState.outputScale : 1.0;
  auto back = [scale](int32_t v, int16_t origin) {
    // With scale 2 and origin 10, an output edge at 100 comes from screen position 100 / 2 - 10 =
    // 40.
    double s = v / scale - origin;
    return static_cast<int32_t>(std::clamp(std::floor(s + 0.5), -30000.0, 30000.0));
  };
  const DcRect& u = port->updateRect;
  DcRect screen{back(u.left, g_outputState.originX), back(u.top, g_outputState.originY),
                back(u.right, g_outputState.originX), back(u.bottom, g_outputState.originY)};
  int32_t sw = screen.right - screen.left, sh = screen.bottom - screen.top;
  if (sw <= 0 || sh <= 0) return;
  // OR with black and AND with white leave the pixels beneath unchanged, so on such backgrounds
  // only the ghosts show.
  uint32_t rop = dark ? kRopSrcPaint : kRopSrcAnd;
  std::unique_ptr<DeviceContext> temp = port->fadeDc->CreateCompatibleDc();
  DcObject bitmap = temp ? port->fadeDc->CreateCompatibleBitmap(sw, sh) : 0;
  if (!temp || !bitmap) {
    if (bitmap) port->fadeDc->DeleteObject(bitmap);
    dc->StretchBlt(u.left, u.top, u.right - u.left, u.bottom - u.top, port->fadeDc, screen.left, screen.top, sw,
                   sh, kRopSrcCopy);
    return;
  }
  DcObject replaced = temp->SelectObject(bitmap);
  temp->BitBlt(0, 0, sw, sh, port->fadeDc, screen.left, screen.top, kRopSrcCopy);
  dc->StretchBlt(u.left, u.top, u.right - u.left, u.bottom - u.top, temp.get(), 0, 0, sw, sh, rop);
  // The first bitmap goes back in so that the temporary one is no longer selected when it is
  // deleted.
  temp->SelectObject(replaced);
  temp->DeleteObject(bitmap);
}

// --- Feedback frames ---------------------------------------------------------------

void DrawMarquee(const Rect16& rect, DrawPort* port) {
  DeviceContext* dc = port->currentDc;
  Sketch* page = CurrentPage();
  if (!dc || !page) return;
  DcObject pen = dc->CreatePen(kPenDash, 0, port->contrastColor);
  if (!pen) return;
  dc->SaveDc();
  dc->SelectObject(pen);
  dc->SelectObject(dc->GetStockObject(kStockNullBrush));
  dc->SetBkMode(kBkOpaque);
  // The gaps between dashes are drawn in the page background, which changes nothing under AND on
  // white or OR on black, so only the dashes appear there.
  dc->SetBkColor(PageBackground(page));
  dc->SetRop2((port->contrastColor & 0xFFFFFF) == kWhite ? kRop2MergePen : kRop2MaskPen);
  dc->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
  dc->RestoreDc(-1);
  dc->DeleteObject(pen);
}

void DrawTextEditFrame(const Rect16& rect, DrawPort* port, bool handle) {
  DeviceContext* dc = port->currentDc;
  Sketch* page = CurrentPage();
  if (!dc || !page) return;
  DcObject pen = dc->CreatePen(kPenDot, 0, port->contrastColor);
  // Unlike the marquee, this frame is filled, so it covers whatever lies under the text being
  // edited.
  DcObject brush = dc->CreateSolidBrush(PageBackground(page));
  if (pen && brush) {
    dc->SaveDc();
    dc->SelectObject(pen);
    dc->SelectObject(brush);
    dc->SetRop2(kRop2CopyPen);
    dc->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    if (handle) {
      DcObject square = dc->CreateSolidBrush(port->contrastColor);
      if (square) {
        dc->FillRect({rect.right - 5, rect.bottom - 5, rect.right, rect.bottom}, square);
        dc->DeleteObject(square);
      }
    }
    dc->RestoreDc(-1);
  }
  // Either object may have failed to be created, so each is deleted on its own, after RestoreDc
  // has deselected them.
  if (pen) dc->DeleteObject(pen);
  if (brush) dc->DeleteObject(brush);
}

}  // namespace winport
