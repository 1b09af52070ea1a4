/*
 * Replays undo records in either direction and runs the Undo and Redo command on top of that. A
 * step enters through RecordListChange or PushUndoRecord; ReplayUndoRecord then hands its entries
 * one by one to ApplyUndoEntry, which passes them to the object code or to the operations
 * registered for the type. The page's lastDoneUndo and nextRedo move only after a whole record has
 * succeeded. A failed replay is rolled back, and a record that cannot be rolled back is marked
 * damaged and refused from then on.
 */
#include "core/undo/undo.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "core/base/message_argument.h"
#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/model/layer_hooks.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/services/deadlines.h"
#include "core/services/ui_services.h"
#include "core/undo/undo_objects.h"

namespace {

constexpr uint16_t kUndoKeepModes = kModeMotion | kModePaused | kModeTextEditing;  // 14
constexpr uint32_t kRedoBit = 0x1;
constexpr uint32_t kRepeatBit = 0x200;
constexpr uint32_t kUndoStepMilliseconds = 50;
constexpr int32_t kEscapeInterrupt = 4;
constexpr int kUndoTemplateItem = 50;
constexpr int kActionList = 8;
constexpr int kMenuTextLimit = 254;

EditorUndoFn g_editorCanUndo = nullptr;
EditorUndoFn g_editorUndo = nullptr;

/* The chain's length along the scratch links. */
int32_t ChainLength(SketchObject* chain) {
  int32_t n = 0;
  // The chain may end in a null or in the not-linked marker, so both are tested before the link is
  // followed.
  for (SketchObject* o = chain; o && !IsNotLinked(o); o = o->scratchLink) ++n;
  return n;
}

/* The undo direction's page positions after a successful replay. */
void AdvanceUndoPosition(Sketch* page, UndoRecord* record, int32_t undo) {
  // With records A, B, C and B last done, undo makes B the next redo and A the last done; redoing
  // B makes B the last done and C the next redo.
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
  // Later entries may build on earlier ones, hence the reverse order: with 3 applied, entries 2,
  // 1, 0 are replayed in the opposite direction. A failure does not stop the loop, so the
  // remaining entries are still taken back.
  for (int32_t i = applied - 1; i >= 0; --i) {
    UndoEntryRef e;
    if (!UndoEntryAt(record, i, &e)) continue;
    if (ApplyUndoEntry(!undo, e.type, e.length, e.payload, e.following, e.followingWords) != kResultOk) ok = false;
  }
  return ok;
}

}  // namespace

// --- Steps ---------------------------------------------------------------------------

ResultCode PushUndoRecord(UndoRecord* record, bool performNow) {
  if (ResultCode r = LinkUndoRecord(record, performNow); r != kResultOk || !performNow) return r;
  // Replays page->nextRedo, so linking must already have put the record there.
  ResultCode r = ReplayUndoRecord(0);
  if (r != kResultOk) {
    // The step is not done: the record goes as an undone step.
    Sketch* page = CurrentPage();
    // Cleared before the record is freed, so the page does not keep a pointer to it.
    page->nextRedo = nullptr;
    // FreeUndoRecord moves the pointer it is given on to a neighbour, so it gets a copy.
    UndoRecord* doomed = record;
    FreeUndoRecord(&doomed, nullptr, true, true);
    MarkUndoGroupStale(page);
  }
  return r;
}

