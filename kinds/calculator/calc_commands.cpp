// The calculation commands through the calculator and the parameter
// dialog: the run of one command, parameters made from inside the
// calculator, the creation callback of the command's one undo step, and
// the commands' installer.
#include "kinds/calculator/calc_commands.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/commands/command_table.h"
#include "core/commands/status_line.h"
#include "core/model/construct_transaction.h"
#include "core/model/construction_codes.h"
#include "core/model/layer_hooks.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "core/model/undo_records.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_dialogs.h"
#include "kinds/calc/calc_compile.h"
#include "kinds/calculator/calculator_run.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/definitions/calc_edits.h"
#include "kinds/definitions/derivatives.h"
#include "kinds/params/parameters.h"
#include "kinds/values/calc_editor.h"
#include "kinds/values/calculations.h"
#include "text/labels/auto_labels.h"

namespace {

// The calculator's title (string list 17) and help topic by the command's flags.
struct TitleAndTopic {
  uint32_t flags;
  int32_t title;
  int32_t topic;
};
// clang-format off
//                                       flags  title  topic
constexpr TitleAndTopic kTitles[] = {
    {0,                                    35, 31},   // New Calculation
    {kCalcFlagFunction,                    36, 33},   // New Function
    {kCalcFlagFunction | kCalcFlagPlot,    36, 33},   // Plot New Function
    {kCalcFlagEdit,                        37, 32},   // Edit Calculation
    {kCalcFlagEdit | kCalcFlagFunction,    38, 34},   // Edit Function
    {kCalcFlagEdit | kCalcFlagParameter,   39, 35},   // Edit Parameter Definition
};
// clang-format on

constexpr int32_t kFunctionSequence = 11;
constexpr int32_t kParameterSequence = 0;
constexpr size_t kMaxNameCharacters = 40;
constexpr size_t kNameBytes = 4 * kMaxNameCharacters + 1;  // 40 characters of UTF-8
constexpr int32_t kValueRoom = 40;
constexpr ResultCode kAlertDerivativeNotEditable = 135;

// Command-table slots of the commands.
constexpr int32_t kHandlerCalculator = 39;
constexpr int32_t kHandlerPlotFunctions = 49;
constexpr int32_t kHandlerDerivative = 50;
constexpr int32_t kHandlerNewParameter = 59;

// The transaction's data of a new calculation.
struct NewCalculation {
  HandleList parameters;      // made by "New Parameter..." meanwhile, in page order
  CalcDefinition* definition; // taken over by the object
  HandleList parents;
  SketchObject* system;       // to plot on, or null
  SketchObject* made;
  bool newFunction;
};

// The transaction's data of a new parameter.
struct NewParameter {
  CalcDefinition* definition;
  const char* name;  // null: the automatic label
};

CalculatorRun g_run = {};

TitleAndTopic TitleFor(uint32_t flags) {
  for (const TitleAndTopic& t : kTitles) {
    if (t.flags == flags) return t;
  }
  return kTitles[0];
}

/* The first selected object. */
SketchObject* FirstSelected() {
  HandleList selection = 0;
  uint32_t count = 0;
  if (!SnapshotSelection(&count, &selection, 0)) return nullptr;
  SketchObject* o = count ? ObjectAt(selection, 0) : nullptr;
  ListFree(&selection);
  return o;
}

/* The marked coordinate system when it is set, else null. */
SketchObject* MarkedSystem(const Sketch* page) {
  const MarkSlot& slot = page->marks.slot[kSlotCoordinateSystem];
  return slot.state == kMarkStateSet ? slot.object : nullptr;
}

bool IsRectangular(const SketchObject* system) {
  const CoordSystemKindData* s = KindDataOf<CoordSystemKindData>(system, kKindCoordinateSystem);
  return !s || s->gridForm != kGridPolar;
}

/* A new function's form: by the marked coordinate system, form 0 when none is marked. */
int32_t FormForMarkedAxes(const Sketch* page) {
  const SketchObject* system = MarkedSystem(page);
  return system ? DefaultFormForAxes(IsRectangular(system)) : kFormYOfX;
}

/* The coordinate system to plot a form in: the marked one (or the one the finder gives) of the kind it needs. */
SketchObject* PlotSystemFor(Sketch* page, int32_t form) {
  SketchObject* system = MarkedSystem(page);
  if (!system) {
    bool created = false;
    system = GetMarkedCoordinateSystem(0, false, &created, nullptr, nullptr);
  }
  if (!system || system->kind != kKindCoordinateSystem) return nullptr;
  return IsRectangular(system) == (FormWantsRectangularAxes(form) != 0) ? system : nullptr;
}

int32_t CollectMarked(SketchObject* object, void* data) {
  return ListAppendObject(static_cast<HandleList*>(data), object) ? 1 : 0;
}

/*
** Ends a command for the parameters "New Parameter..." made: they leave
** mark set 24, and when the command did not make its object they are
** deleted again.
*/
void SettleNewParameters(bool keep) {
  HandleList made = 0;
  ForEachMarked(kSetCalculationEdit2, CollectMarked, &made);
  ClearMarks(kSetCalculationEdit2);
  if (!keep) {
    for (uint32_t i = ListCount(made); i-- > 0;) {
      SketchObject* o = ObjectAt(made, static_cast<uint16_t>(i));
      if (!o || !InOrder(o) || ListCount(o->children) > 0) continue;
      if (IsSelected(o)) DeselectObject(o);
      DeleteObject(o, true, true);
    }
  }
  ListFree(&made);
}

/* The parameter's definition compiled into a creation record. */
bool ParameterDefinition(CalcDefinition* definition, CalculationDefinition* out) {
  CompiledExpression compiled = {};
  HandleList parents = 0;
  int32_t at = 0;
  if (CompileCalculation(definition, 0, nullptr, &compiled, &parents, &at) != kCompileOk) return false;
  FreeCompiledExpression(&compiled);
  ListFree(&parents);
  *out = {};
  out->definition = *definition;
  *definition = CalcDefinition{kFormPlain, 0, nullptr, 0};
  return true;
}

/* A parameter made from its definition (taken over), without undo; renamed when the name changed. */
SketchObject* MakeParameter(CalcDefinition* definition, const char* name, bool recordUndo, int32_t* status) {
  CalculationDefinition record;
  if (!ParameterDefinition(definition, &record)) return nullptr;
  SketchObject* p = CreateObjectByCode(kCodeCalculation, &record, 0, 0, true, recordUndo, status);
  if (!p) return nullptr;
  SetParameterKind(p, true, true);
  if (name && *name) SetLabelText(p, name, false);
  return p;
}

SketchObject* CreateNewParameter(int32_t, void* data, int32_t* status) {
  auto* n = static_cast<NewParameter*>(data);
  return MakeParameter(n->definition, n->name, false, status);
}

/*
** The parameter dialog of a new parameter: its value 1 and the next name of
** label sequence 0, the page's sequences kept as they were. On OK the
** definition and, when it was changed, the name.
*/
bool RunNewParameterDialog(Sketch* page, CalcDefinition* definition, char* name, bool* renamed) {
  LabelSequence saved[kLabelSequenceCount];
  std::memcpy(saved, page->labelSequences, sizeof saved);
  char proposed[kNameBytes] = {};
  NextSequenceLabel(kParameterSequence, proposed, sizeof proposed);
  std::memcpy(page->labelSequences, saved, sizeof saved);
  std::memcpy(name, proposed, sizeof proposed);
  double value = 1;
  if (!NumberToCalcTokens(definition, kValueRoom, value, kTypePlainParameter)) return false;
  const bool ok = EditParameterDialog(nullptr, &value, definition, name, static_cast<int32_t>(kNameBytes)) != 0;
  *renamed = std::strcmp(name, proposed) != 0;
  return ok;
}

/* New Parameter: the dialog, then the parameter in its own undo step. */
int32_t NewParameterCommand(Sketch* page) {
  CalcDefinition definition = {kFormPlain, 0, nullptr, 0};
  char name[kNameBytes] = {};
  bool renamed = false;
  SketchObject* made = nullptr;
  if (RunNewParameterDialog(page, &definition, name, &renamed)) {
    NewParameter n = {&definition, renamed ? name : nullptr};
    made = ConstructTransaction(true, false, 1, CreateNewParameter, nullptr, &n, kUndoTypeFromSelection);
  }
  FreeCalcDefinition(&definition);
  return made ? 1 : 0;
}

int32_t NewParameterSource(HandleList* candidates) {
  const CalcToken token = NewParameterFromCalculator(candidates);
  return token ? TokenIndex(token) : -1;
}

// The click on a candidate hands this back to run after it: the token goes into the expression.
CalcToken g_pickedToken = 0;
int32_t InsertPickedToken(void*) {
  const CalcToken token = g_pickedToken;
  g_pickedToken = 0;
  return token && InsertCalcToken(token, nullptr) ? 1 : 0;
}

void CalcPicked(SketchObject* object, void*, void** followUp) {
  g_pickedToken = CalcPickObject(object);
  using FollowUp = int32_t (*)(void*);
  FollowUp insert = InsertPickedToken;
  if (followUp && g_pickedToken) *followUp = reinterpret_cast<void*>(insert);
}

}  // namespace

