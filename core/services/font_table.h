// Fonts as the engine sees them. A TextStyle names its font by a number
// counting from 1 into the table of installed fonts; 0 or a number beyond the
// table means the first entry (the default font). Documents and preferences
// store a font as a FontId. The window side builds the table at start-up into
// this engine storage; the font services themselves are in core/services/ui_fonts.h.
#pragma once

#include <cstdint>

inline constexpr int kFaceNameBytes = 32;  // face names with their NUL

// A stored font: the style word and the face name.
struct FontId {
  uint16_t styleWord;
  char faceName[kFaceNameBytes];
};

// Style flags of a font entry (at most one of the first three).
enum FontStyleFlag : uint16_t {
  kFontRoman = 0x01,
  kFontScript = 0x02,
  kFontFixedPitch = 0x04,
  kFontSymbolSet = 0x08,
  kFontLight = 0x10,
  kFontBold = 0x20,
  kFontItalic = 0x40,
};

struct FontEntry {
  char faceName[kFaceNameBytes];
  uint8_t charSet;
  uint8_t pitchAndFamily;
  uint16_t styleFlags;  // FontStyleFlag bits
  int32_t fontType;     // 4 for a scalable (TrueType-like) font
};

// Entry 0 is the default font; entries 1 .. count - 1 the installed fonts in
// ascending name order.
struct FontTable {
  FontEntry* entries;
  int32_t count;
};

extern FontTable g_fontTable;

/* The entry of a 1-based font number: the first entry for 0 or a number beyond the table; null for an empty table. */
const FontEntry* FontEntryOfNumber(int32_t fontNumber);

// A font request in neutral form, filled from a TextStyle (TextStyleToLogFont)
// and turned into a real font by the window side.
struct FontRequest {
  int32_t height;          // negative: character height in pixels
  int32_t width;           // average character width; 0 for the font's own
  int32_t weight;          // 400 normal, 700 bold
  uint8_t italic;
  uint8_t underline;
  uint8_t charSet;
  uint8_t pitchAndFamily;
  char faceName[kFaceNameBytes];
};

struct PlatformFont;  // a font made by the window side
