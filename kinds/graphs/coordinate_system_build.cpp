#include "kinds/graphs/coordinate_system_build.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/screen_rects.h"
#include "core/base/units.h"
#include "core/model/construct_transaction.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/services/ui_views.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/geometry/points.h"
#include "text/labels/auto_labels.h"

namespace {

constexpr int32_t kTypeOriginPoint = 36;
constexpr double kSmallestUnit = 10;        // the first unit is raised by tens to at least this
constexpr int kUnitRaiseLimit = 64;         // a unit that no tenfold raise brings there stays 10
constexpr double kFitEnlargement = 1.1;     // the view grows to 1.1 times the values it must hold
constexpr double kSquareRatioLimit = 10;    // units further apart than this make the grid rectangular
constexpr PointD kOriginWithoutView = {100, 100};

// The objects a build names: given by the selection or made by a step.
enum Ref : int8_t {
  kRefNone = -1,
  kRefOrigin = 0,
  kRefUnitPoint,
  kRefHorizontal,
  kRefSecondUnitPoint,
  kRefVertical,
  kRefSystem,
  kRefDistance,
  kRefSecondDistance,
  kRefCircle,
  kRefCount,
};

// One object the transaction makes.
struct Step {
  int32_t code;
  Ref parents[2];
  int32_t argument;  // the creation argument, a number
  bool hasValue;     // the value block: one double
  double value;
  bool hidden;       // hidden by the system once made
  Ref makes;
};

constexpr int32_t kMaxSteps = 6;

struct Build {
  SketchObject* refs[kRefCount] = {};
  bool givenUnitPointOnOrigin = false;  // the given unit point measures from its own origin (56, 57)
  Step steps[kMaxSteps] = {};
  int32_t stepCount = 0;
  SketchObject* made[kMaxSteps] = {};
  int32_t status[kMaxSteps] = {};
  PointD originAt = kOriginWithoutView;
  double xUnit = kSmallestUnit, yUnit = kSmallestUnit;
  int32_t form = kGridSquare;

