// The search for an existing object identical to one about to be made
// (FindIdenticalObject, declared in core/model/object_create.h).
#include <cmath>
#include <cstring>

#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_handle.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kWholeTurnTolerance = 1e-12;

uint32_t FlagsOf(const SketchObject* o) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
  return row ? row->flags : 0;
}

SketchObject* Parent(const SketchObject* o, uint16_t i) {
  SketchObject* p = ObjectAt(o->parents, i);
  return IsNotLinked(p) ? nullptr : p;
}

SketchObject* ListObject(HandleList list, uint16_t i) {
  SketchObject* p = ObjectAt(list, i);
  return IsNotLinked(p) ? nullptr : p;
}

/* True when the point lies on the object by construction. */
bool LiesOn(const SketchObject* point, const SketchObject* object) {
  uint32_t flags = FlagsOf(object);
  if ((flags & kCcFirstParentLiesOn) && Parent(object, 0) == point) return true;
  if ((flags & kCcSecondParentLiesOn) && Parent(object, 1) == point) return true;
  return (FlagsOf(point) & kCcLiesOnFirstParent) && Parent(point, 0) == object;
}

/* An existing point that lies on both a and b by construction, or null. */
SketchObject* PointOnBoth(SketchObject* a, SketchObject* b) {
  SketchObject* pair[2][2] = {{a, b}, {b, a}};
  for (auto& [first, second] : pair) {
    uint32_t flags = FlagsOf(first);
    SketchObject* candidates[2] = {(flags & kCcFirstParentLiesOn) ? Parent(first, 0) : nullptr,
                                   (flags & kCcSecondParentLiesOn) ? Parent(first, 1) : nullptr};
    for (SketchObject* p : candidates) {
      if (p && LiesOn(p, second)) return p;
    }
  }
  return nullptr;
}

/*
** The angle of a fixed rotation's value block: atan2 of its first two
** values, the minus sine and the cosine (each a double of two 32-bit items).
** False when the block is too short.
*/
bool RotationAngle(HandleList values, double* angle) {
  auto items = ListSpan(values);
  if (items.size() < 4) return false;
  double s, c;
  std::memcpy(&s, items.data(), 8);
  std::memcpy(&c, items.data() + 2, 8);
  *angle = std::atan2(s, c);
  return std::isfinite(*angle);
}

/* True when the angle is within 1e-12 of a whole number of turns. */
bool WholeTurns(double angle) {
  double whole;
  double f = std::fabs(std::modf(angle / kTwoPi, &whole));
  return f < kWholeTurnTolerance || f > 1.0 - kWholeTurnTolerance;
}

/* The object a chain of fixed rotations about the centre undoes, or null. */
SketchObject* RotationChainOrigin(SketchObject* preImage, SketchObject* centre, HandleList values) {
  double sum;
  if (!RotationAngle(values, &sum)) return nullptr;
  if (WholeTurns(sum)) return preImage;
  // Each step goes to an earlier object, so the chain ends; the bound only
  // guards damaged parent links.
  uint32_t limit = LiveObjectHandles() + 1;
  for (SketchObject* o = preImage; o && limit-- > 0;) {
    if (o->constructionCode != kCodeRotateFixed || Parent(o, 1) != centre) return nullptr;
    double angle;
    if (!RotationAngle(o->values, &angle)) return nullptr;
    sum += angle;
    o = Parent(o, 0);
    if (o && WholeTurns(sum)) return o;
  }
  return nullptr;
}

}  // namespace

SketchObject* FindIdenticalObject(int32_t mode, HandleList parents, HandleList values, int32_t code, bool* reversed) {
  if (reversed) *reversed = false;
  if (mode == 0) return nullptr;
  SketchObject* first = ListObject(parents, 0);
  if (!first) return nullptr;
  bool reverseAllowed = mode == 4 || mode == 5;
  bool sameValues = mode == 2 || mode == 3 || mode == 6;
  // An object with the same parents is a child of each of them, so the
  // shortest children list will do (a point with thousands of segments from
  // it is looked through only when it is the only parent). Mode 9 asks for
  // the first parent alone.
  SketchObject* searched = first;
  if (mode != 9) {
    for (uint32_t item : ListSpan(parents)) {
      SketchObject* p = ObjectFromHandle(item);
      if (p && !IsNotLinked(p) && ListCount(p->children) < ListCount(searched->children)) searched = p;
    }
  }
  uint32_t n = ListCount(searched->children);
  for (uint32_t i = 0; i < n; ++i) {
    SketchObject* child = ObjectAt(searched->children, static_cast<uint16_t>(i));
    if (!child || IsNotLinked(child) || child->constructionCode != code) continue;
    if (mode == 9) {
      if (Parent(child, 0) == first) return child;
      continue;
    }
    bool backwards = false;
    if (!ListsEqual(child->parents, parents, reverseAllowed, &backwards)) continue;
    if (sameValues && !ListsEqual(child->values, values, false, nullptr)) continue;
    if (reversed && mode == 4) *reversed = backwards;
    return child;
  }
  SketchObject* second = ListObject(parents, 1);
  if (!second) return nullptr;
  switch (mode) {
    case 5:
      return PointOnBoth(first, second);
    case 6:
      return RotationChainOrigin(first, second, values);
    case 7:
      if (first->constructionCode == kCodeReflect && Parent(first, 1) == second) return Parent(first, 0);
      return nullptr;
    default:
      return nullptr;
  }
}
