/*
 * Draws and measures text, symbol characters and small signs on a port, and manages the fonts and
 * pens made for that. Selecting a font or pen pushes what it creates on a shared stack with the
 * current level number; CloseTextLevel restores the port and deletes that level's entries, so
 * opening and closing calls must pair on the same port. The last font, symbol font and pen are
 * cached in globals, and deleting an object clears the cache that names it. Fill colours have a
 * stack of their own. The rest serves the editor: caret, highlight colour, port choice and
 * pointer.
 */
#include "text/drawing/text_drawing.h"

#include <algorithm>
#include <cmath>

#include "core/base/chunked_array.h"
#include "core/base/engine_memory.h"
#include "core/services/colour_values.h"
#include "core/services/output_state.h"
#include "core/services/ui_menus.h"
#include "core/services/ui_services.h"
#include "core/services/ui_views.h"

namespace {

// --- The object stack ------------------------------------------------------------
// Every font and pen that text drawing creates is pushed with the level that
// was open; closing a level deletes the entries created at it. Entry 0 is the
// font that was selected when the outermost level opened (not ours: never
// deleted). A font entry keeps the style it was made from, so that the font
// cache can fall back to it when a newer font goes away.

enum StackEntryKind : int32_t { kEntryFont = 0, kEntryPen = 1 };

struct StackEntry {
  int32_t kind;
  uint32_t handle;
  // The value of g_level at creation. The outermost open level is 1, so only entry 0 and objects
  // made with no level open carry 0.
  int32_t level;
  int32_t owned;       // 0 for entry 0 (the port's own font)
  int32_t symbol;      // a math-symbol font
  int32_t pixelSize;   // fonts: the pixel size made
  TextStyle style;     // fonts: the style made from
  // Deletion goes through this port, whichever port the closing call names.
  TextPort* port;
};

constexpr int32_t kStackEntriesPerChunk = 15;

ChunkedArray* g_stack = nullptr;
int32_t g_stackCount = 0;

int32_t g_level = 0;
TextPort* g_levelPort = nullptr;  // the port of the outermost level
// Written only while no level is open, so nested pairs keep the outermost pen.
TextPenHandle g_keptPen = 0;      // the pen selected when the outermost drawing level opened

// The font cache: the current text font (the one last created, or the one
// fallen back to when that went away) and, when it is one of ours, the style
// and pixel size it was made from. While styled is set, the font's entry is
// on the object stack.
struct FontCache {
  TextFontHandle font = 0;
  TextPort* port = nullptr;
  TextStyle style = {};
  int32_t pixelSize = 0;
  // False for the port's own font: its style is unknown, so SelectTextStyleFont makes a new font
  // instead of comparing.
  bool styled = false;
};
FontCache g_font;

// The symbol-font cache: the symbol font last made, and its request.
TextFontHandle g_symbolFont = 0;
TextPort* g_symbolFontPort = nullptr;
TextFontRequest g_symbolRequest = {};

// The pen cache.
TextPenHandle g_cachedPen = 0;
TextPort* g_cachedPenPort = nullptr;
uint32_t g_cachedPenColour = 0;
int32_t g_cachedPenWidth = 0;

// The fill stack of PushTextColorPen.
struct FillEntry {
  TextPenHandle pen;
  TextPort* port;
  // The fill colour to put back on pop; it counts only when hasPrevious is set.
  uint32_t previousFill;
  int32_t hasPrevious;
};
constexpr int32_t kFillEntriesPerChunk = 5;
ChunkedArray* g_fills = nullptr;
int32_t g_fillCount = 0;
uint32_t g_fillColour = 0;
bool g_fillSet = false;

// Ports of the editor and of the desktop.
TextPort* g_desktopPort = nullptr;
TextPort* g_editorPort = nullptr;
bool g_editing = false;

StackEntry* EntryAt(int32_t i) { return ChunkedArrayAtT<StackEntry>(g_stack, i); }

/* Pushes an entry at the current level; false when there is no room. */
bool PushEntry(const StackEntry& entry) {
  // The array is made on first use. On false the caller still owns the new font or pen and has to
  // delete it.
  if (!g_stack) {
    g_stack = NewChunkedArray(sizeof(StackEntry), kStackEntriesPerChunk, kStackEntriesPerChunk, 0);
    if (!g_stack) return false;
  }
  StackEntry* slot = EntryAt(g_stackCount);
  if (!slot) return false;
  *slot = entry;
  ++g_stackCount;
  return true;
}

/* Deletes an entry's object and forgets every cache that named it. */
void DeleteEntryObject(const StackEntry& e) {
  // Entry 0 stops here because it is not owned.
  if (!e.owned || e.handle == 0 || !e.port) return;
  if (e.kind == kEntryFont) {
    // The port is compared too, since a handle identifies an object only together with its port.
    if (e.handle == g_symbolFont && e.port == g_symbolFontPort) g_symbolFont = 0;
    e.port->DeleteFont(e.handle);
  } else {
    if (e.handle == g_cachedPen && e.port == g_cachedPenPort) g_cachedPen = 0;
    e.port->DeletePen(e.handle);
  }
}

/* The newest text-font entry left on the stack becomes the current font. */
void FallBackToNewestFont() {
  g_font = {};
  for (int32_t i = g_stackCount - 1; i >= 0; --i) {
    const StackEntry* e = EntryAt(i);
    // Symbol fonts are passed over: they are selected only for a moment, and the previous font is
    // put back after each use.
    if (e->kind != kEntryFont || e->symbol) continue;
    g_font.font = e->handle;
    g_font.port = e->port;
    // An owned entry brings back its style and pixel size, so the outer level's font can be reused
    // without making it again.
    if (e->owned) g_font = {e->handle, e->port, e->style, e->pixelSize, true};
    return;
  }
}

/* Deletes the newest entries down to (and keeping) the first count entries. */
void PopEntriesTo(int32_t count) {
  bool currentGone = false;
  while (g_stackCount > count) {
    const StackEntry e = *EntryAt(g_stackCount - 1);
    --g_stackCount;
    // Only noted here. The fallback waits until the loop ends, so it searches just the entries
    // that stay and cannot pick a font about to be deleted.
    if (e.kind == kEntryFont && e.handle == g_font.font && e.port == g_font.port) {
      currentGone = true;
    }
    DeleteEntryObject(e);
  }
  if (currentGone) FallBackToNewestFont();
}

/* The fields that make a font: everything but the colour. */
bool SameFontFields(const TextStyle& a, const TextStyle& b) {
  return a.font == b.font && a.size == b.size && a.bold == b.bold && a.italic == b.italic &&
         a.underline == b.underline && a.overbar == b.overbar && a.width == b.width &&
         a.nesting == b.nesting;
}

// Compares the finished request, so styles that lead to the same pixels share a symbol font: on
// screen, size 12 at nesting 1 and size 10 at nesting 0 both ask for 10 pixels.
bool SameRequest(const TextFontRequest& a, const TextFontRequest& b) {
  return a.face == b.face && a.pixelSize == b.pixelSize && a.bold == b.bold && a.italic == b.italic &&
         a.underline == b.underline && a.widthPercent == b.widthPercent && a.symbol == b.symbol;
}

/*
** Selects a symbol font of the request on the port, making it (and pushing it
** at the current level) unless the cached one fits. Returns the font that was
** selected before, or 0 when no symbol font could be had (nothing changed).
*/
bool SelectSymbolFont(TextPort* port, const TextFontRequest& request, TextFontHandle* previous) {
  *previous = port->SelectedFont();
  // A cached symbol font is reused even when it is not selected now, because it is selected below
  // in either case. The caller must select the returned previous font again, or
  // SelectTextStyleFont finds a foreign font selected and makes another.
  if (g_symbolFont == 0 || g_symbolFontPort != port || !SameRequest(request, g_symbolRequest)) {
    TextFontHandle font = port->CreateFont(request);
    if (font == 0) return false;
    StackEntry e = {.kind = kEntryFont, .handle = font, .level = g_level, .owned = 1, .symbol = 1,
                    .pixelSize = request.pixelSize, .style = {}, .port = port};
    if (!PushEntry(e)) {
      port->DeleteFont(font);
      return false;
    }
    g_symbolFont = font;
    g_symbolFontPort = port;
    g_symbolRequest = request;
  }
  port->SelectFont(g_symbolFont);
  return true;
}

void DrawCircleSign(const TextContext* c, int32_t s, int32_t w) {
  const int32_t x = c->penX, y = c->penY;
  // The correction t keeps the ellipse's width and height equal and odd: s = 20 and w = 2 give t =
  // 1 and a box of 15 by 15, from x + 2 to x + 17 and from y - 15 to y.
  const int32_t t = s % 2 == 0 ? 1 : 0;
  SelectTextPen(c, 1, w);
  c->port->Ellipse({x + w, y - s + 2 * w + t, x + s - w - t, y}, false);
  const int32_t cx = (s + 2 * x - w - t) / 2;
  const int32_t cy = (t + w + 2 * y - s) / 2;
  // A thin stroke gets a single pixel as its dot. From w = 2 the dot is an ellipse w + 1 across,
  // drawn with a 1-pixel pen so that the wide stroke does not swell it.
  if (w < 2) {
    c->port->SetPixel(cx, cy, TextColorOf(c->style));
  } else {
    const int32_t d = w + 1;
    SelectTextPen(c, 1, 1);
    c->port->Ellipse({cx - d / 2, cy - d / 2, cx - d / 2 + d, cy - d / 2 + d}, true);
  }
}

void DrawParallelSign(const TextContext* c, int32_t s, int32_t w) {
  const int32_t x = c->penX;
  // Half the stroke width is kept above the baseline, so the thick line ends do not hang below it.
  const int32_t bottom = c->penY - (w + 1) / 2;
  const int32_t top = bottom - (s - 3 * w);
  SelectTextPen(c, 1, w);
  // Both strokes are inset equally within the sign's width of 7s/8, the width MeasureSymbolChar
  // reports. For s = 32 and w = 3 the width is 28 and the strokes stand at x + 10 and x + 18.
  const int32_t xs[2] = {x + w + 7 * s / 32, x + 7 * s / 8 - w - 7 * s / 32};
  for (int32_t xi : xs) {
    const TextPoint stroke[2] = {{xi, bottom}, {xi, top}};
    c->port->Polyline(stroke);
  }
}

void DrawTriangleSign(const TextContext* c, int32_t s, int32_t w) {
  const int32_t x = c->penX;
  const int32_t base = c->penY - (w + 1) / 2;
  const int32_t left = x + 2 * w;
  int32_t right = x + s - 2 * w;
  // An even sum puts the apex exactly midway. With x = 0, s = 21 and w = 2 the base runs from 4 to
  // 17, is cut to 16, and the apex stands at 10.
  if ((left + right) % 2 != 0) --right;
  const TextPoint corners[3] = {{left, base}, {right, base}, {(left + right) / 2, base - s + 3 * w}};
  SelectTextPen(c, 1, w);
  c->port->Polygon(corners);
}

int32_t QuestionMarkWidth(const TextContext* c) { return c->port->TextWidth("?"); }

// Text sizes on screen, stepped down one entry per nesting level.
constexpr int32_t kScreenSizes[] = {6, 8, 9, 10, 12, 14, 24, 36, 48, 72, 96};
constexpr int32_t kScreenSizeCount = sizeof(kScreenSizes) / sizeof(kScreenSizes[0]);

}  // namespace

