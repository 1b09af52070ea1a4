// Calculation objects: made from definitions (each parent kept once, the
// references renumbered, types by dimension, parameter defaults), their
// stored record in both layouts with its refusals, their computes and
// texts, written as plain text and as mathematics.
#include "kinds/values/calculations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/object_create.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "kinds/calc/calc_evaluate.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/object_values.h"
#include "kinds/values/calculation_markup.h"
#include "tests/kinds/calc/calc_test_tokens.h"
#include "tests/kinds/value_object_fixture.h"
#include "text/editing/merge_interface.h"
#include "text/labels/auto_labels.h"
#include "text/labels/captions.h"
#include "text/labels/label_composer.h"
#include "text/markup/markup_node.h"

namespace {

// Builds calculation objects from token lists and parent objects, then checks the value, type,
// stored record, plain text and markup that come out. Most tests go through Calc, which fills a
// definition, hands it to CreateObject by way of Make and recomputes the object, because creation
// alone is not relied on for a value. TokensOf reads the definition the object kept, which may
// differ from the one handed in, and PlainText reads its written form. Other tests take a
// definition from a stored record instead and feed it to the same Make. The constructor has to
// register the compute for row 0 before a parameter can get its value.
class CalculationTest : public ValueObjectTest {
 protected:
  // Row 0 is computed by the interaction layer, which hands calculation objects to their kind.
  CalculationTest() { RegisterConstructionCompute(kCodeIndependent, ComputeCalculationObject); }

  /*
  ** A calculation object of the tokens over the parents list (as given,
  ** repeats and all), made as the commands make it and computed.
  */
  SketchObject* Calc(const std::vector<CalcToken>& tokens, std::vector<SketchObject*> parents = {},
                     int32_t form = kFormPlain, int32_t type = 46, int32_t code = kCodeCalculation,
                     const ParameterSettings& settings = {}) {
    // The parents go in unfiltered, so that dropping repeats and renumbering references is left to
    // the creation under test.
    CalculationDefinition def = Definition(tokens, form);
    for (SketchObject* p : parents) EXPECT_TRUE(ListAppendObject(&def.parents, p));
    def.settings = settings;
    return Make(&def, type, code);
  }
  // Makes a definition with its own copy of the tokens and no parents. The caller must pass it on
  // to a creation or release it with FreeCalculationDefinition.
  static CalculationDefinition Definition(const std::vector<CalcToken>& tokens, int32_t form = kFormPlain) {
    CalculationDefinition def = {};
    def.definition = {form, 0, nullptr, 0};
    EXPECT_TRUE(ReserveCalcTokens(&def.definition, static_cast<int32_t>(tokens.size())));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!tokens.empty()) std::memcpy(def.definition.tokens, tokens.data(), tokens.size() * sizeof(CalcToken));
    def.definition.count = static_cast<int32_t>(tokens.size());
    return def;
  }
  // Creates the object and recomputes it, or returns null when the definition is refused. Callers
  // do not free the definition afterwards.
  SketchObject* Make(CalculationDefinition* def, int32_t type, int32_t code = kCodeCalculation) {
    CreationSpec spec{code, 0, kShown, kKindCalculation, kLineNormal, type, 0};
    SketchObject* o = CreateObject(&spec, def, 0, 0, nullptr, true, false, nullptr, false);
    if (o) Recompute(o);
    return o;
  }
  /* Computes as the page does. */
  static void Recompute(SketchObject* o) { RecomputeObject(o, nullptr, true); }
  // Copies the tokens as the object keeps them, after renumbering. An object without calculation
  // data gives an empty list.
  static std::vector<CalcToken> TokensOf(const SketchObject* o) {
    const CalculationKindData* d = CalculationDataOf(o);
    return d ? std::vector<CalcToken>(d->tokens, d->tokens + d->tokenCount) : std::vector<CalcToken>{};
  }
  static std::string PlainText(const SketchObject* o, bool withoutHeading = false) {
    // A first call without a buffer asks for the size, which counts the terminator. The second
    // call fills exactly that many bytes and must answer the same number.
    const int32_t n = CalculationText(o, 0, nullptr, withoutHeading);
    std::string text(static_cast<size_t>(n), '\0');
    EXPECT_EQ(CalculationText(o, n, text.data(), withoutHeading), n);
    // Drops the terminator, so that the string compares equal to a literal.
    text.resize(static_cast<size_t>(n - 1));
    return text;
  }
  /* A length measurement named by its label. */
  SketchObject* Length(double length, const char* label = nullptr) {
    // The segment runs along the x axis from the origin, so moving its second end point to (10, 0)
    // makes the measurement 10.
    SketchObject* m = Build(kCodeMeasureLength, {Segment(0, 0, length, 0)});
    if (label) {
      // The label has to be set before the name style that shows it.
      SetLabelText(m, label, false);
      SetValueNameLabel(m);
    }
    return m;
  }
};

