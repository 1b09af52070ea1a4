#include "interact/targets/stand_ins.h"

#include "core/commands/command_rows.h"
#include "core/commands/command_table.h"
#include "core/services/engine_alerts.h"
#include "interact/buttons/buttons.h"
#include "interact/targets/action_buttons.h"

#include <cmath>
#include <cstdio>

#include "core/base/engine_memory.h"
#include "core/base/units.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/undo/undo.h"
#include "kinds/calc/calc_compile.h"
#include "kinds/calc/calc_tokens.h"
#include "kinds/calc/calculation_kind_data.h"
#include "kinds/values/calculations.h"

namespace {

constexpr int32_t kTypeFirstParameter = 62;
constexpr int32_t kTypeDistanceParameter = 63;
constexpr int32_t kTypeAngleParameter = 64;
constexpr uint16_t kSettingsDirectionMask = 3;  // bits 0-1: the direction
constexpr uint16_t kSettingsDiscrete = 4;       // bit 2: changes in steps

}  // namespace

bool IsParameter(const SketchObject* object) {
  return object && object->kind == kKindCalculation && object->type >= kTypeFirstParameter &&
         object->type <= kTypeAngleParameter && CalculationDataOf(object);
}

bool GetParameterLimits(SketchObject* parameter, double* low, double* high, double* amount, double* seconds,
                        double* keyStep, int32_t* continuous, int32_t* direction, int32_t) {
  if (!IsParameter(parameter)) return false;
  const ParameterSettings& s = CalculationDataOf(parameter)->settings;
  if (low) *low = s.rangeStart;
  if (high) *high = s.rangeEnd;
  if (amount) *amount = s.speed;
  if (seconds) *seconds = s.period;
  if (keyStep) *keyStep = s.increment;
  if (continuous) *continuous = (s.flags & kSettingsDiscrete) ? 0 : 1;
  if (direction) *direction = s.flags & kSettingsDirectionMask;
  return true;
}

double GetParameterValue(const SketchObject* parameter) {
  const CalculationKindData* d = IsParameter(parameter) ? CalculationDataOf(parameter) : nullptr;
  return d && d->value.valueDefined ? d->value.value : 0;
}

bool SetParameterValue(SketchObject* parameter, double value, int32_t) {
  if (!IsParameter(parameter) || !std::isfinite(value)) return false;
  char digits[64];
  int n = std::snprintf(digits, sizeof digits, "%.10f", std::fabs(value));
  if (n <= 0 || n >= static_cast<int>(sizeof digits)) return false;
  while (n > 1 && digits[n - 1] == '0') --n;
  if (digits[n - 1] == '.') --n;
  CalculationDefinition def = {};
  def.definition.form = kFormPlain;
  if (!ReserveCalcTokens(&def.definition, n + 2)) return false;
  CalcToken* t = def.definition.tokens;
  int32_t count = 0;
  if (value < 0) t[count++] = OperatorToken(kOpNegate);
  for (int i = 0; i < n; ++i) t[count++] = digits[i] == '.' ? CalcToken{kTokenPoint} : static_cast<CalcToken>(digits[i] - '0');
  PageUnits units = CurrentPageUnits();
  if (parameter->type == kTypeAngleParameter) t[count++] = static_cast<CalcToken>(kClassAngleUnit + units.angleUnit);
  if (parameter->type == kTypeDistanceParameter) {
    t[count++] = static_cast<CalcToken>(kClassDistanceUnit + units.distanceUnit);
  }
  def.definition.count = count;
  CalculationKindData* d = CalculationDataOf(parameter);
  if (d->form == kFormPlain && ListCount(parameter->parents) == 0) {
    // The new number replaces the definition in place, so the shown text keeps
    // its value slot and only the number in it is formatted again.
    CompiledExpression compiled = {};
    HandleList parents = 0;
    int32_t at = 0;
    if (CompileCalculation(&def.definition, 0, nullptr, &compiled, &parents, &at) != kCompileOk) {
      EngineFree(def.definition.tokens);
      return false;
    }
    ListFree(&parents);
    EngineFree(d->tokens);
    FreeCompiledExpression(&d->compiled);
    d->tokens = def.definition.tokens;
    d->tokenCount = def.definition.count;
    d->compiled = compiled;
    d->cache = {};
  } else {
    def.settings = d->settings;
    const ObjectKind* kind = GetObjectKind(kKindCalculation);
    if (!kind || !kind->initData || !kind->initData(parameter, &def)) return false;
  }
  RecomputeObject(parameter, nullptr, true);
  return true;
}