int32_t NestedTextSize(const TextStyle& style) {
  int64_t s = style.size;
  const int32_t n = style.nesting;
  const bool output = g_outputState.outputFlag != 0;
  // Scaling comes before nesting, so the steps below work on output pixels.
  if (output) s = static_cast<int64_t>(static_cast<double>(s) * g_outputState.outputScale);
  if (n < 1) return static_cast<int32_t>(s);
  if (!output && n < 10) {
    // Finds the list entry at or below the size and goes n entries back: 12 at nesting 1 stops at
    // i = 4, since 12 < 14, and gives entry 3, which is 10. Starting at i = n keeps the index from
    // going negative, so small sizes end at 6. Sizes of 96 and more leave the loop and shrink by
    // the ratio below.
    for (int32_t i = n; i < kScreenSizeCount - 1; ++i) {
      if (s < kScreenSizes[i + 1]) return kScreenSizes[i - n];
    }
  }
  // Deep nesting uses floating point and rounds; up to five levels the integer fraction below
  // truncates.
  if (n > 5) return static_cast<int32_t>(static_cast<double>(s) * std::pow(0.8, n) + 0.5);
  // Multiplying fully before the one division avoids a rounding loss per level: 100 at nesting 2
  // is 1600 / 25 = 64. The 64-bit type leaves room for the products.
  int64_t num = s, den = 1;
  for (int32_t i = 0; i < n; ++i) {
    num *= 4;
    den *= 5;
  }
  return static_cast<int32_t>(num / den);
}

