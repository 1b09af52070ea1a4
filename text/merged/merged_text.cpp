// Merged text's references and value slots, their rendering and refresh,
// the compute functions of rows 77 and 90, and the merge interfaces of
// captions and geometric kinds.
#include "text/merged/merged_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "core/base/engine_memory.h"
#include "core/base/list_pool.h"
#include "core/model/construction_codes.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_kinds.h"
#include "core/model/object_queries.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "text/drawing/caption_text.h"
#include "text/editing/merge_interface.h"
#include "text/labels/captions.h"
#include "text/labels/label_composer.h"
#include "text/labels/object_text.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

constexpr int32_t kTypeAnalyticText = 21;
constexpr int32_t kTypeFunction = 54;
// Bounds are 16-bit, with a maximum of 32767, so a centre held to 30000 leaves 2767 units for half
// of the text's width or height.
constexpr double kScreenLimit = 30000.0;

/* Calls visit for every choice node of the tree (not inside alternatives), in tree order. */
template <class Visit>
void ForEachReference(MarkupNode* node, Visit&& visit) {
  // Siblings are walked by the loop and children by recursion. The next sibling is read after the
  // visit, so visit may change a node's alternatives but must not unlink or free the node.
  for (MarkupNode* n = node; n; n = n->nextSibling) {
    if (n->kind == kChoiceNode) {
      visit(n);
    } else {
      ForEachReference(n->firstChild, visit);
    }
  }
}

CaptionText* MergedText(SketchObject* merged) { return IsMergedText(merged) ? CaptionTextOf(merged) : nullptr; }

// Zero for a null cache, so the slot loops simply do nothing before the first binding.
int32_t SlotCount(const TextCache* cache) { return cache ? cache->count / kValueSlotItems : 0; }

// The cache item holds the object's address as an integer, stored by BindMergedSlots. It is null
// for a reference that could not be resolved, so callers test it.
SketchObject* SlotObject(const TextCache* cache, int32_t slot) {
  return reinterpret_cast<SketchObject*>(CacheItem(cache, slot * kValueSlotItems + kSlotObject));
}

// Alternatives count from 1. Taking out the first until none remain avoids tracking positions that
// shift, and a count of zero is what makes RefreshMergedValues render the node again.
void EmptyAlternatives(MarkupNode* node) {
  while (AlternativeCount(node) > 0) RemoveAlternative(node, 1);
  MarkNodeDirty(node);
}

/* Whether the slots must be bound: no cache for the references, or a slot without its node. */
bool NeedsBinding(SketchObject* merged) {
  const CaptionText* text = CaptionTextOf(merged);
  const int32_t items = CountMergedReferences(merged);
  if (!text || items == 0) return false;
  // Two references need 8 items, so a cache of 4 is bound anew. The stored objects are not
  // compared with the parents: code that changes parents while the references stay the same must
  // call BindMergedSlots itself.
  if (!text->cache || text->cache->count != items) return true;
  for (int32_t s = 0; s < SlotCount(text->cache); ++s) {
    if (!CacheNode(text->cache, s * kValueSlotItems + kSlotNode)) return true;
  }
  return false;
}

/* Writes a style span without its font and size; its children as usual. */
int32_t FlattenSpanCallout(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options) {
  const StyleSpanNode* span = AsStyleSpan(node);
  const NodeKind* kind = GetNodeKind(kStyleSpanNode);
  if (!span || !kind) return 0;
  // The zeroed font and size go into a local copy, so the caption's own tree is unchanged by being
  // written.
  StyleSpanNode reduced = *span;
  reduced.style.font = 0;
  reduced.style.size = 0;
  WriteMarkupChars(cursor, "<S");
  if (kind->writeAttributes) kind->writeAttributes(&reduced, cursor, options);
  for (const MarkupNode* child = node->firstChild; child; child = child->nextSibling) {
    // The same options are passed down, which keeps this callout in force for style spans nested
    // in this one.
    WriteMarkupNode(child, cursor, options);
  }
  WriteMarkupChars(cursor, ">");
  return 1;
}

/* The leftmost leaf of a tree. */
MarkupNode* LeftmostLeaf(MarkupNode* tree) {
  while (tree && tree->firstChild) tree = tree->firstChild;
  return tree;
}