// Takes the selected objects out first and records them afterwards, so a failure at either stage
// must put back what was collected. An empty selection counts as success. The selection is copied
// to a list beforehand because DeselectAll empties it.
ResultCode DeleteSelectedObjects(int16_t typeWord) {
  uint32_t count = 0;
  HandleList list = 0;
  if (!CurrentPage() || !SnapshotSelection(&count, &list, 0)) return count == 0 ? kResultOk : kResultOutOfMemory;
  DeselectAll();
  SketchObject *head = nullptr, *tail = nullptr;
  ResultCode r = kResultOk;
  for (uint32_t i = 0; i < count && r == kResultOk; ++i) {
    SketchObject* o = ObjectAt(list, static_cast<uint16_t>(i));
    if (o && InOrder(o)) r = CollectDeletion(o, &head, &tail);
  }
  ListFree(&list);
  const UndoSpec spec{kUndoActionDelete, typeWord, 0, nullptr};
  // The objects are already out of the page, so the record is linked without being performed.
  if (r == kResultOk && head) r = RecordListChange(&spec, head, false);
  if (r != kResultOk) {
    // Put the collected objects back, parents (the chain's end) first.
    SketchObject* reversed = nullptr;
    // Reverses the scratch links in place: A, B, C becomes C, B, A.
    for (SketchObject* o = head; o;) {
      SketchObject* next = o->scratchLink;
      o->scratchLink = reversed;
      reversed = o;
      o = next;
    }
    for (SketchObject* o = reversed; o;) {
      SketchObject* next = o->scratchLink;  // putting it back resets the link
      ReinsertObject(o);
      o = next;
    }
  }
  return r;
}

ResultCode RecordListChange(const UndoSpec* spec, SketchObject* chain, bool performNow) {
  int32_t count = ChainLength(chain);
  UndoSpec s = *spec;
  // Worked out from the chain, since the selection may be gone by now, as it is after
  // DeleteSelectedObjects. Left unresolved, NewUndoRecord would consult the selection instead.
  if (s.typeWord == kUndoTypeFromSelection) s.typeWord = CommonTypeWord(chain, &SketchObject::scratchLink);
  uint32_t* cursor;
  UndoRecord* record = NewUndoRecord(&s, 1, static_cast<uint32_t>(count) * kUndoItemSize, &cursor);
  if (!record) return kResultOutOfMemory;
  // The action code doubles as the entry type, so an action used here needs a number that is also
  // the right entry type; delete is 2 in both.
  AppendUndoObjectChain(&cursor, static_cast<uint32_t>(count), chain, static_cast<uint32_t>(s.actionCode));
  FinishUndoRecord(record, cursor);
  return PushUndoRecord(record, performNow);
}

// --- Replay ----------------------------------------------------------------------------------

ResultCode ReplayUndoRecord(int32_t undo) {
  Sketch* page = CurrentPage();
  if (!page) return kResultDataMissing;
  // Happens before the record is looked up, so the selection is cleared even when there is nothing
  // to replay.
  DeselectAll();
  UndoRecord* record = undo ? page->lastDoneUndo : page->nextRedo;
  if (!record || record->damaged) return kResultDataMissing;
  BeginObjectReplay(record->storedCode);
  // Counts finished entries only. If the third entry fails, applied is 2 and RollBack handles
  // entries 1 and 0; the failing entry must have left nothing behind.
  int32_t applied = 0;
  ResultCode failure = kResultOk;
  WalkUndoEntries(record, [&](const UndoEntryRef& e) {
    ResultCode r = ApplyUndoEntry(undo, e.type, e.length, e.payload, e.following, e.followingWords);
    if (r != kResultOk) {
      failure = r;
      return false;
    }
    ++applied;
    return true;
  });
  // Done before the result is examined, so a failed replay marks the group too.
  MarkUndoGroupStale(page);
  if (failure != kResultOk) {
    // The page may now match neither side of the step, so the record must not be replayed again.
    if (!RollBack(record, undo, applied)) record->damaged = 1;
    DeselectAll();
    return failure;
  }
  AdvanceUndoPosition(page, record, undo);
  return kResultOk;
}

