// Choices: several alternative trees of which one is shown (values that can
// be rendered more than one way). The alternatives are separate trees owned
// by the choice; the shown one is laid out and drawn as a tree of its own at
// the choice's place.
#include <cstring>
#include <limits>

#include "core/base/engine_memory.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/node_kind_ops.h"

namespace {

bool GrowAlternatives(ChoiceNode* choice, int32_t needed) {
  if (needed <= choice->capacity) return true;
  if (needed > std::numeric_limits<int32_t>::max() - kChoiceGrowth) return false;
  int32_t capacity = choice->capacity;
  while (capacity < needed) capacity += kChoiceGrowth;
  void* block = choice->alternatives;
  if (!EngineRealloc(&block, static_cast<size_t>(capacity) * sizeof(ChoiceAlternative), true)) return false;
  choice->alternatives = static_cast<ChoiceAlternative*>(block);
  choice->capacity = capacity;
  return true;
}

ChoiceAlternative* ShownEntry(const ChoiceNode* choice) {
  if (choice->shown < 1 || choice->shown > choice->count) return nullptr;
  return &choice->alternatives[choice->shown - 1];
}

}  // namespace

int32_t ChoiceConstruct(MarkupNode* node) {
  auto* choice = static_cast<ChoiceNode*>(node);
  choice->alternatives = static_cast<ChoiceAlternative*>(
      EngineAlloc(kChoiceGrowth * sizeof(ChoiceAlternative), kAllocZeroFill));
  if (!choice->alternatives) return 0;
  choice->capacity = kChoiceGrowth;
  return 1;
}

void ChoiceDestruct(MarkupNode* node) {
  auto* choice = static_cast<ChoiceNode*>(node);
  for (int32_t i = 0; i < choice->count; ++i) FreeMarkupNode(choice->alternatives[i].tree);
  EngineFree(choice->alternatives);
  choice->alternatives = nullptr;
  choice->count = choice->capacity = choice->shown = 0;
}

/*
** Every alternative is marked as needing layout; the shown one is laid out
** in the choice's context and gives the choice its metrics and one
** position. With nothing shown everything is 0. The shown tree is laid out
** whole unless the choice itself is unchanged (only its shown tree's marked
** nodes changed, as RefreshShownAlternative says) and the tree was laid out in
** this place before: then only its marked nodes are.
*/
int32_t ChoiceMeasure(MarkupNode* node, const TextContext* context) {
  auto* choice = static_cast<ChoiceNode*>(node);
  const NodeMetrics before = MetricsOf(node);
  ChoiceAlternative* shown = ShownEntry(choice);
  const bool onlyMarked = node->dirty == kDescendantDirty && shown && !shown->needsLayout;
  for (int32_t i = 0; i < choice->count; ++i) choice->alternatives[i].needsLayout = 1;
  MarkupNode* tree = shown ? shown->tree : nullptr;
  if (tree) {
    if (!onlyMarked) MarkSubtreeDirty(tree);
    MeasureMarkup(tree, context);
    shown->needsLayout = 0;
    node->width = tree->width;
    node->overhang = tree->overhang;
    node->alignAscent = tree->alignAscent;
    node->ascent = tree->ascent;
    node->descent = tree->descent;
    node->positions = 1;
  } else {
    node->width = node->overhang = node->alignAscent = node->ascent = node->descent = 0;
    node->positions = 0;
  }
  return MetricsChanged(before, node);
}

void ChoiceDraw(MarkupNode* node, const TextContext* context) {
  auto* choice = static_cast<ChoiceNode*>(node);
  ChoiceAlternative* shown = ShownEntry(choice);
  if (!shown || !shown->tree) return;
  if (shown->needsLayout) {
    MarkSubtreeDirty(shown->tree);
    MeasureMarkup(shown->tree, context);
    shown->needsLayout = 0;
  }
  DrawMarkup(shown->tree, context);
}

