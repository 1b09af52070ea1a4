/*
 * Runs the point, compass, segment, ray, line and custom tools as a sequence of steps on one page,
 * with all state in the single record g_run. PrepareConstructionTool ends any earlier run,
 * allocates the mapping, links its entries into a chain and opens the first step; NextStep then
 * opens one step for each given still without an object. Within a step, the objects that depend on
 * it are made as faded previews by walking the chain, and can be recomputed or discarded by the
 * same walk. EndConstruction commits what was made as one undo step, then frees the mapping.
 */
#include <cstring>
#include <iterator>

#include "core/base/engine_memory.h"
#include "core/base/random_numbers.h"
#include "core/base/screen_rects.h"
#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/base/work_array.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_visibility.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "core/model/undo_records.h"
#include "core/services/command_refresh.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "interact/motion/motion.h"
#include "interact/pointer/pointer.h"
#include "interact/pointer/pointer_internal.h"
#include "interact/targets/pointer_targets.h"
#include "interact/toolbox/toolbox.h"
#include "interact/tools/construction_internal.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/stored_construction.h"
#include "kinds/coords/grid_snap.h"
#include "kinds/geometry/points.h"
#include "kinds/paths/path_table.h"
#include "text/labels/auto_labels.h"

namespace {

// The built-in construction tools.
//   tool           constructs       slots  points
constexpr BuiltInTool kBuiltInTools[] = {
    {kToolPoint, 4, 1, 1},
    {kToolCompass, 22, 3, 2},
    {kToolSegment, 14, 3, 2},
    {kToolRay, 13, 3, 2},
    {kToolLine, 12, 3, 2},
};

// The construction code of each drawing class drawn from two points.
//   segment-like   ray        line        circle-like
constexpr int32_t kClassCodes[] = {kCodeSegment, kCodeRay, kCodeLine, kCodeCircleByPoint};
static_assert(std::size(kClassCodes) == kGivenCircle + 1, "one code for each class drawn from points");

constexpr int32_t kPointType = 4;
constexpr int32_t kCoordinateSystemType = 34;
constexpr int32_t kSelectAllStateGroup = 10;  // Select All follows the tool

/* The run record as the program starts: no run, no pointer remembered. */
ConstructionRun FreshRun() {
  ConstructionRun run{};
  run.stepIndex = -1;
  run.remembered = {kNoRememberedPointer, kNoRememberedPointer};
  return run;
}

// There is one run at a time, and its map, chain and step fields are read here without being
// passed around. Much of g_run keeps its last values after a run ends, so g_run.running has to be
// tested before the rest is believed.
ConstructionRun g_run = FreshRun();
Sketch* g_toolSketch = nullptr;  // the custom tool that tool 13 uses
bool g_selectingDefault = false;

/* Selects the default tool, never from inside a default selection that ended a run. */
void SelectDefaultToolOnce() {
  // Selecting the default tool can lead back into starting or ending a construction, which would
  // ask for the default tool again. The flag makes such a nested call return at once.
  if (g_selectingDefault) return;
  g_selectingDefault = true;
  SelectDefaultTool();
  g_selectingDefault = false;
}

// Does no range check: the map must be allocated and the index must lie between 0 and mapSize - 1.
// The reference is good only until EndMapping frees the map.
MapEntry& Entry(int32_t index) { return g_run.mapping.map[index]; }

/* Whether every stored parent of a stored object is mapped (the tool's page current). */
bool StoredParentsMapped(SketchObject* stored, const bool* inChain) {
  // With inChain the question is whether the parents are already placed in the chain being
  // planned; without it, whether they have real objects in the map. A stored object without
  // parents passes at once, and a parent that is missing or outside the construction makes the
  // answer false.
  uint32_t n = ListCount(stored->parents);
  for (uint32_t i = 0; i < n; ++i) {
    SketchObject* p = ObjectAt(stored->parents, static_cast<uint16_t>(i));
    int32_t index = p ? p->scriptIndex : -1;
    if (index < 0 || index >= g_run.mapping.objectCount) return false;
    if (inChain ? !inChain[index] : !Entry(index).object) return false;
  }
  return true;
}

/*
** Makes the stored object of a map entry in the front page with creation
** context 5 and recomputes it; a preview is drawn faded.
*/
ResultCode MakeStoredStep(int32_t index, bool preview) {
  Sketch* page = CurrentPage();
  SketchObject* stored = g_run.tool->toolObjects[index];
  int32_t context = page->creationContext;
  page->creationContext = kCreateApplyingTool;
  SketchObject* made = nullptr;
  ResultCode r = InstantiateStoredObject(&g_run.mapping, stored, &made);
  // The page's own context goes back before the result is looked at, so a failed step does not
  // leave the page in the tool-applying context.
  page->creationContext = context;
  if (r) return r;
  // A reused object was there before the run, so it must not be faded, moved along its path or
  // recomputed as if it were new.
  if (Entry(index).flags & kMapExisting) return kResultOk;
  if (preview) made->drawFlags |= kDrawPreview;
  RecomputeObject(made, nullptr, true);
  PlacePathPointInWindow(made);
  InvalidateObject(made);
  return kResultOk;
}

/* The given found by its label on the front page (an assumed given), or null. */
SketchObject* FindObjectByLabel(SketchObject* given, int32_t type) {
  char label[256] = "";
  {
    // The label is copied out while the tool's page is current, because its text lives in that
    // page's pool and the search below reads the front page's labels. The zero-filled buffer ends
    // the copy, so a text of 256 bytes or more is refused.
    ScopedCurrentPage tool(g_run.tool);
    if (given->label.origin < kLabelAskedShown) return nullptr;
    std::string_view text = LabelText(given);
    if (text.empty() || text.size() >= sizeof label) return nullptr;
    std::memcpy(label, text.data(), text.size());
  }
  std::string_view wanted(label);
  SketchObject* best = nullptr;
  int32_t bestScore = -1;
  for (SketchObject* o = CurrentPage()->lastObject; o; o = o->orderPrev) {
    if (!o->defined || !TypeIsA(o->type, type) || o->label.origin < kLabelAskedShown || LabelText(o) != wanted) {
      continue;
    }
    // A shown label counts 2 and a visible object 1, so a hidden object with a shown label (2)
    // beats a visible one with a hidden label (1). A score of 3 cannot be beaten and ends the
    // search; on a tie the object met first, nearest the end of the page's order, stays.
    int32_t score = (o->label.shown ? 2 : 0) + (o->hidden == kShown ? 1 : 0);
    if (score == 3) return o;
    if (score > bestScore) {
      best = o;
      bestScore = score;
    }
  }
  return best;
}

/*
** The chain of a custom tool: the givens matched already (in givens-map
** order), the stored objects their mapping makes computable, then each
** other given in given order followed by what it makes computable.
*/
bool ChainCustomSteps() {
  // inChain is only the plan's own record of what has been placed. The map cannot serve for it,
  // since most entries get their objects later, while the steps run.
  ConstructionMapping& m = g_run.mapping;
  bool* inChain = static_cast<bool*>(EngineAlloc(static_cast<size_t>(m.objectCount), kAllocZeroFill));
  if (!inChain) return false;
  ScopedCurrentPage tool(g_run.tool);
  auto add = [&](int32_t index) {
    inChain[index] = true;
    AppendToChain(index);
  };
  auto addComputable = [&]() {
    // One ascending pass is enough because stored objects stand in script order, parents before
    // children, and each addition counts at once. With givens 0 and 1, a segment 2 on both and its
    // midpoint 3, adding 0 makes nothing computable; adding 1 brings in 2 and then 3, giving the
    // chain 0, 1, 2, 3.
    for (int32_t i = 0; i < m.objectCount; ++i) {
      if (!inChain[i] && !IsGivenEntry(&m, i) && StoredParentsMapped(g_run.tool->toolObjects[i], inChain)) add(i);
    }
  };
  const GivenEntry* givens = g_run.tool->givensMap;
  // Pass 0 places just the givens that already have an object, then all that follows from them.
  // Pass 1 places the rest, each followed by its dependents, so that a walk from a given meets its
  // own dependents before the next open given.
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < m.givenCount; ++i) {
      SketchObject* given = ObjectFromHandle(givens[i].object);
      int32_t index = given ? given->scriptIndex : -1;
      if (!IsGivenEntry(&m, index) || inChain[index]) continue;
      bool matched = Entry(index).object != nullptr;
      if (pass == 0 && !matched) continue;
      add(index);
      if (pass == 1) addComputable();
    }
    if (pass == 0) addComputable();
  }
  EngineFree(inChain);
  return true;
}

