// Text drawing and measuring: the thin layer between the mark-up engine and
// the port it draws on (platform/text_port.h). It keeps a stack of the fonts
// and pens that text drawing creates, so that nested drawing levels free
// exactly what they created; selects the font of a TextStyle only when it
// differs from the one selected; measures text, font metrics and characters
// of the math-symbol font; draws text runs, symbol characters and the three
// drawn signs (circle, parallel, triangle); and draws carets and highlights.
//
// Text is UTF-8. Counts of characters (CharAtWidth) are UTF-8 characters;
// lengths of text are bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/base/result_code.h"
#include "core/base/text_style.h"
#include "platform/text_port.h"

struct Sketch;
struct MarkupEditor;

// The context of measuring and drawing. The pen is the origin (the left end
// of the baseline) of what is drawn next. Layout and drawing copy it, change
// the style and pen in the copy, and never write the caller's.
struct TextContext {
  TextPort* port;
  TextStyle style;
  int32_t penX;
  int32_t penY;
};

// Symbol codes above the math-symbol font's characters: drawn signs.
enum SymbolShapeCode : int32_t {
  kSymbolLastFontChar = 254,
  kSymbolCircle = 256,
  kSymbolParallel = 257,
  kSymbolTriangle = 258,
};

// --- Levels and fonts ------------------------------------------------------------

/*
** Open and close a drawing level on the context's port. The outermost pair
** also keeps and restores the pen selected when it opened. Every font and pen
** created at a level is deleted when the level closes.
*/
void BeginTextDrawing(const TextContext* context);
void EndTextDrawing(const TextContext* context);

/* The level operations under the two above and the layout's font levels. */
void OpenTextLevel(TextPort* port);
void CloseTextLevel(TextPort* port);
void BeginTextLevel(const TextContext* context);
void EndTextLevel(const TextContext* context);

/* The number of levels open (0 outside drawing and layout). */
int32_t TextLevelDepth();

/*
** Sets the text colour of the context's style and selects its font. A font
** is made only when the font, size, bold, italic, underline, overbar, width,
** nesting level or the resulting pixel size differ from the font selected;
** the colour alone only sets the text colour.
*/
void SelectTextStyleFont(const TextContext* context);

/*
** The text size in pixels of the style's size at its nesting level. While
** output goes to a printer or an exported picture, the size is first
** multiplied by the output scale (truncated) and the screen size list is
** skipped. On screen a size is stepped one entry down the list 6, 8, 9, 10,
** 12, 14, 24, 36, 48, 72, 96 per level, never below 6.
*/
int32_t NestedTextSize(const TextStyle& style);

/* The font request for a style: face, pixel size (NestedTextSize), weight, slant, width. */
TextFontRequest TextFontRequestOf(const TextStyle& style, bool symbol);

/* Selects a solid pen of the text colour, as wide as the larger of the two widths. */
void SelectTextPen(const TextContext* context, int32_t minimumWidth, int32_t width);

/* The style's colour (0x00BBGGRR), black when it has none, faded while the object drawn fades. */
uint32_t TextColorOf(const TextStyle& style);

/* Frees the object stack, the fill stack and the cached pen (shut-down). */
void FreeTextDrawingCaches();

// --- Measuring -------------------------------------------------------------------

/* The number of UTF-8 characters in the bytes (the bytes that do not continue a character). */
int32_t CountUtf8Chars(std::string_view text);

/* Ascent, descent and internal leading of the selected font; zeros when the port cannot tell. */
void GetFontMetrics(const TextContext* context, int32_t* ascent, int32_t* descent,
                    int32_t* internalLeading);

/* Metrics of a font (or of the selected one for 0) on a port; false when it cannot measure. */
bool TextMetricsOf(TextPort* port, TextFontHandle font, TextFontMetrics* metrics);

/* The advance width of the text in the selected font. */
void TextWidth(const TextContext* context, std::string_view text, int32_t* width);

/*
** How many characters of the text fit in the width: a character counts when
** the width reaches past its middle (before-flag 0), otherwise it does not
** (before-flag 1). Answers 0 characters when memory for the extents of a long
** text cannot be had.
*/
void CharAtWidth(std::string_view text, const TextContext* context, int32_t width, int32_t* count,
                 int32_t* before);

