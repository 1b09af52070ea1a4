// Line stacks: their layout (with the re-wrap of stacks that have a wrap
// width), hit testing, positions and normalisation, the break codes of
// wrapped lines, and the interface that captions and the editor use to set,
// fit and undo wrapping.
#include "text/markup/line_stack.h"

#include <algorithm>
#include <cstring>

#include "core/base/engine_memory.h"
#include "text/charsets/windows1252.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/node_kind_ops.h"

namespace {

bool g_wrappingEnabled = true;

// Break codes are allocated in steps of this many entries.
constexpr int32_t kBreakCodeGrowth = 32;

/* Room for n break codes; the new entries are 0. False when the codes cannot grow (nothing changed). */
bool EnsureCodeRoom(LineStackNode* stack, int32_t n) {
  if (n <= stack->codeCapacity && stack->breakCodes) return true;
  int32_t capacity = std::max(stack->codeCapacity, kBreakCodeGrowth);
  while (capacity < n) {
    if (capacity > INT32_MAX - kBreakCodeGrowth) return false;
    capacity += kBreakCodeGrowth;
  }
  void* block = stack->breakCodes;
  if (!EngineRealloc(&block, static_cast<size_t>(capacity), true)) return false;
  auto* codes = static_cast<uint8_t*>(block);
  const int32_t old = stack->breakCodes ? stack->codeCapacity : 0;
  std::memset(codes + old, 0, static_cast<size_t>(capacity - old));
  stack->breakCodes = codes;
  stack->codeCapacity = capacity;
  return true;
}

/*
** The step towards the end of a line: the last child of a node whose kind
** inserts after its last descendant (rows and style spans); null for any
** other node and for one without children.
*/
MarkupNode* LastInsertChild(const MarkupNode* node) {
  const NodeKind* kind = KindOf(node);
  return kind && (kind->flags & kInsertAfterDescendant) ? LastChild(node) : nullptr;
}

/* The context at the end of a line: the style of its last leaf, through rows and style spans. */
TextContext EndContext(const MarkupNode* line, const TextContext* context) {
  TextContext c = *context;
  for (const MarkupNode* t = line; const MarkupNode* last = LastInsertChild(t); t = last) {
    c = ChildContext(t, last, &c);
  }
  return c;
}

/* The width of a break code's character in the style at the end of the line (0 for codes 0 and 1). */
int32_t BreakCharWidth(const MarkupNode* line, uint8_t code, const TextContext* context) {
  char text[4];
  const int32_t n = BreakCodeText(code, text);
  if (n == 0) return 0;
  const TextContext end = EndContext(line, context);
  const bool restyled = !TextStylesEqual(end.style, context->style);
  if (restyled) SelectTextStyleFont(&end);
  int32_t width = 0;
  TextWidth(&end, std::string_view(text, static_cast<size_t>(n)), &width);
  if (restyled) SelectTextStyleFont(context);
  return width;
}

// What joining lines needs, made before anything changes, so that the steps
// that move content cannot fail half-way.
struct LineSpares {
  MarkupNode* run = nullptr;      // the break character as a text run (null when there is none)
  MarkupNode* leafRow = nullptr;  // a row to hold the character beside a leaf that has none
  MarkupNode* lineRow = nullptr;  // a row for a line that is not one

