/*
 * Answers a numeric string id with its text by scanning one constant table of id and text pairs
 * from the top. The table is built at compile time and never changes, so a lookup needs no setup
 * and no lock. The rows are grouped by subject and not sorted by id (1426 stands before 213), so a
 * binary search would miss entries. An id without a row gives an empty string, not null.
 */
#include "winport/resource_strings.h"

#include <iterator>

namespace winport {

namespace {

// One row of the table. The text may hold marks that its user has to handle: & before an access
// key, a tab before a shortcut, %1 where a text is put in, %d for printf arguments, and \n between
// the fields of the document template, whose first field is empty. A changed text must keep these
// marks, and the %d pair its order.
struct ResourceStringRow {
  int32_t id;
  // Points to a string literal, which lives as long as the program and must not be freed or
  // written to. The literals have no u8 prefix, so their bytes are UTF-8 only when the compiler's
  // execution character set is.
  const char* text;
};

// id                          text
constexpr ResourceStringRow kResourceStrings[] = {
    {kStringLowMemoryText, "内存不足，请保存您的文件然后关闭一些程序在重新启动Dravelin。"},
    {kStringLowMemoryCaption, "内存不足"},
    {kStringAxisExponentMarker, "×10"},
    {kStringColorChooserCaption, "颜色选区器"},
    {kStringColorMenuLabel, "菜单颜色(&M):"},
    {kStringAddToColorMenu, "把颜色添加到菜单(&A)"},
    {kStringTextMenuTitle, "文本(&X)"},
    {kStringIncreaseSize, "增大尺寸(&C)\tAlt+>"},
    {kStringDecreaseSize, "减小尺寸(&D)\tAlt+<"},
    {kStringMotionBarTitle, "运动控制台"},
    {kStringTextPaletteTitle, "文本栏"},
    {kStringNotationBarTitle, "符号"},
    {kStringScriptViewTitle, "脚本视图"},
    {kStringCtrlPlus, "Ctrl+"},
    {kStringShiftCtrlPlus, "Shift+Ctrl+"},
    {kStringAltPlus, "Alt+"},
    {kStringShiftPlus, "Shift+"},
    {kStringDeleteKey, "Del"},
    {kStringToolFolderName, "工具文件夹/"},
    {kStringPreferencesFileName, "Dravelin Preferences.dat"},
    {kStringNewCustomToolStatus, "从选种对象新建一个自定义工具"},
    {kStringToolOptionsStatus, "使用工具选项对话框管理自定义工具"},
    {kStringShowToolScriptStatus, "以脚本方式显示当前选中工具"},
    {kStringChooseToolStatus, "选择这个工具用于画板"},
    {kStringSecondCopyQuestion, "Do you really want to run a second copy of Dravelin?"},
    {kStringApplicationTitle, "Dravelin"},
    // Written here: the class library's menu texts and its failure message.
    {kStringMenuNew, "新建(&N)"},
    {kStringMenuOpen, "打开(&O)..."},
    {kStringMenuPrintSetup, "打印设置(&R)..."},
    {kStringMenuExit, "退出(&X)"},
    {kStringMenuWindow, "窗口(&W)"},
    {kStringMenuCascade, "层叠(&C)"},
    {kStringMenuTile, "平铺(&T)"},
    {kStringMenuArrange, "排列图标(&A)"},
    {kStringMenuHelp, "帮助(&H)"},
    {kStringMenuHelpTopics, "帮助主题(&H)"},
    {kStringMenuAbout, "关于 Dravelin(&A)..."},
    {kStringCommandFailed, "Command failed."},
    {kStringDocumentTemplate, "\n画板\n画板\nDravelin文档 (*.dvl)\n.dvl\nDravelin.Document\nDravelinDocument"},
    {kStringOpenFileTypes, "Dravelin文件 (*.dvl;*.dv4)"},
    {kStringAllFileTypes, "所有文件 (*.*)"},
    {kStringHandheldFileType, "Tessaly Dravelin 文档(*.dv4)"},
    {kStringWebPageFileType, "HTML/Java Dravelin文档 (*.htm)"},
    {kStringEnhancedMetafileType, "增强图元文件 (*.emf)"},
    {kStringPlaceableMetafileType, "Windows 图元文件 (*.wmf)"},
    {kStringOpenTitle, "Open"},
    {kStringSaveAs, "Save As"},
    {kStringUntitled, "Untitled"},
    {kStringSaveCopyAs, "Save Copy As"},
    {kStringSaveFailed, "Failed to save document."},
    {kStringSaveChanges, "Save changes to %1?"},
    {kStringFileNotFound, "%1 was not found."},
    {kStringCannotOpenDocument, "Failed to open document %1."},
    // Written here: no shipped text asks before a link leaves for another program.
    {kStringOpenOtherLink, "This link is opened by another program:\n\n%1\n\nDo you want to open it?"},
    // Written here: the file dialog's own checks.
    {kStringFileMustExist, "%1\n找不到文件。\n请检查文件名是否正确，然后重试。"},
    {kStringPathMustExist, "%1\n路径不存在。\n请检查路径是否正确，然后重试。"},
    {kStringFileReadOnly, "%1\n此文件为只读文件。\n请使用其他文件名重试。"},
    {kStringConfirmReplace, "%1 已存在。\n要替换它吗？"},
    {kStringArrowTool, "选择箭头工具"},
    {kStringPointTool, "点工具"},
    {kStringCompassTool, "圆规工具"},
    {kStringStraightedgeTool, "直尺工具"},
    {kStringTextTool, "文本工具"},
    {kStringCustomTool, "自定义工具"},
    {kStringIntegerRange, "请输入一个在%d于%d之间的值"},
    {kStringValidNumber, "You must enter a valid number."},
    {kStringValueNeeded, "Value Needed"},
    // Written here: the expression fields' refusal has no id of its own in the sources.
    {kStringValidExpression, "Please enter a valid expression."},
    {kStringTypeValidNumber, "Please type a valid number."},
    {kStringButtonOk, "确定(&O)"},
    {kStringButtonCancel, "取消(&C)"},
    {kStringButtonYes, "是(&S)"},
    {kStringButtonNo, "否(&N)"},
    {kStringButtonHelp, "帮助(&H)"},
    {kStringProgressCancel, "取消"},
};

}  // namespace

const char* ResourceString(int32_t id) {
  // The first match wins, so a second row with the same id would never be found.
  for (const ResourceStringRow& row : kResourceStrings) {
    if (row.id == id) return row.text;
  }
  // Callers can use the result without a null test, but cannot tell an unknown id from an empty
  // text.
  return "";
}

}  // namespace winport
