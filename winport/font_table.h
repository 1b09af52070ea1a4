// The table of installed fonts that gives the font numbers of text styles
// their meaning (core/services/font_table.h holds it). It is built once at
// start-up from the fonts the system enumerates, sorted by name without
// regard to case, one entry per name (a scalable font replacing a raster one
// of the same name), with the default font copied in front. Besides the
// installed families it holds:
//   - aliases: the Windows faces documents name ("Arial", "宋体" ...) that
//     are not installed, each drawn in the first installed face of its list
//     and stored under its own name again;
//   - the math-symbol font, built in under the names "符号" and "Symbol":
//     symbol codes drawn as their Unicode characters in a Unicode face;
//   - stand-ins, appended while documents and preferences are read: a
//     stored name that matches nothing keeps a number of its own, drawn in
//     the face of the font its style comes closest to, so it is saved under
//     its own name again.
// Names are whole in memory; the 31-byte limit of the stored FontId applies
// (on a character boundary) only where one is written or compared.
//
// The builder works on a plain list of enumerated fonts, so tests give it
// fixed lists; winport/font_table_qt.cpp enumerates the real database.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/services/font_table.h"

struct TextStyle;

namespace winport {

// The code page whose character set the first enumeration pass asks for,
// fixed on this platform: the program's strings are Simplified Chinese.
inline constexpr int32_t kAnsiCodePage = 936;
inline constexpr int32_t kFontTypeTrueType = 4;
inline constexpr int32_t kFontTypeRaster = 1;
// Stored names that matched nothing keep at most this many numbers of their own.
inline constexpr int32_t kMaxStandInFonts = 256;

// A font as one enumeration pass reports it.
struct EnumeratedFont {
  std::string name;        // UTF-8
  uint8_t charSet;         // the set the pass found it in
  uint8_t pitchAndFamily;  // pitch in bits 0-1, DcFontFamily in bits 4-7
  int32_t weight;          // 400 regular, 700 bold
  bool italic;
  int32_t fontType;        // kFontTypeTrueType for a scalable font
};

/* The character set of a code page: 874 -> 222, 932 -> 128, 936 -> 134 ... 1361 -> 130; 0 for others. */
uint8_t CodePageCharset(int32_t codePage);

/*
** The pitch and family of a family the system does not classify, by its
** name: fixed pitch or a monospaced name (Mono, Courier, Console) modern;
** "Serif" without "Sans" (or a Song, Ming or Times face) roman; a script
** name (Script, Hand, Brush, Chancery, Cursive, Kai) script; "Math" or
** "Symbol" decorative; else swiss. Pitch 1 fixed, else 2.
*/
uint8_t PitchAndFamilyOfName(std::string_view name, bool fixedPitch);

/*
** The style flags of a font: 1 for the roman family (pitch and family
** 0x10-0x1F), else 2 for script (family 0x40), else 4 for fixed pitch; 8 in
** the symbol set; 0x10 light (weight 1-399), 0x20 bold (above 400), 0x40
** italic.
*/
uint16_t FontStyleFlags(uint8_t pitchAndFamily, uint8_t charSet, int32_t weight, bool italic);

/*
** Builds the table from the enumerated fonts (in their enumeration order;
** empty names skipped) and the system's general font family: the unique
** names sorted once, the aliases and the symbol font added, entry 0 the
** default: "Arial" when it is installed or an alias of an installed face,
** else "System", else the first installed of "Liberation Sans", "DejaVu
** Sans" and the general family, else the first font enumerated. False, with
** an empty table, when memory ran out. Replaces any table built before.
*/
bool BuildFontTableFrom(std::span<const EnumeratedFont> fonts, std::string_view generalFamily);

/* Frees the table (entries, names, stand-ins). */
void FreeFontTable();

/* The number of entries, stand-ins included. */
int32_t FontEntryCount();

/* The byte length of a name's stored form: at most 31 bytes, cut on a character boundary. */
size_t StoredFaceNameLength(std::string_view name);

/*
** For a font number of the table: the entry's style flags and stored name
** into the buffer (when given); the stored record's size, the name's length
** + 5. 0 for a number outside the table (nothing written).
*/
int32_t GetFontEntry(FontId* buffer, int32_t fontNumber);

/*
** The font number of a stored font; 0 when its name matched. Without a
** FontId the default font (1), with an empty table 1. A name is matched
** against every entry's stored form without regard to case; otherwise the
** first installed entry of the same style flags, else the closest (from the
** default, an entry is closer when it agrees with the stored flags in one of
** the bits 8, 4, 2, 1, 0x40 where the best so far does not, or in the weight
** bits 0x30 where the best does not); the name then gets a stand-in entry
** drawn in that font's face (while there is room for one), whose number is
** the answer.
*/
int32_t FindFontIndex(int32_t* fontNumber, const FontId* font);

/* The index (1 .. count - 1) of the entry of that whole name without regard to case; 0 when none. */
int32_t FindFontByName(const char* faceName);

/*
** Chooses the math-symbol font after the preferences are read: the
** preferences' font when it is in the table and a symbol font; the built-in
** "符号" when the preferences name a font the table lacks; with a
** preference font that is no symbol font, question 140 (Yes: "符号" and the
** symbol-font prompt without its alert); without either, the prompt with
** alert 139. Also points entry 0 at the default font's entry again.
*/
bool ChooseSymbolFont();

/*
** The average-width request of a style's width setting: 2 (condensed) 80 %
** of the font's own, (8w + 5) / 10; any other setting but 0 and 1
** (expanded) 125 %, (5w + 2) / 4; else 0 (the font's own).
*/
int32_t ScaledFontWidth(int32_t widthSetting, int32_t averageWidth);

/*
** Fills a font request from a style: height minus its text size at its
** nesting level (at least 1 pixel), weight 700 bold else 400, italic and
** underline, the width of ScaledFontWidth measured on the measuring context,
** and the character set and face of the style's font entry (the default for
** an invalid number).
*/
void TextStyleToLogFont(const TextStyle* style, FontRequest* request);

/*
** Least form of the preferences' symbol-font prompt: an idle task of
** priority 5 that shows alert 139 when asked for (the Preferences sheet it
** opens at its symbol-font page is not built yet).
*/
void ScheduleSymbolFontPrompt(bool withAlert);

/* Whether the prompt waits to be shown, and whether with its alert. */
bool SymbolFontPromptScheduled(bool* withAlert);

/* Takes a waiting prompt back. */
void CancelSymbolFontPrompt();

}  // namespace winport
