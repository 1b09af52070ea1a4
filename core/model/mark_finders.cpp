// The finders of marked objects: the object standing for a marked group, the
// marked centre, mirror and coordinate system (declared in core/model/marks.h).
//
// Objects a finder makes or shows get an undo step: inside a construction
// transaction they join its step (and its rollback); outside one they get a
// step of their own. So the page never holds an object without an undo step.
#include <cmath>

#include "core/model/construct_transaction.h"
#include "core/model/construction_codes.h"
#include "core/model/layer_hooks.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "core/services/ui_services.h"

namespace {

constexpr PointD kCentreWithoutView = {100.0, 100.0};

MarkSlot* Slot(int32_t index) {
  Sketch* page = CurrentPage();
  return page ? &page->marks.slot[index] : nullptr;
}

bool Usable(const SketchObject* o, bool allowHidden) {
  return o && !IsNotLinked(o) && o->defined && (allowHidden || o->hidden == kShown);
}

/* The object of a set slot when it is defined (hidden or not). */
SketchObject* SetSlotObject(int32_t index) {
  MarkSlot* s = Slot(index);
  return s && s->state == kMarkStateSet && s->object && s->object->defined ? s->object : nullptr;
}

/* The centre of the page's window (updated from its view), or (100, 100) without a view. */
PointD WindowCentre(bool* hasView) {
  Sketch* page = CurrentPage();
  *hasView = page && UpdateVisibleRect(page);
  if (!*hasView) return kCentreWithoutView;
  return {(page->window.left + page->window.right) / 2.0, (page->window.top + page->window.bottom) / 2.0};
}

/* Shows a hidden object with an undo step (the open transaction's, else its own). */
void ShowWithUndo(SketchObject* object) {
  if (object->hidden == kShown) return;
  int32_t previous = object->hidden;
  if (AdoptIntoOpenTransaction(object, kCreationReshown, previous)) {
    SetObjectHidden(object, kShown, false);
  } else if (SetObjectHidden(object, kShown, true) != kResultOk) {
    SetObjectHidden(object, kShown, false);  // short of memory: shown without a step
  }
}

/* A new free point at the position, with an undo step; null when memory is short. */
SketchObject* NewFreePointAt(PointD position) {
  int32_t status = kCreationNew;
  SketchObject* point = CreateObjectByCode(kCodeIndependent, nullptr, 0, 0, true, false, &status);
  if (!point) return nullptr;
  layers::SetPointValue(point, position.x, position.y, 1, nullptr, 0);
  RecomputeObject(point, nullptr, true);
  InvalidateObject(point);
  if (AdoptIntoOpenTransaction(point, kCreationNew, 0)) return point;
  return RecordCreationUndo(point, true, kCreationNew);
}

/* The defined point nearest the centre: shown ones (inside the window when there is a view) first, then any. */
SketchObject* NearestPoint(PointD centre, bool hasView) {
  Sketch* page = CurrentPage();
  for (int pass = 0; pass < 2; ++pass) {
    SketchObject* best = nullptr;
    double bestDistance = INFINITY;
    for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
      PointD p;
      if (!layers::PointPosition(o, &p) || !o->defined) continue;
      if (pass == 0) {
        if (o->hidden != kShown) continue;
        const Rect16& w = page->window;
        if (hasView && (p.x < w.left || p.x > w.right || p.y < w.top || p.y > w.bottom)) continue;
      }
      double d = (p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y);
      if (d < bestDistance) {
        bestDistance = d;
        best = o;
      }
    }
    if (best) return best;
  }
  return nullptr;
}

/* The distance from the point to the line through a and b (horizontal for a vertical line). */
double LineDistance(PointD a, PointD b, PointD p) {
  double dx = b.x - a.x, dy = b.y - a.y;
  if (dx == 0) return std::fabs(p.x - a.x);
  double length = std::hypot(dx, dy);
  return std::fabs(dy * (p.x - a.x) - dx * (p.y - a.y)) / length;
}

}  // namespace

