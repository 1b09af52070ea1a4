// The container kinds rows (children side by side on one baseline, boxes
// centred on the text's axis) and style spans (one child in a TextStyle):
// their layout, drawing, hit testing, normalisation and word wrap. Line
// stacks are in line_stack.cpp.
#include <algorithm>
#include <climits>

#include "core/base/engine_memory.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_node.h"
#include "text/markup/node_kind_ops.h"

namespace {

/* Moves the children of from, from first up to (not including) stop, to the end of to's children. */
void MoveChildren(MarkupNode* from, MarkupNode* first, MarkupNode* stop, MarkupNode* to) {
  if (!first || first == stop) return;
  *ChildLink(from, first) = stop;
  MarkupNode* tail = nullptr;
  for (MarkupNode* c = first; c && c != stop;) {
    MarkupNode* next = c->nextSibling;
    LinkAtTail(to, &tail, c);
    c = next;
  }
  MarkNodeDirty(from);
  MarkNodeDirty(to);
}

/*
** FreeMarkupNode for a child of the row that follows previous (null: the
** first child), without walking the children for its link.
*/
void FreeChildAfter(MarkupNode* row, MarkupNode* previous, MarkupNode* child) {
  MarkupNode** link = previous ? &previous->nextSibling : &row->firstChild;
  if (*link == child) {
    *link = child->nextSibling;
    child->parent = nullptr;
    child->nextSibling = nullptr;
    MarkForNormalize(row);
    MarkNodeDirty(row);
  }
  FreeMarkupNode(child);
}

/*
** A style span whose child is a line stack hands its style down: each line
** is wrapped in a copy of the span, and the stack takes the span's place.
** All or nothing: answers the stack, or null when memory is short.
*/
MarkupNode* HandStyleDown(MarkupNode* span) {
  MarkupNode* stack = span->firstChild;
  MarkupNode* copies = nullptr;
  if (!CloneNodeChain(span, ChildCount(stack), &copies)) return nullptr;
  for (MarkupNode* line = stack->firstChild; line;) {
    MarkupNode* next = line->nextSibling;
    MarkupNode* copy = copies;
    copies = copy->nextSibling;
    copy->nextSibling = nullptr;
    WrapInParent(line, copy);
    MarkForNormalize(copy);
    line = next;
  }
  (void)UnwrapNode(span);
  MarkNodeDirty(stack);
  return stack;
}

/*
** A line stack among a row's children splits the row: the children before
** it, with the stack's first line after them, become the first line (a new
** row); the stack's last line with the children after it becomes the last
** line (a new row); and the stack takes the row's place. Answers the stack,
** or the row unchanged when memory is short.
*/
MarkupNode* SplitRowAtStack(MarkupNode* row, MarkupNode* stack) {
  if (!stack->firstChild) return row;
  const bool before = row->firstChild != stack;
  const bool after = stack->nextSibling != nullptr;
  MarkupNode* firstLine = before ? NewMarkupNode(kRowNode, nullptr, 0) : nullptr;
  MarkupNode* lastLine = after ? NewMarkupNode(kRowNode, nullptr, 0) : nullptr;
  if ((before && !firstLine) || (after && !lastLine)) {
    FreeMarkupNode(firstLine);
    FreeMarkupNode(lastLine);
    return row;
  }
  if (before) {
    MoveChildren(row, row->firstChild, stack, firstLine);
    MarkupNode* line = stack->firstChild;
    ReplaceChildNode(stack, line, firstLine);
    AppendChildNode(firstLine, line);
  }
  if (after) {
    MarkupNode* line = LastChild(stack);
    ReplaceChildNode(stack, line, lastLine);
    AppendChildNode(lastLine, line);
    MoveChildren(row, stack->nextSibling, nullptr, lastLine);
  }
  MarkNodeDirty(stack);
  MarkForNormalize(stack);
  return DissolveInto(row, stack);
}

/*
** Merges the span into the equal span before it: one span over a row of both
** children (the earlier child's row when it is one, so that runs of spans do
** not nest). *tail is the last child of that row when known, and is kept up
** to date, so that a run of many equal spans merges in linear time. False
** when memory is short (nothing changed).
*/
bool MergeIntoPreviousSpan(MarkupNode* previous, MarkupNode* span, MarkupNode** tail) {
  MarkupNode* a = previous->firstChild;
  MarkupNode* b = span->firstChild;
  if (!b) {
    FreeMarkupNode(span);
    return true;
  }
  if (!a || a->kind != kRowNode) {
    MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
    if (!row) return false;
    if (a) {
      ReplaceChildNode(previous, a, row);
      AppendChildNode(row, a);
    } else {
      AppendChildNode(previous, row);
    }
    *tail = a;
    a = row;
  }
  span->firstChild = b->nextSibling;  // b is the span's only child
  LinkAtTail(a, tail, b);
  MarkNodeDirty(b);
  MarkNodeDirty(a);
  MarkForNormalize(a);
  FreeMarkupNode(span);
  return true;
}

/*
** Breaks one child of a row at a width into the frame; false when it cannot
** (or when memory ran short, which the frame then records).
*/
bool BreakChildAt(MarkupNode* child, int32_t width, const BreakFrame* frame, BreakFrame* out) {
  const NodeKind* kind = KindOf(child);
  *out = *frame;
  out->width = width;
  out->first = out->rest = nullptr;
  out->breakChar = 0;
  out->outOfMemory = 0;
  if (!kind || !kind->breakAtWidth) return false;
  return kind->breakAtWidth(child, out) != 0 && !out->outOfMemory;
}

/* Appends copies of the children from first up to (not including) stop to the row; false when memory is short. */
bool AppendCopies(MarkupNode* row, MarkupNode** tail, const MarkupNode* first, const MarkupNode* stop) {
  for (const MarkupNode* c = first; c && c != stop; c = c->nextSibling) {
    MarkupNode* copy = DuplicateSubtree(c);
    if (!copy) return false;
    LinkAtTail(row, tail, copy);
  }
  return true;
}

}  // namespace

