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

}  // namespace

// --- The steps of the re-wrap ----------------------------------------------------------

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

LineSpares::~LineSpares() {
  FreeMarkupNode(run);
  FreeMarkupNode(leafRow);
  FreeMarkupNode(lineRow);
}

bool LineSpares::Make(uint8_t code, uint8_t fallback, bool wantRow) {
  if (wantRow && !(lineRow = NewMarkupNode(kRowNode, nullptr, 0))) return false;
  char text[4];
  int32_t n = BreakCodeText(code, text);
  if (code == 0 && fallback != 0) n = BreakCodeText(fallback, text);
  if (n == 0) return true;
  run = NewMarkupNode(kTextRunNode, nullptr, 0);
  leafRow = run ? NewMarkupNode(kRowNode, nullptr, 0) : nullptr;
  return leafRow && SetNodeText(run, text, n);
}

MarkupNode* LineSpares::TakeLineRow() {
  MarkupNode* row = lineRow;
  lineRow = nullptr;
  return row;
}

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

MarkupNode* PrependToLine(MarkupNode* next, MarkupNode* rest, LineSpares* spares, const TextContext* context) {
  MarkupNode* row = spares->TakeLineRow();
  AppendChildNode(row, rest);
  (void)AppendAfterLastLeaf(row, spares);
  ReplaceChildNode(next->parent, next, row);
  AppendChildNode(row, next);
  MarkLinked(row);
  return NormalizeInPlace(row, &context->style);
}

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

MarkupNode* ReplaceLine(MarkupNode* stack, MarkupNode* line, MarkupNode* replacement) {
  ReplaceChildNode(stack, line, replacement);
  FreeMarkupNode(line);
  MarkLinked(replacement);
  return replacement;
}

void MarkLinesDirty(MarkupNode* stack) {
  for (MarkupNode* line = stack->firstChild; line; line = line->nextSibling) MarkNodeDirty(line);
  MarkNodeDirty(stack);
}

namespace {

// A line at least this many wrap widths wide is broken through a window.
constexpr int32_t kLongLineWidths = 4;
// A window holds at least this many children after the one at which its
// running width reaches the wrap width.
constexpr int32_t kWindowSpare = 3;

/*
** The window of a long line: the line keeps the children that the next
** break can reach (those up to the child at which the running width reaches
** W, and kWindowSpare after it), and the children after them wait in a
** chain that belongs after the line's last child, their parent links stale.
** A break at W (or nearer) then walks, moves, normalises and lays out only
** the window; the rest of the break is a new line that takes the chain over
** and is filled from it. The outcome is the one of breaking the whole line:
** a break at W reaches no child of the chain, the line and its rest are at
** least W wide either way, and normalising a rest row changes only its head
** when the rest of it is a run of a normalised row's children
** (kWindowSpare of them keep the head's changes away from the chain). So a
** window opens only on a row that a break has just normalised whole (the
** rest of a line broken without a window): a line as the editor left it
** may hold what normalising would change anywhere along it.
*/
struct LineWindow {
  MarkupNode* line = nullptr;  // the line the chain belongs to (null: no window)
  MarkupNode* chain = nullptr;

  bool Holds(const MarkupNode* l) const { return line != nullptr && line == l; }

  /*
  ** Opens a window on a laid-out row, the rest of a break that normalised
  ** it whole, when its own break at W leaves a new line (a hard break or
  ** the last line) and it is long: at least kLongLineWidths times W wide,
  ** with children beyond the window. The row keeps its metrics until it is
  ** broken.
  */
  void Open(MarkupNode* row, int32_t w) {
    if (row->kind != kRowNode || row->normalize || row->width / kLongLineWidths < w) return;
    int32_t running = 0, spare = -1;
    for (MarkupNode* c = row->firstChild; c; c = c->nextSibling) {
      if (spare < 0) {
        running += c->width;
        if (running >= w) spare = 0;
      } else if (++spare == kWindowSpare) {
        if (!c->nextSibling) return;
        chain = c->nextSibling;
        c->nextSibling = nullptr;
        line = row;
        return;
      }
    }
  }

  /*
  ** Moves children from the chain to the end of the line until the window
  ** holds enough again (or the chain is used up: the line is whole, the
  ** window closed); the line is marked dirty when it took any.
  */
  void Fill(int32_t w) {
    int32_t running = 0, spare = -1;
    MarkupNode* last = nullptr;
    for (MarkupNode* c = line->firstChild; c; c = c->nextSibling) {
      last = c;
      if (spare < 0) {
        running += c->width;
        if (running >= w) spare = 0;
      } else {
        ++spare;
      }
    }
    bool moved = false;
    while (chain && spare < kWindowSpare) {
      MarkupNode* c = chain;
      chain = c->nextSibling;
      LinkAtTail(line, &last, c);
      moved = true;
      if (spare < 0) {
        running += c->width;
        if (running >= w) spare = 0;
      } else {
        ++spare;
      }
    }
    if (moved) MarkNodeDirty(line);
    if (!chain) line = nullptr;
  }

