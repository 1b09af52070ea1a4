// Groups, radicals, fractions and scripts against the fixed-metrics port:
// layout numbers computed by hand (a table per kind), drawing through the
// recording port, hit testing, normalisation and templates.
#include <gtest/gtest.h>

#include <string>

#include "core/base/engine_memory.h"
#include "core/services/display_metrics.h"
#include "tests/text/layout_fixture.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_node.h"

namespace {

// --- Groups and radicals ------------------------------------------------------------------

TEST_F(LayoutTest, GroupLayout) {
  // Content "a": ascent 12, descent 3, width 6. Mode 0 signs: t = (15 + 40)/80 -> 1,
  // H = 17, bar w = (17 + 20)/40 -> 1, rise r = (17 + 25)/70 -> 1.
  // The fraction 1/2 is 14 wide, 18 up, 19 down; brackets sized to it are
  // symbol characters at size 37: 27 wide, glyph ascent 37, descent 9, so
  // e = 9 spreads 4 up and 5 down.
  // Size 96 content "a": 96 up, 24 down, 48 wide: t = 2, H = 124, w = 3, r = 2.
  const LayoutRow rows[] = {
      {"<(<T1xa>>", {9 + 6 + 9, 0, 12, 12, 3, 3}, "parentheses at the text's size"},
      {"<[<T2xab>>", {9 + 12 + 9, 0, 12, 12, 3, 4}, "brackets"},
      {"<{<T1xa>>", {24, 0, 12, 12, 3, 3}, "braces"},
      {"<(</<T1x1><T1x2>>>", {27 + 14 + 27, 0, 22, 22, 24, 7}, "parentheses sized to a fraction"},
      {"<(<SS2<T1xa>>>", {9 + 6 + 2 + 9, 0, 12, 12, 3, 3}, "content overhang inside"},
      {"<|<T1xa>>", {5 + 6 + 5, 0, 14, 14, 5, 3}, "absolute value: w + 4t each side"},
      {"<R<T1x2>>", {10 + 6 + 2, 0, 15, 15, 3, 3}, "radical: hook H/2 + 2t, 2t after"},
      {"<|<S#60<T1xa>>>", {11 + 48 + 11, 0, 100, 100, 28, 3}, "large absolute value"},
      {"<R<S#60<T1xa>>>", {66 + 48 + 4, 0, 102, 102, 24, 3}, "large radical"},
      // A row of text and a fraction is 6 + 14 wide, 24 up (the fraction raised
      // by 6) and 13 down: t = (37 + 40)/80 -> 1, H = 39, r -> 1, hook 19.
      {"<R<H<T1xa></<T1x1><T1x2>>>>", {19 + 2 + 20 + 2, 0, 27, 27, 13, 8}, "radical over a row"},
  };
  ExpectLayouts(rows);
  Tree a = Laid("<(<T1xa>>");
  ExpectOffset(a->firstChild, 9, 0, "content after the bracket");
  const auto* g = AsGroup(a.get());
  EXPECT_EQ(g->drawingMode, 1);
  EXPECT_EQ(g->bracketWidth, 9);
  Tree frac = Laid("<(</<T1x1><T1x2>>>");
  EXPECT_EQ(AsGroup(frac.get())->drawingMode, 2);
  EXPECT_EQ(AsGroup(frac.get())->glyphAscent, 37);
  EXPECT_EQ(AsGroup(frac.get())->glyphDescent, 9);
  ExpectOffset(frac->firstChild, 27, 0, "fraction after the bracket");
  Tree abs = Laid("<|<T1xa>>");
  ExpectOffset(abs->firstChild, 5, 0, "margins and bar");
  Tree root = Laid("<R<T1x2>>");
  ExpectOffset(root->firstChild, 10, 0, "margin and hook");
}

TEST_F(LayoutTest, GroupsDrawBracketsBarsAndTheRadicalSign) {
  {
    Tree tree = ParseTree("<(<T1xa>>");
    const TextContext at = At(10, 50);
    DrawMarkup(tree.get(), &at);
    const auto symbols = port_.CallsOf("symbol");
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0].text, "40");
    EXPECT_EQ(symbols[0].x, 10);
    EXPECT_EQ(symbols[0].top, 50 - 12);
    EXPECT_EQ(symbols[1].text, "41");
    EXPECT_EQ(symbols[1].x, 10 + 9 + 6);
    EXPECT_EQ(port_.CallsOf("text")[0].x, 19);
  }
  port_.calls.clear();
  {
    // Sized to the fraction: one pair at size 37, the glyphs' box centred on
    // the group's: pen y = 50 - 22 + (22 + 24 - 9 - 37)/2 + 37 = 65.
    Tree tree = ParseTree("<(</<T1x1><T1x2>>>");
    const TextContext at = At(10, 50);
    DrawMarkup(tree.get(), &at);
    const auto symbols = port_.CallsOf("symbol");
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0].fontSize, 37);
    EXPECT_TRUE(symbols[0].symbolFont);
    EXPECT_EQ(symbols[0].x, 10);
    EXPECT_EQ(symbols[0].top, 65 - 37);
    EXPECT_EQ(symbols[1].x, 10 + 27 + 14);
    EXPECT_EQ(symbols[1].text, "41");
  }
  port_.calls.clear();
  {
    // Bars from y - ascent + t, H high, 2t in from each side.
    Tree tree = ParseTree("<|<T1xa>>");
    const TextContext at = At(10, 50);
    DrawMarkup(tree.get(), &at);
    const auto fills = port_.CallsOf("fill");
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].rect.left, 12);
    EXPECT_EQ(fills[0].rect.right, 13);
    EXPECT_EQ(fills[0].rect.top, 37);
    EXPECT_EQ(fills[0].rect.bottom, 37 + 17);
    EXPECT_EQ(fills[1].rect.left, 10 + 16 - 2 - 1);
    EXPECT_EQ(fills[1].rect.right, 10 + 16 - 2);
    EXPECT_EQ(fills[0].colour, 0u);
  }
  port_.calls.clear();
  {
    // The radical: hook 8 wide and 17 high, top = y - ascent + t.
    Tree tree = ParseTree("<R<T1x2>>");
    const TextContext at = At(10, 50);
    DrawMarkup(tree.get(), &at);
    const auto lines = port_.CallsOf("polyline");
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<TextPoint> expected = {{11, 48}, {13, 48}, {15, 53}, {19, 36}, {27, 36}};
    ASSERT_EQ(lines[0].points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(lines[0].points[i].x, expected[i].x) << i;
      EXPECT_EQ(lines[0].points[i].y, expected[i].y) << i;
    }
    EXPECT_EQ(lines[0].penWidth, 1);
  }
  port_.calls.clear();
  {
    // A large radical draws with a pen of (ascent + descent)/50 + 1, then goes back to 1.
    Tree tree = ParseTree("<H<R<S#60<T1xa>>><SO2<T1xb>>>");
    DrawMarkup(tree.get(), &context_);
    const auto lines = port_.CallsOf("polyline");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].penWidth, (102 + 24) / 50 + 1);
    EXPECT_EQ(lines[1].penWidth, 1);  // the bar over "b"
  }
}