// --- The merge interface of captions ---

int32_t HidesCaption(const SketchObject*) { return 1; }
// The valid parts are 0 and 1; BindMergedSlots leaves the slot's object null for a part of 2 or
// more.
int32_t TwoParts(const SketchObject*) { return 2; }

// The first flag lets a changed counter cause a new rendering in RefreshMergedValues, the second
// lets DropMergedRenderings empty the node.
void CaptionRule(const SketchObject*, int32_t, int32_t* changesWithValue, int32_t* dropOnReset) {
  *changesWithValue = 1;
  *dropOnReset = 1;
}

/*
** Part 0 is the caption's text flattened with its lines joined, other parts
** its text in its appearance style. A coordinate or equation text whose
** shown alternative begins with a choice is rendered as a copy while that
** inner choice shows its first form.
*/
MarkupNode* CaptionRender(SketchObject* o, int32_t part, int32_t* flatten, int32_t* joinLines, int32_t* wrapInStyle,
                          TextStyle* style, int32_t* owned) {
  *flatten = *joinLines = part == 0 ? 1 : 0;
  *wrapInStyle = part == 0 ? 0 : 1;
  *style = o->label.style;
  *owned = 0;
  MarkupNode* tree = o->textTree;
  if (o->type == kTypeAnalyticText && tree && tree->kind == kChoiceNode) {
    MarkupNode* inner = LeftmostLeaf(ShownAlternative(tree));
    if (ChoiceNode* choice = AsChoice(inner)) {
      // The writer follows the shown index, so it is set to 0 in the live tree just for the copy
      // and put back at once. Nothing may return between the two assignments, or the source
      // caption would stay altered.
      const int32_t shown = choice->shown;
      choice->shown = 0;
      MarkupNode* copy = FlattenTextTreeCopy(tree, false, false);
      choice->shown = shown;
      *owned = 1;
      // The copy keeps its styles and line stacks; for part 0 RenderPart flattens it a second time
      // and frees this one. A null copy is harmless there, since RenderPart tests the tree before
      // ownership.
      return copy;
    }
  }
  // This is the caption's own tree, reported as not owned, so RenderPart must copy it before it
  // can hang under a reference node.
  return tree;
}

constexpr MergeInterface kCaptionMerge = {
    .hidesWhenMerged = HidesCaption,
    .partCount = TwoParts,
    .refreshRule = CaptionRule,
    .render = CaptionRender,
};

// --- The merge interface of geometric kinds ---

int32_t HidesGeometry(const SketchObject*) { return 0; }

// Without the first flag a new counter value alone never renders the name again. It is rendered
// only when the node has no alternative, after a binding or a drop.
void GeometricMergeRefreshRule(const SketchObject*, int32_t, int32_t* changesWithValue, int32_t* dropOnReset) {
  *changesWithValue = 0;
  *dropOnReset = 1;
}

/* The object's name: flattened for part 0, in its appearance style for the others. */
MarkupNode* GeometricMergeRendering(SketchObject* o, int32_t part, int32_t* flatten, int32_t* joinLines,
                                    int32_t* wrapInStyle, TextStyle* style, int32_t* owned) {
  *flatten = part == 0 ? 1 : 0;
  *joinLines = 0;
  *wrapInStyle = part == 0 ? 0 : 1;
  *style = o->label.style;
  *owned = 1;
  // The composed tree is reported as owned: RenderPart uses it directly for part 1, and for part 0
  // replaces it with a flattened copy and frees it.
  return ComposeObjectText(o, nullptr, -1, false);
}

constexpr MergeInterface kGeometricMerge = {
    .hidesWhenMerged = HidesGeometry,
    .partCount = TwoParts,
    .refreshRule = GeometricMergeRefreshRule,
    .render = GeometricMergeRendering,
};

