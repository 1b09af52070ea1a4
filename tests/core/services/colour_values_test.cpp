/*
 * Checks how colours are converted, packed, compared and defaulted, and who owns the table of
 * custom colours. The conversion tests are pure value checks. The default-colour tests get the
 * window colour through the installed UI services, so they run with a RecordingUi or with no
 * services at all. The custom-colour tests work on one current table shared by the whole process,
 * together with the chooser's own sixteen entries, so their fixture clears the table after each
 * test.
 */
#include "core/services/colour_values.h"

#include <gtest/gtest.h>

#include "core/base/engine_memory.h"
#include "core/base/text_style.h"
#include "tests/support/recording_ui.h"

namespace {

// A stored channel is its value plus one, which leaves 0 free to mean that no colour is set.
// Rgb(0, 128, 255) is therefore kept as 1, 129, 256, and black as 1, 1, 1 rather than zeros.
TEST(ColourValuesTest, TriplesHoldEachChannelPlusOne) {
  struct Case {
    ColorRef colour;
    int16_t red, green, blue;
  };
  const Case cases[] = {
      {Rgb(0, 128, 255), 1, 129, 256},
      {Rgb(255, 0, 0), 256, 1, 1},
      {kBlack, 1, 1, 1},
      {kWhite, 256, 256, 256},
      {0x01123456, 0x56 + 1, 0x34 + 1, 0x12 + 1},  // the high byte is not a channel
  };
  for (const Case& c : cases) {
    TextStyle style{};
    ColorToTriple(c.colour, &style);
    EXPECT_EQ(style.red, c.red) << std::hex << c.colour;
    EXPECT_EQ(style.green, c.green);
    EXPECT_EQ(style.blue, c.blue);
    ColorRef back = 0;
    TripleToColor(&style, &back);
    // The round trip loses the high byte: 0x01123456 comes back as 0x123456, so the expected value
    // is masked to 24 bits.
    EXPECT_EQ(back, c.colour & 0xFFFFFF);
  }
}

// Red alone decides whether there is a colour: 0 or less gives kNoColour whatever green and blue
// hold. Once red is positive, each channel is limited to 0 through 255 by itself, so 300 reads as
// 255 and -7 as 0 without spilling into a neighbouring channel.
TEST(ColourValuesTest, TripleWithoutColourAndDamagedFields) {
  struct Case {
    int16_t red, green, blue;
    ColorRef expected;
  };
  const Case cases[] = {
      {0, 129, 256, kNoColour},  // red 0: no colour
      {-3, 1, 1, kNoColour},
      {300, 1, 1, Rgb(255, 0, 0)},     // beyond 256 stays in its channel
      {1, 0, -7, Rgb(0, 0, 0)},
      {1, 1000, 1, Rgb(0, 255, 0)},
  };
  for (const Case& c : cases) {
    TextStyle style{};
    style.red = c.red;
    style.green = c.green;
    style.blue = c.blue;
    ColorRef colour = 0;
    TripleToColor(&style, &colour);
    EXPECT_EQ(colour, c.expected) << c.red << " " << c.green << " " << c.blue;
  }
}

// Red is the low byte of a ColorRef and is written first, so 0x00C08040 packs as 40, 80, C0.
TEST(ColourValuesTest, ThreeBytesAreRedGreenBlue) {
  uint8_t bytes[3];
  PackColor3(bytes, 0x00C08040);
  EXPECT_EQ(bytes[0], 0x40);
  EXPECT_EQ(bytes[1], 0x80);
  EXPECT_EQ(bytes[2], 0xC0);
  // Starts with all bits set, so the check also proves that unpacking clears the high byte.
  ColorRef colour = 0xFFFFFFFF;
  UnpackColor3(&colour, bytes);
  EXPECT_EQ(colour, 0x00C08040u);
}

TEST(ColourValuesTest, SameColorComparesTheLow24Bits) {
  EXPECT_TRUE(SameColor(0x01FF0000, 0x00FF0000));
  EXPECT_FALSE(SameColor(0x00FF0000, 0x00FE0000));
  EXPECT_FALSE(SameColor(0x00000001, 0x00000000));
}

// The contrast colour turns on the sum of the window's channels: 96 + 96 + 95 = 287 still counts
// as dark and gets white, while 288 gets black.
TEST(ColourValuesTest, DefaultColoursTakeTheWindowColourAndItsContrast) {
  struct Case {
    ColorRef window;
    ColorRef contrast;
  };
  const Case cases[] = {
      {kWhite, kBlack},
      {kBlack, kWhite},
      {Rgb(96, 96, 95), kWhite},  // channels sum to 287
      {Rgb(96, 96, 96), kBlack},  // 288
  };
  for (const Case& c : cases) {
    RecordingUi ui;
    ui.SetStandingAnswer("GetSystemWindowColor", c.window);
    DefaultColorBlock block{};
    SetDefaultColors(&block);
    // Only entry 7, the window colour, and entries 9 to 11, its contrast, vary with the case; the
    // other eight are fixed.
    const ColorRef expected[kDefaultColourCount] = {
        Rgb(255, 0, 0), Rgb(0, 0, 128), Rgb(0, 128, 0),     Rgb(255, 255, 0), Rgb(128, 0, 128), Rgb(128, 0, 0),
        Rgb(255, 0, 255), c.window,     Rgb(192, 192, 192), c.contrast,       c.contrast,       c.contrast,
    };
    for (int i = 0; i < kDefaultColourCount; ++i) EXPECT_EQ(block.colours[i], expected[i]) << "entry " << i;
  }
}

TEST(ColourValuesTest, WithoutAPlatformTheWindowIsWhite) {
  const UiServices* previous = InstallUiServices(nullptr);
  DefaultColorBlock block{};
  SetDefaultColors(&block);
  InstallUiServices(previous);
  EXPECT_EQ(block.colours[kColourBackground], kWhite);
  EXPECT_EQ(block.colours[kColourTexts], kBlack);
}

class CustomColoursTest : public ::testing::Test {
 protected:
  // Clearing the current table also frees it, so no table or block count carries over into the
  // next test.
  void TearDown() override { SetCustomColorTable(nullptr); }
};

TEST_F(CustomColoursTest, NewTablesHoldTheSixteenDefaults) {
  CustomColorTable* table = NewCustomColorTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->count, 16);
  const ColorRef expected[16] = {
      Rgb(0, 0, 0),       Rgb(255, 0, 0), Rgb(255, 128, 0), Rgb(255, 255, 0), Rgb(0, 255, 0),    Rgb(0, 255, 255),
      Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(138, 102, 217), Rgb(128, 0, 128), Rgb(0, 128, 0), Rgb(0, 0, 128),
      Rgb(128, 0, 0),     Rgb(192, 133, 74), Rgb(192, 192, 192), Rgb(128, 128, 128),
  };
  for (int i = 0; i < 16; ++i) EXPECT_EQ(table->colours[i], expected[i]) << i;
  // This table was never made current, so the test still owns it and must free it.
  EngineFree(table);
}