/* Every stored object whose parents the matched givens map, made for good (the automatic matching). */
ResultCode MakeMatchedSteps() {
  ConstructionMapping& m = g_run.mapping;
  for (int32_t i = 0; i < m.objectCount; ++i) {
    if (IsGivenEntry(&m, i)) continue;
    bool ready;
    {
      ScopedCurrentPage tool(g_run.tool);
      // Entries made earlier in this loop count as mapped parents for later ones, so a chain of
      // dependents is completed in one ascending pass.
      ready = !Entry(i).object && StoredParentsMapped(g_run.tool->toolObjects[i], nullptr);
    }
    if (!ready) continue;
    if (ResultCode r = MakeStoredStep(i, false)) return r;
  }
  return kResultOk;
}

/* Matches the assumed givens: a coordinate-system given takes the marked system, the others a label's object. */
bool MatchAssumedGivens() {
  bool any = false;
  const GivenEntry* givens = g_run.tool->givensMap;
  for (int32_t i = 0; i < g_run.mapping.givenCount; ++i) {
    SketchObject* given = ObjectFromHandle(givens[i].object);
    // Assumed givens are expected at the front of the givens map; the first one that is not
    // assumed ends the matching.
    if (!given || !IsAssumedGiven(given)) break;
    int32_t index = given->scriptIndex;
    if (!IsGivenEntry(&g_run.mapping, index)) continue;
    SketchObject* match = givens[i].type == kCoordinateSystemType
                              ? const_cast<SketchObject*>(MarkedCoordinateSystem())
                              : FindObjectByLabel(given, givens[i].type);
    if (!match) continue;
    // The existing mark keeps the matched object from being deleted with the previews or listed as
    // created in the undo step.
    EnterStepObject(index, match, kMapExisting);
    any = true;
  }
  return any;
}