  void Add(const Step& step) {
    if (stepCount < kMaxSteps) steps[stepCount++] = step;
  }
};

/* One of the page's distance units in pixels, raised by tens to at least 10. */
double FirstUnit() {
  double unit = PixelsPerUnit(CurrentPageUnits().distanceUnit);
  for (int i = 0; i < kUnitRaiseLimit && unit < kSmallestUnit; ++i) unit *= 10;
  return unit >= kSmallestUnit && std::isfinite(unit) ? unit : kSmallestUnit;
}

/* Fits the units so that (x, y) lies inside the visible rectangle (half widths hw, hh). */
void FitUnits(Build* b, const Rect16& visible, double x, double y) {
  const double hw = (visible.right - visible.left) / 2, hh = (visible.bottom - visible.top) / 2;
  if (!(hw > 0) || !(hh > 0) || !std::isfinite(x) || !std::isfinite(y)) return;
  double u = hw / b->xUnit, o = hh / b->yUnit;
  if (!(std::fabs(x) > u || std::fabs(y) > o)) return;
  u = std::max(u, kFitEnlargement * std::fabs(x));
  o = std::max(o, kFitEnlargement * std::fabs(y));
  b->xUnit = hw / u;
  b->yUnit = hh / o;
  if (u / o > kSquareRatioLimit || o / u > kSquareRatioLimit) {
    b->form = kGridRectangular;
  } else {
    b->xUnit = b->yUnit = std::min(b->xUnit, b->yUnit);
  }
}

/* Takes the parents the flags ask of the selection, oldest first. */
void TakeFromSelection(Build* b, int32_t flags) {
  uint32_t count = 0;
  HandleList list = 0;
  if (!SnapshotSelection(&count, &list, 0)) return;
  int32_t points = 0, others = 0;
  for (uint32_t i = 0; i < count; ++i) {
    SketchObject* o = ObjectAt(list, static_cast<uint16_t>(i));
    if (!o || IsNotLinked(o)) continue;
    if (o->kind == kKindPoint) {
      if (points == 0 && (flags & kSourceOrigin)) b->refs[kRefOrigin] = o;
      if (points == 1 && (flags & kSourceUnitPoint)) b->refs[kRefUnitPoint] = o;
      ++points;
      continue;
    }
    if ((flags & kSourceUnitCircle) && (o->kind == kKindCircle || o->kind == kKindCircleInterior) &&
        !b->refs[kRefCircle]) {
      b->refs[kRefCircle] = o;
    } else if (others == 0 && (flags & kSourceUnitDistance)) {
      b->refs[kRefDistance] = o;
    } else if (others == 1 && (flags & kSourceSecondDistance)) {
      b->refs[kRefSecondDistance] = o;
    }
    ++others;
  }
  ListFree(&list);
  if (SketchObject* unit = b->refs[kRefUnitPoint]) {
    b->givenUnitPointOnOrigin = (unit->constructionCode == kCodeUnitPointX ||
                                 unit->constructionCode == kCodeUnitPointY) &&
                                ParentAt(unit, 0) == b->refs[kRefOrigin];
  }
}

/* The objects to make, in the order origin, unit point, axes, second unit point, system. */
void PlanSteps(Build* b) {
  const bool rectangular = b->form == kGridRectangular;
  if (b->refs[kRefCircle]) {
    b->Add({kCodeAxisOfUnitCircle, {kRefCircle, kRefNone}, 1, false, 0, false, kRefHorizontal});
    b->Add({kCodeAxisOfUnitCircle, {kRefCircle, kRefNone}, 0, false, 0, false, kRefVertical});
  } else {
    if (!b->refs[kRefOrigin]) b->Add({kCodeIndependent, {kRefNone, kRefNone}, 0, false, 0, false, kRefOrigin});
    const bool distance = b->refs[kRefDistance] != nullptr;
    bool unitOnOrigin = b->givenUnitPointOnOrigin;
    if (!distance && !b->refs[kRefUnitPoint]) {
      b->Add({kCodeUnitPointX, {kRefOrigin, kRefNone}, 0, true, b->xUnit, false, kRefUnitPoint});
      unitOnOrigin = true;
    }
    if (distance) {
      b->Add({kCodeAxisFromUnitDistance, {kRefOrigin, kRefDistance}, 1, false, 0, false, kRefHorizontal});
    } else {
      b->Add({kCodeAxisFromUnitPoint, {kRefOrigin, kRefUnitPoint}, 1, false, 0, false, kRefHorizontal});
    }
    if (b->refs[kRefSecondDistance]) {
      b->Add({kCodeAxisFromUnitDistance, {kRefOrigin, kRefSecondDistance}, 0, false, 0, false, kRefVertical});
    } else {
      // The second unit point measures from the first unit point when that
      // lies on the origin, else one unit of the horizontal axis.
      if (unitOnOrigin) {
        b->Add({rectangular ? kCodeSecondUnitPoint2 : kCodeSecondUnitPoint1, {kRefUnitPoint, kRefNone}, 0,
                rectangular, b->yUnit, !rectangular, kRefSecondUnitPoint});
      } else {
        b->Add({rectangular ? kCodeSecondUnitPoint4 : kCodeSecondUnitPoint3, {kRefHorizontal, kRefNone}, 0,
                rectangular, b->yUnit, !rectangular, kRefSecondUnitPoint});
      }
      b->Add({kCodeAxisFromUnitPoint, {kRefOrigin, kRefSecondUnitPoint}, 0, false, 0, false, kRefVertical});
    }
  }
  b->Add({kCodeCoordinateSystem, {kRefHorizontal, kRefVertical}, b->form, false, 0, false, kRefSystem});
}

/* A value block of one double; 0 when memory is short. */
bool OneDouble(double value, HandleList* list) {
  if (!ListAlloc(2, 2, list)) return false;
  std::memcpy(ListItems(*list), &value, sizeof value);
  return true;
}

/* Makes step index of the build: its object, positioned, typed and labelled. */
SketchObject* CreateStep(int32_t index, void* userData, int32_t* status) {
  auto* b = static_cast<Build*>(userData);
  const Step& step = b->steps[index];
  HandleList parents = 0, values = 0;
  for (Ref r : step.parents) {
    if (r == kRefNone) continue;
    if (!b->refs[r] || !ListAppendObject(&parents, b->refs[r])) {
      ListFree(&parents);
      return nullptr;
    }
  }
  if (step.hasValue && !OneDouble(step.value, &values)) {
    ListFree(&parents);
    return nullptr;
  }
  void* argument = reinterpret_cast<void*>(static_cast<intptr_t>(step.argument));
  // A point hidden by the system is so from the start, as a stored one is
  // read (its first label a filler, as the reader gives it).
  SketchObject* o = step.hidden ? CreatePointOfCode(step.code, kHiddenBySystem, parents, values, status, true)
                                : CreateObjectByCode(step.code, argument, parents, values, true, false, status);
  if (!o) return nullptr;
  b->made[index] = o;
  b->status[index] = *status;
  b->refs[step.makes] = o;
  if (*status == kCreationNew) {
    if (step.code == kCodeIndependent) {
      o->type = kTypeOriginPoint;
      SetPointValue(o, b->originAt.x, b->originAt.y, 1, nullptr, 0);
    }
  }
  if (step.makes == kRefSystem && o->kind == kKindCoordinateSystem) {
    MarkObject(kSlotCoordinateSystem, o, 0);
    GetLabelText(b->refs[kRefHorizontal], kLabelAskedShown);
    GetLabelText(b->refs[kRefVertical], kLabelAskedShown);
  }
  return o;
}

/* The centre of the page's view, or of the last visible area known; (100, 100) without either. */
PointD ViewCentre(Sketch* page, bool* known) {
  *known = UpdateVisibleRect(page);
  const Rect16& w = page->window;
  if (IsEmptyRect(w)) return kOriginWithoutView;
  return {(w.left + w.right) / 2.0, (w.top + w.bottom) / 2.0};
}

}  // namespace

