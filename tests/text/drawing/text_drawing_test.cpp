/*
 * Checks the text drawing layer against a fake port that records its drawing calls and counts the
 * fonts and pens made, alive and misused. Tests of fonts and pens open a level or a drawing,
 * select through the shared cache, and close it again, after which the objects made inside must be
 * gone. Sizes and colours are compared with worked numbers. The output state and the desktop port
 * are global, so a test that changes them puts them back before it ends.
 */
#include "text/drawing/text_drawing.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/engine_memory.h"
#include "core/services/output_state.h"
#include "tests/support/fake_text_port.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/recording_ui.h"
#include "text/markup/markup_node.h"

namespace {

// The fields not named here stay zero, so a size depends on these two numbers alone.
TextStyle Style(int16_t size, int16_t nesting) {
  TextStyle s = {};
  s.size = size;
  s.nesting = nesting;
  return s;
}

// One level takes a fifth off, so 100 becomes 80, but other results are fitted to a list of sizes:
// 80 gives 48 and not 64. The ends matter too: nesting 0 or below leaves 12 alone, 5 is raised to
// 6, and 12 at level 10 falls to 1.
TEST(TextStyleTest, NestedTextSizeOnScreen) {
  struct Row {
    int16_t size, nesting;
    int32_t expected;
  };
  const Row rows[] = {
      {12, 1, 10}, {12, 2, 9}, {8, 2, 6},   {100, 1, 80}, {100, 6, 26}, {36, 2, 14},
      {80, 1, 48}, {5, 1, 6},  {12, 0, 12}, {12, 10, 1},  {12, -3, 12}, {96, 1, 76},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(NestedTextSize(Style(r.size, r.nesting)), r.expected) << r.size << " at " << r.nesting;
  }
}

// The factor is 0.8 per level times the output scale, with the fraction cut off: 12 * 0.8 * 2 =
// 19.2 gives 19, 12 * 0.64 * 2 = 15.36 gives 15, and 11 * 1.5 = 16.5 gives 16.
TEST(TextStyleTest, NestedTextSizeWhilePrintingScalesAndSkipsTheSizeList) {
  const OutputState saved = g_outputState;
  g_outputState.outputFlag = 1;
  g_outputState.outputScale = 2.0;
  EXPECT_EQ(NestedTextSize(Style(12, 0)), 24);
  EXPECT_EQ(NestedTextSize(Style(12, 1)), 19);
  EXPECT_EQ(NestedTextSize(Style(12, 2)), 15);
  g_outputState.outputScale = 1.5;
  EXPECT_EQ(NestedTextSize(Style(11, 0)), 16);
  g_outputState = saved;
}


// Holds one fake port and a context of size 12 that draws on it. The destructor turns every test
// into a leak check: the caches are freed first, since fonts or pens still held there would be
// counted as alive.
class TextDrawingTest : public ::testing::Test {
 protected:
  TextDrawingTest() {
    context_.port = &port_;
    context_.style.size = 12;
    context_.style.font = 1;
  }
  ~TextDrawingTest() override {
    FreeTextDrawingCaches();
    EXPECT_EQ(port_.liveFonts(), 0);
    EXPECT_EQ(port_.livePens(), 0);
    EXPECT_EQ(port_.misuse, 0);
  }
  // A copy that shares the port, so selecting with it competes with context_ for the same font
  // cache.
  TextContext Sized(int16_t size) {
    TextContext c = context_;
    c.style.size = size;
    return c;
  }

