// Colour values shared by the engine and the window side: Windows colour
// references (0x00BBGGRR: red in the low byte, then green, then blue), the
// 3-byte stored form, the colour triple of a TextStyle, the default colour of
// each colour class, and the custom colours of the colour menu and chooser.
#pragma once

#include <cstdint>

struct TextStyle;

using ColorRef = uint32_t;

// What TripleToColor gives for a style without colour; no valid colour reference.
inline constexpr ColorRef kNoColour = 0x10000;
inline constexpr ColorRef kBlack = 0x000000;
inline constexpr ColorRef kWhite = 0xFFFFFF;

constexpr ColorRef Rgb(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<ColorRef>(red) | static_cast<ColorRef>(green) << 8 | static_cast<ColorRef>(blue) << 16;
}
constexpr uint8_t RedOf(ColorRef c) { return static_cast<uint8_t>(c); }
constexpr uint8_t GreenOf(ColorRef c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t BlueOf(ColorRef c) { return static_cast<uint8_t>(c >> 16); }

/* Red, green and blue as three bytes in that order (object, document and preference colours). */
void PackColor3(uint8_t bytes[3], ColorRef colour);
void UnpackColor3(ColorRef* colour, const uint8_t bytes[3]);

/* Writes the colour into the style's three colour fields as red + 1, green + 1, blue + 1 (1-256). */
void ColorToTriple(ColorRef colour, TextStyle* style);

/*
** The colour of the style's triple; kNoColour when the red field is 0 or
** less (no colour). A field above 256 (a damaged record) counts as 256, one
** below 1 as 1, so a channel never spills into its neighbour.
*/
void TripleToColor(const TextStyle* style, ColorRef* colour);

/* True when the two colours agree in their low 24 bits. */
bool SameColor(ColorRef a, ColorRef b);

/* Black when the background's channels sum to 288 or more, else white. */
ColorRef ContrastColor(ColorRef background);

// The default colour of each colour class (ObjectKind::colourClass indexes it).
enum DefaultColourIndex : int32_t {
  kColourPoints = 0,        // red
  kColourStraight = 1,      // navy
  kColourCircles = 2,       // green
  kColourInteriors = 3,     // yellow
  kColourUnused4 = 4,       // purple
  kColourLoci = 5,          // maroon
  kColourSelection = 6,     // magenta
  kColourBackground = 7,    // the platform's window colour
  kColourCoordinates = 8,   // silver
  kColourTexts = 9,         // contrast colour
  kColourButtons = 10,      // contrast colour
  kColourUnused11 = 11,     // contrast colour
  kDefaultColourCount = 12,
};

struct DefaultColorBlock {
  ColorRef colours[kDefaultColourCount];
};

/*
** Fills the block with the default colours: red, navy, green, yellow,
** purple, maroon, magenta, the platform's window colour (white without a
** platform), silver, and the window colour's contrast colour three times.
*/
void SetDefaultColors(DefaultColorBlock* block);

// Custom colours: a count (always 16 when made here) and 16 colours, 68 bytes
// of engine memory. One block is current at a time; its colours are also
// loaded into the chooser's own 16-entry table, which the colour chooser
// edits in place.
inline constexpr int32_t kCustomColourCount = 16;

struct CustomColorTable {
  int32_t count;
  ColorRef colours[kCustomColourCount];
};
static_assert(sizeof(CustomColorTable) == 68, "a custom colour block is a count and 16 colours");

/* A new block of the 16 default custom colours; null when memory is short. */
CustomColorTable* NewCustomColorTable();

/*
** Makes the block (or none) current, freeing the previous one; copies the
** block's colours (its count, clamped to 0-16) into the chooser's table.
** Making the current block current again frees nothing.
*/
void SetCustomColorTable(CustomColorTable* block);

/* The current block, or null. */
CustomColorTable* GetCustomColorTable();

/* The chooser's 16 custom colours (they start as the default custom colours). */
ColorRef* ChooserCustomColors();

/* Copies count colours (clamped to 0-16) and returns the end of the copy in the destination. */
ColorRef* CopyCustomColors(const ColorRef* from, ColorRef* to, int32_t count);
