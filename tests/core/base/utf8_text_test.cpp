/*
 * Checks that UTF-8 text is copied, measured and cut in whole characters, with sizes and results
 * in bytes while only the prefix limit counts characters.
 */
#include "core/base/utf8_text.h"

#include <gtest/gtest.h>
#include <cstring>

#include <string>

namespace {

TEST(Utf8TextTest, CopiesCutOnCharacterBoundariesAndTerminate) {
  struct Case {
    std::string text;
    size_t size;
    std::string expected;
  };
  // The size includes the closing NUL: size 6 leaves 5 bytes, room for one 3-byte character, and
  // size 7 leaves 6, room for two.
  const Case cases[] = {
      {"Circle", 4, "Cir"},
      {"Circle", 7, "Circle"},
      {"Circle", 1, ""},
      {"一个点", 4, "一"},        // 3-byte characters: never half of one
      {"一个点", 6, "一"},
      {"一个点", 7, "一个"},
      {"一个点", 10, "一个点"},
      {"a\xC3\xA9", 3, "a"},    // é is 2 bytes and does not fit in 2
      {"", 5, ""},
  };
  for (const Case& c : cases) {
    char buffer[32];
    // The filler makes a missing NUL show up as trailing x characters.
    std::memset(buffer, 'x', sizeof buffer);
    size_t n = CopyUtf8(buffer, c.size, c.text);
    EXPECT_EQ(std::string(buffer), c.expected) << c.text << " / " << c.size;
    EXPECT_EQ(n, c.expected.size());
  }
  // With size 0 there is no room even for the NUL, so nothing may be written.
  char untouched = 'x';
  EXPECT_EQ(CopyUtf8(&untouched, 0, "abc"), 0u);
  EXPECT_EQ(untouched, 'x');
}

TEST(Utf8TextTest, PrefixBytesCountsCharacters) {
  EXPECT_EQ(Utf8PrefixBytes("一个点", 2), 6u);
  EXPECT_EQ(Utf8PrefixBytes("abc", 255), 3u);
  EXPECT_EQ(Utf8PrefixBytes("a\xC3\xA9z", 2), 3u);
  // The limit here is in bytes: é would end at byte 3, past the limit of 2, so only "a" fits.
  EXPECT_EQ(Utf8FitLength("a\xC3\xA9z", 2), 1u);
}

}  // namespace