TEST_F(LayoutTest, GroupHitTests) {
  struct Probe {
    const char* markup;
    int32_t x;
    int32_t position;
  };
  // "(a)": 24 wide, brackets 9, content from 9 to 15. "|a|": 16 wide, bar 1,
  // t 1, content from 5 to 11; its closing sign starts at 16 - 1 - 2 = 13.
  const Probe probes[] = {
      {"<(<T1xa>>", 2, 0},  {"<(<T1xa>>", 5, 1},  {"<(<T1xa>>", 15, 2}, {"<(<T1xa>>", 16, 2},
      {"<(<T1xa>>", 20, 3}, {"<(<T1xa>>", 99, 3}, {"<(<T1xa>>", 12, 1}, {"<|<T1xa>>", 0, 0},
      {"<|<T1xa>>", 1, 1},  {"<|<T1xa>>", 12, 2}, {"<|<T1xa>>", 14, 3},
  };
  for (const Probe& p : probes) {
    Tree tree = Laid(p.markup);
    int32_t position = -1;
    PositionAtPoint(tree.get(), &context_, {p.x, 0}, &position, nullptr);
    EXPECT_EQ(position, p.position) << p.markup << " at " << p.x;
  }
}

// --- Fractions -----------------------------------------------------------------------------

TEST_F(LayoutTest, FractionLayout) {
  // B = 1, E = 2, G = 3 on screen. 1/2 at size 12: the bar 1; ascent
  // 12 + 3 + 0 + 3; descent 12 + 3 + 1 + 3; width 6 + 2 (2 + 2).
  const LayoutRow rows[] = {
      {"</<T1x1><T1x2>>", {14, 0, 18, 18, 19, 5}, "one-character parts"},
      {"</<T5xabcde><T1x2>>", {30 + 8, 0, 18, 18, 19, 9}, "the wider part sets the width"},
      {"</<T11xabcdefghijklmnopq><T1x2>>", {102 + 2 * (3 + 2), 0, 18, 18, 19, 21}, "overhang w/32"},
      {"</<SS2<T1xa>><T1x2>>", {6 + 2 + 8, 0, 18, 18, 19, 5}, "a part's overhang counts"},
      {"<S#18</<T1x1><T1x2>>>", {12 + 8, 0, 24 + 6 + 0 + 3, 33, 24 + 6 + 1 + 3, 5}, "24 points: bar B"},
      {"<S#24</<T1x1><T1x2>>>", {18 + 8, 0, 36 + 9 + 1 + 3, 49, 36 + 9 + 2 + 3, 5}, "36 points: bar 3"},
      {"</</<T1x1><T1x2>><T1x3>>", {14 + 2 * (2 + 2), 0, 37 + 0 + 3, 40, 19, 9}, "nested"},
  };
  ExpectLayouts(rows);
  Tree f = Laid("</<T5xabcde><T1x2>>");
  ExpectOffset(f->firstChild, 4, -6, "numerator centred above the bar");
  ExpectOffset(f->firstChild->nextSibling, 16, 1 + 12 + 3, "denominator centred below");
  EXPECT_EQ(AsFraction(f.get())->barThickness, 1);
  Tree big = Laid("<S#24</<T1x1><T1x2>>>");
  EXPECT_EQ(AsFraction(big->firstChild)->barThickness, 3);
  ExpectOffset(big->firstChild->firstChild, 4, -(9 + 1 + 3), "numerator at 36 points");
  ExpectOffset(big->firstChild->firstChild->nextSibling, 4, 2 + 36 + 3, "denominator at 36 points");
  // A fraction is at least 2 (m + E) wider than its wider part.
  EXPECT_GE(Laid("</<T1x1><T1x2>>")->width, 6 + 2 * (2 + g_displayMetrics.MarkupGapMedium));
}