TEST_F(CalculationTest, EachParentOnceAndTheReferencesRenumbered) {
  SketchObject* a = Length(3);
  SketchObject* b = Length(4);
  SketchObject* c = Calc(Tokens("m0 + m1 * m2"), {a, b, a});
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(ListCount(c->parents), 2u);
  EXPECT_EQ(ObjectAt(c->parents, 0), a);
  EXPECT_EQ(ObjectAt(c->parents, 1), b);
  // The third parent repeats the first, so the reference m2 becomes m0, while m0 and m1 keep their
  // numbers.
  EXPECT_EQ(TokensOf(c), Tokens("m0 + m1 * m0"));
  EXPECT_EQ(c->constructionCode, kCodeCalculation);
  EXPECT_DOUBLE_EQ(ValueOf(c), 3 + 4 * 3);
  EXPECT_EQ(c->type, 46);  // distance + distance squared: no dimension

  // A reference beyond the list is refused, and so is the object.
  const uint32_t live = LiveObjectHandles();
  EXPECT_EQ(Calc(Tokens("m0 + m5"), {a, b}), nullptr);
  // The count was taken before the attempt, so a refused creation must have given back everything
  // it made on the way.
  EXPECT_EQ(LiveObjectHandles(), live);
  EXPECT_EQ(Calc({}, {}), nullptr);  // nothing to compile
}

TEST_F(CalculationTest, TypesByDimensionAndValuesFollowTheirParents) {
  SketchObject* a = Length(3);
  SketchObject* b = Length(4);
  // With two lengths, a sum stays 43, a product is 45, a quotient cancels to 46 and the root of
  // the product comes back to 43.
  const struct {
    const char* text;
    int32_t type;
  } rows[] = {{"m0 + m1", 43}, {"m0 * m1", 45}, {"m0 / m1", 46}, {"sqrt(m0 * m1)", 43}, {"Arcsin(0.5)", 44}};
  for (const auto& row : rows) {
    // Calc asks for type 46 each time, so a row that ends with another type shows that creation
    // works the type out from the tokens.
    SketchObject* c = Calc(Tokens(row.text), {a, b});
    ASSERT_NE(c, nullptr) << row.text;
    EXPECT_EQ(c->type, row.type) << row.text;
  }
  SketchObject* sum = Calc(Tokens("m0 + m1"), {a, b});
  EXPECT_DOUBLE_EQ(ValueOf(sum), 7);
  // Parent 0 of the measurement is its segment, and parent 1 of that is the end point. Moving it
  // takes m0 from 3 to 10, and the sum from 7 to 10 + 4 = 14.
  Drag(ParentAt(ParentAt(a, 0), 1), 10, 0);
  EXPECT_DOUBLE_EQ(ValueOf(sum), 14);
  // A domain error gives an undefined value, not an undefined object.
  SketchObject* root = Calc(Tokens("sqrt(~m0)"), {a});
  // m0 is 10 after the drag, so this takes the root of -10.
  EXPECT_EQ(root->defined, 1);
  EXPECT_EQ(ValueOf(root), kUndefinedValue);
  EXPECT_NE(Text(root).find("undefined"), std::string::npos) << Text(root);
  // Another calculation reads the value.
  double v = 0;
  EXPECT_TRUE(ObjectValue(sum, &v));
  EXPECT_DOUBLE_EQ(v, 14);
}

