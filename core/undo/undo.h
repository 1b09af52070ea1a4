// Undo and redo. Undo applies the last done record of the current page
// backwards, redo the next record forwards; in both directions the entries
// are applied in stored order, and most entries exchange the stored state
// with the live one, so that one routine serves both directions. The records
// themselves, making them and discarding them are the model's
// (core/model/undo_records.h).
//
// A replay is all or nothing: when an entry fails, the entries already
// applied are applied again in the other direction, newest first, so that
// the page is as it was and both positions stay where they were.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/result_code.h"
#include "core/model/undo_records.h"

struct Sketch;
struct SketchObject;

// --- Steps ---------------------------------------------------------------------------

/*
** Makes the record the newest step of the current page (LinkUndoRecord):
** the last done; with performNow it is instead made the next redo and
** replayed forwards at once, so the undo machinery does the step. A perform-now
** replay that fails is taken back and the record freed as an undone step;
** its code is returned. Marks command-state group 6 stale for the front
** page. 101 without a current page (the record stays the caller's).
*/
ResultCode PushUndoRecord(UndoRecord* record, bool performNow);

/*
** One record with one entry of type = the UndoSpec's action code holding the
** chain's objects (scratch links); type word -1 becomes the objects' common
** ancestor type, singular for one object and plural otherwise. 100 when out
** of memory (nothing recorded).
*/
ResultCode RecordListChange(const UndoSpec* spec, SketchObject* chain, bool performNow);

// --- Replay -------------------------------------------------------------------------------

/*
** Undo (1) replays the last done record backwards, redo (0) the next redo
** record forwards, after clearing the selection. 101 when there is no such
** record (or it was damaged); otherwise each entry in stored order. On
** success the positions move; when an entry fails, the applied ones are
** taken back, the positions stay and the entry's code is returned.
*/
ResultCode ReplayUndoRecord(int32_t undo);

/* Applies one entry in a direction (the per-type dispatch). */
ResultCode ApplyUndoEntry(int32_t undo, uint32_t type, uint32_t length, uint32_t* payload, uint32_t* following,
                          uint32_t followingWords);

// --- Objects -------------------------------------------------------------------------------

// How an object leaves the page for an undo record (told to the marks).
enum DetachMode : int32_t {
  kDetachDeleted = 1,  // deleted, or a deletion redone
  kDetachUndone = 2,   // a creation undone
};

/*
** Takes the object off the current page while an undo record keeps it: its
** remaining dependents are detached and deleted for good first; it is
** deselected, its area invalidated, it leaves its parents' children lists,
** the construction order and its ring, and the marks are told.
*/
void DetachObject(SketchObject* object, int32_t mode);

/*
** Puts a detached object back at the end of the construction order: it
** rejoins its parents' children lists (100 when memory is short, and
** nothing changed), its scratch and selection links are reset, its text
** values refreshed, an automatic label state of 2 or 4 assigned again, and
** its area invalidated.
*/
ResultCode ReinsertObject(SketchObject* object);

/*
** Collects what deleting the object takes with it and detaches it all:
** first its dependents, then the object, then the parents its construction
** code's deletion rule names (1 every parent; 2 parent 0, 3 parent 1, when
** left without children; 4 parent 0 so, and parent 1). The objects are
** chained through their scratch links, dependents before their parents,
** from *head to *tail (either may be set already: the chain is extended).
** 100 when memory for the walk ran out; what was collected stays chained.
*/
ResultCode CollectDeletion(SketchObject* object, SketchObject** head, SketchObject** tail);

/*
** Deletes the selected objects, with everything deleting each takes along
** (CollectDeletion), as one undo step of the type word: the selection is
** cleared first. When the step cannot be recorded the objects are put back,
** parents first, and the page is as it was but for the selection; the code
** is then 100. Nothing selected: success, nothing recorded.
*/
ResultCode DeleteSelectedObjects(int16_t typeWord);

/* Recomputes and redraws the chained objects and everything that depends on them, in page order. */
bool RecomputeChangedObjects(SketchObject* chain);

// --- Texts and the command ------------------------------------------------------------------

/*
** Expands the Undo or Redo template in text (string list 1 item 50 or 52,
** at most size - 1 bytes, size at most 255): which = 50 names the last done
** record, any other value the next redo record. ^A the action (string list
** 8) or the record's name, ^B string list 8 item 0 for a flagged step, ^C
** the type name (string list 0). Returns the length.
*/
size_t UndoMenuText(char* text, size_t size, int32_t which);

/*
** The Undo and Redo command: bit 0 redo, bit 9 repeat (Undo All, Redo
** All). Ends the running modes but motion, pause and text editing; while a
** text is edited the editor's own undo runs instead. A repeat shows each
** step at least 50 ms after the previous began and stops after the step in
** hand when Escape was pressed.
*/
int32_t UndoCommand(uint32_t flags);

// The text editor's one-level undo (owned by the editor).
using EditorUndoFn = bool (*)(int32_t redo);
void RegisterEditorUndo(EditorUndoFn canUndo, EditorUndoFn undo);
bool TextEditorCanUndo(bool redo);
