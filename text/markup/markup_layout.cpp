// Layout, drawing, normalisation and hit testing of mark-up trees. All are
// incremental: dirty states and normalise flags are propagated to the root
// when set, so each pass enters only marked subtrees.
#include <algorithm>

#include "text/markup/markup_node.h"
#include "text/markup/node_kind_ops.h"

// --- Helpers shared with the kinds ------------------------------------------------

TextStyle ChildStyleOf(const MarkupNode* node, const MarkupNode* child, const TextStyle& inherited) {
  const NodeKind* kind = KindOf(node);
  if (!kind || !kind->childStyle) return inherited;
  TextStyle own = {};
  kind->childStyle(node, child, &inherited, &own);
  TextStyle resolved = {};
  ResolveTextStyle(&resolved, own, inherited);
  return resolved;
}

TextContext ChildContext(const MarkupNode* node, const MarkupNode* child, const TextContext* context) {
  TextContext c = *context;
  c.style = ChildStyleOf(node, child, context->style);
  return c;
}

int32_t HitTestNode(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra) {
  const NodeKind* kind = KindOf(*node);
  return kind && kind->hitTest ? kind->hitTest(node, context, point, extra) : 0;
}

int32_t HitTestChildInStyle(MarkupNode** node, MarkupNode* child, const TextContext* context, TextPoint point,
                            int32_t* extra) {
  const TextContext cc = ChildContext(*node, child, context);
  SelectTextStyleFont(&cc);
  *node = child;
  const int32_t at = HitTestNode(node, &cc, {point.x - child->x, point.y - child->y}, extra);
  SelectTextStyleFont(context);
  return at;
}

void DrawNode(MarkupNode* node, const TextContext* context) {
  const NodeKind* kind = KindOf(node);
  if (kind && kind->draw) kind->draw(node, context);
}

int32_t ClampRange(int32_t v, int32_t lo, int32_t hi) {
  if (hi < lo) return lo;
  return std::clamp(v, lo, hi);
}

NodeMetrics MetricsOf(const MarkupNode* node) {
  return {node->width, node->overhang, node->ascent, node->descent, node->positions};
}

bool MetricsChanged(const NodeMetrics& before, const MarkupNode* node) {
  return before.width != node->width || before.overhang != node->overhang ||
         before.ascent != node->ascent || before.descent != node->descent ||
         before.positions != node->positions;
}

// --- Layout ----------------------------------------------------------------------

namespace {

/* Measures the node; a kind without Measure keeps no size but still counts its positions. */
int32_t MeasureNode(MarkupNode* node, const NodeKind* kind, const TextContext* context) {
  int32_t changed = 0;
  if (kind->measure) {
    changed = kind->measure(node, context);
  } else if (kind->countPositions) {
    const int32_t before = node->positions;
    changed = kind->countPositions(node) != before;
  }
  node->dirty = kNodeClean;
  return changed;
}

}  // namespace

/*
** Lays out a node in the context's style, whose font is selected. A kind that
** lays out its own children is measured when anything in it is dirty.
** Otherwise each dirty child is laid out (in its own style where the kind
** gives one), and the node is measured when its child count changed, when it
** is dirty itself, when a child's metrics changed, or when it has no children
** and holds a change (in the trees a choice keeps). Answers whether the
** node's metrics changed.
*/
int32_t LayoutNode(MarkupNode* node, const TextContext* context) {
  const NodeKind* kind = KindOf(node);
  if (!kind) return 0;
  if (kind->selfLayout) {
    if (node->dirty != kNodeClean) return MeasureNode(node, kind, context);
    return 0;
  }
  int32_t count = 0;
  bool childChanged = false;
  for (MarkupNode* c = node->firstChild; c; c = c->nextSibling) {
    ++count;
    FetchNodeRecordOrNull(c->nextSibling);  // the next sibling's record while this child is laid out
    if (c->dirty == kNodeClean) continue;
    if (kind->childStyle) {
      const TextContext cc = ChildContext(node, c, context);
      SelectTextStyleFont(&cc);
      if (LayoutNode(c, &cc)) childChanged = true;
      SelectTextStyleFont(context);
    } else if (LayoutNode(c, context)) {
      childChanged = true;
    }
  }
  if (count != node->laidOutChildren) {
    node->laidOutChildren = count;
    return MeasureNode(node, kind, context);
  }
  // A node without children that holds a change holds it in trees of its own (a choice's alternatives).
  if (node->dirty == kNodeDirty || childChanged || (node->dirty == kDescendantDirty && count == 0)) {
    return MeasureNode(node, kind, context);
  }
  node->dirty = kNodeClean;
  return 0;
}

