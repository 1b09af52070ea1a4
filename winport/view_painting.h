// View painting through the DrawPort: the off-screen image and the fade
// layer (made, re-made on resize, recovered when memory is short), erasing,
// the interior mask pass, scroll fill, the engine's repaint request, the fade
// of traces toward the background, and the feedback frames drawn over the
// sketch (marquee, text-edit frame).
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/idle_tasks.h"
#include "core/services/colour_values.h"
#include "platform/draw_port.h"

struct PrintSettings;
struct Sketch;
struct SketchObject;

namespace winport {

// Bits per pixel of the fade layer's device when 16 or more, else 0 (a
// palette display). Refreshed by every BeginBufferedPaint.
extern int32_t g_displayDepth;

// A fade of traces is processed a quarter of its rectangle per step.
inline constexpr int32_t kFadeStripeCount = 4;

// Frames a fade runs on deep and on palette displays.
inline constexpr int32_t kFadeFramesDeep = 40;
inline constexpr int32_t kFadeFramesPalette = 32;

// The low-memory warning: at most one a minute, shown from an idle task.
struct MemoryWarning {
  IdleTask task;
  uint32_t lastTick;
  bool shown;  // a warning was posted at least once (lastTick is valid)
};
extern MemoryWarning g_memoryWarning;

/*
** Prepares a view's port: the window context, the view, and the contrast and
** highlight colours for the page (so a port never starts without them).
*/
void InitDrawPort(DrawPort* port, DeviceContext* windowDc, void* window, Sketch* page);

/* A copy of the port for printing or picture export that borrows its buffers. */
void CopyPortForOutput(const DrawPort& source, DrawPort* copy);

/* Fills a logical rectangle of the context with a solid colour. */
void FillRectWithColour(DeviceContext* dc, const DcRect& rect, ColorRef colour);

/* The client area in device pixels: the window context's surface. */
DcRect ClientDeviceRect(const DrawPort* port);

/*
** Makes sure the image and fade layer exist for the client size (re-making
** them after a resize and keeping a running fade), points the current
** context at the image (or the window when there is none) and erases the
** port's update rectangle in it (the whole image when that is empty).
*/
void BeginBufferedPaint(DrawPort* port);

/*
** Erases a logical rectangle of the image (null: the whole buffer) to the
** page background, or copies it from the fade layer while a fade runs, then
** runs the interior mask pass and sets the interior raster mode.
*/
void PrepareViewImage(DrawPort* port, const DcRect* rect);

/*
** The interior mask pass: draws every shown, defined interior meeting the
** rectangle in white (light page) or black (dark page) with raster mode 13.
** Returns the union of the drawn bounds.
*/
Rect16 DrawObjectList(DrawPort* port, const DcRect& rect, bool dark, const PrintSettings* settings);

/* Deletes the fade layer and, unless keepImage, the image; true when a bitmap was freed. */
bool FreeViewBuffers(DrawPort* port, bool keepImage);

/*
** Deletes the image; hands the fade layer's context and the bitmap it
** replaced to the caller when fadeDc is not null, else deletes them.
*/
void DropViewBuffers(DrawPort* port, DeviceContext** fadeDc, DcObject* fadeBitmap);

/*
** Fills the strips a scroll of the image by (dx, dy) logical units exposed and
** has them repainted. Returns the number of strips filled.
*/
int32_t ScrollViewBy(Sketch* page, DrawPort* port, int32_t dx, int32_t dy);

/*
** The engine's repaint request: every view of the current page's document
** repaints the page's invalid rectangle (at once with paintNow, which then
** empties it). Nothing while printing or with nothing to repaint. Returns 1
** when views were asked to repaint.
*/
int32_t RefreshView(int32_t paintNow);

/* Stores the active view's visible area in the page; false when the page has no view. */
bool UpdateVisibleRect(Sketch* page);

// --- Fades of traces ---------------------------------------------------------

/* Draws the object as a ghost into the fade layer and starts the fade. */
void BeginObjectFade(DrawPort* port, SketchObject* object);

/* Fills the fade layer with the background and stops the fade. */
void ClearFadeLayer(DrawPort* port);

/* One fade frame: a stripe of the fade rectangle moves one step toward the background. */
bool FadeViewStep(DrawPort* port);

/* Ticks between two fade steps for the page's fade setting: max(1, (17 - setting) * 2 / 4). */
int32_t FadeStepsForSpeed(Sketch* page);

/* One channel value moved one fade step toward target on a scale of levels (256 or 32). */
int32_t FadeChannelStep(int32_t value, int32_t target, int32_t levels);

/*
** Mixes three colour bytes toward the current page's background, or with
** towardExtreme toward black (dark page) or white: c = (w c + (256 - w) t) / 256.
*/
void BlendWithBackground(uint8_t rgb[3], int32_t weight, bool towardExtreme);
ColorRef BlendColourWithBackground(ColorRef colour, int32_t weight, bool towardExtreme);

/*
** The background of a page drawn for output: fill, mask pass, interior mode
** and the fade layer's traces laid over with the raster operation that keeps
** them visible.
*/
void DrawOutputBackground(DrawPort* port, Sketch* page, const PrintSettings* settings);

// --- Feedback frames and small utilities -------------------------------------

/* The selection marquee: a dashed rectangle in the contrast colour. */
void DrawMarquee(const Rect16& rect, DrawPort* port);

/* A dotted edit frame over the page background; with handle a 5 x 5 square at its bottom right. */
void DrawTextEditFrame(const Rect16& rect, DrawPort* port, bool handle);

/* Copies mode and extents and, with withOrigins, the origins of source's mapping into target. */
void CopyMapping(DeviceContext* target, DeviceContext* source, bool withOrigins);

/* The client rectangle in logical units through the current context. */
void GetClientLogicalRect(DrawPort* port, Rect16* out);

}  // namespace winport