// --- Rows ------------------------------------------------------------------------

/*
** Places the children left to right. s is the running upward shift of the
** current child's baseline: a box after text is raised by half the text's
** align ascent, text after a box is lowered by half its own, and each child's
** right side carries its vertical offset on to the next.
*/
int32_t RowMeasure(MarkupNode* node, const TextContext* context) {
  const NodeMetrics before = MetricsOf(node);
  int32_t s = 0, pending = 0;
  bool previousText = true;
  int32_t width = 0, ascent = INT_MIN, descent = INT_MIN, positions = 0, overhang = 0;
  for (MarkupNode* c = node->firstChild; c; c = c->nextSibling) {
    FetchNodeRecordOrNull(c->nextSibling);  // one child on
    int32_t unused = 0, hl = 0;
    const int32_t left = NodeEdgeAlignment(c, kLeftSide, &unused, &hl);
    if (previousText && left == 0) s += pending;
    if (left == 1 && !previousText) s -= hl / 2;
    int32_t o = 0, hr = 0;
    const int32_t right = NodeEdgeAlignment(c, kRightSide, &o, &hr);
    if (right == 1) pending = hr / 2;
    c->x = width;
    c->y = -s;
    width += c->width;
    ascent = std::max(ascent, c->ascent + s);
    descent = std::max(descent, c->descent - s);
    positions += c->positions;
    overhang = c->overhang;
    s -= o;
    previousText = right == 1;
  }
  if (!node->firstChild) ascent = descent = 0;
  node->width = width;
  node->overhang = overhang;
  node->ascent = node->alignAscent = ascent;
  node->descent = descent;
  node->positions = positions;
  return MetricsChanged(before, node);
}

/*
** For a point outside all children: the first child whose right edge reaches
** the point answers, with the point clamped into it; past the last child, the
** row's end.
*/
int32_t RowHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra) {
  MarkupNode* row = *node;
  for (MarkupNode* c = row->firstChild; c; c = c->nextSibling) {
    if (c->x + c->width < point.x) continue;
    const TextPoint p = {ClampRange(point.x - c->x, 0, c->width),
                         ClampRange(point.y - c->y, -c->alignAscent, c->descent)};
    *node = c;
    return HitTestNode(node, context, p, extra);
  }
  return row->positions;
}

int32_t RowChildPosition(const MarkupNode* node, const MarkupNode* child) {
  int32_t at = NodeTextPosition(node);
  for (const MarkupNode* c = node->firstChild; c && c != child; c = c->nextSibling) at += c->positions;
  return at;
}

