// Range walks and tree edits: cuts, styles, carets, word bounds, insertions,
// line breaks and line alignment, on the fixed-metrics port (size 12:
// characters 6 wide, ascent 12, descent 3). Every edit is written back as
// mark-up after normalisation.
#include "text/editing/range_walks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/base/engine_memory.h"
#include "tests/text/layout_fixture.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_language.h"

namespace {

class RangeWalkTest : public LayoutTest {
 protected:
  /* The tree after normalisation, as mark-up. */
  std::string Written(Tree& tree) {
    NormalizeTree(&tree, &context_.style);
    return MarkupText(tree.get());
  }

  std::string Delete(const std::string& markup, int32_t start, int32_t end, int32_t* at = nullptr,
                     std::string* removed = nullptr) {
    Tree tree = Laid(markup);
    MarkupNode* root = tree.release();
    MarkupNode* cut = nullptr;
    int32_t s = start, e = end;
    EXPECT_TRUE(DeleteRange(&root, &s, &e, &context_, nullptr, removed ? &cut : nullptr)) << markup;
    EXPECT_EQ(s, e);
    if (at) *at = s;
    if (removed) {
      Tree r(cut);
      *removed = r ? Written(r) : "";
    }
    tree.reset(root);
    return Written(tree);
  }
};

TEST_F(RangeWalkTest, EveryKindATreeHoldsTakesRangeWalks) {
  for (int32_t k = 0; k < kNodeKindCount; ++k) {
    if (k == kPlaceholderNode) continue;  // exists only while parsing
    EXPECT_NE(GetNodeKind(k)->rangeWalk, nullptr) << "kind " << k;
  }
}

TEST_F(RangeWalkTest, DeletingRanges) {
  struct Row {
    const char* before;
    int32_t start, end;
    const char* after;
    int32_t at;
    const char* removed;
  };
  const Row rows[] = {
      {"<T5xabcde>", 1, 3, "<T3xade>", 1, "<T2xbc>"},
      {"<T5xabcde>", 0, 5, "<0>", 0, "<T5xabcde>"},
      {"<T5xabcde>", 3, 1, "<T3xade>", 1, "<T2xbc>"},
      {"<H<T1xa></<T1x1><T1x2>><T1xb>>", 1, 6, "<T2xab>", 1, "</<T1x1><T1x2>>"},
      // Only the numerator: the fraction keeps an EmptyNode there, and only the numerator's text is removed.
      {"</<T2x12><T1x3>>", 1, 3, "</<0><T1x3>>", 1, "<T2x12>"},
      {"<H<T1xa></<T1x1><T1x2>><T1xb>>", 2, 3, "<H<T1xa></<0><T1x2>><T1xb>>", 2, "<T1x1>"},
      {"<+<T1xx><T2x23>>", 2, 3, "<+<T1xx><T1x3>>", 2, "<T1x2>"},
      // A range over a fraction's own position takes a fraction along.
      {"</<T2x12><T1x3>>", 2, 5, "</<T1x1><0>>", 2, "</<T1x2><T1x3>>"},
      // A group entered from before loses its brackets; one entered from inside past its end too.
      {"<H<T1xa><(<T3xbcd>><T1xe>>", 0, 3, "<T3xcde>", 0, "<H<T1xa><(<T1xb>>>"},
      {"<H<T1xa><(<T3xbcd>><T1xe>>", 3, 6, "<T3xabe>", 2, "<(<T2xcd>>"},
      // Inside a group's content only the content is cut.
      {"<(<T3xbcd>>", 1, 2, "<(<T2xcd>>", 1, "<T1xb>"},
      // A radical entered from inside keeps its sign.
      {"<H<R<T2xab>><T1xc>>", 2, 5, "<R<T1xa>>", 2, "<T2xbc>"},
      // A line boundary inside the range joins the lines.
      {"<VL<T2xab><T2xcd><T2xef>>", 1, 4, "<VL<T2xad><T2xef>>", 1, "<VL<T1xb><T1xc>>"},
      {"<VL<T2xab><T2xcd>>", 2, 3, "<T4xabcd>", 2, "<0>"},
      {"<H<SW2<T3xabc>><T2xde>>", 2, 4, "<H<SW2<T2xab>><T1xe>>", 2, "<H<SW2<T1xc>><T1xd>>"},
  };
  for (const Row& row : rows) {
    int32_t at = -1;
    std::string removed;
    EXPECT_EQ(Delete(row.before, row.start, row.end, &at, &removed), row.after)
        << row.before << " [" << row.start << ", " << row.end << ")";
    EXPECT_EQ(at, row.at) << row.before;
    EXPECT_EQ(removed, row.removed) << row.before;
  }
}

TEST_F(RangeWalkTest, AReplacementTakesTheCutsPlace) {
  // The replacement goes where the cut text was, in its style.
  Tree tree = Laid("<H<T1xa><SW2<T3xbcd>><T1xe>>");
  MarkupNode* root = tree.release();
  int32_t s = 1, e = 4;
  MarkupNode* typed = NewMarkupNode(kTextRunNode, nullptr, 0);
  SetNodeString(typed, "X");
  ASSERT_TRUE(DeleteRange(&root, &s, &e, &context_, typed, nullptr));
  tree.reset(root);
  EXPECT_EQ(Written(tree), "<H<T1xa><SW2<T1xX>><T1xe>>");
  // An empty range only inserts.
  root = tree.release();
  s = e = 0;
  MarkupNode* first = NewMarkupNode(kTextRunNode, nullptr, 0);
  SetNodeString(first, "<");
  ASSERT_TRUE(DeleteRange(&root, &s, &e, &context_, first, nullptr));
  tree.reset(root);
  EXPECT_EQ(Written(tree), "<H<T2x<a><SW2<T1xX>><T1xe>>");
}

TEST_F(RangeWalkTest, ACutThatRunsOutOfMemoryChangesNothing) {
  const std::string before = "<VL<H<T2xab></<T1x1><T2x23>>><T3xcde><H<(<T2xfg>><T1xh>>>";
  for (int64_t n = 0; n < 60; ++n) {
    Tree tree = Laid(before);
    const std::string text = PlainTextOf(tree.get());
    MarkupNode* root = tree.release();
    int32_t s = 1, e = 12;
    MarkupNode* removed = nullptr;
    bool ok = false;
    {
      ScopedAllocFaults faults(AllocFaultPlan{.succeedFirst = n});
      ok = DeleteRange(&root, &s, &e, &context_, nullptr, &removed);
    }
    tree.reset(root);
    Tree cut(removed);
    if (!ok) {
      EXPECT_EQ(PlainTextOf(tree.get()), text) << "after " << n << " allocations";
      EXPECT_EQ(s, 1);
      EXPECT_EQ(e, 12);
      EXPECT_EQ(removed, nullptr);
    } else {
      EXPECT_NE(PlainTextOf(tree.get()), text);
      EXPECT_TRUE(cut);
      break;
    }
  }
}

TEST_F(RangeWalkTest, ACutOverManyLinesShortOfMemoryIsWholeOrNothing) {
  // More lines than a walk keeps on its own stack: the cut needs room for them, made before anything is cut.
  std::string before = "<VL";
  for (int i = 0; i < 24; ++i) before += "<T2xa" + std::string(1, static_cast<char>('a' + i)) + ">";
  before += ">";
  for (uint32_t every = 2; every < 64; ++every) {
    Tree tree = Laid(before);
    const std::string text = PlainTextOf(tree.get());
    MarkupNode* root = tree.release();
    int32_t s = 1, e = 70;
    MarkupNode* removed = nullptr;
    bool ok = false;
    {
      ScopedAllocFaults faults(AllocFaultPlan{.failEvery = every});
      ok = DeleteRange(&root, &s, &e, &context_, nullptr, &removed);
    }
    tree.reset(root);
    Tree cut(removed);
    const std::string after = PlainTextOf(tree.get());
    if (ok) {
      // What was removed and what is left make the text again.
      EXPECT_EQ(after.substr(0, 1) + PlainTextOf(cut.get()) + after.substr(1), text) << "every " << every;
    } else {
      EXPECT_EQ(after, text) << "every " << every;
    }
  }
}

TEST_F(RangeWalkTest, StylesOfRanges) {
  Tree tree = Laid("<T5xabcde>");
  MarkupNode* root = tree.release();
  TextStyle bold = {};
  bold.bold = kStyleOn;
  ASSERT_TRUE(ApplyStyleToRange(&root, &context_, 1, 3, bold));
  tree.reset(root);
  EXPECT_EQ(MarkupText(tree.get()), "<H<T1xa><SW2<T2xbc>><T2xde>>");
  // Half of a bold run is bold already: nothing changes.
  root = tree.release();
  ASSERT_TRUE(ApplyStyleToRange(&root, &context_, 1, 2, bold));
  tree.reset(root);
  EXPECT_EQ(MarkupText(tree.get()), "<H<T1xa><SW2<T2xbc>><T2xde>>");
  TextStyle common;
  RangeTextStyle(tree.get(), &context_, 1, 3, &common);
  EXPECT_EQ(common.bold, kStyleOn);
  RangeTextStyle(tree.get(), &context_, 0, 3, &common);
  EXPECT_EQ(common.bold, 0);
  // Two colours: all three colour fields unset.
  Tree colours = Laid("<H<SR2G2L2<T1xa>><SR3G2L2<T1xb>>>");
  RangeTextStyle(colours.get(), &context_, 0, 2, &common);
  EXPECT_EQ(common.red, 0);
  EXPECT_EQ(common.green, 0);
  EXPECT_EQ(common.blue, 0);
  RangeTextStyle(colours.get(), &context_, 0, 1, &common);
  EXPECT_EQ(common.green, 2);
}

TEST_F(RangeWalkTest, Carets) {
  TextPoint top, bottom;
  Tree runs = Laid("<H<T2xab><SW2<T2xcd>>>");
  CaretRectAt(runs.get(), &context_, 2, &top, &bottom);  // the boundary belongs to the second run
  EXPECT_EQ(top.x, 12 - 1);
  EXPECT_EQ(top.y, -12);
  EXPECT_EQ(bottom.y, 3);
  CaretRectAt(runs.get(), &context_, 1, &top, &bottom);
  EXPECT_EQ(top.x, 6 - 1);
  // At the end of a tree ending in a line stack: after the last leaf of the last line.
  Tree lines = Laid("<VL<T2xab><T3xcde>>");
  const MarkupNode* last = LastChild(lines.get());
  CaretRectAt(lines.get(), &context_, lines->positions, &top, &bottom);
  EXPECT_EQ(top.x, last->x + 18);
  EXPECT_EQ(bottom.y, last->y + 3);
  // Italic text: the caret leans (its top right of its bottom).
  Tree italic = Laid("<SS2<T3xabc>>");
  CaretRectAt(italic.get(), &context_, 1, &top, &bottom);
  EXPECT_GT(top.x, bottom.x);
  // Before a fraction, over its whole height; at the end of its numerator, right after it.
  Tree fraction = Laid("</<T2x12><T1x3>>");
  CaretRectAt(fraction.get(), &context_, 0, &top, &bottom);
  EXPECT_EQ(top.y, -fraction->ascent);
  EXPECT_EQ(bottom.y, fraction->descent);
  const MarkupNode* numerator = fraction->firstChild;
  CaretRectAt(fraction.get(), &context_, 3, &top, &bottom);
  EXPECT_EQ(top.x, numerator->x + numerator->width);
}

TEST_F(RangeWalkTest, WordBounds) {
  Tree tree = Laid("<TBxhello world>");
  int32_t s = 0, e = 0;
  WordBoundsAt(tree.get(), &context_, 2, &s, &e, false);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 5);
  WordBoundsAt(tree.get(), &context_, 5, &s, &e, false);  // at the blank: the word after it
  EXPECT_EQ(s, 6);
  EXPECT_EQ(e, 11);
  WordBoundsAt(tree.get(), &context_, 6, &s, &e, true);  // the blank before: the word ending at it
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 5);
  // A word goes on through style spans; a fraction is a word of its own.
  Tree styled = Laid("<H<T3xab ><SW2<T2xcd>><T3xef ><(<T1xx>>>");
  WordBoundsAt(styled.get(), &context_, 3, &s, &e, false);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(e, 7);
  WordBoundsAt(styled.get(), &context_, 8, &s, &e, false);
  EXPECT_EQ(s, 8);
  EXPECT_EQ(e, 11);
  Tree fraction = Laid("<H<T1xa></<T1x1><T1x2>>>");
  WordBoundsAt(fraction.get(), &context_, 1, &s, &e, false);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(e, 6);
}

