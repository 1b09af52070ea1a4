/*
 * Turns text into owned mark-up trees and trees back into strings for tests. Parsing wraps the raw
 * root in a Tree at once, so it is freed with its holder, and Reparse chains parsing and writing
 * into a round trip.
 */
#include "tests/support/markup_test_util.h"

#include <stdexcept>

Tree ParseTree(std::string_view text, int32_t* result, const ParseOptions* options) {
  MarkupNode* root = nullptr;
  const int32_t r = ParseMarkup(&root, text, options);
  if (result) *result = r;
  return Tree(root);
}

// The tree gives up its root before the call and takes back whatever root is returned, so a
// replaced root is not freed twice.
void NormalizeTree(Tree* tree, const TextStyle* style) { tree->reset(NormalizeMarkup(tree->release(), style)); }

Tree NormalizedTree(std::string_view text, const TextStyle* style) {
  Tree tree = ParseTree(text);
  NormalizeTree(&tree, style);
  return tree;
}

TextContext PlainTextContext(TextPort* port, int16_t size, int32_t penX, int32_t penY) {
  TextContext context = {port, {}, penX, penY};
  FillTextStyle(&context.style, kStylePlain);
  context.style.font = 1;
  context.style.size = size;
  context.style.nesting = 0;
  context.style.red = context.style.green = context.style.blue = 0;
  return context;
}

std::string MarkupText(const MarkupNode* node, uint16_t flags, const WriteOptions* options) {
  WriteOptions o = options ? *options : WriteOptions{};
  o.flags = static_cast<uint16_t>(o.flags | flags);
  // An empty span makes this pass only count; the second pass fills a string of exactly that size.
  const size_t n = WriteMarkup(node, {}, &o);
  std::string out(n, '\0');
  const size_t written = WriteMarkup(node, std::span<char>(out.data(), out.size()), &o);
  if (written != n) throw std::logic_error("counting and writing disagree");
  return out;
}

std::string PlainTextOf(const MarkupNode* node, uint16_t flags) {
  return MarkupText(node, static_cast<uint16_t>(flags | kWritePlainText));
}

std::string Reparse(std::string_view text) {
  int32_t r = 0;
  Tree tree = ParseTree(text, &r);
  // A result code of 3 would read "!3", so one string comparison covers success and failure.
  if (!tree) return "!" + std::to_string(r);
  return MarkupText(tree.get());
}