/* Width of a symbol code drawn at a size: a character's width in the symbol font, s for 256 and 258, 7s/8 for 257, the width of "?" otherwise. */
int32_t MeasureSymbolChar(const TextContext* context, int32_t code, int32_t size);

/* Widths of two symbol-font characters at a height, and the symbol font's ascent and descent there. */
void MeasureSymbolPair(const TextContext* context, uint8_t first, uint8_t second, int32_t size,
                       int32_t* firstWidth, int32_t* secondWidth, int32_t* ascent, int32_t* descent);

/* The stroke width of drawn signs: NestedTextSize / 9, at least 1. */
int32_t SymbolStrokeWidth(const TextContext* context);

/* The symbol-font character of a code: the code itself up to 254, else 0. */
uint8_t SymbolCodeChar(int32_t code);

// --- Drawing ---------------------------------------------------------------------

/* Draws the text at the pen in the selected font, its top at pen y - align ascent. */
void DrawTextRun(const TextContext* context, std::string_view text, int32_t alignAscent,
                 int32_t descent);

/* Draws a symbol code at the pen: a character of the math-symbol font (codes up to 254), a drawn sign (256-258), or "?". */
void DrawSymbolChar(const TextContext* context, int32_t code, int32_t size);

/* Draws two symbol-font characters at a height, the second gap pixels right of the first. */
void DrawSymbolPair(const TextContext* context, uint8_t first, uint8_t second, int32_t size,
                    int32_t gap);

/* The arc mark over a rectangle: counter-clockwise from (right - c, top + c) to (left + c, top + c), c = w * 0.1464461. */
void DrawArcMark(const TextContext* context, const TextRect& rect);

/* Fill levels: a 1-pixel pen in the style's text colour, for FillRectTextColor. */
void PushTextColorPen(const TextContext* context);
void PopTextColorPen(const TextContext* context);
void FillRectTextColor(const TextContext* context, const TextRect& rect);

/* Fills with the system window colour; inverts the pixels (the selection highlight). */
void EraseRectWindowColor(const TextContext* context, const TextRect& rect);
void InvertRectArea(const TextContext* context, const TextRect& rect);

/*
** The caret line, inverting what it crosses (drawing it twice erases it).
** With the port flag it is drawn only when the editor's port is this port;
** without it, on the editor's port. Nothing when the editor has no port.
*/
void DrawXorLine(TextPort* port, TextPoint from, TextPoint to, bool portFlag);

/*
** Leans the caret line of italic text (italic field 2): d = height / 5, the
** bottom moves left by d / 2 and the top is d right of the bottom. Otherwise
** both ends move one pixel left.
*/
void SlantCaret(TextPoint* top, TextPoint* bottom, const TextStyle& style);

// --- Ports and editor support ----------------------------------------------------

/* The platform's measuring port over the desktop, used when no other port is at hand. */
void SetDesktopTextPort(TextPort* port);

/* The port to measure on: the given one, else the desktop port. */
TextPort* AcquireMeasurePort(Sketch* sketch, TextPort* port);
void ReleaseMeasurePort(Sketch* sketch, TextPort* port);

/*
** Begins editing on a view: the view's port becomes the editor's port, the
** editing flag is set and the notation bar is asked for (the window side
** shows it while the user wants it). 101 when there is no view port.
*/
ResultCode BeginEditorOnView(TextPort* viewPort, TextPort** portOut);
void EndEditorOnView();
/* Sets the port on which the editor draws its caret. */
void SetEditorDC(MarkupEditor* editor, TextPort* port);
TextPort* EditorTextPort();
bool EditorOnView();

/*
** A context for drawing mark-up on a dialog or control from the port's
** selected font: all plain, font number 1, size = font height - internal
** leading (+ 2 and bold with the flag), nesting 0, pen at 0.
*/
void InitTextContextFromDC(TextContext* context, TextPort* port, bool bold);

/* The window colour with each channel lowered by 25; a channel of 25 or less becomes 1. */
uint32_t SelectionHighlightColorOf(uint32_t windowColour);
/* The same for the system window colour. */
void SelectionHighlightColor(uint32_t* colour);

/* Whether the primary mouse button is still down (no while its release waits to be handled). */
bool MouseButtonStillDown();

/* The pointer's position as a drop point: in the calculator's expression or in the view's sketch coordinates. */
void GetPointerPosition(TextPoint* point);
