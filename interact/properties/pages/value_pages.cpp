// The pages of values and sampled objects: the Locus page (samples, dots,
// a plot's domain), the Value page (precision, name, a parameter's value),
// the Iteration page (depth, final images only, random placement and its
// seed, edited live), the Parameter page (range, speed and steps) and the
// Table page (the last row that tracks the values).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/units.h"
#include "core/base/utf8_text.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/recompute.h"
#include "core/model/sketch_object.h"
#include "core/prefs/prefs.h"
#include "interact/properties/pages/page_exchanges.h"
#include "kinds/params/parameters.h"
#include "kinds/calc/calculation_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/iteration/iterations.h"
#include "kinds/loci/loci.h"
#include "kinds/tables/tables.h"
#include "kinds/values/calculations.h"
#include "kinds/values/measurements.h"

namespace {

constexpr int32_t kTypeTracedLocus = 37;
constexpr int32_t kTypeFunctionPlot = 55;
constexpr int32_t kTypeDistanceParameter = 63;
constexpr int32_t kTypeAngleParameter = 64;
constexpr uint16_t kSettingsDirectionMask = 3;

// The captions of the Locus page's domain group and of the Value page's first name choice.
constexpr char kDomainCaption[] = "区域";
constexpr char kDomainInDegrees[] = "Domain (in degrees):";
constexpr char kDomainInRadians[] = "Domain (in radians):";
constexpr char kOriginalName[] = "Original Name";
constexpr char kOriginalCalculation[] = "Original Calculation";

bool IsPlot(const SketchObject* o) { return o->type == kTypeFunctionPlot && o->kind == kKindLocus; }

/* The largest depth whose images fit within the preferences' maximum with several maps (1 at least). */
int32_t DepthLimit(int32_t maps) {
  if (maps < 2) return std::max(g_prefs.maxIterationSamples, 1);
  for (int32_t n = kMaxDepthWithSeveralMaps; n > 1; --n) {
    if (IterationImageCount(n, maps) <= g_prefs.maxIterationSamples) return n;
  }
  return 1;
}

/* A parameter's unit kind: 0 none, 1 angle, 2 distance. */
int32_t ParameterUnitKind(const SketchObject* parameter) {
  return parameter->type == kTypeAngleParameter ? 1 : parameter->type == kTypeDistanceParameter ? 2 : 0;
}

}  // namespace

bool PlotDomainInAngles(const SketchObject* plot) {
  const LocusKindData* l = plot && IsPlot(plot) ? LocusData(plot) : nullptr;
  return l && l->plotForm == kPlotROfTheta;
}

void DomainCaptionText(SketchObject* plot, char* buffer, size_t size) {
  const char* text = kDomainCaption;
  if (PlotDomainInAngles(plot)) text = CurrentPageUnits().angleUnit == kAngleRadians ? kDomainInRadians : kDomainInDegrees;
  CopyUtf8(buffer, size, text);
}

void ValueNameRadioText(SketchObject* object, char* buffer, size_t size, bool* enabled) {
  CopyUtf8(buffer, size, object && object->kind == kKindCalculation ? kOriginalCalculation : kOriginalName);
  if (enabled) *enabled = !IsParameter(object);
}

SketchObject* IterationOfObject(SketchObject* object) {
  if (!object) return nullptr;
  SketchObject* rule = nullptr;
  if (object->kind == kKindIterationRule) rule = object;
  if (object->kind == kKindIteratedImage) rule = ParentAt(object, 1);
  if (object->constructionCode == kCodeIteratedTable) rule = ParentAt(object, 0);
  return RuleData(rule) ? rule : nullptr;
}

