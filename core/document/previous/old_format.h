// The previous version's document format: one page, read only, in two byte
// orders. Files written on this platform start with "DVLk", a 322-byte
// little-endian header, the object records (116 bytes each, with their
// payloads and parents) and trailing blocks. Files written on the
// byte-swapped platform start with a big-endian object count and hold a
// 356-byte header and 136-byte records, which are first copied into the
// native layout by a remap table and then have every multi-byte field
// reversed by a swap descriptor.
//
// This file holds the layout's constants and the static tables that map the
// old numbers (kinds, types, constructions, trace, line styles, colours,
// parent orders) onto today's; every table is indexed only after its index
// is checked. The reader is core/document/previous/old_document.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/base/list_pool.h"
#include "core/base/text_style.h"
#include "core/services/colour_values.h"

inline constexpr char kOldMagic[4] = {'D', 'V', 'L', 'k'};
inline constexpr uint32_t kOldHeaderBytes = 322;          // native form, after the magic
inline constexpr uint32_t kOldSwappedHeaderBytes = 356;   // after the 4-byte object count
inline constexpr uint32_t kOldRecordBytes = 116;
inline constexpr uint32_t kOldSwappedRecordBytes = 136;
inline constexpr uint16_t kOldNativeHeaderSize = 326;     // the magic and the header: where the records start
inline constexpr uint32_t kOldObjectLimit = 16384;        // object counts must stay below it
inline constexpr uint16_t kOldFirstVersion = 10;
inline constexpr uint16_t kOldLastVersion = 12;

// Offsets of the native header (from the byte after the magic).
enum OldHeaderOffset : uint32_t {
  kOldHeaderCount = 0,         // u32 object count
  kOldHeaderVersion = 4,       // u16
  kOldHeaderSize = 8,          // u16: 326 in native files (the swap descriptor makes it a u16)
  kOldHeaderWindowLeft = 10,   // i16
  kOldHeaderWindowTop = 12,    // i16
  kOldHeaderWindowWidth = 14,  // i16; swapped files: the outer rectangle's right
  kOldHeaderWindowHeight = 16, // i16; swapped files: its bottom
  kOldHeaderFrameFlag = 304,   // u8, swapped files
  kOldHeaderPrecision2 = 312,  // u16: the page's second precision (angles)
  kOldHeaderPrecision1 = 314,  // u16: the first (distances)
  kOldHeaderPrecision3 = 316,  // u16: the third (other values)
  kOldHeaderAngleUnit = 318,   // u8 0-2
  kOldHeaderDistanceUnit = 319,  // u8 0-2
  kOldHeaderGridSnapping = 320,  // u8
  kOldHeaderGridFlag = 321,      // u8, passed inverted as the grid form of the coordinate system
};

// Offsets of the native object record.
enum OldRecordOffset : uint32_t {
  kOldRecordType = 0,           // u16 old type index 0-40
  kOldRecordTotal = 2,          // u32 record, parents and payload (0 when not recorded)
  kOldRecordLeft = 8,           // i16 position (captions, buttons, tables)
  kOldRecordTop = 10,           // i16
  kOldRecordRight = 12,         // i16 (a caption's wrap width is right - left)
  kOldRecordBottom = 14,        // i16
  kOldRecordParentCount = 16,   // u16
  kOldRecordFirstValue = 18,    // f32
  kOldRecordStyleFlags = 22,    // u16
  kOldRecordStyleFont = 24,     // u16
  kOldRecordStyleSize = 26,     // u16
  kOldRecordKind = 28,          // u8 0-15; 255 an empty slot
  kOldRecordColour = 29,        // u8 0-28
  kOldRecordConstruction = 30,  // u8 0-67
  kOldRecordLabelOffset = 31,   // u8: a label offset is stored in the payload
  kOldRecordTrace = 32,         // u8 0-3
  kOldRecordHidden = 33,        // u8
  kOldRecordLineStyle = 34,     // u8 0-2
  kOldRecordLabelShown = 35,    // u8
  kOldRecordSecondValue = 36,   // f32
  kOldRecordLabel = 41,         // the label text, NUL-terminated within 72 bytes
  kOldRecordLabelBytes = 72,
  kOldRecordMeasureFlag = 115,  // u8: a measurement keeps its label rather than its name
};

inline constexpr uint8_t kOldEmptySlot = 255;

