// Construction by recipe (handler 0). A recipe is a short byte program run
// over the selection taken as a list in the order of selection:
//
//   0 c     construct one object of code c from the whole list
//   1 k     move the first object of kind k to the front of the list
//   2 k c   construct code c once for each object of kind k
//   3 t c   the same for each object of type t or below
//   4       append the marked coordinate system (one is made when none is)
//   5       the same, a new system fitted to the absolute values of the
//           first two objects when both are defined and finite
//
// Opcodes 0, 2 and 3 end the recipe; any other byte is skipped. For 2 and
// 3, fewer than two matches make one object from the whole list; otherwise
// each match makes one, its parents the objects that do not match with it
// in the place of the first match. The recipes are kept by the parameter the
// command-state programs pass, one row each.

#include <cmath>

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
#include "interact/commands/engine_commands.h"
#include "kinds/data/object_values.h"
#include "text/labels/label_placement.h"

namespace {

enum RecipeOp : uint8_t {
  kConstruct = 0,
  kFront = 1,
  kEachKind = 2,
  kEachType = 3,
  kMarkedSystem = 4,
  kSystemFromValues = 5,
};

constexpr int32_t kRecipeSteps = 6;

struct Recipe {
  uint8_t parameter;
  uint8_t steps[kRecipeSteps];
};

constexpr uint8_t kPoint = kKindPoint, kStraight = kKindStraight, kCircle = kKindCircle;
constexpr uint8_t kTypeStraight = 7, kTypeSegmentOrDistance = 68, kTypeInterior = 74, kTypeObject = 1;

// clang-format off
//   parameter  steps                                                     makes
constexpr Recipe kRecipes[] = {
  {  0, {kFront, kPoint, kEachType, kTypeStraight, kCodePerpendicular}},    // perpendiculars through a point
  {  5, {kFront, kPoint, kEachKind, kPoint, kCodePerpendicular}},           // ... to a line through points
  { 10, {kEachKind, kStraight, kCodeMidpoint}},                            // midpoints
  { 13, {kConstruct, kCodeCircleByPoint}},                                  // circle by centre and point
  { 15, {kFront, kPoint, kEachType, kTypeSegmentOrDistance, kCodeCircleByRadius}},  // circles by radius
  { 20, {kFront, kPoint, kEachKind, kPoint, kCodeCircleByRadius}},          // ... about several centres
  { 25, {kFront, kPoint, kEachType, kTypeStraight, kCodeParallel}},         // parallels through a point
  { 30, {kFront, kPoint, kEachKind, kPoint, kCodeParallel}},                // ... to a line through points
  { 35, {kConstruct, kCodeAngleBisector}},                                  // angle bisector
  { 37, {kConstruct, kCodePolygonInterior}},                                // polygon interior
  { 39, {kConstruct, kCodeIntersectStraights}},                             // intersection of two straights
  { 41, {kEachKind, kCircle, kCodeCircleInterior}},                         // circle interiors
  { 44, {kEachKind, kStraight, kCodeMeasureLength}},                        // lengths
  { 47, {kFront, kPoint, kConstruct, kCodeMeasurePerpendicularDistance}},   // distance point to line
  { 51, {kEachType, kTypeInterior, kCodeMeasurePerimeter}},                 // perimeters
  { 54, {kEachType, kTypeObject, kCodeMeasureCircumference}},               // circumferences
  { 57, {kConstruct, kCodeMeasureAngle}},                                   // angle
  { 59, {kEachType, kTypeObject, kCodeMeasureArea}},                        // areas
  { 62, {kEachType, kTypeObject, kCodeMeasureArcAngle}},                    // arc angles
  { 65, {kFront, kCircle, kConstruct, kCodeMeasureArcAngle}},               // ... of points on a circle
  { 69, {kEachType, kTypeObject, kCodeMeasureArcLength}},                   // arc lengths
  { 72, {kFront, kCircle, kConstruct, kCodeMeasureArcLength}},              // ... of points on a circle
  { 76, {kEachType, kTypeObject, kCodeMeasureSlope}},                       // slopes
  { 79, {kEachType, kTypeObject, kCodeMeasureRadius}},                      // radii
  { 82, {kConstruct, kCodeMeasureRatio}},                                   // ratio
  { 84, {kMarkedSystem, kFront, kPoint, kEachKind, kPoint, kCodeMeasureAbscissa}},  // abscissas
  { 89, {kMarkedSystem, kFront, kPoint, kEachKind, kPoint, kCodeMeasureOrdinate}},  // ordinates
  { 95, {kConstruct, kCodeMeasureDistance}},                                // distance of two points
  { 97, {kMarkedSystem, kEachKind, kPoint, kCodeCoordinatesText}},          // coordinates
  {101, {kSystemFromValues, kConstruct, kCodePlotValuesRectangular}},       // plot (x, y)
  {104, {kSystemFromValues, kConstruct, kCodePlotValuesPolar}},             // plot (r, theta)
  {107, {kMarkedSystem, kEachKind, kPoint, kCodePolarCoordinatesText}},     // polar coordinates
  {111, {kMarkedSystem, kEachKind, kKindCalculation, kCodeFunctionPlot}},   // function plots
  {115, {kFront, kCircle, kConstruct, kCodeArcOnCircle}},                   // arc on a circle
  {119, {kConstruct, kCodeArcByCentre}},                                    // arc by centre and two points
  {121, {kConstruct, kCodeArcThroughPoints}},                               // arc through three points
  {123, {kEachKind, kKindArc, kCodeArcSector}},                             // arc sectors
  {126, {kEachKind, kKindArc, kCodeArcSegment}},                            // arc segments
  {129, {kMarkedSystem, kConstruct, kCodeMeasureCoordinateDistance}},       // distance in the system
  {132, {kMarkedSystem, kEachType, kTypeStraight, kCodeMeasureCoordinateSlope}},  // slopes in the system
  {136, {kEachKind, kKindIteratedImage, kCodeIterationFinalPoint}},         // terminal points
  {139, {kConstruct, kCodeTable}},                                          // table
};
// clang-format on

constexpr bool RecipesWellFormed() {
  int32_t previous = -1;
  for (const Recipe& r : kRecipes) {
    if (r.parameter <= previous) return false;  // one row per parameter, in order
    previous = r.parameter;
    bool ended = false;
    for (int32_t i = 0; i < kRecipeSteps && !ended;) {
      switch (r.steps[i]) {
        case kConstruct: ended = i + 1 < kRecipeSteps; i += 2; break;
        case kEachKind:
        case kEachType: ended = i + 2 < kRecipeSteps; i += 3; break;
        case kFront: i += 2; break;
        default: i += 1; break;
      }
    }
    if (!ended) return false;
  }
  return true;
}
static_assert(RecipesWellFormed(), "every recipe ends with a construction inside its row");

const Recipe* FindRecipe(uint32_t parameter) {
  for (const Recipe& r : kRecipes) {
    if (r.parameter == parameter) return &r;
  }
  return nullptr;
}

// One run of a recipe over the selection list.
struct RecipeRun {
  HandleList list = 0;          // the selection, oldest first, as the recipe rearranges it
  uint32_t count = 0;
  int32_t code = 0;
  bool each = false;            // one object per match
  int32_t matchKind = -1;       // kEachKind: the kind; kEachType: -1
  int32_t matchType = 0;
  uint8_t system = 0;           // 0, kMarkedSystem or kSystemFromValues: done by the first creation
  int32_t matches = 0;
};

SketchObject* Item(const RecipeRun& run, uint32_t i) { return ObjectAt(run.list, static_cast<uint16_t>(i)); }

bool Matches(const RecipeRun& run, const SketchObject* o) {
  return run.matchKind >= 0 ? o->kind == run.matchKind : TypeIsA(o->type, run.matchType);
}

/* Moves the first object of the kind to the front of the list. */
void MoveToFront(RecipeRun* run, int32_t kind) {
  for (uint32_t i = 0; i < run->count; ++i) {
    if (Item(*run, i)->kind != kind) continue;
    uint32_t* items = ListItems(run->list);
    const uint32_t moved = items[i];
    for (uint32_t k = i; k > 0; --k) items[k] = items[k - 1];
    items[0] = moved;
    return;
  }
}

/* The absolute value of a defined, finite value object. */
bool AbsoluteValue(const SketchObject* o, double* v) {
  return o && o->defined && ObjectValue(o, v) && std::isfinite(*v) && ((*v = std::fabs(*v)), true);
}

/* The marked coordinate system, appended to the list (made inside the transaction, so it joins its step). */
bool AppendSystem(RecipeRun* run) {
  const double* x = nullptr;
  const double* y = nullptr;
  double vx = 0, vy = 0;
  if (run->system == kSystemFromValues && run->count >= 2 && AbsoluteValue(Item(*run, 0), &vx) &&
      AbsoluteValue(Item(*run, 1), &vy)) {
    x = &vx;
    y = &vy;
  }
  bool created = false;
  SketchObject* system = GetMarkedCoordinateSystem(0, true, &created, x, y);
  return system && ListAppendObject(&run->list, system);
}

/* The parents of object index: the whole list, or the non-matching objects with match index in the first match's place. */
HandleList ParentsOf(const RecipeRun& run, int32_t index) {
  const uint32_t n = ListCount(run.list);
  SketchObject* chosen = nullptr;
  for (uint32_t k = 0, m = 0; run.each && k < n && !chosen; ++k) {
    if (Matches(run, Item(run, k)) && static_cast<int32_t>(m++) == index) chosen = Item(run, k);
  }
  HandleList parents = 0;
  bool placed = false;
  for (uint32_t i = 0; i < n; ++i) {
    SketchObject* o = Item(run, i);
    if (run.each && Matches(run, o)) {
      if (placed) continue;
      o = chosen;
      placed = true;
    }
    if (!ListAppendObject(&parents, o)) {
      ListFree(&parents);
      return 0;
    }
  }
  return parents;
}

/* Points show their labels as new points do; new values show their parents' labels when the page says so. */
void LabelNew(SketchObject* o) {
  if (TypeIsA(o->type, 4)) AutoShowPointLabel(o);
  const Sketch* page = CurrentPage();
  if ((TypeIsA(o->type, 21) || TypeIsA(o->type, 28)) && page && page->prefs.labelMeasuredParents) {
    ShowParentLabels(o);
  }
}

SketchObject* CreateRecipeObject(int32_t index, void* data, int32_t* status) {
  RecipeRun* run = static_cast<RecipeRun*>(data);
  if (index == 0 && run->system && !AppendSystem(run)) return nullptr;
  HandleList parents = ParentsOf(*run, index);
  if (!parents) return nullptr;
  SketchObject* o = CreateObjectByCode(run->code, nullptr, parents, 0, true, false, status);
  if (o && *status == kCreationNew) LabelNew(o);
  return o;
}

}  // namespace

