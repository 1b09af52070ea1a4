#include "interact/toolbox/toolbox.h"

#include <cstring>
#include <iterator>

#include "core/base/engine_memory.h"
#include "core/services/ui_services.h"

namespace {

// The built-in layout.
//   kind              value  usable current      item  meaning
constexpr ToolboxItem kDefaultLayout[] = {
    {kToolboxHeader, 3, -1, -1},                 //  0  default item: item 3
    {kToolboxGroup, 6, 0, 0},                    //  1  root: 6 entries
    {kToolboxGroup, 3, 0, 0},                    //  2  arrows
    {kToolboxTool, kToolTranslateArrow, 0, 0},   //  3
    {kToolboxTool, kToolRotateArrow, 0, 0},      //  4
    {kToolboxTool, kToolDilateArrow, 0, 0},      //  5
    {kToolboxTool, kToolPoint, 0, 0},            //  6
    {kToolboxTool, kToolCompass, 0, 0},          //  7
    {kToolboxGroup, 3, 0, 0},                    //  8  straightedges
    {kToolboxTool, kToolSegment, 0, 0},          //  9
    {kToolboxTool, kToolRay, 0, 0},              // 10
    {kToolboxTool, kToolLine, 0, 0},             // 11
    {kToolboxTool, kToolText, 0, 0},             // 12
    {kToolboxTool, kToolCustomEntry, 0, 0},      // 13  custom tools
};
static_assert(std::size(kDefaultLayout) == 14, "the built-in layout has 14 items");

constexpr int32_t kRootItem = 1;

ToolboxLayout* g_layout = nullptr;

bool IsValidToolId(int32_t id) { return (id >= kToolTranslateArrow && id <= kToolLine) || id == kToolText || id == kToolCustomEntry; }

ToolboxItem* Items() { return g_layout ? g_layout->items : nullptr; }
int32_t ItemCount() { return g_layout ? g_layout->itemCount : 0; }

/*
** Checks the group at `at` and its sub-tree, filling the usable counts and
** current entries; *end receives the item after the sub-tree. Every index is
** checked against the count, and groups nest at most kToolboxMaxDepth deep.
*/
ResultCode ParseGroup(ToolboxItem* items, int32_t count, int32_t at, int32_t depth, int32_t* end, bool* partly) {
  if (at >= count || depth > kToolboxMaxDepth) return kResultToolboxMalformed;
  ToolboxItem& group = items[at];
  if (group.kind != kToolboxGroup || group.value < kToolboxGroupMinEntries || group.value > kToolboxGroupMaxEntries) {
    return kResultToolboxMalformed;
  }
  group.usable = 0;
  group.current = 1;
  int32_t next = at + 1;
  for (int32_t k = 0; k < group.value; ++k) {
    if (next >= count) return kResultToolboxMalformed;
    ToolboxItem& entry = items[next];
    switch (entry.kind) {
      case kToolboxTool:
        entry.usable = IsValidToolId(entry.value) ? entry.value : 0;
        if (entry.usable) {
          ++group.usable;
        } else {
          *partly = true;
        }
        ++next;
        break;
      case kToolboxGroup: {
        int32_t after = 0;
        if (ResultCode r = ParseGroup(items, count, next, depth + 1, &after, partly)) return r;
        if (entry.usable > 0) ++group.usable;
        next = after;
        break;
      }
      case kToolboxCustomTool:
        entry.usable = 0;
        *partly = true;
        ++next;
        break;
      default:
        return kResultToolboxMalformed;
    }
  }
  *end = next;
  return kResultOk;
}

/* The items of the sub-tree at `at` (1 for a tool); the layout was checked when installed. */
int32_t SubtreeSize(const ToolboxItem* items, int32_t at) {
  if (items[at].kind != kToolboxGroup) return 1;
  int32_t next = at + 1;
  for (int32_t k = 0; k < items[at].value; ++k) next += SubtreeSize(items, next);
  return next - at;
}

bool IsUsable(const ToolboxItem& entry) {
  return (entry.kind == kToolboxTool || entry.kind == kToolboxGroup) && entry.usable > 0;
}

/* The item index of the n-th usable entry of the group at groupIndex (from 1); -1 when there is none. */
int32_t UsableEntry(int32_t groupIndex, int32_t n) {
  ToolboxItem* items = Items();
  if (!items || groupIndex < 0 || groupIndex >= ItemCount() || items[groupIndex].kind != kToolboxGroup || n < 1) {
    return -1;
  }
  int32_t next = groupIndex + 1;
  for (int32_t k = 0, seen = 0; k < items[groupIndex].value; ++k) {
    if (IsUsable(items[next]) && ++seen == n) return next;
    next += SubtreeSize(items, next);
  }
  return -1;
}

/* The item index of a group number: 0 the root, g the g-th usable root entry when it is a group; else -1. */
int32_t GroupIndex(int32_t group) {
  ToolboxItem* items = Items();
  if (!items || group < 0) return -1;
  int32_t index = group == 0 ? kRootItem : UsableEntry(kRootItem, group);
  return index >= 0 && items[index].kind == kToolboxGroup ? index : -1;
}

/* The item index of a position; -1 when there is none. */
int32_t PositionIndex(int32_t group, int32_t item) { return UsableEntry(GroupIndex(group), item); }

/* The tool of an entry: a tool's id, a group's current entry's; 0 for anything else. */
int32_t EntryTool(int32_t index) {
  ToolboxItem* items = Items();
  if (index < 0) return 0;
  if (items[index].kind == kToolboxTool) return items[index].usable;
  if (items[index].kind != kToolboxGroup) return 0;
  int32_t current = UsableEntry(index, items[index].current);
  return current >= 0 && items[current].kind == kToolboxTool ? items[current].usable : 0;
}

void SetPosition(ToolboxPosition p) {
  if (ToolboxItem* items = Items()) {
    items[0].usable = static_cast<int16_t>(p.group);
    items[0].current = static_cast<int16_t>(p.item);
  }
}

void TellToolbox() {
  ToolboxPosition p = GetToolboxSelection();
  SyncToolboxVariant(p.group, p.item);
}

}  // namespace

