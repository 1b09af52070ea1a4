// The operations of the node kinds, as the kind table (node_kind_table.cpp)
// names them. Internal to the text engine: everything else dispatches
// through the table.
#pragma once

#include <type_traits>

#include "text/markup/markup_node.h"

// --- Helpers of the kinds' operations ------------------------------------------------

/*
** The style a child is laid out, drawn and normalised in: the parent kind's
** ChildStyle resolved against the inherited style (the inherited style itself
** for a kind without ChildStyle).
*/
TextStyle ChildStyleOf(const MarkupNode* node, const MarkupNode* child, const TextStyle& inherited);
/* The context a child is laid out, drawn and hit-tested in: the parent's, with the child's style resolved. */
TextContext ChildContext(const MarkupNode* node, const MarkupNode* child, const TextContext* context);
/* Dispatches HitTest (0 for a kind without it). */
int32_t HitTestNode(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra);
/*
** Hit-tests a child in its own style, with its font selected meanwhile and
** the parent's selected again after: *node becomes the child, and the point
** (relative to the parent's origin) is made relative to the child's.
*/
int32_t HitTestChildInStyle(MarkupNode** node, MarkupNode* child, const TextContext* context, TextPoint point,
                            int32_t* extra);
/* Dispatches Draw (nothing for a kind without it). */
void DrawNode(MarkupNode* node, const TextContext* context);
/*
** The link that points at the child among the parent's children (the
** parent's firstChild or the previous sibling's nextSibling); the null link
** at the end when the child is not among them.
*/
MarkupNode** ChildLink(MarkupNode* parent, const MarkupNode* child);
/* v clamped into lo .. hi; lo when the range is empty (hi < lo). */
int32_t ClampRange(int32_t v, int32_t lo, int32_t hi);

// The metrics Measure compares to tell whether a node changed.
struct NodeMetrics {
  int32_t width, overhang, ascent, descent, positions;
};
NodeMetrics MetricsOf(const MarkupNode* node);
bool MetricsChanged(const NodeMetrics& before, const MarkupNode* node);

/*
** The CopyData of a kind whose data owns nothing (no pointers, nothing to
** free): every kind field of the source record goes into the copy, whose
** common header (kind, links, marks, layout) stays its own.
*/
template <typename KindRecord>
int32_t CopyKindFields(MarkupNode* copy, const MarkupNode* source) {
  static_assert(std::is_base_of_v<MarkupNode, KindRecord> && std::is_trivially_copyable_v<KindRecord>,
                "a node record whose fields can be copied as they are");
  KindRecord& to = *static_cast<KindRecord*>(copy);
  const MarkupNode header = to;
  to = *static_cast<const KindRecord*>(source);
  static_cast<MarkupNode&>(to) = header;
  return 1;
}

// --- Shared constant answers -------------------------------------------------------
int32_t AnswerNo(const MarkupNode* node);
int32_t AnswerYes(const MarkupNode* node);
int32_t NotFixedPart(const MarkupNode* node, const MarkupNode* child);
int32_t FixedPart(const MarkupNode* node, const MarkupNode* child);
int32_t CannotBreak(MarkupNode* node, BreakFrame* frame);
int32_t NoPositions(MarkupNode* node);
int32_t OnePosition(MarkupNode* node);

// --- Normalisation helpers -------------------------------------------------------

/* True for an EmptyNode and a text run without characters. */
bool IsEmptyLeaf(const MarkupNode* node);

/*
** Gives the child (one of node's children) the node's place and offset and
** frees the node with its other children; answers the child.
*/
MarkupNode* DissolveInto(MarkupNode* node, MarkupNode* child);

/*
** Style hoisting: when every child of the node is a style span or an
** EmptyNode, at least one is a span and all spans have equal styles, a new
** span of that style is put around the node, the inner spans are unwrapped
** and the node is flagged for normalisation. Answers the new span, or null
** when the rule does not apply (or memory is short: nothing changed).
*/
MarkupNode* HoistCommonStyle(MarkupNode* node);

/*
** n clones of the node (CloneNode: kind data, no parent, no children),
** chained through nextSibling, in *chain. False, with nothing left over and
** *chain null, when memory is short.
*/
bool CloneNodeChain(const MarkupNode* node, int32_t n, MarkupNode** chain);

