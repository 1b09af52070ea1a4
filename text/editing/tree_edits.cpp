// The edits of formatted text built on range walks: making a position a
// boundary, inserting a node, breaking a line, cutting a range and applying
// a style. Each leaves the tree as it was (the same text) when memory runs
// short:
//   - a cut first makes its range's ends boundaries (splits keep the text),
//     copies what it removes, and takes every node it will need (the
//     EmptyNodes that keep structures' parts, the rows that join lines) from
//     a pool made beforehand; only then does it change the tree, and that
//     cannot fail;
//   - a line split builds its halves as copies and replaces the line only
//     when they are complete;
//   - an insertion hands the node back to its caller when it fails.
#include <algorithm>
#include <cstring>

#include "core/base/work_array.h"
#include "text/editing/range_walk_steps.h"
#include "text/editing/range_walks.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/line_stack.h"
#include "text/markup/markup_node.h"
#include "text/markup/node_kind_ops.h"

namespace {

bool IsContainer(const MarkupNode* n) { return n->kind == kRowNode || n->kind == kStyleSpanNode; }
bool IsGroup(const MarkupNode* n) { return n->kind >= kParenNode && n->kind <= kRootNode; }
bool IsScript(const MarkupNode* n) { return n->kind == kSuperscriptNode || n->kind == kSubscriptNode; }

RangeWalkFrame FrameAt(const TextContext* context, int32_t position, int32_t mode) {
  RangeWalkFrame f = {};
  f.context = *context;
  f.start = f.end = position;
  f.mode = mode;
  f.status = 1;
  return f;
}

void Recount(MarkupNode* root) { CountTreePositions(root); }

/*
** Links the node next to the anchor through the given row (made beforehand):
** the row takes the anchor's place and holds the two in order.
*/
void InsertWithRow(MarkupNode* node, MarkupNode* anchor, bool before, MarkupNode* row) {
  MarkNodeDirty(anchor);
  WrapInParent(anchor, row);
  if (before) {
    node->parent = row;
    node->nextSibling = anchor;
    row->firstChild = node;
  } else {
    InsertAfter(anchor, node);
  }
  MarkLinked(node);
  MarkForNormalize(anchor);
  MarkForNormalize(node);
}

/* The node the insertion goes next to, and on which side (see InsertNodeNextTo). */
MarkupNode* InsertionAnchor(MarkupNode* reference, bool* before) {
  if (!*before) {
    MarkupNode* target = reference;
    while (KindOf(target) && (KindOf(target)->flags & kInsertAfterDescendant) && LastChild(target)) {
      target = LastChild(target);
    }
    return target;
  }
  MarkupNode* r = reference;
  while (r->parent && r->parent->firstChild == r) r = r->parent;
  if (!r->parent) return reference;
  MarkupNode* previous = nullptr;
  for (MarkupNode* c = r->parent->firstChild; c && c != r; c = c->nextSibling) previous = c;
  if (!previous) return reference;
  MarkupNode* last = previous;
  while (KindOf(last) && (KindOf(last)->flags & kInsertAfterDescendant) && LastChild(last)) last = LastChild(last);
  if (NodeTextPosition(last) + last->positions != NodeTextPosition(reference)) return reference;
  *before = false;
  return last;
}

/* InsertNodeAt's placement with a row made beforehand (used by the cut's replacement); false when it finds no place. */
bool InsertAtWithRow(MarkupNode** root, int32_t position, const TextContext* context, MarkupNode* node,
                     MarkupNode* row);

}  // namespace

bool InsertNodeNextTo(MarkupNode* node, MarkupNode* reference, bool before) {
  if (!node || !reference || node->parent) return false;
  MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
  if (!row) return false;
  MarkupNode* anchor = InsertionAnchor(reference, &before);
  InsertWithRow(node, anchor, before, row);
  return true;
}

int32_t SplitAtPosition(MarkupNode** root, int32_t position, const TextContext* context, MarkupNode** leaf,
                        int32_t* atStart) {
  *leaf = nullptr;
  *atStart = 0;
  if (!*root) return -1;
  Recount(*root);
  if (position >= (*root)->positions) {
    int32_t x = 0, y = 0;
    *leaf = LastLeafThrough(*root, 0x7FFFFFFF, &x, &y);
    return (*root)->positions;
  }
  RangeWalkFrame f = FrameAt(context, std::max(position, 0), kWalkSplit);
  WalkRangeStep(*root, &f);
  *root = TopOf(*root);
  Recount(*root);
  if (f.failed) return -1;
  *leaf = f.foundLeaf;
  *atStart = f.foundAtStart;
  return position;
}

