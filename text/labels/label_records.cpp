/*
 * Moves labels and label sequences between live objects and byte records, in either direction. A
 * transfer gathers its source into a plain local value, checking lengths and limits on the way,
 * and only then writes that value to the target, so a refused record leaves the target as it was.
 * A measuring call writes nothing and only sets the length the target needs. Record cursors move
 * last, so a call that measures or fails leaves them in place for the next one.
 */
#include "text/labels/label_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/model/label_block.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/storage/counted_strings.h"
#include "core/storage/record_header.h"
#include "text/charsets/charset_tables.h"
#include "text/drawing/text_drawing.h"
#include "text/labels/auto_labels.h"

namespace {

constexpr int32_t kMaxStoredOrigin = kLabelBusy;
constexpr uint16_t kMaxStoredLetterIndex = 512;
constexpr uint16_t kMaxStoredRound = 32768;
constexpr int32_t kStoredSequenceEntries = 13;
// The stored entry number is also the live index except here: entry 11 is exchanged with
// kFillerSequence, and live sequence 11 is neither read nor written.
constexpr int32_t kFillerEntry = 11;
constexpr size_t kStoredLabelCharacterLimit = 80;  // a decoded label stays shorter  // entry 11 of the 1200 record holds the fillers' sequence

// Image and stored ends are both reached through cursor and length, while a live end is reached
// through base.
bool IsRecord(const TransferEnd& end) { return end.form == kFormImage || end.form == kFormStored; }

/* The label fields a live end names: a detached LabelBlock, or an object's. */
LabelBlock* LiveLabel(const TransferEnd& end, SketchObject** object) {
  *object = nullptr;
  // The callers turn this null into kResultDataMissing.
  if (!end.base) return nullptr;
  // For a detached block *object stays null, which tells ApplyLabel to manage the text memory
  // itself.
  if (end.addressing == 2 || end.addressing == 5 || end.addressing == 7) return static_cast<LabelBlock*>(end.base);
  *object = static_cast<SketchObject*>(end.base);
  return &(*object)->label;
}

// The result is a view into the label, valid only while its text is unchanged. An inline text may
// fill its whole array without a terminator, hence the bounded strnlen.
std::string_view BlockText(const LabelBlock& label) {
  if (label.heapLength > 0 && label.heapText) return {label.heapText, static_cast<size_t>(label.heapLength)};
  return {label.inlineText, strnlen(label.inlineText, sizeof label.inlineText)};
}

/* Measures a record end: the target's length is set to the bytes the form needs. */
ResultCode Measured(TransferContext* c, int32_t recordBytes, int32_t liveBytes) {
  c->target.length = IsRecord(c->target) ? recordBytes : liveBytes;
  return kResultOk;
}

/* After a move with advance set, the record ends move past it. */
void Advance(TransferContext* c, int32_t sourceBytes, int32_t targetBytes) {
  // A live end has no cursor to move. The source's length shrinks with its cursor, so the two keep
  // describing the bytes that remain.
  if (!c->advance) return;
  if (IsRecord(c->source)) {
    c->source.cursor += sourceBytes;
    c->source.length -= sourceBytes;
  }
  if (IsRecord(c->target)) c->target.cursor += targetBytes;
}

/* The record's length and its notice: too short 35, longer than expected 4. */
ResultCode CheckLength(const TransferEnd& source, int32_t minimum, int32_t expected) {
  // With minimum and expected both 6, a length of 5 is damaged, 6 is accepted, and 7 gives a
  // notice with which the callers still read the first 6 bytes.
  if (source.length < minimum || !source.cursor) return kResultDamaged;
  return source.length > expected ? kResultRecordLong : kResultOk;
}

// --- Labels ---------------------------------------------------------------------------

struct StoredLabel {
  // The neutral form between the two ends. The text is only a view into the source record, the
  // live label or the caller's decoded string, which must outlive it.
  int32_t origin, shown, flags;
  int16_t offsetX, offsetY;
  double anchor;
  std::string_view text;
};

int32_t StoredLabelSize(size_t textLength) {
  return kStoredLabelFixedBytes + static_cast<int32_t>(CountedStringSize(textLength));
}

// The caller provides StoredLabelSize(text length) bytes. Seven 16-bit fields and the 8-byte
// anchor make the 22 fixed bytes, so the text starts at offset 22. A negative offset is kept as
// its 16-bit pattern: -5 is written as 65531 and ReadLabel's int16_t cast turns it back into -5.
void WriteLabel(uint8_t* out, const StoredLabel& l) {
  StoreLE16(out + 0, static_cast<uint16_t>(l.origin));
  StoreLE16(out + 2, static_cast<uint16_t>(l.shown));
  StoreLE16(out + 4, static_cast<uint16_t>(l.flags));
  StoreLE16(out + 6, static_cast<uint16_t>(l.offsetX));
  StoreLE16(out + 8, static_cast<uint16_t>(l.offsetY));
  StoreLE16(out + 10, 0);
  StoreLE16(out + 12, 0);
  // Offset 14 is not a multiple of 8, so the double is copied bytewise instead of through a double
  // pointer.
  std::memcpy(out + 14, &l.anchor, sizeof l.anchor);
  PackCountedString(std::span<uint8_t>(out + kStoredLabelFixedBytes, CountedStringSize(l.text.size())), l.text,
                    l.text.size());
}

/* Reads and checks a record: its fixed part, its origin (9 above 8) and the counted text against the record. */
ResultCode ReadLabel(const TransferEnd& source, StoredLabel* l, int32_t* recordBytes) {
  // The 3 extra bytes are the two of the text's count and at least one after them.
  if (source.length < kStoredLabelFixedBytes + 3 || !source.cursor) return kResultDamaged;
  const uint8_t* in = source.cursor;
  l->origin = LoadLE16(in + 0);
  // The origin is read unsigned, so a stored -1 arrives as 65535 and is refused by this one
  // comparison.
  if (l->origin > kMaxStoredOrigin) return kResultRecordRefused;
  l->shown = LoadLE16(in + 2) != 0 ? 1 : 0;
  l->flags = LoadLE16(in + 4);
  l->offsetX = static_cast<int16_t>(LoadLE16(in + 6));
  l->offsetY = static_cast<int16_t>(LoadLE16(in + 8));
  std::memcpy(&l->anchor, in + 14, sizeof l->anchor);
  if (!std::isfinite(l->anchor)) l->anchor = kLabelAnchorUnset;  // a damaged anchor places nothing
  const std::span<const uint8_t> rest(in + kStoredLabelFixedBytes,
                                      static_cast<size_t>(source.length - kStoredLabelFixedBytes));
  const size_t stated = UnpackCountedString(nullptr, 0, rest);
  if (stated == 0) return kResultDamaged;
  const char* text = reinterpret_cast<const char*>(rest.data() + 2);
  // The stated size is one more than the text's length: 6 allows at most 5 characters. The view
  // ends at an earlier zero byte, but the record's size below still follows the stated length, so
  // the cursor lands behind the whole record.
  l->text = std::string_view(text, strnlen(text, stated - 1));
  *recordBytes = std::min<int32_t>(source.length, StoredLabelSize(stated - 1));
  return source.length > StoredLabelSize(stated - 1) ? kResultRecordLong : kResultOk;
}

/* Puts a stored label into live fields: an object's through its text store, a detached block directly. */
ResultCode ApplyLabel(const StoredLabel& l, LabelBlock* label, SketchObject* object) {
  if (object) {
    // A failure returns before any of the other fields is touched.
    if (ResultCode r = StoreLabelText(object, l.text); r != kResultOk) return r;
  } else {
    // The new heap text is made before the old one is freed, so running out of memory leaves the
    // block unchanged. A text that just fills inlineText still goes inline.
    char* heap = nullptr;
    if (l.text.size() > sizeof label->inlineText) {
      heap = static_cast<char*>(EngineAlloc(l.text.size() + 1, 0));
      if (!heap) return kResultOutOfMemory;
      std::memcpy(heap, l.text.data(), l.text.size());
      heap[l.text.size()] = '\0';
    }
    FreeLabelText(label);
    std::memset(label->inlineText, 0, sizeof label->inlineText);
    if (heap) {
      label->heapText = heap;
      label->heapLength = static_cast<int16_t>(l.text.size());
    } else if (!l.text.empty()) {
      std::memcpy(label->inlineText, l.text.data(), l.text.size());
    }
    label->subscriptPosition = static_cast<int16_t>(FindLabelSubscript(l.text));
  }
  label->origin = l.origin;
  label->shown = l.shown;
  label->flags = l.flags;
  label->offsetX = l.offsetX;
  label->offsetY = l.offsetY;
  label->anchorParameter = l.anchor;
  // The text has changed, so the block's measured width no longer holds; -1 marks it unknown.
  if (!object) label->width = -1;
  return kResultOk;
}

}  // namespace

