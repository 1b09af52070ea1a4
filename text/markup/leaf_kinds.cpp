// Text runs, empty and skipped nodes, symbols, and the decorations drawn over
// runs and symbols.
#include <cstring>
#include <limits>

#include "core/base/engine_memory.h"
#include "text/charsets/windows1252.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/node_kind_ops.h"
#include "text/markup/node_memory.h"

namespace {

constexpr char kOperandBreakers[] = " +-/*<>!";

/* A fresh block of capacity + 1 bytes holding the characters and a NUL; null when memory is short. */
char* NewTextBlock(const char* chars, int32_t length, int32_t capacity) {
  char* block = static_cast<char*>(NewNodeBlock(static_cast<size_t>(capacity) + 1, 0));
  if (!block) return nullptr;
  if (length > 0) std::memcpy(block, chars, static_cast<size_t>(length));
  block[length] = '\0';
  return block;
}

bool RoomFor(int32_t length) { return length >= 0 && length <= std::numeric_limits<int32_t>::max() - kRunSpareBytes - 1; }

/* Frees the run's block of characters, unless they are in the node itself. */
void FreeRunBlock(TextRunNode* run) {
  if (run->chars != run->inlineChars) FreeNodeBlock(run->chars, static_cast<size_t>(run->capacity) + 1);
}

/*
** Sets a run's characters without marking anything, in a block with room
** for 16 more; compact, in the node itself while they and their NUL fit
** there. The characters may be the run's own (moved, not read from freed
** memory).
*/
bool StoreText(TextRunNode* run, const char* chars, int32_t length, bool compact) {
  if (!RoomFor(length)) return false;
  if (compact && length < kRunInlineBytes) {
    if (length > 0) std::memmove(run->inlineChars, chars, static_cast<size_t>(length));
    run->inlineChars[length] = '\0';
    FreeRunBlock(run);
    run->chars = run->inlineChars;
    run->length = length;
    run->capacity = kRunInlineBytes - 1;
    return true;
  }
  char* block = NewTextBlock(chars, length, length + kRunSpareBytes);
  if (!block) return false;
  FreeRunBlock(run);
  run->chars = block;
  run->length = length;
  run->capacity = length + kRunSpareBytes;
  return true;
}

/*
** The Measure of runs and symbols, given the font's ascent and descent and
** the leaf's width and positions: the align ascent and ascent are the
** font's, italic text overhangs by align ascent / 8 + 1, and a decoration
** adds to the ascent. Nonzero when the metrics changed.
*/
int32_t SetLeafMetrics(MarkupNode* node, const TextContext* context, int32_t fontAscent, int32_t fontDescent,
                       int32_t width, int32_t positions) {
  const NodeMetrics before = MetricsOf(node);
  node->alignAscent = node->ascent = fontAscent;
  node->descent = fontDescent;
  node->width = width;
  node->positions = positions;
  node->overhang = context->style.italic >= kStyleOn ? node->alignAscent / 8 + 1 : 0;
  if (context->style.overbar >= kOverbarBar) node->ascent += DecorationHeight(node->width, context);
  return MetricsChanged(before, node);
}

}  // namespace

// --- Text run data ---------------------------------------------------------------

namespace {

bool SetRunText(MarkupNode* node, const char* chars, int32_t length, bool compact) {
  if (!node || node->kind != kTextRunNode || (length > 0 && !chars)) return false;
  if (!StoreText(static_cast<TextRunNode*>(node), chars, length, compact)) return false;
  MarkNodeDirty(node);
  return true;
}

}  // namespace

bool SetNodeText(MarkupNode* node, const char* chars, int32_t length) {
  return SetRunText(node, chars, length, false);
}

bool SetNodeTextCompact(MarkupNode* node, const char* chars, int32_t length) {
  return SetRunText(node, chars, length, true);
}

bool SetNodeString(MarkupNode* run, const char* string) {
  const size_t n = string ? std::strlen(string) : 0;
  if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  return SetNodeText(run, string, static_cast<int32_t>(n));
}