/* The fields a run starts with. */
void ResetRun(Sketch* page) {
  // The remembered pointer position outlives the wipe. The old mapping pointer does not, and it is
  // not freed here, so an earlier run must have been ended before this is called.
  PointerPoint remembered = g_run.remembered;
  g_run = {};
  g_run.page = page;
  g_run.stepIndex = -1;
  g_run.chainHead = g_run.chainTail = kChainEnd;
  g_run.feedback = kFeedbackNone;
  g_run.remembered = remembered;
  EmptyRect(&g_run.previewRect);
}

ResultCode StartBuiltInRun(const BuiltInTool* tool) {
  if (WarnIfMemoryLow()) return kResultOutOfMemory;
  ResetRun(CurrentPage());
  // One entry holds the object being built and the remaining slots take its points: the compass
  // row has 3 slots, so entry 0 is the circle and 1 and 2 are extra; the point row has 1 slot and
  // no extra.
  if (!BeginDirectMapping(&g_run.mapping, 1, 1, tool->steps - 1)) return kResultOutOfMemory;
  g_run.builtIn = tool;
  g_run.running = true;
  g_runningModes |= kModeConstruction;
  g_run.nextExtra = 1;
  AppendToChain(0);
  return kResultOk;
}

ResultCode StartCustomToolConstruction(Sketch* tool) {
  if (WarnIfMemoryLow()) return kResultOutOfMemory;
  ResetRun(CurrentPage());
  // The run is marked as running only once the map exists. A failure here leaves nothing to end,
  // while any later failure returns with the run still marked and the caller ends it.
  if (!BeginMapping(&g_run.mapping, tool, true, true)) return kResultOutOfMemory;
  g_run.tool = tool;
  g_run.running = true;
  g_runningModes |= kModeConstruction;
  // Extra slots follow the stored objects in the map, so an index of objectCount or more means a
  // point made for a drawn given.
  g_run.nextExtra = g_run.mapping.objectCount;
  if (MatchAssumedGivens()) {
    if (ResultCode r = MakeMatchedSteps()) return r;
  }
  return ChainCustomSteps() ? kResultOk : kResultOutOfMemory;
}

/* The steps begin: no feedback yet, the next move always runs it, pointer state 9. */
ResultCode BeginSteps() {
  g_run.feedback = kFeedbackNone;
  // Wiping the remembered position makes the next pointer move count as new, even if the pointer
  // has not moved since the tool was chosen.
  g_run.remembered = {kNoRememberedPointer, kNoRememberedPointer};
  g_run.firstClick = true;
  g_run.recomputePending = false;
  SetPointerState(kPointerConstructing);
  return NextStep();
}

/* Deletes what has no dependents left among the objects, until nothing more goes. */
void DeleteUnreferenced(WorkArray<SketchObject*, 16>& objects) {
  // A parent can go only after its children, whatever their order in the list. For a point
  // followed by a segment on it, the first pass skips the point and deletes the segment, and the
  // second deletes the point. An object with a dependent outside the list stays.
  bool progress = true;
  while (progress) {
    progress = false;
    for (size_t i = 0; i < objects.Size(); ++i) {
      SketchObject* o = objects[i];
      if (!o || ListCount(o->children) != 0) continue;
      objects[i] = nullptr;
      // Cleared before the deletion so that the run does not keep a pointer to a deleted object.
      if (o == g_run.previewPoint) g_run.previewPoint = nullptr;
      InvalidateObject(o);
      if (IsSelected(o)) DeselectObject(o);
      DeleteObject(o, true, true);
      progress = true;
    }
  }
}

