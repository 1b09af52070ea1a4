#include "core/commands/command_rows.h"
#include "core/commands/command_table.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "interact/targets/pointer_targets.h"
#include "interact/toolbox/toolbox.h"
#include "interact/tools/construction.h"

namespace {

// What Select All selects with each tool.
//   tool               text item                 type
constexpr struct {
  int32_t tool;
  int32_t text;
  int32_t type;
} kSelectAllRows[] = {
    {kToolPoint, 86, 4},     // "选择所有点(&A)"
    {kToolSegment, 87, 14},  // "选择所有线段(&A)"
    {kToolRay, 88, 13},      // "选择所有射线(&A)"
    {kToolLine, 89, 12},     // "选择所有直线(&A)"
    {kToolCompass, 90, 22},  // "选择所有圆(&A)"
    {kToolText, 91, 17},     // "选择所有文本(&A)"
};
constexpr int32_t kSelectAllText = 85;  // "全选(&A)": the arrows and the custom tools
constexpr int32_t kEveryObject = 1;

}  // namespace

int32_t SelectAllCommandState(int32_t, int32_t, int32_t* text, int32_t* marks, int32_t* handler,
                              uint32_t* parameter) {
  int32_t tool = ActiveTool();
  *text = kSelectAllText;
  *parameter = kEveryObject;
  for (const auto& row : kSelectAllRows) {
    if (row.tool != tool) continue;
    *text = row.text;
    *parameter = static_cast<uint32_t>(row.type);
  }
  *marks = 0;
  *handler = kHandlerSelectAll;
  return FrontPage() ? 1 : 0;
}

/* With the page's text editor open, its whole text; else every object of the type. */
int32_t SelectAllCommand(uint32_t type) {
  Sketch* page = CurrentPage();
  if (!page) return 0;
  if (page->activeEditor) {
    targets::EditorSelectAll(page->activeEditor);
    return 1;
  }
  SelectAllOfType(static_cast<int32_t>(type));
  return 1;
}

void InstallSelectAllCommand() {
  RegisterCommandStateFunction(kStateSelectAll, SelectAllCommandState);
  RegisterCommandHandler(kHandlerSelectAll, SelectAllCommand);
}
