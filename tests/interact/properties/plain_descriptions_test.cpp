// The plain descriptions the Object page of the Properties sheet shows
// (DefaultObjectDescription, string list 11), on objects the kinds make:
// each construction names its parents in the places it keeps them, with
// the value block's numbers, counts and lists, a calculation's definition,
// and the sentence of list 12 for an object that does not exist. The step
// texts of the Script View (list 13) read the same parents alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/recompute.h"
#include "core/model/sketch_object.h"
#include "interact/targets/action_buttons.h"
#include "kinds/calc/calculation_kind_data.h"
#include "kinds/loci/locus_check.h"
#include "kinds/values/calculations.h"
#include "tests/kinds/calc/calc_test_tokens.h"
#include "tests/kinds/definitions/calc_objects_fixture.h"
#include "tests/kinds/iteration/iteration_fixture.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/sketch_harness.h"
#include "text/labels/auto_labels.h"
#include "text/labels/label_composer.h"
#include "text/labels/object_descriptions.h"

namespace {

std::string Described(SketchObject* o) {
  char* text = DefaultObjectDescription(o, 0);
  std::string out = text ? text : "(null)";
  EngineFree(text);
  return out;
}

class PlainDescriptionTest : public ::testing::Test {
 protected:
  /* A calculation (row 52) or a function (row 75) of the calculator text over the parents. */
  SketchObject* Calc(const char* text, std::vector<SketchObject*> parents, int32_t form) {
    return NewCalculationObject(Tokens(text), parents, form);
  }
  /* A button of the type with its automatic caption. */
  SketchObject* Button(int32_t type, std::initializer_list<SketchObject*> targets) {
    SketchObject* b = h.Build(kCodeActionButton, targets);
    ButtonData(b)->type = type;
    b->label.origin = kLabelFiller;
    GetTypeAndLabelText(b, 0, kLabelLetter, nullptr, 0, false);
    return b;
  }