bool InsertNodeAt(MarkupNode** root, int32_t* position, const TextContext* context, MarkupNode* node, bool relayout) {
  if (!*root || !node || node->parent) return false;
  if (relayout && (*root)->dirty != kNodeClean) {
    MeasureMarkup(*root, context);
  } else {
    Recount(*root);
  }
  const int32_t p = std::clamp(*position, 0, (*root)->positions);
  if (p >= (*root)->positions) {
    int32_t x = 0, y = 0;
    if (!InsertNodeNextTo(node, LastLeafThrough(*root, kCaretIntoLastChild, &x, &y), false)) return false;
  } else {
    RangeWalkFrame f = FrameAt(context, p, kWalkInsert);
    f.insertNode = node;
    WalkRangeStep(*root, &f);
    *root = TopOf(*root);
    if (f.failed || !node->parent) {
      Recount(*root);
      return false;
    }
  }
  *root = TopOf(*root);
  if (relayout) {
    *root = NormalizeMarkup(*root, &context->style);
    MeasureMarkup(*root, context);
  } else {
    Recount(*root);
  }
  return true;
}

// --- Line breaks ---------------------------------------------------------------------------

namespace {

/*
** Splits a copy of node (which starts at n0) at position p into two new
** trees without parent. A text run cut inside gives two runs; a leaf at a
** boundary an EmptyNode and a copy of itself, the boundary between them;
** rows and spans copy their children before and after the split child.
** Structures can only be split before or after them. False when memory is
** short or p falls inside a structure (nothing is left allocated).
*/
bool SplitCopy(const MarkupNode* node, int32_t n0, int32_t p, MarkupNode** first, MarkupNode** rest) {
  *first = *rest = nullptr;
  const int32_t n = node->positions;
  auto whole = [&](bool atStart) {
    MarkupNode* copy = DuplicateSubtree(node);
    MarkupNode* empty = copy ? NewMarkupNode(kEmptyNode, nullptr, 0) : nullptr;
    if (!empty) {
      FreeMarkupNode(copy);
      return false;
    }
    *first = atStart ? empty : copy;
    *rest = atStart ? copy : empty;
    return true;
  };
  if (node->kind == kTextRunNode && p > n0 && p < n0 + n) {
    const std::string_view text = NodeTextView(node);
    const size_t at = RunCharOffset(node, p - n0);
    MarkupNode* a = NewMarkupNode(kTextRunNode, nullptr, node->userWord);
    MarkupNode* b = a ? NewMarkupNode(kTextRunNode, nullptr, node->userWord) : nullptr;
    if (!b || !SetNodeText(a, text.data(), static_cast<int32_t>(at)) ||
        !SetNodeText(b, text.data() + at, static_cast<int32_t>(text.size() - at))) {
      FreeMarkupNode(a);
      FreeMarkupNode(b);
      return false;
    }
    *first = a;
    *rest = b;
    return true;
  }
  if (IsContainer(node) && node->firstChild) {
    // The child holding p (the last one when p is the container's end).
    const MarkupNode* at = nullptr;
    int32_t atStart = n0, position = n0;
    for (const MarkupNode* c = node->firstChild; c; c = c->nextSibling) {
      if (position + c->positions > p || !c->nextSibling) {
        at = c;
        atStart = position;
        break;
      }
      position += c->positions;
    }
    MarkupNode* a = CloneNode(node);
    MarkupNode* b = a ? CloneNode(node) : nullptr;
    MarkupNode *fa = nullptr, *fb = nullptr;
    bool ok = b && SplitCopy(at, atStart, p, &fa, &fb);
    MarkupNode *tailA = nullptr, *tailB = nullptr;
    for (const MarkupNode* c = node->firstChild; ok && c != at; c = c->nextSibling) {
      MarkupNode* copy = DuplicateSubtree(c);
      if (!copy) ok = false;
      if (copy) LinkAtTail(a, &tailA, copy);
    }
    if (ok) {
      LinkAtTail(a, &tailA, fa);
      LinkAtTail(b, &tailB, fb);
      fa = fb = nullptr;
    }
    for (const MarkupNode* c = at->nextSibling; ok && c; c = c->nextSibling) {
      MarkupNode* copy = DuplicateSubtree(c);
      if (!copy) ok = false;
      if (copy) LinkAtTail(b, &tailB, copy);
    }
    if (!ok) {
      FreeMarkupNode(a);
      FreeMarkupNode(b);
      FreeMarkupNode(fa);
      FreeMarkupNode(fb);
      return false;
    }
    MarkSubtreeDirty(a);
    MarkSubtreeDirty(b);
    *first = a;
    *rest = b;
    return true;
  }
  if (p <= n0) return whole(true);
  if (p >= n0 + n) return whole(false);
  return false;  // inside a structure: its own split (below)
}

/* A new line stack of the two halves, in the alignment. */
MarkupNode* StackOfHalves(MarkupNode* first, MarkupNode* rest, int32_t alignment) {
  MarkupNode* stack = NewMarkupNode(kLineStackNode, nullptr, 0);
  if (!stack) return nullptr;
  static_cast<LineStackNode*>(stack)->alignment = alignment;
  AppendChildNode(stack, first);
  AppendChildNode(stack, rest);
  MarkSubtreeDirty(stack);
  return stack;
}

// Where a line is broken: the part to replace by two halves.
struct BreakPlace {
  MarkupNode* stack = nullptr;     // the innermost line stack, or null
  int32_t line = -1;               // the index of its line that holds the position
  MarkupNode* lineNode = nullptr;  // that line
  int32_t lineStart = 0;
  bool atLineEnd = false;          // the position ends a line that is not the last
  MarkupNode* part = nullptr;      // a structure's part that becomes a stack (inside structures)
  int32_t partStart = 0;
  int32_t partAlignment = kLineAlignCentre;
};

/*
** Finds, from the root down the nodes that hold the position, the
** innermost line stack (and its line) and the innermost structure the
** position lies inside. False when a structure holds the position and
** insideStructures is not set.
*/
bool FindBreakPlace(MarkupNode* root, int32_t p, bool insideStructures, BreakPlace* place) {
  MarkupNode* node = root;
  int32_t start = 0;
  for (;;) {
    if (node->kind == kLineStackNode) {
      int32_t position = start, index = 0;
      MarkupNode* line = node->firstChild;
      for (; line; line = line->nextSibling, ++index) {
        if (p <= position + line->positions) break;
        position += line->positions + 1;
      }
      if (!line) return true;
      *place = BreakPlace{};
      place->stack = node;
      place->line = index;
      place->lineNode = line;
      place->lineStart = position;
      place->atLineEnd = p == position + line->positions && line->nextSibling;
      if (place->atLineEnd) return true;
      node = line;
      start = position;
      continue;
    }
    if (IsContainer(node)) {
      MarkupNode* next = nullptr;
      int32_t position = start;
      for (MarkupNode* c = node->firstChild; c; c = c->nextSibling) {
        if (position + c->positions > p || (!c->nextSibling && position + c->positions == p)) {
          next = c;
          break;
        }
        position += c->positions;
      }
      if (!next) return true;
      node = next;
      start = position;
      continue;
    }
    const bool structure = IsGroup(node) || node->kind == kFractionNode || IsScript(node);
    if (!structure) return true;
    const bool inside = IsScript(node) ? p >= start && p < start + node->positions : p > start && p < start + node->positions;
    if (!inside) return true;
    if (!insideStructures) return false;
    // The part holding the position, and the alignment its stack takes.
    MarkupNode* first = node->firstChild;
    MarkupNode* second = first ? first->nextSibling : nullptr;
    if (IsGroup(node)) {
      place->part = first;
      place->partStart = start + 1;
      place->partAlignment = kLineAlignCentre;
    } else if (node->kind == kFractionNode) {
      const int32_t a = first ? first->positions : 0;
      const bool inNumerator = p <= start + a + 1;
      place->part = inNumerator ? first : second;
      place->partStart = inNumerator ? start + 1 : start + a + 2;
      place->partAlignment = kLineAlignCentre;
    } else {
      const int32_t a = first ? first->positions : 0;
      const bool inBase = p <= start + a;
      place->part = inBase ? first : second;
      place->partStart = inBase ? start : start + a + 1;
      place->partAlignment = inBase ? kLineAlignRight : kLineAlignLeft;
    }
    place->stack = nullptr;
    place->lineNode = nullptr;
    if (!place->part) return false;
    node = place->part;
    start = place->partStart;
    // An inner line stack or structure takes over as the innermost place.
    BreakPlace inner = *place;
    if (!FindBreakPlace(node, p - start, insideStructures, &inner)) return false;
    if (inner.stack || inner.part != place->part) {
      if (inner.stack) inner.lineStart += start;
      if (inner.part != place->part) inner.partStart += start;
      *place = inner;
    }
    return true;
  }
}

}  // namespace

