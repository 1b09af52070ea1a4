// The trigonometry question of plotting a function on a page that measures
// angles in degrees.
#include "core/base/units.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_views.h"
#include "kinds/calculator/calc_commands.h"

namespace {

constexpr ResultCode kQuestionTrigUnits = 143;

// A No lasts until the program ends.
bool g_answeredNo = false;

bool UsesTrigonometry(const CalcDefinition& d) {
  for (int32_t k = 0; k < d.count; ++k) {
    const CalcToken t = d.tokens[k];
    if (TokenClass(t) == kClassFunction && TokenIndex(t) <= kFnArctan) return true;  // sin ... Arctan
  }
  return false;
}

}  // namespace

void TrigUnitCheck(const CalcDefinition& definition) {
  Sketch* page = CurrentPage();
  if (g_answeredNo || !page || page->prefs.angleUnit == kAngleRadians || !UsesTrigonometry(definition)) return;
  RefreshView(1);
  if (!AskEngineQuestion(kQuestionTrigUnits, false, 0)) {
    g_answeredNo = true;
    return;
  }
  page->prefs.angleUnit = kAngleRadians;
  SetCurrentPageUnits({page->prefs.distanceUnit, kAngleRadians});
  RecomputeAllObjects(true);
}

void ResetTrigUnitQuestion() { g_answeredNo = false; }