/* Unlinks a node from its parent (marking the parent dirty and flagged); the node belongs to the caller. */
void DetachNode(MarkupNode* node);

/*
** Marks a node just linked under a parent dirty together with every
** ancestor on the way, even when the node was dirty already (MarkNodeDirty
** alone stops at a node that is marked).
*/
void MarkLinked(MarkupNode* node);

/* Links a node without parent right after the anchor, under the anchor's parent. */
void InsertAfter(MarkupNode* anchor, MarkupNode* node);

/*
** Links a node as the parent's last child, where *tail is the parent's last
** child when known (null: found by a walk), and makes it the new tail. For
** appending many children without walking the list each time; marks nothing.
*/
void LinkAtTail(MarkupNode* parent, MarkupNode** tail, MarkupNode* node);

/*
** Normalises a node where it stands: detached from its parent, normalised in
** the style, and the result put back in its place. Answers the result.
*/
MarkupNode* NormalizeInPlace(MarkupNode* node, const TextStyle* style);

// --- Edge alignment ----------------------------------------------------------------
int32_t TextEdgeAlignment(const MarkupNode* node, int32_t side, int32_t* offset, int32_t* height);
int32_t BoxEdgeAlignment(const MarkupNode* node, int32_t side, int32_t* offset, int32_t* height);
int32_t ContainerEdgeAlignment(const MarkupNode* node, int32_t side, int32_t* offset, int32_t* height);
int32_t ScriptEdgeAlignment(const MarkupNode* node, int32_t side, int32_t* offset, int32_t* height);
int32_t ChoiceEdgeAlignment(const MarkupNode* node, int32_t side, int32_t* offset, int32_t* height);

// --- Rows, style spans, line stacks --------------------------------------------------
int32_t RowMeasure(MarkupNode* node, const TextContext* context);
int32_t RowHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra);
int32_t RowChildPosition(const MarkupNode* node, const MarkupNode* child);
MarkupNode* RowNormalize(MarkupNode* node, const TextStyle* style);
int32_t RowNeedsParentheses(const MarkupNode* node);
int32_t RowBreakAtWidth(MarkupNode* node, BreakFrame* frame);
int32_t SumChildPositions(MarkupNode* node);

int32_t SpanMeasure(MarkupNode* node, const TextContext* context);
int32_t SpanHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra);
void SpanChildStyle(const MarkupNode* node, const MarkupNode* child, const TextStyle* inherited,
                    TextStyle* out);
MarkupNode* SpanNormalize(MarkupNode* node, const TextStyle* style);
int32_t SpanBreakAtWidth(MarkupNode* node, BreakFrame* frame);

int32_t LineStackConstruct(MarkupNode* node);
void LineStackDestruct(MarkupNode* node);
int32_t LineStackMeasure(MarkupNode* node, const TextContext* context);
int32_t LineStackHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra);
int32_t LineStackChildPosition(const MarkupNode* node, const MarkupNode* child);
MarkupNode* LineStackNormalize(MarkupNode* node, const TextStyle* style);
int32_t LineStackCopyData(MarkupNode* copy, const MarkupNode* source);
int32_t LineStackCountPositions(MarkupNode* node);

// --- The re-wrap of line stacks (line_stack.cpp) ----------------------------------------
// Its steps are shared with the tests, which keep the line-by-line driver that
// the one-walk driver replaced as the reference it is compared with.

// What joining lines needs, made before anything changes, so that the steps
// that move content cannot fail half-way.
struct LineSpares {
  MarkupNode* run = nullptr;      // the break character as a text run (null when there is none)
  MarkupNode* leafRow = nullptr;  // a row to hold the character beside a leaf that has none
  MarkupNode* lineRow = nullptr;  // a row for a line that is not one

  ~LineSpares();
  /*
  ** Makes the spares for a code's character (for code 0 the fallback's) and,
  ** with wantRow, a row for the line. False when memory is short.
  */
  bool Make(uint8_t code, uint8_t fallback, bool wantRow);
  MarkupNode* TakeLineRow();
};

