// The mathematical structures: groups (parentheses, brackets, braces,
// absolute value), the square root, fractions, superscripts and subscripts.
// Each is a fixed arrangement of parts: a group or radical has its content,
// a fraction a numerator and a denominator, a script a base and a script.
// Their parts are fixed: deleting a part's contents leaves an EmptyNode.
//
// Positions of a structure starting at s:
//   group, radical   content of n:            s (before), s+1 .. s+n (content), s+n+1 (end of content)
//   fraction         parts of a and b:        s, numerator from s+1, s+a+1 its end,
//                                             denominator from s+a+2, s+a+b+2 its end
//   script           base of a, script of b:  base from s, s+a its end, script from s+a+1, s+a+b+1 its end
//
// Drawing modes of groups: absolute value and radical are drawn with lines
// (mode 0); parentheses, brackets and braces are characters of the
// math-symbol font, at the text's size (mode 1) around content of the text's
// own height, else sized to the content (mode 2). All divisions truncate.
#include <algorithm>

#include "core/services/display_metrics.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_node.h"
#include "text/markup/node_kind_ops.h"

namespace {

enum GroupDrawingMode : int32_t {
  kDrawnWithLines = 0,
  kSymbolCharsAtTextSize = 1,
  kSymbolCharsSizedToContent = 2,
};

int32_t PositionsOf(const MarkupNode* part) { return part ? part->positions : 0; }

/* The part's advance width with its overhang. */
int32_t FullWidth(const MarkupNode* part) { return part ? part->width + part->overhang : 0; }

struct PartMetrics {
  int32_t ascent, descent, width, overhang;
};

PartMetrics MetricsOfPart(const MarkupNode* part) {
  if (!part) return {0, 0, 0, 0};
  return {part->ascent, part->descent, part->width, part->overhang};
}

/* The opening and closing characters of a group kind (symbol-font codes). */
void BracketChars(int32_t kind, uint8_t* open, uint8_t* close) {
  switch (kind) {
    case kBracketNode: *open = '[', *close = ']'; return;
    case kBraceNode: *open = '{', *close = '}'; return;
    case kAbsNode: *open = '|', *close = '|'; return;
    default: *open = '(', *close = ')'; return;
  }
}

/* The width of the group's left side: its bracket, or in mode 0 the margins and the bar or hook. */
int32_t GroupLeftSide(const GroupNode* g) {
  if (g->drawingMode != kDrawnWithLines) return g->bracketWidth;
  return g->outerMargin + g->innerMargin + g->bracketWidth;
}

/* The width of the group's right side. */
int32_t GroupRightSide(const GroupNode* g) {
  if (g->drawingMode != kDrawnWithLines) return g->bracketWidth;
  if (g->kind == kRootNode) return 2 * g->glyphDescent;  // 2t after the content
  return g->outerMargin + g->innerMargin + g->bracketWidth;
}

/* A new node of the kind whose parts are text runs "?"; the first part is the one to select. */
MarkupNode* TemplateOf(int32_t kind, int32_t parts, MarkupNode** first, MarkupNode** second,
                       MarkupNode** select) {
  *first = *second = *select = nullptr;
  MarkupNode* node = NewMarkupNode(kind, nullptr, 0);
  if (!node) return nullptr;
  MarkupNode* a = NewQuestionRun(node);
  MarkupNode* b = parts > 1 && a ? NewQuestionRun(node) : nullptr;
  if (!a || (parts > 1 && !b)) {
    FreeMarkupNode(node);
    return nullptr;
  }
  *first = a;
  *second = b;
  *select = a;
  return node;
}

}  // namespace

// --- Groups and the radical ----------------------------------------------------------

