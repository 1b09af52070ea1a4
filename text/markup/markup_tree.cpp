// Generic operations on mark-up trees: create, link, unlink, free and copy
// nodes, dirty and normalise marks, and text positions.
#include <cstring>

#include "core/base/engine_memory.h"
#include "text/markup/markup_node.h"
#include "text/markup/node_kind_ops.h"
#include "text/markup/node_memory.h"

namespace {

/* Unlinks the node from its parent's children (no marks); the node keeps no sibling link. */
void Unlink(MarkupNode* node) {
  if (MarkupNode* parent = node->parent) {
    // The child link is null when the parent does not list this node. The list then stays as it
    // is, and only the node's own links are cleared below.
    MarkupNode** link = ChildLink(parent, node);
    if (*link) *link = node->nextSibling;
  }
  node->parent = nullptr;
  node->nextSibling = nullptr;
}

/* Runs Destruct and frees the record. */
void DestroyNode(MarkupNode* node) {
  const NodeKind* kind = KindOf(node);
  if (kind && kind->destruct) kind->destruct(node);
  FreeNodeBlock(node, static_cast<size_t>(kind->instanceSize));
}

/*
** Frees a node and its descendants without touching anything outside the
** subtree. Iterative: descends to a leaf through first children, frees it,
** and moves to its next sibling or back to its parent, so the depth of the
** tree never reaches the stack.
*/
void FreeSubtree(MarkupNode* top) {
  MarkupNode* n = top;
  for (;;) {
    while (n->firstChild) n = n->firstChild;
    MarkupNode* parent = n->parent;
    MarkupNode* next = n->nextSibling;
    FetchNodeLinks(next);  // the next sibling's first child while this node is freed
    // Compared before the record is freed. The loop ends at top without following its parent or
    // sibling, so both may still be set.
    const bool last = n == top;
    DestroyNode(n);
    if (last) return;
    // With children A and B, freeing A makes B the first child. Freeing B leaves null, so the
    // parent is then a leaf and is freed in its turn.
    parent->firstChild = next;  // n was its parent's first child
    n = next ? next : parent;
  }
}

}  // namespace

// Walks the address of each link rather than the nodes, so callers can overwrite *link without a
// special case for the first child.
MarkupNode** ChildLink(MarkupNode* parent, const MarkupNode* child) {
  MarkupNode** link = &parent->firstChild;
  while (*link && *link != child) link = &(*link)->nextSibling;
  return link;
}

MarkupNode* NewMarkupNode(int32_t kind, MarkupNode* parent, int32_t userWord) {
  const NodeKind* k = GetNodeKind(kind);
  if (!k || kind == kPlaceholderNode) return nullptr;
  // The zero fill gives null links and a clean mark, which the later linking, marking and freeing
  // rely on.
  auto* node = static_cast<MarkupNode*>(NewNodeBlock(static_cast<size_t>(k->instanceSize), kAllocZeroFill));
  if (!node) return nullptr;
  node->kind = kind;
  node->userWord = userWord;
  node->normalize = 1;
  // A failed construct gets only its block freed. Destruct does not run, so construct itself has
  // to release whatever it took before answering 0.
  if (k->construct && !k->construct(node)) {
    FreeNodeBlock(node, static_cast<size_t>(k->instanceSize));
    return nullptr;
  }
  // Linked before it is marked, so that the mark climbs into the new ancestors.
  if (parent) AppendChildNode(parent, node);
  MarkNodeDirty(node);
  return node;
}

void FreeMarkupNode(MarkupNode* node) {
  if (!node) return;
  MarkupNode* parent = node->parent;
  if (parent) {
    Unlink(node);
    MarkForNormalize(parent);
    MarkNodeDirty(parent);
  }
  node->nextSibling = nullptr;
  FreeSubtree(node);
}

// Frees a whole sibling list without updating or marking the old parent. The caller must make sure
// that no parent still points at the list.
void FreeNodeChain(MarkupNode* first) {
  while (first) {
    MarkupNode* next = first->nextSibling;
    first->nextSibling = nullptr;
    first->parent = nullptr;
    FreeSubtree(first);
    first = next;
  }
}

// Walks to the end of the list on each call and sets no marks. The answer is the parent, or the
// node itself when there is no parent.
MarkupNode* AppendChildNode(MarkupNode* parent, MarkupNode* node) {
  if (!parent) return node;
  node->parent = parent;
  node->nextSibling = nullptr;
  MarkupNode** link = &parent->firstChild;
  while (*link) link = &(*link)->nextSibling;
  *link = node;
  return parent;
}

