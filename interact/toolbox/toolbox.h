// The Toolbox model and the current tool. The Toolbox is the tree of tool
// buttons the main frame's Toolbox bar and its pop-out palettes show: a
// flat array of ToolboxItems, a header followed by one root group whose
// entries are tools and groups, each group's entries following it directly.
// The model keeps the installed layout and its current position, the tool
// the pointer uses (ActiveTool) and the current custom tool (a tool of some
// tool list).
//
// A Toolbox position is (group, item): group 0 is the root and item n its
// n-th usable entry; group g is the g-th usable root entry and item n its
// n-th usable entry; (-1, -1) is no position. Entries are numbered from 1.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/result_code.h"

struct Sketch;
struct SketchDocument;
struct ToolList;

// Tool ids.
enum ToolId : int32_t {
  kToolNone = 0,
  kToolTranslateArrow = 1,
  kToolRotateArrow = 2,
  kToolDilateArrow = 3,
  kToolPoint = 4,
  kToolCompass = 5,
  kToolSegment = 6,
  kToolRay = 7,
  kToolLine = 8,
  kToolText = 10,
  kToolCustomEntry = 11,  // the custom-tool entry with no tool in use
  kToolCustomInUse = 13,  // a custom tool in use
};

// Kinds of Toolbox items.
enum ToolboxItemKind : int16_t {
  kToolboxHeader = 0,  // the first item only
  kToolboxTool = 1,
  kToolboxGroup = 2,
  kToolboxCustomTool = 3,  // an entry for one custom tool; never usable
};

// One item: four 16-bit fields whose meaning goes by the kind.
//   kind     value                        usable                        current
//   header   index of the default item    the current group (-1 none)   the current item (-1 none)
//   tool     its tool id                  its id when usable, else 0    -
//   group    entries that follow it       its usable entries            its current entry (from 1)
//   custom   the custom tool's index      0                             -
struct ToolboxItem {
  int16_t kind;
  int16_t value;
  int16_t usable;
  int16_t current;
};

// A layout: its items and their count, in one engine block (EngineFree frees it).
struct ToolboxLayout {
  int32_t itemCount;
  ToolboxItem* items;
};

// Results of InstallToolboxLayout.
inline constexpr ResultCode kResultToolboxMalformed = 35;
inline constexpr ResultCode kResultToolboxNoTool = 300;
inline constexpr ResultCode kResultToolboxPartlyUsable = 301;

inline constexpr int32_t kToolboxGroupMinEntries = 2;
inline constexpr int32_t kToolboxGroupMaxEntries = 100;
inline constexpr int32_t kToolboxMaxDepth = 8;  // groups inside groups, the root counted

// A Toolbox position.
struct ToolboxPosition {
  int32_t group;
  int32_t item;
  friend bool operator==(const ToolboxPosition&, const ToolboxPosition&) = default;
};
inline constexpr ToolboxPosition kNoToolboxPosition = {-1, -1};

// --- Layouts ---------------------------------------------------------------------

/* A copy of the built-in 14-item layout in engine memory; null when memory is short. */
ToolboxLayout* NewDefaultToolboxLayout();

/* A layout holding a copy of the items; null when memory is short. */
ToolboxLayout* NewToolboxLayout(std::span<const ToolboxItem> items);

/*
** Checks the layout and installs it: 0, 301 when some entries are unusable
** (installed all the same), 35 when it is malformed and 300 when it has no
** usable tool (neither installed: the previous layout stays and *previous
** is null). Installing hands the previous layout back in *previous (the
** caller frees it), makes the translate arrow the active tool, clears the
** position and selects the default tool. Null removes the layout.
*/
ResultCode InstallToolboxLayout(ToolboxLayout* layout, ToolboxLayout** previous);

/* The installed layout, or null. */
const ToolboxLayout* InstalledToolboxLayout();

// --- Positions ---------------------------------------------------------------------

/* The usable field of the n-th usable root entry (a tool's id, a group's usable count); n = 0 the root's count. */
int32_t ToolboxItemToolId(int32_t n);

// What a position shows (DescribeToolboxItem).
struct ToolboxItemInfo {
  bool current;       // the position is the current one
  int32_t toolId;     // a group: the tool of its current entry; a custom entry: 13
  int32_t customIndex;  // a custom entry: the custom tool's index, else -1
  bool opensGroup;    // a root entry that is a group with more than one usable entry
  bool insideGroup;   // the position lies inside a group
};

