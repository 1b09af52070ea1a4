// Formatted text: parse, layout and drawing of a caption of about 2 000
// characters with nested structures (and of ten times that, to see that time
// grows linearly), and of a paragraph of the same size wrapped to a width, on
// the fixed-metrics port that records nothing (tests/support/fixed_text_port.h):
// the cost measured is the engine's own.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tests/support/fixed_text_port.h"
#include "tests/support/markup_test_util.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/line_stack.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

/*
** A caption of lines, each a row of text, nested structures (a fraction over
** a radical of a superscript and a subscript, parentheses sized to a
** fraction, an absolute value, a radical over a fraction), styled and
** decorated runs, symbols and a choice: about 175 characters a line.
*/
std::string Caption(int lines) {
  std::string s = "<VL";
  for (int i = 0; i < lines; ++i) {
    s += "<H<T9xLine and ></<R<+<T1xx><T1x2>>><-<T1xa><T1xn>>><SW2S2<T4xbold><!70>><T3x = >"
         "<(</<T1x1><T1x2>>><SO2<T6xvector>><|<H<T1xb><!B1><T1xc>>><?1<T4x3.14><!70>><R</<T2x16><T1x9>>>>";
  }
  return s + ">";
}

/*
** A caption of one paragraph to be wrapped: text with blanks between the same
** structures, about 160 characters a segment.
*/
std::string Paragraph(int segments) {
  std::string s = "<VL<H";
  for (int i = 0; i < segments; ++i) {
    s += "<TFxwords to wrap: ></<R<+<T1xx><T1x2>>><-<T1xa><T1xn>>><T7x and a ><SW2<T9xbold word>>"
         "<T3x = ><(</<T1x1><T1x2>>><T6x then ><R</<T2x16><T1x9>>><TBx and more, >";
  }
  return s + ">>";
}

constexpr int32_t kWrapWidth = 300;

/* Fails the run when the engine misused the port or left a state saved: its numbers would mean nothing. */
void CheckPort(benchmark::State& state, const FixedTextPort& port) {
  if (port.misuse() != 0 || port.savedDepth() != 0) state.SkipWithError("the engine misused the text port");
}

MarkupNode* Parse(const std::string& text) {
  MarkupNode* root = nullptr;
  ParseMarkup(&root, text, nullptr);
  return root;
}

void BM_ParseCaption(benchmark::State& state) {
  const std::string text = Caption(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    MarkupNode* root = Parse(text);
    benchmark::DoNotOptimize(root);
    FreeMarkupNode(root);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseCaption)->Arg(12)->Arg(120);

void BM_LayoutCaption(benchmark::State& state) {
  FixedTextPort port;
  const TextContext context = PlainTextContext(&port, 12);
  MarkupNode* root = Parse(Caption(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    MarkSubtreeDirty(root);
    MeasureMarkup(root, &context);
  }
  benchmark::DoNotOptimize(root->width);
  FreeMarkupNode(root);
  FreeTextDrawingCaches();
  CheckPort(state, port);
}
BENCHMARK(BM_LayoutCaption)->Arg(12)->Arg(120);

void BM_ParseLayoutDrawCaption(benchmark::State& state) {
  FixedTextPort port;
  const TextContext context = PlainTextContext(&port, 12);
  const std::string text = Caption(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    MarkupNode* root = Parse(text);
    DrawMarkup(root, &context);
    FreeMarkupNode(root);
  }
  benchmark::DoNotOptimize(port.drawn());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  FreeTextDrawingCaches();
  CheckPort(state, port);
}
BENCHMARK(BM_ParseLayoutDrawCaption)->Arg(12)->Arg(120);

void BM_RelayoutAfterOneEdit(benchmark::State& state) {
  FixedTextPort port;
  const TextContext context = PlainTextContext(&port, 12);
  MarkupNode* root = Parse(Caption(static_cast<int>(state.range(0))));
  MeasureMarkup(root, &context);
  MarkupNode* leaf = root->firstChild->firstChild;
  for (auto _ : state) {
    MarkNodeDirty(leaf);
    MeasureMarkup(root, &context);
  }
  FreeMarkupNode(root);
  FreeTextDrawingCaches();
  CheckPort(state, port);
}
BENCHMARK(BM_RelayoutAfterOneEdit)->Arg(12)->Arg(120);

void BM_WriteCaption(benchmark::State& state) {
  MarkupNode* root = Parse(Caption(static_cast<int>(state.range(0))));
  std::vector<char> buffer(WriteMarkup(root, {}, nullptr));
  for (auto _ : state) {
    benchmark::DoNotOptimize(WriteMarkup(root, buffer, nullptr));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
  FreeMarkupNode(root);
}
BENCHMARK(BM_WriteCaption)->Arg(12)->Arg(120);

/* Parse, wrap to a width, lay out (the lines are wrapped) and draw a paragraph. */
void BM_ParseWrapDrawParagraph(benchmark::State& state) {
  FixedTextPort port;
  const TextContext context = PlainTextContext(&port, 12);
  const std::string text = Paragraph(static_cast<int>(state.range(0)));
  int32_t lines = 0;
  for (auto _ : state) {
    MarkupNode* root = Parse(text);
    SetWrapWidth(&root, kWrapWidth, 1);
    DrawMarkup(root, &context);
    lines = ChildCount(root);
    FreeMarkupNode(root);
  }
  state.counters["lines"] = lines;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  FreeTextDrawingCaches();
  CheckPort(state, port);
}
BENCHMARK(BM_ParseWrapDrawParagraph)->Arg(13)->Arg(130)->Arg(1300);

/*
** The same paragraph parsed, laid out and drawn without wrapping: what the
** wrap adds to it, and how the time of walking a tree that outgrows the
** caches grows with its size.
*/
void BM_ParseDrawParagraphUnwrapped(benchmark::State& state) {
  FixedTextPort port;
  const TextContext context = PlainTextContext(&port, 12);
  const std::string text = Paragraph(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    MarkupNode* root = Parse(text);
    DrawMarkup(root, &context);
    FreeMarkupNode(root);
  }
  benchmark::DoNotOptimize(port.drawn());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  FreeTextDrawingCaches();
  CheckPort(state, port);
}
BENCHMARK(BM_ParseDrawParagraphUnwrapped)->Arg(13)->Arg(130)->Arg(1300);

/* Typing one character into the first line of a wrapped paragraph and laying it out again. */
void BM_RewrapAfterTyping(benchmark::State& state) {
  FixedTextPort port;
  const TextContext context = PlainTextContext(&port, 12);
  MarkupNode* root = Parse(Paragraph(static_cast<int>(state.range(0))));
  SetWrapWidth(&root, kWrapWidth, 1);
  MeasureMarkup(root, &context);
  MarkupNode* run = root->firstChild;
  while (run->firstChild) run = run->firstChild;
  for (auto _ : state) {
    AppendNodeText(run, "x", 1);
    MeasureMarkup(root, &context);
    int32_t length = 0;
    GetNodeText(run, &length);
    SetNodeText(run, GetNodeText(run, nullptr), length - 1);
    MeasureMarkup(root, &context);
  }
  FreeMarkupNode(root);
  FreeTextDrawingCaches();
  CheckPort(state, port);
}
BENCHMARK(BM_RewrapAfterTyping)->Arg(13)->Arg(130);

}  // namespace