ResultCode ApplyUndoEntry(int32_t undo, uint32_t type, uint32_t length, uint32_t* payload, uint32_t* following,
                          uint32_t followingWords) {
  // An unknown type counts as success, so the rest of the record is still replayed.
  if (type >= kUndoEntryTypeCount) return kResultOk;
  if (IsObjectUndoEntry(type)) return ApplyObjectEntry(undo, type, length, payload, following, followingWords);
  const UndoEntryOps* ops = GetUndoEntryOps(type);
  if (!ops->apply) return kResultOk;  // an entry whose owner is not there changes nothing
  return ops->apply(undo, payload, length, following, followingWords);
}

// --- Texts and the command --------------------------------------------------------------------

size_t UndoMenuText(char* text, size_t size, int32_t which) {
  if (!text || size == 0) return 0;
  char pattern[256];
  // text is both the template and the output, so the template is copied before expansion
  // overwrites it.
  CopyUtf8(pattern, sizeof pattern, text);
  Sketch* page = CurrentPage();
  UndoRecord* record = which == kUndoTemplateItem ? PageLastDone(page) : PageNextRedo(page);
  // ^A the step's name, ^B the hide word of a flagged code, ^C the type name of the step's type word.
  char names[2][256] = {};
  MessageArgument arguments[3] = {{kArgumentText, names[0], 0, 0}, {kArgumentText, names[1], 0, 0}, {}};
  if (record) {
    int16_t code = record->storedCode;
    int32_t typeWord = record->typeWord;
    UndoEntryRef first;
    if (UndoEntryAt(record, 0, &first) && first.type == kUndoEntryName && first.length > 0) {
      const char* name = reinterpret_cast<const char*>(first.payload);
      // The stored length includes the terminator; strnlen stops there, or at the entry's end if
      // there is none.
      CopyUtf8(names[0], sizeof names[0], std::string_view(name, strnlen(name, first.length)));
      typeWord = kUndoNoType;
    } else {
      // Bit 15 is the flag, not part of the item number: 0x8002 names item 2 and also fills ^B.
      CopyUtf8(names[0], sizeof names[0], ListString(kActionList, static_cast<uint16_t>(code) & 0x7FFF));
      if (static_cast<uint16_t>(code) & kUndoFlagBit) {
        CopyUtf8(names[1], sizeof names[1], ListString(kActionList, kUndoActionHide0));
      }
    }
    // Undoes the packing of the type word: 8 and 9 both give type 5, with bit 0 set for the
    // plural.
    if (typeWord >= 0) arguments[2] = {kArgumentTypeName, nullptr, typeWord / 2 + 1, typeWord & 1};
  }
  return layers::ExpandMessageTemplate(pattern, text, arguments, 3, std::min<size_t>(size, kMenuTextLimit + 1));
}

int32_t UndoCommand(uint32_t flags) {
  layers::StopModes(kUndoKeepModes);
  bool redo = (flags & kRedoBit) != 0;
  if (CurrentPage() && CurrentPage()->activeEditor) {
    // While an editor is active the page's records stay untouched, even if no editor undo is
    // registered.
    if (g_editorUndo) g_editorUndo(redo);
    return kResultOk;
  }
  uint32_t deadline = 0;
  // Set before the step, so the time the step takes counts towards its 50 ms.
  SetDeadline(&deadline, kUndoStepMilliseconds);
  ResultCode r = ReplayUndoRecord(!redo);
  if (!(flags & kRepeatBit)) return r;
  for (;;) {
    Sketch* page = CurrentPage();
    // Running out of records ends a repeat with the last step's success code.
    if (r != kResultOk || !(redo ? PageNextRedo(page) : PageLastDone(page))) return r;
    DeselectAll();
    RefreshView(1);
    // Each step stays on screen until 50 ms after the previous one began.
    int32_t left = static_cast<int32_t>(deadline - GetTickCount());
    // The unsigned difference read as signed survives the tick count's wrap: deadline 0x10 at tick
    // 0xFFFFFFF0 leaves 32 ms. An overdue deadline is negative and skips the sleep.
    if (left > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int32_t>(left, kUndoStepMilliseconds)));
    }
    // Polled between steps, so an interrupt never leaves a step half done.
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
