// Helpers for tests of formatted text: trees owned by a unique_ptr, and the
// mark-up or plain text of a tree as a string.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "text/markup_language.h"
#include "text/markup_node.h"

struct TreeDeleter {
  void operator()(MarkupNode* node) const { FreeMarkupNode(node); }
};
using Tree = std::unique_ptr<MarkupNode, TreeDeleter>;

/* Parses the text; the result code goes to *result when given. */
Tree ParseTree(std::string_view text, int32_t* result = nullptr, const ParseOptions* options = nullptr);

/* The tree's mark-up written with the flags (and checks that counting and writing agree). */
std::string MarkupText(const MarkupNode* node, uint16_t flags = 0, const WriteOptions* options = nullptr);

/* The tree's plain text. */
std::string PlainTextOf(const MarkupNode* node, uint16_t flags = 0);

/* Parses and writes back with null options; "!" followed by the result code when parsing fails. */
std::string Reparse(std::string_view text);
