// Line stacks: lines stacked vertically, aligned left, centred or right, and
// optionally wrapped to a width. Captions and multi-line values are line
// stacks at their root; a caption with a wrap width wraps its words, and each
// line then keeps a break code: 0 when it ends in a hard break, otherwise the
// character that wrapping removed there (a blank for text; 1 = none).
//
// Break codes exist only while the wrap width is nonzero; a code beyond the
// count reads as 0. The wrap width is 0 (no wrapping), -1 (fit to the widest
// line: becomes the widest line + 1 at the next layout) or the width to wrap
// to.
#pragma once

#include <cstdint>

#include "text/markup/markup_node.h"

/* Whether stacks with a wrap width re-wrap their lines when laid out (initially on). */
bool WrappingEnabled();
/* Switches re-wrapping on or off; answers the previous setting. */
bool SetWrappingEnabled(bool on);

/* The line stack at the root of a tree, looking through style spans; null when none. */
MarkupNode* FindLineStack(MarkupNode* tree);

/* The wrap width of the tree's root stack (0 when it has none); its alignment in *alignment when given. */
int32_t GetWrapWidth(MarkupNode* tree, int32_t* alignment);

/*
** Sets the wrap width and the grow flag of the tree's root stack, first
** giving the tree a left-aligned stack holding the old root when it has
** none (*tree is then the new stack). Nothing changes when width and grow
** are as they were; otherwise every line is marked dirty, the break codes
** are allocated when wrapping starts and freed when the width becomes 0.
** False when memory is short (the tree unchanged).
*/
bool SetWrapWidth(MarkupNode** tree, int32_t width, int32_t grow);

/*
** Fits the wrap width of a wrapping tree to its lines: sets it to -1 with
** grow on and lays the tree out again, so that it becomes the widest line +
** 1. Answers the horizontal shift that keeps the text in place: the old
** width minus the new for right-aligned text, half of it for centred text,
** else 0 (0 also for a tree without a wrap width).
*/
int32_t FitWrapWidth(MarkupNode** tree, const TextContext* context);

/*
** Replaces the tree's root stack by one row of copies of its lines; in a
** wrapping stack a line that ended in a soft break gets its break character
** back at its end and one that ended in a hard break a blank. The row is
** normalised and the stack freed. False when memory is short (the tree
** unchanged) or when the tree has no root stack.
*/
bool LineStackToRow(MarkupNode** tree);

/*
** Splits a tree at a width through the kinds' BreakAtWidth operations (mode
** kBreakLastThatFits: the last blank that fits; kBreakFirstPastWidth: the
** first blank past the width). On success *first and *rest are new trees,
** normalised in the context's style, and *breakChar the character dropped
** at the break; the tree itself is left as it was. False when the tree cannot
** break or memory ran short (nothing is handed back).
*/
bool BreakTreeAtWidth(MarkupNode* tree, int32_t width, int32_t mode, const TextContext* context,
                      MarkupNode** first, MarkupNode** rest, int32_t* breakChar);

/*
** The span's style becomes the given style with its unset fields taken from
** the span's, nesting levels added; marks the span dirty.
*/
void MergeNodeStyle(MarkupNode* span, const TextStyle& style);

// --- Break codes ---------------------------------------------------------------------

/* The code of line i (0 beyond the codes or without wrapping). */
uint8_t LineBreakCode(const MarkupNode* stack, int32_t i);
/* Sets the code of line i, growing the codes (new entries 0); false when they cannot grow. */
bool SetLineBreakCode(MarkupNode* stack, int32_t i, uint8_t code);
/* Inserts a code before line i's; false when the codes cannot grow. */
bool InsertLineBreakCode(MarkupNode* stack, int32_t i, uint8_t code);
/* Removes n codes from line i on. */
void RemoveLineBreakCodes(MarkupNode* stack, int32_t i, int32_t n);

/* The UTF-8 text of a break code (code 1 and 0: none; other codes as Windows-1252 characters); answers its length. */
int32_t BreakCodeText(uint8_t code, char out[4]);
