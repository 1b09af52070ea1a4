// Operations several node kinds share: constant answers and the edge
// alignment protocol (how a node's left and right sides sit on a baseline).
#include "text/node_kind_ops.h"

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
