// Reading the native document file (see core/document/document_file.h).
#include <algorithm>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/document/document_file.h"
#include "core/document/document_layout.h"
#include "core/document/page_stream.h"
#include "core/document/sketch_document.h"
#include "core/model/layer_hooks.h"
#include "core/model/sketch.h"
#include "core/services/progress_record.h"
#include "core/services/ui_services.h"
#include "core/storage/record_header.h"

namespace {

constexpr char kPreviousMagic[4] = {'D', 'V', 'L', 'k'};
constexpr char kOtherVariantMagic[4] = {'D', 'V', 'L', 'c'};
constexpr uint16_t kFormatVersion = 4;
constexpr int16_t kMinimumWindowSize = 50;
// Files without a letter magic are told by two zero bytes and a third byte below this limit: 00 00
// 3F passes and 00 00 40 does not. The fourth byte is not tested.
constexpr uint8_t kSwappedMagicThirdLimit = 0x40;
constexpr uint16_t kOldestSwappedVersion = 10;
constexpr uint16_t kNewestSwappedVersion = 12;

bool MagicIs(const uint8_t* magic, const char (&expected)[4]) { return std::memcmp(magic, expected, 4) == 0; }

/* Makes room in the document for what the header counts; 100 (and nothing kept) when memory is short. */
ResultCode ReserveCounted(SketchDocument* document, const uint8_t* header) {
  // The counts sit at offsets 2, 4, 6 and 8 of the header record. Each step runs only while r is
  // 0, so the first failure skips the rest and its code is what the caller gets.
  ResultCode r = ReserveDocumentList(document, kDocumentPages, LoadLE16(header + 2));
  if (r == kResultOk && LoadLE16(header + 4) > 0) r = ReserveDocumentList(document, kDocumentTools, 0);
  if (r == kResultOk) r = ReserveDocumentList(document, kDocumentMenuBlocks, LoadLE16(header + 6));
  if (r == kResultOk) r = ReserveDocumentList(document, kDocumentFourthList, LoadLE16(header + 8));
  if (r != kResultOk) {
    // This walks the list kinds by number, so it clears them all only while their constants stay
    // consecutive from kDocumentPages to kDocumentFourthList.
    for (int32_t kind = kDocumentPages; kind <= kDocumentFourthList; ++kind) ClearDocumentList(document, kind);
  }
  return r;
}

/* The "DVL4" header record: versions, counts and the document's settings. */
ResultCode ReadNativeHeader(StreamHandle stream, SketchDocument* document, int32_t* sectionCount,
                            SectionDescriptor* descriptor, int32_t* currentPage, int32_t* writerPlatform) {
  uint32_t id = 0, length = 0;
  const uint8_t* data = nullptr;
  ResultCode r = StreamReadChunk(stream, &id, &length, &data);
  if (r != kResultOk) return r;
  if (id != kChunkDocumentHeader) return kResultOtherVersion;
  // A shorter record reads its missing fields as 0.
  uint8_t header[kDocumentHeaderBytes] = {};
  if (length > 0) std::memcpy(header, data, std::min(length, kDocumentHeaderBytes));
  uint16_t format = LoadLE16(header), minimum = LoadLE16(header + 14);
  // A number above 3 counts as another platform: 7 becomes 1, 3 stays 3. A record that ends before
  // offset 22 gives 0, unknown.
  uint16_t platform = LoadLE16(header + 22);
  *writerPlatform = platform > kPlatformThis ? int32_t{kPlatformOther} : int32_t{platform};
  descriptor->formatVersion = format;
  // The minimum is the oldest reader version the file accepts: format 6 with minimum 4 passes here
  // and gives kResultRecordLong below, while minimum 5 is refused.
  if (minimum > kFormatVersion) return kResultOtherVersion;
  ResultCode result = kResultOk;
  if (format > kFormatVersion) result = kResultRecordLong;
  if (format < kFormatVersion) result = kResultOlderFormat;
  uint16_t pages = LoadLE16(header + 2);
  *sectionCount = pages + LoadLE16(header + 4) + LoadLE16(header + 6) + LoadLE16(header + 8);
  // An index outside the counted pages becomes -1: with 3 pages, 2 is kept and 3 is dropped.
  uint16_t current = LoadLE16(header + 16);
  *currentPage = current < pages ? current : -1;
  if (!document) return result;
  if (MergeError(&result, ReserveCounted(document, header))) return result;
  document->showPageTabs = LoadLE16(header + 12);
  // Format 1 is the handheld layout, whose writer stores 0 for both sizes, so the document's own
  // size is left alone. Otherwise the clamp turns 0 into 50 and 40000 into 32767, which keeps the
  // narrowing to int16_t in range.
  if (format > 1) {
    document->windowWidth = static_cast<int16_t>(std::clamp<int32_t>(LoadLE16(header + 18), kMinimumWindowSize, INT16_MAX));
    document->windowHeight = static_cast<int16_t>(std::clamp<int32_t>(LoadLE16(header + 20), kMinimumWindowSize, INT16_MAX));
  }
  return result;
}

/* Keeps the notice of the highest section result so far (at equal results the later one). */
void KeepNotice(char** kept, ResultCode* keptResult, char* notice, ResultCode result) {
  // Ownership of notice passes in here: it is either kept or freed, and the one it replaces is
  // freed. A section without a notice leaves the kept pair as it is, even when its result is
  // higher.
  if (!notice) return;
  if (result >= *keptResult) {
    EngineFree(*kept);
    *kept = notice;
    *keptResult = result;
  } else {
    EngineFree(notice);
  }
}

// What the body's sections read so far leave: the running result and the notice.
struct BodyRead {
  ResultCode result = kResultOk;
  char* notice = nullptr;
  ResultCode noticeResult = kResultOk;
  bool openAsCopy = false;
};

/* Reads a page or tool stream of the layout and attaches the sketch to the document as a page or a tool. */
ResultCode ReadAndAttach(StreamHandle stream, SketchDocument* document, const LayoutDescriptor& layout, bool oldFormat,
                         ProgressRecord* progress, int32_t* writerPlatform, Sketch** sketch) {
  *sketch = nullptr;
  bool page = layout.mode == kStreamDocument;
  Sketch* read = nullptr;
  // Only a page stream gets the document; a tool is read with null. The test below is on the
  // pointer and not on the code, so a sketch that comes with a notice is still attached.
  ResultCode result =
      ReadSketchStream(stream, &read, page ? document : nullptr, oldFormat, layout, progress, writerPlatform);
  if (!read) return result;
  ResultCode attached = AttachDocumentItem(document, read, page ? kDocumentPages : kDocumentTools);
  // Until it is attached the sketch belongs to this function, so a failed attach must dispose of
  // it; *sketch stays null then.
  if (attached != kResultOk) {
    DisposeSketch(read);
    return attached;
  }
  *sketch = read;
  return result;
}

/* Reads one tool section's clip stream and appends the tool; tools of written version 3 or below are skipped (11). */
ResultCode ReadToolSection(StreamHandle stream, SketchDocument* document, const SectionDescriptor& descriptor,
                           ProgressRecord* progress, int32_t* writerPlatform) {
  // Version 3 is skipped and 4 is read. A failure of the skip itself takes the place of the notice
  // code. ReadSections still calls ReadSectionEnd after a skip, so the section's 903 has to be
  // left in the stream.
  if (descriptor.writtenVersion <= 3) {
    ResultCode r = SkipSection(stream);
    return r != kResultOk ? r : kResultSectionsSkipped;
  }
  Sketch* tool = nullptr;
  LayoutDescriptor layout = {kStreamClip, descriptor.writtenVersion, descriptor.formatVersion};
  return ReadAndAttach(stream, document, layout, false, progress, writerPlatform, &tool);
}

/* The end of a section: 903, or the end of the stream after a page that ended early (9 or 11 so far). */
ResultCode ReadSectionEnd(StreamHandle stream, ResultCode soFar) {
  uint32_t id = StreamPeekChunkId(stream);
  // The peeked id alone cannot tell a missing chunk from a wrong one, so the stream's error is
  // looked at first. soFar is the running result of the whole body, so the code that excuses a
  // missing end may stem from an earlier section.
  ResultCode error = StreamError(stream);
  if (error == kResultEndOfData && (soFar == kResultUnknownObjects || soFar == kResultSectionsSkipped)) return kResultOk;
  if (error != kResultOk) return error;
  if (id != kChunkSectionEnd) return kResultDamaged;
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  return StreamReadChunk(stream, &id, &length, &data);
}

/* Reads the counted sections; the first fatal code ends it. */
void ReadSections(StreamHandle stream, SketchDocument* document, bool toolsOnly, ResultCode headerResult,
                  int32_t sections, SectionDescriptor descriptor, int32_t* writerPlatform, ProgressRecord* progress,
                  BodyRead* body) {
  bool olderFormat = headerResult == kResultPreviousVersion || headerResult == kResultOtherVariant;
  for (int32_t i = 0; i < sections && !IsFatalError(body->result); ++i) {
    ReadProgressStep(stream, progress);
    int32_t kind = kSectionNone, disposition = kDispositionNone;
    ResultCode header = kResultOk;
    if (olderFormat) {
      // No section headers follow: the one section is implied.
      kind = headerResult == kResultPreviousVersion ? kSectionPage : kSectionTool;
      disposition = kDispositionOpenAsCopy;
    } else {
      char* notice = nullptr;
      header = ReadSectionHeader(stream, &kind, &disposition, &descriptor, &notice);
      KeepNotice(&body->notice, &body->noticeResult, notice, header);
    }
    if (disposition == kDispositionOpenAsCopy) {
      body->openAsCopy = true;
      SetDocumentChanged(document, 1);
    }
    MergeError(&body->result, header);
    // A header code other than 0 drops the section: neither its contents nor its end chunk is read
    // here.
    if (header != kResultOk) continue;

    ResultCode section = kResultOk;
    switch (kind) {
      case kSectionPage:
        if (toolsOnly) {
          section = SkipSection(stream);
        } else {
          Sketch* page = nullptr;
          section = ReadPageSection(stream, document, &page, olderFormat, descriptor, progress, writerPlatform);
          // Either disposition makes the document a copy, but only kDispositionCopyWithoutName
          // takes the name off the page.
          if (page && (disposition == kDispositionCopyWithoutName || disposition == kDispositionOpenAsCopy)) {
            body->openAsCopy = true;
            if (disposition == kDispositionCopyWithoutName) SetSketchName(page, nullptr);
          }
        }
        break;
      case kSectionTool:
        if (headerResult == kResultOtherVariant) {
          // That variant cannot be read: its section is skipped.
          ResultCode skipped = SkipSection(stream);
          section = skipped != kResultOk ? skipped : kResultSectionsSkipped;
        } else {
          section = ReadToolSection(stream, document, descriptor, progress, writerPlatform);
        }
        break;
      case kSectionMenuBlock:
        section = toolsOnly ? SkipSection(stream) : ReadMenuBlockSection(stream, document);
        break;
      default: break;
    }
    // The older formats have no section headers or ends, so no 903 is looked for. After a fatal
    // code the loop condition ends the reading.
    if (MergeError(&body->result, section) || olderFormat) continue;
    MergeError(&body->result, ReadSectionEnd(stream, body->result));
  }
}

}  // namespace

