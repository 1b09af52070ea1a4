/*
 * Keeps one module-wide table that turns this machine's font numbers and full styles into small
 * stored indexes and back, and moves it through a page stream as chunks. For writing,
 * BuildStyleTable gives each object entry its index, WriteStyleTable stores the lists, and
 * WriteStyleIndex or WriteCompactStyle then refers to them. For reading, BeginStyleTableRead comes
 * first and the font chunks must precede the style chunks, because a style's font index is
 * resolved as it is read. An entry's position is its stored index, so entries are appended and not
 * reordered. Starting a new table frees the previous one.
 */
#include "core/document/style_table.h"

#include <algorithm>
#include <cstring>

#include "core/base/chunked_array.h"
#include "core/base/engine_memory.h"
#include "core/base/prefetch.h"
#include "core/base/utf8_text.h"
#include "core/document/document_layout.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/text_object_ops.h"
#include "core/services/font_table.h"
#include "core/services/ui_services.h"
#include "core/storage/record_header.h"

namespace {

// Holds the font twice: style.font is this machine's font number, used for comparing and for
// handing styles out, while fontIndex is the position that goes into files.
struct StyleEntry {
  TextStyle style;
  uint16_t fontIndex;  // into the font list
};
static_assert(sizeof(StyleEntry) == 24, "a style list entry is a TextStyle and a font index");

constexpr int32_t kFirstTextlessCategory = 5;
// Indexes are stored in 16 bits, so the list stops at 65535 entries and the highest index is
// 65534.
constexpr uint16_t kMaxStyles = 0xFFFF;
constexpr int16_t kCompactDefaultSize = 12;
constexpr uint32_t kFontNameOffset = 2;

struct StyleTable {
  ChunkedArray* fonts;   // int16 installed-font numbers; the index is the stored font index
  ChunkedArray* styles;  // StyleEntry; the index is the stored style index
  int32_t fontCount;
  int32_t styleCount;
  // While the table is built: new fonts are entered, and styles are found
  // through an open-addressed hash of their indexes + 1.
  bool building;
  // Keeps a memory failure from FontNumberToStored, whose return value is a font index or number
  // and has no room for an error. BuildStyleTable merges it after each object's text.
  ResultCode buildResult;
  int32_t* hash;
  int32_t hashSize;  // a power of two
};

StyleTable* g_table = nullptr;

// The append paths ask for the element at the current count to get a new slot, and take null as
// short memory.
int16_t* FontAt(int32_t i) { return ChunkedArrayAtT<int16_t>(g_table->fonts, i); }
StyleEntry* StyleAt(int32_t i) { return ChunkedArrayAtT<StyleEntry>(g_table->styles, i); }

/* The index of a font number in the list, or -1. */
int32_t FindFont(int32_t fontNumber) {
  for (int32_t i = 0; i < g_table->fontCount; ++i) {
    if (*FontAt(i) == fontNumber) return i;
  }
  return -1;
}

/* Appends a font number; its index, or -1 when memory is short. */
int32_t AppendFont(int32_t fontNumber) {
  // The count rises only after the slot is filled, so a failed append leaves the list as it was.
  // The number is clamped to 1..32767 to fit the int16 element.
  int16_t* slot = FontAt(g_table->fontCount);
  if (!slot) return -1;
  *slot = static_cast<int16_t>(std::clamp<int32_t>(fontNumber, 1, INT16_MAX));
  return g_table->fontCount++;
}

/* The index of a font number, entered first when it is new; -1 when memory is short. */
int32_t FindOrAppendFont(int32_t fontNumber) {
  int32_t i = FindFont(fontNumber);
  return i >= 0 ? i : AppendFont(fontNumber);
}

// Mixes the style field by field as 16-bit values. Styles that TextStylesEqual calls equal must
// hash alike, or HashSlot would miss the existing entry and the style would be stored twice.
uint32_t HashStyle(const TextStyle& style) {
  uint32_t h = 2166136261u;
  for (int32_t f = 0; f < kTextStyleFieldCount; ++f) {
    h = (h ^ static_cast<uint16_t>(StyleField(style, f))) * 16777619u;
  }
  return h;
}

/* The hash slot of an equal style, or of the empty slot where it would go. */
int32_t* HashSlot(const TextStyle& style) {
  uint32_t mask = static_cast<uint32_t>(g_table->hashSize - 1);
  // Linear probing that wraps at the end of the table. The loop has no other exit, so it relies on
  // GrowHash having left empty slots.
  for (uint32_t i = HashStyle(style) & mask;; i = (i + 1) & mask) {
    int32_t* slot = &g_table->hash[i];
    if (*slot == 0 || TextStylesEqual(StyleAt(*slot - 1)->style, style)) return slot;
  }
}

/* Keeps the hash at most half full; false when memory is short. */
bool GrowHash() {
  // The test counts the style about to be added: with 64 slots the 32nd style still fits (2 * 32 =
  // 64), and the 33rd doubles the table to 128.
  if (g_table->hash && 2 * (g_table->styleCount + 1) <= g_table->hashSize) return true;
  int32_t size = g_table->hashSize ? 2 * g_table->hashSize : 64;
  auto* hash = static_cast<int32_t*>(EngineAlloc(sizeof(int32_t) * static_cast<size_t>(size), kAllocZeroFill));
  if (!hash) return false;
  EngineFree(g_table->hash);
  g_table->hash = hash;
  g_table->hashSize = size;
  // HashSlot works on g_table, so the new array and size must be in place before the styles are
  // entered again. Positions depend on the mask and cannot be copied over.
  for (int32_t i = 0; i < g_table->styleCount; ++i) *HashSlot(StyleAt(i)->style) = i + 1;
  return true;
}

/* The index of an equal style, entered with its font when it is new; -1 when memory is short. */
int32_t FindOrAppendStyle(const TextStyle& style, ResultCode* result) {
  // Growing comes before the lookup because it replaces the array that the slot pointer points
  // into. Nothing between the lookup and the store below touches the hash.
  if (!GrowHash()) return -1;
  int32_t* slot = HashSlot(style);
  if (*slot) return *slot - 1;
  // At the limit the object shares style 0 and the build goes on with a notice instead of
  // stopping.
  if (g_table->styleCount >= kMaxStyles) {
    MergeError(result, kResultValueClamped);  // a stored index holds no more styles
    return 0;
  }
  int32_t font = FindOrAppendFont(style.font);
  StyleEntry* entry = font < 0 ? nullptr : StyleAt(g_table->styleCount);
  if (!entry) return -1;
  *entry = {style, static_cast<uint16_t>(font)};
  *slot = ++g_table->styleCount;
  return *slot - 1;
}

ResultCode NewTable() {
  FreeStyleTable();
  // The zero fill is the empty state: both counts 0, no hash, not building.
  auto* t = static_cast<StyleTable*>(EngineAlloc(sizeof(StyleTable), kAllocZeroFill));
  if (!t) return kResultOutOfMemory;
  t->fonts = NewChunkedArray(sizeof(int16_t), 10, 5, 0);
  t->styles = NewChunkedArray(sizeof(StyleEntry), 20, 10, 0);
  // Set before the arrays are checked, because FreeStyleTable works on g_table and has to release
  // a half-made table.
  g_table = t;
  if (!t->fonts || !t->styles) {
    FreeStyleTable();
    return kResultOutOfMemory;
  }
  return kResultOk;
}

/* Reads the next chunk when it has the id (*data and *length; *present tells); otherwise nothing is read. */
ResultCode ReadChunkOfId(StreamHandle stream, uint32_t id, const uint8_t** data, uint32_t* length, bool* present) {
  *present = false;
  // Peeking leaves a chunk of another kind for its own reader. Absence alone is not an error, so
  // callers must test present rather than the result.
  if (StreamPeekChunkId(stream) != id) return StreamError(stream);
  ResultCode r = StreamReadChunk(stream, &id, length, data);
  *present = r == kResultOk;
  return r;
}

/* The style an object enters in the table. */
const TextStyle& ObjectStyle(SketchObject* object, const ObjectKind* kind) {
  if (kind->textObjectOps && kind->textObjectOps->styleAddress) {
    if (const TextStyle* own = kind->textObjectOps->styleAddress(object)) return *own;
  }
  return object->label.style;
}

/* The font number of a stored font index, falling back on the first font, then on font 1. */
int32_t FontOfIndex(int32_t index) {
  if (index >= 0 && index < g_table->fontCount) return *FontAt(index);
  return g_table->fontCount > 0 ? *FontAt(0) : 1;
}

}  // namespace

