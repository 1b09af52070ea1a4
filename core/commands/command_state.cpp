#include "core/commands/command_state.h"

#include <algorithm>
#include <bit>

#include "core/base/engine_memory.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_table.h"
#include "core/commands/selection_summary.h"
#include "core/model/layer_hooks.h"
#include "core/model/sketch.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"

namespace {

// The pool: entries with 1-based links, a free list threaded through them
// and one list per state group.
struct MenuEntryPool {
  MenuItemEntry* entries;
  int32_t capacity;
  int32_t freeCount;
  uint16_t freeHead;
  uint16_t groupHeads[kCommandGroupCount];
};

MenuEntryPool g_pool = {};
int32_t g_commandMode = 0;
SelectionSummaryFn g_summarize = nullptr;
// Whether an earlier group of the current flush built the selection summary.
bool g_summaryBuiltInRun = false;

// Groups whose state programs read the selection summary.
constexpr uint16_t kSummaryGroups = 1u << 1 | 1u << 7 | 1u << 8;
constexpr int32_t kTextStyleGroup = 14;
// Groups whose rows depend on the Shift state. Group 14 holds the Text Style
// row, whose parameter depends on Shift as well.
constexpr int32_t kShiftGroups[] = {6, 7, 3, 12, kTextStyleGroup};

MenuItemEntry* Entry(int32_t index) {
  if (index < 0 || index >= g_pool.capacity) return nullptr;
  MenuItemEntry* e = &g_pool.entries[index];
  return e->row < static_cast<uint32_t>(kCommandRowCount) ? e : nullptr;
}

/* Whether the front page has a text being edited. */
bool FrontPageEditsText() { return FrontPage() && FrontPage()->activeEditor; }

/* Tells the window side about a new state and keeps it in the entry. */
void ApplyEntryState(int32_t index, int32_t state, int32_t text, int32_t marks, int32_t handler,
                     uint32_t parameter) {
  MenuItemEntry* e = Entry(index);
  if (!e) return;
  int32_t oldMarks = e->marks;
  bool textOrMarks = text != e->textId || marks != oldMarks;
  if (textOrMarks || marks != 0 || oldMarks != 0) {
    UpdateCommandItemUI(e, text, marks, oldMarks, state, 1);
  } else if (state != e->state) {
    UpdateCommandItemUI(e, text, marks, oldMarks, state, 0);
  }
  e = Entry(index);  // the window side may have rebuilt the pool
  if (!e) return;
  e->textId = static_cast<uint16_t>(text);
  e->marks = static_cast<uint16_t>(marks);
  e->state = state;
  e->handler = static_cast<uint16_t>(std::clamp(handler, 0, kCommandHandlerCount - 1));
  e->parameter = parameter;
}

void UnlinkFromGroup(int32_t index, int32_t group) {
  uint16_t* link = &g_pool.groupHeads[group];
  while (*link != 0) {
    if (*link == index + 1) {
      *link = g_pool.entries[index].next;
      return;
    }
    link = &g_pool.entries[*link - 1].next;
  }
}

/*
** Refreshes one stale group's entries, with the front page current and, for
** groups 1, 7, 8 and (unless a text is being edited) 14, the selection
** summary rebuilt first. Within one flush (`sameRun`) a summary built for an
** earlier group of the same call is kept while it is current: nothing ran
** between the two groups that could change what it read.
*/
void RefreshCommandGroup(int32_t group, bool sameRun) {
  if (!sameRun) g_summaryBuiltInRun = false;
  if (!g_pool.entries || g_pool.groupHeads[group] == 0) return;
  ScopedCurrentPage page(FrontPage());
  bool summary = (kSummaryGroups >> group & 1) || (group == kTextStyleGroup && !FrontPageEditsText());
  if (summary) {
    // A custom tool matches the selection to its givens before the summary reads it.
    layers::MatchSelectionToGivens();
    if (g_summarize && !(g_summaryBuiltInRun && SelectionSummaryIsCurrent())) g_summarize();
    g_summaryBuiltInRun = g_summarize != nullptr;
  }
  uint16_t link = g_pool.groupHeads[group];
  while (link != 0) {
    int32_t index = link - 1;
    UpdateMenuItemState(index);
    if (!Entry(index)) break;  // the pool changed under the update
    link = g_pool.entries[index].next;
  }
}

}  // namespace

// --- The pool ----------------------------------------------------------------------

bool ReserveMenuEntries(int32_t count) {
  if (count <= g_pool.freeCount) return true;
  int32_t missing = count - g_pool.freeCount;
  if (missing > kMaxMenuEntries - g_pool.capacity) return false;
  int32_t capacity = g_pool.capacity + missing;
  MenuItemEntry* entries = g_pool.entries;
  if (!EngineReallocT(&entries, sizeof(MenuItemEntry) * static_cast<size_t>(capacity), true)) return false;
  g_pool.entries = entries;
  // The new entries go in front of the free list, lowest index first.
  for (int32_t i = capacity - 1; i >= g_pool.capacity; --i) {
    entries[i] = MenuItemEntry{};
    entries[i].row = kNoCommandRow;
    entries[i].next = g_pool.freeHead;
    g_pool.freeHead = static_cast<uint16_t>(i + 1);
  }
  g_pool.freeCount += missing;
  g_pool.capacity = capacity;
  SetCommandGroupRefresher(RefreshCommandGroup);
  return true;
}

