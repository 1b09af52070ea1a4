// Matching the selection to the current tool's givens, the Script View's
// prompt, and the givens the construction run asks to be clicked.
#include <cstdint>
#include <string_view>

#include "core/base/message_argument.h"
#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/base/work_array.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "core/services/ui_services.h"
#include "interact/tools/stored_construction.h"
#include "interact/tools/tool_use/tool_use_state.h"
#include "text/labels/auto_labels.h"
#include "text/labels/templates.h"

namespace {

// Prompt items of string list 13.
enum PromptItem : int {
  kPromptClick = 119,               // "To use this tool, click ^A|b to match ^B ^A ^C."
  kPromptClickOrConstruct = 120,    // "To use this tool, click or construct ^A|b ..."
  kPromptFirstSelect = 121,         // "To apply to selections, first select ^A|b ..."
  kPromptSelectionDoesNotFit = 122,
  kPromptNextSelect = 123,          // "To apply to selections, next select ^A|b ..."
  kPromptWordGiven = 124,           // "Given"
  kPromptWordAssumed = 125,         // "Assumed"
};

constexpr size_t kLabelBytes = 256;

}  // namespace

// Greedy, in one pass with no backtracking. With givens (assumed coordinate system, point, point)
// and two selected points, the first given passes with null, both points pair, and the answer is
// 3. One selected point gives 2, and a third point is left over and gives -1. On -1, paired may
// already be partly written.
int32_t PairSelectionWithGivens(const Sketch* tool, const Sketch* page, SketchObject** paired) {
  if (!tool || !page) return -1;
  WorkArray<SketchObject*, 16> selected;  // newest first
  for (SketchObject* o = page->selectionHead; o; o = o->selectionLink) {
    if (!selected.Push(o)) return -1;
  }
  size_t left = selected.Size();
  int32_t passed = 0;
  for (int32_t i = 0; i < tool->givenCount; ++i) {
    int32_t type = ToolGivenType(tool, i);
    // The array runs newest first, so its last entry is the earliest selected object not yet used.
    SketchObject* next = left > 0 ? selected[left - 1] : nullptr;
    if (next && TypeIsA(next->type, type)) {
      if (paired) paired[i] = next;
      --left;
    } else if (type == kCoordinateSystemType && IsAssumedGiven(ToolGiven(tool, i))) {
      if (paired) paired[i] = nullptr;
    } else {
      break;
    }
    ++passed;
  }
  return left > 0 ? -1 : passed;
}

int32_t GivenRow(int32_t i) {
  const ToolUseState& u = ToolUse();
  int32_t assumed = AssumedGivenCount(u.tool);
  bool mixed = u.tool && assumed > 0 && assumed < u.tool->givenCount;
  // Row 1 is a heading, so given 0 is on row 2. With 2 assumed givens of 5, given 1 is on row 3,
  // the blank row and "Given:" take rows 4 and 5, and given 2 is on row 6.
  return i + (mixed && i >= assumed ? 4 : 2);
}

void MatchSelectionToGivens() {
  ToolUseState& u = ToolUse();
  // Cancelling returns the state to kToolMatching, so the code below goes on to match the new
  // front page.
  if (u.state == kToolStepping && u.targetPage != FrontPage()) CancelToolUse();
  Sketch* front = FrontPage();
  if (!u.tool || u.state != kToolMatching || !front) return;
  int32_t position = PairSelectionWithGivens(u.tool, front, nullptr);
  if (position == u.position) return;
  u.position = position;
  RefreshScriptViewStatus();
  RefreshToolRows(0);
}

bool GetToolStepPrompt(char* text, int32_t size, bool* applyEnabled) {
  if (text && size > 0) text[0] = '\0';
  *applyEnabled = false;
  const ToolUseState& u = ToolUse();
  if (!u.tool || !FrontPage()) return false;
  if (u.state == kToolStepping) {
    *applyEnabled = true;
    return false;
  }
  int32_t item;
  if (u.state == kToolMatching) {
    // The same two conditions let BeginStepping start: every given passed, and at least one object
    // beyond the givens to make.
    if (u.position == u.tool->givenCount) {
      *applyEnabled = u.tool->toolObjectCount > u.tool->givenCount;
      return false;
    }
    // An assumed coordinate system can pass with nothing selected, so position may be 1 and the
    // "next select" prompt appear for an empty selection.
    item = u.position < 0 ? kPromptSelectionDoesNotFit : u.position == 0 ? kPromptFirstSelect : kPromptNextSelect;
  } else {
    item = u.mayConstruct ? kPromptClickOrConstruct : kPromptClick;
  }
  // A caller may pass no buffer to learn only whether there is a prompt and whether applying is
  // enabled.
  if (!text || size <= 0) return true;
  int32_t index = u.position < 0 ? 0 : u.position;
  SketchObject* given = ToolGiven(u.tool, index);
  char label[kLabelBytes] = "";
  if (given) {
    ScopedCurrentPage tool(u.tool);
    CopyUtf8(label, sizeof label, LabelText(given));
  }
  // The order matters: the templates refer to these by position as ^A, ^B and ^C.
  const MessageArgument arguments[] = {
      {kArgumentTypeName, nullptr, ToolGivenType(u.tool, index), 0},
      {kArgumentListItem, nullptr, kScriptList, IsAssumedGiven(given) ? kPromptWordAssumed : kPromptWordGiven},
      {kArgumentText, label, 0, 0},
  };
  ExpandMessageTemplate(ListString(kScriptList, item), text, arguments, static_cast<size_t>(size));
  return true;
}

void SetToolMatchTarget(Sketch* tool, int32_t index, bool mayConstruct) {
  ToolUseState& u = ToolUse();
  if (!tool || tool != u.tool) return;
  // This must come before the state changes, because EndToolUse does nothing unless the state is
  // still kToolStepping, and the mapping and marks would stay behind.
  if (u.state == kToolStepping) CancelToolUse();
  if (index < 0) {
    u.state = kToolMatching;
    u.position = -1;
    u.mayConstruct = false;
    // Needs kToolMatching set above, or it returns without pairing.
    MatchSelectionToGivens();
    RefreshToolRows(1);
  } else {
    u.state = kToolClicking;
    u.position = index;
    u.mayConstruct = mayConstruct;
    RefreshToolRows(GivenRow(index));
  }
  RefreshScriptViewStatus();
}
