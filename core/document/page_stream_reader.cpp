// Reading a page stream into a new sketch (see core/document/page_stream.h).
#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/base/units.h"
#include "core/base/utf8_text.h"
#include "core/document/object_records.h"
#include "core/document/page_stream.h"
#include "core/document/previous/old_document.h"
#include "core/document/sketch_document.h"
#include "core/document/style_table.h"
#include "core/model/construction_codes.h"
#include "core/model/layer_hooks.h"
#include "core/model/marks.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/prefs/prefs.h"
#include "core/services/colour_values.h"
#include "core/services/ui_services.h"
#include "core/storage/record_header.h"

namespace {

constexpr uint32_t kPageHeaderBytes = 36;
constexpr uint16_t kUnitCountStored = 3;
constexpr int32_t kAngleUnitReadForOthers = 0;
constexpr int32_t kDistanceUnitReadForOthers = 1;
constexpr int32_t kFillerSequence = kLabelSequenceCount - 1;  // the 19th sequence (2399)
constexpr int32_t kStoredKinds = 18;
constexpr uint16_t kMaxPageColourIndex = 9;
constexpr size_t kNameBytes = 4 * kPageNameMaxCharacters;

// The page-level phases: before the first object, between two, after the last.
enum PagePhase : int32_t { kBeforeObjects = 0, kBetweenObjects = 1, kAfterObjects = 2 };

// What the read of one stream holds, freed on the way out.
struct PageStreamRead {
  PageReader reader{};
  int32_t* writerPlatform = nullptr;
  bool sequencesRead = false;  // the page's label sequences came before its objects
  ~PageStreamRead() {
    EngineFree(reader.objects);
    FreeStyleTable();
  }
};

bool DocumentMode(const PageReader* r) { return r->layout.mode == kStreamDocument; }

/* The object read as number n; null for a number outside the table or an object not read (yet). */
SketchObject* Numbered(const PageReader* r, uint32_t n) {
  return n >= 1 && n <= r->count && n < r->capacity ? r->objects[n] : nullptr;
}

/* 35 for a chunk that is not the one required, or the stream's error when it has one (the end: 22). */
ResultCode Missing(StreamHandle stream) {
  ResultCode e = StreamError(stream);
  return e != kResultOk ? e : kResultDamaged;
}

ResultCode ReadNextChunk(StreamHandle stream, uint32_t* length, const uint8_t** data) {
  uint32_t id = 0;
  return StreamReadChunk(stream, &id, length, data);
}

ResultCode DropChunk(StreamHandle stream, ResultCode notice) {
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  ResultCode r = ReadNextChunk(stream, &length, &data);
  return r != kResultOk ? r : notice;
}

/* The chunk's text: up to its NUL or the chunk's end. */
std::string_view ChunkText(const uint8_t* data, uint32_t length) {
  const char* text = reinterpret_cast<const char*>(data);
  return {text, length ? strnlen(text, length) : 0};
}

/*
** The header (1000 or 1002; 36 bytes, more is notice 4): the visible
** rectangle, the page id and grid snapping (the rectangle's right and bottom
** in the handheld layout), the units, the trace fading and the object count.
*/
ResultCode ReadPageHeader(PageReader* r, uint32_t* count) {
  uint32_t id = StreamPeekChunkId(r->stream);
  if (id != kChunkPageHeader && id != kChunkClipHeader) return Missing(r->stream);
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  ResultCode result = ReadNextChunk(r->stream, &length, &data);
  if (result != kResultOk) return result;
  if (length < kPageHeaderBytes) return kResultDamaged;
  if (length > kPageHeaderBytes) result = kResultRecordLong;
  Sketch* page = r->page;
  SketchDocument* document = page->document;
  Rect16& window = page->window;
  window.left = static_cast<int16_t>(LoadLE16(data + 4));
  window.top = static_cast<int16_t>(LoadLE16(data + 6));
  if (r->layout.version == kHandheldLayoutVersion) {
    window.right = static_cast<int16_t>(LoadLE16(data + 8));
    window.bottom = static_cast<int16_t>(LoadLE16(data + 10));
    if (document && document->windowWidth == 0) {
      document->windowWidth = static_cast<int16_t>(std::clamp(window.right - window.left, 0, INT16_MAX));
      document->windowHeight = static_cast<int16_t>(std::clamp(window.bottom - window.top, 0, INT16_MAX));
    }
  } else {
    int32_t width = document ? document->windowWidth : 0, height = document ? document->windowHeight : 0;
    window.right = static_cast<int16_t>(std::clamp(window.left + width, INT16_MIN, INT16_MAX));
    window.bottom = static_cast<int16_t>(std::clamp(window.top + height, INT16_MIN, INT16_MAX));
    page->pageId = LoadLE16(data + 8);
    page->gridSnapping = LoadLE16(data + 10) & 1;
  }
  uint16_t angle = LoadLE16(data + 16), distance = LoadLE16(data + 18);
  page->prefs.angleUnit = angle < kUnitCountStored ? angle : kAngleUnitReadForOthers;
  page->prefs.distanceUnit = distance < kUnitCountStored ? distance : kDistanceUnitReadForOthers;
  ApplyDocumentPrefsItem(&page->prefs, kPrefsTraceFading, data + 20, 2);
  SetCurrentPageUnits({page->prefs.distanceUnit, page->prefs.angleUnit});
  *count = LoadLE32(data + 24);
  return result;
}

/* 9000: selects the numbered objects in order; a number that names no object read is dropped with notice 4. */
ResultCode ReadSelection(PageReader* r, const uint8_t* data, uint32_t length) {
  ResultCode result = length % 4 ? kResultRecordLong : kResultOk;
  for (uint32_t i = 0; i + 4 <= length; i += 4) {
    uint32_t n = LoadLE32(data + i);
    SketchObject* o = Numbered(r, n);
    if (o) {
      SelectObject(o);
    } else {
      result = kResultRecordLong;
    }
  }
  return result;
}

/* 9005: marks the numbered coordinate system in slot 20; not 4 bytes is 35, a number naming nothing notice 4. */
ResultCode ReadMarkedSystem(PageReader* r, const uint8_t* data, uint32_t length) {
  if (length != 4) return kResultDamaged;
  uint32_t n = LoadLE32(data);
  SketchObject* o = Numbered(r, n);
  return o && MarkObject(kSlotCoordinateSystem, o, 0) ? kResultOk : kResultRecordLong;
}

/* 9004: the writer's platform from the build tag, when not known yet. */
void ReadBuildTag(PageStreamRead* s, const uint8_t* data, uint32_t length) {
  std::string_view tag = ChunkText(data, length);
  if (*s->writerPlatform != kPlatformUnknown) return;
  if (tag.find("_M_") != std::string_view::npos) {
    *s->writerPlatform = kPlatformByteSwapped;
  } else if (tag.find("_W_") != std::string_view::npos) {
    *s->writerPlatform = kPlatformThis;
  }
}

/* 9007: the tool's comment. */
ResultCode ReadToolComment(Sketch* page, const uint8_t* data, uint32_t length) {
  std::string_view text = ChunkText(data, length);
  auto* comment = static_cast<char*>(EngineAlloc(text.size() + 1, 0));
  if (!comment) return kResultOutOfMemory;
  if (!text.empty()) std::memcpy(comment, text.data(), text.size());  // an empty chunk may have no data
  comment[text.size()] = '\0';
  EngineFree(page->toolComment);
  page->toolComment = comment;
  return kResultOk;
}

/* 2400 + k and 2399: one label sequence (those of unknown kinds are dropped). */
ResultCode ReadLabelSequence(PageReader* r, uint32_t id, const uint8_t* data, uint32_t length) {
  int32_t sequence = kFillerSequence;
  if (id != kChunkFillerSequence) {
    int32_t kind = StoredKindToKind(static_cast<int32_t>(id - kChunkLabelSequence));
    if (id - kChunkLabelSequence >= kStoredKinds || !GetObjectKind(kind)) return kResultOk;
    sequence = kind;
  }
  TransferContext copy;
  copy.source = ReaderStoredEnd(r, data, length);
  copy.target = LiveEnd(&r->page->labelSequences[sequence], kAddressDetached);
  return layers::TransferLabelSequence(&copy);
}

/* 1200 (handheld layout only, else 35): the page's label sequences. */
ResultCode ReadHandheldSequences(PageReader* r, const uint8_t* data, uint32_t length) {
  if (r->layout.version != kHandheldLayoutVersion) return kResultDamaged;
  TransferContext copy;
  copy.source = ReaderStoredEnd(r, data, length);
  copy.target = LiveEnd(r->page->labelSequences, kAddressDetached);
  return layers::TransferLabelSequences(&copy);
}

/*
** The chunk of a page-level id that is read whole: its effect on the page.
** handled is false for an id that is not such a chunk.
*/
ResultCode ReadPageLevelChunk(PageStreamRead* s, uint32_t id, int32_t phase, bool* handled) {
  PageReader* r = &s->reader;
  Sketch* page = r->page;
  bool document = DocumentMode(r);
  *handled = true;
  // Chunks out of their phase or mode, and the reserved range, are dropped.
  if (id == kChunkSelection && document && phase != kAfterObjects) return DropChunk(r->stream, kResultRecordLong);
  if (id >= kChunkPictureFirst && id <= kChunkReservedLast) return DropChunk(r->stream, kResultRecordLong);
  bool known = id == kChunkPageName || id == kChunkHandheldSequences || id == kChunkBuildTag ||
               id == kChunkPageColour || (id >= kChunkFillerSequence && id <= kChunkLabelSequenceLast) ||
               (document && (id == kChunkSelection || id == kChunkPageId || id == kChunkMarkedSystem)) ||
               (!document && id == kChunkToolComment);
  if (!known) {
    *handled = id >= kChunkSelection || id == kChunkPageNameOld;
    return *handled ? DropChunk(r->stream, kResultOk) : kResultOk;
  }
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  ResultCode result = ReadNextChunk(r->stream, &length, &data);
  if (result != kResultOk) return result;
  switch (id) {
    case kChunkPageName: {
      char name[kNameBytes + 1];
      CopyUtf8(name, sizeof name, ChunkText(data, length));
      return SetSketchName(page, name);
    }
    case kChunkHandheldSequences:
      s->sequencesRead = s->sequencesRead || phase == kBeforeObjects;
      return ReadHandheldSequences(r, data, length);
    case kChunkBuildTag: ReadBuildTag(s, data, length); return kResultOk;
    case kChunkPageColour:
      if (length >= 5 && LoadLE16(data) < kMaxPageColourIndex) {
        UnpackColor3(&page->prefs.colours.colours[LoadLE16(data)], data + 2);
      }
      return kResultOk;
    case kChunkSelection: return ReadSelection(r, data, length);
    case kChunkPageId:
      if (length < 2) return kResultRecordShort;
      page->pageId = LoadLE16(data) | kPageIdBit;
      return kResultOk;
    case kChunkMarkedSystem: return ReadMarkedSystem(r, data, length);
    case kChunkToolComment: return ReadToolComment(page, data, length);
    default:
      s->sequencesRead = s->sequencesRead || phase == kBeforeObjects;
      return ReadLabelSequence(r, id, data, length);
  }
}

/*
** Runs the page-level chunks of a phase until an id below 8000 that is not
** one of them (left for the caller) or the end of the stream. Fonts and
** styles belong before the first object (elsewhere notice 4), the
** selection after the last.
*/
ResultCode ReadPageLevelChunks(PageStreamRead* s, int32_t phase) {
  PageReader* r = &s->reader;
  ResultCode result = kResultOk;
  for (;;) {
    uint32_t id = StreamPeekChunkId(r->stream);
    ResultCode error = StreamError(r->stream);
    if (error != kResultOk) return error;
    ResultCode step = kResultOk;
    if (id == kChunkFont || id == kChunkStyle) {
      if (phase != kBeforeObjects) {
        step = DropChunk(r->stream, kResultRecordLong);
      } else {
        step = id == kChunkFont ? ReadFontChunks(r->stream) : ReadStyleChunks(r->stream);
      }
    } else if (id >= kPrefsFirstDocumentItem && id <= kPrefsLastDocumentItem) {
      step = ReadDocumentPrefsItem(r->stream, &r->page->prefs);
      SetCurrentPageUnits({r->page->prefs.distanceUnit, r->page->prefs.angleUnit});
    } else {
      bool handled = false;
      step = ReadPageLevelChunk(s, id, phase, &handled);
      if (!handled) return result;
    }
    if (MergeError(&result, step)) return result;
  }
}

/*
** The tool's givens (1204, clip mode): every object read goes into the
** tool's object array, the givens first, each part in number order; the
** free objects among them are the givens, filled into the givens map from
** the chunk's numbers (skipping objects not read) and sorted with the
** assumed ones first. The chunk must hold its count of numbers, at least as
** many as there are givens, each in the table, and must name exactly the
** givens, each once (else 35): the tool code takes the first givenCount
** entries of the array for the givens the map names.
*/
ResultCode ReadToolGivens(PageReader* r) {
  constexpr int32_t kGivenNamed = -2;  // marks a given the chunk named already
  if (StreamPeekChunkId(r->stream) != kChunkToolGivens) return Missing(r->stream);
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  ResultCode result = ReadNextChunk(r->stream, &length, &data);
  if (result != kResultOk) return result;
  if (length < 4) return kResultDamaged;
  uint32_t count = LoadLE32(data);
  if (uint64_t{4} + uint64_t{4} * count > length) return kResultDamaged;
  Sketch* tool = r->page;
  int32_t objects = 0, givens = 0;
  for (uint32_t n = 1; n <= r->count; ++n) {
    if (SketchObject* o = Numbered(r, n)) {
      ++objects;
      givens += o->constructionCode == kCodeIndependent;
    }
  }
  if (r->count == 0 || givens == 0 || count < static_cast<uint32_t>(givens)) return kResultDamaged;
  auto* array = static_cast<SketchObject**>(EngineAlloc(sizeof(SketchObject*) * static_cast<size_t>(objects), 0));
  auto* map = static_cast<GivenEntry*>(EngineAlloc(sizeof(GivenEntry) * static_cast<size_t>(givens), 0));
  if (!array || !map) {
    EngineFree(array);
    EngineFree(map);
    return kResultOutOfMemory;
  }
  int32_t filled = 0;
  for (uint32_t i = 0; i < count && result == kResultOk; ++i) {
    uint32_t n = LoadLE32(data + 4 + 4 * i);
    if (n == 0 || n > r->count) {
      result = kResultDamaged;
    } else if (SketchObject* o = Numbered(r, n)) {
      if (filled == givens || o->constructionCode != kCodeIndependent || o->scriptIndex == kGivenNamed) {
        result = kResultDamaged;
      } else {
        o->scriptIndex = kGivenNamed;
        map[filled++] = {o->handle, o->type};
      }
    }
  }
  if (result != kResultOk || filled != givens) {
    for (uint32_t n = 1; n <= r->count; ++n) {
      if (SketchObject* o = Numbered(r, n)) o->scriptIndex = -1;
    }
    EngineFree(array);
    EngineFree(map);
    return kResultDamaged;
  }
  int32_t index = 0;
  for (int32_t part = 0; part < 2; ++part) {
    for (uint32_t n = 1; n <= r->count; ++n) {
      SketchObject* o = Numbered(r, n);
      if (!o || (o->constructionCode == kCodeIndependent) != (part == 0)) continue;
      o->scriptIndex = index;
      array[index++] = o;
    }
  }
  EngineFree(tool->toolObjects);
  EngineFree(tool->givensMap);
  tool->toolObjects = array;
  tool->toolObjectCount = objects;
  tool->givensMap = map;
  tool->givenCount = givens;
  layers::SortAssumedFirst(tool);
  return kResultOk;
}

/*
** Makes room in the object table for object n. The table grows with the
** objects read, never with the header's count alone, so a damaged count
** makes no large allocation.
*/
ResultCode GrowObjectTable(PageReader* r, uint32_t n) {
  if (n < r->capacity) return kResultOk;
  // In 64 bits: a count of 2^32 - 1 plus one is no room at all in 32.
  uint64_t wanted = std::min<uint64_t>(uint64_t{2} * r->capacity, uint64_t{r->count} + 1);
  wanted = std::max<uint64_t>({wanted, 16, uint64_t{n} + 1});
  if (wanted > std::numeric_limits<uint32_t>::max() / sizeof(SketchObject*)) return kResultOutOfMemory;
  const auto capacity = static_cast<uint32_t>(wanted);
  void* table = r->objects;
  if (!EngineRealloc(&table, sizeof(SketchObject*) * capacity, true)) return kResultOutOfMemory;
  r->objects = static_cast<SketchObject**>(table);
  std::fill(r->objects + r->capacity, r->objects + capacity, nullptr);
  r->capacity = capacity;
  return kResultOk;
}

/* Header, page-level chunks, objects, trailer and end chunk; the first fatal code ends it. */
ResultCode ReadStream(PageStreamRead* s, ProgressRecord* progress) {
  PageReader* r = &s->reader;
  uint32_t count = 0;
  ResultCode result = ReadPageHeader(r, &count);
  if (IsFatalError(result)) return result;
  if (MergeError(&result, BeginStyleTableRead(r->layout))) return result;
  if (MergeError(&result, ReadPageLevelChunks(s, kBeforeObjects))) return result;
  // Objects read without a stored label draw their first one from the
  // sequences (hidden ones a filler); the stored sequences already count
  // those labels, so they are put back after the objects.
  LabelSequence stored[kLabelSequenceCount];
  std::copy(std::begin(r->page->labelSequences), std::end(r->page->labelSequences), stored);
  r->count = count;
  for (uint32_t n = 1; n <= count; ++n) {
    ReadProgressStep(r->stream, progress);
    if (MergeError(&result, GrowObjectTable(r, n))) return result;
    if (MergeError(&result, ReadObjectRecord(r, n))) return result;
    if (n < count && MergeError(&result, ReadPageLevelChunks(s, kBetweenObjects))) return result;
  }
  if (s->sequencesRead) std::copy(std::begin(stored), std::end(stored), r->page->labelSequences);
  if (MergeError(&result, ReadPageLevelChunks(s, kAfterObjects))) return result;
  if (!DocumentMode(r)) {
    if (MergeError(&result, ReadToolGivens(r))) return result;
    if (MergeError(&result, ReadPageLevelChunks(s, kAfterObjects))) return result;
  }
  uint32_t end = DocumentMode(r) ? kChunkPageEnd : kChunkClipEnd;
  if (StreamPeekChunkId(r->stream) != end) return Missing(r->stream);
  MergeError(&result, DropChunk(r->stream, kResultOk));
  return result;
}

}  // namespace