// --- Layouts -------------------------------------------------------------------------

ToolboxLayout* NewToolboxLayout(std::span<const ToolboxItem> items) {
  size_t bytes = sizeof(ToolboxLayout) + items.size_bytes();
  auto* layout = static_cast<ToolboxLayout*>(EngineAlloc(bytes, kAllocZeroFill));
  if (!layout) return nullptr;
  layout->itemCount = static_cast<int32_t>(items.size());
  layout->items = reinterpret_cast<ToolboxItem*>(layout + 1);
  if (!items.empty()) std::memcpy(layout->items, items.data(), items.size_bytes());
  return layout;
}

ToolboxLayout* NewDefaultToolboxLayout() { return NewToolboxLayout(kDefaultLayout); }

namespace {

/*
** The header must be a header whose default item lies in the layout; the
** root group and its sub-tree are checked (ParseGroup). A root without a
** usable entry is refused (300); *partly tells of unusable entries.
*/
ResultCode ParseToolboxLayout(ToolboxLayout* layout, bool* partly) {
  ToolboxItem* items = layout->items;
  int32_t count = layout->itemCount;
  if (!items || count < 2 || items[0].kind != kToolboxHeader || items[0].value < 0 || items[0].value >= count) {
    return kResultToolboxMalformed;
  }
  int32_t end = 0;
  if (ResultCode r = ParseGroup(items, count, kRootItem, 1, &end, partly)) return r;
  return items[kRootItem].usable == 0 ? kResultToolboxNoTool : kResultOk;
}

}  // namespace

/* A layout that parses is installed, also when some entries are unusable (301). */
ResultCode InstallToolboxLayout(ToolboxLayout* layout, ToolboxLayout** previous) {
  if (previous) *previous = nullptr;
  if (layout) {
    bool partly = false;
    if (ResultCode r = ParseToolboxLayout(layout, &partly)) return r;
    if (previous) *previous = g_layout;
    g_layout = layout;
    SetPosition(kNoToolboxPosition);
    SelectTool(kToolTranslateArrow);
    SelectDefaultTool();
    return partly ? kResultToolboxPartlyUsable : kResultOk;
  }
  if (previous) *previous = g_layout;
  g_layout = nullptr;
  return kResultOk;
}

const ToolboxLayout* InstalledToolboxLayout() { return g_layout; }

// --- Positions ---------------------------------------------------------------------

int32_t ToolboxItemToolId(int32_t n) {
  ToolboxItem* items = Items();
  if (!items) return 0;
  if (n == 0) return items[kRootItem].usable;
  int32_t index = UsableEntry(kRootItem, n);
  return index >= 0 ? items[index].usable : 0;
}

bool DescribeToolboxItem(int32_t group, int32_t item, ToolboxItemInfo* info) {
  int32_t index = PositionIndex(group, item);
  if (index < 0 || !info) return false;
  const ToolboxItem& entry = Items()[index];
  ToolboxPosition now = GetToolboxSelection();
  info->current = now.group == group && now.item == item;
  info->customIndex = entry.kind == kToolboxCustomTool ? entry.value : -1;
  info->toolId = entry.kind == kToolboxCustomTool ? kToolCustomInUse : EntryTool(index);
  info->opensGroup = group == 0 && entry.kind == kToolboxGroup && entry.usable > 1;
  info->insideGroup = group != 0;
  return true;
}

