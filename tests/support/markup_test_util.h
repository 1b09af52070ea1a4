// Helpers for tests of formatted text: trees owned by a unique_ptr, trees
// parsed and normalised, the mark-up or plain text of a tree as a string,
// and a plain context to measure and draw in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

struct TreeDeleter {
  void operator()(MarkupNode* node) const { FreeMarkupNode(node); }
};
using Tree = std::unique_ptr<MarkupNode, TreeDeleter>;

/* Parses the text; the result code goes to *result when given. */
Tree ParseTree(std::string_view text, int32_t* result = nullptr, const ParseOptions* options = nullptr);

/* Normalises the tree where it is held (NormalizeMarkup may replace the root). */
void NormalizeTree(Tree* tree, const TextStyle* style = nullptr);

/* The text parsed and normalised in the style; null when it does not parse. */
Tree NormalizedTree(std::string_view text, const TextStyle* style = nullptr);

/* A context on the port: every style field plain, font 1, the size, nesting 0, no colour, the pen at (x, y). */
TextContext PlainTextContext(TextPort* port, int16_t size, int32_t penX = 0, int32_t penY = 0);

/* The tree's mark-up written with the flags (and checks that counting and writing agree). */
std::string MarkupText(const MarkupNode* node, uint16_t flags = 0, const WriteOptions* options = nullptr);

/* The tree's plain text. */
std::string PlainTextOf(const MarkupNode* node, uint16_t flags = 0);

/* Parses and writes back with null options; "!" followed by the result code when parsing fails. */
std::string Reparse(std::string_view text);