/*
** Mode 0: t = (Ca + Cd + 40) / 80 (at least 1) is the line thickness and
** H = Ca + Cd + 2t the height of the drawn sign. The absolute value has bars
** of w = (H + 20) / 40 with margins of 2t on both sides; the radical has a
** hook H/2 wide and H + r/2 high (r = (H + 25) / 70 its rise above the
** content) with margins of t, and 2t after the content. Modes 1 and 2 put a
** bracket character as wide as the wider of the pair on each side.
*/
int32_t GroupMeasure(MarkupNode* node, const TextContext* context) {
  auto* g = static_cast<GroupNode*>(node);
  const NodeMetrics before = MetricsOf(node);
  MarkupNode* content = node->firstChild;
  const PartMetrics c = MetricsOfPart(content);
  int32_t ascent = c.ascent, descent = c.descent;
  if (node->kind == kAbsNode || node->kind == kRootNode) {
    g->drawingMode = kDrawnWithLines;
    const int32_t t = std::max(1, (c.ascent + c.descent + 40) / 80);
    const int32_t h = c.ascent + c.descent + 2 * t;
    const int32_t w = std::max(1, (h + 20) / 40);
    const int32_t r = std::max(1, (h + 25) / 70);
    g->glyphDescent = t;
    g->barPen = w;
    g->radicalRise = r;
    if (node->kind == kAbsNode) {
      g->bracketWidth = w;
      g->glyphAscent = h;
      g->innerMargin = g->outerMargin = 2 * t;
      ascent = c.ascent + 2 * t;
      descent = c.descent + 2 * t;
    } else {
      g->bracketWidth = h / 2;
      g->glyphAscent = h + r / 2;
      g->innerMargin = g->outerMargin = t;
      ascent = c.ascent + 2 * t + r;
      descent = c.descent;
    }
  } else {
    uint8_t open = 0, close = 0;
    BracketChars(node->kind, &open, &close);
    int32_t fontAscent = 0, fontDescent = 0;
    GetFontMetrics(context, &fontAscent, &fontDescent, nullptr);
    g->innerMargin = g->outerMargin = g->barPen = g->radicalRise = 0;
    if (c.ascent == fontAscent && c.descent == fontDescent) {
      g->drawingMode = kSymbolCharsAtTextSize;
      g->bracketWidth = std::max(MeasureSymbolChar(context, open, fontAscent),
                                 MeasureSymbolChar(context, close, fontAscent));
      g->glyphAscent = g->glyphDescent = 0;
      ascent = fontAscent;
      descent = fontDescent;
    } else {
      g->drawingMode = kSymbolCharsSizedToContent;
      int32_t w1 = 0, w2 = 0, u = 0, l = 0;
      MeasureSymbolPair(context, open, close, c.ascent + c.descent, &w1, &w2, &u, &l);
      g->bracketWidth = std::max(w1, w2);
      g->glyphAscent = u;
      g->glyphDescent = l;
      const int32_t e = u + l - c.ascent - c.descent;
      if (e > 0) {
        ascent += e / 2;
        descent += e - e / 2;
      }
    }
  }
  if (content) {
    content->x = GroupLeftSide(g);
    content->y = 0;
  }
  node->width = GroupLeftSide(g) + c.width + c.overhang + GroupRightSide(g);
  node->overhang = 0;
  node->ascent = node->alignAscent = ascent;
  node->descent = descent;
  GroupCountPositions(node);
  return MetricsChanged(before, node);
}

