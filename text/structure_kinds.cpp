// The mathematical structures: groups (parentheses, brackets, braces,
// absolute value), the square root, fractions, superscripts and subscripts.
// Each is a fixed arrangement of parts: a group or radical has its content,
// a fraction a numerator and a denominator, a script a base and a script.
//
// Built so far: their text positions, kind data copies, the scripts' child
// style and operand rule. Their layout, drawing, hit testing, normalisation,
// templates and range walks are not built yet (the table leaves them null,
// so they lay out with no size and draw nothing).
//
// Positions of a structure starting at s:
//   group, radical   content of n:            s (before), s+1 .. s+n (content), s+n+1 (end of content)
//   fraction         parts of a and b:        s, numerator from s+1, s+a+1 its end,
//                                             denominator from s+a+2, s+a+b+2 its end
//   script           base of a, script of b:  base from s, s+a its end, script from s+a+1, s+a+b+1 its end
#include "text/markup_node.h"
#include "text/node_kind_ops.h"

namespace {

int32_t PositionsOf(const MarkupNode* part) { return part ? part->positions : 0; }

}  // namespace

int32_t GroupChildPosition(const MarkupNode* node, const MarkupNode* child) {
  return NodeTextPosition(node) + 1;
}

int32_t GroupCountPositions(MarkupNode* node) {
  node->positions = PositionsOf(node->firstChild) + 2;
  return node->positions;
}

int32_t GroupCopyData(MarkupNode* copy, const MarkupNode* source) {
  auto* to = static_cast<GroupNode*>(copy);
  const auto* from = static_cast<const GroupNode*>(source);
  to->drawingMode = from->drawingMode;
  to->bracketWidth = from->bracketWidth;
  to->glyphAscent = from->glyphAscent;
  to->glyphDescent = from->glyphDescent;
  to->innerMargin = from->innerMargin;
  to->outerMargin = from->outerMargin;
  to->barPen = from->barPen;
  to->radicalRise = from->radicalRise;
  return 1;
}

int32_t FractionChildPosition(const MarkupNode* node, const MarkupNode* child) {
  const int32_t s = NodeTextPosition(node);
  if (child == node->firstChild) return s + 1;
  return s + PositionsOf(node->firstChild) + 2;
}

int32_t FractionCountPositions(MarkupNode* node) {
  const MarkupNode* numerator = node->firstChild;
  const MarkupNode* denominator = numerator ? numerator->nextSibling : nullptr;
  node->positions = PositionsOf(numerator) + PositionsOf(denominator) + 3;
  return node->positions;
}

int32_t FractionCopyData(MarkupNode* copy, const MarkupNode* source) {
  auto* to = static_cast<FractionNode*>(copy);
  const auto* from = static_cast<const FractionNode*>(source);
  to->barThickness = from->barThickness;
  to->barOverhang = from->barOverhang;
  return 1;
}

int32_t ScriptChildPosition(const MarkupNode* node, const MarkupNode* child) {
  const int32_t s = NodeTextPosition(node);
  if (child == node->firstChild) return s;
  return s + PositionsOf(node->firstChild) + 1;
}

int32_t ScriptCountPositions(MarkupNode* node) {
  const MarkupNode* base = node->firstChild;
  const MarkupNode* script = base ? base->nextSibling : nullptr;
  node->positions = PositionsOf(base) + PositionsOf(script) + 2;
  return node->positions;
}

/* The script is one nesting level down; the base keeps the inherited style. */
void ScriptChildStyle(const MarkupNode* node, const MarkupNode* child, const TextStyle* inherited,
                      TextStyle* out) {
  *out = TextStyle{};
  if (child != node->firstChild) out->nesting = 1;
}

int32_t ScriptNeedsParentheses(const MarkupNode* node) { return NodeNeedsParentheses(node->firstChild); }