CalculatorRun& CurrentCalculatorRun() { return g_run; }

CalcToken NewParameterFromCalculator(HandleList* candidates) {
  Sketch* page = CurrentPage();
  if (!page || !candidates) return 0;
  CalcDefinition definition = {kFormPlain, 0, nullptr, 0};
  char name[kNameBytes] = {};
  bool renamed = false;
  SketchObject* p = nullptr;
  if (RunNewParameterDialog(page, &definition, name, &renamed)) {
    int32_t status = 0;
    p = MakeParameter(&definition, renamed ? name : nullptr, false, &status);
  }
  FreeCalcDefinition(&definition);
  if (!p) return 0;
  MarkObject(kSetCalculationEdit2, p, 0);
  MarkObject(kSetCalculationEdit, p, 0);
  if (ListCount(*candidates) > kTokenIndexMask || !ListAppendObject(candidates, p)) return 0;
  return ValueToken(static_cast<int32_t>(ListCount(*candidates)) - 1);
}

SketchObject* CreateCalculationObject(int32_t index, void* data, int32_t* status) {
  auto* n = static_cast<NewCalculation*>(data);
  const int32_t parameters = static_cast<int32_t>(ListCount(n->parameters));
  Sketch* page = CurrentPage();
  if (index < parameters) {
    SketchObject* p = ObjectAt(n->parameters, static_cast<uint16_t>(index));
    UnmarkObject(&page->marks, kSetCalculationEdit2, p);
    *status = kCreationNew;
    return p;
  }
  if (index == parameters) {
    CalculationDefinition record = {};
    HandleList references = 0;
    for (uint32_t item : ListSpan(n->parents)) {
      if (!ListAppend(&references, item)) {
        ListFree(&references);
        return nullptr;
      }
    }
    record.definition = *n->definition;
    *n->definition = CalcDefinition{kFormPlain, 0, nullptr, 0};
    record.parents = references;
    const bool plain = record.definition.form == kFormPlain;
    HandleList parents = n->parents;
    n->parents = 0;
    n->made = CreateObjectByCode(plain ? kCodeCalculation : kCodeFunction, &record, parents, 0, true, false, status);
    if (!n->made) return nullptr;
    if (plain) SetParameterKind(n->made, true, true);
    if (n->newFunction) GetLabelText(n->made, kLabelLetter);  // the name the calculator showed
    return n->made;
  }
  HandleList parents = 0;
  if (!n->made || !n->system || !ListAppendObject(&parents, n->made) || !ListAppendObject(&parents, n->system)) {
    ListFree(&parents);
    return nullptr;
  }
  return CreateObjectByCode(kCodeFunctionPlot, nullptr, parents, 0, true, false, status);
}