SketchObject* CreatePointOfCode(int32_t code, int32_t hidden, uint32_t parents, uint32_t values, int32_t* status,
                                bool allowReuse) {
  const Sketch* page = CurrentPage();
  CreationSpec spec{};
  spec.constructionCode = code;
  spec.kind = kKindPoint;
  spec.hidden = hidden;
  spec.lineStyle = kLineNormal;
  spec.type = 4;
  spec.colour = page ? static_cast<int32_t>(page->prefs.colours.colours[GetObjectKind(kKindPoint)->colourClass]) : 0;
  return CreateObject(&spec, nullptr, parents, values, nullptr, true, false, status, allowReuse);
}

SketchObject* CreateCoordinateSystem(int32_t flags, int32_t select, int32_t namedUndo, int32_t gridForm,
                                     const double* fitX, const double* fitY) {
  Sketch* page = CurrentPage();
  if (!page) return nullptr;
  Build b;
  b.form = gridForm >= kGridPolar && gridForm <= kGridRectangular ? gridForm : kGridSquare;
  b.xUnit = b.yUnit = FirstUnit();
  bool viewKnown = false;
  b.originAt = ViewCentre(page, &viewKnown);
  if (flags == 0 && fitX && fitY && viewKnown && b.form != kGridPolar) FitUnits(&b, page->window, *fitX, *fitY);
  TakeFromSelection(&b, flags);
  if ((flags & kSourceUnitDistance) && b.refs[kRefSecondDistance]) b.form = kGridRectangular;
  PlanSteps(&b);

  // Inside another transaction the objects join its step; otherwise the system has a step of its own.
  const bool joins = !namedUndo && TransactionInProgress();
  SketchObject* result = ConstructTransaction(select != 0, false, b.stepCount, CreateStep, nullptr, &b,
                                              joins ? kNoUndoStep : kCoordSystemTypeWord);
  if (!result) return nullptr;
  if (joins) {
    for (int32_t i = 0; i < b.stepCount; ++i) {
      // A reused object shown again was hidden by the user before.
      if (b.status[i] == kCreationNew) {
        AdoptIntoOpenTransaction(b.made[i], kCreationNew, kShown);
      } else if (b.status[i] & kCreationReshown) {
        AdoptIntoOpenTransaction(b.made[i], kCreationReshown, kHiddenByUser);
      }
    }
  }
  if (result->kind != kKindCoordinateSystem) return nullptr;
  result->lineStyle = kLineNormal;
  MarkObject(kSlotCoordinateSystem, result, 0);
  return result;
}