ResultCode BuildStyleTable(std::span<ObjectTableEntry> objects) {
  ResultCode result = NewTable();
  if (result != kResultOk) return result;
  // Must be on before any writeText call, since only then does FontNumberToStored enter new fonts.
  g_table->building = true;
  constexpr size_t kFetchAhead = 8;  // the object whose kind and style are fetched ahead
  for (size_t i = 0; i < objects.size(); ++i) {
    if (i + kFetchAhead < objects.size()) {
      const SketchObject* ahead = objects[i + kFetchAhead].object;
      FetchLine(&ahead->kind);
      FetchLine(&ahead->label.style);
    }
    ObjectTableEntry& entry = objects[i];
    // Set before the skip below, so that objects without text also carry a defined index.
    entry.styleIndex = 0;
    const ObjectKind* kind = GetObjectKind(entry.object->kind);
    if (!kind || kind->textCategory >= kFirstTextlessCategory) continue;
    int32_t index = FindOrAppendStyle(ObjectStyle(entry.object, kind), &result);
    if (index < 0) {
      result = kResultOutOfMemory;
      break;
    }
    entry.styleIndex = index;
    // The text's own fonts: FontNumberToStored enters each one it meets.
    if (kind->textObjectOps && kind->textObjectOps->writeText) kind->textObjectOps->writeText(entry.object, 0);
    if (MergeError(&result, g_table->buildResult)) break;
  }
  g_table->building = false;
  // The hash serves only the build; the two lists stay for the writers.
  EngineFree(g_table->hash);
  g_table->hash = nullptr;
  g_table->hashSize = 0;
  // Only a fatal result drops the table; after a mere notice it stays usable.
  if (IsFatalError(result)) FreeStyleTable();
  return result;
}

