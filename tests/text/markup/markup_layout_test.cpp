// Layout, drawing and hit testing against the fixed-metrics port: a font of
// size s has ascent s, descent s/4 and characters s/2 wide (symbol-font
// characters 3s/4). The context style is size 12, all plain, font 1.
#include <gtest/gtest.h>

#include "core/base/engine_memory.h"
#include "core/services/output_state.h"
#include "tests/support/fake_text_port.h"
#include "tests/support/markup_test_util.h"
#include "tests/text/layout_fixture.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_node.h"

namespace {

TEST_F(LayoutTest, LeafMetrics) {
  // The six numbers are width, overhang, align ascent, ascent, descent and text positions. "Hello"
  // has 5 characters of 6, so it is 30 wide, with a descent of 12/4 = 3.
  ExpectMetrics(Laid("<T5xHello>").get(), {30, 0, 12, 12, 3, 5}, "run");
  ExpectMetrics(Laid("<Tx>").get(), {0, 0, 12, 12, 3, 0}, "empty run");
  ExpectMetrics(Laid("<0>").get(), {0, 0, 12, 12, 3, 0}, "empty node");
  // The count in the markup is in bytes, the metrics are in characters: 6 bytes of UTF-8 make two
  // characters, so 2 positions and a width of 12.
  ExpectMetrics(Laid("<T6x\xE5\xBA\xA6\xE6\x95\xB0>").get(), {12, 0, 12, 12, 3, 2}, "two characters");
  ExpectMetrics(Laid("<!70>").get(), {9, 0, 12, 12, 3, 1}, "symbol-font character");
  ExpectMetrics(Laid("<!100>").get(), {12, 0, 12, 12, 3, 1}, "circle sign: the ascent");
  // 12 * 7 / 8 is 10.5, cut to 10.
  ExpectMetrics(Laid("<!101>").get(), {10, 0, 12, 12, 3, 1}, "parallel sign: 7/8 of the ascent");
  ExpectMetrics(Laid("<!102>").get(), {12, 0, 12, 12, 3, 1}, "triangle sign");
  ExpectMetrics(Laid("<!FF>").get(), {6, 0, 12, 12, 3, 1}, "unknown code: the width of ?");
  // Italic text of align ascent 16 overhangs by 16/8 + 1.
  ExpectMetrics(Laid("<SS2#10<T2xab>>").get(), {16, 3, 16, 16, 4, 2}, "italic");
  ExpectMetrics(Laid("<S+1<T2xab>>").get(), {10, 0, 10, 10, 2, 2}, "one level down: size 10");
}

TEST_F(LayoutTest, DecorationHeights) {
  struct Row {
    int16_t size, overbar;
    int32_t width, extra;
  };
  // The width is 40 in each row, so only size and overbar vary. Overbars 1 and 6 add no height,
  // and 3 and 4 add the same. From size 12 to 26 these two grow from 7 to 17, the arc of overbar 5
  // only from 9 to 11.
  const Row rows[] = {
      {12, 1, 40, 0}, {12, 2, 40, 2},  {12, 3, 40, 7},  {12, 4, 40, 7},  {12, 5, 40, 9},
      {26, 2, 40, 4}, {26, 3, 40, 17}, {26, 4, 40, 17}, {26, 5, 40, 11}, {12, 6, 40, 0},
  };
  for (const Row& r : rows) {
    TextContext c = context_;
    c.style.size = r.size;
    c.style.overbar = r.overbar;
    EXPECT_EQ(DecorationHeight(r.width, &c), r.extra) << r.size << "/" << r.overbar;
  }
  // The run's ascent grows by the decoration; its align ascent does not.
  ExpectMetrics(Laid("<SO2<T2xab>>").get(), {12, 0, 12, 14, 3, 2}, "bar");
  // Sizes in the markup are hexadecimal: #10 is 16, so five characters of 8 make 40, and the arc
  // adds 10 to the ascent of 16.
  ExpectMetrics(Laid("<SO5#10<T5xabcde>>").get(), {40, 0, 16, 16 + 10, 4, 5}, "arc");
}

TEST_F(LayoutTest, RowsPlaceChildrenOnOneBaseline) {
  // Widths and positions add up, while ascent and descent are the largest among the children: #12
  // is size 18, which gives 18 and 18/4 = 4.
  Tree row = Laid("<H<T2xab><S#12<T1xc>><!70>>");
  ExpectMetrics(row.get(), {12 + 9 + 9, 0, 18, 18, 4, 4}, "row");
  EXPECT_EQ(ChildAt(row.get(), 0)->x, 0);
  EXPECT_EQ(ChildAt(row.get(), 1)->x, 12);
  EXPECT_EQ(ChildAt(row.get(), 2)->x, 21);
  // The smaller symbol keeps y 0 beside the size 18 text because y places baselines, not tops.
  EXPECT_EQ(ChildAt(row.get(), 2)->y, 0);
  // The last child's overhang is the row's.
  ExpectMetrics(Laid("<H<T1xa><SS2<T1xb>>>").get(), {12, 2, 12, 12, 3, 2}, "italic end");
  ExpectMetrics(Laid("<H>").get(), {0, 0, 0, 0, 0, 0}, "empty row");
}

TEST_F(LayoutTest, LineStacksStackTheirLines) {
  // The baseline of a stack is that of its first line. Its ascent is therefore 12, and the rest of
  // the total height goes to the descent: 52 - 12 = 40. Each step from one line to the next takes
  // a position of its own, hence the ones between 4, 2 and 1.
  Tree centred = Laid("<VC<T4xabcd><T2xab><S#12<T1xc>>>");
  // Lines of 24, 12 and 9 wide; heights 15, 15 and 22.
  ExpectMetrics(centred.get(), {24, 0, 12, 12, 15 + 15 + 22 - 12, 4 + 1 + 2 + 1 + 1}, "stack");
  const MarkupNode* second = ChildAt(centred.get(), 1);
  const MarkupNode* third = ChildAt(centred.get(), 2);
  EXPECT_EQ(second->x, 6);
  EXPECT_EQ(second->y, 3 + 12);
  EXPECT_EQ(third->x, (24 - 9) / 2);
  EXPECT_EQ(third->y, 15 + 3 + 18);
  Tree right = Laid("<VR<T4xabcd><T2xab>>");
  EXPECT_EQ(ChildAt(right.get(), 1)->x, 12);
  // A stack read with a line-break record fits its widest line: the width + 1.
  Tree fitted = Laid("<VL<T4xabcd><T2xab><F19xx64x20x8x>>");
  EXPECT_EQ(AsLineStack(fitted.get())->wrapWidth, 25);
  // With a stored wrap width the stack is at least that wide.
  const ParseOptions keep = {.flags = kParseKeepWrapWidth};
  // The 64 in the record is hexadecimal, so the stored width is 100, well past the 24 of the
  // widest line.
  Tree wide = ParseTree("<VL<T4xabcd><T2xab><F19xx64x20x8x>>", nullptr, &keep);
  MeasureMarkup(wide.get(), &context_);
  EXPECT_EQ(wide->width, 100);
}

TEST_F(LayoutTest, LayoutIsIncremental) {
  Tree row = Laid("<H<T2xab><SW2<T2xcd>><T2xef>>");
  // The port counts width queries, which shows whether a run was really measured or its stored
  // metrics were reused.
  const int32_t queries = port_.widthQueries;
  DrawMarkup(row.get(), &context_);
  EXPECT_EQ(port_.widthQueries, queries);  // a clean tree is not measured again
  MarkupNode* cd = ChildAt(row.get(), 1)->firstChild;
  ASSERT_TRUE(AppendNodeText(cd, "x", 1));
  // The append marks the run itself, and the row above only as having a changed descendant.
  // Without that mark the row would count as clean and the next measure would pass over the
  // change.
  EXPECT_EQ(row->dirty, kDescendantDirty);
  MeasureMarkup(row.get(), &context_);
  EXPECT_EQ(port_.widthQueries, queries + 1);  // only the changed run
  EXPECT_EQ(row->width, 12 + 18 + 12);
  // "cdx" is now 18 wide, so the third run moves from 24 to 30 although its own width is not asked
  // for again.
  EXPECT_EQ(ChildAt(row.get(), 2)->x, 30);
  EXPECT_EQ(row->dirty, kNodeClean);

  // A changed child count is measured even when no child's metrics changed:
  // a choice showing nothing adds no size.
  MarkupNode* choice = NewMarkupNode(kChoiceNode, row.get(), 0);
  EXPECT_EQ(row->dirty, kDescendantDirty);
  MeasureMarkup(row.get(), &context_);
  // The row remembers how many children it last placed. The new choice has no size, so comparing
  // metrics alone would miss it and leave it without its x of 12 + 18 + 12 = 42.
  EXPECT_EQ(row->laidOutChildren, 4);
  EXPECT_EQ(choice->x, 42);
}

TEST_F(LayoutTest, ChoicesTakeTheShownAlternativesMetrics) {
  // A shown choice counts as one text position however long its text is: "bc" is 12 wide but gives
  // 1.
  Tree choice = Laid("<?2<T1xa><T2xbc>>");
  ExpectMetrics(choice.get(), {12, 0, 12, 12, 3, 1}, "second shown");
  // Removing the shown alternative leaves none shown, and then every metric is 0, unlike an empty
  // node, which keeps the ascent and descent of its font.
  RemoveAlternative(choice.get(), 2);
  MeasureMarkup(choice.get(), &context_);
  ExpectMetrics(choice.get(), {0, 0, 0, 0, 0, 0}, "none shown");
  Tree inRow = Laid("<H<T1xa><?1<S#12<T1xb>>>>");
  ExpectMetrics(inRow.get(), {6 + 9, 0, 18, 18, 4, 2}, "choice in a row");
}

TEST_F(LayoutTest, DrawingGoesThroughThePortAtThePen) {
  // The tree is parsed but not measured here; DrawMarkup lays out a dirty tree itself before it
  // draws.
  Tree row = ParseTree("<H<T2xab><SW2R100G1L1<T1xc>><!70><SO2<T1xd>>>");
  const TextContext at = At(10, 50);
  DrawMarkup(row.get(), &at);
  const auto texts = port_.CallsOf("text");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "ab");
  EXPECT_EQ(texts[0].x, 10);
  // The port is given the top of the text, so the ascent is taken off the baseline at 50.
  EXPECT_EQ(texts[0].top, 50 - 12);
  EXPECT_EQ(texts[0].fontSize, 12);
  EXPECT_FALSE(texts[0].fontBold);
  EXPECT_EQ(texts[1].text, "c");
  EXPECT_EQ(texts[1].x, 22);
  EXPECT_TRUE(texts[1].fontBold);
  EXPECT_EQ(texts[1].colour, 0x0000FFu);  // red
  EXPECT_EQ(texts[2].text, "d");
  EXPECT_EQ(texts[2].x, 37);
  // The red and bold of the span around "c" end with that span.
  EXPECT_EQ(texts[2].colour, 0u);
  const auto symbols = port_.CallsOf("symbol");
  ASSERT_EQ(symbols.size(), 1u);
  // The port logs the symbol code in decimal: 70 hexadecimal is 112.
  EXPECT_EQ(symbols[0].text, "112");
  EXPECT_EQ(symbols[0].x, 28);
  EXPECT_EQ(symbols[0].top, 38);
  EXPECT_TRUE(symbols[0].symbolFont);
  // The bar over "d": y - ascent + 1, from x0 to x0 + width - 1, pen z/13 + 1.
  const auto lines = port_.CallsOf("polyline");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].points[0].x, 37);
  EXPECT_EQ(lines[0].points[0].y, 50 - 14 + 1);
  EXPECT_EQ(lines[0].points[1].x, 37 + 5);
  EXPECT_EQ(lines[0].penWidth, 1);
}