/* The index before `index` in the chain, or kChainEnd when it is the head. */
int16_t ChainPredecessor(int32_t index) {
  // An index that is not in the chain also gives kChainEnd, so the result alone does not tell the
  // head from an absent entry.
  for (int16_t i = g_run.chainHead; i >= 0; i = Entry(i).next) {
    if (Entry(i).next == index) return i;
  }
  return kChainEnd;
}

/* Takes the extra slots from `first` on out of the chain and frees them. */
void ReleaseExtras(int32_t first) {
  // Cutting the chain before `first` also unlinks whatever follows it, so only extras that are
  // being freed may come after it. With a compass chain of 0, 1, 2 and `first` 1, entry 0 becomes
  // the tail, slots 1 and 2 are cleared and the next free slot is 1 again.
  int16_t before = ChainPredecessor(first);
  if (before == kChainEnd) {
    g_run.chainHead = g_run.chainTail = kChainEnd;
  } else {
    Entry(before).next = kChainEnd;
    g_run.chainTail = before;
  }
  for (int32_t i = first; i < g_run.mapping.mapSize; ++i) Entry(i) = {nullptr, 0, kChainUnordered, false};
  g_run.nextExtra = first;
}

/* Selects what a completed construction made. */
void SelectResults() {
  if (g_run.builtIn) {
    if (SketchObject* o = Entry(0).object; o && o->defined && o->hidden == kShown) SelectObject(o);
    return;
  }
  ConstructionMapping& m = g_run.mapping;
  for (int32_t i = 0; i < m.objectCount; ++i) {
    if (IsGivenEntry(&m, i)) continue;
    SketchObject* o = Entry(i).object;
    SketchObject* stored = g_run.tool->toolObjects[i];
    // What the tool's maker hid stays out of the selection, as do matched objects, which the run
    // did not make.
    if (!o || (Entry(i).flags & kMapExisting) || !stored || stored->hidden != kShown) continue;
    if (o->defined && o->hidden == kShown && o->selectable) SelectObject(o);
  }
}

/* The undo step of a commit: "构造" or "Show", named by the custom tool or the type built. */
void RecordCommit(std::span<SketchObject* const> created, std::span<SketchObject* const> shown) {
  UndoSpec spec{};
  spec.actionCode = created.empty() ? kUndoActionShow : kUndoActionConstruct;
  char name[256];
  if (g_run.tool) {
    std::string_view own = g_run.tool->name ? std::string_view(g_run.tool->name) : std::string_view();
    if (own.empty()) own = ListString(3, 1);
    CopyUtf8(name, sizeof name, own);
    spec.name = name;
    spec.typeWord = kUndoNoType;
  } else {
    // Computed from the type number: a point, type 4, gives 6 and a segment, type 14, gives 26.
    spec.typeWord = static_cast<int16_t>(2 * g_run.neededType - 2);
  }
  if (!RecordCreationStep(spec, created, shown)) ShowEngineAlert(kResultOutOfMemory);
}

}  // namespace

ConstructionRun& Run() { return g_run; }

const BuiltInTool* FindBuiltInTool(int32_t tool) {
  for (const BuiltInTool& row : kBuiltInTools) {
    if (row.tool == tool) return &row;
  }
  return nullptr;
}

int32_t DrawingClassCode(int32_t givenClass) {
  // The table is indexed by the class itself, 0 to 3; any other class gives -1.
  return givenClass >= 0 && givenClass < static_cast<int32_t>(std::size(kClassCodes)) ? kClassCodes[givenClass] : -1;
}

bool IsPointType(int32_t type) { return TypeIsA(type, kPointType); }

int32_t DrawingClassOf(int32_t type) {
  const TypeRow* row = GetTypeRow(type);
  return row ? row->givenClass : kGivenNothing;
}

/* A point on a path made with an empty parameter takes the path's default place in the visible part of the window. */
void PlacePathPointInWindow(SketchObject* point) {
  if (!point || point->constructionCode != kCodePointOnPath) return;
  SketchObject* path = FirstParent(point);
  const PathRow* row = path ? PathRowOf(path) : nullptr;
  if (!row || !row->newPoint) return;
  PathParameter stored{};
  PointD at{};
  row->newPoint(path, true, &CurrentPage()->window, &stored, &at);
  if (WritePointParameter(point, row->parameterWords, stored)) RecomputeObject(point, nullptr, true);
}

