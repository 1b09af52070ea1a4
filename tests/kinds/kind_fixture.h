// A fixture for the construction kinds: the kinds installed into the kind
// and construction-code tables, and objects built on a test page by their
// construction code (kind and type from the code's row, parents linked) and
// computed through the table as the object code does: undefined when the row
// needs every parent defined and one is not, else by the row's compute.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <vector>

#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "kinds/data/circle_kind_data.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/object_values.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/data/straight_kind_data.h"
#include "kinds/install_kinds.h"
#include "kinds/paths/path_table.h"
#include "tests/support/test_page.h"

// The engine's pi and its factors.
inline constexpr double kEnginePi = 3.1415926535898;
inline constexpr double kEngineTwoPi = 6.2831853071796;
inline constexpr double kEngineHalfPi = 1.5707963267949;

// Types used by the tests (TypeHierarchy rows).
inline constexpr int32_t kTypeFreePoint = 10, kTypeLine = 12, kTypeRay = 13, kTypeSegment = 14,
                         kTypeCircle = 22, kTypeArc = 24, kTypeMeasurement = 28, kTypeAxis = 33,
                         kTypeCoordinateSystem = 34, kTypeUnitPoint = 35;

class KindTest : public ::testing::Test {
 public:
  static PointD At(const SketchObject* p) {
    const PointKindData* d = KindData<PointKindData>(p);
    return {d->x, d->y};
  }

 protected:
  KindTest() {
    ResetObjectKindOperations();
    ResetConstructionOps();
    InstallConstructionKinds();
    SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
    SetObjectValueReader(ReadTestValue);
  }
  ~KindTest() override {
    SetObjectValueReader(nullptr);
    Values().clear();
    SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
  }

  /* A free point (construction 0). */
  SketchObject* Free(double x, double y) {
    SketchObject* p = page_.MakeBareObject(kKindPoint, kTypeFreePoint);
    *KindData<PointKindData>(p) = {x, y};
    return p;
  }

  /* An object of the construction on the parents, with the value block items, computed. */
  SketchObject* Make(int32_t code, std::initializer_list<SketchObject*> parents,
                     std::initializer_list<double> values = {}) {
    const ConstructionCodeRow* row = GetConstructionCodeRow(code);
    SketchObject* o = page_.MakeBareObject(row->kind, row->type);
    o->constructionCode = code;
    for (SketchObject* p : parents) page_.Link(o, p);
    if (values.size()) SetValues(o, values);
    Compute(o);
    return o;
  }

  /* An axis of the construction: horizontal through the creation argument. */
  SketchObject* MakeAxis(int32_t code, bool horizontal, std::initializer_list<SketchObject*> parents) {
    const ConstructionCodeRow* row = GetConstructionCodeRow(code);
    SketchObject* o = page_.MakeBareObject(row->kind, row->type);
    o->constructionCode = code;
    GetObjectKind(kKindAxis)->initData(o, reinterpret_cast<void*>(static_cast<intptr_t>(horizontal ? 1 : 0)));
    for (SketchObject* p : parents) page_.Link(o, p);
    Compute(o);
    return o;
  }

  /* A value object (a measurement) with its value, or undefined. */
  SketchObject* Value(double v, bool defined = true) {
    SketchObject* o = page_.MakeBareObject(kKindMeasurement, kTypeMeasurement);
    o->defined = defined ? 1 : 0;
    Values()[o] = v;
    return o;
  }

  /* A coordinate system at the origin with the pixels per unit. */
  SketchObject* System(double ox, double oy, double xUnit, double yUnit, int32_t form = kGridSquare) {
    SketchObject* o = page_.MakeBareObject(kKindCoordinateSystem, kTypeCoordinateSystem);
    *KindData<CoordSystemKindData>(o) = {ox, oy, xUnit, yUnit, xUnit, yUnit, form, 0, 1};
    return o;
  }

  /* Recomputes the object as the object code does; answers its defined flag. */
  int32_t Compute(SketchObject* o) {
    const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
    std::vector<SketchObject*> parents;
    int32_t defined = 1;
    for (uint32_t i = 0; i < ListCount(o->parents); ++i) {
      SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(i));
      if ((row->flags & kCcAllParentsDefined) && !p->defined) defined = 0;
      parents.push_back(p);
    }
    o->defined = defined;
    if (defined) ComputeConstruction(o, parents.data());
    return o->defined;
  }

  /* Replaces the value block by the doubles. */
  static void SetValues(SketchObject* o, std::initializer_list<double> values) {
    uint32_t words = static_cast<uint32_t>(2 * values.size());
    if (o->values == 0) {
      ASSERT_TRUE(ListAlloc(words, words, &o->values));
    } else {
      ASSERT_TRUE(ListSetCount(o->values, words));
    }
    uint8_t* items = reinterpret_cast<uint8_t*>(ListItems(o->values));  // 32-bit items: doubles by copying
    for (double v : values) {
      std::memcpy(items, &v, sizeof v);
      items += sizeof v;
    }
  }
  static double ValueItem(const SketchObject* o, uint32_t i) {
    double v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(ListItems(o->values)) + 8 * i, sizeof v);
    return v;
  }

  static void MoveTo(SketchObject* p, double x, double y) { *KindData<PointKindData>(p) = {x, y}; }
  static const LineRecord& Line(const SketchObject* o) { return KindData<StraightKindData>(o)->line; }
  static const StraightKindData& Straight(const SketchObject* o) { return *KindData<StraightKindData>(o); }
  static const CircleKindData& Circle(const SketchObject* o) { return *KindData<CircleKindData>(o); }

  static std::map<const SketchObject*, double>& Values() {
    static std::map<const SketchObject*, double> values;
    return values;
  }
  static bool ReadTestValue(const SketchObject* o, double* value) {
    auto it = Values().find(o);
    if (it == Values().end() || !o->defined) return false;
    *value = it->second;
    return true;
  }

  TestPage page_;
};

inline bool operator==(const Rect16& a, const Rect16& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const Rect16& r) {
  return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
