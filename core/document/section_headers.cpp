// Section headers of the native document file (chunk 902): writing them,
// reading one and deciding what the reader does with its section, and
// skipping a section.
#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/base/utf8_text.h"
#include "core/document/document_file.h"
#include "core/document/document_layout.h"
#include "core/storage/counted_strings.h"
#include "core/storage/record_header.h"

namespace {

// The three cases of a section header, in the order of their dispositions and notices.
enum SectionCase : int32_t { kCaseUnknownKind = 0, kCaseReaderTooOld = 1, kCaseContentNewer = 2 };

/* A copy of the notice in engine memory; null when it is empty or memory is short. */
char* CopyNotice(std::string_view text) {
  if (text.empty()) return nullptr;
  auto* copy = static_cast<char*>(EngineAlloc(text.size() + 1, 0));
  if (!copy) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

/*
** Finds the three notices after the fixed part: each is a u16 length, the
** text and its NUL, and the next begins at the even offset after that NUL.
** False when a notice would begin at or after the chunk's end or has no
** NUL inside it.
*/
bool FindNotices(const uint8_t* data, uint32_t length, std::string_view notices[kSectionNoticeCount]) {
  uint32_t at = kSectionHeaderFixedBytes;
  for (int32_t i = 0; i < kSectionNoticeCount; ++i) {
    if (at + 2 >= length) return false;
    const uint8_t* text = data + at + 2;
    const void* nul = std::memchr(text, 0, length - at - 2);
    if (!nul) return false;
    uint32_t size = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - text);
    notices[i] = {reinterpret_cast<const char*>(text), size};
    at = (at + 2 + size + 2) & ~1u;
  }
  return true;
}

/* Drops the chunks of a skipped section up to and including its 903 (the end of the stream ends it too). */
ResultCode DropSection(StreamHandle stream) {
  for (;;) {
    uint32_t id = 0, length = 0;
    const uint8_t* data = nullptr;
    ResultCode r = StreamReadChunk(stream, &id, &length, &data);
    if (r != kResultOk) return r == kResultEndOfData ? kResultOk : r;
    if (id == kChunkSectionEnd) return kResultOk;
  }
}

}  // namespace

ResultCode WriteSectionHeader(StreamHandle stream, const SectionHeaderRecord& record) {
  std::string_view notices[kSectionNoticeCount];
  size_t size = kSectionHeaderFixedBytes;
  for (int32_t i = 0; i < kSectionNoticeCount; ++i) {
    std::string_view text = record.notices[i] ? record.notices[i] : "";
    notices[i] = text.substr(0, Utf8PrefixBytes(text, kSectionNoticeMaxCharacters));
    size += CountedStringSize(notices[i].size());
  }
  auto* data = static_cast<uint8_t*>(EngineAlloc(size, kAllocZeroFill));
  if (!data) return kResultOutOfMemory;
  const uint16_t fields[] = {record.kind,        record.writtenVersion, record.minimumReaderVersion,
                             record.unknownKind, record.readerTooOld,   record.contentNewer};
  for (size_t i = 0; i < std::size(fields); ++i) StoreLE16(data + 2 * i, fields[i]);
  size_t at = kSectionHeaderFixedBytes;
  for (const std::string_view& text : notices) {
    at += PackCountedString(std::span<uint8_t>(data + at, size - at), text, text.size());
  }
  ResultCode result = StreamWriteChunk(stream, static_cast<uint32_t>(size), kChunkSectionHeader, data);
  EngineFree(data);
  return result;
}

ResultCode ReadSectionHeader(StreamHandle stream, int32_t* kind, int32_t* disposition, SectionDescriptor* descriptor,
                             char** notice) {
  *kind = kSectionNone;
  *disposition = kDispositionNone;
  if (notice) *notice = nullptr;
  uint32_t id = StreamPeekChunkId(stream);
  ResultCode error = StreamError(stream);
  if (error == kResultEndOfData) {
    *disposition = kDispositionOpenAsCopy;
    return kResultSectionsSkipped;
  }
  if (error != kResultOk) return error;
  if (id != kChunkSectionHeader) return kResultDamaged;
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  ResultCode r = StreamReadChunk(stream, &id, &length, &data);
  if (r == kResultEndOfData) {
    *disposition = kDispositionOpenAsCopy;
    return kResultSectionsSkipped;
  }
  if (r != kResultOk) return r;
  std::string_view notices[kSectionNoticeCount];
  if (length < kSectionHeaderFixedBytes || !FindNotices(data, length, notices)) return kResultDamaged;
  uint16_t fields[6];
  for (int32_t i = 0; i < 6; ++i) fields[i] = LoadLE16(data + 2 * i);
  int32_t sectionKind = fields[0], written = fields[1], minimum = fields[2];
  *kind = sectionKind;

  int32_t reader = sectionKind < kSectionKindCount ? kReaderVersionTable[sectionKind] : 0;
  int32_t applying = -1;  // the case that applies, if any
  ResultCode result = kResultOk;
  if (reader == 0) {
    applying = kCaseUnknownKind;
    result = kResultSectionsSkipped;
  } else if (minimum > reader) {
    applying = kCaseReaderTooOld;
    result = kResultSectionsSkipped;
  } else if (written > reader) {
    applying = kCaseContentNewer;
  }
  if (applying >= 0) {
    *disposition = fields[3 + applying];
    // A refusal is honoured whatever the case; for a section of kind 0 too old a reader refuses.
    if (*disposition == kDispositionRefuse || (applying == kCaseReaderTooOld && sectionKind == kSectionNone)) {
      result = kResultOtherVersion;
    }
    if (*disposition > kDispositionNoEffect) {
      *disposition = kDispositionRefuse;
      result = kResultOtherVersion;
    }
    if (notice && *disposition >= kDispositionRefuse && *disposition <= kDispositionNoticeOnly) {
      *notice = CopyNotice(notices[applying]);
    }
  }
  if (result != kResultOk) {
    ResultCode skipped = DropSection(stream);
    if (IsFatalError(skipped)) {
      if (notice) {
        EngineFree(*notice);
        *notice = nullptr;
      }
      return skipped;
    }
    return result;
  }
  descriptor->kind = sectionKind;
  descriptor->writtenVersion = written;
  return kResultOk;
}

ResultCode SkipSection(StreamHandle stream) {
  for (;;) {
    uint32_t id = StreamPeekChunkId(stream);
    ResultCode error = StreamError(stream);
    if (error != kResultOk) return error;
    if (id == kChunkSectionEnd) return kResultOk;
    uint32_t length = 0;
    const uint8_t* data = nullptr;
    ResultCode r = StreamReadChunk(stream, &id, &length, &data);
    if (r != kResultOk) return r;
  }
}
