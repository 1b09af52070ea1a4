// Operations several node kinds share: constant answers, the edge
// alignment protocol (how a node's left and right sides sit on a baseline)
// and the steps of normalisation that several kinds take.
#include "text/markup/node_kind_ops.h"

int32_t AnswerNo(const MarkupNode* node) { return 0; }
int32_t AnswerYes(const MarkupNode* node) { return 1; }
int32_t NotFixedPart(const MarkupNode* node, const MarkupNode* child) { return 0; }
int32_t FixedPart(const MarkupNode* node, const MarkupNode* child) { return 1; }
int32_t CannotBreak(MarkupNode* node, BreakFrame* frame) { return 0; }

int32_t NoPositions(MarkupNode* node) {
  node->positions = 0;
  return 0;
}

int32_t OnePosition(MarkupNode* node) {
  node->positions = 1;
  return 1;
}

/* Text: sits on the baseline with its align ascent. */
int32_t TextEdgeAlignment(const MarkupNode* node, int32_t side, int32_t* offset, int32_t* height) {
  *height = node->alignAscent;
  return 1;
}

/* A box (fractions, line stacks): centred on the text's axis. */
int32_t BoxEdgeAlignment(const MarkupNode* node, int32_t side, int32_t* offset, int32_t* height) {
  *height = node->alignAscent;
  return 0;
}

/*
** Rows, style spans and groups: the left side is the first child's left
** side; the right side is the last child's, with the last child's y offset
** added. Without children: text of height 0.
*/
int32_t ContainerEdgeAlignment(const MarkupNode* node, int32_t side, int32_t* offset, int32_t* height) {
  const MarkupNode* child = side == kLeftSide ? node->firstChild : LastChild(node);
  if (!child) {
    *height = 0;
    return 1;
  }
  const int32_t type = NodeEdgeAlignment(child, side, offset, height);
  if (side == kRightSide) *offset += child->y;
  return type;
}

/* Scripts: both sides are the base's (the script continues the base's baseline). */
int32_t ScriptEdgeAlignment(const MarkupNode* node, int32_t side, int32_t* offset, int32_t* height) {
  if (!node->firstChild) return TextEdgeAlignment(node, side, offset, height);
  return NodeEdgeAlignment(node->firstChild, side, offset, height);
}

// --- Normalisation helpers -------------------------------------------------------

bool IsEmptyLeaf(const MarkupNode* node) {
  if (node->kind == kEmptyNode) return true;
  return node->kind == kTextRunNode && static_cast<const TextRunNode*>(node)->length == 0;
}

MarkupNode* DissolveInto(MarkupNode* node, MarkupNode* child) {
  MarkupNode** link = ChildLink(node, child);
  if (*link) *link = child->nextSibling;
  child->parent = nullptr;
  child->nextSibling = nullptr;
  child->x = node->x;
  child->y = node->y;
  if (node->parent) ReplaceChildNode(node->parent, node, child);
  FreeMarkupNode(node);
  return child;
}

MarkupNode* HoistCommonStyle(MarkupNode* node) {
  const StyleSpanNode* common = nullptr;
  for (const MarkupNode* c = node->firstChild; c; c = c->nextSibling) {
    if (const StyleSpanNode* span = AsStyleSpan(c)) {
      if (!common) {
        common = span;
      } else if (!TextStylesEqual(common->style, span->style)) {
        return nullptr;
      }
    } else if (c->kind != kEmptyNode) {
      return nullptr;
    }
  }
  if (!common) return nullptr;
  MarkupNode* outer = NewMarkupNode(kStyleSpanNode, nullptr, 0);
  if (!outer) return nullptr;
  static_cast<StyleSpanNode*>(outer)->style = common->style;
  WrapInParent(node, outer);
  for (MarkupNode* c = node->firstChild; c;) {
    MarkupNode* next = c->nextSibling;
    if (c->kind == kStyleSpanNode) (void)UnwrapNode(c);
    c = next;
  }
  MarkForNormalize(node);
  return outer;
}

bool CloneNodeChain(const MarkupNode* node, int32_t n, MarkupNode** chain) {
  *chain = nullptr;
  for (int32_t k = 0; k < n; ++k) {
    MarkupNode* copy = CloneNode(node);
    if (!copy) {
      FreeNodeChain(*chain);
      *chain = nullptr;
      return false;
    }
    copy->nextSibling = *chain;
    *chain = copy;
  }
  return true;
}

void DetachNode(MarkupNode* node) {
  if (node->parent) ReplaceChildNode(node->parent, node, nullptr);
}

void MarkLinked(MarkupNode* node) {
  node->dirty = kNodeClean;
  MarkNodeDirty(node);
}

void InsertAfter(MarkupNode* anchor, MarkupNode* node) {
  node->parent = anchor->parent;
  node->nextSibling = anchor->nextSibling;
  anchor->nextSibling = node;
}

void LinkAtTail(MarkupNode* parent, MarkupNode** tail, MarkupNode* node) {
  node->parent = parent;
  node->nextSibling = nullptr;
  MarkupNode* last = *tail ? *tail : LastChild(parent);
  (last ? last->nextSibling : parent->firstChild) = node;
  *tail = node;
}

MarkupNode* NormalizeInPlace(MarkupNode* node, const TextStyle* style) {
  MarkupNode* parent = node->parent;
  MarkupNode** link = parent ? ChildLink(parent, node) : nullptr;
  if (link) *link = node->nextSibling;
  MarkupNode* next = node->nextSibling;
  node->parent = nullptr;
  node->nextSibling = nullptr;
  node->normalize = 1;
  MarkupNode* result = NormalizeMarkup(node, style);
  if (parent) {
    result->parent = parent;
    result->nextSibling = next;
    *link = result;
    MarkLinked(result);
  }
  return result;
}
