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
// bytes in bits 0-23, followed by the payload. Entries follow each other
// without padding, so payloads are read and written bytewise. Objects are
// named in payloads by their 32-bit ObjectHandle.
//
// A replay is all or nothing: when an entry fails, the entries already
// applied are applied again in the other direction, newest first, so that
// the page is as it was and both positions stay where they were.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/object_handle.h"
#include "core/result_code.h"

struct Sketch;
struct SketchObject;

enum UndoEntryType : uint8_t {
  kUndoCreated = 1,             // created objects (handles)
  kUndoDeleted = 2,             // deleted objects (handles)
  kUndoReparented = 3,          // re-parented objects, optionally followed by kUndoObjectLists
  kUndoPathPointChange = 4,     // a point changed between free point and point on a path
  kUndoTextSplit = 5,           // (object, hidden state) pairs of a merged-text split
  kUndoMergedPoints = 6,
  kUndoSplitPoint = 7,
  kUndoTextSplitReverse = 8,
  kUndoHidden = 9,              // objects the step hid
  kUndoShown = 10,              // objects the step showed
  kUndoLocusRange = 11,
  kUndoGridFormFirst = 12,      // 12-14: the grid form of a coordinate system
  kUndoGridFormLast = 14,
  kUndoCaptionText = 15,
  kUndoCalculationEdit = 16,
  kUndoPlottedPoint = 17,
  kUndoMotionState = 18,        // moved objects, then kUndoGeometryImage, kUndoValueList..., kUndoParameterValues
  kUndoPictureFrame = 19,
  kUndoCaptionPosition = 20,
  kUndoMotionMoved = 21,        // as 18, recorded by the motion manager
  kUndoGeometryImage = 22,      // inside 18/21: the memory image of the moved objects' geometry
  kUndoValueList = 23,          // inside 18/21: an object and the saved items of its value list
  kUndoParameterValues = 24,    // inside 18/21: {object, word, double} items ended by a null object
  kUndoObjectLists = 25,        // after 3: (object, list) pairs
  kUndoSelectAfter = 26,        // objects to select after the step, both ways
  kUndoSelectBefore = 27,       // the selection before the step, restored on undo
  kUndoReversed = 28,           // objects whose orientation was reversed
  kUndoEnd = 29,
  kUndoHeader = 30,
  kUndoName = 31,
  kUndoEntryTypeCount = 32,
};

inline constexpr uint32_t kUndoHeaderWord = 0x1E00000C;  // type 30, 12 payload bytes
inline constexpr uint32_t kUndoEndWord = 0x1D000000;     // type 29, length 0
inline constexpr uint32_t kUndoLengthMask = 0x00FFFFFF;
inline constexpr uint32_t kUndoItemSize = sizeof(ObjectHandle);  // an object in a payload
inline constexpr uint32_t kUndoParameterItemSize = 16;           // {object, word, double}
inline constexpr int16_t kUndoFlagBit = static_cast<int16_t>(0x8000);

constexpr uint32_t UndoEntryWord(uint32_t type, uint32_t length) { return type << 24 | (length & kUndoLengthMask); }
constexpr uint32_t UndoEntryTypeOf(uint32_t word) { return word >> 24; }
constexpr uint32_t UndoEntryLengthOf(uint32_t word) { return word & kUndoLengthMask; }

// The type word of an UndoSpec.
inline constexpr int16_t kUndoTypeFromObjects = -1;  // worked out from the objects
inline constexpr int16_t kUndoNoType = -2;           // no type in the text

// What a caller says about a step.
struct UndoSpec {
  int16_t code;          // string list 8 item naming the step (0-28)
  int16_t typeWord;      // -1, -2, or string list 0 item: 2t-2 one object of type t, 2t-1 several
  int32_t flag;          // sets bit 15 of the stored code
  const char* name;      // when given, names the step instead of code and type
};

// Action codes (string list 8).
enum UndoAction : int16_t {
  kUndoActionHide = 0,       // "隐藏": also the ^B of a flagged step
  kUndoActionConstruct = 1,  // "构造"
  kUndoActionDelete = 2,     // "删除"
  kUndoActionHideObjects = 9,
  kUndoActionShow = 10,
  kUndoActionAnimate = 21,
  kUndoActionPaste = 27,
};

