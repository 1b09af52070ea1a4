/*
 * Builds undo records as single blocks of tagged words, keeps them in a doubly linked chain per
 * page, and frees them together with what their entries own. A step is made by NewUndoRecord,
 * filled through a moving cursor, closed by FinishUndoRecord and handed to the page by
 * LinkUndoRecord. Records up to lastDoneUndo count as done, those from nextRedo on as undone, and
 * that side decides what discarding a record frees. Linking and freeing work on the current page,
 * so functions given a page make it current first.
 */
#include "core/model/undo_records.h"

#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/utf8_text.h"
#include "core/model/object_delete.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/services/command_refresh.h"

namespace {

constexpr size_t kMaxNameBytes = 255;
constexpr int32_t kUndoStateGroup = 6;
constexpr int32_t kDocumentStateGroup = 4;

// The position at the last save when its record was discarded: equal to no
// record, so the page counts as changed until it is saved again.
UndoRecord g_lostSavePosition = {};

// Owners' entry operations, by type.
UndoEntryOps g_entryOps[kUndoEntryTypeCount] = {};

// When an owner's entry holds something to free: on the done side (the
// record is dropped while its step is done), the undone side, or either.
enum ReleaseSide : uint8_t { kReleaseNever, kReleaseDone, kReleaseUndone, kReleaseEither };
// An entry type that falls to the default is not released even when its owner registered a release
// function, so a new owning type needs a case here too.
constexpr ReleaseSide OwnerReleaseSide(uint32_t type) {
  switch (type) {
    case kUndoEntryReparented: return kReleaseDone;
    case kUndoEntryMergedPoints: return kReleaseUndone;
    case kUndoEntrySplitPoint: return kReleaseDone;
    case kUndoEntryCaptionText:
    case kUndoEntryCalculationEdit:
    case kUndoEntryObjectLists:
    case kUndoEntryPropertyChange: return kReleaseEither;
    default: return kReleaseNever;
  }
}

/* The type word of the selected objects. */
int16_t SelectionTypeWord() {
  Sketch* page = CurrentPage();
  return CommonTypeWord(page ? page->selectionHead : nullptr, &SketchObject::selectionLink);
}

/* The object a payload word names, or null. */
SketchObject* PayloadObject(uint32_t handle) {
  SketchObject* o = ObjectFromHandle(handle);
  return o && !IsNotLinked(o) ? o : nullptr;
}

/* Frees for good the detached objects a created or deleted entry names. */
void FreeDetachedObjectsOfEntry(uint32_t* payload, uint32_t length) {
  // The division ignores a tail shorter than one handle.
  for (uint32_t i = 0; i < length / kUndoItemSize; ++i) {
    SketchObject* o = PayloadObject(payload[i]);
    // An object that is in the page's order again is still in use, so only those outside it are
    // freed.
    if (o && !InOrder(o)) FreeDetachedObject(o);
  }
}

}  // namespace

// --- Records ------------------------------------------------------------------------

uint32_t UndoRecordBytes(const UndoRecord* record) {
  return static_cast<uint32_t>(sizeof(UndoRecord)) + 4 * record->wordCount;
}

UndoRecord* NewUndoRecord(const UndoSpec* spec, uint32_t entryCount, uint32_t payloadBytes, uint32_t** cursor) {
  *cursor = nullptr;
  size_t nameLength = spec->name ? Utf8FitLength(spec->name, kMaxNameBytes) : 0;
  // The payload total is rounded up once, so callers must pass sizes already rounded per payload:
  // two payloads of 5 bytes take 4 words, but 10 bytes would reserve only 3.
  uint64_t words = uint64_t{entryCount} + UndoPayloadWords(payloadBytes) + 1;  // the end word
  // A 5-byte name needs 6 bytes with its NUL, so 2 words plus the entry word, 3 in all.
  if (spec->name) words += 1 + UndoPayloadWords(static_cast<uint32_t>(nameLength + 1));
  // Keeps the block size within 32 bits, which UndoRecordBytes relies on when it computes the size
  // again.
  if (words > (UINT32_MAX - sizeof(UndoRecord)) / 8) return nullptr;
  auto* record = static_cast<UndoRecord*>(EngineAlloc(sizeof(UndoRecord) + 4 * words, kAllocZeroFill));
  if (!record) return nullptr;
  record->headerWord = kUndoHeaderWord;
  record->wordCount = static_cast<uint32_t>(words);
  // A flagged step reads back as a negative number: code 2 becomes 0x8002, which is -32766 as
  // int16_t. Mask the flag bit before using the code.
  uint16_t code = static_cast<uint16_t>(spec->actionCode) | (spec->flag ? kUndoFlagBit : 0);
  record->storedCode = spec->name ? 0 : static_cast<int16_t>(code);
  record->typeWord = spec->typeWord == kUndoTypeFromSelection ? SelectionTypeWord() : spec->typeWord;
  uint32_t* at = UndoEntries(record);
  if (spec->name) {
    AppendUndoWord(&at, kUndoEntryName, static_cast<uint32_t>(nameLength + 1));
    std::memcpy(at, spec->name, nameLength);  // the rest of its words is zero: the NUL and the padding
    at += UndoPayloadWords(static_cast<uint32_t>(nameLength + 1));
  }
  // The end word is in place before any entry is written, so a walk over a partly filled record
  // stops inside the block.
  UndoEntries(record)[words - 1] = kUndoEndWord;
  *cursor = at;
  return record;
}

