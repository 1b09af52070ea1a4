// The RangeWalk operation of each node kind: what a walk does at the
// kind's own positions, and which of its parts it enters. Containers
// (rows, style spans) only pass the walk to their children; line stacks own
// the position at the end of each line but the last; groups and radicals
// the positions before them and at the end of their content; fractions the
// position before them and at the end of each part; scripts the ends of
// their parts; a text run one position per character; symbols and choices
// one.
//
// Positions of a structure starting at s (see structure_kinds.cpp):
//   group, radical   s before, content from s + 1, s + n + 1 its end
//   fraction         s before, numerator from s + 1, s + a + 1 its end,
//                    denominator from s + a + 2, s + a + b + 2 its end
//   script           base from s, s + a its end, script from s + a + 1, s + a + b + 1 its end
#include <algorithm>

#include "core/services/display_metrics.h"
#include "text/editing/range_walk_steps.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_node.h"
#include "text/markup/node_kind_ops.h"

namespace {

bool AtPosition(const RangeWalkFrame* f) { return f->start == f->end; }

/* Whether a part starting at partStart with n positions meets the walk's range. */
bool PartInRange(int32_t partStart, int32_t n, const RangeWalkFrame* f) {
  if (AtPosition(f)) return f->start >= partStart && f->start < partStart + n;
  return partStart < f->end && partStart + n > f->start;
}

void VisitPartInRange(MarkupNode* node, MarkupNode* part, int32_t partStart, RangeWalkFrame* f) {
  if (part && !f->done && PartInRange(partStart, part->positions, f)) VisitPart(node, part, partStart, f);
}

/* The caret as a vertical line at x from top to bottom (relative to the frame's pen). */
void SetCaret(RangeWalkFrame* f, int32_t x, int32_t top, int32_t bottom) {
  f->caretTop = {f->context.penX + x, f->context.penY + top};
  f->caretBottom = {f->context.penX + x, f->context.penY + bottom};
  f->done = 1;
}

/* The caret right after a part: from the part's top to its bottom. */
void CaretAfterPart(RangeWalkFrame* f, const MarkupNode* part) {
  SetCaret(f, part->x + part->width, part->y - part->ascent, part->y + part->descent);
}

void InvertBox(const RangeWalkFrame* f, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const int32_t x = f->context.penX, y = f->context.penY;
  InvertRectArea(&f->context, {x + left, y + top, x + right, y + bottom});
}

void Found(RangeWalkFrame* f, MarkupNode* node, bool atStart) {
  f->foundLeaf = node;
  f->foundAtStart = atStart ? 1 : 0;
  f->done = 1;
}

void Insert(RangeWalkFrame* f, MarkupNode* reference, bool before) {
  if (!InsertNodeNextTo(f->insertNode, reference, before)) f->failed = 1;
  f->done = 1;
}

/* Modes 4 and 5 at a leaf with characters. */
void VisitLeaf(MarkupNode* leaf, RangeWalkFrame* f) {
  if (leaf->positions <= 0) return;
  ++f->leavesSeen;
  if (f->mode == kWalkLeaves && f->leaf) f->leaf(leaf, f);
  if (f->mode == kWalkLineStacks && f->lineStack) {
    SetNodeOption(f->lineStack, *static_cast<const int32_t*>(f->user));
    f->stacksSet = 1;
  }
}

bool IsBlank(std::string_view text, size_t byte) { return byte < text.size() && text[byte] == ' '; }

/*
** The word around character i of a run (see WordBoundsAt), continued into
** the neighbouring leaves when it reaches an end of the run.
*/
void RunWord(MarkupNode* run, int32_t i, RangeWalkFrame* f) {
  const std::string_view text = NodeTextView(run);
  const int32_t n = run->positions;
  auto blank = [&](int32_t k) { return IsBlank(text, RunCharOffset(run, k)); };
  int32_t s = 0, e = n;
  auto previousBlank = [&](int32_t from) {
    for (int32_t k = from; k >= 0; --k) {
      if (blank(k)) return k;
    }
    return -1;
  };
  auto nextBlank = [&](int32_t from) {
    for (int32_t k = from; k < n; ++k) {
      if (blank(k)) return k;
    }
    return n;
  };
  if (blank(i) && f->wordOption) {
    s = i + 1;
    e = nextBlank(i + 1);
  } else if (blank(i)) {
    e = i;
    s = previousBlank(i - 1) + 1;
  } else {
    s = previousBlank(i - 1) + 1;
    e = nextBlank(i + 1);
  }
  f->wordStart = f->position + s;
  f->wordEnd = f->position + e;
  if (s == 0) ContinueWordSearch(run, true, &f->wordStart, f);
  if (e == n) ContinueWordSearch(run, false, &f->wordEnd, f);
  f->done = 1;
}

}  // namespace

