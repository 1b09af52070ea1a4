// The font table on the toolkit: building it from the font database, and
// the toolkit fonts of text styles.
#pragma once

#include <QFont>

#include "core/services/colour_values.h"
#include "core/services/font_table.h"

struct DeviceContext;
struct TextStyle;

// A font made by the window side for a text style.
struct PlatformFont {
  QFont font;
  FontRequest request;
};

namespace winport {

/*
** Builds the table (winport/font_table.h) from the font database in four
** passes of the character sets 134 (the code page's: Simplified Chinese),
** 2 (symbol), 255 and 1 (any writing system; reported in set 0): fixed
** pitch and smooth scaling (the TrueType rule) from the database, roman and
** script by the name rule. False when memory ran out.
*/
bool BuildFontTable();

/*
** The toolkit font of a style: the request of TextStyleToLogFont, its width
** request as the font's stretch; the caller deletes it (DeletePlatformFont).
*/
PlatformFont* CreateFontFromSpec(const TextStyle* style, FontRequest* request);

/* The same font in the math-symbol font. */
PlatformFont* CreateSymbolFont(const TextStyle* style, FontRequest* request);

void DeletePlatformFont(PlatformFont* font);

/* Sets the context's text colour from an engine colour. */
void SetTextColorTriple(DeviceContext* dc, ColorRef colour);

}  // namespace winport
