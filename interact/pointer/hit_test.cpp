#include <cstdlib>

#include "core/base/screen_rects.h"
#include "core/model/construction_codes.h"
#include "core/model/layer_hooks.h"
#include "core/model/marks.h"
#include "core/model/object_kinds.h"
#include "core/model/object_queries.h"
#include "core/model/sketch.h"
#include "interact/pointer/pointer.h"
#include "interact/pointer/pointer_internal.h"
#include "interact/targets/action_buttons.h"
#include "interact/targets/pointer_targets.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_kind_data.h"
#include "kinds/geometry/circles.h"
#include "kinds/geometry/intersections.h"
#include "kinds/geometry/straights.h"

namespace {

constexpr int32_t kTopRing = 10;
constexpr int32_t kButtonRing = 9;
constexpr int32_t kAxisRing = 5;
constexpr int32_t kIntersectionReach = 3;  // pixels in x and y

// The intersection the last hit test found near the pointer.
struct FoundIntersection {
  bool found;
  SketchObject* first;
  SketchObject* second;
  int32_t code;
  PointD point;
};
FoundIntersection g_found = {};

/* The 3-by-3 pixel rectangle around the point. */
Rect16 PointerRect(PointerPoint p) {
  return {static_cast<int16_t>(p.x - 1), static_cast<int16_t>(p.y - 1), static_cast<int16_t>(p.x + 2),
          static_cast<int16_t>(p.y + 2)};
}

PointD At(PointerPoint p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

/*
** The bounds a candidate must meet: the kinds whose hit band reaches past
** their drawn bounds (straight objects within 4 pixels of the line, curves
** within 4 of the curve) are met within that band.
*/
Rect16 CandidateBounds(const SketchObject* o) {
  Rect16 r = o->bounds;
  switch (o->kind) {
    case kKindStraight:
    case kKindAxis:
    case kKindCircle:
    case kKindArc:
    case kKindLocus:
      InsetRect(&r, -kCircleHitBand, -kCircleHitBand);
      break;
    default:
      break;
  }
  return r;
}

/*
** A candidate: defined, shown, not hidden from hit tests, in flagged set
** 26 while drawn as a preview, meeting the rectangle, and hit by its kind.
** The only objects that cannot be selected are those hidden from hit tests,
** so accepting unselectable objects passes nothing more over to them.
*/
bool IsCandidate(SketchObject* o, const Rect16& rect, PointD at) {
  if (!o->defined || o->hidden != kShown || !o->selectable) return false;
  if ((o->drawFlags & kDrawPreview) && !ObjectInMarkSet(kSetToolApplication, o)) return false;
  if (!RectsOverlap(CandidateBounds(o), rect)) return false;
  const ObjectKind* kind = GetObjectKind(o->kind);
  return kind && kind->hitTest && kind->hitTest(o, at);
}

/* The start entry of a ring's walk: its last selected object, else its head (the button ring: its head). */
SketchObject* RingStart(const Sketch* page, int32_t ring) {
  SketchObject* head = page->categoryRings[ring];
  if (!head || ring == kButtonRing) return head;
  SketchObject* last = page->lastSelected[ring];
  return last && !IsNotLinked(last->ringNext) ? last : head;
}

bool IsCircular(const SketchObject* o) { return o->kind == kKindCircle || o->kind == kKindArc; }

bool LocusTracesPoint(const SketchObject* o) {
  const LocusKindData* locus = KindDataOf<LocusKindData>(o, kKindLocus);
  return locus && locus->tracedKind == kKindPoint;
}

bool Near(PointD p, PointerPoint pointer) {
  Point16 s = ScreenPoint(p);
  return std::abs(s.x - pointer.x) <= kIntersectionReach && std::abs(s.y - pointer.y) <= kIntersectionReach;
}

/*
** The intersection of the found path with another path under the pointer,
** within 3 pixels of it in x and y; of two, the nearer one (the first on a
** tie). The point's code counts the circular paths (none 9, one 11 or 12,
** two 13 or 14, the second of a pair when its second intersection was
** kept); its parents put the straight path first when one of the two is
** circular, else the found path first, except that a circular found path
** comes second.
*/
bool IntersectionWith(SketchObject* found, SketchObject* other, PointerPoint pointer, FoundIntersection* out) {
  int32_t circles = IsCircular(found) + IsCircular(other);
  SketchObject* p0 = found;
  SketchObject* p1 = other;
  if (circles == 1 ? IsCircular(found) : IsCircular(found)) std::swap(p0, p1);
  static constexpr int32_t kCodes[3][2] = {
      {kCodeIntersectStraights, kCodeIntersectStraights},
      {kCodeIntersectStraightCircle1, kCodeIntersectStraightCircle2},
      {kCodeIntersectCircles1, kCodeIntersectCircles2},
  };
  bool any = false;
  double best = 0;
  for (int32_t k = 0; k < 2; ++k) {
    PointD p;
    if (!IntersectionBranch(p0, p1, k == 0 ? 1 : -1, &p) || !Near(p, pointer)) continue;
    double dx = p.x - pointer.x, dy = p.y - pointer.y, d = dx * dx + dy * dy;
    if (any && d >= best) continue;
    any = true;
    best = d;
    *out = {true, p0, p1, kCodes[circles][k], p};
  }
  return any;
}

/* Looks for an intersection of the found path with a path of the straight, circle or axis rings under the pointer. */
bool FindIntersectionNear(SketchObject* found, PointerPoint pointer, const Rect16& rect) {
  Sketch* page = CurrentPage();
  int32_t rings[3] = {};
  int32_t ringCount = 0;
  for (int32_t kind : {kKindStraight, kKindCircle, kKindAxis}) {
    int32_t ring = GetObjectKind(kind)->ring;
    bool seen = false;
    for (int32_t i = 0; i < ringCount; ++i) seen = seen || rings[i] == ring;
    if (!seen) rings[ringCount++] = ring;
  }
  PointD at = At(pointer);
  for (int32_t i = 0; i < ringCount; ++i) {
    SketchObject* head = page->categoryRings[rings[i]];
    if (!head) continue;
    SketchObject* o = head;
    do {
      o = o->ringNext;
      if (o != found && CanIntersect(o) && IsCandidate(o, rect, at) && IntersectionWith(found, o, pointer, &g_found)) {
        return true;
      }
    } while (o != head);
  }
  return false;
}

/* The hit flags of the found object: what part of it lies under the pointer. */
uint8_t HitFlagsOf(SketchObject* o, PointerPoint pointer, const Rect16& rect) {
  PointD at = At(pointer);
  switch (o->kind) {
    case kKindActionButton:
      return HitButtonFace(o, at) ? kHitButtonFace : 0;
    case kKindStraight:
    case kKindCircle:
    case kKindAxis:
    case kKindArc:
      return CanIntersect(o) && FindIntersectionNear(o, pointer, rect) ? kHitPath | kHitIntersection : kHitPath;
    case kKindLocus:
      if (targets::HitLocusEndpoint(o, pointer)) return kHitLocusEnd;
      return LocusTracesPoint(o) ? kHitPath : 0;
    case kKindPolygonInterior:
      return targets::HitPolygonEdge(pointer, o) ? kHitPath : 0;
    case kKindArcInterior:
      return targets::HitArcInteriorEdge(pointer, o) ? kHitPath : 0;
    case kKindCircleInterior:
      return HitCircle(o, at) ? kHitPath : 0;
    case kKindPicture:
      return targets::HitPictureHandle(o, pointer) ? kHitPictureHandle : 0;
    case kKindCaption:
      return targets::HitTextWidthHandle(o, pointer) ? kHitWidthHandle : 0;
    default:
      return 0;
  }
}

/* A shown label under the pointer, rings 10 down to 1, each from its last selected object or head. */
SketchObject* HitLabels(const Sketch* page, PointerPoint pointer) {
  for (int32_t ring = kTopRing; ring >= 1; --ring) {
    SketchObject* start = RingStart(page, ring);
    if (!start) continue;
    SketchObject* o = start;
    do {
      o = o->ringNext;
      if (o->defined && o->hidden == kShown && o->label.shown && PointOnLabel(o, pointer)) return o;
    } while (o != start);
  }
  return nullptr;
}

/* An axis of its ring whose bounds hold the point and whose numbers lie under it. */
SketchObject* HitAxisNumbers(const Sketch* page, PointerPoint pointer) {
  SketchObject* head = page->categoryRings[kAxisRing];
  if (!head) return nullptr;
  SketchObject* o = head;
  do {
    o = o->ringNext;
    double value = 0, offset = 0;
    if (o->kind == kKindAxis && o->defined && o->hidden == kShown && PointInRect({pointer.x, pointer.y}, o->bounds) &&
        HitAxisTickNumber(o, At(pointer), &value, &offset)) {
      return o;
    }
  } while (o != head);
  return nullptr;
}

}  // namespace

bool PointOnLabel(const SketchObject* object, PointerPoint point) {
  Rect16 r;
  return layers::GetLabelRect(object, &r) && PointInRect({point.x, point.y}, r);
}

bool ObjectUnderPoint(SketchObject* object, PointerPoint point) {
  return object && IsCandidate(object, PointerRect(point), At(point));
}

/*
** The ring walk of the hit test. The first candidate found is the answer;
** with a selected hit asked for and a selection on the page, the walk goes
** on through that ring (from the first candidate itself) for the first
** selected candidate, never into a lower ring.
*/
SketchObject* HitTestObjects(PointerPoint point, SketchObject** selectedHit, int32_t acceptUnselectable,
                             uint8_t* hitFlags) {
  if (selectedHit) *selectedHit = nullptr;
  if (hitFlags) *hitFlags = 0;
  g_found.found = false;
  Sketch* page = CurrentPage();
  if (!page) return nullptr;
  Rect16 rect = PointerRect(point);
  PointD at = At(point);
  for (int32_t ring = kTopRing; ring >= 1; --ring) {
    SketchObject* start = RingStart(page, ring);
    if (!start) continue;
    SketchObject* found = nullptr;
    SketchObject* o = start;
    do {
      o = o->ringNext;
      if (!IsCandidate(o, rect, at)) continue;
      if (!found) {
        found = o;
        if (hitFlags) *hitFlags = HitFlagsOf(o, point, rect);
        if (!selectedHit || !page->selectionHead) return found;
      }
      if (IsSelected(o)) {
        *selectedHit = o;
        return found;
      }
    } while (o != start);
    if (found) return found;
  }
  if (!hitFlags) return nullptr;
  if (SketchObject* o = HitLabels(page, point)) {
    *hitFlags = kHitLabel;
    return o;
  }
  if (SketchObject* axis = HitAxisNumbers(page, point)) {
    *hitFlags = kHitAxisNumbers;
    return axis;
  }
  return nullptr;
}

bool GetFoundIntersection(SketchObject** first, SketchObject** second, int32_t* code, PointD* point) {
  if (!g_found.found) return false;
  *first = g_found.first;
  *second = g_found.second;
  *code = g_found.code;
  *point = g_found.point;
  return true;
}

void ForgetFoundIntersectionOf(const SketchObject* object) {
  if (g_found.first == object || g_found.second == object) g_found = {};
}

SketchObject* HitTestLabels(PointerPoint point) {
  Sketch* page = CurrentPage();
  return page ? HitLabels(page, point) : nullptr;
}