// --- Leaves ----------------------------------------------------------------------------

/* Text runs, and the empty and skipped nodes that behave as empty runs. */
int32_t TextRunRangeWalk(MarkupNode* node, RangeWalkFrame* f) {
  const int32_t n = node->positions;
  const int32_t i = f->start - f->position;
  switch (f->mode) {
    case kWalkHighlight: {
      const int32_t a = std::clamp(f->start - f->position, 0, n), b = std::clamp(f->end - f->position, 0, n);
      if (a < b) {
        InvertBox(f, RunPrefixWidth(node, a, &f->context), -node->ascent, RunPrefixWidth(node, b, &f->context),
                  node->descent);
      }
      break;
    }
    case kWalkWordBounds:
      if (i >= 0 && i < n) RunWord(node, i, f);
      break;
    case kWalkCaret:
      if (i >= 0 && i < n) {
        SetCaret(f, RunPrefixWidth(node, i, &f->context), -node->alignAscent, node->descent);
        SlantCaret(&f->caretTop, &f->caretBottom, f->context.style);
      }
      break;
    case kWalkSplit:
      if (i > 0 && i < n) {
        if (!SplitTextRun(node, i)) f->failed = 1;
        Found(f, node, false);
      } else if (i == 0 && n > 0) {
        Found(f, node, true);
      }
      break;
    case kWalkLeaves:
    case kWalkLineStacks: VisitLeaf(node, f); break;
    case kWalkInsert:
      if (i <= 0 || n == 0) {
        Insert(f, node, true);
      } else if (i >= n) {
        Insert(f, node, false);
      } else if (SplitTextRun(node, i)) {
        InsertAfter(node, f->insertNode);  // between the two halves
        MarkLinked(f->insertNode);
        MarkForNormalize(f->insertNode);
        f->done = 1;
      } else {
        f->failed = 1;
        f->done = 1;
      }
      break;
    default: break;
  }
  return 0;
}

/* Symbols and choices: one position, a word and a highlighted box of their own. */
int32_t OneLeafRangeWalk(MarkupNode* node, RangeWalkFrame* f) {
  switch (f->mode) {
    case kWalkHighlight: InvertBox(f, 0, -node->ascent, node->width, node->descent); break;
    case kWalkWordBounds:
      f->wordStart = f->position;
      f->wordEnd = f->position + 1;
      f->done = 1;
      break;
    case kWalkCaret: SetCaret(f, 0, -node->alignAscent, node->descent); break;
    case kWalkSplit: Found(f, node, f->start == f->position); break;
    case kWalkLeaves:
    case kWalkLineStacks: VisitLeaf(node, f); break;
    case kWalkInsert: Insert(f, node, f->start <= f->position); break;
    default: break;
  }
  return 0;
}

// --- Containers --------------------------------------------------------------------------

/* Rows and style spans have no positions of their own. */
int32_t ContainerRangeWalk(MarkupNode* node, RangeWalkFrame* f) {
  VisitChildrenInRange(node, f);
  return 0;
}