// The first four bytes choose the form. Only the native one goes on to a header record; the other
// accepted forms report one section and leave the descriptor at zero, and their code tells
// ReadSections which kind that section has. The out values are set before the first read, so an
// early failure leaves them defined.
ResultCode ReadDocumentHeader(StreamHandle stream, SketchDocument* document, int32_t* sectionCount,
                              SectionDescriptor* descriptor, int32_t* currentPage, int32_t* writerPlatform) {
  *sectionCount = 0;
  *currentPage = -1;
  *writerPlatform = kPlatformUnknown;
  *descriptor = {};
  uint8_t magic[4];
  ResultCode r = StreamRead(stream, magic, sizeof magic);
  if (r != kResultOk) return r;
  if (MagicIs(magic, kDocumentMagic)) {
    return ReadNativeHeader(stream, document, sectionCount, descriptor, currentPage, writerPlatform);
  }
  if (MagicIs(magic, kPreviousMagic)) {
    *writerPlatform = kPlatformThis;
    *sectionCount = 1;
    return kResultPreviousVersion;
  }
  if (MagicIs(magic, kOtherVariantMagic)) {
    *sectionCount = 1;
    return kResultOtherVariant;
  }
  if (magic[0] != 0 || magic[1] != 0 || magic[2] >= kSwappedMagicThirdLimit) return kResultNotADocument;
  uint8_t version[2];
  r = StreamRead(stream, version, sizeof version);
  if (r != kResultOk) return r;
  // The version is stored high byte first: 00 0B gives 11, which is accepted. 9 gives
  // kResultVersion1Or2 and 13 gives kResultOtherVersion.
  uint16_t v = static_cast<uint16_t>(version[0] << 8 | version[1]);
  if (v < kOldestSwappedVersion) return kResultVersion1Or2;
  if (v > kNewestSwappedVersion) return kResultOtherVersion;
  *writerPlatform = kPlatformByteSwapped;
  *sectionCount = 1;
  return kResultPreviousVersion;
}

