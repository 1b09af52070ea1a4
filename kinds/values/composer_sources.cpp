// What the text layer's composer reads of the kinds: the value-name style
// and value names of measurements and calculations, a calculation as
// mathematics, the variable form of functions and function plots, and the
// direction of axes, and the counts of iteration rules.
#include "kinds/values/composer_sources.h"

#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "kinds/data/iteration_rule_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_kind_data.h"
#include "kinds/data/straight_kind_data.h"
#include "kinds/values/calculation_markup.h"
#include "kinds/values/calculations.h"
#include "kinds/values/measurements.h"
#include "text/labels/label_composer.h"

namespace {

int32_t ValueNameStyleOf(const SketchObject* object) {
  const ValueObjectData* d = ValueDataOf(object);
  return d ? d->nameStyle : -1;
}

/* A function's form, or a function plot's. */
int32_t VariableFormOf(const SketchObject* object) {
  if (const CalculationKindData* d = CalculationDataOf(object)) return FormHasVariable(d->form) ? d->form : -1;
  if (const LocusKindData* locus = KindDataOf<LocusKindData>(object, kKindLocus)) {
    return FormHasVariable(locus->plotForm) ? locus->plotForm : -1;
  }
  return -1;
}

int32_t AxisDirectionOf(const SketchObject* axis) {
  const AxisKindData* d = KindDataOf<AxisKindData>(axis, kKindAxis);
  if (!d) return 0;
  return d->horizontal ? 1 : 2;
}

/* A rule's pre-image and map counts, as its kind data holds them. */
bool RuleCountsOf(const SketchObject* rule, int32_t* preImages, int32_t* maps) {
  const IterationRuleData* d = KindDataOf<IterationRuleData>(rule, kKindIterationRule);
  if (!d) return false;
  *preImages = d->preImages;
  *maps = d->maps;
  return true;
}

int32_t DefinitionTextOf(const SketchObject* calculation, char* buffer, int32_t size) {
  return CalculationDataOf(calculation) ? CalculationText(calculation, size, buffer, false) : 0;
}

constexpr ComposerSources kKindSources = {
    .valueNameStyle = ValueNameStyleOf,
    .valueName = ValueNameMarkup,
    .calculation = CalculationMarkupOf,
    .variableForm = VariableFormOf,
    .axisDirection = AxisDirectionOf,
    .ruleCounts = RuleCountsOf,
    .definitionText = DefinitionTextOf,
};

}  // namespace

void InstallComposerSources() { SetComposerSources(&kKindSources); }
