#include "core/undo/undo.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/services/command_refresh.h"
#include "core/services/deadlines.h"
#include "core/services/ui_services.h"
#include "core/undo/undo_objects.h"
#include "interact/motion.h"

namespace {

constexpr size_t kMaxNameBytes = 255;
constexpr int32_t kUndoStateGroup = 6;
constexpr int32_t kDocumentStateGroup = 4;
constexpr uint16_t kUndoKeepModes = kModeMotion | kModePaused | kModeTextEditing;  // 14
constexpr uint32_t kRedoBit = 0x1;
constexpr uint32_t kRepeatBit = 0x200;
constexpr uint32_t kUndoStepMilliseconds = 50;
constexpr int32_t kEscapeInterrupt = 4;
constexpr int kUndoTemplateItem = 50;
constexpr int kActionList = 8;
constexpr int kMenuTextLimit = 254;

// The position at the last save when its record was discarded: equal to no
// record, so the page counts as changed until it is saved again.
UndoRecord g_lostSavePosition = {};

// Owners' entry operations, by type.
UndoEntryOps g_entryOps[kUndoEntryTypeCount] = {};

EditorUndoFn g_editorCanUndo = nullptr;
EditorUndoFn g_editorUndo = nullptr;

// When an owner's entry holds something to free: on the done side (the
// record is dropped while its step is done), the undone side, or either.
enum ReleaseSide : uint8_t { kReleaseNever, kReleaseDone, kReleaseUndone, kReleaseEither };
constexpr ReleaseSide OwnerReleaseSide(uint32_t type) {
  switch (type) {
    case kUndoEntryReparented: return kReleaseDone;
    case kUndoEntryMergedPoints: return kReleaseUndone;
    case kUndoEntrySplitPoint: return kReleaseDone;
    case kUndoEntryCaptionText:
    case kUndoEntryCalculationEdit:
    case kUndoEntryObjectLists: return kReleaseEither;
    default: return kReleaseNever;
  }
}

/* Whether this code applies the type itself rather than an owner. */
constexpr bool AppliedHere(uint32_t type) {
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

// One entry met by a walk over a record.
struct EntryView {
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
void WalkEntries(UndoRecord* record, Visit visit) {
  uint32_t* p = UndoEntries(record);
  uint32_t* end = p + record->wordCount;
  while (p < end) {
    EntryView entry{UndoEntryTypeOf(*p), UndoEntryLengthOf(*p), p + 1, nullptr, 0};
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
bool EntryAt(UndoRecord* record, int32_t index, EntryView* out) {
  int32_t i = 0;
  bool found = false;
  WalkEntries(record, [&](const EntryView& e) {
    if (i++ != index) return true;
    *out = e;
    found = true;
    return false;
  });
  return found;
}

bool IsFrontPage(const Sketch* page) { return page != nullptr && page == FrontPage(); }

void MarkUndoGroupStale(const Sketch* page) {
  if (IsFrontPage(page)) MarkCommandStateStale(kUndoStateGroup);
}

/*
** The type word of the objects from first along a link (scratch or
** selection): their common ancestor type, 2t-2 for one object and 2t-1 for
** several; item 0 without objects or a common type.
*/
int16_t CommonTypeWord(SketchObject* first, SketchObject* SketchObject::*link) {
  int32_t type = 0, count = 0;
  for (SketchObject* o = first; o && !IsNotLinked(o); o = o->*link) {
    type = count++ == 0 ? o->type : CommonAncestorType(type, o->type);
  }
  if (type < 1) return 0;
  return static_cast<int16_t>(2 * type - (count > 1 ? 1 : 2));
}

/* The type word of the selected objects. */
int16_t SelectionTypeWord() {
  Sketch* page = CurrentPage();
  return CommonTypeWord(page ? page->selectionHead : nullptr, &SketchObject::selectionLink);
}

/* The chain's length along the scratch links. */
int32_t ChainLength(SketchObject* chain) {
  int32_t n = 0;
  for (SketchObject* o = chain; o && !IsNotLinked(o); o = o->scratchLink) ++n;
  return n;
}

/* The undo direction's page positions after a successful replay. */
void AdvanceUndoPosition(Sketch* page, UndoRecord* record, int32_t undo) {
  if (undo) {
    page->nextRedo = record;
    SetLastDoneUndo(record->older);
  } else {
    SetLastDoneUndo(record);
    page->nextRedo = record->newer;
  }
}

/*
** Takes back the first `applied` entries of a failed replay, newest first.
** False when one of them cannot be taken back.
*/
bool RollBack(UndoRecord* record, int32_t undo, int32_t applied) {
  bool ok = true;
  for (int32_t i = applied - 1; i >= 0; --i) {
    EntryView e;
    if (!EntryAt(record, i, &e)) continue;
    if (ApplyUndoEntry(!undo, e.type, e.length, e.payload, e.following, e.followingWords) != kResultOk) ok = false;
  }
  return ok;
}

/*
** Expands ^A, ^B and ^C of a menu template into buffer: a code's text is
** put in only when it and the rest of the template still fit, otherwise it
** is left out. An optional "|" and form letter after a code choose the form
** of a type name.
*/
size_t ExpandUndoTemplate(std::string_view pattern, const std::string_view texts[3], int32_t typeWord,
                          char* buffer, size_t size) {
  if (size == 0) return 0;
  size_t room = std::min<size_t>(size - 1, kMenuTextLimit), out = 0;
  size_t i = 0;
  while (i < pattern.size()) {
    size_t caret = pattern.find('^', i);
    size_t end = caret == std::string_view::npos ? pattern.size() : caret;
    std::string_view literal = pattern.substr(i, end - i);
    size_t n = Utf8FitLength(literal, room - out);
    if (n) std::memcpy(buffer + out, literal.data(), n);
    out += n;
    if (n < literal.size()) break;
    if (caret == std::string_view::npos || caret + 1 >= pattern.size()) break;
    char letter = pattern[caret + 1];
    i = caret + 2;
    int form = 0;
    if (i + 1 < pattern.size() && pattern[i] == '|' && pattern[i + 1] >= 'a' && pattern[i + 1] <= 'z') {
      form = pattern[i + 1] - 'a';
      i += 2;
    }
    std::string_view text;
    char name[256];
    if (letter == 'C' && typeWord >= 0) {
      size_t length = TypeName(typeWord / 2 + 1, (typeWord & 1) != 0, form, name, sizeof name);
      text = std::string_view(name, length);
    } else if (letter >= 'A' && letter <= 'C') {
      text = texts[letter - 'A'];
    }
    size_t rest = pattern.size() - i;
    if (!text.empty() && out + text.size() + rest <= room) {
      std::memcpy(buffer + out, text.data(), text.size());
      out += text.size();
    }
  }
  buffer[out] = '\0';
  return out;
}

}  // namespace

// --- Records ------------------------------------------------------------------------

uint32_t UndoRecordBytes(const UndoRecord* record) {
  return static_cast<uint32_t>(sizeof(UndoRecord)) + 4 * record->wordCount;
}

UndoRecord* NewUndoRecord(const UndoSpec* spec, uint32_t entryCount, uint32_t payloadBytes, uint32_t** cursor) {
  *cursor = nullptr;
  size_t nameLength = spec->name ? Utf8FitLength(spec->name, kMaxNameBytes) : 0;
  uint64_t words = uint64_t{entryCount} + UndoPayloadWords(payloadBytes) + 1;  // the end word
  if (spec->name) words += 1 + UndoPayloadWords(static_cast<uint32_t>(nameLength + 1));
  if (words > (UINT32_MAX - sizeof(UndoRecord)) / 8) return nullptr;
  auto* record = static_cast<UndoRecord*>(EngineAlloc(sizeof(UndoRecord) + 4 * words, kAllocZeroFill));
  if (!record) return nullptr;
  record->headerWord = kUndoHeaderWord;
  record->wordCount = static_cast<uint32_t>(words);
  uint16_t code = static_cast<uint16_t>(spec->actionCode) | (spec->flag ? kUndoFlagBit : 0);
  record->storedCode = spec->name ? 0 : static_cast<int16_t>(code);
  record->typeWord = spec->typeWord == kUndoTypeFromSelection ? SelectionTypeWord() : spec->typeWord;
  uint32_t* at = UndoEntries(record);
  if (spec->name) {
    AppendUndoWord(&at, kUndoEntryName, static_cast<uint32_t>(nameLength + 1));
    std::memcpy(at, spec->name, nameLength);  // the rest of its words is zero: the NUL and the padding
    at += UndoPayloadWords(static_cast<uint32_t>(nameLength + 1));
  }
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
  for (uint32_t i = 0; i < count; ++i) {
    bool linked = o && !IsNotLinked(o);
    *(*cursor)++ = linked ? o->handle : kNoObject;
    if (linked) o = o->scratchLink;
  }
}

bool FinishUndoRecord(UndoRecord* record, uint32_t* cursor) {
  uint32_t* begin = UndoEntries(record);
  if (cursor < begin || cursor >= begin + record->wordCount) return false;
  *cursor = kUndoEndWord;
  return true;
}

ResultCode PushUndoRecord(UndoRecord* record, bool performNow) {
  Sketch* page = CurrentPage();
  if (!page || !record) return kResultDataMissing;
  DropRedoRecords(page, nullptr);
  UndoRecord* last = page->lastDoneUndo;
  record->older = last;
  record->newer = nullptr;
  if (last) last->newer = record;
  if (!performNow) {
    SetLastDoneUndo(record);
    page->nextRedo = nullptr;
  } else {
    page->nextRedo = record;
    ResultCode r = ReplayUndoRecord(0);
    if (r != kResultOk) {
      // The step is not done: the record goes as an undone step.
      page->nextRedo = nullptr;
      UndoRecord* doomed = record;
      FreeUndoRecord(&doomed, nullptr, true, true);
      MarkUndoGroupStale(page);
      return r;
    }
  }
  MarkUndoGroupStale(page);
  return kResultOk;
}

ResultCode RecordListChange(const UndoSpec* spec, SketchObject* chain, bool performNow) {
  int32_t count = ChainLength(chain);
  UndoSpec s = *spec;
  if (s.typeWord == kUndoTypeFromSelection) s.typeWord = CommonTypeWord(chain, &SketchObject::scratchLink);
  uint32_t* cursor;
  UndoRecord* record = NewUndoRecord(&s, 1, static_cast<uint32_t>(count) * kUndoItemSize, &cursor);
  if (!record) return kResultOutOfMemory;
  AppendUndoObjectChain(&cursor, static_cast<uint32_t>(count), chain, static_cast<uint32_t>(s.actionCode));
  FinishUndoRecord(record, cursor);
  return PushUndoRecord(record, performNow);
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
  if (old == page->undoAtSave || record == page->undoAtSave) MarkCommandStateStale(kDocumentStateGroup);
}

void MarkUndoPositionSaved(Sketch* page) {
  if (page) page->undoAtSave = page->lastDoneUndo;
}

// --- Replay ----------------------------------------------------------------------------------

ResultCode ReplayUndoRecord(int32_t undo) {
  Sketch* page = CurrentPage();
  if (!page) return kResultDataMissing;
  DeselectAll();
  UndoRecord* record = undo ? page->lastDoneUndo : page->nextRedo;
  if (!record || record->damaged) return kResultDataMissing;
  BeginObjectReplay(record->storedCode);
  int32_t applied = 0;
  ResultCode failure = kResultOk;
  WalkEntries(record, [&](const EntryView& e) {
    ResultCode r = ApplyUndoEntry(undo, e.type, e.length, e.payload, e.following, e.followingWords);
    if (r != kResultOk) {
      failure = r;
      return false;
    }
    ++applied;
    return true;
  });
  MarkUndoGroupStale(page);
  if (failure != kResultOk) {
    if (!RollBack(record, undo, applied)) record->damaged = 1;
    DeselectAll();
    return failure;
  }
  AdvanceUndoPosition(page, record, undo);
  return kResultOk;
}

ResultCode ApplyUndoEntry(int32_t undo, uint32_t type, uint32_t length, uint32_t* payload, uint32_t* following,
                          uint32_t followingWords) {
  if (type >= kUndoEntryTypeCount) return kResultOk;
  if (AppliedHere(type)) return ApplyObjectEntry(undo, type, length, payload, following, followingWords);
  const UndoEntryOps& ops = g_entryOps[type];
  if (!ops.apply) return kResultOk;  // an entry whose owner is not there changes nothing
  return ops.apply(undo, payload, length, following, followingWords);
}

bool RegisterUndoEntryOps(uint32_t type, const UndoEntryOps* ops) {
  if (type >= kUndoEntryTypeCount || AppliedHere(type)) return false;
  g_entryOps[type] = ops ? *ops : UndoEntryOps{};
  return true;
}

// --- Discarding ------------------------------------------------------------------------------

void DropRedoRecords(Sketch* page, uint32_t* bytes) {
  if (!page) return;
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
  WalkEntries(r, [&](const EntryView& e) {
    ReleaseUndoEntry(e.type, e.payload, e.length, undoneSide);
    return true;
  });
  if (bytes) *bytes += UndoRecordBytes(r);
  if (r->older) r->older->newer = r->newer;
  if (r->newer) r->newer->older = r->older;
  Sketch* page = CurrentPage();
  if (page && page->undoAtSave == r) page->undoAtSave = &g_lostSavePosition;
  *record = towardNewer ? r->newer : r->older;
  EngineFree(r);
}

void ReleaseUndoEntry(uint32_t type, uint32_t* payload, uint32_t length, bool undoneSide) {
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
  DropRedoRecords(page, &bytes);
  UndoRecord* r = page->lastDoneUndo;
  while (r && r->older) r = r->older;
  while (r) FreeUndoRecord(&r, &bytes, true, false);
  page->lastDoneUndo = nullptr;
  page->undoAtSave = nullptr;
  return bytes;
}

// --- Texts and the command --------------------------------------------------------------------

size_t UndoMenuText(char* text, size_t size, int32_t which) {
  if (!text || size == 0) return 0;
  char pattern[256];
  CopyUtf8(pattern, sizeof pattern, text);
  Sketch* page = CurrentPage();
  UndoRecord* record = which == kUndoTemplateItem ? PageLastDone(page) : PageNextRedo(page);
  std::string_view texts[3];
  int32_t typeWord = kUndoNoType;
  if (record) {
    int16_t code = record->storedCode;
    typeWord = record->typeWord;
    EntryView first;
    if (EntryAt(record, 0, &first) && first.type == kUndoEntryName && first.length > 0) {
      const char* name = reinterpret_cast<const char*>(first.payload);
      texts[0] = std::string_view(name, strnlen(name, first.length));
      typeWord = kUndoNoType;
    } else {
      texts[0] = ListString(kActionList, static_cast<uint16_t>(code) & 0x7FFF);
      if (static_cast<uint16_t>(code) & kUndoFlagBit) texts[1] = ListString(kActionList, kUndoActionHide0);
    }
  }
  return ExpandUndoTemplate(pattern, texts, typeWord, text, size);
}

int32_t UndoCommand(uint32_t flags) {
  StopModes(kUndoKeepModes);
  bool redo = (flags & kRedoBit) != 0;
  if (CurrentPage() && CurrentPage()->activeEditor) {
    if (g_editorUndo) g_editorUndo(redo);
    return kResultOk;
  }
  uint32_t deadline = 0;
  SetDeadline(&deadline, kUndoStepMilliseconds);
  ResultCode r = ReplayUndoRecord(!redo);
  if (!(flags & kRepeatBit)) return r;
  for (;;) {
    Sketch* page = CurrentPage();
    if (r != kResultOk || !(redo ? PageNextRedo(page) : PageLastDone(page))) return r;
    DeselectAll();
    RefreshView(1);
    // Each step stays on screen until 50 ms after the previous one began.
    int32_t left = static_cast<int32_t>(deadline - GetTickCount());
    if (left > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int32_t>(left, kUndoStepMilliseconds)));
    }
    if (PollUserInterrupt(kEscapeInterrupt)) return r;
    SetDeadline(&deadline, kUndoStepMilliseconds);
    r = ReplayUndoRecord(!redo);
  }
}

void RegisterEditorUndo(EditorUndoFn canUndo, EditorUndoFn undo) {
  g_editorCanUndo = canUndo;
  g_editorUndo = undo;
}

bool TextEditorCanUndo(bool redo) { return g_editorCanUndo && g_editorCanUndo(redo); }