  FakeTextPort port_;
  TextContext context_ = {};
};

TEST_F(TextDrawingTest, RunsThatDifferOnlyInColourShareOneFont) {
  Tree tree = ParseTree("<H<SR100G1L1<T1xa>><SR1G100L1<T1xb>><SR100G1L1<T1xc>><T1xd>>");
  MeasureMarkup(tree.get(), &context_);
  // Measuring makes fonts as well, so the count starts again here and covers the drawing only.
  port_.fontsCreated = 0;
  DrawMarkup(tree.get(), &context_);
  EXPECT_EQ(port_.fontsCreated, 1);
  const auto texts = port_.CallsOf("text");
  ASSERT_EQ(texts.size(), 4u);
  // Red stands in the lowest byte of a colour, so the first run is 0x0000FF; the run without a
  // colour of its own is black.
  EXPECT_EQ(texts[0].colour, 0x0000FFu);
  EXPECT_EQ(texts[1].colour, 0x00FF00u);
  EXPECT_EQ(texts[3].colour, 0u);
  EXPECT_EQ(port_.liveFonts(), 0);  // the level freed it
}

// A level owns the fonts made while it is open. The outer font must survive the inner level and be
// selected again when that closes, or the text after a nested part would be drawn in the wrong
// size.
TEST_F(TextDrawingTest, NestedLevelsFreeTheirFontsAndReselectTheOuterOne) {
  const TextContext big = Sized(24);
  BeginTextDrawing(&context_);
  SelectTextStyleFont(&context_);
  const TextFontHandle outer = port_.SelectedFont();
  EXPECT_EQ(port_.SelectedRequest().pixelSize, 12);
  OpenTextLevel(&port_);
  SelectTextStyleFont(&big);
  EXPECT_EQ(port_.SelectedRequest().pixelSize, 24);
  EXPECT_EQ(port_.liveFonts(), 2);
  CloseTextLevel(&port_);
  EXPECT_EQ(port_.liveFonts(), 1);
  EXPECT_EQ(port_.SelectedFont(), outer);
  // The cache now describes the outer font: asking for it makes nothing, and
  // asking for the inner style again makes a new font.
  const int32_t made = port_.fontsCreated;
  SelectTextStyleFont(&context_);
  EXPECT_EQ(port_.fontsCreated, made);
  SelectTextStyleFont(&big);
  EXPECT_EQ(port_.fontsCreated, made + 1);
  EXPECT_EQ(port_.SelectedRequest().pixelSize, 24);
  EndTextDrawing(&context_);
  EXPECT_EQ(TextLevelDepth(), 0);
  EXPECT_EQ(port_.liveFonts(), 0);
  EXPECT_EQ(port_.SelectedFont(), FakeTextPort::kDefaultFont);
}

// The style is the same for both selections and only the output state differs. A cache that
// compared styles alone would hand back the 12 pixel font where 12 * 2 = 24 is needed.
TEST_F(TextDrawingTest, TheFontCacheFollowsTheOutputScale) {
  BeginTextLevel(&context_);
  SelectTextStyleFont(&context_);
  const int32_t made = port_.fontsCreated;
  const OutputState saved = g_outputState;
  g_outputState.outputFlag = 1;
  g_outputState.outputScale = 2.0;
  SelectTextStyleFont(&context_);
  g_outputState = saved;
  EXPECT_EQ(port_.fontsCreated, made + 1);
  EXPECT_EQ(port_.SelectedRequest().pixelSize, 24);
  EndTextLevel(&context_);
}

// For bold, italic and underline, 2 is on and 1 is off. The widths 1, 2 and 3 stand for 100, 80
// and 125 percent, and a size of 0 is raised to 1 pixel.
TEST_F(TextDrawingTest, FontRequestsFromStyles) {
  TextStyle s = {};
  s.font = 4;
  s.size = 20;
  s.bold = 2;
  s.italic = 1;
  s.underline = 2;
  s.width = 2;
  TextFontRequest request = TextFontRequestOf(s, false);
  EXPECT_EQ(request.face, 4);
  EXPECT_EQ(request.pixelSize, 20);
  EXPECT_TRUE(request.bold);
  EXPECT_FALSE(request.italic);
  EXPECT_TRUE(request.underline);
  EXPECT_EQ(request.widthPercent, 80);
  s.width = 3;
  EXPECT_EQ(TextFontRequestOf(s, true).widthPercent, 125);
  EXPECT_TRUE(TextFontRequestOf(s, true).symbol);
  s.width = 1;
  s.size = 0;
  EXPECT_EQ(TextFontRequestOf(s, false).widthPercent, 100);
  EXPECT_EQ(TextFontRequestOf(s, false).pixelSize, 1);
}

// The pairs (1, 3) and (3, 2), which have the same larger number, share one pen, while (1, 1)
// needs a second. The same pair in another colour needs a third.
TEST_F(TextDrawingTest, PensAreCachedAndFreedWithTheirLevel) {
  BeginTextDrawing(&context_);
  SelectTextPen(&context_, 1, 3);
  SelectTextPen(&context_, 3, 2);
  EXPECT_EQ(port_.pensCreated, 1);
  SelectTextPen(&context_, 1, 1);
  EXPECT_EQ(port_.pensCreated, 2);
  TextContext red = context_;
  red.style.red = 256;
  red.style.green = red.style.blue = 1;
  SelectTextPen(&red, 1, 1);
  EXPECT_EQ(port_.pensCreated, 3);
  EndTextDrawing(&context_);
  EXPECT_EQ(port_.livePens(), 0);
  EXPECT_EQ(port_.SelectedPen(), 0u);
}

TEST_F(TextDrawingTest, CaretAndHighlightGeometry) {
  TextStyle italic = {};
  italic.italic = 2;
  TextPoint top = {10, 0}, bottom = {10, 20};
  // An italic caret 20 high leans by moving its top 2 to the right and its bottom 2 to the left;
  // an upright one moves 1 to the left as a whole.
  SlantCaret(&top, &bottom, italic);
  EXPECT_EQ(bottom.x, 8);
  EXPECT_EQ(top.x, 12);
  TextPoint top2 = {10, 0}, bottom2 = {10, 20};
  SlantCaret(&top2, &bottom2, TextStyle{});
  EXPECT_EQ(top2.x, 9);
  EXPECT_EQ(bottom2.x, 9);

  // Each channel is darkened by 25 but does not go below 1: 255 gives 230, 100 gives 75, and 20
  // gives 1.
  EXPECT_EQ(SelectionHighlightColorOf(0xFFFFFF), 0xE6E6E6u);
  EXPECT_EQ(SelectionHighlightColorOf(0x1E6414), 0x054B01u);  // (20,100,30) -> (1,75,5)
  uint32_t colour = 0;
  SelectionHighlightColor(&colour);  // no platform: the window colour is white
  EXPECT_EQ(colour, 0xE6E6E6u);

  // The arc's ends lie 5 inside the 40 wide box, the right one first.
  DrawArcMark(&context_, {0, 0, 40, 40});
  const auto arcs = port_.CallsOf("arc");
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(arcs[0].points[0].x, 35);
  EXPECT_EQ(arcs[0].points[0].y, 5);
  EXPECT_EQ(arcs[0].points[1].x, 5);
  EXPECT_EQ(arcs[0].points[1].y, 5);
}

// Signs stand on the baseline at y = 0 and grow upwards into negative y. The stroke width is the
// size divided by 9 in whole numbers, and the other measures follow from it and the size.
TEST_F(TextDrawingTest, DrawnSigns) {
  BeginTextDrawing(&context_);
  SelectTextStyleFont(&context_);
  // Size 12, stroke width 12/9 = 1.
  DrawSymbolChar(&context_, kSymbolCircle, 12);
  const auto ellipses = port_.CallsOf("ellipse");
  ASSERT_EQ(ellipses.size(), 1u);
  EXPECT_EQ(ellipses[0].rect.left, 1);
  EXPECT_EQ(ellipses[0].rect.top, -12 + 2 + 1);
  EXPECT_EQ(ellipses[0].rect.right, 12 - 1 - 1);
  EXPECT_EQ(ellipses[0].rect.bottom, 0);
  const auto dots = port_.CallsOf("pixel");
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_EQ(dots[0].points[0].x, 5);
  EXPECT_EQ(dots[0].points[0].y, -5);

  // The port adds up its calls, so they are cleared before each sign to keep the counts below to
  // that sign.
  port_.calls.clear();
  DrawSymbolChar(&context_, kSymbolParallel, 16);
  const auto strokes = port_.CallsOf("polyline");
  ASSERT_EQ(strokes.size(), 2u);
  // With size 16 the sign is 7 * 16 / 8 = 14 wide and the slant is 7 * 16 / 32 = 3, so the strokes
  // start at x = 4 and x = 10.
  EXPECT_EQ(strokes[0].points[0].x, 1 + 7 * 16 / 32);
  EXPECT_EQ(strokes[1].points[0].x, 7 * 16 / 8 - 1 - 7 * 16 / 32);
  EXPECT_EQ(strokes[0].points[0].y, -1);
  EXPECT_EQ(strokes[0].points[1].y, -1 - (16 - 3));

  port_.calls.clear();
  DrawSymbolChar(&context_, kSymbolTriangle, 12);
  const auto triangles = port_.CallsOf("polygon");
  ASSERT_EQ(triangles.size(), 1u);
  ASSERT_EQ(triangles[0].points.size(), 3u);
  EXPECT_EQ(triangles[0].points[0].x, 2);
  EXPECT_EQ(triangles[0].points[1].x, 10);
  EXPECT_EQ(triangles[0].points[2].x, 6);
  EXPECT_EQ(triangles[0].points[2].y, -1 - 12 + 3);
  // The right corner moves left when the corners' x coordinates add up odd.
  port_.calls.clear();
  DrawSymbolChar(&context_, kSymbolTriangle, 13);
  // The corners would be 2 and 11, which add up to 13; with 10 the apex falls on a whole pixel,
  // midway at 6.
  EXPECT_EQ(port_.CallsOf("polygon")[0].points[1].x, 10);

  // A wider stroke fills the centre dot.
  port_.calls.clear();
  const TextContext big = Sized(27);
  DrawSymbolChar(&big, kSymbolCircle, 27);
  EXPECT_EQ(port_.CallsOf("fillEllipse").size(), 1u);
  // The size 27 gives a stroke of 27 / 9 = 3, against 1 for the size 12 above, where the dot was a
  // single pixel.
  EXPECT_EQ(port_.CallsOf("ellipse")[0].penWidth, 3);

  // Codes 255 and above 258 draw "?".
  for (int32_t code : {255, 259, 100000, -1}) {
    port_.calls.clear();
    DrawSymbolChar(&context_, code, 12);
    const auto texts = port_.CallsOf("text");
    ASSERT_EQ(texts.size(), 1u) << code;
    EXPECT_EQ(texts[0].text, "?");
  }
  port_.calls.clear();
  // An ordinary code goes through the symbol font as a character; it is not built from lines.
  DrawSymbolChar(&context_, 0x70, 12);
  ASSERT_EQ(port_.CallsOf("symbol").size(), 1u);
  EXPECT_TRUE(port_.CallsOf("symbol")[0].symbolFont);
  EndTextDrawing(&context_);
}

// The drawn signs get their width from the size: the circle and the triangle are as wide as it,
// the parallel sign 7/8 of it, so 16 gives 14. A code without a sign is as wide as the "?" drawn
// for it.
TEST_F(TextDrawingTest, SymbolMeasures) {
  BeginTextLevel(&context_);
  SelectTextStyleFont(&context_);
  EXPECT_EQ(MeasureSymbolChar(&context_, 0x70, 12), 9);
  EXPECT_EQ(MeasureSymbolChar(&context_, kSymbolCircle, 12), 12);
  EXPECT_EQ(MeasureSymbolChar(&context_, kSymbolTriangle, 20), 20);
  EXPECT_EQ(MeasureSymbolChar(&context_, kSymbolParallel, 16), 14);
  EXPECT_EQ(MeasureSymbolChar(&context_, 300, 12), 6);
  int32_t w1 = 0, w2 = 0, ascent = 0, descent = 0;
  MeasureSymbolPair(&context_, '(', ')', 40, &w1, &w2, &ascent, &descent);
  EXPECT_EQ(w1, 30);
  EXPECT_EQ(w2, 30);
  EXPECT_EQ(ascent, 40);
  EXPECT_EQ(descent, 10);
  EXPECT_EQ(SymbolStrokeWidth(&context_), 1);
  EXPECT_EQ(SymbolStrokeWidth(&(context_)), 1);
  // The text font is selected again after measuring a symbol.
  EXPECT_FALSE(port_.SelectedRequest().symbol);
  // A symbol font that cannot be made measures and draws nothing.
  port_.failFonts = true;
  // The size 30 has not been used in this test, so no cached font can stand in for the one that
  // fails.
  const TextContext other = Sized(30);
  EXPECT_EQ(MeasureSymbolChar(&other, 0x70, 30), 0);
  port_.calls.clear();
  DrawSymbolChar(&other, 0x70, 30);
  EXPECT_TRUE(port_.calls.empty());
  port_.failFonts = false;
  EndTextLevel(&context_);
}

// The fake characters are 6 wide, and one counts once the width goes more than 3 into it: 3 gives
// none, 4 gives one, 10 gives two. The second result is 1 when the place lies in the left half of
// the next character, and 0 after a counted half or past the end.
TEST_F(TextDrawingTest, CharAtWidthCountsACharacterPastItsMiddle) {
  BeginTextLevel(&context_);
  SelectTextStyleFont(&context_);
  struct Probe {
    int32_t width, count, before;
  };
  const Probe probes[] = {{0, 0, 1}, {3, 0, 1}, {4, 1, 0}, {6, 1, 1}, {9, 1, 1}, {10, 2, 0},
                          {18, 3, 0}, {100, 3, 0}, {-5, 0, 1}};
  for (const Probe& p : probes) {
    int32_t count = -1, before = -1;
    CharAtWidth("abc", &context_, p.width, &count, &before);
    EXPECT_EQ(count, p.count) << p.width;
    EXPECT_EQ(before, p.before) << p.width;
  }
  // Characters, not bytes.
  int32_t count = 0, before = 0;
  CharAtWidth("\xE5\xBA\xA6\xE6\x95\xB0", &context_, 10, &count, &before);
  EXPECT_EQ(count, 2);
  // A long text needs memory for its extents; without it no character fits.
  const std::string longText(300, 'x');
  CharAtWidth(longText, &context_, 100, &count, &before);
  // 16 characters take 96, and the remaining 4 pass the middle of the next one, so 17 count.
  EXPECT_EQ(count, 17);
  {
    ScopedAllocFaults faults({.exhausted = true});
    CharAtWidth(longText, &context_, 100, &count, &before);
  }
  EXPECT_EQ(count, 0);
  EndTextLevel(&context_);
}

TEST_F(TextDrawingTest, MeasuringWhileExportingAPictureGivesScreenWidths) {
  Tree tree = ParseTree("<H<T5xHello><!70><S#12<T2xab>>>");
  MeasureMarkup(tree.get(), &context_);
  const int32_t screen = tree->width;
  const OutputState saved = g_outputState;
  g_outputState.windowsMetafile = 1;
  // Marking the tree dirty forces a second measuring; otherwise the stored widths could be kept
  // and the comparison would show nothing.
  MarkSubtreeDirty(tree.get());
  MeasureMarkup(tree.get(), &context_);
  g_outputState = saved;
  EXPECT_EQ(tree->width, screen);
}

TEST_F(TextDrawingTest, FillsAndInversions) {
  TextContext green = context_;
  green.style.red = 1;
  green.style.green = 256;
  green.style.blue = 1;
  PushTextColorPen(&green);
  // The context has no colour of its own here, so the green shows that the fill takes the colour
  // of the pushed pen. After the pop, the next fill gets green from its own style, where 256
  // stands for a full channel and 1 for an empty one.
  FillRectTextColor(&context_, {0, 0, 4, 4});
  PopTextColorPen(&green);
  FillRectTextColor(&green, {1, 1, 2, 2});
  EraseRectWindowColor(&context_, {0, 0, 9, 9});
  InvertRectArea(&context_, {2, 2, 5, 5});
  const auto fills = port_.CallsOf("fill");
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].colour, 0x00FF00u);
  EXPECT_EQ(fills[0].penWidth, 1);
  EXPECT_EQ(fills[1].colour, 0x00FF00u);
  EXPECT_EQ(fills[2].colour, 0xFFFFFFu);
  EXPECT_EQ(port_.CallsOf("invert").size(), 1u);
  EXPECT_EQ(port_.savedDepth(), 0);
  EXPECT_EQ(port_.livePens(), 0);
}

