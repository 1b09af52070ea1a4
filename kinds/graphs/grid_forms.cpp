#include "kinds/graphs/grid_forms.h"

#include <cstring>
#include <utility>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/model/undo_records.h"
#include "core/services/command_refresh.h"
#include "core/undo/undo.h"
#include "kinds/coords/coordinate_systems.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/point_line_access.h"
#include "kinds/geometry/points.h"

namespace {

constexpr int32_t kTypeUnitPoint = 35;
constexpr int16_t kEditCoordinatesAction = 17;  // "Edit Coordinates"
constexpr int16_t kShowGridAction = 12;         // "Show Polar Grid", then square and rectangular

// The grid-form entry (types 12-14 by the new form): what the step swaps
// with the live system and, when one takes part, its second unit point.
struct GridFormEntry {
  ObjectHandle system;
  int32_t form;
  int32_t systemHidden;
  ObjectHandle point;  // 0 when only the system changes
  double x, y;         // the point's position (at the step, then the one swapped out)
  int32_t pointHidden;
  int32_t pointCode;
  int32_t select;      // select the point the first time the step is done
  int32_t distance;    // 1 when the point keeps a distance of its own (59, 61) in its value list
};
static_assert(sizeof(GridFormEntry) == 48, "the grid-form entry is 48 bytes");

// The plotted-point entry (type 17): a point's code and its two stored values.
struct PlottedPointEntry {
  ObjectHandle point;
  int32_t code;
  double first, second;
};
static_assert(sizeof(PlottedPointEntry) == 24, "the plotted-point entry is 24 bytes");

// --- Showing and hiding ----------------------------------------------------------------------

struct Collected {
  SketchObject* objects[6] = {};
  int32_t count = 0;
  SketchObject* chain = nullptr;

  bool Has(const SketchObject* o) const {
    for (int32_t i = 0; i < count; ++i) {
      if (objects[i] == o) return true;
    }
    return false;
  }
  void Add(SketchObject* o) {
    if (!o || Has(o) || count == 6) return;
    objects[count++] = o;
  }
};

/* The state an object shows or hides from: hidden by the user, or shown. System-hidden objects never take part. */
bool Differs(const SketchObject* o, bool show) { return show ? o->hidden == kHiddenByUser : o->hidden == kShown; }

/* Nothing but axes, hidden objects and unit points depends on the object. */
bool OnlySystemDependents(const SketchObject* o) {
  const uint32_t n = ListCount(o->children);
  for (uint32_t i = 0; i < n; ++i) {
    const SketchObject* child = ObjectAt(o->children, static_cast<uint16_t>(i));
    if (!child || IsNotLinked(child)) continue;
    if (child->kind == kKindAxis || child->hidden != kShown || TypeIsA(child->type, kTypeUnitPoint)) continue;
    return false;
  }
  return true;
}

bool IsUnitPointAxis(const SketchObject* axis) {
  return axis && axis->kind == kKindAxis && axis->constructionCode == kCodeAxisFromUnitPoint;
}

// --- Grid forms ------------------------------------------------------------------------------

/* The second axis's unit point when that axis is a unit-point axis. */
SketchObject* SecondUnitPoint(const SketchObject* system) {
  SketchObject* axis = ParentAt(system, 1);
  return IsUnitPointAxis(axis) ? ParentAt(axis, 1) : nullptr;
}

/* Whether the second unit point lies on an axis (60, 61) rather than on the first unit point (58, 59). */
bool OnAxis(const SketchObject* point) {
  const SketchObject* parent = ParentAt(point, 0);
  return parent && parent->kind == kKindAxis;
}

bool IsSecondUnitPoint(const SketchObject* p) {
  return p && p->constructionCode >= kCodeSecondUnitPoint1 && p->constructionCode <= kCodeSecondUnitPoint4;
}

/* Builds and performs the grid-form step. */
int32_t PerformGridForm(SketchObject* system, int32_t form, SketchObject* point, int32_t pointCode,
                        int32_t pointHidden, bool select) {
  GridFormEntry e{};
  e.system = system->handle;
  e.form = form;
  e.systemHidden = kShown;
  if (point) {
    PointD at{};
    PointPosition(point, &at);
    e.point = point->handle;
    e.x = at.x;
    e.y = at.y;
    e.pointHidden = pointHidden;
    e.pointCode = pointCode;
    e.select = select ? 1 : 0;
    e.distance = pointCode == kCodeSecondUnitPoint2 || pointCode == kCodeSecondUnitPoint4 ? 1 : 0;
  }
  const UndoSpec spec{static_cast<int16_t>(kShowGridAction + form), kUndoNoType, 0, nullptr};
  uint32_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&spec, 1, sizeof e, &cursor);
  if (!record) return 0;
  AppendUndoWord(&cursor, kUndoEntryGridFormFirst + static_cast<uint32_t>(form), sizeof e);
  std::memcpy(cursor, &e, sizeof e);
  cursor += sizeof e / 4;
  if (!FinishUndoRecord(record, cursor)) {
    EngineFree(record);
    return 0;
  }
  return PushUndoRecord(record, true) == kResultOk ? 1 : 0;
}