bool ConstructionRunning() { return g_run.running; }

Sketch* ConstructionPage() { return g_run.running ? g_run.page : nullptr; }

Sketch* ConstructionToolSketch() { return g_toolSketch; }
void ForgetConstructionToolSketch() { g_toolSketch = nullptr; }

// --- Starting -------------------------------------------------------------------------

/*
** The run of the active tool on the front page. A run whose givens are all
** matched at once completes there and the default tool follows; a failed
** start leaves no run.
*/
ResultCode PrepareConstructionTool(bool selectDefaultOnFailure) {
  // A run still going is ended first, because starting one overwrites g_run, including the pointer
  // to its map.
  if (g_run.running) StopMode(kModeConstruction);
  Sketch* front = FrontPage();
  if (!front) return kResultOk;
  ScopedCurrentPage page(front);
  int32_t tool = ActiveTool();
  ResultCode r = kResultOk;
  if (tool == kToolCustomInUse && g_toolSketch) {
    r = StartCustomToolConstruction(g_toolSketch);
  } else if (const BuiltInTool* row = FindBuiltInTool(tool)) {
    r = StartBuiltInRun(row);
  } else {
    return kResultOk;
  }
  if (!r) r = BeginSteps();
  // Here this code is a success: every given was matched while starting, so the run is committed
  // rather than aborted.
  if (r == kResultConstructionComplete) {
    EndConstruction(false, true, false);
    SelectDefaultToolOnce();
    return kResultOk;
  }
  if (r) {
    // A start that failed while allocating the map never became a run, so there may be nothing to
    // end.
    if (g_run.running) EndConstruction(true, true, false);
    if (r != kResultNotDistinct && IsFatalError(r)) ShowEngineAlert(r);
    if (selectDefaultOnFailure) SelectDefaultToolOnce();
  }
  return r;
}

bool StartCustomToolFromList(Sketch* tool) {
  if (!tool) return false;
  ClearStatusProvider(0);
  MarkCommandStateStale(kSelectAllStateGroup);
  if (g_runningModes & kModeTextEditing) StopMode(kModeTextEditing);
  if (g_run.running) StopMode(kModeConstruction);
  // The active tool and g_toolSketch must both be set before PrepareConstructionTool, which reads
  // them to decide what to start. They are set after the running modes are stopped, so the old
  // construction ends before the new tool takes its place.
  SetActiveToolId(kToolCustomInUse);
  g_toolSketch = tool;
  SetPointerCursor(kCursorConstruct);
  return PrepareConstructionTool(false) == kResultOk;
}

// --- Steps --------------------------------------------------------------------------------

