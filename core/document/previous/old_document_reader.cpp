// Reading a previous-version document: the header, the object list and the
// trailing blocks (see core/document/previous/old_document.h). One object's
// record is old_object_reader.cpp.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/base/chunked_array.h"
#include "core/base/engine_memory.h"
#include "core/base/units.h"
#include "core/document/previous/old_document.h"
#include "core/document/sketch_document.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/text_object_ops.h"
#include "core/model/undo_records.h"
#include "core/services/font_table.h"
#include "core/services/ui_services.h"
#include "core/storage/record_header.h"

namespace {

constexpr int32_t kMinimumWindowSize = 50;
constexpr int32_t kSwappedTitleHeight = 16;    // the outer rectangle less the frame
constexpr int32_t kSwappedFrameWidth = 48;
constexpr int32_t kSwappedNarrowFrame = 32;    // given back when the frame flag is 0
constexpr int32_t kMaxPrecision = 255;
constexpr int32_t kIndexChunk = 64;
constexpr double kSwappedPixelsPerInch = 72;
constexpr double kNativePixelsPerInch = 96;

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

/* Reads exactly count bytes; the end of the data (or a shorter file) is 22. */
ResultCode ReadExactly(StreamHandle stream, void* buffer, uint32_t count) { return StreamRead(stream, buffer, count); }

/* A header that cannot be read whole is a bad header (34); any other failure is the stream's. */
ResultCode HeaderFailure(ResultCode r) { return r == kResultEndOfData ? kResultOtherVersion : r; }

/*
** The page's settings from the header: the visible rectangle and the
** document's window size (swapped files hold the window's outer rectangle
** and its position in the module point), units, precisions and the white
** background.
*/
void ApplyOldHeader(OldDocumentRead* read) {
  const uint8_t* h = read->header;
  Sketch* page = read->page;
  int32_t left = static_cast<int16_t>(LoadLE16(h + kOldHeaderWindowLeft));
  int32_t top = static_cast<int16_t>(LoadLE16(h + kOldHeaderWindowTop));
  int32_t width = static_cast<int16_t>(LoadLE16(h + kOldHeaderWindowWidth));
  int32_t height = static_cast<int16_t>(LoadLE16(h + kOldHeaderWindowHeight));
  if (read->swapped) {
    const int32_t right = width, bottom = height;
    height = bottom - top - kSwappedTitleHeight;
    width = right - left - kSwappedFrameWidth + (h[kOldHeaderFrameFlag] == 0 ? kSwappedNarrowFrame : 0);
    uint8_t point[4];
    std::memcpy(point, read->modulePoint, sizeof point);
    std::reverse(point, point + 4);  // one 4-byte field: the position's x, then y
    left = static_cast<int16_t>(LoadLE16(point));
    top = static_cast<int16_t>(LoadLE16(point + 2));
  }
  width = std::max(width, 0);
  height = std::max(height, 0);
  page->window = {Clamp16(left), Clamp16(top), Clamp16(left + width), Clamp16(top + height)};
  if (SketchDocument* document = read->document) {
    document->windowWidth = static_cast<int16_t>(std::clamp<int32_t>(width, kMinimumWindowSize, INT16_MAX));
    document->windowHeight = static_cast<int16_t>(std::clamp<int32_t>(height, kMinimumWindowSize, INT16_MAX));
  }
  DocumentPrefs& prefs = page->prefs;
  if (int32_t angle = OldAngleUnit(h[kOldHeaderAngleUnit]); angle >= 0) prefs.angleUnit = angle;
  if (int32_t distance = OldDistanceUnit(h[kOldHeaderDistanceUnit]); distance >= 0) prefs.distanceUnit = distance;
  const uint32_t precisionAt[kPrecisionCount] = {kOldHeaderPrecision1, kOldHeaderPrecision2, kOldHeaderPrecision3};
  for (int32_t i = 0; i < kPrecisionCount; ++i) {
    prefs.precisions[i] = std::min<int32_t>(LoadLE16(h + precisionAt[i]), kMaxPrecision);
  }
  prefs.colours.colours[kColourBackground] = OldPaletteColour(kOldWhiteIndex);
  UpdateHighlightColor(kColourBackground);
  SetCurrentPageUnits({prefs.distanceUnit, prefs.angleUnit});
}

// An entry of the font block: the old number and the installed font it became.
struct FontMapping {
  uint16_t oldNumber;
  int16_t font;
};

/* The installed font of an old number; 1 when the block did not map it. */
int16_t MappedFont(const FontMapping* map, uint32_t count, int32_t oldNumber) {
  for (uint32_t i = 0; i < count; ++i) {
    if (map[i].oldNumber == oldNumber) return map[i].font;
  }
  return 1;
}

/*
** Block 2001: length / 34 entries of {u16 old number, 32-byte face name};
** a remainder that is no whole entry is ignored, and each name ends at its
** NUL or its 32 bytes. *map (engine memory, the caller's) and *count take
** the mapping; false when memory is short.
*/
bool ReadFontBlock(const uint8_t* data, uint32_t length, FontMapping** map, uint32_t* count) {
  const uint32_t entries = length / kOldFontEntryBytes;
  auto* mapping = static_cast<FontMapping*>(EngineAlloc(sizeof(FontMapping) * std::max<uint32_t>(entries, 1), 0));
  if (!mapping) return false;
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* entry = data + size_t{i} * kOldFontEntryBytes;
    FontId id{};
    std::memcpy(id.faceName, entry + 2, kFaceNameBytes);
    id.faceName[kFaceNameBytes - 1] = '\0';
    int32_t font = 1;
    FindFontIndex(&font, &id);
    mapping[i] = {LoadLE16(entry), static_cast<int16_t>(std::clamp<int32_t>(font, 1, INT16_MAX))};
  }
  EngineFree(*map);
  *map = mapping;
  *count = entries;
  return true;
}

