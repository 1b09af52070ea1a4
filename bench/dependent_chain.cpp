/*
 * Builds two dependent constructions on the current page and replays one drag frame on them. Each
 * dependent object is created from its parents' handle list and recomputed at once, so the next
 * one finds its parents already placed; a failed creation aborts. The free point a builder returns
 * is the one to hand to MoveAndRecompute.
 */
#include "bench/dependent_chain.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_create.h"
#include "core/model/object_visibility.h"
#include "core/model/recompute.h"
#include "core/model/sketch_object.h"
#include "kinds/geometry/points.h"

namespace {

HandleList Parents(std::initializer_list<SketchObject*> objects) {
  HandleList list = 0;
  for (SketchObject* o : objects) {
    if (!ListAppendObject(&list, o)) std::abort();
  }
  return list;
}

SketchObject* FreePoint(double x, double y) {
  int32_t status = 0;
  SketchObject* p = CreateObjectByCode(kCodeIndependent, nullptr, 0, 0, true, false, &status);
  if (!p) std::abort();
  SetPointValue(p, x, y, 1, nullptr, 0);
  return p;
}

SketchObject* Build(int32_t code, std::initializer_list<SketchObject*> parents) {
  int32_t status = 0;
  SketchObject* o = CreateObjectByCode(code, nullptr, Parents(parents), 0, true, false, &status);
  if (!o) std::abort();
  RecomputeObject(o, nullptr, true);
  return o;
}

}  // namespace

SketchObject* BuildDependentChain(int groups, double cx, double cy, double radius) {
  SketchObject* drag = FreePoint(cx, cy);
  SketchObject* previousCircle = nullptr;
  for (int i = 0; i < groups; ++i) {
    double a = i * 0.01;
    SketchObject* anchor = FreePoint(cx + radius * std::cos(a), cy + radius * std::sin(a));
    SketchObject* segment = Build(kCodeSegment, {drag, anchor});
    SketchObject* middle = Build(kCodeMidpoint, {segment});
    SketchObject* circle = Build(kCodeCircleByPoint, {anchor, middle});
    Build(kCodeIntersectStraightCircle1, {segment, circle});
    // The first group has no earlier circle, so the point gets 5 * groups - 1 dependents: 2000
    // groups give 9999, the anchors not counted.
    if (previousCircle) Build(kCodeIntersectCircles1, {circle, previousCircle});
    previousCircle = circle;
  }
  return drag;
}

SketchObject* BuildHiddenChain(int links) {
  SketchObject* ends[2] = {FreePoint(600, 300), FreePoint(300, 700)};
  SketchObject* drag = FreePoint(400, 400);
  SketchObject* current = drag;
  for (int i = 0; i < links; ++i) {
    SketchObject* segment = Build(kCodeSegment, {ends[i % 2], current});
    SetObjectHidden(segment, kHiddenByUser, false);
    current = Build(kCodeMidpoint, {segment});
    // Counting from one, 100 links leave only the midpoints of i = 49 and i = 99 shown.
    if ((i + 1) % kHiddenChainShownEvery != 0) SetObjectHidden(current, kHiddenByUser, false);
  }
  return drag;
}

void MoveAndRecompute(SketchObject* point, double x, double y) {
  SetPointValue(point, x, y, 1, nullptr, 0);
  SketchObject* head = point;
  // The head goes in as the moved point and comes back as the start of the list to recompute, so
  // collecting must come first.
  CollectDependents(&head, true);
  RecomputeAndRedrawList(head, true, nullptr);
}