bool StepSelectedParameters(int32_t up) {
  bool changed = false;
  Sketch* page = CurrentPage();
  for (SketchObject* o = page ? page->selectionHead : nullptr; o && !IsNotLinked(o); o = o->selectionLink) {
    double step = 0;
    if (!GetParameterLimits(o, nullptr, nullptr, nullptr, nullptr, &step, nullptr, nullptr, 0)) continue;
    changed |= SetParameterValue(o, GetParameterValue(o) + (up ? step : -step), 1);
  }
  return changed;
}

bool ChangeSelectedIterations(int32_t, int32_t) { return false; }

void EditorInsertText(MarkupEditor*, const char*, int32_t) {}
int32_t EditorKey(MarkupEditor*, int32_t, int32_t) { return 0; }
void ScrollCaretIntoView() {}
bool EditorCut(MarkupEditor*, char**, int32_t*, char**) { return false; }
bool EditorCopy(MarkupEditor*, char**, int32_t*, char**) { return false; }
bool EditorPaste(MarkupEditor*, const char*, int32_t, int32_t) { return false; }
void EditorClear(MarkupEditor*) {}

int32_t DeleteSelection() {
  Sketch* page = CurrentPage();
  if (!page || !page->selectionHead) return kResultOk;
  uint32_t selected = 0;
  HandleList list = 0;
  if (!SnapshotSelection(&selected, &list, 0)) return kResultOutOfMemory;
  UndoSpec spec{kUndoActionDelete, CommonTypeWord(page->selectionHead, &SketchObject::selectionLink), 0, nullptr};
  DeselectAll();
  SketchObject *head = nullptr, *tail = nullptr;
  ResultCode result = kResultOk;
  for (uint16_t i = 0; i < selected && result == kResultOk; ++i) {
    result = CollectDeletion(ObjectAt(list, i), &head, &tail);
  }
  ListFree(&list);
  uint32_t count = 0;
  for (SketchObject* o = head; o; o = o->scratchLink) ++count;
  uint32_t* cursor = nullptr;
  UndoRecord* record = result == kResultOk && count ? NewUndoRecord(&spec, 1, 4 * count, &cursor) : nullptr;
  if (record) {
    AppendUndoObjectChain(&cursor, count, head, kUndoEntryDeleted);
    if (FinishUndoRecord(record, cursor) && LinkUndoRecord(record, false) == kResultOk) return kResultOk;
    EngineFree(record);
  }
  // Nothing is deleted after all: the objects go back, parents first (the chain has dependents first).
  SketchObject* reversed = nullptr;
  while (head) {
    SketchObject* next = head->scratchLink;
    head->scratchLink = reversed;
    reversed = head;
    head = next;
  }
  for (SketchObject* o = reversed; o;) {
    SketchObject* next = o->scratchLink;
    ReinsertObject(o);
    o = next;
  }
  return count ? kResultOutOfMemory : result;
}

int32_t ClearCommand(uint32_t) {
  ScopedCurrentPage front(FrontPage());
  if (CurrentPage() && CurrentPage()->selectionHead) DeleteSelection();
  return 0;
}

// --- Command states and handlers -------------------------------------------------------

