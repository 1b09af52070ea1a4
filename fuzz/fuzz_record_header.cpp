// Feeds random bytes to the readers of nested records: the record header,
// the counted-string walk over its variable part, and the transfer context
// reading the bytes as a stored record (one converted field, a run of
// advancing fields, and raw and real value blocks into a live object and
// into an image, whose data must be the record's).
// Byte 0 chooses the layout version; the rest is the record. The sanitizers
// catch any read past the record, which lives in a block of exactly its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/list_pool.h"
#include "core/model/transfer_context.h"
#include "core/storage/record_header.h"

namespace {

struct Field {
  double x;
  int32_t y;
  int16_t z;
};

ResultCode ConvertField(void* destination, const void* source, int32_t direction, const TransferEnd*) {
  // Reads and writes exactly the form it is given: 14 bytes stored, the struct in memory.
  if (direction == 1) {
    const auto* in = static_cast<const uint8_t*>(source);
    auto* f = static_cast<Field*>(destination);
    std::memcpy(&f->x, in, 8);
    f->y = static_cast<int32_t>(LoadLE32(in + 8));
    f->z = static_cast<int16_t>(LoadLE16(in + 12));
  } else {
    const auto* f = static_cast<const Field*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    std::memcpy(out, &f->x, 8);
    StoreLE32(out + 8, static_cast<uint32_t>(f->y));
    StoreLE16(out + 12, static_cast<uint16_t>(f->z));
  }
  return kResultOk;
}

void WalkRecord(const uint8_t* record, size_t size) {
  const uint8_t *fixed = nullptr, *variable = nullptr;
  uint32_t fixedLength = 0, variableLength = 0;
  for (uint32_t tag : {LoadLE32(record), kRecordTagActionButton}) {
    if (ReadRecordHeader({record, size}, tag, &fixed, &fixedLength, &variable, &variableLength) != kResultOk) {
      continue;
    }
    if (fixed + fixedLength > record + size || variable + variableLength > record + size) std::abort();
    const uint8_t* end = variable + variableLength;
    int steps = 0;
    for (const uint8_t* item = variableLength > 0 ? variable : nullptr; item; item = NextCountedString(item, end)) {
      if (item < variable || item >= end || ++steps > 1 << 20) std::abort();
    }
    uint32_t length = 0;
    if (CheckRecordTag({record, size}, tag, &length) == kResultOk && length > size) std::abort();
  }
}

void TransferRecord(const uint8_t* record, int32_t size, int32_t version) {
  Field live{1.0, 2, 3};
  TransferContext c;
  c.source = StoredEnd(record, size, version, version);
  c.target = LiveEnd(&live);
  ResultCode running = 0;
  if (!CheckRecordLength(&c, &running, 0, 14)) TransferField(&c, nullptr, 0, sizeof live, 14, ConvertField);

  // Fields read one after another with advance: the cursor never leaves the record.
  int32_t words[8] = {};
  c.source = StoredEnd(record, size, version, version);
  c.target = LiveEnd(words);
  c.advance = 1;
  for (int i = 0; i < 8; ++i) {
    TransferField(&c, nullptr, static_cast<uintptr_t>(4 * i), 4, 4 + (i & 1) * 2, nullptr);
    if (c.source.cursor < record || c.source.cursor > record + size || c.source.length < 0) std::abort();
  }

  for (bool real : {false, true}) {
    ResultCode (*move)(TransferContext*) = real ? TransferRealValueBlock : TransferRawValueBlock;
    TransferContext v;
    v.source = StoredEnd(record, size, version, version);
    v.target = LiveEnd(nullptr);
    ResultCode r = move(&v);
    if (r == kResultOk && ListCount(v.target.valueList) * 4 < static_cast<uint32_t>(size - 4)) std::abort();
    ListFree(&v.target.valueList);

    // Into an image of the measured size: the whole block moves, its data
    // after the leading word (every byte of a raw block, the whole 8-byte
    // items of a real one).
    TransferContext m;
    m.operation = kTransferMeasure;
    m.source = v.source;
    m.target = ImageEnd(nullptr);
    if (move(&m) != kResultOk) continue;
    std::vector<uint8_t> image(static_cast<size_t>(m.target.length));
    m.operation = kTransferCopy;
    m.target = ImageEnd(image.data());
    if (move(&m) != kResultOk || image.size() < 4) std::abort();
    const size_t data = image.size() - 4, moved = real ? data / 8 * 8 : data;
    if (std::memcmp(image.data() + 4, record + 4, moved) != 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 20)) return 0;
  int32_t version = (data[0] & 1) ? kLayoutHandheld : kLayoutNative;
  size_t n = size - 1;
  auto* record = static_cast<uint8_t*>(EngineAlloc(n > 0 ? n : 1, 0));
  if (!record) return 0;
  if (n > 0) std::memcpy(record, data + 1, n);
  ListPool* pool = nullptr;
  if (NewListPool(&pool, kDefaultPoolWords)) {
    ListPool* previous = SetCurrentListPool(pool);
    if (n >= 12) WalkRecord(record, n);
    TransferRecord(record, static_cast<int32_t>(n), version);
    FreeCurrentListPool();
    SetCurrentListPool(previous);
  }
  EngineFree(record);
  return 0;
}
