// The calculator's expression editor: keys and automatic brackets, typing
// names, the keypad flags, the display, the mouse with double clicks and
// drags, the pop-up menus, and writing the expression back.
#include "kinds/values/calc_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/services/command_refresh.h"
#include "kinds/values/calculations.h"
#include "tests/kinds/calc/calc_test_tokens.h"
#include "tests/kinds/value_object_fixture.h"
#include "text/labels/auto_labels.h"
#include "text/markup/markup_node.h"

namespace {

constexpr TextRect kDisplay = {0, 0, 600, 40};

class CalcEditorTest : public ValueObjectTest {
 protected:
  ~CalcEditorTest() override {
    EndCalcEditor(nullptr);
    ListFree(&candidates_);
  }

  /* Starts editing the tokens in the form, drawn in a wide display. */
  void Begin(const std::vector<CalcToken>& tokens, int32_t form = kFormPlain, std::string_view name = "f") {
    std::vector<CalcToken> copy = tokens;
    CalcDefinition d = {form, static_cast<int32_t>(copy.size()), copy.data(), static_cast<int32_t>(copy.size())};
    ASSERT_TRUE(BeginCalcEditor(&d, candidates_, name, CountRedraws, &redraws_));
    DrawCalcExpression(&port_, &kDisplay);
  }
  static void CountRedraws(void* user) { ++*static_cast<int*>(user); }

  static std::vector<CalcToken> Edited() {
    std::vector<CalcToken> out(static_cast<size_t>(GetCalcEditorTokens(nullptr, 0)));
    GetCalcEditorTokens(out.data(), static_cast<int32_t>(out.size()));
    return out;
  }
  static std::pair<int32_t, int32_t> Selection() {
    int32_t a = 0, b = 0;
    GetCalcSelection(&a, &b);
    return {a, b};
  }
  static std::vector<int32_t> Flags() {
    int32_t flags[kKeypadFlagCount];
    GetCalcKeypadState(flags, nullptr);
    return std::vector<int32_t>(flags, flags + kKeypadFlagCount);
  }
  static std::string Display() {
    Tree tree(BuildCalcDisplayMarkup());
    return tree ? PlainTextOf(tree.get()) : "(null)";
  }
  void Type(std::string_view text) {
    for (char c : text) CalcEditorTypeChar(static_cast<uint8_t>(c), &port_);
  }
  void Key(int32_t key, bool shift = false) { CalcEditorKey(key, shift, &port_); }