/* Renders one part for its reference node; null when it renders nothing. */
MarkupNode* RenderPart(SketchObject* object, int32_t part, const MergeInterface* iface) {
  int32_t flatten = 0, joinLines = 0, wrap = 0, owned = 0;
  TextStyle style{};
  MarkupNode* tree = iface->render ? iface->render(object, part, &flatten, &joinLines, &wrap, &style, &owned) : nullptr;
  if (!tree) return nullptr;
  // A copy is needed for either of two reasons: the styles must be flattened, or the tree belongs
  // to the object. The result is therefore always a tree the caller owns.
  if (flatten || !owned) {
    MarkupNode* copy = FlattenTextTreeCopy(tree, flatten != 0, joinLines != 0);
    if (owned) FreeMarkupNode(tree);
    tree = copy;
    if (!tree) return nullptr;
  }
  if (wrap) {
    MarkupNode* span = NewMarkupNode(kStyleSpanNode, nullptr, 0);
    if (!span) {
      // The tree is not yet attached to a span here, so it has to be freed separately.
      FreeMarkupNode(tree);
      return nullptr;
    }
    AsStyleSpan(span)->style = style;
    AppendChildNode(span, tree);
    tree = span;
  }
  return tree;
}

}  // namespace

// --- The compute functions -----------------------------------------------------------------

int ComputeMergedText(SketchObject* merged, SketchObject* const*) {
  // Hidden text is skipped entirely, with its slots and counters untouched. Otherwise binding
  // comes first, because the refresh finds its nodes and objects only through the cache.
  if (!IsHiddenFromDisplay(merged)) {
    if (NeedsBinding(merged)) BindMergedSlots(merged);
    RefreshMergedValues(merged, true);
  }
  return 1;
}

/* The text merged to a point: refreshed, then its frame centred on the point. */
int ComputeTextOnPoint(SketchObject* object, SketchObject* const* parents) {
  // The refresh may lay the text out again and change its size, so it has to precede the reading
  // of the bounds.
  ComputeMergedText(object, parents);
  SketchObject* point = ObjectAt(object->parents, 0);
  PointD at{};
  // Without a point or a position the text stays where it is, and the result is still 1.
  if (!point || !layers::PointPosition(point, &at)) return 1;
  const auto round = [](double v) {
    return static_cast<int32_t>(std::clamp(std::floor(v + 0.5), -kScreenLimit, kScreenLimit));
  };
  const int32_t x = round(at.x), y = round(at.y);
  Rect16& b = object->bounds;
  const int32_t width = b.right - b.left, height = b.bottom - b.top;
  // Only the position changes. With x 100 and a width of 41, left is 100 - 20 = 80 and right is
  // 121; right and bottom are derived from left and top so that halving an odd size loses nothing.
  b.left = static_cast<int16_t>(x - width / 2);
  b.top = static_cast<int16_t>(y - height / 2);
  b.right = static_cast<int16_t>(b.left + width);
  b.bottom = static_cast<int16_t>(b.top + height);
  return 1;
}

bool IsMergedText(const SketchObject* object) {
  return object && object->kind == kKindCaption &&
         (object->constructionCode == kCodeMergedText || object->constructionCode == kCodeValueCaption);
}

const MergeInterface* MergeInterfaceOf(const SketchObject* object) {
  const ObjectKind* kind = object ? GetObjectKind(object->kind) : nullptr;
  return kind && kind->getValueInterface ? kind->getValueInterface() : nullptr;
}

MarkupNode* NewReferenceNode(const SketchObject* object, int32_t index, int32_t part) {
  if (!MergeInterfaceOf(object)) return nullptr;
  // The index goes in the low half and the part in the high half: index 2 with part 1 gives 65536
  // + 2 = 65538.
  return NewMarkupNode(kChoiceNode, nullptr, ReferenceWord(index, part));
}

int32_t CountMergedReferences(const SketchObject* merged) {
  int32_t n = 0;
  if (merged && merged->textTree) ForEachReference(merged->textTree, [&](MarkupNode*) { n += kValueSlotItems; });
  return n;
}

