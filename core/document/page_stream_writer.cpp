// Writing a sketch as a page stream (see core/document/page_stream.h).
#include <algorithm>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/prefetch.h"
#include "core/document/object_records.h"
#include "core/document/page_stream.h"
#include "core/document/sketch_document.h"
#include "core/document/style_table.h"
#include "core/model/layer_hooks.h"
#include "core/model/marks.h"
#include "core/model/object_handle.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "core/services/ui_services.h"
#include "core/storage/record_header.h"

namespace {

constexpr uint32_t kPageHeaderBytes = 36;
constexpr int32_t kAngleUnitWrittenForOthers = 0;
constexpr int32_t kDistanceUnitWrittenForOthers = 1;
constexpr int32_t kMaxUnit = 2;
constexpr uint32_t kGridSnappingBit = 1;

// How many objects ahead of the one being written the writer fetches.
constexpr uint32_t kFetchAhead = 8;
// What a memory stream is asked to hold per object still to be written, and
// for the page-level chunks and the trailer. Points, segments and midpoints
// take about 52 bytes an object; a page of larger records outgrows the
// reserve and goes on in the stream's chain, as without one. A reserve of
// 128 an object put a page of 1 000 objects past the C library's threshold
// for mapped blocks, a fresh mapping on every write. Below kReserveFrom (that
// threshold) the chain's blocks and the copy StreamTakeContents makes come
// from the heap and are used again write after write, and a reserve was
// measured a little slower there: none is asked.
constexpr uint32_t kReservePerObject = 64;
constexpr uint32_t kReservePerPage = 4096;
constexpr uint64_t kReserveFrom = uint64_t{128} << 10;

/*
** Asks the stream to hold a large page about to be written in one block
** (StreamReserve: a hint memory streams take and files ignore).
*/
void ReserveForPage(StreamHandle stream, uint32_t objects) {
  int32_t position = 0;
  if (StreamTell(stream, &position) != kResultOk) return;
  const uint64_t bytes =
      uint64_t{static_cast<uint32_t>(position)} + kReservePerPage + uint64_t{objects} * kReservePerObject;
  if (bytes >= kReserveFrom) StreamReserve(stream, static_cast<uint32_t>(std::min<uint64_t>(bytes, INT32_MAX)));
}

/*
** Fetches the header lines, the label and the start of the kind data of the
** object that the write loop reaches kFetchAhead objects on, and the list
** blocks of its parents and values for the one half as far on (by then its
** header is in the cache, so reading its list handles costs no wait).
*/
void FetchObjectAhead(const ObjectTableEntry* table, uint32_t count, uint32_t i) {
  if (i + kFetchAhead < count) {
    const SketchObject* o = table[i + kFetchAhead].object;
    FetchLine(o);
    FetchLine(reinterpret_cast<const char*>(o) + 64);
    FetchLine(&o->label);
    FetchLine(&o->label.style);
    FetchLine(reinterpret_cast<const char*>(o) + kKindDataOffset);
  }
  if (i + kFetchAhead / 2 < count) {
    const SketchObject* o = table[i + kFetchAhead / 2].object;
    if (o->parents) FetchLine(CurrentListPool() + o->parents / 4);
    if (o->values) FetchLine(CurrentListPool() + o->values / 4);
  }
}

// What the write of one stream holds, freed on the way out.
struct PageStreamWrite {
  PageWriter writer{};
  ObjectTableEntry* table = nullptr;
  uint32_t count = 0;
  ~PageStreamWrite() {
    EngineFree(writer.numbers);
    EngineFree(table);
    FreeStyleTable();
  }
};

/*
** Numbers the page's objects 1 to n in construction order into the
** writer's numbers and the object table. An object that cannot be written
** keeps number 0, the numbers after it close up, and the answer is 10.
*/
ResultCode NumberObjects(PageStreamWrite* w, const Sketch* page) {
  PageWriter& writer = w->writer;
  writer.numberLimit = ObjectHandleLimit();
  writer.numbers = static_cast<uint32_t*>(
      EngineAlloc(sizeof(uint32_t) * std::max<size_t>(writer.numberLimit, 1), kAllocZeroFill));
  if (!writer.numbers) return kResultOutOfMemory;
  ResultCode result = kResultOk;
  uint32_t capacity = 0;
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    // The order gives only the next object: its header and kind data load while this one is checked.
    if (const SketchObject* next = o->orderNext) {
      FetchLine(next);
      FetchLine(reinterpret_cast<const char*>(next) + kKindDataOffset);
    }
    if (!ObjectIsWritable(&writer, o) || o->handle >= writer.numberLimit) {
      result = kResultObjectsLeftOut;
      continue;
    }
    if (w->count == capacity) {
      capacity = capacity ? 2 * capacity : 64;
      if (!EngineReallocT(&w->table, sizeof(ObjectTableEntry) * capacity, true)) return kResultOutOfMemory;
    }
    w->table[w->count] = {o, 0};
    writer.numbers[o->handle] = ++w->count;
  }
  return result;
}

