#include "core/commands/command_rows.h"

#include <array>

#include "core/base/string_lists.h"

namespace {

/* The generic state argument: the text item in bits 8-15, the handler in bits 0-7. */
constexpr int16_t TextAndHandler(int text, int handler) { return static_cast<int16_t>(text << 8 | handler); }

// The rows. Columns: state argument, group, state function, flags, default
// text (string list 1); the comment names the row and its default text.
constexpr CommandRow kCommandRows[] = {
    {0, 1, kStateProgram, 0x00, 21},                          // kRowPointOnObject 对象上的点(&P)
    {1, 1, kStateProgram, 0x00, 4},                           // kRowMidpoint 中点(&M)
    {2, 1, kStateProgram, 0x00, 19},                          // kRowIntersection 交点(&I)
    {3, 1, kStateProgram, 0x00, 11},                          // kRowSegment 线段(&S)
    {4, 1, kStateProgram, 0x00, 2},                           // kRowParallel 平行线(&E)
    {5, 1, kStateProgram, 0x00, 0},                           // kRowPerpendicular 垂线(&D)
    {6, 1, kStateProgram, 0x00, 10},                          // kRowAngleBisector 角平分线(&B)
    {7, 1, kStateProgram, 0x00, 6},                           // kRowCircleByCentrePoint 由圆心和点绘圆(&C)
    {8, 1, kStateProgram, 0x00, 7},                           // kRowCircleByCentreRadius 由圆心和半径绘圆(&R)
    {9, 1, kStateProgram, 0x00, 13},                          // kRowInterior 内部(&L)
    {10, 1, kStateProgram, 0x00, 24},                         // kRowTranslate 平移(&T)...
    {11, 1, kStateProgram, 0x00, 25},                         // kRowRotate 旋转(&R)...
    {12, 1, kStateProgram, 0x00, 26},                         // kRowDilate 缩放(&D)...
    {13, 1, kStateProgram, 0x00, 27},                         // kRowReflect 镜像(&F)
    {14, 1, kStateProgram, 0x03, 28},                         // kRowMark 标记(&M)
    {TextAndHandler(39, 6), 0, kStateGeneric, 0x01, 39},      // kRowQuit 退出(&Q)
    {TextAndHandler(40, 7), 0, kStateGeneric, 0x00, 40},      // kRowOpen 打开(&O)...
    {0, 4, kStateSave, 0x05, 42},                             // kRowSave 保存(&S)
    {TextAndHandler(43, 8), 2, kStateWithPage, 0x01, 43},     // kRowSaveAs 另存为(&A)...
    {19, 1, kStateProgram, 0x00, 44},                         // kRowLocus 轨迹(&U)
    {20, 1, kStateProgram, 0x02, 45},                         // kRowHide 隐藏对象(&H)
    {0, 12, kStateShowAllHidden, 0x04, 47},                   // kRowShowAllHidden 显示所有隐藏对象(&S)
    {TextAndHandler(48, 12), 0, kStateGeneric, 0x00, 48},     // kRowNew 新建画板(&N)
    {0, 6, kStateUndoRedo, 0x25, 49},                         // kRowUndo 撤销(&U)
    {1, 6, kStateUndoRedo, 0x25, 51},                         // kRowRedo 重复(&R)
    {0, 7, kStateSplitMerge, 0x02, 53},                       // kRowSplitMerge 分割/合并(&S)
    {26, 7, kStateProgram, 0x08, 61},                         // kRowAnimate 动画(&A)
    {27, 1, kStateProgram, 0x13, 63},                         // kRowTrace 痕迹(&R)
    {28, 8, kStateProgram, 0x19, 65},                         // kRowIncreaseSpeed 增加速度(&I)
    {29, 8, kStateProgram, 0x19, 66},                         // kRowDecreaseSpeed 降低速度(&D)
    {30, 1, kStateProgram, 0x02, 67},                         // kRowDelete 删除(&D)
    {TextAndHandler(69, 22), 0, kStateGeneric, 0x25, 69},     // kRowAbout 关于Dravelin(&A)
    {32, 1, kStateProgram, 0x02, 70},                         // kRowLength 长度(&L)
    {33, 1, kStateProgram, 0x02, 71},                         // kRowDistance 距离(&D)
    {34, 1, kStateProgram, 0x02, 72},                         // kRowPerimeter 周长(&P)
    {35, 1, kStateProgram, 0x02, 73},                         // kRowCircumference 圆周长(&C)
    {36, 1, kStateProgram, 0x00, 74},                         // kRowAngle 角度(&A)
    {37, 1, kStateProgram, 0x02, 75},                         // kRowArea 面积(&E)
    {38, 1, kStateProgram, 0x00, 76},                         // kRowArcAngle 扇形顶角(&G)
    {39, 1, kStateProgram, 0x00, 77},                         // kRowArcLength 弧长(&L)
    {40, 1, kStateProgram, 0x02, 78},                         // kRowSlope 斜率(&S)
    {41, 1, kStateProgram, 0x02, 79},                         // kRowRadius 半径(&R)
    {42, 1, kStateProgram, 0x00, 80},                         // kRowRatio 比例(&O)
    {43, 1, kStateProgram, 0x08, 81},                         // kRowCalculate 计算(&U)...
    {44, 1, kStateProgram, 0x02, 82},                         // kRowCoordinates 坐标系(&T)
    {45, 1, kStateProgram, 0x02, 83},                         // kRowEquation 方程(&E)
    {23, 10, kStateSelectAll, 0x25, 85},                      // kRowSelectAll 全选(&A)
    {47, 1, kStateProgram, 0x03, 92},                         // kRowSelectParents 选择父对象(&N)
    {48, 1, kStateProgram, 0x03, 93},                         // kRowSelectChildren 选择子对象(&H)
    {49, 1, kStateProgram, 0x00, 94},                         // kRowHideShowButton 显示/隐藏(&H)
    {50, 1, kStateProgram, 0x00, 95},                         // kRowAnimateButton 动画(&A)...
    {51, 1, kStateProgram, 0x00, 96},                         // kRowMoveButton 移动(&M)...
    {TextAndHandler(145, 25), 2, kStateWithPage, 0x00, 145},  // kRowLinkButton 链接(&L)...
    {53, 1, kStateProgram, 0x00, 146},                        // kRowScrollButton 滚动(&S)...
    {54, 1, kStateProgram, 0x00, 97},                         // kRowDefineCoordinates 定义坐标系(&D)
    {55, 1, kStateProgram, 0x03, 98},                         // kRowMarkCoordinates 标记坐标系(&M)
    {0, 12, kStateGrid, 0x04, 99},                            // kRowGrid 显示网格(&G)
    {0, 11, kStateSnap, 0x15, 103},                           // kRowSnapToGrid 对齐点(&S)
    {58, 1, kStateProgram, 0x08, 104},                        // kRowPlotPoints 绘制点(&P)...
    {59, 1, kStateProgram, 0x08, 108},                        // kRowPlotNewFunction 绘制新函数(&F)...
    {0, 11, kStateGridForm, 0x04, 109},                       // kRowPolarGrid 极坐标网格(&P)
    {0, 11, kStateGridForm, 0x04, 110},                       // kRowSquareGrid 方形网格(&S)
    {0, 11, kStateGridForm, 0x04, 111},                       // kRowRectangularGrid 矩形网格(&R)
    {63, 1, kStateProgram, 0x00, 116},                        // kRowLine 直线(&L)
    {64, 1, kStateProgram, 0x00, 118},                        // kRowRay 射线(&Y)
    {0, 13, kStateEraseTraces, 0x15, 120},                    // kRowEraseTraces 擦除痕迹(&E)
    {66, 7, kStateProgram, 0x19, 121},                        // kRowStopAnimation 停止动画(&S)
    {67, 1, kStateProgram, 0x12, 127},                        // kRowShowLabels 显示标签(&L)
    {68, 1, kStateProgram, 0x02, 32},                         // kRowMarkCentre 标记中心(&C)
    {69, 1, kStateProgram, 0x02, 29},                         // kRowMarkMirror 标记镜面(&M)
    {70, 1, kStateProgram, 0x02, 33},                         // kRowMarkAngle 标记角度(&A)
    {71, 1, kStateProgram, 0x02, 35},                         // kRowMarkRatio 标记比例(&O)
    {72, 1, kStateProgram, 0x02, 37},                         // kRowMarkDistance 标记距离(&S)
    {73, 1, kStateProgram, 0x02, 34},                         // kRowMarkVector 标记向量(&V)
    {0, 3, kStateSettings, 0x04, 125},                        // kRowSettings 参数选项(&F)...
    {75, 1, kStateProgram, 0x02, 133},                        // kRowProperties 属性(&O)...
    {0, 9, kStateToolbox, 0x35, 134},                         // kRowToolbox 显示工具箱(&B)
    {77, 1, kStateProgram, 0x02, 131},                        // kRowAbscissa 横坐标 (&X)
    {78, 1, kStateProgram, 0x02, 132},                        // kRowOrdinate 纵坐标 (&Y)
    {79, 1, kStateProgram, 0x02, 136},                        // kRowLengthDistance 长度/距离(&L)
    {80, 1, kStateProgram, 0x02, 72},                         // kRowPerimeterMeasure 周长(&P)
    {81, 7, kStateProgram, 0x03, 138},                        // kRowDashed 虚线(&D)
    {82, 7, kStateProgram, 0x03, 139},                        // kRowThin 细线(&N)
    {83, 7, kStateProgram, 0x03, 140},                        // kRowThick 粗线(&K)
    {84, 14, kStateProgram, 0x22, 141},                       // kRowTextStyle 文本样式(&X)...
    {0, 15, kStateTextBar, 0x35, 185},                        // kRowTextBar 显示文本栏(&T)
    {86, 1, kStateProgram, 0x00, 74},                         // kRowAngleMeasure 角度(&A)
    {0, 4, kStateClose, 0x05, 151},                           // kRowClose 关闭(&C)
    {88, 1, kStateProgram, 0x00, 152},                        // kRowPresentationButton 展示(&P)...
    {89, 1, kStateProgram, 0x00, 155},                        // kRowColourByParameter 参数(&P)...
    {90, 7, kStateProgram, 0x22, 156},                        // kRowOtherColour 其他(&O)...
    {91, 8, kStateProgram, 0x05, 153},                        // kRowMotionController 显示运动控制台(&M)
    {92, 1, kStateProgram, 0x08, 159},                        // kRowNewFunction 新建函数(&N)...
    {TextAndHandler(163, 41), 2, kStateWithPage, 0x04, 163},  // kRowDocumentOptions 文档选项(&D)...
    {TextAndHandler(164, 58), 2, kStateWithPage, 0x00, 164},  // kRowPageSetup 页面设置(&G)...
    {TextAndHandler(165, 57), 2, kStateWithPage, 0x00, 165},  // kRowPrintPreview 打印预览(&V)...
    {TextAndHandler(166, 56), 2, kStateWithPage, 0x04, 166},  // kRowPrint 打印(&P)...
    {97, 14, kStateProgram, 0x20, 167},                       // kRowCut 剪切(&T)
    {98, 14, kStateProgram, 0x20, 168},                       // kRowCopy 复制(&C)
    {0, 5, kStatePaste, 0x24, 169},                           // kRowPaste 粘贴(&P)
    {100, 14, kStateProgram, 0x20, 179},                      // kRowClear 清除(&E)
    {101, 1, kStateProgram, 0x00, 170},                       // kRowArcOnCircle 圆上的弧(&A)
    {102, 1, kStateProgram, 0x00, 171},                       // kRowArcThroughPoints 过三点的弧 (&3)
    {103, 1, kStateProgram, 0x02, 172},                       // kRowDerivative 派生(&V)
    {104, 7, kStateProgram, 0x00, 174},                       // kRowIterate 迭代(&I)...
    {105, 1, kStateProgram, 0x02, 184},                       // kRowEditDefinition 编辑定义(&E)...
    {106, 1, kStateProgram, 0x02, 190},                       // kRowCoordinateDistance 坐标系距离(&I)
    {107, 1, kStateProgram, 0x02, 191},                       // kRowCoordinateSlope 斜率(&S)
    {TextAndHandler(192, 59), 2, kStateWithPage, 0x04, 192},  // kRowNewParameter 新参数(&W)...
    {109, 1, kStateProgram, 0x00, 193},                       // kRowTabulate &Tabulate
    {110, 1, kStateProgram, 0x02, 194},                       // kRowAddTableData &Add Table Data...
    {111, 1, kStateProgram, 0x02, 195},                       // kRowRemoveTableData R&emove Table Data...
};
static_assert(std::size(kCommandRows) == kCommandRowCount, "112 command rows");

// The position table: positions 0-83 are rows 0-83, 84-86 have no row, and
// 87-114 hold the rows added later.
constexpr std::array<uint8_t, kCommandPositionCount> kCommandPositions = [] {
  std::array<uint8_t, kCommandPositionCount> positions{};
  for (int p = 0; p < 84; ++p) positions[p] = static_cast<uint8_t>(p);
  positions[84] = positions[85] = positions[86] = kNoCommandRow;
  constexpr uint8_t kLater[] = {84, 86, 87, 88,  89,  91,  92,  93, 94, 95,  96,  97,  98,  99,
                                100, 101, 102, 103, 104, 90, 105, 85, 106, 107, 108, 109, 110, 111};
  static_assert(std::size(kLater) == kCommandPositionCount - 87);
  for (size_t i = 0; i < std::size(kLater); ++i) positions[87 + i] = kLater[i];
  return positions;
}();

constexpr int kShortcutList = 3;
constexpr int kShortcutItem = 0;

}  // namespace

const CommandRow* GetCommandRow(int32_t row) {
  if (row < 0 || row >= kCommandRowCount) return nullptr;
  return &kCommandRows[row];
}

bool CommandRowAtPosition(int32_t position, int32_t* row) {
  if (position < 0 || position >= kCommandPositionCount) return false;
  uint8_t r = kCommandPositions[static_cast<size_t>(position)];
  if (r == kNoCommandRow) return false;
  if (row) *row = r;
  return true;
}

char CommandShortcut(int32_t row) {
  std::string_view shortcuts = ListString(kShortcutList, kShortcutItem);
  if (row < 0 || static_cast<size_t>(row) >= shortcuts.size()) return ' ';
  return shortcuts[static_cast<size_t>(row)];
}
