// The composer: names of objects as trees, name placeholders, units, the
// templates of steps and descriptions, and the words of symbol codes.
#include "text/labels/label_composer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/type_hierarchy.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/page_fixture.h"
#include "text/labels/auto_labels.h"
#include "text/markup/markup_language.h"
#include "text/markup/symbol_words.h"

namespace {

// Checks composed labels by turning the resulting node trees back into mark-up or plain text and
// comparing strings. A null tree becomes "(null)", so a refused template is compared like any
// other result. Page units are shared beyond the fixture, so they are set to pixels and degrees
// before and after each test. Automatic letters are given out as objects are first named, which
// makes the order of the expectations within a test matter.
class ComposerTest : public PageFixture {
 protected:
  ComposerTest() { SetCurrentPageUnits({kUnitPixels, kAngleDegrees}); }
  ~ComposerTest() override { SetCurrentPageUnits({kUnitPixels, kAngleDegrees}); }

  static std::string Name(SketchObject* o, int32_t form = -1) {
    Tree tree(ComposeObjectText(o, nullptr, form, false));
    return tree ? MarkupText(tree.get()) : "(null)";
  }
  /* A template parsed with the object's name placeholders. */
  static std::string Expanded(SketchObject* o, std::string_view pattern) {
    // The leading 0 is the step number, which prints nothing; a step number such as 3 gives "3. "
    // where the template holds %#.
    Tree tree(ParseObjectTemplate(0, o, pattern));
    return tree ? MarkupText(tree.get()) : "(null)";
  }
  // A text node states its byte count in upper-case hex: 10 bytes give "<TAx...", 16 bytes give
  // "<T10x...".
  static std::string Counted(std::string_view text) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%zX", text.size());
    return std::string("<T") + hex + "x" + std::string(text) + ">";
  }
};

TEST_F(ComposerTest, NamesOfObjects) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(100, 0);
  SketchObject* ab = Construct(kCodeSegment, {a, b});
  EXPECT_EQ(Name(ab), "<SO2<T2xAB>>");
  EXPECT_EQ(Name(ab, 0), "<SO2<T2xAB>>");  // decorated: no type name with form 0
  char type[64];
  TypeName(14, false, 1, type, sizeof type);
  // Form 1 puts the type name in front as a text node of its own, trailing space included, and
  // keeps the decorated name beside it in a row.
  EXPECT_EQ(Name(ab, 1), "<H" + Counted(std::string(type) + " ") + "<SO2<T2xAB>>>");
  SketchObject* circle = Construct(kCodeCircleByPoint, {a, b});
  EXPECT_EQ(Name(circle), "<H<!100><T2xAB>>");
  TypeName(4, false, 0, type, sizeof type);
  // Without a decoration, type and label share one text node, so the count covers both and the
  // space between them.
  EXPECT_EQ(Name(a, 0), Counted(std::string(type) + " A"));  // a plain name gets its type with form 0

  // The first parent is the object moved and the other two give the vector; the image is named
  // after the first, with a prime.
  SketchObject* image = Construct(kCodeTranslateByVector, {a, a, b});
  EXPECT_EQ(Name(image), "<T2xA'>");
  SketchObject* a1 = FreePoint(5, 5);
  SetLabelText(a1, "A[1]", false);
  SketchObject* image1 = Construct(kCodeTranslateByVector, {a1, a, b});
  // The prime goes on the base letter, ahead of the index, so "A[1]" becomes A' with subscript 1
  // and not A1'.
  EXPECT_EQ(Name(image1), "<-<T2xA'><T1x1>>");

  SketchObject* measure = page_.MakeBareObject(kKindMeasurement, 43);
  measure->label.origin = -1;
  AssignAutoLabel(measure, kLabelLetter, {}, false, false);
  EXPECT_EQ(Name(measure), "<-<T1xm><T1x1>>");
}

TEST_F(ComposerTest, ListsAndDigits) {
  SketchObject* p[7];
  for (int i = 0; i < 7; ++i) p[i] = FreePoint(10 * i, 0);
  SketchObject* triangle = Construct(kCodePolygonInterior, {p[0], p[1], p[2]});
  // Three names end in a joining word before the last one, where the earlier pair has a comma.
  EXPECT_EQ(PlainTextOf(Tree(ParseObjectTemplate(0, triangle, "<%'@1'>")).get()), "A, B \xE5\x92\x8C C");
  SketchObject* seven =
      CreateObjectByCode(kCodePolygonInterior, nullptr, MakeList({p[0], p[1], p[2], p[3], p[4], p[5], p[6]}), 0, true,
                         false, nullptr);
  // Six names are written and the seventh becomes an ellipsis. The seventh point is therefore not
  // labelled here, which is why the next letters given out below are G and H.
  EXPECT_EQ(PlainTextOf(Tree(ParseObjectTemplate(0, seven, "<%'@1'>")).get()), "A, B, C, D, E, F, ...");

  // "12": parent 1 is composed first (and gets its label), only parent 2 stays.
  SketchObject* q = FreePoint(0, 50);
  SketchObject* r = FreePoint(50, 50);
  SketchObject* qr = Construct(kCodeSegment, {q, r});
  // Nothing has named q yet, so the G found below can only come from expanding the template.
  EXPECT_EQ(q->label.origin, kLabelPlaceholder);
  EXPECT_EQ(Expanded(qr, "<%2x12>"), "<T1xH>");
  EXPECT_EQ(LabelText(q), "G");
  EXPECT_EQ(Expanded(qr, "<%1x3>"), "(null)");  // a parent beyond the object's
  EXPECT_EQ(Expanded(qr, "<%'Q1'>"), "(null)");  // an unknown placeholder
  EXPECT_EQ(Expanded(qr, "<H<%'L|b0'>>"), "<H" + Name(qr, 1) + ">");  // its name in form 1
}