/*
** The content, then the signs: bracket characters (one pair sized to the
** content in mode 2, its glyphs centred on the group's height), the bars of
** the absolute value as filled rectangles, or the radical's hook and
** overline as one polyline.
*/
void GroupDraw(MarkupNode* node, const TextContext* context) {
  DrawChildren(node, context);
  const auto* g = static_cast<const GroupNode*>(node);
  const PartMetrics c = MetricsOfPart(node->firstChild);
  const int32_t x = context->penX, y = context->penY;
  uint8_t open = 0, close = 0;
  BracketChars(node->kind, &open, &close);
  switch (g->drawingMode) {
    case kSymbolCharsAtTextSize: {
      DrawSymbolChar(context, open, node->alignAscent);
      TextContext right = *context;
      right.penX = x + g->bracketWidth + c.width + c.overhang;
      DrawSymbolChar(&right, close, node->alignAscent);
      return;
    }
    case kSymbolCharsSizedToContent: {
      TextContext pair = *context;
      pair.penY = y - node->ascent +
                  (node->ascent + node->descent - g->glyphDescent - g->glyphAscent) / 2 + g->glyphAscent;
      DrawSymbolPair(&pair, open, close, c.ascent + c.descent, c.overhang + g->bracketWidth + c.width);
      return;
    }
    default: break;
  }
  const int32_t t = g->glyphDescent;
  if (node->kind == kAbsNode) {
    const int32_t w = g->barPen;
    const int32_t top = y - node->ascent + t;
    const int32_t bottom = top + g->glyphAscent;
    FillRectTextColor(context, {x + 2 * t, top, x + 2 * t + w, bottom});
    FillRectTextColor(context, {x + node->width - 2 * t - w, top, x + node->width - 2 * t, bottom});
    return;
  }
  const int32_t hookWidth = g->bracketWidth;
  const int32_t hookHeight = g->glyphAscent;
  const int32_t x0 = x + t;
  const int32_t top = y - node->ascent + t;
  const int32_t bottom = top + hookHeight;
  const TextPoint sign[5] = {{x0, bottom - hookHeight / 3},
                             {x0 + hookWidth / 4, bottom - hookHeight / 3},
                             {x0 + hookWidth / 2, bottom},
                             {x0 + hookWidth, top},
                             {x + node->width - t, top}};
  SelectTextPen(context, 1, (node->ascent + node->descent) / 50 + 1);
  if (context->port) context->port->Polyline(sign);
  SelectTextPen(context, 1, 1);
}

/*
** For a point outside the content: in the left half, before the group (0)
** or at the content's start (1); in the right half, measured from the
** closing sign's left edge, at the content's end (n + 1) or after the group
** (n + 2), each side split at half the bracket width.
*/
int32_t GroupHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra) {
  const auto* g = static_cast<const GroupNode*>(*node);
  const int32_t width = (*node)->width;
  const int32_t x = ClampRange(point.x, 0, width - 1);
  const int32_t n = PositionsOf((*node)->firstChild);
  if (x < width / 2) return x > g->bracketWidth / 2 ? 1 : 0;
  int32_t closing = width - g->bracketWidth;
  if (g->drawingMode == kDrawnWithLines) closing -= 2 * g->glyphDescent;
  return x - closing > g->bracketWidth / 2 ? n + 2 : n + 1;
}

int32_t GroupChildPosition(const MarkupNode* node, const MarkupNode* child) {
  return NodeTextPosition(node) + 1;
}

int32_t GroupCountPositions(MarkupNode* node) {
  node->positions = PositionsOf(node->firstChild) + 2;
  return node->positions;
}

/* Groups, radicals and fractions: a style that covers every part moves outside the structure. */
MarkupNode* StructureNormalize(MarkupNode* node, const TextStyle* style) {
  MarkupNode* span = HoistCommonStyle(node);
  return span ? span : node;
}

MarkupNode* ParenTemplate(MarkupNode** first, MarkupNode** second, MarkupNode** select) {
  return TemplateOf(kParenNode, 1, first, second, select);
}
MarkupNode* BracketTemplate(MarkupNode** first, MarkupNode** second, MarkupNode** select) {
  return TemplateOf(kBracketNode, 1, first, second, select);
}
MarkupNode* BraceTemplate(MarkupNode** first, MarkupNode** second, MarkupNode** select) {
  return TemplateOf(kBraceNode, 1, first, second, select);
}
MarkupNode* AbsTemplate(MarkupNode** first, MarkupNode** second, MarkupNode** select) {
  return TemplateOf(kAbsNode, 1, first, second, select);
}
MarkupNode* RootTemplate(MarkupNode** first, MarkupNode** second, MarkupNode** select) {
  return TemplateOf(kRootNode, 1, first, second, select);
}