/* Room for n break codes; the new entries are 0. False when the codes cannot grow (nothing changed). */
bool EnsureCodeRoom(LineStackNode* stack, int32_t n);
/* The width of a break code's character in the style at the end of the line (0 for codes 0 and 1). */
int32_t BreakCharWidth(const MarkupNode* line, uint8_t code, const TextContext* context);
/*
** Appends the break character and then a piece of content (which may still
** be linked elsewhere; it is moved) to the end of a line, which becomes a row
** when it is not one; the line is normalised in the context's style and laid
** out. Uses only the spares (made with a line row), so it cannot fail.
** Answers the line as it now stands.
*/
MarkupNode* AppendToLine(MarkupNode* line, MarkupNode* content, LineSpares* spares, const TextContext* context);
/*
** Puts the rest of a broken line, followed by the broken line's old break
** character, in front of the next line's content. Uses only the spares (made
** with a line row), so it cannot fail. Answers the next line as it now
** stands (dirty, to be laid out).
*/
MarkupNode* PrependToLine(MarkupNode* next, MarkupNode* rest, LineSpares* spares, const TextContext* context);
/*
** BreakTreeAtWidth, where with consume the parts may take the tree's own
** nodes (the tree is then a shell to be freed; on failure it is as it was).
*/
bool BreakTree(MarkupNode* tree, int32_t width, int32_t mode, bool consume, const TextContext* context,
               MarkupNode** first, MarkupNode** rest, int32_t* breakChar);
/* Puts the replacement in the line's place and frees the line; answers the replacement. */
MarkupNode* ReplaceLine(MarkupNode* stack, MarkupNode* line, MarkupNode* replacement);
/* Marks every line dirty (the stack too). */
void MarkLinesDirty(MarkupNode* stack);

/* A re-wrap driver: re-wraps the lines of a stack with a wrap width > 0 to it. */
using RewrapDriver = void (*)(LineStackNode* stack, const TextContext* context);
/* Makes LineStackMeasure re-wrap through the driver (null: the library's own); answers the previous one. */
RewrapDriver SetRewrapDriver(RewrapDriver driver);

// --- Groups, radicals, fractions, scripts ----------------------------------------------
int32_t GroupMeasure(MarkupNode* node, const TextContext* context);
void GroupDraw(MarkupNode* node, const TextContext* context);
int32_t GroupHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra);
int32_t GroupChildPosition(const MarkupNode* node, const MarkupNode* child);
MarkupNode* StructureNormalize(MarkupNode* node, const TextStyle* style);
int32_t GroupCountPositions(MarkupNode* node);
MarkupNode* ParenTemplate(MarkupNode** first, MarkupNode** second, MarkupNode** select);
MarkupNode* BracketTemplate(MarkupNode** first, MarkupNode** second, MarkupNode** select);
MarkupNode* BraceTemplate(MarkupNode** first, MarkupNode** second, MarkupNode** select);
MarkupNode* AbsTemplate(MarkupNode** first, MarkupNode** second, MarkupNode** select);
MarkupNode* RootTemplate(MarkupNode** first, MarkupNode** second, MarkupNode** select);

int32_t FractionMeasure(MarkupNode* node, const TextContext* context);
void FractionDraw(MarkupNode* node, const TextContext* context);
int32_t FractionHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra);
int32_t FractionChildPosition(const MarkupNode* node, const MarkupNode* child);
int32_t FractionCountPositions(MarkupNode* node);
MarkupNode* FractionTemplate(MarkupNode** first, MarkupNode** second, MarkupNode** select);

int32_t ScriptMeasure(MarkupNode* node, const TextContext* context);
int32_t ScriptHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra);
int32_t ScriptChildPosition(const MarkupNode* node, const MarkupNode* child);
int32_t ScriptCountPositions(MarkupNode* node);
void ScriptChildStyle(const MarkupNode* node, const MarkupNode* child, const TextStyle* inherited,
                      TextStyle* out);
MarkupNode* ScriptNormalize(MarkupNode* node, const TextStyle* style);
int32_t ScriptNeedsParentheses(const MarkupNode* node);
MarkupNode* SuperscriptTemplate(MarkupNode** first, MarkupNode** second, MarkupNode** select);
MarkupNode* SubscriptTemplate(MarkupNode** first, MarkupNode** second, MarkupNode** select);

