/*
 * Turns an object's colour and draw flags into pens, brushes and raster modes, and keeps the
 * device context balanced while they are in use. On its way into a pen or brush, a raw colour may
 * be mixed toward the page background by FadeColor, at the level held in g_drawSession. That
 * session is shared state: what is set for one object's drawing stays until it is put back. Begin
 * and end calls for interiors and highlight passes must pair on an unchanged current context,
 * since the end pops one saved state and then deletes what had been selected.
 */
#include "winport/render_framework.h"

#include <algorithm>
#include <cfenv>
#include <cstdlib>
#include <cstring>

#include "core/base/screen_rects.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_kind_data.h"
#include "platform/draw_port.h"
#include "winport/page_access.h"
#include "winport/view_painting.h"

namespace winport {

// Starts zeroed: fade level 0 makes FadeColor leave colours alone until a renderer sets a level.
DrawSession g_drawSession = {};
bool g_arrowheadPreference = true;

namespace {

// Fade level of ghost interiors when traces stay (halfway to the background).
constexpr int32_t kGhostInteriorFadeLevel = 10;
constexpr uint32_t kGdiCommentSignature = 0x43494447;  // "GDIC"

bool InPictureExport() { return g_outputState.outputFlag && !g_outputState.toPrinter; }

}  // namespace

int32_t GetElementPenWidth() { return g_drawSession.penWidth; }
void SetElementPenWidth(int32_t width) { g_drawSession.penWidth = width; }
int32_t GetElementPenStyle() { return g_drawSession.penStyle; }
void SetElementPenStyle(int32_t style) { g_drawSession.penStyle = style; }
int32_t GetElementColorFlag() { return g_drawSession.elementColors; }
void SetElementColorFlag(int32_t flag) { g_drawSession.elementColors = flag; }
int32_t GetDrawFadeLevel() { return g_drawSession.fadeLevel; }
// The 0 to 20 range keeps both weights in FadeColor's mix from going negative.
void SetDrawFadeLevel(int32_t level) { g_drawSession.fadeLevel = std::clamp(level, 0, 20); }

void UpdateElementColorFlag(const SketchObject* object) {
  int32_t flag = 0;
  if (object->kind == kKindLocus) {
    if (const LocusKindData* locus = KindDataOf<LocusKindData>(object, kKindLocus)) flag = locus->perSampleColour;
  } else {
    const ObjectKind* kind = GetObjectKind(object->kind);
    // The first data word is read only if the kind's record is long enough to hold it; otherwise
    // the flag stays 0.
    if (kind && kind->recordSize >= static_cast<int32_t>(kKindDataOffset + sizeof(int32_t))) {
      std::memcpy(&flag, KindData<char>(object), sizeof flag);
    }
  }
  if (object->drawFlags & kDrawPicked) flag = 0;
  g_drawSession.elementColors = flag;
}

int16_t RoundToDevice(double v) { return ScreenCoordinate(v); }

void FadeColor(ColorRef* colour) {
  int32_t level = g_drawSession.fadeLevel;
  Sketch* page = CurrentPage();
  if (level == 0 || !page) return;
  ColorRef b = PageBackground(page);
  // Integer division cuts the fraction: black on a white page at level 10 gives 2550 / 20 = 127
  // per channel, at level 15 it gives 191, and level 20 gives the background itself.
  auto mix = [level](int32_t c, int32_t bg) { return static_cast<uint8_t>((level * bg + (20 - level) * c) / 20); };
  *colour = Rgb(mix(RedOf(*colour), RedOf(b)), mix(GreenOf(*colour), GreenOf(b)), mix(BlueOf(*colour), BlueOf(b)));
}

// FadeColor takes its level from the session, so the level is lent there for one call and then put
// back. It is not clamped on this path; callers pass 0 to 20.
ColorRef FadeColorAt(ColorRef colour, int32_t level) {
  int32_t kept = g_drawSession.fadeLevel;
  g_drawSession.fadeLevel = level;
  FadeColor(&colour);
  g_drawSession.fadeLevel = kept;
  return colour;
}

ColorRef ObjectDrawColor(const SketchObject* object) {
  ColorRef colour = static_cast<ColorRef>(object->colour) & 0xFFFFFF;
  if ((object->drawFlags & kDrawFading) || object == g_drawSession.fadingObject) FadeColor(&colour);
  return colour;
}

ColorRef ObjectPenColor(const SketchObject* object) {
  // Fading here as well would apply the mix twice: black on white at level 10 would become 127 and
  // then 191.
  if (object->drawFlags & kDrawFading) return static_cast<ColorRef>(object->colour) & 0xFFFFFF;
  return ObjectDrawColor(object);
}

DcLogPen ObjectPen(ColorRef colour, uint8_t state, int32_t lineStyle, bool allowGhost, ColorRef highlight) {
  int32_t width = 0;
  // The fraction is dropped: an output scale of 6 gives width 3, and a scale of 4 gives 2.
  if (InPictureExport()) width = static_cast<int32_t>(g_outputState.outputScale / 3.0 + 1.0);
  // Replaces the picture width above instead of adding to it.
  if (lineStyle == kLineThick) width = g_outputState.outputFlag ? g_displayMetrics.ThickPenWidth : 3;
  if (state & kDrawFading) {
    FadeColor(&colour);
  } else if (state & kDrawPreview) {
    colour = FadeColorAt(colour, kPreviewFadeLevel);
  }
  int32_t style = kPenSolid;
  if (state & kDrawPicked) {
    colour = highlight;
    // Comes after the line style's width, so on screen a thick line grows from 3 to 5 and a thin
    // one from 0 to 2. A picked dashed line is drawn solid, as the dash branch is then skipped.
    width += 2;
  } else if (lineStyle == kLineDashed) {
    // GDI shows a dash or dot pattern only in pens at most one pixel wide, so the picture width is
    // given up.
    width = 0;
    style = g_outputState.outputFlag && g_outputState.outputScale > 1.0 ? kPenDash : kPenDot;
  }
  // Runs last, so a picked ghost has its highlight colour blended too.
  if ((state & kDrawGhost) && allowGhost && CurrentPage() && PageFadeTime(CurrentPage()) <= 0) {
    colour = BlendColourWithBackground(colour, 128, true);
  }
  return {style, width, colour};
}

DcObject CreateObjectPen(DrawPort* port, ColorRef colour, uint8_t state, int32_t lineStyle, bool allowGhost) {
  DeviceContext* dc = port->currentDc;
  if (!dc) return 0;
  const DcLogPen pen = ObjectPen(colour, state, lineStyle, allowGhost, port->highlightColor);
  return dc->CreatePen(pen.style, pen.width, pen.color);
}

void AdjustInteriorColor(ColorRef* colour, uint8_t state, int32_t* rasterMode) {
  if (state & kDrawFading) {
    FadeColor(colour);
  } else if (state & kDrawPreview) {
    *colour = FadeColorAt(*colour, kPreviewFadeLevel);
  }
  // Not an alternative to the fades above but added to them: black on white as a preview is 191,
  // and as a ghost as well it becomes (2550 + 1910) / 20 = 223.
  if (state & kDrawGhost) {
    *rasterMode = kRop2CopyPen;
    Sketch* page = CurrentPage();
    if (page && PageFadeTime(page) <= 0) *colour = FadeColorAt(*colour, kGhostInteriorFadeLevel);
  }
}

// Picks a pen colour and raster mode that together show on the object's colour. With a magenta
// selection (255, 0, 255), a green object is inverted to magenta, a white one is masked down to
// magenta, and a black one has magenta merged in. A magenta object matches none of these and gets
// black lines; a dark (128, 0, 128) gets white ones.
void ChooseSelectionHatch(ColorRef objectColour, ColorRef selection, ColorRef* hatch, int32_t* rasterMode) {
  const int32_t o[3] = {RedOf(objectColour), GreenOf(objectColour), BlueOf(objectColour)};
  const int32_t s[3] = {RedOf(selection), GreenOf(selection), BlueOf(selection)};
  int32_t x = 0, c = 0, a = 0, b = 0, bMax = 0, sum = 0;
  for (int i = 0; i < 3; ++i) {
    x += 255 - 2 * std::min(o[i], 255 - o[i]);  // near black or white, channel by channel
    // Distance from the selection's complement: when it is small, inverting the object's colour
    // lands near the selection colour.
    c += std::abs(255 - s[i] - o[i]);
    // The largest amount masking with the selection can take out of a channel.
    a = std::max(a, o[i] - (o[i] & s[i]));
    // What merging the selection in can add to this channel; the sum and the largest value are
    // both tested below.
    int32_t term = s[i] - (s[i] & o[i]);
    b += term;
    bMax = std::max(bMax, term);
    sum += o[i];
  }
  // Black under not-xor inverts the destination, which stands out only when the channels are far
  // from mid-grey, hence the test on x.
  if (x > 128 && c < 128) {
    *hatch = kBlack;
    *rasterMode = kRop2NotXorPen;
  } else if (a > 112) {
    *hatch = selection & 0xFFFFFF;
    *rasterMode = kRop2MaskPen;
  } else if (bMax > 128 && b >= 192) {
    *hatch = Rgb(static_cast<uint8_t>(255 - s[0]), static_cast<uint8_t>(255 - s[1]), static_cast<uint8_t>(255 - s[2]));
    *rasterMode = kRop2MergeNotPen;
  } else {
    *hatch = kBlack;
    *rasterMode = sum <= 384 ? kRop2MergeNotPen : kRop2MaskPen;
  }
}

bool CreateSelectionHatchBrush(DeviceContext* dc, ColorRef objectColour, DcObject* brush) {
  Sketch* page = CurrentPage();
  ColorRef selection = page ? PageSelectionColour(page) : Rgb(255, 0, 255);
  ColorRef hatch;
  int32_t mode;
  ChooseSelectionHatch(objectColour, selection, &hatch, &mode);
  *brush = dc->CreateHatchBrush(kHatchDiagonalCross, hatch);
  if (!*brush) return false;
  // Set only once the brush exists, and left on the context: the caller must have saved it
  // beforehand, as DrawSelectionHatch does.
  dc->SetRop2(mode);
  return true;
}

ColorRef InteriorColor(const DrawPort* port, const SketchObject* object, int32_t* rasterMode) {
  ColorRef colour = static_cast<ColorRef>(object->colour) & 0xFFFFFF;
  // With the fading flag set, AdjustInteriorColor does the fade, so doing it here too would fade
  // twice.
  if (object == g_drawSession.fadingObject && !(object->drawFlags & kDrawFading)) FadeColor(&colour);
  *rasterMode = port->interiorRop;
  AdjustInteriorColor(&colour, object->drawFlags, rasterMode);
  return colour;
}

// Takes over the pen and brush: the destructor deletes them, so the caller must not.
ScopedPaint::ScopedPaint(DeviceContext* dc, DcObject pen, DcObject brush) : dc_(dc), pen_(pen), brush_(brush) {
  dc->SaveDc();
  if (pen) dc->SelectObject(pen);
  if (brush) dc->SelectObject(brush);
}

ScopedPaint::~ScopedPaint() {
  // Restoring first deselects the pen and brush; GDI does not delete an object that is still
  // selected.
  dc_->RestoreDc(-1);
  if (pen_) dc_->DeleteObject(pen_);
  if (brush_) dc_->DeleteObject(brush_);
}

bool BeginInteriorPaint(DrawPort* port, const SketchObject* object, InteriorPaint* paint) {
  DeviceContext* dc = port->currentDc;
  *paint = {};
  if (!dc) return false;
  // The paint stays empty in this pass, so EndInteriorPaint only restores the context and leaves
  // the shared pen and brush alone.
  if (port->interiorRop == kRop2CopyPen) {
    dc->SaveDc();  // the mask pass: its pen and brush are selected already
    return true;
  }
  int32_t mode;
  ColorRef colour = InteriorColor(port, object, &mode);
  paint->brush = dc->CreateSolidBrush(colour);
  paint->pen = dc->CreatePen(kPenSolid, 0, colour);
  // One of the two may have been made, so whichever exists is freed. This returns before SaveDc,
  // so EndInteriorPaint must not follow a false result: it would pop a state saved by someone
  // else.
  if (!paint->brush || !paint->pen) {
    if (paint->brush) dc->DeleteObject(paint->brush);
    if (paint->pen) dc->DeleteObject(paint->pen);
    *paint = {};
    return false;
  }
  dc->SaveDc();
  dc->SelectObject(paint->brush);
  dc->SelectObject(paint->pen);
  dc->SetRop2(mode);
  return true;
}

void EndInteriorPaint(DrawPort* port, InteriorPaint* paint) {
  DeviceContext* dc = port->currentDc;
  if (!dc) return;
  dc->RestoreDc(-1);
  if (paint->brush) dc->DeleteObject(paint->brush);
  if (paint->pen) dc->DeleteObject(paint->pen);
  *paint = {};
}

ScopedOutlinePen::ScopedOutlinePen(DeviceContext* dc, ColorRef colour, int32_t width) : dc_(dc) {
  if (!dc) return;
  pen_ = dc->CreatePen(kPenSolid, width, colour);
  if (!pen_) return;
  dc->SaveDc();
  dc->SelectObject(dc->GetStockObject(kStockNullBrush));
  dc->SelectObject(pen_);
  dc->SetRop2(kRop2CopyPen);
}

ScopedOutlinePen::~ScopedOutlinePen() {
  // A nonzero pen is also the sign that the constructor saved the context; without one there is
  // nothing to restore.
  if (!pen_) return;
  dc_->RestoreDc(-1);
  dc_->DeleteObject(pen_);
}

namespace {

enum PassBrush { kBrushUnchanged, kBrushHollow, kBrushWhite };

struct HighlightPass {
  int32_t category;
  int32_t penWidth;  // 0: no pen
  PassBrush brush;
};

// category  pen width  brush
constexpr HighlightPass kHighlightPasses[] = {
    {2, 1, kBrushUnchanged},   // interiors
    {3, 3, kBrushHollow},
    {5, 7, kBrushHollow},      // axes
    {6, 7, kBrushHollow},      // paths
    {9, 3, kBrushHollow},      // buttons
    {10, 7, kBrushWhite},      // points
};

const HighlightPass* PassOf(int32_t category) {
  for (const HighlightPass& p : kHighlightPasses) {
    if (p.category == category) return &p;
  }
  return nullptr;
}

}  // namespace

// The pen's handle waits in the session between the two calls, so passes cannot nest: a second
// begin would overwrite the first handle.
void SetupHighlightPen(DrawPort* port, int32_t category, bool begin) {
  DeviceContext* dc = port->currentDc;
  if (!dc) return;
  if (!begin) {
    dc->RestoreDc(-1);
    if (g_drawSession.highlightPen) dc->DeleteObject(g_drawSession.highlightPen);
    g_drawSession.highlightPen = 0;
    return;
  }
  // Saved before the category is looked up, so the end call has a state to pop even for a category
  // outside the table, such as 4.
  dc->SaveDc();
  const HighlightPass* pass = PassOf(category);
  if (!pass) return;
  Sketch* page = CurrentPage();
  ColorRef selection = page ? PageSelectionColour(page) : Rgb(255, 0, 255);
  if (pass->brush == kBrushHollow) dc->SelectObject(dc->GetStockObject(kStockNullBrush));
  if (pass->brush == kBrushWhite) dc->SelectObject(dc->GetStockObject(kStockWhiteBrush));
  g_drawSession.highlightPen = dc->CreatePen(kPenSolid, pass->penWidth, selection);
  if (g_drawSession.highlightPen) dc->SelectObject(g_drawSession.highlightPen);
}

// An end marker sends only the first two words, so its bounds are never written and the rest of
// the buffer stays unset.
int32_t GdiCommentGroupBytes(bool begin, const Rect16& bounds, uint8_t out[28]) {
  // Little-endian 32-bit words, as picture records store them.
  const int32_t words[7] = {static_cast<int32_t>(kGdiCommentSignature), begin ? 2 : 3, bounds.left, bounds.top,
                            bounds.right, bounds.bottom, 0};
  int32_t count = begin ? 7 : 2;
  for (int32_t i = 0; i < count; ++i) {
    auto w = static_cast<uint32_t>(words[i]);
    // Lowest byte first whatever the machine's byte order; a left edge of -1 becomes four 0xFF
    // bytes.
    for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(w >> (8 * b));
  }
  return 4 * count;
}

void BeginGdiCommentGroup(DrawPort* port, const Rect16& bounds) {
  if (!port->currentDc) return;
  uint8_t bytes[28];
  int32_t n = GdiCommentGroupBytes(true, bounds, bytes);
  port->currentDc->GdiComment({bytes, static_cast<size_t>(n)});
}

void EndGdiCommentGroup(DrawPort* port) {
  if (!port->currentDc) return;
  uint8_t bytes[28];
  int32_t n = GdiCommentGroupBytes(false, Rect16{}, bytes);
  port->currentDc->GdiComment({bytes, static_cast<size_t>(n)});
}

void ResetFpuControlWord() {
  // SSE and x87 exceptions are masked by default here; mask them again in
  // case a driver unmasked some, leaving precision and rounding alone.
#if defined(__GLIBC__)
  fedisableexcept(FE_ALL_EXCEPT);
#endif
}

OutputFpuGuard::OutputFpuGuard() {
  if (g_outputState.outputFlag) ResetFpuControlWord();
}
OutputFpuGuard::~OutputFpuGuard() {
  if (g_outputState.outputFlag) ResetFpuControlWord();
}
// Output mode is read afresh at each call, not remembered from the constructor, so a change within
// the scope takes effect.
void OutputFpuGuard::AfterDeviceCall() {
  if (g_outputState.outputFlag) ResetFpuControlWord();
}

}  // namespace winport