/* A deep copy of every alternative; on failure the copy keeps none of them. */
int32_t ChoiceCopyData(MarkupNode* copy, const MarkupNode* source) {
  auto* to = static_cast<ChoiceNode*>(copy);
  const auto* from = static_cast<const ChoiceNode*>(source);
  if (!GrowAlternatives(to, from->count)) return 0;
  for (int32_t i = 0; i < from->count; ++i) {
    MarkupNode* tree = from->alternatives[i].tree ? DuplicateSubtree(from->alternatives[i].tree) : nullptr;
    if (from->alternatives[i].tree && !tree) {
      for (int32_t j = 0; j < i; ++j) FreeMarkupNode(to->alternatives[j].tree);
      to->count = 0;
      return 0;
    }
    to->alternatives[i] = {tree, 1};
  }
  to->count = from->count;
  to->shown = from->shown;
  return 1;
}

int32_t ChoiceEdgeAlignment(const MarkupNode* node, int32_t side, int32_t* offset, int32_t* height) {
  const MarkupNode* tree = ShownAlternative(node);
  if (!tree) {
    *height = 0;
    return 1;
  }
  return NodeEdgeAlignment(tree, side, offset, height);
}

int32_t ChoiceNeedsParentheses(const MarkupNode* node) { return NodeNeedsParentheses(ShownAlternative(node)); }

int32_t ChoiceCountPositions(MarkupNode* node) {
  node->positions = ShownAlternative(node) ? 1 : 0;
  return node->positions;
}

// --- The choice interface ----------------------------------------------------------

int32_t AddAlternative(MarkupNode* node, MarkupNode* tree) {
  ChoiceNode* choice = AsChoice(node);
  if (!choice || !tree || tree->parent) return 0;
  if (!GrowAlternatives(choice, choice->count + 1)) return 0;
  choice->alternatives[choice->count++] = {tree, 1};
  return choice->count;
}

int32_t AlternativeCount(const MarkupNode* node) {
  const ChoiceNode* choice = AsChoice(node);
  return choice ? choice->count : 0;
}

MarkupNode* AlternativeAt(const MarkupNode* node, int32_t n) {
  const ChoiceNode* choice = AsChoice(node);
  if (!choice || n < 1 || n > choice->count) return nullptr;
  return choice->alternatives[n - 1].tree;
}

void RemoveAlternative(MarkupNode* node, int32_t n) {
  ChoiceNode* choice = AsChoice(node);
  if (!choice || n < 1 || n > choice->count) return;
  FreeMarkupNode(choice->alternatives[n - 1].tree);
  std::memmove(&choice->alternatives[n - 1], &choice->alternatives[n],
               static_cast<size_t>(choice->count - n) * sizeof(ChoiceAlternative));
  --choice->count;
  choice->shown = 0;
  MarkNodeDirty(node);
}

MarkupNode* ShownAlternative(const MarkupNode* node) {
  const ChoiceNode* choice = AsChoice(node);
  if (!choice) return nullptr;
  const ChoiceAlternative* shown = ShownEntry(choice);
  return shown ? shown->tree : nullptr;
}

int32_t ShownAlternativeIndex(const MarkupNode* node) {
  const ChoiceNode* choice = AsChoice(node);
  return choice ? choice->shown : 0;
}

void RefreshAlternative(MarkupNode* node, int32_t n) {
  ChoiceNode* choice = AsChoice(node);
  if (!choice || n != choice->shown) return;
  const ChoiceAlternative* shown = ShownEntry(choice);
  if (shown && shown->tree && shown->tree->dirty != kNodeClean) MarkNodeDirty(node);
}

/*
** The choice holds a changed node without being changed itself (its context
** and its shown alternative the same): marked so, with its ancestors, a
** layout from the root reaches it; a choice already marked is left as it is.
*/
void RefreshShownAlternative(MarkupNode* node) {
  if (AsChoice(node)) MarkNodeHoldingChange(node);  // the alternatives' block is read by the layout, not here
}