// --- Levels and fonts ------------------------------------------------------------

void OpenTextLevel(TextPort* port) {
  // A null port opens nothing, and CloseTextLevel ignores it likewise, so such a pair leaves the
  // depth unchanged.
  if (!port) return;
  if (g_level == 0) {
    // Objects made while no level was open carry level 0, which no closing level reaches through
    // its own number; they are deleted here.
    PopEntriesTo(0);
    StackEntry first = {.kind = kEntryFont, .handle = port->SelectedFont(), .level = 0, .owned = 0,
                        .symbol = 0, .pixelSize = 0, .style = {}, .port = port};
    PushEntry(first);
    // With the cache empty, the first SelectTextStyleFont of the outermost level always makes a
    // font.
    g_font = {};
    g_levelPort = port;
  }
  port->SaveState();
  ++g_level;
}

void CloseTextLevel(TextPort* port) {
  if (!port || g_level == 0) return;
  // The port's state comes back first, so that no font or pen of this level is still selected when
  // it is deleted.
  port->RestoreState();
  // Levels rise towards the top of the stack, so the search can stop at the first lower one. With
  // entry levels 0, 1, 1, 2, 2, closing level 2 keeps three entries, and closing level 1 then
  // keeps one.
  int32_t keep = g_stackCount;
  while (keep > 0 && EntryAt(keep - 1)->level >= g_level) --keep;
  PopEntriesTo(keep);
  --g_level;
  if (g_level == 0) {
    // Entry 0 has level 0 and survives the step above; it is dropped here without deleting the
    // port's own font.
    PopEntriesTo(0);
    g_font = {};
    g_levelPort = nullptr;
  }
}