  SketchHarness h;
};

/*
** A dozen constructions of two to five parents, each with the exact
** sentence: the parents in their roles (a translation by a marked angle
** and distance, a locus), value-block numbers (a fixed rotation and
** dilation), counts and lists (a polygon, buttons, an iteration rule), a
** calculation's definition and a function's variable.
*/
TEST_F(PlainDescriptionTest, EachConstructionNamesItsParentsInTheirRoles) {
  SketchObject* a = h.Point(100, 100);
  SketchObject* b = h.Point(300, 100);
  SketchObject* c = h.Point(200, 250);
  SketchObject* ab = h.Build(kCodeSegment, {a, b});
  SketchObject* angle = h.Build(kCodeMeasureAngle, {a, b, c});
  SketchObject* length = h.Build(kCodeMeasureLength, {ab});
  SketchObject* circle = h.Build(kCodeCircleByPoint, {h.Point(500, 300), h.Point(550, 300)});
  SketchObject* driver = h.Build(kCodePointOnPath, {circle}, {1.0, 0.0});
  SketchObject* traced = h.Build(kCodeMidpoint, {h.Build(kCodeSegment, {driver, a})});
  HandleList locusParents = 0;
  ASSERT_TRUE(MakeLocusParents(traced, driver, circle, &locusParents));
  int32_t status = 0;
  SketchObject* locus = CreateObjectByCode(kCodeLocus, nullptr, locusParents, 0, true, false, &status);
  ASSERT_NE(locus, nullptr);
  RecomputeObject(locus, nullptr, true);
  SketchObject* q = h.Point(20, 20);
  SketchObject* rule = IterateMapping({q, TranslationOf(q, 10, 0)}, 1, 1, 3);
  SketchObject* twoMaps = IterateMapping({q, TranslationOf(q, 0, 10), TranslationOf(q, 10, 10)}, 1, 2, 3);
  ASSERT_NE(rule, nullptr);
  ASSERT_NE(twoMaps, nullptr);

  SketchObject* together = h.Build(kCodeSegment, {h.Point(600, 500), h.Point(600, 500)});
  struct Case {
    SketchObject* object;
    const char* text;
  };
  const Case cases[] = {
      {h.Build(kCodeMidpoint, {ab}), "中点 D is the midpoint of 线段 AB."},
      {h.Build(kCodePerpendicular, {c, ab}), "Perpendicular Line j is the perpendicular to 线段 AB through C."},
      {h.Build(kCodeAngleBisector, {a, b, c}), "Bisector k bisects the angle ABC."},
      {h.Build(kCodePolygonInterior, {a, b, c}), "Triangle ABC is the interior of a polygon with 3 vertices."},
      {RotationOf(c, a, 30), "点 C' is the rotation of 点 C about A by 30.00."},
      {DilationOf(c, a, 0.5), "点 C' is the dilation of 点 C about A by 50.00%."},
      {h.Build(kCodeTranslateMarkedDistanceMarkedDirection, {c, angle, length}),
       "点 C' is the translation of 点 C by Distance Measurement m[1] in the direction of Angle Measurement m[2]."},
      {h.Build(kCodeTranslateMarkedDistanceMarkedAngle, {c, a, b, c, length}),
       "点 C' is the translation of 点 C by Distance Measurement m[1] at the angle ABC."},
      {locus, "Locus L[1] is the locus of 中点 E as F moves on Circle GH."},
      {rule, "Iteration Rule #1 is an iteration rule that maps 点 I to 点 I'."},
      {twoMaps, "Iteration Rule #2 is an iteration rule with 2 maps, the first of which maps 点 I to 点 I'."},
      {Calc("m0 * 2", {length}, kFormPlain), "This calculates m[1]*2."},
      {Calc("x ^ 2", {}, kFormYOfX), "Function f is the function of x defined by f(x)=x^2."},
      {Button(kButtonHide, {a, b}), "动作按钮 Hide 点 is a button that hides 2 点."},
      {Button(kButtonMove, {a, b, c, q}), "动作按钮 Move 点 is a button that moves 点 A, C to 点 B, I."},
      // Objects that do not exist: lines that do not meet, a segment whose ends coincide and its midpoint.
      {h.Build(kCodeIntersectStraights, {h.Build(kCodeLine, {a, b}), h.Build(kCodeLine, {c, h.Point(400, 250)})}),
       "Intersection J is an intersection of 直线 AB and 直线 CK."
       " It does not currently exist because 直线 AB and 直线 CK do not intersect."},
      {together, "线段 LM is the segment from L to M. It does not currently exist because L and M coincide."},
      {h.Build(kCodeMidpoint, {together}),
       "中点 N is the midpoint of 线段 LM. It does not currently exist because 线段 LM does not exist."},
  };
  for (const Case& k : cases) {
    ASSERT_NE(k.object, nullptr) << k.text;
    EXPECT_EQ(Described(k.object), k.text);
  }
}

/*
** The Script View's step names the parents where the plain sentence does:
** a translation by a marked angle and then a marked distance, and a locus
** (traced object, path, driver).
*/
TEST_F(PlainDescriptionTest, TheStepTextReadsTheParentsAsTheSentenceDoes) {
  SketchObject* a = h.Point(100, 100);
  SketchObject* b = h.Point(300, 100);
  SketchObject* c = h.Point(200, 250);
  SketchObject* angle = h.Build(kCodeMeasureAngle, {a, b, c});
  SketchObject* length = h.Build(kCodeMeasureLength, {h.Build(kCodeSegment, {a, b})});
  SketchObject* moved = h.Build(kCodeTranslateMarkedDistanceMarkedDirection, {c, angle, length});
  SketchObject* circle = h.Build(kCodeCircleByPoint, {h.Point(500, 300), h.Point(550, 300)});
  SketchObject* driver = h.Build(kCodePointOnPath, {circle}, {1.0, 0.0});
  SketchObject* traced = h.Build(kCodeMidpoint, {h.Build(kCodeSegment, {driver, a})});
  HandleList parents = 0;
  ASSERT_TRUE(MakeLocusParents(traced, driver, circle, &parents));
  int32_t status = 0;
  SketchObject* locus = CreateObjectByCode(kCodeLocus, nullptr, parents, 0, true, false, &status);
  ASSERT_NE(locus, nullptr);
  struct Case {
    SketchObject* object;
    const char* text;
  };
  const Case cases[] = {
      {moved, "1. Let C' = Translation of C by m AB in the direction of mAngle ABC"},
      {locus, "1. Let L[1] = Locus of D as E moves on Circle FG"},
  };
  for (const Case& k : cases) {
    Tree text(DescriptionText(1, k.object));
    EXPECT_EQ(text ? PlainTextOf(text.get()) : std::string("(none)"), k.text);
  }
}

}  // namespace