  ~LineSpares() {
    FreeMarkupNode(run);
    FreeMarkupNode(leafRow);
    FreeMarkupNode(lineRow);
  }
  /*
  ** Makes the spares for a code's character (for code 0 the fallback's) and,
  ** with wantRow, a row for the line. False when memory is short.
  */
  bool Make(uint8_t code, uint8_t fallback, bool wantRow) {
    if (wantRow && !(lineRow = NewMarkupNode(kRowNode, nullptr, 0))) return false;
    char text[4];
    int32_t n = BreakCodeText(code, text);
    if (code == 0 && fallback != 0) n = BreakCodeText(fallback, text);
    if (n == 0) return true;
    run = NewMarkupNode(kTextRunNode, nullptr, 0);
    leafRow = run ? NewMarkupNode(kRowNode, nullptr, 0) : nullptr;
    return leafRow && SetNodeText(run, text, n);
  }
  MarkupNode* TakeLineRow() {
    MarkupNode* row = lineRow;
    lineRow = nullptr;
    return row;
  }
};

/*
** Puts the spare character run after the line's last leaf (the last node
** reached through rows and style spans): beside it in its row, or in the
** spare row together with it. Answers the node that now stands where the
** line stood (the spare row when it took the line's place).
*/
MarkupNode* AppendAfterLastLeaf(MarkupNode* line, LineSpares* spares) {
  if (!spares->run) return line;
  MarkupNode* t = line;
  while (MarkupNode* last = LastInsertChild(t)) t = last;
  MarkupNode* run = spares->run;
  spares->run = nullptr;
  if (t->kind == kRowNode) {
    AppendChildNode(t, run);
  } else if (t->parent && t->parent->kind == kRowNode) {
    InsertAfter(t, run);
  } else {
    MarkupNode* row = spares->leafRow;
    spares->leafRow = nullptr;
    WrapInParent(t, row);
    AppendChildNode(row, run);
    if (t == line) line = row;
  }
  MarkLinked(run);
  MarkForNormalize(run);
  return line;
}

/*
** Appends the break character and then a piece of content (which may still
** be linked elsewhere; it is moved) to the end of a line, which becomes a row
** when it is not one; the line is normalised in the context's style and laid
** out. Uses only the spares (made with a line row), so it cannot fail.
** Answers the line as it now stands.
*/
MarkupNode* AppendToLine(MarkupNode* line, MarkupNode* content, LineSpares* spares, const TextContext* context) {
  line = AppendAfterLastLeaf(line, spares);
  if (line->kind != kRowNode) {
    MarkupNode* row = spares->TakeLineRow();
    WrapInParent(line, row);
    line = row;
  }
  DetachNode(content);
  AppendChildNode(line, content);
  MarkLinked(content);
  line = NormalizeInPlace(line, &context->style);
  LayoutNode(line, context);
  return line;
}

/*
** Puts the rest of a broken line, followed by the broken line's old break
** character, in front of the next line's content. Uses only the spares (made
** with a line row), so it cannot fail. Answers the next line as it now
** stands (dirty, to be laid out).
*/
MarkupNode* PrependToLine(MarkupNode* next, MarkupNode* rest, LineSpares* spares, const TextContext* context) {
  MarkupNode* row = spares->TakeLineRow();
  AppendChildNode(row, rest);
  (void)AppendAfterLastLeaf(row, spares);
  ReplaceChildNode(next->parent, next, row);
  AppendChildNode(row, next);
  MarkLinked(row);
  return NormalizeInPlace(row, &context->style);
}

/*
** BreakTreeAtWidth, where with consume the parts may take the tree's own
** nodes (the tree is then a shell to be freed; on failure it is as it was).
*/
bool BreakTree(MarkupNode* tree, int32_t width, int32_t mode, bool consume, const TextContext* context,
               MarkupNode** first, MarkupNode** rest, int32_t* breakChar) {
  *first = *rest = nullptr;
  *breakChar = 0;
  const NodeKind* kind = KindOf(tree);
  if (!kind || !kind->breakAtWidth) return false;
  BreakFrame frame = {.context = *context, .width = width, .mode = mode, .consume = consume ? 1 : 0};
  const bool ownLevel = TextLevelDepth() == 0;
  if (ownLevel) {
    BeginTextLevel(context);
    SelectTextStyleFont(context);
  }
  const bool broken = kind->breakAtWidth(tree, &frame) != 0 && !frame.outOfMemory;
  if (ownLevel) EndTextLevel(context);
  if (!broken) {
    FreeMarkupNode(frame.first);
    FreeMarkupNode(frame.rest);
    return false;
  }
  *first = NormalizeMarkup(frame.first, &context->style);
  *rest = NormalizeMarkup(frame.rest, &context->style);
  *breakChar = frame.breakChar;
  return true;
}

/* Puts the replacement in the line's place and frees the line; answers the replacement. */
MarkupNode* ReplaceLine(MarkupNode* stack, MarkupNode* line, MarkupNode* replacement) {
  ReplaceChildNode(stack, line, replacement);
  FreeMarkupNode(line);
  MarkLinked(replacement);
  return replacement;
}

/* Marks every line dirty (the stack too). */
void MarkLinesDirty(MarkupNode* stack) {
  for (MarkupNode* line = stack->firstChild; line; line = line->nextSibling) MarkNodeDirty(line);
  MarkNodeDirty(stack);
}

/*
** Re-wraps the lines of a stack to its wrap width W, line by line, with P
** the line before and c its break code:
** 1. a dirty line is laid out and counts as changed; a clean line is looked
**    at only when the change of the line before is passed on to it;
** 2. while c is a soft break and c's character, P and the line fit in less
**    than W, the line joins P (P takes the joined line's code) and the next
**    line is tried;
** 3. while c is still a soft break, the words of the line that fit behind P
**    are pulled up into P;
** 4. a line at least W wide is broken at W (the last blank that fits, else
**    the first blank); the rest becomes a new line after a hard break or at
**    the end, and otherwise goes in front of the next line's content;
** 5. a changed line passes the change on when its code is a soft break;
** 6. a line still at least W wide widens W to its width + 1 when the stack
**    may grow, and the re-wrap starts again from the top.
** An allocation that fails stops the re-wrap of that line.
*/
void RewrapLines(LineStackNode* stack, const TextContext* context) {
  for (;;) {
    const int32_t w = stack->wrapWidth;
    bool restart = false;
    bool carried = false;
    MarkupNode* previous = nullptr;
    int32_t i = 0;
    for (MarkupNode* line = stack->firstChild; line;) {
      bool changed = false;
      if (line->dirty != kNodeClean) {
        LayoutNode(line, context);
        changed = true;
      } else if (!carried) {
        previous = line;
        line = line->nextSibling;
        ++i;
        continue;
      }
      uint8_t code = previous ? LineBreakCode(stack, i - 1) : 0;
      // 2. Joining.
      while (code != 0 && line) {
        if (line->dirty != kNodeClean) LayoutNode(line, context);
        if (BreakCharWidth(previous, code, context) + previous->width + line->width >= w) break;
        MarkupNode* next = line->nextSibling;
        LineSpares spares;
        if (!spares.Make(code, 0, true)) break;
        previous = AppendToLine(previous, line, &spares, context);
        RemoveLineBreakCodes(stack, i - 1, 1);  // P takes the joined line's code
        line = next;
        code = LineBreakCode(stack, i - 1);
        changed = true;
      }
      if (!line) break;
      if (line->dirty != kNodeClean) LayoutNode(line, context);
      // 3. Pulling words up.
      if (code != 0) {
        const int32_t room = w - previous->width - BreakCharWidth(previous, code, context);
        MarkupNode* first = nullptr;
        MarkupNode* rest = nullptr;
        int32_t breakChar = 0;
        LineSpares spares;
        if (spares.Make(code, 0, true) &&
            BreakTree(line, room, kBreakLastThatFits, true, context, &first, &rest, &breakChar)) {
          previous = AppendToLine(previous, first, &spares, context);
          SetLineBreakCode(stack, i - 1, static_cast<uint8_t>(breakChar));
          line = ReplaceLine(stack, line, rest);
          LayoutNode(line, context);
          changed = true;
        }
      }
      // 4. Breaking.
      if (line->width >= w) {
        const uint8_t old = LineBreakCode(stack, i);
        MarkupNode* next = line->nextSibling;
        const bool hard = old == 0 || !next;
        MarkupNode* first = nullptr;
        MarkupNode* rest = nullptr;
        int32_t breakChar = 0;
        LineSpares spares;
        if (EnsureCodeRoom(stack, std::max(stack->codeCount, i + 1) + 1) && (hard || spares.Make(old, 0, true)) &&
            (BreakTree(line, w, kBreakLastThatFits, true, context, &first, &rest, &breakChar) ||
             BreakTree(line, w, kBreakFirstPastWidth, true, context, &first, &rest, &breakChar))) {
          if (hard) {
            InsertAfter(line, rest);
            MarkLinked(rest);
            InsertLineBreakCode(stack, i + 1, 0);
          } else {
            PrependToLine(next, rest, &spares, context);
          }
          line = ReplaceLine(stack, line, first);
          SetLineBreakCode(stack, i, static_cast<uint8_t>(breakChar));
          LayoutNode(line, context);
          changed = true;
        }
      }
      // 6. Growing.
      if (line->width >= w && stack->grow) {
        stack->wrapWidth = line->width + 1;
        MarkLinesDirty(stack);
        restart = true;
        break;
      }
      // 5. Passing the change on.
      carried = changed && LineBreakCode(stack, i) != 0;
      previous = line;
      line = line->nextSibling;
      ++i;
    }
    if (!restart) return;
  }
}

/*
** Flattens the line (a line stack, or a span holding one) into the stack:
** the inner stack's lines take its place, each in a copy of the span when it
** came through one; in a wrapping stack they keep their break codes (0 when
** the inner stack did not wrap) and the last keeps the line's own. False
** when memory is short (nothing changed).
*/
bool FlattenLine(LineStackNode* stack, MarkupNode* line, MarkupNode* inner, int32_t index) {
  const bool viaSpan = line != inner;
  const int32_t n = ChildCount(inner);
  const bool wraps = stack->wrapWidth != 0;
  if (wraps && n > 1 && !EnsureCodeRoom(stack, std::max(stack->codeCount, index + 1) + n - 1)) return false;
  MarkupNode* copies = nullptr;
  if (viaSpan && !CloneNodeChain(line, n, &copies)) return false;
  if (wraps) {
    for (int32_t k = 0; k + 1 < n; ++k) InsertLineBreakCode(stack, index + k, LineBreakCode(inner, k));
  }
  MarkupNode* anchor = line;
  while (MarkupNode* l = inner->firstChild) {
    inner->firstChild = l->nextSibling;
    l->parent = nullptr;
    l->nextSibling = nullptr;
    MarkupNode* placed = l;
    if (viaSpan) {
      placed = copies;
      copies = copies->nextSibling;
      placed->nextSibling = nullptr;
      AppendChildNode(placed, l);
    }
    InsertAfter(anchor, placed);
    MarkLinked(placed);
    MarkForNormalize(placed);
    anchor = placed;
  }
  FreeMarkupNode(line);
  return true;
}

}  // namespace

