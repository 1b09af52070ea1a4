// The calculation commands through a scripted calculator and parameter
// dialog: new calculations with parameters made from inside the calculator
// (one undo step, or nothing on Cancel), editing functions with their
// derivatives, the candidates a calculator may refer to and picking them,
// plotting a new function, and the trigonometry question.
#include "kinds/calculator/calc_commands.h"
#include "kinds/calculator/calculator_run.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/engine_memory.h"
#include <vector>

#include "core/commands/command_table.h"
#include "core/model/marks.h"
#include "core/model/selection.h"
#include "core/services/field_record.h"
#include "core/undo/undo.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/params/parameters.h"
#include "kinds/values/calc_editor.h"
#include "tests/kinds/definitions/calc_objects_fixture.h"
#include "tests/support/test_constructions.h"
#include "tests/support/undo_inspect.h"

namespace {

// The calculator as a script: "New Parameter..." chosen first when asked,
// the expression cleared and typed, then OK or Cancel.
struct CalculatorScript {
  // Tests fill this struct by position, so the first four fields must keep their order. Assigning
  // a new script also sets the call count, title and topic back to 0.
  bool newParameter = false;
  bool clear = false;
  std::vector<CalcToken> typed;
  bool ok = true;
  int calls = 0;
  int32_t title = 0, topic = 0;
};
// Global because the service hooks are plain functions without access to the fixture.
CalculatorScript g_calculator;
int32_t g_newParameterItem = 0;

// Stands in for the popup menu: it hands out ids from the caller's counter and remembers the id of
// the item that makes a new parameter, so the script can pick it later without knowing its place
// in the menu.
int32_t AppendItem(void*, int32_t type, const char* text, int32_t, int32_t, int32_t* counter, int32_t* id) {
  *id = (*counter)++;
  if (type == 3 && text && std::string(text).find("Parameter") != std::string::npos) g_newParameterItem = *id;
  return 1;
}

// Plays the script where the real calculator would run. The order matters: the parameter is picked
// first and its value token goes in, then an old expression is cleared, and the typed tokens come
// last. With a new parameter and "*2" the expression reads parameter times 2.
bool PlayCalculator(int32_t topic, int32_t title) {
  ++g_calculator.calls;
  g_calculator.topic = topic;
  g_calculator.title = title;
  if (g_calculator.newParameter) {
    int32_t counter = 1;  // (short of memory either may fail, as the dialog's would)
    // The pick happens only if the items were built, because the remembered id could otherwise
    // come from an earlier menu.
    if (BuildCalcPopupItems(nullptr, kCalcPopupValues, &counter)) PickCalcPopupItem(g_newParameterItem, nullptr);
    // Done whether or not building succeeded, so a partly built menu is released too.
    FreeCalcPopupItems();
  }
  if (g_calculator.clear) {
    // An edit opens with the existing expression, so it has to be selected and deleted or the
    // typed tokens would be added to it.
    CalcEditorKey(kCalcKeySelectAll, false, nullptr);
    CalcEditorKey(kCalcKeyBackspace, false, nullptr);
  }
  for (CalcToken t : g_calculator.typed) InsertCalcToken(t, nullptr);
  return g_calculator.ok;
}

// The parameter dialog: OK with a value.
double g_parameterValue = 3;
// The dialog's return value: 1 for OK, 0 for Cancel.
int g_parameterAnswer = 1;
int32_t PlayParameterDialog(int32_t kind, void* data, FieldChangeCallback, int32_t, int32_t) {
  if (kind != kDialogParameter) return 0;
  // The value is written even when the answer is Cancel, so a command that used it without looking
  // at the answer would be noticed.
  static_cast<FieldRecord*>(data)[0].value.real = g_parameterValue;
  return g_parameterAnswer;
}

class CalcCommandTest : public CalcObjectsTest {
 protected:
  // Swaps the dialogs and the popup menu for the scripted ones and replaces selection drawing with
  // a function that does nothing. The globals outlive a test, so they are put back to their
  // defaults here.
  CalcCommandTest() {
    ui_.Services().RunCalculator = PlayCalculator;
    ui_.Services().RunModalDialog = PlayParameterDialog;
    ui_.Services().AppendPopupMenuItem = AppendItem;
    for (int32_t k = 0; k < kObjectKindCount; ++k) MutableObjectKind(k)->drawSelected = DrawNothing;
    g_calculator = {};
    g_parameterValue = 3;
    g_parameterAnswer = 1;
    ResetTrigUnitQuestion();
  }
  // A No to the unit question is remembered beyond a single command, so it is forgotten again for
  // the tests that follow.
  ~CalcCommandTest() override { ResetTrigUnitQuestion(); }
  static void DrawNothing(DrawPort*, SketchObject*) {}