/*
** Undo entries 12-14: the system's grid form and hidden state, and the
** unit point's position, hidden state and construction code, exchanged
** with the entry. A point that now follows another (58, 60) is recomputed,
** one with its own distance is set to the position swapped in. The first
** time the step is done the point is selected; the flag then clears.
*/
ResultCode SwapGridFormUndo(int32_t, uint32_t* payload, uint32_t length, uint32_t*, uint32_t) {
  if (length < sizeof(GridFormEntry)) return kResultDamaged;
  GridFormEntry e;
  std::memcpy(&e, payload, sizeof e);
  SketchObject* system = ObjectFromHandle(e.system);
  if (!system || system->kind != kKindCoordinateSystem || !KindDataOf<CoordSystemKindData>(system, kKindCoordinateSystem)) {
    return kResultDataMissing;
  }
  SketchObject* point = e.point ? ObjectFromHandle(e.point) : nullptr;
  if (e.point && (!point || point->kind != kKindPoint)) return kResultDataMissing;

  CoordSystemKindData* cs = KindData<CoordSystemKindData>(system);
  const bool formChanged = cs->gridForm != e.form;
  std::swap(cs->gridForm, e.form);
  const int32_t systemHidden = system->hidden;
  ChangeObjectHidden(system, e.systemHidden, false);
  e.systemHidden = systemHidden;
  if (point) {
    PointD at{};
    PointPosition(point, &at);
    const PointD swappedIn{e.x, e.y};
    e.x = at.x;
    e.y = at.y;
    const int32_t hadDistance = ListCount(point->values) > 0 ? 1 : 0;
    std::swap(point->constructionCode, e.pointCode);
    const int32_t pointHidden = point->hidden;
    ChangeObjectHidden(point, e.pointHidden, false);
    e.pointHidden = pointHidden;
    const int32_t code = point->constructionCode;
    // The point's own distance goes and comes back with its code.
    if (!e.distance) ListFree(&point->values);
    e.distance = hadDistance;
    if (code == kCodeSecondUnitPoint1 || code == kCodeSecondUnitPoint3) {
      RecomputeObject(point, nullptr, true);
    } else {
      SetPointValue(point, swappedIn.x, swappedIn.y, 1, nullptr, 0);
    }
    if (e.select) {
      DeselectAll();
      if (point->defined && point->hidden == kShown) SelectObject(point);
      e.select = 0;
    }
    point->scratchLink = nullptr;
    RecomputeChangedObjects(point);
  }
  if (formChanged) {
    MarkCommandStateStale(11);
    MarkCommandStateStale(1);
    GridTickSpacing(system);
  }
  InvalidateObject(system);
  std::memcpy(payload, &e, sizeof e);
  return kResultOk;
}

