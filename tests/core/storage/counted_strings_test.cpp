/*
 * Checks how counted strings are packed into byte records and read back, then how the plain
 * text-buffer helpers copy, measure and clear text. Packed builds most of the records: it asks for
 * the size with an empty span, then packs into a vector of exactly that size. Other tests shorten
 * such records or use handmade ones to see lengths that do not fit refused.
 */
#include "core/storage/counted_strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/text_buffers.h"

namespace {

// A length of 0 stands for the whole text, while 2 with "abcdef" stores only "ab".
std::vector<uint8_t> Packed(std::string_view text, size_t length = 0) {
  std::vector<uint8_t> record(PackCountedString({}, text, length));
  EXPECT_EQ(PackCountedString(record, text, length), record.size());
  return record;
}

TEST(CountedStringTest, LayoutIsLengthTextNulAndEvenPadding) {
  EXPECT_EQ(Packed("abc"), (std::vector<uint8_t>{3, 0, 'a', 'b', 'c', 0}));
  EXPECT_EQ(Packed("abcd"), (std::vector<uint8_t>{4, 0, 'a', 'b', 'c', 'd', 0, 0}));
  EXPECT_EQ(Packed(""), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(Packed("abcdef", 2), (std::vector<uint8_t>{2, 0, 'a', 'b', 0, 0}));
  // Two length bytes, the text and a NUL, rounded up to even: n = 3 gives 7 / 2 * 2 = 6.
  for (size_t n : {0u, 1u, 2u, 3u, 300u}) EXPECT_EQ(CountedStringSize(n), (n + 3 + 1) / 2 * 2);
  std::string big(300, 'x');
  std::vector<uint8_t> record = Packed(big);
  EXPECT_EQ(record[0] | record[1] << 8, 300);  // little-endian length
}

TEST(CountedStringTest, PackRefusesASmallRecordAndCutsOverlongTextOnACharacter) {
  std::vector<uint8_t> small(5);
  EXPECT_EQ(PackCountedString(small, "abc"), 0u);
  std::string huge;
  while (huge.size() < 70000) huge += "点";  // three bytes each: 65535 is a boundary
  huge += "x";
  size_t stored = PackCountedString({}, huge);
  EXPECT_EQ(stored, CountedStringSize(65535));
  std::string wide = huge.substr(0, 65534) + "点";  // 65537 bytes: the last character must go whole
  // Keeping 65535 bytes would leave one byte of the final character, so the cut falls back to
  // 65534, where that character starts.
  EXPECT_EQ(PackCountedString({}, wide), CountedStringSize(65534));
}

TEST(CountedStringTest, UnpackRoundTripsAndChecksTheRecord) {
  std::vector<uint8_t> record = Packed("中文 text");
  char buffer[64];
  EXPECT_EQ(UnpackCountedString(buffer, sizeof buffer, record), std::strlen("中文 text") + 1);
  EXPECT_STREQ(buffer, "中文 text");
  EXPECT_EQ(UnpackCountedString(nullptr, 0, record), std::strlen("中文 text") + 1);
  // The padding may be missing at the end of the data; the NUL may not.
  std::vector<uint8_t> odd = Packed("abc");
  EXPECT_EQ(UnpackCountedString(buffer, sizeof buffer, odd), 4u);
  std::vector<uint8_t> even = Packed("abcd");
  even.pop_back();
  EXPECT_EQ(UnpackCountedString(buffer, sizeof buffer, even), 5u);
  // Now only the length and the four letters remain, six bytes without a NUL.
  even.pop_back();
  EXPECT_EQ(UnpackCountedString(buffer, sizeof buffer, even), 0u);
}

TEST(CountedStringTest, DamagedLengthsAreRefusedAndSmallBuffersCut) {
  const uint8_t lying[] = {0xFF, 0xFF, 'a', 'b', 0};  // claims 65535 bytes
  char buffer[8] = "keep";
  EXPECT_EQ(UnpackCountedString(buffer, sizeof buffer, lying), 0u);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(UnpackCountedString(buffer, sizeof buffer, std::span<const uint8_t>()), 0u);
  const uint8_t shortRecord[] = {1, 0};
  EXPECT_EQ(UnpackCountedString(buffer, sizeof buffer, shortRecord), 0u);
  std::vector<uint8_t> record = Packed("一二三");  // nine bytes
  char small[5];
  // The result is the full need, nine bytes and a NUL, not what was copied. Five bytes leave room
  // for four of text, and the fourth would split the second character.
  EXPECT_EQ(UnpackCountedString(small, sizeof small, record), 10u);
  EXPECT_STREQ(small, "一");
}

TEST(TextBuffersTest, CopyString255CountsCharactersAndFitsTheBuffer) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "é";  // two bytes each
  char buffer[1024];
  // The limit of 255 characters ends this copy: 255 * 2 = 510 bytes, the NUL not counted.
  EXPECT_EQ(CopyString255(buffer, sizeof buffer, text), 510u);
  EXPECT_EQ(CopyString255(buffer, 256, text), 254u);  // 127 whole characters
  EXPECT_EQ(CopyString255(buffer, sizeof buffer, "short"), 5u);
  EXPECT_STREQ(buffer, "short");
  EXPECT_EQ(StringLength(buffer), 5u);
  EXPECT_EQ(StringLength(nullptr), 0u);
  EXPECT_EQ(ClearText(buffer), buffer);
  EXPECT_STREQ(buffer, "");
}

}  // namespace