// --- Fractions -------------------------------------------------------------------------

/*
** The bar is B thick up to 24 points (s / 12 above), with the gap G between
** it and each part; the node is as wide as the wider part plus an overhang
** m = w / 32 (at least 2) and the side inset E on each side. Both parts are
** centred; the baseline runs through the bar. B, E and G are the display
** metrics' small, medium and large gaps (rescaled while printing).
*/
int32_t FractionMeasure(MarkupNode* node, const TextContext* context) {
  auto* f = static_cast<FractionNode*>(node);
  const NodeMetrics before = MetricsOf(node);
  MarkupNode* numerator = node->firstChild;
  MarkupNode* denominator = numerator ? numerator->nextSibling : nullptr;
  const PartMetrics n = MetricsOfPart(numerator);
  const PartMetrics d = MetricsOfPart(denominator);
  const int32_t s = NestedTextSize(context->style);
  const int32_t gap = g_displayMetrics.MarkupGapLarge;
  const int32_t inset = g_displayMetrics.MarkupGapMedium;
  const int32_t bar = s <= 24 ? g_displayMetrics.MarkupGapSmall : s / 12;
  const int32_t w = std::max(FullWidth(numerator), FullWidth(denominator));
  const int32_t m = std::max(2, w / 32);
  f->barThickness = bar;
  f->barOverhang = m;
  node->width = w + 2 * (m + inset);
  node->overhang = 0;
  node->ascent = node->alignAscent = n.ascent + n.descent + bar / 2 + gap;
  node->descent = d.ascent + d.descent + (bar + 1) / 2 + gap;
  FractionCountPositions(node);
  if (numerator) {
    numerator->x = (node->width - n.width) / 2;
    numerator->y = -(n.descent + bar / 2 + gap);
  }
  if (denominator) {
    denominator->x = (node->width - d.width) / 2;
    denominator->y = (bar + 1) / 2 + d.ascent + gap;
  }
  return MetricsChanged(before, node);
}

/* The parts, then the bar in the text colour, inset E from both ends. */
void FractionDraw(MarkupNode* node, const TextContext* context) {
  DrawChildren(node, context);
  const auto* f = static_cast<const FractionNode*>(node);
  const int32_t inset = g_displayMetrics.MarkupGapMedium;
  const int32_t top = context->penY - f->barThickness / 2;
  FillRectTextColor(context, {context->penX + inset, top, context->penX + node->width - inset,
                              top + f->barThickness});
}

