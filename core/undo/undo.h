// Undo and redo. Every change of a page that the user can take back is one
// UndoRecord: a block of tagged little-endian 32-bit words listing what
// changed. A page keeps its records in one doubly linked chain with two
// positions, the last done record and the next record to redo, plus the
// position at the last save. Undo applies the last done record backwards,
// redo the next record forwards; in both directions the entries are applied
// in stored order, and most entries exchange the stored state with the live
// one, so that one routine serves both directions.
//
// An entry is a word with the type in bits 24-31 and the payload length in
// bytes in bits 0-23, followed by the payload; the next entry starts at the
// next word boundary. Objects are named in payloads by their 32-bit
// ObjectHandle.
//
// A replay is all or nothing: when an entry fails, the entries already
// applied are applied again in the other direction, newest first, so that
// the page is as it was and both positions stay where they were.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/result_code.h"
#include "core/model/object_handle.h"

struct Sketch;
struct SketchObject;

enum UndoEntryType : uint32_t {
  kUndoEntryCreated = 1,           // created objects (handles)
  kUndoEntryDeleted = 2,           // deleted objects (handles)
  kUndoEntryReparented = 3,        // re-parented objects, optionally followed by kUndoEntryObjectLists
  kUndoEntryPathPoint = 4,         // a point changed between free point and point on a path
  kUndoEntryTextSplit = 5,         // (object, hidden state) pairs of a merged-text split
  kUndoEntryMergedPoints = 6,
  kUndoEntrySplitPoint = 7,
  kUndoEntryTextSplitReverse = 8,
  kUndoEntryHidden = 9,            // objects the step hid
  kUndoEntryShown = 10,            // objects the step showed
  kUndoEntryLocusRange = 11,
  kUndoEntryGridFormFirst = 12,    // 12-14: the grid form of a coordinate system
  kUndoEntryGridFormLast = 14,
  kUndoEntryCaptionText = 15,
  kUndoEntryCalculationEdit = 16,
  kUndoEntryPlottedPoint = 17,
  kUndoEntryMotionState = 18,      // moved objects, then 22, the 23 entries and a 24 entry
  kUndoEntryPictureFrame = 19,
  kUndoEntryCaptionPosition = 20,
  kUndoEntryMotionMoved = 21,      // as 18, recorded by the motion manager
  kUndoEntryGeometryImage = 22,    // inside 18/21: the memory image of the moved objects' geometry
  kUndoEntryValueList = 23,        // inside 18/21: an object and the saved items of its value list
  kUndoEntryParameterValues = 24,  // inside 18/21: {object, word, double} items ended by a null object
  kUndoEntryObjectLists = 25,      // after 3: (object, list) pairs
  kUndoEntrySelectAfter = 26,      // objects to select after the step, both ways
  kUndoEntrySelectionBefore = 27,  // the selection before the step, restored on undo
  kUndoEntryReversed = 28,         // objects whose orientation was reversed
  kUndoEntryEnd = 29,
  kUndoEntryHeader = 30,
  kUndoEntryName = 31,
  kUndoEntryTypeCount = 32,
};

inline constexpr uint32_t kUndoHeaderWord = 0x1E00000C;  // type 30, 12 payload bytes
inline constexpr uint32_t kUndoEndWord = 0x1D000000;     // type 29, length 0
inline constexpr uint32_t kUndoLengthMask = 0x00FFFFFF;
inline constexpr uint32_t kUndoItemSize = sizeof(ObjectHandle);  // an object in a payload
inline constexpr uint32_t kUndoParameterItemSize = 16;           // {object, word, double}
inline constexpr uint16_t kUndoFlagBit = 0x8000;

inline constexpr uint32_t UndoEntryWord(uint32_t type, uint32_t length) {
  return type << 24 | (length & kUndoLengthMask);
}
inline constexpr uint32_t UndoEntryTypeOf(uint32_t word) { return word >> 24; }
inline constexpr uint32_t UndoEntryLengthOf(uint32_t word) { return word & kUndoLengthMask; }
/* The words a payload of `length` bytes takes: payloads start on word boundaries. */
inline constexpr uint32_t UndoPayloadWords(uint32_t length) { return (length + 3) / 4; }

// The type word of an UndoSpec.
inline constexpr int16_t kUndoTypeFromSelection = -1;  // worked out from the objects
inline constexpr int16_t kUndoNoType = -2;             // no type in the text

// Action codes: the item of string list 8 that names a step.
enum UndoAction : int16_t {
  kUndoActionHide0 = 0,       // "隐藏": also the ^B of a flagged step
  kUndoActionConstruct = 1,   // "构造"
  kUndoActionDelete = 2,      // "删除"
  kUndoActionHide = 9,        // "Hide"
  kUndoActionShow = 10,       // "Show"
  kUndoActionAnimate = 21,    // "动画"
  kUndoActionPaste = 27,      // "Paste"
};