// The last argument decides which port counts. With false the line goes to the editor's port
// whatever port is passed; with true it is drawn only if the port passed is the editor's. Without
// an editor on a view nothing is drawn.
TEST_F(TextDrawingTest, CaretLinesGoToTheEditorsPort) {
  FakeTextPort other;
  DrawXorLine(&port_, {1, 1}, {1, 9}, false);
  EXPECT_TRUE(port_.calls.empty());
  TextPort* view = nullptr;
  EXPECT_EQ(BeginEditorOnView(nullptr, &view), kResultDataMissing);
  EXPECT_EQ(BeginEditorOnView(&port_, &view), kResultOk);
  EXPECT_EQ(view, &port_);
  EXPECT_TRUE(EditorOnView());
  DrawXorLine(&other, {1, 1}, {1, 9}, true);
  EXPECT_TRUE(other.calls.empty());
  EXPECT_TRUE(port_.calls.empty());
  DrawXorLine(&other, {1, 1}, {1, 9}, false);
  EXPECT_EQ(port_.CallsOf("xorLine").size(), 1u);
  DrawXorLine(&port_, {2, 1}, {2, 9}, true);
  EXPECT_EQ(port_.CallsOf("xorLine").size(), 2u);
  EndEditorOnView();
  EXPECT_FALSE(EditorOnView());
  EXPECT_EQ(EditorTextPort(), nullptr);
}