ResultCode NextStep() {
  ClearPrompt();
  // Read before stepIndex and stepState are overwritten below; it tells whether the step just
  // finished was a point, which decides if this one may be constrained.
  bool previousPoint = g_run.stepIndex >= 0 && g_run.stepState == kStepPoint;
  Sketch* page = CurrentPage();
  if (g_run.tool) {
    const GivenEntry* givens = g_run.tool->givensMap;
    int32_t next = -1, nextGiven = -1;
    for (int32_t i = 0; i < g_run.mapping.givenCount && next < 0; ++i) {
      SketchObject* given = ObjectFromHandle(givens[i].object);
      int32_t index = given ? given->scriptIndex : -1;
      // The first given without an object is the next step, so givens matched at the start are
      // passed over, and one whose object was forgotten is asked for again.
      if (IsGivenEntry(&g_run.mapping, index) && !Entry(index).object) {
        next = index;
        nextGiven = i;
        g_run.neededType = givens[i].type;
      }
    }
    if (next < 0) return kResultConstructionComplete;
    g_run.stepIndex = next;
    // The Script View shows the given being clicked, and whether it may be drawn too.
    int32_t type = g_run.neededType;
    SetToolMatchTarget(g_run.tool, nextGiven, IsPointType(type) || DrawingClassOf(type) != kGivenNothing);
  } else {
    // A built-in tool has a single step. neededType is zero after the reset and set here, so a
    // second call finds it set and reports completion.
    if (g_run.neededType) return kResultConstructionComplete;
    g_run.neededType = g_run.builtIn->type;
    g_run.stepIndex = 0;
  }
  // The label sequences, the random seed and the first free slot are noted before any preview
  // exists. DiscardStepPreviews puts them back, so previews thrown away use up no labels or random
  // numbers.
  std::memcpy(g_run.savedLabels, page->labelSequences, sizeof g_run.savedLabels);
  g_run.stepFirstExtra = g_run.nextExtra;
  g_run.previewPoint = nullptr;
  EmptyRect(&g_run.previewRect);
  g_run.savedSeed = GetRandomSeed();
  g_run.constrain = false;
  if (IsPointType(g_run.neededType)) {
    g_run.constrain = g_run.clicked && previousPoint;
    g_run.stepState = kStepPoint;
    SketchObject* p = NewPreviewPoint();
    if (!p) return kResultOutOfMemory;
    if (g_run.tool) {
      // The given's own label goes with the preview point; a label beginning with "." stays hidden.
      SketchObject* given = g_run.tool->toolObjects[g_run.stepIndex];
      std::string_view label;
      {
        ScopedCurrentPage tool(g_run.tool);
        label = given->label.origin >= kLabelAskedShown ? LabelText(given) : std::string_view();
      }
      if (!label.empty() && StoreLabelText(p, label) == kResultOk) {
        p->label.origin = kLabelTyped;
        p->label.shown = given->label.shown && label[0] != '.';
      }
    }
    // For a point given the preview point is the step's object itself, so dependents can be built
    // on it at once. For a drawn given, below, the preview point stays outside the map and the
    // step's entry remains empty.
    EnterStepObject(g_run.stepIndex, p, 0);
    g_run.previewPoint = p;
  } else if (DrawingClassOf(g_run.neededType) == kGivenNothing) {
    g_run.stepState = kStepMatch;
  } else {
    g_run.stepState = kStepFirstPoint;
    g_run.previewPoint = NewPreviewPoint();
    if (!g_run.previewPoint) return kResultOutOfMemory;
  }
  return kResultOk;
}

SketchObject* NewPreviewPoint() {
  int32_t status = 0;
  SketchObject* p = CreateObjectByCode(kCodeIndependent, nullptr, 0, 0, true, false, &status);
  if (!p) return nullptr;
  // Not selectable, and undefined until it is given a position, so it cannot be picked or taken as
  // a real point meanwhile.
  p->selectable = 0;
  p->defined = 0;
  return p;
}

void EnterStepObject(int32_t index, SketchObject* object, uint16_t flags) {
  // The link and the given mark stay untouched, so an entry can be refilled without losing its
  // place in the chain.
  Entry(index).object = object;
  Entry(index).flags = flags;
}

void AppendToChain(int32_t index) {
  // The entry must not be in the chain yet: resetting its link would cut off what followed it, and
  // appending the tail again would link it to itself. The 16-bit casts hold because a map has at
  // most 32767 entries.
  Entry(index).next = kChainEnd;
  if (g_run.chainTail == kChainEnd) {
    g_run.chainHead = static_cast<int16_t>(index);
  } else {
    Entry(g_run.chainTail).next = static_cast<int16_t>(index);
  }
  g_run.chainTail = static_cast<int16_t>(index);
}

// Returns -1 when the slots are used up. The slot is only reserved here; its object and its place
// in the chain are still to be entered.
int32_t TakeExtraSlot() { return g_run.nextExtra < g_run.mapping.mapSize ? g_run.nextExtra++ : -1; }

bool BuildDependentPreviews(ResultCode* result) {
  *result = kResultOk;
  if (!g_run.tool || g_run.stepIndex < 0) return true;
  ConstructionMapping& m = g_run.mapping;
  // Starts after the step's own entry and stops at the first given without an object, since what
  // follows waits for it. Givens already matched and objects already made are passed over, so
  // repeated calls add only what is missing.
  for (int32_t i = Entry(g_run.stepIndex).next; i >= 0; i = Entry(i).next) {
    if (i >= m.objectCount) continue;
    if (IsGivenEntry(&m, i)) {
      if (!Entry(i).object) break;
      continue;
    }
    if (Entry(i).object) continue;
    bool ready;
    {
      ScopedCurrentPage tool(g_run.tool);
      ready = StoredParentsMapped(g_run.tool->toolObjects[i], nullptr);
    }
    if (!ready) break;
    // Previews made before the failure stay in the map; the caller has to discard them.
    if (ResultCode r = MakeStoredStep(i, true)) {
      *result = r;
      return false;
    }
  }
  return true;
}

void RecomputeStepPreviews() {
  if (g_run.stepIndex < 0) return;
  for (int32_t i = g_run.stepIndex; i >= 0; i = Entry(i).next) {
    SketchObject* o = Entry(i).object;
    // Reused objects and free points do not depend on the previews. The stored objects are met
    // after their parents, so each is recomputed from values already up to date.
    if (!o || (Entry(i).flags & kMapExisting) || o->constructionCode == kCodeIndependent) continue;
    RecomputeAndRedraw(o);
  }
}