TEST_F(LayoutTest, FractionMetricsFollowTheDisplayMetrics) {
  const DisplayMetrics saved = g_displayMetrics;
  g_displayMetrics.MarkupGapSmall = 2;   // printing at scale 2
  g_displayMetrics.MarkupGapMedium = 4;
  g_displayMetrics.MarkupGapLarge = 6;
  Tree f = Laid("</<T1x1><T1x2>>");
  g_displayMetrics = saved;
  ExpectMetrics(f.get(), {6 + 2 * (2 + 4), 0, 15 + 1 + 6, 22, 15 + 1 + 6, 5}, "rescaled gaps");
}

TEST_F(LayoutTest, RowsCentreFractionsOnTheTextsAxis) {
  // After text the fraction's bar is raised by half the text's align ascent;
  // the text after it is back on the baseline.
  Tree row = Laid("<H<T1xa></<T1x1><T1x2>><T1xb>>");
  ExpectMetrics(row.get(), {6 + 14 + 6, 0, 24, 24, 13, 7}, "text, fraction, text");
  ExpectOffset(ChildAt(row.get(), 1), 6, -6, "fraction raised");
  ExpectOffset(ChildAt(row.get(), 2), 20, 0, "text on the baseline");
  // A row starting with a fraction keeps the bar on the baseline and lowers
  // the text after it by half its align ascent.
  Tree first = Laid("<H</<T1x1><T1x2>><T1xb>>");
  ExpectMetrics(first.get(), {14 + 6, 0, 18, 18, 19, 6}, "fraction first");
  ExpectOffset(ChildAt(first.get(), 0), 0, 0, "bar on the baseline");
  ExpectOffset(ChildAt(first.get(), 1), 14, 6, "text lowered");
  // Parentheses around a fraction are a box too; around text they are text.
  Tree group = Laid("<H<T1xa><(</<T1x1><T1x2>>><(<T1xb>>>");
  ExpectOffset(ChildAt(group.get(), 1), 6, -6, "group of a fraction raised");
  ExpectOffset(ChildAt(group.get(), 2), 6 + 68, 0, "group of text on the baseline");
  // A script continues from its base's baseline.
  Tree script = Laid("<H<T1xa><+</<T1x1><T1x2>><T1x2>><T1xb>>");
  ExpectOffset(ChildAt(script.get(), 1), 6, -6, "script on a fraction raised");
  ExpectOffset(ChildAt(script.get(), 2), 6 + 19, 0, "text after it on the baseline");
}