TEST_F(LayoutTest, DecorationsDrawBarsArrowsAndArcs) {
  Tree arrows = ParseTree("<SO4#1A<T2xab>>");  // size 26: d = 3, width 26
  DrawMarkup(arrows.get(), &context_);
  const auto lines = port_.CallsOf("polyline");
  // One shaft, then two strokes for the head at each end.
  ASSERT_EQ(lines.size(), 5u);
  const int32_t ascent = 26 + 17;
  // y grows downwards, so this is -43 + 1 + 9 - 1 = -34. The shaft lies far enough below the top
  // for the heads, which reach 2d = 6 above and below it.
  const int32_t yb = -ascent + 1 + 3 * 3 - 1;
  EXPECT_EQ(lines[0].points[0].y, yb);
  EXPECT_EQ(lines[0].points[1].x, 25);
  EXPECT_EQ(lines[1].points[0].x, 25 - 6);
  EXPECT_EQ(lines[1].points[0].y, yb - 6);
  EXPECT_EQ(lines[4].points[0].x, 6);
  EXPECT_EQ(lines[4].points[0].y, yb + 6);
  EXPECT_EQ(lines[0].penWidth, 3);
  // The port keeps its log from one draw to the next, so it is emptied before the arc is counted.
  port_.calls.clear();
  Tree arc = ParseTree("<SO5#10<T5xabcde>>");  // width 40, ascent 16 + 10
  DrawMarkup(arc.get(), &context_);
  const auto arcs = port_.CallsOf("arc");
  ASSERT_EQ(arcs.size(), 1u);
  // The text width is a chord of a circle 56 across, which runs from 20 - 28 = -8 to 48. The arc's
  // first point is then at 48 - 8 = 40, the right edge of the text.
  const int32_t e = 56;  // 40 * 1.414...
  EXPECT_EQ(arcs[0].rect.left, 20 - e / 2);
  EXPECT_EQ(arcs[0].rect.top, -26);
  EXPECT_EQ(arcs[0].rect.right, 20 - e / 2 + e);
  EXPECT_EQ(arcs[0].points[0].x, arcs[0].rect.right - 8);  // c = 56 * 0.146...
}