TEST_F(RangeWalkTest, InsertingNodes) {
  struct Row {
    const char* before;
    int32_t at;
    const char* after;
  };
  const Row rows[] = {
      {"<T4xabcd>", 2, "<T5xabXcd>"},
      {"<T4xabcd>", 0, "<T5xXabcd>"},
      {"<T4xabcd>", 4, "<T5xabcdX>"},
      {"<H<SW2<T2xab>><T2xcd>>", 2, "<H<SW2<T3xabX>><T2xcd>>"},  // typed text takes the style before it
      {"</<T1x1><T1x2>>", 2, "</<T2x1X><T1x2>>"},
      {"</<T1x1><T1x2>>", 0, "<H<T1xX></<T1x1><T1x2>>>"},
      {"<VL<T2xab><T2xcd>>", 2, "<VL<T3xabX><T2xcd>>"},
      {"<0>", 0, "<T1xX>"},
  };
  for (const Row& row : rows) {
    Tree tree = Laid(row.before);
    MarkupNode* root = tree.release();
    MarkupNode* x = NewMarkupNode(kTextRunNode, nullptr, 0);
    SetNodeString(x, "X");
    int32_t at = row.at;
    EXPECT_TRUE(InsertNodeAt(&root, &at, &context_, x, true)) << row.before;
    tree.reset(root);
    EXPECT_EQ(Written(tree), row.after) << row.before << " at " << row.at;
  }
  // Short of memory the node comes back to the caller, without parent.
  Tree tree = Laid("<T4xabcd>");
  MarkupNode* root = tree.release();
  Tree x(NewMarkupNode(kTextRunNode, nullptr, 0));
  int32_t at = 2;
  {
    ScopedAllocFaults faults(AllocFaultPlan{.exhausted = true});
    EXPECT_FALSE(InsertNodeAt(&root, &at, &context_, x.get(), false));
  }
  tree.reset(root);
  EXPECT_EQ(x->parent, nullptr);
  EXPECT_EQ(Written(tree), "<T4xabcd>");
}