bool SetNodeTextFromMixed(MarkupNode* run, std::string_view bytes, bool dropNuls) {
  const size_t n = Utf8FromMixedLength(bytes);
  if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  char* converted = static_cast<char*>(EngineAlloc(n, 0));
  if (!converted) return false;
  Utf8FromMixed(bytes, converted);
  size_t kept = n;
  if (dropNuls) {
    kept = 0;
    for (size_t i = 0; i < n; ++i) {
      if (converted[i] != '\0') converted[kept++] = converted[i];
    }
  }
  const bool ok = kept == 0 || SetNodeText(run, converted, static_cast<int32_t>(kept));
  EngineFree(converted);
  return ok;
}

bool AppendNodeText(MarkupNode* node, const char* chars, int32_t length) {
  if (!node || node->kind != kTextRunNode || length < 0 || (length > 0 && !chars)) return false;
  auto* run = static_cast<TextRunNode*>(node);
  if (length == 0) return true;
  if (length > std::numeric_limits<int32_t>::max() - run->length) return false;
  const int32_t total = run->length + length;
  if (!RoomFor(total)) return false;
  if (total > run->capacity || !run->chars) {
    char* block = NewTextBlock(run->chars, run->length, total + kRunSpareBytes);
    if (!block) return false;
    FreeRunBlock(run);
    run->chars = block;
    run->capacity = total + kRunSpareBytes;
  }
  std::memmove(run->chars + run->length, chars, static_cast<size_t>(length));
  run->length = total;
  run->chars[total] = '\0';
  MarkNodeDirty(node);
  return true;
}

const char* GetNodeText(const MarkupNode* node, int32_t* length) {
  const TextRunNode* run = AsTextRun(node);
  if (!run || run->length == 0 || !run->chars) {
    if (length) *length = 0;
    return nullptr;
  }
  if (length) *length = run->length;
  return run->chars;
}

std::string_view NodeTextView(const MarkupNode* node) {
  int32_t length = 0;
  const char* chars = GetNodeText(node, &length);
  return chars ? std::string_view(chars, static_cast<size_t>(length)) : std::string_view();
}

MarkupNode* NewTextRun(std::string_view text, MarkupNode* parent) {
  MarkupNode* run = NewMarkupNode(kTextRunNode, nullptr, 0);
  if (run && !text.empty() && !SetNodeText(run, text.data(), static_cast<int32_t>(text.size()))) {
    FreeMarkupNode(run);
    return nullptr;
  }
  if (run && parent) AppendChildNode(parent, run);
  return run;
}

MarkupNode* NewQuestionRun(MarkupNode* parent) { return NewTextRun("?", parent); }

MarkupNode* NewSymbolNode(int32_t code, MarkupNode* parent) {
  MarkupNode* symbol = NewMarkupNode(kSymbolNode, nullptr, 0);
  if (!symbol) return nullptr;
  SetSymbolCode(symbol, code);
  if (parent) AppendChildNode(parent, symbol);
  return symbol;
}

void SetSymbolCode(MarkupNode* node, int32_t code) {
  SymbolNode* symbol = AsSymbol(node);
  if (!symbol) return;
  symbol->code = code;
  MarkNodeDirty(node);
}

void SetNodeOption(MarkupNode* node, int32_t value) {
  if (ChoiceNode* choice = AsChoice(node)) {
    if (value < 0 || value > choice->count || value == choice->shown) return;
    choice->shown = value;
    MarkNodeDirty(node);
  } else if (LineStackNode* stack = AsLineStack(node)) {
    if (value < kLineAlignLeft || value > kLineAlignRight || value == stack->alignment) return;
    stack->alignment = value;
    MarkNodeDirty(node);
  }
}

// --- Text run operations -----------------------------------------------------------