namespace {

constexpr int32_t kHandlerClear = 21;
constexpr int32_t kHandlerActionButton = 25;
constexpr int32_t kHandlerCut = 52;
constexpr int32_t kHandlerCopy = 53;
constexpr int32_t kHandlerOtherColour = 47;
constexpr uint32_t kLinkPageParameter = 52;

struct SelectionCounts {
  uint32_t all = 0, points = 0, buttons = 0;
};

SelectionCounts CountSelection() {
  SelectionCounts n;
  Sketch* page = CurrentPage();
  for (SketchObject* o = page ? page->selectionHead : nullptr; o && !IsNotLinked(o); o = o->selectionLink) {
    ++n.all;
    n.points += o->kind == kKindPoint;
    n.buttons += o->kind == kKindActionButton;
  }
  return n;
}

/*
** The rows' programs, as far as these commands go: the enabled clause when
** its selection test holds, else the row's disabled text.
*/
int32_t StandInProgram(int32_t, int32_t row, int32_t* text, int32_t* marks, int32_t* handler, uint32_t* parameter) {
  SelectionCounts n = CountSelection();
  *marks = 0;
  *parameter = 0;
  struct Clause {
    int32_t row;
    bool enabled;
    int32_t text, marks, handler;
    uint32_t parameter;
    int32_t offText;
  };
  // clang-format off
  //   row                        enabled when                                    text mark handler               parameter off
  const Clause clauses[] = {
    {kRowDelete,                n.all >= 1,                                       68, 1, kHandlerClear,        0,  67},
    {kRowClear,                 n.all >= 1,                                       178, 1, kHandlerClear,       0, 179},
    {kRowCut,                   n.all >= 1,                                       167, 0, kHandlerCut,         0, 167},
    {kRowCopy,                  n.all >= 1,                                       168, 0, kHandlerCopy,        0, 168},
    {kRowHideShowButton,        n.all >= 1,                                       94, 0, kHandlerActionButton, 0,  94},
    {kRowAnimateButton,         n.all >= 1,                                       95, 0, kHandlerActionButton, 2,  95},
    {kRowMoveButton,            n.all == n.points && n.points >= 2 && n.points % 2 == 0, 96, 0, kHandlerActionButton, 3, 96},
    {kRowScrollButton,          n.all == 1 && n.points == 1,                      146, 0, kHandlerActionButton, 4, 146},
    {kRowPresentationButton,    n.buttons >= 1 && n.all == n.buttons,             152, 0, kHandlerActionButton, 7, 152},
    {kRowOtherColour,           n.all >= 1,                                       156, 0, kHandlerOtherColour,  0, 156},
  };
  // clang-format on
  for (const Clause& c : clauses) {
    if (c.row != row) continue;
    *text = c.enabled ? c.text : c.offText;
    *marks = c.enabled ? c.marks : 0;
    *handler = c.handler;
    *parameter = c.parameter;
    return c.enabled && CurrentPage() ? 1 : 0;
  }
  return 0;
}

}  // namespace

int32_t ActionButtonCommand(uint32_t parameter) {
  ScopedCurrentPage front(FrontPage());
  Sketch* page = CurrentPage();
  if (!page) return 0;
  int32_t type = parameter == kLinkPageParameter ? kButtonLinkPage : static_cast<int32_t>(parameter);
  if (type < 0 || type >= kButtonTypeCount) return 0;
  uint32_t count = 0;
  HandleList selection = 0;
  if (!SnapshotSelection(&count, &selection, 0)) return 0;
  if (type == kButtonPresentation) {
    for (uint16_t i = 0; i < count; ++i) {
      int32_t t = ButtonType(ObjectAt(selection, i));
      ResultCode refused = t == kButtonLinkUrl ? kResultUrlPresented : t == kButtonLinkPage && i != 0 ? kResultLinkNotLast : 0;
      if (refused) {
        ListFree(&selection);
        ShowEngineAlert(refused);
        return 0;
      }
    }
  }
  HandleList targets = selection, data = 0;
  if (type == kButtonAnimate) {
    ListFree(&selection);
    if (!InitAnimationEntriesForTargets(ChainSelection(), &targets, &data)) return 0;
  }
  if (SketchObject* button = CreateActionButton(type, targets, data, type > kButtonShow, 1)) {
    DeselectAll();
    SelectObject(button);
  }
  return 0;
}

void InstallStandInCommands() {
  RegisterCommandStateFunction(kStateProgram, StandInProgram);
  RegisterCommandHandler(kHandlerClear, ClearCommand);
  RegisterCommandHandler(kHandlerActionButton, ActionButtonCommand);
}