TEST_F(RangeWalkTest, LineBreaks) {
  struct Row {
    const char* before;
    int32_t at;
    bool inside;
    const char* after;  // null: refused
  };
  const Row rows[] = {
      {"<T4xabcd>", 2, false, "<VL<T2xab><T2xcd>>"},
      {"<T4xabcd>", 0, false, "<VL<0><T4xabcd>>"},
      {"<VC<T2xab><T2xcd>>", 1, false, "<VC<T1xa><T1xb><T2xcd>>"},
      {"<VC<T2xab><T2xcd>>", 2, false, "<VC<T2xab><0><T2xcd>>"},
      {"<H<T1xa></<T2x12><T1x3>>>", 1, false, "<VL<T1xa></<T2x12><T1x3>>>"},
      {"<H<T1xa></<T2x12><T1x3>>>", 4, false, nullptr},  // the end of the numerator
      {"<H<T1xa></<T2x12><T1x3>>>", 3, true, "<H<T1xa></<VC<T1x1><T1x2>><T1x3>>>"},
      {"<+<T1xx><T1x2>>", 0, false, nullptr},
      {"<+<T1xx><T1x2>>", 2, true, "<+<T1xx><VL<0><T1x2>>>"},
  };
  for (const Row& row : rows) {
    Tree tree = Laid(row.before);
    MarkupNode* root = tree.release();
    const bool ok = InsertLineBreak(&root, row.at, &context_, row.inside);
    tree.reset(root);
    EXPECT_EQ(ok, row.after != nullptr) << row.before << " at " << row.at;
    const std::string unchanged = MarkupText(NormalizedTree(row.before).get());
    EXPECT_EQ(Written(tree), row.after ? row.after : unchanged) << row.before << " at " << row.at;
  }
}

