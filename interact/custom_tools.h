// Using custom tools and the Tool Folder, as the rest of the engine sees it:
// the current tool, the Script View's title and comment, matching the
// selection to a tool's givens, events from the object code and ending a
// tool's application.
#pragma once

#include <cstdint>

struct Sketch;
struct SketchObject;
struct ToolList;

/* When the current custom tool belongs to the list, releases and forgets it; *released tells. */
void ReleaseCurrentToolIfIn(ToolList* list, bool* released);

/* Selects the Toolbox's default tool when the custom-tool entry is current. */
void LeaveCustomToolItem();

/* Copies the Script View's comment into the tool unless it is the default prompt; returns the replaced comment for the caller to free. */
char* StoreToolComment(Sketch* tool);

/* Reorders the tool's givens map so that assumed givens come first, keeping the order otherwise. */
void SortAssumedFirst(Sketch* tool);

/* Refreshes the Script View's title when the tool is the one it shows (name null: the tool's own). */
void UpdateScriptViewTitle(Sketch* tool, const char* name);

/* While a tool is applied step by step, matches the selection against its givens. */
void MatchSelectionToGivens();

// Events from the object code.
enum ToolUseEvent : int32_t {
  kToolEventDeleted = 0,     // the object is deleted
  kToolEventEndToolUse = 1,  // tool use ends
  kToolEventUndoStep = 2,    // an undo steps back over the object
  kToolEventRedoStep = 3,    // a redo (or an undo that puts it back in order)
};

/* The custom-tool part of an object event; whether the object may leave flagged set 26. */
bool ToolUseObjectEvent(SketchObject* object, int32_t event);

/* While a tool is applied, asks whether to finish it; 0 when the user declines. */
int32_t ConfirmEndToolUse();

/* Ends a tool's application at once, keeping the objects made so far. */
void CancelToolUse();

/* Resets the Tool Folder search and queues its scan as an idle task of priority 2. */
void ScheduleToolFolderScan();

/* Releases a current Tool Folder tool and frees every Tool Folder document's tool list. */
void FreeToolFolder();
