// The formatted-text editor and merged text, on the fixed-metrics port:
// one character typed into a wrapped caption of 2 100 characters (inserted,
// re-wrapped and laid out; its deletion afterwards is not timed), Down
// through a caption of 100 lines one line a key, and a merged text of n
// references refreshed after one of its values changed (per reference it
// holds, at 100, 400 and 1 600 references).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/model/construction_codes.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/prefs/prefs.h"
#include "kinds/geometry/points.h"
#include "tests/support/fixed_text_port.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/sketch_harness.h"
#include "text/editor/markup_editor.h"
#include "text/install_text.h"
#include "text/markup/line_stack.h"
#include "text/merged/merged_text.h"

namespace {

constexpr int32_t kCodeDistance = 41;

/* An editor over the tree, on a fixed-metrics port of size 12. */
struct EditorScope {
  explicit EditorScope(MarkupNode* tree) {
    context = PlainTextContext(&port, 12);
    editor = NewMarkupEditor(tree, &context, {0, 0, 600, 4000}, kEditorCaretAtStart, nullptr, 0, nullptr, nullptr);
  }
  ~EditorScope() {
    MarkupNode* root = editor->root;
    FreeMarkupEditor(editor, 1);
    FreeMarkupNode(root);
    FreeTextDrawingCaches();
  }
  FixedTextPort port;
  TextContext context{};
  MarkupEditor* editor = nullptr;
};

void BM_TypeIntoAWrappedCaption(benchmark::State& state) {
  // 300 words of 6 characters and a blank: 2 100 characters, wrapped at 400 pixels (66 characters a line).
  std::string words;
  for (int i = 0; i < 300; ++i) words += "abcdef ";
  Tree tree = ParseTree("<VL<T" + [&] {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%zX", words.size());
    return std::string(hex);
  }() + "x" + words + ">>");
  MarkupNode* root = tree.release();
  SetWrapWidth(&root, 400, 1);
  EditorScope scope(root);
  MarkupEditor* e = scope.editor;
  SetEditorSelection(e, 1050, 1050);
  for (auto _ : state) {
    EditorInsertText(e, "x", 1);
    state.PauseTiming();
    EditorKey(e, kEditorKeyBackspace, false);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypeIntoAWrappedCaption)->Unit(benchmark::kMicrosecond);

void BM_DownThroughAHundredLines(benchmark::State& state) {
  std::string markup = "<VL";
  for (int i = 0; i < 100; ++i) markup += "<T8xline " + std::to_string(100 + i) + ">";
  markup += ">";
  EditorScope scope(ParseTree(markup).release());
  MarkupEditor* e = scope.editor;
  int64_t keys = 0;
  for (auto _ : state) {
    SetEditorSelection(e, 2, 2);
    for (int i = 0; i < 99; ++i) EditorKey(e, kEditorKeyDown, false);
    keys += 99;
  }
  state.SetItemsProcessed(keys);
}
BENCHMARK(BM_DownThroughAHundredLines)->Unit(benchmark::kMillisecond);

void BM_RefreshAMergedTextAfterOneValueChanged(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  SketchHarness h;
  InstallTextEngine();
  FixedTextPort port;
  SetDesktopTextPort(&port);
  SketchObject* centre = h.Point(0, 0);
  std::vector<SketchObject*> points, values;
  for (int i = 0; i < n; ++i) {
    points.push_back(h.Point(10 + i, 20));
    values.push_back(h.Build(kCodeDistance, {centre, points.back()}));
  }
  DeselectAll();
  for (SketchObject* v : values) SelectObject(v);
  MergeTextCommand(0);
  SketchObject* merged = h.page()->lastObject;
  RefreshMergedValues(merged, true);
  SketchObject* moved = points[static_cast<size_t>(n / 2)];
  double x = 10 + n / 2;
  for (auto _ : state) {
    state.PauseTiming();
    x += 1;
    SetPointValue(moved, x, 20, 1, nullptr, 0);
    RecomputeObject(moved, nullptr, true);
    RecomputeObject(values[static_cast<size_t>(n / 2)], nullptr, true);
    state.ResumeTiming();
    RefreshMergedValues(merged, true);
  }
  state.SetItemsProcessed(state.iterations() * n);
  SetDesktopTextPort(nullptr);
  FreeTextDrawingCaches();
}
BENCHMARK(BM_RefreshAMergedTextAfterOneValueChanged)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);

}  // namespace