void AppendUndoWord(uint32_t** cursor, uint32_t type, uint32_t length) {
  *(*cursor)++ = UndoEntryWord(type, length);
}

void AppendUndoObjectChain(uint32_t** cursor, uint32_t count, SketchObject* chain, uint32_t type) {
  AppendUndoWord(cursor, type, count * kUndoItemSize);
  SketchObject* o = chain;
  // A chain shorter than count is padded with kNoObject, so the payload keeps the length its entry
  // word announces.
  for (uint32_t i = 0; i < count; ++i) {
    bool linked = o && !IsNotLinked(o);
    *(*cursor)++ = linked ? o->handle : kNoObject;
    if (linked) o = o->scratchLink;
  }
}

bool FinishUndoRecord(UndoRecord* record, uint32_t* cursor) {
  uint32_t* begin = UndoEntries(record);
  // The last word is a valid cursor: a record filled exactly has its end word rewritten in place.
  if (cursor < begin || cursor >= begin + record->wordCount) return false;
  *cursor = kUndoEndWord;
  return true;
}

ResultCode LinkUndoRecord(UndoRecord* record, bool asNextRedo) {
  Sketch* page = CurrentPage();
  if (!page || !record) return kResultDataMissing;
  // Must run before the record is linked, since it frees everything after the last done record.
  DropRedoRecords(page, nullptr);
  UndoRecord* last = page->lastDoneUndo;
  record->older = last;
  record->newer = nullptr;
  if (last) last->newer = record;
  // A record to be replayed leaves lastDoneUndo alone, because its step has not been carried out
  // yet.
  if (asNextRedo) {
    page->nextRedo = record;
  } else {
    SetLastDoneUndo(record);
    page->nextRedo = nullptr;
  }
  MarkUndoGroupStale(page);
  return kResultOk;
}

int16_t CommonTypeWord(SketchObject* first, SketchObject* SketchObject::*link) {
  int32_t type = 0, count = 0;
  for (SketchObject* o = first; o && !IsNotLinked(o); o = o->*link) {
    // A segment (14) and a ray (13) meet at type 7, which gives word 13; a single segment gives
    // 26.
    type = count++ == 0 ? o->type : CommonAncestorType(type, o->type);
  }
  // Without this, type 0 would give -2 or -1, the values reserved for "no type" and "from the
  // selection".
  if (type < 1) return 0;
  return static_cast<int16_t>(2 * type - (count > 1 ? 1 : 2));
}

void MarkUndoGroupStale(const Sketch* page) {
  if (page && page == FrontPage()) MarkCommandStateStale(kUndoStateGroup);
}

// --- Positions ---------------------------------------------------------------------------

UndoRecord* PageLastDone(const Sketch* page) { return page ? page->lastDoneUndo : nullptr; }
UndoRecord* PageNextRedo(const Sketch* page) { return page ? page->nextRedo : nullptr; }
UndoRecord* PageUndoAtSave(const Sketch* page) { return page ? page->undoAtSave : nullptr; }

void SetLastDoneUndo(UndoRecord* record) {
  Sketch* page = CurrentPage();
  if (!page) return;
  UndoRecord* old = page->lastDoneUndo;
  page->lastDoneUndo = record;
  // Moving off the saved position or onto it can change whether the page counts as changed. Two
  // nulls match as well, as with the first step of a page that has no records.
  if (old == page->undoAtSave || record == page->undoAtSave) MarkCommandStateStale(kDocumentStateGroup);
}

void MarkUndoPositionSaved(Sketch* page) {
  if (page) page->undoAtSave = page->lastDoneUndo;
}

// --- Entries -------------------------------------------------------------------------------

