// The NodeKindTable: one record per node kind, in kind order. Slots left out
// of a row are null: the kind has no such operation and every caller skips
// it (the placeholder exists only while parsing and is never walked).
#include "text/markup/markup_node.h"
#include "text/markup/node_kind_ops.h"

// Node records come from a pool of 8-byte grain (text/markup/node_memory.h).
static_assert(alignof(LineStackNode) <= 8 && alignof(TextRunNode) <= 8 && alignof(StyleSpanNode) <= 8 &&
                  alignof(ChoiceNode) <= 8 && alignof(SymbolNode) <= 8 && alignof(GroupNode) <= 8 &&
                  alignof(FractionNode) <= 8,
              "a node record needs no more than the node pool's alignment");

namespace {

// Flags: kCaretIntoLastChild (1), kWordSearchLeaf (2), kInsertAfterDescendant (4).
constexpr int32_t kContainerFlags = kCaretIntoLastChild | kWordSearchLeaf | kInsertAfterDescendant;

// Rows: children side by side on one baseline.
constexpr NodeKind kRow = {
    .instanceSize = sizeof(MarkupNode), .flags = kContainerFlags,
    .edgeAlignment = ContainerEdgeAlignment, .measure = RowMeasure, .draw = DrawChildren,
    .rangeWalk = ContainerRangeWalk, .hitTest = RowHitTest, .childPosition = RowChildPosition, .normalize = RowNormalize,
    .parse = ParseContent, .writePlainText = ChildrenPlainText,
    .needsParentheses = RowNeedsParentheses, .isFixedPart = NotFixedPart,
    .breakAtWidth = RowBreakAtWidth, .countPositions = SumChildPositions, .tag = 'H'};

// Line stacks: lines stacked vertically; lays out its own children.
constexpr NodeKind kLineStack = {
    .instanceSize = sizeof(LineStackNode), .flags = kCaretIntoLastChild,
    .edgeAlignment = BoxEdgeAlignment, .measure = LineStackMeasure, .draw = DrawChildren,
    .construct = LineStackConstruct, .destruct = LineStackDestruct, .rangeWalk = LineStackRangeWalk,
    .hitTest = LineStackHitTest,
    .childPosition = LineStackChildPosition, .normalize = LineStackNormalize,
    .parse = ParseLineStack, .writeAttributes = WriteLineStackAttributes,
    .writePlainText = LineStackPlainText, .copyData = LineStackCopyData,
    .needsParentheses = AnswerYes, .isFixedPart = NotFixedPart, .breakAtWidth = CannotBreak,
    .countPositions = LineStackCountPositions, .selfLayout = 1, .tag = 'V'};

// Groups and the square root share every operation but NewTemplate.
#define GROUP_KIND(tag_, template_)                                                             \
  NodeKind {                                                                                    \
    .instanceSize = sizeof(GroupNode), .flags = 0, .edgeAlignment = ContainerEdgeAlignment,     \
    .measure = GroupMeasure, .draw = GroupDraw, .rangeWalk = GroupRangeWalk,                    \
    .hitTest = GroupHitTest,                                                                    \
    .childPosition = GroupChildPosition, .normalize = StructureNormalize,                       \
    .newTemplate = template_, .parse = ParseContent, .writePlainText = GroupPlainText,          \
    .copyData = CopyKindFields<GroupNode>, .needsParentheses = AnswerNo,                        \
    .isFixedPart = FixedPart, .breakAtWidth = CannotBreak,                                      \
    .countPositions = GroupCountPositions, .tag = tag_                                          \
  }

// Text runs: characters in one style.
constexpr NodeKind kTextRun = {
    .instanceSize = sizeof(TextRunNode), .flags = kWordSearchLeaf,
    .edgeAlignment = TextEdgeAlignment, .measure = TextRunMeasure, .draw = TextRunDraw,
    .destruct = TextRunDestruct, .rangeWalk = TextRunRangeWalk, .hitTest = TextRunHitTest,
    .parse = ParseTextRun,
    .writeAttributes = WriteTextRunAttributes, .writePlainText = TextRunPlainText,
    .copyData = TextRunCopyData, .needsParentheses = TextRunNeedsParentheses,
    .isFixedPart = NotFixedPart, .breakAtWidth = TextRunBreakAtWidth,
    .countPositions = TextRunCountPositions, .tag = 'T'};

// Fractions: numerator over denominator.
constexpr NodeKind kFraction = {
    .instanceSize = sizeof(FractionNode), .flags = 0, .edgeAlignment = BoxEdgeAlignment,
    .measure = FractionMeasure, .draw = FractionDraw, .rangeWalk = FractionRangeWalk,
    .hitTest = FractionHitTest,
    .childPosition = FractionChildPosition, .normalize = StructureNormalize,
    .newTemplate = FractionTemplate, .parse = ParseContent, .writePlainText = FractionPlainText,
    .copyData = CopyKindFields<FractionNode>, .needsParentheses = AnswerNo, .isFixedPart = FixedPart,
    .breakAtWidth = CannotBreak, .countPositions = FractionCountPositions, .tag = '/'};

// Style spans: one child in a TextStyle.
constexpr NodeKind kStyleSpan = {
    .instanceSize = sizeof(StyleSpanNode), .flags = kContainerFlags,
    .edgeAlignment = ContainerEdgeAlignment, .measure = SpanMeasure, .draw = DrawChildren,
    .rangeWalk = ContainerRangeWalk, .hitTest = SpanHitTest, .childPosition = RowChildPosition, .childStyle = SpanChildStyle,
    .normalize = SpanNormalize, .parse = ParseStyleSpan,
    .writeAttributes = WriteStyleSpanAttributes, .writePlainText = ChildrenPlainText,
    .copyData = CopyKindFields<StyleSpanNode>, .needsParentheses = RowNeedsParentheses,
    .isFixedPart = NotFixedPart, .breakAtWidth = SpanBreakAtWidth,
    .countPositions = SumChildPositions, .tag = 'S'};

// Superscript and subscript share all but NewTemplate and WritePlainText.
#define SCRIPT_KIND(tag_, template_, plainText_)                                                \
  NodeKind {                                                                                    \
    .instanceSize = sizeof(MarkupNode), .flags = 0, .edgeAlignment = ScriptEdgeAlignment,       \
    .measure = ScriptMeasure, .draw = DrawChildren, .rangeWalk = ScriptRangeWalk,               \
    .hitTest = ScriptHitTest,                                                                   \
    .childPosition = ScriptChildPosition, .childStyle = ScriptChildStyle,                       \
    .normalize = ScriptNormalize, .newTemplate = template_, .parse = ParseContent,              \
    .writePlainText = plainText_, .needsParentheses = ScriptNeedsParentheses,                   \
    .isFixedPart = FixedPart, .breakAtWidth = CannotBreak,                                      \
    .countPositions = ScriptCountPositions, .tag = tag_                                         \
  }

// Symbols: one character of the math-symbol font or a drawn sign.
constexpr NodeKind kSymbol = {
    .instanceSize = sizeof(SymbolNode), .flags = kWordSearchLeaf,
    .edgeAlignment = TextEdgeAlignment, .measure = SymbolMeasure, .draw = SymbolDraw,
    .rangeWalk = OneLeafRangeWalk, .hitTest = OnePositionHitTest, .parse = ParseSymbol,
    .writeAttributes = WriteSymbolAttributes, .writePlainText = SymbolPlainText,
    .copyData = CopyKindFields<SymbolNode>, .needsParentheses = SymbolNeedsParentheses,
    .isFixedPart = NotFixedPart, .breakAtWidth = CannotBreak, .countPositions = OnePosition,
    .tag = '!'};

// Empty positions: text runs without characters and without positions.
constexpr NodeKind kEmpty = {
    .instanceSize = sizeof(TextRunNode), .flags = 0, .edgeAlignment = TextEdgeAlignment,
    .measure = TextRunMeasure, .draw = TextRunDraw, .destruct = TextRunDestruct,
    .rangeWalk = TextRunRangeWalk, .hitTest = TextRunHitTest, .parse = ParseEmpty, .writePlainText = ChildrenPlainText,
    .needsParentheses = AnswerNo, .isFixedPart = NotFixedPart, .breakAtWidth = CannotBreak,
    .countPositions = NoPositions, .tag = '0'};

// Placeholders exist only while parsing: the callback builds what stands for them.
constexpr NodeKind kPlaceholder = {
    .instanceSize = sizeof(MarkupNode), .flags = 0, .parse = ParsePlaceholder, .tag = '%'};

// Choices: alternative trees of which one is shown.
constexpr NodeKind kChoice = {
    .instanceSize = sizeof(ChoiceNode), .flags = 0, .edgeAlignment = ChoiceEdgeAlignment,
    .measure = ChoiceMeasure, .draw = ChoiceDraw, .construct = ChoiceConstruct,
    .destruct = ChoiceDestruct, .rangeWalk = OneLeafRangeWalk, .hitTest = OnePositionHitTest, .parse = ParseChoice,
    .writeAttributes = WriteChoiceAttributes, .writePlainText = ChoicePlainText,
    .copyData = ChoiceCopyData, .needsParentheses = ChoiceNeedsParentheses,
    .isFixedPart = NotFixedPart, .breakAtWidth = CannotBreak,
    .countPositions = ChoiceCountPositions, .tag = '?'};

// Extension elements: the reader skips them (they become EmptyNodes), so
// this kind is made only by code; it behaves as an empty run.
constexpr NodeKind kSkipped = {
    .instanceSize = sizeof(TextRunNode), .flags = 0, .edgeAlignment = TextEdgeAlignment,
    .measure = TextRunMeasure, .draw = TextRunDraw, .destruct = TextRunDestruct,
    .rangeWalk = TextRunRangeWalk, .hitTest = TextRunHitTest, .parse = ParseExtension,
    .writeAttributes = WriteSkippedAttributes, .writePlainText = ChildrenPlainText,
    .needsParentheses = AnswerNo, .isFixedPart = NotFixedPart, .breakAtWidth = CannotBreak,
    .countPositions = NoPositions, .tag = 'F'};

//   kind                          record
constexpr NodeKind kNodeKindTable[kNodeKindCount] = {
    /* kRowNode          H */ kRow,
    /* kLineStackNode    V */ kLineStack,
    /* kParenNode        ( */ GROUP_KIND('(', ParenTemplate),
    /* kBracketNode      [ */ GROUP_KIND('[', BracketTemplate),
    /* kBraceNode        { */ GROUP_KIND('{', BraceTemplate),
    /* kAbsNode          | */ GROUP_KIND('|', AbsTemplate),
    /* kRootNode         R */ GROUP_KIND('R', RootTemplate),
    /* kTextRunNode      T */ kTextRun,
    /* kFractionNode     / */ kFraction,
    /* kStyleSpanNode    S */ kStyleSpan,
    /* kSuperscriptNode  + */ SCRIPT_KIND('+', SuperscriptTemplate, SuperscriptPlainText),
    /* kSymbolNode       ! */ kSymbol,
    /* kSubscriptNode    - */ SCRIPT_KIND('-', SubscriptTemplate, SubscriptPlainText),
    /* kEmptyNode        0 */ kEmpty,
    /* kPlaceholderNode  % */ kPlaceholder,
    /* kChoiceNode       ? */ kChoice,
    /* kSkippedNode      F */ kSkipped,
};
#undef GROUP_KIND
#undef SCRIPT_KIND

static_assert(sizeof(kNodeKindTable) / sizeof(kNodeKindTable[0]) == kNodeKindCount,
              "one record per node kind");

// The letters stand in the same order as the rows above, so a letter's index is its kind number:
// 'H' is 0, '(' is 2, 'T' is 7 and 'F' is 16. The extra array place holds the string's terminating
// zero. A new kind needs its letter here at the same index as its row in the table. Letters must
// stay distinct, because NodeKindOfTag stops at the first match and a repeated letter would hide
// the later kind.
constexpr char kTags[kNodeKindCount + 1] = "HV([{|RT/S+!-0%?F";

// Being constexpr, this runs inside the static_assert below, so a mismatch stops the build and
// costs nothing at run time. It compares the table with kTags and not with the enumerators, so
// both lists have to follow the order of the kind constants.
constexpr bool TagsInKindOrder() {
  for (int32_t k = 0; k < kNodeKindCount; ++k) {
    // If the text run and fraction rows changed places, for example, k = 7 would find '/' in the
    // table against 'T' in kTags and the result would be false.
    if (kNodeKindTable[k].tag != kTags[k]) return false;
  }
  return true;
}
// Everything below depends on this order: GetNodeKind uses the kind as a plain index, and
// NodeKindOfTag returns an index into kTags as a kind. With rows out of step, a node would be
// measured, drawn and destroyed by another kind's functions, some of which expect a different
// record type.
static_assert(TagsInKindOrder(), "row k of the node kind table is kind k");


}  // namespace