bool BindMergedSlots(SketchObject* merged) {
  CaptionText* text = MergedText(merged);
  if (!text) return false;
  const int32_t items = CountMergedReferences(merged);
  // A cache of the right size is reused and overwritten. Text without references ends with a null
  // cache, which counts as success.
  if (!text->cache || text->cache->count != items) {
    FreeTextCache(text->cache);
    text->cache = items > 0 ? NewTextCache(items) : nullptr;
    if (items > 0 && !text->cache) return false;
  }
  const uint32_t parentCount = ListCount(merged->parents);
  int32_t slot = 0;
  ForEachReference(merged->textTree, [&](MarkupNode* node) {
    const int32_t index = ReferenceIndex(node->userWord), part = ReferencePart(node->userWord);
    // Indexes start at 1 while the parent list starts at 0, so index 0 and any index above the
    // parent count give null.
    SketchObject* object = index >= 1 && static_cast<uint32_t>(index) <= parentCount
                               ? ObjectAt(merged->parents, static_cast<uint16_t>(index - 1))
                               : nullptr;
    const MergeInterface* iface = MergeInterfaceOf(object);
    if (!iface || !iface->partCount || part >= iface->partCount(object)) object = nullptr;
    const int32_t base = slot * kValueSlotItems;
    SetCacheItem(text->cache, base + kSlotObject, reinterpret_cast<intptr_t>(object));
    SetCacheItem(text->cache, base + kSlotPart, part);
    // The node is stored even when the object is null. This keeps slots in step with tree order
    // and stops NeedsBinding from asking for a binding on every compute.
    SetCacheNode(text->cache, base + kSlotNode, node);
    SetCacheItem(text->cache, base + kSlotCounter, 0);
    // Old renderings may belong to another parent or part. Emptying the node guarantees a new one
    // at the next refresh, whatever the counter says.
    EmptyAlternatives(node);
    ++slot;
  });
  return true;
}

void RefreshMergedValues(SketchObject* merged, bool refresh) {
  CaptionText* text = MergedText(merged);
  if (!text || !text->cache) return;
  TextCache* cache = text->cache;
  bool rendered = false;
  for (int32_t s = 0; s < SlotCount(cache); ++s) {
    const int32_t base = s * kValueSlotItems;
    SketchObject* object = SlotObject(cache, s);
    MarkupNode* node = CacheNode(cache, base + kSlotNode);
    const MergeInterface* iface = MergeInterfaceOf(object);
    if (!object || !node || !iface) continue;
    const int32_t part = static_cast<int32_t>(CacheItem(cache, base + kSlotPart));
    int32_t changes = 0, drop = 0;
    if (iface->refreshRule) iface->refreshRule(object, part, &changes, &drop);
    const intptr_t seen = CacheItem(cache, base + kSlotCounter);
    SetCacheItem(cache, base + kSlotCounter, object->changeCounter);
    // An empty node is rendered in any case. A filled one needs the refresh argument, a rule that
    // follows the value, and a counter that moved.
    const bool again = AlternativeCount(node) == 0 || (refresh && changes && object->changeCounter != seen);
    if (!again) {
      // Storing one less keeps a change from being lost in a pass without refresh. With the object
      // at 8, 7 is stored, so the next refreshing pass sees a difference and renders if the rule
      // follows the value.
      SetCacheItem(cache, base + kSlotCounter, object->changeCounter - 1);
      continue;
    }
    MarkupNode* tree = RenderPart(object, part, iface);
    if (!tree) continue;
    // On success the node takes over the tree; a result of 0 leaves it with this function, which
    // frees it.
    if (AddAlternative(node, tree) == 0) {
      FreeMarkupNode(tree);
      continue;
    }
    // The former rendering is removed only once its replacement is in place, so a failed rendering
    // leaves the old text showing. The new one then becomes alternative 1, which is selected next.
    if (AlternativeCount(node) == 2) RemoveAlternative(node, 1);
    SetNodeOption(node, 1);
    MarkNodeDirty(node);
    rendered = true;
  }
  // One layout after the loop serves all slots rendered in this pass.
  if (rendered) RelayoutObjectText(merged, false);
}

void DropMergedRenderings(SketchObject* merged) {
  CaptionText* text = MergedText(merged);
  if (!text || !text->cache) return;
  for (int32_t s = 0; s < SlotCount(text->cache); ++s) {
    SketchObject* object = SlotObject(text->cache, s);
    MarkupNode* node = CacheNode(text->cache, s * kValueSlotItems + kSlotNode);
    const MergeInterface* iface = MergeInterfaceOf(object);
    if (!object || !node || !iface) continue;
    int32_t changes = 0, drop = 0;
    if (iface->refreshRule) iface->refreshRule(object, static_cast<int32_t>(CacheItem(text->cache, s * kValueSlotItems + kSlotPart)),
                                               &changes, &drop);
    // The slot keeps its object and node, so no new binding is needed: the next refresh finds the
    // node empty and renders it.
    if (drop) EmptyAlternatives(node);
  }
}