ToolboxPosition GetToolboxSelection() {
  ToolboxItem* items = Items();
  if (!items) return kNoToolboxPosition;
  return {items[0].usable, items[0].current};
}

int32_t ToolboxGroupUsableCount(int32_t group) {
  int32_t index = GroupIndex(group);
  return index >= 0 ? Items()[index].usable : 0;
}

/*
** Nothing changes for the current position whose tool is active. A group
** stands for its current entry; a tool that cannot be made active leaves
** the Toolbox without a position (fallback) or on the default tool.
*/
void SelectToolboxItem(int32_t group, int32_t item, bool fallback) {
  if (!g_layout) return;
  ToolboxPosition now = GetToolboxSelection();
  if (group < 0 || item < 0) {
    SetPosition(kNoToolboxPosition);
    SelectTool(kToolTranslateArrow);
    TellToolbox();
    return;
  }
  int32_t index = PositionIndex(group, item);
  if (index < 0) return;
  ToolboxItem* items = Items();
  if (items[index].kind == kToolboxGroup) {
    if (group != 0) return;  // groups nested in a group have no position of their own
    group = item;
    item = items[index].current;
    index = PositionIndex(group, item);
    if (index < 0 || items[index].kind != kToolboxTool) return;
  }
  int32_t tool = items[index].usable;
  if (now.group == group && now.item == item && tool == ActiveTool()) return;
  if (!SelectTool(tool)) {
    if (fallback) {
      SetPosition(kNoToolboxPosition);
      TellToolbox();
    } else {
      SelectDefaultTool();
    }
    return;
  }
  SetPosition({group, item});
  int32_t groupIndex = GroupIndex(group);
  items[groupIndex].current = static_cast<int16_t>(item);
  if (group != 0) items[kRootItem].current = static_cast<int16_t>(group);
  TellToolbox();
}

/*
** The walk over the root's usable entries and those of its groups, in
** layout order, stops at the default item; the first usable tool met is
** the fallback.
*/
void SelectDefaultTool() {
  ToolboxItem* items = Items();
  if (!items) return;
  int32_t defaultIndex = items[0].value;
  ToolboxPosition first = kNoToolboxPosition;
  for (int32_t n = 1; n <= items[kRootItem].usable; ++n) {
    int32_t entry = UsableEntry(kRootItem, n);
    if (items[entry].kind == kToolboxTool) {
      if (entry == defaultIndex) return SelectToolboxItem(0, n, true);
      if (first.group < 0) first = {0, n};
      continue;
    }
    for (int32_t k = 1; k <= items[entry].usable; ++k) {
      int32_t inner = UsableEntry(entry, k);
      if (items[inner].kind != kToolboxTool) continue;
      if (inner == defaultIndex) return SelectToolboxItem(n, k, true);
      if (first.group < 0) first = {n, k};
    }
  }
  SelectToolboxItem(first.group, first.item, true);
}

bool StepToolboxSelection(bool forward, bool withinGroup) {
  ToolboxPosition at = GetToolboxSelection();
  if (at.group < 0 || at.item < 1) return false;
  if (withinGroup && at.group == 0) return false;
  if (!withinGroup && at.group != 0) at = {0, at.group};
  const int32_t count = ToolboxGroupUsableCount(at.group);
  if (count < 1) return false;
  // At most once round the root: an entry skipped every time cannot loop.
  for (int32_t tries = 0; tries < count; ++tries) {
    at.item = forward ? at.item % count + 1 : (at.item + count - 2) % count + 1;
    SelectToolboxItem(at.group, at.item);
    if (ActiveTool() != kToolCustomEntry) return true;
    ToolList* list = nullptr;
    int32_t index = 0;
    if (GetCurrentCustomTool(&list, &index) && SelectCustomTool(list, index)) return true;
    if (at.group != 0) at = {0, at.group};  // skipped across the root
  }
  return true;
}

ToolboxPosition FindToolboxTool(int32_t toolId) {
  ToolboxItem* items = Items();
  if (!items || toolId <= 0) return kNoToolboxPosition;
  for (int32_t n = 1; n <= items[kRootItem].usable; ++n) {
    int32_t entry = UsableEntry(kRootItem, n);
    if (items[entry].kind == kToolboxTool) {
      if (items[entry].usable == toolId) return {0, n};
      continue;
    }
    for (int32_t k = 1; k <= items[entry].usable; ++k) {
      int32_t inner = UsableEntry(entry, k);
      if (items[inner].kind == kToolboxTool && items[inner].usable == toolId) return {n, k};
    }
  }
  return kNoToolboxPosition;
}

void LeaveCustomToolItem() {
  ToolboxPosition now = GetToolboxSelection();
  int32_t index = PositionIndex(now.group, now.item);
  if (index >= 0 && EntryTool(index) == kToolCustomEntry) SelectDefaultTool();
}
