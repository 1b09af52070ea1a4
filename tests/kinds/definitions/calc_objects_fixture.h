// A fixture for calculation objects on a real page, as the calculation
// commands make them: calculations and functions from calculator text over
// a parents list, length measurements, derivatives, the page's units, and
// values read back through the calculation's own evaluation.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/model/object_create.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "kinds/calc/calc_evaluate.h"
#include "kinds/definitions/derivatives.h"
#include "kinds/values/calculations.h"
#include "tests/kinds/calc/calc_test_tokens.h"
#include "tests/kinds/value_object_fixture.h"
#include "text/labels/auto_labels.h"

/*
** A calculation object (row 52, or 75 for a function's form) of the tokens
** over the parents (the references index them), as the calculation commands
** make it, computed.
*/
inline SketchObject* NewCalculationObject(const std::vector<CalcToken>& tokens, const std::vector<SketchObject*>& parents,
                                          int32_t form) {
  CalculationDefinition def = {};
  def.definition = {form, 0, nullptr, 0};
  EXPECT_TRUE(ReserveCalcTokens(&def.definition, static_cast<int32_t>(tokens.size())));
  if (!tokens.empty()) std::memcpy(def.definition.tokens, tokens.data(), tokens.size() * sizeof(CalcToken));
  def.definition.count = static_cast<int32_t>(tokens.size());
  HandleList list = 0;
  for (SketchObject* p : parents) {
    EXPECT_TRUE(ListAppendObject(&def.parents, p));
    EXPECT_TRUE(ListAppendObject(&list, p));
  }
  int32_t status = 0;
  SketchObject* o = CreateObjectByCode(form == kFormPlain ? kCodeCalculation : kCodeFunction, &def, list, 0, true,
                                       false, &status);
  if (o) RecomputeObject(o, nullptr, true);
  return o;
}

class CalcObjectsTest : public ValueObjectTest {
 protected:
  // Row 0 is computed by the interaction layer, which hands calculation objects to their kind.
  CalcObjectsTest() { RegisterConstructionCompute(kCodeIndependent, ComputeCalculationObject); }

  /* The page's units (also the copy the page keeps). */
  void Units(int32_t distance, int32_t angle) {
    page()->prefs.distanceUnit = distance;
    page()->prefs.angleUnit = angle;
    SetCurrentPageUnits({distance, angle});
  }

  /* A calculation object of the tokens over the parents (the references index them), computed. */
  SketchObject* Calc(const std::vector<CalcToken>& tokens, std::vector<SketchObject*> parents = {},
                     int32_t form = kFormPlain) {
    return NewCalculationObject(tokens, parents, form);
  }
  SketchObject* Function(const char* text, std::vector<SketchObject*> parents = {}) {
    return Calc(Tokens(text), std::move(parents), kFormYOfX);
  }

  /* A length measurement of the value, named by its label when given. */
  SketchObject* Length(double length, const char* label = nullptr) {
    SketchObject* m = Build(kCodeMeasureLength, {Segment(0, 0, length, 0)});
    if (label) {
      SetLabelText(m, label, false);
      SetValueNameLabel(m);
    }
    return m;
  }

  /* A derivative of the function as the Derivative command makes it (approximate), not yet rebuilt. */
  SketchObject* Derivative(SketchObject* f) {
    CalculationDefinition def = {};
    EXPECT_EQ(DifferentiateFunction(&def.definition, &def.parents, f, false, nullptr), 0);
    HandleList parents = 0;
    EXPECT_TRUE(ListAppendObject(&parents, f));
    int32_t status = 0;
    SketchObject* d = CreateObjectByCode(kCodeDerivative, &def, parents, 0, true, false, &status);
    if (d) RecomputeObject(d, nullptr, true);
    return d;
  }

  static std::vector<CalcToken> TokensOf(const SketchObject* o) {
    const CalculationKindData* d = CalculationDataOf(o);
    return d ? std::vector<CalcToken>(d->tokens, d->tokens + d->tokenCount) : std::vector<CalcToken>{};
  }

  /* The function's value at x (false: undefined). */
  static bool At(SketchObject* f, double x, double* v) { return CallFunctionObject(f, x, v); }

  /* The plain text of a definition (without the heading). */
  static std::string Definition(const SketchObject* o) {
    const int32_t n = CalculationText(o, 0, nullptr, true);
    std::string text(static_cast<size_t>(n), '\0');
    CalculationText(o, n, text.data(), true);
    text.resize(static_cast<size_t>(n - 1));
    return text;
  }
};