MarkupNode* FlattenTextTreeCopy(const MarkupNode* tree, bool flattenStyles, bool joinLines) {
  if (!tree) return nullptr;
  WriteOptions options = {};
  options.flags = static_cast<uint16_t>(kWriteShownChoice | (joinLines ? kWriteStacksAsRows : 0));
  if (flattenStyles) options.writeNode = FlattenSpanCallout;
  // The first write has no buffer and only measures. The second must use the same tree and options
  // to fill exactly n characters; the extra byte keeps the request above zero for empty output.
  const size_t n = WriteMarkup(tree, {}, &options);
  auto* text = static_cast<char*>(EngineAlloc(n + 1, 0));
  if (!text) return nullptr;
  WriteMarkup(tree, std::span<char>(text, n), &options);
  MarkupNode* copy = nullptr;
  const ParseOptions parse = {};
  const int32_t r = ParseMarkup(&copy, std::string_view(text, n), &parse);
  EngineFree(text);
  // A recovered parse is accepted as well, so imperfect mark-up still yields a rendering.
  if (r != kParseOk && r != kParseRecovered) return nullptr;
  return copy;
}

bool MergedTextHasTemplate(const SketchObject* merged) {
  const MarkupNode* root = merged ? merged->textTree : nullptr;
  if (!root) return false;
  if (root->kind == kChoiceNode) return false;
  if (root->kind != kRowNode) return true;
  // Only direct children of the row are examined, so a row nested in the root row counts as a
  // template even if it holds nothing but references.
  for (const MarkupNode* c = root->firstChild; c; c = c->nextSibling) {
    if (c->kind != kChoiceNode) return true;
  }
  return false;
}

int32_t MergedTextSoleValue(SketchObject* merged, SketchObject** value) {
  if (value) *value = nullptr;
  const CaptionText* text = MergedText(merged);
  if (!text || !text->cache || MergedTextHasTemplate(merged)) return 0;
  SketchObject* found = nullptr;
  int32_t values = 0;
  for (int32_t s = 0; s < SlotCount(text->cache); ++s) {
    SketchObject* object = SlotObject(text->cache, s);
    if (!object) continue;
    // Comparing with merged stops the recursion for a text that refers directly to itself.
    if (IsMergedText(object) && object != merged) {
      SketchObject* inner = nullptr;
      // Nested text adds one value when it has a sole value itself, and otherwise adds nothing.
      if (MergedTextSoleValue(object, &inner) == 1) {
        found = inner;
        ++values;
      }
      continue;
    }
    const int32_t part = static_cast<int32_t>(CacheItem(text->cache, s * kValueSlotItems + kSlotPart));
    // A measurement counts only through part 0, a function through any part. Slots are counted,
    // not distinct objects, so the same measurement referenced twice gives 2 and the answer 0.
    if ((object->kind == kKindMeasurement && part == 0) || TypeIsA(object->type, kTypeFunction)) {
      found = object;
      ++values;
    }
  }
  if (values != 1) return 0;
  if (value) *value = found;
  return 1;
}

size_t FormatReferenceTag(char* buffer, size_t size, int32_t number, int32_t part, bool braces) {
  if (!buffer || size == 0) return 0;
  const char* open = braces ? "{" : "";
  const char* close = braces ? "}" : "";
  const int n = part != 0 ? std::snprintf(buffer, size, "%s%d.%d%s", open, number, part, close)
                          : std::snprintf(buffer, size, "%s%d%s", open, number, close);
  // snprintf reports the full length even when it cuts the text. With size 4, "{12.1}" is stored
  // as "{12" and the 6 is reduced to 3, the length really written.
  return n < 0 ? 0 : std::min(static_cast<size_t>(n), size - 1);
}

// Both interfaces are constants that live as long as the program, so callers keep the pointer
// freely and never free it.
const MergeInterface* CaptionMergeInterface() { return &kCaptionMerge; }
const MergeInterface* GeometricMergeInterface() { return &kGeometricMerge; }