bool InsertLineBreak(MarkupNode** root, int32_t position, const TextContext* context, bool insideStructures) {
  if (!*root) return false;
  Recount(*root);
  const int32_t p = std::clamp(position, 0, (*root)->positions);
  BreakPlace place;
  if (!FindBreakPlace(*root, p, insideStructures, &place)) return false;
  if (place.part) {
    // A structure's part becomes a stack of its two halves.
    MarkupNode *a = nullptr, *b = nullptr;
    if (!SplitCopy(place.part, place.partStart, p, &a, &b)) return false;
    MarkupNode* stack = StackOfHalves(a, b, place.partAlignment);
    if (!stack) {
      FreeMarkupNode(a);
      FreeMarkupNode(b);
      return false;
    }
    MarkupNode* structure = place.part->parent;
    ReplaceChildNode(structure, place.part, stack);
    FreeMarkupNode(place.part);
    MarkLinked(stack);
  } else if (place.stack && place.atLineEnd) {
    MarkupNode* empty = NewMarkupNode(kEmptyNode, nullptr, 0);
    const bool wrapping = static_cast<LineStackNode*>(place.stack)->wrapWidth != 0;
    if (!empty || (wrapping && !InsertLineBreakCode(place.stack, place.line, 0))) {
      FreeMarkupNode(empty);
      return false;
    }
    InsertAfter(place.lineNode, empty);
    MarkLinked(empty);
    MarkNodeDirty(place.stack);
  } else if (place.stack) {
    MarkupNode *a = nullptr, *b = nullptr;
    if (!SplitCopy(place.lineNode, place.lineStart, p, &a, &b)) return false;
    const bool wrapping = static_cast<LineStackNode*>(place.stack)->wrapWidth != 0;
    if (wrapping && !InsertLineBreakCode(place.stack, place.line, 0)) {
      FreeMarkupNode(a);
      FreeMarkupNode(b);
      return false;
    }
    MarkupNode* line = place.lineNode;
    ReplaceChildNode(place.stack, line, a);
    InsertAfter(a, b);
    FreeMarkupNode(line);
    MarkLinked(a);
    MarkLinked(b);
    MarkNodeDirty(place.stack);
  } else {
    MarkupNode *a = nullptr, *b = nullptr;
    if (!SplitCopy(*root, 0, p, &a, &b)) return false;
    MarkupNode* stack = StackOfHalves(a, b, kLineAlignLeft);
    if (!stack) {
      FreeMarkupNode(a);
      FreeMarkupNode(b);
      return false;
    }
    FreeMarkupNode(*root);
    *root = stack;
  }
  MarkForNormalize(*root);
  *root = NormalizeMarkup(*root, &context->style);
  if ((*root)->dirty != kNodeClean) MeasureMarkup(*root, context);
  return true;
}