  HandleList candidates_ = 0;
  int redraws_ = 0;
};

TEST_F(CalcEditorTest, BracketsComeInPairs) {
  Begin({});
  ASSERT_TRUE(InsertCalcToken(kTokenOpen, &port_));
  EXPECT_EQ(Edited(), (std::vector<CalcToken>{kTokenOpen, kTokenClose}));
  EXPECT_EQ(Selection(), std::make_pair(1, 1));
  InsertCalcToken(2, &port_);
  InsertCalcToken(kTokenClose, &port_);  // steps over the closing bracket
  EXPECT_EQ(Edited(), Tokens("(2)"));
  EXPECT_EQ(Selection(), std::make_pair(3, 3));
  // A function opens its own bracket; Backspace over it with an empty argument takes the bracket too.
  EndCalcEditor(nullptr);
  Begin({FunctionToken(kFnSin), kTokenClose});
  SetCalcSelection(1, 1, &port_);
  Key(kCalcKeyBackspace);
  EXPECT_TRUE(Edited().empty());
  // Delete of an opener whose bracket still has a partner elsewhere keeps it.
  EndCalcEditor(nullptr);
  Begin(Tokens("((2)"));
  SetCalcSelection(0, 0, &port_);
  Key(kCalcKeyDelete);
  EXPECT_EQ(Edited(), Tokens("(2)"));
}

TEST_F(CalcEditorTest, KeysMoveSelectAndDelete) {
  Begin(Tokens("12+34"));
  EXPECT_EQ(Selection(), std::make_pair(5, 5));
  Key(kCalcKeyLeft);
  Key(kCalcKeyLeft, true);
  EXPECT_EQ(Selection(), std::make_pair(3, 4));
  Key(kCalcKeyLeft);  // collapses to the start
  EXPECT_EQ(Selection(), std::make_pair(3, 3));
  Key(kCalcKeyEnd, true);
  EXPECT_EQ(Selection(), std::make_pair(3, 5));
  Key(kCalcKeyBackspace);
  EXPECT_EQ(Edited(), Tokens("12+"));
  Key(kCalcKeySelectAll);
  EXPECT_EQ(Selection(), std::make_pair(0, 3));
  Key(kCalcKeyRight);
  EXPECT_EQ(Selection(), std::make_pair(3, 3));
  Key(kCalcKeyHome);
  Key(kCalcKeyDelete);
  EXPECT_EQ(Edited(), Tokens("2+"));
  // The first edit after a caret movement marks command-state group 6 stale.
  Key(kCalcKeyEnd);
  ClearStaleCommandGroups();
  InsertCalcToken(5, &port_);
  EXPECT_TRUE(StaleCommandGroups() & (1u << 6));
  ClearStaleCommandGroups();
  InsertCalcToken(5, &port_);
  EXPECT_FALSE(StaleCommandGroups() & (1u << 6));
}

TEST_F(CalcEditorTest, UpAndDownFollowTheLines) {
  Begin(Tokens("1111111111+2222222222+3333333333"));
  const TextRect narrow = {0, 0, 90, 200};
  DrawCalcExpression(&port_, &narrow);
  Key(kCalcKeyHome);
  Key(kCalcKeyDown);
  const int32_t below = Selection().first;
  EXPECT_GT(below, 0);
  EXPECT_LT(below, 32);
  Key(kCalcKeyUp);
  EXPECT_EQ(Selection().first, 0);
  Key(kCalcKeyUp);  // above the first line: the start
  EXPECT_EQ(Selection().first, 0);
  for (int i = 0; i < 10; ++i) Key(kCalcKeyDown);
  EXPECT_EQ(Selection().first, 32);  // below the last line: the end
}

TEST_F(CalcEditorTest, TypingNames) {
  Begin({});
  EXPECT_TRUE(CalcEditorTypeChar('s', &port_));  // sin, sqrt and sgn: nothing yet
  EXPECT_TRUE(Edited().empty());
  EXPECT_TRUE(CalcEditorTypeChar('i', &port_));
  EXPECT_EQ(Edited(), (std::vector<CalcToken>{FunctionToken(kFnSin), kTokenClose}));
  Type("2");
  EXPECT_EQ(Edited(), (std::vector<CalcToken>{FunctionToken(kFnSin), 2, kTokenClose}));
  EndCalcEditor(nullptr);

  Begin({}, kFormYOfX);
  Type("x+ab");
  EXPECT_EQ(Edited(), (std::vector<CalcToken>{kTokenVariable, OperatorToken(kOpPlus), FunctionToken(kFnAbs),
                                               kTokenClose}));
  EndCalcEditor(nullptr);

  // Units by their names after a number; a key character that its flag forbids is not used.
  Begin({});
  Type("30");
  EXPECT_TRUE(CalcEditorTypeChar(0x5EA6, &port_));  // 度
  EXPECT_EQ(Edited(), (std::vector<CalcToken>{3, 0, kClassAngleUnit + 1}));
  EXPECT_FALSE(CalcEditorTypeChar(')', &port_));
  EXPECT_FALSE(CalcEditorTypeChar(0xD800, &port_));  // never a character
  Type("*p");
  EXPECT_EQ(Edited().back(), kTokenPi);
}

TEST_F(CalcEditorTest, KeypadFlags) {
  SketchObject* m = Build(kCodeMeasureLength, {Segment(0, 0, 3, 4)});
  ASSERT_TRUE(ListAppendObject(&candidates_, m));
  Begin({ValueToken(0)});
  std::vector<int32_t> f = Flags();
  EXPECT_EQ(f[kKeypadDigits], 0);
  EXPECT_EQ(f[kKeypadOperand], 0);
  EXPECT_EQ(f[kKeypadOperators], 1);
  EXPECT_EQ(f[kKeypadOk], 1);
  EndCalcEditor(nullptr);

  Begin({1});
  f = Flags();
  for (int32_t flag : {kKeypadDigits, kKeypadPoint, kKeypadOperators, kKeypadOperand, kKeypadOk, kKeypadSelection}) {
    EXPECT_EQ(f[flag], 1) << flag;
  }
  SetCalcSelection(0, 0, &port_);
  EXPECT_EQ(Flags()[kKeypadSelection], 0);
  int32_t flags[kKeypadFlagCount];
  GetCalcKeypadState(flags, nullptr);
  EXPECT_FALSE(GetCalcKeypadState(flags, nullptr));  // the changed mark is cleared
  EndCalcEditor(nullptr);

  Begin({});
  EXPECT_EQ(Flags()[kKeypadSelection], 0);
  EXPECT_EQ(Flags()[kKeypadOk], 0);
  EXPECT_EQ(Flags()[kKeypadClose], 0);
  EndCalcEditor(nullptr);
  Begin(Tokens("(2"));
  EXPECT_EQ(Flags()[kKeypadClose], 1);
  EXPECT_EQ(Flags()[kKeypadOk], 1);  // an open bracket is closed when the expression is accepted
}

TEST_F(CalcEditorTest, TheDisplay) {
  SetCurrentPageUnits({kUnitPixels, kAngleRadians});
  Begin(Tokens("2+"));
  EXPECT_EQ(Display(), "2 ...?");
  EndCalcEditor(nullptr);
  Begin(Tokens("2+3"));
  EXPECT_EQ(Display(), "2+3 = 5.0000");
  EndCalcEditor(nullptr);
  Begin({FunctionToken(kFnSin), 5});
  EXPECT_EQ(Display(), "sin(5) = -0.9589");
  EndCalcEditor(nullptr);
  Begin(Tokens("sqrt(~1)"));
  EXPECT_EQ(Display(), "sqrt(-1) = undefined");
  EndCalcEditor(nullptr);
  Begin({}, kFormYOfX, "g");
  EXPECT_EQ(Display(), "g(x) = ");
  EndCalcEditor(nullptr);
  Begin({kTokenClose}, kFormYOfX, "g");
  EXPECT_EQ(Display(), "g(x) =  ...?");

  // A displayed value that changes is noticed within half a second.
  EndCalcEditor(nullptr);
  SketchObject* a = Point(0, 0);
  SketchObject* m = Build(kCodeMeasureLength, {Build(kCodeSegment, {a, Point(3, 4)})});
  ASSERT_TRUE(ListAppendObject(&candidates_, m));
  Begin({ValueToken(0), OperatorToken(kOpTimes), 2});
  const std::string shown = Display();
  EXPECT_NE(shown.find(" = 10.0000 pixels"), std::string::npos) << shown;
  int32_t status = -1;
  EXPECT_FALSE(GetCalcCompileStatus(&status));
  EXPECT_EQ(status, kCompileOk);
  Drag(a, 1, 0);
  EXPECT_FALSE(CalcEditorIdle(&port_));
  ui_.AdvanceTick(600);
  EXPECT_TRUE(CalcEditorIdle(&port_));
}

TEST_F(CalcEditorTest, DoubleClicksSelectNumbers) {
  Begin({3, OperatorToken(kOpTimes), OperatorToken(kOpMinus), 1, 2, kTokenPoint, 5});
  const TextPoint end = {590, 10};  // past every cell: the caret goes to the end
  CalcEditorMouseDown(end, false, &port_);
  CalcEditorMouseUp(end, &port_);
  ui_.AdvanceTick(100);
  CalcEditorMouseDown({end.x + 3, end.y - 2}, false, &port_);
  EXPECT_EQ(Selection(), std::make_pair(2, 7));  // "-12.5": the minus follows an operator
  CalcEditorMouseUp(end, &port_);

  // Too far away or too late: a plain click.
  ui_.AdvanceTick(1000);
  CalcEditorMouseDown(end, false, &port_);
  CalcEditorMouseUp(end, &port_);
  ui_.AdvanceTick(600);
  CalcEditorMouseDown(end, false, &port_);
  EXPECT_EQ(Selection(), std::make_pair(7, 7));
  CalcEditorMouseUp(end, &port_);
  ui_.AdvanceTick(100);
  CalcEditorMouseDown({end.x, end.y + 6}, false, &port_);
  EXPECT_EQ(Selection(), std::make_pair(7, 7));
  CalcEditorMouseUp(end, &port_);
}

TEST_F(CalcEditorTest, DraggingExtendsTheSelection) {
  Begin(Tokens("12+34"));
  CalcEditorMouseDown({0, 10}, false, &port_);
  EXPECT_EQ(Selection(), std::make_pair(0, 0));
  ui_.AdvanceTick(300);
  CalcEditorMouseMove({590, 10}, &port_);
  EXPECT_EQ(Selection(), std::make_pair(0, 5));
  EXPECT_GT(redraws_, 0);
  CalcEditorMouseUp({590, 10}, &port_);
  CalcEditorMouseMove({0, 10}, &port_);  // the button is up: nothing follows
  EXPECT_EQ(Selection(), std::make_pair(0, 5));
  // Typing over a selection replaces it.
  InsertCalcToken(7, &port_);
  EXPECT_EQ(Edited(), std::vector<CalcToken>{7});
}

TEST_F(CalcEditorTest, ThePopupMenus) {
  SketchObject* m = Build(kCodeMeasureLength, {Segment(0, 0, 3, 4)});
  ASSERT_TRUE(ListAppendObject(&candidates_, m));
  static std::vector<std::string> entries;
  entries.clear();
  ui_.Services().AppendPopupMenuItem = [](void*, int32_t type, const char* text, int32_t checked, int32_t,
                                          int32_t* next, int32_t* id) -> int32_t {
    entries.push_back(type == 0 ? "-" : std::string(text) + (checked ? "*" : ""));
    *id = (*next)++;
    return 1;
  };
  Begin({}, kFormYOfX);
  int32_t counter = 100;
  ASSERT_TRUE(BuildCalcPopupItems(nullptr, kCalcPopupValues, &counter));
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[0], "x");
  EXPECT_EQ(entries[4], "New Parameter...");
  EXPECT_EQ(CalcPopupItemObject(102), m);  // the measurement's entry (after the variable and a separator)
  EXPECT_NE(CalcPopupItemMarkup(102), nullptr);
  ASSERT_TRUE(PickCalcPopupItem(102, &port_));
  EXPECT_EQ(Edited(), std::vector<CalcToken>{ValueToken(0)});
  EXPECT_FALSE(PickCalcPopupItem(104, &port_));  // "New Parameter..." without the commands makes nothing
  EXPECT_FALSE(PickCalcPopupItem(999, &port_));