/*
** One pass of the row rules; every change flags the row, so the normaliser
** runs the rules again until none applies:
** 1. a style common to all children (spans and EmptyNodes) moves to a span
**    around the row;
** 2. a row of one child is replaced by it, an empty row by an EmptyNode;
** 3. in one sweep over the children: empty runs and EmptyNodes are freed,
**    nested rows unwrapped, a span holding a line stack hands its style down
**    to the lines, a line stack splits the row (and replaces it), a span
**    equal to the span before it merges into it, and a text run after a text
**    run is appended to it.
*/
MarkupNode* RowNormalize(MarkupNode* node, const TextStyle* style) {
  if (MarkupNode* span = HoistCommonStyle(node)) return span;
  if (!node->firstChild) {
    MarkupNode* empty = NewMarkupNode(kEmptyNode, node, 0);
    return empty ? DissolveInto(node, empty) : node;
  }
  if (!node->firstChild->nextSibling) return DissolveInto(node, node->firstChild);
  MarkupNode* previous = nullptr;
  MarkupNode* mergeTail = nullptr;  // the last child merged into previous's row
  MarkupNode* c = node->firstChild;
  while (c) {
    MarkupNode* next = c->nextSibling;
    if (IsEmptyLeaf(c)) {
      FreeChildAfter(node, previous, c);
      c = next;
      continue;
    }
    if (c->kind == kRowNode) {
      MarkupNode* first = UnwrapNode(c);
      c = first ? first : next;
      continue;
    }
    if (c->kind == kStyleSpanNode && AsLineStack(c->firstChild)) {
      MarkupNode* stack = HandStyleDown(c);
      if (stack) c = stack;
    }
    if (c->kind == kLineStackNode) {
      MarkupNode* result = SplitRowAtStack(node, c);
      if (result != node) return result;
    }
    const StyleSpanNode* span = AsStyleSpan(c);
    const StyleSpanNode* before = AsStyleSpan(previous);
    if (span && before && TextStylesEqual(span->style, before->style) &&
        MergeIntoPreviousSpan(previous, c, &mergeTail)) {
      c = next;
      continue;
    }
    if (previous && previous->kind == kTextRunNode && c->kind == kTextRunNode) {
      const auto* run = static_cast<const TextRunNode*>(c);
      if (AppendNodeText(previous, run->chars, run->length)) {
        FreeChildAfter(node, previous, c);
        c = next;
        continue;
      }
    }
    previous = c;
    mergeTail = nullptr;
    c = next;
  }
  return node;
}

/*
** Word wrap of a row at the width A: the child at which the running width
** reaches A (or the last) is asked to break at what remains of A; when it
** cannot, in mode 1 the earlier children are tried, nearest first, at A, and
** in mode 0 the later children at -1 (their first blank). The first part is
** a new row of the children before the breaking child and its first part,
** the rest a new row of its rest and the children after it: copies, or with
** consume the children themselves (the rows are made first, so that nothing
** fails once a child has broken). The walk stops at the breaking child: the
** children after it are handed to the rest in one pass, never counted or
** gathered, and only mode 1 gathers the children before the one at A (a
** line's worth) to try them nearest first.
*/
int32_t RowBreakAtWidth(MarkupNode* node, BreakFrame* frame) {
  if (!node->firstChild) return 0;
  MarkupNode* first = NewMarkupNode(kRowNode, nullptr, 0);
  MarkupNode* rest = first ? NewMarkupNode(kRowNode, nullptr, 0) : nullptr;
  if (!rest) {
    FreeMarkupNode(first);
    frame->outOfMemory = 1;
    return 0;
  }
  MarkupNode* atChild = nullptr;  // the child at which the running width reaches A (or the last)
  int32_t before = 0, running = 0, remaining = 0;
  bool reached = false;
  for (MarkupNode* c = node->firstChild; c && !reached; c = c->nextSibling) {
    atChild = c;
    reached = running + c->width >= frame->width;
    if (!reached) {
      running += c->width;
      ++before;
    }
  }
  if (reached) {
    remaining = frame->width - running;
  } else {
    --before;  // no child reaches A: the last child breaks at what the others leave
    remaining = frame->width - (running - atChild->width);
  }
  BreakFrame part = {};
  MarkupNode* broken = nullptr;
  if (BreakChildAt(atChild, remaining, frame, &part)) broken = atChild;
  if (!broken && !part.outOfMemory && frame->mode == kBreakLastThatFits && before > 0) {
    auto* earlier = static_cast<MarkupNode**>(EngineAlloc(static_cast<size_t>(before) * sizeof(MarkupNode*), 0));
    if (!earlier) part.outOfMemory = 1;
    int32_t j = 0;
    for (MarkupNode* c = node->firstChild; earlier && c != atChild; c = c->nextSibling) earlier[j++] = c;
    for (j = before - 1; earlier && j >= 0 && !broken && !part.outOfMemory; --j) {
      if (BreakChildAt(earlier[j], frame->width, frame, &part)) broken = earlier[j];
    }
    EngineFree(earlier);
  } else if (!broken && frame->mode != kBreakLastThatFits) {
    for (MarkupNode* c = atChild->nextSibling; c && !broken && !part.outOfMemory; c = c->nextSibling) {
      if (BreakChildAt(c, -1, frame, &part)) broken = c;
    }
  }
  bool ok = broken != nullptr;
  if (ok && frame->consume) {
    MarkupNode* tail = nullptr;
    for (MarkupNode* c = node->firstChild; c != broken;) {
      MarkupNode* next = c->nextSibling;
      LinkAtTail(first, &tail, c);
      c = next;
    }
    LinkAtTail(first, &tail, part.first);
    MarkupNode* after = broken->nextSibling;
    tail = nullptr;
    LinkAtTail(rest, &tail, part.rest);
    tail->nextSibling = after;
    for (MarkupNode* c = after; c; c = c->nextSibling) c->parent = rest;
    node->firstChild = broken;  // the row keeps only the shell of the breaking child
    broken->nextSibling = nullptr;
    MarkNodeDirty(node);
  } else if (ok) {
    MarkupNode* tail = nullptr;
    ok = AppendCopies(first, &tail, node->firstChild, broken);
    if (ok) LinkAtTail(first, &tail, part.first);
    tail = nullptr;
    if (ok) LinkAtTail(rest, &tail, part.rest);
    if (ok) part.first = part.rest = nullptr;
    ok = ok && AppendCopies(rest, &tail, broken->nextSibling, nullptr);
    if (!ok) part.outOfMemory = 1;
  }
  if (!ok) {
    FreeMarkupNode(first);
    FreeMarkupNode(rest);
    if (broken && part.first) FreeMarkupNode(part.first);
    if (broken && part.rest) FreeMarkupNode(part.rest);
    if (part.outOfMemory) frame->outOfMemory = 1;
    return 0;
  }
  frame->first = first;
  frame->rest = rest;
  frame->breakChar = part.breakChar;
  return 1;
}