// --- Cutting a range -------------------------------------------------------------------------

// What the cut of a line stack keeps of each of its lines.
struct LineSlot {
  MarkupNode* line;
  int32_t start;
  bool joined;  // the line's boundary with the next lies in the range
};

// The nodes a cut takes, made before anything is cut.
struct CutState {
  int32_t start, end;            // the range [start, end), both boundaries
  bool counting;                 // the first pass: count what the second needs
  int32_t emptiesNeeded, rowsNeeded;
  WorkArray<MarkupNode*, 16> empties, rows;
  int32_t lineSlots;             // the lines of the stacks the cut meets (counted in the first pass)
  LineSlot* slots;               // their room, made before the cut, handed out in the same order
  int32_t slotsUsed;
  MarkupNode* replacement;       // takes the place of the first node cut whole (then null)
  MarkupNode** root;
  int32_t removedBefore;         // positions that disappear in front of the start

  // Never empty when the first pass counted right; a null answer keeps a miscount from reaching past them.
  MarkupNode* TakeEmpty() {
    if (empties.Empty()) return nullptr;
    MarkupNode* e = empties.Back();
    empties.Pop();
    return e;
  }
  MarkupNode* TakeRow() {
    if (rows.Empty()) return nullptr;
    MarkupNode* r = rows.Back();
    rows.Pop();
    return r;
  }
  LineSlot* TakeLineSlots(int32_t count) {
    if (!slots || count > lineSlots - slotsUsed) return nullptr;
    LineSlot* s = slots + slotsUsed;
    slotsUsed += count;
    return s;
  }
};