// Moves one label. The source is read and decoded before the size is computed, so measuring and
// writing agree on the text's final length.
ResultCode TransferLabelText(TransferContext* c) {
  StoredLabel l = {};
  std::string decoded;
  int32_t sourceBytes = 0;
  ResultCode result = kResultOk;
  if (c->source.form == kFormLive) {
    SketchObject* object = nullptr;
    const LabelBlock* label = LiveLabel(c->source, &object);
    if (!label) return kResultDataMissing;
    // The record has 16 bits for the flags, so higher ones are dropped here, for a live target
    // too.
    l = {label->origin, label->shown, label->flags & 0xFFFF, label->offsetX, label->offsetY, label->anchorParameter,
         BlockText(*label)};
    // The counted string cannot state a greater length.
    l.text = l.text.substr(0, std::min(l.text.size(), kCountedStringMaxLength));
  } else {
    result = ReadLabel(c->source, &l, &sourceBytes);
    if (IsFatalError(result) || result == kResultRecordRefused) return result;
    // A page written on the Macintosh: the label's bytes decoded, unless that makes it too long.
    const Sketch* page = CurrentPage();
    if (page && page->storedCharset == kCharsetMacintosh) {
      // The first call only returns the decoded length, the second fills the string. The view then
      // points into decoded, which is why that string is declared outside this block.
      decoded.resize(DecodeMacText(l.text, nullptr));
      DecodeMacText(l.text, decoded.data());
      if (static_cast<size_t>(CountUtf8Chars(decoded)) < kStoredLabelCharacterLimit) l.text = decoded;
    }
  }
  const int32_t size = StoredLabelSize(l.text.size());
  if (c->operation == kTransferMeasure) return Measured(c, size, static_cast<int32_t>(sizeof(LabelBlock)));
  if (IsRecord(c->target)) {
    if (!c->target.cursor) return kResultDataMissing;
    WriteLabel(c->target.cursor, l);
  } else {
    SketchObject* object = nullptr;
    LabelBlock* label = LiveLabel(c->target, &object);
    if (!label) return kResultDataMissing;
    if (ResultCode r = ApplyLabel(l, label, object); r != kResultOk) return r;
  }
  // The two sizes can differ: the source moves by its undecoded record, the target by the text as
  // written.
  Advance(c, sourceBytes, size);
  return result;
}

