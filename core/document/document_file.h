// The native document file ("*.dvl", and the handheld variant "*.dv4"): the
// magic "DVL4", the 28-byte document header (chunk 900), then one section per
// page, per custom tool and per menu block, each opened by a section header
// (902) that tells an older reader what to do when it cannot read the
// section, and closed by 903; the file ends with 901.
//
// Reading never stops at the first unknown thing: sections, chunks and
// objects this version cannot read are skipped with a notice, and the
// document then opens as a copy with its changed flag set. Only structural
// damage (35), refused or unreadable versions (34), unknown magics (33), a
// version 1 or 2 document (37), tools without pages (40) and memory (100)
// are fatal.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"
#include "core/storage/record_stream.h"

struct ProgressRecord;
struct Sketch;
struct SketchDocument;

inline constexpr char kDocumentMagic[4] = {'D', 'V', 'L', '4'};
inline constexpr uint32_t kDocumentHeaderBytes = 28;
inline constexpr uint32_t kSectionHeaderFixedBytes = 16;
inline constexpr int32_t kSectionNoticeCount = 3;
inline constexpr int32_t kSectionNoticeMaxCharacters = 255;

// Section kinds, and the version of each that this reader understands
// (0: unknown to it); the writer states the same versions.
enum SectionKind : int32_t {
  kSectionNone = 0,
  kSectionPage = 1,
  kSectionTool = 2,
  kSectionMenuBlock = 3,
  kSectionKindCount = 5,
};
inline constexpr int32_t kReaderVersionTable[kSectionKindCount] = {4, 4, 4, 1, 0};

// What the reader does with a section it cannot read as it is.
enum SectionDisposition : int32_t {
  kDispositionNone = 0,
  kDispositionRefuse = 1,
  kDispositionCopyWithoutName = 2,  // read it, open as a copy, clear the page's name
  kDispositionOpenAsCopy = 3,
  kDispositionNoticeOnly = 4,
  kDispositionNoEffect = 5,
};

// The section header's record (chunk 902): six u16 fields, two zero words,
// then the three notices as counted strings (one per case: unknown kind,
// reader too old, content newer).
struct SectionHeaderRecord {
  uint16_t kind;
  uint16_t writtenVersion;
  uint16_t minimumReaderVersion;
  uint16_t unknownKind;     // disposition when the reader does not know the kind
  uint16_t readerTooOld;    // ... when its version for the kind is below the minimum
  uint16_t contentNewer;    // ... when it is below the written version only
  const char* notices[kSectionNoticeCount];  // null or text; at most 255 characters are written
};

// What the reader keeps of the section being read.
struct SectionDescriptor {
  int32_t kind;
  int32_t writtenVersion;
  int32_t formatVersion;  // the file's, from its header
};

/*
** Reads a document from the stream into a new SketchDocument of the shell's
** document (*document; null on a fatal result, when it is freed again) and
** has the shell fit its frames to it. *openAsCopy tells the shell to open it
** as a copy; *notice (engine memory, the caller's) is a section's notice
** text when it belongs to the returned code. With toolsOnly (Tool Folder
** documents) only the tool sections are read. Returns the result code.
*/
ResultCode ReadDocument(StreamHandle stream, SketchDocument** document, bool* openAsCopy, void* owner,
                        char** notice, bool toolsOnly);

/* ReadDocument into a given, empty document, which the caller frees on a fatal result. */
ResultCode ReadDocumentBody(StreamHandle stream, SketchDocument* document, bool* openAsCopy, char** notice,
                            bool toolsOnly);

/*
** Reads the magic and the document header. "DVL4": the 28-byte record (a
** shorter one is read with its missing fields 0; an id other than 900 is
** 34); a minimum reader version above 4 is 34, a format version above 4
** notice 4 and below 4 notice 7; the document gets its show-page-tabs
** setting, its window size (format versions above 1, at least 50 each) and
** room for the counted pages, menu blocks and tools. "DVLk": a previous
** version document (1), one page; "DVLc": 2, one tool; two zero bytes and a
** third below 0x40: a byte-swapped previous version document whose
** big-endian version below 10 is 37, above 12 34, else 1 with one page;
** anything else 33. The current page index comes out when it is below the
** page count (else -1), the writer platform (4 or more read as 1).
*/
ResultCode ReadDocumentHeader(StreamHandle stream, SketchDocument* document, int32_t* sectionCount,
                              SectionDescriptor* descriptor, int32_t* currentPage, int32_t* writerPlatform);

/*
** Reads the next section header and decides what to do with the section:
** 0 to read it (the descriptor takes its kind and written version), 11 when
** it is skipped (its chunks up to and including its 903 are dropped), 34
** when the document is refused; at the end of the stream 11 with
** disposition 3; a chunk other than 902 or a record without its three
** notices is 35. *notice (engine memory, the caller's) is the notice of the
** case that applies when its disposition is 1 to 4.
*/
ResultCode ReadSectionHeader(StreamHandle stream, int32_t* kind, int32_t* disposition, SectionDescriptor* descriptor,
                             char** notice);

/*
** Reads one page section's stream and appends the page to the document (a
** new page id when its id is 0 or taken; current when it is the first).
*/
ResultCode ReadPageSection(StreamHandle stream, SketchDocument* document, Sketch** page, bool oldFormat,
                           const SectionDescriptor& descriptor, ProgressRecord* progress, int32_t* writerPlatform);

/* 1004 (its bytes become a menu block of the document, when one is given) and 1005; anything else is 35. */
ResultCode ReadMenuBlockSection(StreamHandle stream, SketchDocument* document);

/* Drops chunks until the next one is 903 (left in the stream); the stream's first error. */
ResultCode SkipSection(StreamHandle stream);

/*
** Writes the document, natively or in the handheld variant (version 1, no
** tools or menu blocks, result at least 8). The first fatal code stops the
** write. Nothing is marked saved: CommitSavedState does that after the
** file has replaced its target.
*/
ResultCode WriteDocument(StreamHandle stream, SketchDocument* document, bool handheld);

/* The magic and the document header. */
ResultCode WriteDocumentHeader(StreamHandle stream, const SketchDocument* document, int32_t toolCount, bool handheld);

/* A page section: its header (dispositions 1 for a single-page document, else 3), the page stream, 903. */
ResultCode WritePageSection(StreamHandle stream, Sketch* page, bool singlePage, bool handheld,
                            ProgressRecord* progress);

/* A menu-block section: its header, 1004 with the bytes, 1005, 903. */
ResultCode WriteMenuBlockSection(StreamHandle stream, const uint8_t* bytes, int32_t length);

/* A section header (902); notices are cut to 255 characters. 100 when memory is short. */
ResultCode WriteSectionHeader(StreamHandle stream, const SectionHeaderRecord& record);