namespace {

bool Covers(const CutState& c, int32_t n0, int32_t n) { return n > 0 && n0 >= c.start && n0 + n <= c.end; }
bool Meets(const CutState& c, int32_t n0, int32_t n) { return n0 < c.end && n0 + n > c.start; }

/*
** A node wholly inside the range leaves: an EmptyNode takes its place (a
** structure keeps it as its empty part, a row drops it when normalised), or
** the pending replacement, which takes the place of the innermost node of
** the same range. Answers what took its place.
*/
MarkupNode* CutWhole(MarkupNode* node, CutState* c) {
  if (c->counting) {
    ++c->emptiesNeeded;
    return node;
  }
  MarkupNode* target = node;
  MarkupNode* substitute = nullptr;
  if (c->replacement) {
    while (IsContainer(target) && target->firstChild && target->firstChild->positions == target->positions &&
           !target->firstChild->nextSibling) {
      target = target->firstChild;
    }
    substitute = c->replacement;
    c->replacement = nullptr;
  } else {
    substitute = c->TakeEmpty();
  }
  MarkupNode* parent = target->parent;
  if (parent) {
    ReplaceChildNode(parent, target, substitute);
    if (substitute) MarkLinked(substitute);
  } else {
    *c->root = substitute;
  }
  FreeMarkupNode(target);
  return target == node ? substitute : node;
}

MarkupNode* CutIn(MarkupNode* node, int32_t n0, CutState* c);

/* Cuts from one part or child starting at n0: whole, partly, or not at all. */
MarkupNode* CutPart(MarkupNode* part, int32_t n0, CutState* c) {
  if (!part || !Meets(*c, n0, part->positions)) return part;
  if (Covers(*c, n0, part->positions)) return CutWhole(part, c);
  return CutIn(part, n0, c);
}

/* A run that the range covers in part loses the characters in it (in place: nothing is made). */
void CutCharacters(MarkupNode* run, int32_t n0, CutState* c) {
  if (c->counting) return;
  auto* r = static_cast<TextRunNode*>(run);
  const int32_t n = run->positions;
  const size_t a = RunCharOffset(run, std::clamp(c->start - n0, 0, n));
  const size_t b = RunCharOffset(run, std::clamp(c->end - n0, 0, n));
  if (a >= b) return;
  std::memmove(r->chars + a, r->chars + b, static_cast<size_t>(r->length) - b + 1);
  r->length -= static_cast<int32_t>(b - a);
  MarkNodeDirty(run);
  MarkForNormalize(run);
}

/*
** Line stacks: the lines' parts in the range are cut, and each run of line
** boundaries inside the range joins its lines into one row (the earlier
** line's row, or a new one), which keeps the break code of the last. The
** first pass counts the lines and the rows the joins need; the second takes
** its lines' room from what was made in between, so it allocates nothing.
*/
void CutLines(MarkupNode* stack, int32_t n0, CutState* c) {
  const int32_t count = ChildCount(stack);
  if (c->counting) {
    c->lineSlots += count;
    int32_t position = n0;
    bool inRun = false;
    for (MarkupNode* line = stack->firstChild; line;) {
      MarkupNode* next = line->nextSibling;
      const int32_t boundary = position + line->positions;
      const bool joined = next && boundary >= c->start && boundary < c->end;
      CutPart(line, position, c);
      if (joined && !inRun) ++c->rowsNeeded;
      inRun = joined;
      position = boundary + 1;
      line = next;
    }
    return;
  }
  LineSlot* lines = c->TakeLineSlots(count);
  if (!lines) return;  // cannot happen: the first pass counted these lines
  int32_t position = n0, i = 0;
  for (MarkupNode* line = stack->firstChild; line && i < count; line = line->nextSibling, ++i) {
    const int32_t boundary = position + line->positions;
    lines[i] = {line, position, line->nextSibling && boundary >= c->start && boundary < c->end};
    position = boundary + 1;
  }
  for (int32_t k = 0; k < i; ++k) lines[k].line = CutPart(lines[k].line, lines[k].start, c);
  for (int32_t j = i - 2; j >= 0;) {
    if (!lines[j].joined) {
      --j;
      continue;
    }
    int32_t first = j;
    while (first > 0 && lines[first - 1].joined) --first;
    // Lines first .. j + 1 become one.
    MarkupNode* head = lines[first].line;
    MarkupNode* row = head;
    if (head->kind != kRowNode) {
      row = c->TakeRow();
      if (!row) return;
      WrapInParent(head, row);
    }
    MarkupNode* tail = nullptr;
    for (int32_t k = first + 1; k <= j + 1; ++k) {
      MarkupNode* line = lines[k].line;
      DetachNode(line);
      LinkAtTail(row, &tail, line);
      MarkLinked(line);
    }
    RemoveLineBreakCodes(stack, first, j + 1 - first);
    MarkNodeDirty(stack);
    MarkForNormalize(row);
    j = first - 1;
  }
}

/*
** Puts a new row in the place of first (a child of parent) holding first
** and then second; null, with second freed and the tree as it was, when
** second is null or memory is short.
*/
MarkupNode* JoinInRow(MarkupNode* parent, MarkupNode* first, MarkupNode* second) {
  MarkupNode* row = second ? NewMarkupNode(kRowNode, nullptr, 0) : nullptr;
  if (!row) {
    FreeMarkupNode(second);
    return nullptr;
  }
  ReplaceChildNode(parent, first, row);
  AppendChildNode(row, first);
  AppendChildNode(row, second);
  return row;
}

/*
** A group the range enters from outside (from before it, or from inside to
** past its content's end; a radical only from before it) loses its signs:
** its content takes its place. When the range started inside, the group's
** first position counts as removed in front of the start.
*/
MarkupNode* CutGroup(MarkupNode* group, int32_t s, CutState* c) {
  const int32_t n = group->firstChild ? group->firstChild->positions : 0;
  CutPart(group->firstChild, s + 1, c);
  const bool fromBefore = c->start <= s;
  const bool pastContent = c->start > s && c->end > s + n + 1;
  const bool loses = fromBefore || (pastContent && group->kind != kRootNode);
  if (!loses || c->counting) return group;
  MarkupNode* content = group->firstChild;
  if (pastContent) c->removedBefore += 1;
  if (!content) return group;
  group->firstChild = nullptr;
  content->parent = nullptr;
  content->nextSibling = nullptr;
  if (MarkupNode* parent = group->parent) {
    ReplaceChildNode(parent, group, content);
    MarkLinked(content);
  } else {
    *c->root = content;
  }
  FreeMarkupNode(group);
  return content;
}

MarkupNode* CutIn(MarkupNode* node, int32_t n0, CutState* c) {
  switch (node->kind) {
    case kTextRunNode: CutCharacters(node, n0, c); return node;
    case kRowNode:
    case kStyleSpanNode: {
      int32_t position = n0;
      for (MarkupNode* child = node->firstChild; child;) {
        MarkupNode* next = child->nextSibling;
        const int32_t n = child->positions;
        CutPart(child, position, c);
        position += n;
        child = next;
      }
      return node;
    }
    case kLineStackNode: CutLines(node, n0, c); return node;
    case kFractionNode: {
      MarkupNode* numerator = node->firstChild;
      MarkupNode* denominator = numerator ? numerator->nextSibling : nullptr;
      const int32_t a = numerator ? numerator->positions : 0;
      CutPart(numerator, n0 + 1, c);
      CutPart(denominator, n0 + a + 2, c);
      return node;
    }
    case kSuperscriptNode:
    case kSubscriptNode: {
      MarkupNode* base = node->firstChild;
      MarkupNode* script = base ? base->nextSibling : nullptr;
      const int32_t a = base ? base->positions : 0;
      CutPart(base, n0, c);
      CutPart(script, n0 + a + 1, c);
      return node;
    }
    default:
      return IsGroup(node) ? CutGroup(node, n0, c) : node;
  }
}

// --- The removed part ---

MarkupNode* CopyRange(const MarkupNode* node, int32_t n0, int32_t s, int32_t e, bool* failed);

/* Whether one of a structure's own positions lies in the range [s, e). */
bool CoversOwnPosition(const int32_t* own, int32_t count, int32_t s, int32_t e) {
  for (int32_t k = 0; k < count; ++k) {
    if (own[k] >= s && own[k] < e) return true;
  }
  return false;
}

/* What a range inside one part of a structure takes: the copy of that part's piece alone. */
MarkupNode* CopyWithinPart(const MarkupNode* const* parts, const int32_t* starts, int32_t count, int32_t s, int32_t e,
                           bool* failed) {
  for (int32_t k = 0; k < count; ++k) {
    if (parts[k] && s >= starts[k] && e <= starts[k] + parts[k]->positions) {
      return CopyRange(parts[k], starts[k], s, e, failed);
    }
  }
  return nullptr;
}

/* A new node of the node's kind holding the copies of what the range takes from each part. */
MarkupNode* CopyParts(const MarkupNode* node, const MarkupNode* parts[2], const int32_t starts[2], int32_t count,
                      int32_t s, int32_t e, bool questionRuns, bool* failed) {
  MarkupNode* copy = CloneNode(node);
  if (!copy) {
    *failed = true;
    return nullptr;
  }
  for (int32_t k = 0; k < count; ++k) {
    MarkupNode* piece = parts[k] ? CopyRange(parts[k], starts[k], s, e, failed) : nullptr;
    if (!piece && !*failed) piece = questionRuns ? NewQuestionRun(nullptr) : NewEmptyRow(nullptr);
    if (!piece) {
      *failed = true;
      FreeMarkupNode(copy);
      return nullptr;
    }
    AppendChildNode(copy, piece);
  }
  return copy;
}

/*
** A copy of what the range [s, e) takes from the node (which starts at
** n0): a whole node, the characters of a run, the pieces of a container's
** children, a line stack of the lines' pieces (a soft break's character
** ends its removed line, and the next continues it), a structure of its
** parts' pieces. Null when the range takes nothing (or memory is short:
** *failed is set).
*/
MarkupNode* CopyRange(const MarkupNode* node, int32_t n0, int32_t s, int32_t e, bool* failed) {
  const int32_t n = node->positions;
  if (*failed || n <= 0 || n0 >= e || n0 + n <= s) return nullptr;  // a node's own positions are [n0, n0 + n)
  if (n0 >= s && n0 + n <= e) {
    MarkupNode* copy = DuplicateSubtree(node);
    if (!copy) *failed = true;
    return copy;
  }
  switch (node->kind) {
    case kTextRunNode: {
      const std::string_view text = NodeTextView(node);
      const size_t a = RunCharOffset(node, std::clamp(s - n0, 0, n));
      const size_t b = RunCharOffset(node, std::clamp(e - n0, 0, n));
      if (a >= b) return nullptr;
      MarkupNode* run = NewTextRun(text.substr(a, b - a));
      if (!run) *failed = true;
      return run;
    }
    case kRowNode:
    case kStyleSpanNode: {
      MarkupNode* copy = CloneNode(node);
      if (!copy) {
        *failed = true;
        return nullptr;
      }
      int32_t position = n0;
      for (const MarkupNode* c = node->firstChild; c; c = c->nextSibling) {
        if (MarkupNode* piece = CopyRange(c, position, s, e, failed)) AppendChildNode(copy, piece);
        if (*failed) break;
        position += c->positions;
      }
      if (*failed || !copy->firstChild) {
        FreeMarkupNode(copy);
        return nullptr;
      }
      return copy;
    }
    case kLineStackNode: {
      MarkupNode* copy = CloneNode(node);
      if (!copy) {
        *failed = true;
        return nullptr;
      }
      int32_t position = n0, index = 0;
      MarkupNode* pending = nullptr;  // the removed line a soft break continues
      for (const MarkupNode* line = node->firstChild; line && !*failed; line = line->nextSibling, ++index) {
        const int32_t boundary = position + line->positions;
        MarkupNode* piece = CopyRange(line, position, s, e, failed);
        const bool boundaryIn = line->nextSibling && boundary >= s && boundary < e;
        if (!piece && !*failed && (boundaryIn || (position >= s && position < e))) piece = NewEmptyRow(nullptr);
        if (piece && pending) {
          pending = JoinInRow(copy, pending, piece);
          if (!pending) {
            *failed = true;
            break;
          }
        } else if (piece) {
          AppendChildNode(copy, piece);
          pending = nullptr;
        }
        const uint8_t code = LineBreakCode(node, index);
        if (boundaryIn && code != 0 && (pending || LastChild(copy))) {
          char text[4];
          const int32_t length = BreakCodeText(code, text);
          MarkupNode* target = pending ? pending : LastChild(copy);
          pending = JoinInRow(copy, target, NewTextRun(std::string_view(text, static_cast<size_t>(length))));
          if (!pending) {
            *failed = true;
            break;
          }
        } else if (!boundaryIn) {
          pending = nullptr;
        }
        position = boundary + 1;
      }
      if (*failed || !copy->firstChild) {
        FreeMarkupNode(copy);
        return nullptr;
      }
      if (LineStackNode* stack = AsLineStack(copy)) {
        stack->wrapWidth = 0;  // the removed lines are hard lines
        stack->codeCount = 0;
      }
      return copy;
    }
    case kFractionNode: {
      // Own positions: before it, between its parts, after the denominator.
      const MarkupNode* parts[2] = {node->firstChild, node->firstChild ? node->firstChild->nextSibling : nullptr};
      const int32_t a = parts[0] ? parts[0]->positions : 0;
      const int32_t starts[2] = {n0 + 1, n0 + a + 2};
      const int32_t own[3] = {n0, n0 + a + 1, n0 + n - 1};
      if (!CoversOwnPosition(own, 3, s, e)) return CopyWithinPart(parts, starts, 2, s, e, failed);
      return CopyParts(node, parts, starts, 2, s, e, true, failed);
    }
    case kSuperscriptNode:
    case kSubscriptNode: {
      // Own positions: after the base, after the script.
      const MarkupNode* parts[2] = {node->firstChild, node->firstChild ? node->firstChild->nextSibling : nullptr};
      const int32_t a = parts[0] ? parts[0]->positions : 0;
      const int32_t starts[2] = {n0, n0 + a + 1};
      const int32_t own[2] = {n0 + a, n0 + n - 1};
      if (!CoversOwnPosition(own, 2, s, e)) return CopyWithinPart(parts, starts, 2, s, e, failed);
      return CopyParts(node, parts, starts, 2, s, e, false, failed);
    }
    default:
      if (IsGroup(node)) {
        const MarkupNode* content = node->firstChild;
        const int32_t c = content ? content->positions : 0;
        const bool fromBefore = s <= n0;
        const bool pastContent = s > n0 && e > n0 + c + 1;
        const bool loses = fromBefore || (pastContent && node->kind != kRootNode);
        MarkupNode* piece = content ? CopyRange(content, n0 + 1, s, e, failed) : nullptr;
        if (!loses || *failed) return piece;
        const MarkupNode* parts[1] = {content};
        const int32_t starts[1] = {n0 + 1};
        FreeMarkupNode(piece);
        return CopyParts(node, parts, starts, 1, s, e, false, failed);
      }
      return nullptr;
  }
}

}  // namespace

