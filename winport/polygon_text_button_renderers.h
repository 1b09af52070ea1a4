// Renderers of polygon interiors (kind 4), of the text-like objects whose
// body is formatted text (kinds 0 caption, 7 measurement, 11 calculation)
// and of action buttons (kind 10), with their selection highlights. The
// polygon fill serves the polygon elements of loci too; the text body is
// laid out and drawn by the text layer, inside the fade state and frames
// set up here.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/base/screen_rects.h"
#include "core/services/colour_values.h"
#include "platform/device_context.h"

struct DrawPort;
struct SketchObject;

namespace winport {

// Vertices converted on the stack; a polygon with more takes a heap buffer.
inline constexpr int32_t kPolygonInlinePoints = 400;

// The device points of one polygon being drawn: on the stack up to
// kPolygonInlinePoints, on the heap beyond, so any vertex count is drawn whole.
class DevicePolygon {
 public:
  explicit DevicePolygon(int32_t count) : count_(count > 0 ? count : 0) {
    if (count_ > kPolygonInlinePoints) heap_.resize(static_cast<size_t>(count_));
  }
  DcPoint& operator[](int32_t i) { return Data()[i]; }
  std::span<const DcPoint> Points() { return {Data(), static_cast<size_t>(count_)}; }

 private:
  DcPoint* Data() { return heap_.empty() ? inline_ : heap_.data(); }
  int32_t count_;
  DcPoint inline_[kPolygonInlinePoints];
  std::vector<DcPoint> heap_;
};

/* Fills the device polygon with what is selected (alternate rule); with pickOutline its width-3 outline. */
void FillDevicePolygon(DrawPort* port, std::span<const DcPoint> polygon, bool pickOutline);

/*
** Fills the polygon of count 16-bit vertices with what is selected, by the
** alternate rule (doubly covered parts stay unfilled); with pickOutline its
** outline again in a width-3 pen of the port's highlight colour.
*/
void FillPolygonPoints(DrawPort* port, int32_t count, const Point16* vertices, bool pickOutline);

void DrawPolygonInterior(DrawPort* port, SketchObject* interior);
void DrawPolygonInteriorSelected(DrawPort* port, SketchObject* interior);

/* Each channel (and the top byte) of the page's selection and background colours averaged, rounded down. */
ColorRef MidSelectionColor();

void DrawTextObject(DrawPort* port, SketchObject* object);
void DrawTextObjectSelected(DrawPort* port, SketchObject* object);
/*
** The text body in the object's fade state (preview at level 15, fading at
** the current level, else unfaded), with the pick frame around its bounds.
*/
void DrawTextObjectBody(DrawPort* port, SketchObject* object);

/*
** Draws a text-like object's laid-out text tree at its bounds plus the text
** margins, in its style with unset fields taken from its text category's
** default (where the text layer's DrawObjectTextOn takes the style as it is).
*/
void DrawObjectTextTree(DrawPort* port, SketchObject* object);

void DrawButton(DrawPort* port, SketchObject* button);
void DrawButtonSelected(DrawPort* port, SketchObject* button);
/* The button's box: colour tab, face, bevels, caption and frames. */
void DrawButtonBody(DrawPort* port, SketchObject* button);

/*
** Whether a button's action runs. Buttons keep no running state yet, so no
** button runs; the pressed look comes from the draw flag alone.
*/
bool ButtonIsRunning(const SketchObject* button);

}  // namespace winport
