// Services of fonts and plain styled text. Wrappers of the services table
// (core/services/ui_services.h); the font table itself is engine storage
// (core/services/font_table.h).
#pragma once

#include <cstdint>

struct DrawPort;
struct FontId;
struct FontRequest;
struct PlatformFont;
struct SketchObject;
struct TextStyle;

/* Writes the installed font's FontId into buffer (or only measures); its stored size, 0 outside the table. */
int32_t GetFontEntry(FontId* buffer, int32_t fontNumber);

/*
** The 1-based installed font for a stored font (exact face name, else the
** same style word, else the closest); the default font for null; 1 when the
** table is empty or there is no platform.
*/
int32_t FindFontIndex(int32_t* fontNumber, const FontId* font);

/* Fills a neutral font request from a TextStyle. */
void TextStyleToLogFont(const TextStyle* style, FontRequest* request);

/* Index of an installed font by face name (case-insensitive), 0 when absent. */
int32_t FindFontByName(const char* faceName);

/* The platform font of a style (or of the style in the math-symbol font); null on failure. */
PlatformFont* CreateFontFromSpec(const TextStyle* style, FontRequest* request);
PlatformFont* CreateSymbolFont(const TextStyle* style, FontRequest* request);

/* Chooses the math-symbol font at start-up. */
bool ChooseSymbolFont();

/* Width and height of a plain text of `length` bytes in the style's font; 0 without a platform. */
void MeasureStyledText(const char* text, int32_t length, const TextStyle* style, int16_t* width, int16_t* height);

/* Draws a plain text of `length` bytes at (x, y) in the style's font and colour. */
void DrawStyledText(DrawPort* port, const char* text, int32_t length, const TextStyle* style, int16_t x, int16_t y,
                    SketchObject* object);
