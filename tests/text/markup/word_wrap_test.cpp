// Word wrap: breaking trees at a width, the re-wrap of line stacks with a
// wrap width, their break codes, and the interface that sets, fits and
// undoes wrapping. Characters (and the blank) are 6 wide in the fixture's
// font.
#include <gtest/gtest.h>

#include <string>

#include "core/base/engine_memory.h"
#include "tests/text/layout_fixture.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/line_stack.h"
#include "text/markup/markup_node.h"

namespace {

class WrapTest : public LayoutTest {
 protected:
  /* The tree wrapped to the width and laid out. */
  Tree Wrapped(const std::string& markup, int32_t width, int32_t grow = 1) {
    Tree tree = ParseTree(markup);
    EXPECT_TRUE(tree) << markup;
    MarkupNode* root = tree.release();
    EXPECT_TRUE(SetWrapWidth(&root, width, grow));
    MeasureMarkup(root, &context_);
    return Tree(root);
  }

  struct Broken {
    bool ok;
    std::string first, rest;
    int32_t breakChar;
  };
  Broken Break(const std::string& markup, int32_t width, int32_t mode) {
    Tree tree = Laid(markup);
    MarkupNode* first = nullptr;
    MarkupNode* rest = nullptr;
    int32_t breakChar = -1;
    const bool ok = BreakTreeAtWidth(tree.get(), width, mode, &context_, &first, &rest, &breakChar);
    Tree a(first), b(rest);
    EXPECT_EQ(MarkupText(tree.get()), Reparse(markup)) << "the tree itself is left as it was";
    return {ok, MarkupText(a.get()), MarkupText(b.get()), breakChar};
  }
};

TEST_F(WrapTest, TreesBreakAtBlanksThroughRowsAndSpans) {
  struct Row {
    const char* markup;
    int32_t width;
    int32_t mode;
    bool ok;
    const char* first;
    const char* rest;
  };
  const Row rows[] = {
      // The child where the running width reaches the width breaks at what remains.
      {"<H<T3xabc><T4x def>>", 30, kBreakLastThatFits, true, "<T3xabc>", "<T3xdef>"},
      {"<H<T3xa b><T3xc d>>", 30, kBreakLastThatFits, true, "<T4xa bc>", "<T1xd>"},
      // Mode 1 tries the earlier children, nearest first, at the full width.
      {"<H<T3xa b><T5xcdefg>>", 30, kBreakLastThatFits, true, "<T1xa>", "<T6xbcdefg>"},
      {"<H<T3xabc><T4x def>>", 10, kBreakLastThatFits, false, "", ""},
      // Mode 0 tries the later children at their first blank.
      {"<H<T3xabc><T4x def>>", 10, kBreakFirstPastWidth, true, "<T3xabc>", "<T3xdef>"},
      {"<H<T3xabc><T5xde fg>>", 10, kBreakFirstPastWidth, true, "<T5xabcde>", "<T2xfg>"},
      // A span breaks its child in its own style and wraps both parts.
      {"<H<T3xabc><SW2<T8x def ghi>>>", 45, kBreakLastThatFits, true, "<H<T3xabc><SW2<T4x def>>>",
       "<SW2<T3xghi>>"},
      {"<SW2<T7xab cd e>>", 20, kBreakLastThatFits, true, "<SW2<T2xab>>", "<SW2<T4xcd e>>"},
      // Structures cannot break.
      {"</<T3xa b><T1x2>>", 5, kBreakFirstPastWidth, false, "", ""},
      {"<H</<T3xa b><T1x2>><T1xc>>", 5, kBreakFirstPastWidth, false, "", ""},
  };
  for (const Row& r : rows) {
    const Broken b = Break(r.markup, r.width, r.mode);
    EXPECT_EQ(b.ok, r.ok) << r.markup;
    EXPECT_EQ(b.first, r.first) << r.markup;
    EXPECT_EQ(b.rest, r.rest) << r.markup;
    EXPECT_EQ(b.breakChar, r.ok ? ' ' : 0) << r.markup;
  }
}

TEST_F(WrapTest, BreakingFreesEverythingWhenMemoryRunsOut) {
  Tree tree = Laid("<H<T3xabc><SW2<T8x def ghi>><T2xjk>>");
  const int64_t live = EngineLiveBlocks();
  for (int64_t ok = 0;; ++ok) {
    MarkupNode* first = nullptr;
    MarkupNode* rest = nullptr;
    int32_t breakChar = 0;
    const uint64_t failures = EngineInjectedFailures();
    bool broken = false;
    {
      ScopedAllocFaults faults({.succeedFirst = ok});
      broken = BreakTreeAtWidth(tree.get(), 45, kBreakLastThatFits, &context_, &first, &rest, &breakChar);
    }
    if (EngineInjectedFailures() == failures) {
      ASSERT_TRUE(broken);
      EXPECT_EQ(MarkupText(first), "<H<T3xabc><SW2<T4x def>>>");
      EXPECT_EQ(MarkupText(rest), "<H<SW2<T3xghi>><T2xjk>>");
      FreeMarkupNode(first);
      FreeMarkupNode(rest);
      break;
    }
    if (broken) {
      FreeMarkupNode(first);
      FreeMarkupNode(rest);
    } else {
      EXPECT_EQ(first, nullptr);
      EXPECT_EQ(rest, nullptr);
    }
    EXPECT_EQ(EngineLiveBlocks(), live) << ok;
  }
}

TEST_F(WrapTest, LinesBreakAtTheWrapWidthAndKeepTheirBreakCodes) {
  Tree tree = Wrapped("<TDxone two three>", 50);
  EXPECT_EQ(MarkupText(tree.get()), "<VL<T7xone two><T5xthree><F19xx32x20x8x>>");
  EXPECT_EQ(tree->width, 50);
  EXPECT_EQ(LineBreakCode(tree.get(), 0), ' ');
  EXPECT_EQ(LineBreakCode(tree.get(), 1), 0);
  EXPECT_EQ(PlainTextOf(tree.get()), "one two three");
  // The stored record reads back as the same stack.
  const ParseOptions keep = {.flags = kParseKeepWrapWidth};
  Tree again = ParseTree(MarkupText(tree.get()), nullptr, &keep);
  EXPECT_EQ(GetWrapWidth(again.get(), nullptr), 50);
  EXPECT_EQ(LineBreakCode(again.get(), 0), ' ');

  // A word typed onto the first line moves to the front of the next.
  ASSERT_TRUE(AppendNodeText(tree->firstChild, " x", 2));
  MeasureMarkup(tree.get(), &context_);
  EXPECT_EQ(MarkupText(tree.get()), "<VL<T7xone two><T7xx three><F19xx32x20x8x>>");
  // One typed onto the last line makes a new line after it.
  ASSERT_TRUE(AppendNodeText(LastChild(tree.get()), " four", 5));
  MeasureMarkup(tree.get(), &context_);
  EXPECT_EQ(MarkupText(tree.get()), "<VL<T7xone two><T7xx three><T4xfour><F19xx32x20xCx>>");
  EXPECT_EQ(PlainTextOf(tree.get()), "one two x three four");
}

TEST_F(WrapTest, TypingPastTheWidthBreaksAndDeletingJoinsAgain) {
  Tree tree = Wrapped("<T5xab cd>", 40);
  EXPECT_EQ(MarkupText(tree.get()), "<VL<T5xab cd>>");
  ASSERT_TRUE(AppendNodeText(tree->firstChild, "efg", 3));
  MeasureMarkup(tree.get(), &context_);
  EXPECT_EQ(MarkupText(tree.get()), "<VL<T2xab><T5xcdefg><F19xx28x20x8x>>");
  ASSERT_TRUE(SetNodeText(LastChild(tree.get()), "cd", 2));
  MeasureMarkup(tree.get(), &context_);
  EXPECT_EQ(MarkupText(tree.get()), "<VL<T5xab cd>>");
  EXPECT_EQ(LineBreakCode(tree.get(), 0), 0);
  // A shortened line takes the next one back when both fit.
  Tree shortened = Wrapped("<T8xab cd ef>", 40);
  EXPECT_EQ(MarkupText(shortened.get()), "<VL<T5xab cd><T2xef><F19xx28x20x8x>>");
  ASSERT_TRUE(SetNodeText(shortened->firstChild, "ab", 2));
  MeasureMarkup(shortened.get(), &context_);
  EXPECT_EQ(MarkupText(shortened.get()), "<VL<T5xab ef>>");
  // When the whole next line does not fit, its words that do are pulled up.
  const ParseOptions keep = {.flags = kParseKeepWrapWidth};
  Tree pulled = ParseTree("<VL<T2xab><T9xcd efghij><F19xx28x20x8x>>", nullptr, &keep);
  MeasureMarkup(pulled.get(), &context_);
  EXPECT_EQ(MarkupText(pulled.get()), "<VL<T5xab cd><T6xefghij><F19xx28x20x8x>>");
  // Hard breaks are kept: lines are never joined across them.
  Tree hard = Wrapped("<VL<T1xa><T1xb>>", 100);
  EXPECT_EQ(MarkupText(hard.get()), "<VL<T1xa><T1xb>>");
  EXPECT_EQ(PlainTextOf(hard.get()), "a\r\nb");
}

TEST_F(WrapTest, AWordWiderThanTheWidthWidensItOnlyWhenTheStackMayGrow) {
  Tree grows = Wrapped("<TAxabcdefghij>", 30);
  EXPECT_EQ(GetWrapWidth(grows.get(), nullptr), 61);
  EXPECT_EQ(grows->width, 61);
  Tree fixed = Wrapped("<TAxabcdefghij>", 30, 0);
  EXPECT_EQ(GetWrapWidth(fixed.get(), nullptr), 30);
  EXPECT_EQ(fixed->width, 60);
  // Among other words: the wide word gets a line of its own first (the
  // first blank past the width), then the width grows to it.
  Tree mixed = Wrapped("<T10xab abcdefghij cd>", 40);
  EXPECT_EQ(GetWrapWidth(mixed.get(), nullptr), 61);
  EXPECT_EQ(MarkupText(mixed.get()), "<VL<T2xab><TAxabcdefghij><T2xcd><F19xx3Dx20xCx>>");
  Tree narrow = Wrapped("<T10xab abcdefghij cd>", 40, 0);
  EXPECT_EQ(MarkupText(narrow.get()), "<VL<T2xab><TAxabcdefghij><T2xcd><F19xx28x20xCx>>");
  EXPECT_EQ(narrow->width, 60);
}

TEST_F(WrapTest, WrappingCanBeSwitchedOff) {
  EXPECT_TRUE(WrappingEnabled());
  EXPECT_TRUE(SetWrappingEnabled(false));
  Tree tree = Wrapped("<T8xab cdefg>", 40);
  EXPECT_FALSE(SetWrappingEnabled(true));
  EXPECT_EQ(MarkupText(tree.get()), "<VL<T8xab cdefg>>");
  EXPECT_EQ(tree->width, 48);  // the width starts at 0, not at the wrap width
  MarkSubtreeDirty(tree.get());
  MeasureMarkup(tree.get(), &context_);
  EXPECT_EQ(MarkupText(tree.get()), "<VL<T2xab><T5xcdefg><F19xx28x20x8x>>");
}

TEST_F(WrapTest, LinesEndingInAStyleBreakInsideTheSpan) {
  Tree tree = Wrapped("<H<T3xabc><SW2<T8x def ghi>>>", 45);
  EXPECT_EQ(MarkupText(tree.get()), "<VL<H<T3xabc><SW2<T4x def>>><SW2<T3xghi>><F19xx2Dx20x8x>>");
  // Turned back into a row, the soft break's blank returns inside the span
  // and the equal spans merge.
  MarkupNode* root = tree.release();
  ASSERT_TRUE(LineStackToRow(&root));
  tree.reset(root);
  EXPECT_EQ(MarkupText(tree.get()), "<H<T3xabc><SW2<T8x def ghi>>>");
}

TEST_F(WrapTest, StacksTurnBackIntoRows) {
  const std::pair<std::string, std::string> rows[] = {
      {"<VL<T1xa><T1xb>>", "<T2xab>"},              // no wrapping: the lines side by side
      {"<SW2<VL<T1xa><T1xb>>>", "<SW2<T2xab>>"},    // through a span
      {"<VL<T1xa><T1xb><F18xx64x1x8x>>", "<T2xab>"},  // code 1: no character
      {"<VL<T1xa><T1xb><F19xx64x2Dx8x>>", "<T3xa-b>"},
      {"<VL<T1xa><T1xb><T1xc><F19xx64x20x4x>>", "<T5xa b c>"},  // a hard break gets a blank
      {"<VL<T1xa><SW2<T1xb>><F19xx64x7Cx8x>>", "<H<T2xa|><SW2<T1xb>>>"},
      {"<VL<T1xa></<T1x1><T1x2>><F19xx64x20x8x>>", "<H<T2xa ></<T1x1><T1x2>>>"},
      {"<VL</<T1x1><T1x2>><T1xb><F19xx64x20x8x>>", "<H</<T1x1><T1x2>><T2x b>>"},
  };
  for (const auto& [before, after] : rows) {
    const ParseOptions keep = {.flags = kParseKeepWrapWidth};
    Tree tree = ParseTree(before, nullptr, &keep);
    ASSERT_TRUE(tree) << before;
    MarkupNode* root = tree.release();
    EXPECT_TRUE(LineStackToRow(&root)) << before;
    tree.reset(root);
    EXPECT_EQ(MarkupText(tree.get()), after) << before;
  }
  MarkupNode* run = ParseTree("<T1xa>").release();
  EXPECT_FALSE(LineStackToRow(&run));
  FreeMarkupNode(run);
  // Out of memory: the tree stays as it was.
  Tree tree = ParseTree("<VL<T1xa><SW2<T1xb>><F19xx64x20x8x>>");
  const std::string before = MarkupText(tree.get());
  MarkupNode* root = tree.release();
  {
    ScopedAllocFaults faults({.succeedFirst = 2});
    EXPECT_FALSE(LineStackToRow(&root));
  }
  tree.reset(root);
  EXPECT_EQ(MarkupText(tree.get()), before);
}

TEST_F(WrapTest, SettingAndFittingTheWrapWidth) {
  Tree run = ParseTree("<T5xab cd>");
  EXPECT_EQ(GetWrapWidth(run.get(), nullptr), 0);
  EXPECT_EQ(FindLineStack(run.get()), nullptr);
  MarkupNode* root = run.release();
  ASSERT_TRUE(SetWrapWidth(&root, 0, 1));  // even without wrapping the tree gets a stack
  Tree tree(root);
  EXPECT_EQ(MarkupText(tree.get()), "<VL<T5xab cd>>");
  EXPECT_EQ(AsLineStack(tree.get())->breakCodes, nullptr);

  // Through a span; the codes exist while the width is nonzero.
  Tree styled = ParseTree("<SW2<VC<T1xa><T1xb>>>");
  root = styled.release();
  ASSERT_TRUE(SetWrapWidth(&root, 80, 1));
  styled.reset(root);
  int32_t alignment = -1;
  EXPECT_EQ(GetWrapWidth(styled.get(), &alignment), 80);
  EXPECT_EQ(alignment, kLineAlignCentre);
  MarkupNode* stack = FindLineStack(styled.get());
  ASSERT_EQ(stack, styled->firstChild);
  EXPECT_NE(AsLineStack(stack)->breakCodes, nullptr);
  stack->dirty = kNodeClean;
  stack->firstChild->dirty = kNodeClean;
  ASSERT_TRUE(SetWrapWidth(&root, 80, 1));  // unchanged: nothing marked
  EXPECT_EQ(stack->firstChild->dirty, kNodeClean);
  ASSERT_TRUE(SetWrapWidth(&root, 80, 0));
  EXPECT_EQ(stack->firstChild->dirty, kNodeDirty);
  ASSERT_TRUE(SetWrapWidth(&root, 0, 0));
  EXPECT_EQ(AsLineStack(stack)->breakCodes, nullptr);
  {
    Tree plain = ParseTree("<T1xa>");
    MarkupNode* r = plain.release();
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_FALSE(SetWrapWidth(&r, 40, 1));
    plain.reset(r);
    EXPECT_EQ(plain->kind, kTextRunNode);
  }

  // Fitting: the wrap width becomes the widest line + 1, and the shift keeps
  // right-aligned text in place (centred: half of it).
  const int32_t alignments[] = {kLineAlignLeft, kLineAlignCentre, kLineAlignRight};
  const int32_t shifts[] = {0, 4, 8};
  for (int i = 0; i < 3; ++i) {
    Tree wrapped = Wrapped("<TDxone two three>", 50);
    SetNodeOption(wrapped.get(), alignments[i]);
    MeasureMarkup(wrapped.get(), &context_);
    root = wrapped.release();
    EXPECT_EQ(FitWrapWidth(&root, &context_), shifts[i]) << i;
    wrapped.reset(root);
    EXPECT_EQ(GetWrapWidth(wrapped.get(), nullptr), 43);
    EXPECT_EQ(wrapped->width, 42);
    EXPECT_EQ(MarkupText(wrapped.get()), "<V" + std::string(1, "LCR"[i]) + "<T7xone two><T5xthree><F19xx2Bx20x8x>>");
  }
  Tree unwrapped = ParseTree("<VR<T1xa><T1xb>>");
  root = unwrapped.release();
  EXPECT_EQ(FitWrapWidth(&root, &context_), 0);
  unwrapped.reset(root);
  EXPECT_EQ(GetWrapWidth(unwrapped.get(), nullptr), 0);
}

TEST_F(WrapTest, BreakCodes) {
  const ParseOptions keep = {.flags = kParseKeepWrapWidth};
  Tree tree = ParseTree("<VL<T1xa><T1xb><T1xc><F19xx64x20x8x>>", nullptr, &keep);
  MarkupNode* stack = tree.get();
  EXPECT_EQ(LineBreakCode(stack, 0), ' ');
  EXPECT_EQ(LineBreakCode(stack, 1), 0);
  EXPECT_EQ(LineBreakCode(stack, -1), 0);
  EXPECT_EQ(LineBreakCode(stack, 99), 0);
  ASSERT_TRUE(SetLineBreakCode(stack, 40, 'x'));
  EXPECT_EQ(AsLineStack(stack)->codeCapacity, 64);  // grown by 32
  EXPECT_EQ(LineBreakCode(stack, 40), 'x');
  EXPECT_EQ(LineBreakCode(stack, 39), 0);
  ASSERT_TRUE(InsertLineBreakCode(stack, 0, 5));
  EXPECT_EQ(LineBreakCode(stack, 0), 5);
  EXPECT_EQ(LineBreakCode(stack, 1), ' ');
  EXPECT_EQ(LineBreakCode(stack, 41), 'x');
  RemoveLineBreakCodes(stack, 0, 2);
  EXPECT_EQ(LineBreakCode(stack, 0), 0);
  EXPECT_EQ(LineBreakCode(stack, 39), 'x');
  RemoveLineBreakCodes(stack, 30, 100);
  EXPECT_EQ(LineBreakCode(stack, 39), 0);
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_FALSE(SetLineBreakCode(stack, 200, 'y'));
    EXPECT_TRUE(SetLineBreakCode(stack, 200, 0));  // a 0 beyond the codes needs no room
  }
  EXPECT_EQ(LineBreakCode(stack, 200), 0);
  // A stack without wrapping keeps no codes.
  Tree plain = ParseTree("<VL<T1xa><T1xb>>");
  EXPECT_TRUE(SetLineBreakCode(plain.get(), 0, ' '));
  EXPECT_EQ(LineBreakCode(plain.get(), 0), 0);
  EXPECT_EQ(AsLineStack(plain.get())->breakCodes, nullptr);
  char text[4];
  EXPECT_EQ(BreakCodeText(0, text), 0);
  EXPECT_EQ(BreakCodeText(1, text), 0);
  ASSERT_EQ(BreakCodeText(0xB7, text), 2);  // Windows-1252 middle dot as UTF-8
  EXPECT_EQ(std::string(text, 2), "\xC2\xB7");
}