ResultCode ReadSketchStream(StreamHandle stream, Sketch** sketch, SketchDocument* document, bool oldFormat,
                            const LayoutDescriptor& layout, ProgressRecord* progress, int32_t* writerPlatform) {
  *sketch = nullptr;
  Sketch* page = NewSketch(0, document);
  if (!page) return kResultOutOfMemory;
  ScopedCurrentPage current(page);
  bool documentMode = layout.mode == kStreamDocument;
  int32_t context = page->creationContext;
  page->creationContext = documentMode ? kCreateReadingDocument : kCreateReadingStream;
  int32_t platform = writerPlatform ? *writerPlatform : kPlatformUnknown;
  // Texts of a page whose writer is known to be the Macintosh build are decoded as they are read.
  const bool decodedWhileRead = platform == kPlatformByteSwapped;
  page->storedCharset = decodedWhileRead ? kPlatformByteSwapped : 0;
  ResultCode result;
  if (oldFormat) {
    result = ReadOldDocument(stream, page, document, progress);
  } else {
    PageStreamRead s;
    s.reader = {stream, layout, page, nullptr, 0, 0};
    s.writerPlatform = &platform;
    result = ReadStream(&s, progress);
  }
  if (result == kResultEndOfData && documentMode) {
    result = page->firstObject ? kResultUnknownObjects : kResultSectionsSkipped;
  }
  page->storedCharset = 0;
  if (!IsFatalError(result)) layers::TranslatePageCharset(page, platform, decodedWhileRead ? 1 : 0);
  if (!IsFatalError(result) && documentMode) RecomputeAllObjects(false);
  page->creationContext = context;
  if (IsFatalError(result)) {
    DisposeSketch(page);
    return result;
  }
  if (writerPlatform) *writerPlatform = platform;
  MarkUndoPositionSaved(page);
  *sketch = page;
  return result;
}
