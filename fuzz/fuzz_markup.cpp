// Feeds arbitrary bytes to the mark-up parser. Whatever parses must write
// back and parse again to the same tree; the tree must also survive copying,
// normalisation, position counting, layout, hit testing and drawing on the
// tests' port of fixed metrics (which the text layer must use soundly), and
// word wrap: breaking at a width leaves the tree as it was, and wrapping its
// normalised copy to a width keeps its plain text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fixed_text_port.h"
#include "text/drawing/text_drawing.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/line_stack.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

/*
** A text context on a port of fixed metrics for one scope: plain style,
** size 12, font 1, the pen at (x, y). When the scope ends the text layer lets
** go of the port's fonts and pens, and the port must have been used soundly
** (no unknown font or pen, no font below 1 pixel, every saved state
** restored).
*/
class PortScope {
 public:
  PortScope(int32_t x, int32_t y) : context_{&port_, {}, x, y} {
    FillTextStyle(&context_.style, 1);
    context_.style.size = 12;
    context_.style.font = 1;
  }
  ~PortScope() {
    FreeTextDrawingCaches();
    if (port_.misuse() != 0 || port_.savedDepth() != 0) std::abort();
  }
  PortScope(const PortScope&) = delete;
  PortScope& operator=(const PortScope&) = delete;
  TextContext* context() { return &context_; }

 private:
  FixedTextPort port_;
  TextContext context_;
};

bool SameTree(const MarkupNode* a, const MarkupNode* b);
std::vector<char> Write(const MarkupNode* tree, uint16_t flags);

bool SameData(const MarkupNode* a, const MarkupNode* b) {
  if (a->kind != b->kind || a->userWord != b->userWord) return false;
  if (NodeTextView(a) != NodeTextView(b)) return false;
  if (const SymbolNode* s = AsSymbol(a)) return s->code == AsSymbol(b)->code;
  if (const StyleSpanNode* s = AsStyleSpan(a)) return TextStylesEqual(s->style, AsStyleSpan(b)->style);
  if (const LineStackNode* s = AsLineStack(a)) {
    // The wrap width and break codes travel in a line-break record, which is
    // written only for a stack of two or more lines with a soft break; a
    // stack without one comes back without a wrap width.
    const LineStackNode* t = AsLineStack(b);
    if (s->alignment != t->alignment) return false;
    auto code = [](const LineStackNode* n, int32_t i) {
      return n->wrapWidth && n->breakCodes && i < n->codeCount ? n->breakCodes[i] : 0;
    };
    const int32_t lines = ChildCount(a);
    bool soft = false;
    for (int32_t i = 0; i < lines; ++i) soft = soft || code(s, i) != 0;
    if (s->wrapWidth == 0 || lines < 2 || !soft) return t->wrapWidth == 0 || s->wrapWidth == t->wrapWidth;
    if (s->wrapWidth != t->wrapWidth) return false;
    for (int32_t i = 0; i < lines; ++i) {
      if (code(s, i) != code(t, i)) return false;
    }
  }
  if (AsChoice(a)) {
    const int32_t n = AlternativeCount(a);
    if (n != AlternativeCount(b) || ShownAlternativeIndex(a) != ShownAlternativeIndex(b)) return false;
    for (int32_t i = 1; i <= n; ++i) {
      if (!SameTree(AlternativeAt(a, i), AlternativeAt(b, i))) return false;
    }
  }
  return true;
}

bool SameTree(const MarkupNode* a, const MarkupNode* b) {
  if (!SameData(a, b)) return false;
  const MarkupNode* x = a->firstChild;
  const MarkupNode* y = b->firstChild;
  for (; x && y; x = x->nextSibling, y = y->nextSibling) {
    if (!SameTree(x, y)) return false;
  }
  return x == nullptr && y == nullptr;
}

/*
** The nesting the parser counts for the tree's mark-up: elements, choice
** alternatives and the nested line-break records of wrapping stacks (one per
** break code present). Normalisation may make a tree a level deeper than the
** text it came from (equal spans merging put a row inside a span).
*/
int32_t MarkupHeight(const MarkupNode* node) {
  int32_t tallest = 0;
  for (const MarkupNode* c = node->firstChild; c; c = c->nextSibling) tallest = std::max(tallest, MarkupHeight(c));
  for (int32_t i = 1; i <= AlternativeCount(node); ++i) tallest = std::max(tallest, MarkupHeight(AlternativeAt(node, i)));
  if (AsLineStack(node) && ChildCount(node) > 1) {
    bool present[256] = {};
    int32_t codes = 0;
    for (int32_t i = 0; i < ChildCount(node); ++i) {
      const uint8_t code = LineBreakCode(node, i);
      if (code != 0 && !present[code]) ++codes;
      present[code] = true;
    }
    tallest = std::max(tallest, codes);
  }
  return tallest + 1;
}