bool DeleteRange(MarkupNode** root, int32_t* start, int32_t* end, const TextContext* context,
                 MarkupNode* replacement, MarkupNode** removed) {
  if (removed) *removed = nullptr;
  if (!*root) return false;
  Recount(*root);
  int32_t s = std::clamp(std::min(*start, *end), 0, (*root)->positions);
  int32_t e = std::clamp(std::max(*start, *end), 0, (*root)->positions);
  if (s == e) {
    if (replacement && !InsertNodeAt(root, &s, context, replacement, true)) return false;
    *start = *end = s;
    return true;
  }
  // The ends become boundaries between leaves (the text stays as it is).
  MarkupNode* leaf = nullptr;
  int32_t atStart = 0;
  if (SplitAtPosition(root, e, context, &leaf, &atStart) < 0 || SplitAtPosition(root, s, context, &leaf, &atStart) < 0) {
    return false;
  }
  Recount(*root);
  bool failed = false;
  MarkupNode* copy = removed ? CopyRange(*root, 0, s, e, &failed) : nullptr;
  if (failed) return false;

  CutState c;
  c.start = s;
  c.end = e;
  c.counting = true;
  c.emptiesNeeded = c.rowsNeeded = 0;
  c.lineSlots = c.slotsUsed = 0;
  c.slots = nullptr;
  c.replacement = nullptr;
  c.root = root;
  c.removedBefore = 0;
  if (Covers(c, 0, (*root)->positions)) {
    ++c.emptiesNeeded;
  } else {
    CutIn(*root, 0, &c);
  }
  // Everything the cut needs, made first; the row for a replacement that finds no place too.
  bool made = true;
  for (int32_t i = 0; i < c.emptiesNeeded && made; ++i) {
    MarkupNode* empty = NewMarkupNode(kEmptyNode, nullptr, 0);
    made = empty && c.empties.Push(empty);
    if (empty && !made) FreeMarkupNode(empty);
  }
  for (int32_t i = 0; i < c.rowsNeeded + 1 && made; ++i) {
    MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
    made = row && c.rows.Push(row);
    if (row && !made) FreeMarkupNode(row);
  }
  if (made && c.lineSlots > 0) {
    c.slots = static_cast<LineSlot*>(EngineAlloc(static_cast<size_t>(c.lineSlots) * sizeof(LineSlot), 0));
    made = c.slots != nullptr;
  }
  auto freePool = [&] {
    while (!c.empties.Empty()) FreeMarkupNode(c.TakeEmpty());
    while (!c.rows.Empty()) FreeMarkupNode(c.TakeRow());
    EngineFree(c.slots);
    c.slots = nullptr;
  };
  if (!made) {
    freePool();
    FreeMarkupNode(copy);
    return false;
  }
  // From here on nothing can fail.
  c.counting = false;
  c.replacement = replacement;
  if (Covers(c, 0, (*root)->positions)) {
    CutWhole(*root, &c);
  } else {
    CutIn(*root, 0, &c);
  }
  *root = TopOf(*root);
  MarkNodeDirty(*root);
  Recount(*root);
  const int32_t at = std::clamp(s - c.removedBefore, 0, (*root)->positions);
  if (c.replacement) {
    InsertAtWithRow(root, at, context, c.replacement, c.TakeRow());
    *root = TopOf(*root);
    Recount(*root);
  }
  freePool();
  *start = *end = std::clamp(at, 0, (*root)->positions);
  if (removed) *removed = copy;
  return true;
}