/* Every object's fonts through the map (its appearance style, and the style of its text). */
void ApplyFontMap(Sketch* page, const FontMapping* map, uint32_t count) {
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    o->label.style.font = MappedFont(map, count, o->label.style.font);
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (kind && kind->textObjectOps && kind->textObjectOps->styleAddress) {
      if (TextStyle* style = kind->textObjectOps->styleAddress(o); style && style != &o->label.style) {
        style->font = MappedFont(map, count, style->font);
      }
    }
  }
}

/* Every object's text measured again, its label placed. */
void RemeasureTexts(Sketch* page) {
  constexpr int32_t kFirstTextlessCategory = 5;
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (!kind || kind->textCategory >= kFirstTextlessCategory) continue;
    if (kind->refreshTextMetrics) kind->refreshTextMetrics(o);
    if (o->label.shown) layers::PlaceLabel(o);
  }
}

}  // namespace

SketchObject* OldIndexedObject(const OldDocumentRead* read, uint32_t index) {
  if (!read->indexes || index == 0 || index > read->objectCount ||
      static_cast<int32_t>(index) > ChunkedArrayLastIndex(read->indexes)) {
    return nullptr;
  }
  auto* slot = ChunkedArrayAtT<SketchObject*>(read->indexes, static_cast<int32_t>(index));
  return slot ? *slot : nullptr;
}

ResultCode ReadOldHeader(SketchDocument* document, StreamHandle stream, Sketch* page, OldDocumentRead* read) {
  *read = {};
  read->stream = stream;
  read->page = page;
  read->document = document;
  ResultCode r = StreamSeek(stream, 0, SEEK_SET);
  if (r != kResultOk) return r;
  uint8_t first[4];
  if ((r = ReadExactly(stream, first, sizeof first)) != kResultOk) return HeaderFailure(r);
  uint8_t* h = read->header;
  if (std::memcmp(first, kOldMagic, sizeof kOldMagic) == 0) {
    if ((r = ReadExactly(stream, h, kOldHeaderBytes)) != kResultOk) return HeaderFailure(r);
    if (LoadLE16(h + kOldHeaderSize) != kOldNativeHeaderSize) return kResultOtherVersion;
  } else {
    read->swapped = true;
    uint8_t swapped[kOldSwappedHeaderBytes];
    if ((r = ReadExactly(stream, swapped, sizeof swapped)) != kResultOk) return HeaderFailure(r);
    RemapRecord(kOldHeaderRemap, swapped, {h, kOldHeaderBytes}, read->modulePoint);
    SwapFields(kOldHeaderSwap, h, kOldHeaderBytes);
    // The count is the four bytes read first, big-endian; the remap leaves its place 0.
    const uint32_t count = uint32_t{first[0]} << 24 | uint32_t{first[1]} << 16 | uint32_t{first[2]} << 8 | first[3];
    StoreLE32(h + kOldHeaderCount, count);
  }
  read->objectCount = LoadLE32(h + kOldHeaderCount);
  read->version = LoadLE16(h + kOldHeaderVersion);
  if (read->objectCount >= kOldObjectLimit) return kResultOtherVersion;
  if (read->version < kOldFirstVersion || read->version > kOldLastVersion) return kResultOtherVersion;
  read->pixelsPerInch = read->swapped ? kSwappedPixelsPerInch : kNativePixelsPerInch;
  ApplyOldHeader(read);
  return kResultOk;
}