/* The position's item; false (and nothing written) when there is no such position. */
bool DescribeToolboxItem(int32_t group, int32_t item, ToolboxItemInfo* info);

/*
** Selects a position with the front page current: a group selects its
** current entry, a tool becomes the active tool (SelectTool); when that
** fails, the Toolbox falls back on no position (fallback set) or on the
** default tool. The Toolbox bar is told (SyncToolboxVariant).
*/
void SelectToolboxItem(int32_t group, int32_t item, bool fallback = false);

/* Selects the layout's default item, or the first usable tool when that is not usable; else no position. */
void SelectDefaultTool();

/* The current position, (-1, -1) for none. */
ToolboxPosition GetToolboxSelection();

/* The position of the first entry whose tool is the id; (-1, -1) when none. */
ToolboxPosition FindToolboxTool(int32_t toolId);

/* The number of usable entries of a group (0 the root); 0 when there is no such group. */
int32_t ToolboxGroupUsableCount(int32_t group);

/*
** Steps the Toolbox selection (the arrow keys with Shift): within the
** current group, or across the root's entries (from inside a group, from
** the group's own entry), forward or backward over the usable entries,
** wrapping at the ends. The custom-tool entry starts the current custom tool
** again; without one, or when it cannot start, the step goes on across the
** root in the same direction. False when nothing is current, or when
** stepping within a group while a root entry is current.
*/
bool StepToolboxSelection(bool forward, bool withinGroup);

/* Moves from the custom-tool entry to the default tool when that entry is current. */
void LeaveCustomToolItem();

// --- The active tool ----------------------------------------------------------------

/* The tool the pointer uses. */
int32_t ActiveTool();

/*
** Makes the tool the active one: ends a construction in progress and text
** editing, forgets the custom tool's sketch, marks the Select All group
** stale and sets the cursor and status line; the construction tools (4-8)
** prepare their construction. True unless that preparation failed.
*/
bool SelectTool(int32_t tool);

/* Whether the tool is one of the three arrows. */
inline bool IsArrowTool(int32_t tool) { return tool >= kToolTranslateArrow && tool <= kToolDilateArrow; }

/* Whether the tool constructs with the pointer: the built-in construction tools and a custom tool in use. */
inline bool IsConstructionTool(int32_t tool) {
  return (tool >= kToolPoint && tool <= kToolLine) || tool == kToolCustomInUse;
}

/* The drag mode of the current arrow tool: 0 translate, 1 rotate, 2 dilate (0 for other tools). */
int32_t ArrowMoveKind();

/* Sets the active tool without anything else (the construction's custom-tool start). */
void SetActiveToolId(int32_t tool);

// --- The current custom tool ---------------------------------------------------------------

/*
** Makes tool index of the list the current custom tool and starts it: the
** previous one is released; a tool that cannot be acquired shows alert 100
** (memory) or 204 (missing); one that cannot start is released again.
** True when it runs.
*/
bool SelectCustomTool(ToolList* list, int32_t index);

/*
** The Create New Tool command on a tool list holder (the front document's):
** the list is made when missing, the tool defined from the selection and
** appended, and it becomes the current custom tool. Any failure shows its
** alert and leaves no tool behind. The result code is returned.
*/
ResultCode CreateNewCustomToolIn(ToolList** holder, SketchDocument* owner);

/* The Create New Tool command: CreateNewCustomToolIn on the front document's tool list (104 without one). */
ResultCode CreateNewCustomTool();

/* The current custom tool's list and index; false when there is none. */
bool GetCurrentCustomTool(ToolList** list, int32_t* index);

/* When the current custom tool belongs to the list, releases and forgets it; *released tells. */
void ReleaseCurrentToolIfIn(ToolList* list, bool* released);

/*
** The current custom tool follows its list's entries: entry index removed
** (the current tool itself is released when it was that entry), or entries
** i and j exchanged.
*/
void CurrentToolEntryRemoved(ToolList* list, int32_t index);
void CurrentToolEntriesSwapped(ToolList* list, int32_t i, int32_t j);

/* Whether no tool of the list has exactly this name (its first 255 characters, case counts). */
bool ToolNameIsUnused(const ToolList* list, const char* name);
