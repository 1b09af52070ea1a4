// Using custom tools, as the rest of the engine sees it: the Script View's
// current tool with its title and comment, naming a new tool, matching the
// selection to the tool's givens and the prompt that follows, applying the
// tool's steps in the front page one at a time or all at once, events from
// the object code, and ending or cancelling an application. The Script
// View's rows are interact/tools/tool_use/script_rows.h.
//
// One tool use for the program (ToolUseState). Its resting state is 2,
// matching the selection against the givens; clicking the givens with the
// mouse (the construction run) puts it in state 0; Apply, once every given
// is matched, in state 1, stepping, until the last step is made, the
// application is ended or cancelled, undo reaches the givens, the front
// page changes or another tool becomes current.
#pragma once

#include <cstdint>

#include "interact/tools/construction_mapping.h"

struct Sketch;
struct SketchDocument;
struct SketchObject;
struct ToolList;

// The states of a tool use.
enum ToolUseStateCode : int32_t {
  kToolClicking = 0,  // the givens are clicked in the sketch
  kToolStepping = 1,  // the steps are made one by one
  kToolMatching = 2,  // the selection is matched against the givens
};

// Alert 150: "Changes to Tool Folder tools will not be saved when you exit Dravelin. ..."
inline constexpr int32_t kResultFolderToolChanged = 150;
// Alert 205: "That name is already used by another custom tool. Please choose a unique name."
inline constexpr int32_t kResultToolNameTaken = 205;

// The tool use of the program.
struct ToolUseState {
  Sketch* tool;                  // the tool the Script View shows, or null
  SketchDocument* toolDocument;  // its document; null for a Tool Folder tool
  bool folderNoticeShown;        // alert 150 was shown for the current tool
  int32_t state;                 // ToolUseStateCode
  int32_t position;              // matching: givens the selection matches (-1 none fits); clicking: the given
  bool mayConstruct;             // clicking: the given may be constructed too
  ConstructionMapping mapping;   // while stepping: per script index, the object made or matched
  int32_t step;                  // while stepping: the next script index to make
  Sketch* targetPage;            // while stepping: the page the tool is applied to
  int32_t headerRows;            // givens + 3, or + 5 with assumed and plain givens
  int32_t rowCount;              // objects + header rows - givens
  SketchObject* highlighted;     // the target-page object highlighted for a Script View row
  bool undefinedNoticeShown;     // message 126 was shown during this application
};

/* The tool use, to read. */
const ToolUseState& CurrentToolUse();

// --- The current tool ----------------------------------------------------------------

/*
** Makes the tool (null for none) the Script View's current tool, with the
** document that owns it (null for a Tool Folder tool): the tool that was
** current keeps the Script View's comment, stepping is cancelled, the
** Script View shows the new tool's rows, comment and title, and the
** selection is matched. For the tool already current, only stepping on a
** page that is no longer the front page is cancelled.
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

/*
** For the current tool: the Script View's comment becomes the tool's
** comment (text equal to a default prompt stores none). Returns the
** replaced comment for the caller to free; null, and nothing changed, for
** another tool or without the Script View.
*/
char* StoreToolComment(Sketch* tool);

/* The Script View's title for the current tool: "^A Script" with the name (null: the tool's own), else "脚本视图". */
void UpdateScriptViewTitle(Sketch* tool, const char* name);

/* A change to the current tool: its document is marked changed; a Tool Folder tool shows alert 150 once. */
void MarkToolDocumentChanged();

/*
** After an object of the current tool changed its properties: optionally
** marks the change, sorts the assumed givens first, recomputes the header
** and row count and refreshes the Script View's rows.
*/
void RefreshToolGivens(SketchObject* object, bool markChanged);

/* The header rows and row count of a tool: g + 3 (or g + 5 with both assumed and plain givens) and objects + header - g. */
void ToolRowCounts(const Sketch* tool, int32_t* headerRows, int32_t* rowCount);

// --- Matching and applying -----------------------------------------------------------------

/*
** For the construction run (clicking givens with the mouse), for the
** current tool only: stepping is cancelled; index -1 (givens-map order)
** returns to matching (the selection matched again, the rows scrolled to
** the first); another index is the given being clicked, which may also be
** constructed when mayConstruct is set.
*/
void SetToolMatchTarget(Sketch* tool, int32_t index, bool mayConstruct);

/*
** Cancels stepping on a page that is no longer the front page; while
** matching, matches the front page's selection (in the order it was
** selected) against the givens and refreshes the Script View when the
** position changed.
*/
void MatchSelectionToGivens();

/*
** The Script View's prompt (string list 13) into the buffer and whether
** Apply is enabled; answers whether there is a prompt.
*/
bool GetToolStepPrompt(char* text, int32_t size, bool* applyEnabled);

/*
** Apply: with every given matched, the selection becomes the givens and
** stepping begins on the front page; then the next step is made, or with
** all every step that remains (Escape stops after the current one). Each
** step is one undo step. After the last step the application ends: the
** intermediate steps are hidden as one Hide step and the results selected.
*/
void ApplyToolSteps(bool all);

/*
** Ends the application on its page: the highlight goes; with select the
** selection is cleared and the results are selected; with hide the
** intermediate steps are hidden as one undo step; the mapping ends
** (rebuilding derivatives with rebuild); the tool goes back to matching.
*/
void EndToolUse(bool hide, bool select, bool rebuild);

// Events from the object code (the marks' object events).
enum ToolUseEvent : int32_t {
  kToolEventDeleted = 0,     // the object is deleted
  kToolEventEndToolUse = 1,  // a deletion: tool use ends
  kToolEventUndoStep = 2,    // an undo takes a step's object out
  kToolEventRedoStep = 3,    // a redo puts it back
};

/* The custom-tool part of an object event on the current page; whether the object may leave flagged set 26. */
bool ToolUseObjectEvent(SketchObject* object, int32_t event);

/* The object is freed (a deletion or its page's teardown): the tool use keeps no reference to it. */
void ForgetToolUseObject(SketchObject* object);

/* The page is being freed: an application on it is dropped, a current tool that is the page forgotten. */
void ForgetToolUsePage(Sketch* page);

/* Before the selection is deleted while stepping: asks, and on yes ends the application; 0 when the user declines. */
int32_t ConfirmEndToolUse();

/* Ends an application at once, leaving the objects made so far as they are. */
void CancelToolUse();
