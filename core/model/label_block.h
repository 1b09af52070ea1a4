// The label records the core holds: an object's LabelBlock (the label fields
// of its header, and its appearance TextStyle) and a page's label sequences.
// Labels themselves are made, placed and drawn by the text layer
// (text/labels/auto_labels.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/text_style.h"

// The anchor parameter's "unset" value.
inline constexpr double kLabelAnchorUnset = 9101966.0335;

struct LabelBlock {
  // What the invalidation and the drawing walk read of every object comes
  // first, so that it lies in the object header's third cache line.
  int32_t shown;               // 1 when the label is shown
  int16_t positionX;           // top-left relative to the object's bounds top-left
  int16_t positionY;
  int16_t width;               // measured size; width -1 means unknown
  int16_t height;
  int32_t origin;              // how the label was made
  int32_t flags;               // low 16 bits are stored with the label
  int16_t offsetX;             // position relative to the anchor; new objects (8, 5)
  int16_t offsetY;
  int16_t heapLength;          // 0 when the text is held inline
  int16_t subscriptPosition;   // index of the '[' of a trailing subscript, 0 when none
  int16_t baseWidth;
  int16_t baseHeight;
  // The label when it has at most 4 characters, NUL-terminated; otherwise a
  // copy of heapLength bytes and a NUL (heapText), from the label text pool
  // when textPooled is 1, else an EngineAlloc block (see label_text.h).
  char* heapText;
  double anchorParameter;      // kLabelAnchorUnset when unset
  char inlineText[4];
  TextStyle style;             // label style, also the object's appearance style
  uint8_t textPooled;          // 1 when heapText came from the label text pool
  int32_t styleExtra;          // passed with the style to measuring and drawing
};
static_assert(offsetof(LabelBlock, height) + sizeof(int16_t) <= 16, "the label's shown flag and rectangle first");
static_assert(sizeof(LabelBlock) == 80 && offsetof(LabelBlock, styleExtra) == 76,
              "the pooled flag sits in what was the style's padding");

// Label origins, in ascending strength.
enum LabelOrigin : int32_t {
  kLabelFiller = 0,
  kLabelPlaceholder = 1,
  kLabelDerived = 2,
  kLabelAskedShown = 3,
  kLabelDerivedImage = 4,
  kLabelLetter = 6,
  kLabelTyped = 7,
  kLabelBusy = 8,
};

// A page's label sequences: one per object kind, and the fillers.
inline constexpr int32_t kLabelSequenceCount = 19;
struct LabelSequence {
  int32_t nextLetter;  // index into the sequence's letters
  int32_t round;       // 0 plain letters, r > 0 letters with "[r]"
  int32_t counter;     // numbered placeholders
};
