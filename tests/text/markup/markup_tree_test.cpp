/*
 * Exercises the node tree behind the markup: how nodes are made, linked, marked, counted, copied
 * and normalised, and how text runs and choices store their content. The usual path is to parse a
 * short markup string, change or query the tree, and compare it with the markup written back from
 * it. A Tree owns its root, so a node is released before it is handed to a call that takes it
 * over. Two marks on the nodes steer later work: dirty for layout and normalize for
 * simplification. Allocation faults combined with the count of live blocks show that a failed call
 * leaks nothing.
 */
#include "text/markup/markup_node.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "core/base/engine_memory.h"
#include "tests/support/markup_test_util.h"
#include "text/markup/leaf_nodes.h"

namespace {

TEST(NodeKindTableTest, SeventeenRowsInTagOrder) {
  // A kind's number is its index in this string and in the table, so the two orders must agree.
  // Moving one row would make NodeKindOfTag return the number of another kind.
  const char* tags = "HV([{|RT/S+!-0%?F";
  const int32_t flags[kNodeKindCount] = {7, 1, 0, 0, 0, 0, 0, 2, 0, 7, 0, 2, 0, 0, 0, 0, 0};
  for (int32_t k = 0; k < kNodeKindCount; ++k) {
    const NodeKind* kind = GetNodeKind(k);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->tag, tags[k]);
    EXPECT_EQ(kind->flags, flags[k]) << k;
    // The line stack is the only kind that does its own layout.
    EXPECT_EQ(kind->selfLayout != 0, k == kLineStackNode) << k;
    // A node is handled through MarkupNode whatever its kind, so no kind may ask for less memory
    // than that base needs.
    EXPECT_GE(kind->instanceSize, static_cast<int32_t>(sizeof(MarkupNode)));
    EXPECT_NE(kind->parse, nullptr);
    EXPECT_EQ(NodeKindOfTag(tags[k]), k);
  }
  EXPECT_EQ(GetNodeKind(-1), nullptr);
  EXPECT_EQ(GetNodeKind(kNodeKindCount), nullptr);
  EXPECT_EQ(NodeKindOfTag('X'), -1);
  // The placeholder kind has only its reader and is never made.
  const NodeKind* placeholder = GetNodeKind(kPlaceholderNode);
  EXPECT_EQ(placeholder->measure, nullptr);
  EXPECT_EQ(placeholder->writeAttributes, nullptr);
  EXPECT_EQ(NewMarkupNode(kPlaceholderNode, nullptr, 0), nullptr);
  EXPECT_EQ(NewMarkupNode(99, nullptr, 0), nullptr);
}

TEST(MarkupTreeTest, NewNodesAreDirtyFlaggedAndAppended) {
  Tree row(NewMarkupNode(kRowNode, nullptr, 7));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->userWord, 7);
  // A new node has never been measured or simplified, so it starts with both marks set.
  EXPECT_EQ(row->dirty, kNodeDirty);
  EXPECT_EQ(row->normalize, 1);
  MarkupNode* a = NewMarkupNode(kTextRunNode, row.get(), 0);
  MarkupNode* b = NewMarkupNode(kEmptyNode, row.get(), 0);
  EXPECT_EQ(row->firstChild, a);
  EXPECT_EQ(a->nextSibling, b);
  EXPECT_EQ(b->parent, row.get());
  EXPECT_EQ(ChildCount(row.get()), 2);
  EXPECT_EQ(LastChild(row.get()), b);
  EXPECT_EQ(ChildAt(row.get(), 1), b);
  EXPECT_EQ(ChildAt(row.get(), 2), nullptr);
}

TEST(MarkupTreeTest, EmptyRowsHoldOneEmptyNode) {
  Tree parent(NewMarkupNode(kRowNode, nullptr, 0));
  MarkupNode* row = NewEmptyRow(parent.get());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->parent, parent.get());
  EXPECT_EQ(MarkupText(parent.get()), "<H<H<0>>>");
  const int64_t live = EngineLiveBlocks();
  {
    // The row and the empty node inside it are separate allocations. The first succeeds and the
    // second fails, so the row already made must be given back.
    ScopedAllocFaults faults({.succeedFirst = 1});
    EXPECT_EQ(NewEmptyRow(nullptr), nullptr);
  }
  EXPECT_EQ(EngineLiveBlocks(), live);
  {
    ScopedAllocFaults faults({.succeedFirst = 1});
    EXPECT_EQ(NewMarkupNode(kChoiceNode, nullptr, 0), nullptr);  // its alternatives array fails
  }
  EXPECT_EQ(EngineLiveBlocks(), live);
}

