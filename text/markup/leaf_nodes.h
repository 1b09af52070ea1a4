// The leaves of formatted text: text runs (characters in one style), symbols
// (one character of the math-symbol font or a drawn sign), empty positions,
// and choices (alternative trees of which one is shown); and the overbar
// decorations (bar, arrows, arc) that a style puts over runs and symbols.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/markup/markup_node.h"

// A text run keeps room for this many more bytes after its characters are
// set, so typing appends without reallocating.
inline constexpr int32_t kRunSpareBytes = 16;
// A choice's alternatives array starts with room for 5 and grows by 5.
inline constexpr int32_t kChoiceGrowth = 5;

/*
** Replaces a text run's characters (copied, with room for 16 more) and marks
** it dirty. False, and the run unchanged, when memory is short or the node is
** not a text run.
*/
bool SetNodeText(MarkupNode* run, const char* chars, int32_t length);
bool SetNodeString(MarkupNode* run, const char* string);

/*
** SetNodeText for a run read or copied rather than typed into: characters
** that fit (15 bytes and the NUL) are kept in the node itself with no block
** of their own, the rest in a block with room for 16 more. An append past
** what the node holds moves them to a block.
*/
bool SetNodeTextCompact(MarkupNode* run, const char* chars, int32_t length);

/*
** Replaces a text run's characters by bytes converted to UTF-8: valid
** sequences are kept, every other byte is read as Windows-1252, and with
** dropNuls every NUL is left out (nothing left: the run is unchanged). Marks
** it dirty. False, and the run unchanged, when memory is short.
*/
bool SetNodeTextFromMixed(MarkupNode* run, std::string_view bytes, bool dropNuls);

/* Appends to a text run, growing its block to the new length + 16 when needed; marks it dirty. */
bool AppendNodeText(MarkupNode* run, const char* chars, int32_t length);

/* The run's characters and length; null (length 0) when it has none. */
const char* GetNodeText(const MarkupNode* run, int32_t* length);
/* The same as a view (empty when none). */
std::string_view NodeTextView(const MarkupNode* run);

/* A new text run of the text (copied), appended to the parent when given; null when memory is short. */
MarkupNode* NewTextRun(std::string_view text, MarkupNode* parent = nullptr);

/* A text run "?" under the parent (the placeholder part of templates); null when memory is short. */
MarkupNode* NewQuestionRun(MarkupNode* parent);

/* A new symbol of the code, appended to the parent when given; null when memory is short. */
MarkupNode* NewSymbolNode(int32_t code, MarkupNode* parent = nullptr);

/* Sets a symbol's code and marks it dirty. */
void SetSymbolCode(MarkupNode* symbol, int32_t code);

/*
** Sets the first kind field (a choice's shown index 0 .. count, a line
** stack's alignment 0-2) and marks the node dirty when it changed. A value
** out of range is ignored.
*/
void SetNodeOption(MarkupNode* node, int32_t value);

// --- Choices -------------------------------------------------------------------------

/* Adds a tree (without parent) as the last alternative; answers the new count, 0 when memory is short. */
int32_t AddAlternative(MarkupNode* choice, MarkupNode* tree);
int32_t AlternativeCount(const MarkupNode* choice);
/* The tree of alternative n (1-based), or null. */
MarkupNode* AlternativeAt(const MarkupNode* choice, int32_t n);
/* Frees alternative n (1-based), moves the later ones down and shows none. */
void RemoveAlternative(MarkupNode* choice, int32_t n);
/* The shown tree, or null. */
MarkupNode* ShownAlternative(const MarkupNode* choice);
/* The shown index (1-based, 0 = none). */
int32_t ShownAlternativeIndex(const MarkupNode* choice);
/*
** Marks the choice dirty when alternative n is shown and its tree is dirty:
** the next layout lays the shown tree out whole.
*/
void RefreshAlternative(MarkupNode* choice, int32_t n);
/*
** Tells the choice that nodes of its shown tree were marked dirty (call it
** after writing into the shown tree, which has no parent to carry the
** marks): the choice and its ancestors are marked as holding a change, and
** the next layout lays out only the tree's marked nodes and, where their
** metrics changed, the choice and up to the root.
*/
void RefreshShownAlternative(MarkupNode* choice);

// --- Decorations -----------------------------------------------------------------------

/*
** The extra ascent the context style's overbar field adds over a width:
** none below 2; bar z/13 + 2; arrows (z/13) * 5 + 7; arc z/13 + 1 +
** width * 0.20710678118655 (z = NestedTextSize, all truncated).
*/
int32_t DecorationHeight(int32_t width, const TextContext* context);

/* Draws the node's overbar decoration at the context's pen. */
void DrawDecoration(const MarkupNode* node, const TextContext* context);
