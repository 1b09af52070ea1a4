// Writing the native document file (see core/document/document_file.h).
#include <cstring>

#include "core/base/string_lists.h"
#include "core/document/document_file.h"
#include "core/document/document_layout.h"
#include "core/document/page_stream.h"
#include "core/document/sketch_document.h"
#include "core/model/layer_hooks.h"
#include "core/model/sketch.h"
#include "core/services/command_refresh.h"
#include "core/services/progress_record.h"
#include "core/services/ui_services.h"
#include "core/storage/record_header.h"

namespace {

constexpr int kNoticeList = 9;
// Notices of the section headers (string list 9).
constexpr int kPageTooOldItem = 29;
constexpr int kPageNewerItem = 30;
constexpr int kToolTooOldItem = 31;
constexpr int kToolNewerItem = 32;
constexpr int kMenuUnknownItem = 67;
constexpr int kMenuTooOldItem = 68;
constexpr int kMenuNewerItem = 69;
constexpr uint16_t kMenuBlockVersion = 1;

/* A notice text of string list 9 as a NUL-terminated string (the list's items are). */
const char* Notice(int item) { return ListString(kNoticeList, item).data(); }

/* The menu blocks that hold bytes (a removed block is not written). */
int32_t WrittenMenuBlocks(const SketchDocument* document) {
  // Must count just the blocks that WriteDocument writes, since the reader expects one section per
  // counted block: of 3 entries with one removed, 2 are counted. The comparison adds 1 or 0.
  int32_t n = 0;
  for (int32_t i = 0; i < document->menuBlockCount; ++i) n += document->menuBlocks[i].bytes != nullptr;
  return n;
}

ResultCode WriteEndChunk(StreamHandle stream, uint32_t id) { return StreamWriteChunk(stream, 0, id, nullptr); }

/* A tool section: its header, the tool's clip stream, 903. A tool entry without its tool stops the write. */
ResultCode WriteToolSection(StreamHandle stream, ToolList* tools, int32_t index, ProgressRecord* progress) {
  Sketch* tool = nullptr;
  ResultCode result = layers::AcquireTool(tools, index, &tool);
  if (IsFatalError(result) || !tool) return result;
  SectionHeaderRecord header = {kSectionTool,    kReaderVersionTable[kSectionTool], kReaderVersionTable[kSectionTool],
                                kDispositionOpenAsCopy, kDispositionOpenAsCopy, kDispositionNoticeOnly,
                                {nullptr, Notice(kToolTooOldItem), Notice(kToolNewerItem)}};
  // Each part is written only if the ones before gave no fatal code, and all outcomes meet at
  // ReleaseTool, which pairs with AcquireTool above; a return in between would leave the tool
  // acquired.
  if (!MergeError(&result, WriteSectionHeader(stream, header)) &&
      !MergeError(&result, WriteSketchAsClip(stream, tool, progress))) {
    MergeError(&result, WriteEndChunk(stream, kChunkSectionEnd));
  }
  layers::ReleaseTool(tools, index);
  return result;
}

}  // namespace

// A null document gives the header of a stream with one page, showPageTabs 1, no window size and
// no current page.
ResultCode WriteDocumentHeader(StreamHandle stream, const SketchDocument* document, int32_t toolCount, bool handheld) {
  ResultCode result = StreamWrite(stream, kDocumentMagic, sizeof kDocumentMagic);
  if (result != kResultOk) return result;
  uint16_t version = handheld ? kHandheldLayoutVersion : kNativeLayoutVersion;
  int32_t current = document ? GetCurrentPageIndex(document) : -1;
  // Offset 10 is not filled below and stays 0.
  uint8_t header[kDocumentHeaderBytes] = {};
  StoreLE16(header, version);
  StoreLE16(header + 2, static_cast<uint16_t>(document ? document->pageCount : 1));
  StoreLE16(header + 4, static_cast<uint16_t>(handheld ? 0 : toolCount));
  StoreLE16(header + 6, static_cast<uint16_t>(handheld || !document ? 0 : WrittenMenuBlocks(document)));
  StoreLE16(header + 8, static_cast<uint16_t>(handheld || !document ? 0 : document->fourthCount));
  StoreLE16(header + 12, static_cast<uint16_t>(document ? document->showPageTabs : 1));
  // Format and minimum are the same number, so a reader has to know the whole layout:
  // ReadNativeHeader accepts both 1 and 4, and gives kResultOlderFormat for 1.
  StoreLE16(header + 14, version);
  // No current page, -1, is stored as 0 because the field is unsigned; ReadDocumentBody sets a
  // current page only for an index above 0.
  StoreLE16(header + 16, static_cast<uint16_t>(current > 0 ? current : 0));
  StoreLE16(header + 18, static_cast<uint16_t>(handheld || !document ? 0 : document->windowWidth));
  StoreLE16(header + 20, static_cast<uint16_t>(handheld || !document ? 0 : document->windowHeight));
  StoreLE16(header + 22, kPlatformThis);
  return StreamWriteChunk(stream, sizeof header, kChunkDocumentHeader, header);
}