// Looks up the record by index. The pointer refers to constant data that lives as long as the
// program, so the caller neither frees it nor needs to copy it. The table holds copies of the row
// constants, so a record should be recognised by its tag or by its address in the table.
const NodeKind* GetNodeKind(int32_t kind) {
  // The kind is a signed number, so both ends are tested; -1, the answer of NodeKindOfTag for an
  // unknown letter, therefore gives null here and does not read in front of the table.
  if (kind < 0 || kind >= kNodeKindCount) return nullptr;
  return &kNodeKindTable[kind];
}

// Gives null for a null node as well as for a kind outside the table, so one test of the result
// covers both. A record that is found can still have null slots: the placeholder's has parse but
// no measure or draw, so a slot needs its own test before the call.
const NodeKind* KindOf(const MarkupNode* node) { return node ? GetNodeKind(node->kind) : nullptr; }

// The reverse of the tag field: turns a letter into its kind by a linear search, which is short
// enough for a table of this size. '/' gives 8, for example. Case matters, so 'h' is not found
// although 'H' is kind 0.
int32_t NodeKindOfTag(char tag) {
  // The bound leaves out the string's terminator, so a zero character is not taken for a kind.
  for (int32_t k = 0; k < kNodeKindCount; ++k) {
    if (kTags[k] == tag) return k;
  }
  // No kind has this number, so callers can tell an unknown letter from kind 0, the row.
  return -1;
}