bool WritePlottedValues(SketchObject* point, double first, double second) {
  if (ListCount(point->values) < 4) {
    HandleList list = point->values;
    if (list ? !ListSetCount(list, 4) : !ListAlloc(4, 4, &list)) return false;
    point->values = list;
  }
  auto* items = reinterpret_cast<uint8_t*>(ListItems(point->values));
  std::memcpy(items, &first, sizeof first);
  std::memcpy(items + 8, &second, sizeof second);
  return true;
}

bool IsStoredPlottedCode(int32_t code) { return code == kCodePlotStoredRectangular || code == kCodePlotStoredPolar; }

/*
** Undo entry 17: a plotted point's code and stored values exchanged with
** the entry; the point and its dependents are recomputed and redrawn, and
** a defined, shown point is selected.
*/
ResultCode SwapPlottedPointUndo(int32_t, uint32_t* payload, uint32_t length, uint32_t*, uint32_t) {
  if (length < sizeof(PlottedPointEntry)) return kResultDamaged;
  PlottedPointEntry e;
  std::memcpy(&e, payload, sizeof e);
  SketchObject* point = ObjectFromHandle(e.point);
  if (!point || point->kind != kKindPoint || !IsStoredPlottedCode(e.code) ||
      !IsStoredPlottedCode(point->constructionCode)) {
    return kResultDataMissing;
  }
  double first, second;
  ReadPlottedValues(point, &first, &second);
  if (!WritePlottedValues(point, e.first, e.second)) return kResultOutOfMemory;
  e.first = first;
  e.second = second;
  std::swap(point->constructionCode, e.code);
  std::memcpy(payload, &e, sizeof e);
  point->scratchLink = nullptr;
  RecomputeChangedObjects(point);
  if (point->defined && point->hidden == kShown && !IsSelected(point)) SelectObject(point);
  return kResultOk;
}

}  // namespace

void ReadPlottedValues(const SketchObject* point, double* first, double* second) {
  *first = *second = 0;
  if (ListCount(point->values) < 4) return;
  const auto* items = reinterpret_cast<const uint8_t*>(ListItems(point->values));
  std::memcpy(first, items, sizeof *first);
  std::memcpy(second, items + 8, sizeof *second);
}

bool SetCoordSystemShown(SketchObject* system, bool show) {
  if (!system || system->kind != kKindCoordinateSystem) return false;
  Collected c;
  if (Differs(system, show)) c.Add(system);
  SketchObject* axes[2] = {ParentAt(system, 0), ParentAt(system, 1)};
  SketchObject* origin = axes[0] && (axes[0]->constructionCode == kCodeAxisFromUnitPoint ||
                                     axes[0]->constructionCode == kCodeAxisFromUnitDistance)
                             ? ParentAt(axes[0], 0)
                             : nullptr;
  SketchObject* partners[3] = {origin, IsUnitPointAxis(axes[0]) ? ParentAt(axes[0], 1) : nullptr,
                               IsUnitPointAxis(axes[1]) ? ParentAt(axes[1], 1) : nullptr};
  for (SketchObject* o : partners) {
    if (o && Differs(o, show) && (show || OnlySystemDependents(o))) c.Add(o);
  }
  for (SketchObject* axis : axes) {
    if (axis && Differs(axis, show)) c.Add(axis);
  }
  if (c.count == 0) return false;

  uint32_t kept = 0;
  HandleList selection = 0;
  const bool saved = SnapshotSelection(&kept, &selection, 0);
  SketchObject* chain = nullptr;
  for (int32_t i = c.count; i-- > 0;) {
    DeselectObject(c.objects[i]);
    c.objects[i]->scratchLink = chain;
    chain = c.objects[i];
  }
  const UndoSpec spec{show ? kUndoActionShow : kUndoActionHide, kUndoNoType, 0, nullptr};
  const ResultCode r = RecordListChange(&spec, chain, true);
  DeselectAll();
  if (saved) {
    for (uint32_t i = 0; i < kept; ++i) {
      SketchObject* o = ObjectAt(selection, static_cast<uint16_t>(i));
      if (o && !IsNotLinked(o) && !c.Has(o) && o->hidden == kShown && o->defined) SelectObject(o);
    }
    ListFree(&selection);
  }
  return r == kResultOk;
}

