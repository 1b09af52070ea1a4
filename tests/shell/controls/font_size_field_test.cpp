// The font-size fields' rules: what a typed size reads as, the message it
// gets, how twentieths of a point are shown, the digits-only typing of the
// text style dialog's box and its list with the style's own size.
#include "shell/controls/font_size_field.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(FontSizeField, HalfPointsAreShownRounded) {
  // twentieths  shown
  const struct {
    int32_t twentieths;
    const char* shown;
  } cases[] = {
      {210, "10.5"}, {200, "10"}, {195, "10"}, {199, "10"}, {205, "10.5"}, {-1, ""}, {0, "0"}, {32760, "1638"},
      {INT32_MAX, "107374182.5"},  // no overflow in the rounding
  };
  for (const auto& c : cases) EXPECT_EQ(FormatHalfPoints(c.twentieths), c.shown) << c.twentieths;
}

TEST(FontSizeField, TypedSizesReadInTwentiethsWithTheirMessages) {
  // text             read               message
  const struct {
    const char* text;
    int32_t read;
    SizeFieldMessage message;
  } cases[] = {
      {"10", 200, kSizeAccepted},
      {"10.5", 210, kSizeAccepted},        // a half point is kept here; applying drops it
      {" \t12\t ", 240, kSizeAccepted},
      {"1638", 32760, kSizeAccepted},
      {"1", 20, kSizeAccepted},
      {"0", 0, kSizeOutOfRange},
      {"0.9", 18, kSizeOutOfRange},
      {"1639", 32780, kSizeOutOfRange},
      {"9999", 199980, kSizeOutOfRange},
      {"99999999999", INT32_MAX, kSizeOutOfRange},  // bounded, never an overflowing conversion
      {"-5", 0, kSizeOutOfRange},                   // a negative number reads as 0
      {"", kSizeFieldEmpty, kSizeAccepted},
      {"  ", kSizeFieldEmpty, kSizeAccepted},
      {"12 x", kSizeFieldInvalid, kSizeNotANumber},
      {"abc", kSizeFieldInvalid, kSizeNotANumber},
      {".", kSizeFieldInvalid, kSizeNotANumber},
      {"1e2", kSizeFieldInvalid, kSizeNotANumber},  // no exponents, hexadecimal or "inf"
      {"0x10", kSizeFieldInvalid, kSizeNotANumber},
      {"inf", kSizeFieldInvalid, kSizeNotANumber},
      {".5", 10, kSizeOutOfRange},
  };
  for (const auto& c : cases) {
    const int32_t read = ReadSizeText(c.text);
    EXPECT_EQ(read, c.read) << '"' << c.text << '"';
    EXPECT_EQ(SizeMessageOf(read), c.message) << '"' << c.text << '"';
  }
}

TEST(FontSizeField, OnlyTheLeadingDigitsOfATypedSizeStay) {
  EXPECT_EQ(DigitsPrefix("12a"), "12");
  EXPECT_EQ(DigitsPrefix("5e"), "5");
  EXPECT_EQ(DigitsPrefix("abc"), "");
  EXPECT_EQ(DigitsPrefix("12.5"), "12");
  EXPECT_EQ(DigitsPrefix("48"), "48");
}

TEST(FontSizeField, TheDialogsListTakesTheStylesOwnSizeInItsPlace) {
  EXPECT_EQ(SizeListWith(11), (std::vector<int32_t>{9, 10, 11, 12, 14, 16, 18, 24, 36, 48}));
  EXPECT_EQ(SizeListWith(5), (std::vector<int32_t>{5, 9, 10, 12, 14, 16, 18, 24, 36, 48}));
  EXPECT_EQ(SizeListWith(72), (std::vector<int32_t>{9, 10, 12, 14, 16, 18, 24, 36, 48, 72}));
  const std::vector<int32_t> offered(kOfferedFontSizes.begin(), kOfferedFontSizes.end());
  EXPECT_EQ(SizeListWith(12), offered);  // listed already
  EXPECT_EQ(SizeListWith(0), offered);   // unset
}

}  // namespace
