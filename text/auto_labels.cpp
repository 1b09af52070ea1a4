/*
 * Gives objects their first labels, stores label texts and finds where a label lies for repainting
 * and drawing. The numbering state sits in the page's label sequences, which InitLabelSequences
 * must set up before labels are handed out. InitObjectLabel takes a number or a filler from them
 * and passes the text to StoreLabelText, which keeps it inline or in a heap block owned by the
 * label; LabelText reads back either form. Invalidating and drawing both start from GetLabelRect,
 * so they agree on the position.
 */
#include "text/auto_labels.h"

#include <cstdio>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/ui_services.h"

namespace {

constexpr int kLetterList = 10;
constexpr int kPlaceholderItem = 18;
constexpr size_t kMaxLetters = 40;
constexpr size_t kMaxLabelBytes = 255;
constexpr size_t kInlineLabelBytes = 4;

/* The sequence's letters (string list 10 item n), at most 40 characters. */
std::string_view Letters(int32_t sequence) {
  std::string_view all = ListString(kLetterList, sequence);
  return all.substr(0, Utf8PrefixBytes(all, kMaxLetters));
}

/* The byte offset and length of character index in text (ASCII or UTF-8). */
std::string_view CharacterAt(std::string_view text, int32_t index) {
  // The character lies between two prefix lengths: in "aαb" index 1 starts at byte 1 and ends at
  // byte 3, giving the two bytes of α.
  size_t start = Utf8PrefixBytes(text, static_cast<size_t>(index));
  size_t end = Utf8PrefixBytes(text, static_cast<size_t>(index) + 1);
  return text.substr(start, end - start);
}

int32_t CharacterCount(std::string_view text) {
  int32_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "aα" (three bytes)
  // counts 2.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

void InitLabelSequences(Sketch* page) {
  for (int32_t n = 0; n < kLabelSequenceCount; ++n) {
    LabelSequence& s = page->labelSequences[n];
    s.nextLetter = 0;
    s.counter = 1;
    // With letters "AB" the labels run A, B, A[1], B[1], A[2]. A single letter P would wrap after
    // each label, so it starts at round 1 and runs P[1], P[2].
    s.round = CharacterCount(Letters(n)) < 2 ? 1 : 0;
  }
}

int32_t LabelSequenceOf(const SketchObject* object) {
  if (object->kind != kKindCalculation) {
    // Kinds outside the table fall back to the filler sequence, which keeps the result a valid
    // index; InitObjectLabel uses it without a check.
    return object->kind >= 0 && object->kind < kLabelSequenceCount ? object->kind : kFillerSequence;
  }
  if (object->type == 54) return 11;
  if (object->type >= 62 && object->type <= 64) return 0;
  return 7;
}

/*
** The letter at the sequence's index (cut back to the last letter when the
** index is past them), followed by "[round]" after the first round; the
** index then advances, wrapping to 0 with the next round.
*/
void NextSequenceLabel(int32_t sequence, char* buffer, int32_t size) {
  if (size <= 0) return;
  // Emptied before the other checks, so each early return below leaves the caller a valid empty
  // string.
  buffer[0] = '\0';
  Sketch* page = CurrentPage();
  if (!page || sequence < 0 || sequence >= kLabelSequenceCount) return;
  LabelSequence& s = page->labelSequences[sequence];
  std::string_view letters = Letters(sequence);
  int32_t count = CharacterCount(letters);
  if (count == 0) return;
  if (s.nextLetter >= count) s.nextLetter = count - 1;
  if (s.nextLetter < 0) s.nextLetter = 0;
  std::string_view letter = CharacterAt(letters, s.nextLetter);
  char text[64];
  if (s.round > 0) {
    std::snprintf(text, sizeof text, "%.*s[%d]", static_cast<int>(letter.size()), letter.data(), s.round);
  } else {
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(letter.size()), letter.data());
  }
  CopyUtf8(buffer, static_cast<size_t>(size), text);
  if (++s.nextLetter >= count) {
    s.nextLetter = 0;
    ++s.round;
  }
}

// The label's heap fields must already be zero or own a text, since StoreLabelText reads and frees
// them. Without a current page a placeholder gets an empty text.
void InitObjectLabel(SketchObject* object) {
  const ObjectKind* kind = GetObjectKind(object->kind);
  LabelBlock& label = object->label;
  label.anchorParameter = kLabelAnchorUnset;
  label.offsetX = 8;
  label.offsetY = 5;
  char text[64] = "";
  if (kind && kind->textCategory < 5 && object->hidden < 2) {
    label.origin = kLabelPlaceholder;
    Sketch* page = CurrentPage();
    if (page) {
      LabelSequence& s = page->labelSequences[LabelSequenceOf(object)];
      std::snprintf(text, sizeof text, "#%d", s.counter);
      ++s.counter;
    }
  } else {
    label.origin = kLabelFiller;
    NextSequenceLabel(kFillerSequence, text, sizeof text);
  }
  StoreLabelText(object, text);
}

// The old text is freed before the new one is copied, so text must not point into this object's
// own label unless it equals the whole label, which returns early.
ResultCode StoreLabelText(SketchObject* object, std::string_view text) {
  LabelBlock& label = object->label;
  text = text.substr(0, Utf8PrefixBytes(text, kMaxLabelBytes));
  if (text == LabelText(object)) return kResultOk;
  FreeLabelText(&label);
  std::memset(label.inlineText, 0, sizeof label.inlineText);
  label.subscriptPosition = 0;
  // A text of exactly 4 bytes fills the inline array and has no NUL; LabelText stops at the
  // array's end instead.
  if (text.size() <= kInlineLabelBytes) {
    std::memcpy(label.inlineText, text.data(), text.size());
    return kResultOk;
  }
  auto* heap = static_cast<char*>(EngineAlloc(text.size() + 1, 0));
  if (!heap) return kResultOutOfMemory;
  std::memcpy(heap, text.data(), text.size());
  heap[text.size()] = '\0';
  label.heapText = heap;
  label.heapLength = static_cast<int16_t>(text.size());
  return kResultOk;
}

std::string_view LabelText(const SketchObject* object) {
  const LabelBlock& label = object->label;
  if (label.heapLength > 0 && label.heapText) return {label.heapText, static_cast<size_t>(label.heapLength)};
  size_t n = 0;
  while (n < kInlineLabelBytes && label.inlineText[n] != '\0') ++n;
  return {label.inlineText, n};
}

std::string_view GetLabelText(SketchObject* object, int32_t originWanted) { return LabelText(object); }

size_t GetTypeAndLabelText(SketchObject* object, int32_t form, int32_t originWanted, char* buffer, size_t size,
                           bool terminate) {
  return 0;
}

void FreeLabelText(LabelBlock* label) {
  if (label->heapLength > 0 || label->heapText) {
    EngineFree(label->heapText);
    label->heapText = nullptr;
    label->heapLength = 0;
  }
}

void ReleaseObjectLabel(SketchObject* object) {
  object->label.shown = 0;
  FreeLabelText(&object->label);
}

void PlaceLabel(SketchObject* object) {}

int32_t GetLabelRect(const SketchObject* object, Rect16* rect) {
  const LabelBlock& label = object->label;
  if (!label.shown || label.width < 0) return 0;
  int32_t left = object->bounds.left + label.positionX, top = object->bounds.top + label.positionY;
  // The sums are made in 32 bits and clamped to the 16-bit range: 32000 + 1000 gives 32767 instead
  // of wrapping to a negative coordinate.
  auto clamp = [](int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
  *rect = {clamp(left), clamp(top), clamp(left + label.width), clamp(top + label.height)};
  return 1;
}

void InvalidateLabel(SketchObject* object) {
  Rect16 r;
  if (GetLabelRect(object, &r)) UnionDirtyRect(&r);
}

void DrawLabel(DrawPort* port, SketchObject* object) {
  // Fillers and placeholders stay undrawn, so a label fresh from InitObjectLabel does not appear
  // until its origin is raised.
  if (object->label.origin < kLabelDerived) return;
  std::string_view text = LabelText(object);
  Rect16 r;
  if (!GetLabelRect(object, &r)) return;
  DrawStyledText(port, text.data(), static_cast<int32_t>(text.size()), &object->label.style, r.left, r.top, object);
}
