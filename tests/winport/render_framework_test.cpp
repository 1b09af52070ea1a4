// The colours, pens and brushes every renderer derives from an object's
// flags, the selection pass set-up, device rounding and group markers.
#include <gtest/gtest.h>

#include <cmath>

#include "core/model/sketch_object.h"
#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "platform/raster_dc.h"
#include "tests/winport/test_view.h"
#include "winport/render_framework.h"

namespace {

// Checks what is decided before a shape is drawn: pen style, width and colour, the selection hatch
// and its raster mode, fading, rounding and the bytes of group markers. Flags, colours or
// categories go in, and the tests read the answer back as a value or as a logical pen or brush
// from the context, so no pixels are compared. Part of the input is global: g_outputState, the
// fade level and g_drawSession. The fixture's destructor resets only g_outputState, so a test that
// changes the others must restore them itself.
class RenderFramework : public ::testing::Test {
 protected:
  RenderFramework() : dc_(CreateMemoryDc()) {
    port_.currentDc = dc_.get();
    // Cyan is the colour of no object in the pen table, so a cyan pen there can only have come
    // from the port.
    port_.highlightColor = Rgb(0, 255, 255);
    port_.contrastColor = kBlack;
  }
  ~RenderFramework() override { g_outputState = kScreenOutputState; }

  // Makes a pen, reads it back and deletes it again. The pen is never selected, so it can be
  // deleted at once.
  DcLogPen PenOf(ColorRef colour, uint8_t state, int32_t lineStyle, bool allowGhost = true) {
    DcObject pen = winport::CreateObjectPen(&port_, colour, state, lineStyle, allowGhost);
    // Starts at -1 so that a failed read cannot pass for a solid pen of width 0.
    DcLogPen lp{-1, -1, 0};
    EXPECT_TRUE(dc_->GetLogPen(pen, &lp));
    dc_->DeleteObject(pen);
    return lp;
  }