TEST_F(RangeWalkTest, LineAlignment) {
  Tree stack = Laid("<VL<T2xab><T2xcd><T2xef>>");
  EXPECT_TRUE(SetLineAlignmentInRange(stack.get(), &context_, 3, 4, kLineAlignRight));
  EXPECT_EQ(MarkupText(stack.get()), "<VR<T2xab><T2xcd><T2xef>>");
  EXPECT_TRUE(SetLineAlignmentInRange(stack.get(), &context_, 2, 2, kLineAlignCentre));  // a line's end
  EXPECT_EQ(AsLineStack(stack.get())->alignment, kLineAlignCentre);
  Tree none = Laid("<T2xab>");
  EXPECT_FALSE(SetLineAlignmentInRange(none.get(), &context_, 0, 2, kLineAlignRight));
  EXPECT_EQ(MarkupText(none.get()), "<T2xab>");
}

TEST_F(RangeWalkTest, HighlightingInvertsTheCharactersInTheRange) {
  Tree tree = Laid("<H<T3xabc></<T1x1><T1x2>>>");
  port_.calls.clear();
  HighlightRange(tree.get(), &context_, 1, 2);
  std::vector<FakeDrawCall> inverts = port_.CallsOf("invert");
  ASSERT_EQ(inverts.size(), 1u);
  EXPECT_EQ(inverts[0].rect.left, 6);
  EXPECT_EQ(inverts[0].rect.right, 12);
  // A range over the whole fraction inverts its box without entering it.
  port_.calls.clear();
  HighlightRange(tree.get(), &context_, 3, 8);
  inverts = port_.CallsOf("invert");
  ASSERT_EQ(inverts.size(), 1u);
  const MarkupNode* fraction = LastChild(tree.get());
  EXPECT_EQ(inverts[0].rect.left, fraction->x);
  EXPECT_EQ(inverts[0].rect.right, fraction->x + fraction->width);
  port_.calls.clear();
  HighlightRange(tree.get(), &context_, 2, 2);
  EXPECT_TRUE(port_.CallsOf("invert").empty());
}