// --- Typed views ---------------------------------------------------------------------

TextRunNode* AsTextRun(MarkupNode* node) {
  if (!node) return nullptr;
  const int32_t k = node->kind;
  // Three kinds pass because their table rows all allocate a TextRunNode and share its measure,
  // draw and destruct functions. A result that is not null therefore does not prove an ordinary
  // text run: code that must tell them apart has to look at the kind, since empty and skipped
  // nodes count no positions.
  return k == kTextRunNode || k == kEmptyNode || k == kSkippedNode ? static_cast<TextRunNode*>(node)
                                                                    : nullptr;
}
// The const_cast selects the overload above, so the list of accepted kinds is kept in one place;
// without it the call would resolve to this same function and never end. Nothing is written
// through the pointer, and the result is const again.
const TextRunNode* AsTextRun(const MarkupNode* node) { return AsTextRun(const_cast<MarkupNode*>(node)); }

SymbolNode* AsSymbol(MarkupNode* node) {
  // The static_cast checks nothing itself; the kind test before it is what makes the conversion
  // valid. That holds as long as a node's kind matches the record it was allocated as, so changing
  // the kind of an existing node to one with another record type would break these views.
  return node && node->kind == kSymbolNode ? static_cast<SymbolNode*>(node) : nullptr;
}
const SymbolNode* AsSymbol(const MarkupNode* node) { return AsSymbol(const_cast<MarkupNode*>(node)); }