// --- The kind's operations -------------------------------------------------------------

int32_t LineStackConstruct(MarkupNode* node) {
  static_cast<LineStackNode*>(node)->grow = 1;
  return 1;
}

void LineStackDestruct(MarkupNode* node) {
  auto* stack = static_cast<LineStackNode*>(node);
  EngineFree(stack->breakCodes);
  stack->breakCodes = nullptr;
  stack->codeCapacity = stack->codeCount = 0;
}

/*
** With wrapping enabled and a wrap width, re-wraps the lines and starts the
** width at the wrap width; otherwise lays out the dirty lines and starts at
** 0. The widest line widens the stack (and gives its overhang); the first
** line's ascent is the stack's; each baseline is below the previous line's
** descent plus its own ascent, and each line is placed by the alignment. A
** wrap width of -1 becomes the width + 1.
*/
int32_t LineStackMeasure(MarkupNode* node, const TextContext* context) {
  auto* stack = static_cast<LineStackNode*>(node);
  const NodeMetrics before = MetricsOf(node);
  int32_t width = 0;
  if (g_wrappingEnabled && stack->wrapWidth > 0) {
    RewrapLines(stack, context);
    width = stack->wrapWidth;
  } else {
    for (MarkupNode* line = node->firstChild; line; line = line->nextSibling) {
      if (line->dirty != kNodeClean) LayoutNode(line, context);
    }
  }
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
  if (g_wrappingEnabled && stack->wrapWidth == -1) stack->wrapWidth = width + 1;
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

/*
** A stack of one line without a wrap width dissolves into its line;
** otherwise a style common to all lines moves to a span around the stack,
** and lines that are line stacks themselves (or spans holding one) are
** flattened into this one.
*/
MarkupNode* LineStackNormalize(MarkupNode* node, const TextStyle* style) {
  auto* stack = static_cast<LineStackNode*>(node);
  MarkupNode* line = node->firstChild;
  if (line && !line->nextSibling && stack->wrapWidth == 0) return DissolveInto(node, line);
  if (MarkupNode* span = HoistCommonStyle(node)) return span;
  int32_t index = 0;
  for (line = node->firstChild; line;) {
    MarkupNode* next = line->nextSibling;
    MarkupNode* inner = AsLineStack(line);
    if (!inner && AsStyleSpan(line) && AsLineStack(line->firstChild)) inner = line->firstChild;
    const int32_t n = inner ? ChildCount(inner) : 0;
    if (n > 0 && FlattenLine(stack, line, inner, index)) {
      index += n;
    } else {
      ++index;
    }
    line = next;
  }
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

// --- Wrapping ----------------------------------------------------------------------------

bool WrappingEnabled() { return g_wrappingEnabled; }

bool SetWrappingEnabled(bool on) {
  const bool previous = g_wrappingEnabled;
  g_wrappingEnabled = on;
  return previous;
}

MarkupNode* FindLineStack(MarkupNode* tree) {
  MarkupNode* t = tree;
  while (t && t->kind == kStyleSpanNode) t = t->firstChild;
  return AsLineStack(t);
}

int32_t GetWrapWidth(MarkupNode* tree, int32_t* alignment) {
  const LineStackNode* stack = AsLineStack(FindLineStack(tree));
  if (alignment) *alignment = stack ? stack->alignment : kLineAlignLeft;
  return stack ? stack->wrapWidth : 0;
}

bool SetWrapWidth(MarkupNode** tree, int32_t width, int32_t grow) {
  LineStackNode* stack = AsLineStack(FindLineStack(*tree));
  if (stack && stack->wrapWidth == width && stack->grow == grow) return true;
  uint8_t* codes = nullptr;
  if (width != 0 && (!stack || !stack->breakCodes)) {
    codes = static_cast<uint8_t*>(EngineAlloc(kBreakCodeGrowth, kAllocZeroFill));
    if (!codes) return false;
  }
  if (!stack) {
    MarkupNode* node = NewMarkupNode(kLineStackNode, nullptr, 0);
    if (!node) {
      EngineFree(codes);
      return false;
    }
    if (*tree) AppendChildNode(node, *tree);
    *tree = node;
    stack = static_cast<LineStackNode*>(node);
    stack->alignment = kLineAlignLeft;
  }
  if (codes) {
    stack->breakCodes = codes;
    stack->codeCapacity = kBreakCodeGrowth;
    stack->codeCount = 0;
  }
  if (width == 0) {
    EngineFree(stack->breakCodes);
    stack->breakCodes = nullptr;
    stack->codeCapacity = stack->codeCount = 0;
  }
  stack->wrapWidth = width;
  stack->grow = grow;
  MarkLinesDirty(stack);
  return true;
}

int32_t FitWrapWidth(MarkupNode** tree, const TextContext* context) {
  MarkupNode* node = FindLineStack(*tree);
  LineStackNode* stack = AsLineStack(node);
  if (!stack || stack->wrapWidth == 0) return 0;
  if ((*tree)->dirty != kNodeClean) MeasureMarkup(*tree, context);
  const int32_t old = node->width;
  stack->wrapWidth = -1;
  stack->grow = 1;
  MarkNodeDirty(node);
  MeasureMarkup(*tree, context);
  const int32_t shift = old - node->width;
  if (stack->alignment == kLineAlignRight) return shift;
  if (stack->alignment == kLineAlignCentre) return shift / 2;
  return 0;
}

bool LineStackToRow(MarkupNode** tree) {
  MarkupNode* node = FindLineStack(*tree);
  const LineStackNode* stack = AsLineStack(node);
  if (!stack) return false;
  MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
  if (!row) return false;
  const bool wraps = stack->wrapWidth != 0;
  MarkupNode* tail = nullptr;
  int32_t i = 0;
  for (const MarkupNode* line = node->firstChild; line; line = line->nextSibling, ++i) {
    MarkupNode* copy = DuplicateSubtree(line);
    LineSpares spares;
    if (!copy || (wraps && line->nextSibling && !spares.Make(LineBreakCode(node, i), ' ', false))) {
      FreeMarkupNode(copy);
      FreeMarkupNode(row);
      return false;
    }
    LinkAtTail(row, &tail, copy);
    (void)AppendAfterLastLeaf(copy, &spares);
    while (tail->nextSibling) tail = tail->nextSibling;  // the character may follow the copy
  }
  MarkupNode* result = NormalizeMarkup(row, nullptr);
  if (node == *tree) {
    FreeMarkupNode(node);
    *tree = result;
  } else {
    ReplaceChildNode(node->parent, node, result);
    MarkLinked(result);
    FreeMarkupNode(node);
  }
  return true;
}

bool BreakTreeAtWidth(MarkupNode* tree, int32_t width, int32_t mode, const TextContext* context,
                      MarkupNode** first, MarkupNode** rest, int32_t* breakChar) {
  return BreakTree(tree, width, mode, false, context, first, rest, breakChar);
}

void MergeNodeStyle(MarkupNode* span, const TextStyle& style) {
  StyleSpanNode* s = AsStyleSpan(span);
  if (!s) return;
  ResolveTextStyle(&s->style, style, s->style);
  MarkNodeDirty(span);
}

// --- Break codes -----------------------------------------------------------------------

uint8_t LineBreakCode(const MarkupNode* node, int32_t i) {
  const LineStackNode* stack = AsLineStack(node);
  if (!stack || stack->wrapWidth == 0 || !stack->breakCodes || i < 0 || i >= stack->codeCount) return 0;
  return stack->breakCodes[i];
}

bool SetLineBreakCode(MarkupNode* node, int32_t i, uint8_t code) {
  LineStackNode* stack = AsLineStack(node);
  if (!stack || i < 0) return false;
  if (stack->wrapWidth == 0 || (code == 0 && i >= stack->codeCount)) return true;
  if (!EnsureCodeRoom(stack, i + 1)) return false;
  stack->breakCodes[i] = code;
  stack->codeCount = std::max(stack->codeCount, i + 1);
  return true;
}

bool InsertLineBreakCode(MarkupNode* node, int32_t i, uint8_t code) {
  LineStackNode* stack = AsLineStack(node);
  if (!stack || i < 0) return false;
  if (stack->wrapWidth == 0 || (code == 0 && i >= stack->codeCount)) return true;
  const int32_t count = std::max(stack->codeCount, i) + 1;
  if (!EnsureCodeRoom(stack, count)) return false;
  if (i < stack->codeCount) {
    std::memmove(stack->breakCodes + i + 1, stack->breakCodes + i, static_cast<size_t>(stack->codeCount - i));
  }
  stack->breakCodes[i] = code;
  stack->codeCount = count;
  return true;
}

void RemoveLineBreakCodes(MarkupNode* node, int32_t i, int32_t n) {
  LineStackNode* stack = AsLineStack(node);
  if (!stack || !stack->breakCodes || i < 0 || n <= 0 || i >= stack->codeCount) return;
  n = std::min(n, stack->codeCount - i);
  std::memmove(stack->breakCodes + i, stack->breakCodes + i + n, static_cast<size_t>(stack->codeCount - i - n));
  std::memset(stack->breakCodes + stack->codeCount - n, 0, static_cast<size_t>(n));
  stack->codeCount -= n;
}

int32_t BreakCodeText(uint8_t code, char out[4]) {
  if (code <= 1) return 0;
  return static_cast<int32_t>(EncodeUtf8(Windows1252CodePoint(code), out));
}
