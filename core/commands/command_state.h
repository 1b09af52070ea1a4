// Command state and the engine's menu model. Menu items of the window side
// are bound to command rows through MenuItemEntry records kept here; the
// item's window-system command id is 0x9000 + its entry index. When
// something a state group depends on changes, code marks the group stale;
// an idle task (priority 20) then recomputes the state of every entry of
// one stale group per idle pass and tells the window side which items
// changed (marking groups and the refresh task are core/services/
// command_refresh.*; refreshing a group's entries is here). Running a
// command goes through its entry: the row decides whether it may run now,
// the entry names the handler and its parameter.
#pragma once

#include <cstdint>

#include "core/services/command_refresh.h"

inline constexpr int32_t kMaxMenuEntries = 8192;  // command ids 0x9000 to 0xAFFF
inline constexpr uint16_t kMarksNeverComputed = 0xFFFF;

// What the window side binds: the builder's entry kind (0 an item, 1 the
// text palette's size box, 2 the Text submenu), its menu, and a value of
// its own (the item's position).
struct MenuItemSpec {
  uint32_t itemId;
  void* menu;
  intptr_t callerValue;
};

struct MenuItemEntry {
  uint32_t itemId;       // MenuItemSpec::itemId
  void* menu;            // opaque to the engine
  intptr_t callerValue;
  uint32_t parameter;    // the handler's parameter
  uint32_t row;          // command row; kNoCommandRow while the entry is free
  uint16_t next;         // 1-based link in the group or the free list; 0 ends
  uint16_t handler;      // CommandTable index
  uint16_t marks;        // the window side's text kind and marks; 0xFFFF never computed
  uint16_t textId;       // string list 1
  int32_t state;         // 0 disabled
};

/*
** Makes sure at least count entries are free: creates the pool or grows it,
** the new entries threaded in front of the free list. False when memory is
** short or the pool would pass 8192 entries (nothing changes then).
*/
bool ReserveMenuEntries(int32_t count);

/*
** Binds the first free entry to the row: its marks never computed, pushed
** on the front of the row's group, whose state is marked stale. Returns the
** entry index, or -1 when no entry is free or the row does not exist.
*/
int32_t AddMenuEntry(const MenuItemSpec* item, int32_t row);

/* Unbinds an entry and returns it to the free list. */
void RemoveMenuEntry(int32_t index);

/* Frees the pool; the refresh task is removed and the stale mask cleared. */
void FreeMenuEntries();

/* The entry bound to the row (searching its group); false when none. */
bool FindMenuEntry(int32_t row, int32_t* index);

/* Whether the menu model holds an entry bound to row 91, the command that shows the Motion Controller bar. */
bool HasMenuItemForRow91();

/* The entry's row, or -1 when the index names no bound entry. */
int32_t MenuEntryRow(int32_t index);

/* The bound entry, or null. */
const MenuItemEntry* GetMenuEntry(int32_t index);

/* What the entry shows now; false (outputs cleared) when it is not bound. */
bool GetMenuEntryState(int32_t index, int32_t* text, int32_t* marks, int32_t* state, uint32_t* parameter);

/*
** Recomputes the entry's state through its row's state function and tells
** the window side (UpdateCommandItemUI) when the text or marks changed or
** either the new or the old marks are nonzero (changed 1), or when only the
** state changed (changed 0). A row without a state function, or whose
** handler slot is empty, shows its default text disabled.
*/
void UpdateMenuItemState(int32_t index);

/* The same change test and update for a state worked out elsewhere. */
void SetMenuEntryState(int32_t index, int32_t state, int32_t text, int32_t marks, int32_t handler,
                       uint32_t parameter);

/* The Shift state from the idle step; a change marks groups 3, 6, 7, 12 and 14 stale. */
void SetCommandMode(int32_t shift);
int32_t CommandMode();

/*
** Whether the row may run now: not while memory is low (the user is told)
** unless the row runs then, and not during a mouse operation unless the row
** runs then.
*/
bool CommandRowAllowed(int32_t row);

/*
** Runs the entry's command: when the row may run and the entry is enabled,
** ends text editing (unless the row keeps it) and calls the handler with
** the entry's parameter. Returns the handler's result, 0 when nothing ran.
*/
int32_t ExecuteMenuCommand(int32_t index);

/*
** Whether the command belongs in a context menu: false while the entry is
** disabled; otherwise its first mark (row flag 0x02, or parameter bit 30 for
** rows with flag 0x08: the object menu) when wantFirst, or its second
** (0x04, or bit 31: the background menu) when wantSecond.
*/
bool MenuEntryHasMark(int32_t index, bool wantFirst, bool wantSecond);

// --- Hooks of code built elsewhere ------------------------------------------------

/* Rebuilds the selection summary before groups 1, 7, 8 and 14 are refreshed. */
using SelectionSummaryFn = void (*)();
void RegisterSelectionSummary(SelectionSummaryFn summarize);
