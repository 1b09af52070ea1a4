// Names for new documents and copies: counted over the run, never taken,
// cut on character boundaries to their width.
#include "shell/documents/document_titles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct Taken {
  std::set<std::string> names;
  NameFreeFn Free() const {
    return [this](const std::string& n) { return names.count(n) == 0; };
  }
};

/* Whether a text is whole UTF-8 (no character cut). */
bool WholeUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

TEST(DocumentTitlesTest, UntitledNamesCountOnAndSkipTakenNames) {
  int32_t counter = 0;
  Taken taken;
  EXPECT_EQ(NextUntitledName(&counter, 128, taken.Free()), "未命名 1");
  EXPECT_EQ(NextUntitledName(&counter, 128, taken.Free()), "未命名 2");
  // Closing the documents does not give the numbers back.
  EXPECT_EQ(NextUntitledName(&counter, 128, taken.Free()), "未命名 3");
  taken.names = {"未命名 4", "未命名 5"};
  EXPECT_EQ(NextUntitledName(&counter, 128, taken.Free()), "未命名 6");
  EXPECT_EQ(counter, 6);
  std::string cut = NextUntitledName(&counter, 5, taken.Free());
  EXPECT_EQ(cut, "未");  // 4 bytes of room: the second character would not fit whole
}

TEST(DocumentTitlesTest, CopyNamesKeepTheExtensionAndNumberFromTwo) {
  Taken taken;
  EXPECT_EQ(MakeCopyName("tri.dvl", 260, taken.Free()), "tri 的副本.dvl");
  EXPECT_EQ(MakeCopyName("/x/tri", 260, taken.Free()), "/x/tri 的副本");
  EXPECT_EQ(MakeCopyName(".dvl", 260, taken.Free()), ".dvl 的副本");  // four characters: no extension set aside
  taken.names = {"tri 的副本.dvl", "tri 的副本 2.dvl"};
  EXPECT_EQ(MakeCopyName("tri.dvl", 260, taken.Free()), "tri 的副本 3.dvl");
}

TEST(DocumentTitlesTest, CopyNamesFitTheirWidthOnCharacterBoundaries) {
  Taken taken;
  const std::string name = "三角形三角形三角形.dvl";
  for (size_t width = 15; width < 40; ++width) {
    std::string copy = MakeCopyName(name, width, taken.Free());
    EXPECT_LT(copy.size(), width) << width;
    EXPECT_TRUE(WholeUtf8(copy)) << width;
    EXPECT_EQ(copy.substr(copy.size() - 4), ".dvl") << width;
  }
  // From 10 on the number takes a byte more and the name part gives it up.
  const std::string word = "abcdefghij";
  size_t width = 1 + word.size() + std::string(" 的副本 9").size();
  std::set<std::string>& names = taken.names;
  names.insert(MakeCopyName(word, width, taken.Free()));
  for (int n = 2; n <= 9; ++n) names.insert(MakeCopyName(word, width, taken.Free()));
  EXPECT_EQ(names.count("abcdefghij 的副本 9"), 1u);
  EXPECT_EQ(MakeCopyName(word, width, taken.Free()), "abcdefghi 的副本 10");
}

}  // namespace
