// "^" templates of plain strings: expansion through a call-out with
// truncation and the ellipsis, message arguments of every type, bounded
// appends; nothing is written past a buffer and no character is cut in two.
#include "text/labels/templates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/base/string_lists.h"
#include "core/model/type_hierarchy.h"

namespace {

// The call-out's texts: A "Segment AB", B two Chinese characters (6 bytes), C nothing.
int32_t Codes(char code, int32_t form, void* context, int32_t length, char* destination) {
  ++*static_cast<int*>(context);
  const char* text = code == 'A' ? (form == 1 ? "segment AB" : "Segment AB") : code == 'B' ? "\xE7\xBA\xBF\xE6\xAE\xB5" : "";
  const int32_t n = static_cast<int32_t>(std::strlen(text));
  if (destination) std::memcpy(destination, text, static_cast<size_t>(length));
  return n;
}

std::string Caret(std::string_view pattern, int32_t limit, bool cutAnywhere = false, int32_t* length = nullptr) {
  int calls = 0;
  char buffer[128];
  std::memset(buffer, 'X', sizeof buffer);
  const int32_t n = ExpandCaretTemplate(pattern, cutAnywhere, limit, buffer, Codes, &calls);
  if (length) *length = n;
  EXPECT_EQ(static_cast<size_t>(n), std::strlen(buffer));
  EXPECT_LE(n, limit);
  EXPECT_EQ(buffer[limit + 1], 'X') << "written past the limit";
  return buffer;
}

TEST(TemplatesTest, CaretTemplatesMeasureAndWrite) {
  int calls = 0;
  const int32_t measured = ExpandCaretTemplate("^A|b is ^B.", false, 0, nullptr, Codes, &calls);
  int32_t written = 0;
  EXPECT_EQ(Caret("^A|b is ^B.", 100, false, &written), "segment AB is \xE7\xBA\xBF\xE6\xAE\xB5.");
  EXPECT_EQ(measured, written);

  // Cut short: the result ends in the ellipsis within the limit.
  EXPECT_EQ(Caret("The ^A is long", 12, true), "The Segme...");
  // Without cut-anywhere a code that does not fit with the rest becomes the ellipsis.
  EXPECT_EQ(Caret("^A and more", 12), "... and more");
  EXPECT_EQ(Caret("^A and more", 10), "... and...");
  // A cut never splits a character: 5 bytes leave no room for the second Chinese character.
  std::string cut = Caret("ab^B", 6, true);
  EXPECT_EQ(cut, "ab...");
  EXPECT_EQ(Caret("ab^B", 8, true), "ab\xE7\xBA\xBF\xE6\xAE\xB5");
  EXPECT_EQ(Caret("plain", 100), "plain");
  EXPECT_EQ(Caret("^C^A", 100), "Segment AB");
}

TEST(TemplatesTest, MessageArguments) {
  const char* name = "Move Point";
  const MessageArgument arguments[] = {
      {kArgumentText, name, 0, 0},
      {kArgumentListItem, nullptr, 14, 56},  // "New Parameter..."
      {kArgumentTypeName, nullptr, 14, 0},   // segment
  };
  char buffer[64];
  EXPECT_EQ(ExpandMessageTemplate("Undo ^A", buffer, arguments, sizeof buffer), 15u);
  EXPECT_STREQ(buffer, "Undo Move Point");
  ExpandMessageTemplate("^B!", buffer, arguments, sizeof buffer);
  EXPECT_STREQ(buffer, "New Parameter...!");
  std::string typeName(buffer, ExpandMessageTemplate("^C|b", buffer, arguments, sizeof buffer));
  char expected[64];
  TypeName(14, false, 1, expected, sizeof expected);
  EXPECT_EQ(typeName, expected);
  ExpandMessageTemplate("^Z and ^", buffer, arguments, sizeof buffer);  // no argument Z, a lone caret
  EXPECT_STREQ(buffer, " and ");
}

TEST(TemplatesTest, MessageCodesThatDoNotFitAreLeftOut) {
  const char* long_ = "a text that cannot fit";
  const MessageArgument arguments[] = {{kArgumentText, long_, 0, 0}};
  char guarded[16 + 8];
  std::memset(guarded, 'X', sizeof guarded);
  const size_t n = ExpandMessageTemplate("Undo ^A now", guarded, arguments, 16);
  EXPECT_STREQ(guarded, "Undo  now");
  EXPECT_EQ(n, 9u);
  for (size_t i = 16; i < sizeof guarded; ++i) EXPECT_EQ(guarded[i], 'X');
  // A literal longer than the buffer is cut (on a character boundary) and terminated.
  std::memset(guarded, 'X', sizeof guarded);
  ExpandMessageTemplate("\xE6\x92\xA4\xE9\x94\x80\xE6\x92\xA4\xE9\x94\x80\xE6\x92\xA4\xE9\x94\x80", guarded, {}, 16);
  EXPECT_EQ(std::strlen(guarded), 15u);
  for (size_t i = 16; i < sizeof guarded; ++i) EXPECT_EQ(guarded[i], 'X');
  EXPECT_EQ(ExpandMessageTemplate("x", guarded, {}, 0), 0u);
}

TEST(TemplatesTest, BoundedAppendsAndListCharacters) {
  char buffer[8] = "abc";
  EXPECT_EQ(AppendBounded(buffer, sizeof buffer, "defgh", 0), 4u);
  EXPECT_STREQ(buffer, "abcdefg");
  EXPECT_EQ(AppendBounded(buffer, sizeof buffer, "x", 0), 0u);
  char small[8] = "a";
  EXPECT_EQ(AppendBounded(small, sizeof small, "bcdef", 2), 2u);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(AppendBounded(small, sizeof small, "\xE7\xBA\xBF\xE6\xAE\xB5", 0), 3u);  // one character fits
  int32_t at = -1;
  EXPECT_TRUE(FindCharInListString(U'p', 14, 26, &at));  // "0123456789.()pe"
  EXPECT_EQ(at, 13);
  EXPECT_FALSE(FindCharInListString(U'z', 14, 26, &at));
  EXPECT_TRUE(FindCharInListString(U'\u5EA6', 7, 7, &at));  // a Chinese character counts as one
  EXPECT_EQ(at, 0);
}

}  // namespace