SketchObject* GetMarkedSlotObject(int32_t group, bool allowHidden) {
  if (group < 0 || group >= kMarkSlotCount || !CurrentPage()) return nullptr;
  MarkSlot* s = Slot(group);
  switch (group) {
    case kSlotAngleHead: {
      SketchObject* vertex = Slot(kSlotAngleVertex)->object;
      return s->state == kMarkStateSet && Usable(vertex, allowHidden) ? vertex : nullptr;
    }
    case kSlotPointRatioHead: {
      SketchObject* point = Slot(kSlotRatioPoint3)->object;
      return s->state == kMarkStateSet && Usable(point, allowHidden) ? point : nullptr;
    }
    case kSlotCoordinateSystem: {
      SketchObject* system = SetSlotObject(kSlotCoordinateSystem);
      if (!system) return nullptr;
      SketchObject* axis = FirstParent(system);
      SketchObject* origin = axis ? FirstParent(axis) : nullptr;
      if (origin && origin->kind == kKindPoint) return Usable(origin, allowHidden) ? origin : nullptr;
      if (origin && origin->kind == kKindCircle &&
          (origin->constructionCode == kCodeCircleByPoint || origin->constructionCode == kCodeCircleByRadius)) {
        SketchObject* centre = FirstParent(origin);
        return Usable(centre, allowHidden) ? centre : nullptr;
      }
      PointD position;
      if (!(allowHidden || layers::CoordSystemIsShown(system)) || !layers::CoordSystemOrigin(system, &position)) return nullptr;
      return NewFreePointAt(position);
    }
    default:
      return s->state == kMarkStateSet && Usable(s->object, allowHidden) ? s->object : nullptr;
  }
}

SketchObject* GetMarkedCenter(int32_t purpose) {
  if (!CurrentPage()) return nullptr;
  if (SketchObject* centre = SetSlotObject(kSlotCentre)) return centre;
  static constexpr int32_t kRotationGroups[] = {kSlotCoordinateSystem, kSlotAngleHead, kSlotPointRatioHead};
  static constexpr int32_t kDilationGroups[] = {kSlotCoordinateSystem, kSlotPointRatioHead, kSlotAngleHead};
  const int32_t* groups = purpose == kCentreForDilation ? kDilationGroups : kRotationGroups;
  SketchObject* result = nullptr;
  for (int pass = 0; pass < 2 && !result; ++pass) {
    for (int g = 0; g < 3 && !result; ++g) result = GetMarkedSlotObject(groups[g], pass == 1);
  }
  bool hasView = false;
  PointD centre = WindowCentre(&hasView);
  if (!result) result = NearestPoint(centre, hasView);
  if (!result) result = NewFreePointAt(centre);
  if (!result) return nullptr;
  ShowWithUndo(result);
  MarkObject(kSlotCentre, result, 1);
  return result;
}

SketchObject* GetMarkedMirror() {
  Sketch* page = CurrentPage();
  if (!page) return nullptr;
  if (SketchObject* mirror = SetSlotObject(kSlotMirror)) return mirror;
  bool hasView = false;
  PointD centre = WindowCentre(&hasView);
  SketchObject* best = nullptr;
  for (int pass = 0; pass < 2 && !best; ++pass) {
    double bestDistance = INFINITY;
    for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
      PointD a, b;
      if (!layers::StraightLinePoints(o, &a, &b) || !o->defined || !TypeIsA(o->type, 7)) continue;
      if (pass == 0 ? o->hidden != kShown : o->hidden > kHiddenByUser) continue;
      double d = LineDistance(a, b, centre);
      if (d < bestDistance) {
        bestDistance = d;
        best = o;
      }
    }
  }
  if (!best) return nullptr;
  ShowWithUndo(best);
  MarkObject(kSlotMirror, best, 1);
  return best;
}

SketchObject* GetMarkedCoordinateSystem(int32_t creationArgument, bool create, bool* created, const double* x,
                                        const double* y) {
  if (created) *created = false;
  Sketch* page = CurrentPage();
  if (!page) return nullptr;
  if (SketchObject* system = SetSlotObject(kSlotCoordinateSystem)) return system;
  SketchObject* visible = nullptr;
  SketchObject* lastDefined = nullptr;
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    if (o->kind != kKindCoordinateSystem || !o->defined) continue;
    if (!visible && layers::CoordSystemIsShown(o)) visible = o;
    lastDefined = o;
  }
  SketchObject* system = visible;
  if (!system && lastDefined) {
    system = lastDefined;
    ShowWithUndo(system);
    if (created) *created = true;
  }
  if (!system && create) {
    system = layers::CreateCoordinateSystem(0, 0, 0, creationArgument, x, y);
    if (system && created) *created = true;
  }
  if (system) MarkObject(kSlotCoordinateSystem, system, 0);
  return system;
}