TEST_F(TextDrawingTest, ContextsForDialogsAndMeasuringPorts) {
  TextContext c;
  InitTextContextFromDC(&c, &port_, false);
  EXPECT_EQ(c.port, &port_);
  EXPECT_EQ(c.style.font, 1);
  EXPECT_EQ(c.style.size, 16);  // 16 + 4 - 4
  EXPECT_EQ(c.style.bold, 1);
  EXPECT_EQ(c.style.nesting, 0);
  InitTextContextFromDC(&c, &port_, true);
  EXPECT_EQ(c.style.size, 18);
  EXPECT_EQ(c.style.bold, 2);

  // A port that is passed in wins, then the desktop port, and without either the result is null.
  EXPECT_EQ(AcquireMeasurePort(nullptr, &port_), &port_);
  EXPECT_EQ(AcquireMeasurePort(nullptr, nullptr), nullptr);
  FakeTextPort desktop;
  SetDesktopTextPort(&desktop);
  EXPECT_EQ(AcquireMeasurePort(nullptr, nullptr), &desktop);
  ReleaseMeasurePort(nullptr, &desktop);
  // The desktop port is a local of this test, so it must be taken back before it goes out of
  // scope.
  SetDesktopTextPort(nullptr);
}

TEST_F(TextDrawingTest, PlatformServicesBehindTheTextLayer) {
  RecordingUi ui;
  ui.SetStandingAnswer("GetSystemWindowColor", 0x1E6414);
  uint32_t colour = 0;
  SelectionHighlightColor(&colour);
  EXPECT_EQ(colour, 0x054B01u);
  EraseRectWindowColor(&context_, {0, 0, 2, 2});
  EXPECT_EQ(port_.CallsOf("fill")[0].colour, 0x1E6414u);
  // A queued answer serves one call, so the second question finds the button released.
  ui.QueueAnswerFor("IsPrimaryButtonDown", 1);
  EXPECT_TRUE(MouseButtonStillDown());
  EXPECT_FALSE(MouseButtonStillDown());
  TextPoint p = {5, 5};
  GetPointerPosition(&p);
  EXPECT_EQ(ui.CallsNamed("GetValueDropPoint").size(), 1u);
  // Text colours pass through the fade of the object being drawn.
  ui.ClearCalls();
  // The colour itself does not matter here; the test only counts the call to the fade.
  TextColorOf(context_.style);
  EXPECT_EQ(ui.CallsNamed("FadeColor").size(), 1u);
}

TEST_F(TextDrawingTest, EndingTheOutermostDrawingLevelRestoresThePen) {
  const TextPenHandle own = port_.CreatePen(0x123456, 2);
  port_.SelectPen(own);
  BeginTextDrawing(&context_);
  SelectTextPen(&context_, 1, 4);
  EXPECT_NE(port_.SelectedPen(), own);
  EndTextDrawing(&context_);
  EXPECT_EQ(port_.SelectedPen(), own);
  // The pen belongs to the test, which has to deselect and delete it, as the fixture expects no
  // live pens at the end.
  port_.SelectPen(0);
  port_.DeletePen(own);
}

}  // namespace
