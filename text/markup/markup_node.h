// The mark-up tree. Every text the engine draws (object labels, captions,
// values, button captions, table cells, the calculator's display) is a tree
// of MarkupNodes: a common header followed by the data of the node's kind.
// Every operation on a node is dispatched through the static NodeKindTable
// by its kind; the kind number is checked and a null entry skipped before
// every dispatch.
//
// Ownership: a tree is owned by whoever holds its root; freeing the root
// frees the whole tree. Node records and runs' characters come from the
// node pool (text/markup/node_memory.h), the rest of their kind data from
// EngineAlloc.
//
// Text positions: the caret stops of a tree are numbered from 0 to the
// root's positions count. Each kind says how many positions it holds and
// where each child starts (ChildPosition); NodeTextPosition sums those up to
// the root. A text run has one position per UTF-8 character.
#pragma once

#include <cstdint>

#include "core/base/prefetch.h"
#include "core/base/text_style.h"
#include "platform/text_port.h"
#include "text/drawing/text_drawing.h"

struct RangeWalkFrame;      // one walk over a character range (range walks)
struct BreakFrame;          // a word-wrap break request (below)
struct MarkupParseCursor;   // text/markup/markup_language.h
struct MarkupWriteCursor;   // text/markup/markup_language.h
struct ParseOptions;        // text/markup/markup_language.h
struct WriteOptions;        // text/markup/markup_language.h

// The 17 node kinds, in table order (the order of their mark-up tags).
enum NodeKindId : int32_t {
  kRowNode = 0,          // H
  kLineStackNode = 1,    // V
  kParenNode = 2,        // (
  kBracketNode = 3,      // [
  kBraceNode = 4,        // {
  kAbsNode = 5,          // |
  kRootNode = 6,         // R (square root)
  kTextRunNode = 7,      // T
  kFractionNode = 8,     // /
  kStyleSpanNode = 9,    // S
  kSuperscriptNode = 10, // +
  kSymbolNode = 11,      // !
  kSubscriptNode = 12,   // -
  kEmptyNode = 13,       // 0
  kPlaceholderNode = 14, // % (exists only while parsing; never made)
  kChoiceNode = 15,      // ?
  kSkippedNode = 16,     // F
  kNodeKindCount = 17,
};

// Dirty states.
enum NodeDirtyState : int32_t {
  kNodeClean = 0,
  kNodeDirty = 1,          // the node itself must be measured
  kDescendantDirty = 2,    // only some descendant must be measured
};

// Kind flags.
enum NodeKindFlag : int32_t {
  kCaretIntoLastChild = 1,    // a caret at the end of the node goes into its last child
  kWordSearchLeaf = 2,        // a text leaf into which a word search continues
  kInsertAfterDescendant = 4, // a node inserted after this one goes after its last descendant
};

// Sides for EdgeAlignment.
enum NodeSide : int32_t {
  kRightSide = 0,
  kLeftSide = 1,
};

// The common header of every node.
struct MarkupNode {
  int32_t kind;               // 0-16, the row of NodeKindTable
  MarkupNode* firstChild;     // null for leaves
  MarkupNode* nextSibling;    // null for the last child
  int32_t userWord;           // the caller's word; copied by CloneNode
  int32_t dirty;              // NodeDirtyState
  int32_t laidOutChildren;    // children at the last layout pass
  MarkupNode* parent;         // null for a root
  int32_t normalize;          // 1 when the node or a descendant must be normalised
  // Written only by layout. The offsets are 32-bit so that wide texts (long
  // rows, printing at a large output scale) never wrap.
  int32_t x;                  // origin (left end of the baseline) relative to the parent's
  int32_t y;                  // y grows downwards
  int32_t width;              // advance width
  int32_t overhang;           // extra width right of the advance (italic slant)
  int32_t alignAscent;        // the height baseline alignment and the caret use
  int32_t ascent;             // extent above the baseline
  int32_t descent;            // extent below the baseline
  int32_t positions;          // caret positions inside the node
};

// --- Kind data -------------------------------------------------------------------

// Text runs; EmptyNode and SkippedNode have the same fields, always empty.
// The characters are a NUL-terminated UTF-8 copy owned by the node: in the
// node's own inlineChars while they fit there (most runs are a word, a
// number or a unit: no block of their own, and their bytes on the record's
// lines), else in a block of their own.
inline constexpr int32_t kRunInlineBytes = 16;
struct TextRunNode : MarkupNode {
  char* chars;        // null, inlineChars or an owned block
  int32_t length;     // bytes
  int32_t capacity;   // bytes of room, not counting the NUL
  char inlineChars[kRunInlineBytes];
};
static_assert(sizeof(TextRunNode) == 120, "a text run fills a 128-byte heap chunk");