  // Needed even by tests that never mention it, since the expected fades go toward its white page.
  PaintFixture fixture_;
  std::unique_ptr<DeviceContext> dc_;
  DrawPort port_;
};

TEST_F(RenderFramework, ObjectPenFromFlagsLineStyleAndOutput) {
  constexpr ColorRef kNavy = Rgb(0, 0, 128), kRed = Rgb(255, 0, 0);
  struct Case {
    const char* what;
    // Printing sets both flags, while an export sets only outputFlag. A printer's normal line has
    // width 0 and the export's at scale 2 has width 1.
    int32_t outputFlag, toPrinter;
    double scale;
    ColorRef colour;
    uint8_t state;
    int32_t lineStyle;
    bool allowGhost;
    int32_t style, width;
    // A fade of level n moves each channel n/20 of the way to the background and drops the
    // fraction. A ghost uses level 10, so red's green channel goes from 0 to 127. A preview uses
    // level 15, so navy's blue goes from 128 to 128 + 127 * 15 / 20 = 223.
    ColorRef expected;
  } cases[] = {
      {"dashed, picked, screen", 0, 0, 1.0, kNavy, kDrawPicked, kLineDashed, true, kPenSolid, 2, Rgb(0, 255, 255)},
      {"thick, screen", 0, 0, 1.0, kNavy, 0, kLineThick, true, kPenSolid, 3, kNavy},
      {"normal, export x2", 1, 0, 2.0, kNavy, 0, kLineNormal, true, kPenSolid, 1, kNavy},
      {"dashed, export x2", 1, 0, 2.0, kNavy, 0, kLineDashed, true, kPenDash, 0, kNavy},
      {"dashed, export x1", 1, 0, 1.0, kNavy, 0, kLineDashed, true, kPenDot, 0, kNavy},
      {"dashed, screen", 0, 0, 1.0, kNavy, 0, kLineDashed, true, kPenDot, 0, kNavy},
      {"normal, printer", 1, 1, 3.0, kNavy, 0, kLineNormal, true, kPenSolid, 0, kNavy},
      {"thick, printer", 1, 1, 3.0, kNavy, 0, kLineThick, true, kPenSolid, 4, kNavy},
      {"ghost, red on white", 0, 0, 1.0, kRed, kDrawGhost, kLineNormal, true, kPenSolid, 0, Rgb(255, 127, 127)},
      {"ghost, coloured by parameters", 0, 0, 1.0, kRed, kDrawGhost, kLineNormal, false, kPenSolid, 0, kRed},
      {"preview at level 15", 0, 0, 1.0, kNavy, kDrawPreview, kLineNormal, true, kPenSolid, 0, Rgb(191, 191, 223)},
  };
  for (const Case& c : cases) {
    // The full reset comes first, so fields the table does not cover cannot carry over.
    g_outputState = kScreenOutputState;
    g_outputState.outputFlag = c.outputFlag;
    g_outputState.toPrinter = c.toPrinter;
    g_outputState.outputScale = c.scale;
    DcLogPen lp = PenOf(c.colour, c.state, c.lineStyle, c.allowGhost);
    EXPECT_EQ(lp.style, c.style) << c.what;
    EXPECT_EQ(lp.width, c.width) << c.what;
    EXPECT_EQ(lp.color, c.expected) << c.what;
  }
}

TEST_F(RenderFramework, GhostKeepsItsColourWhenTracesFade) {
  // With the default preference the same ghost comes out as (255, 127, 127) in the table above.
  // The pen call takes no preference as an argument, so the setting must reach it through the
  // page.
  fixture_.page()->prefs.traceFading = 4;
  EXPECT_EQ(PenOf(Rgb(255, 0, 0), kDrawGhost, kLineNormal).color, Rgb(255, 0, 0));
}

TEST_F(RenderFramework, FadeLevelsRunFromTheColourToTheBackground) {
  // Against the colour below, one channel rises, one falls and one stays equal, so both directions
  // are covered.
  fixture_.SetBackground(Rgb(0, 100, 200));
  ColorRef c = Rgb(200, 100, 0);
  winport::SetDrawFadeLevel(0);
  // FadeColor works in place at the global level, while FadeColorAt takes its level as an argument
  // and leaves the global one alone.
  winport::FadeColor(&c);
  EXPECT_EQ(c, Rgb(200, 100, 0));
  EXPECT_EQ(winport::FadeColorAt(c, 20), Rgb(0, 100, 200));
  EXPECT_EQ(winport::FadeColorAt(c, 10), Rgb(100, 100, 100));
  EXPECT_EQ(winport::GetDrawFadeLevel(), 0);
  // Levels above 20 are cut to 20, the full background colour.
  winport::SetDrawFadeLevel(25);
  EXPECT_EQ(winport::GetDrawFadeLevel(), 20);
  winport::SetDrawFadeLevel(0);
}

TEST_F(RenderFramework, ObjectColourFadesForTheFadingFlagOrObject) {
  SketchObject* p = fixture_.Point(10, 10, Rgb(255, 0, 0));
  winport::SetDrawFadeLevel(10);
  // A level alone fades nothing: the object must carry the flag or be the session's fading object.
  EXPECT_EQ(winport::ObjectDrawColor(p), Rgb(255, 0, 0));
  p->drawFlags = kDrawFading;
  EXPECT_EQ(winport::ObjectDrawColor(p), Rgb(255, 127, 127));
  p->drawFlags = 0;
  winport::g_drawSession.fadingObject = p;
  EXPECT_EQ(winport::ObjectDrawColor(p), Rgb(255, 127, 127));
  // Cleared here because the session holds a plain pointer, which would outlive the fixture's
  // object.
  winport::g_drawSession.fadingObject = nullptr;
  winport::SetDrawFadeLevel(0);
}

TEST_F(RenderFramework, InteriorColourAndRasterMode) {
  ColorRef c = Rgb(255, 255, 0);
  int32_t mode = kRop2MaskPen;
  winport::AdjustInteriorColor(&c, kDrawGhost, &mode);
  // A mask pen would AND the pale colour with what is already there, while a copy pen replaces it.
  // A preview keeps the mode it was given.
  EXPECT_EQ(mode, kRop2CopyPen);
  EXPECT_EQ(c, Rgb(255, 255, 127));  // level 10 toward white
  c = Rgb(255, 255, 0);
  mode = kRop2MaskPen;
  winport::AdjustInteriorColor(&c, kDrawPreview, &mode);
  EXPECT_EQ(mode, kRop2MaskPen);
  EXPECT_EQ(c, Rgb(255, 255, 191));
}

TEST_F(RenderFramework, SelectionHatchAgainstMagenta) {
  // Each pair brings the object near magenta. White AND magenta is magenta. For dark colours the
  // mode ORs in the inverse of the pen, and the inverse of green is magenta, so black turns
  // magenta. For pure green, NOT XOR with black inverts it to magenta.
  struct Case {
    ColorRef object;
    ColorRef hatch;
    int32_t mode;
  } cases[] = {
      {Rgb(0, 255, 0), kBlack, kRop2NotXorPen},
      {Rgb(0, 0, 0), Rgb(0, 255, 0), kRop2MergeNotPen},
      {Rgb(255, 0, 0), Rgb(0, 255, 0), kRop2MergeNotPen},
      {Rgb(255, 255, 255), Rgb(255, 0, 255), kRop2MaskPen},
      {Rgb(128, 128, 128), Rgb(255, 0, 255), kRop2MaskPen},
      {Rgb(64, 64, 64), Rgb(0, 255, 0), kRop2MergeNotPen},
  };
  for (const Case& c : cases) {
    DcObject brush = 0;
    ASSERT_TRUE(winport::CreateSelectionHatchBrush(dc_.get(), c.object, &brush));
    DcLogBrush lb{};
    ASSERT_TRUE(dc_->GetLogBrush(brush, &lb));
    EXPECT_EQ(lb.style, kBrushHatched);
    EXPECT_EQ(lb.hatch, kHatchDiagonalCross);
    EXPECT_EQ(lb.color, c.hatch) << std::hex << c.object;
    // The brush call also sets the raster mode on the context and leaves it set for the drawing
    // that follows.
    EXPECT_EQ(dc_->GetRop2(), c.mode) << std::hex << c.object;
    dc_->DeleteObject(brush);
  }
  // Black and white selection colours fall through to the last rule.
  ColorRef hatch;
  int32_t mode;
  winport::ChooseSelectionHatch(Rgb(100, 100, 100), Rgb(100, 100, 100), &hatch, &mode);
  // The inverse of black is white, so ORing it in turns any colour white.
  EXPECT_EQ(hatch, kBlack);
  EXPECT_EQ(mode, kRop2MergeNotPen);
}

TEST_F(RenderFramework, SelectionPassPensByCategory) {
  struct Case {
    int32_t category;
    int32_t width;  // -1: no pen of its own
    // A null brush leaves closed shapes unfilled, so only the stroke of the highlight shows.
    int32_t brushStyle;
  } cases[] = {{2, 1, kBrushSolid}, {3, 3, kBrushNull}, {5, 7, kBrushNull}, {6, 7, kBrushNull},
               {9, 3, kBrushNull}, {10, 7, kBrushSolid}, {7, -1, kBrushSolid}, {1, -1, kBrushSolid}};
  for (const Case& c : cases) {
    DcObject penBefore = dc_->GetCurrentObject(kDcObjectPen);
    winport::SetupHighlightPen(&port_, c.category, true);
    DcLogPen lp{};
    ASSERT_TRUE(dc_->GetLogPen(dc_->GetCurrentObject(kDcObjectPen), &lp));
    if (c.width >= 0) {
      EXPECT_EQ(lp.width, c.width) << c.category;
      EXPECT_EQ(lp.color, Rgb(255, 0, 255)) << c.category;
    } else {
      // These categories still get the brush checked below, but the pen already selected stays in
      // use.
      EXPECT_EQ(dc_->GetCurrentObject(kDcObjectPen), penBefore) << c.category;
    }
    DcLogBrush lb{};
    ASSERT_TRUE(dc_->GetLogBrush(dc_->GetCurrentObject(kDcObjectBrush), &lb));
    EXPECT_EQ(lb.style, c.brushStyle) << c.category;
    // Passing false undoes the set-up: the earlier pen is selected again and the session forgets
    // the highlight pen, so the next round starts clean.
    winport::SetupHighlightPen(&port_, c.category, false);
    EXPECT_EQ(dc_->GetCurrentObject(kDcObjectPen), penBefore);
    EXPECT_EQ(winport::g_drawSession.highlightPen, 0u);
  }
}

// The results match floor(v + 0.5): -12.5 gives floor(-12) = -12, where rounding away from zero
// would give -13. The limit has to apply before the narrowing, since 40000 does not fit in 16
// bits.
TEST(RoundToDevice, HalvesRoundUpAndLimitsClamp) {
  struct Case {
    double v;
    int16_t expected;
  } cases[] = {{12.5, 13}, {-12.5, -12}, {29999.6, 30000}, {40000, 30000}, {-30000, -30000},
               {-40000, -30000}, {0.49, 0}, {-0.5, 0}, {-0.51, -1}};
  for (const Case& c : cases) EXPECT_EQ(winport::RoundToDevice(c.v), c.expected) << c.v;
}

TEST(GdiCommentGroups, BeginAndEndRecords) {
  uint8_t bytes[28];
  ASSERT_EQ(winport::GdiCommentGroupBytes(true, Rect16{-1, 2, 300, 400}, bytes), 28);
  // The 16-bit coordinates are widened with their sign and stored low byte first: -1 becomes four
  // 0xFF bytes, and 300 becomes 0x2C, 1, 0, 0.
  const uint8_t begin[28] = {0x47, 0x44, 0x49, 0x43, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0,
                             0,    0,    0x2C, 1,    0, 0, 0x90, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(bytes, begin, 28));
  ASSERT_EQ(winport::GdiCommentGroupBytes(false, Rect16{}, bytes), 8);
  const uint8_t end[8] = {0x47, 0x44, 0x49, 0x43, 3, 0, 0, 0};
  // Only the 8 bytes reported are compared, as the rest of the buffer still holds the begin
  // record.
  EXPECT_EQ(0, std::memcmp(bytes, end, 8));
}

TEST(ElementColours, FromKindDataUnlessPicked) {
  PaintFixture f;
  SketchObject* s = f.Segment(0, 0, 10, 10);
  // The first word of a straight object's kind data (the low half of x1 = 0.0).
  winport::UpdateElementColorFlag(s);
  EXPECT_EQ(winport::GetElementColorFlag(), 0);
  int32_t one = 1;
  // Copies the bytes instead of writing through an int pointer, because the storage belongs to a
  // double. The kind is not consulted, so even a straight object's coordinate counts as the flag.
  std::memcpy(KindData<char>(s), &one, sizeof one);
  winport::UpdateElementColorFlag(s);
  EXPECT_EQ(winport::GetElementColorFlag(), 1);
  s->drawFlags = kDrawPicked;
  winport::UpdateElementColorFlag(s);
  // The word in the kind data is still 1, so the picked state alone turns the flag off.
  EXPECT_EQ(winport::GetElementColorFlag(), 0);
}

}  // namespace
