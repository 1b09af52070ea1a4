// Feeds arbitrary bytes to the mark-up parser. Whatever parses must write
// back and parse again to the same tree; the tree must also survive copying,
// normalisation, position counting, layout, hit testing and drawing on a
// port that measures with fixed metrics, and word wrap: breaking at a width
// leaves the tree as it was, and wrapping its normalised copy to a width
// keeps its plain text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "text/leaf_nodes.h"
#include "text/line_stack.h"
#include "text/markup_language.h"
#include "text/markup_node.h"

namespace {

// A port with fixed metrics that draws nothing.
class NullPort : public TextPort {
 public:
  void SaveState() override { ++depth_; }
  void RestoreState() override {
    if (--depth_ < 0) std::abort();
  }
  TextFontHandle CreateFont(const TextFontRequest& request) override {
    if (request.pixelSize < 1) std::abort();
    size_ = request.pixelSize;
    return ++next_;
  }
  void DeleteFont(TextFontHandle) override {}
  void SelectFont(TextFontHandle font) override { font_ = font; }
  TextFontHandle SelectedFont() override { return font_; }
  TextPenHandle CreatePen(uint32_t, int32_t) override { return ++next_; }
  void DeletePen(TextPenHandle) override {}
  void SelectPen(TextPenHandle pen) override { pen_ = pen; }
  TextPenHandle SelectedPen() override { return pen_; }
  void SetTextColor(uint32_t) override {}
  uint32_t TextColor() override { return 0; }
  bool GetFontMetrics(TextFontMetrics* m) override {
    *m = {size_, size_ / 4, size_ / 4, size_ / 2};
    return true;
  }
  int32_t TextWidth(std::string_view text) override { return static_cast<int32_t>(text.size()) * 3; }
  int32_t CharExtents(std::string_view text, std::span<int32_t> extents) override {
    int32_t n = 0;
    for (unsigned char c : text) {
      if ((c & 0xC0) == 0x80) continue;
      if (static_cast<size_t>(n) >= extents.size()) break;
      extents[static_cast<size_t>(n)] = (n + 1) * 3;
      ++n;
    }
    return n;
  }
  int32_t SymbolCharWidth(uint8_t) override { return 4; }
  void DrawText(int32_t, int32_t, std::string_view) override {}
  void DrawSymbolChar(int32_t, int32_t, uint8_t) override {}
  void FillRect(const TextRect&, uint32_t) override {}
  void InvertRect(const TextRect&) override {}
  void Ellipse(const TextRect&, bool) override {}
  void Polyline(std::span<const TextPoint>) override {}
  void Polygon(std::span<const TextPoint>) override {}
  void Arc(const TextRect&, TextPoint, TextPoint) override {}
  void SetPixel(int32_t, int32_t, uint32_t) override {}
  void XorLine(TextPoint, TextPoint) override {}

 private:
  int32_t depth_ = 0;
  int32_t size_ = 12;
  uint32_t next_ = 1;
  TextFontHandle font_ = 1;
  TextPenHandle pen_ = 0;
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
  NullPort port;
  TextContext context = {&port, {}, 0, 0};
  FillTextStyle(&context.style, 1);
  context.style.size = 12;
  context.style.font = 1;
  MeasureMarkup(tree, &context);
  const std::vector<char> before = Write(tree, 0);
  const int32_t width = text.empty() ? 30 : 1 + static_cast<unsigned char>(text[0]) % 97;
  for (int32_t mode : {kBreakLastThatFits, kBreakFirstPastWidth}) {
    MarkupNode* first = nullptr;
    MarkupNode* rest = nullptr;
    int32_t breakChar = 0;
    if (BreakTreeAtWidth(tree, width, mode, &context, &first, &rest, &breakChar) != (first != nullptr)) {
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
  MeasureMarkup(wrapped, &context);
  if (PlainOf(wrapped) != plain) std::abort();
  FitWrapWidth(&wrapped, &context);
  if (PlainOf(wrapped) != plain) std::abort();
  if (TextLevelDepth() != 0) std::abort();
  LineStackToRow(&wrapped);
  FreeMarkupNode(wrapped);
  FreeTextDrawingCaches();
}

std::vector<char> Write(const MarkupNode* tree, uint16_t flags) {
  const WriteOptions options = {.flags = flags};
  const size_t n = WriteMarkup(tree, {}, &options);
  std::vector<char> out(n);
  if (WriteMarkup(tree, std::span<char>(out.data(), out.size()), &options) != n) std::abort();
  return out;
}

void Exercise(MarkupNode* tree) {
  NullPort port;
  TextContext context = {&port, {}, 10, 40};
  FillTextStyle(&context.style, 1);
  context.style.size = 12;
  context.style.font = 1;
  MeasureMarkup(tree, &context);
  DrawMarkup(tree, &context);
  for (int32_t x = -5; x < tree->width + 15; x += 7) {
    int32_t position = 0, extra = 0;
    PositionAtPoint(tree, &context, {x, 30}, &position, &extra);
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
