// Applying the current tool in the front page step by step or all at once,
// ending and cancelling an application, and what the object code tells it.
#include <cstdint>

#include "core/base/engine_memory.h"
#include "core/base/idle_tasks.h"
#include "core/base/string_lists.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "interact/motion/motion.h"
#include "interact/tools/construction.h"
#include "interact/tools/tool_use/script_rows.h"
#include "interact/tools/tool_use/tool_use_state.h"

namespace {

constexpr int32_t kBatchGrowthStep = 100;  // batches of one step until here, then one step longer each
constexpr int32_t kManyObjects = 100;      // applying all selects no results of a tool this large
constexpr uint32_t kTailMs = 300;          // the display runs on this long after the last step
constexpr int32_t kEscapeKey = 4;          // PollUserInterrupt: the Escape key
constexpr int kAlertList = 9;
constexpr int kWarningCaptionItem = 124;   // "Step-By-Step Warning"
constexpr int kDeleteQuestionItem = 125;   // "Deleting the selection will stop stepping your custom tool, ..."
constexpr int kUndefinedStepItem = 126;    // "That object does not currently exist, ..."
constexpr int32_t kButtonsOk = 1;
constexpr int32_t kButtonsYesNo = 12;
constexpr int32_t kFadeOutFromHalf = 2;    // FadeObjects: level 10 downwards

MapEntry* EntryAt(int32_t index) {
  ToolUseState& u = ToolUse();
  return index >= 0 && index < u.mapping.mapSize && u.mapping.map ? &u.mapping.map[index] : nullptr;
}

/* The map index of an object of the target page, or -1. */
int32_t MappedIndexOf(const SketchObject* object) {
  ToolUseState& u = ToolUse();
  for (int32_t i = 0; object && u.mapping.map && i < u.mapping.mapSize; ++i) {
    if (u.mapping.map[i].object == object) return i;
  }
  return -1;
}

/* Every map entry that holds the object lets it go. */
void ClearMapEntriesOf(const SketchObject* object) {
  ToolUseState& u = ToolUse();
  for (int32_t i = 0; object && u.mapping.map && i < u.mapping.mapSize; ++i) {
    if (u.mapping.map[i].object == object) u.mapping.map[i] = {nullptr, 0, kChainUnordered, u.mapping.map[i].given};
  }
}

/*
** Stepping begins on the front page when every given is matched: the
** selection (and, for an assumed coordinate system, the marked one, made
** when there is none) becomes the givens, each reused and put into flagged
** set 26. False when it cannot begin; a given that cannot be had leaves
** nothing mapped and the selection cleared.
*/
bool BeginStepping() {
  ToolUseState& u = ToolUse();
  MatchSelectionToGivens();
  Sketch* front = FrontPage();
  Sketch* tool = u.tool;
  if (!front || !tool || u.state != kToolMatching) return false;
  int32_t g = tool->givenCount;
  if (u.position != g || tool->toolObjectCount <= g) return false;
  if (WarnIfMemoryLow()) return false;
  ScopedCurrentPage page(front);
  auto* paired = static_cast<SketchObject**>(EngineAlloc(sizeof(SketchObject*) * static_cast<size_t>(g > 0 ? g : 1),
                                                         kAllocZeroFill));
  // The pairing was just matched, so only memory can make it or the mapping fail.
  if (!paired || PairSelectionWithGivens(tool, front, paired) != g || !BeginMapping(&u.mapping, tool, false, true)) {
    EngineFree(paired);
    ShowEngineAlert(kResultOutOfMemory);
    return false;
  }
  bool mapped = true;
  for (int32_t i = g; i-- > 0 && mapped;) {
    SketchObject* given = ToolGiven(tool, i);
    int32_t index = given ? given->scriptIndex : -1;
    SketchObject* o = paired[i];
    if (!o) {
      bool created = false;
      o = GetMarkedCoordinateSystem(0, true, &created, nullptr, nullptr);
    }
    mapped = o && IsGivenEntry(&u.mapping, index);
    if (!mapped) break;
    u.mapping.map[index].object = o;
    u.mapping.map[index].flags = kMapExisting;
    MarkObject(kSetToolApplication, o, 0);
  }
  EngineFree(paired);
  if (!mapped) {
    for (int32_t i = 0; i < u.mapping.mapSize; ++i) {
      if (SketchObject* o = u.mapping.map[i].object) UnmarkObject(&front->marks, kSetToolApplication, o);
    }
    ClearMarks(kSetToolApplication);
    EndMapping(&u.mapping, false);
    DeselectAll();
    return false;
  }
  u.targetPage = front;
  u.state = kToolStepping;
  u.step = g;
  u.undefinedNoticeShown = false;
  RefreshScriptViewStatus();
  RefreshToolRows(0);
  return true;
}

/* The object the previous step made from a hidden stored step is drawn as such from now on. */
void MarkPreviousHiddenStep() {
  ToolUseState& u = ToolUse();
  int32_t previous = u.step - 1;
  MapEntry* e = previous >= u.mapping.givenCount ? EntryAt(previous) : nullptr;
  SketchObject* stored = ToolObject(u.tool, previous);
  if (!e || !e->object || (e->flags & kMapExisting) || !stored || stored->hidden == kShown) return;
  e->object->drawFlags |= kDrawPreview;
  InvalidateObject(e->object);
}

/*
** Makes the stored object of the step (shown for the time of the call) in
** the target page with creation context 5, as one undo step. A failure
** shows its alert; *made is null then.
*/
bool MakeStep(SketchObject** made) {
  ToolUseState& u = ToolUse();
  *made = nullptr;
  SketchObject* stored = ToolObject(u.tool, u.step);
  if (!stored) {
    ShowEngineAlert(kResultDamaged);
    return false;
  }
  Sketch* page = CurrentPage();
  int32_t hidden = stored->hidden, context = page->creationContext;
  stored->hidden = kShown;
  page->creationContext = kCreateApplyingTool;
  SketchObject* o = nullptr;
  ResultCode r = InstantiateStoredObject(&u.mapping, stored, &o);
  page->creationContext = context;
  stored->hidden = hidden;
  if (r != kResultOk) {
    ShowEngineAlert(r);
    return false;
  }
  uint16_t flags = u.mapping.map[u.step].flags;
  int32_t status = ((flags & kMapExisting) ? kCreationReused : 0) | ((flags & kMapShown) ? kCreationReshown : 0);
  if (!RecordCreationUndo(o, true, status)) {
    ShowEngineAlert(kResultOutOfMemory);
    return false;
  }
  *made = o;
  return true;
}

/* Recomputes a new object; an iterated image (or construction 92) through its principal parent and its images. */
void RecomputeMade(SketchObject* made) {
  if (made->kind == kKindIterationRule) return;
  bool image = made->kind == kKindIteratedImage;
  if (!image && made->constructionCode != kCodeIteratedTable) {
    RecomputeAndRedraw(made);
    return;
  }
  SketchObject* principal = ObjectAt(made->parents, image ? 1 : 0);
  if (!principal) {
    RecomputeAndRedraw(made);
    return;
  }
  if (principal->kind != kKindIterationRule) RecomputeAndRedraw(principal);
  for (uint32_t i = 0, n = ListCount(principal->children); i < n; ++i) {
    SketchObject* child = ObjectAt(principal->children, static_cast<uint16_t>(i));
    if (child && (child->kind == kKindIteratedImage || child->constructionCode == kCodeIteratedTable)) {
      RecomputeAndRedraw(child);
    }
  }
}

/* What follows a made step: its place on a path, its recompute, its selection or the undefined notice. */
void FinishStepObject(SketchObject* made, bool all) {
  ToolUseState& u = ToolUse();
  bool reused = (u.mapping.map[u.step].flags & kMapExisting) != 0;
  if (!reused) {
    PlacePathPointInWindow(made);
    RecomputeMade(made);
  }
  if (made->defined) {
    if ((!all || u.tool->toolObjectCount < kManyObjects) && made->hidden == kShown && made->selectable) {
      SelectObject(made);
    }
    return;
  }
  if (all || made->kind == kKindIterationRule) return;
  RefreshView(1);
  if (u.undefinedNoticeShown) return;
  u.undefinedNoticeShown = true;
  ShowIndexedMessage(kAlertList, kWarningCaptionItem, ListString(kAlertList, kUndefinedStepItem).data(), kButtonsOk, 0);
}

/* The display catches up: the Script View shows the next step, one idle pass runs, the view is redrawn. */
void CatchUp() {
  ToolUseState& u = ToolUse();
  RefreshScriptViewList(0, ScriptRowOf(ToolObject(u.tool, u.step)));
  IdleTick();
  RefreshView(1);
}

/* After the last step the display runs on for 300 ms (never more than the flush's passes), then the application ends. */
void FinishApplication() {
  ToolUseState& u = ToolUse();
  Sketch* tool = u.tool;
  uint32_t start = GetTickCount();
  for (int32_t pass = 0; pass < kIdleFlushLimit && GetTickCount() - start < kTailMs; ++pass) {
    IdleTick();
    RefreshView(1);
    if (u.state != kToolStepping || u.tool != tool) return;
  }
  EndToolUse(true, true, true);
}

/* Hides the intermediate steps, those shown only while stepping, as one "Hide" step with a fade. */
void HideIntermediateSteps() {
  ToolUseState& u = ToolUse();
  SketchObject* chain = nullptr;
  uint32_t count = 0;
  for (int32_t i = u.mapping.objectCount; i-- > u.mapping.givenCount;) {
    const MapEntry& e = u.mapping.map[i];
    SketchObject* o = e.object;
    if (!o || (e.flags & kMapExisting) || !(o->drawFlags & kDrawPreview) || !InOrder(o) ||
        !ObjectInMarkSet(kSetToolApplication, o)) {
      continue;
    }
    o->scratchLink = chain;
    chain = o;
    ++count;
  }
  if (count == 0) return;
  UndoSpec spec{};
  spec.actionCode = kUndoActionHide;
  spec.typeWord = CommonTypeWord(chain, &SketchObject::scratchLink);
  uint32_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&spec, 1, count * kUndoItemSize, &cursor);
  if (!record) {
    ShowEngineAlert(kResultOutOfMemory);
    return;
  }
  AppendUndoObjectChain(&cursor, count, chain, kUndoEntryHidden);
  FinishUndoRecord(record, cursor);
  for (SketchObject* o = chain; o; o = o->scratchLink) {
    o->drawFlags &= static_cast<uint8_t>(~kDrawPreview);
    if (IsSelected(o)) DeselectObject(o);
  }
  FadeObjects(chain, kFadeOutFromHalf, 0);
  for (SketchObject* o = chain; o; o = o->scratchLink) SetObjectHidden(o, kHiddenByUser, false);
  LinkUndoRecord(record, false);
}

