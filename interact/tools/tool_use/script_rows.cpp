/*
 * Presents the current tool's script as rows numbered from 1: a heading, the givens in one or two
 * sections, a line, the steps heading and the steps. Descriptions are worked out on request from
 * the shared tool-use state, whose row counts must be recounted after a change to the givens. Rows
 * lead to objects through DescribeScriptRow and objects back to rows through ScriptRowOf, so both
 * must use the same offsets. Dragging a given changes the tool itself, then refreshes the rows and
 * any matching in progress.
 */
#include "interact/tools/tool_use/script_rows.h"

#include "core/base/string_lists.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "interact/motion/motion.h"
#include "interact/targets/pointer_targets.h"
#include "interact/tools/construction.h"
#include "interact/tools/stored_construction.h"
#include "interact/tools/tool_use/tool_use_state.h"
#include "text/labels/label_composer.h"

namespace {

constexpr int32_t kCodeColouredImage = 79;  // its colour comes from its parameter

/* The layout of the current tool's rows. */
struct RowLayout {
  int32_t givens;    // g
  int32_t assumed;   // c, the assumed givens leading the map
  bool mixed;        // both sections shown
  int32_t header;    // H: the row of "Steps:"
};

RowLayout LayoutOf(const ToolUseState& u) {
  RowLayout l{};
  l.givens = u.tool ? u.tool->givenCount : 0;
  l.assumed = AssumedGivenCount(u.tool);
  // With no assumed givens, or nothing but assumed ones, a single section remains and row 1 alone
  // carries its heading.
  l.mixed = l.assumed > 0 && l.assumed < l.givens;
  l.header = u.headerRows;
  return l;
}

/* The mark of given i (givens-map order) by the state. */
int32_t GivenMark(const ToolUseState& u, int32_t i, const SketchObject* given) {
  switch (u.state) {
    case kToolMatching: return i < u.position ? kRowDone : kRowPlain;
    case kToolClicking:
      if (i == u.position) return kRowNext;
      // In this state a given other than the next one counts as done once an object is found for
      // its script index, whatever its place in the map.
      return given && GetStepObject(u.tool, given->scriptIndex) ? kRowDone : kRowPlain;
    case kToolStepping: return kRowDone;
    default: return kRowPlain;
  }
}

/* The mark of step k (from 1, script index idx). */
int32_t StepMark(const ToolUseState& u, int32_t k, int32_t idx) {
  if (u.state == kToolStepping) return idx < u.step ? kRowDone : idx == u.step ? kRowNext : kRowPlain;
  // Once position equals the number of givens, all are matched and the first step is what comes
  // next.
  if (u.state == kToolMatching && k == 1 && u.tool && u.position == u.tool->givenCount) return kRowNext;
  return kRowPlain;
}

/* Row `row` of the given section: given i and its number, or a blank row or heading between the sections. */
void DescribeGivenSection(const ToolUseState& u, const RowLayout& l, int32_t row, ScriptRowInfo* info) {
  int32_t i = row - 2, number = row - 1;
  if (l.mixed && row > l.assumed + 1) {
    if (row == l.assumed + 2) {
      info->templateItem = kRowBlank;
      info->kind = kRowDottedLine;
      return;
    }
    if (row == l.assumed + 3) {
      info->templateItem = kRowGivenHeading;
      return;
    }
    i = row - 4;
    number = i - l.assumed + 1;
  }
  SketchObject* given = ToolGiven(u.tool, i);
  bool system = given && IsAssumedGiven(given) && ToolGivenType(u.tool, i) == kCoordinateSystemType;
  info->templateItem = system ? kRowMarkedSystem : kRowGiven;
  info->givenIndex = i;
  info->object = given;
  info->number = number;
  info->mark = GivenMark(u, i, given);
}

void ClearHighlight() {
  ToolUseState& u = ToolUse();
  SketchObject* o = u.highlighted;
  if (!o) return;
  // Forgotten before the redraw, so the state no longer names the object while it is being
  // invalidated.
  u.highlighted = nullptr;
  ScopedCurrentPage page(u.targetPage);
  o->drawFlags &= static_cast<uint8_t>(~kDrawPicked);
  InvalidateObject(o);
}

}  // namespace

// Tests run from the steps upward, so the given section receives only rows between row 1 and the
// solid line. When it returns false, the info is still reset to a blank row and the text to null.
bool DescribeScriptRow(int32_t row, ScriptRowInfo* info, MarkupNode** text) {
  *info = {.templateItem = kRowBlank, .givenIndex = -1};
  if (text) *text = nullptr;
  const ToolUseState& u = ToolUse();
  if (!u.tool || row < 1 || row > u.rowCount) return false;
  RowLayout l = LayoutOf(u);
  if (row > l.header) {
    // With 3 givens and the steps heading at row 7, row 8 is step 1 with script index 3, since
    // steps follow the givens in script order.
    int32_t k = row - l.header, idx = l.givens + k - 1;
    info->templateItem = kRowStep;
    info->object = ToolObject(u.tool, idx);
    info->number = k;
    info->mark = StepMark(u, k, idx);
  } else if (row == l.header) {
    info->templateItem = kRowStepsHeading;
  } else if (row == l.header - 1) {
    // The template item stays blank here, so the line returns below without composing any text.
    info->kind = kRowSolidLine;
  } else if (row == 1) {
    SketchObject* first = ToolGiven(u.tool, 0);
    info->templateItem = first && IsAssumedGiven(first) ? kRowAssumingHeading : kRowGivenHeading;
  } else {
    DescribeGivenSection(u, l, row, info);
  }
  if (!text || info->templateItem == kRowBlank) return true;
  // The tool is made the current page while the text is composed, because the row's object belongs
  // to it and not to the target page.
  ScopedCurrentPage tool(u.tool);
  if (info->templateItem == kRowStep) {
    *text = info->object ? DescriptionText(info->number, info->object) : nullptr;
  } else {
    *text = ParseObjectTemplate(info->number, info->object, ListString(kScriptList, info->templateItem));
  }
  return true;
}

