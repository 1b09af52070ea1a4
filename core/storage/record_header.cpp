#include "core/storage/record_header.h"

/*
** Checks the first word of a record against the expected tag. Returns 0 and
** the record's second word (its total length) in *length when the tag
** matches and that length fits in the bytes given; 35 and length 0 when the
** record is shorter than the two words, has another tag or claims more bytes
** than remain.
*/
ResultCode CheckRecordTag(std::span<const uint8_t> record, uint32_t expectedTag, uint32_t* length) {
  *length = 0;
  if (record.size() < 8 || LoadLE32(record.data()) != expectedTag) return kResultDamaged;
  uint32_t total = LoadLE32(record.data() + 4);
  if (total > record.size()) return kResultDamaged;
  *length = total;
  return kResultOk;
}

/*
** Reads a nested record's header. Returns 35 unless the bytes hold a whole
** header, the tag matches, total is at least fixed + 12 and total fits in the
** bytes given; otherwise 0 and each requested output (null outputs are
** skipped): the fixed part at record + 12, its length, the variable part
** after it and its length (total - fixed - 12).
*/
ResultCode ReadRecordHeader(std::span<const uint8_t> record, uint32_t expectedTag,
                            const uint8_t** fixedPart, uint32_t* fixedLength,
                            const uint8_t** variablePart, uint32_t* variableLength) {
  if (record.size() < kRecordHeaderSize) return kResultDamaged;
  const uint8_t* p = record.data();
  uint64_t total = LoadLE32(p + 4), fixed = LoadLE32(p + 8);
  if (LoadLE32(p) != expectedTag || total < fixed + kRecordHeaderSize || total > record.size()) {
    return kResultDamaged;
  }
  if (fixedPart) *fixedPart = p + kRecordHeaderSize;
  if (fixedLength) *fixedLength = static_cast<uint32_t>(fixed);
  if (variablePart) *variablePart = p + kRecordHeaderSize + fixed;
  if (variableLength) *variableLength = static_cast<uint32_t>(total - fixed - kRecordHeaderSize);
  return kResultOk;
}

/*
** Writes a record header {tag, 12 + fixed + variable, fixed} at *cursor and
** moves the cursor 12 bytes on, to where the fixed part goes. The caller
** has measured the record and owns room for it.
*/
void WriteRecordHeader(uint8_t** cursor, uint32_t tag, uint32_t fixedLength, uint32_t variableLength) {
  uint8_t* p = *cursor;
  StoreLE32(p, tag);
  StoreLE32(p + 4, kRecordHeaderSize + fixedLength + variableLength);
  StoreLE32(p + 8, fixedLength);
  *cursor = p + kRecordHeaderSize;
}

/*
** The counted string after item in a run of counted strings ending at end:
** the scan starts at the text (2 bytes in) and looks for its NUL; the next
** item starts after the NUL, padded to an even size from item. Returns null
** when end is met before the NUL or the next item would start at end or
** beyond.
*/
const uint8_t* NextCountedString(const uint8_t* item, const uint8_t* end) {
  if (!item || !end || end - item <= 2) return nullptr;
  const uint8_t* p = item + 2;
  while (p < end && *p != 0) ++p;
  if (p >= end) return nullptr;
  ptrdiff_t size = (p + 1) - item;
  size += size & 1;
  if (size >= end - item) return nullptr;
  return item + size;
}