// --- Text runs, empty and skipped nodes, symbols -------------------------------------
int32_t TextRunMeasure(MarkupNode* node, const TextContext* context);
void TextRunDraw(MarkupNode* node, const TextContext* context);
void TextRunDestruct(MarkupNode* node);
int32_t TextRunHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra);
int32_t TextRunCopyData(MarkupNode* copy, const MarkupNode* source);
int32_t TextRunNeedsParentheses(const MarkupNode* node);
int32_t TextRunBreakAtWidth(MarkupNode* node, BreakFrame* frame);
int32_t TextRunCountPositions(MarkupNode* node);

int32_t SymbolMeasure(MarkupNode* node, const TextContext* context);
void SymbolDraw(MarkupNode* node, const TextContext* context);
int32_t SymbolNeedsParentheses(const MarkupNode* node);
int32_t OnePositionHitTest(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra);

// --- Choices ---------------------------------------------------------------------------
int32_t ChoiceConstruct(MarkupNode* node);
void ChoiceDestruct(MarkupNode* node);
int32_t ChoiceMeasure(MarkupNode* node, const TextContext* context);
void ChoiceDraw(MarkupNode* node, const TextContext* context);
int32_t ChoiceCopyData(MarkupNode* copy, const MarkupNode* source);
int32_t ChoiceNeedsParentheses(const MarkupNode* node);
int32_t ChoiceCountPositions(MarkupNode* node);

// --- Range walks (range_walk_kinds.cpp) ---------------------------------------------------
int32_t TextRunRangeWalk(MarkupNode* node, RangeWalkFrame* frame);
int32_t OneLeafRangeWalk(MarkupNode* node, RangeWalkFrame* frame);
int32_t ContainerRangeWalk(MarkupNode* node, RangeWalkFrame* frame);
int32_t LineStackRangeWalk(MarkupNode* node, RangeWalkFrame* frame);
int32_t GroupRangeWalk(MarkupNode* node, RangeWalkFrame* frame);
int32_t FractionRangeWalk(MarkupNode* node, RangeWalkFrame* frame);
int32_t ScriptRangeWalk(MarkupNode* node, RangeWalkFrame* frame);

// --- The mark-up language: content readers ---------------------------------------------
int32_t ParseContent(int32_t kind, MarkupNode** out, MarkupParseCursor* cursor, MarkupNode* parent,
                     const ParseOptions* options);
int32_t ParseLineStack(int32_t kind, MarkupNode** out, MarkupParseCursor* cursor, MarkupNode* parent,
                       const ParseOptions* options);
int32_t ParseStyleSpan(int32_t kind, MarkupNode** out, MarkupParseCursor* cursor, MarkupNode* parent,
                       const ParseOptions* options);
int32_t ParseTextRun(int32_t kind, MarkupNode** out, MarkupParseCursor* cursor, MarkupNode* parent,
                     const ParseOptions* options);
int32_t ParseSymbol(int32_t kind, MarkupNode** out, MarkupParseCursor* cursor, MarkupNode* parent,
                    const ParseOptions* options);
int32_t ParseEmpty(int32_t kind, MarkupNode** out, MarkupParseCursor* cursor, MarkupNode* parent,
                   const ParseOptions* options);
int32_t ParsePlaceholder(int32_t kind, MarkupNode** out, MarkupParseCursor* cursor, MarkupNode* parent,
                         const ParseOptions* options);
int32_t ParseChoice(int32_t kind, MarkupNode** out, MarkupParseCursor* cursor, MarkupNode* parent,
                    const ParseOptions* options);
int32_t ParseExtension(int32_t kind, MarkupNode** out, MarkupParseCursor* cursor, MarkupNode* parent,
                       const ParseOptions* options);

// --- The mark-up language: attribute and plain-text writers ------------------------------
void WriteLineStackAttributes(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
void WriteTextRunAttributes(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
void WriteStyleSpanAttributes(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
void WriteSymbolAttributes(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
void WriteChoiceAttributes(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
void WriteSkippedAttributes(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);

void ChildrenPlainText(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
void LineStackPlainText(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
void GroupPlainText(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
void FractionPlainText(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
void SuperscriptPlainText(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
void SubscriptPlainText(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
void TextRunPlainText(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
void SymbolPlainText(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
void ChoicePlainText(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