/*
** The Locus page: the samples (up to the preferences' maximum), dots or a
** curve for plots and traced loci, and a plot's domain, start first, in the
** page's angle unit for an r(theta) plot. Applying resamples a changed
** count and stores a changed domain, ordered and never empty.
*/
void ExchangeLocusProps(int32_t direction, SketchObject* o, FieldRecord* r, PropertyPageSet*) {
  LocusKindData* l = LocusData(o);
  if (!l) return;
  const bool tool = InToolSketch();
  const bool plot = IsPlot(o);
  const bool angles = PlotDomainInAngles(o);
  if (direction == kExchangeLoad) {
    r[kLocusItemSamples].value.integer = l->sampleCount;
    r[kLocusItemSamples].max = g_prefs.maxLocusSamples;
    r[kLocusItemDiscrete].value.integer = l->pointsOnly != 0;
    ShowField(&r[kLocusItemDiscrete], plot || o->type == kTypeTracedLocus);
    ShowField(&r[kLocusItemFunction], plot);
    ShowField(&r[kLocusItemDomainStart], plot, !tool || angles);
    ShowField(&r[kLocusItemDomainEnd], plot, !tool || angles);
    if (plot) {
      r[kLocusItemFunction].value.pointer = ParentAt(o, 0);
      r[kLocusItemSecond].value.pointer = ParentAt(o, 1);
      double start = std::min(l->rangeStart, l->rangeEnd), end = std::max(l->rangeStart, l->rangeEnd);
      if (angles) {
        start = AngleInSketchUnits(start, true);
        end = AngleInSketchUnits(end, true);
      }
      r[kLocusItemDomainStart].value.real = start;
      r[kLocusItemDomainEnd].value.real = end;
    }
    if (tool) ShowField(&r[kLocusItemSamples], true, false);
    return;
  }
  if (direction != kExchangeApply) return;
  l->pointsOnly = r[kLocusItemDiscrete].value.integer != 0;
  if (r[kLocusItemSamples].value.integer != l->sampleCount) SetLocusSampleCount(o, r[kLocusItemSamples].value.integer);
  if (!plot) return;
  double start = r[kLocusItemDomainStart].value.real, end = r[kLocusItemDomainEnd].value.real;
  if (!std::isfinite(start) || !std::isfinite(end)) return;
  if (angles) {
    const int32_t unit = CurrentPageUnits().angleUnit;
    start = AngleToRadians(start, unit);
    end = AngleToRadians(end, unit);
  }
  if (end < start) std::swap(start, end);
  if (end == start) end = start + 1;
  if (start == l->rangeStart && end == l->rangeEnd) return;
  l->rangeStart = start;
  l->rangeEnd = end;
  if (tool) return;
  SketchObject* head = o;
  o->scratchLink = nullptr;
  CollectDependents(&head, true);
  RecomputeAndRedrawList(head, true, nullptr);
}

/*
** The Value page: precision and the name shown with the value, and for a
** parameter its value and unit kind. Applying sets a changed parameter
** value, precision and name style (style 2, a name of its own, stays while
** the user chooses none of the three).
*/
void ExchangeValueProps(int32_t direction, SketchObject* o, FieldRecord* r, PropertyPageSet*) {
  ValueObjectData* d = ValueDataOf(o);
  if (!d) return;
  const bool parameter = IsParameter(o);
  if (direction == kExchangeLoad) {
    r[kValueItemPrecision].value.integer = std::clamp(d->precision, 0, kMaxValuePrecision);
    r[kValueItemName].value.integer = d->nameStyle;
    ShowField(&r[kValueItemParameter], parameter);
    if (parameter) {
      r[kValueItemParameter].value.real = GetParameterValue(o);
      r[kValueItemUnitKind].value.integer = ParameterUnitKind(o);
    }
    return;
  }
  if (direction != kExchangeApply) return;
  const double value = r[kValueItemParameter].value.real;
  if (parameter && std::isfinite(value) && value != GetParameterValue(o)) SetParameterValue(o, value, 0);
  const int32_t precision = std::clamp(r[kValueItemPrecision].value.integer, 0, kMaxValuePrecision);
  if (precision != d->precision) {
    d->precision = precision;
    BuildValueText(o);
  }
  const int32_t style = r[kValueItemName].value.integer;
  if (style != d->nameStyle) {
    if (style == kValueNameTemplate) SetValueNameDefault(o);
    if (style == kValueNoName) SetValueNoName(o);
    if (style == kValueNameLabel) SetValueNameLabel(o);
  }
  if (!InToolSketch()) RecomputeAndRedraw(o);
}

