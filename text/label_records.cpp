/*
 * Moves labels and label sequences between live objects and stored records. Each of the three
 * transfers first requires one live and one stored end, then answers the size the target needs or,
 * on a copy, takes its direction from the source's form. A caller measures, provides the room and
 * then copies. Reading checks the record's length before it changes the live side, and bytes left
 * over at the end give a notice while the data is still taken.
 */
#include "text/label_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "core/model/label_block.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/storage/counted_strings.h"
#include "core/storage/record_header.h"
#include "text/auto_labels.h"

namespace {

constexpr int32_t kFillerEntry = 11;       // the handheld record's entry of sequence 18
constexpr uint16_t kMaxStoredLetter = 512;  // beyond these the handheld record is ignored
constexpr uint16_t kMaxStoredRound = 32768;
constexpr size_t kMaxLabelTextBytes = 255;

/* Whether the context moves between a live end and a stored record (either way). */
bool LiveAndStored(const TransferContext* context) {
  const TransferEnd& s = context->source;
  const TransferEnd& t = context->target;
  return (s.form == kFormLive && t.form == kFormStored) || (s.form == kFormStored && t.form == kFormLive);
}

// Values out of range stop at the ends instead of wrapping: 70000 is stored as 65535, and the
// origin -1 that InitObjectLabel starts from as 0.
uint16_t ClampToU16(int32_t v) { return static_cast<uint16_t>(std::clamp<int32_t>(v, 0, 0xFFFF)); }

void StoreSequence(uint8_t* p, const LabelSequence& s) {
  StoreLE16(p, ClampToU16(s.nextLetter));
  StoreLE16(p + 2, ClampToU16(s.round));
  StoreLE16(p + 4, 0);
}

void LoadSequence(const uint8_t* p, LabelSequence* s) {
  s->nextLetter = LoadLE16(p);
  s->round = LoadLE16(p + 2);
  // The counter numbers placeholders and has no place in the record, so their numbering starts
  // again from 1.
  s->counter = 1;
}

/* The sequence stored in entry e of the handheld record. */
int32_t SequenceOfEntry(int32_t e) { return e == kFillerEntry ? kFillerSequence : e; }

}  // namespace

ResultCode TransferLabelText(TransferContext* context) {
  if (!LiveAndStored(context)) return kResultDataMissing;
  TransferEnd& source = context->source;
  TransferEnd& target = context->target;
  if (context->operation == kTransferMeasure) {
    // A live target needs no room measured: reading fills an object that already exists, and
    // StoreLabelText finds the memory for its text.
    if (target.form != kFormStored) {
      target.length = 0;
      return kResultOk;
    }
    const auto* object = static_cast<const SketchObject*>(source.base);
    if (!object) return kResultDataMissing;
    target.length = kLabelRecordFixedBytes + static_cast<int32_t>(CountedStringSize(LabelText(object).size()));
    return kResultOk;
  }
  if (context->operation != kTransferCopy) return kResultDataMissing;

  if (source.form == kFormLive) {
    const auto* object = static_cast<const SketchObject*>(source.base);
    if (!object || !target.cursor) return kResultDataMissing;
    const LabelBlock& label = object->label;
    std::string_view text = LabelText(object);
    size_t size = kLabelRecordFixedBytes + CountedStringSize(text.size());
    // A negative target length means no limit is checked. Otherwise the whole record must fit, and
    // this is tested before the first byte is written.
    if (target.length >= 0 && static_cast<size_t>(target.length) < size) return kResultDataMissing;
    uint8_t* p = target.cursor;
    // Clearing the fixed part gives bytes 10 to 13 their zeros, as no store below touches them.
    std::memset(p, 0, kLabelRecordFixedBytes);
    StoreLE16(p, ClampToU16(label.origin));
    StoreLE16(p + 2, label.shown ? 1 : 0);
    StoreLE16(p + 4, static_cast<uint16_t>(label.flags));
    // The casts keep the low 16 bits, so an offset of -5 is stored as 0xFFFB; reading goes back
    // through int16_t to get -5 again.
    StoreLE16(p + 6, static_cast<uint16_t>(label.offsetX));
    StoreLE16(p + 8, static_cast<uint16_t>(label.offsetY));
    // Copied as bytes because p + 14 need not be aligned for a double.
    std::memcpy(p + 14, &label.anchorParameter, sizeof(double));
    PackCountedString(std::span<uint8_t>(p + kLabelRecordFixedBytes, size - kLabelRecordFixedBytes), text);
    return kResultOk;
  }

  auto* object = static_cast<SketchObject*>(target.base);
  if (!object || !source.cursor || source.length < kLabelRecordFixedBytes) return kResultDamaged;
  const uint8_t* p = source.cursor;
  uint16_t origin = LoadLE16(p);
  if (origin > kLabelBusy) return kResultUnknownObjects;
  std::span<const uint8_t> rest(p + kLabelRecordFixedBytes, static_cast<size_t>(source.length - kLabelRecordFixedBytes));
  char text[kMaxLabelTextBytes + 1];
  // The count includes the NUL: an empty text gives 1, which leaves 0 to mean that the string
  // could not be read.
  size_t stored = UnpackCountedString(text, sizeof text, rest);
  if (stored == 0) return kResultDamaged;
  // The string's size is worked out again from its length without the NUL; if the record holds
  // more than that, the notice is kept while the read goes on.
  ResultCode result = CountedStringSize(stored - 1) < rest.size() ? kResultRecordLong : kResultOk;
  LabelBlock& label = object->label;
  label.origin = origin;
  label.shown = LoadLE16(p + 2) != 0 ? 1 : 0;
  label.flags = LoadLE16(p + 4);
  label.offsetX = static_cast<int16_t>(LoadLE16(p + 6));
  label.offsetY = static_cast<int16_t>(LoadLE16(p + 8));
  double anchor;
  std::memcpy(&anchor, p + 14, sizeof anchor);
  label.anchorParameter = std::isfinite(anchor) ? anchor : kLabelAnchorUnset;
  // The text goes in last because StoreLabelText looks at label.shown and places a shown label, so
  // the fields above must already be set. If it fails, they keep their new values and the error is
  // merged into the result.
  MergeError(&result, StoreLabelText(object, text));
  return result;
}