ResultCode ReadOldTrailingBlocks(OldDocumentRead* read) {
  StreamHandle stream = read->stream;
  FontMapping* map = nullptr;
  uint32_t mapped = 0;
  ResultCode result = kResultOk;
  for (;;) {
    uint8_t head[6];
    if ((result = ReadExactly(stream, head, 2)) != kResultOk) break;
    const uint16_t id = LoadLE16(head);
    if (id == 0) break;
    if ((result = ReadExactly(stream, head + 2, 4)) != kResultOk) break;
    const uint32_t length = LoadLE32(head + 2);
    int32_t position = 0, total = 0;
    StreamTell(stream, &position);
    StreamLength(stream, &total);
    if (length > static_cast<uint32_t>(std::max(total - position, 0))) {
      result = kResultDamaged;  // a block longer than the data: the rest is not read
      break;
    }
    if (id != kOldFontBlock) {
      if ((result = StreamSeek(stream, static_cast<int32_t>(length), SEEK_CUR)) != kResultOk) break;
      continue;
    }
    void* data = nullptr;
    if ((result = StreamReadNew(stream, &data, length, 0)) != kResultOk) break;
    const bool built = ReadFontBlock(static_cast<const uint8_t*>(data), length, &map, &mapped);
    EngineFree(data);
    if (!built) {
      result = kResultOutOfMemory;
      break;
    }
  }
  ApplyFontMap(read->page, map, mapped);
  EngineFree(map);
  RemeasureTexts(read->page);
  return result;
}

ResultCode ReadOldDocument(StreamHandle stream, Sketch* page, SketchDocument* document, ProgressRecord* progress) {
  OldDocumentRead read;
  ResultCode result = ReadOldHeader(document, stream, page, &read);
  if (IsFatalError(result)) return result;
  MergeError(&result, kResultPreviousVersion);
  read.indexes = NewChunkedArray(sizeof(SketchObject*), std::min<int32_t>(read.objectCount + 1, kIndexChunk),
                                 kIndexChunk, kAllocZeroFill);
  if (!read.indexes) return kResultOutOfMemory;
  // Objects made the interactive way (a coordinate system asks for the visible rectangle, which no view
  // shows yet) must not move the window the header gave.
  const Rect16 window = page->window;
  for (uint32_t index = 1; index <= read.objectCount; ++index) {
    ReadProgressStep(stream, progress);
    bool endsList = false;
    ResultCode r = ReadOldObject(&read, static_cast<int32_t>(index), &endsList);
    if (r == kResultEndOfData) {
      MergeError(&result, kResultUnknownObjects);  // the data end inside the objects: the rest is lost
      break;
    }
    if (MergeError(&result, r) || endsList) break;
  }
  page->window = window;
  if (!IsFatalError(result)) {
    if (read.swapped) {
      RemeasureTexts(page);
    } else {
      ReadOldTrailingBlocks(&read);  // its result is not passed on
    }
    if (read.system) page->gridSnapping = read.header[kOldHeaderGridSnapping] != 0 ? 1 : 0;
    // What was built while reading (a coordinate system makes its own step) is no step to undo.
    FreeAllUndo(page);
  }
  FreeChunkedArray(read.indexes);
  return result;
}