TEST_F(ComposerTest, Units) {
  struct Row {
    int32_t angle, length;
    int32_t angleUnit;
    bool pi;
    const char* markup;
  };
  // Angle and length are powers, and a negative power goes under the fraction bar: angle 1 with
  // length -1 is the angle word over "pix". A lone first-power length uses the full word "
  // pixels"; powers and fractions use the short one after a separate space. Symbol nodes hold hex
  // codes: !B0 is 176 and !70 is 112, the codes worded in the symbol test below.
  const Row rows[] = {
      {0, 0, kAngleDegrees, false, "<0>"},
      {1, 0, kAngleDegrees, false, "<!B0>"},
      {1, 0, kAngleRadians, true, "<H<!70><T6x\xE5\xBC\xA7\xE5\xBA\xA6>>"},
      {1, 0, kAngleRadians, false, "<T6x\xE5\xBC\xA7\xE5\xBA\xA6>"},
      {1, -1, kAngleRadians, false, "<H<T1x ><S+2</<T6x\xE5\xBC\xA7\xE5\xBA\xA6><T3xpix>>>>"},
      {0, 2, kAngleDegrees, false, "<H<T1x ><+<T3xpix><T1x2>>>"},
      {0, 1, kAngleDegrees, false, "<T7x pixels>"},
      {2, 0, kAngleRadians, false, "<H<T1x ><+<T6x\xE5\xBC\xA7\xE5\xBA\xA6><T1x2>>>"},
      {-1, 1, kAngleRadians, false, "<H<T1x ><S+2</<T3xpix><T6x\xE5\xBC\xA7\xE5\xBA\xA6>>>>"},
  };
  for (const Row& row : rows) {
    // The unit words come from the page, so the angle unit must be set before composing; the
    // fixture's destructor puts degrees back.
    SetCurrentPageUnits({kUnitPixels, row.angleUnit});
    // The units are appended to a parent node, so each row starts with a fresh one and compares
    // its first child.
    Tree parent(NewMarkupNode(kRowNode, nullptr, 0));
    ASSERT_TRUE(UnitsToMarkup(row.angle, row.length, parent.get(), row.pi));
    EXPECT_EQ(MarkupText(parent->firstChild), row.markup) << row.angle << ", " << row.length;
  }
}

TEST_F(ComposerTest, TemplatesOfSteps) {
  SketchObject* a = FreePoint(0, 0);
  AssignAutoLabel(a, kLabelLetter, {}, false, false);
  Tree step(ParseObjectTemplate(3, a, "<H<%#><%0><%*>>"));
  EXPECT_EQ(PlainTextOf(step.get()), "3. A");
  a->hidden = kHiddenByUser;
  // Step number 0 leaves %# empty, and %* adds its remark only for a hidden object; the shown
  // object above got nothing from it.
  Tree hidden(ParseObjectTemplate(0, a, "<H<%#><%0><%*>>"));
  EXPECT_EQ(PlainTextOf(hidden.get()), "A (hidden)");
  a->hidden = kShown;
  // The node passed last is placed where %$ stands. An empty node leaves the two brackets
  // touching.
  Tree prepared(ParseObjectTemplate(0, a, "<H<T1x[><%$><T1x]>>", NewMarkupNode(kEmptyNode, nullptr, 0)));
  EXPECT_EQ(PlainTextOf(prepared.get()), "[]");
  Tree bold(ParseObjectTemplate(0, a, "<%&>"));
  EXPECT_EQ(MarkupText(bold.get()), "<SW2<T1xA>>");
  // The inline depth is the caller's again afterwards.
  {
    // Expanding a template works at its own inline depth, so a depth of 2 must survive the call,
    // and 0 must return when the scope ends.
    InlineDepthScope outer(2, true);
    Tree inner(ParseObjectTemplate(0, a, "<%0>"));
    EXPECT_EQ(InlineDepth(), 2);
  }
  EXPECT_EQ(InlineDepth(), 0);
}

TEST_F(ComposerTest, LabelTexts) {
  // With -1 the bracketed digits become a subscript node; with 0 the brackets stay literal, giving
  // one text of five bytes.
  EXPECT_EQ(MarkupText(Tree(LabelTextToNodes("A[12]", -1)).get()), "<-<T1xA><T2x12>>");
  EXPECT_EQ(MarkupText(Tree(LabelTextToNodes("AB", -1)).get()), "<T2xAB>");
  EXPECT_EQ(MarkupText(Tree(LabelTextToNodes("A[12]", 0)).get()), "<T5xA[12]>");
}

TEST(SymbolWordsTest, WordsOfSymbolCodes) {
  struct Row {
    int32_t code;
    const char* word;
  };
  // Code 65 has no word in this table's sense and comes out as a question mark.
  const Row rows[] = {{208, "Angle "}, {112, "pi"},        {113, "theta"},  {176, "\xE5\xBA\xA6"},
                      {256, "Circle "}, {257, "Parallel "}, {258, "Triangle "}, {215, "*"},
                      {65, "?"}};
  for (const Row& row : rows) {
    char buffer[32] = {};
    MarkupWriteCursor cursor = {buffer, sizeof buffer, 0};
    const size_t n = SymbolCodeWord(row.code, &cursor);
    EXPECT_EQ(n, std::string_view(row.word).size()) << row.code;
    EXPECT_EQ(std::string(buffer, cursor.count), row.word) << row.code;
    // A null cursor writes nothing but returns the same length, so a caller can measure a word
    // before writing it.
    EXPECT_EQ(SymbolCodeWord(row.code, nullptr), n);
  }
}

}  // namespace
