// The range walk itself: the frame, the child loop and the shared steps,
// and the operations that only read the tree or change it in place without
// cutting: highlighting, word bounds, the caret, the common style of a
// range and the alignment of its lines. The edits are in tree_edits.cpp.
#include "text/editing/range_walks.h"

#include <algorithm>

#include "core/base/utf8_text.h"
#include "text/editing/range_walk_steps.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_node.h"
#include "text/markup/node_kind_ops.h"

namespace {

RangeWalkFrame FrameFor(const TextContext* context, int32_t start, int32_t end, int32_t mode) {
  RangeWalkFrame f = {};
  f.context = *context;
  f.start = start;
  f.end = end;
  f.mode = mode;
  f.status = 1;
  return f;
}

/* Lays out a dirty tree (the modes that measure) or recounts its positions. */
void Prepare(MarkupNode* root, const TextContext* context, bool measure) {
  if (root->dirty == kNodeClean) return;
  if (measure) {
    MeasureMarkup(root, context);
  } else {
    CountTreePositions(root);
  }
}

/* Runs a walk over the root with its font selected in a text level of its own (when it measures or draws). */
void Run(MarkupNode* root, RangeWalkFrame* f) {
  const bool level = WalkSelectsFont(f->mode);
  if (level) {
    BeginTextLevel(&f->context);
    SelectTextStyleFont(&f->context);
  }
  WalkRangeStep(root, f);
  if (level) EndTextLevel(&f->context);
}

bool IsContainer(const MarkupNode* n) { return n->kind == kRowNode || n->kind == kStyleSpanNode; }

}  // namespace

// --- Shared steps ------------------------------------------------------------------------

bool WalkResolvesStyle(int32_t mode) {
  return mode == kWalkHighlight || mode == kWalkCaret || mode == kWalkLeaves || mode == kWalkCut;
}

bool WalkSelectsFont(int32_t mode) { return mode == kWalkHighlight || mode == kWalkCaret; }

size_t RunCharOffset(const MarkupNode* run, int32_t n) {
  return n <= 0 ? 0 : Utf8PrefixBytes(NodeTextView(run), static_cast<size_t>(n));
}

int32_t RunPrefixWidth(const MarkupNode* run, int32_t n, const TextContext* context) {
  if (n <= 0) return 0;
  int32_t width = 0;
  TextWidth(context, NodeTextView(run).substr(0, RunCharOffset(run, n)), &width);
  return width;
}

MarkupNode* LastLeafThrough(MarkupNode* node, int32_t flag, int32_t* x, int32_t* y) {
  while (node) {
    const NodeKind* kind = KindOf(node);
    MarkupNode* last = LastChild(node);
    if (!kind || !(kind->flags & flag) || !last) return node;
    *x += last->x;
    *y += last->y;
    node = last;
  }
  return node;
}

MarkupNode* FirstLeaf(MarkupNode* node) {
  while (node && node->firstChild) node = node->firstChild;
  return node;
}

int32_t GroupLeftWidth(const MarkupNode* node) {
  const auto* g = static_cast<const GroupNode*>(node);
  return g->drawingMode != 0 ? g->bracketWidth : g->outerMargin + g->innerMargin + g->bracketWidth;
}

int32_t GroupRightWidth(const MarkupNode* node) {
  const auto* g = static_cast<const GroupNode*>(node);
  if (g->drawingMode != 0) return g->bracketWidth;
  if (node->kind == kRootNode) return 2 * g->glyphDescent;
  return g->outerMargin + g->innerMargin + g->bracketWidth;
}