// Moves one sequence. The source's counter is not carried over: a live target always receives 1,
// and a record has no place for it.
ResultCode TransferLabelSequence(TransferContext* c) {
  LabelSequence s = {0, 0, 1};
  ResultCode result = kResultOk;
  if (c->source.form == kFormLive) {
    if (!c->source.base) return kResultDataMissing;
    s = *static_cast<const LabelSequence*>(c->source.base);
  } else {
    result = CheckLength(c->source, kStoredSequenceBytes, kStoredSequenceBytes);
    if (result == kResultDamaged) return result;
    s = {LoadLE16(c->source.cursor), LoadLE16(c->source.cursor + 2), 1};
  }
  if (c->operation == kTransferMeasure) {
    return Measured(c, kStoredSequenceBytes, static_cast<int32_t>(sizeof(LabelSequence)));
  }
  if (IsRecord(c->target)) {
    if (!c->target.cursor) return kResultDataMissing;
    // Clamping keeps a large index at the limit: 70000 is stored as 65535 instead of wrapping to
    // 4464.
    StoreLE16(c->target.cursor, static_cast<uint16_t>(std::clamp(s.nextLetter, 0, 0xFFFF)));
    StoreLE16(c->target.cursor + 2, static_cast<uint16_t>(std::clamp(s.round, 0, 0xFFFF)));
    StoreLE16(c->target.cursor + 4, 0);
  } else {
    if (!c->target.base) return kResultDataMissing;
    s.counter = 1;
    *static_cast<LabelSequence*>(c->target.base) = s;
  }
  Advance(c, std::min(c->source.length, kStoredSequenceBytes), kStoredSequenceBytes);
  return result;
}