ResultCode ReadPageSection(StreamHandle stream, SketchDocument* document, Sketch** page, bool oldFormat,
                           const SectionDescriptor& descriptor, ProgressRecord* progress, int32_t* writerPlatform) {
  // When ReadSections calls this for an older format, both version numbers are still 0 from
  // ReadDocumentHeader, and oldFormat is what tells the stream reader.
  LayoutDescriptor layout = {kStreamDocument, descriptor.writtenVersion, descriptor.formatVersion};
  return ReadAndAttach(stream, document, layout, oldFormat, progress, writerPlatform, page);
}

ResultCode ReadMenuBlockSection(StreamHandle stream, SketchDocument* document) {
  // Expects 1004 and 1005 in that order and leaves 903 to ReadSectionEnd. When the id is wrong,
  // the stream's own error goes before kResultDamaged. A null document is accepted: the block is
  // read and dropped.
  uint32_t id = StreamPeekChunkId(stream);
  if (id != kChunkMenuBlock) return StreamError(stream) != kResultOk ? StreamError(stream) : kResultDamaged;
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  ResultCode r = StreamReadChunk(stream, &id, &length, &data);
  if (r != kResultOk) return r;
  if (document && (r = AddMenuBlock(document, data, static_cast<int32_t>(length))) != kResultOk) return r;
  id = StreamPeekChunkId(stream);
  if (id != kChunkMenuBlockEnd) return StreamError(stream) != kResultOk ? StreamError(stream) : kResultDamaged;
  return StreamReadChunk(stream, &id, &length, &data);
}