// One record: the chain links and the block's size, then the tagged words:
// the header entry (12 payload bytes: two reserved words, the i16 stored
// code, the i16 type word), the entries, the end word.
struct UndoRecord {
  UndoRecord* newer;   // null for the newest
  UndoRecord* older;   // null for the oldest
  uint32_t wordBytes;  // bytes of the tagged words
  uint32_t damaged;    // nonzero: a failed replay could not be taken back; never replayed again
  uint8_t words[];
};

/* The stored code (action code, bit 15 the spec's flag; 0 for a named record) and the type word. */
int16_t UndoRecordCode(const UndoRecord* record);
int16_t UndoRecordTypeWord(const UndoRecord* record);

/* The start of the tagged words and their end (one past the end word). */
inline uint8_t* UndoRecordBegin(UndoRecord* record) { return record->words; }
inline uint8_t* UndoRecordEnd(UndoRecord* record) { return record->words + record->wordBytes; }

/* The block's total size in bytes. */
size_t UndoRecordSize(const UndoRecord* record);

// --- Making records ---------------------------------------------------------------

/*
** A zero-filled record with room for entryCount entry words and
** payloadBytes of payload: header, code and type word, the name entry of a
** named record, and the end word at the block's end. *cursor points at the
** first free byte. With type word -1 the type is the common ancestor of the
** selected objects, singular for one and plural for several (item 0 with
** no selection or no common type). Null when memory is short.
*/
UndoRecord* NewUndoRecord(const UndoSpec* spec, int32_t entryCount, uint32_t payloadBytes, uint8_t** cursor);

/* Writes an entry word at the cursor and moves past it; the caller writes the payload. */
void AppendUndoWord(uint8_t** cursor, uint32_t type, uint32_t length);

/* Writes a 32-bit word (a handle, a count, a state) at the cursor and moves past it. */
void AppendUndoU32(uint8_t** cursor, uint32_t value);

/* Writes bytes at the cursor and moves past them. */
void AppendUndoBytes(uint8_t** cursor, const void* data, size_t count);

/* An entry of `count` objects taken along the scratch links from chain. */
void AppendUndoObjectChain(uint8_t** cursor, int32_t count, SketchObject* chain, uint32_t type);

/*
** Ends the entries at the cursor: writes the end word there. False (and the
** record unchanged) when the cursor does not leave room for it inside the
** block; a record whose caller filled less than it asked for is thus never
** walked past its last entry.
*/
bool FinishUndoRecord(UndoRecord* record, uint8_t* cursor);

/*
** Makes the record the newest step of the current page: drops the redo
** side, links the record after the last done one and makes it the last
** done; with performNow it is instead made the next redo and replayed
** forwards at once, so the undo machinery does the step. A perform-now
** replay that fails is taken back and the record freed; its code is
** returned. Marks command-state group 6 stale for the front page.
*/
ResultCode PushUndoRecord(UndoRecord* record, bool performNow);

/*
** One record with one entry of type = the spec's action code holding the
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
ResultCode ApplyUndoEntry(int32_t undo, uint32_t type, uint32_t length, uint8_t* payload, uint8_t* following,
                          uint32_t followingLength);

// Entries applied by other code register their operations. apply must be
// all or nothing and the other direction must take it back; release frees
// what the payload owns when the record is discarded from the side given by
// the type (3 done, 6 undone, 7 done, 15, 16 and 25 either).
struct UndoEntryOps {
  ResultCode (*apply)(int32_t undo, uint8_t* payload, uint32_t length, uint8_t* following,
                      uint32_t followingLength);
  void (*release)(uint8_t* payload, uint32_t length);
};

/* Fills the operations of an owner's entry type; false for a type this code applies itself or out of range. */
bool RegisterUndoEntryOps(uint32_t type, const UndoEntryOps* ops);

// --- Discarding ---------------------------------------------------------------------------

/* Frees every record newer than the last done one, newest first, as undone steps; adds their size to *bytes. */
void DropRedoRecords(Sketch* page, size_t* bytes);

/*
** Releases each entry of *record, adds the record's size to *bytes, unlinks
** and frees it, and moves *record to its newer or older neighbour.
*/
void FreeUndoRecord(UndoRecord** record, size_t* bytes, bool towardNewer, bool undoneSide);

/*
** Releases one entry: created objects on the undone side and deleted
** objects on the done side are freed for good; owners' entries as their
** types say.
*/
void ReleaseUndoEntry(uint32_t type, uint8_t* payload, uint32_t length, bool undoneSide);

/* Frees a page's whole chain (when the page is freed); returns the bytes freed. */
size_t FreeAllUndo(Sketch* page);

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