ResultCode WritePageHeader(PageWriter* writer, const Sketch* page, uint32_t count) {
  ResultCode result = kResultOk;
  uint8_t header[kPageHeaderBytes] = {};
  StoreLE16(header + 4, static_cast<uint16_t>(page->window.left));
  StoreLE16(header + 6, static_cast<uint16_t>(page->window.top));
  if (writer->layout.version == kHandheldLayoutVersion) {
    const SketchDocument* document = page->document;
    int32_t width = document ? document->windowWidth : 0, height = document ? document->windowHeight : 0;
    StoreLE16(header + 8, static_cast<uint16_t>(page->window.left + width));
    StoreLE16(header + 10, static_cast<uint16_t>(page->window.top + height));
  } else {
    StoreLE16(header + 8, page->pageId);
    StoreLE16(header + 10, page->gridSnapping ? kGridSnappingBit : 0);
  }
  int32_t angle = page->prefs.angleUnit, distance = page->prefs.distanceUnit;
  if (angle < 0 || angle > kMaxUnit) {
    angle = kAngleUnitWrittenForOthers;
    result = kResultValueClamped;
  }
  if (distance < 0 || distance > kMaxUnit) {
    distance = kDistanceUnitWrittenForOthers;
    result = kResultValueClamped;
  }
  StoreLE16(header + 16, static_cast<uint16_t>(angle));
  StoreLE16(header + 18, static_cast<uint16_t>(distance));
  StoreLE16(header + 20, static_cast<uint16_t>(page->prefs.traceFading <= 0 ? page->prefs.traceFading : 0));
  StoreLE32(header + 24, count);
  uint32_t id = writer->layout.mode == kStreamDocument ? kChunkPageHeader : kChunkClipHeader;
  MergeError(&result, StreamWriteChunk(writer->stream, sizeof header, id, header));
  return result;
}

/* A string chunk: the text, its NUL and a padding byte to even length. */
ResultCode WriteStringChunk(PageWriter* writer, uint32_t id, const char* text) {
  size_t length = std::strlen(text);
  uint8_t* data = writer->buffer.Zeroed(length + 2);
  if (!data) return kResultOutOfMemory;
  std::memcpy(data, text, length);
  return StreamWriteChunk(writer->stream, static_cast<uint32_t>((length + 2) & ~size_t{1}), id, data);
}

ResultCode WriteU32Chunk(StreamHandle stream, uint32_t id, uint32_t value) {
  uint8_t data[4];
  StoreLE32(data, value);
  return StreamWriteChunk(stream, sizeof data, id, data);
}

/* The label sequences: one chunk per kind and the fillers' (2400 + k, 2399), or the handheld record (1200). */
ResultCode WriteLabelSequences(PageWriter* writer, Sketch* page) {
  if (writer->layout.version == kHandheldLayoutVersion) {
    return WriteMovedChunk(writer, kChunkHandheldSequences, LiveEnd(page->labelSequences, kAddressDetached),
                           layers::TransferLabelSequences);
  }
  ResultCode result = kResultOk;
  for (int32_t k = 0; k < kObjectKindCount && !IsFatalError(result); ++k) {
    MergeError(&result, WriteMovedChunk(writer, kChunkLabelSequence + GetObjectKind(k)->storedKind,
                                        LiveEnd(&page->labelSequences[k], kAddressDetached),
                                        layers::TransferLabelSequence));
  }
  if (!IsFatalError(result)) {
    MergeError(&result, WriteMovedChunk(writer, kChunkFillerSequence,
                                        LiveEnd(&page->labelSequences[kLabelSequenceCount - 1], kAddressDetached),
                                        layers::TransferLabelSequence));
  }
  return result;
}

/* The numbers of the selected objects that were written, first selected first (9000). */
ResultCode WriteSelection(PageWriter* writer, const Sketch* page) {
  uint32_t n = 0;
  for (const SketchObject* o = page->selectionHead; o; o = o->selectionLink) n += ObjectNumber(writer, o) != 0;
  if (n == 0) return kResultOk;
  uint8_t* data = writer->buffer.Zeroed(4 * size_t{n});
  if (!data) return kResultOutOfMemory;
  uint32_t i = n;
  for (const SketchObject* o = page->selectionHead; o; o = o->selectionLink) {
    if (uint32_t number = ObjectNumber(writer, o)) StoreLE32(data + 4 * --i, number);
  }
  return StreamWriteChunk(writer->stream, 4 * n, kChunkSelection, data);
}