ResultCode ReadDocumentBody(StreamHandle stream, SketchDocument* document, bool* openAsCopy, char** notice,
                            bool toolsOnly) {
  *openAsCopy = false;
  if (notice) *notice = nullptr;
  int32_t sections = 0, current = -1, platform = kPlatformUnknown;
  SectionDescriptor descriptor{};
  BodyRead body;
  body.result = ReadDocumentHeader(stream, document, &sections, &descriptor, &current, &platform);
  bool olderFormat = body.result == kResultPreviousVersion || body.result == kResultOtherVariant;
  if (olderFormat && toolsOnly) return body.result;
  if (body.result == kResultOk || body.result == kResultOlderFormat || olderFormat) {
    int32_t length = 0;
    StreamLength(stream, &length);
    ProgressRecord* progress = nullptr;
    BeginProgress(toolsOnly ? kProgressPreparingTools : kProgressOpening, length / 16, 0, &progress);
    ReadSections(stream, document, toolsOnly, body.result, sections, descriptor, &platform, progress, &body);
    if (!IsFatalError(body.result) && !toolsOnly) {
      // Links are turned into ids only after all sections, since a button may name a page that
      // comes later in the file and GetDocumentPage must find it.
      for (int32_t i = 0; i < document->pageCount; ++i) FixPageLinks(document, document->pages[i], kLinksIdsFromIndexes);
      // Index 0 and -1 leave the current page as it is. The test uses the pages really attached:
      // with 5 counted, 4 attached and current 4, nothing is set.
      if (current > 0 && current < document->pageCount) document->currentPage = document->pages[current];
    }
    EndProgress(progress);
  }
  ResultCode& result = body.result;
  if (!IsFatalError(result) && !toolsOnly && document->pageCount == 0 && layers::ToolCount(document->tools) > 0) {
    result = kResultNoSketches;
  }
  // A result of 0 with a copy asked for takes neither branch, so the changed flag stays as
  // ReadSections left it.
  if (result == kResultOk && !body.openAsCopy) {
    SetDocumentChanged(document, 0);
  } else if (!IsFatalError(result) && result != kResultOk) {
    body.openAsCopy = true;
    SetDocumentChanged(document, 1);
    bool empty = document->pageCount == 0 && layers::ToolCount(document->tools) == 0 &&
                 document->menuBlockCount == 0 && document->fourthCount == 0;
    if (!body.notice && empty) result = kResultOtherVersion;
  }
  // A notice whose code was overtaken, for instance by kResultNoSketches, no longer explains the
  // result and is freed. One that is handed out belongs to the caller.
  if (body.notice && body.noticeResult == result && notice) {
    *notice = body.notice;
  } else {
    EngineFree(body.notice);
  }
  *openAsCopy = body.openAsCopy;
  return result;
}

ResultCode ReadDocument(StreamHandle stream, SketchDocument** document, bool* openAsCopy, void* owner, char** notice,
                        bool toolsOnly) {
  *openAsCopy = false;
  if (notice) *notice = nullptr;
  ResultCode result = NewSketchDocument(document, owner);
  if (result != kResultOk) return result;
  result = ReadDocumentBody(stream, *document, openAsCopy, notice, toolsOnly);
  // Notice codes keep the document with whatever was read; a fatal code frees it and gives the
  // caller null. A notice text may still come with the fatal code.
  if (IsFatalError(result)) {
    FreeSketchDocument(*document);
    *document = nullptr;
    return result;
  }
  FitFramesToSketch(*document);
  return result;
}