int32_t CalculatorCommand(uint32_t parameter) {
  const uint32_t flags = parameter & kCalcFlagMask;
  Sketch* page = CurrentPage();
  if (!page || g_run.open) return 0;
  const bool edit = (flags & kCalcFlagEdit) != 0;
  if ((flags & kCalcFlagParameter) && !edit) return NewParameterCommand(page);
  const bool newFunction = (flags & kCalcFlagFunction) && !edit;
  SketchObject* edited = nullptr;
  CalcDefinition definition = {kFormPlain, 0, nullptr, 0};
  char name[kNameBytes] = {};
  const LabelSequence savedFunctionSequence = page->labelSequences[kFunctionSequence];
  if (edit) {
    edited = FirstSelected();
    const CalculationKindData* d = CalculationDataOf(edited);
    if (!d) return 0;
    if (TypeIsA(edited->type, kTypeDerivative)) {
      ShowEngineAlert(kAlertDerivativeNotEditable);
      return 0;
    }
    const std::string_view label = GetLabelText(edited, kLabelDerived);
    std::memcpy(name, label.data(), std::min(label.size(), kNameBytes - 1));
    const CalcDefinition current = {d->form, d->tokenCount, d->tokens, d->tokenCount};
    if (!CopyCalcDefinition(&definition, current)) return 0;
  } else {
    if (newFunction) NextSequenceLabel(kFunctionSequence, name, kMaxNameCharacters + 1);
    definition.form = (flags & kCalcFlagFunction) ? FormForMarkedAxes(page) : kFormPlain;
  }

  HandleList candidates = 0;
  bool ok = BuildCalcCandidates(edited, &definition, &candidates);
  if (ok) {
    g_run = {true, edited};
    layers::BeginDialogPick(CalcPickHover, CalcPicked, nullptr, nullptr);
    ok = BeginCalcEditor(&definition, candidates, name, nullptr, nullptr);
    if (ok) {
      const TitleAndTopic t = TitleFor(flags);
      ok = RunCalculator(t.topic, t.title);
      candidates = GetCalcEditorCandidates();  // picking and "New Parameter..." may have grown it
      ok = EndCalcEditor(ok ? &definition : nullptr) && ok;
    }
    layers::EndDialogPick();
    ClearStatusProvider(0);
    ClearMarks(kSetCalculationEdit);
    g_run = {};
  }

  CompiledExpression compiled = {};
  HandleList parents = 0;
  int32_t at = 0;
  ok = ok && MakeMultiplicationExplicit(&definition) &&
       CompileCalculation(&definition, candidates, nullptr, &compiled, &parents, &at) == kCompileOk;
  SketchObject* system = nullptr;
  if (ok && (flags & kCalcFlagPlot)) {
    system = PlotSystemFor(page, definition.form);
    ok = system != nullptr;
    if (ok) TrigUnitCheck(definition);
  }
  if (ok && edited) {
    ok = RecordCalculationEdit(edited, parents, &definition, &compiled) == kResultOk;  // takes them over
    parents = 0;
    if (ok) SetParameterKind(edited, false, false);
  } else if (ok) {
    NewCalculation n = {0, &definition, parents, system, nullptr, newFunction};
    parents = 0;
    ForEachMarked(kSetCalculationEdit2, CollectMarked, &n.parameters);
    ok = static_cast<int32_t>(ListCount(n.parameters)) == MarkCount(kSetCalculationEdit2);
    if (newFunction) page->labelSequences[kFunctionSequence] = savedFunctionSequence;  // the object takes the name
    const int32_t count = static_cast<int32_t>(ListCount(n.parameters)) + 1 + (system ? 1 : 0);
    ok = ok && ConstructTransaction(true, false, count, CreateCalculationObject, nullptr, &n,
                                    kUndoTypeFromSelection) != nullptr;
    ListFree(&n.parameters);
    ListFree(&n.parents);
  }
  SettleNewParameters(ok);
  if (!ok && newFunction) page->labelSequences[kFunctionSequence] = savedFunctionSequence;
  FreeCompiledExpression(&compiled);
  ListFree(&parents);
  ListFree(&candidates);
  FreeCalcDefinition(&definition);
  return ok ? 1 : 0;
}

