// A fixture for the construction kinds on a real page: the recording
// services, the factory preferences, the kinds installed, and objects made
// by CreateObjectByCode and computed by RecomputeObject, as the tools and
// commands make them. Dragging a free point recomputes its dependents in
// construction order, as a drag does.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/sketch_object.h"
#include "core/services/display_metrics.h"
#include "kinds/data/circle_kind_data.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/data/straight_kind_data.h"
#include "kinds/geometry/points.h"
#include "kinds/install_kinds.h"
#include "tests/support/installed_kinds.h"
#include "tests/support/page_fixture.h"
#include "tests/support/sketch_harness.h"

class KindModelTest : public ::testing::Test {
 protected:
  /* A free point at (x, y), as the point tool makes it. */
  SketchObject* Point(double x, double y) {
    SketchObject* p = MakeFreePoint(x, y);
    EXPECT_NE(p, nullptr);
    return p;
  }

  /* An object of the construction on the parents with the value block's doubles, recomputed when new. */
  SketchObject* Build(int32_t code, std::initializer_list<SketchObject*> parents,
                      std::initializer_list<double> values = {}, void* creationArgument = nullptr) {
    SketchObject* o = MakeObject(code, parents, values, creationArgument);
    EXPECT_NE(o, nullptr) << "construction " << code;
    return o;
  }

  /* Moves a free point and recomputes what depends on it, in construction order. */
  static void Drag(SketchObject* point, double x, double y) { MoveFreePoint(point, x, y); }

  static PointD At(const SketchObject* p) {
    const PointKindData* d = KindData<PointKindData>(p);
    return {d->x, d->y};
  }
  static const LineRecord& Line(const SketchObject* o) { return KindData<StraightKindData>(o)->line; }
  static const CircleKindData& Circle(const SketchObject* o) { return *KindData<CircleKindData>(o); }
  static double ValueItem(const SketchObject* o, uint32_t i) {
    double v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(ListItems(o->values)) + 8 * i, sizeof v);
    return v;
  }

  Sketch* page() { return page_.page(); }

  NoObjectLeft noObjectLeft_;
  RecordingUi ui_;
  FactoryPrefs prefs_;
  InstalledKinds kinds_;
  TestPage page_;
};