// Counts of the conversion tables.
inline constexpr int32_t kOldKindCount = 16;
inline constexpr int32_t kOldTypeCount = 41;
inline constexpr int32_t kOldConstructionCount = 68;
inline constexpr int32_t kOldTraceCount = 4;
inline constexpr int32_t kOldLineStyleCount = 3;
inline constexpr int32_t kOldColourCount = 29;
inline constexpr int32_t kOldParentOrderCount = 7;

inline constexpr int32_t kOldNoKind = 18;       // old kinds 6, 8 and 9: no payload reader
inline constexpr int32_t kOldGenericType = 75;  // the construction's own type
inline constexpr int32_t kOldUnknownCode = 94;  // never a construction; 93, the placeholder, is none either
inline constexpr int32_t kOldWhiteIndex = 28;

// A swap descriptor: pairs {count, width}, ended by a zero count. Width 1
// passes count bytes; any other width reverses count fields of that width.
struct SwapStep {
  uint16_t count;
  uint16_t width;
};

// A remap entry: length bytes from source to target; a negative length -n
// copies a length-prefixed string of n bytes (a length byte and up to n - 1
// characters) into a NUL-terminated one; target -1 keeps the 4 bytes as
// the module point instead.
struct RemapEntry {
  int16_t source;
  int16_t target;
  int16_t length;
};
inline constexpr int16_t kRemapModulePoint = -1;

extern const SwapStep kOldHeaderSwap[];
extern const SwapStep kOldRecordSwap[];
extern const std::span<const RemapEntry> kOldHeaderRemap;
extern const std::span<const RemapEntry> kOldRecordRemap;

/*
** Reverses in place every field the descriptor names, for at most size
** bytes of data (a descriptor that runs past the data stops there).
*/
void SwapFields(const SwapStep* descriptor, uint8_t* data, size_t size);

/*
** Copies a swapped-layout record into the native layout by the remap
** table: target bytes not covered stay 0; *modulePoint (when given) takes
** the bytes of a target -1 entry. Entries outside either buffer are
** skipped.
*/
void RemapRecord(std::span<const RemapEntry> remap, std::span<const uint8_t> source, std::span<uint8_t> target,
                 uint8_t modulePoint[4]);

// What an old construction index becomes.
struct OldConstruction {
  int16_t code;         // a ConstructionCodeTable row; 93 and 94 are none
  int16_t parentOrder;  // 0-6
};

/* The table entries; each answers false (and nothing) for an index outside its table. */
bool OldKindToKind(int32_t oldKind, int32_t* kind);
bool OldTypeToType(int32_t oldType, int32_t* type);
bool OldConstructionToCode(int32_t oldConstruction, OldConstruction* out);
bool OldTraceToTrace(int32_t oldTrace, int32_t* trace);

/* The line style of an old byte: 0, 1, 2 give 1, 2, 0; anything else the normal style 1. */
int32_t OldLineStyle(int32_t oldLineStyle);

/* The palette colour of an index; index 0 (black) for one outside 0-28. */
ColorRef OldPaletteColour(int32_t index);

/* The new angle unit of an old one (0, 1, 2 give 1, 2, 0) and the distance unit (2, 1, 0); -1 outside. */
int32_t OldAngleUnit(int32_t oldUnit);
int32_t OldDistanceUnit(int32_t oldUnit);

/*
** The new parents of an old list by parent order code: 0 unchanged; 1
** reversed; 2 {p0, p1, p1}; 3 the second moved to the end; 4 the first two
** exchanged; 5 the last put in front as an extra entry; 6 the first three
** rotated {p2, p0, p1}. A code that needs more parents than the list holds
** (or a code outside 0-6) leaves it unchanged. Into *out, which holds up to
** old.size() + 1 entries; answers the count.
*/
size_t ReorderOldParents(int32_t order, std::span<const uint32_t> old, std::span<uint32_t> out);

/*
** The unit length of an old unit point: the page's pixels per distance unit
** multiplied by 10 until it is at least 10; a unit that is not a positive
** number (0, negative, NaN, infinite) gives 10, and at most 8 steps are
** taken, so the loop always ends.
*/
double OldUnitLength(double pixelsPerUnit);

/*
** An appearance style from the old style words: every field plain but the
** colour (unset: it is the object's) and the nesting level (0), the
** font (1 in byte-swapped files), the size (as stored in swapped files,
** (stored / 12 + 8) / 16 in native ones; outside 8-127 it is 12), bold,
** italic and underline on for flags 1, 2, 4; flag 8 (condensed) and 0x80
** (extended) set the width.
*/
TextStyle OldTextStyle(uint16_t flags, uint16_t font, uint16_t size, bool swapped);
