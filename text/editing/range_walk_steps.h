// The steps of range walks that the kinds' RangeWalk operations and the
// edit operations share. Internal to the text engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/editing/range_walks.h"

/* Whether the walk's mode resolves styles (0, 2, 4, 6) and whether it also selects fonts (0, 2). */
bool WalkResolvesStyle(int32_t mode);
bool WalkSelectsFont(int32_t mode);

/*
** Visits one child or part of a node: the frame's position at its start,
** the pen at its origin, its style resolved where the mode asks (and its
** font selected); in highlight mode a part wholly in the range is inverted
** without entering it. The frame is put back afterwards.
*/
void VisitPart(MarkupNode* node, MarkupNode* part, int32_t partStart, RangeWalkFrame* frame);

/* The byte offset of character n of a run (its length for n at or past the end). */
size_t RunCharOffset(const MarkupNode* run, int32_t n);

/* The width of a run's first n characters in the context's font. */
int32_t RunPrefixWidth(const MarkupNode* run, int32_t n, const TextContext* context);

/*
** The last leaf under a node, descending through last children of the kinds
** with the flag; the offsets from the node's origin are added to *x and *y.
*/
MarkupNode* LastLeafThrough(MarkupNode* node, int32_t flag, int32_t* x, int32_t* y);

/* The first leaf, descending through first children. */
MarkupNode* FirstLeaf(MarkupNode* node);

/* The left and right widths of a group's signs (brackets, bars or the radical's hook and its end). */
int32_t GroupLeftWidth(const MarkupNode* group);
int32_t GroupRightWidth(const MarkupNode* group);

/*
** Splits a text run at character n (0 < n < its length) into itself (the
** first part) and a new run after it, both under a new row in its place.
** The rest is answered (null when memory is short: nothing changed).
*/
MarkupNode* SplitTextRun(MarkupNode* run, int32_t n);

/* Moves a node's root pointer up to the top of its tree. */
MarkupNode* TopOf(MarkupNode* node);