int32_t ChangeGridForm(SketchObject* system, int32_t form, bool testOnly) {
  const CoordSystemKindData* cs = KindDataOf<CoordSystemKindData>(system, kKindCoordinateSystem);
  if (!cs || form < kGridPolar || form > kGridRectangular) return 0;
  const SketchObject* first = ParentAt(system, 0);
  const SketchObject* second = ParentAt(system, 1);
  const int32_t firstCode = first ? first->constructionCode : -1;
  SketchObject* point = SecondUnitPoint(system);
  if (point && !IsSecondUnitPoint(point)) point = nullptr;  // a unit point the user gave: never re-made

  // The point's change: none (only the form), or its new code and state.
  int32_t pointCode = -1, pointHidden = kShown;
  bool select = false;
  if (form == cs->gridForm) {
    if (testOnly) return 1;
    return system->hidden != kShown ? PerformGridForm(system, form, nullptr, 0, 0, false) : 1;
  }
  switch (form) {
    case kGridPolar:
      break;
    case kGridSquare:
      if (firstCode == kCodeAxisFromUnitPoint) {
        if (!IsUnitPointAxis(second)) return 0;
      } else if (firstCode != kCodeAxisFromUnitDistance && firstCode != kCodeAxisOfUnitCircle) {
        return 0;
      }
      if (firstCode != kCodeAxisOfUnitCircle && point) {
        pointCode = OnAxis(point) ? kCodeSecondUnitPoint3 : kCodeSecondUnitPoint1;
        pointHidden = kHiddenBySystem;
      }
      break;
    case kGridRectangular:
      if (firstCode != kCodeAxisFromUnitPoint && firstCode != kCodeAxisFromUnitDistance) return 0;
      if (point) {
        pointCode = OnAxis(point) ? kCodeSecondUnitPoint4 : kCodeSecondUnitPoint2;
        pointHidden = kShown;
        select = true;
      }
      break;
  }
  if (testOnly) return 1;
  if (point && point->constructionCode == pointCode && point->hidden == pointHidden) pointCode = -1;
  return PerformGridForm(system, form, pointCode >= 0 ? point : nullptr, pointCode, pointHidden, select);
}

int32_t EditPlottedPoint(SketchObject* point, int32_t code, double first, double second) {
  if (!point || !IsStoredPlottedCode(point->constructionCode) || !IsStoredPlottedCode(code)) {
    return kResultDataMissing;
  }
  const PlottedPointEntry e{point->handle, code, first, second};
  const UndoSpec spec{kEditCoordinatesAction, kUndoNoType, 0, nullptr};
  uint32_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&spec, 1, sizeof e, &cursor);
  if (!record) return kResultOutOfMemory;
  AppendUndoWord(&cursor, kUndoEntryPlottedPoint, sizeof e);
  std::memcpy(cursor, &e, sizeof e);
  cursor += sizeof e / 4;
  if (!FinishUndoRecord(record, cursor)) {
    EngineFree(record);
    return kResultDataMissing;
  }
  return PushUndoRecord(record, true);
}

void InstallGridFormUndo() {
  static const UndoEntryOps kGridFormOps = {.apply = SwapGridFormUndo, .release = nullptr};
  static const UndoEntryOps kPlottedPointOps = {.apply = SwapPlottedPointUndo, .release = nullptr};
  for (uint32_t type = kUndoEntryGridFormFirst; type <= kUndoEntryGridFormLast; ++type) {
    RegisterUndoEntryOps(type, &kGridFormOps);
  }
  RegisterUndoEntryOps(kUndoEntryPlottedPoint, &kPlottedPointOps);
}
