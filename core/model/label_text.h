// Where the labels' texts come from: a text longer than a label block holds
// inline is a block of one sized pool (see core/base/engine_memory.h) when a
// label store makes it, so that the texts of a page labelled at once lie
// together in slabs instead of one C-heap block each among everything else,
// and freeing them costs no work of the C library. A label block that is
// handed over (a creation's adopted label, a detached block a record is read
// into) may still hold an EngineAlloc block; its textPooled flag tells the
// two apart, and every free of an object's label text goes through here.
#pragma once

#include <cstdint>
#include <string_view>

struct LabelBlock;

// A pooled copy of text with a NUL after it, counted as one engine block and
// asked of the fault plan once as EngineAlloc is; null when memory is short
// or the plan refuses.
char* NewPooledLabelText(std::string_view text);
// Frees the label's text (pooled or not, as its flag says) and leaves the
// block without one.
void FreeLabelBlockText(LabelBlock* label);
// Frees the text of a label block that is being given up whole.
void ReleaseLabelBlockText(const LabelBlock& label);
// Pooled label texts allocated and not freed.
int64_t LivePooledLabelTexts();