std::string PlainOf(const MarkupNode* tree) {
  const std::vector<char> text = Write(tree, kWritePlainText);
  return std::string(text.data(), text.size());
}

/*
** Word wrap on the tree: breaking at widths in both modes leaves it as it
** was; a wrapped copy keeps its plain text through the re-wrap and back to
** a row.
*/
void Wrap(MarkupNode* tree, std::string_view text) {
  PortScope scope(0, 0);
  TextContext* context = scope.context();
  MeasureMarkup(tree, context);
  const std::vector<char> before = Write(tree, 0);
  const int32_t width = text.empty() ? 30 : 1 + static_cast<unsigned char>(text[0]) % 97;
  for (int32_t mode : {kBreakLastThatFits, kBreakFirstPastWidth}) {
    MarkupNode* first = nullptr;
    MarkupNode* rest = nullptr;
    int32_t breakChar = 0;
    if (BreakTreeAtWidth(tree, width, mode, context, &first, &rest, &breakChar) != (first != nullptr)) {
      std::abort();
    }
    FreeMarkupNode(first);
    FreeMarkupNode(rest);
    if (Write(tree, 0) != before) std::abort();
  }
  const std::string plain = PlainOf(tree);
  MarkupNode* wrapped = tree;
  const int32_t grow = text.size() > 1 ? static_cast<unsigned char>(text[1]) & 1 : 1;
  if (!SetWrapWidth(&wrapped, width, grow)) std::abort();
  MeasureMarkup(wrapped, context);
  if (PlainOf(wrapped) != plain) std::abort();
  FitWrapWidth(&wrapped, context);
  if (PlainOf(wrapped) != plain) std::abort();
  if (TextLevelDepth() != 0) std::abort();
  LineStackToRow(&wrapped);
  FreeMarkupNode(wrapped);
}

std::vector<char> Write(const MarkupNode* tree, uint16_t flags) {
  const WriteOptions options = {.flags = flags};
  const size_t n = WriteMarkup(tree, {}, &options);
  std::vector<char> out(n);
  if (WriteMarkup(tree, std::span<char>(out.data(), out.size()), &options) != n) std::abort();
  return out;
}

void Exercise(MarkupNode* tree) {
  PortScope scope(10, 40);
  TextContext* context = scope.context();
  MeasureMarkup(tree, context);
  DrawMarkup(tree, context);
  for (int32_t x = -5; x < tree->width + 15; x += 7) {
    int32_t position = 0, extra = 0;
    PositionAtPoint(tree, context, {x, 30}, &position, &extra);
    if (position < 0 || position > tree->positions) std::abort();
  }
  if (TextLevelDepth() != 0) std::abort();
}

void RoundTrip(std::string_view text, uint16_t parseFlags) {
  const ParseOptions options = {.flags = parseFlags};
  MarkupNode* first = nullptr;
  const int32_t r = ParseMarkup(&first, text, &options);
  if ((r >= kParseOutOfMemory) != (first == nullptr)) std::abort();
  if (!first) return;
  const std::vector<char> written = Write(first, 0);
  MarkupNode* second = nullptr;
  const int32_t again = ParseMarkup(&second, std::string_view(written.data(), written.size()), &options);
  if (again > kParseRecovered || !second || !SameTree(first, second)) std::abort();
  for (uint16_t flags : {kWritePlainText, kWriteNoStyleSpans, kWriteStacksAsRows, kWriteShownChoice}) {
    Write(first, flags);
  }
  MarkupNode* copy = DuplicateSubtree(first);
  if (copy && !SameTree(first, copy)) std::abort();
  if (copy) {
    MarkSubtreeDirty(copy);
    MarkupNode* normal = NormalizeMarkup(copy, nullptr);
    CountTreePositions(normal);
    Exercise(normal);
    const std::vector<char> again2 = Write(normal, 0);
    MarkupNode* third = nullptr;
    if (ParseMarkup(&third, std::string_view(again2.data(), again2.size()), &options) > kParseRecovered &&
        MarkupHeight(normal) <= kMaxMarkupDepth) {
      std::abort();
    }
    FreeMarkupNode(third);
    Wrap(normal, text);
  }
  Exercise(first);
  FreeMarkupNode(second);
  FreeMarkupNode(first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RoundTrip(text, 0);
  RoundTrip(text, kParseKeepWrapWidth);
  RoundTrip(text, kParseIgnoreLineBreaks);
  return 0;
}