TEST_F(LayoutTest, PositionAtPointFromTheRoot) {
  Tree row = Laid("<H<T2xab><T2xcd>>");
  struct Probe {
    TextPoint point;
    int32_t position;
    // 1 when the caret falls before the character that was hit, 0 when it falls after it. This
    // tells apart two hits on one position: x 10 is the right half of "b" and gives 2 with 0, x 12
    // is the start of "c" and gives 2 with 1.
    int32_t before;
  };
  const Probe probes[] = {
      {{8, -5}, 1, 1},   {{10, -5}, 2, 0},   {{16, -5}, 3, 0},  {{100, 0}, 4, 0},
      {{-50, -100}, 0, 1}, {{0, 100}, 0, 1}, {{12, 0}, 2, 1},
  };
  for (const Probe& p : probes) {
    int32_t position = -1, extra = -1;
    const MarkupNode* hit = PositionAtPoint(row.get(), &context_, p.point, &position, &extra);
    EXPECT_EQ(position, p.position) << p.point.x << "," << p.point.y;
    EXPECT_EQ(extra, p.before) << p.point.x << "," << p.point.y;
    EXPECT_EQ(hit->kind, kTextRunNode);
  }
  Tree stack = Laid("<VL<T2xab><T2xcd>>");
  int32_t position = -1;
  // The second line starts at position 3, after "ab" and the step between the lines. x 12 is its
  // end, so 3 + 2 = 5; below, x 4 is past the middle of "c" and gives 3 + 1 = 4.
  PositionAtPoint(stack.get(), &context_, {12, 15}, &position, nullptr);
  EXPECT_EQ(position, 5);
  PositionAtPoint(stack.get(), &context_, {4, 100}, &position, nullptr);
  EXPECT_EQ(position, 4);
  // A style span hit-tests its child in its own font.
  Tree span = Laid("<H<T1xa><S#12<T2xbc>>>");
  // At size 18 a character is 9 wide, so 14 is past 13.5, the middle of "c": 1 for "a" plus 2.
  PositionAtPoint(span.get(), &context_, {6 + 14, 0}, &position, nullptr);
  EXPECT_EQ(position, 3);
  // An empty tree has an empty box: the clamp keeps the point at the origin.
  Tree empty = Laid("<H>");
  EXPECT_EQ(PositionAtPoint(empty.get(), &context_, {30, 30}, &position, nullptr), empty.get());
  EXPECT_EQ(position, 0);
}

