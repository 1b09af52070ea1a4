/*
 * Checks the reading of packed bitmaps: whether a layout fits its block, where the rows start, and
 * what pixels come out. Decode joins the two main steps, first CheckPackedDib to fill a DibLayout
 * and then DecodeDib to turn the rows into 32-bit pixels with the top row first. Test pictures
 * come from MakeTestDib, and the refusal tests overwrite single header fields in otherwise good
 * ones. The remaining tests turn top-down rows over in place, follow run codes that leave gaps,
 * and read a layout from only the first bytes of a block.
 */
#include "core/storage/packed_dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/storage/record_header.h"
#include "tests/support/test_dibs.h"

namespace {

// A 2 x 2 image of four colours whose channels are 0 or 255, so every form holds them exactly.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
const std::vector<uint32_t> kFour = {kRed, kGreen, kBlue, kWhite};

// Returns an empty vector when the layout or the rows are refused, so a comparison with real
// pixels fails without a separate check. The layout output is written only on success.
std::vector<uint32_t> Decode(const std::vector<uint8_t>& dib, DibLayout* layout = nullptr) {
  DibLayout l{};
  if (!CheckPackedDib(dib, &l)) return {};
  // The height must come out positive for top-down pictures too, because it sizes the vector.
  std::vector<uint32_t> pixels(static_cast<size_t>(l.width) * l.height);
  if (!DecodeDib(dib, l, pixels.data(), l.width)) return {};
  // Only the colour is compared; the top byte of a pixel is left out.
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  if (layout) *layout = l;
  return pixels;
}

TEST(PackedDibTest, EveryFormDecodesToTheSameImage) {
  const struct {
    const char* what;
    DibForm form;
  } cases[] = {
      {"core 4 bits", {12, 4}},
      {"core 8 bits", {12, 8}},
      {"core 24 bits", {12, 24}},
      {"info 4 bits", {40, 4}},
      {"info 8 bits", {40, 8}},
      {"info 8 bits top-down", {40, 8, 0, true}},
      {"info 16 bits 5-5-5", {40, 16}},
      {"info 16 bits 5-6-5 fields", {40, 16, 3, false, {0xF800, 0x07E0, 0x001F}}},
      {"info 24 bits", {40, 24}},
      {"info 24 bits top-down", {40, 24, 0, true}},
      {"info 32 bits", {40, 32}},
      {"info 32 bits fields, blue high", {40, 32, 3, false, {0x0000FF, 0x00FF00, 0xFF0000}}},
      {"V4 32 bits fields", {108, 32, 3, false, {0xFF000000, 0x00FF0000, 0x0000FF00}}},
      {"V5 16 bits fields top-down", {124, 16, 3, true, {0xF800, 0x07E0, 0x001F}}},
      {"V5 24 bits", {124, 24}},
      {"RLE8", {40, 8, 1}},
      {"RLE4", {40, 4, 2}},
  };
  // The same four pixels are expected from bottom-up and top-down forms alike, so the decoder has
  // to undo the row order as well as the pixel format.
  for (const auto& c : cases) EXPECT_EQ(Decode(MakeTestDib(c.form, 2, 2, kFour)), kFour) << c.what;
  // One bit indexes two colours.
  const std::vector<uint32_t> two = {kRed, kBlue, kBlue, kRed};
  for (uint32_t header : {12u, 40u}) {
    EXPECT_EQ(Decode(MakeTestDib({header, 1}, 2, 2, two)), two) << header;
  }
}

TEST(PackedDibTest, LayoutsThatDoNotFitTheirBlockAreRefused) {
  // The sound picture is 56 bytes: a 40-byte header and two rows of 6 bytes padded to 8.
  std::vector<uint8_t> good = MakeTestDib({40, 24}, 2, 2, kFour);
  DibLayout l{};
  ASSERT_TRUE(CheckPackedDib(good, &l));
  // Copies the good picture and changes one field at a byte offset: 0 header size, 4 width, 8
  // height, 12 planes, 14 bits per pixel, 16 compression. The flag picks a 32-bit field over a
  // 16-bit one.
  auto with = [&](size_t at, uint32_t value, bool word) {
    std::vector<uint8_t> d = good;
    if (word) {
      StoreLE32(d.data() + at, value);
    } else {
      StoreLE16(d.data() + at, static_cast<uint16_t>(value));
    }
    return d;
  };
  std::vector<uint8_t> shortByOne(good.begin(), good.end() - 1);
  std::vector<uint8_t> fields = MakeTestDib({40, 16, 3, false, {0xF800, 0x07E0, 0x001F}}, 2, 2, kFour);
  // The three masks take bytes 40 to 51, so a cut at 48 leaves only two of them.
  std::vector<uint8_t> fieldsWithoutMasks(fields.begin(), fields.begin() + 48);
  std::vector<uint8_t> eightAs24 = MakeTestDib({40, 8}, 2, 2, kFour);
  StoreLE16(eightAs24.data() + 14, 24);
  const struct {
    const char* what;
    std::vector<uint8_t> dib;
  } cases[] = {
      {"header size 20", with(0, 20, true)},
      {"header larger than the block", with(0, 124, true)},
      {"two planes", with(12, 2, false)},
      {"width 0", with(4, 0, true)},
      {"width past 16 bits", with(4, 32768, true)},
      {"height 0", with(8, 0, true)},
      {"height past 16 bits", with(8, static_cast<uint32_t>(-32768), true)},
      {"2 bits", with(14, 2, false)},
      {"RLE8 on 24 bits", with(16, 1, true)},
      {"bit fields on 24 bits", with(16, 3, true)},
      {"JPEG compression", with(16, 4, true)},
      {"a row short", shortByOne},
      {"masks outside the block", fieldsWithoutMasks},
      {"24-bit rows in a block of 8-bit ones", eightAs24},
  };
  for (const auto& c : cases) EXPECT_FALSE(CheckPackedDib(c.dib, &l)) << c.what;

  // 32767 is the largest width and height allowed, so the size check has to refuse this one. A row
  // takes 98304 bytes and the whole about 3.2 billion, which would turn negative in a signed
  // 32-bit sum and seem to fit.
  std::vector<uint8_t> huge = with(4, 32767, true);
  StoreLE32(huge.data() + 8, 32767);
  EXPECT_FALSE(CheckPackedDib(huge, &l)) << "a size of 3 GB in a 56-byte block";
  std::vector<uint8_t> indexed = MakeTestDib({40, 4}, 2, 2, kFour);
  // Offset 32 is the count of colours used; 4 bits can index only 16.
  StoreLE32(indexed.data() + 32, 17);
  EXPECT_FALSE(CheckPackedDib(indexed, &l)) << "more colours used than 4 bits index";
  std::vector<uint8_t> topDownRle = MakeTestDib({40, 8, 1}, 2, 2, kFour);
  // A negative height marks top-down rows, which are not accepted together with run codes.
  StoreLE32(topDownRle.data() + 8, static_cast<uint32_t>(-2));
  EXPECT_FALSE(CheckPackedDib(topDownRle, &l)) << "run codes of top-down rows";
}

TEST(PackedDibTest, TheRowsFollowTheMasksOnlyAfterAnInfoHeader) {
  GlobalHandle info = TestDibBlock(MakeTestDib({40, 32, 3, false, {0xFF0000, 0xFF00, 0xFF}}, 2, 2, kFour));
  GlobalHandle v5 = TestDibBlock(MakeTestDib({124, 32, 3, false, {0xFF0000, 0xFF00, 0xFF}}, 2, 2, kFour));
  // 40 bytes of header and three 4-byte masks make 52. A V5 header holds the masks inside its 124
  // bytes, so adding them again would start the rows 12 bytes late.
  EXPECT_EQ(DibBits(info) - DibHeader(info), 52);
  EXPECT_EQ(DibBits(v5) - DibHeader(v5), 124);
  GlobalHandle core = TestDibBlock(MakeTestDib({12, 8}, 2, 2, kFour));
  // Colour table entries after a core header take 3 bytes, not 4, and 8 bits give 256 of them.
  EXPECT_EQ(DibBits(core) - DibHeader(core), 12 + 3 * 256);
  // A header size of 0 matches no known header, so there is no place for the rows and the result
  // is null.
  GlobalHandle broken = TestDibBlock(std::vector<uint8_t>(40, 0));
  EXPECT_EQ(DibBits(broken), nullptr);
  for (GlobalHandle h : {info, v5, core, broken}) FreeGlobalHandle(h);
}

TEST(PackedDibTest, MakeBottomUpSwapsTheRowsAroundTheMiddleOne) {
  const std::vector<uint32_t> rows = {kRed, kRed, kGreen, kGreen, kBlue, kBlue};  // 2 x 3, top row red
  GlobalHandle dib = TestDibBlock(MakeTestDib({40, 24, 0, true}, 2, 3, rows));
  const std::vector<uint8_t> before(GlobalHandleData(dib), GlobalHandleData(dib) + GlobalHandleSize(dib));
  {
    // Turning the rows needs one allocation. It has to come before the first row is moved, since a
    // failure must leave the picture whole.
    ScopedAllocFaults faults({.failNext = 1});
    EXPECT_EQ(MakeDibBottomUp(dib), kResultOutOfMemory);
  }
  EXPECT_EQ(std::memcmp(GlobalHandleData(dib), before.data(), before.size()), 0) << "left as it was";
  ASSERT_EQ(MakeDibBottomUp(dib), kResultOk);
  std::vector<uint8_t> after(GlobalHandleData(dib), GlobalHandleData(dib) + GlobalHandleSize(dib));
  // The height goes from -3 to 3 along with the row swap; changing only one of them would show the
  // picture upside down.
  EXPECT_EQ(static_cast<int32_t>(LoadLE32(after.data() + 8)), 3);
  EXPECT_EQ(after, MakeTestDib({40, 24}, 2, 3, rows)) << "the bottom-up form of the same image";
  // A picture that is already bottom-up is a success and stays byte for byte the same.
  EXPECT_EQ(MakeDibBottomUp(dib), kResultOk);
  EXPECT_EQ(std::vector<uint8_t>(GlobalHandleData(dib), GlobalHandleData(dib) + GlobalHandleSize(dib)), after);
  FreeGlobalHandle(dib);
}

TEST(PackedDibTest, RunCodesThatMoveSkipAndStopEarlyLeaveIndexZero) {
  // 4 x 3 RLE8 with the colours white (0), red (1), blue (2): a run, a delta
  // two right and one up, an absolute run of three with its pad byte, and
  // the codes running out in the middle of the top row.
  const uint32_t white[] = {kWhite};
  std::vector<uint8_t> dib = MakeTestDib({40, 8, 1}, 1, 1, white);
  // Keeps only the header of the 1 x 1 picture. Width, height and colour count are then set by
  // hand, and the colour table and run codes appended.
  dib.resize(40);
  StoreLE32(dib.data() + 4, 4);
  StoreLE32(dib.data() + 8, 3);
  StoreLE32(dib.data() + 32, 3);
  // Table entries are stored blue, green, red and a zero byte, so the low byte of 0xRRGGBB goes
  // first.
  for (uint32_t c : {kWhite, kRed, kBlue}) dib.insert(dib.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
  // The first run ends at x 2, and the delta bytes 1, 1 move to x 3 one row up. Only the first of
  // the three absolute pixels fits the width of 4, but all three and the pad must be consumed, or
  // the next code would be read from the wrong byte.
  dib.insert(dib.end(), {2, 1,          // bottom row: two red
                         0, 2, 1, 1,    // delta: x 3, the middle row
                         0, 3, 2, 1, 2, 0,  // absolute: blue red blue (x 3 to 5, past the width from 4), pad
                         0, 0,          // end of the middle row
                         1, 1});        // one red at the top; then no end code
  // Listed from the top, although the codes start at the bottom row. Pixels that no code reaches
  // keep index 0, which is white here.
  const std::vector<uint32_t> expected = {kRed,   kWhite, kWhite, kWhite,   // top
                                          kWhite, kWhite, kWhite, kBlue,    // middle: skipped, then blue
                                          kRed,   kRed,   kWhite, kWhite};  // bottom
  EXPECT_EQ(Decode(dib), expected);
  // Stored rows asked for out of order after the first are not read back: a blank row.
  DibLayout l{};
  ASSERT_TRUE(CheckPackedDib(dib, &l));
  DibRowReader* reader = NewDibRowReader(dib, l);
  ASSERT_NE(reader, nullptr);
  // Stored rows count from the bottom, so row 2 is the top one, with its single red pixel.
  EXPECT_EQ(DibStoredRow(reader, 2)[0] & 0xFFFFFF, kRed);
  // The bottom row really starts with red, so white shows that the reader did not go back for it.
  EXPECT_EQ(DibStoredRow(reader, 0)[0] & 0xFFFFFF, kWhite);
  FreeDibRowReader(reader);
}

TEST(PackedDibTest, PrefixesHoldWhatTheLayoutReads) {
  const std::vector<uint8_t> v5 = MakeTestDib({124, 24}, 2, 2, kFour);
  DibLayout l{};
  // The second argument is the size of the whole block, so the rows can be checked against it
  // while only the prefix is at hand.
  EXPECT_TRUE(ReadDibLayout({v5.data(), kDibLayoutPrefix}, v5.size(), &l));
  EXPECT_FALSE(ReadDibLayout({v5.data(), kDibLayoutPrefix - 1}, v5.size(), &l)) << "a prefix shorter than asked for";
  // All bytes are present, but the stated size is one short of the last row.
  EXPECT_FALSE(ReadDibLayout({v5.data(), v5.size()}, v5.size() - 1, &l)) << "the block, not the bytes, decides";
}

}  // namespace