ChoiceNode* AsChoice(MarkupNode* node) {
  // A choice passes by its own kind alone; the view says nothing about which of its alternatives
  // is shown.
  return node && node->kind == kChoiceNode ? static_cast<ChoiceNode*>(node) : nullptr;
}
const ChoiceNode* AsChoice(const MarkupNode* node) { return AsChoice(const_cast<MarkupNode*>(node)); }

LineStackNode* AsLineStack(MarkupNode* node) {
  // Only the line stack itself passes. A row standing as one of its lines gives null, so code that
  // starts from a line has to go up to the parent first.
  return node && node->kind == kLineStackNode ? static_cast<LineStackNode*>(node) : nullptr;
}
const LineStackNode* AsLineStack(const MarkupNode* node) {
  return AsLineStack(const_cast<MarkupNode*>(node));
}

StyleSpanNode* AsStyleSpan(MarkupNode* node) {
  // Null here also serves as a plain "is not a span" answer, so a caller can test and convert in
  // one step.
  return node && node->kind == kStyleSpanNode ? static_cast<StyleSpanNode*>(node) : nullptr;
}
// HoistCommonStyle uses this overload while it compares the children's styles through const
// pointers, before it changes the tree.
const StyleSpanNode* AsStyleSpan(const MarkupNode* node) {
  return AsStyleSpan(const_cast<MarkupNode*>(node));
}

GroupNode* AsGroup(MarkupNode* node) {
  // Accepts a range of kinds: parentheses, brackets, braces, absolute value and the root, numbers
  // 2 to 6, whose rows all come from GROUP_KIND and allocate a GroupNode. The text run, number 7,
  // already gives null. A kind inserted between these two ends would pass as well, so it must use
  // a GroupNode record too.
  return node && node->kind >= kParenNode && node->kind <= kRootNode ? static_cast<GroupNode*>(node)
                                                                     : nullptr;
}

FractionNode* AsFraction(MarkupNode* node) {
  // Fractions share StructureNormalize with the groups and BoxEdgeAlignment with line stacks, but
  // their record is a type of its own, so AsGroup and AsLineStack both give null for them.
  return node && node->kind == kFractionNode ? static_cast<FractionNode*>(node) : nullptr;
}