TEST_F(CalculationTest, ParameterRecordsRoundTrip) {
  // The empty second member is zeroed. It takes part in the byte comparisons of whole settings
  // further down.
  const ParameterSettings settings = {5, {}, 0.5, -3, 7, 2, 4};
  SketchObject* p = Calc({1}, {}, kFormPlain, 62, kCodeIndependent, settings);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->constructionCode, kCodeIndependent);
  // Unlike a calculation's type, the 62 asked for is kept, though a bare number has no dimension.
  EXPECT_EQ(p->type, 62);
  EXPECT_DOUBLE_EQ(ValueOf(p), 1);
  const std::vector<uint8_t> record = Stored(p);
  // 12 bytes of header, 48 of fixed part and 2 for the single token make 62.
  ASSERT_EQ(record.size(), 62u);
  EXPECT_EQ(LoadLE32(record.data()), kCalculationRecordTag);
  const uint8_t* fixed = record.data() + 12;
  EXPECT_EQ(LoadLE16(fixed), 1);      // count
  EXPECT_EQ(LoadLE16(fixed + 2), 4);  // form
  EXPECT_EQ(LoadLE16(fixed + 4), 5);  // flags
  EXPECT_EQ(LoadLE16(fixed + 6), 0);
  const double expected[5] = {0.5, -3, 7, 2, 4};
  for (int i = 0; i < 5; ++i) {
    double d = 0;
    std::memcpy(&d, fixed + 8 + 8 * i, 8);  // little-endian on the test machines
    EXPECT_EQ(d, expected[i]) << i;
  }
  // The tokens start directly after the 48 bytes of the fixed part, two bytes each.
  EXPECT_EQ(LoadLE16(fixed + 48), 1);

  CalculationDefinition def = {};
  ASSERT_EQ(Read(record, &def, kLayoutNative, kKindCalculation), kResultOk);
  EXPECT_EQ(def.definition.form, kFormPlain);
  ASSERT_EQ(def.definition.count, 1);
  EXPECT_EQ(def.definition.tokens[0], 1);
  EXPECT_EQ(std::memcmp(&def.settings, &settings, sizeof settings), 0);
  SketchObject* again = Make(&def, 62, kCodeIndependent);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->type, 62);
  EXPECT_EQ(TokensOf(again), TokensOf(p));
  EXPECT_EQ(std::memcmp(&CalculationDataOf(again)->settings, &settings, sizeof settings), 0);
  // Reading and writing again must give the same bytes, so nothing is lost or reordered on the
  // way.
  EXPECT_EQ(Stored(again), record);

  // The compact layout: {form, count} and the tokens.
  const std::vector<uint8_t> compact = Stored(p, 1);
  // 12 bytes of header, 4 for form and count and 2 for the token. The settings are not part of
  // this layout, and form comes before count here, the reverse of the native order.
  ASSERT_EQ(compact.size(), 18u);
  EXPECT_EQ(LoadLE16(compact.data() + 12), 4);
  EXPECT_EQ(LoadLE16(compact.data() + 14), 1);
  CalculationDefinition small = {};
  ASSERT_EQ(Read(compact, &small, 1, kKindCalculation), kResultOk);
  EXPECT_EQ(small.definition.count, 1);
  // No object is made from this definition, so it is released here.
  FreeCalculationDefinition(&small);
}