/*
** For a point outside both parts: in the band of the bar and its gaps, the
** numerator's end (at or above the baseline) or the denominator's start
** (below); above the band the numerator answers, below it the denominator.
*/
int32_t FractionHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra) {
  const auto* f = static_cast<const FractionNode*>(*node);
  MarkupNode* numerator = (*node)->firstChild;
  MarkupNode* denominator = numerator ? numerator->nextSibling : nullptr;
  const int32_t a = PositionsOf(numerator);
  const int32_t band = f->barThickness / 2 + g_displayMetrics.MarkupGapLarge;
  if (point.y >= -band && point.y <= band) return point.y <= 0 ? a + 1 : a + 2;
  MarkupNode* part = point.y < 0 ? numerator : denominator;
  if (!part) return point.y < 0 ? a + 1 : a + 2;
  *node = part;
  return HitTestNode(node, context, {point.x - part->x, point.y - part->y}, extra);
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

MarkupNode* FractionTemplate(MarkupNode** first, MarkupNode** second, MarkupNode** select) {
  return TemplateOf(kFractionNode, 2, first, second, select);
}

// --- Scripts ---------------------------------------------------------------------------

/*
** The script, one nesting level down, sits right of the base with its
** baseline raised by r (lowered for r < 0):
**   superscript: r = Ba/5, at least so high that its top reaches the base's
**     (Ba - Sa); when its bottom would then sit below half the base's height
**     above the baseline, r = Sd + (Ba - Bd)/5;
**   subscript: r = Ba - Sa, lowered to r = Sd - Bd when its bottom would be
**     above the base's; when its top would then be above half the base's
**     height, r = 3(Ba - Bd)/4 - Sa.
*/
int32_t ScriptMeasure(MarkupNode* node, const TextContext* context) {
  const NodeMetrics before = MetricsOf(node);
  MarkupNode* base = node->firstChild;
  MarkupNode* script = base ? base->nextSibling : nullptr;
  const PartMetrics b = MetricsOfPart(base);
  const PartMetrics s = MetricsOfPart(script);
  int32_t r = 0;
  if (node->kind == kSuperscriptNode) {
    r = b.ascent / 5;
    if (s.ascent + r < b.ascent) r = b.ascent - s.ascent;
    if (r - s.descent < (b.ascent - b.descent) / 2) r = s.descent + (b.ascent - b.descent) / 5;
  } else {
    r = b.ascent - s.ascent;
    if (r - s.descent > -b.descent) r = s.descent - b.descent;
    if (s.ascent + r > (b.ascent - b.descent) / 2) r = 3 * (b.ascent - b.descent) / 4 - s.ascent;
  }
  node->ascent = node->alignAscent = std::max(s.ascent + r, b.ascent);
  node->descent = std::max(b.descent, s.descent - r);
  node->width = FullWidth(base) + FullWidth(script);
  node->overhang = 0;
  ScriptCountPositions(node);
  if (base) {
    base->x = 0;
    base->y = 0;
  }
  if (script) {
    script->x = FullWidth(base);
    script->y = -r;
  }
  return MetricsChanged(before, node);
}

/*
** For a point outside both parts. In the base's columns: a point below the
** base's top goes to the base; above it, the script's start (a + 1) when x
** is beyond half the base, else 0. Past the node: after it (a + b + 2). In
** the script's columns: a point above Sa + Sd - ascent goes to the script
** (in its style); any other gives after the node or the base's end (a) by
** the half of the script it lies in.
*/
int32_t ScriptHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra) {
  MarkupNode* scriptNode = *node;
  MarkupNode* base = scriptNode->firstChild;
  MarkupNode* script = base ? base->nextSibling : nullptr;
  const int32_t a = PositionsOf(base);
  const int32_t b = PositionsOf(script);
  const int32_t baseColumns = FullWidth(base);
  if (point.x < baseColumns) {
    if (base && point.y > -base->ascent) {
      *node = base;
      return HitTestNode(node, context, point, extra);
    }
    return point.x > (base ? base->width : 0) / 2 ? a + 1 : 0;
  }
  if (point.x >= scriptNode->width) return a + b + 2;
  if (script && point.y < script->ascent + script->descent - scriptNode->ascent) {
    return HitTestChildInStyle(node, script, context, point, extra);
  }
  const int32_t half = (script ? script->width : 0) / 2;
  return point.x - baseColumns > half ? a + b + 2 : a;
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

/* Styles covering both parts move outside; a node whose script is an EmptyNode dissolves into its base. */
MarkupNode* ScriptNormalize(MarkupNode* node, const TextStyle* style) {
  if (MarkupNode* span = HoistCommonStyle(node)) return span;
  MarkupNode* base = node->firstChild;
  MarkupNode* script = base ? base->nextSibling : nullptr;
  if (!script || script->kind != kEmptyNode) return node;
  FreeMarkupNode(script);
  MarkNodeDirty(base);
  return DissolveInto(node, base);
}

int32_t ScriptNeedsParentheses(const MarkupNode* node) { return NodeNeedsParentheses(node->firstChild); }

MarkupNode* SuperscriptTemplate(MarkupNode** first, MarkupNode** second, MarkupNode** select) {
  return TemplateOf(kSuperscriptNode, 2, first, second, select);
}
MarkupNode* SubscriptTemplate(MarkupNode** first, MarkupNode** second, MarkupNode** select) {
  return TemplateOf(kSubscriptNode, 2, first, second, select);
}