ResultCode TransferLabelSequence(TransferContext* context) {
  if (!LiveAndStored(context)) return kResultDataMissing;
  TransferEnd& source = context->source;
  TransferEnd& target = context->target;
  if (context->operation == kTransferMeasure) {
    // Unlike the label record, a live target has a size here, that of the struct.
    target.length = target.form == kFormStored ? kLabelSequenceBytes : static_cast<int32_t>(sizeof(LabelSequence));
    return kResultOk;
  }
  if (context->operation != kTransferCopy) return kResultDataMissing;
  if (source.form == kFormLive) {
    const auto* sequence = static_cast<const LabelSequence*>(source.base);
    if (!sequence || !target.cursor) return kResultDataMissing;
    StoreSequence(target.cursor, *sequence);
    return kResultOk;
  }
  auto* sequence = static_cast<LabelSequence*>(target.base);
  if (!sequence || !source.cursor || source.length < kLabelSequenceBytes) return kResultDamaged;
  LoadSequence(source.cursor, sequence);
  return source.length > kLabelSequenceBytes ? kResultRecordLong : kResultOk;
}

ResultCode TransferLabelSequences(TransferContext* context) {
  if (!LiveAndStored(context)) return kResultDataMissing;
  TransferEnd& source = context->source;
  TransferEnd& target = context->target;
  if (context->operation == kTransferMeasure) {
    target.length = target.form == kFormStored ? kHandheldSequencesBytes
                                               : static_cast<int32_t>(kLabelSequenceCount * sizeof(LabelSequence));
    return kResultOk;
  }
  if (context->operation != kTransferCopy) return kResultDataMissing;
  if (source.form == kFormLive) {
    const auto* sequences = static_cast<const LabelSequence*>(source.base);
    if (!sequences || !target.cursor) return kResultDataMissing;
    for (int32_t e = 0; e < kHandheldSequenceEntries; ++e) {
      // Entry 5 takes sequences[5] but entry 11 takes sequences[18], so live sequences 11 and 13
      // to 17 are not stored, and keep their values on reading.
      StoreSequence(target.cursor + e * kLabelSequenceBytes, sequences[SequenceOfEntry(e)]);
    }
    return kResultOk;
  }
  auto* sequences = static_cast<LabelSequence*>(target.base);
  if (!sequences || !source.cursor || source.length < kHandheldSequencesBytes) return kResultDamaged;
  const uint8_t* p = source.cursor;
  // All entries are checked before one is loaded; otherwise a bad entry 12 would leave the first
  // twelve already replaced. A letter index of 512 passes and 513 drops the record, still with
  // kResultOk, so the caller sees no error.
  for (int32_t e = 0; e < kHandheldSequenceEntries; ++e) {
    const uint8_t* entry = p + e * kLabelSequenceBytes;
    if (LoadLE16(entry) > kMaxStoredLetter || LoadLE16(entry + 2) > kMaxStoredRound) return kResultOk;
  }
  for (int32_t e = 0; e < kHandheldSequenceEntries; ++e) {
    LoadSequence(p + e * kLabelSequenceBytes, &sequences[SequenceOfEntry(e)]);
  }
  return source.length > kHandheldSequencesBytes ? kResultRecordLong : kResultOk;
}