void BeginTextLevel(const TextContext* context) { OpenTextLevel(context->port); }
void EndTextLevel(const TextContext* context) { CloseTextLevel(context->port); }

int32_t TextLevelDepth() { return g_level; }

void BeginTextDrawing(const TextContext* context) {
  if (!context->port) return;
  // Must be read before the level opens and only at depth 0. A nested call would otherwise
  // overwrite it with an inner pen, which is deleted before the outermost EndTextDrawing selects
  // it.
  if (g_level == 0) g_keptPen = context->port->SelectedPen();
  OpenTextLevel(context->port);
}

void EndTextDrawing(const TextContext* context) {
  if (!context->port) return;
  CloseTextLevel(context->port);
  if (g_level == 0 && context->port->SelectedPen() != g_keptPen) context->port->SelectPen(g_keptPen);
}

TextFontRequest TextFontRequestOf(const TextStyle& style, bool symbol) {
  TextFontRequest request = {};
  request.face = style.font;
  // The minimum of 1 covers styles whose size is zero or scales down to nothing.
  request.pixelSize = std::max(1, NestedTextSize(style));
  request.bold = style.bold >= kStyleOn;
  request.italic = style.italic >= kStyleOn;
  request.underline = style.underline >= kStyleOn;
  request.widthPercent = style.width == kWidthCondensed ? 80 : style.width > kWidthNormal ? 125 : 100;
  request.symbol = symbol;
  return request;
}