int32_t ConstructByRecipe(uint32_t parameter) {
  const Recipe* recipe = FindRecipe(parameter & 0xFF);
  if (!recipe || !CurrentPage()) return 0;
  RecipeRun run;
  if (!SnapshotSelection(&run.count, &run.list, 1)) return 0;
  bool ended = false;
  for (int32_t i = 0; i < kRecipeSteps && !ended;) {
    const uint8_t* s = recipe->steps + i;
    switch (s[0]) {
      case kConstruct:
        run.code = s[1];
        ended = true;
        break;
      case kEachKind:
      case kEachType:
        run.each = true;
        run.matchKind = s[0] == kEachKind ? s[1] : -1;
        run.matchType = s[1];
        run.code = s[2];
        ended = true;
        break;
      case kFront:
        MoveToFront(&run, s[1]);
        i += 2;
        break;
      case kMarkedSystem:
      case kSystemFromValues:
        run.system = s[0];
        i += 1;
        break;
      default:
        i += 1;
        break;
    }
  }
  int32_t made = 1;
  if (run.each) {
    for (uint32_t i = 0; i < run.count; ++i) run.matches += Matches(run, Item(run, i));
    if (run.matches >= 2) {
      made = run.matches;
    } else {
      run.each = false;
    }
  }
  SketchObject* last = nullptr;
  if (run.count > 0) {
    last = ConstructTransaction(true, false, made, CreateRecipeObject, nullptr, &run, kUndoTypeFromSelection);
  }
  ListFree(&run.list);
  return last != nullptr;
}

bool RecipeCanRun(uint32_t parameter) {
  const Recipe* recipe = FindRecipe(parameter & 0xFF);
  if (!recipe) return false;
  for (int32_t i = 0; i < kRecipeSteps; ++i) {
    const uint8_t op = recipe->steps[i];
    int32_t code = op == kConstruct ? recipe->steps[i + 1] : op == kEachKind || op == kEachType ? recipe->steps[i + 2] : -1;
    if (code >= 0) {
      const ConstructionOps* ops = GetConstructionOps(code);
      return ops && ops->compute;
    }
    i += op == kFront ? 1 : 0;
  }
  return false;
}
