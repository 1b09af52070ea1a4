// Undo records: every change of a page that the user can take back is one
// UndoRecord, a block of tagged 32-bit words listing what changed. A page
// keeps its records in one doubly linked chain (last done, next to redo, the
// position at the last save).
//
// Least form: records are made, filled, pushed as the newest done step and
// freed with their page. Replaying them (undo and redo), the menu text and
// the entry handlers come with the undo machinery proper.
#pragma once

#include <cstdint>

struct Sketch;
struct SketchObject;

// Action codes: the item of string list 8 that names a step.
enum UndoAction : int16_t {
  kUndoActionHide0 = 0,
  kUndoActionConstruct = 1,
  kUndoActionDelete = 2,
  kUndoActionHide = 9,
  kUndoActionShow = 10,
};

// The type word: -1 work it out from the selected objects, -2 no type in the
// text, else the item of string list 0 (2t-2 one object of type t, 2t-1 several).
inline constexpr int16_t kUndoTypeFromSelection = -1;
inline constexpr int16_t kUndoNoType = -2;

// Entry types (bits 24-31 of an entry word; bits 0-23 the payload bytes).
enum UndoEntryType : uint32_t {
  kUndoEntryCreated = 1,          // created objects (handles)
  kUndoEntryDeleted = 2,          // deleted objects (handles)
  kUndoEntryHidden = 9,           // objects hidden by the step
  kUndoEntryShown = 10,           // objects shown by the step
  kUndoEntrySelectAfter = 26,     // objects to select after the step, both ways
  kUndoEntrySelectionBefore = 27, // the selection before the step, restored on undo
  kUndoEntryEnd = 29,
  kUndoEntryHeader = 30,
  kUndoEntryName = 31,
};

inline constexpr uint32_t UndoEntryWord(uint32_t type, uint32_t length) { return type << 24 | (length & 0xFFFFFF); }
inline constexpr uint32_t UndoEntryTypeOf(uint32_t word) { return word >> 24; }
inline constexpr uint32_t UndoEntryLengthOf(uint32_t word) { return word & 0xFFFFFF; }

struct UndoSpec {
  int16_t actionCode;  // UndoAction
  int16_t typeWord;
  int32_t flag;        // sets bit 15 of the stored code
  const char* name;    // when given, names the step instead of code and type
};

// The record's header; its entry words follow it in the same block.
struct UndoRecord {
  uint32_t headerWord;  // UndoEntryWord(kUndoEntryHeader, 12)
  UndoRecord* newer;    // null for the newest
  UndoRecord* older;    // null for the oldest
  int16_t storedCode;   // action code, bit 15 the spec's flag; 0 for a named record
  int16_t typeWord;
  uint32_t wordCount;   // entry words that follow, the end word included
};

/* The first entry word of the record. */
inline uint32_t* UndoEntries(UndoRecord* record) { return reinterpret_cast<uint32_t*>(record + 1); }
inline const uint32_t* UndoEntries(const UndoRecord* record) {
  return reinterpret_cast<const uint32_t*>(record + 1);
}

/*
** A new record for entryCount entries holding payloadBytes bytes in all,
** with its end word written; *cursor points at the first free entry word.
** With type word -1 the type is the nearest common type of the selected
** objects, singular or plural by their count (item 0 with no selection).
** Null when out of memory. The caller must fill exactly what it asked for.
*/
UndoRecord* NewUndoRecord(const UndoSpec* spec, uint32_t entryCount, uint32_t payloadBytes, uint32_t** cursor);

/* Writes an entry word and moves the cursor past it; the caller writes the payload. */
void AppendUndoWord(uint32_t** cursor, uint32_t type, uint32_t length);

/* An entry of count object handles taken along the objects' scratch links from chain. */
void AppendUndoObjectChain(uint32_t** cursor, uint32_t count, SketchObject* chain, uint32_t type);

/*
** Makes the record the newest step of the current page: drops the redo
** side, links it after the last done record and makes it the last done.
** Marks command-state group 6 stale on the front page. (Replaying the step
** at once, when performNow asks for it, comes with the undo machinery.)
*/
void PushUndoRecord(UndoRecord* record, bool performNow);

/* Sets the last done record; marks group 4 stale when the position at the last save is involved. */
void SetLastDoneUndo(UndoRecord* record);

/* Frees every record of the page (both sides); returns the bytes freed. */
uint32_t FreeAllUndo(Sketch* page);

/* Frees the records newer than the last done one; adds their sizes to *bytes when given. */
void DropRedoRecords(Sketch* page, uint32_t* bytes);