void MeasureMarkup(MarkupNode* root, const TextContext* context) {
  if (!root) return;
  const TextContext c = {context->port, context->style, 0, 0};
  BeginTextLevel(&c);
  SelectTextStyleFont(&c);
  LayoutNode(root, &c);
  EndTextLevel(&c);
}

// --- Drawing ---------------------------------------------------------------------

void DrawMarkup(MarkupNode* root, const TextContext* context) {
  if (!root) return;
  if (root->dirty != kNodeClean) MeasureMarkup(root, context);
  const TextContext c = *context;
  BeginTextDrawing(&c);
  SelectTextStyleFont(&c);
  DrawNode(root, &c);
  EndTextDrawing(&c);
}

void DrawChildren(MarkupNode* node, const TextContext* context) {
  const NodeKind* kind = KindOf(node);
  for (MarkupNode* c = node->firstChild; c; c = c->nextSibling) {
    FetchNodeRecordOrNull(c->nextSibling);  // the next sibling's record while this child is drawn
    TextContext cc = kind && kind->childStyle ? ChildContext(node, c, context) : *context;
    cc.penX += c->x;
    cc.penY += c->y;
    if (kind && kind->childStyle) {
      SelectTextStyleFont(&cc);
      DrawNode(c, &cc);
      SelectTextStyleFont(context);
    } else {
      DrawNode(c, &cc);
    }
  }
}

// --- Normalisation ---------------------------------------------------------------

namespace {

/*
** Normalises the flagged children of p (each detached while it is
** processed, in its own resolved style), then p itself through its kind,
** repeating on the result while its flag is set. Answers the final node.
*/
MarkupNode* NormalizeNode(MarkupNode* p, const TextStyle& style) {
  for (;;) {
    const NodeKind* kind = KindOf(p);
    bool changed = false;
    MarkupNode* prev = nullptr;
    MarkupNode* c = p->firstChild;
    while (c) {
      MarkupNode* next = c->nextSibling;
      if (!c->normalize) {
        prev = c;
        c = next;
        continue;
      }
      const TextStyle childStyle = ChildStyleOf(p, c, style);
      (prev ? prev->nextSibling : p->firstChild) = next;
      c->parent = nullptr;
      c->nextSibling = nullptr;
      const bool wasDirty = c->dirty != kNodeClean;
      MarkupNode* r = NormalizeNode(c, childStyle);
      r->parent = p;
      r->nextSibling = next;
      (prev ? prev->nextSibling : p->firstChild) = r;
      if ((r != c && wasDirty) || r->dirty != kNodeClean) changed = true;
      prev = r;
      c = next;
    }
    if (changed) MarkNodeDirty(p);
    p->normalize = 0;
    if (kind && kind->normalize) p = kind->normalize(p, &style);
    if (!p->normalize) return p;
  }
}

}  // namespace

MarkupNode* NormalizeMarkup(MarkupNode* root, const TextStyle* style) {
  if (!root) return nullptr;
  const TextStyle s = style ? *style : TextStyle{};
  if (!root->normalize) return root;
  return NormalizeNode(root, s);
}

// --- Hit testing -----------------------------------------------------------------

MarkupNode* PositionAtPoint(MarkupNode* root, const TextContext* context, TextPoint point,
                            int32_t* position, int32_t* extra) {
  if (extra) *extra = 0;
  *position = 0;
  if (!root) return nullptr;
  if (root->dirty != kNodeClean) MeasureMarkup(root, context);
  TextContext c = *context;
  BeginTextLevel(&c);
  SelectTextStyleFont(&c);
  const int32_t x = ClampRange(point.x, c.penX, c.penX + root->width - 1);
  const int32_t y = ClampRange(point.y, c.penY - root->ascent, c.penY + root->descent - 1);
  MarkupNode* node = root;
  int32_t ox = c.penX, oy = c.penY;
  for (;;) {
    MarkupNode* found = nullptr;
    int32_t fx = 0, fy = 0;
    for (MarkupNode* ch = node->firstChild; ch; ch = ch->nextSibling) {
      const int32_t cx = ox + ch->x, cy = oy + ch->y;
      if (x >= cx && x < cx + ch->width && y >= cy - ch->ascent && y < cy + ch->descent) {
        found = ch;
        fx = cx;
        fy = cy;
        break;
      }
    }
    if (!found) break;
    const NodeKind* kind = KindOf(node);
    if (kind && kind->childStyle) {
      c = ChildContext(node, found, &c);
      SelectTextStyleFont(&c);
    }
    node = found;
    ox = fx;
    oy = fy;
  }
  MarkupNode* hit = node;
  const int32_t at = HitTestNode(&hit, &c, {x - ox, y - oy}, extra);
  *position = at + NodeTextPosition(hit);
  EndTextLevel(&c);
  return hit;
}