bool UndoEntryAt(UndoRecord* record, int32_t index, UndoEntryRef* out) {
  int32_t i = 0;
  bool found = false;
  WalkUndoEntries(record, [&](const UndoEntryRef& e) {
    // In a named record index 0 is the name entry, so the caller's own entries start at 1. A
    // negative index finds nothing.
    if (i++ != index) return true;
    *out = e;
    found = true;
    return false;
  });
  return found;
}

bool IsObjectUndoEntry(uint32_t type) {
  switch (type) {
    case kUndoEntryCreated:
    case kUndoEntryDeleted:
    case kUndoEntryHidden:
    case kUndoEntryShown:
    case kUndoEntryMotionState:
    case kUndoEntryMotionMoved:
    case kUndoEntryGeometryImage:
    case kUndoEntryValueList:
    case kUndoEntryParameterValues:
    case kUndoEntrySelectAfter:
    case kUndoEntrySelectionBefore:
    case kUndoEntryEnd:
    case kUndoEntryHeader:
    case kUndoEntryName:
      return true;
    default:
      return false;
  }
}

bool RegisterUndoEntryOps(uint32_t type, const UndoEntryOps* ops) {
  if (type >= kUndoEntryTypeCount || IsObjectUndoEntry(type)) return false;
  // The operations are copied, so the caller's struct may be temporary; null clears the
  // registration.
  g_entryOps[type] = ops ? *ops : UndoEntryOps{};
  return true;
}

const UndoEntryOps* GetUndoEntryOps(uint32_t type) {
  // A type in range yields its table slot even with nothing registered; its function pointers are
  // then null.
  return type < kUndoEntryTypeCount ? &g_entryOps[type] : nullptr;
}

// --- Discarding ------------------------------------------------------------------------------

void DropRedoRecords(Sketch* page, uint32_t* bytes) {
  if (!page) return;
  // FreeUndoRecord looks up the saved position through the current page, which need not be this
  // one.
  ScopedCurrentPage current(page);
  UndoRecord* r = page->nextRedo;
  if (!r) return;
  while (r->newer) r = r->newer;
  while (r && r != page->lastDoneUndo) FreeUndoRecord(&r, bytes, false, true);
  page->nextRedo = nullptr;
}

void FreeUndoRecord(UndoRecord** record, uint32_t* bytes, bool towardNewer, bool undoneSide) {
  UndoRecord* r = *record;
  if (!r) return;
  // Entries are released while the block still exists, because the payload pointers point into it.
  WalkUndoEntries(r, [&](const UndoEntryRef& e) {
    ReleaseUndoEntry(e.type, e.payload, e.length, undoneSide);
    return true;
  });
  if (bytes) *bytes += UndoRecordBytes(r);
  if (r->older) r->older->newer = r->newer;
  if (r->newer) r->newer->older = r->older;
  Sketch* page = CurrentPage();
  // A kept pointer would dangle, and a later record allocated at the same address would pass for
  // the saved state.
  if (page && page->undoAtSave == r) page->undoAtSave = &g_lostSavePosition;
  *record = towardNewer ? r->newer : r->older;
  EngineFree(r);
}

void ReleaseUndoEntry(uint32_t type, uint32_t* payload, uint32_t length, bool undoneSide) {
  // An undone creation and a done deletion both leave their objects detached, with this entry as
  // the way back to them; on the opposite side the objects are live and must stay.
  if ((type == kUndoEntryCreated && undoneSide) || (type == kUndoEntryDeleted && !undoneSide)) {
    FreeDetachedObjectsOfEntry(payload, length);
    return;
  }
  if (type >= kUndoEntryTypeCount || !g_entryOps[type].release) return;
  ReleaseSide side = OwnerReleaseSide(type);
  if (side == kReleaseEither || (side == kReleaseDone && !undoneSide) || (side == kReleaseUndone && undoneSide)) {
    g_entryOps[type].release(payload, length);
  }
}

uint32_t FreeAllUndo(Sketch* page) {
  if (!page) return 0;
  ScopedCurrentPage current(page);
  uint32_t bytes = 0;
  // The undone records go first and separately, since the loop below releases the rest as done
  // steps, oldest first.
  DropRedoRecords(page, &bytes);
  UndoRecord* r = page->lastDoneUndo;
  while (r && r->older) r = r->older;
  while (r) FreeUndoRecord(&r, &bytes, true, false);
  // FreeUndoRecord does not update the page's last done pointer, so it is cleared here.
  page->lastDoneUndo = nullptr;
  page->undoAtSave = nullptr;
  return bytes;
}
