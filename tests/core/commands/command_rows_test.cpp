// The command rows as data: the position table, the rows' groups, flags and
// texts, and the shortcut letters.
#include "core/commands/command_rows.h"

#include <gtest/gtest.h>

#include <set>

#include "core/base/string_lists.h"

namespace {

TEST(CommandRows, PositionsMapToRows) {
  struct Case {
    int32_t position, row;  // row -1: none
  };
  // Positions and rows agree up to 83, then part ways with no fixed shift: position 87 is row 84,
  // 88 is row 86 and 108 is row 85. Code must go through the lookup rather than add an offset.
  // Positions 0 to 114 less the empty 84 to 86 make 112, the number of rows.
  const Case cases[] = {{0, 0},    {46, 46},  {83, 83},   {84, -1},  {85, -1}, {86, -1}, {87, 84}, {88, 86},
                        {105, 104}, {106, 90}, {107, 105}, {108, 85}, {114, 111}, {115, -1}, {-1, -1}};
  for (const Case& c : cases) {
    // No case expects -7, so a lookup that reports success without writing the row is caught.
    // After a failed lookup the row is not looked at.
    int32_t row = -7;
    EXPECT_EQ(CommandRowAtPosition(c.position, &row), c.row >= 0) << c.position;
    if (c.row >= 0) {
      EXPECT_EQ(row, c.row) << c.position;
    }
  }
  // Every row has exactly one position.
  std::multiset<int32_t> rows;
  // Rows are gathered in a multiset because a plain set would hide a row reached from two
  // positions.
  for (int32_t p = 0; p < kCommandPositionCount; ++p) {
    int32_t row;
    if (CommandRowAtPosition(p, &row)) rows.insert(row);
  }
  ASSERT_EQ(rows.size(), 112u);
  // Together with the total of 112, a count of one for each row also rules out any row number
  // beyond the table.
  for (int32_t r = 0; r < kCommandRowCount; ++r) EXPECT_EQ(rows.count(r), 1u) << r;
}

TEST(CommandRows, ShowTheirTextsFromListOne) {
  struct Case {
    int32_t row;
    const char* text;
  };
  // The cases are keyed by row, so their order is free. A text does not identify a row: rows 40
  // and 107 share one, as do rows 36 and 86.
  const Case cases[] = {
      {0, "对象上的点(&P)"},
      {1, "中点(&M)"},
      {2, "交点(&I)"},
      {3, "线段(&S)"},
      {4, "平行线(&E)"},
      {5, "垂线(&D)"},
      {6, "角平分线(&B)"},
      {7, "由圆心和点绘圆(&C)"},
      {8, "由圆心和半径绘圆(&R)"},
      {9, "内部(&L)"},
      {10, "平移(&T)..."},
      {11, "旋转(&R)..."},
      {12, "缩放(&D)..."},
      {13, "镜像(&F)"},
      {14, "标记(&M)"},
      {15, "退出(&Q)"},
      {16, "打开(&O)..."},
      {17, "保存(&S)"},
      {18, "另存为(&A)..."},
      {19, "轨迹(&U)"},
      {20, "隐藏对象(&H)"},
      {21, "显示所有隐藏对象(&S)"},
      {22, "新建画板(&N)"},
      {23, "撤销(&U)"},
      {24, "重复(&R)"},
      {25, "分割/合并(&S)"},
      {26, "动画(&A)"},
      {27, "痕迹(&R)"},
      {28, "增加速度(&I)"},
      {29, "降低速度(&D)"},
      {30, "删除(&D)"},
      {31, "关于Dravelin(&A)"},
      {32, "长度(&L)"},
      {33, "距离(&D)"},
      {34, "周长(&P)"},
      {35, "圆周长(&C)"},
      {36, "角度(&A)"},
      {37, "面积(&E)"},
      {38, "扇形顶角(&G)"},
      {39, "弧长(&L)"},
      {40, "斜率(&S)"},
      {41, "半径(&R)"},
      {42, "比例(&O)"},
      {43, "计算(&U)..."},
      {44, "坐标系(&T)"},
      {45, "方程(&E)"},
      {47, "选择父对象(&N)"},
      {48, "选择子对象(&H)"},
      {49, "显示/隐藏(&H)"},
      {50, "动画(&A)..."},
      {51, "移动(&M)..."},
      {52, "链接(&L)..."},
      {53, "滚动(&S)..."},
      {54, "定义坐标系(&D)"},
      {55, "标记坐标系(&M)"},
      {56, "显示网格(&G)"},
      {58, "绘制点(&P)..."},
      {59, "绘制新函数(&F)..."},
      {63, "直线(&L)"},
      {64, "射线(&Y)"},
      {65, "擦除痕迹(&E)"},
      {66, "停止动画(&S)"},
      {67, "显示标签(&L)"},
      {68, "标记中心(&C)"},
      {69, "标记镜面(&M)"},
      {70, "标记角度(&A)"},
      {71, "标记比例(&O)"},
      {72, "标记距离(&S)"},
      {73, "标记向量(&V)"},
      {75, "属性(&O)..."},
      {76, "显示工具箱(&B)"},
      {77, "横坐标 (&X)"},
      {78, "纵坐标 (&Y)"},
      {79, "长度/距离(&L)"},
      {80, "周长(&P)"},
      {81, "虚线(&D)"},
      {82, "细线(&N)"},
      {83, "粗线(&K)"},
      {84, "文本样式(&X)..."},
      {85, "显示文本栏(&T)"},
      {86, "角度(&A)"},
      {87, "关闭(&C)"},
      {88, "展示(&P)..."},
      {89, "参数(&P)..."},
      {90, "其他(&O)..."},
      {91, "显示运动控制台(&M)"},
      {92, "新建函数(&N)..."},
      {93, "文档选项(&D)..."},
      {94, "页面设置(&G)..."},
      {95, "打印预览(&V)..."},
      {96, "打印(&P)..."},
      {97, "剪切(&T)"},
      {98, "复制(&C)"},
      {100, "清除(&E)"},
      {101, "圆上的弧(&A)"},
      {102, "过三点的弧 (&3)"},
      {103, "派生(&V)"},
      {104, "迭代(&I)..."},
      {105, "编辑定义(&E)..."},
      {106, "坐标系距离(&I)"},
      {107, "斜率(&S)"},
      {108, "新参数(&W)..."},
      {109, "&Tabulate"},
      {110, "&Add Table Data..."},
      {111, "R&emove Table Data..."},
      {46, "全选(&A)"},
      {57, "对齐点(&S)"},
      {60, "极坐标网格(&P)"},
      {61, "方形网格(&S)"},
      {62, "矩形网格(&R)"},
      {74, "参数选项(&F)..."},
      {99, "粘贴(&P)"},
  };
  ASSERT_EQ(std::size(cases), 112u);
  // The row stores an item number of list 1, not the text, so moving items in that list changes
  // what the commands show. The pointer is used unchecked, which needs case rows within 0 to 111.
  for (const Case& c : cases) EXPECT_EQ(ListString(1, GetCommandRow(c.row)->defaultText), c.text) << c.row;
}

/* The rows whose flags have all of the bits. */
std::set<int32_t> RowsWithFlags(uint8_t bits) {
  std::set<int32_t> rows;
  for (int32_t r = 0; r < kCommandRowCount; ++r) {
    // Comparing with the whole mask asks for all of its bits; a test for nonzero would accept a
    // row having just one of them. With the mask 0x25, flags of 0x05 do not match.
    if ((GetCommandRow(r)->flags & bits) == bits) rows.insert(r);
  }
  return rows;
}

TEST(CommandRows, FlagsSayWhenARowMayRun) {
  // The sets hold row numbers, not positions. The flags are independent: row 67 may run during a
  // mouse action but is not in the low-memory set, while row 66 is in both.
  EXPECT_EQ(RowsWithFlags(kRowRunsDuringMouse), (std::set<int32_t>{27, 28, 29, 57, 65, 66, 67, 76, 85}));
  EXPECT_EQ(RowsWithFlags(kRowRunsWhenMemoryLow),
            (std::set<int32_t>{14, 15, 17, 18, 23, 24, 27, 28, 29, 31, 46, 47, 48, 55, 57, 65, 66, 76, 81, 82, 83, 85,
                               87, 91}));
  EXPECT_EQ(RowsWithFlags(kRowKeepsTextEditing),
            (std::set<int32_t>{23, 24, 31, 46, 76, 84, 85, 90, 97, 98, 99, 100}));
  EXPECT_EQ(RowsWithFlags(kRowMarksFromParameter), (std::set<int32_t>{26, 28, 29, 43, 58, 59, 66, 92}));
  // Whole bytes are compared here, so bits outside the four sets above are checked as well: row 30
  // has 0x02 and appears in none of them. Rows 17 and 23 differ only in 0x20, and only row 23 is
  // in the text-editing set, so that flag needs 0x20.
  EXPECT_EQ(GetCommandRow(15)->flags, 0x01);
  EXPECT_EQ(GetCommandRow(17)->flags, 0x05);
  EXPECT_EQ(GetCommandRow(30)->flags, 0x02);
  EXPECT_EQ(GetCommandRow(23)->flags, 0x25);
}

TEST(CommandRows, GroupsAndStateFunctions) {
  std::set<int32_t> group7, group8, group14;
  for (int32_t r = 0; r < kCommandRowCount; ++r) {
    const CommandRow* row = GetCommandRow(r);
    EXPECT_LT(row->group, kCommandGroupCount);
    EXPECT_LT(row->stateFunction, kCommandStateCount);
    EXPECT_NE(row->stateFunction, kStateUnused4);
    if (row->stateFunction == kStateProgram) {
      EXPECT_TRUE(row->group == 1 || row->group == 7 || row->group == 8 || row->group == 14) << r;
      // A kStateProgram row carries its own row number as argument, so inserting or moving rows
      // means renumbering these arguments too.
      EXPECT_EQ(row->stateArgument, r);
      if (row->group == 7) group7.insert(r);
      if (row->group == 8) group8.insert(r);
      if (row->group == 14) group14.insert(r);
    }
  }
  // These three sets are exact, so giving another kStateProgram row one of these groups means
  // extending its set here. Group 1 is allowed above but its rows are not listed.
  EXPECT_EQ(group7, (std::set<int32_t>{26, 66, 81, 82, 83, 90, 104}));
  EXPECT_EQ(group8, (std::set<int32_t>{28, 29, 91}));
  EXPECT_EQ(group14, (std::set<int32_t>{84, 97, 98, 100}));
  // Generic rows keep their text and handler in the argument.
  EXPECT_EQ(static_cast<uint16_t>(GetCommandRow(15)->stateArgument), 39 << 8 | 6);
  // The text number is in the high byte and the handler in the low one: 192 * 256 + 59 = 49211.
  // That is above 32767, so the cast makes the comparison hold even where the argument is kept as
  // a signed 16-bit value.
  EXPECT_EQ(static_cast<uint16_t>(GetCommandRow(108)->stateArgument), 192 << 8 | 59);
  EXPECT_EQ(GetCommandRow(23)->group, 6);
  EXPECT_EQ(GetCommandRow(24)->stateArgument, 1);
  // Row numbers outside 0 to 111 give a null pointer, which callers must check before reading a
  // field.
  EXPECT_EQ(GetCommandRow(-1), nullptr);
  EXPECT_EQ(GetCommandRow(112), nullptr);
}

TEST(CommandRows, ShortcutsComeFromTheShortcutString) {
  // Letter case matters, and a letter may serve two rows, as '8' does for 30 and 100, so a search
  // by letter can find more than one row. Row 112 is past the end and reads as a space, the same
  // as a row without a shortcut.
  const std::pair<int32_t, char> cases[] = {{1, 'M'},  {2, 'I'},  {15, 'Q'}, {17, 'S'}, {23, 'Z'}, {24, 'R'},
                                            {26, '`'}, {30, '8'}, {43, '='}, {68, 'f'}, {85, 't'}, {100, '8'},
                                            {108, 'p'}, {0, ' '},  {111, ' '}, {112, ' '}};
  for (auto [row, letter] : cases) EXPECT_EQ(CommandShortcut(row), letter) << row;
  // One character per row: a command row added without a character here would put the string and
  // the table out of step.
  EXPECT_EQ(ListString(3, 0).size(), 112u);
}

}  // namespace