/* The results: made objects whose stored steps are shown, and that are defined, shown and selectable, last step first. */
void SelectResults() {
  ToolUseState& u = ToolUse();
  for (int32_t i = u.mapping.objectCount; i-- > u.mapping.givenCount;) {
    const MapEntry& e = u.mapping.map[i];
    SketchObject* o = e.object;
    SketchObject* stored = ToolObject(u.tool, i);
    if (!o || (e.flags & kMapExisting) || !stored || stored->hidden != kShown || !InOrder(o)) continue;
    if (o->defined && o->hidden == kShown && o->selectable && !IsSelected(o)) SelectObject(o);
  }
}

/* Forgets an application without touching its objects (its page is going). */
void DropApplication() {
  ToolUseState& u = ToolUse();
  ConstructionMapping m = u.mapping;
  u.mapping = {};
  EndMapping(&m, false);
  u.highlighted = nullptr;
  u.targetPage = nullptr;
  u.state = kToolMatching;
  u.step = 0;
  u.position = -1;
}

}  // namespace

void ApplyToolSteps(bool all) {
  ToolUseState& u = ToolUse();
  Sketch* tool = u.tool;
  if (!tool) return;
  bool stop = false;
  int32_t batch = 1, inBatch = 0;
  for (;;) {
    if (u.state == kToolMatching && !BeginStepping()) return;
    if (u.state != kToolStepping || u.tool != tool || !u.targetPage) return;
    ScopedCurrentPage target(u.targetPage);
    if (u.step >= u.mapping.objectCount) {
      FinishApplication();  // every step was made already (redone)
      return;
    }
    DeselectAll();
    if (all && PollUserInterrupt(kEscapeKey)) stop = true;
    MarkPreviousHiddenStep();
    SketchObject* made = nullptr;
    if (!MakeStep(&made)) return;
    FinishStepObject(made, all);
    if (++u.step >= u.mapping.objectCount) {
      FinishApplication();
      return;
    }
    MarkObject(kSetToolApplication, made, 0);
    if (++inBatch >= batch || !all) {
      CatchUp();
      inBatch = 0;
      if (all && u.step >= kBatchGrowthStep) ++batch;
    }
    if (!all || stop) return;
  }
}