// What a caller says about a step.
struct UndoSpec {
  int16_t actionCode;  // UndoAction (0-28)
  int16_t typeWord;    // -1, -2, or string list 0 item: 2t-2 one object of type t, 2t-1 several
  int32_t flag;        // sets bit 15 of the stored code
  const char* name;    // when given, names the step instead of code and type
};

// A record: the header entry (its word, then its 12 payload bytes: the
// newer and older records, the stored code and the type word), then the
// entry words in the same block, the end word last.
struct UndoRecord {
  uint32_t headerWord;  // kUndoHeaderWord
  UndoRecord* newer;    // null for the newest
  UndoRecord* older;    // null for the oldest
  int16_t storedCode;   // action code, bit 15 the UndoSpec's flag; 0 for a named record
  int16_t typeWord;
  uint32_t wordCount;   // entry words that follow, the end word included
  uint32_t damaged;     // nonzero: a failed replay could not be taken back; never replayed again
};

/* The first entry word of the record. */
inline uint32_t* UndoEntries(UndoRecord* record) { return reinterpret_cast<uint32_t*>(record + 1); }
inline const uint32_t* UndoEntries(const UndoRecord* record) {
  return reinterpret_cast<const uint32_t*>(record + 1);
}

/* The block's total size in bytes. */
uint32_t UndoRecordBytes(const UndoRecord* record);

// --- Making records ---------------------------------------------------------------

/*
** A zero-filled record with room for entryCount entry words and
** payloadBytes of payload (each payload rounded up to whole words): header,
** code and type word, the name entry of a named record, and the end word at
** the block's end. *cursor points at the first free entry word. With type
** word -1 the type is the common ancestor of the selected objects, singular
** for one and plural for several (item 0 with no selection or no common
** type). Null when memory is short.
*/
UndoRecord* NewUndoRecord(const UndoSpec* spec, uint32_t entryCount, uint32_t payloadBytes, uint32_t** cursor);

/* Writes an entry word at the cursor and moves past it; the caller writes the payload. */
void AppendUndoWord(uint32_t** cursor, uint32_t type, uint32_t length);

/* An entry of `count` object handles taken along the scratch links from chain. */
void AppendUndoObjectChain(uint32_t** cursor, uint32_t count, SketchObject* chain, uint32_t type);

/*
** Ends the entries at the cursor: writes the end word there. False (and the
** record unchanged) when the cursor lies outside the record's entries. A
** record that holds less than it asked for is never walked past its last
** entry: its unused words are zero, empty entries of type 0, up to the end
** word.
*/
bool FinishUndoRecord(UndoRecord* record, uint32_t* cursor);

/*
** Makes the record the newest step of the current page: drops the redo
** side, links the record after the last done one and makes it the last
** done; with performNow it is instead made the next redo and replayed
** forwards at once, so the undo machinery does the step. A perform-now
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

// --- Positions ------------------------------------------------------------------------

UndoRecord* PageLastDone(const Sketch* page);
UndoRecord* PageNextRedo(const Sketch* page);
UndoRecord* PageUndoAtSave(const Sketch* page);

/* Sets the current page's last done record; marks group 4 stale when the saved position is involved. */
void SetLastDoneUndo(UndoRecord* record);

/* Records the current last done record as the position at the last save (writing and reading the page). */
void MarkUndoPositionSaved(Sketch* page);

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

// Entries applied by other code register their operations. apply must be
// all or nothing and the other direction must take it back; release frees
// what the payload owns when the record is discarded from the side given by
// the type (3 done, 6 undone, 7 done, 15, 16 and 25 either).
// following points at the words after the payload (followingWords of them
// up to the record's end), where an entry's companions stand.
struct UndoEntryOps {
  ResultCode (*apply)(int32_t undo, uint32_t* payload, uint32_t length, uint32_t* following,
                      uint32_t followingWords);
  void (*release)(uint32_t* payload, uint32_t length);
};

/* Fills the operations of an owner's entry type; false for a type this code applies itself or out of range. */
bool RegisterUndoEntryOps(uint32_t type, const UndoEntryOps* ops);

// --- Discarding ---------------------------------------------------------------------------

/*
** Frees every record newer than the last done one, newest first, as undone
** steps; adds their sizes to *bytes when given.
*/
void DropRedoRecords(Sketch* page, uint32_t* bytes);

/*
** Releases each entry of *record, adds the record's size to *bytes, unlinks
** and frees it, and moves *record to its newer or older neighbour.
*/
void FreeUndoRecord(UndoRecord** record, uint32_t* bytes, bool towardNewer, bool undoneSide);

/*
** Releases one entry: created objects on the undone side and deleted
** objects on the done side are freed for good; owners' entries as their
** types say.
*/
void ReleaseUndoEntry(uint32_t type, uint32_t* payload, uint32_t length, bool undoneSide);

/* Frees a page's whole chain (when the page is freed); returns the bytes freed. */
uint32_t FreeAllUndo(Sketch* page);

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