TEST_F(WrapTest, NestedStacksFlattenWithTheirCodes) {
  // The outer stack's line 1 (the inner stack) ends in code 1; the inner
  // stack's first line in a blank.
  const ParseOptions keep = {.flags = kParseKeepWrapWidth};
  Tree tree = ParseTree("<VL<T1xa><VL<T1xb><T1xc><F19xx64x20x8x>><T1xd><F18xx64x1x4x>>", nullptr, &keep);
  ASSERT_TRUE(tree);
  NormalizeTree(&tree);
  ASSERT_EQ(tree->kind, kLineStackNode);
  EXPECT_EQ(ChildCount(tree.get()), 4);
  const uint8_t codes[] = {0, ' ', 1, 0};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(LineBreakCode(tree.get(), i), codes[i]) << i;
  EXPECT_EQ(PlainTextOf(tree.get()), "a\r\nb cd");
}

TEST_F(WrapTest, ReWrappingUnderMemoryFaultsKeepsTheText) {
  const std::string text = "aa bb cc dd ee ff gg hh";
  Tree model = Wrapped("<T17x" + text + ">", 40);
  const std::string wrapped = MarkupText(model.get());
  EXPECT_EQ(wrapped, "<VL<T5xaa bb><T5xcc dd><T5xee ff><T5xgg hh><F19xx28x20xEx>>");
  FreeTextDrawingCaches();
  const int64_t live = EngineLiveBlocks();
  for (int64_t ok = 0;; ++ok) {
    Tree tree = ParseTree("<T17x" + text + ">");
    MarkupNode* root = tree.release();
    ASSERT_TRUE(SetWrapWidth(&root, 40, 1));
    tree.reset(root);
    const uint64_t failures = EngineInjectedFailures();
    {
      ScopedAllocFaults faults({.succeedFirst = ok});
      MeasureMarkup(tree.get(), &context_);
    }
    const bool done = EngineInjectedFailures() == failures;
    EXPECT_EQ(PlainTextOf(tree.get()), text) << ok;
    if (done) {
      EXPECT_EQ(MarkupText(tree.get()), wrapped);
      break;
    }
    tree.reset();
    FreeTextDrawingCaches();
    EXPECT_EQ(EngineLiveBlocks(), live) << ok;
  }
}

TEST_F(WrapTest, MergeNodeStyleLaysTheGivenStyleOver) {
  Tree span = ParseTree("<SW2+1<T1xa>>");
  TextStyle style = {};
  style.italic = 2;
  style.bold = 1;
  style.nesting = 1;
  span->dirty = kNodeClean;
  MergeNodeStyle(span.get(), style);
  EXPECT_EQ(MarkupText(span.get()), "<SW1S2+2<T1xa>>");
  EXPECT_EQ(span->dirty, kNodeDirty);
  Tree run = ParseTree("<T1xa>");
  MergeNodeStyle(run.get(), style);  // not a span: nothing
  EXPECT_EQ(MarkupText(run.get()), "<T1xa>");
}

}  // namespace