// A code of the math-symbol font (0-254), or 256-258 for a drawn sign.
struct SymbolNode : MarkupNode {
  int32_t code;
};

struct ChoiceAlternative {
  MarkupNode* tree;     // a separate tree (no parent), owned by the choice
  int32_t needsLayout;
};

// Several alternative trees of which one is shown.
struct ChoiceNode : MarkupNode {
  int32_t shown;        // 1-based; 0 = none shown
  int32_t capacity;
  int32_t count;
  ChoiceAlternative* alternatives;
};

enum LineAlignment : int32_t {
  kLineAlignLeft = 0,
  kLineAlignCentre = 1,
  kLineAlignRight = 2,
};

// Lines stacked vertically, optionally wrapped to a width.
struct LineStackNode : MarkupNode {
  int32_t alignment;     // LineAlignment
  int32_t wrapWidth;     // 0 no wrapping; -1 fit to the widest line; > 0 the width
  int32_t grow;          // 1: a line that cannot break narrower widens the wrap width
  int32_t codeCapacity;
  int32_t codeCount;
  uint8_t* breakCodes;   // one per line: 0 hard break, else the character wrapping removed (1 = none)
};

// One child in a TextStyle.
struct StyleSpanNode : MarkupNode {
  TextStyle style;
};

// Groups (parentheses, brackets, braces, absolute value) and the square root.
struct GroupNode : MarkupNode {
  int32_t drawingMode;    // 0 drawn with lines, 1 symbol-font characters, 2 characters sized to the content
  int32_t bracketWidth;
  int32_t glyphAscent;
  int32_t glyphDescent;
  int32_t innerMargin;
  int32_t outerMargin;
  int32_t barPen;
  int32_t radicalRise;
};

struct FractionNode : MarkupNode {
  int32_t barThickness;
  int32_t barOverhang;
};

// --- Word wrap -------------------------------------------------------------------

// What a BreakAtWidth slot is asked and answers: split a node at a width into
// a first line and a rest. The parts are new trees without parent. The node
// itself is left as it was, unless consume is set: then the parts may take
// the node's own children (a successful break leaves the node a shell that
// the caller frees; a failed one leaves it as it was).
enum BreakMode : int32_t {
  kBreakFirstPastWidth = 0,  // the first blank at which the preceding characters no longer fit
  kBreakLastThatFits = 1,    // the last blank whose preceding characters fit
};

struct BreakFrame {
  TextContext context;     // the style and port to measure in
  int32_t width;           // the width available (-1: the first blank)
  int32_t mode;            // BreakMode
  MarkupNode* first;       // out: the first line
  MarkupNode* rest;        // out: the rest
  int32_t breakChar;       // out: the character dropped at the break
  int32_t outOfMemory;     // out: set when an allocation failed (nothing is handed back)
  int32_t consume;         // 1: the parts may take the node's children instead of copies
};

// --- The kind table --------------------------------------------------------------