// Handing a table over passes its ownership: replacing it with another table or with null frees
// it. The live block count, taken before the first allocation, shows each release.
TEST_F(CustomColoursTest, SettingATableLoadsTheChooserAndFreesThePreviousOne) {
  int64_t before = EngineLiveBlocks();
  CustomColorTable* first = NewCustomColorTable();
  ASSERT_NE(first, nullptr);
  first->count = 2;
  first->colours[0] = Rgb(1, 2, 3);
  first->colours[1] = Rgb(4, 5, 6);
  // Read before the switch, because entry 2 lies beyond the new table's count and must keep
  // whatever earlier code left there.
  ColorRef third = ChooserCustomColors()[2];
  SetCustomColorTable(first);
  EXPECT_EQ(GetCustomColorTable(), first);
  EXPECT_EQ(ChooserCustomColors()[0], Rgb(1, 2, 3));
  EXPECT_EQ(ChooserCustomColors()[1], Rgb(4, 5, 6));
  EXPECT_EQ(ChooserCustomColors()[2], third);  // only its count is copied

  SetCustomColorTable(first);  // the current table again: kept, not freed
  EXPECT_EQ(GetCustomColorTable()->colours[0], Rgb(1, 2, 3));

  CustomColorTable* second = NewCustomColorTable();
  ASSERT_NE(second, nullptr);
  second->count = -4;  // a damaged count copies nothing
  SetCustomColorTable(second);
  EXPECT_EQ(ChooserCustomColors()[0], Rgb(1, 2, 3));
  EXPECT_EQ(EngineLiveBlocks(), before + 1);  // the first was freed

  SetCustomColorTable(nullptr);
  EXPECT_EQ(GetCustomColorTable(), nullptr);
  EXPECT_EQ(EngineLiveBlocks(), before);
}

// The result points just past the last colour written. A count of 20 is cut to 16, leaving to[16]
// at zero, and -1 copies nothing and returns the start.
TEST_F(CustomColoursTest, CopiesAtMostSixteen) {
  ColorRef from[20], to[20] = {};
  for (int i = 0; i < 20; ++i) from[i] = static_cast<ColorRef>(i + 1);
  EXPECT_EQ(CopyCustomColors(from, to, 20), to + 16);
  EXPECT_EQ(to[15], 16u);
  EXPECT_EQ(to[16], 0u);
  EXPECT_EQ(CopyCustomColors(from, to, -1), to);
}

TEST_F(CustomColoursTest, NoTableWhenMemoryIsShort) {
  ScopedAllocFaults faults({.exhausted = true});
  EXPECT_EQ(NewCustomColorTable(), nullptr);
}

}  // namespace