void DiscardStepPreviews(bool withPoints) {
  if (g_run.stepIndex < 0 || !g_run.mapping.map) return;
  ConstructionMapping& m = g_run.mapping;
  WorkArray<SketchObject*, 16> made;
  int32_t firstExtra = -1;
  for (int32_t i = g_run.stepIndex; i >= 0; i = Entry(i).next) {
    MapEntry& e = Entry(i);
    // Without withPoints, the points drawn so far are kept and only the step's object and its
    // dependents go. Points of earlier steps are kept in either case.
    if (i >= m.objectCount && (!withPoints || i < g_run.stepFirstExtra)) continue;  // points kept, or an earlier step's
    if (i >= m.objectCount && firstExtra < 0) firstExtra = i;
    if (SketchObject* o = e.object) {
      // Undoes the unselectable state given to preview points, which matters for an object that
      // outlives the preview.
      o->selectable = 1;
      if (!(e.flags & kMapExisting)) {
        ForgetCreatedObject(&m, o);
        // The objects are only collected here and deleted after the walk, when no entry points to
        // them any more.
        if (!made.Push(o)) o = nullptr;  // left in the page when memory is short
      } else if (e.flags & kMapShown) {
        SetObjectHidden(o, kHiddenByUser, false);
      }
    }
    e.object = nullptr;
    e.flags = 0;
  }
  // Done after the walk, because it changes the links that the walk follows.
  if (firstExtra >= 0) ReleaseExtras(firstExtra);
  DeleteUnreferenced(made);
  // If points were kept, the labels and random numbers used since the step began stay used.
  if (!withPoints) return;
  std::memcpy(CurrentPage()->labelSequences, g_run.savedLabels, sizeof g_run.savedLabels);
  SetRandomSeed(g_run.savedSeed);
}

void ClearPreviewFlags(int32_t from) {
  for (int32_t i = from; i >= 0; i = Entry(i).next) {
    if (SketchObject* o = Entry(i).object) {
      o->drawFlags &= static_cast<uint8_t>(~kDrawPreview);
      InvalidateObject(o);
    }
  }
}

void DeleteRunObject(SketchObject* object) {
  if (!object) return;
  WorkArray<SketchObject*, 16> one;
  if (one.Push(object)) DeleteUnreferenced(one);
}

void MovePreviewPoint(SketchObject* point, PointD at) {
  // Invalidated before and after the move, so that both the old place and the new one are redrawn.
  InvalidateObject(point);
  SetPointValue(point, at.x, at.y, 1, nullptr, 0);
  InvalidateObject(point);
}

void ShowPreviewPoint(bool shown) {
  SketchObject* p = g_run.previewPoint;
  if (!p) return;
  int32_t state = shown ? kShown : kHiddenBySystem;
  if (p->hidden != state) SetObjectHidden(p, state, false);
}

SketchObject* MakeFeedbackPoint(uint16_t* flags, ResultCode* result) {
  *flags = 0;
  *result = kResultOk;
  HandleList parents = 0, values = 0;
  int32_t code = kCodePointOnPath;
  bool ok = ListAppendObject(&parents, g_run.feedbackObjects[0]);
  if (g_run.feedback == kFeedbackIntersection) {
    code = g_run.intersectionCode;
    ok = ok && ListAppendObject(&parents, g_run.feedbackObjects[1]);
  } else {
    const PathRow* row = PathRowOf(g_run.feedbackObjects[0]);
    PathParameter stored{};
    PointD projected{};
    double t = 0;
    // The pointer position is projected onto the path, and the resulting parameter is stored as
    // raw 32-bit words in the new point's value list. The path's parameterWords must not exceed 4,
    // the size of the array. An intersection needs no parameter, only its second parent.
    if (row && row->project) row->project(g_run.feedbackObjects[0], g_run.feedbackPoint, &projected, &t, &stored);
    uint32_t words[4] = {};
    std::memcpy(words, &stored, sizeof words);
    for (int32_t i = 0; ok && row && i < row->parameterWords; ++i) ok = ListAppend(&values, words[i]);
  }
  if (!ok) {
    ListFree(&parents);
    ListFree(&values);
    *result = kResultOutOfMemory;
    return nullptr;
  }
  int32_t status = 0;
  SketchObject* point = CreateObjectByCode(code, nullptr, parents, values, true, false, &status);
  if (!point) {
    *result = kResultOutOfMemory;
    return nullptr;
  }
  // A point that was matched rather than made already has its position.
  if (status == kCreationNew) RecomputeObject(point, nullptr, true);
  targets::AutoShowPointLabel(point);
  InvalidateObject(point);
  *flags = static_cast<uint16_t>(status & (kMapExisting | kMapShown | kMapReversed));
  return point;
}