ResultCode WritePageSection(StreamHandle stream, Sketch* page, bool singlePage, bool handheld,
                            ProgressRecord* progress) {
  uint16_t version = handheld ? kHandheldLayoutVersion : kReaderVersionTable[kSectionPage];
  // With a single page there is nothing else in the file to open, so a reader that cannot read it
  // is told to refuse; otherwise the rest can open as a copy.
  uint16_t cannotRead = singlePage ? kDispositionRefuse : kDispositionOpenAsCopy;
  SectionHeaderRecord header = {kSectionPage, version,    version, cannotRead, cannotRead,
                                kDispositionCopyWithoutName, {nullptr, Notice(kPageTooOldItem), Notice(kPageNewerItem)}};
  ResultCode result = WriteSectionHeader(stream, header);
  // A fatal code leaves the section without its 903; WriteDocument then stops as well.
  if (MergeError(&result, WriteSketchAsDocument(stream, page, handheld, progress))) return result;
  MergeError(&result, WriteEndChunk(stream, kChunkSectionEnd));
  return result;
}

ResultCode WriteMenuBlockSection(StreamHandle stream, const uint8_t* bytes, int32_t length) {
  SectionHeaderRecord header = {kSectionMenuBlock,
                                kMenuBlockVersion,
                                kMenuBlockVersion,
                                kDispositionNoticeOnly,
                                kDispositionOpenAsCopy,
                                kDispositionNoticeOnly,
                                {Notice(kMenuUnknownItem), Notice(kMenuTooOldItem), Notice(kMenuNewerItem)}};
  // The order 1004, 1005, 903 is what ReadMenuBlockSection and ReadSectionEnd expect. Unlike in a
  // page section, any code other than 0 stops the writing here, not just a fatal one.
  ResultCode result = WriteSectionHeader(stream, header);
  if (result == kResultOk) result = StreamWriteChunk(stream, static_cast<uint32_t>(length), kChunkMenuBlock, bytes);
  if (result == kResultOk) result = WriteEndChunk(stream, kChunkMenuBlockEnd);
  if (result == kResultOk) result = WriteEndChunk(stream, kChunkSectionEnd);
  return result;
}

ResultCode WriteDocument(StreamHandle stream, SketchDocument* document, bool handheld) {
  // Both counts are 0 for a handheld save, which holds pages only. The header and the loops below
  // have to agree on them, as the reader goes by the header's counts.
  int32_t tools = handheld ? 0 : layers::ToolCount(document->tools);
  int32_t menuBlocks = handheld ? 0 : WrittenMenuBlocks(document);
  if (document == g_currentSketch.frontDocument) MarkCommandStateStale(kDocumentStateGroup);
  ProgressRecord* progress = nullptr;
  BeginProgress(kProgressSaving, 0, 0, &progress);
  bool singlePage = document->pageCount == 1 && tools == 0 && menuBlocks == 0 &&
                    (handheld || document->fourthCount == 0);
  // The running result of a handheld save starts at kResultHandheldSave instead of 0, before any
  // write is merged in.
  ResultCode result = handheld ? kResultHandheldSave : kResultOk;
  MergeError(&result, WriteDocumentHeader(stream, document, tools, handheld));
  // The loops end by their conditions and not by a return, so EndProgress is reached after a fatal
  // code too.
  for (int32_t i = 0; i < document->pageCount && !IsFatalError(result); ++i) {
    // Pages may have moved since the links were made, so the stored indexes are taken anew from
    // the page ids before the page is written: a link to id 7 gets index 2 when that page is now
    // the third. An id that is not found is stored as it stands.
    FixPageLinks(document, document->pages[i], kLinksIndexesFromIds);
    MergeError(&result, WritePageSection(stream, document->pages[i], singlePage, handheld, progress));
  }
  for (int32_t i = 0; i < tools && !IsFatalError(result); ++i) {
    MergeError(&result, WriteToolSection(stream, document->tools, i, progress));
  }
  for (int32_t i = 0; !handheld && i < document->menuBlockCount && !IsFatalError(result); ++i) {
    const MenuBlock& block = document->menuBlocks[i];
    if (block.bytes) MergeError(&result, WriteMenuBlockSection(stream, block.bytes, block.length));
  }
  if (!IsFatalError(result)) MergeError(&result, WriteEndChunk(stream, kChunkDocumentEnd));
  EndProgress(progress);
  return result;
}