void SelectTextStyleFont(const TextContext* context) {
  TextPort* port = context->port;
  if (!port) return;
  // The colour is set before the early return, because the font comparison leaves it out: a style
  // that differs only in colour still has to take effect.
  port->SetTextColor(TextColorOf(context->style));
  const TextFontRequest request = TextFontRequestOf(context->style, false);
  // The selected font is asked of the port, since closing a level or selecting elsewhere can
  // change it behind the cache. The pixel size is compared as well because the output scale can
  // change while the style stays the same.
  if (g_font.styled && g_font.port == port && port->SelectedFont() == g_font.font &&
      SameFontFields(context->style, g_font.style) && request.pixelSize == g_font.pixelSize) {
    return;
  }
  TextFontHandle font = port->CreateFont(request);
  // On failure the font selected before stays in use and the cache still describes it.
  if (font == 0) return;
  StackEntry e = {.kind = kEntryFont, .handle = font, .level = g_level, .owned = 1, .symbol = 0,
                  .pixelSize = request.pixelSize, .style = context->style, .port = port};
  if (!PushEntry(e)) {
    port->DeleteFont(font);
    return;
  }
  port->SelectFont(font);
  g_font = {font, port, context->style, request.pixelSize, true};
}

void SelectTextPen(const TextContext* context, int32_t minimumWidth, int32_t width) {
  TextPort* port = context->port;
  if (!port) return;
  const int32_t w = std::max(minimumWidth, width);
  const uint32_t colour = TextColorOf(context->style);
  // As with fonts, the pen has to be both cached and still selected. Drawing code can therefore
  // ask for its pen before each stroke without making new ones.
  if (g_cachedPen != 0 && g_cachedPenPort == port && port->SelectedPen() == g_cachedPen &&
      g_cachedPenColour == colour && g_cachedPenWidth == w) {
    return;
  }
  TextPenHandle pen = port->CreatePen(colour, w);
  if (pen == 0) return;
  StackEntry e = {.kind = kEntryPen, .handle = pen, .level = g_level, .owned = 1, .symbol = 0,
                  .pixelSize = 0, .style = {}, .port = port};
  if (!PushEntry(e)) {
    port->DeletePen(pen);
    return;
  }
  port->SelectPen(pen);
  g_cachedPen = pen;
  g_cachedPenPort = port;
  g_cachedPenColour = colour;
  g_cachedPenWidth = w;
}

uint32_t TextColorOf(const TextStyle& style) {
  ColorRef colour = kBlack;
  TripleToColor(&style, &colour);
  // Black is put in before fading, so text without a colour fades like the rest.
  if (colour == kNoColour) colour = kBlack;
  FadeColor(&colour);
  return colour;
}

void FreeTextDrawingCaches() {
  // The entries have to go while the array exists, since deletion reads handle and port from them.
  PopEntriesTo(0);
  FreeChunkedArray(g_stack);
  g_stack = nullptr;
  g_stackCount = 0;
  g_level = 0;
  g_levelPort = nullptr;
  g_font = {};
  g_symbolFont = 0;
  g_cachedPen = 0;
  // Fill pens are not on the object stack, so they are deleted separately here.
  while (g_fillCount > 0) {
    FillEntry* f = ChunkedArrayAtT<FillEntry>(g_fills, --g_fillCount);
    if (f->port && f->pen) f->port->DeletePen(f->pen);
  }
  FreeChunkedArray(g_fills);
  g_fills = nullptr;
  g_fillSet = false;
}

// --- Measuring -------------------------------------------------------------------