MarkupNode* GetScriptRowText(int32_t row, int32_t* kind, int32_t* mark) {
  ScriptRowInfo info;
  MarkupNode* text = nullptr;
  DescribeScriptRow(row, &info, &text);
  if (kind) *kind = info.kind;
  if (mark) *mark = info.mark;
  return text;
}

// Only rows of givens can be reordered, since other rows keep a givenIndex of -1. A non-null
// object also means that a tool exists, which is why the tool can be read without its own check.
SketchObject* ScriptRowCanReorder(int32_t row, bool* reorderable) {
  ScriptRowInfo info;
  DescribeScriptRow(row, &info, nullptr);
  const ToolUseState& u = ToolUse();
  if (reorderable) {
    *reorderable = info.object && info.givenIndex >= 0 && u.tool->givenCount > 1 && u.state != kToolClicking;
  }
  return info.object;
}

bool MoveGivenInScript(SketchObject* dragged, SketchObject* target, int32_t* rowCount) {
  ToolUseState& u = ToolUse();
  int32_t i = GivenMapIndex(u.tool, dragged), j = GivenMapIndex(u.tool, target);
  if (rowCount) *rowCount = u.rowCount;
  if (i < 0 || j < 0 || i == j) return false;
  if (g_runningModes & kModeConstruction) StopMode(kModeConstruction);
  // Each call moves the given one place towards the target, not all the way: from 1 to 4 it goes
  // to 2.
  int32_t n = j > i ? i + 1 : i - 1;
  bool assumed = IsAssumedGiven(dragged);
  SketchObject* neighbour = ToolGiven(u.tool, n);
  bool neighbourAssumed = IsAssumedGiven(neighbour);
  // Within a section the two map entries trade places. Across the boundary the map stays as it is
  // and only the flag changes, so the boundary itself passes over the dragged given.
  if (assumed == neighbourAssumed) {
    GivenEntry t = u.tool->givensMap[i];
    u.tool->givensMap[i] = u.tool->givensMap[n];
    u.tool->givensMap[n] = t;
  } else if (neighbourAssumed) {
    dragged->label.flags |= kLabelAutoMatch;  // up across the boundary: the last assumed given
  } else {
    dragged->label.flags &= ~kLabelAutoMatch;  // down across it: the first plain given
  }
  // The recount comes before the refresh because a changed flag can add or remove the second
  // section, and with it rows.
  RecountToolRows();
  RefreshToolRows(0);
  if (u.state == kToolMatching) MatchSelectionToGivens();
  if (rowCount) *rowCount = u.rowCount;
  return true;
}

int32_t ScriptRowOf(const SketchObject* object) {
  const ToolUseState& u = ToolUse();
  if (!u.tool || !object) return 0;
  RowLayout l = LayoutOf(u);
  int32_t i = GivenMapIndex(u.tool, object);
  // Adds 2 for the heading and the 1-based rows, and 2 more past the dotted line and second
  // heading: given 2 after 2 assumed ones is row 6.
  if (i >= 0) return i + (l.mixed && i >= l.assumed ? 4 : 2);
  int32_t idx = object->scriptIndex;
  // The identity check rejects an object from elsewhere that merely has the same script index.
  if (idx < l.givens || ToolObject(u.tool, idx) != object) return 0;
  return idx + l.header - l.givens + 1;
}

// Givens, like null, get a menu with everything off; only steps are offered entries.
ScriptRowMenu ScriptRowMenuState(const SketchObject* object) {
  ScriptRowMenu menu{};
  const ToolUseState& u = ToolUse();
  if (!object || GivenMapIndex(u.tool, object) >= 0) return menu;
  const ObjectKind* kind = GetObjectKind(object->kind);
  menu.colour = object->constructionCode != kCodeColouredImage;
  menu.lineStyle = kind && kind->hasLineStyle;
  menu.trace = kind && kind->traceable;
  menu.properties = true;
  return menu;
}

// The previous highlight goes first, so a call that returns false still leaves nothing
// highlighted.
bool HighlightMatchedObject(const SketchObject* stored) {
  ClearHighlight();
  ToolUseState& u = ToolUse();
  if (!Stepping() || !stored) return false;
  int32_t idx = stored->scriptIndex;
  if (idx < 0 || idx >= u.mapping.objectCount || ToolObject(u.tool, idx) != stored) return false;
  // The mapping is indexed by script index and leads from the stored object to its counterpart on
  // the target page, which may be absent.
  SketchObject* o = u.mapping.map[idx].object;
  if (!o) return false;
  ScopedCurrentPage page(u.targetPage);
  o->drawFlags |= kDrawPicked;
  InvalidateObject(o);
  u.highlighted = o;
  return true;
}

void OpenScriptObjectProperties(SketchObject* object) {
  const ToolUseState& u = ToolUse();
  if (!u.tool || !object) return;
  // The construction mode is stopped before the tool becomes the current page and its object is
  // opened for editing.
  if (g_runningModes & kModeConstruction) StopMode(kModeConstruction);
  ScopedCurrentPage tool(u.tool);
  targets::RunObjectProperties(object);
}
