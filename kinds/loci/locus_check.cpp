/*
 * Finds out whether the selection can define a locus and, on command, constructs it. The search
 * runs in small idle steps over one shared check state: the first step gathers candidate drivers,
 * traced objects and paths, and each later step tries one driver by stamping its descendants. A
 * successful check leaves its answer in slot 0 of the three candidate arrays, where the command
 * reads it. The command first finishes a queued check, or runs a new one if the result belongs to
 * another page or selection. Construction then stamps the dependency graph again to build the
 * ordered parent list.
 */
#include "kinds/loci/locus_check.h"


#include "core/base/engine_memory.h"
#include "core/base/idle_tasks.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/services/engine_alerts.h"
#include "kinds/data/kind_access.h"
#include "kinds/paths/path_table.h"

namespace {

constexpr int32_t kCheckPriority = 10;
constexpr int32_t kTypePoint = 4;
constexpr int32_t kLocusMenuText = 44;          // string list 1: "轨迹(&U)"
constexpr ResultCode kAlertNoLocus = 109;       // "That selection does not define a locus."

// A growable array of candidates in engine memory.
struct Candidates {
  SketchObject** items = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;

  // Capacity goes 0, 8, 16, 32 and so on. The fields change only once the reallocation has
  // succeeded, so a false return leaves count and capacity as they were.
  bool Push(SketchObject* o) {
    if (count == capacity) {
      uint32_t grown = capacity ? 2 * capacity : 8;
      void* p = items;
      if (!EngineRealloc(&p, sizeof(SketchObject*) * grown, true)) return false;
      items = static_cast<SketchObject**>(p);
      capacity = grown;
    }
    items[count++] = o;
    return true;
  }
  void Free() {
    EngineFree(items);
    *this = {};
  }
};

// The state of one check.
struct LocusCheck {
  // Must stay the first member: LocusCheckCallback casts the IdleTask pointer back to the whole
  // LocusCheck.
  IdleTask task;
  Sketch* page;
  // The page's counter when the check began; a different value later means the candidates belong
  // to an old selection.
  int32_t selectionCounter;
  int32_t phase;       // 0 collecting, then 1 + the candidate driver being tried
  int32_t menuEntry;   // -1 none
  bool done;
  bool result;         // a locus can be made: driver, traced and path are the first candidates
  Candidates drivers, traced, paths;
};
LocusCheck g_check = {};

void ClearCandidates(LocusCheck* c) {
  c->drivers.Free();
  c->traced.Free();
  c->paths.Free();
}

/* Ends the check; without a locus the menu entry it serves is disabled. */
void Finish(LocusCheck* c, bool found) {
  // On success the candidates are kept, because ConstructLocusCommand still has to read slot 0 of
  // each array.
  c->done = true;
  c->result = found;
  if (!found) {
    ClearCandidates(c);
    if (c->menuEntry >= 0) SetMenuEntryState(c->menuEntry, 0, kLocusMenuText, 0, kHandlerLocus, 0);
  }
}

/* Phase 0: the candidates among the selection, in the order it was made. */
bool Collect(LocusCheck* c) {
  uint32_t n = 0;
  HandleList selection = 0;
  if (!SnapshotSelection(&n, &selection, 0)) return false;
  bool ok = n >= 2;
  for (uint32_t i = 0; ok && i < n; ++i) {
    SketchObject* o = ObjectAt(selection, static_cast<uint16_t>(i));
    if (!o || IsNotLinked(o)) continue;
    const bool point = TypeIsA(o->type, kTypePoint);
    if (point) ok = c->drivers.Push(o);
    // With exactly two objects selected, the path is implied: it is parent 0 of a selected point
    // on path. With three or more, a path must itself be selected. Selecting a point on a circle
    // and its dependent takes the circle from the point; adding the circle to the selection takes
    // it directly.
    if (ok && n == 2 && point && o->constructionCode == kCodePointOnPath) {
      if (SketchObject* path = ParentAt(o, 0)) ok = c->paths.Push(path);
    }
    if (ok && n != 2 && PathRowOf(o)) ok = c->paths.Push(o);
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (ok && kind && kind->geometryCategory != kGeomOther) ok = c->traced.Push(o);
  }
  // The loop ends through ok rather than returning, so the snapshot is freed after a failed Push
  // too.
  ListFree(&selection);
  return ok && c->traced.count > 0;
}

int32_t StampOnce(SketchObject* object, intptr_t stamp) { return StampVisit(object, static_cast<int32_t>(stamp)); }

/* One step of the check on its page (current). Answers whether another step is needed. */
bool CheckStep(LocusCheck* c) {
  if (c->page->selectionCounter != c->selectionCounter) {
    Finish(c, false);
    return false;
  }
  if (c->phase == 0) {
    if (!Collect(c)) {
      Finish(c, false);
      return false;
    }
    c->phase = 1;
    return true;
  }
  const uint32_t i = static_cast<uint32_t>(c->phase - 1);
  // Also catches a selection without points: Collect does not test the driver count, so phase 1
  // gives i = 0 against a count of 0 and the check fails here.
  if (i >= c->drivers.count) {
    Finish(c, false);
    return false;
  }
  SketchObject* driver = c->drivers.items[i];
  const int32_t stamp = NextVisitStamp();
  if (!WalkDescendants(false, driver, StampOnce, stamp)) {
    Finish(c, false);
    return false;
  }
  SketchObject* traced = nullptr;
  SketchObject* path = nullptr;
  for (uint32_t k = 0; k < c->traced.count && !traced; ++k) {
    if (c->traced.items[k]->visitStamp == stamp) traced = c->traced.items[k];
  }
  // The path must not depend on the driver, so the first one without this step's stamp is taken,
  // while the traced object needs the stamp.
  for (uint32_t k = 0; k < c->paths.count && !path; ++k) {
    if (c->paths.items[k]->visitStamp != stamp) path = c->paths.items[k];
  }
  if (traced && path) {
    // If the third driver succeeds, phase is 3 and i is 2, so drivers.items[2] is copied over slot
    // 0. Overwriting is harmless as no further step follows.
    c->drivers.items[0] = driver;
    c->traced.items[0] = traced;
    c->paths.items[0] = path;
    Finish(c, true);
    return false;
  }
  ++c->phase;
  return true;
}

/* The idle task: one step on the front page the check began for. */
int32_t LocusCheckCallback(IdleTask* task, int32_t) {
  LocusCheck* c = reinterpret_cast<LocusCheck*>(task);
  if (!c->page || FrontPage() != c->page) {
    Finish(c, false);
    return 0;
  }
  ScopedCurrentPage current(c->page);
  return CheckStep(c) ? 1 : 0;
}

// Leaves the task member alone, so a queued task has to be removed before the state is reset.
void Start(LocusCheck* c, Sketch* page, int32_t menuEntry) {
  ClearCandidates(c);
  c->page = page;
  c->selectionCounter = page ? page->selectionCounter : 0;
  c->phase = 0;
  c->menuEntry = menuEntry;
  c->done = false;
  c->result = false;
}

// Unpacks two stamps from one argument: the descendant stamp in the high 32 bits, the ancestor
// stamp in the low 32. Restamping only objects that carry the first leaves the ancestor stamp on
// those that are both below the driver and above the traced object.
int32_t StampAncestor(SketchObject* object, intptr_t stamps) {
  const int32_t ancestor = static_cast<int32_t>(stamps & 0xFFFFFFFF), descendant = static_cast<int32_t>(stamps >> 32);
  if (object->visitStamp == ancestor || object->visitStamp != descendant) return 0;
  object->visitStamp = ancestor;
  return 1;
}

}  // namespace