  entries.clear();
  ASSERT_TRUE(BuildCalcPopupItems(nullptr, kCalcPopupForms, &counter));
  EXPECT_EQ(entries, (std::vector<std::string>{"y = f(x)*", "x = f(y)", "-", "r = f(theta)", "theta = f(r)"}));
  ASSERT_TRUE(PickCalcPopupItem(counter - 2, &port_));
  EXPECT_EQ(GetCalcEditorMode(), kFormROfTheta);

  entries.clear();
  ASSERT_TRUE(BuildCalcPopupItems(nullptr, kCalcPopupFunctions, &counter));
  EXPECT_EQ(entries.size(), 13u + 1);  // no function objects: the built-ins with a separator after Arctan
  entries.clear();
  ASSERT_TRUE(BuildCalcPopupItems(nullptr, kCalcPopupUnits, &counter));
  EXPECT_EQ(entries.size(), 6u);

  // An entry that cannot be added drops the whole list.
  ui_.Services().AppendPopupMenuItem = [](void*, int32_t, const char*, int32_t, int32_t, int32_t*, int32_t*) {
    return int32_t{0};
  };
  EXPECT_FALSE(BuildCalcPopupItems(nullptr, kCalcPopupValues, &counter));
  EXPECT_EQ(CalcPopupItemMarkup(102), nullptr);
}

