// What every renderer shares: the colour and pen of an object from its draw
// flags (selection pass, pick highlight, preview, fading, ghost, output), the
// interior raster rule, the selection pass of each drawing category, the
// hatch of selected interiors, the drawing session the locus callbacks read,
// device rounding, picture group markers and the floating-point guard.
//
// Renderers save the device context before selecting anything and restore
// it before deleting what they made; a pen or brush that cannot be made
// skips the drawing that needs it.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/model/sketch_object.h"
#include "core/services/colour_values.h"
#include "platform/device_context.h"
#include "platform/draw_port.h"


namespace winport {

// The construction code of an image coloured by parameters: never drawn as a ghost.
inline constexpr int32_t kCodeColourByParameters = 79;

// The fade level of previews.
inline constexpr int32_t kPreviewFadeLevel = 15;

// The drawing session: state a renderer shares with the per-element callbacks
// it hands to the locus enumerators. One thread; not re-entrant.
struct DrawSession {
  int32_t penWidth;             // width of per-element pens
  int32_t penStyle;             // pen style of per-element pens
  int32_t elementColors;        // elements carry their own colours
  int32_t lastOutcode;          // clip outcode of the previous curve sample
  int32_t fadeLevel;            // 0-20, read by FadeColor
  SketchObject* fadingObject;   // its colour fades whatever its flags say
  DcObject highlightPen;        // pen of the current selection pass
};
extern DrawSession g_drawSession;

int32_t GetElementPenWidth();
void SetElementPenWidth(int32_t width);
int32_t GetElementPenStyle();
void SetElementPenStyle(int32_t style);
int32_t GetElementColorFlag();
void SetElementColorFlag(int32_t flag);
/*
** elementColors from the object: a locus's per-sample colour flag, the first
** word of any other kind's data (an iterated image's per-image colour flag),
** and 0 whenever the object is pick-highlighted.
*/
void UpdateElementColorFlag(const SketchObject* object);
int32_t GetDrawFadeLevel();
void SetDrawFadeLevel(int32_t level);

// The session's fade level and fading object, kept for a scope and put back
// at its end: renderers change them for one object's drawing.
class ScopedFadeState {
 public:
  ScopedFadeState() : level_(g_drawSession.fadeLevel), fading_(g_drawSession.fadingObject) {}
  ~ScopedFadeState() {
    g_drawSession.fadingObject = fading_;
    g_drawSession.fadeLevel = level_;
  }
  ScopedFadeState(const ScopedFadeState&) = delete;
  ScopedFadeState& operator=(const ScopedFadeState&) = delete;

 private:
  int32_t level_;
  SketchObject* fading_;
};

// Whether rays and lines get arrowheads when printed or exported (the
// preferences set it; on by default).
extern bool g_arrowheadPreference;

/* 30000 at or above 30000, -30000 at or below -30000, else floor(v + 0.5). */
int16_t RoundToDevice(double v);

/* Each channel c becomes (level b + (20 - level) c) / 20 toward the page background b. */
void FadeColor(ColorRef* colour);
/* FadeColor at a given level, the session's level left as it was. */
ColorRef FadeColorAt(ColorRef colour, int32_t level);

/* The object's colour, faded when its flags have 0x08 or it is the fading object. */
ColorRef ObjectDrawColor(const SketchObject* object);

/*
** The colour to make an object's pen from: CreateObjectPen fades by the
** flags itself, so the raw colour when they have 0x08, else ObjectDrawColor
** (the fading object fades here).
*/
ColorRef ObjectPenColor(const SketchObject* object);

/*
** The pen of a path-like object (width from output and line style; fading,
** preview, pick highlight, dash style and ghost from the flags); 0 when it
** cannot be made. The caller selects and deletes it.
*/
DcObject CreateObjectPen(DrawPort* port, ColorRef colour, uint8_t state, int32_t lineStyle, bool allowGhost);

/* The values CreateObjectPen makes its pen of. */
DcLogPen ObjectPen(ColorRef colour, uint8_t state, int32_t lineStyle, bool allowGhost, ColorRef highlight);

/* Colour and raster mode of an interior from its flags. */
void AdjustInteriorColor(ColorRef* colour, uint8_t state, int32_t* rasterMode);

/*
** The diagonal-cross hatch brush of a selected interior and its raster
** mode, chosen against the page's selection colour so the hatch shows on
** the object's colour; the mode is set on dc at once. False when the brush
** cannot be made.
*/
bool CreateSelectionHatchBrush(DeviceContext* dc, ColorRef objectColour, DcObject* brush);

/* The hatch colour and raster mode CreateSelectionHatchBrush chooses. */
void ChooseSelectionHatch(ColorRef objectColour, ColorRef selection, ColorRef* hatch, int32_t* rasterMode);

// The pen and brush an interior renderer draws with (InteriorPaint), by the
// port's interior raster mode: in the mask pass (13) the ones selected
// already, else its own of the adjusted colour and mode.
struct InteriorPaint {
  DcObject pen;
  DcObject brush;
};

/*
** The colour and raster mode of an interior's colour pass: its raw colour
** (faded here when it is the fading object and its flags do not say so)
** through AdjustInteriorColor, from the port's interior raster mode.
*/
ColorRef InteriorColor(const DrawPort* port, const SketchObject* object, int32_t* rasterMode);

/* Saves the context and selects the interior's paint; false when it cannot be made (nothing saved). */
bool BeginInteriorPaint(DrawPort* port, const SketchObject* object, InteriorPaint* paint);
/* Restores the context and deletes what BeginInteriorPaint made. */
void EndInteriorPaint(DrawPort* port, InteriorPaint* paint);

// Drawing objects made for a scope: the context is saved and a pen and a
// brush (either may be 0: left as selected) are selected; at the end the
// context is restored and they are deleted.
class ScopedPaint {
 public:
  ScopedPaint(DeviceContext* dc, DcObject pen, DcObject brush);
  ~ScopedPaint();
  ScopedPaint(const ScopedPaint&) = delete;
  ScopedPaint& operator=(const ScopedPaint&) = delete;