ResultCode BeginStyleTableRead(const LayoutDescriptor& layout) {
  ResultCode result = NewTable();
  if (result != kResultOk || layout.version > 2) return result;
  int32_t fontNumber = 1;
  FindFontIndex(&fontNumber, nullptr);
  // The default font takes position 0. WriteCompactStyle stores font index 0 as 1, and here the
  // stream's first font lands at position 1, so ReadCompactStyle finds it there.
  if (AppendFont(fontNumber) < 0) {
    FreeStyleTable();
    return kResultOutOfMemory;
  }
  return kResultOk;
}

void FreeStyleTable() {
  if (!g_table) return;
  FreeChunkedArray(g_table->fonts);
  FreeChunkedArray(g_table->styles);
  EngineFree(g_table->hash);
  EngineFree(g_table);
  // The other functions test for null: from here on the font conversions return their argument and
  // the counts are 0.
  g_table = nullptr;
}

ResultCode WriteStyleTable(StreamHandle stream, bool handheld) {
  if (!g_table) return kResultOk;
  ResultCode result = kResultOk;
  // The chunks carry no index. Their order is the index, and ReadFontChunks appends in the same
  // order.
  for (int32_t i = 0; i < g_table->fontCount && !IsFatalError(result); ++i) {
    FontId font{};
    GetFontEntry(&font, *FontAt(i));
    size_t name = strnlen(font.faceName, sizeof font.faceName - 1);
    // The style word, the face name and its NUL, padded to even.
    uint8_t data[kFontNameOffset + kFaceNameBytes + 1] = {};
    StoreLE16(data, font.styleWord);
    std::memcpy(data + kFontNameOffset, font.faceName, name);
    // Adding 2 and clearing the low bit covers the NUL and the padding: a 5-letter name gives 9,
    // cut to 8 (2 + 5 + 1), and a 4-letter name gives 8, with one zero byte of padding.
    uint32_t length = static_cast<uint32_t>(kFontNameOffset + name + 2) & ~1u;
    result = StreamWriteChunk(stream, length, kChunkFont, data);
  }
  for (int32_t i = 0; !handheld && i < g_table->styleCount && !IsFatalError(result); ++i) {
    const StyleEntry* entry = StyleAt(i);
    TextStyle stored = entry->style;
    // Only the copy gets the list position; the table entry keeps this machine's number.
    stored.font = static_cast<int16_t>(entry->fontIndex);
    uint8_t data[kStyleChunkBytes];
    // Fields from kStyleNesting on are not stored; ReadStyleChunks stops at the same bound.
    for (int32_t f = 0; f < kStyleNesting; ++f) {
      StoreLE16(data + 2 * f, static_cast<uint16_t>(StyleField(stored, f)));
    }
    result = StreamWriteChunk(stream, sizeof data, kChunkStyle, data);
  }
  return result;
}