int32_t CountUtf8Chars(std::string_view text) {
  int32_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped: the bytes C3 A9 count as one
  // character, because A9 & C0 is 80.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

void GetFontMetrics(const TextContext* context, int32_t* ascent, int32_t* descent,
                    int32_t* internalLeading) {
  // Starts at zero, so a null port yields zeros. Each of the three outputs may be null.
  TextFontMetrics m = {};
  if (context->port) context->port->GetFontMetrics(&m);
  if (ascent) *ascent = m.ascent;
  if (descent) *descent = m.descent;
  if (internalLeading) *internalLeading = m.internalLeading;
}

bool TextMetricsOf(TextPort* port, TextFontHandle font, TextFontMetrics* metrics) {
  *metrics = {};
  if (!port) return false;
  if (font == 0) return port->GetFontMetrics(metrics);
  const TextFontHandle previous = port->SelectedFont();
  port->SelectFont(font);
  const bool ok = port->GetFontMetrics(metrics);
  // Putting the previous font back keeps the port in step with the font cache.
  port->SelectFont(previous);
  return ok;
}

void TextWidth(const TextContext* context, std::string_view text, int32_t* width) {
  *width = context->port && !text.empty() ? context->port->TextWidth(text) : 0;
}

void CharAtWidth(std::string_view text, const TextContext* context, int32_t width, int32_t* count,
                 int32_t* before) {
  *count = 0;
  *before = 0;
  if (!context->port || text.empty()) return;
  const int32_t n = CountUtf8Chars(text);
  constexpr int32_t kLocalExtents = 256;
  int32_t local[kLocalExtents];
  int32_t* extents = local;
  // Up to 256 characters use the stack buffer; longer text takes an allocation, which is freed at
  // the end.
  if (n > kLocalExtents) {
    extents = static_cast<int32_t*>(EngineAlloc(static_cast<size_t>(n) * sizeof(int32_t), 0));
    if (!extents) {
      *before = 1;
      return;
    }
  }
  const int32_t got = context->port->CharExtents(text, std::span<int32_t>(extents, static_cast<size_t>(n)));
  // The extents are running totals from the start of the text, so the first one beyond the width
  // marks the character the width falls in.
  int32_t fit = 0;
  while (fit < got && extents[fit] <= width) ++fit;
  if (fit < got) {
    const int32_t start = fit > 0 ? extents[fit - 1] : 0;
    const int32_t next = extents[fit] - start;
    // With extents 10, 20, 30 the third character starts at 20 and is 10 wide: width 26 gives 5 <
    // 6 and counts 3, while width 25 gives 5 < 5, which fails, and counts 2 with the before-flag
    // set.
    if (next / 2 < width - start) {
      *count = fit + 1;
    } else {
      *count = fit;
      *before = 1;
    }
  } else {
    *count = fit;
  }
  if (extents != local) EngineFree(extents);
}

int32_t MeasureSymbolChar(const TextContext* context, int32_t code, int32_t size) {
  if (!context->port) return 0;
  if (code == kSymbolCircle || code == kSymbolTriangle) return size;
  if (code == kSymbolParallel) return 7 * size / 8;
  // Reached by negative codes, 255 and codes above 258. The width comes from the text font
  // selected now, the one DrawSymbolChar draws the question mark in.
  if (code < 0 || code > kSymbolLastFontChar) return QuestionMarkWidth(context);
  TextFontHandle previous = 0;
  if (!SelectSymbolFont(context->port, TextFontRequestOf(context->style, true), &previous)) return 0;
  const int32_t w = context->port->SymbolCharWidth(SymbolCodeChar(code));
  context->port->SelectFont(previous);
  return w;
}

void MeasureSymbolPair(const TextContext* context, uint8_t first, uint8_t second, int32_t size,
                       int32_t* firstWidth, int32_t* secondWidth, int32_t* ascent, int32_t* descent) {
  *firstWidth = *secondWidth = *ascent = *descent = 0;
  if (!context->port) return;
  TextFontRequest request = TextFontRequestOf(context->style, true);
  // The given size replaces the one from the style and its nesting; DrawSymbolPair does the same,
  // so equal sizes measure and draw alike.
  request.pixelSize = std::max(1, size);
  TextFontHandle previous = 0;
  if (!SelectSymbolFont(context->port, request, &previous)) return;
  *firstWidth = context->port->SymbolCharWidth(first);
  *secondWidth = context->port->SymbolCharWidth(second);
  TextFontMetrics m = {};
  context->port->GetFontMetrics(&m);
  *ascent = m.ascent;
  *descent = m.descent;
  context->port->SelectFont(previous);
}

int32_t SymbolStrokeWidth(const TextContext* context) {
  // A size of 30 gives 3; sizes below 9 divide to 0 and are raised to 1.
  return std::max(1, NestedTextSize(context->style) / 9);
}

uint8_t SymbolCodeChar(int32_t code) {
  return code >= 0 && code <= kSymbolLastFontChar ? static_cast<uint8_t>(code) : 0;
}

// --- Drawing ---------------------------------------------------------------------

void DrawTextRun(const TextContext* context, std::string_view text, int32_t alignAscent,
                 int32_t descent) {
  if (!context->port || text.empty()) return;
  context->port->DrawText(context->penX, context->penY - alignAscent, text);
}

void DrawSymbolChar(const TextContext* context, int32_t code, int32_t size) {
  TextPort* port = context->port;
  if (!port) return;
  const int32_t w = SymbolStrokeWidth(context);
  switch (code) {
    case kSymbolCircle: DrawCircleSign(context, size, w); return;
    case kSymbolParallel: DrawParallelSign(context, size, w); return;
    case kSymbolTriangle: DrawTriangleSign(context, size, w); return;
    default: break;
  }
  if (code < 0 || code > kSymbolLastFontChar) {
    TextFontMetrics m = {};
    // The port draws from the top of the text while the pen lies on the baseline, so the ascent of
    // the font in use is subtracted.
    port->GetFontMetrics(&m);
    port->DrawText(context->penX, context->penY - m.ascent, "?");
    return;
  }
  TextFontHandle previous = 0;
  if (!SelectSymbolFont(port, TextFontRequestOf(context->style, true), &previous)) return;
  // Read after the symbol font is selected, because its ascent differs from the text font's.
  TextFontMetrics m = {};
  port->GetFontMetrics(&m);
  port->DrawSymbolChar(context->penX, context->penY - m.ascent, SymbolCodeChar(code));
  port->SelectFont(previous);
}

void DrawSymbolPair(const TextContext* context, uint8_t first, uint8_t second, int32_t size,
                    int32_t gap) {
  TextPort* port = context->port;
  if (!port) return;
  TextFontRequest request = TextFontRequestOf(context->style, true);
  request.pixelSize = std::max(1, size);
  TextFontHandle previous = 0;
  if (!SelectSymbolFont(port, request, &previous)) return;
  TextFontMetrics m = {};
  port->GetFontMetrics(&m);
  port->DrawSymbolChar(context->penX, context->penY - m.ascent, first);
  // The gap runs from one left edge to the other, so it has to include the first character's
  // width.
  port->DrawSymbolChar(context->penX + gap, context->penY - m.ascent, second);
  port->SelectFont(previous);
}

void DrawArcMark(const TextContext* context, const TextRect& rect) {
  if (!context->port) return;
  // The inset comes from the width alone and serves both directions: a rectangle 100 wide gives c
  // = 14, so the arc ends 14 in from the sides and 14 below the top.
  const int32_t c = static_cast<int32_t>((rect.right - rect.left) * 0.1464461);
  context->port->Arc(rect, {rect.right - c, rect.top + c}, {rect.left + c, rect.top + c});
}

void PushTextColorPen(const TextContext* context) {
  TextPort* port = context->port;
  if (!port) return;
  if (!g_fills) {
    g_fills = NewChunkedArray(sizeof(FillEntry), kFillEntriesPerChunk, kFillEntriesPerChunk, 0);
    if (!g_fills) return;
  }
  FillEntry* entry = ChunkedArrayAtT<FillEntry>(g_fills, g_fillCount);
  if (!entry) return;
  const uint32_t colour = TextColorOf(context->style);
  *entry = {.pen = port->CreatePen(colour, 1), .port = port, .previousFill = g_fillColour,
            .hasPrevious = g_fillSet ? 1 : 0};
  ++g_fillCount;
  g_fillColour = colour;
  g_fillSet = true;
  // Saved before the new pen is selected, so that PopTextColorPen brings back the earlier pen.
  port->SaveState();
  if (entry->pen) port->SelectPen(entry->pen);
}

void PopTextColorPen(const TextContext* context) {
  if (g_fillCount == 0) return;
  FillEntry* entry = ChunkedArrayAtT<FillEntry>(g_fills, --g_fillCount);
  // Restoring first takes the pen out of use before it is deleted. The entry's own port is used,
  // not the context's.
  entry->port->RestoreState();
  if (entry->pen) entry->port->DeletePen(entry->pen);
  g_fillColour = entry->previousFill;
  g_fillSet = entry->hasPrevious != 0;
}

void FillRectTextColor(const TextContext* context, const TextRect& rect) {
  if (!context->port) return;
  // The colour pushed last wins over the context's style; the style counts only while nothing is
  // pushed.
  context->port->FillRect(rect, g_fillSet ? g_fillColour : TextColorOf(context->style));
}

void EraseRectWindowColor(const TextContext* context, const TextRect& rect) {
  if (context->port) context->port->FillRect(rect, GetSystemWindowColor());
}

void InvertRectArea(const TextContext* context, const TextRect& rect) {
  if (context->port) context->port->InvertRect(rect);
}

void DrawXorLine(TextPort* port, TextPoint from, TextPoint to, bool portFlag) {
  if (!g_editorPort) return;
  if (portFlag) {
    if (g_editorPort == port) port->XorLine(from, to);
    return;
  }
  g_editorPort->XorLine(from, to);
}

void SlantCaret(TextPoint* top, TextPoint* bottom, const TextStyle& style) {
  if (style.italic == kStyleOn) {
    // For a caret from y 10 to y 30 at x 50, d is 4: the bottom moves to 48 and the top to 52. The
    // top's x is taken from the bottom, so its incoming value does not matter.
    const int32_t d = (bottom->y - top->y) / 5;
    bottom->x -= d / 2;
    top->x = bottom->x + d;
  } else {
    top->x -= 1;
    bottom->x -= 1;
  }
}

// --- Ports and editor support ----------------------------------------------------

void SetDesktopTextPort(TextPort* port) { g_desktopPort = port; }

// The port is only lent, and the result is null when none is given and no desktop port has been
// set.
TextPort* AcquireMeasurePort(Sketch* sketch, TextPort* port) { return port ? port : g_desktopPort; }

void ReleaseMeasurePort(Sketch* sketch, TextPort* port) {}

ResultCode BeginEditorOnView(TextPort* viewPort, TextPort** portOut) {
  // Written before the check, so on failure the caller receives null rather than an old value.
  if (portOut) *portOut = viewPort;
  if (!viewPort) return kResultDataMissing;
  g_editorPort = viewPort;
  g_editing = true;
  ShowNotationBar(1);  // the window side shows it only while the user wants it
  return kResultOk;
}

void EndEditorOnView() {
  g_editorPort = nullptr;
  g_editing = false;
}

// Changes the port alone and leaves the editing flag as it is, so EditorOnView does not follow
// from having a port.
void SetEditorDC(MarkupEditor* editor, TextPort* port) { g_editorPort = port; }

TextPort* EditorTextPort() { return g_editorPort; }

bool EditorOnView() { return g_editing; }

void InitTextContextFromDC(TextContext* context, TextPort* port, bool bold) {
  *context = {};
  context->port = port;
  FillTextStyle(&context->style, kStylePlain);
  context->style.font = 1;
  context->style.nesting = 0;
  TextFontMetrics m = {};
  if (port) port->GetFontMetrics(&m);
  // Ascent 16, descent 4 and internal leading 3 give 17, or 19 with the bold flag. The clamp below
  // keeps the result within the style's 16-bit size.
  int32_t size = m.ascent + m.descent - m.internalLeading;
  if (bold) {
    size += 2;
    context->style.bold = kStyleOn;
  }
  context->style.size = static_cast<int16_t>(std::clamp(size, 0, 32767));
}

uint32_t SelectionHighlightColorOf(uint32_t windowColour) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t v = static_cast<int32_t>((windowColour >> shift) & 0xFF);
    // White, 255 per channel, becomes 230. The floor of 1 keeps dark channels from going negative,
    // which would spill into the neighbouring channels when shifted.
    const int32_t lowered = v <= 25 ? 1 : v - 25;
    out |= static_cast<uint32_t>(lowered) << shift;
  }
  return out;
}

void SelectionHighlightColor(uint32_t* colour) { *colour = SelectionHighlightColorOf(GetSystemWindowColor()); }

bool MouseButtonStillDown() { return IsPrimaryButtonDown(); }

void GetPointerPosition(TextPoint* point) {
  int16_t x = 0, y = 0;
  GetValueDropPoint(&x, &y);
  *point = {x, y};
}
