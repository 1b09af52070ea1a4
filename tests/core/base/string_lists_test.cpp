// Data test of the compiled-in string lists: the id ranges of the 24 lists,
// the build tag, and spot checks of items from every list.
#include "core/base/string_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resources/string_data.h"

namespace {

// The string-id ranges the program's resources give the 24 lists, kept here
// on their own so that an edit of string_lists.txt cannot pass unnoticed.
struct ExpectedRange {
  int list;
  // Both ends are inclusive string ids.
  uint16_t first, last;
  int items;
};
// The ids between two lists belong to neither: list 0 ends at 3219 and list 1 starts at 3248. An
// item's id is therefore its list's first id plus the item number, never a running count over the
// lists.
constexpr ExpectedRange kRanges[] = {
    {0, 3072, 3219, 148}, {1, 3248, 3444, 197}, {2, 3472, 3491, 20},  {3, 3520, 3568, 49},
    {4, 3600, 3711, 112}, {5, 3728, 3738, 11},  {6, 3760, 3789, 30},  {7, 3808, 3828, 21},
    {8, 3856, 3884, 29},  {9, 3904, 4035, 132}, {10, 4064, 4082, 19}, {11, 4112, 4217, 106},
    {12, 4240, 4255, 16}, {13, 4272, 4400, 129}, {14, 4432, 4489, 58}, {15, 4512, 4522, 11},
    {16, 4544, 4585, 42}, {17, 4608, 4695, 88}, {18, 4720, 4752, 33}, {19, 4784, 4788, 5},
    {20, 4816, 4833, 18}, {21, 4864, 4912, 49}, {22, 4944, 4983, 40}, {23, 5008, 5012, 5},
};
// A list added to or dropped from the program stops the build here until this table is changed
// too.
static_assert(std::size(kRanges) == kStringListCount);

TEST(StringListsTest, RangesMatchTheResourceTable) {
  // Zero lies below the first id of list 0, so the first pass of the ordering check needs no
  // special case.
  uint16_t previousLast = 0;
  for (const ExpectedRange& r : kRanges) {
    SCOPED_TRACE("list " + std::to_string(r.list));
    EXPECT_EQ(kStringListRanges[r.list].first, r.first);
    EXPECT_EQ(kStringListRanges[r.list].last, r.last);
    EXPECT_EQ(ListItemCount(r.list), r.items);
    // Checks this table against itself, so a typing slip here is not taken for a change in the
    // resources: 3219 - 3072 + 1 = 148 for list 0.
    EXPECT_EQ(r.last - r.first + 1, r.items);
    EXPECT_GT(r.first, previousLast);  // lists ascend and never overlap
    previousLast = r.last;
  }
  // List numbers just outside 0 to 23 count as having no items, so a loop over their items runs
  // zero times.
  EXPECT_EQ(ListItemCount(-1), 0);
  EXPECT_EQ(ListItemCount(24), 0);
}

TEST(StringListsTest, ItemsOutsideTheirListReadEmpty) {
  for (const ExpectedRange& r : kRanges) {
    // Items are numbered from 0, so the item count is the first number past the end: 148 for list
    // 0, whose last item is 147.
    EXPECT_TRUE(ListString(r.list, r.items).empty()) << "list " << r.list;
    EXPECT_TRUE(ListString(r.list, -1).empty()) << "list " << r.list;
    // Starting from "x" shows that a failed lookup still writes an empty string and does not leave
    // the caller's old text in place.
    char buffer[256] = "x";
    EXPECT_EQ(GetListString(r.list, r.items, buffer), 0u);
    EXPECT_STREQ(buffer, "");
  }
  EXPECT_TRUE(ListString(24, 0).empty());
  EXPECT_TRUE(ListString(-1, 0).empty());
  // A missing item of a list reads empty: list 2 names no menu with item 7.
  EXPECT_TRUE(ListString(2, 7).empty());
  // Item 7 is within list 2's count of 20, so the count covers ids in the range, with or without
  // text. This line shows that the list itself does have text, so the empty item above is a real
  // gap.
  EXPECT_FALSE(ListString(2, 0).empty());
}

// The tag is the last of list 23's five items, id 5012.
TEST(StringListsTest, BuildTag) { EXPECT_EQ(ListString(23, 4), "Win_0516_"); }

TEST(StringListsTest, SpotChecksOfEveryList) {
  struct Case {
    int list, item;
    const char* text;
  };
  // Several cases take the last item of a list, such as item 196 of list 1 or item 48 of list 3,
  // where a table shifted by one would show. Texts are compared as stored, with their & and ^A
  // marks, line ends and outer spaces. An empty text, as for item 13 of list 7, reads the same as
  // a missing item.
  const Case cases[] = {
      {0, 0, "对象|一个对象"},
      {0, 12, "直线型对象|一个直线型象"},
      {0, 42, "Circle|a circle"},
      {0, 146, "Perimetered Interior|a perimetered interior"},
      {1, 0, "垂线(&D)"},
      {1, 36, "标记比例系数"},
      {1, 50, "撤销 ^A^B ^C(&U)"},
      {1, 55, "分割点(&S)"},
      {1, 107, "绘制 (r, θ) (&P)"},
      {1, 196, "&Plot Table Data..."},
      {3, 0, " MIL     P     QOS  H NZR `T][8            =  AUD          G     B Kf      ?         t W    F    XCV8    E  p   "},
      {3, 8, "%.*s 的副本"},
      {3, 28, " 和 "},
      {3, 29, "..."},
      {3, 31, "p"},
      {3, 33, "添加新的映射(&A)\tCtrl+A"},
      {3, 48, "|"},
      {4, 89, "Assign the selected object(s) a dynamic color specified by a selected measurement's value"},
      {6, 0, "<%2xM1>"},
      {6, 8, "<%[R<H<T'm '><SO5<H<%2x12><%3>>><T' on '><%1>>]>"},
      {6, 29, "<%2x+0>"},
      {7, 1, "m "},
      {7, 9, " pixels"},
      {7, 13, ""},
      {7, 20, "度"},
      {8, 0, "隐藏"},
      {8, 28, "Change"},
      {9, 7, "That operation could not complete because an error occurred."},
      {9, 83, "Your sketch has been successfully converted to JavaDravelin format.\n\nDo you want to preview the result in your browser?"},
      {9, 129, "Changes to Tool Folder tools will not be saved when you exit Dravelin. \r\n\r\nTo save such changes, open the document and edit it directly; or copy the edited tool into an open document using Document Options."},
      {9, 131, "That table's columns do not contain plottable numeric data."},
      {10, 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {10, 18, "#%d"},
      {11, 0, "^A is an independent object."},
      {12, 3, " It does not currently exist because some of its parents do not exist."},
      {13, 128, "<H<T'\"'><SR80G1L1W2<%$>><T'\"'>>"},
      {14, 26, "0123456789.()pe"},
      {14, 36, "theta"},
      {15, 0, "^B. Match ^A..."},
      {15, 10, "...on ^A."},
      {16, 21, "Drag Selected ^C or Select Next ^B ^A"},
      {17, 60, "^A randomly on the plane ^s^S^o."},
      {17, 75, "at speed "},
      {18, 5, "Move ^A -> ^B"},
      {19, 1, "Opening..."},
      {20, 0, "208"},
      {20, 1, "Angle "},
      {21, 1, "help://hHome.htm"},
      {21, 44, "help://hTables.htm"},
      {23, 0, "帮助(&H)"},
      {23, 3, "Dravelin Help/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListString(c.list, c.item), c.text) << "list " << c.list << " item " << c.item;
  }
}

// The index into this string is the command row number, and a space stands for no shortcut, so the
// blanks are data. The last letter is at 108 and three spaces follow it; trimming them would leave
// 109 characters, and trimming the leading one would shift the letters to the wrong rows.
TEST(StringListsTest, ShortcutLettersHaveOneCharacterPerCommandRow) {
  std::string_view letters = ListString(3, 0);
  ASSERT_EQ(letters.size(), 112u);
  EXPECT_EQ(letters[1], 'M');
  EXPECT_EQ(letters[26], '`');
  EXPECT_EQ(letters[100], '8');
  EXPECT_EQ(letters[108], 'p');
}

TEST(StringListsTest, CopiesAreCutOnCharacters) {
  char small[8];
  // "显示所有隐藏对象(&S)": each Chinese character is three bytes; seven
  // bytes hold two characters and no half of the third.
  EXPECT_EQ(GetListStringN(1, 47, small, sizeof small), 6u);
  EXPECT_STREQ(small, "显示");
  char buffer[256];
  // The returned length leaves out the closing NUL.
  EXPECT_EQ(GetListString(19, 1, buffer), 10u);
  EXPECT_STREQ(buffer, "Opening...");
}

}  // namespace

namespace {

TEST(SeparatorStringsTest, LoadedOnceIntoOneBufferWithTheBuildTagTest) {
  // The fields below are read only after a successful load, so a failure ends the test here.
  ASSERT_TRUE(LoadSeparatorStrings());
  const SeparatorStrings& s = GetSeparatorStrings();
  EXPECT_STREQ(s.range, "...");
  EXPECT_EQ(s.rangeLength, 3u);
  EXPECT_STREQ(s.ellipsis, "...");
  EXPECT_EQ(s.ellipsisLength, 3u);
  EXPECT_STREQ(s.pi, "p");
  EXPECT_EQ(s.piLength, 1u);
  // Consecutive NUL-ended strings in one buffer.
  EXPECT_EQ(s.ellipsis, s.range + 4);
  // "..." takes four bytes with its NUL, hence the step of 4. The two equal "..." texts are
  // separate copies, and comparing pointers rather than text is what proves the layout.
  EXPECT_EQ(s.pi, s.ellipsis + 4);
  EXPECT_TRUE(CheckResourceBuildTag());
  EXPECT_TRUE(LoadStringListTable());
}

}  // namespace