ResultCode ReadFontChunks(StreamHandle stream) {
  while (g_table && StreamPeekChunkId(stream) == kChunkFont) {
    uint32_t id = 0, length = 0;
    const uint8_t* data = nullptr;
    ResultCode r = StreamReadChunk(stream, &id, &length, &data);
    if (r != kResultOk) return r;
    FontId font{};
    if (length >= kFontNameOffset) font.styleWord = LoadLE16(data);
    if (length > kFontNameOffset) {
      const char* name = reinterpret_cast<const char*>(data + kFontNameOffset);
      // A name may fill the chunk without a NUL, so the scan is bounded by the bytes left: at most
      // 6 in a chunk of 8.
      CopyUtf8(font.faceName, sizeof font.faceName, std::string_view(name, strnlen(name, length - kFontNameOffset)));
    }
    int32_t fontNumber = 1;
    FindFontIndex(&fontNumber, font.faceName[0] ? &font : nullptr);
    // Appended even when the number is already listed, because dropping a repeat would shift every
    // later stored index.
    if (AppendFont(fontNumber) < 0) return kResultOutOfMemory;
  }
  // The loop also ends when peeking fails, and this tells that apart from reaching another chunk.
  return StreamError(stream);
}

ResultCode ReadStyleChunks(StreamHandle stream) {
  while (g_table && StreamPeekChunkId(stream) == kChunkStyle) {
    uint32_t id = 0, length = 0;
    const uint8_t* data = nullptr;
    ResultCode r = StreamReadChunk(stream, &id, &length, &data);
    if (r != kResultOk) return r;
    TextStyle style{};
    // Takes whole words only: a 5-byte record fills fields 0 and 1.
    for (int32_t f = 0; f < kStyleNesting && 2u * f + 2 <= length; ++f) {
      SetStyleField(&style, f, static_cast<int16_t>(LoadLE16(data + 2 * f)));
    }
    // At this point the font field still holds the stored index; it becomes a font number next,
    // which needs the font list already read.
    int32_t fontIndex = style.font;
    style.font = static_cast<int16_t>(FontOfIndex(fontIndex));
    StyleEntry* entry = StyleAt(g_table->styleCount);
    if (!entry) return kResultOutOfMemory;
    *entry = {style, static_cast<uint16_t>(std::max(fontIndex, 0))};
    ++g_table->styleCount;
  }
  return StreamError(stream);
}