  /* Gives the line the whole chain back and lays it out; the window is closed. */
  void Close(const TextContext* context) {
    if (!line) return;
    MarkupNode* last = LastChild(line);
    for (MarkupNode* c = chain; c; c = c->nextSibling) c->parent = line;
    (last ? last->nextSibling : line->firstChild) = chain;
    MarkNodeDirty(line);
    LayoutNode(line, context);
    line = chain = nullptr;
  }
};

/*
** ReplaceLine for a line that follows previous (null: the first line),
** without looking for its link.
*/
MarkupNode* ReplaceLineAfter(MarkupNode* stack, MarkupNode* previous, MarkupNode* line, MarkupNode* replacement) {
  MarkupNode** link = previous ? &previous->nextSibling : &stack->firstChild;
  if (*link != line) return ReplaceLine(stack, line, replacement);
  replacement->parent = stack;
  replacement->nextSibling = line->nextSibling;
  *link = replacement;
  line->parent = nullptr;
  line->nextSibling = nullptr;
  MarkForNormalize(stack);
  MarkNodeDirty(stack);
  FreeMarkupNode(line);
  MarkLinked(replacement);
  return replacement;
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
** A long line that breaks into new lines is walked once: it is broken
** through a window (LineWindow) that each rest takes over, so that each
** line made costs what is on it, not what follows it.
*/
void RewrapLines(LineStackNode* stack, const TextContext* context) {
  for (;;) {
    const int32_t w = stack->wrapWidth;
    bool restart = false;
    bool carried = false;
    MarkupNode* previous = nullptr;
    LineWindow window;
    MarkupNode* whole = nullptr;  // the rest of a line broken whole: normalised whole by the break
    int32_t i = 0;
    for (MarkupNode* line = stack->firstChild; line;) {
      bool changed = false;
      if (window.Holds(line)) window.Fill(w);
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
      // 2. Joining (never a windowed line: it is at least W wide).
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
      if (!window.line && line == whole && (LineBreakCode(stack, i) == 0 || !line->nextSibling)) {
        window.Open(line, w);
      }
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
          const bool windowed = window.Holds(line);
          line = ReplaceLineAfter(stack, previous, line, rest);
          if (windowed) {
            window.line = line;
            window.Fill(w);
          }
          LayoutNode(line, context);
          changed = true;
        }
      }
      // 4. Breaking.
      if (line->width >= w) {
        const uint8_t old = LineBreakCode(stack, i);
        MarkupNode* next = line->nextSibling;
        const bool hard = old == 0 || !next;
        const bool windowed = window.Holds(line);
        MarkupNode* first = nullptr;
        MarkupNode* rest = nullptr;
        int32_t breakChar = 0;
        LineSpares spares;
        bool broken = false;
        if (EnsureCodeRoom(stack, std::max(stack->codeCount, i + 1) + 1) && (hard || spares.Make(old, 0, true))) {
          broken = BreakTree(line, w, kBreakLastThatFits, true, context, &first, &rest, &breakChar);
          if (!broken) {
            window.Close(context);  // the first blank may lie beyond the window
            broken = BreakTree(line, w, kBreakFirstPastWidth, true, context, &first, &rest, &breakChar);
          }
        }
        if (broken) {
          if (hard) {
            InsertAfter(line, rest);
            MarkLinked(rest);
            InsertLineBreakCode(stack, i + 1, 0);
            if (windowed && window.line) window.line = rest;
            if (!windowed) whole = rest;
          } else {
            PrependToLine(next, rest, &spares, context);
          }
          line = ReplaceLineAfter(stack, previous, line, first);
          SetLineBreakCode(stack, i, static_cast<uint8_t>(breakChar));
          LayoutNode(line, context);
          changed = true;
        }
      }
      // 6. Growing.
      if (line->width >= w && stack->grow) {
        window.Close(context);
        stack->wrapWidth = line->width + 1;
        MarkLinesDirty(stack);
        restart = true;
        break;
      }
      // 5. Passing the change on (a windowed line left unbroken, as when memory
      // ran short, gets its chain back before the next line may join it).
      if (window.Holds(line)) window.Close(context);
      carried = changed && LineBreakCode(stack, i) != 0;
      previous = line;
      line = line->nextSibling;
      ++i;
    }
    window.Close(context);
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

// The driver LineStackMeasure re-wraps through.
RewrapDriver g_rewrap = RewrapLines;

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
    g_rewrap(stack, context);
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

RewrapDriver SetRewrapDriver(RewrapDriver driver) {
  const RewrapDriver previous = g_rewrap;
  g_rewrap = driver ? driver : RewrapLines;
  return previous;
}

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
