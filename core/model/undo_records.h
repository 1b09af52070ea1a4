// Undo records: the format of a step the user can take back, making one,
// the page's chain of them and discarding them. The model records its own
// steps (creations, transactions, hiding and showing) here; replaying them,
// the object entries and the Undo command are the undo code's
// (core/undo/undo.h), above the model.
//
// A record is a block of tagged little-endian 32-bit words listing what
// changed. A page keeps its records in one doubly linked chain with two
// positions, the last done record and the next record to redo, plus the
// position at the last save.
//
// An entry is a word with the type in bits 24-31 and the payload length in
// bytes in bits 0-23, followed by the payload; the next entry starts at the
// next word boundary. Objects are named in payloads by their 32-bit
// ObjectHandle.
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
  kUndoEntryPropertyChange = 32,   // {object, 0, snapshot}: an object's properties, exchanged both ways
  kUndoEntryTypeCount = 33,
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
  kUndoActionRescaleAxis = 18,  // "Rescale Coordinate System"
  kUndoActionAnimate = 21,    // "动画"
  kUndoActionTranslate = 22,  // "平移": a drag with the translate arrow; rotate and dilate follow
  kUndoActionRotate = 23,     // "旋转"
  kUndoActionDilate = 24,     // "缩放"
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
** side and links the record after the last done one, as the last done, or,
** with asNextRedo, as the next redo for the undo code to replay forwards.
** Marks command-state group 6 stale for the front page. 101 without a
** current page or record (the record stays the caller's).
*/
ResultCode LinkUndoRecord(UndoRecord* record, bool asNextRedo);

/*
** The type word of the objects from first along a link (scratch or
** selection): their common ancestor type, 2t-2 for one object and 2t-1 for
** several; item 0 without objects or a common type.
*/
int16_t CommonTypeWord(SketchObject* first, SketchObject* SketchObject::*link);

/* Marks the undo command-state group stale when the page is the front page. */
void MarkUndoGroupStale(const Sketch* page);

// --- Positions ------------------------------------------------------------------------

UndoRecord* PageLastDone(const Sketch* page);
UndoRecord* PageNextRedo(const Sketch* page);
UndoRecord* PageUndoAtSave(const Sketch* page);

/* Sets the current page's last done record; marks group 4 stale when the saved position is involved. */
void SetLastDoneUndo(UndoRecord* record);

/* Records the current last done record as the position at the last save (writing and reading the page). */
void MarkUndoPositionSaved(Sketch* page);

// --- Entries ----------------------------------------------------------------------------

// One entry met by a walk over a record.
struct UndoEntryRef {
  uint32_t type;
  uint32_t length;
  uint32_t* payload;
  uint32_t* following;  // the words after the payload, up to the record's end
  uint32_t followingWords;
};

/*
** Walks the record's entries, calling visit for each until the end word, a
** payload that runs past the block (taken as the end), or visit answering
** false. The name entry is visited too.
*/
template <class Visit>
void WalkUndoEntries(UndoRecord* record, Visit visit) {
  uint32_t* p = UndoEntries(record);
  uint32_t* end = p + record->wordCount;
  while (p < end) {
    UndoEntryRef entry{UndoEntryTypeOf(*p), UndoEntryLengthOf(*p), p + 1, nullptr, 0};
    if (entry.type == kUndoEntryEnd) return;
    uint32_t words = UndoPayloadWords(entry.length);
    if (words > static_cast<size_t>(end - entry.payload)) return;
    entry.following = entry.payload + words;
    entry.followingWords = static_cast<uint32_t>(end - entry.following);
    if (!visit(entry)) return;
    p = entry.following;
  }
}

/* The index-th entry of the record (counting every entry met). */
bool UndoEntryAt(UndoRecord* record, int32_t index, UndoEntryRef* out);

/*
** Whether the undo code applies entries of the type itself (objects,
** visibility, selections, the motion state and the framing entries) rather
** than an owner that registers its operations.
*/
bool IsObjectUndoEntry(uint32_t type);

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

/*
** Fills the operations of an owner's entry type; false for an object entry
** type (IsObjectUndoEntry) or out of range.
*/
bool RegisterUndoEntryOps(uint32_t type, const UndoEntryOps* ops);

/* The registered operations of an owner's entry type; null for none or out of range. */
const UndoEntryOps* GetUndoEntryOps(uint32_t type);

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