// Puts newParent in the node's slot and makes the node its only child. Any children or links
// newParent had are overwritten, so it must come in empty and unlinked.
void WrapInParent(MarkupNode* node, MarkupNode* newParent) {
  MarkupNode* oldParent = node->parent;
  if (oldParent) {
    MarkupNode** link = ChildLink(oldParent, node);
    newParent->parent = oldParent;
    newParent->nextSibling = node->nextSibling;
    *link = newParent;
  } else {
    newParent->parent = nullptr;
    newParent->nextSibling = nullptr;
  }
  node->parent = newParent;
  node->nextSibling = nullptr;
  newParent->firstChild = node;
  // Each of the three is marked by its own call, because marking a node that is already dirty
  // returns without reaching its ancestors.
  if (oldParent) MarkNodeDirty(oldParent);
  MarkNodeDirty(newParent);
  MarkNodeDirty(node);
}

// The child is unlinked but not freed, so it passes to the caller. A null replacement just removes
// it. The replacement must not still be linked elsewhere, since its links are overwritten.
void ReplaceChildNode(MarkupNode* parent, MarkupNode* child, MarkupNode* replacement) {
  if (!parent || !child || child->parent != parent) return;
  MarkupNode** link = ChildLink(parent, child);
  if (replacement) {
    replacement->parent = parent;
    replacement->nextSibling = child->nextSibling;
    *link = replacement;
  } else {
    *link = child->nextSibling;
  }
  child->parent = nullptr;
  child->nextSibling = nullptr;
  MarkForNormalize(parent);
  MarkNodeDirty(parent);
}

// Splices the children into the node's place and frees only the node. Answers the first child, or
// null if there was none. Without a parent, the children stay chained as parentless siblings.
MarkupNode* UnwrapNode(MarkupNode* node) {
  MarkupNode* first = node->firstChild;
  MarkupNode* parent = node->parent;
  MarkupNode* last = nullptr;
  for (MarkupNode* c = first; c; c = c->nextSibling) {
    c->parent = parent;
    last = c;
  }
  node->firstChild = nullptr;
  if (parent) {
    MarkupNode** link = ChildLink(parent, node);
    if (first) {
      *link = first;
      last->nextSibling = node->nextSibling;
    } else {
      *link = node->nextSibling;
    }
    node->parent = nullptr;
    node->nextSibling = nullptr;
    MarkForNormalize(parent);
    MarkNodeDirty(parent);
  }
  for (MarkupNode* c = first; c; c = c->nextSibling) {
    MarkNodeDirty(c);
    // After the splice the last child leads on to the node's former siblings, which have not
    // changed and must not be marked.
    if (c == last) break;
  }
  DestroyNode(node);
  return first;
}

namespace {

/* The node's ancestors in state 0 become 2, stopping at the first marked. */
void MarkAncestorsHoldingChange(MarkupNode* node) {
  // Stopping early relies on the rule that a marked node has only marked ancestors.
  for (MarkupNode* a = node->parent; a && a->dirty == kNodeClean; a = a->parent) a->dirty = kDescendantDirty;
}

}  // namespace

void MarkNodeDirty(MarkupNode* node) {
  if (!node || node->dirty == kNodeDirty) return;
  node->dirty = kNodeDirty;
  MarkAncestorsHoldingChange(node);
}

void MarkNodeHoldingChange(MarkupNode* node) {
  if (!node || node->dirty != kNodeClean) return;
  node->dirty = kDescendantDirty;
  MarkAncestorsHoldingChange(node);
}

// Goes through the children even when the node is already dirty, since a dirty node can have clean
// descendants.
void MarkSubtreeDirty(MarkupNode* node) {
  if (!node) return;
  MarkNodeDirty(node);
  for (MarkupNode* c = node->firstChild; c; c = c->nextSibling) MarkSubtreeDirty(c);
}

void MarkForNormalize(MarkupNode* node) {
  // Unlike the dirty marks, this climbs to the root without stopping at an ancestor that is
  // already flagged.
  for (MarkupNode* a = node; a; a = a->parent) a->normalize = 1;
}