ResultCode WriteStyleIndex(StreamHandle stream, int32_t index) {
  uint8_t data[kStyleIndexBytes];
  StoreLE16(data, static_cast<uint16_t>(index));
  return StreamWriteChunk(stream, sizeof data, kChunkStyleIndex, data);
}

ResultCode ReadStyleIndex(StreamHandle stream, TextStyle* style, bool* read) {
  *read = false;
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  bool present = false;
  ResultCode r = ReadChunkOfId(stream, kChunkStyleIndex, &data, &length, &present);
  if (!present) return r;
  // A chunk too short for an index becomes -1 and fails the range test below. The chunk is
  // consumed either way, so reading can go on after it.
  int32_t index = length >= kStyleIndexBytes ? LoadLE16(data) : -1;
  if (!g_table || index < 0 || index >= g_table->styleCount) return kResultRecordLong;  // names no style
  *style = StyleAt(index)->style;
  *read = true;
  return kResultOk;
}

ResultCode WriteCompactStyle(StreamHandle stream, int32_t index) {
  // An index the table does not hold still writes a record, all zeros.
  uint8_t data[kCompactStyleBytes] = {};
  if (g_table && index >= 0 && index < g_table->styleCount) {
    const StyleEntry* entry = StyleAt(index);
    const TextStyle& s = entry->style;
    uint16_t flags = (s.bold == kStyleOn ? kCompactBold : 0) | (s.italic == kStyleOn ? kCompactItalic : 0) |
                     (s.underline == kStyleOn ? kCompactUnderline : 0);
    StoreLE16(data, flags);
    StoreLE16(data + 2, static_cast<uint16_t>(s.size));
    StoreLE16(data + 4, static_cast<uint16_t>(entry->fontIndex + 1));
  }
  return StreamWriteChunk(stream, sizeof data, kChunkCompactStyle, data);
}

ResultCode ReadCompactStyle(StreamHandle stream, TextStyle* style, bool* read) {
  *read = false;
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  bool present = false;
  ResultCode r = ReadChunkOfId(stream, kChunkCompactStyle, &data, &length, &present);
  if (!present) return r;
  TextStyle s;
  FillTextStyle(&s, kStylePlain);
  // Each field has its own length test, so a 4-byte record gives flags and size but falls back on
  // font 1.
  uint16_t flags = length >= 2 ? LoadLE16(data) : 0;
  s.size = length >= 4 ? static_cast<int16_t>(LoadLE16(data + 2)) : kCompactDefaultSize;
  int32_t position = length >= 6 ? LoadLE16(data + 4) : -1;
  s.font = static_cast<int16_t>(g_table && position >= 0 && position < g_table->fontCount ? *FontAt(position) : 1);
  s.nesting = 0;
  if (flags & kCompactBold) s.bold = kStyleOn;
  if (flags & kCompactItalic) s.italic = kStyleOn;
  if (flags & kCompactUnderline) s.underline = kStyleOn;
  *style = s;
  *read = true;
  return kResultOk;
}

int32_t FontNumberToStored(int32_t fontNumber) {
  if (!g_table) return fontNumber;
  int32_t i = FindFont(fontNumber);
  // Once building is off the list must not grow, since a font added after WriteStyleTable would
  // have no chunk in the stream.
  if (i < 0 && g_table->building) {
    i = AppendFont(fontNumber);
    if (i < 0) MergeError(&g_table->buildResult, kResultOutOfMemory);
  }
  return i >= 0 ? i : fontNumber;
}

int32_t StoredToFontNumber(int32_t storedIndex) {
  if (!g_table || storedIndex < 0 || storedIndex >= g_table->fontCount) return storedIndex;
  return *FontAt(storedIndex);
}

int32_t StyleTableFontCount() { return g_table ? g_table->fontCount : 0; }
int32_t StyleTableStyleCount() { return g_table ? g_table->styleCount : 0; }