/*
** The font's ascent and descent, the width of the characters, one position
** per character, the italic overhang and the decoration's extra ascent. An
** empty run or EmptyNode has the font's height and no width.
*/
int32_t TextRunMeasure(MarkupNode* node, const TextContext* context) {
  int32_t ascent = 0, descent = 0;
  GetFontMetrics(context, &ascent, &descent, nullptr);
  const std::string_view text = NodeTextView(node);
  int32_t width = 0;
  TextWidth(context, text, &width);
  const int32_t positions = node->kind == kTextRunNode ? CountUtf8Chars(text) : 0;
  return SetLeafMetrics(node, context, ascent, descent, width, positions);
}

void TextRunDraw(MarkupNode* node, const TextContext* context) {
  DrawTextRun(context, NodeTextView(node), node->alignAscent, node->descent);
  DrawDecoration(node, context);
}

void TextRunDestruct(MarkupNode* node) {
  auto* run = static_cast<TextRunNode*>(node);
  FreeRunBlock(run);
  run->chars = nullptr;
  run->length = run->capacity = 0;
}

/* The character boundary nearest to x. */
int32_t TextRunHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra) {
  int32_t count = 0, before = 0;
  CharAtWidth(NodeTextView(*node), context, point.x, &count, &before);
  if (extra) *extra = before;
  return (*node)->kind == kTextRunNode ? count : 0;
}

int32_t TextRunCopyData(MarkupNode* copy, const MarkupNode* source) {
  const auto* from = static_cast<const TextRunNode*>(source);
  if (from->length == 0) return 1;
  return StoreText(static_cast<TextRunNode*>(copy), from->chars, from->length, true) ? 1 : 0;
}

int32_t TextRunNeedsParentheses(const MarkupNode* node) {
  return NodeTextView(node).find_first_of(kOperandBreakers) != std::string_view::npos ? 1 : 0;
}

int32_t TextRunCountPositions(MarkupNode* node) {
  node->positions = CountUtf8Chars(NodeTextView(node));
  return node->positions;
}

/*
** Word wrap: tries the blanks in order, measuring the characters before each.
** Mode 1 takes the last blank whose preceding characters fit in the width,
** mode 0 the first at which they no longer fit. The parts are new nodes (an
** EmptyNode for an empty side); the blank is dropped.
*/
int32_t TextRunBreakAtWidth(MarkupNode* node, BreakFrame* frame) {
  const std::string_view text = NodeTextView(node);
  if (text.find(' ') == std::string_view::npos) return 0;
  const int32_t chars = CountUtf8Chars(text);
  auto* extents = static_cast<int32_t*>(EngineAlloc(static_cast<size_t>(chars) * sizeof(int32_t), 0));
  if (!extents) {
    frame->outOfMemory = 1;
    return 0;
  }
  const int32_t got = frame->context.port
                          ? frame->context.port->CharExtents(text, std::span<int32_t>(extents, static_cast<size_t>(chars)))
                          : 0;
  size_t chosen = std::string_view::npos;
  int32_t charIndex = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;
    if (c == ' ') {
      const int32_t before = charIndex == 0 ? 0 : charIndex - 1 < got ? extents[charIndex - 1] : 0;
      if (frame->mode == kBreakLastThatFits) {
        if (before > frame->width) break;
        chosen = i;
      } else if (before > frame->width) {
        chosen = i;
        break;
      }
    }
    ++charIndex;
  }
  EngineFree(extents);
  if (chosen == std::string_view::npos) return 0;
  auto makePart = [](std::string_view part) -> MarkupNode* {
    if (part.empty()) return NewMarkupNode(kEmptyNode, nullptr, 0);
    MarkupNode* run = NewMarkupNode(kTextRunNode, nullptr, 0);
    if (run && !SetNodeText(run, part.data(), static_cast<int32_t>(part.size()))) {
      FreeMarkupNode(run);
      return nullptr;
    }
    return run;
  };
  MarkupNode* first = makePart(text.substr(0, chosen));
  MarkupNode* rest = first ? makePart(text.substr(chosen + 1)) : nullptr;
  if (!first || !rest) {
    FreeMarkupNode(first);
    frame->outOfMemory = 1;
    return 0;
  }
  frame->first = first;
  frame->rest = rest;
  frame->breakChar = ' ';
  return 1;
}