TEST(MarkupTreeTest, DirtyMarksClimbToTheFirstMarkedAncestor) {
  Tree tree = ParseTree("<H<SW2<H<T1xa><T1xb>>><T1xc>>");
  // New nodes start dirty. If the marks were not cleared first, the climb would stop at the
  // nearest ancestor and the checks below would hold without it.
  std::function<void(MarkupNode*)> clean = [&](MarkupNode* n) {
    n->dirty = kNodeClean;
    for (MarkupNode* c = n->firstChild; c; c = c->nextSibling) clean(c);
  };
  clean(tree.get());
  MarkupNode* span = tree->firstChild;
  MarkupNode* inner = span->firstChild;
  MarkupNode* a = inner->firstChild;
  // The climb may stop at a marked ancestor because everything above such a node is marked
  // already. Code that clears a node's mark while a descendant is still marked would break this,
  // and later changes would no longer reach the root.
  MarkNodeDirty(a);
  EXPECT_EQ(a->dirty, kNodeDirty);
  EXPECT_EQ(inner->dirty, kDescendantDirty);
  EXPECT_EQ(span->dirty, kDescendantDirty);
  EXPECT_EQ(tree->dirty, kDescendantDirty);
  // The sibling stays clean, so its stored metrics can still be used.
  EXPECT_EQ(a->nextSibling->dirty, kNodeClean);
  // Marking the span itself turns it from 2 to 1 and leaves the rest.
  MarkNodeDirty(span);
  EXPECT_EQ(span->dirty, kNodeDirty);
  // This one works downwards: it reaches the two leaves that no earlier mark touched.
  MarkSubtreeDirty(tree.get());
  EXPECT_EQ(a->nextSibling->dirty, kNodeDirty);
  EXPECT_EQ(tree->firstChild->nextSibling->dirty, kNodeDirty);
}

TEST(MarkupTreeTest, FreeingAMiddleRunFlagsTheRowAndNormalisingMergesItsNeighbours) {
  Tree tree = ParseTree("<H<T1xa><T1xb><T1xc>>");
  // With the marks cleared, only what FreeMarkupNode sets can lead to the merge that follows.
  tree->normalize = 0;
  tree->dirty = kNodeClean;
  for (MarkupNode* c = tree->firstChild; c; c = c->nextSibling) c->normalize = 0;
  FreeMarkupNode(ChildAt(tree.get(), 1));
  EXPECT_EQ(tree->normalize, 1);
  EXPECT_EQ(tree->dirty, kNodeDirty);
  EXPECT_EQ(ChildCount(tree.get()), 2);
  // NormalizeTree takes the owner rather than the node because the root itself can change: "a" and
  // "c" merge into one run, the row around it goes, and the run becomes the root.
  NormalizeTree(&tree);
  EXPECT_EQ(MarkupText(tree.get()), "<T2xac>");
  EXPECT_EQ(tree->parent, nullptr);
}

TEST(MarkupTreeTest, LinkingOperations) {
  Tree row = ParseTree("<H<T1xa><T1xb><T1xc>>");
  MarkupNode* b = ChildAt(row.get(), 1);
  MarkupNode* span = NewMarkupNode(kStyleSpanNode, nullptr, 0);
  // The span takes over b's place among its siblings, and b becomes its child.
  WrapInParent(b, span);
  EXPECT_EQ(MarkupText(row.get()), "<H<T1xa><S<T1xb>><T1xc>>");
  EXPECT_EQ(span->parent, row.get());
  EXPECT_EQ(b->parent, span);

  MarkupNode* replacement = NewMarkupNode(kEmptyNode, nullptr, 0);
  ReplaceChildNode(row.get(), span, replacement);
  EXPECT_EQ(MarkupText(row.get()), "<H<T1xa><0><T1xc>>");
  // The links of the replaced node are cleared, so it can be put in elsewhere or freed without
  // touching the row it came from.
  EXPECT_EQ(span->parent, nullptr);
  EXPECT_EQ(span->nextSibling, nullptr);
  // The replaced child belongs to the caller; putting it back by unwrapping it.
  ReplaceChildNode(row.get(), replacement, span);
  FreeMarkupNode(replacement);
  // The children move up into the span's place, and the first of them is returned.
  MarkupNode* first = UnwrapNode(span);
  EXPECT_EQ(first, b);
  EXPECT_EQ(MarkupText(row.get()), "<H<T1xa><T1xb><T1xc>>");
  EXPECT_EQ(b->parent, row.get());

  // With no replacement the child is only taken out. It is not freed, which is why b is freed by
  // hand below.
  ReplaceChildNode(row.get(), b, nullptr);
  EXPECT_EQ(MarkupText(row.get()), "<H<T1xa><T1xc>>");
  FreeMarkupNode(b);

  // Unwrapping a root hands its children back as a chain of roots.
  const int64_t live = EngineLiveBlocks();
  // Unwrapping frees the row itself, so the Tree has to give it up first or it would be freed
  // twice. The children are then owned by nobody but the returned chain.
  MarkupNode* chain = UnwrapNode(row.release());
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->parent, nullptr);
  ASSERT_NE(chain->nextSibling, nullptr);
  EXPECT_EQ(chain->nextSibling->parent, nullptr);
  EXPECT_LT(EngineLiveBlocks(), live);
  FreeNodeChain(chain);
  EXPECT_EQ(MarkupText(nullptr), "");
}