TEST_F(LayoutTest, FractionsDrawTheirPartsAndTheBar) {
  Tree tree = ParseTree("<H</<T1x1><T1x2>><S#24</<T1x3><T1x4>>>>");
  const TextContext at = At(10, 50);
  DrawMarkup(tree.get(), &at);
  const auto texts = port_.CallsOf("text");
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].x, 14);
  EXPECT_EQ(texts[0].top, 50 - 6 - 12);
  EXPECT_EQ(texts[1].x, 14);
  EXPECT_EQ(texts[1].top, 50 + 16 - 12);
  const auto fills = port_.CallsOf("fill");
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].rect.left, 12);
  EXPECT_EQ(fills[0].rect.right, 22);
  EXPECT_EQ(fills[0].rect.top, 50);
  EXPECT_EQ(fills[0].rect.bottom, 51);
  // At 36 points the bar is 3 thick from y - 1; after a box the second
  // fraction stays on the baseline.
  EXPECT_EQ(fills[1].rect.left, 10 + 14 + 2);
  EXPECT_EQ(fills[1].rect.right, 10 + 14 + 26 - 2);
  EXPECT_EQ(fills[1].rect.top, 49);
  EXPECT_EQ(fills[1].rect.bottom, 52);
}

TEST_F(LayoutTest, FractionHitTests) {
  // 1/2: numerator box x 4..10, y -18..-3; denominator x 4..10, y 4..19;
  // the band of the bar and its gaps is 3 either side of the baseline.
  Tree f = Laid("</<T1x1><T1x2>>");
  struct Probe {
    TextPoint point;
    int32_t position;
  };
  const Probe probes[] = {
      {{1, -1}, 2},  {{1, 0}, 2},   {{12, 2}, 3},  {{1, 3}, 3},  {{1, -10}, 1},
      {{12, -10}, 2}, {{12, 10}, 4}, {{0, 10}, 3},  {{6, -10}, 1}, {{8, 10}, 4},
  };
  for (const Probe& p : probes) {
    int32_t position = -1;
    PositionAtPoint(f.get(), &context_, p.point, &position, nullptr);
    EXPECT_EQ(position, p.position) << p.point.x << "," << p.point.y;
  }
}

// --- Scripts -------------------------------------------------------------------------------

