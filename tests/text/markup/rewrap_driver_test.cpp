// The one-walk re-wrap against the line-by-line re-wrap it replaced (kept
// here as the reference, step for step as it was): random paragraphs of
// words, long unbreakable words, styled runs and structures, in stacks of
// hard and soft breaks, wrapped to widths from tiny to huge, then edited;
// both drivers must leave the same tree, the same break codes and the same
// laid-out boxes. Characters (and the blank) are 6 wide in the fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "tests/text/layout_fixture.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/line_stack.h"
#include "text/markup/markup_node.h"
#include "text/markup/node_kind_ops.h"

namespace {

/*
** Re-wraps the lines of a stack to its wrap width W, line by line, with P
** the line before and c its break code:
** 1. a dirty line is laid out and counts as changed; a clean line is looked
**    at only when the change of the line before is passed on to it;
** 2. while c is a soft break and c's character, P and the line fit in less
**    than W, the line joins P (P takes the joined line's code) and the next
**    line is tried;
** 3. while c is still a soft break, the words of the line that fit behind P
**    are pulled up into P;
** 4. a line at least W wide is broken at W (the last blank that fits, else
**    the first blank); the rest becomes a new line after a hard break or at
**    the end, and otherwise goes in front of the next line's content;
** 5. a changed line passes the change on when its code is a soft break;
** 6. a line still at least W wide widens W to its width + 1 when the stack
**    may grow, and the re-wrap starts again from the top.
** An allocation that fails stops the re-wrap of that line.
*/
void ReferenceRewrap(LineStackNode* stack, const TextContext* context) {
  for (;;) {
    const int32_t w = stack->wrapWidth;
    bool restart = false;
    bool carried = false;
    MarkupNode* previous = nullptr;
    int32_t i = 0;
    for (MarkupNode* line = stack->firstChild; line;) {
      bool changed = false;
      if (line->dirty != kNodeClean) {
        LayoutNode(line, context);
        changed = true;
      } else if (!carried) {
        previous = line;
        line = line->nextSibling;
        ++i;
        continue;
      }
      uint8_t code = previous ? LineBreakCode(stack, i - 1) : 0;
      // 2. Joining.
      while (code != 0 && line) {
        if (line->dirty != kNodeClean) LayoutNode(line, context);
        if (BreakCharWidth(previous, code, context) + previous->width + line->width >= w) break;
        MarkupNode* next = line->nextSibling;
        LineSpares spares;
        if (!spares.Make(code, 0, true)) break;
        previous = AppendToLine(previous, line, &spares, context);
        RemoveLineBreakCodes(stack, i - 1, 1);  // P takes the joined line's code
        line = next;
        code = LineBreakCode(stack, i - 1);
        changed = true;
      }
      if (!line) break;
      if (line->dirty != kNodeClean) LayoutNode(line, context);
      // 3. Pulling words up.
      if (code != 0) {
        const int32_t room = w - previous->width - BreakCharWidth(previous, code, context);
        MarkupNode* first = nullptr;
        MarkupNode* rest = nullptr;
        int32_t breakChar = 0;
        LineSpares spares;
        if (spares.Make(code, 0, true) &&
            BreakTree(line, room, kBreakLastThatFits, true, context, &first, &rest, &breakChar)) {
          previous = AppendToLine(previous, first, &spares, context);
          SetLineBreakCode(stack, i - 1, static_cast<uint8_t>(breakChar));
          line = ReplaceLine(stack, line, rest);
          LayoutNode(line, context);
          changed = true;
        }
      }
      // 4. Breaking.
      if (line->width >= w) {
        const uint8_t old = LineBreakCode(stack, i);
        MarkupNode* next = line->nextSibling;
        const bool hard = old == 0 || !next;
        MarkupNode* first = nullptr;
        MarkupNode* rest = nullptr;
        int32_t breakChar = 0;
        LineSpares spares;
        if (EnsureCodeRoom(stack, std::max(stack->codeCount, i + 1) + 1) && (hard || spares.Make(old, 0, true)) &&
            (BreakTree(line, w, kBreakLastThatFits, true, context, &first, &rest, &breakChar) ||
             BreakTree(line, w, kBreakFirstPastWidth, true, context, &first, &rest, &breakChar))) {
          if (hard) {
            InsertAfter(line, rest);
            MarkLinked(rest);
            InsertLineBreakCode(stack, i + 1, 0);
          } else {
            PrependToLine(next, rest, &spares, context);
          }
          line = ReplaceLine(stack, line, first);
          SetLineBreakCode(stack, i, static_cast<uint8_t>(breakChar));
          LayoutNode(line, context);
          changed = true;
        }
      }
      // 6. Growing.
      if (line->width >= w && stack->grow) {
        stack->wrapWidth = line->width + 1;
        MarkLinesDirty(stack);
        restart = true;
        break;
      }
      // 5. Passing the change on.
      carried = changed && LineBreakCode(stack, i) != 0;
      previous = line;
      line = line->nextSibling;
      ++i;
    }
    if (!restart) return;
  }
}

// Pieces of paragraphs: words and blanks in runs, runs that are one long
// word, styled spans and structures that cannot break.
const char* const kPieces[] = {
    "<T3xab >",
    "<T7xone two>",
    "<T1x >",
    "<TDxwords to wrap>",
    "<T12xunbreakablewordsss>",
    "<T9x and a b >",
    "<SW2<T9xbold word>>",
    "<SW2<T5x bold>>",
    "<SO2<T6xvector>>",
    "</<T3xa b><T1x2>>",
    "<R</<T2x16><T1x9>>>",
    "<+<T1xx><T1x2>>",
    "<-<T1xa><T1xn>>",
    "<(</<T1x1><T1x2>>>",
    "<|<H<T1xb><!B1><T1xc>>>",
    "<?1<T4x3.14><!70>>",
    "<!70>",
    "<SW2<H<T4xab c><SO2<T3xd e>>>>",
};

/* A paragraph of up to maxPieces pieces in up to maxLines hard-broken lines. */
std::string RandomParagraph(std::mt19937* random, int maxPieces, int maxLines) {
  std::uniform_int_distribution<int> piece(0, static_cast<int>(std::size(kPieces)) - 1);
  const int lines = std::uniform_int_distribution<int>(1, maxLines)(*random);
  std::string s = "<VL";
  for (int l = 0; l < lines; ++l) {
    const int n = std::uniform_int_distribution<int>(1, maxPieces)(*random);
    s += "<H";
    for (int k = 0; k < n; ++k) s += kPieces[piece(*random)];
    s += ">";
  }
  return s + ">";
}

/* Every node's laid-out box and marks, and every stack's wrap width and break codes, in tree order. */
void DumpLayout(const MarkupNode* node, std::string* out) {
  char line[160];
  std::snprintf(line, sizeof line, "%d@%d,%d w%d o%d a%d/%d d%d p%d dirty%d norm%d n%d", node->kind, node->x,
                node->y, node->width, node->overhang, node->alignAscent, node->ascent, node->descent,
                node->positions, node->dirty, node->normalize, node->laidOutChildren);
  *out += line;
  if (const LineStackNode* stack = AsLineStack(const_cast<MarkupNode*>(node))) {
    std::snprintf(line, sizeof line, " wrap%d grow%d codes", stack->wrapWidth, stack->grow);
    *out += line;
    for (int32_t i = 0; i < stack->codeCount; ++i) *out += " " + std::to_string(stack->breakCodes[i]);
  }
  *out += "\n";
  for (const MarkupNode* c = node->firstChild; c; c = c->nextSibling) DumpLayout(c, out);
}

std::string Picture(const MarkupNode* root) {
  std::string out = MarkupText(root) + "\n";
  DumpLayout(root, &out);
  return out;
}

/* The n-th text run in tree order (null when there are fewer). */
MarkupNode* NthRun(MarkupNode* node, int* n) {
  if (node->kind == kTextRunNode && (*n)-- == 0) return node;
  for (MarkupNode* c = node->firstChild; c; c = c->nextSibling) {
    if (MarkupNode* run = NthRun(c, n)) return run;
  }
  return nullptr;
}

class RewrapDriverTest : public LayoutTest {
 protected:
  /* The tree parsed (wrap records kept), wrapped to the width and laid out through the driver (null: the library's). */
  Tree Wrap(const std::string& markup, int32_t width, int32_t grow, RewrapDriver driver) {
    const ParseOptions keep = {.flags = kParseKeepWrapWidth};
    Tree tree = ParseTree(markup, nullptr, &keep);
    EXPECT_TRUE(tree) << markup;
    MarkupNode* root = tree.release();
    EXPECT_TRUE(SetWrapWidth(&root, width, grow));
    Measure(root, driver);
    return Tree(root);
  }
  void Measure(MarkupNode* root, RewrapDriver driver) {
    const RewrapDriver before = SetRewrapDriver(driver);
    MeasureMarkup(root, &context_);
    SetRewrapDriver(before);
  }
  /* Wraps with both drivers and compares; answers the mark-up wrapped (for further rounds). */
  std::string Compare(const std::string& markup, int32_t width, int32_t grow, std::mt19937* random) {
    Tree one = Wrap(markup, width, grow, nullptr);
    Tree ref = Wrap(markup, width, grow, ReferenceRewrap);
    const std::string what = markup + " at " + std::to_string(width) + (grow ? " growing" : "");
    EXPECT_EQ(Picture(one.get()), Picture(ref.get())) << what;
    // Typing into a run and deleting from one re-wrap incrementally; both drivers alike.
    for (int edit = 0; edit < 3; ++edit) {
      int n = std::uniform_int_distribution<int>(0, 40)(*random);
      int m = n;
      MarkupNode* a = NthRun(one.get(), &n);
      MarkupNode* b = NthRun(ref.get(), &m);
      if (!a || !b) break;
      static const char* const kTyped[] = {"x", " yz", "longtypedword ", " "};
      const char* typed = kTyped[std::uniform_int_distribution<int>(0, 3)(*random)];
      int32_t length = 0;
      GetNodeText(a, &length);
      if (edit == 2 && length > 1) {
        const std::string text(GetNodeText(a, nullptr), static_cast<size_t>(length));
        EXPECT_TRUE(SetNodeText(a, text.data(), length / 2));
        EXPECT_TRUE(SetNodeText(b, text.data(), length / 2));
      } else {
        EXPECT_TRUE(AppendNodeText(a, typed, static_cast<int32_t>(std::strlen(typed))));
        EXPECT_TRUE(AppendNodeText(b, typed, static_cast<int32_t>(std::strlen(typed))));
      }
      Measure(one.get(), nullptr);
      Measure(ref.get(), ReferenceRewrap);
      EXPECT_EQ(Picture(one.get()), Picture(ref.get())) << what << " after edit " << edit;
    }
    return MarkupText(one.get());
  }
};

TEST_F(RewrapDriverTest, TheOneWalkDriverWrapsAsTheLineByLineDriverDid) {
  std::mt19937 random(20261219);
  const int32_t widths[] = {1, 13, 30, 47, 100, 300, 100000};
  for (int round = 0; round < 12; ++round) {
    const bool longLines = round % 2 == 0;
    const std::string markup = RandomParagraph(&random, longLines ? 80 : 12, longLines ? 2 : 5);
    for (const int32_t width : widths) {
      for (const int32_t grow : {1, 0}) {
        const std::string wrapped = Compare(markup, width, grow, &random);
        // The wrapped stack (soft breaks, its width kept) re-wrapped to another width.
        const int32_t other = widths[std::uniform_int_distribution<int>(0, std::size(widths) - 1)(random)];
        Compare(wrapped, other, grow, &random);
      }
    }
  }
}

TEST_F(RewrapDriverTest, LongLinesAsAnEditLeftThemWrapAlike) {
  // A normalised long line in which runs near its end were emptied without
  // being flagged, as setting a run's text does: the first break's rest is
  // normalised whole, so none of them stays.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    const std::string markup = RandomParagraph(&random, 60, 1);
    Tree trees[2];
    const RewrapDriver drivers[2] = {nullptr, ReferenceRewrap};
    const int step = std::uniform_int_distribution<int>(1, 3)(random);
    for (int k = 0; k < 2; ++k) {
      Tree tree = NormalizedTree(markup);
      ASSERT_TRUE(tree && tree->kind == kRowNode) << markup;
      std::vector<MarkupNode*> runs;
      for (MarkupNode* c = tree->firstChild; c; c = c->nextSibling) {
        if (c->kind == kTextRunNode) runs.push_back(c);
      }
      for (int n = static_cast<int>(runs.size()) - 1; n >= 0 && n >= static_cast<int>(runs.size()) - 8; n -= step) {
        ASSERT_TRUE(SetNodeText(runs[static_cast<size_t>(n)], "", 0));
      }
      MarkupNode* root = tree.release();
      ASSERT_TRUE(SetWrapWidth(&root, 40, 0));
      trees[k].reset(root);
      Measure(root, drivers[k]);
    }
    EXPECT_EQ(Picture(trees[0].get()), Picture(trees[1].get())) << markup;
  }
}

