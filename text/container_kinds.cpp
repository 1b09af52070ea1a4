// The container kinds: rows (children side by side on one baseline, boxes
// centred on the text's axis), style spans (one child in a TextStyle) and
// line stacks (lines stacked vertically, aligned left, centred or right).
//
// Built so far: their metrics, drawing, hit testing and positions, the
// style-span normalisation, and the row and line-stack normalisations that
// involve only text (empty leaves dropped, nested rows unwrapped,
// neighbouring runs merged, one-child rows and one-line stacks dissolved).
// Not yet built, and skipped: style hoisting out of rows and stacks, equal
// spans merging, a stack splitting the row around it, flattening of nested
// stacks, word wrap (a stack with a wrap width keeps its lines as they are)
// and range walks.
#include <algorithm>
#include <climits>
#include <cstring>

#include "core/engine_memory.h"
#include "text/leaf_nodes.h"
#include "text/markup_node.h"
#include "text/node_kind_ops.h"

namespace {

/* Detaches the only child of a node without parent, gives it the node's place and offset, and frees the node. */
MarkupNode* DissolveInto(MarkupNode* node, MarkupNode* child) {
  MarkupNode** link = &node->firstChild;
  while (*link && *link != child) link = &(*link)->nextSibling;
  if (*link) *link = child->nextSibling;
  child->parent = nullptr;
  child->nextSibling = nullptr;
  child->x = node->x;
  child->y = node->y;
  if (node->parent) ReplaceChildNode(node->parent, node, child);
  FreeMarkupNode(node);
  return child;
}

bool IsEmptyLeaf(const MarkupNode* node) {
  if (node->kind == kEmptyNode) return true;
  return node->kind == kTextRunNode && static_cast<const TextRunNode*>(node)->length == 0;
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
** Drops empty runs and EmptyNodes (while another child remains), unwraps
** nested rows into this one and merges neighbouring text runs, in one sweep;
** then a row of one child is replaced by it and an empty row by an
** EmptyNode.
*/
MarkupNode* RowNormalize(MarkupNode* node, const TextStyle* style) {
  MarkupNode* previous = nullptr;
  MarkupNode* c = node->firstChild;
  while (c) {
    MarkupNode* next = c->nextSibling;
    if (c->kind == kRowNode) {
      MarkupNode* first = UnwrapNode(c);
      c = first ? first : next;
      continue;
    }
    if (IsEmptyLeaf(c) && (previous || next)) {
      FreeMarkupNode(c);
      c = next;
      continue;
    }
    if (previous && previous->kind == kTextRunNode && c->kind == kTextRunNode) {
      const auto* run = static_cast<const TextRunNode*>(c);
      if (AppendNodeText(previous, run->chars, run->length)) {
        FreeMarkupNode(c);
        c = next;
        continue;
      }
    }
    previous = c;
    c = next;
  }
  if (node->firstChild && !node->firstChild->nextSibling) return DissolveInto(node, node->firstChild);
  if (!node->firstChild) {
    MarkupNode* empty = NewMarkupNode(kEmptyNode, node, 0);
    if (empty) return DissolveInto(node, empty);
  }
  return node;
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

void SpanDraw(MarkupNode* node, const TextContext* context) { DrawChildren(node, context); }

int32_t SpanHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra) {
  MarkupNode* span = *node;
  MarkupNode* child = span->firstChild;
  if (!child) return 0;
  const TextContext cc = ChildContext(span, child, context);
  SelectTextStyleFont(&cc);
  *node = child;
  const int32_t at = HitTestNode(node, &cc, {point.x - child->x, point.y - child->y}, extra);
  SelectTextStyleFont(context);
  return at;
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

int32_t SpanCopyData(MarkupNode* copy, const MarkupNode* source) {
  static_cast<StyleSpanNode*>(copy)->style = static_cast<const StyleSpanNode*>(source)->style;
  return 1;
}

// --- Line stacks -----------------------------------------------------------------

int32_t LineStackConstruct(MarkupNode* node) {
  static_cast<LineStackNode*>(node)->grow = 1;
  return 1;
}

void LineStackDestruct(MarkupNode* node) {
  auto* stack = static_cast<LineStackNode*>(node);
  EngineFree(stack->breakCodes);
  stack->breakCodes = nullptr;
}

/*
** Lays out the dirty lines, then stacks them: the first line's ascent is the
** stack's, the widest line gives the width (and its overhang), and each
** line's baseline is below the previous line's descent plus its own ascent.
** A stack with a wrap width is at least that wide; -1 becomes the widest line
** + 1. (Lines are not re-wrapped here.)
*/
int32_t LineStackMeasure(MarkupNode* node, const TextContext* context) {
  auto* stack = static_cast<LineStackNode*>(node);
  const NodeMetrics before = MetricsOf(node);
  for (MarkupNode* line = node->firstChild; line; line = line->nextSibling) {
    if (line->dirty != kNodeClean) LayoutNode(line, context);
  }
  int32_t width = stack->wrapWidth > 0 ? stack->wrapWidth : 0;
  int32_t overhang = 0, total = 0, positions = 0, lines = 0;
  for (const MarkupNode* line = node->firstChild; line; line = line->nextSibling) {
    if (line->width > width) {
      width = line->width;
      overhang = line->overhang;
    }
    total += line->ascent + line->descent;
    positions += line->positions + 1;
    ++lines;
  }
  const MarkupNode* first = node->firstChild;
  node->ascent = node->alignAscent = first ? first->ascent : 0;
  node->descent = first ? total - first->ascent : 0;
  node->width = width;
  node->overhang = overhang;
  node->positions = lines > 0 ? positions - 1 : 0;
  node->laidOutChildren = lines;
  if (stack->wrapWidth == -1) stack->wrapWidth = width + 1;
  int32_t y = 0;
  const MarkupNode* previous = nullptr;
  for (MarkupNode* line = node->firstChild; line; line = line->nextSibling) {
    if (previous) y += previous->descent + line->ascent;
    line->y = y;
    line->x = stack->alignment == kLineAlignCentre  ? (width - line->width) / 2
              : stack->alignment == kLineAlignRight ? width - line->width
                                                : 0;
    previous = line;
  }
  return MetricsChanged(before, node);
}

/* For a point outside all lines: the first line whose bottom reaches it answers, the point clamped into it. */
int32_t LineStackHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra) {
  MarkupNode* stack = *node;
  MarkupNode* line = stack->firstChild;
  if (!line) return 0;
  while (line->nextSibling && line->y + line->descent < point.y) line = line->nextSibling;
  const TextPoint p = {ClampRange(point.x - line->x, 0, line->width),
                       ClampRange(point.y - line->y, -line->ascent, line->descent)};
  *node = line;
  return HitTestNode(node, context, p, extra);
}

int32_t LineStackChildPosition(const MarkupNode* node, const MarkupNode* child) {
  int32_t at = NodeTextPosition(node);
  for (const MarkupNode* c = node->firstChild; c && c != child; c = c->nextSibling) at += c->positions + 1;
  return at;
}

int32_t LineStackCountPositions(MarkupNode* node) {
  int32_t n = 0, lines = 0;
  for (const MarkupNode* c = node->firstChild; c; c = c->nextSibling, ++lines) n += c->positions + 1;
  node->positions = lines > 0 ? n - 1 : 0;
  return node->positions;
}

/* A stack of one line without a wrap width dissolves into its line. */
MarkupNode* LineStackNormalize(MarkupNode* node, const TextStyle* style) {
  const auto* stack = static_cast<const LineStackNode*>(node);
  MarkupNode* line = node->firstChild;
  if (line && !line->nextSibling && stack->wrapWidth == 0) return DissolveInto(node, line);
  return node;
}

int32_t LineStackCopyData(MarkupNode* copy, const MarkupNode* source) {
  auto* to = static_cast<LineStackNode*>(copy);
  const auto* from = static_cast<const LineStackNode*>(source);
  uint8_t* codes = nullptr;
  if (from->breakCodes && from->codeCapacity > 0) {
    codes = static_cast<uint8_t*>(EngineAlloc(static_cast<size_t>(from->codeCapacity), kAllocZeroFill));
    if (!codes) return 0;
    std::memcpy(codes, from->breakCodes, static_cast<size_t>(from->codeCapacity));
  }
  EngineFree(to->breakCodes);
  to->alignment = from->alignment;
  to->wrapWidth = from->wrapWidth;
  to->grow = from->grow;
  to->codeCapacity = codes ? from->codeCapacity : 0;
  to->codeCount = codes ? from->codeCount : 0;
  to->breakCodes = codes;
  return 1;
}