MarkupNode* CloneNode(const MarkupNode* node) {
  const NodeKind* kind = KindOf(node);
  if (!kind) return nullptr;
  MarkupNode* copy = NewMarkupNode(node->kind, nullptr, node->userWord);
  if (!copy) return nullptr;
  if (kind->copyData && !kind->copyData(copy, node)) {
    // Destruct runs on the half-copied node here, so copyData must leave it in a state that can be
    // destroyed when it fails.
    FreeMarkupNode(copy);
    return nullptr;
  }
  return copy;
}

MarkupNode* DuplicateSubtree(const MarkupNode* node) {
  MarkupNode* copy = CloneNode(node);
  if (!copy) return nullptr;
  MarkupNode* tail = nullptr;
  for (const MarkupNode* c = node->firstChild; c; c = c->nextSibling) {
    MarkupNode* child = DuplicateSubtree(c);
    if (!child) {
      // Frees the copies linked so far along with their parent, so a failure leaves nothing
      // behind.
      FreeMarkupNode(copy);
      return nullptr;
    }
    child->parent = copy;
    if (tail) {
      tail->nextSibling = child;
    } else {
      copy->firstChild = child;
    }
    tail = child;
  }
  return copy;
}

int32_t ChildCount(const MarkupNode* node) {
  int32_t n = 0;
  for (const MarkupNode* c = node ? node->firstChild : nullptr; c; c = c->nextSibling) ++n;
  return n;
}

MarkupNode* ChildAt(const MarkupNode* node, int32_t index) {
  if (!node || index < 0) return nullptr;
  MarkupNode* c = node->firstChild;
  while (c && index-- > 0) c = c->nextSibling;
  return c;
}

MarkupNode* LastChild(const MarkupNode* node) {
  MarkupNode* c = node ? node->firstChild : nullptr;
  while (c && c->nextSibling) c = c->nextSibling;
  return c;
}

int32_t NodeTextPosition(const MarkupNode* node) {
  if (!node || !node->parent) return 0;
  const NodeKind* kind = KindOf(node->parent);
  // A parent kind without childPosition is passed over, and the question is asked again for the
  // parent itself, one level up.
  if (!kind || !kind->childPosition) return NodeTextPosition(node->parent);
  return kind->childPosition(node->parent, node);
}

// For children of 3, 0 and 2 positions and start 0, position 2 gives the first child, position 3
// the third and position 5 null. The child without positions is passed over.
MarkupNode* ChildAtPosition(const MarkupNode* node, int32_t start, int32_t position) {
  for (MarkupNode* c = node ? node->firstChild : nullptr; c; c = c->nextSibling) {
    start += c->positions;
    if (start > position) return c;
  }
  return nullptr;
}

void CountTreePositions(MarkupNode* root) {
  // A clean node's subtree is skipped, so its stored counts stand. Children are counted before
  // their parent, whose count may be built from theirs.
  if (!root || root->dirty == kNodeClean) return;
  for (MarkupNode* c = root->firstChild; c; c = c->nextSibling) CountTreePositions(c);
  const NodeKind* kind = KindOf(root);
  if (kind && kind->countPositions) kind->countPositions(root);
}

int32_t NodeNeedsParentheses(const MarkupNode* node) {
  const NodeKind* kind = KindOf(node);
  return kind && kind->needsParentheses ? kind->needsParentheses(node) : 0;
}

int32_t NodeIsFixedPart(const MarkupNode* node, const MarkupNode* child) {
  const NodeKind* kind = KindOf(node);
  return kind && kind->isFixedPart ? kind->isFixedPart(node, child) : 0;
}

// Without an operation of the kind's own, the height is the node's alignAscent, and *offset is
// left as the caller set it.
int32_t NodeEdgeAlignment(const MarkupNode* node, int32_t side, int32_t* offset, int32_t* height) {
  const NodeKind* kind = KindOf(node);
  if (kind && kind->edgeAlignment) return kind->edgeAlignment(node, side, offset, height);
  *height = node ? node->alignAscent : 0;
  return 1;
}

MarkupNode* NewEmptyRow(MarkupNode* parent) {
  MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
  if (!row) return nullptr;
  // The row is completed before it is linked, so running out of memory leaves the parent's
  // children unchanged.
  if (!NewMarkupNode(kEmptyNode, row, 0)) {
    FreeMarkupNode(row);
    return nullptr;
  }
  if (parent) AppendChildNode(parent, row);
  return row;
}