/*
** Line stacks: the lines, then the position at the end of a line (but the
** last, whose end is the stack's): the whole line is its word, the caret
** stands after its last character, an inserted node goes after its last
** leaf. In mode 5 the stack is the one its leaves set, or sets itself when
** the range reaches no leaf in it.
*/
int32_t LineStackRangeWalk(MarkupNode* node, RangeWalkFrame* f) {
  if (f->mode == kWalkLineStacks) {
    MarkupNode* outer = f->lineStack;
    const int32_t seen = f->leavesSeen;
    f->lineStack = node;
    VisitChildrenInRange(node, f);
    if (f->leavesSeen == seen && PartInRange(f->position, node->positions + 1, f)) {
      SetNodeOption(node, *static_cast<const int32_t*>(f->user));
      f->stacksSet = 1;
    }
    f->lineStack = outer;
    return 0;
  }
  VisitChildrenInRange(node, f);
  if (f->done || !AtPosition(f)) return 0;
  int32_t lineStart = f->position;
  for (MarkupNode* line = node->firstChild; line && line->nextSibling; line = line->nextSibling) {
    const int32_t lineEnd = lineStart + line->positions;
    if (f->start == lineEnd) {
      switch (f->mode) {
        case kWalkWordBounds:
          f->wordStart = lineStart;
          f->wordEnd = lineEnd;
          f->done = 1;
          break;
        case kWalkCaret: {
          int32_t x = line->x, y = line->y;
          MarkupNode* leaf = LastLeafThrough(line, kCaretIntoLastChild, &x, &y);
          SetCaret(f, x + (leaf ? leaf->width : 0), line->y - line->ascent, line->y + line->descent);
          break;
        }
        case kWalkSplit: {
          int32_t x = 0, y = 0;
          Found(f, LastLeafThrough(line, kCaretIntoLastChild, &x, &y), false);
          break;
        }
        case kWalkInsert: Insert(f, line, false); break;
        default: break;
      }
      return 0;
    }
    lineStart = lineEnd + 1;
  }
  return 0;
}

// --- Structures ---------------------------------------------------------------------------

/* Groups and the radical: the content, and the positions before the group and at the end of its content. */
int32_t GroupRangeWalk(MarkupNode* node, RangeWalkFrame* f) {
  MarkupNode* content = node->firstChild;
  const int32_t s = f->position;
  const int32_t n = content ? content->positions : 0;
  const int32_t endOfContent = s + n + 1;
  const int32_t p = f->start;
  switch (f->mode) {
    case kWalkHighlight: {
      VisitPartInRange(node, content, s + 1, f);
      auto inRange = [&](int32_t q) { return q >= f->start && q < f->end; };
      if (node->kind == kRootNode) {
        if (inRange(s)) {
          const auto* g = static_cast<const GroupNode*>(node);
          InvertBox(f, 0, -node->ascent, GroupLeftWidth(node), node->descent);
          InvertBox(f, GroupLeftWidth(node), -node->ascent, node->width, -node->ascent + g->barPen + 2);
        }
      } else if (inRange(s) || inRange(endOfContent)) {
        InvertBox(f, 0, -node->ascent, GroupLeftWidth(node), node->descent);
        InvertBox(f, node->width - GroupRightWidth(node), -node->ascent, node->width, node->descent);
      }
      return 0;
    }
    case kWalkWordBounds:
      if (p == s || p == endOfContent) {
        f->wordStart = s;
        f->wordEnd = s + node->positions;
        f->done = 1;
        return 0;
      }
      break;
    case kWalkCaret:
      if (p == s || p == endOfContent) {
        const int32_t ascent = content ? content->ascent : node->ascent;
        const int32_t descent = content ? content->descent : node->descent;
        SetCaret(f, p == s ? 0 : node->width - GroupRightWidth(node), -ascent, descent);
        return 0;
      }
      break;
    case kWalkSplit:
      if (p == s || p == endOfContent) {
        Found(f, node, p == s);
        return 0;
      }
      break;
    case kWalkInsert:
      if (p == s) {
        Insert(f, node, true);
        return 0;
      }
      if (p == endOfContent && content) {
        Insert(f, content, false);
        return 0;
      }
      break;
    default: break;
  }
  VisitPartInRange(node, content, s + 1, f);
  return 0;
}

