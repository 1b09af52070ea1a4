// Reading menu descriptions: the built-in one, and blocks from outside that
// are short, deep, too large or otherwise damaged.
#include "core/commands/menu_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/commands/command_rows.h"

namespace {

// Writes a description word by word.
class Words {
 public:
  Words& W(uint16_t w) {
    bytes.push_back(static_cast<uint8_t>(w));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
    return *this;
  }
  Words& Header(uint16_t a, uint16_t b) { return W(0).W(a).W(b); }
  // A node: header, title (padded to even), tags, then the 0 ending them.
  Words& Node(uint16_t children, const std::string& title, std::vector<uint16_t> tags = {}) {
    W(0).W(children).W(0).W(0);
    bytes.insert(bytes.end(), title.begin(), title.end());
    bytes.push_back(0);
    if (title.size() % 2 == 0) bytes.push_back(0);
    for (uint16_t t : tags) W(t);
    return W(0);
  }
  std::vector<uint8_t> bytes;
};

int32_t Read(const std::vector<uint8_t>& bytes, MenuDescription* d) { return ReadMenuDescription(bytes, d); }

TEST(MenuDescriptionTest, TheBuiltInDescriptionReadsWhole) {
  MenuDescription d;
  ASSERT_EQ(ReadMenuDescription(BuiltInMenuDescription(), &d), kMenuBuilt);
  EXPECT_EQ(d.checkPartA, 11);
  EXPECT_EQ(d.entryCount, 145);
  std::vector<int> topTitles;
  int commands = 0, colourMenus = 0;
  std::vector<int> rows;
  for (const MenuElement& e : d.elements) {
    if (e.kind == MenuElementKind::kBeginMenu && e.depth == 1) topTitles.push_back(e.titleItem);
    if (e.kind == MenuElementKind::kBeginMenu && e.colourMenu) {
      ++colourMenus;
      EXPECT_EQ(e.titleItem, 19);
      EXPECT_EQ(e.depth, 2);
    }
    if (e.kind == MenuElementKind::kCommand) {
      ++commands;
      int32_t row;
      EXPECT_TRUE(CommandRowAtPosition(e.position, &row)) << e.position;
      rows.push_back(row);
    }
  }
  EXPECT_EQ(topTitles, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(colourMenus, 1);
  EXPECT_LE(commands, 145);
  // Positions above 86 name the rows of the position table, not their own numbers.
  EXPECT_NE(std::find(rows.begin(), rows.end(), kRowTextStyle), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), kRowRemoveTableData), rows.end());
  EXPECT_EQ(d.elements.front().kind, MenuElementKind::kBeginMenu);
  EXPECT_EQ(d.elements.front().depth, 0);
  EXPECT_EQ(d.elements.back().kind, MenuElementKind::kEndMenu);
}

TEST(MenuDescriptionTest, ElementsKeepTheirOrderTitlesAndTags) {
  Words v;
  v.Header(1, 2).Node(1, "").W(1);
  v.W(0).W(4).W(0).W(0);
  for (char c : std::string("Even")) v.bytes.push_back(static_cast<uint8_t>(c));
  v.bytes.push_back(0);
  v.bytes.push_back(0);              // pad after an even title
  v.W(5).W(300).W(3);                // title item 4; tag 300 with 3 bytes
  v.bytes.insert(v.bytes.end(), {9, 9, 9});
  v.W(40).W(0);                      // tag 40 ignored; the tags end
  v.W(0).W(0x8000 + 17).W(0x2005).W(7);
  v.W(3);
  MenuDescription d;
  ASSERT_EQ(Read(v.bytes, &d), kMenuBuiltIncomplete);  // two words of no known kind were skipped
  ASSERT_EQ(d.elements.size(), 6u);
  EXPECT_EQ(d.elements[1].title, "Even");
  EXPECT_EQ(d.elements[1].titleItem, 4);
  EXPECT_FALSE(d.elements[1].colourMenu);
  EXPECT_EQ(d.elements[2].kind, MenuElementKind::kSeparator);
  EXPECT_EQ(d.elements[3].kind, MenuElementKind::kCommand);
  EXPECT_EQ(d.elements[3].position, 17);
  EXPECT_EQ(d.elements[3].depth, 1);
  EXPECT_EQ(d.elements[4].kind, MenuElementKind::kEndMenu);
}

TEST(MenuDescriptionTest, DamagedBlocksAreRefusedWhole) {
  auto simple = [](uint16_t a, uint16_t b, uint16_t check) {
    Words w;
    w.Header(a, b).Node(1, "").W(1).Node(1, "File", {1, 260, 0})  /* tag 260 with no bytes */.W(0x8000 + 15).W(check);
    return w.bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> noNul = {0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'F', 'i', 'l', 'e'};
  Words tooMany;
  tooMany.Header(0, 8193).Node(0, "").W(8193);
  Words tagPastEnd;
  tagPastEnd.Header(0, 0).W(0).W(0).W(0).W(0).W(0x41).W(256).W(50);  // "A" then a tag of 50 bytes
  const Case cases[] = {
      {"check word off by one", simple(11, 145, 157)},
      {"title without a NUL", noNul},
      {"entry count above 8192", tooMany.bytes},
      {"tag bytes past the end", tagPastEnd.bytes},
      {"empty block", {}},
  };
  for (const Case& c : cases) {
    MenuDescription d;
    EXPECT_EQ(Read(c.bytes, &d), kMenuRefused) << c.what;
    EXPECT_TRUE(d.elements.empty()) << c.what;
  }
  MenuDescription ok;
  EXPECT_EQ(Read(simple(11, 145, 156), &ok), kMenuBuilt);
  // Every cut of the built-in description is refused.
  auto full = BuiltInMenuDescription();
  for (size_t n = 0; n < full.size(); ++n) {
    MenuDescription d;
    ASSERT_EQ(ReadMenuDescription(full.first(n), &d), kMenuRefused) << n;
  }
}

TEST(MenuDescriptionTest, NestingStopsAtEightLevelsBelowTheBar) {
  auto nested = [](int levels) {
    Words w;
    w.Header(0, 0).Node(1, "");
    for (int i = 0; i < levels; ++i) w.W(1).Node(i + 1 < levels ? 1 : 0, "M");
    w.W(0);
    return w.bytes;
  };
  MenuDescription d;
  EXPECT_EQ(Read(nested(8), &d), kMenuBuilt);
  EXPECT_EQ(Read(nested(9), &d), kMenuRefused);
}

TEST(MenuDescriptionTest, AHugeChildCountIsBoundedByTheBlock) {
  Words w;
  w.Header(0, 0).Node(65535, "");
  for (int i = 0; i < 100; ++i) w.W(0);
  w.W(0);
  MenuDescription d;
  EXPECT_EQ(Read(w.bytes, &d), kMenuRefused);  // the children run past the end
  Words many;
  many.Header(0, 0).Node(40000, "");
  for (int i = 0; i < 40000; ++i) many.W(0);
  many.W(0);
  EXPECT_EQ(Read(many.bytes, &d), kMenuRefused);  // more elements than a description may hold
}

}  // namespace