/*
** The Iteration page of a rule, an iterated image or a table of iterated
** values: its edits go to the iteration at once (PropertiesChanged), so
** applying does nothing more and putting back sets the options of load.
*/
void ExchangeIterationProps(int32_t direction, SketchObject* o, FieldRecord* r, PropertyPageSet*) {
  auto* m = reinterpret_cast<IterationPageModel*>(r + kIterationItemCount);
  if (direction == kExchangeLoad) {
    SketchObject* rule = IterationOfObject(o);
    const IterationRuleData* d = RuleData(rule);
    *m = {};
    if (!d) return;
    *m = {rule, d->depth, d->finalOnly, d->seed, d->randomPlacement};
    r[kIterationItemDepth].value.integer = d->depth;
    r[kIterationItemDepth].max = DepthLimit(d->maps);
    ShowField(&r[kIterationItemDepth], true, rule->constructionCode == kCodeIterationRule);
    r[kIterationItemFinalOnly].value.integer = d->finalOnly != 0;
    const bool random = RuleHasPathPoints(rule);
    ShowField(&r[kIterationItemRandom], random);
    ShowField(&r[kIterationItemNewSeed], random);
    r[kIterationItemRandom].value.integer = d->randomPlacement != 0;
    r[kIterationItemNewSeed].value.integer = 0;
    return;
  }
  if (direction != kExchangeRevert || !RuleData(m->rule)) return;
  SetIterationOption(m->rule, kIterationBeginBatch, 0);
  SetIterationOption(m->rule, kIterationDepth, m->depth);
  SetIterationOption(m->rule, kIterationFinalOnly, m->finalOnly);
  if (m->seed) SetIterationOption(m->rule, kIterationSeed, m->seed);
  SetIterationOption(m->rule, kIterationRandomPlacement, m->randomPlacement);
  SetIterationOption(m->rule, kIterationEndBatch, 0);
}

void ApplyIterationItems(FieldRecord* r, IterationPageModel* m) {
  SketchObject* rule = m->rule;
  if (!RuleData(rule)) return;
  SetIterationOption(rule, kIterationBeginBatch, 0);
  SetIterationOption(rule, kIterationFinalOnly, r[kIterationItemFinalOnly].value.integer);
  if (r[kIterationItemDepth].flags & kFieldEnabled) {
    SetIterationOption(rule, kIterationDepth, std::max(r[kIterationItemDepth].value.integer, 1));
  }
  if (RuleHasPathPoints(rule)) {
    SetIterationOption(rule, kIterationRandomPlacement, r[kIterationItemRandom].value.integer);
    if (r[kIterationItemNewSeed].value.integer) {
      SetIterationOption(rule, kIterationSeed, 0);
      r[kIterationItemNewSeed].value.integer = 0;
    }
  }
  SetIterationOption(rule, kIterationEndBatch, 0);
}

/* The Parameter page: its settings in the page's units; applying orders, clamps and stores them. */
void ExchangeParameterProps(int32_t direction, SketchObject* o, FieldRecord* r, PropertyPageSet*) {
  if (direction == kExchangeLoad) {
    double v[5] = {};
    int32_t continuous = 1, mode = 0;
    if (!GetParameterLimits(o, &v[0], &v[1], &v[2], &v[3], &v[4], &continuous, &mode, 0)) return;
    for (int32_t i = 0; i < 5; ++i) r[kParameterItemStart + i].value.real = v[i];
    r[kParameterItemDiscrete].value.integer = continuous ? 0 : 1;
    return;
  }
  if (direction != kExchangeApply || !IsParameter(o)) return;
  const int32_t mode = CalculationDataOf(o)->settings.flags & kSettingsDirectionMask;
  ValidateParameterLimits(o, r[kParameterItemStart].value.real, r[kParameterItemEnd].value.real,
                          r[kParameterItemAmount].value.real, r[kParameterItemSeconds].value.real,
                          r[kParameterItemKeyStep].value.real, r[kParameterItemDiscrete].value.integer == 0, mode);
}

/* The Table page: whether the last row tracks the changing values. */
void ExchangeTableProps(int32_t direction, SketchObject* o, FieldRecord* r, PropertyPageSet*) {
  const TableKindData* t = TableDataOf(o);
  if (!t) return;
  const bool tracks = t->tracksLastRow != 0;
  if (direction == kExchangeLoad) r[kTableItemTracks].value.integer = tracks;
  if (direction == kExchangeApply && (r[kTableItemTracks].value.integer != 0) != tracks) {
    SetTableTracksLastRow(o, !tracks);
  }
}