TEST_F(CalculationTest, DamagedRecordsAreRefused) {
  SketchObject* p = Calc({2}, {}, kFormPlain, 62, kCodeIndependent);
  const std::vector<uint8_t> record = Stored(p);
  // Reads a damaged copy and returns only the result code. The definition is released after a
  // refusal too, so it must be left in a state that can be freed.
  auto read = [&](std::vector<uint8_t> bytes, int32_t variant = kLayoutNative) {
    CalculationDefinition def = {};
    const ResultCode r = Read(bytes, &def, variant, kKindCalculation);
    FreeCalculationDefinition(&def);
    return r;
  };
  std::vector<uint8_t> form5 = record;
  // The form lies 2 bytes into the fixed part, at 12 + 2 = 14. The forms run below 5, so this is
  // the first value out of range.
  StoreLE16(form5.data() + 14, 5);
  EXPECT_EQ(read(form5), 9);
  std::vector<uint8_t> compact = Stored(p, 1);
  StoreLE16(compact.data() + 12, 5);
  // The same bad form gives 10 in the compact layout and 9 in the native one, so the two codes are
  // not interchangeable.
  EXPECT_EQ(read(compact, 1), 10);
  std::vector<uint8_t> manyTokens = record;
  StoreLE16(manyTokens.data() + 12, 2);  // two tokens stated, one present
  EXPECT_EQ(read(manyTokens), kResultDamaged);
  EXPECT_EQ(read(std::vector<uint8_t>(record.begin(), record.end() - 1)), kResultDamaged);
  std::vector<uint8_t> tag = record;
  tag[0] ^= 1;
  EXPECT_EQ(read(tag), kResultDamaged);

  // A fixed part written short: zero settings (notice 3), which a parameter replaces by the defaults.
  std::vector<uint8_t> older(12 + 4 + 2, 0);
  uint8_t* at = older.data();
  // Writing the header moves the pointer past it, so the offsets below count from the start of the
  // fixed part.
  WriteRecordHeader(&at, kCalculationRecordTag, 4, 2);
  StoreLE16(at, 1);
  StoreLE16(at + 2, kFormPlain);
  // The stated fixed part is only 4 bytes long, so the token follows count and form at once.
  StoreLE16(at + 4, 7);
  CalculationDefinition def = {};
  // This result is a notice rather than a refusal: the definition is filled in and can be used.
  ASSERT_EQ(Read(older, &def, kLayoutNative, kKindCalculation), kResultRecordShort);
  EXPECT_EQ(def.settings.increment, 0);
  SketchObject* parameter = Make(&def, 62, kCodeIndependent);
  ASSERT_NE(parameter, nullptr);
  EXPECT_EQ(CalculationDataOf(parameter)->settings.increment, 1);
  EXPECT_EQ(CalculationDataOf(parameter)->settings.rangeStart, -100);
  EXPECT_DOUBLE_EQ(ValueOf(parameter), 7);

  // A fixed part written longer by a newer writer: read as far as this layout goes, also notice 3.
  std::vector<uint8_t> newer(12 + 56 + 2, 0);
  at = newer.data();
  WriteRecordHeader(&at, kCalculationRecordTag, 56, 2);
  StoreLE16(at, 1);
  StoreLE16(at + 2, kFormPlain);
  // The token lies after the stated 56 bytes. A reader that assumed its own 48 would find a zero
  // there instead of 8.
  StoreLE16(at + 56, 8);
  CalculationDefinition longer = {};
  ASSERT_EQ(Read(newer, &longer, kLayoutNative, kKindCalculation), kResultRecordShort);
  ASSERT_EQ(longer.definition.count, 1);
  EXPECT_EQ(longer.definition.tokens[0], 8);
  FreeCalculationDefinition(&longer);
}

TEST_F(CalculationTest, ALongDefinitionIsNeverWrittenCut) {
  std::vector<CalcToken> tokens;
  for (int i = 0; i < 40000; ++i) {
    tokens.push_back(1);
    tokens.push_back(OperatorToken(kOpPlus));
  }
  // Cut to 16 bits, the count would be 80001 - 65536 = 14465, a believable but wrong length.
  tokens.push_back(1);  // 80001 tokens: more than a stored count holds
  SketchObject* c = Calc(tokens);
  ASSERT_NE(c, nullptr);
  // The 40000 ones of the loop and the last one add up, so computing is not bound by the limit of
  // the stored count.
  EXPECT_DOUBLE_EQ(ValueOf(c), 40001);
  TransferContext measure;
  measure.operation = kTransferMeasure;
  measure.source = LiveEnd(c);
  measure.target = StoredEnd(nullptr, 0);
  // The measuring pass already refuses, before a target buffer is needed.
  EXPECT_EQ(StreamCalculationKindData(&measure), kResultDataMissing);
  // Its text is still made (the renderer's depth is bounded).
  EXPECT_NE(c->textTree, nullptr);
}

TEST_F(CalculationTest, PlainTextsOfDefinitions) {
  SketchObject* a = Length(3, "a b");
  SketchObject* f = Calc(Tokens("x^2 + m0"), {a}, kFormYOfX, 54, kCodeFunction);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->constructionCode, kCodeFunction);
  SetLabelText(f, "f", false);
  // The label contains a space, so it is bracketed to read as one operand. The label "a" in the
  // tests below gets no brackets.
  EXPECT_EQ(PlainText(f), "f(x)=x^2+(a b)");
  EXPECT_EQ(PlainText(f, true), "x^2+(a b)");
  char name[8];
  EXPECT_EQ(ObjectNameText(f, 2, name, sizeof name), 4);
  EXPECT_STREQ(name, "f(x)");
  EXPECT_EQ(ObjectNameText(f, 1, nullptr, 0), 2);
  // A small buffer is cut, never overrun, and the full length is answered.
  char small[5];
  // The whole text has 14 characters, and the terminator makes 15. The buffer of 5 holds four of
  // them and its own terminator.
  EXPECT_EQ(CalculationText(f, sizeof small, small, false), 15);
  EXPECT_STREQ(small, "f(x)");

  // A built-in function's name opens its bracket, as the calculator shows it.
  EXPECT_EQ(PlainText(Calc(Tokens("sin(30)"))), "sin(30)");

  // A call and an approximate derivative.
  SketchObject* g = Calc(Tokens("f0(2) * 3"), {f});
  EXPECT_EQ(PlainText(g), "f(2)*3");
  EXPECT_DOUBLE_EQ(ValueOf(g), (4 + 3) * 3);
  SketchObject* d = Calc(Tokens("f0(x)"), {f}, kFormYOfX, 59, kCodeDerivative);
  ASSERT_NE(d, nullptr);
  SetLabelText(d, "f'", false);
  // The tokens hold only the call f0(x), so the d/dx in front is added by the text.
  EXPECT_EQ(PlainText(d), "f'(x)= d/dx f(x)");
}