void RestartLocusCheckTask(int32_t menuEntry, int32_t restart) {
  RemoveIdleTask(&g_check.task);
  // Clearing the page and done flag first means that no earlier answer survives when no new check
  // is queued.
  Start(&g_check, nullptr, -1);
  if (!restart || !FrontPage()) return;
  Start(&g_check, FrontPage(), menuEntry);
  AddIdleTask(&g_check.task, LocusCheckCallback, kCheckPriority);
}

bool LocusCheckQueued() { return IdleTaskQueued(&g_check.task); }

// For a driver D, a point M depending on D and a traced T depending on M, the list is T, path, D,
// M, T. Other parents of M or T that do not depend on D are left out. On failure *parents stays 0.
bool MakeLocusParents(SketchObject* traced, SketchObject* driver, SketchObject* path, HandleList* parents) {
  *parents = 0;
  if (!traced || !driver || !path || !InOrder(driver) || !InOrder(traced)) return false;
  const int32_t descendant = NextVisitStamp();
  if (!WalkDescendants(false, driver, StampOnce, descendant)) return false;
  if (path->visitStamp == descendant || traced->visitStamp != descendant) return false;
  const int32_t ancestor = NextVisitStamp();
  // The uint32_t casts keep a negative stamp from sign-extending into the other half. Stamps 7 and
  // 8 pack as 0x700000008.
  const intptr_t stamps = static_cast<intptr_t>(static_cast<uint64_t>(static_cast<uint32_t>(descendant)) << 32 |
                                                static_cast<uint32_t>(ancestor));
  if (!WalkAncestors(true, traced, StampAncestor, stamps)) return false;
  HandleList list = 0;
  bool ok = ListAppendObject(&list, traced) && ListAppendObject(&list, path) && ListAppendObject(&list, driver);
  SketchObject* last = nullptr;
  for (SketchObject* o = driver->orderNext; ok && o && !IsNotLinked(o); o = o->orderNext) {
    if (o->visitStamp == ancestor) {
      ok = ListAppendObject(&list, o);
      last = o;
    }
    if (o == traced) break;
  }
  // The chain must end at the traced object; if the walk runs out before meeting it, the partial
  // list is freed.
  if (!ok || last != traced) {
    ListFree(&list);
    return false;
  }
  *parents = list;
  return true;
}