TEST(MarkupTreeTest, CopiesAreDeepAndIncludeChoices) {
  Tree tree = ParseTree("<H<SW2<T3xabc>><?2x9<T1xa><VL<T1xb><T1xc>>><!70>>");
  Tree copy(DuplicateSubtree(tree.get()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(MarkupText(copy.get()), MarkupText(tree.get()));
  const MarkupNode* choice = ChildAt(copy.get(), 1);
  EXPECT_EQ(choice->userWord, 9);
  // Alternatives are held in an array of the choice and not in its child list, so a copy that
  // followed children only would miss them. The pointers must differ, or both trees would free the
  // same nodes.
  EXPECT_NE(AlternativeAt(choice, 2), AlternativeAt(ChildAt(tree.get(), 1), 2));
  // CloneNode copies one node with its own data, here the style, but none of its children.
  Tree clone(CloneNode(ChildAt(tree.get(), 0)));
  EXPECT_EQ(clone->firstChild, nullptr);
  EXPECT_EQ(AsStyleSpan(clone.get())->style.bold, 2);

  const int64_t live = EngineLiveBlocks();
  // Each round lets one more allocation succeed, so the copy fails once at every point where it
  // can fail. A failed round must return null and free its partial copy; the first complete copy
  // ends the loop.
  for (int64_t ok = 0;; ++ok) {
    MarkupNode* partial = nullptr;
    {
      // The faults cover only the copy, not the comparison after it.
      ScopedAllocFaults faults({.succeedFirst = ok});
      partial = DuplicateSubtree(tree.get());
    }
    if (partial) {
      EXPECT_EQ(MarkupText(partial), MarkupText(tree.get()));
      FreeMarkupNode(partial);
      break;
    }
    EXPECT_EQ(EngineLiveBlocks(), live) << ok;
  }
}

TEST(MarkupTreeTest, TextPositions) {
  struct Row {
    std::string markup;
    int32_t positions;
  };
  // A fraction adds three positions to its parts: before, between and after them, so 1 + 1 + 3 =
  // 5. Brackets and roots add two, a script two, a stack one between lines. A choice is 1 when
  // something is shown and 0 otherwise. The root around "a" and the fraction gives 1 + 5 + 2 = 8.
  const Row rows[] = {
      {"</<T1x1><T1x2>>", 5}, {"<(<T2xab>>", 4},           {"<+<T1xx><T1x2>>", 4},
      {"<VL<T2xab><T2xcd>>", 5}, {"<H<T2xab><!70><0>>", 3}, {"<?1<T3xabc>>", 1},
      {"<?<T3xabc>>", 0},      {"<T6x\xE5\xBA\xA6\xE6\x95\xB0>", 2}, {"<R<H<T1xa></<T1x1><T1x2>>>>", 8},
  };
  for (const Row& r : rows) {
    Tree tree = ParseTree(r.markup);
    ASSERT_TRUE(tree) << r.markup;
    CountTreePositions(tree.get());
    EXPECT_EQ(tree->positions, r.positions) << r.markup;
  }
  Tree fraction = ParseTree("</<T1x1><T1x2>>");
  CountTreePositions(fraction.get());
  EXPECT_EQ(NodeTextPosition(fraction.get()), 0);
  // The numerator comes after the position that opens the fraction. It takes one, the gap takes
  // another, and the denominator starts at 3.
  EXPECT_EQ(NodeTextPosition(fraction->firstChild), 1);
  EXPECT_EQ(NodeTextPosition(fraction->firstChild->nextSibling), 3);
  Tree stack = ParseTree("<VL<T2xab><T2xcd>>");
  CountTreePositions(stack.get());
  EXPECT_EQ(NodeTextPosition(stack->firstChild->nextSibling), 3);
  Tree script = ParseTree("<H<T1xy><-<T2xab><T1x1>>>");
  CountTreePositions(script.get());
  const MarkupNode* sub = ChildAt(script.get(), 1);
  // Unlike a fraction, a script has no position in front of its base: it starts at 1, after "y",
  // and so does "ab". The script follows at 1 + 2 + 1 = 4.
  EXPECT_EQ(NodeTextPosition(sub->firstChild), 1);
  EXPECT_EQ(NodeTextPosition(sub->firstChild->nextSibling), 4);
  Tree row = ParseTree("<H<T2xab><T3xcde>>");
  CountTreePositions(row.get());
  EXPECT_EQ(ChildAtPosition(row.get(), 0, 1), row->firstChild);
  // A child covers its start but not its end. "ab" covers 0 and 1, so 2 already belongs to "cde",
  // and 5, the end of the row, to no child.
  EXPECT_EQ(ChildAtPosition(row.get(), 0, 2), row->firstChild->nextSibling);
  EXPECT_EQ(ChildAtPosition(row.get(), 0, 5), nullptr);
}

TEST(MarkupTreeTest, OperandsThatNeedParentheses) {
  // What counts is whether the operand would fall apart beside another operator. A blank or an
  // operator in a run asks for parentheses, also deep inside a row or span. Brackets already
  // enclose their content, and a script is judged by its base: "a-b" matters there but not in the
  // raised part. A choice is judged by the alternative it shows, and a line stack needs them even
  // with one plain line.
  const std::pair<std::string, int32_t> rows[] = {
      {"<T3xa b>", 1},          {"<T2xab>", 0},          {"<T3xa+b>", 1},         {"<T1x->", 1},
      {"<T1x!>", 1},            {"<!3F>", 0},            {"<!B0>", 0},            {"<!D0>", 0},
      {"<!70>", 1},             {"</<T1xa><T1xb>>", 0},  {"<VL<T1xa>>", 1},       {"<H<T1xa><T1xb>>", 0},
      {"<H<T1xa><T1x*>>", 1},   {"<+<T3xa-b><T1x2>>", 1}, {"<+<T1xa><T3xa-b>>", 0}, {"<(<T3xa-b>>", 0},
      {"<?1<T3xa/b>>", 1},      {"<?<T3xa/b>>", 0},      {"<0>", 0},              {"<SW2<T3xa<b>>", 1},
  };
  for (const auto& [markup, expected] : rows) {
    Tree tree = ParseTree(markup);
    ASSERT_TRUE(tree) << markup;
    EXPECT_EQ(NodeNeedsParentheses(tree.get()), expected) << markup;
  }
}

TEST(MarkupTreeTest, FixedParts) {
  for (int32_t k = 0; k < kNodeKindCount; ++k) {
    // The range relies on the bracket kinds and the root being numbered one after the other.
    const bool fixed = (k >= kParenNode && k <= kRootNode) || k == kFractionNode ||
                       k == kSuperscriptNode || k == kSubscriptNode;
    // The function is optional, and a kind without one has no fixed parts. Where it exists it
    // answers by kind alone, so null arguments will do.
    EXPECT_EQ(GetNodeKind(k)->isFixedPart ? GetNodeKind(k)->isFixedPart(nullptr, nullptr) : 0,
              fixed ? 1 : 0)
        << k;
  }
}

TEST(LeafNodesTest, RunsKeepRoomForSixteenMoreBytes) {
  Tree run(NewMarkupNode(kTextRunNode, nullptr, 0));
  ASSERT_TRUE(SetNodeString(run.get(), "abc"));
  run->dirty = kNodeClean;
  {
    // No allocation may happen while the spare room lasts.
    ScopedAllocFaults faults({.exhausted = true});
    // "abc" was stored with room for 16 bytes more, so exactly that many appends work without a
    // new block and the next one needs memory.
    for (int i = 0; i < kRunSpareBytes; ++i) ASSERT_TRUE(AppendNodeText(run.get(), "x", 1)) << i;
    // The appends that worked marked the run, so the mark is cleared again; otherwise the check on
    // the failed append would say nothing.
    run->dirty = kNodeClean;
    EXPECT_FALSE(AppendNodeText(run.get(), "y", 1));
  }
  EXPECT_EQ(run->dirty, kNodeClean);  // a failed append changes nothing
  EXPECT_EQ(NodeTextView(run.get()), "abcxxxxxxxxxxxxxxxx");
  EXPECT_TRUE(AppendNodeText(run.get(), "y", 1));
  EXPECT_EQ(run->dirty, kNodeDirty);
  // The block grows to the new length of 20 plus the same spare room, not by the one byte added.
  EXPECT_EQ(static_cast<TextRunNode*>(run.get())->capacity, 20 + kRunSpareBytes);
  {
    ScopedAllocFaults faults({.exhausted = true});
    // The new block is needed before the old text may go, so a failed set leaves the run readable
    // as it was.
    EXPECT_FALSE(SetNodeText(run.get(), "z", 1));
  }
  EXPECT_EQ(NodeTextView(run.get()), "abcxxxxxxxxxxxxxxxxy");

  Tree empty(NewMarkupNode(kTextRunNode, nullptr, 0));
  int32_t length = -1;
  // A run that was never given text has no buffer at all: callers get a null pointer with length
  // 0, not an empty string.
  EXPECT_EQ(GetNodeText(empty.get(), &length), nullptr);
  EXPECT_EQ(length, 0);
  Tree emptyNode(NewMarkupNode(kEmptyNode, nullptr, 0));
  EXPECT_FALSE(SetNodeString(emptyNode.get(), "a"));  // always empty

  Tree question(NewQuestionRun(nullptr));
  EXPECT_EQ(MarkupText(question.get()), "<T1x?>");
}

TEST(LeafNodesTest, ChoiceInterface) {
  Tree choice(NewMarkupNode(kChoiceNode, nullptr, 0));
  for (int i = 0; i < 7; ++i) {
    Tree alt = ParseTree("<T1x" + std::string(1, static_cast<char>('a' + i)) + ">");
    // The choice takes over the alternative and returns its number, which counts from 1, since 0
    // stands for nothing shown.
    ASSERT_EQ(AddAlternative(choice.get(), alt.release()), i + 1);
  }
  EXPECT_EQ(AlternativeCount(choice.get()), 7);
  EXPECT_EQ(ShownAlternative(choice.get()), nullptr);
  SetNodeOption(choice.get(), 9);  // out of range: ignored
  EXPECT_EQ(ShownAlternativeIndex(choice.get()), 0);
  SetNodeOption(choice.get(), 6);
  EXPECT_EQ(NodeTextView(ShownAlternative(choice.get())), "f");
  // Removing an alternative resets the shown one even when another is removed: 6 was shown and 2
  // goes. The later ones move down, so number 2 is now "c".
  RemoveAlternative(choice.get(), 2);
  EXPECT_EQ(ShownAlternativeIndex(choice.get()), 0);
  EXPECT_EQ(AlternativeCount(choice.get()), 6);
  EXPECT_EQ(NodeTextView(AlternativeAt(choice.get(), 2)), "c");
  SetNodeOption(choice.get(), 1);
  MarkupNode* shown = ShownAlternative(choice.get());
  choice->dirty = kNodeClean;
  shown->dirty = kNodeClean;
  // The choice is marked only if the alternative is both the shown one and dirty. Here it is
  // clean; in the next call number 2 is not shown; only the last call meets both conditions.
  RefreshAlternative(choice.get(), 1);
  EXPECT_EQ(choice->dirty, kNodeClean);
  // The mark on an alternative does not climb to its choice, so RefreshAlternative has to carry it
  // over.
  MarkNodeDirty(shown);
  RefreshAlternative(choice.get(), 2);
  EXPECT_EQ(choice->dirty, kNodeClean);
  RefreshAlternative(choice.get(), 1);
  EXPECT_EQ(choice->dirty, kNodeDirty);
  EXPECT_EQ(MarkupText(choice.get()), "<?1<T1xa><T1xc><T1xd><T1xe><T1xf><T1xg>>");

  Tree stack = ParseTree("<VL<T1xa>>");
  SetNodeOption(stack.get(), kLineAlignRight);
  EXPECT_EQ(AsLineStack(stack.get())->alignment, kLineAlignRight);
  // For a stack the option is the alignment, and a value out of range is ignored as it is for a
  // choice.
  SetNodeOption(stack.get(), 7);
  EXPECT_EQ(AsLineStack(stack.get())->alignment, kLineAlignRight);
}

TEST(NormalizeMarkupTest, TextRules) {
  // Empty pieces vanish, neighbouring runs join, and rows or one-line stacks with a single child
  // give way to it. Nested spans become one, where the inner value wins: W1 inside W2 leaves W1.
  // The content of a choice is left as it is, so its row of "a" and "b" stays.
  const std::pair<std::string, std::string> rows[] = {
      {"<H<T1xa>>", "<T1xa>"},
      {"<H<T1xa><T1xb>>", "<T2xab>"},
      {"<H<T1xa><0><T1xb>>", "<T2xab>"},
      {"<H<H<T1xa><T1xb>><T1xc>>", "<T3xabc>"},
      {"<H<Tx><T1xa><Tx>>", "<T1xa>"},
      {"<H>", "<0>"},
      {"<H<0><0>>", "<0>"},
      {"<H<T1xa><!70><T1xb><T1xc>>", "<H<T1xa><!70><T2xbc>>"},
      {"<SW2<S#C<T1xa>>>", "<S#CW2<T1xa>>"},
      {"<SW2<S+1W1<T1xa>>>", "<SW1+1<T1xa>>"},
      {"<SW2<0>>", "<0>"},
      {"<S#C<H<H<T1xa>><T1xb>>>", "<S#C<T2xab>>"},
      {"<VL<T1xa>>", "<T1xa>"},
      {"<VL<H<T1xa><T1xb>><T1xc>>", "<VL<T2xab><T1xc>>"},
      {"</<H<T1x1><T1x2>><H<T1x3>>>", "</<T2x12><T1x3>>"},
      {"<?1<H<T1xa><T1xb>>>", "<?1<H<T1xa><T1xb>>>"},
  };
  for (const auto& [before, after] : rows) {
    Tree tree = NormalizedTree(before);
    ASSERT_TRUE(tree) << before;
    EXPECT_EQ(MarkupText(tree.get()), after) << before;
    EXPECT_EQ(tree->normalize, 0);
  }
  // A span whose style the surroundings already give dissolves.
  TextStyle bold = {};
  bold.bold = 2;
  // The same span stays in the next check, where no surrounding style is given: only the context
  // makes it redundant.
  EXPECT_EQ(MarkupText(NormalizedTree("<SW2<T1xa>>", &bold).get()), "<T1xa>");
  Tree kept = NormalizedTree("<SW2<T1xa>>");
  EXPECT_EQ(MarkupText(kept.get()), "<SW2<T1xa>>");
  // With a wrap width a one-line stack stays.
  const ParseOptions keep = {.flags = kParseKeepWrapWidth};
  Tree wrapped = ParseTree("<VL<T1xa><T1xb><F19xx64x20x8x>>", nullptr, &keep);
  FreeMarkupNode(wrapped->firstChild->nextSibling);
  NormalizeTree(&wrapped);
  EXPECT_EQ(wrapped->kind, kLineStackNode);
}


TEST(NormalizeMarkupTest, StylesStacksAndStructures) {
  // When a stack splits a row, what stood before it joins the first line and what followed joins
  // the last; lines between them are unchanged. Nested stacks take the alignment of the outer one,
  // except when the outer has a single line and dissolves. Equal spans merge only as direct
  // neighbours: with another style between them they stay apart, since the order of the text must
  // not change.
  const std::pair<std::string, std::string> rows[] = {
      // A style common to every child moves to a span around the row.
      {"<H<SW2<T1xa>><SW2<T1xb>>>", "<SW2<T2xab>>"},
      {"<H<SW2<T1xa>><0><SW2<T1xb>>>", "<SW2<T2xab>>"},
      // Equal neighbouring spans merge into one span over a row.
      {"<H<SW2<T1xa>><SW2<T1xb>><T1xc>>", "<H<SW2<T2xab>><T1xc>>"},
      {"<H<SW2</<T1x1><T1x2>>><SW2<T1xb>><SW2<T1xc>><T1xd>>", "<H<SW2<H</<T1x1><T1x2>><T2xbc>>><T1xd>>"},
      {"<H<SW2<T1xa>><S#C<T1xb>><SW2<T1xc>>>", "<H<SW2<T1xa>><S#C<T1xb>><SW2<T1xc>>>"},
      {"<H<T1xa><SW2<T1xb>><SW2<T1xc>>>", "<H<T1xa><SW2<T2xbc>>>"},
      // A line stack splits the row around it.
      {"<H<T1xa><VL<T1xb><T1xc>><T1xd>>", "<VL<T2xab><T2xcd>>"},
      {"<H<T1xa><VC<T1xb><T1xc><T1xd>><T1xe>>", "<VC<T2xab><T1xc><T2xde>>"},
      {"<H<VR<T1xb><T1xc>><T1xd>>", "<VR<T1xb><T2xcd>>"},
      {"<H<T1xa><VL<T1xb><T1xc>>>", "<VL<T2xab><T1xc>>"},
      {"<H<T1xa><VL<T1xb>>>", "<T2xab>"},
      // A span holding a stack hands its style down to the lines first.
      {"<H<T1xa><SW2<VL<T1xb><T1xc>>><T1xd>>", "<VL<H<T1xa><SW2<T1xb>>><H<SW2<T1xc>><T1xd>>>"},
      // Stacks: styles hoisted, nested stacks flattened (through spans too).
      {"<VL<SW2<T1xa>><SW2<T1xb>>>", "<SW2<VL<T1xa><T1xb>>>"},
      {"<VL<T1xa><VL<T1xb><T1xc>><T1xd>>", "<VL<T1xa><T1xb><T1xc><T1xd>>"},
      {"<VL<T1xa><SW2<VR<T1xb><T1xc>>>>", "<VL<T1xa><SW2<T1xb>><SW2<T1xc>>>"},
      {"<VC<VL<T1xa><T1xb>>>", "<VL<T1xa><T1xb>>"},
      // Structures: a style over every part moves outside; empty scripts dissolve.
      {"</<SW2<T1x1>><SW2<T1x2>>>", "<SW2</<T1x1><T1x2>>>"},
      {"<+<T1xx><0>>", "<T1xx>"},
      {"<H<T1xa><+<T1xb><H<0>>><T1xc>>", "<T3xabc>"},
  };
  for (const auto& [before, after] : rows) {
    Tree tree = NormalizedTree(before);
    ASSERT_TRUE(tree) << before;
    EXPECT_EQ(MarkupText(tree.get()), after) << before;
    EXPECT_EQ(tree->normalize, 0) << before;
    // Normalising again changes nothing.
    MarkSubtreeDirty(tree.get());
    // The first pass cleared these marks, so they are set again from the root down the line of
    // first children to make the rules run once more.
    for (MarkupNode* n = tree.get(); n; n = n->firstChild) MarkForNormalize(n);
    NormalizeTree(&tree);
    EXPECT_EQ(MarkupText(tree.get()), after) << before << " again";
  }
}

TEST(NormalizeMarkupTest, AllocationFailuresLeaveTheTextAsItWas) {
  const std::string samples[] = {
      "<H<T1xa><VL<T1xb><T1xc>><T1xd>>",
      "<H<T1xa><SW2<VL<T1xb><T1xc>>><T1xd>>",
      "<H<SW2<T1xa>><SW2<T1xb>><T1xc>>",
      "<VL<T1xa><SW2<VR<T1xb><T1xc>>><VL<T1xd><T1xe>>>",
      "</<SW2<T1x1>><SW2<T1x2>>>",
  };
  for (const std::string& sample : samples) {
    // The plain text is compared, not the markup: a pass cut short may leave the tree less
    // simplified, but no character may be lost, doubled or moved.
    const std::string plain = PlainTextOf(ParseTree(sample).get());
    // Counted before the tree is parsed, so after the reset below it also covers nodes the pass
    // made or took out.
    const int64_t live = EngineLiveBlocks();
    for (int64_t ok = 0;; ++ok) {
      Tree tree = ParseTree(sample);
      const uint64_t failures = EngineInjectedFailures();
      {
        ScopedAllocFaults faults({.succeedFirst = ok});
        NormalizeTree(&tree);
      }
      EXPECT_EQ(PlainTextOf(tree.get()), plain) << sample << " " << ok;
      // No new failure means the allowance covered the whole pass, and larger ones would only
      // repeat it.
      const bool done = EngineInjectedFailures() == failures;
      tree.reset();
      EXPECT_EQ(EngineLiveBlocks(), live) << sample << " " << ok;
      if (done) break;
    }
  }
}

}  // namespace

namespace {

/* A counted run of text ("<T" hex count "x" text ">"). */
std::string CountedRun(const std::string& text) {
  char count[16];
  // The count is in bytes and in hexadecimal: 16 characters of "b" become "<T10x" and so on.
  std::snprintf(count, sizeof count, "%zX", text.size());
  return "<T" + std::string(count) + "x" + text + ">";
}

bool KeptInNode(const MarkupNode* run) {
  // A run either points its chars at the array inside its own node or at a separate block, so
  // comparing the two pointers tells which.
  const auto* r = static_cast<const TextRunNode*>(run);
  return r->chars == r->inlineChars;
}

}  // namespace

TEST(LeafNodesTest, ReadAndCopiedRunsKeepShortTextInTheNode) {
  struct Case {
    std::string text;
    bool inNode;
  };
  // The node has 16 bytes, one of them for the closing NUL. 15 characters therefore still fit and
  // 16 do not.
  const Case cases[] = {
      {"x", true}, {"1.23", true}, {" cm", true}, {std::string(15, 'a'), true},
      {std::string(16, 'b'), false}, {std::string(40, 'c'), false}, {"\xc3\xa9t\xc3\xa9", true},
  };
  for (const Case& c : cases) {
    const int64_t before = EngineLiveBlocks();
    Tree run = ParseTree(CountedRun(c.text));
    ASSERT_NE(run, nullptr) << c.text;
    ASSERT_EQ(run->kind, kTextRunNode);
    EXPECT_EQ(NodeTextView(run.get()), c.text);
    EXPECT_EQ(KeptInNode(run.get()), c.inNode) << c.text;
    // Read before the copy is made, so the difference is this run alone.
    EXPECT_EQ(EngineLiveBlocks() - before, c.inNode ? 1 : 2) << c.text << ": the node, and a block only when long";
    // A copy holds its own characters: it reads them after the source is gone.
    Tree copy(DuplicateSubtree(run.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(KeptInNode(copy.get()), c.inNode);
    run.reset();
    EXPECT_EQ(NodeTextView(copy.get()), c.text);
    EXPECT_EQ(MarkupText(copy.get()), CountedRun(c.text));
  }
}

TEST(LeafNodesTest, AppendsPastTheNodesRoomMoveTheTextToABlock) {
  Tree run(NewMarkupNode(kTextRunNode, nullptr, 0));
  ASSERT_TRUE(SetNodeTextCompact(run.get(), "abc", 3));
  ASSERT_TRUE(KeptInNode(run.get()));
  {
    ScopedAllocFaults faults({.exhausted = true});
    // 16 bytes less the 3 of "abc" and the NUL leave 12 appends that need no memory.
    for (int i = 0; i < kRunInlineBytes - 4; ++i) ASSERT_TRUE(AppendNodeText(run.get(), "x", 1)) << i;
    run->dirty = kNodeClean;
    EXPECT_FALSE(AppendNodeText(run.get(), "y", 1));  // 16 bytes need a block
  }
  EXPECT_EQ(run->dirty, kNodeClean);
  EXPECT_EQ(NodeTextView(run.get()), "abcxxxxxxxxxxxx");
  ASSERT_TRUE(AppendNodeText(run.get(), "yz", 2));
  EXPECT_FALSE(KeptInNode(run.get()));
  EXPECT_EQ(NodeTextView(run.get()), "abcxxxxxxxxxxxxyz");
  // The move to a block brings the spare room with it: 15 + 2 characters plus 16.
  EXPECT_EQ(static_cast<TextRunNode*>(run.get())->capacity, 17 + kRunSpareBytes);

  // Back into the node from a block, and from the run's own characters: the block is freed.
  const int64_t withBlock = EngineLiveBlocks();
  const char* own = GetNodeText(run.get(), nullptr);
  // The source lies in the very block that this call gives up, so the characters have to reach the
  // node before the block is freed.
  ASSERT_TRUE(SetNodeTextCompact(run.get(), own + 3, 12));
  EXPECT_TRUE(KeptInNode(run.get()));
  EXPECT_EQ(NodeTextView(run.get()), "xxxxxxxxxxxx");
  EXPECT_EQ(EngineLiveBlocks(), withBlock - 1);
  // The text has moved into the node, so the earlier pointer leads to freed memory and must be
  // fetched again.
  own = GetNodeText(run.get(), nullptr);
  ASSERT_TRUE(SetNodeTextCompact(run.get(), own + 10, 2));  // overlapping, inside the node
  EXPECT_EQ(NodeTextView(run.get()), "xx");
  // The typed path keeps its room for 16 more in a block of its own.
  ASSERT_TRUE(SetNodeText(run.get(), "ab", 2));
  EXPECT_FALSE(KeptInNode(run.get()));
  EXPECT_EQ(static_cast<TextRunNode*>(run.get())->capacity, 2 + kRunSpareBytes);
  // Setting no text drops the block and returns the run to the state of a new one, with a null
  // pointer.
  ASSERT_TRUE(SetNodeTextCompact(run.get(), nullptr, 0));
  EXPECT_EQ(GetNodeText(run.get(), nullptr), nullptr);
}

/*
** The compact store against a model: random sets (compact and not, from
** outside and from the run's own characters), appends and in-place cuts,
** across the 15 bytes the node holds, leave the run's text, length and
** NUL exactly as a plain string would have them.
*/
TEST(LeafNodesTest, CompactRunsReadAsAStringUnderRandomEdits) {
  // A fixed seed makes every run take the same steps, so a failure can be repeated from its round
  // and step.
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so they are dropped. n must not
    // be 0, which is why the cases that pick from the model leave early when it is empty.
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 200; ++round) {
    Tree run(NewMarkupNode(kTextRunNode, nullptr, 0));
    std::string model;
    for (int step = 0; step < 40; ++step) {
      std::string text;
      // Lengths go from 0 to 23, so single edits fall on both sides of the 15 bytes that the node
      // holds.
      for (uint32_t n = next(24); n > 0; --n) text += static_cast<char>('a' + next(26));
      const auto length = static_cast<int32_t>(text.size());
      const auto size = static_cast<uint32_t>(model.size());
      switch (next(5)) {
        case 0:
          ASSERT_TRUE(SetNodeTextCompact(run.get(), text.data(), length));
          model = text;
          break;
        case 1:
          ASSERT_TRUE(SetNodeText(run.get(), text.data(), length));
          model = text;
          break;
        case 2:
          ASSERT_TRUE(AppendNodeText(run.get(), text.data(), length));
          model += text;
          break;
        case 3: {  // a part of its own characters, set compact
          if (model.empty()) break;
          // The + 1 lets the part reach the end of the text, and it may also be empty; from + n
          // never passes the size.
          const size_t from = next(size), n = next(size - static_cast<uint32_t>(from) + 1);
          ASSERT_TRUE(SetNodeTextCompact(run.get(), GetNodeText(run.get(), nullptr) + from, static_cast<int32_t>(n)));
          model = model.substr(from, n);
          break;
        }
        default: {  // a cut in place, as the editor makes it
          if (model.empty()) break;
          auto* r = static_cast<TextRunNode*>(run.get());
          const size_t from = next(size), n = next(size - static_cast<uint32_t>(from) + 1);
          // The + 1 takes the closing NUL along. Cutting 2 at 1 from "abcdef" moves the 6 - 1 - 2
          // + 1 = 4 bytes "def" and NUL, which leaves "adef".
          std::memmove(r->chars + from, r->chars + from + n, model.size() - from - n + 1);
          // The cut changes only the length. Capacity and place stay as they are, so a run can
          // hold short text in a block, or have a buffer with length 0.
          r->length -= static_cast<int32_t>(n);
          model.erase(from, n);
          break;
        }
      }
      ASSERT_EQ(NodeTextView(run.get()), model) << round << " " << step;
      const auto* r = static_cast<const TextRunNode*>(run.get());
      // A run without text may have no buffer, and then there is no NUL to check.
      if (r->chars) {
        ASSERT_EQ(r->chars[r->length], '\0');
        ASSERT_LE(r->length, r->capacity);
      }
    }
    // The copy is taken after forty mixed edits and read once its source is gone, so it must not
    // share a buffer with it.
    Tree copy(DuplicateSubtree(run.get()));
    run.reset();
    ASSERT_EQ(NodeTextView(copy.get()), model);
  }
}