// The record of one kind: instance size, flags, the 19 operation slots in
// their fixed order, SelfLayout and the tag. Any slot may be null; callers
// skip a null slot and take the neutral answer documented on the slot.
struct NodeKind {
  int32_t instanceSize;
  int32_t flags;  // NodeKindFlag
  // 1. 1 when the side (NodeSide) is text on a baseline, 0 when a box; writes the align
  //    ascent used and adds the children's vertical offsets on the way. Null: text.
  int32_t (*edgeAlignment)(const MarkupNode* node, int32_t side, int32_t* offset, int32_t* height);
  // 2. Computes the node's metrics and its children's offsets; nonzero when the width,
  //    overhang, ascent, descent or positions changed.
  int32_t (*measure)(MarkupNode* node, const TextContext* context);
  // 3. Draws the node with its origin at the context's pen.
  void (*draw)(MarkupNode* node, const TextContext* context);
  // 4. Initialises kind data after allocation; 0 makes creation fail. Null: nothing to do.
  int32_t (*construct)(MarkupNode* node);
  // 5. Frees kind data.
  void (*destruct)(MarkupNode* node);
  // 6. One step of a range walk.
  int32_t (*rangeWalk)(MarkupNode* node, RangeWalkFrame* frame);
  // 7. The position under a point given relative to the node's origin, relative to the
  //    start of the node it leaves in *node. extra (may be null) receives a word of detail
  //    (for text runs the before-flag of CharAtWidth).
  int32_t (*hitTest)(MarkupNode** node, const TextContext* context, TextPoint point, int32_t* extra);
  // 8. The absolute text position at which a child starts.
  int32_t (*childPosition)(const MarkupNode* node, const MarkupNode* child);
  // 9. The style a child is laid out, drawn and normalised in, before resolution
  //    against the inherited style.
  void (*childStyle)(const MarkupNode* node, const MarkupNode* child, const TextStyle* inherited,
                     TextStyle* out);
  // 10. Simplifies the node after edits; answers the node or its replacement.
  MarkupNode* (*normalize)(MarkupNode* node, const TextStyle* style);
  // 11. An empty instance for the editor's Insert commands, each part a run "?".
  MarkupNode* (*newTemplate)(MarkupNode** first, MarkupNode** second, MarkupNode** select);
  // 12. Parses the element content after the tag.
  int32_t (*parse)(int32_t kind, MarkupNode** out, MarkupParseCursor* cursor, MarkupNode* parent,
                   const ParseOptions* options);
  // 13. Writes (or only counts) what follows the tag.
  void (*writeAttributes)(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
  // 14. Writes (or only counts) the plain-text form.
  void (*writePlainText)(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
  // 15. Copies kind data into a duplicate; 0 on failure. Null: nothing to copy.
  int32_t (*copyData)(MarkupNode* copy, const MarkupNode* source);
  // 16. Whether the node is compound and needs parentheses as an operand. Null: no.
  int32_t (*needsParentheses)(const MarkupNode* node);
  // 17. Whether a child is a fixed part, which deletion empties instead of removing.
  int32_t (*isFixedPart)(const MarkupNode* node, const MarkupNode* child);
  // 18. Splits the node at a width (word wrap); 0 when it cannot break. Null: cannot.
  int32_t (*breakAtWidth)(MarkupNode* node, BreakFrame* frame);
  // 19. Recomputes the node's positions from its children and answers them.
  int32_t (*countPositions)(MarkupNode* node);
  int32_t selfLayout;  // nonzero for a kind that lays out its own children
  int32_t tag;         // the mark-up tag character
};

/* The kind record of a kind number; null outside 0-16. */
const NodeKind* GetNodeKind(int32_t kind);

/* The kind record of a node; null for a node whose kind is out of range. */
const NodeKind* KindOf(const MarkupNode* node);

/* The kind whose tag is the character; -1 when none. */
int32_t NodeKindOfTag(char tag);

/* Typed views of a node's kind data; null when the node is of another kind. */
TextRunNode* AsTextRun(MarkupNode* node);  // text runs, empty and skipped nodes
const TextRunNode* AsTextRun(const MarkupNode* node);
SymbolNode* AsSymbol(MarkupNode* node);
const SymbolNode* AsSymbol(const MarkupNode* node);
ChoiceNode* AsChoice(MarkupNode* node);
const ChoiceNode* AsChoice(const MarkupNode* node);
LineStackNode* AsLineStack(MarkupNode* node);
const LineStackNode* AsLineStack(const MarkupNode* node);
StyleSpanNode* AsStyleSpan(MarkupNode* node);
const StyleSpanNode* AsStyleSpan(const MarkupNode* node);
GroupNode* AsGroup(MarkupNode* node);
FractionNode* AsFraction(MarkupNode* node);

// The deepest nesting of elements the parser accepts, and so the deepest tree
// built from outside input. Every recursive walk over a tree stays within it.
inline constexpr int32_t kMaxMarkupDepth = 256;

// --- Tree operations ---------------------------------------------------------------

/*
** A new node of the kind, appended as the last child of the parent (or a
** root), created dirty and flagged for normalisation. Runs the kind's
** Construct. Null when memory is short, the kind is out of range or is the
** placeholder kind (never made).
*/
MarkupNode* NewMarkupNode(int32_t kind, MarkupNode* parent, int32_t userWord);

/*
** Frees the node and its whole subtree. A node with a parent is unlinked
** first, marking the parent dirty and flagged for normalisation. Null does
** nothing.
*/
void FreeMarkupNode(MarkupNode* node);

/* Frees a chain of sibling roots (what UnwrapNode hands back for a root). */
void FreeNodeChain(MarkupNode* first);

/* Links the node after the parent's last child; answers the parent, or the node when the parent is null. */
MarkupNode* AppendChildNode(MarkupNode* parent, MarkupNode* node);

/* The new parent takes the node's place and the node becomes its only child; marks both and the old parent dirty. */
void WrapInParent(MarkupNode* node, MarkupNode* newParent);

/*
** Puts the replacement (which must have no parent) in the child's place, or
** removes the child when it is null. The child is not freed: its parent and
** sibling links are cleared and it belongs to the caller. Marks the parent
** dirty and flagged for normalisation.
*/
void ReplaceChildNode(MarkupNode* parent, MarkupNode* child, MarkupNode* replacement);

/*
** Puts the node's children in its place in its parent (each marked dirty)
** and frees the node. For a node without parent the children become roots:
** they are handed back as a chain of siblings without parent, which the
** caller owns (FreeNodeChain frees it). Answers the first former child (null
** when there was none).
*/
[[nodiscard]] MarkupNode* UnwrapNode(MarkupNode* node);

/* Dirty marks: the node 1, ancestors in state 0 become 2 (stopping at the first marked). */
void MarkNodeDirty(MarkupNode* node);
/* A clean node and its clean ancestors become 2: it holds a change without being changed itself. */
void MarkNodeHoldingChange(MarkupNode* node);
/* Marks the node and all its descendants dirty. */
void MarkSubtreeDirty(MarkupNode* node);
/* Sets the normalise flag on the node and all its ancestors. */
void MarkForNormalize(MarkupNode* node);

/* A copy of the node's kind and user word and kind data, without parent or children; null on failure. */
MarkupNode* CloneNode(const MarkupNode* node);
/* A deep copy; null (nothing left over) on any failure. */
MarkupNode* DuplicateSubtree(const MarkupNode* node);

/* The number of children. */
int32_t ChildCount(const MarkupNode* node);
/* The child at index i (0-based), or null. */
MarkupNode* ChildAt(const MarkupNode* node, int32_t index);
/* The last child, or null. */
MarkupNode* LastChild(const MarkupNode* node);

/*
** Fetching ahead for walks that know the trees they will read next (the
** cells of a table, in order). FetchNodeRecord asks for the lines of a node's
** record, which it does not read; FetchNodeLinks reads the node (which should
** be in the caches by then) and asks for what a walk reaches from it: its
** characters when it is a text run, its first child's and next sibling's
** records. Both only hint: a null node is skipped, and nothing changes.
** FetchNodeRecordOrNull is FetchNodeRecord without its test for null, for a
** walk's next sibling (null at each chain's end, where a test mispredicts as
** often as the walk goes down a level): a null node asks for lines of page
** 0, which the processor drops (a hint never faults).
*/
inline void FetchNodeRecordOrNull(const MarkupNode* node) {
  const uintptr_t record = reinterpret_cast<uintptr_t>(node);  // a header and a text run's fields: three lines
  FetchLine(reinterpret_cast<const void*>(record));
  FetchLine(reinterpret_cast<const void*>(record + 64));
  FetchLine(reinterpret_cast<const void*>(record + sizeof(TextRunNode) - 1));
}
inline void FetchNodeRecord(const MarkupNode* node) {
  if (node) FetchNodeRecordOrNull(node);
}
inline void FetchNodeLinks(const MarkupNode* node) {
  if (!node) return;
  if (node->kind == kTextRunNode) FetchLine(static_cast<const TextRunNode*>(node)->chars);
  FetchNodeRecord(node->firstChild);
  FetchNodeRecord(node->nextSibling);
}

/* The position at which the node starts: 0 for a root, else its parent's ChildPosition. */
int32_t NodeTextPosition(const MarkupNode* node);
/* The first child whose range, counting from start, ends after the position; null when none. */
MarkupNode* ChildAtPosition(const MarkupNode* node, int32_t start, int32_t position);
/* Recounts positions, bottom-up, of every dirty node (dirty states are left as they are). */
void CountTreePositions(MarkupNode* root);
/* Dispatches NeedsParentheses (0 for a kind without it). */
int32_t NodeNeedsParentheses(const MarkupNode* node);
/* Dispatches IsFixedPart (0 for a kind without it). */
int32_t NodeIsFixedPart(const MarkupNode* node, const MarkupNode* child);
/* Dispatches EdgeAlignment; a kind without it is text of its align ascent. */
int32_t NodeEdgeAlignment(const MarkupNode* node, int32_t side, int32_t* offset, int32_t* height);
/* A new row (appended to the parent) holding one EmptyNode; null when memory is short. */
MarkupNode* NewEmptyRow(MarkupNode* parent);

// --- Layout, drawing, normalisation, hit testing ----------------------------------

/* Lays out the node incrementally in the context's style and font; nonzero when its metrics changed. */
int32_t LayoutNode(MarkupNode* node, const TextContext* context);
/* Lays out a tree in a font level of its own on the context's port. */
void MeasureMarkup(MarkupNode* root, const TextContext* context);
/* Lays out the tree when dirty, then draws it at the context's pen in a drawing level. */
void DrawMarkup(MarkupNode* root, const TextContext* context);
/* Draws each child at the pen plus the child's offset (the containers' Draw). */
void DrawChildren(MarkupNode* node, const TextContext* context);

/*
** Normalises the flagged parts of a tree in a style (null: all unset) and
** answers the new root (the old root may have been replaced and freed).
*/
[[nodiscard]] MarkupNode* NormalizeMarkup(MarkupNode* root, const TextStyle* style);

/*
** The text position under a point (relative to the context's pen at the
** root's origin). The point is clamped into the root's box; answers the
** node whose HitTest gave the position (the root for an empty tree).
*/
MarkupNode* PositionAtPoint(MarkupNode* root, const TextContext* context, TextPoint point,
                            int32_t* position, int32_t* extra);