int32_t AddMenuEntry(const MenuItemSpec* item, int32_t row) {
  const CommandRow* r = GetCommandRow(row);
  if (!r || g_pool.freeHead == 0) return -1;
  int32_t index = g_pool.freeHead - 1;
  MenuItemEntry& e = g_pool.entries[index];
  g_pool.freeHead = e.next;
  --g_pool.freeCount;
  e = MenuItemEntry{};
  if (item) {
    e.itemId = item->itemId;
    e.menu = item->menu;
    e.callerValue = item->callerValue;
  }
  e.row = static_cast<uint32_t>(row);
  e.marks = kMarksNeverComputed;
  e.next = g_pool.groupHeads[r->group];
  g_pool.groupHeads[r->group] = static_cast<uint16_t>(index + 1);
  MarkCommandStateStale(r->group);
  return index;
}

void RemoveMenuEntry(int32_t index) {
  MenuItemEntry* e = Entry(index);
  if (!e) return;
  UnlinkFromGroup(index, GetCommandRow(static_cast<int32_t>(e->row))->group);
  *e = MenuItemEntry{};
  e->row = kNoCommandRow;
  e->next = g_pool.freeHead;
  g_pool.freeHead = static_cast<uint16_t>(index + 1);
  ++g_pool.freeCount;
}

void FreeMenuEntries() {
  EngineFree(g_pool.entries);
  g_pool = {};
  SetCommandGroupRefresher(nullptr);
  ClearStaleCommandGroups();
}

bool FindMenuEntry(int32_t row, int32_t* index) {
  const CommandRow* r = GetCommandRow(row);
  if (!r || !g_pool.entries) return false;
  for (uint16_t link = g_pool.groupHeads[r->group]; link != 0; link = g_pool.entries[link - 1].next) {
    if (g_pool.entries[link - 1].row == static_cast<uint32_t>(row)) {
      if (index) *index = link - 1;
      return true;
    }
  }
  return false;
}

bool HasMenuItemForRow91() {
  int32_t entry = 0;
  return FindMenuEntry(kRowMotionController, &entry);
}

int32_t MenuEntryRow(int32_t index) {
  const MenuItemEntry* e = Entry(index);
  return e ? static_cast<int32_t>(e->row) : -1;
}

const MenuItemEntry* GetMenuEntry(int32_t index) { return Entry(index); }

bool GetMenuEntryState(int32_t index, int32_t* text, int32_t* marks, int32_t* state, uint32_t* parameter) {
  const MenuItemEntry* e = Entry(index);
  if (text) *text = e ? e->textId : 0;
  if (marks) *marks = e ? e->marks : 0;
  if (state) *state = e ? e->state : 0;
  if (parameter) *parameter = e ? e->parameter : 0;
  return e != nullptr;
}

// --- State -------------------------------------------------------------------------

void UpdateMenuItemState(int32_t index) {
  MenuItemEntry* e = Entry(index);
  if (!e) return;
  const CommandRow* row = GetCommandRow(static_cast<int32_t>(e->row));
  CommandStateFn state = GetCommandStateFunction(row->stateFunction);
  int32_t text = row->defaultText, marks = 0, handler = index, value = 0;
  uint32_t parameter = 0;
  if (state) value = state(index, row->stateArgument, &text, &marks, &handler, &parameter);
  if (!state || !GetCommandHandler(handler)) {
    // A command whose code is not there shows its default text, disabled.
    text = row->defaultText;
    marks = 0;
    value = 0;
    handler = 0;
    parameter = 0;
  }
  ApplyEntryState(index, value, text, marks, handler, parameter);
}

void SetMenuEntryState(int32_t index, int32_t state, int32_t text, int32_t marks, int32_t handler,
                       uint32_t parameter) {
  ApplyEntryState(index, state, text, marks, handler, parameter);
}

void SetCommandMode(int32_t shift) {
  if (shift == g_commandMode) return;
  g_commandMode = shift;
  for (int32_t group : kShiftGroups) MarkCommandStateStale(group);
}

int32_t CommandMode() { return g_commandMode; }

// --- Running commands ----------------------------------------------------------------

bool CommandRowAllowed(int32_t row) {
  const CommandRow* r = GetCommandRow(row);
  if (!r) return false;
  if (!(r->flags & kRowRunsWhenMemoryLow) && WarnIfMemoryLow()) return false;
  int32_t buttonDown = 0;
  if (!(r->flags & kRowRunsDuringMouse) && layers::GetPointerState(&buttonDown) != 0) return false;
  return true;
}

int32_t ExecuteMenuCommand(int32_t index) {
  const MenuItemEntry* e = Entry(index);
  if (!e) return 0;
  int32_t row = static_cast<int32_t>(e->row);
  // Test first: a refused command leaves text editing on.
  if (!CommandRowAllowed(row)) return 0;
  e = Entry(index);
  if (!e || e->state == 0) return 0;
  CommandHandler handler = GetCommandHandler(e->handler);
  if (!handler) return 0;
  uint32_t parameter = e->parameter;
  if (!(GetCommandRow(row)->flags & kRowKeepsTextEditing) && (g_runningModes & kModeTextEditing)) {
    layers::StopMode(kModeTextEditing);
  }
  return handler(parameter);
}

bool MenuEntryHasMark(int32_t index, bool wantFirst, bool wantSecond) {
  const MenuItemEntry* e = Entry(index);
  if (!e || e->state == 0) return false;
  const CommandRow* row = GetCommandRow(static_cast<int32_t>(e->row));
  bool first, second;
  if (row->flags & kRowMarksFromParameter) {
    first = (e->parameter >> 30 & 1) != 0;
    second = (e->parameter >> 31 & 1) != 0;
  } else {
    first = (row->flags & kRowMarkFirst) != 0;
    second = (row->flags & kRowMarkSecond) != 0;
  }
  return (first && wantFirst) || (second && wantSecond);
}

void RegisterSelectionSummary(SelectionSummaryFn summarize) { g_summarize = summarize; }

void RefreshSelectionSummary() {
  if (g_summarize && !SelectionSummaryIsCurrent()) g_summarize();
}