// Moves the table of 13 sequences. All entries are collected before the first write, so a record
// refused at its last entry has changed nothing. Live sequences without an entry in the table keep
// their values.
ResultCode TransferLabelSequences(TransferContext* c) {
  if (c->operation == kTransferMeasure) {
    return Measured(c, kStoredSequencesBytes, static_cast<int32_t>(sizeof(LabelSequence) * kLabelSequenceCount));
  }
  LabelSequence entries[kStoredSequenceEntries] = {};
  ResultCode result = kResultOk;
  if (c->source.form == kFormLive) {
    if (!c->source.base) return kResultDataMissing;
    const auto* all = static_cast<const LabelSequence*>(c->source.base);
    for (int32_t k = 0; k < kStoredSequenceEntries; ++k) entries[k] = all[k == kFillerEntry ? kFillerSequence : k];
  } else {
    result = CheckLength(c->source, kStoredSequencesBytes, kStoredSequencesBytes);
    if (result == kResultDamaged) return result;
    for (int32_t k = 0; k < kStoredSequenceEntries; ++k) {
      const uint8_t* e = c->source.cursor + k * kStoredSequenceBytes;
      entries[k] = {LoadLE16(e), LoadLE16(e + 2), 1};
      // The limits themselves are accepted: letter index 512 passes, 513 rejects the table.
      if (entries[k].nextLetter > kMaxStoredLetterIndex || entries[k].round > kMaxStoredRound) {
        // The source still moves past the ignored record so that reading goes on behind it; the
        // target gets no bytes and stays.
        Advance(c, std::min(c->source.length, kStoredSequencesBytes), 0);
        return result;  // the whole record is ignored: the sequences keep their values
      }
    }
  }
  if (IsRecord(c->target)) {
    if (!c->target.cursor) return kResultDataMissing;
    for (int32_t k = 0; k < kStoredSequenceEntries; ++k) {
      uint8_t* e = c->target.cursor + k * kStoredSequenceBytes;
      StoreLE16(e, static_cast<uint16_t>(std::clamp(entries[k].nextLetter, 0, 0xFFFF)));
      StoreLE16(e + 2, static_cast<uint16_t>(std::clamp(entries[k].round, 0, 0xFFFF)));
      StoreLE16(e + 4, 0);
    }
  } else {
    if (!c->target.base) return kResultDataMissing;
    auto* all = static_cast<LabelSequence*>(c->target.base);
    for (int32_t k = 0; k < kStoredSequenceEntries; ++k) {
      all[k == kFillerEntry ? kFillerSequence : k] = {entries[k].nextLetter, entries[k].round, 1};
    }
  }
  Advance(c, std::min(c->source.length, kStoredSequencesBytes), kStoredSequencesBytes);
  return result;
}