TEST_F(LayoutTest, WideTextsKeepTheirOffsets) {
  std::string markup = "<H";
  for (int i = 0; i < 700; ++i) markup += "<TAxabcdefghij>";
  markup += "<T1xz>>";
  Tree row = Laid(markup);
  // 700 runs of 60 put the last child at 42000, which a signed 16-bit offset could not hold.
  EXPECT_EQ(LastChild(row.get())->x, 700 * 60);  // past 32767
  int32_t position = -1;
  PositionAtPoint(row.get(), &context_, {700 * 60 + 5, 0}, &position, nullptr);
  // 7000 characters come before "z", and 5 is past its middle at 3, so the caret goes after it.
  EXPECT_EQ(position, 7001);
}

TEST_F(LayoutTest, WordWrapBreaksRunsAtBlanks) {
  Tree run = ParseTree("<TBxone two six>");
  // The break function is called directly, with no layout pass before it, so the test selects the
  // font that the widths are measured in.
  SelectTextStyleFont(&context_);
  BreakFrame frame = {.context = context_, .width = 50, .mode = kBreakLastThatFits};
  ASSERT_EQ(GetNodeKind(kTextRunNode)->breakAtWidth(run.get(), &frame), 1);
  Tree first(frame.first), rest(frame.rest);
  // 50 holds eight characters of 6. "one two" takes 42 and the whole text 66, so the break is at
  // the second blank, and that blank goes into neither piece.
  EXPECT_EQ(MarkupText(first.get()), "<T7xone two>");
  EXPECT_EQ(MarkupText(rest.get()), "<T3xsix>");
  EXPECT_EQ(frame.breakChar, ' ');
  // Any width is past -1, so this mode stops at the very first blank.
  BreakFrame firstBlank = {.context = context_, .width = -1, .mode = kBreakFirstPastWidth};
  ASSERT_EQ(GetNodeKind(kTextRunNode)->breakAtWidth(run.get(), &firstBlank), 1);
  Tree a(firstBlank.first), b(firstBlank.rest);
  EXPECT_EQ(MarkupText(a.get()), "<T3xone>");
  // "one" alone is 18 wide, so no blank lies within 10 and the result is 0 with no pieces made.
  BreakFrame narrow = {.context = context_, .width = 10, .mode = kBreakLastThatFits};
  EXPECT_EQ(GetNodeKind(kTextRunNode)->breakAtWidth(run.get(), &narrow), 0);
  Tree edge = ParseTree("<T4x abc>");
  BreakFrame lead = {.context = context_, .width = 100, .mode = kBreakLastThatFits};
  ASSERT_EQ(GetNodeKind(kTextRunNode)->breakAtWidth(edge.get(), &lead), 1);
  Tree e1(lead.first), e2(lead.rest);
  // A break at a leading blank leaves no text in front of it; the first piece is then an empty
  // node, not a run without characters.
  EXPECT_EQ(e1->kind, kEmptyNode);
  {
    ScopedAllocFaults faults({.exhausted = true});
    BreakFrame starved = {.context = context_, .width = 50, .mode = kBreakLastThatFits};
    EXPECT_EQ(GetNodeKind(kTextRunNode)->breakAtWidth(run.get(), &starved), 0);
    // The return value is 0 here as it is when nothing fits, so only this flag tells the two
    // apart. The pieces stay null and the caller has nothing to free.
    EXPECT_EQ(starved.outOfMemory, 1);
    EXPECT_EQ(starved.first, nullptr);
  }
}

}  // namespace
