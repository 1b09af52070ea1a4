#include "core/model/label_text.h"

#include <cstring>

#include "core/base/engine_memory.h"
#include "core/model/label_block.h"

namespace {

// The pool of every label's text; made by its first text and kept for the
// life of the program.
SizedPool* g_labelTextPool = nullptr;

}  // namespace

char* NewPooledLabelText(std::string_view text) {
  auto* p = static_cast<char*>(SizedPoolAlloc(&g_labelTextPool, text.size() + 1, 0));
  if (!p) return nullptr;
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\0';
  return p;
}

/*
** A pooled text goes back to the pool with the size it was made with (its
** length and the NUL); any other is an EngineAlloc block.
*/
void ReleaseLabelBlockText(const LabelBlock& label) {
  if (!label.heapText) return;
  if (label.textPooled) {
    SizedPoolFree(g_labelTextPool, label.heapText, static_cast<size_t>(label.heapLength) + 1);
  } else {
    EngineFree(label.heapText);
  }
}

void FreeLabelBlockText(LabelBlock* label) {
  ReleaseLabelBlockText(*label);
  label->heapText = nullptr;
  label->heapLength = 0;
  label->textPooled = 0;
}

int64_t LivePooledLabelTexts() { return SizedPoolLiveBlocks(g_labelTextPool); }