/* Fractions: both parts, and the positions before the fraction and at the end of each part. */
int32_t FractionRangeWalk(MarkupNode* node, RangeWalkFrame* f) {
  MarkupNode* numerator = node->firstChild;
  MarkupNode* denominator = numerator ? numerator->nextSibling : nullptr;
  const int32_t s = f->position;
  const int32_t a = numerator ? numerator->positions : 0;
  const int32_t b = denominator ? denominator->positions : 0;
  const int32_t numeratorEnd = s + a + 1, denominatorEnd = s + a + b + 2;
  const int32_t p = f->start;
  const bool own = p == s || p == numeratorEnd || p == denominatorEnd;
  switch (f->mode) {
    case kWalkHighlight: {
      VisitPartInRange(node, numerator, s + 1, f);
      VisitPartInRange(node, denominator, s + a + 2, f);
      if (f->start < f->end && numeratorEnd >= f->start && numeratorEnd < f->end) {
        const auto* fr = static_cast<const FractionNode*>(node);
        const int32_t gap = g_displayMetrics.MarkupGapLarge;
        const int32_t top = -fr->barThickness / 2 - gap;
        InvertBox(f, 0, top, node->width, top + fr->barThickness + 2 * gap);
      }
      return 0;
    }
    case kWalkWordBounds:
      if (own) {
        f->wordStart = s;
        f->wordEnd = s + node->positions;
        f->done = 1;
        return 0;
      }
      break;
    case kWalkCaret:
      if (p == s) {
        SetCaret(f, 0, -node->ascent, node->descent);
        return 0;
      }
      if (p == numeratorEnd && numerator) {
        CaretAfterPart(f, numerator);
        return 0;
      }
      if (p == denominatorEnd && denominator) {
        CaretAfterPart(f, denominator);
        return 0;
      }
      break;
    case kWalkSplit:
      if (own) {
        Found(f, node, p == s);
        return 0;
      }
      break;
    case kWalkInsert:
      if (p == s) {
        Insert(f, node, true);
        return 0;
      }
      if (p == numeratorEnd && numerator) {
        Insert(f, numerator, false);
        return 0;
      }
      if (p == denominatorEnd && denominator) {
        Insert(f, denominator, false);
        return 0;
      }
      break;
    default: break;
  }
  VisitPartInRange(node, numerator, s + 1, f);
  VisitPartInRange(node, denominator, s + a + 2, f);
  return 0;
}

/* Scripts: the base from the script's start, the script one level down, and the ends of both. */
int32_t ScriptRangeWalk(MarkupNode* node, RangeWalkFrame* f) {
  MarkupNode* base = node->firstChild;
  MarkupNode* script = base ? base->nextSibling : nullptr;
  const int32_t s = f->position;
  const int32_t a = base ? base->positions : 0;
  const int32_t b = script ? script->positions : 0;
  const int32_t baseEnd = s + a, scriptEnd = s + a + b + 1;
  const int32_t p = f->start;
  const bool own = p == baseEnd || p == scriptEnd;
  switch (f->mode) {
    case kWalkWordBounds:
      if (own) {
        f->wordStart = s;
        f->wordEnd = s + node->positions;
        f->done = 1;
        return 0;
      }
      break;
    case kWalkCaret:
      if (p == baseEnd && base) {
        CaretAfterPart(f, base);
        return 0;
      }
      if (p == scriptEnd && script) {
        CaretAfterPart(f, script);
        return 0;
      }
      break;
    case kWalkSplit:
      if (own) {
        Found(f, node, false);
        return 0;
      }
      break;
    case kWalkInsert:
      if (p == baseEnd && base) {
        Insert(f, base, false);
        return 0;
      }
      if (p == scriptEnd && script) {
        Insert(f, script, false);
        return 0;
      }
      break;
    default: break;
  }
  VisitPartInRange(node, base, s, f);
  VisitPartInRange(node, script, s + a + 1, f);
  return 0;
}
