// Using custom tools and the Tool Folder, as the rest of the engine sees it:
// the current tool of the Script View, naming a new tool, the Script View's
// title and comment, matching the selection to a tool's givens, events from
// the object code and ending a tool's application.
#pragma once

#include <cstdint>

struct Sketch;
struct SketchDocument;
struct SketchObject;
struct ToolList;

/*
** Makes the tool (null for none) the Script View's current tool, with the
** document that owns it (null for a Tool Folder tool).
*/
void SetCurrentTool(Sketch* tool, SketchDocument* document);

/* The Script View's current tool and its document; null when there is none. */
Sketch* GetCurrentToolSketch(SketchDocument** document);

/* Forgets the tool when it is the current one (it is being freed). */
void ForgetCurrentTool(Sketch* tool);

/*
** Names a new tool: the proposal "工具 #n" with the first n whose name no
** tool of the list has, edited in the New Tool dialog (256 bytes); while the
** accepted name is taken, alert 205 and the dialog again. False when
** cancelled.
*/
bool PromptNewToolName(const ToolList* list, char* name, int32_t size);

/* Copies the Script View's comment into the tool unless it is the default prompt; returns the replaced comment for the caller to free. */
char* StoreToolComment(Sketch* tool);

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