 private:
  DeviceContext* dc_;
  DcObject pen_;
  DcObject brush_;
};

/*
** Draws a selected interior's hatch: with the context saved, the hatch of
** the object's draw colour from the brush origin, a width-0 pen of that
** colour (withPen) or none, and the selection-pass bit set while draw()
** draws the shape; nothing when the hatch cannot be made.
*/
template <class Draw>
void DrawSelectionHatch(DrawPort* port, SketchObject* object, DcPoint brushOrigin, bool withPen, Draw&& draw);

// An outline drawn over what was just filled: for its scope the context is
// saved and holds a solid pen of the colour and width, a hollow brush and the
// copy raster mode. Nothing is selected when the pen cannot be made.
class ScopedOutlinePen {
 public:
  ScopedOutlinePen(DeviceContext* dc, ColorRef colour, int32_t width);
  ~ScopedOutlinePen();
  ScopedOutlinePen(const ScopedOutlinePen&) = delete;
  ScopedOutlinePen& operator=(const ScopedOutlinePen&) = delete;
  explicit operator bool() const { return pen_ != 0; }

 private:
  DeviceContext* dc_;
  DcObject pen_ = 0;
};

/*
** Begins (begin true) or ends the selection pass of a drawing category:
** saves the context, selects the category's brush and a pen of the page's
** selection colour of the category's width; ending restores and deletes it.
*/
void SetupHighlightPen(DrawPort* port, int32_t category, bool begin);

/* The bytes of a group marker: begin (with the bounds) 28 bytes, end 8. */
int32_t GdiCommentGroupBytes(bool begin, const Rect16& bounds, uint8_t out[28]);

/* Group markers around objects in a picture being recorded. */
void BeginGdiCommentGroup(DrawPort* port, const Rect16& bounds);
void EndGdiCommentGroup(DrawPort* port);

template <class Draw>
void DrawSelectionHatch(DrawPort* port, SketchObject* object, DcPoint brushOrigin, bool withPen, Draw&& draw) {
  DeviceContext* dc = port->currentDc;
  if (!dc) return;
  ColorRef colour = ObjectDrawColor(object);
  DcObject pen = withPen ? dc->CreatePen(kPenSolid, 0, colour) : 0;
  if (withPen && !pen) return;
  dc->SaveDc();
  DcObject hatch = 0;
  if (CreateSelectionHatchBrush(dc, colour, &hatch)) {
    dc->SetBrushOrg(brushOrigin.x, brushOrigin.y);
    dc->SelectObject(hatch);
    dc->SelectObject(pen ? pen : dc->GetStockObject(kStockNullPen));
    object->drawFlags |= kDrawSelectionPass;
    draw();
    object->drawFlags &= static_cast<uint8_t>(~kDrawSelectionPass);
  }
  dc->RestoreDc(-1);
  if (hatch) dc->DeleteObject(hatch);
  if (pen) dc->DeleteObject(pen);
}

/* Masks every floating-point exception, keeping precision and rounding. */
void ResetFpuControlWord();

// Calls ResetFpuControlWord at entry and exit while output mode is on.
class OutputFpuGuard {
 public:
  OutputFpuGuard();
  ~OutputFpuGuard();
  OutputFpuGuard(const OutputFpuGuard&) = delete;
  OutputFpuGuard& operator=(const OutputFpuGuard&) = delete;
  /* After a call into the device. */
  void AfterDeviceCall();
};

}  // namespace winport