// --- Symbols ---------------------------------------------------------------------

/* The font's ascent and descent, the width of the symbol code at the font's ascent, one position. */
int32_t SymbolMeasure(MarkupNode* node, const TextContext* context) {
  int32_t ascent = 0, descent = 0;
  GetFontMetrics(context, &ascent, &descent, nullptr);
  const int32_t width = MeasureSymbolChar(context, static_cast<SymbolNode*>(node)->code, ascent);
  return SetLeafMetrics(node, context, ascent, descent, width, 1);
}

void SymbolDraw(MarkupNode* node, const TextContext* context) {
  DrawSymbolChar(context, static_cast<SymbolNode*>(node)->code, node->alignAscent);
  DrawDecoration(node, context);
}

/* Every symbol is an operator but "?", the degree sign and the angle sign. */
int32_t SymbolNeedsParentheses(const MarkupNode* node) {
  const int32_t code = static_cast<const SymbolNode*>(node)->code;
  return code == 63 || code == 176 || code == 208 ? 0 : 1;
}

/* Symbols and choices: after the node when x is beyond half its width. */
int32_t OnePositionHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra) {
  const MarkupNode* n = *node;
  return point.x > n->width / 2 && n->positions > 0 ? 1 : 0;
}

// --- Decorations -----------------------------------------------------------------

int32_t DecorationHeight(int32_t width, const TextContext* context) {
  const int32_t z = NestedTextSize(context->style);
  switch (context->style.overbar) {
    case kOverbarBar: return z / 13 + 2;
    case kOverbarArrowRight:
    case kOverbarArrowsBoth: return (z / 13) * 5 + 7;
    case kOverbarArc: return z / 13 + 1 + static_cast<int32_t>(width * 0.20710678118655);
    default: return 0;
  }
}

/*
** Bar, arrows or arc over the node, with a pen z/13 + 1 wide. The arc is the
** top quarter of a circle whose chord is the node's width; the bar and arrows
** run at the top of the node's ascent, from x0 to x0 + width - 1 (x0 moved
** right for italic text).
*/
void DrawDecoration(const MarkupNode* node, const TextContext* context) {
  const int32_t o = context->style.overbar;
  if (o < kOverbarBar || o > kOverbarArc || !context->port) return;
  const int32_t z = NestedTextSize(context->style);
  const int32_t d = z / 13 + 1;
  const int32_t y = context->penY;
  int32_t x0 = context->penX;
  if (context->style.italic == kStyleOn) x0 += node->ascent / 9;
  SelectTextPen(context, 1, d);
  TextPort* port = context->port;
  if (o == kOverbarArc) {
    const int32_t e = static_cast<int32_t>(node->width * 1.414213562731);
    const int32_t left = x0 + node->width / 2 - e / 2;
    const int32_t top = y - node->ascent;
    DrawArcMark(context, {left, top, left + e, top + e});
  } else {
    int32_t yb = y - node->ascent + 1;
    if (o != kOverbarBar) yb += 3 * d - d / 2;
    const int32_t xe = x0 + node->width - 1;
    const TextPoint bar[2] = {{x0, yb}, {xe, yb}};
    port->Polyline(bar);
    if (o == kOverbarArrowRight || o == kOverbarArrowsBoth) {
      const TextPoint up[2] = {{xe - 2 * d, yb - 2 * d}, {xe, yb}};
      const TextPoint down[2] = {{xe - 2 * d, yb + 2 * d}, {xe, yb}};
      port->Polyline(up);
      port->Polyline(down);
    }
    if (o == kOverbarArrowsBoth) {
      const TextPoint up[2] = {{x0 + 2 * d, yb - 2 * d}, {x0, yb}};
      const TextPoint down[2] = {{x0 + 2 * d, yb + 2 * d}, {x0, yb}};
      port->Polyline(up);
      port->Polyline(down);
    }
  }
  SelectTextPen(context, 1, 1);
}
