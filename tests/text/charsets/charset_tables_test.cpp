// Character-set conversion: the table directory and its two byte tables,
// converting and measuring 8-bit text, heap strings, the one-step decoding
// of Macintosh bytes into this system's text, and text read as this
// system's taken back and decoded (trees and labels of a page whose writer
// shows itself late).
#include "text/charsets/charset_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/base/engine_memory.h"
#include "tests/support/markup_test_util.h"
#include "text/charsets/windows1252.h"
#include "text/labels/charset_translation.h"

namespace {

std::string Convert(const std::string& in, int32_t source, int32_t target, bool* changed = nullptr) {
  const size_t n = ConvertCharset(nullptr, target, in.data(), in.size(), source, changed);
  std::string out(n, '\0');
  EXPECT_EQ(ConvertCharset(out.data(), target, in.data(), in.size(), source, nullptr), n) << in;
  return out;
}

std::string Decoded(const std::string& in) {
  std::string out(DecodeMacText(in, nullptr), '\0');
  DecodeMacText(in, out.data());
  return out;
}

TEST(CharsetTables, OnlyMacintoshAndThisSystemConvertEitherWay) {
  for (int32_t s = -1; s <= kCharsetCount; ++s) {
    for (int32_t t = -1; t <= kCharsetCount; ++t) {
      const bool expected = (s == kCharsetMacintosh && t == kCharsetThisSystem) ||
                            (s == kCharsetThisSystem && t == kCharsetMacintosh);
      EXPECT_EQ(HasCharsetTable(s, t), expected) << s << " to " << t;
    }
  }
}

TEST(CharsetTables, BytesAndSubstitutions) {
  struct Row {
    std::string in;
    int32_t source, target;
    std::string out;
    bool changed;
  };
  const Row rows[] = {
      {"a\rb", kCharsetMacintosh, kCharsetThisSystem, "a\r\nb", true},   // CR to CR LF
      {"2\xB9r", kCharsetMacintosh, kCharsetThisSystem, "2pir", true},   // the pi byte to "pi"
      {"\x80\x8E\xDB\xFB\xF8\xB0", kCharsetMacintosh, kCharsetThisSystem, "\xC4\xE9\xA4\xB0\xF8\xB0", true},
      {"\xA5\xD2\xD3", kCharsetMacintosh, kCharsetThisSystem, "\x95\x93\x94", true},  // bullet, quotes
      {"plain ascii", kCharsetMacintosh, kCharsetThisSystem, "plain ascii", false},
      {"a\r\nb", kCharsetThisSystem, kCharsetMacintosh, "a\rb", true},  // CR LF back to CR
      {"\xA4\xB0\xC4\x80\xAF", kCharsetThisSystem, kCharsetMacintosh, "\xDB\xA1\x80\x80\xAF", true},
      {"\xE9t\xE9", kCharsetThisSystem, kCharsetThisSystem, "\xE9t\xE9", false},  // no table: copied
      {"", kCharsetMacintosh, kCharsetThisSystem, "", false},
  };
  for (const Row& row : rows) {
    bool changed = !row.changed;
    EXPECT_EQ(Convert(row.in, row.source, row.target, &changed), row.out) << row.in;
    EXPECT_EQ(changed, row.changed) << row.in;
  }
}

TEST(CharsetTables, NothingIsWrittenPastTheMeasuredLength) {
  const std::string in = "x\r\xB9y\r";
  const size_t n = ConvertCharset(nullptr, kCharsetThisSystem, in.data(), in.size(), kCharsetMacintosh, nullptr);
  std::string out(n + 8, '#');
  EXPECT_EQ(ConvertCharset(out.data(), kCharsetThisSystem, in.data(), in.size(), kCharsetMacintosh, nullptr), n);
  EXPECT_EQ(out, std::string("x\r\npiy\r\n") + std::string(8, '#'));
}

TEST(CharsetTables, HeapStrings) {
  auto heap = [](const char* text) {
    char* s = static_cast<char*>(EngineAlloc(std::strlen(text) + 1, 0));
    std::strcpy(s, text);
    return s;
  };
  // An unchanged string stays the same block.
  char* same = heap("abc");
  char* before = same;
  size_t length = 0;
  EXPECT_EQ(ConvertStringCharset(&same, 3, true, &length, kCharsetMacintosh, kCharsetThisSystem, 0), 1);
  EXPECT_EQ(same, before);
  EXPECT_EQ(length, 4u);
  EngineFree(same);
  char* mac = heap("a\rb");
  EXPECT_EQ(ConvertStringCharset(&mac, 3, true, &length, kCharsetMacintosh, kCharsetThisSystem, 0), 1);
  EXPECT_STREQ(mac, "a\r\nb");
  EXPECT_EQ(length, 5u);
  // Short of memory the old string stays.
  char* kept = heap("\xB9");
  {
    ScopedAllocFaults faults(AllocFaultPlan{.exhausted = true});
    EXPECT_EQ(ConvertStringCharset(&kept, 1, false, &length, kCharsetMacintosh, kCharsetThisSystem, 0), 0);
  }
  EXPECT_STREQ(kept, "\xB9");
  EXPECT_EQ(length, 1u);
  EngineFree(mac);
  EngineFree(kept);
}

TEST(CharsetTables, MacintoshBytesBecomeTheirOwnCharacters) {
  struct Row {
    std::string in;
    std::string out;
  };
  const Row rows[] = {
      {"caf\x8E", "café"},
      {"\xDB" "5", "¤5"},                // the old currency sign
      {"90\xFB", "90°"},                 // ring above, taken as the degree sign
      {"x\xB0", "x∞"},                   // no Windows-1252 counterpart: its own character
      {"\xB2\xB3\xAD", "≤≥≠"},
      {"\xF8", "¯"},                     // kept by the table on purpose: the macron
      {"2\xB9", "2pi"},
      {"a\rb", "a\r\nb"},
      {"\xA5 \xD0", "• –"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Decoded(row.in), row.out) << row.in;
    EXPECT_TRUE(IsValidUtf8(Decoded(row.in)));
  }
}

TEST(CharsetTables, TextAlreadyReadIsTakenBackToItsBytesAndDecoded) {
  // "café" read from Macintosh bytes as Windows-1252 is "cafŽ"; Chinese came from valid UTF-8 and stays.
  EXPECT_EQ(TranslateReadText("caf\xC5\xBD", kCharsetMacintosh, kCharsetThisSystem), "café");
  EXPECT_EQ(TranslateReadText("x\xC2\xB0 你", kCharsetMacintosh, kCharsetThisSystem), "x∞ 你");
  EXPECT_EQ(TranslateReadText("same", kCharsetThisSystem, kCharsetThisSystem), "same");
  Tree tree = ParseTree("<H<T5xcaf\xC5\xBD><SW2<T3xx\xC2\xB0>>>");
  ASSERT_TRUE(tree);
  EXPECT_TRUE(ConvertTreeCharset(tree.get(), kCharsetMacintosh, kCharsetThisSystem));
  EXPECT_EQ(PlainTextOf(tree.get()), "caféx∞");
  EXPECT_FALSE(ConvertTreeCharset(tree.get(), kCharsetThisSystem, kCharsetThisSystem));
  Tree ascii = ParseTree("<T3xabc>");
  EXPECT_FALSE(ConvertTreeCharset(ascii.get(), kCharsetMacintosh, kCharsetThisSystem));
}

}  // namespace
