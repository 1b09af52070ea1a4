// Fonts as the engine sees them. A TextStyle names its font by a number
// counting from 1 into the table of installed fonts; 0 or a number beyond the
// table means the first entry (the default font). Documents and preferences
// store a font as a FontId, whose face name is cut to 31 bytes; in the table
// names are whole (UTF-8, any length). The window side builds the table at
// start-up into this engine storage (winport/font_table.h); the font services
// themselves are in core/services/ui_fonts.h.
#pragma once

#include <cstdint>

inline constexpr int kFaceNameBytes = 32;  // stored face names with their NUL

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

// Where an entry comes from.
enum FontOrigin : uint8_t {
  kFontInstalled = 0,  // a family the system has
  kFontAlias = 1,      // a name documents use for a face the system lacks, drawn in a face it has
  kFontSymbol = 2,     // the built-in math-symbol font: symbol codes drawn as Unicode in a face it has
  kFontStandIn = 3,    // a stored name that matched nothing, drawn in the closest font's face
};

struct FontEntry {
  const char* faceName;  // the name documents store (UTF-8, whole); null in a cleared entry
  uint8_t charSet;
  uint8_t pitchAndFamily;
  uint16_t styleFlags;   // FontStyleFlag bits
  int32_t fontType;      // 4 for a scalable (TrueType-like) font
  const char* drawFace;  // the installed face text is drawn in; null: faceName itself
  uint8_t origin;        // FontOrigin
};

// Entry 0 is the default font; entries 1 .. count - 1 the installed fonts,
// aliases and the symbol font in ascending name order, then the stand-ins in
// the order they were met.
struct FontTable {
  FontEntry* entries;
  int32_t count;
};

extern FontTable g_fontTable;
// The math-symbol font's entry index (0: none chosen yet).
extern int32_t g_symbolFontIndex;

/* The entry of a 1-based font number: the first entry for 0 or a number beyond the table; null for an empty table. */
const FontEntry* FontEntryOfNumber(int32_t fontNumber);

/* The face an entry is drawn in: its draw face, else its own name; null for none. */
inline const char* FontDrawFace(const FontEntry* entry) {
  return !entry ? nullptr : entry->drawFace ? entry->drawFace : entry->faceName;
}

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
  const char* faceName;    // the face to draw in, whole; null: any face of the family
};

struct PlatformFont;  // a font made by the window side
