// Range walks: every operation the text editor and the style commands
// perform on a range of text positions is one walk over the tree in
// position order, dispatched to each node's RangeWalk. Modes:
//
//   0 highlight        inverts the characters in the range
//   1 word bounds      finds the word around a position
//   2 caret            writes the caret's top and bottom points (ends the walk)
//   3 split            makes a position a boundary between leaves, splitting a run there
//   4 visit leaves     calls the frame's leaf function for each leaf in the range
//   5 line stacks      sets the alignment of the line stacks the range touches
//   6 cut              moves the range out of the tree
//   7 insert           inserts a node at a position (ends the walk)
//   8 split line       builds the two halves of the line at a position (ends the walk)
//
// The child loop gives a position on the boundary of two children to the
// second, and the end of a container to no child: the container, or the
// structure around it, handles it. A walk never leaves by a jump: each step
// answers and the frame's done flag ends the loops above it.
//
// Edits leave the tree as it was when they fail: what a cut needs is made
// before anything is cut, and a line split builds copies.
#pragma once

#include <cstdint>

#include "core/base/text_style.h"
#include "platform/text_port.h"
#include "text/markup/markup_node.h"

enum RangeWalkMode : int32_t {
  kWalkHighlight = 0,
  kWalkWordBounds = 1,
  kWalkCaret = 2,
  kWalkSplit = 3,
  kWalkLeaves = 4,
  kWalkLineStacks = 5,
  kWalkCut = 6,
  kWalkInsert = 7,
  kWalkSplitLine = 8,
};

struct CutState;

// What travels down a walk.
struct RangeWalkFrame {
  TextContext context;   // the pen at the node's origin; the style resolved in modes 0, 2, 4 and 6
  int32_t position;      // where the node being visited starts
  int32_t start, end;    // the range (equal for the modes that act at a position)
  int32_t mode;          // RangeWalkMode
  // Mode 4: called for each leaf in the range (with the frame at the leaf).
  void (*leaf)(MarkupNode* leaf, RangeWalkFrame* frame);
  void* user;            // the mode's own record
  int32_t done;          // set to end the walk early (the walk's exit)
  int32_t failed;        // set when an allocation failed
  // Mode 1.
  int32_t wordStart, wordEnd, wordOption;
  // Mode 2.
  TextPoint caretTop, caretBottom;
  // Mode 3.
  MarkupNode* foundLeaf;
  int32_t foundAtStart;
  // Mode 5.
  MarkupNode* lineStack;   // the innermost line stack entered
  int32_t stacksSet;
  int32_t leavesSeen;      // leaves reached so far (modes 4 and 5)
  // Mode 7.
  MarkupNode* insertNode;
  // Mode 6.
  CutState* cut;
  // Mode 8.
  MarkupNode* firstPart;
  MarkupNode* rest;
  int32_t insideStructures;
  int32_t status;        // 1 until the operation has completed, then 0
};

/* Dispatches the node's RangeWalk (a kind without one is passed over). */
int32_t WalkRangeStep(MarkupNode* node, RangeWalkFrame* frame);

/*
** The child loop of rows, style spans and line stacks: visits each child
** whose positions meet the range, with the frame's position at the child's
** start and the pen at its origin (its style resolved where the mode asks).
** Answers the first child not visited (null when all were, or the walk ended).
*/
MarkupNode* VisitChildrenInRange(MarkupNode* node, RangeWalkFrame* frame);

/*
** Continues a word search from a leaf into the leaf before (backwards) or
** after it, climbing only through rows and style spans; a neighbour that is
** no text run or symbol ends it. *position is the bound found.
*/
void ContinueWordSearch(MarkupNode* leaf, bool backwards, int32_t* position, RangeWalkFrame* frame);

/* Inverts the characters between the positions (the selection highlight). */
void HighlightRange(MarkupNode* root, const TextContext* context, int32_t start, int32_t end);

