// Derivatives: the infix writer and its numbers, the two templates, the
// derivative objects and their parents, the Derivative command as one undo
// step, rebuilding with progress and one alert, and the edit block of undo
// entry 16 that swaps a function's and its derivatives' definitions.
#include "kinds/definitions/derivatives.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/engine_memory.h"
#include "core/commands/command_table.h"
#include "core/model/selection.h"
#include "core/services/progress_record.h"
#include "core/undo/undo.h"
#include "kinds/definitions/calc_edits.h"
#include "kinds/definitions/infix_writer.h"
#include "tests/kinds/definitions/calc_objects_fixture.h"
#include "tests/kinds/rewrite/rewrite_test_util.h"
#include "tests/support/undo_inspect.h"

namespace {

// The expected rows use raw token values instead of the text tokenizer. In them 0 to 9 are digits,
// 10 is the decimal point, and 11 and 12 are the opening and closing bracket.
constexpr CalcToken kMinusToken = 0x1005, kTimesToken = 0x1002, kPowerToken = 0x1004;

// Writes v into an empty plain definition and copies the tokens out before the definition is
// freed. For an infinity or NaN the writer must refuse and the count stays 0, so the result is an
// empty list.
std::vector<CalcToken> NumberTokens(double v) {
  CalcDefinition d = {kFormPlain, 0, nullptr, 0};
  EXPECT_EQ(WriteNumberTokens(v, &d), std::isfinite(v));
  std::vector<CalcToken> tokens(d.tokens, d.tokens + d.count);
  FreeCalcDefinition(&d);
  return tokens;
}

TEST(InfixWriterTest, NumbersReadBackAsTheSameDouble) {
  // Covers both notations: 100 and 12345678 stay plain digits, while 1e-06 and 1e20 become a
  // bracketed product with a power of ten, such as (1*10^-6). The brackets keep the product whole
  // inside a larger formula.
  const struct {
    double value;
    std::vector<CalcToken> tokens;
  } rows[] = {
      {1e-06, {11, 1, kTimesToken, 1, 0, kPowerToken, kMinusToken, 6, 12}},
      {0.005, {0, 10, 0, 0, 5}},
      {100, {1, 0, 0}},
      {-3, {kMinusToken, 3}},
      {1e20, {11, 1, kTimesToken, 1, 0, kPowerToken, 2, 0, 12}},
      {0.123456789, {0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // every digit kept: no "%.7g" rounding
      {12345678, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& r : rows) EXPECT_EQ(NumberTokens(r.value), r.tokens) << r.value;
  EXPECT_TRUE(NumberTokens(INFINITY).empty());
  EXPECT_TRUE(NumberTokens(NAN).empty());
  // These values need many digits or a large exponent. Each is written, compiled and evaluated
  // again. The tolerance of 1e-15 of the value, a few units in the last place, leaves room for
  // rounding in the product with a power of ten.
  for (double v : {0.1 + 0.2, -2.5e-300, 1.0 / 3, 6.02214076e23}) {
    std::vector<CalcToken> t = NumberTokens(v);
    CalcDefinition d = DefinitionOf(t);
    CompiledExpression c = {};
    HandleList parents = 0;
    int32_t at = 0;
    ASSERT_EQ(CompileCalculation(&d, 0, nullptr, &c, &parents, &at), kCompileOk) << v;
    double read = 0;
    ASSERT_TRUE(EvaluateCalculation(&c, ParentsOfArray(nullptr, 0), &read));
    EXPECT_NEAR(read, v, std::fabs(v) * 1e-15) << v;
    FreeCompiledExpression(&c);
  }
}

TEST(InfixWriterTest, AMinusOfAPowerOfANumberKeepsItsBrackets) {
  // A plain TEST has no fixture to set the page's units, so they are set here before anything
  // compiles, and the last line sets degrees again.
  SetCurrentPageUnits({kUnitPixels, kAngleRadians});
  RewriteBuffer b = ExpressionBuffer("~(2^x) + (3 - x)", false);
  std::vector<CalcToken> written = WrittenTokens(b);
  // Right operand of plus first; minus left first; the minus before 2 ^ x bracketed, or 2 would read as -2.
  EXPECT_EQ(written, Tokens("3-x+~(2^x)"));
  CalcDefinition d = DefinitionOf(written, kFormYOfX);
  CompiledExpression c = {};
  HandleList parents = 0;
  int32_t at = 0;
  ASSERT_EQ(CompileCalculation(&d, 0, nullptr, &c, &parents, &at), kCompileOk);
  double w = 0, original = 0;
  // Constant slot 0 of a compiled list holds x, so it has to be filled before the list is
  // evaluated directly. EvaluateBuffer takes x as an argument instead.
  c.constants[0] = 2;
  ASSERT_TRUE(EvaluateCalculation(&c, ParentsOfArray(nullptr, 0), &w));
  ASSERT_TRUE(EvaluateBuffer(b, 2, &original));
  EXPECT_DOUBLE_EQ(w, original);
  // At x = 2 the two readings are far apart: -(2^2) + (3 - 2) is -3, while a minus bound to the 2
  // would give 4 + 1 = 5.
  EXPECT_DOUBLE_EQ(w, -4 + 1);
  FreeCompiledExpression(&c);
  FreeRewriteBuffer(&b);
  SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
}

// Adds to the calculation fixture what the command tests need: selection without drawing, exact
// derivatives in one call, and the codes of the alerts shown.
class DerivativeTest : public CalcObjectsTest {
 protected:
  DerivativeTest() {
    Units(kUnitPixels, kAngleRadians);
    // The tests select objects and run commands, so drawSelected is replaced for each kind in the
    // table, leaving selection with nothing to draw.
    for (int32_t k = 0; k < kObjectKindCount; ++k) MutableObjectKind(k)->drawSelected = DrawNothing;
  }
  static void DrawNothing(DrawPort*, SketchObject*) {}

  // Makes the approximate derivative first, then turns that same object into the exact one. It
  // expects status 0, so tests of a refused derivative call Derivative and ExactDerivative
  // themselves.
  SketchObject* Exact(SketchObject* f) {
    SketchObject* d = Derivative(f);
    EXPECT_NE(d, nullptr);
    EXPECT_EQ(ExactDerivative(d, true, nullptr), 0);
    return d;
  }
  // The first number passed to each recorded dialog call is its alert code. Codes come back in
  // call order with repeats kept, so comparing with a one-element list also proves that only one
  // alert appeared.
  std::vector<int64_t> Alerts() {
    std::vector<int64_t> codes;
    for (const RecordedCall& c : ui_.CallsNamed("ShowMessageDialog")) codes.push_back(c.numbers[0]);
    return codes;
  }
};

TEST_F(DerivativeTest, TheApproximateTemplateReadsAsTheDifferenceQuotient) {
  SketchObject* f = Function("x^3");
  SetLabelText(f, "f", false);
  SketchObject* d = Derivative(f);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->type, kTypeApproximateDerivative);
  EXPECT_EQ(d->constructionCode, kCodeDerivative);
  EXPECT_EQ(TokensOf(d), Tokens("(f0(x+0.005)-f0(x-0.005))/0.01"));
  double v = 0;
  ASSERT_TRUE(At(d, 2, &v));
  // The expected value is the quotient itself, about 12.000025, and not the true derivative 12:
  // for x^3 the template is off by the square of its half step, 0.005^2 = 0.000025.
  EXPECT_DOUBLE_EQ(v, (2.005 * 2.005 * 2.005 - 1.995 * 1.995 * 1.995) / 0.01);
}

TEST_F(DerivativeTest, ExactDerivativesOfAMeasurementAndOfADerivative) {
  SketchObject* m = Length(2.5);
  SketchObject* f = Function("m0*x", {m});
  SketchObject* fd = Exact(f);
  EXPECT_EQ(fd->type, kTypeExactDerivative);
  EXPECT_EQ(TokensOf(fd), Tokens("m1"));  // m kept as a value reference
  // The function is parent 0 of its derivative even when the formula no longer calls it. The
  // measurement therefore moves from index 0 in f to index 1 here, which is why m0 became m1.
  ASSERT_EQ(ListCount(fd->parents), 2u);
  EXPECT_EQ(ObjectAt(fd->parents, 0), f);
  EXPECT_EQ(ObjectAt(fd->parents, 1), m);
  for (double x : {-3.0, 0.0, 7.5}) {
    double v = 0;
    ASSERT_TRUE(At(fd, x, &v));
    EXPECT_DOUBLE_EQ(v, 2.5);
  }
  // x ^ 3: 3 x ^ 2, and its derivative 6 at 1.
  SketchObject* cube = Function("x^3");
  SketchObject* first = Exact(cube);
  EXPECT_EQ(TokensOf(first), Tokens("3*x^2"));
  SketchObject* second = Exact(first);
  double v = 0;
  ASSERT_TRUE(At(second, 1, &v));
  EXPECT_DOUBLE_EQ(v, 6);
  // A function that calls another is written in x alone.
  SketchObject* g = Function("f0(2*x)", {cube});
  SketchObject* gd = Exact(g);
  // The call is expanded first: (2*x)^3 is 8*x^3, whose derivative is 24*x^2.
  EXPECT_EQ(TokensOf(gd), Tokens("24*x^2"));
}

TEST_F(DerivativeTest, ACallChainOfMoreThan301ExpansionsIsTooComplex) {
  // Each call expands into the next call at the same node, all in one visit.
  SketchObject* f = Function("x+1");
  // Each pass wraps the previous function in one more call, so expanding the last one takes 290
  // steps before x+1 is reached, still within the limit.
  for (int i = 0; i < 290; ++i) f = Function("f0(x)", {f});
  SketchObject* within = Exact(f);
  EXPECT_EQ(within->type, kTypeExactDerivative);
  EXPECT_EQ(TokensOf(within), Tokens("1"));
  // Twenty more wrappers make 310 nested calls, past the limit. The derivative made above keeps
  // its own parent and is not affected.
  for (int i = 0; i < 20; ++i) f = Function("f0(x)", {f});
  SketchObject* d = Derivative(f);
  EXPECT_EQ(ExactDerivative(d, true, nullptr), kAlertTooComplex);
  EXPECT_EQ(d->type, kTypeApproximateDerivative);  // never without a definition
  EXPECT_EQ(TokensOf(d), Tokens("(f0(x+0.005)-f0(x-0.005))/0.01"));
}

TEST_F(DerivativeTest, AFunctionThatCallsItselfIsNotExpanded) {
  // Only a damaged document makes one: f calls g, which calls f.
  SketchObject* g = Function("x");
  SketchObject* f = Function("f0(x)*2", {g});
  CalculationKindData* gd = CalculationDataOf(g);
  // g was made without parents, so f becomes its parent 0, the index that the call token written
  // below refers to.
  ASSERT_TRUE(ListAppendObject(&g->parents, f));
  gd->compiled.tokens[0] = kExprConstant;  // g(x) = f(x): x, call of parent 0
  ExprToken* grown = gd->compiled.tokens;
  // The compiled list has to grow from one token to two. Reallocation may move the block, so the
  // new pointer is stored back before the count is raised.
  ASSERT_TRUE(EngineReallocT(&grown, 2 * sizeof(ExprToken), false));
  grown[1] = kExprCall + 0;
  gd->compiled.tokens = grown;
  gd->compiled.tokenCount = 2;
  SketchObject* d = Derivative(f);
  EXPECT_EQ(ExactDerivative(d, true, nullptr), kAlertTooComplex);
  EXPECT_EQ(d->type, kTypeApproximateDerivative);
  // Takes the hand-made link out again, so the cycle between f and g does not outlive the test.
  ListRemove(g->parents, f->handle, true);
}

TEST_F(DerivativeTest, TheDerivativeCommandIsOneUndoStepThenRebuiltExactly) {
  SketchObject* f = Function("x^3");
  SketchObject* g = Function("sin(x)");
  SelectObject(f);
  SelectObject(g);
  const int depth = UndoDepth(page());
  ASSERT_EQ(GetCommandHandler(50)(0), 1);
  // The command also rebuilds the derivatives exactly, yet the depth grows by one only: the
  // rebuild adds no undo entry of its own.
  EXPECT_EQ(UndoDepth(page()), depth + 1);
  EXPECT_EQ(PageLastDone(page())->typeWord, 2 * kTypeDerivative - 1);  // "Derivatives"
  std::vector<SketchObject*> made;
  for (SketchObject* o : OrderOf(page())) {
    if (o->constructionCode == kCodeDerivative) made.push_back(o);
  }
  ASSERT_EQ(made.size(), 2u);
  for (SketchObject* d : made) EXPECT_EQ(d->type, kTypeExactDerivative);
  EXPECT_EQ(SelectionOf(page()).size(), 2u);
  EXPECT_TRUE(Alerts().empty());
  ASSERT_EQ(UndoCommand(0), kResultOk);
  // One undo removes both derivatives and leaves just f and g: 2 + 2 - 2 = 2.
  EXPECT_EQ(OrderOf(page()).size(), made.size() + 2 - 2);
}

// Runs the command again and again with memory failing at a different point. A run either makes
// nothing and leaves the page's objects as they were, or makes a derivative that can be evaluated
// and undone.
TEST_F(DerivativeTest, OutOfMemoryLeavesADerivativeApproximateOrNone) {
  SketchObject* f = Function("sin(x)^2");
  const size_t objects = OrderOf(page()).size();
  const int depth = UndoDepth(page());
  int exact = 0;
  // Lets the first 0, 13, 26 and so on up to 1495 allocations succeed, which samples failure
  // points throughout the command without trying each one.
  for (int64_t succeed = 0; succeed < 1500; succeed += 13) {
    // The selection is set anew in each pass, so the command starts from f alone whatever the
    // previous pass left selected.
    DeselectAll();
    SelectObject(f);
    int32_t made = 0;
    {
      // The faults end with this block, so the checks and the undo below run with normal memory.
      AllocFaultPlan plan;
      plan.succeedFirst = succeed;
      ScopedAllocFaults faults(plan);
      made = GetCommandHandler(50)(0);
    }
    if (!made) {
      EXPECT_EQ(OrderOf(page()).size(), objects) << succeed;
      continue;
    }
    SketchObject* d = OrderOf(page()).back();
    ASSERT_EQ(d->constructionCode, kCodeDerivative) << succeed;
    exact += d->type == kTypeExactDerivative;
    double v = 0;
    EXPECT_TRUE(At(d, 1, &v)) << succeed;  // exact or approximate, it has a definition
    ASSERT_EQ(UndoCommand(0), kResultOk);
    EXPECT_EQ(OrderOf(page()).size(), objects) << succeed;
    EXPECT_EQ(UndoDepth(page()), depth) << succeed;
  }
  // Guards the sweep itself: at least one run must have had enough memory to finish the exact
  // form, or only the fallback would have been tested.
  EXPECT_GT(exact, 0);
}

// The progress service's record, given when the rebuild asks for one.
ProgressRecord g_progress;
// Hands out the same static record whatever the arguments are, so the pointer stays valid after
// the call returns.
void GiveProgress(int32_t, int32_t, int32_t, ProgressRecord** record) { *record = &g_progress; }

TEST_F(DerivativeTest, AnInterruptedRebuildShowsOneAlertAndLeavesTheRestApproximate) {
  ui_.Services().BeginProgress = GiveProgress;  // its step answers no: the interrupt key was pressed
  SketchObject* f = Function("x^3");
  SketchObject* g = Function("sin(x)");
  SelectObject(f);
  SelectObject(g);
  ASSERT_EQ(GetCommandHandler(50)(0), 1);
  int approximate = 0;
  for (SketchObject* o : OrderOf(page())) {
    if (o->constructionCode == kCodeDerivative) approximate += o->type == kTypeApproximateDerivative;
  }
  // Both stay approximate because the interruption comes before the first rebuild is finished. The
  // command still answers 1 and its objects remain.
  EXPECT_EQ(approximate, 2);
  EXPECT_EQ(Alerts(), std::vector<int64_t>{kAlertInterrupted});
  // An interrupted rebuild must still close its progress display, and only once for the whole
  // batch.
  EXPECT_EQ(ui_.CallsNamed("EndProgress").size(), 1u);
}

TEST_F(DerivativeTest, EditingAFunctionRebuildsItsDerivativesInTheSameUndoStep) {
  SketchObject* f = Function("x^3");
  SketchObject* d = Exact(f);
  // dd depends on d, which depends on f, so the edit must rebuild d before dd: x^4 gives 4*x^3,
  // and that gives 12*x^2.
  SketchObject* dd = Exact(d);
  std::vector<CalcToken> tokens = Tokens("x^4");
  CalcDefinition def = DefinitionOf(tokens, kFormYOfX);
  CalcDefinition owned = {};
  // The edit is given a definition with its own copy of the tokens. The test does not free owned,
  // compiled or parents after handing them over.
  ASSERT_TRUE(CopyCalcDefinition(&owned, def));
  CompiledExpression compiled = {};
  HandleList parents = 0;
  int32_t at = 0;
  ASSERT_EQ(CompileCalculation(&owned, 0, nullptr, &compiled, &parents, &at), kCompileOk);
  const int depth = UndoDepth(page());
  ASSERT_EQ(RecordCalculationEdit(f, parents, &owned, &compiled), kResultOk);
  EXPECT_EQ(UndoDepth(page()), depth + 1);
  EXPECT_EQ(TokensOf(f), Tokens("x^4"));
  EXPECT_EQ(TokensOf(d), Tokens("4*x^3"));
  EXPECT_EQ(d->type, kTypeExactDerivative);
  EXPECT_EQ(TokensOf(dd), Tokens("12*x^2"));
  double v = 0;
  ASSERT_TRUE(At(dd, 1, &v));
  EXPECT_DOUBLE_EQ(v, 12);
  // One undo gives every definition back; redo the edited ones, already exact.
  ASSERT_EQ(UndoCommand(0), kResultOk);
  EXPECT_EQ(TokensOf(f), Tokens("x^3"));
  EXPECT_EQ(TokensOf(d), Tokens("3*x^2"));
  EXPECT_EQ(TokensOf(dd), Tokens("6*x"));
  ASSERT_TRUE(At(dd, 1, &v));
  EXPECT_DOUBLE_EQ(v, 6);
  ASSERT_EQ(UndoCommand(1), kResultOk);
  EXPECT_EQ(TokensOf(d), Tokens("4*x^3"));
  EXPECT_EQ(d->type, kTypeExactDerivative);
}

TEST_F(DerivativeTest, ASwapThatCannotLinkChangesNothing) {
  SketchObject* m = Length(3);
  // A calculation without parents counts as independent. Swapping in a definition that refers to m
  // must therefore change its construction code as well as its parents, and swapping back must
  // restore both.
  SketchObject* c = Calc(Tokens("2"));
  const std::vector<CalcToken> before = TokensOf(c);
  std::vector<CalcToken> tokens = Tokens("m0*2");
  CalcDefinition def = DefinitionOf(tokens);
  CalcDefinition owned = {};
  ASSERT_TRUE(CopyCalcDefinition(&owned, def));
  HandleList candidates = 0;
  ASSERT_TRUE(ListAppendObject(&candidates, m));
  CompiledExpression compiled = {};
  HandleList parents = 0;
  int32_t at = 0;
  ASSERT_EQ(CompileCalculation(&owned, candidates, nullptr, &compiled, &parents, &at), kCompileOk);
  ListFree(&candidates);
  // The record array comes from the engine's allocator because FreeFunctionEditRecords releases
  // the block at the end.
  auto* records = static_cast<CalcEditRecord*>(EngineAlloc(sizeof(CalcEditRecord), 0));
  *records = {c->handle, parents, owned.form, owned.count, owned.tokens, compiled, 46};
  CalcEditBlock block = {1, records};
  const uint32_t children = ListCount(m->children);
  {
    // The page's pool filled up while the heap refuses: m's children list cannot grow.
    AllocFaultPlan plan;
    plan.exhausted = true;
    ScopedAllocFaults faults(plan);
    std::vector<HandleList> filler;
    // Takes lists of falling size until even a single-item list is refused, so no gap is left in
    // the pool. Resetting l to 0 makes each call ask for a new list.
    for (uint32_t size : {16u, 4u, 1u}) {
      for (HandleList l = 0; ListAlloc(size, size, &l); l = 0) filler.push_back(l);
    }
    EXPECT_FALSE(SwapFunctionEditRecords(&block, false, false));
    for (HandleList& l : filler) ListFree(&l);
  }
  EXPECT_EQ(TokensOf(c), before);
  EXPECT_EQ(ListCount(c->parents), 0u);
  EXPECT_EQ(ListCount(m->children), children);
  // The record still holds the new tokens, so nothing was exchanged and the same block can be
  // tried again.
  EXPECT_EQ(block.records[0].tokens, owned.tokens);
  // With memory the same block swaps, and swapped again it is back.
  ASSERT_TRUE(SwapFunctionEditRecords(&block, false, false));
  EXPECT_EQ(TokensOf(c), Tokens("m0*2"));
  EXPECT_EQ(ObjectAt(c->parents, 0), m);
  EXPECT_EQ(c->constructionCode, kCodeCalculation);
  // A swap leaves the replaced definition in the record, so a second swap with the same block
  // restores the calculation.
  ASSERT_TRUE(SwapFunctionEditRecords(&block, true, false));
  EXPECT_EQ(TokensOf(c), before);
  EXPECT_EQ(c->constructionCode, kCodeIndependent);
  FreeFunctionEditRecords(&block);
}

TEST_F(DerivativeTest, AChangedDimensionWarnsOnceWhenSomethingDependsOnIt) {
  SketchObject* m = Length(3);
  SketchObject* c = Calc(Tokens("m0*2"), {m});
  // 1cm can only be added to a distance, so this object relies on m0*2 staying one. The edit to
  // m0*m0 turns it into an area, which triggers the warning.
  ASSERT_NE(Calc(Tokens("m0+1cm"), {c}), nullptr);  // depends on c being a distance
  EXPECT_EQ(c->type, 43);
  std::vector<CalcToken> tokens = Tokens("m0*m0");
  CalcDefinition def = DefinitionOf(tokens);
  CalcDefinition owned = {};
  ASSERT_TRUE(CopyCalcDefinition(&owned, def));
  HandleList candidates = 0;
  ASSERT_TRUE(ListAppendObject(&candidates, m));
  CompiledExpression compiled = {};
  HandleList parents = 0;
  int32_t at = 0;
  ASSERT_EQ(CompileCalculation(&owned, candidates, nullptr, &compiled, &parents, &at), kCompileOk);
  ListFree(&candidates);
  ASSERT_EQ(RecordCalculationEdit(c, parents, &owned, &compiled), kResultOk);
  EXPECT_EQ(c->type, 45);  // an area now
  EXPECT_EQ(Alerts(), std::vector<int64_t>{126});
  // Undo is no edit of the user's: no warning.
  ASSERT_EQ(UndoCommand(0), kResultOk);
  EXPECT_EQ(c->type, 43);
  EXPECT_EQ(Alerts().size(), 1u);
}

TEST_F(DerivativeTest, ANewParentAfterTheObjectMovesItAndItsDependentsBehind) {
  SketchObject* c = Calc(Tokens("2"));
  SketchObject* dependent = Calc(Tokens("m0+1"), {c});
  SketchObject* m = Length(4);  // made after both
  std::vector<CalcToken> tokens = Tokens("m0*2");
  CalcDefinition def = DefinitionOf(tokens);
  CalcDefinition owned = {};
  ASSERT_TRUE(CopyCalcDefinition(&owned, def));
  HandleList candidates = 0;
  ASSERT_TRUE(ListAppendObject(&candidates, m));
  CompiledExpression compiled = {};
  HandleList parents = 0;
  int32_t at = 0;
  ASSERT_EQ(CompileCalculation(&owned, candidates, nullptr, &compiled, &parents, &at), kCompileOk);
  ListFree(&candidates);
  // The page's order keeps parents before their dependents. m comes last here, so linking it to c
  // must move c behind m, and then the dependent behind c.
  ASSERT_EQ(RecordCalculationEdit(c, parents, &owned, &compiled), kResultOk);
  const std::vector<SketchObject*> order = OrderOf(page());
  auto position = [&](SketchObject* o) { return std::find(order.begin(), order.end(), o) - order.begin(); };
  EXPECT_LT(position(m), position(c));
  EXPECT_LT(position(c), position(dependent));
  // The dependent was 2 + 1 = 3 before the edit. The value 9 shows that it was recomputed after c,
  // from c's new value of 8.
  EXPECT_DOUBLE_EQ(ValueOf(dependent), 4 * 2 + 1);
}

}  // namespace