TEST_F(CalculationTest, FunctionsShowTheirDefinitionOnce) {
  SketchObject* a = Length(3, "a");
  SketchObject* f = Calc(Tokens("x^2 + m0"), {a}, kFormYOfX, 54, kCodeFunction);
  ASSERT_NE(f, nullptr);
  SetLabelText(f, "f", false);
  RefreshCaptionValues(f);
  // The definition shows the parent's name a and not its value 3, and the plus sign shares one
  // text leaf with that name.
  EXPECT_EQ(MarkupText(f->textTree), "<H<T1xf><(<T1xx>><T3x = ><+<T1xx><T1x2>><T2x+a>>");
  MarkupNode* tree = f->textTree;
  RecomputeObject(f, nullptr, true);
  EXPECT_EQ(f->textTree, tree);  // built once
  double v = 0;
  // Calls the function with x = 2, which gives 2^2 + 3 = 7.
  ASSERT_TRUE(CallFunctionObject(f, 2, &v));
  EXPECT_DOUBLE_EQ(v, 4 + 3);
  // The merge interface: three parts, the composed name as part 2.
  const MergeInterface* merge = GetObjectKind(kKindCalculation)->getValueInterface();
  EXPECT_EQ(merge->partCount(f), 3);
  int32_t changes = -1, drop = -1;
  merge->refreshRule(f, 0, &changes, &drop);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(drop, 1);
  int32_t flatten = 0, join = 0, wrap = 0, owned = 0;
  TextStyle style = {};
  // An owned result belongs to the caller, so it is held in a Tree that frees it. Part 0 below is
  // the object's own tree and must not be freed here.
  Tree name(merge->render(f, 2, &flatten, &join, &wrap, &style, &owned));
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(PlainTextOf(name.get()), "f");
  EXPECT_EQ(merge->render(f, 0, &flatten, &join, &wrap, &style, &owned), f->textTree);
  EXPECT_EQ(owned, 0);
  // A plain calculation has the measurements' four parts.
  EXPECT_EQ(merge->partCount(Calc(Tokens("1+1"))), 4);
}

TEST_F(CalculationTest, CalculationsAsMathematics) {
  SketchObject* a = Length(3, "a");
  struct Row {
    const char* tokens;
    int32_t depth;
    const char* markup;
  };
  // The depth decides the layout: at 0 a fraction, power or root is built up, and in the deeper
  // rows it is written on the line. The number 3.1416 stays a number and does not turn into the
  // sign that pi gets.
  const Row rows[] = {
      {"1/2", 0, "</<T1x1><T1x2>>"},
      {"1/2", 1, "<H<T1x1><T1x/><T1x2>>"},
      {"2^3", 0, "<+<T1x2><T1x3>>"},
      {"2^3", 3, "<H<T1x2><T1x^><T1x3>>"},
      {"pi", 0, "<!70>"},
      {"3.1416", 0, "<T6x3.1416>"},
      {"5-(3-1)", 0, "<H<T1x5><T1x-><(<H<T1x3><T1x-><T1x1>>>>"},
      {"(1+2)*3", 0, "<H<(<H<T1x1><T1x+><T1x2>>><!D7><T1x3>>"},
      {"~(1+2)", 0, "<H<T1x-><(<H<T1x1><T1x+><T1x2>>>>"},
      {"sqrt(2)", 0, "<R<T1x2>>"},
      {"sqrt(2)", 3, "<H<T4xsqrt><(<T1x2>>>"},
      {"abs(m0)", 0, "<|<T1xa>>"},
      {"sin(m0)", 0, "<H<T3xsin><(<T1xa>>>"},
  };
  for (const Row& row : rows) {
    SketchObject* c = Calc(Tokens(row.tokens), {a});
    ASSERT_NE(c, nullptr) << row.tokens;
    // The depth holds only while this scope lives, so each row starts from the outer setting
    // again.
    InlineDepthScope depth(row.depth, true);
    Tree tree(CalculationMarkupOf(c, nullptr));
    ASSERT_NE(tree, nullptr) << row.tokens;
    EXPECT_EQ(MarkupText(tree.get()), row.markup) << row.tokens;
  }
  // A function's variable, and a unit value in the page's unit.
  SketchObject* f = Calc(Tokens("x+1"), {}, kFormROfTheta, 54, kCodeIndependent);
  Tree theta(CalculationMarkupOf(f, nullptr));
  // The token x is drawn as a symbol because the form is r of theta, not because the tokens
  // differ.
  EXPECT_EQ(MarkupText(theta.get()), "<H<!71><T1x+><T1x1>>");
  SketchObject* angle = Calc(Tokens("90deg"));
  Tree degrees(CalculationMarkupOf(angle, nullptr));
  EXPECT_EQ(MarkupText(degrees.get()), "<H<T2x90><!B0>>");
}