/*
** The word at a position: from after the previous blank to the next blank of
** the text, continuing into neighbouring runs through rows and spans; a
** symbol, choice or structure is a word of its own; at the end of a line the
** whole line. With usePrevious (and a position above 0) the character before
** the position is looked at, and a blank there ends the word before it;
** otherwise a blank at the position gives the word after it.
*/
void WordBoundsAt(MarkupNode* root, const TextContext* context, int32_t position, int32_t* start, int32_t* end,
                  bool usePrevious);

/* The caret line at a position: top and bottom points relative to the context's pen. */
void CaretRectAt(MarkupNode* root, const TextContext* context, int32_t position, TextPoint* top, TextPoint* bottom);

/*
** Makes the position a boundary: a text run containing it strictly inside is
** split into two runs under a new row. *leaf is the leaf at the position
** (*atStart set when the position is its start), or the structure whose own
** position it is; at the end of the tree the last leaf. *root may become a
** new top. Answers the position (the leaf's start or end); with a failed
** split the run stays whole and -1 is answered.
*/
int32_t SplitAtPosition(MarkupNode** root, int32_t position, const TextContext* context, MarkupNode** leaf,
                        int32_t* atStart);

/*
** Inserts the node (without parent) next to the reference: after its last
** descendant through rows and spans, or before it (climbing while it is a
** first child, the previous sibling's last descendant ending where it starts
** taking it instead, so that typed text takes the style before it). A new
** row holds the two. False when memory is short: the node is left without
** parent and stays the caller's.
*/
bool InsertNodeNextTo(MarkupNode* node, MarkupNode* reference, bool before);

/*
** Inserts the node (without parent) at the position; *position is kept.
** With relayout the tree is normalised in the context's style and laid out
** again, otherwise its positions are recounted. False when memory is short:
** the tree is as it was and the node stays the caller's, without parent.
*/
bool InsertNodeAt(MarkupNode** root, int32_t* position, const TextContext* context, MarkupNode* node, bool relayout);

/*
** Breaks the line at the position: the line of the innermost line stack (or
** the whole tree, which then becomes a left-aligned stack of two lines) is
** replaced by two halves. A position inside a group, radical or fraction
** (after its first position) or anywhere in a script node can be split only
** with insideStructures: the part holding it becomes a stack of its two
** halves. False when it cannot be split or memory is short (the tree as it
** was).
*/
bool InsertLineBreak(MarkupNode** root, int32_t position, const TextContext* context, bool insideStructures);

/*
** Cuts the range out. An empty range removes nothing (a replacement is
** inserted at it). Otherwise every node wholly inside goes (an EmptyNode
** keeps a structure's part), runs lose their characters in the range, line
** boundaries inside join their lines, a group the range enters from outside
** loses its brackets; a replacement takes the place of what was cut. Start
** and end become the start less the positions removed before it. The removed
** text, when asked for, is handed out as a new tree. False, with the tree,
** the positions and the replacement as they were, when memory is short.
*/
bool DeleteRange(MarkupNode** root, int32_t* start, int32_t* end, const TextContext* context,
                 MarkupNode* replacement, MarkupNode** removed);

/*
** Applies the set fields of the style to the characters of the range: each
** leaf whose style does not have them already is wrapped in a style span of
** what it lacks; the tree is normalised (equal neighbouring spans merge) and
** laid out again. Answers false when memory ran short (the tree then holds
** the same text, partly styled).
*/
bool ApplyStyleToRange(MarkupNode** root, const TextContext* context, int32_t start, int32_t end,
                       const TextStyle& style);

/* The style common to the characters of the range (colours all unset unless all agree); the tree is not changed. */
void RangeTextStyle(MarkupNode* root, const TextContext* context, int32_t start, int32_t end, TextStyle* style);

/* Sets the alignment of every line stack the range touches; false when there is none. */
bool SetLineAlignmentInRange(MarkupNode* root, const TextContext* context, int32_t start, int32_t end,
                             int32_t alignment);
