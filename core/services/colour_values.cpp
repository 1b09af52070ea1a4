/*
 * Converts colours between 0x00BBGGRR words, stored bytes and text style triples, and supplies the
 * default and custom palettes. The custom colours live in two places: the current engine block,
 * and a fixed table that the chooser edits. Making a block current copies its colours into that
 * table; nothing here copies the chooser's edits back into the block.
 */
#include "core/services/colour_values.h"

#include <algorithm>
#include <array>

#include "core/base/engine_memory.h"
#include "core/base/text_style.h"
#include "core/services/ui_services.h"

namespace {

using CustomColours = std::array<ColorRef, kCustomColourCount>;

constexpr CustomColours kDefaultCustomColours = {
    Rgb(0, 0, 0),       Rgb(255, 0, 0),     Rgb(255, 128, 0), Rgb(255, 255, 0),
    Rgb(0, 255, 0),     Rgb(0, 255, 255),   Rgb(0, 0, 255),   Rgb(255, 0, 255),
    Rgb(138, 102, 217), Rgb(128, 0, 128),   Rgb(0, 128, 0),   Rgb(0, 0, 128),
    Rgb(128, 0, 0),     Rgb(192, 133, 74),  Rgb(192, 192, 192), Rgb(128, 128, 128),
};

CustomColorTable* g_customColours = nullptr;
CustomColours g_chooserColours = kDefaultCustomColours;

// Clamping before the subtraction keeps the result within a byte: 300 gives 255, and -5 gives 0.
uint8_t TripleChannel(int16_t field) { return static_cast<uint8_t>(std::clamp<int>(field, 1, 256) - 1); }

int32_t ClampedColourCount(int32_t count) { return std::clamp<int32_t>(count, 0, kCustomColourCount); }

}  // namespace

void PackColor3(uint8_t bytes[3], ColorRef colour) {
  bytes[0] = RedOf(colour);
  bytes[1] = GreenOf(colour);
  bytes[2] = BlueOf(colour);
}

void UnpackColor3(ColorRef* colour, const uint8_t bytes[3]) { *colour = Rgb(bytes[0], bytes[1], bytes[2]); }

void ColorToTriple(ColorRef colour, TextStyle* style) {
  // The addition is done in int, so 255 becomes 256 rather than wrapping to 0, which would read
  // back as no colour.
  style->red = static_cast<int16_t>(RedOf(colour) + 1);
  style->green = static_cast<int16_t>(GreenOf(colour) + 1);
  style->blue = static_cast<int16_t>(BlueOf(colour) + 1);
}

void TripleToColor(const TextStyle* style, ColorRef* colour) {
  // Red alone decides: the triple 0, 10, 10 has no colour, while 1, 0, 0 is black.
  if (style->red <= 0) {
    *colour = kNoColour;
    return;
  }
  *colour = Rgb(TripleChannel(style->red), TripleChannel(style->green), TripleChannel(style->blue));
}

bool SameColor(ColorRef a, ColorRef b) { return ((a ^ b) & 0xFFFFFF) == 0; }

ColorRef ContrastColor(ColorRef background) {
  // The sum is unweighted: silver gives 576 and so black, navy gives 128 and so white.
  int sum = RedOf(background) + GreenOf(background) + BlueOf(background);
  return sum >= 288 ? kBlack : kWhite;
}

/*
** The twelve defaults in colour-class order. The window colour comes from the
** platform; the three text-like classes take its contrast colour.
*/
void SetDefaultColors(DefaultColorBlock* block) {
  ColorRef window = GetSystemWindowColor();
  ColorRef contrast = ContrastColor(window);
  // Positions are DefaultColourIndex values, so window must stay at 7.
  const ColorRef colours[kDefaultColourCount] = {
      Rgb(255, 0, 0),     Rgb(0, 0, 128), Rgb(0, 128, 0), Rgb(255, 255, 0),
      Rgb(128, 0, 128),   Rgb(128, 0, 0), Rgb(255, 0, 255), window,
      Rgb(192, 192, 192), contrast,       contrast,       contrast,
  };
  std::copy(std::begin(colours), std::end(colours), block->colours);
}

CustomColorTable* NewCustomColorTable() {
  auto* block = static_cast<CustomColorTable*>(EngineAlloc(sizeof(CustomColorTable), 0));
  if (!block) return nullptr;
  block->count = kCustomColourCount;
  std::copy(std::begin(kDefaultCustomColours), std::end(kDefaultCustomColours), block->colours);
  return block;
}

void SetCustomColorTable(CustomColorTable* block) {
  // The current block may be passed again and is still read below, so only a different one is
  // freed. A null block leaves the chooser's table unchanged.
  if (g_customColours != block) EngineFree(g_customColours);
  if (block) CopyCustomColors(block->colours, g_chooserColours.data(), block->count);
  g_customColours = block;
}

CustomColorTable* GetCustomColorTable() { return g_customColours; }

ColorRef* ChooserCustomColors() { return g_chooserColours.data(); }

ColorRef* CopyCustomColors(const ColorRef* from, ColorRef* to, int32_t count) {
  return std::copy_n(from, ClampedColourCount(count), to);
}
