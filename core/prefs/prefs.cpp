/*
 * Holds the global preferences and moves them to and from a stream of chunks, one setting to a
 * chunk. Writing emits a start chunk, then the document items, then the program items; reading
 * peeks at each id and passes the chunk to the matching Apply function, which checks it before
 * storing anything. A refused item leaves the record as it was and reading goes on. DerivePrefs
 * has to run after the stored fields change, since it restores the sample limits and the unit
 * factors. The custom colours travel in the same stream but live in their own table, outside the
 * record.
 */
#include "core/prefs/prefs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/base/units.h"
#include "core/base/utf8_text.h"
#include "core/prefs/category_styles.h"
#include "core/services/font_table.h"
#include "core/services/host_settings.h"
#include "core/services/ui_services.h"
#include "core/storage/record_header.h"
#include "core/storage/safe_replace.h"

// SetPrefsDefaults has to fill this before ReadPrefsFile lays the stored items over it, since an
// item the file lacks keeps whatever value is here.
PrefsRecord g_prefs;

namespace {

constexpr int kSymbolFontList = 3;
constexpr int kSymbolFontItem = 17;
constexpr double kDefaultMotionSpeed = 0.6;
constexpr int32_t kDefaultLocusSamples = 250;
constexpr int32_t kDefaultPlotSamples = 500;
constexpr int32_t kDefaultMaxLocusSamples = 10000;
constexpr int32_t kDefaultMaxIterationSamples = 2500;
constexpr int32_t kDefaultOversampling = 5;
constexpr int32_t kDefaultLineStyle = 1;
constexpr int kUnitCount = 3;         // pixels, centimetres, inches; degrees and the like
constexpr uint32_t kColourSlot = 4;   // a stored colour: red, green, blue, one ignored byte
constexpr uint32_t kColourItemLength = 2 + kColourSlot;
constexpr uint32_t kStyleChunkFixed = 28;   // the text style chunk before its font's stored length
// Two bytes of category, two left zero and ten 2-byte fields come to 24.
constexpr uint32_t kStyleFontOffset = 24;   // the FontId inside it
constexpr int32_t kMaxStyleFontLength = 247;
// The nesting field is not stored; SanitiseTextStyle resets it to 0 on reading.
constexpr int kStyleFieldsStored = 10;      // font .. blue
constexpr int32_t kFunctionPlotType = 55;
constexpr int kMaxTextSize = 999;

// The locus element table's factor and own type, by row 1-4.
constexpr int32_t kElementFactor[5] = {0, 8, 8, 4, 8};
// Entry 0 is a filler in both arrays: LocusSampleCount deals with row 0 before it indexes them.
constexpr int32_t kElementType[5] = {0, 59, 16, 59, 25};

bool InDocumentRange(uint32_t id) { return id >= kPrefsFirstDocumentItem && id <= kPrefsLastDocumentItem; }
bool InProgramRange(uint32_t id) { return id >= kPrefsFirstProgramItem && id <= kPrefsLastProgramItem; }

// Keeps only the low 16 bits of the value, so callers bring it into range first.
ResultCode WriteU16(StreamHandle stream, uint32_t id, uint32_t value) {
  uint8_t b[2];
  StoreLE16(b, static_cast<uint16_t>(value));
  return StreamWriteChunk(stream, sizeof b, id, b);
}

ResultCode WriteU32(StreamHandle stream, uint32_t id, uint32_t value) {
  uint8_t b[4];
  StoreLE32(b, value);
  return StreamWriteChunk(stream, sizeof b, id, b);
}

/* A double as its IEEE bits, little-endian. */
void StoreDouble(uint8_t* p, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  StoreLE32(p, static_cast<uint32_t>(bits));
  StoreLE32(p + 4, static_cast<uint32_t>(bits >> 32));
}

// Any bit pattern comes back, including NaN and infinity, so the caller has to check the result.
double LoadDouble(const uint8_t* p) {
  uint64_t bits = LoadLE32(p) | static_cast<uint64_t>(LoadLE32(p + 4)) << 32;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

/* A stored u32 sample count, kept within the int range. */
int32_t LoadCount(const uint8_t* p) { return static_cast<int32_t>(std::min<uint32_t>(LoadLE32(p), INT32_MAX)); }

// The fourth byte is written as 0 so that equal colours have equal stored forms; reading ignores
// it.
void StoreColour(uint8_t* p, ColorRef colour) {
  PackColor3(p, colour);
  p[3] = 0;
}

/* The style of a text category with every field within its range; a size of 0 or less takes the category's. */
void SanitiseTextStyle(int32_t category, TextStyle* style) {
  TextStyle fallback;
  DefaultCategoryTextStyle(category, &fallback);
  auto clamp = [](int16_t v, int lo, int hi) { return static_cast<int16_t>(std::clamp<int>(v, lo, hi)); };
  style->size = style->size <= 0 ? fallback.size : clamp(style->size, 1, kMaxTextSize);
  style->bold = clamp(style->bold, 0, 2);
  style->italic = clamp(style->italic, 0, 2);
  style->underline = clamp(style->underline, 0, 2);
  style->overbar = clamp(style->overbar, 0, 5);
  style->width = clamp(style->width, 0, 3);
  // A colour counts as set only when all three parts are at least 1. One part at 0 or below unsets
  // the whole colour, so a style never carries half of one.
  if (style->red <= 0 || style->green <= 0 || style->blue <= 0) {
    style->red = style->green = style->blue = 0;
  } else {
    style->red = clamp(style->red, 1, 256);
    style->green = clamp(style->green, 1, 256);
    style->blue = clamp(style->blue, 1, 256);
  }
  style->nesting = 0;
}

// The order of this table is the order of the fields in the file, used by both writer and reader,
// so moving an entry would change the meaning of stored styles. The index must be 0 to 9; it is
// not checked.
int16_t* StyleField(TextStyle* style, int index) {
  int16_t* fields[kStyleFieldsStored] = {&style->font,      &style->size,  &style->bold, &style->italic,
                                         &style->underline, &style->overbar, &style->width, &style->red,
                                         &style->green,     &style->blue};
  return fields[index];
}

/* Writes the default text style of one category, unless its font's stored form is too long. */
ResultCode WriteTextStyle(StreamHandle stream, int32_t category, const TextStyle& style) {
  FontId font{};
  // A negative result counts as no font: the chunk is then the bare 28 bytes, which the reader
  // still accepts.
  int32_t fontLength = std::max<int32_t>(GetFontEntry(&font, style.font), 0);
  // The length is rounded up to even before the test, so 246 is the longest that passes and 247
  // becomes 248 and is left out. Returning success lets the remaining items be written.
  if (((fontLength + 1) & ~1) >= kMaxStyleFontLength) return kResultOk;
  uint8_t chunk[kStyleChunkFixed + kMaxStyleFontLength + 1] = {};
  // The chunk length is kept even: a font length of 5 gives 28 + 5 + 1 = 34, and 6 gives 35,
  // rounded down to 34 as well.
  uint32_t length = (kStyleChunkFixed + static_cast<uint32_t>(fontLength) + 1) & ~1u;
  StoreLE16(chunk, static_cast<uint16_t>(category));
  // StyleField hands out pointers that can be written through, so it needs a copy of the const
  // style.
  TextStyle copy = style;
  for (int i = 0; i < kStyleFieldsStored; ++i) {
    StoreLE16(chunk + 4 + 2 * i, static_cast<uint16_t>(*StyleField(&copy, i)));
  }
  if (fontLength > 0) {
    // The FontId: its style word, the face name and its NUL; the rest stays zero.
    StoreLE16(chunk + kStyleFontOffset, font.styleWord);
    size_t nameLength = strnlen(font.faceName, sizeof font.faceName - 1);
    // The 3 bytes are the style word and the closing NUL. In a 34-byte chunk this leaves 34 - 24 -
    // 3 = 7 bytes of name, at offsets 26 to 32, with the zero at 33 ending it.
    nameLength = std::min<size_t>(nameLength, length - kStyleFontOffset - 3);
    std::memcpy(chunk + kStyleFontOffset + 2, font.faceName, nameLength);
  }
  return StreamWriteChunk(stream, length, kPrefsTextStyle, chunk);
}

/* Takes a stored text style (the chunk is at least 28 bytes); false for a category out of range. */
bool ReadTextStyle(PrefsRecord* record, const uint8_t* data, uint32_t length) {
  uint16_t category = LoadLE16(data);
  if (category >= kTextCategoryCount) return false;
  // Filled in a local and copied to the record at the end, so the record never holds a style with
  // unchecked fields.
  TextStyle style{};
  for (int i = 0; i < kStyleFieldsStored; ++i) {
    *StyleField(&style, i) = static_cast<int16_t>(LoadLE16(data + 4 + 2 * i));
  }
  FontId font{};
  font.styleWord = LoadLE16(data + kStyleFontOffset);
  // The face name runs to its NUL, but never past the chunk or the FontId's room.
  const char* name = reinterpret_cast<const char*>(data + kStyleFontOffset + 2);
  // The caller has checked for at least 28 bytes, so the subtraction cannot go below 2.
  size_t room = std::min<size_t>(length - kStyleFontOffset - 2, sizeof font.faceName - 1);
  size_t nameLength = strnlen(name, room);
  CopyUtf8(font.faceName, sizeof font.faceName, std::string_view(name, nameLength));
  // Font 1 is the starting value for the lookup. The font number read with the other fields is
  // dropped; the face name and style word decide the font.
  int32_t fontNumber = 1;
  FindFontIndex(&fontNumber, font.faceName[0] ? &font : nullptr);
  style.font = static_cast<int16_t>(std::clamp<int32_t>(fontNumber, 1, INT16_MAX));
  SanitiseTextStyle(category, &style);
  record->defaultStyles[category] = style;
  return true;
}

/* Reads the next chunk and takes it with `apply`; *taken tells whether it was taken. */
template <class Apply>
ResultCode ReadItem(StreamHandle stream, bool (*inRange)(uint32_t), bool* taken, Apply apply) {
  uint32_t id = 0, length = 0;
  const uint8_t* data = nullptr;
  *taken = false;
  // The chunk is consumed here whether or not it is taken afterwards, so a refused item cannot
  // hold up the reading loop.
  ResultCode r = StreamReadChunk(stream, &id, &length, &data);
  if (r != kResultOk) return r;
  // ReadPrefsStream peeks at the id before it calls, so this matters to callers of the single-item
  // functions, who may meet a chunk of the wrong group.
  if (!inRange(id)) return kResultInvalidArgument;
  // Kept apart from *taken: a malformed item is not taken but still gives success, while running
  // out of memory for a colour list is reported as an error.
  ResultCode result = kResultOk;
  *taken = apply(id, data, length, &result);
  return result;
}

/* Reads the next chunk as a document item; *taken tells whether it was taken. */
ResultCode ReadDocumentItem(StreamHandle stream, DocumentPrefs* prefs, bool* taken) {
  // The result argument goes unused, because a document item needs no allocation and can only be
  // taken or refused.
  return ReadItem(stream, InDocumentRange, taken, [prefs](uint32_t id, const uint8_t* data, uint32_t length,
                                                         ResultCode*) {
    return ApplyDocumentPrefsItem(prefs, id, data, length);
  });
}

/* Reads the next chunk as a program item; *taken tells whether it was taken. */
ResultCode ReadProgramItem(StreamHandle stream, PrefsRecord* record, CustomColorTable** colours, bool* taken) {
  return ReadItem(stream, InProgramRange, taken,
                  [record, colours](uint32_t id, const uint8_t* data, uint32_t length, ResultCode* result) {
                    return ApplyProgramPrefsItem(record, colours, id, data, length, result);
                  });
}

/* Writes the whole stored form: the empty first chunk, the document items, the program items. */
ResultCode WritePrefsStream(StreamHandle stream, const PrefsRecord* record) {
  // ReadPrefsStream accepts a stream only if this chunk comes first.
  ResultCode r = StreamWriteChunk(stream, 0, kPrefsFileStart, nullptr);
  if (r == kResultOk) r = WriteDocumentPrefs(stream, &record->document);
  if (r == kResultOk) r = WriteProgramPrefs(stream, record);
  return r;
}

}  // namespace

// --- Defaults and derived fields ---------------------------------------------

void SetPrefsDefaults(PrefsRecord* record) {
  *record = PrefsRecord{};
  DocumentPrefs& d = record->document;
  d.labelMeasuredParents = 1;
  d.labelNewPoints = 0;
  d.textBarWhileEditing = 1;
  SetDefaultColors(&d.colours);
  d.traceFading = 0;
  d.fadeHiddenObjects = 1;
  d.newObjectsTakeLastColour = 1;
  std::fill(std::begin(d.precisions), std::end(d.precisions), 2);
  d.distanceUnit = kUnitCentimetres;
  d.angleUnit = kAngleDegrees;

  record->slowBackgroundPages = 1;
  record->motionSpeed = kDefaultMotionSpeed;
  for (int32_t c = 0; c < kTextCategoryCount; ++c) DefaultCategoryTextStyle(c, &record->defaultStyles[c]);
  record->newLocusSamples = kDefaultLocusSamples;
  record->newPlotSamples = kDefaultPlotSamples;
  record->maxLocusSamples = kDefaultMaxLocusSamples;
  record->maxIterationSamples = kDefaultMaxIterationSamples;
  record->arrows = 1;
  record->oversampling = kDefaultOversampling;
  record->pictureEnlargement = 1;
  GetListStringN(kSymbolFontList, kSymbolFontItem, record->symbolFont, sizeof record->symbolFont);

  record->screenResolution = record->workingResolution = kDefaultResolution;
  // Derived at the default resolution first, so the factors are in place before the screen is
  // asked.
  DerivePrefs(record);
  // Starts at the default, so a query that stores nothing leaves the resolution unchanged. A value
  // outside the permitted range is ignored too.
  int16_t screen = kDefaultResolution;
  GetScreenResolution(&screen);
  if (screen >= kMinResolution && screen <= kMaxResolution) {
    record->screenResolution = record->workingResolution = screen;
  }
  // Needed again because the factors depend on the resolution just adopted.
  DerivePrefs(record);
}

// Recomputes what follows from the stored fields and puts the sample counts in order. Running it
// twice gives the same result, so it can follow any change.
void DerivePrefs(PrefsRecord* record) {
  double resolution = record->workingResolution > 0 ? record->workingResolution : kDefaultResolution;
  record->pixelsPerUnit[kUnitPixels] = 1.0;
  // At 100 pixels per inch this comes to about 39.37 pixels per centimetre.
  record->pixelsPerUnit[kUnitCentimetres] = resolution * kInchesPerCentimetre;
  record->pixelsPerUnit[kUnitInches] = resolution;
  record->defaultLineStyle = kDefaultLineStyle;
  // The maximum is raised first because std::clamp on the next line needs its lower bound not to
  // exceed its upper one. A stored maximum of 0 would otherwise break that.
  record->maxLocusSamples = std::max(record->maxLocusSamples, kMinSamples);
  record->newLocusSamples = std::clamp(record->newLocusSamples, kMinSamples, record->maxLocusSamples);
  record->newPlotSamples = std::max(std::min(record->newPlotSamples, record->maxLocusSamples), kMinSamples);
  // The unit factors are shared by the whole program, so filling or deriving some other record
  // must not change them.
  if (record == &g_prefs) SetUnitFactorsFromResolution(resolution);
}

void CopyDocumentPrefs(DocumentPrefs* to, const DocumentPrefs* from) {
  if (to != from) *to = *from;
}

// --- Document items ------------------------------------------------------------

ResultCode WriteDocumentPrefs(StreamHandle stream, const DocumentPrefs* prefs) {
  // Each later step runs only while r is still good, so the first failure stops the writing and is
  // the one returned.
  ResultCode r = WriteU16(stream, kPrefsShowParentLabels, prefs->labelMeasuredParents != 0);
  if (r == kResultOk) r = WriteU16(stream, kPrefsLabelNewPoints, prefs->labelNewPoints != 0);
  if (r == kResultOk) r = WriteU16(stream, kPrefsShowTextBar, prefs->textBarWhileEditing != 0);
  for (int i = 0; r == kResultOk && i < kDefaultColourCount; ++i) {
    uint8_t b[kColourItemLength];
    // Six bytes in all: the colour class in two, then the stored colour in four.
    StoreLE16(b, static_cast<uint16_t>(i));
    StoreColour(b + 2, prefs->colours.colours[i]);
    r = StreamWriteChunk(stream, sizeof b, kPrefsColour, b);
  }
  // Trace fading keeps its sign: a negative value is "off" with its speed kept.
  int32_t fading = std::clamp<int32_t>(prefs->traceFading, -kMaxTraceFading, kMaxTraceFading);
  // The step through int16_t keeps the sign in 16 bits: -1 is stored as 0xFFFF and read back as
  // -1.
  if (r == kResultOk) r = WriteU16(stream, kPrefsTraceFading, static_cast<uint16_t>(static_cast<int16_t>(fading)));
  if (r == kResultOk) r = WriteU16(stream, kPrefsFadeHidden, prefs->fadeHiddenObjects != 0);
  for (int i = 0; r == kResultOk && i < kPrecisionCount; ++i) {
    uint32_t value = static_cast<uint32_t>(std::clamp(prefs->precisions[i], 0, 255));
    // The high byte says which precision, the low byte holds its value: 3 for the third one is
    // stored as 0x0203.
    r = WriteU16(stream, kPrefsPrecision, static_cast<uint32_t>(i) << 8 | value);
  }
  if (r == kResultOk) r = WriteU16(stream, kPrefsDistanceUnit, static_cast<uint32_t>(prefs->distanceUnit));
  if (r == kResultOk) r = WriteU16(stream, kPrefsAngleUnit, static_cast<uint32_t>(prefs->angleUnit));
  return r;
}

// Returns whether the item was taken; on false nothing in prefs has changed. The colour item is
// handled first because it is the one document item that is not exactly two bytes long.
bool ApplyDocumentPrefsItem(DocumentPrefs* prefs, uint32_t id, const uint8_t* data, uint32_t length) {
  if (id == kPrefsColour) {
    if (length < kColourItemLength) return false;
    uint16_t index = LoadLE16(data);
    if (index >= kDefaultColourCount) return false;
    UnpackColor3(&prefs->colours.colours[index], data + 2);
    return true;
  }
  if (length != 2) return false;
  uint16_t v = LoadLE16(data);
  switch (id) {
    case kPrefsShowParentLabels: prefs->labelMeasuredParents = v != 0; return true;
    case kPrefsLabelNewPoints: prefs->labelNewPoints = v != 0; return true;
    case kPrefsShowTextBar: prefs->textBarWhileEditing = v != 0; return true;
    case kPrefsFadeHidden: prefs->fadeHiddenObjects = v != 0; return true;
    case kPrefsTraceFading:
      prefs->traceFading = std::clamp<int32_t>(static_cast<int16_t>(v), -kMaxTraceFading, kMaxTraceFading);
      return true;
    case kPrefsPrecision:
      // The high byte is the array index, so 0x0300 is refused: only 0 to 2 exist.
      if ((v >> 8) >= kPrecisionCount) return false;
      prefs->precisions[v >> 8] = std::min(v & 0xFF, kMaxPrecision);
      return true;
    case kPrefsDistanceUnit:
      // The value is unsigned here, so this one test also turns away a stored negative number.
      if (v >= kUnitCount) return false;
      prefs->distanceUnit = v;
      return true;
    case kPrefsAngleUnit:
      if (v >= kUnitCount) return false;
      prefs->angleUnit = v;
      return true;
    default:
      return false;
  }
}

// Success means that a chunk in the document range was read, even if its content was refused and
// prefs stayed the same.
ResultCode ReadDocumentPrefsItem(StreamHandle stream, DocumentPrefs* prefs) {
  bool taken;
  return ReadDocumentItem(stream, prefs, &taken);
}

// --- Program items -------------------------------------------------------------

ResultCode WriteProgramPrefs(StreamHandle stream, const PrefsRecord* record) {
  ResultCode r = WriteU16(stream, kPrefsSlowBackground, record->slowBackgroundPages != 0);
  if (r == kResultOk) {
    uint8_t b[8];
    StoreDouble(b, record->motionSpeed);
    r = StreamWriteChunk(stream, sizeof b, kPrefsMotionSpeed, b);
  }
  // Only the screen resolution is stored; reading it back sets the working resolution to the same
  // value.
  if (r == kResultOk) r = WriteU16(stream, kPrefsResolution, static_cast<uint32_t>(record->screenResolution));
  for (int32_t c = 0; r == kResultOk && c < kTextCategoryCount; ++c) {
    r = WriteTextStyle(stream, c, record->defaultStyles[c]);
  }
  if (r == kResultOk) r = WriteU32(stream, kPrefsNewLocusSamples, static_cast<uint32_t>(record->newLocusSamples));
  if (r == kResultOk) r = WriteU32(stream, kPrefsNewPlotSamples, static_cast<uint32_t>(record->newPlotSamples));
  if (r == kResultOk) r = WriteU32(stream, kPrefsMaxLocusSamples, static_cast<uint32_t>(record->maxLocusSamples));
  if (r == kResultOk) {
    r = WriteU32(stream, kPrefsMaxIterationSamples, static_cast<uint32_t>(record->maxIterationSamples));
  }
  // The colours come from the global table whichever record is being written. Without a table the
  // chunk is left out, and a later read finds no list to replace the current one with.
  if (r == kResultOk && GetCustomColorTable()) {
    // Room for a full table; WriteColorList limits the count to that, so it cannot run past the
    // end.
    uint8_t b[4 + kColourSlot * kCustomColourCount];
    uint32_t length = WriteColorList(GetCustomColorTable(), b);
    r = StreamWriteChunk(stream, length, kPrefsCustomColours, b);
  }
  if (r == kResultOk) r = WriteU16(stream, kPrefsArrows, record->arrows != 0);
  if (r == kResultOk) r = WriteU16(stream, kPrefsOversampling, static_cast<uint32_t>(record->oversampling));
  if (r == kResultOk) {
    r = WriteU16(stream, kPrefsPictureEnlargement, static_cast<uint32_t>(record->pictureEnlargement));
  }
  if (r == kResultOk) {
    // Zero-filled and written at full size, because the reader refuses any other length and the
    // bytes after the name should not vary.
    char name[kSymbolFontNameBytes] = {};
    CopyUtf8(name, sizeof name, record->symbolFont);
    r = StreamWriteChunk(stream, sizeof name, kPrefsSymbolFont, name);
  }
  return r;
}

bool ApplyProgramPrefsItem(PrefsRecord* record, CustomColorTable** colours, uint32_t id, const uint8_t* data,
                           uint32_t length, ResultCode* result) {
  *result = kResultOk;
  // Items with a length of their own come first. The rest fall through to the second switch, which
  // expects exactly two bytes.
  switch (id) {
    case kPrefsMotionSpeed: {
      if (length != 8) return false;
      double speed = LoadDouble(data);
      // NaN fails the finite test, and zero or a negative speed fails the second one; the old
      // speed then stays.
      if (!std::isfinite(speed) || speed <= 0) return false;
      record->motionSpeed = speed;
      return true;
    }
    case kPrefsTextStyle:
      return length >= kStyleChunkFixed && ReadTextStyle(record, data, length);
    case kPrefsCustomColours: {
      CustomColorTable* list = ReadColorList(data, length, result);
      if (!list) return false;
      // The earlier list is released only once its replacement has been read, so a bad chunk does
      // not lose it. The caller must start *colours at null or at a list from the engine
      // allocator, and owns whatever is there afterwards.
      EngineFree(*colours);
      *colours = list;
      return true;
    }
    case kPrefsSymbolFont: {
      if (length != kSymbolFontNameBytes) return false;
      const char* name = reinterpret_cast<const char*>(data);
      // The search for the NUL stops at the chunk's end, so a name that fills all its bytes is
      // still read within bounds.
      CopyUtf8(record->symbolFont, sizeof record->symbolFont, std::string_view(name, strnlen(name, length)));
      return true;
    }
    case kPrefsNewLocusSamples:
    case kPrefsNewPlotSamples:
    case kPrefsMaxLocusSamples:
    case kPrefsMaxIterationSamples: {
      if (length != 4) return false;
      // Counts are stored as they come, without comparing them: the new-locus count is written
      // before the maximum that limits it. DerivePrefs puts them in order once all items are in.
      int32_t count = LoadCount(data);
      if (id == kPrefsNewLocusSamples) record->newLocusSamples = count;
      if (id == kPrefsNewPlotSamples) record->newPlotSamples = count;
      if (id == kPrefsMaxLocusSamples) record->maxLocusSamples = count;
      if (id == kPrefsMaxIterationSamples) record->maxIterationSamples = count;
      return true;
    }
    default:
      break;
  }
  if (length != 2) return false;
  // Read as signed, so 0xFFFF becomes -1 and fails the lower limits below.
  int16_t v = static_cast<int16_t>(LoadLE16(data));
  switch (id) {
    case kPrefsSlowBackground: record->slowBackgroundPages = v != 0; return true;
    case kPrefsArrows: record->arrows = v != 0; return true;
    case kPrefsResolution:
      // A resolution of 0 would make every unit conversion divide by zero.
      if (v < kMinResolution || v > kMaxResolution) return false;
      record->screenResolution = record->workingResolution = v;
      return true;
    case kPrefsOversampling:
      if (v < 1) return false;
      record->oversampling = v;
      return true;
    case kPrefsPictureEnlargement:
      if (v < 1) return false;
      record->pictureEnlargement = v;
      return true;
    default:
      return false;
  }
}

// Does not refresh the derived fields; DerivePrefs has to follow once the last item has been read.
ResultCode ReadProgramPrefsItem(StreamHandle stream, PrefsRecord* record, CustomColorTable** colours) {
  bool taken;
  return ReadProgramItem(stream, record, colours, &taken);
}

// --- The preferences file ---------------------------------------------------------

int32_t ReadPrefsStream(StreamHandle stream, PrefsRecord* record, CustomColorTable** colours) {
  // Peeking leaves the start chunk in the stream, so the loop meets it again as its first item.
  // Its id must therefore lie in one of the two ranges; being empty, it is refused and not
  // counted.
  if (StreamPeekChunkId(stream) != kPrefsFileStart) return 0;
  int32_t taken = 0;
  for (;;) {
    uint32_t id = StreamPeekChunkId(stream);
    bool took = false;
    ResultCode r;
    if (InDocumentRange(id)) {
      r = ReadDocumentItem(stream, &record->document, &took);
    } else if (InProgramRange(id)) {
      r = ReadProgramItem(stream, record, colours, &took);
    } else {
      break;  // another id, or the end of the file
    }
    // Counted before the error test, so the total covers everything that changed the record, or
    // the colour list, up to the point where reading stopped.
    if (took) ++taken;
    if (r != kResultOk) break;
  }
  return taken;
}

int32_t ReadPrefsFile() {
  const std::string& path = GetPreferencesPath();
  if (path.empty()) return 0;
  StreamHandle stream = 0;
  if (StreamOpenFileForRead(path.c_str(), &stream) != kResultOk) return 0;
  // The list is gathered in a local and installed after the stream is closed. If the file holds
  // none, the current custom colours stay.
  CustomColorTable* colours = nullptr;
  int32_t taken = ReadPrefsStream(stream, &g_prefs, &colours);
  StreamClose(stream, nullptr);
  if (colours) SetCustomColorTable(colours);
  // One call after the whole file is enough, and with nothing taken the derived fields still hold.
  if (taken > 0) DerivePrefs(&g_prefs);
  return taken;
}

// Writes to a temporary file and swaps it in only when complete, so a failure while writing leaves
// the existing preferences file as it was. Returns 1 on success and 0 otherwise.
int32_t WritePrefsFile() {
  const std::string& path = GetPreferencesPath();
  if (path.empty()) return 0;
  char temp[kTempNameSize];
  StreamHandle stream = 0;
  if (StreamOpenTempFile(path.c_str(), temp, sizeof temp, &stream) != kResultOk) return 0;
  ResultCode r = WritePrefsStream(stream, &g_prefs);
  ResultCode closed = StreamClose(stream, nullptr);
  // A failed close counts as a failed write, but an earlier error is kept.
  if (r == kResultOk) r = closed;
  if (r != kResultOk) {
    StreamDeleteFile(temp);
    return 0;
  }
  return ReplaceWithTempFile(path, temp) == kResultOk ? 1 : 0;
}

// Gives the same bytes as the preferences file, in a block that passes to the caller, or null on
// failure.
uint8_t* PrefsStoredForm(const PrefsRecord* record, int32_t* length) {
  *length = 0;
  StreamHandle stream = 0;
  if (StreamOpenMemory(0, &stream) != kResultOk) return nullptr;
  // The stream is closed before its contents are taken, and each failure from here on discards it,
  // so no path leaves it behind.
  if (WritePrefsStream(stream, record) != kResultOk || StreamClose(stream, nullptr) != kResultOk) {
    StreamDiscard(stream);
    return nullptr;
  }
  void* block = StreamTakeContents(stream, length);
  if (!block) StreamDiscard(stream);
  return static_cast<uint8_t*>(block);
}

// --- Count-prefixed colour lists ----------------------------------------------------

CustomColorTable* CopyColorList(const CustomColorTable* list) {
  // Null comes back both for a null list and for lack of memory, so a caller that must tell them
  // apart has to look at its own argument.
  if (!list) return nullptr;
  auto* copy = static_cast<CustomColorTable*>(EngineAlloc(sizeof(CustomColorTable), kAllocZeroFill));
  if (copy) *copy = *list;
  return copy;
}

// Null with a good result means a malformed or empty list; only a failed allocation sets an error.
CustomColorTable* ReadColorList(const uint8_t* data, uint32_t length, ResultCode* result) {
  *result = kResultOk;
  if (length < 4) return nullptr;
  // The count is capped before the length test, so a huge stored count cannot overflow the
  // multiplication. A longer list gives its first colours only; three colours need 4 + 4 * 3 = 16
  // bytes.
  uint32_t count = std::min<uint32_t>(LoadLE32(data), kCustomColourCount);
  if (count == 0 || length < 4 + kColourSlot * count) return nullptr;
  auto* list = static_cast<CustomColorTable*>(EngineAlloc(sizeof(CustomColorTable), kAllocZeroFill));
  if (!list) {
    *result = kResultOutOfMemory;
    return nullptr;
  }
  list->count = static_cast<int32_t>(count);
  for (uint32_t i = 0; i < count; ++i) UnpackColor3(&list->colours[i], data + 4 + kColourSlot * i);
  return list;
}

// A null list is written as a count of 0, four bytes long. The buffer must have room for
// kCustomColourCount colours; the return value is the number of bytes used.
uint32_t WriteColorList(const CustomColorTable* list, uint8_t* buffer) {
  uint32_t count = static_cast<uint32_t>(std::clamp<int32_t>(list ? list->count : 0, 0, kCustomColourCount));
  StoreLE32(buffer, count);
  for (uint32_t i = 0; i < count; ++i) StoreColour(buffer + 4 + kColourSlot * i, list->colours[i]);
  return 4 + kColourSlot * count;
}

int32_t LocusSampleCount(int32_t row, int32_t type) {
  if (row < 1 || row > 4) {
    return row == 0 && type == kFunctionPlotType ? g_prefs.newPlotSamples : g_prefs.newLocusSamples;
  }
  // The factor is in sixteenths: with 250 samples, row 1 gives 8 * 250 / 16 = 125 and row 3 gives
  // 62, as the division drops the fraction.
  int32_t samples = kElementFactor[row] * g_prefs.newLocusSamples / 16;
  // An object of the row's own type gets a quarter of that: type 59 in row 1 gets 125 / 4 = 31.
  return type == kElementType[row] ? samples / 4 : samples;
}