MarkupNode* SplitTextRun(MarkupNode* run, int32_t n) {
  const std::string_view text = NodeTextView(run);
  const size_t at = RunCharOffset(run, n);
  if (at == 0 || at >= text.size()) return nullptr;
  MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
  MarkupNode* rest = row ? NewMarkupNode(kTextRunNode, nullptr, run->userWord) : nullptr;
  if (!rest || !SetNodeText(rest, text.data() + at, static_cast<int32_t>(text.size() - at))) {
    FreeMarkupNode(rest);
    FreeMarkupNode(row);
    return nullptr;
  }
  auto* r = static_cast<TextRunNode*>(run);
  r->length = static_cast<int32_t>(at);  // the characters after the split move to the rest
  r->chars[at] = '\0';
  WrapInParent(run, row);
  InsertAfter(run, rest);
  MarkNodeDirty(run);
  MarkLinked(rest);
  CountTreePositions(row);
  MarkForNormalize(row);
  return rest;
}

MarkupNode* TopOf(MarkupNode* node) {
  while (node && node->parent) node = node->parent;
  return node;
}

int32_t WalkRangeStep(MarkupNode* node, RangeWalkFrame* frame) {
  const NodeKind* kind = KindOf(node);
  return kind && kind->rangeWalk ? kind->rangeWalk(node, frame) : 0;
}

void VisitPart(MarkupNode* node, MarkupNode* part, int32_t partStart, RangeWalkFrame* f) {
  const TextContext saved = f->context;
  const int32_t savedPosition = f->position;
  f->position = partStart;
  f->context.penX += part->x;
  f->context.penY += part->y;
  const NodeKind* kind = KindOf(node);
  const bool styled = WalkResolvesStyle(f->mode) && kind && kind->childStyle;
  if (styled) {
    f->context.style = ChildStyleOf(node, part, saved.style);
    if (WalkSelectsFont(f->mode)) SelectTextStyleFont(&f->context);
  }
  if (f->mode == kWalkHighlight && part->positions > 0 && partStart >= f->start &&
      partStart + part->positions <= f->end) {
    InvertRectArea(&f->context, {f->context.penX, f->context.penY - part->ascent, f->context.penX + part->width,
                                 f->context.penY + part->descent});
  } else {
    WalkRangeStep(part, f);
  }
  const TextStyle inner = f->context.style;
  f->context = saved;
  f->position = savedPosition;
  if (styled && WalkSelectsFont(f->mode) && !TextStylesEqual(inner, saved.style)) SelectTextStyleFont(&f->context);
}

MarkupNode* VisitChildrenInRange(MarkupNode* node, RangeWalkFrame* f) {
  const int32_t gap = node->kind == kLineStackNode ? 1 : 0;
  const bool atPosition = f->start == f->end;
  int32_t position = f->position;
  for (MarkupNode* c = node->firstChild; c;) {
    if (atPosition ? position > f->end : position >= f->end) return c;
    // The step may wrap the child (a style span around a leaf): its sibling is taken first.
    MarkupNode* following = c->nextSibling;
    const int32_t next = position + c->positions;
    if (next > f->start) {
      VisitPart(node, c, position, f);
      if (f->done) return nullptr;
    }
    position = next + gap;
    c = following;
  }
  return nullptr;
}

/*
** Climbs from the leaf through rows and style spans to the neighbouring
** leaf on the side asked. A text run there continues the word to its first
** (forwards) or last (backwards) blank, or past it when it has none; a
** symbol is crossed; anything else (a structure, a line stack) ends the word.
*/
void ContinueWordSearch(MarkupNode* leaf, bool backwards, int32_t* position, RangeWalkFrame* frame) {
  MarkupNode* node = leaf;
  for (;;) {
    MarkupNode* parent = node->parent;
    const NodeKind* parentKind = KindOf(parent);
    if (!parentKind || !(parentKind->flags & kWordSearchLeaf)) return;
    MarkupNode* sibling = nullptr;
    if (backwards) {
      for (MarkupNode* c = parent->firstChild; c && c != node; c = c->nextSibling) sibling = c;
    } else {
      sibling = node->nextSibling;
    }
    if (!sibling) {
      node = parent;
      continue;
    }
    MarkupNode* n = sibling;
    while (IsContainer(n) && n->firstChild) n = backwards ? LastChild(n) : n->firstChild;
    const NodeKind* kind = KindOf(n);
    if (!kind || !(kind->flags & kWordSearchLeaf) || IsContainer(n)) return;
    const int32_t start = NodeTextPosition(n);
    if (n->kind == kTextRunNode) {
      const std::string_view text = NodeTextView(n);
      int32_t found = -1;
      for (int32_t k = 0; k < n->positions; ++k) {
        if (text[RunCharOffset(n, k)] == ' ') {
          found = k;
          if (!backwards) break;
        }
      }
      if (found >= 0) {
        *position = backwards ? start + found + 1 : start + found;
        return;
      }
    }
    *position = backwards ? start : start + n->positions;
    node = n;
  }
}