int32_t PlotFunctionCommand(uint32_t) {
  if (!CurrentPage()) return 0;
  HandleList selection = 0;
  uint32_t count = 0;
  if (!SnapshotSelection(&count, &selection, 0)) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    const CalculationKindData* d = CalculationDataOf(ObjectAt(selection, static_cast<uint16_t>(i)));
    if (d && FormHasVariable(d->form)) TrigUnitCheck(CalcDefinition{d->form, d->tokenCount, d->tokens, d->tokenCount});
  }
  ListFree(&selection);
  constexpr uint32_t kRecipePlotFunctions = 111;
  CommandHandler recipe = GetCommandHandler(kHandlerConstructByRecipe);
  return recipe ? recipe(kRecipePlotFunctions) : 0;
}

void InstallCalculationCommands() {
  // clang-format off
  //   command-table slot        handler
  static constexpr struct { int32_t slot; CommandHandler handler; } kHandlers[] = {
    {kHandlerCalculator,         CalculatorCommand},
    {kHandlerPlotFunctions,      PlotFunctionCommand},
    {kHandlerDerivative,         DerivativeCommand},
    {kHandlerNewParameter,       [](uint32_t) { return CalculatorCommand(kCalcFlagParameter); }},
  };
  // clang-format on
  for (const auto& row : kHandlers) RegisterCommandHandler(row.slot, row.handler);
  SetCalcNewParameterSource(NewParameterSource);
}
