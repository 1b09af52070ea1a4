// The construction commands besides the recipes: connecting points,
// intersections, points on objects and equations. Each runs one
// construction transaction that selects what it made and records one undo
// step.

#include <cstring>

#include "core/model/construct_transaction.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/model/undo_records.h"
#include "core/services/ui_services.h"
#include "interact/commands/engine_commands.h"
#include "kinds/geometry/intersections.h"
#include "kinds/paths/path_table.h"
#include "text/labels/label_placement.h"

namespace {

constexpr int32_t kTypeLine = 12;

// What the create callbacks read: the selection (oldest first) and the choices made before.
struct CommandRun {
  HandleList list = 0;
  uint32_t count = 0;
  int32_t code = 0;
  int32_t codes[2] = {};        // intersections: the code of each point made
  SketchObject* parents[2] = {};
  SketchObject* system = nullptr;
};

SketchObject* Item(const CommandRun& run, uint32_t i) { return ObjectAt(run.list, static_cast<uint16_t>(i)); }

/* A new (or reused) object of the code on the parents with the value block; null on failure. */
SketchObject* Make(int32_t code, std::initializer_list<SketchObject*> parents, HandleList values, int32_t* status) {
  HandleList list = 0;
  for (SketchObject* p : parents) {
    if (!ListAppendObject(&list, p)) {
      ListFree(&list);
      ListFree(&values);
      return nullptr;
    }
  }
  SketchObject* o = CreateObjectByCode(code, nullptr, list, values, true, false, status);
  if (o && *status == kCreationNew && TypeIsA(o->type, 4)) AutoShowPointLabel(o);
  return o;
}

SketchObject* RunTransaction(CommandRun* run, int32_t count, TransactionCreateFn create) {
  return ConstructTransaction(true, false, count, create, nullptr, run, kUndoTypeFromSelection);
}

// --- Connect -------------------------------------------------------------------------------

SketchObject* CreateConnection(int32_t index, void* data, int32_t* status) {
  const CommandRun* run = static_cast<CommandRun*>(data);
  uint32_t i = static_cast<uint32_t>(index);
  return Make(run->code, {Item(*run, i), Item(*run, (i + 1) % run->count)}, 0, status);
}

// --- Intersection ----------------------------------------------------------------------------

bool IsStraightKind(const SketchObject* o) { return o->kind == kKindStraight || o->kind == kKindAxis; }

SketchObject* CreateIntersectionPoint(int32_t index, void* data, int32_t* status) {
  const CommandRun* run = static_cast<CommandRun*>(data);
  return Make(run->codes[index], {run->parents[0], run->parents[1]}, 0, status);
}

// --- Point on object --------------------------------------------------------------------------

SketchObject* CreatePathPoint(int32_t index, void* data, int32_t* status) {
  const CommandRun* run = static_cast<CommandRun*>(data);
  // Only the paths of the selection take part; index counts them.
  SketchObject* path = nullptr;
  for (uint32_t i = 0, seen = 0; i < run->count && !path; ++i) {
    SketchObject* o = Item(*run, i);
    const PathRow* row = PathRowOf(o);
    if (row && row->newPoint && static_cast<int32_t>(seen++) == index) path = o;
  }
  const PathRow* row = path ? PathRowOf(path) : nullptr;
  if (!row) return nullptr;
  PathParameter stored{};
  PointD at{};
  const Sketch* page = CurrentPage();
  row->newPoint(path, true, IsEmptyRect(page->window) ? nullptr : &page->window, &stored, &at);
  uint32_t words[4] = {};
  std::memcpy(words, &stored, sizeof words);
  HandleList values = 0;
  for (int32_t i = 0; i < row->parameterWords; ++i) {
    if (!ListAppend(&values, words[i])) {
      ListFree(&values);
      return nullptr;
    }
  }
  return Make(kCodePointOnPath, {path}, values, status);
}

// --- Equations -----------------------------------------------------------------------------------

SketchObject* CreateEquation(int32_t index, void* data, int32_t* status) {
  CommandRun* run = static_cast<CommandRun*>(data);
  if (index == 0) {
    bool created = false;
    run->system = GetMarkedCoordinateSystem(0, true, &created, nullptr, nullptr);
  }
  if (!run->system) return nullptr;
  SketchObject* o = Item(*run, static_cast<uint32_t>(index));
  int32_t code = TypeIsA(o->type, kTypeLine) ? kCodeLinearEquation : kCodeQuadraticEquation;
  return Make(code, {o, run->system}, 0, status);
}

/* The selection as a list, oldest first; false (nothing to do) when empty or memory is short. */
bool TakeSelection(CommandRun* run) {
  if (!CurrentPage() || !SnapshotSelection(&run->count, &run->list, 0)) return false;
  if (run->count > 0) return true;
  ListFree(&run->list);
  return false;
}

}  // namespace

int32_t ConnectPointsCommand(uint32_t parameter) {
  CommandRun run;
  run.code = static_cast<int32_t>(parameter & 0x7F);
  if (run.code != kCodeSegment && run.code != kCodeLine && run.code != kCodeRay) return 0;
  if (!TakeSelection(&run)) return 0;
  SketchObject* last = nullptr;
  if (run.count >= 2) last = RunTransaction(&run, run.count == 2 ? 1 : static_cast<int32_t>(run.count), CreateConnection);
  ListFree(&run.list);
  return last != nullptr;
}

int32_t ConstructIntersection(uint32_t) {
  CommandRun run;
  if (!TakeSelection(&run)) return 0;
  SketchObject* last = nullptr;
  if (run.count >= 2) {
    SketchObject* a = Item(run, 0);
    SketchObject* b = Item(run, 1);
    if (IsStraightKind(b) && !IsStraightKind(a)) std::swap(a, b);
    const int32_t c = IsStraightKind(a) ? kCodeIntersectStraightCircle1 : kCodeIntersectCircles1;
    run.parents[0] = a;
    run.parents[1] = b;
    // The branch each code prefers is the one its compute tries first, so
    // a point made alone is the code whose branch exists.
    const bool first = IntersectionBranch(a, b, 1, nullptr), second = IntersectionBranch(a, b, -1, nullptr);
    int32_t count = 2;
    run.codes[0] = c;
    run.codes[1] = c + 1;
    if (first != second) {
      count = 1;
      run.codes[0] = first ? c : c + 1;
    }
    last = RunTransaction(&run, count, CreateIntersectionPoint);
  }
  ListFree(&run.list);
  return last != nullptr;
}

int32_t PointOnObjectCommand(uint32_t) {
  CommandRun run;
  if (!TakeSelection(&run)) return 0;
  UpdateVisibleRect(CurrentPage());
  int32_t paths = 0;
  for (uint32_t i = 0; i < run.count; ++i) {
    const PathRow* row = PathRowOf(Item(run, i));
    paths += row && row->newPoint;
  }
  SketchObject* last = paths > 0 ? RunTransaction(&run, paths, CreatePathPoint) : nullptr;
  ListFree(&run.list);
  return last != nullptr;
}

int32_t EquationCommand(uint32_t) {
  CommandRun run;
  if (!TakeSelection(&run)) return 0;
  SketchObject* last = RunTransaction(&run, static_cast<int32_t>(run.count), CreateEquation);
  ListFree(&run.list);
  return last != nullptr;
}