// --- Operations that read the tree ---------------------------------------------------------

void HighlightRange(MarkupNode* root, const TextContext* context, int32_t start, int32_t end) {
  if (!root) return;
  if (start > end) std::swap(start, end);
  if (start == end) return;
  Prepare(root, context, true);
  RangeWalkFrame f = FrameFor(context, start, end, kWalkHighlight);
  Run(root, &f);
}

void WordBoundsAt(MarkupNode* root, const TextContext* context, int32_t position, int32_t* start, int32_t* end,
                  bool usePrevious) {
  *start = *end = position;
  if (!root) return;
  Prepare(root, context, false);
  const int32_t p = usePrevious && position > 0 ? position - 1 : position;
  if (p >= root->positions) return;
  RangeWalkFrame f = FrameFor(context, p, p, kWalkWordBounds);
  f.wordOption = usePrevious ? 0 : 1;
  f.wordStart = f.wordEnd = p;
  Run(root, &f);
  if (!f.done) return;
  *start = f.wordStart;
  *end = f.wordEnd;
}

void CaretRectAt(MarkupNode* root, const TextContext* context, int32_t position, TextPoint* top, TextPoint* bottom) {
  *top = *bottom = {context->penX, context->penY};
  if (!root) return;
  Prepare(root, context, true);
  if (position < root->positions) {
    RangeWalkFrame f = FrameFor(context, position, position, kWalkCaret);
    Run(root, &f);
    if (f.done) {
      *top = f.caretTop;
      *bottom = f.caretBottom;
      return;
    }
  }
  // At the end: after the last leaf, through the kinds whose end goes into their last child.
  int32_t x = 0, y = 0;
  const MarkupNode* leaf = LastLeafThrough(root, kCaretIntoLastChild, &x, &y);
  *top = {context->penX + x + leaf->width, context->penY + y - leaf->alignAscent};
  *bottom = {context->penX + x + leaf->width, context->penY + y + leaf->descent};
}

namespace {

void CollectCommonStyle(MarkupNode* leaf, RangeWalkFrame* f) {
  auto* style = static_cast<TextStyle*>(f->user);
  CommonTextStyle(style, f->context.style, f->leavesSeen == 1);
}

}  // namespace

void RangeTextStyle(MarkupNode* root, const TextContext* context, int32_t start, int32_t end, TextStyle* style) {
  *style = TextStyle{};
  if (!root) return;
  if (start > end) std::swap(start, end);
  if (start >= end) return;
  Prepare(root, context, false);
  RangeWalkFrame f = FrameFor(context, start, end, kWalkLeaves);
  f.leaf = CollectCommonStyle;
  f.user = style;
  Run(root, &f);
  if (style->red == 0 || style->green == 0 || style->blue == 0) style->red = style->green = style->blue = 0;
}

bool SetLineAlignmentInRange(MarkupNode* root, const TextContext* context, int32_t start, int32_t end,
                             int32_t alignment) {
  if (!root) return false;
  if (start > end) std::swap(start, end);
  Prepare(root, context, false);
  RangeWalkFrame f = FrameFor(context, start, end, kWalkLineStacks);
  f.user = &alignment;
  Run(root, &f);
  return f.stacksSet != 0;
}