TEST_F(LayoutTest, ScriptLayout) {
  // Base "x" 12 up, 3 down, 6 wide; script "2" one level down: 10 up, 2 down, 5 wide.
  // Superscript: r = 12/5 = 2, then r - 2 < (12 - 3)/2 gives r = 2 + 9/5 = 3.
  // Subscript: r = 2, then r - 2 > -3 gives r = -1, then 10 - 1 > 4 gives
  // r = 3 * 9/4 - 10 = -4. Over the fraction 1/2 (18 up, 19 down) the
  // superscript rises to r = 18 - 10 = 8. Nested: the inner script is at
  // size 9 (two levels down): 9 up, 2 down, 4 wide.
  const LayoutRow rows[] = {
      {"<+<T1xx><T1x2>>", {11, 0, 13, 13, 3, 4}, "superscript"},
      {"<-<T1xa><T1x1>>", {11, 0, 12, 12, 6, 4}, "subscript"},
      {"<+</<T1x1><T1x2>><T1x2>>", {14 + 5, 0, 18, 18, 19, 8}, "superscript over a fraction"},
      {"<+<T1xx><+<T1xy><T1x2>>>", {6 + 5 + 4, 0, 15, 15, 3, 7}, "nested superscripts"},
      {"<-<SS2<T1xf>><T1x1>>", {6 + 2 + 5, 0, 12, 12, 6, 4}, "the base's overhang counts"},
      {"<+<T1xx><T2x10>>", {6 + 10, 0, 13, 13, 3, 5}, "two-digit script"},
  };
  ExpectLayouts(rows);
  Tree sup = Laid("<+<T1xx><T1x2>>");
  ExpectOffset(sup->firstChild, 0, 0, "base");
  ExpectOffset(sup->firstChild->nextSibling, 6, -3, "superscript raised by 3");
  Tree sub = Laid("<-<T1xa><T1x1>>");
  ExpectOffset(sub->firstChild->nextSibling, 6, 4, "subscript lowered by 4");
  Tree italic = Laid("<-<SS2<T1xf>><T1x1>>");
  ExpectOffset(italic->firstChild->nextSibling, 8, 4, "script after the overhang");
  Tree nested = Laid("<+<T1xx><+<T1xy><T1x2>>>");
  ExpectOffset(nested->firstChild->nextSibling->firstChild->nextSibling, 5, -3, "inner script");
}

