/*
 * Turns stored captions and labels into current text for the old-format reader. Once
 * InstallOldTextReaders has filled the service table, the caption reader extracts the bytes,
 * decodes them, builds a markup tree and leaves a CaptionSpec in the read's state, which the
 * release function frees afterwards. Captions and labels share one decoding step that looks at the
 * current page, so the page's stored character set must be in place before either is read.
 */
#include "text/labels/old_caption_payload.h"

#include <string>

#include "core/base/engine_memory.h"
#include "core/document/previous/old_payloads.h"
#include "core/model/sketch.h"
#include "text/charsets/charset_tables.h"
#include "text/labels/auto_labels.h"
#include "text/labels/captions.h"
#include "text/markup/line_stack.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

constexpr uint32_t kCaptionBytes = 6, kSwappedCaptionBytes = 14;
constexpr uint32_t kSwappedFixedBytes = 12;  // the total counts from the five u16 fields on
constexpr int32_t kLeastWrapWidth = 10;
constexpr SwapStep kCaptionSwap[] = {{3, 2}, {0, 0}};
constexpr SwapStep kSwappedCaptionSwap[] = {{1, 4}, {5, 2}, {0, 0}};
constexpr SwapStep kLengthSwap[] = {{1, 2}, {0, 0}};

/* The text as this system reads it: a Macintosh page's bytes decoded. */
std::string DecodedText(std::string_view stored) {
  const Sketch* page = CurrentPage();
  if (!page || page->storedCharset != kCharsetMacintosh) return std::string(stored);
  // The first call only measures, so the string has its exact length before the second one writes
  // into it.
  std::string decoded(DecodeMacText(stored, nullptr), '\0');
  DecodeMacText(stored, decoded.data());
  return decoded;
}

struct CaptionState {
  CaptionSpec spec;
};

/* Reads the text of the payload into *text. */
ResultCode ReadCaptionText(OldObjectRead* read, std::string* text) {
  uint32_t length = 0, rest = 0;
  ResultCode r;
  if (!OldSwapped(read)) {
    uint8_t p[kCaptionBytes];
    if ((r = ReadOldFields(read, p, sizeof p, kCaptionSwap)) != kResultOk) return r;
    length = LoadOldU16(p + 4);
  } else {
    uint8_t p[kSwappedCaptionBytes];
    if ((r = ReadOldFields(read, p, sizeof p, kSwappedCaptionSwap)) != kResultOk) return r;
    const uint32_t total = LoadOldU32(p);
    const uint32_t count = LoadOldU16(p + 10);
    uint8_t l[2];
    if ((r = SkipOldBytes(read, 2 * count)) != kResultOk || (r = ReadOldFields(read, l, 2, kLengthSwap)) != kResultOk) {
      return r;
    }
    length = LoadOldU16(l);
    // Worked in 64 bits so that a total too small for its contents shows as negative instead of
    // wrapping. A total of 40 with count 3 and length 20 leaves 40 - 12 - 6 - 20 = 2 bytes to
    // skip.
    const int64_t left = int64_t{total} - kSwappedFixedBytes - 2 * int64_t{count} - length;
    if (left < 0) return kResultDamaged;
    rest = static_cast<uint32_t>(left);
  }
  // Checked before the resize, so a length beyond the data leaves *text untouched.
  if (length > OldBytesLeft(read)) return kResultEndOfData;
  text->resize(length);
  if ((r = ReadOldFields(read, reinterpret_cast<uint8_t*>(text->data()), length, nullptr)) != kResultOk) return r;
  return SkipOldBytes(read, rest);
}

ResultCode ReadCaptionPayload(OldObjectRead* read) {
  std::string stored;
  ResultCode r = ReadCaptionText(read, &stored);
  if (r != kResultOk) return r;
  const std::string text = DecodedText(stored);
  MarkupNode* root = PlainTextToMarkup(text.data(), text.size(), true);
  if (!root) return kResultOutOfMemory;
  const int32_t width = LoadOldI16(read->record + kOldRecordRight) - LoadOldI16(read->record + kOldRecordLeft);
  // A frame from 100 to 110 is 10 wide and stays unwrapped; one from 100 to 111 is wrapped at 11.
  // A reversed frame gives a negative width and is not wrapped either.
  if (width > kLeastWrapWidth && !SetWrapWidth(&root, width, 0)) {
    FreeMarkupNode(root);
    return kResultOutOfMemory;
  }
  auto* state = static_cast<CaptionState*>(EngineAlloc(sizeof(CaptionState), kAllocZeroFill));
  if (!state) {
    FreeMarkupNode(root);
    return kResultOutOfMemory;
  }
  const PointD at = OldRecordPosition(read);
  state->spec = {root, OldRecordStyle(read), static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)};
  read->state = state;
  read->argument = &state->spec;
  read->placeFrame = true;
  return kResultOk;
}

// Frees only the block holding the spec. The read's argument points into that block, so it must
// not be used after this.
void ReleaseCaptionPayload(OldObjectRead* read) {
  EngineFree(read->state);
  read->state = nullptr;
}

}  // namespace

void SetOldObjectLabel(SketchObject* object, std::string_view stored, bool shown) {
  if (!stored.empty()) {
    const std::string text = DecodedText(stored);
    SetLabelText(object, text, false);
  } else if (shown) {
    AssignAutoLabel(object, kLabelAskedShown, {}, false, false);
  }
  // Set last, so the stored flag wins over whatever the label calls above left there. Without
  // bytes and with shown false this is the only change.
  object->label.shown = shown ? 1 : 0;
}

void InstallOldTextReaders() {
  OldFormatServices* services = MutableOldFormatServices();
  services->payloads[kKindCaption] = {ReadCaptionPayload, nullptr, nullptr, ReleaseCaptionPayload};
  services->setLabel = SetOldObjectLabel;
}