// --- Random edits ---------------------------------------------------------------------------

/* A random tree in mark-up of the given depth. */
std::string RandomMarkup(std::mt19937& random, int depth) {
  const int pick = static_cast<int>(random() % (depth > 0 ? 9 : 3));
  auto run = [&] {
    static const char* const kRuns[] = {"ab", "c d", "xyz", "\xE7\xBA\xBF", "1 2"};
    const std::string text = kRuns[random() % 5];
    return "<T" + std::to_string(text.size()) + "x" + text + ">";
  };
  switch (pick) {
    case 0:
    case 1: return run();
    case 2: return "<!70>";
    case 3: return "<H" + RandomMarkup(random, depth - 1) + RandomMarkup(random, depth - 1) + ">";
    case 4: return "<SW2" + RandomMarkup(random, depth - 1) + ">";
    case 5: return "</" + RandomMarkup(random, depth - 1) + RandomMarkup(random, depth - 1) + ">";
    case 6: return "<(" + RandomMarkup(random, depth - 1) + ">";
    case 7: return "<+" + RandomMarkup(random, depth - 1) + RandomMarkup(random, depth - 1) + ">";
    default: return "<VL" + RandomMarkup(random, depth - 1) + RandomMarkup(random, depth - 1) + ">";
  }
}

/* The structure's rules hold everywhere, and the positions counted again are the ones kept. */
void ExpectValid(const MarkupNode* node, const std::string& what) {
  const int32_t parts[kNodeKindCount] = {-1, -1, 1, 1, 1, 1, 1, 0, 2, 1, 2, 0, 2, 0, 0, 0, 0};
  const int32_t n = ChildCount(node);
  if (parts[node->kind] >= 0) {
    EXPECT_EQ(n, parts[node->kind]) << "kind " << node->kind << " in " << what;
  }
  if (node->kind == kLineStackNode) {
    EXPECT_GE(n, 1) << what;
  }
  for (const MarkupNode* c = node->firstChild; c; c = c->nextSibling) {
    EXPECT_EQ(c->parent, node) << what;
    ExpectValid(c, what);
  }
}

TEST_F(RangeWalkTest, RandomEditsKeepTreesValid) {
  std::mt19937 random(20240611);
  TextStyle bold = {};
  bold.bold = kStyleOn;
  for (int round = 0; round < 300; ++round) {
    const std::string markup = RandomMarkup(random, 4);
    Tree tree = NormalizedTree(markup);
    ASSERT_TRUE(tree) << markup;
    MarkupNode* root = tree.release();
    for (int step = 0; step < 6; ++step) {
      MeasureMarkup(root, &context_);
      const int32_t positions = root->positions;
      int32_t a = positions > 0 ? static_cast<int32_t>(random() % (positions + 1)) : 0;
      int32_t b = positions > 0 ? static_cast<int32_t>(random() % (positions + 1)) : 0;
      const std::string before = MarkupText(root);
      switch (random() % 4) {
        case 0: {
          MarkupNode* removed = nullptr;
          ASSERT_TRUE(DeleteRange(&root, &a, &b, &context_, nullptr, &removed)) << before;
          Tree cut(removed);
          if (cut) ExpectValid(cut.get(), "removed from " + before);
          break;
        }
        case 1: {
          MarkupNode* x = NewMarkupNode(kTextRunNode, nullptr, 0);
          SetNodeString(x, "q");
          ASSERT_TRUE(InsertNodeAt(&root, &a, &context_, x, true)) << before;
          break;
        }
        case 2: ASSERT_TRUE(ApplyStyleToRange(&root, &context_, a, b, bold)) << before; break;
        default: InsertLineBreak(&root, a, &context_, random() % 2 == 0); break;
      }
      root = NormalizeMarkup(root, &context_.style);
      MeasureMarkup(root, &context_);
      ExpectValid(root, before + " -> " + MarkupText(root));
      const int32_t kept = root->positions;
      MarkSubtreeDirty(root);
      CountTreePositions(root);
      EXPECT_EQ(root->positions, kept) << MarkupText(root);
      // Written and parsed again, the tree is the same.
      const std::string text = MarkupText(root);
      EXPECT_EQ(Reparse(text), text);
    }
    FreeMarkupNode(root);
  }
}

}  // namespace