/* The tool's givens (1204): their count and numbers, in the givens map's order. */
ResultCode WriteToolGivens(PageWriter* writer, const Sketch* tool) {
  int32_t givens = tool->givensMap ? std::max(tool->givenCount, 0) : 0;
  uint8_t* data = writer->buffer.Zeroed(4 + 4 * static_cast<size_t>(givens));
  if (!data) return kResultOutOfMemory;
  uint32_t n = 0;
  for (int32_t i = 0; i < givens; ++i) {
    if (uint32_t number = ObjectNumber(writer, ObjectFromHandle(tool->givensMap[i].object))) {
      StoreLE32(data + 4 + 4 * n++, number);
    }
  }
  StoreLE32(data, n);
  return StreamWriteChunk(writer->stream, 4 + 4 * n, kChunkToolGivens, data);
}

/* What follows the objects: the selection, page id and mark (document mode) or the givens and comment (clip mode). */
ResultCode WriteTrailer(PageWriter* writer, Sketch* page) {
  ResultCode result = kResultOk;
  StreamHandle stream = writer->stream;
  if (writer->layout.mode == kStreamDocument) {
    if (MergeError(&result, WriteSelection(writer, page))) return result;
    if (writer->layout.version == kHandheldLayoutVersion && page->pageId != 0) {
      uint8_t id[2];
      StoreLE16(id, page->pageId);
      if (MergeError(&result, StreamWriteChunk(stream, sizeof id, kChunkPageId, id))) return result;
    }
    const MarkSlot& system = page->marks.slot[kSlotCoordinateSystem];
    uint32_t marked = system.state == kMarkStateSet ? ObjectNumber(writer, system.object) : 0;
    if (marked != 0) MergeError(&result, WriteU32Chunk(stream, kChunkMarkedSystem, marked));
    return result;
  }
  if (MergeError(&result, WriteToolGivens(writer, page))) return result;
  EngineFree(layers::StoreToolComment(page));
  if (page->toolComment) MergeError(&result, WriteStringChunk(writer, kChunkToolComment, page->toolComment));
  return result;
}

/*
** Writes the sketch in the layout: numbers and the style table first, then
** the header with the final object count, the page-level chunks, the
** objects, the trailer and the end chunk.
*/
ResultCode WritePageStream(StreamHandle stream, Sketch* page, const LayoutDescriptor& layout,
                           ProgressRecord* progress) {
  ScopedCurrentPage current(page);
  PageStreamWrite w;
  w.writer.stream = stream;
  w.writer.layout = layout;
  ResultCode result = NumberObjects(&w, page);
  if (IsFatalError(result)) return result;
  if (MergeError(&result, BuildStyleTable({w.table, w.count}))) return result;
  UpdateVisibleRect(page);
  ReserveForPage(stream, w.count);

  PageWriter* writer = &w.writer;
  bool document = layout.mode == kStreamDocument;
  if (MergeError(&result, WritePageHeader(writer, page, w.count))) return result;
  if (page->name && MergeError(&result, WriteStringChunk(writer, kChunkPageName, page->name))) return result;
  if (document) {
    if (MergeError(&result, WriteLabelSequences(writer, page))) return result;
    if (MergeError(&result, StreamWriteChunk(stream, sizeof kBuildTag, kChunkBuildTag, kBuildTag))) return result;
    if (MergeError(&result, WriteU32Chunk(stream, kChunkResolution, static_cast<uint32_t>(g_prefs.screenResolution)))) {
      return result;
    }
  }
  if (MergeError(&result, WriteStyleTable(stream, layout.version == kHandheldLayoutVersion))) return result;
  if (document && layout.variant > 1 && MergeError(&result, WriteDocumentPrefs(stream, &page->prefs))) return result;
  for (uint32_t i = 0; i < w.count; ++i) {
    ReadProgressStep(stream, progress);
    FetchObjectAhead(w.table, w.count, i);
    if (MergeError(&result, WriteObjectRecord(writer, w.table[i].object, w.table[i].styleIndex))) return result;
  }
  if (MergeError(&result, WriteTrailer(writer, page))) return result;
  MergeError(&result, StreamWriteChunk(stream, 0, document ? kChunkPageEnd : kChunkClipEnd, nullptr));
  return result;
}

}  // namespace

ResultCode WriteSketchAsDocument(StreamHandle stream, Sketch* page, bool handheld, ProgressRecord* progress) {
  return WritePageStream(stream, page, handheld ? kHandheldLayout : NativeLayout(kStreamDocument), progress);
}

ResultCode WriteSketchAsClip(StreamHandle stream, Sketch* sketch, ProgressRecord* progress) {
  return WritePageStream(stream, sketch, NativeLayout(kStreamClip), progress);
}