TEST_F(CalculationTest, ValueTextsOfCalculations) {
  SketchObject* a = Length(3, "a");
  SketchObject* c = Calc(Tokens("m0 * 2"), {a});
  ASSERT_NE(c, nullptr);
  // The text was already made when the object was computed, so a new precision shows only after
  // the rebuild on the next line.
  ValueDataOf(c)->precision = 1;
  BuildValueText(c);
  EXPECT_EQ(Text(c), "a*2 = 6.0 pixels");  // the name template is the expression (the dot written as *)
}

TEST_F(CalculationTest, PresetsAndFormsForAxes) {
  SketchObject* a = Length(3);
  SketchObject* c = Calc(Tokens("m0"), {a});
  // Replaces the definition m0 by the single token 0 and sets the form and the label name style.
  ASSERT_TRUE(InitCalculationData(c, kFormXOfY));
  EXPECT_EQ(TokensOf(c), std::vector<CalcToken>{0});
  EXPECT_EQ(CalculationDataOf(c)->form, kFormXOfY);
  EXPECT_EQ(ValueDataOf(c)->nameStyle, kValueNameLabel);
  // Indexed by form number: forms 0, 1 and 4 want rectangular axes, 2 and 3 do not.
  const int32_t rectangular[kFunctionFormCount] = {1, 1, 0, 0, 1};
  for (int32_t form = 0; form < kFunctionFormCount; ++form) EXPECT_EQ(FormWantsRectangularAxes(form), rectangular[form]);
  EXPECT_EQ(DefaultFormForAxes(true), kFormYOfX);
  EXPECT_EQ(DefaultFormForAxes(false), kFormROfTheta);
}

TEST_F(CalculationTest, ShortOfMemoryNothingIsLeftBehind) {
  SketchObject* a = Length(3);
  SketchObject* b = Length(4);
  const uint32_t live = LiveObjectHandles();
  // Each pass lets one more allocation succeed before the failures begin, so creation is broken
  // off at each step in turn until it first gets through.
  for (int64_t n = 0; n < 200; ++n) {
    CalculationDefinition def = Definition(Tokens("m0 + m1 + m0"));
    ASSERT_TRUE(ListAppendObject(&def.parents, a));
    ASSERT_TRUE(ListAppendObject(&def.parents, b));
    ASSERT_TRUE(ListAppendObject(&def.parents, a));
    SketchObject* c = nullptr;
    {
      // The faults cover only the creation. The definition is built before them, and recomputing
      // and checking come after they end.
      AllocFaultPlan plan;
      plan.succeedFirst = n;
      ScopedAllocFaults faults(plan);
      CreationSpec spec{kCodeCalculation, 0, kShown, kKindCalculation, kLineNormal, 46, 0};
      c = CreateObject(&spec, &def, 0, 0, nullptr, true, false, nullptr, false);
    }
    if (c) {
      RecomputeObject(c, nullptr, true);
      // The repeated parent is a, so the tokens add up to 3 + 4 + 3 = 10.
      EXPECT_DOUBLE_EQ(ValueOf(c), 10);
      break;
    }
    // The count dates from before the loop, so the definition's own parents list must be gone as
    // well after a failed creation.
    EXPECT_EQ(LiveObjectHandles(), live) << n;
  }
}

}  // namespace
