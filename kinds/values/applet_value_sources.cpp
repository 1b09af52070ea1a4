/*
 * Gives the web page export its lookups into object kinds: each function narrows an object to its
 * kind's data and answers with a fallback when that data is absent. The installer puts them in the
 * export's shared source table, so it must run before the export uses those entries.
 */
#include "kinds/values/applet_value_sources.h"

#include "core/document/applet/applet_sources.h"
#include "core/model/object_kinds.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_kind_data.h"
#include "kinds/data/straight_kind_data.h"
#include "kinds/values/calculations.h"
#include "kinds/values/measurements.h"

namespace {

// Both the object and its value must be defined; otherwise the answer is false and *value is left
// untouched.
bool CurrentValue(const SketchObject* object, double* value) {
  const ValueObjectData* d = ValueDataOf(object);
  if (!d || !object->defined || !d->valueDefined) return false;
  *value = d->value;
  return true;
}

bool Expression(const SketchObject* object, AppletExpression* expression) {
  const CalculationKindData* d = CalculationDataOf(object);
  if (!d) return false;
  *expression = {d->compiled.tokens, d->compiled.tokenCount, d->compiled.constants, d->compiled.constantCount};
  return true;
}

int32_t LocusSamples(const SketchObject* locus) {
  const LocusKindData* l = KindDataOf<LocusKindData>(locus, kKindLocus);
  return l ? l->sampleCount : 0;
}

// Three answers: 1 horizontal, 0 any other axis, -1 not an axis, so the result cannot be tested as
// a plain bool.
int32_t AxisHorizontal(const SketchObject* axis) {
  const AxisKindData* a = KindDataOf<AxisKindData>(axis, kKindAxis);
  return a ? (a->horizontal ? 1 : 0) : -1;
}

}  // namespace

void InstallAppletValueSources() {
  AppletSources* sources = MutableAppletSources();
  sources->currentValue = CurrentValue;
  sources->expression = Expression;
  sources->locusSamples = LocusSamples;
  sources->axisHorizontal = AxisHorizontal;
}