TEST_F(CalcEditorTest, WritingBackClosesBracketsAndNeverOverruns) {
  Begin({FunctionToken(kFnSin), 5, OperatorToken(kOpPlus), kTokenOpen, 1});
  CalcDefinition d = {kFormPlain, 0, nullptr, 0};
  ASSERT_TRUE(ReserveCalcTokens(&d, 1));
  ASSERT_TRUE(EndCalcEditor(&d));
  EXPECT_EQ(std::vector<CalcToken>(d.tokens, d.tokens + d.count),
            (std::vector<CalcToken>{FunctionToken(kFnSin), 5, OperatorToken(kOpPlus), kTokenOpen, 1, kTokenClose,
                                    kTokenClose}));
  FreeCalcDefinition(&d);

  // A long expression grows the definition it is written to.
  std::vector<CalcToken> many;
  for (int i = 0; i < 600; ++i) many.push_back(kTokenOpen);
  Begin(many);
  ASSERT_TRUE(ReserveCalcTokens(&d, 1));
  ASSERT_TRUE(EndCalcEditor(&d));
  EXPECT_GE(d.count, 600);
  EXPECT_LE(d.count, 1201);  // the closing loop is bounded by the openers
  FreeCalcDefinition(&d);

  // Short of memory: false and the definition as it was.
  Begin(Tokens("1+2"));
  ASSERT_TRUE(ReserveCalcTokens(&d, 1));
  d.tokens[0] = 9;
  d.count = 1;
  {
    AllocFaultPlan plan;
    plan.exhausted = true;
    ScopedAllocFaults faults(plan);
    EXPECT_FALSE(EndCalcEditor(&d));
  }
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.tokens[0], 9);
  FreeCalcDefinition(&d);
}