namespace {

bool InsertAtWithRow(MarkupNode** root, int32_t position, const TextContext* context, MarkupNode* node,
                     MarkupNode* row) {
  MarkupNode* reference = nullptr;
  bool before = true;
  if (position >= (*root)->positions) {
    int32_t x = 0, y = 0;
    reference = LastLeafThrough(*root, kCaretIntoLastChild, &x, &y);
    before = false;
  } else {
    // After the cut the position is a boundary: the leaf (or structure) there takes the node before it.
    RangeWalkFrame f = FrameAt(context, position, kWalkSplit);
    WalkRangeStep(*root, &f);
    reference = f.foundLeaf;
    before = f.foundAtStart != 0 || !reference;
    if (!reference) {
      int32_t x = 0, y = 0;
      reference = LastLeafThrough(*root, kCaretIntoLastChild, &x, &y);
      before = false;
    }
  }
  MarkupNode* anchor = InsertionAnchor(reference, &before);
  InsertWithRow(node, anchor, before, row);
  return true;
}

// --- Styles ---

struct StyleApplication {
  TextStyle style;
  bool failed;
};

/* Wraps a leaf that lacks some of the style in a span of what it lacks, with the leaf's metrics. */
void StyleLeaf(MarkupNode* leaf, RangeWalkFrame* f) {
  auto* a = static_cast<StyleApplication*>(f->user);
  TextStyle reduced = a->style;
  if (ReduceTextStyle(&reduced, f->context.style)) return;
  MarkupNode* span = NewMarkupNode(kStyleSpanNode, nullptr, 0);
  if (!span) {
    a->failed = true;
    return;
  }
  static_cast<StyleSpanNode*>(span)->style = reduced;
  const MarkupNode metrics = *leaf;
  WrapInParent(leaf, span);
  span->x = metrics.x;
  span->y = metrics.y;
  span->width = metrics.width;
  span->overhang = metrics.overhang;
  span->alignAscent = metrics.alignAscent;
  span->ascent = metrics.ascent;
  span->descent = metrics.descent;
  span->positions = metrics.positions;
  MarkForNormalize(span);
}

}  // namespace

bool ApplyStyleToRange(MarkupNode** root, const TextContext* context, int32_t start, int32_t end,
                       const TextStyle& style) {
  if (!*root) return false;
  if (start > end) std::swap(start, end);
  if (start == end) return true;
  MarkupNode* leaf = nullptr;
  int32_t atStart = 0;
  if (SplitAtPosition(root, end, context, &leaf, &atStart) < 0 ||
      SplitAtPosition(root, start, context, &leaf, &atStart) < 0) {
    return false;
  }
  StyleApplication application = {style, false};
  if (start < end) {
    RangeWalkFrame f = {};
    f.context = *context;
    f.start = start;
    f.end = end;
    f.mode = kWalkLeaves;
    f.leaf = StyleLeaf;
    f.user = &application;
    f.status = 1;
    WalkRangeStep(*root, &f);
  }
  *root = TopOf(*root);
  *root = NormalizeMarkup(*root, &context->style);
  if ((*root)->dirty != kNodeClean) MeasureMarkup(*root, context);
  return !application.failed;
}