TEST_F(RewrapDriverTest, UnderMemoryFaultsBothDriversStopAlike) {
  // A long line (windowed from its second line on) and soft-broken lines
  // re-wrapped narrower; the n-th allocation fails in both drivers.
  std::mt19937 random(42);
  const std::string markup = RandomParagraph(&random, 40, 1);
  Tree soft = Wrap(RandomParagraph(&random, 10, 3), 60, 0, nullptr);
  const std::string cases[] = {markup, MarkupText(soft.get())};
  for (const std::string& text : cases) {
    for (int64_t ok = 0;; ++ok) {
      Tree trees[2];
      const RewrapDriver drivers[2] = {nullptr, ReferenceRewrap};
      uint64_t injected[2] = {};
      for (int k = 0; k < 2; ++k) {
        const ParseOptions keep = {.flags = kParseKeepWrapWidth};
        MarkupNode* root = ParseTree(text, nullptr, &keep).release();
        ASSERT_TRUE(SetWrapWidth(&root, 30, 0));
        trees[k].reset(root);
        FreeTextDrawingCaches();  // both start with no fonts made
        const uint64_t before = EngineInjectedFailures();
        {
          ScopedAllocFaults faults({.succeedFirst = ok});
          Measure(root, drivers[k]);
        }
        injected[k] = EngineInjectedFailures() - before;
      }
      EXPECT_EQ(injected[0] > 0, injected[1] > 0) << ok;
      EXPECT_EQ(Picture(trees[0].get()), Picture(trees[1].get())) << text << " failing after " << ok;
      if (injected[0] == 0 || ok > 4000) break;
    }
  }
}

}  // namespace