  static int32_t Run(uint32_t flags) { return GetCommandHandler(39)(flags); }
  // Lists the first number passed to each message dialog, in call order, so a test can compare
  // which alerts were shown.
  std::vector<int64_t> Alerts() {
    std::vector<int64_t> codes;
    for (const RecordedCall& c : ui_.CallsNamed("ShowMessageDialog")) codes.push_back(c.numbers[0]);
    return codes;
  }
  // Collects objects in page order, so the newest one is normally at the back. Measurements are
  // left out, because the tests create them as inputs and not through the command.
  std::vector<SketchObject*> Made(int32_t code) {
    std::vector<SketchObject*> made;
    for (SketchObject* o : OrderOf(page())) {
      if (o->constructionCode == code && o->kind != kKindMeasurement) made.push_back(o);
    }
    return made;
  }
  /* A marked coordinate system of the grid form. */
  SketchObject* MarkedSystem(int32_t form) {
    CreationSpec spec{};
    spec.kind = kKindCoordinateSystem;
    spec.type = 34;
    int32_t status = 0;
    SketchObject* cs = CreateObject(&spec, nullptr, 0, 0, nullptr, true, false, &status, false);
    *KindData<CoordSystemKindData>(cs) = {400, 300, 20, 20, 20, 20, form, 0, 1};
    cs->defined = 1;
    MarkObject(kSlotCoordinateSystem, cs, 0);
    return cs;
  }
};

TEST_F(CalcCommandTest, NewCalculationWithANewParameterIsOneStepOrNothing) {
  const size_t objects = OrderOf(page()).size();
  const int depth = UndoDepth(page());
  // The parameter is really created while the calculator is open, so Cancel has to take it back:
  // the object count, the undo depth and the marks must all match the state before.
  g_calculator = {true, false, {}, false};  // "New Parameter...", then Cancel
  EXPECT_EQ(Run(0), 0);
  EXPECT_EQ(g_calculator.title, 35);
  EXPECT_EQ(g_calculator.topic, 31);
  EXPECT_EQ(OrderOf(page()).size(), objects);
  EXPECT_EQ(UndoDepth(page()), depth);
  EXPECT_EQ(MarkCount(kSetCalculationEdit2), 0);

  g_calculator = {true, false, Tokens("*2"), true};  // the parameter's value token is inserted first
  ASSERT_EQ(Run(0), 1);
  EXPECT_EQ(UndoDepth(page()), depth + 1);
  const std::vector<SketchObject*> order = OrderOf(page());
  // The parameter comes before the calculation, which has it as its first parent. Its value 3
  // times the typed 2 gives 6.
  ASSERT_EQ(order.size(), objects + 2);
  SketchObject* parameter = order[objects];
  SketchObject* calculation = order[objects + 1];
  EXPECT_TRUE(IsParameter(parameter));
  EXPECT_DOUBLE_EQ(GetParameterValue(parameter), 3);
  EXPECT_EQ(calculation->constructionCode, kCodeCalculation);
  EXPECT_EQ(ObjectAt(calculation->parents, 0), parameter);
  EXPECT_DOUBLE_EQ(ValueOf(calculation), 6);
  EXPECT_EQ(MarkCount(kSetCalculationEdit2), 0);
  EXPECT_EQ(MarkCount(kSetCalculationEdit), 0);
  // One undo must remove both objects, although they were made at different moments of the
  // command.
  ASSERT_EQ(UndoCommand(0), kResultOk);
  EXPECT_EQ(OrderOf(page()).size(), objects);
}

TEST_F(CalcCommandTest, OutOfMemoryAnyWhereLeavesThePageAsItWas) {
  SketchObject* m = Length(3);
  SelectObject(m);
  const size_t objects = OrderOf(page()).size();
  const int depth = UndoDepth(page());
  int made = 0;
  // Allows 0, 11, 22 and so on up to 2992 allocations before failing, which stops the command at
  // many different points.
  for (int64_t succeed = 0; succeed < 3000; succeed += 11) {
    g_calculator = {true, false, Tokens("*m1"), true};  // a new parameter times m
    int32_t r = 0;
    {
      AllocFaultPlan plan;
      plan.succeedFirst = succeed;
      ScopedAllocFaults faults(plan);
      r = Run(0);
    }
    // With enough memory the command completes and adds two objects, and undoing it brings the
    // page back to the same state a failed round must leave. The checks below therefore serve both
    // outcomes.
    if (r) {
      ++made;
      EXPECT_EQ(OrderOf(page()).size(), objects + 2) << succeed;
      ASSERT_EQ(UndoCommand(0), kResultOk);
    }
    EXPECT_EQ(OrderOf(page()).size(), objects) << succeed;
    EXPECT_EQ(UndoDepth(page()), depth) << succeed;
    EXPECT_EQ(MarkCount(kSetCalculationEdit2), 0) << succeed;
    EXPECT_EQ(MarkCount(kSetCalculationEdit), 0) << succeed;
    // Restores the starting selection, because a completed command or its undo may have changed it
    // and the candidates depend on what is selected.
    DeselectAll();
    SelectObject(m);
  }
  // Without a single success the loop would only have tested failures, so this proves the largest
  // allowances were enough.
  EXPECT_GT(made, 0);
}

TEST_F(CalcCommandTest, NewParameterAndANumberTypedAsACalculationAreParameters) {
  g_parameterValue = 2.5;
  const int depth = UndoDepth(page());
  // Flag 8 goes straight to the parameter dialog.
  ASSERT_EQ(Run(8), 1);
  EXPECT_EQ(g_calculator.calls, 0);  // the parameter dialog, not the calculator
  EXPECT_EQ(UndoDepth(page()), depth + 1);
  ASSERT_EQ(Made(kCodeIndependent).size(), 1u);
  SketchObject* p = Made(kCodeIndependent)[0];
  EXPECT_TRUE(IsParameter(p));
  EXPECT_DOUBLE_EQ(GetParameterValue(p), 2.5);
  EXPECT_EQ(CalculationDataOf(p)->settings.increment, 1);
  // Cancelling the dialog makes the command return 0 and adds no undo step.
  g_parameterAnswer = 0;
  EXPECT_EQ(Run(8), 0);
  EXPECT_EQ(UndoDepth(page()), depth + 1);

  // A lone number refers to nothing, so the result is an independent parameter and not a
  // calculation.
  g_calculator = {false, false, Tokens("7"), true};
  ASSERT_EQ(Run(0), 1);
  EXPECT_TRUE(IsParameter(Made(kCodeIndependent).back()));
}

TEST_F(CalcCommandTest, EditingAFunctionRebuildsItsDerivative) {
  g_calculator = {false, false, Tokens("x^3"), true};
  ASSERT_EQ(Run(kCalcFlagFunction), 1);
  EXPECT_EQ(g_calculator.title, 36);
  SketchObject* f = Made(kCodeIndependent).back();
  EXPECT_EQ(f->type, 54);
  DeselectAll();
  SelectObject(f);
  // Command 50 makes the derivative of the selected function: x^3 becomes 3*x^2.
  ASSERT_EQ(GetCommandHandler(50)(0), 1);
  SketchObject* d = Made(kCodeDerivative).back();
  EXPECT_EQ(TokensOf(d), Tokens("3*x^2"));

  // A derivative cannot be edited.
  DeselectAll();
  SelectObject(d);
  EXPECT_EQ(Run(kCalcFlagEdit | kCalcFlagFunction), 0);
  EXPECT_EQ(Alerts(), std::vector<int64_t>{135});
  // The count is still 1 from creating the function, so the edit was refused before the calculator
  // opened.
  EXPECT_EQ(g_calculator.calls, 1);

  DeselectAll();
  SelectObject(f);
  const int depth = UndoDepth(page());
  // Clearing is needed here because the calculator starts with x^3 in it. Changing the function to
  // x^4 also rebuilds the derivative to 4*x^3 within the same undo step, so a single undo restores
  // both.
  g_calculator = {false, true, Tokens("x^4"), true};
  ASSERT_EQ(Run(kCalcFlagEdit | kCalcFlagFunction), 1);
  EXPECT_EQ(g_calculator.title, 38);
  EXPECT_EQ(TokensOf(f), Tokens("x^4"));
  EXPECT_EQ(TokensOf(d), Tokens("4*x^3"));
  EXPECT_EQ(UndoDepth(page()), depth + 1);
  ASSERT_EQ(UndoCommand(0), kResultOk);
  EXPECT_EQ(TokensOf(f), Tokens("x^3"));
  EXPECT_EQ(TokensOf(d), Tokens("3*x^2"));
}

TEST_F(CalcCommandTest, ACalculationCannotReferToWhatDependsOnIt) {
  SketchObject* m = Length(3);
  SketchObject* other = Length(5);
  // The chain is m, then c, then two objects that use c. Letting c refer to either of them, or to
  // itself, would make a cycle, so building the candidates must leave those three unmarked.
  SketchObject* c = Calc(Tokens("m0+1"), {m});
  SketchObject* dependent = Calc(Tokens("m0*2"), {c});
  SketchObject* function = Function("x+m0", {c});
  SelectObject(other);
  SelectObject(m);
  CalcDefinition d = {};
  const CalculationKindData* data = CalculationDataOf(c);
  // Works on a copy because building the candidates renumbers the references in the definition,
  // and the object's own tokens must not change with it.
  ASSERT_TRUE(CopyCalcDefinition(&d, CalcDefinition{data->form, data->tokenCount, data->tokens, data->tokenCount}));
  HandleList candidates = 0;
  ASSERT_TRUE(BuildCalcCandidates(c, &d, &candidates));
  EXPECT_FALSE(ObjectInMarkSet(kSetCalculationEdit, c));
  EXPECT_FALSE(ObjectInMarkSet(kSetCalculationEdit, dependent));
  EXPECT_FALSE(ObjectInMarkSet(kSetCalculationEdit, function));
  EXPECT_TRUE(ObjectInMarkSet(kSetCalculationEdit, other));
  EXPECT_TRUE(ObjectInMarkSet(kSetCalculationEdit, m));
  // Each added at the front: the parents (m), then the selected ones not there yet (other).
  ASSERT_EQ(ListCount(candidates), 2u);
  EXPECT_EQ(ObjectAt(candidates, 0), other);
  EXPECT_EQ(ObjectAt(candidates, 1), m);
  EXPECT_EQ(std::vector<CalcToken>(d.tokens, d.tokens + d.count), Tokens("m1+1"));  // re-indexed to the list

  // Picking while the calculator runs: candidates only.
  CurrentCalculatorRun() = {true, c};
  ASSERT_TRUE(BeginCalcEditor(&d, candidates, "c", nullptr, nullptr));
  // The dependent calculation was never marked as a candidate, so both hovering and picking return
  // 0.
  EXPECT_EQ(CalcPickHover(dependent, nullptr), 0);
  EXPECT_EQ(CalcPickObject(dependent), 0);
  EXPECT_EQ(CalcPickHover(other, nullptr), 1);
  EXPECT_EQ(CalcPickObject(other), ValueToken(0));
  SketchObject* free = Length(7);
  // This object was made after the candidates were built, so it must be marked by hand before it
  // can be picked. It goes to the end of the list as number 2, which keeps the references already
  // in the expression valid.
  MarkObject(kSetCalculationEdit, free, 0);
  EXPECT_EQ(CalcPickObject(free), ValueToken(2));  // appended, and selected
  EXPECT_TRUE(IsSelected(free));
  EXPECT_EQ(ListCount(GetCalcEditorCandidates()), 3u);
  candidates = GetCalcEditorCandidates();  // the list grew where the editor keeps it
  EndCalcEditor(nullptr);
  CurrentCalculatorRun() = {};
  ClearMarks(kSetCalculationEdit);
  ListFree(&candidates);
  FreeCalcDefinition(&d);
}

TEST_F(CalcCommandTest, PlotNewFunctionNeedsACoordinateSystemOfItsKind) {
  g_calculator = {false, false, Tokens("x^2"), true};
  const size_t objects = OrderOf(page()).size();
  // With no marked system there is nothing to plot on, so the command fails and must not leave the
  // new function behind.
  EXPECT_EQ(Run(kCalcFlagFunction | kCalcFlagPlot), 0);
  EXPECT_EQ(OrderOf(page()).size(), objects);
  // On a marked polar system the new function is r = f(theta), and it plots there.
  MarkedSystem(kGridPolar);
  ASSERT_EQ(Run(kCalcFlagFunction | kCalcFlagPlot), 1);
  ASSERT_EQ(Made(kCodeFunctionPlot).size(), 1u);
  EXPECT_EQ(CalculationDataOf(FirstParent(Made(kCodeFunctionPlot)[0]))->form, kFormROfTheta);
  // Removes the polar system from the slot, so the next run sees only the square one and makes a
  // function of x instead.
  ClearMarks(kSlotCoordinateSystem);

  SketchObject* system = MarkedSystem(kGridSquare);
  const int depth = UndoDepth(page());
  const size_t before = OrderOf(page()).size();
  ASSERT_EQ(Run(kCalcFlagFunction | kCalcFlagPlot), 1);
  EXPECT_EQ(UndoDepth(page()), depth + 1);
  ASSERT_EQ(OrderOf(page()).size(), before + 2);
  // The function is created first because the plot has it as first parent, with the coordinate
  // system as second. One undo removes the two together.
  SketchObject* f = OrderOf(page())[before];
  SketchObject* plot = OrderOf(page())[before + 1];
  EXPECT_EQ(SelectionOf(page()).size(), 2u);
  EXPECT_EQ(f->constructionCode, kCodeIndependent);  // no parents
  EXPECT_EQ(CalculationDataOf(f)->form, kFormYOfX);
  EXPECT_EQ(plot->constructionCode, kCodeFunctionPlot);
  EXPECT_EQ(ObjectAt(plot->parents, 0), f);
  EXPECT_EQ(ObjectAt(plot->parents, 1), system);
  ASSERT_EQ(UndoCommand(0), kResultOk);
  EXPECT_EQ(OrderOf(page()).size(), before);

  // A function with parents is row 75.
  SketchObject* m = Length(2);
  SelectObject(m);
  g_calculator = {false, false, Tokens("m0*x"), true};
  ASSERT_EQ(Run(kCalcFlagFunction | kCalcFlagPlot), 1);
  // The reference to m gives the function a parent, so its construction code is no longer the
  // independent one.
  EXPECT_EQ(Made(kCodeFunction).size(), 1u);
}

TEST_F(CalcCommandTest, TheTrigonometryQuestion) {
  Units(kUnitPixels, kAngleDegrees);
  MarkedSystem(kGridSquare);
  // The answer is queued before the command runs. Yes changes the page's angle unit to radians,
  // which is why the next run has no reason to ask.
  ui_.QueueAnswerFor("ShowMessageBox", 1);  // Yes
  g_calculator = {false, false, Tokens("sin(x)"), true};
  ASSERT_EQ(Run(kCalcFlagFunction | kCalcFlagPlot), 1);
  EXPECT_EQ(ui_.CallsNamed("ShowMessageBox").size(), 1u);
  EXPECT_EQ(page()->prefs.angleUnit, kAngleRadians);
  // Radians: not asked.
  ASSERT_EQ(Run(kCalcFlagFunction | kCalcFlagPlot), 1);
  EXPECT_EQ(ui_.CallsNamed("ShowMessageBox").size(), 1u);
  // Degrees again and No: asked once, then not for the rest of the run.
  Units(kUnitPixels, kAngleDegrees);
  ui_.QueueAnswerFor("ShowMessageBox", 0);
  ASSERT_EQ(Run(kCalcFlagFunction | kCalcFlagPlot), 1);
  EXPECT_EQ(page()->prefs.angleUnit, kAngleDegrees);
  ASSERT_EQ(Run(kCalcFlagFunction | kCalcFlagPlot), 1);
  // The total is two questions: one answered Yes and one answered No. The run just before this
  // adds none, although the page is still in degrees.
  EXPECT_EQ(ui_.CallsNamed("ShowMessageBox").size(), 2u);
  // Plot Functions asks the same way (the No is remembered).
  DeselectAll();
  SelectObject(Made(kCodeIndependent).back());
  // Command 49 plots the selected function, the last sin(x) made, and shares the remembered answer
  // with the calculator command, so the count stays at 2.
  GetCommandHandler(49)(0);
  EXPECT_EQ(ui_.CallsNamed("ShowMessageBox").size(), 2u);
}

}  // namespace
