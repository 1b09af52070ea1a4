/*
 * Builds undo records as blocks of 32-bit words and keeps a page's records in one doubly linked
 * chain. NewUndoRecord sizes the block and fills its frame, the Append functions write entries at
 * the cursor it gives, and PushUndoRecord links the result behind the last done record.
 * lastDoneUndo divides the chain: done steps lie on its older side, steps to redo on its newer
 * side, and a new step discards the latter.
 */
#include "core/undo.h"

#include <cstring>

#include "core/command_state.h"
#include "core/engine_memory.h"
#include "core/sketch.h"
#include "core/type_hierarchy.h"

namespace {

/* The type word of the selected objects: their nearest common type, singular or plural. */
int16_t SelectionTypeWord() {
  Sketch* page = CurrentPage();
  int32_t type = 0;
  uint32_t count = 0;
  for (SketchObject* o = page ? page->selectionHead : nullptr; o; o = o->selectionLink) {
    type = count == 0 ? o->type : CommonAncestorType(type, o->type);
    ++count;
  }
  if (count == 0 || type <= 0) return 0;
  // For type 5, one object gives 8 and several give 9; bit 0 thus marks the plural.
  return static_cast<int16_t>(count == 1 ? 2 * type - 2 : 2 * type - 1);
}

uint32_t RecordBytes(const UndoRecord* record) { return sizeof(UndoRecord) + 4 * record->wordCount; }

void FreeRecord(UndoRecord* record, uint32_t* bytes) {
  if (bytes) *bytes += RecordBytes(record);
  EngineFree(record);
}

}  // namespace

UndoRecord* NewUndoRecord(const UndoSpec* spec, uint32_t entryCount, uint32_t payloadBytes, uint32_t** cursor) {
  size_t nameBytes = spec->name ? std::strlen(spec->name) + 1 : 0;
  // One entry word plus the name rounded up to whole words: "Move" takes 5 bytes with its
  // terminator, so 1 + 2 = 3 words.
  size_t nameWords = nameBytes ? 1 + (nameBytes + 3) / 4 : 0;
  size_t words = entryCount + (payloadBytes + 3) / 4 + nameWords + 1;
  // Keeps the 32-bit product 4 * wordCount in RecordBytes from overflowing: 4 * 0x3FFFFFFF is
  // 0xFFFFFFFC.
  if (words > 0x3FFFFFFF) return nullptr;
  auto* record = static_cast<UndoRecord*>(EngineAlloc(sizeof(UndoRecord) + 4 * words, kAllocZeroFill));
  if (!record) return nullptr;
  record->headerWord = UndoEntryWord(kUndoEntryHeader, 12);
  record->newer = record->older = nullptr;
  record->wordCount = static_cast<uint32_t>(words);
  record->typeWord = spec->typeWord == kUndoTypeFromSelection ? SelectionTypeWord() : spec->typeWord;
  uint32_t* w = UndoEntries(record);
  if (spec->name) {
    record->storedCode = 0;
    *w++ = UndoEntryWord(kUndoEntryName, static_cast<uint32_t>(nameBytes));
    std::memcpy(w, spec->name, nameBytes);
    w += (nameBytes + 3) / 4;
  } else {
    // The flag shares the word with the code: action 2 with the flag set is stored as 0x8002.
    record->storedCode = static_cast<int16_t>(static_cast<uint16_t>(spec->actionCode) | (spec->flag ? 0x8000 : 0));
  }
  UndoEntries(record)[words - 1] = UndoEntryWord(kUndoEntryEnd, 0);
  if (cursor) *cursor = w;
  return record;
}

void AppendUndoWord(uint32_t** cursor, uint32_t type, uint32_t length) { *(*cursor)++ = UndoEntryWord(type, length); }

void AppendUndoObjectChain(uint32_t** cursor, uint32_t count, SketchObject* chain, uint32_t type) {
  // The length is written before the chain is walked, so count must equal the chain's length; 3
  // objects announce 12 bytes.
  AppendUndoWord(cursor, type, 4 * count);
  for (uint32_t i = 0; i < count && chain; ++i, chain = chain->scratchLink) *(*cursor)++ = chain->handle;
}

void DropRedoRecords(Sketch* page, uint32_t* bytes) {
  if (!page) return;
  UndoRecord* r = page->nextRedo;
  if (!r && page->lastDoneUndo) r = page->lastDoneUndo->newer;
  while (r) {
    UndoRecord* newer = r->newer;
    // A saved position inside the dropped part can no longer be reached, and keeping it would
    // leave a dangling pointer.
    if (page->undoAtSave == r) page->undoAtSave = nullptr;
    FreeRecord(r, bytes);
    r = newer;
  }
  page->nextRedo = nullptr;
  if (page->lastDoneUndo) page->lastDoneUndo->newer = nullptr;
}

void PushUndoRecord(UndoRecord* record, bool performNow) {
  Sketch* page = CurrentPage();
  if (!page || !record) return;
  DropRedoRecords(page, nullptr);
  record->older = page->lastDoneUndo;
  record->newer = nullptr;
  if (record->older) record->older->newer = record;
  SetLastDoneUndo(record);
  if (CurrentIsFront()) MarkCommandStateStale(6);
}

void SetLastDoneUndo(UndoRecord* record) {
  Sketch* page = CurrentPage();
  if (!page) return;
  // Tested before the assignment, because both leaving the saved position and arriving at it
  // matter.
  if (page->lastDoneUndo == page->undoAtSave || record == page->undoAtSave) MarkCommandStateStale(4);
  page->lastDoneUndo = record;
}

uint32_t FreeAllUndo(Sketch* page) {
  if (!page) return 0;
  uint32_t bytes = 0;
  DropRedoRecords(page, &bytes);
  UndoRecord* r = page->lastDoneUndo;
  while (r && r->older) r = r->older;
  // With the redo side gone, the last done record is the newest, so walking from the oldest along
  // newer reaches the whole chain.
  while (r) {
    UndoRecord* newer = r->newer;
    FreeRecord(r, &bytes);
    r = newer;
  }
  page->lastDoneUndo = page->undoAtSave = nullptr;
  return bytes;
}