TEST_F(CalcEditorTest, ShortOfMemoryTheExpressionStays) {
  Begin(Tokens("12"));
  std::vector<CalcToken> expected = Edited();
  for (int i = 0; i < 20; ++i) {  // fill the cells to the array's end (two tokens and room for 20)
    InsertCalcToken(1, &port_);
    expected.push_back(1);
  }
  {
    AllocFaultPlan plan;
    plan.exhausted = true;
    ScopedAllocFaults faults(plan);
    EXPECT_FALSE(InsertCalcToken(3, &port_));
  }
  EXPECT_EQ(Edited(), expected);
  EXPECT_EQ(Flags(), std::vector<int32_t>(kKeypadFlagCount, 0));
  EXPECT_TRUE(InsertCalcToken(3, &port_));
}

TEST_F(CalcEditorTest, DrawingShadesValuesAndShowsTheCaret) {
  SketchObject* m = Build(kCodeMeasureLength, {Segment(0, 0, 3, 4)});
  ASSERT_TRUE(ListAppendObject(&candidates_, m));
  port_.calls.clear();
  Begin({ValueToken(0), OperatorToken(kOpPlus), 1});
  EXPECT_GE(port_.CallsOf("fill").size(), 2u);  // the background and the shaded value
  EXPECT_EQ(port_.CallsOf("xorLine").size(), 1u);
  port_.calls.clear();
  ui_.AdvanceTick(600);
  CalcEditorIdle(&port_);  // the caret blinks off: drawn once more (XOR)
  ASSERT_EQ(port_.calls.size(), 1u);
  EXPECT_EQ(port_.calls[0].op, "xorLine");
}

}  // namespace
