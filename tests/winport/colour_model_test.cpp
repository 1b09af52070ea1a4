// Hue, saturation and luminance, and the highlight colour chosen against the
// page's background and selection colours.
#include <gtest/gtest.h>

#include "tests/winport/test_view.h"
#include "winport/color_model.h"

namespace {

// The three values run on a scale up to 240: magenta's 300 degrees become 300 x 240 / 360 = 200.
// Greys, black and white have no hue, and both hue and saturation are given as 0.
TEST(RgbToHsl, KnownColours) {
  struct Case {
    int r, g, b, hue, saturation, luminance;
  } cases[] = {
      {255, 0, 255, 200, 240, 120}, {0, 0, 255, 160, 240, 120}, {128, 128, 128, 0, 0, 120},
      {0, 0, 0, 0, 0, 0},           {255, 0, 0, 0, 240, 120},   {0, 255, 255, 120, 240, 120},
      {255, 255, 255, 0, 0, 240},
  };
  for (const Case& c : cases) {
    // Starts at -1, outside the results, so an output left unwritten fails even where 0 is
    // expected.
    int32_t h = -1, s = -1, l = -1;
    winport::RgbToHsl(c.r, c.g, c.b, &h, &s, &l);
    EXPECT_EQ(h, c.hue) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(s, c.saturation) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(l, c.luminance) << c.r << "," << c.g << "," << c.b;
  }
  winport::RgbToHsl(1, 2, 3, nullptr, nullptr, nullptr);  // every output may be null
}

TEST(ChooseHighlightColor, ScoresAgainstBackgroundAndSelection) {
  PaintFixture f;
  DrawPort port;
  struct Case {
    ColorRef background;
    int32_t index;
    ColorRef highlight;
    ColorRef contrast;
  } cases[] = {
      {kWhite, 2, Rgb(0, 255, 255), kBlack},          // cyan: 30, 1205, 25
      {Rgb(0, 0, 255), 0, Rgb(255, 0, 0), kWhite},    // red: 60, 1265, 85
      {Rgb(95, 96, 96), 2, Rgb(0, 255, 255), kWhite}, // sum 287: white contrast
      {Rgb(96, 96, 96), 2, Rgb(0, 255, 255), kBlack}, // sum 288: black
  };
  for (const Case& c : cases) {
    f.SetBackground(c.background);
    // The index is returned while the highlight and contrast colours are written to the port. The
    // contrast turns on the sum of the background's components: 95 + 96 + 96 = 287 gives white, 3
    // x 96 = 288 gives black.
    EXPECT_EQ(winport::ChooseHighlightColor(f.page(), &port), c.index);
    EXPECT_EQ(port.highlightColor, c.highlight);
    EXPECT_EQ(port.contrastColor, c.contrast);
  }
}

TEST(UpdateHighlightColor, ChoosesAgainForTheActiveViewOnly) {
  PaintFixture f;
  winport::UpdateHighlightColor(7);  // no view: nothing happens
  TestView view(f.page(), 40, 30);
  DrawPort* port = view.Port();
  EXPECT_EQ(port->highlightColor, Rgb(0, 255, 255));  // chosen when the port was made
  // Changing the background alone leaves the port as it is. The call with 3 must also leave it
  // cyan and request no repaint, although a new choice would now give red.
  f.SetBackground(Rgb(0, 0, 255));
  winport::UpdateHighlightColor(3);  // not a colour the highlight depends on
  EXPECT_EQ(port->highlightColor, Rgb(0, 255, 255));
  EXPECT_TRUE(view.requests.empty());
  winport::UpdateHighlightColor(7);
  EXPECT_EQ(port->highlightColor, Rgb(255, 0, 0));
  ASSERT_FALSE(view.requests.empty());
  // The highlight may show anywhere in the view, so the repaint asked for covers the whole of it.
  EXPECT_TRUE(view.requests.back().whole);
}

TEST(ColorMenuMark, SetAndCleared) {
  ColorRef c = Rgb(1, 2, 3);
  winport::SetColorMenuMark(&c);
  ColorRef got = 0;
  EXPECT_TRUE(winport::ColorMenuMark(&got));
  EXPECT_EQ(got, c);
  // A null pointer removes the mark, which also leaves none set for later tests.
  winport::SetColorMenuMark(nullptr);
  EXPECT_FALSE(winport::ColorMenuMark(&got));
}

}  // namespace