TEST_F(LayoutTest, ScriptsDrawTheScriptOneLevelDown) {
  Tree tree = ParseTree("<+<T1xx><T1x2>>");
  const TextContext at = At(10, 50);
  DrawMarkup(tree.get(), &at);
  const auto texts = port_.CallsOf("text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].x, 10);
  EXPECT_EQ(texts[0].fontSize, 12);
  EXPECT_EQ(texts[1].x, 16);
  EXPECT_EQ(texts[1].top, 50 - 3 - 10);
  EXPECT_EQ(texts[1].fontSize, 10);
}

TEST_F(LayoutTest, ScriptHitTests) {
  // Superscript: base box x 0..6, y -12..3; script box x 6..11, y -13..-1.
  // Subscript: script box x 6..11, y -6..6; its points above 10 + 2 - 12 = 0
  // go to the script, measured in its own font (characters 5 wide).
  struct Probe {
    const char* markup;
    TextPoint point;
    int32_t position;
  };
  const Probe probes[] = {
      {"<+<T1xx><T1x2>>", {3, -13}, 0}, {"<+<T1xx><T1x2>>", {4, -13}, 2}, {"<+<T1xx><T1x2>>", {8, 1}, 1},
      {"<+<T1xx><T1x2>>", {9, 1}, 4},   {"<+<T1xx><T1x2>>", {4, -5}, 1},  {"<+<T1xx><T1x2>>", {8, -5}, 2},
      {"<+<T1xx><T1x2>>", {9, -5}, 3},
      {"<-<T1xa><T1x1>>", {8, -10}, 2}, {"<-<T1xa><T1x1>>", {9, -10}, 3}, {"<-<T1xa><T1x1>>", {3, 5}, 0},
      {"<-<T1xa><T1x1>>", {4, 5}, 1},
  };
  for (const Probe& p : probes) {
    Tree tree = Laid(p.markup);
    int32_t position = -1;
    PositionAtPoint(tree.get(), &context_, p.point, &position, nullptr);
    EXPECT_EQ(position, p.position) << p.markup << " at " << p.point.x << "," << p.point.y;
  }
}

// --- Normalisation and templates --------------------------------------------------------------

TEST(StructureNormalizeTest, StylesCoveringEveryPartMoveOutside) {
  const std::pair<std::string, std::string> rows[] = {
      {"</<SW2<T1x1>><SW2<T1x2>>>", "<SW2</<T1x1><T1x2>>>"},
      {"</<SW2<T1x1>><S#C<T1x2>>>", "</<SW2<T1x1>><S#C<T1x2>>>"},
      {"</<SW2<T1x1>><T1x2>>", "</<SW2<T1x1>><T1x2>>"},
      {"</<SW2<T1x1>><0>>", "<SW2</<T1x1><0>>>"},
      {"</<0><0>>", "</<0><0>>"},
      {"<(<SW2<T1xa>>>", "<SW2<(<T1xa>>>"},
      {"<R<S#18<T1x2>>>", "<S#18<R<T1x2>>>"},
      {"<|<H<SW2<T1xa>><SW2<T1xb>>>>", "<SW2<|<T2xab>>>"},
      {"<+<SW2<T1xx>><SW2<T1x2>>>", "<SW2<+<T1xx><T1x2>>>"},
      {"<+<T1xx><0>>", "<T1xx>"},
      {"<+<T1xx><H<Tx><0>>>", "<T1xx>"},
      {"<H<T1xa><-<T1xb><0>>>", "<T2xab>"},
      {"<+<SW2<T1xx>><0>>", "<SW2<T1xx>>"},
      {"<-<T1xa><T1x1>>", "<-<T1xa><T1x1>>"},
      {"<H<SW2<(<T1xa>>><(<SW2<T1xb>>>>", "<SW2<H<(<T1xa>><(<T1xb>>>>"},
  };
  for (const auto& [before, after] : rows) {
    Tree tree = NormalizedTree(before);
    ASSERT_TRUE(tree) << before;
    EXPECT_EQ(MarkupText(tree.get()), after) << before;
    EXPECT_EQ(tree->normalize, 0) << before;
  }
  // Under memory faults the hoisting either happens or leaves the tree as it was.
  const int64_t live = EngineLiveBlocks();
  for (int64_t ok = 0; ok < 4; ++ok) {
    Tree tree = ParseTree("</<SW2<T1x1>><SW2<T1x2>>>");
    {
      ScopedAllocFaults faults({.succeedFirst = ok});
      NormalizeTree(&tree);
    }
    const std::string text = MarkupText(tree.get());
    EXPECT_TRUE(text == "<SW2</<T1x1><T1x2>>>" || text == "</<SW2<T1x1>><SW2<T1x2>>>") << text;
  }
  EXPECT_EQ(EngineLiveBlocks(), live);
}

TEST(StructureTemplateTest, PartsHoldQuestionMarksAndTheFirstIsSelected) {
  const std::pair<int32_t, std::string> rows[] = {
      {kParenNode, "<(<T1x?>>"},       {kBracketNode, "<[<T1x?>>"},      {kBraceNode, "<{<T1x?>>"},
      {kAbsNode, "<|<T1x?>>"},         {kRootNode, "<R<T1x?>>"},         {kFractionNode, "</<T1x?><T1x?>>"},
      {kSuperscriptNode, "<+<T1x?><T1x?>>"}, {kSubscriptNode, "<-<T1x?><T1x?>>"},
  };
  for (const auto& [kind, markup] : rows) {
    MarkupNode *first = nullptr, *second = nullptr, *select = nullptr;
    Tree node(GetNodeKind(kind)->newTemplate(&first, &second, &select));
    ASSERT_TRUE(node) << kind;
    EXPECT_EQ(MarkupText(node.get()), markup);
    EXPECT_EQ(first, node->firstChild);
    EXPECT_EQ(second, node->firstChild->nextSibling);
    EXPECT_EQ(select, first);
  }
  for (int32_t k : {kRowNode, kLineStackNode, kTextRunNode, kStyleSpanNode, kSymbolNode, kEmptyNode,
                    kPlaceholderNode, kChoiceNode, kSkippedNode}) {
    EXPECT_EQ(GetNodeKind(k)->newTemplate, nullptr) << k;
  }
  const int64_t live = EngineLiveBlocks();
  for (int64_t ok = 0; ok < 5; ++ok) {
    ScopedAllocFaults faults({.succeedFirst = ok});
    MarkupNode *first = nullptr, *second = nullptr, *select = nullptr;
    EXPECT_EQ(GetNodeKind(kFractionNode)->newTemplate(&first, &second, &select), nullptr) << ok;
    EXPECT_EQ(first, nullptr);
  }
  EXPECT_EQ(EngineLiveBlocks(), live);
}

}  // namespace
