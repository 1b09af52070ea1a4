// Pastes arbitrary bytes into the formatted-text editor over one of a few
// trees, as mark-up and then as plain text, and runs a few keys chosen by
// the input. The first byte picks the mode: bit 7 refuses every Nth heap
// request (N = the low bits + 2) while the editor works. After every step
// the tree must count the positions it says it has, the selection must lie
// inside it, its text must be valid UTF-8, and the tree written as mark-up
// must parse back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base/engine_memory.h"
#include "tests/support/fixed_text_port.h"
#include "text/charsets/windows1252.h"
#include "text/drawing/text_drawing.h"
#include "text/editor/markup_editor.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

constexpr const char* kTrees[] = {
    "<0>",
    "<T5xhello>",
    "<VL<T3xabc><H<T1xd></<T1x1><T1x2>>>>",
    "<H<SW2<T2xab>><+<T1xx><T1x2>><(<T1xy>>><?1<T1x1><T1x2>>>",
    "<VC<T9x\xE4\xBD\xA0\xE5\xA5\xBD\xE5\x90\x97><T2xok><F19xx20x20x8x>>",
};

std::string Written(const MarkupNode* tree, uint16_t flags) {
  WriteOptions options = {};
  options.flags = flags;
  std::string out(WriteMarkup(tree, {}, &options), '\0');
  WriteMarkup(tree, {out.data(), out.size()}, &options);
  return out;
}

/* Aborts unless the editor's tree and selection are sound. */
void Check(MarkupEditor* e) {
  MarkupNode* root = e->root;
  if (!root) std::abort();
  const int32_t n = root->positions;
  CountTreePositions(root);
  if (root->positions != n) std::abort();
  if (e->selectionStart < 0 || e->selectionStart > e->selectionEnd || e->selectionEnd > n) std::abort();
  if (!IsValidUtf8(Written(root, kWritePlainText))) std::abort();
  const std::string markup = Written(root, 0);
  MarkupNode* again = nullptr;
  ParseOptions options = {};
  options.flags = kParseKeepWrapWidth;
  const int32_t r = ParseMarkup(&again, markup, &options);
  if (r == kParseSyntaxError) std::abort();
  if (again && Written(again, 0) != markup) std::abort();
  FreeMarkupNode(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t mode = data[0];
  FixedTextPort port;
  TextContext context{&port, {}, 0, 0};
  FillTextStyle(&context.style, 1);
  context.style.font = 1;
  context.style.size = 12;
  context.style.nesting = 0;
  MarkupNode* tree = nullptr;
  const ParseOptions options = {};
  ParseMarkup(&tree, kTrees[data[1] % std::size(kTrees)], &options);
  if (!tree) std::abort();
  MarkupEditor* e = NewMarkupEditor(tree, &context, {0, 0, 400, 300}, kEditorCaretAtStart, nullptr, 0, nullptr,
                                    nullptr);
  if (!e) std::abort();
  SetEditorSelection(e, data[2] % 16, data[3] % 16);
  // The rest: the pasted bytes, and at most 8 keys from its last bytes.
  const std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);
  const size_t keys = std::min<size_t>(8, rest.size() / 4);
  const std::string_view pasted = rest.substr(0, rest.size() - keys);
  {
    AllocFaultPlan plan{};
    if (mode & 0x80) plan.failEvery = (mode & 0x3F) + 2u;
    ScopedAllocFaults faults(plan);
    EditorPaste(e, pasted.data(), pasted.size(), true);
    Check(e);
    EditorPaste(e, pasted.data(), pasted.size(), false);
    Check(e);
    for (size_t i = rest.size() - keys; i < rest.size(); ++i) {
      const uint8_t k = static_cast<uint8_t>(rest[i]);
      if (k < 0x18) {
        EditorKey(e, 2 + k % 22, (k & 0x10) != 0);
      } else if (k < 0x30) {
        EditorUndo(e, (k & 1) != 0);
      } else {
        EditorKey(e, 0x800 + k, false);
      }
      Check(e);
    }
  }
  MarkupNode* root = e->root;
  FreeMarkupEditor(e, 1);
  FreeMarkupNode(root);
  FreeTextDrawingCaches();
  return 0;
}
