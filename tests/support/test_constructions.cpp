/*
 * Supplies compute functions for simple geometry and helpers that build objects with them. The
 * constructor of TestConstructions sets record sizes and registers the functions by construction
 * code; a recompute then reaches them with the object and its parents. They read the parents' kind
 * data, write the object's own and return 1, or return 0 when there is no result. A
 * TestConstructions must therefore be alive while Construct is used with these codes.
 */
#include "tests/support/test_constructions.h"

#include <cmath>
#include <cstring>

#include "core/base/screen_rects.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/sketch_object.h"
#include "kinds/coords/coordinate_systems.h"
#include "kinds/data/line_record.h"
#include "kinds/geometry/points.h"

namespace {

constexpr double kPi = 3.141592653589793;

void SetPoint(SketchObject* o, double x, double y) {
  PointKindData* p = MutablePointData(o);
  p->x = x;
  p->y = y;
  // The screen geometry derives from the coordinates, so it is refreshed after they change.
  UpdatePointScreenGeometry(o);
}

int ComputeSegment(SketchObject* o, SketchObject* const* parents) {
  const PointKindData* a = PointData(parents[0]);
  const PointKindData* b = PointData(parents[1]);
  if (!a || !b) return 0;
  LineRecord* l = MutableLineData(o);
  *l = {a->x, a->y, b->x, b->y, b->x - a->x, b->y - a->y, 0};
  // A vertical segment gets an infinite slope in place of a division by zero.
  l->slope = l->dx != 0 ? l->dy / l->dx : INFINITY;
  Point16 p = ScreenPoint({a->x, a->y}), q = ScreenPoint({b->x, b->y});
  o->definingBounds = {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
  o->bounds = o->definingBounds;
  // The negative inset grows the rectangle by one pixel on each side, so a horizontal or vertical
  // segment still has an area: {4, 5, 10, 5} becomes {3, 4, 11, 6}. definingBounds keeps the exact
  // extent.
  InsetRect(&o->bounds, -1, -1);
  return 1;
}

int ComputeMidpoint(SketchObject* o, SketchObject* const* parents) {
  const LineRecord* l = LineData(parents[0]);
  if (!l) return 0;
  SetPoint(o, (l->x1 + l->x2) / 2, (l->y1 + l->y2) / 2);
  return 1;
}

int ComputeIntersection(SketchObject* o, SketchObject* const* parents) {
  const LineRecord* a = LineData(parents[0]);
  const LineRecord* b = LineData(parents[1]);
  if (!a || !b) return 0;
  // The cross product of the directions, near zero for parallel segments. For (0,0)-(2,2) and
  // (0,2)-(2,0) it is -8, t and u both come out as 0.5, and the crossing is (1, 1).
  double d = a->dx * b->dy - a->dy * b->dx;
  if (std::fabs(d) < 1e-12) {
    o->defined = 0;
    return 0;
  }
  // Segments: the crossing must lie on both.
  double t = ((b->x1 - a->x1) * b->dy - (b->y1 - a->y1) * b->dx) / d;
  double u = ((b->x1 - a->x1) * a->dy - (b->y1 - a->y1) * a->dx) / d;
  // The small tolerance keeps a crossing at an endpoint from being lost to rounding.
  if (t < -1e-12 || t > 1 + 1e-12 || u < -1e-12 || u > 1 + 1e-12) {
    o->defined = 0;
    return 0;
  }
  SetPoint(o, a->x1 + t * a->dx, a->y1 + t * a->dy);
  return 1;
}

int ComputeRotation(SketchObject* o, SketchObject* const* parents) {
  const PointKindData* p = PointData(parents[0]);
  const PointKindData* c = PointData(parents[1]);
  auto items = ListSpan(o->values);
  if (!p || !c || items.size() < 4) {
    o->defined = 0;
    return 0;
  }
  double s, cs;
  // The doubles are stored as pairs of 32-bit items, hence the copies. The first holds minus the
  // sine, as RotationBlock writes it, so 90 degrees takes (1, 0) about the origin to (0, -1).
  std::memcpy(&s, items.data(), 8);
  std::memcpy(&cs, items.data() + 2, 8);
  double x = p->x - c->x, y = p->y - c->y;
  SetPoint(o, c->x + cs * x - s * y, c->y + s * x + cs * y);
  return 1;
}

int ComputeReflection(SketchObject* o, SketchObject* const* parents) {
  const PointKindData* p = PointData(parents[0]);
  const LineRecord* m = LineData(parents[1]);
  // A mirror of zero length has no direction and would make the division below fail.
  if (!p || !m || (m->dx == 0 && m->dy == 0)) {
    o->defined = 0;
    return 0;
  }
  // e locates the foot of the perpendicular along the mirror. For the mirror (0,0)-(4,0) and the
  // point (1, 3), e is 0.25, the foot (1, 0) and the image (1, -3). e is not limited to 0..1, so
  // the mirror acts as an endless line.
  double e = ((p->x - m->x1) * m->dx + (p->y - m->y1) * m->dy) / (m->dx * m->dx + m->dy * m->dy);
  double fx = m->x1 + e * m->dx, fy = m->y1 + e * m->dy;
  SetPoint(o, 2 * fx - p->x, 2 * fy - p->y);
  return 1;
}

void SetRecordSize(int32_t kind, size_t data) {
  // The kind's data follows the common part of the object, so the record needs room for both.
  MutableObjectKind(kind)->recordSize = static_cast<int32_t>(kKindDataOffset + data);
}

}  // namespace

TestConstructions::TestConstructions() {
  SetRecordSize(kKindPoint, sizeof(PointKindData));
  SetRecordSize(kKindStraight, sizeof(LineRecord));
  SetRecordSize(kKindAxis, sizeof(LineRecord));
  SetRecordSize(kKindCoordinateSystem, sizeof(CoordSystemKindData));
  RegisterConstructionCompute(kCodeSegment, ComputeSegment);
  RegisterConstructionCompute(kCodeMidpoint, ComputeMidpoint);
  RegisterConstructionCompute(kCodeIntersectStraights, ComputeIntersection);
  RegisterConstructionCompute(kCodeRotateFixed, ComputeRotation);
  RegisterConstructionCompute(kCodeReflect, ComputeReflection);
}

TestConstructions::~TestConstructions() {
  ResetObjectKindOperations();
  ResetConstructionOps();
}

HandleList MakeList(std::initializer_list<SketchObject*> objects) {
  HandleList list = 0;
  for (SketchObject* o : objects) ListAppendObject(&list, o);
  return list;
}

HandleList MakeValueList(const std::vector<uint32_t>& items) {
  HandleList list = 0;
  for (uint32_t w : items) ListAppend(&list, w);
  return list;
}

SketchObject* FreePoint(double x, double y, bool undo, int32_t* status) {
  SketchObject* p = CreateObjectByCode(kCodeIndependent, nullptr, 0, 0, true, false, status);
  if (!p) return nullptr;
  SetPointValue(p, x, y, 1, nullptr, 0);
  RecomputeObject(p, nullptr, true);
  // Recorded after the value is set and computed; callers must go on with the pointer returned
  // here.
  if (undo) return RecordCreationUndo(p, true, kCreationNew);
  return p;
}

SketchObject* Construct(int32_t code, std::initializer_list<SketchObject*> parents,
                        const std::vector<uint32_t>& values, bool undo, int32_t* status) {
  int32_t local = 0;
  // The status is read below, so a caller's null is replaced by a local.
  if (!status) status = &local;
  SketchObject* o = CreateObjectByCode(code, nullptr, MakeList(parents), MakeValueList(values), true, undo, status);
  if (o && *status == kCreationNew) RecomputeObject(o, nullptr, true);
  return o;
}

std::vector<uint32_t> RotationBlock(double degrees) {
  double radians = degrees * kPi / 180;
  // Three doubles fill items 0 to 5; item 6 is the unit and item 7 stays zero.
  double words[3] = {-std::sin(radians), std::cos(radians), degrees};
  std::vector<uint32_t> items(8, 0);
  std::memcpy(items.data(), words, sizeof words);
  items[6] = 1;  // degrees
  return items;
}

void MoveFreePoint(SketchObject* point, double x, double y) {
  SetPointValue(point, x, y, 1, nullptr, 0);
  SketchObject* chain = point;
  // The chain starts as the moved point alone and grows by its dependents, so one pass recomputes
  // them together.
  CollectDependents(&chain, true);
  RecomputeAndRedrawList(chain, true, nullptr);
}

PointD PositionOf(const SketchObject* point) {
  const PointKindData* p = PointData(point);
  // NaN equals nothing, so a comparison with an expected position fails for an object without
  // point data.
  return p ? PointD{p->x, p->y} : PointD{NAN, NAN};
}