int32_t RowNeedsParentheses(const MarkupNode* node) {
  for (const MarkupNode* c = node->firstChild; c; c = c->nextSibling) {
    if (NodeNeedsParentheses(c)) return 1;
  }
  return 0;
}

int32_t SumChildPositions(MarkupNode* node) {
  int32_t n = 0;
  for (const MarkupNode* c = node->firstChild; c; c = c->nextSibling) n += c->positions;
  node->positions = n;
  return n;
}

// --- Style spans -----------------------------------------------------------------

int32_t SpanMeasure(MarkupNode* node, const TextContext* context) {
  const NodeMetrics before = MetricsOf(node);
  const MarkupNode* c = node->firstChild;
  if (c) {
    node->firstChild->x = 0;
    node->firstChild->y = 0;
  }
  node->width = c ? c->width : 0;
  node->overhang = c ? c->overhang : 0;
  node->alignAscent = c ? c->alignAscent : 0;
  node->ascent = c ? c->ascent : 0;
  node->descent = c ? c->descent : 0;
  node->positions = c ? c->positions : 0;
  return MetricsChanged(before, node);
}

int32_t SpanHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra) {
  MarkupNode* span = *node;
  MarkupNode* child = span->firstChild;
  if (!child) return 0;
  return HitTestChildInStyle(node, child, context, point, extra);
}

void SpanChildStyle(const MarkupNode* node, const MarkupNode* child, const TextStyle* inherited,
                    TextStyle* out) {
  *out = static_cast<const StyleSpanNode*>(node)->style;
}

/*
** A span whose child is a span merges into it (the inner style takes the
** outer's fields where unset, nesting levels added) and dissolves; a span
** whose child is an EmptyNode, or whose style reduced against the inherited
** style is empty, dissolves into its child.
*/
MarkupNode* SpanNormalize(MarkupNode* node, const TextStyle* style) {
  auto* span = static_cast<StyleSpanNode*>(node);
  MarkupNode* child = span->firstChild;
  if (!child) return node;
  if (StyleSpanNode* inner = AsStyleSpan(child)) {
    ResolveTextStyle(&inner->style, inner->style, span->style);
    inner->normalize = 1;
    return DissolveInto(node, child);
  }
  if (child->kind == kEmptyNode) {
    MarkNodeDirty(child);
    return DissolveInto(node, child);
  }
  TextStyle reduced = span->style;
  if (ReduceTextStyle(&reduced, *style)) return DissolveInto(node, child);
  return node;
}

/*
** Breaks the child in the span's style and puts each part into a copy of the
** span (made first, so that nothing fails once the child has broken).
*/
int32_t SpanBreakAtWidth(MarkupNode* node, BreakFrame* frame) {
  MarkupNode* child = node->firstChild;
  if (!child) return 0;
  MarkupNode* first = CloneNode(node);
  MarkupNode* rest = first ? CloneNode(node) : nullptr;
  if (!rest) {
    FreeMarkupNode(first);
    frame->outOfMemory = 1;
    return 0;
  }
  BreakFrame styled = *frame;
  styled.context = ChildContext(node, child, &frame->context);
  SelectTextStyleFont(&styled.context);
  BreakFrame inner = {};
  const bool ok = BreakChildAt(child, frame->width, &styled, &inner);
  SelectTextStyleFont(&frame->context);
  if (!ok) {
    FreeMarkupNode(first);
    FreeMarkupNode(rest);
    if (inner.outOfMemory) frame->outOfMemory = 1;
    return 0;
  }
  AppendChildNode(first, inner.first);
  AppendChildNode(rest, inner.rest);
  frame->first = first;
  frame->rest = rest;
  frame->breakChar = inner.breakChar;
  return 1;
}