SketchObject* ConstructLocus(SketchObject* traced, SketchObject* driver, SketchObject* path, bool* reused) {
  if (reused) *reused = false;
  HandleList parents = 0;
  if (!MakeLocusParents(traced, driver, path, &parents)) return nullptr;
  int32_t status = kCreationNew;
  SketchObject* locus = CreateObjectByCode(kCodeLocus, nullptr, parents, 0, true, true, &status);
  if (!locus) return nullptr;
  if (reused) *reused = status != kCreationNew;
  // An existing locus that is reused is only selected, not recomputed.
  if (status == kCreationNew) RecomputeAndRedraw(locus);
  DeselectAll();
  SelectObject(locus);
  return locus;
}

int32_t ConstructLocusCommand(uint32_t) {
  Sketch* page = CurrentPage();
  if (!page) return 0;
  if (IdleTaskQueued(&g_check.task)) {
    RunIdleTaskUntilDone(&g_check.task);
  }
  const bool fresh = g_check.done && g_check.page == page && g_check.selectionCounter == page->selectionCounter;
  if (!fresh) {
    // No check ran for this selection: make one now, on this page.
    RemoveIdleTask(&g_check.task);
    // Menu entry -1 keeps a failed check from touching the menu; the alert below reports it
    // instead.
    Start(&g_check, page, -1);
    while (CheckStep(&g_check)) {
    }
  }
  if (!g_check.result) {
    ShowEngineAlert(kAlertNoLocus);
    return 0;
  }
  bool reused = false;
  SketchObject* locus = ConstructLocus(g_check.traced.items[0], g_check.drivers.items[0], g_check.paths.items[0],
                                       &reused);
  Start(&g_check, nullptr, -1);  // the selection changed: the answer is used
  return locus ? 1 : 0;  // short of memory nothing is made
}

void InstallLocusCommand() { RegisterCommandHandler(kHandlerLocus, ConstructLocusCommand); }