void EndToolUse(bool hide, bool select, bool rebuild) {
  ToolUseState& u = ToolUse();
  if (u.state != kToolStepping || !u.targetPage) return;
  Sketch* target = u.targetPage;
  ScopedCurrentPage page(target);
  HighlightMatchedObject(nullptr);
  if (select) DeselectAll();
  if (hide) HideIntermediateSteps();
  if (select) SelectResults();
  for (int32_t i = 0; i < u.mapping.mapSize; ++i) {
    SketchObject* o = u.mapping.map[i].object;
    if (!o) continue;
    UnmarkObject(&target->marks, kSetToolApplication, o);
    o->drawFlags &= static_cast<uint8_t>(~kDrawPreview);
  }
  ClearMarks(kSetToolApplication);
  ConstructionMapping m = u.mapping;
  u.mapping = {};
  EndMapping(&m, rebuild);
  u.state = kToolMatching;
  u.step = 0;
  u.position = -1;
  RefreshToolRows(0);
  RefreshScriptViewStatus();
  u.targetPage = nullptr;
  if (target == FrontPage()) MatchSelectionToGivens();
}

bool ToolUseObjectEvent(SketchObject* object, int32_t event) {
  ToolUseState& u = ToolUse();
  if (!object) return true;
  if (object == u.highlighted && event != kToolEventRedoStep) u.highlighted = nullptr;
  if (u.state != kToolStepping || CurrentPage() != u.targetPage) return true;
  int32_t g = u.mapping.givenCount;
  switch (event) {
    case kToolEventDeleted:
      ClearMapEntriesOf(object);
      return true;
    case kToolEventEndToolUse:
      EndToolUse(false, false, false);
      return true;
    case kToolEventUndoStep: {
      int32_t index = MappedIndexOf(object);
      if (index < 0 || index >= u.mapping.objectCount || index >= u.step) return true;
      u.step = index;
      if (u.step <= g) {
        EndToolUse(false, false, false);
      } else {
        RefreshToolRows(ScriptRowOf(ToolObject(u.tool, u.step)));
        RefreshScriptViewStatus();
      }
      return true;
    }
    case kToolEventRedoStep: {
      // Every insertion in the order tells this event: only the next step's object coming back counts.
      if (u.step >= u.mapping.objectCount || u.mapping.map[u.step].object != object) return true;
      int32_t n = u.mapping.objectCount;
      ++u.step;
      while (u.step < n && u.mapping.map[u.step].object && (u.mapping.map[u.step].flags & kMapExisting)) ++u.step;
      RefreshToolRows(ScriptRowOf(ToolObject(u.tool, u.step)));
      RefreshScriptViewStatus();
      return true;
    }
    default: return true;
  }
}

void ForgetToolUseObject(SketchObject* object) {
  ToolUseState& u = ToolUse();
  if (!object) return;
  if (object == u.highlighted) u.highlighted = nullptr;
  if (u.state == kToolStepping && CurrentPage() == u.targetPage && ObjectInMarkSet(kSetToolApplication, object)) {
    ClearMapEntriesOf(object);
  }
}

void ForgetToolUsePage(Sketch* page) {
  ToolUseState& u = ToolUse();
  if (!page) return;
  if (page == u.targetPage) DropApplication();
  if (page == u.tool) ForgetCurrentTool(page);
}

int32_t ConfirmEndToolUse() {
  if (!Stepping()) return 1;
  if (!ShowIndexedMessage(kAlertList, kWarningCaptionItem, ListString(kAlertList, kDeleteQuestionItem).data(),
                          kButtonsYesNo, 0)) {
    return 0;
  }
  EndToolUse(true, false, true);
  return 1;
}

void CancelToolUse() {
  if (Stepping()) EndToolUse(false, false, false);
}