// --- Ending ------------------------------------------------------------------------------------

void CommitConstruction(bool abort) {
  if (!g_run.running) return;
  if (abort) {
    // Only the open step is discarded; steps fixed earlier stay and are recorded below, even on an
    // abort. A preview point that stood in the map is deleted here and the run's pointer to it
    // cleared, so the next line then does nothing.
    DiscardStepPreviews();
    if (g_run.stepState != kStepMatch) DeleteRunObject(g_run.previewPoint);
  } else {
    // A point that is to stay must no longer be previewPoint by now, unless something depends on
    // it, or it is deleted here.
    DeleteRunObject(g_run.previewPoint);
  }
  g_run.previewPoint = nullptr;
  int32_t stamp = NextVisitStamp();
  WorkArray<SketchObject*, 16> created, shown;
  bool listed = true;
  for (int32_t i = g_run.chainHead; i >= 0; i = Entry(i).next) {
    MapEntry& e = Entry(i);
    SketchObject* o = e.object;
    if (!o) continue;
    bool existing = (e.flags & kMapExisting) != 0;
    // On an abort, a new point in an extra slot that nothing was built on is removed instead of
    // being left behind alone.
    if (abort && !existing && i >= g_run.mapping.objectCount && ListCount(o->children) == 0) {
      e.object = nullptr;
      DeleteRunObject(o);
      continue;
    }
    o->drawFlags &= static_cast<uint8_t>(~kDrawPreview);
    if (e.flags & kMapShown) listed = listed && shown.Push(o);
    // The visit stamp lists an object once even if several entries hold it.
    if (!existing && StampVisit(o, stamp)) listed = listed && created.Push(o);
  }
  if (!abort) SelectResults();
  // A run that neither made nor showed anything leaves no undo step.
  if (created.Empty() && shown.Empty()) return;
  if (!listed) {
    ShowEngineAlert(kResultOutOfMemory);
    return;
  }
  RecordCommit({created.Data(), created.Size()}, {shown.Data(), shown.Size()});
}

void EndConstruction(bool abort, bool resetPointer, bool selectDefault) {
  if (g_run.running) {
    // The run may be ended while another page is current, so its own page is made current for the
    // commit and the cleanup.
    ScopedCurrentPage page(g_run.page);
    SetFeedbackHighlight(nullptr, nullptr);
    CommitConstruction(abort);
    if (resetPointer) SetPointerState(kPointerIdle);
    ClearPrompt();
    if (g_run.tool) SetToolMatchTarget(g_run.tool, -1, false);  // the Script View's step display goes back
    g_runningModes &= static_cast<uint16_t>(~kModeConstruction);
    // The mapping is taken out of g_run and the run marked as over before EndMapping rebuilds
    // derivatives and frees the map. Calls arriving meanwhile, such as ForgetConstructionObject,
    // then return at once instead of touching a map being freed.
    ConstructionMapping mapping = g_run.mapping;
    g_run.running = false;
    g_run.mapping = {};
    g_run.stepIndex = -1;
    EndMapping(&mapping, !abort);
    RefreshView(0);
  }
  if (selectDefault) SelectDefaultToolOnce();
}

SketchObject* GetStepObject(Sketch* tool, int32_t index) {
  if (!g_run.running || !tool || g_run.tool != tool || index < 0 || index >= g_run.mapping.mapSize) return nullptr;
  return Entry(index).object;
}

void ForgetConstructionObject(SketchObject* object) {
  if (!g_run.running || !object) return;
  // Every slot is searched, extras included, since an object may stand in several. Links and flags
  // stay, so the chain remains whole and the entry simply counts as unfilled.
  for (int32_t i = 0; i < g_run.mapping.mapSize; ++i) {
    if (Entry(i).object == object) Entry(i).object = nullptr;
  }
  for (SketchObject*& f : g_run.feedbackObjects) {
    if (f == object) f = nullptr;
  }
  for (SketchObject*& h : g_run.highlighted) {
    if (h == object) h = nullptr;
  }
  if (g_run.previewPoint == object) g_run.previewPoint = nullptr;
  if (g_run.prompt.given == object) g_run.prompt.given = nullptr;
}
