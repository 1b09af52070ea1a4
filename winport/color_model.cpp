/*
 * Measures colours by hue, saturation and luminance and uses that to pick a highlight that stands
 * out on a page. ChooseHighlightColor scores a few fixed candidates against the page's background
 * and selection colours and writes the winner into the view's port; UpdateHighlightColor reruns it
 * after a preference change and then asks for a repaint. The rest serves the colour menus, with
 * one shared check mark and the lookup from menu item to custom colour, and steps the fades of the
 * current document.
 */
#include "winport/color_model.h"

#include <cmath>
#include <cstdlib>

#include "core/model/sketch.h"
#include "platform/draw_port.h"
#include "winport/menu_builder_qt.h"
#include "winport/page_access.h"
#include "winport/view_painting.h"
#include "winport/view_registry.h"

namespace winport {

namespace {

// The hue must agree with what RgbToHsl gives for the colour, since the two are compared directly.
// For magenta the sector is -1, wrapped to 5, and 40 * 5 = 200.
struct HighlightCandidate {
  int32_t hue;
  ColorRef colour;
  int32_t baseScore;
};

//  hue  colour                 base score
constexpr HighlightCandidate kHighlightCandidates[] = {
    {0, Rgb(255, 0, 0), 0},        // red
    {200, Rgb(255, 0, 255), 5},    // magenta
    {120, Rgb(0, 255, 255), 10},   // cyan
};

// Whether a colour is coloured enough for its hue to count against a candidate.
bool HueCounts(int32_t saturation, int32_t luminance) {
  return saturation >= 40 && luminance >= 40 && luminance <= 200;
}

// Hues lie on a circle of 240, so 200 and 0 are 40 apart, not 200. Equal hues give 1 because
// callers divide by the result.
int32_t HueDistance(int32_t a, int32_t b) {
  int32_t d = std::abs(a - b);
  if (d > 120) d = 240 - d;
  return d == 0 ? 1 : d;
}

bool g_colourMarkSet = false;
ColorRef g_colourMark = 0;

}  // namespace

void RgbToHsl(int32_t red, int32_t green, int32_t blue, int32_t* hue, int32_t* saturation, int32_t* luminance) {
  int32_t max = std::max({red, green, blue});
  int32_t min = std::min({red, green, blue});
  int32_t l = (max + min) * 120 / 255;
  int32_t s = 0, h = 0;
  // Black skips this block, which avoids dividing by zero; greys get saturation 0 and keep hue 0.
  if (max != 0) {
    s = (max - min) * 240 / max;
    int32_t d = max - min;
    if (d != 0) {
      double sector;
      if (red == max) {
        sector = static_cast<double>(green - blue) / d;
      } else if (green == max) {
        sector = 2.0 + static_cast<double>(blue - red) / d;
      } else {
        sector = 4.0 + static_cast<double>(red - green) / d;
      }
      // Reds leaning to blue come out negative and are moved to the top of the circle. Rgb(255,
      // 128, 0) needs no shift: its sector is about 0.502, giving hue 20.
      if (sector < 0) sector += 6.0;
      h = static_cast<int32_t>(std::trunc(40.0 * sector));
    }
  }
  if (hue) *hue = h;
  if (saturation) *saturation = s;
  if (luminance) *luminance = l;
}

int32_t ChooseHighlightColor(Sketch* page, DrawPort* port) {
  if (!page || !port) return 0;
  ColorRef background = PageBackground(page);
  ColorRef selection = PageSelectionColour(page);
  port->contrastColor = ChannelSum(background) < 288 ? kWhite : kBlack;
  int32_t bh, bs, bl, sh, ss, sl;
  RgbToHsl(RedOf(background), GreenOf(background), BlueOf(background), &bh, &bs, &bl);
  RgbToHsl(RedOf(selection), GreenOf(selection), BlueOf(selection), &sh, &ss, &sl);
  int32_t best = 0, bestScore = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kHighlightCandidates)); ++i) {
    const HighlightCandidate& c = kHighlightCandidates[i];
    int32_t score = c.baseScore;
    // The closer the hue, the higher the penalty, and the background weighs twice as much as the
    // selection. On white, which has no saturation to count, with a pure red selection, red scores
    // 1200, magenta 5 + 30 = 35 and cyan 10 + 10 = 20, so cyan wins.
    if (HueCounts(bs, bl)) score += 2400 / HueDistance(c.hue, bh);
    if (HueCounts(ss, sl)) score += 1200 / HueDistance(c.hue, sh);
    if (i == 0 || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  port->highlightColor = kHighlightCandidates[best].colour;
  return best;
}

void UpdateHighlightColor(int32_t colourIndex) {
  DrawPort* port = nullptr;
  if (!winport::GetCurrentViewPort(&port)) return;
  Sketch* page = CurrentPage();
  if (colourIndex != kColourSelection && colourIndex != kColourBackground) return;
  if (colourIndex == kColourBackground && port->fadeDc) winport::InvalidateAllViews(0);
  winport::ChooseHighlightColor(page, port);
  InvalidateSketchViews(page->document, false);
}

void SetColorMenuMark(const ColorRef* colour) {
  // The flag is separate because 0 is itself a colour value and could not stand for "no mark".
  g_colourMarkSet = colour != nullptr;
  g_colourMark = colour ? *colour : 0;
}

bool ColorMenuMark(ColorRef* colour) {
  if (g_colourMarkSet && colour) *colour = g_colourMark;
  return g_colourMarkSet;
}

bool CustomColorForMenuId(int32_t id, ColorRef* colour) {
  const int32_t k = id - kColourItemFirstId;
  if (k < 0 || k >= kColourItemCount) return false;
  // Read at each call, so colours edited in the chooser show up the next time a menu asks.
  if (colour) *colour = ChooserCustomColors()[k];
  return true;
}

void StepViewFades() {
  Sketch* page = CurrentPage();
  if (!page || !page->document) return;
  StepDocumentFades(page->document);
}

}  // namespace winport
