/*
 * Translates the values and byte layouts of the old document format into today's. Constant tables
 * turn stored indexes into kinds, types, constructions, traces, line styles, colours and units;
 * the lookup functions check the index first and either refuse it or fall back to a default. A
 * structure from the byte-swapped platform takes two passes in a fixed order: RemapRecord moves
 * its fields to their native offsets, still big-endian, then SwapFields reverses the multi-byte
 * ones in place. The parent order found beside a construction code selects the case in
 * ReorderOldParents. No function here keeps state between calls.
 */
#include "core/document/previous/old_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// clang-format off
// old kind (0-15)  ->  kind (18: none, the object is unknown)
constexpr int8_t kOldKinds[kOldKindCount] = {
  0, 1, 2, 3, 17, 4, 18, 10, 18, 18, 12, 13, 8, 9, 6, 6,
};

// old type index (0-40)  ->  type (75: the construction's own)
constexpr int8_t kOldTypes[kOldTypeCount] = {
  75, 75, 75,  4, 75, 75, 75, 11, 12, 13,   //  0- 9
  14, 15, 16, 17, 18, 19, 75, 75, 66, 20,   // 10-19
  75, 75, 75, 75, 22, 23, 24, 26, 27, 18,   // 20-29
  29, 75, 31, 32, 33, 34, 35, 36, 75, 37,   // 30-39
  38,                                       // 40
};

// old construction index (0-67)  ->  {construction code, parent order}
constexpr OldConstruction kOldConstructions[kOldConstructionCount] = {
  { 0, 0}, { 1, 0}, { 2, 1}, {38, 0}, { 9, 0}, {34, 0}, { 5, 1}, { 6, 1}, { 3, 0}, {15, 0},   //  0- 9
  {15, 0}, {11, 0}, {12, 0}, {21, 0}, {31, 0}, {13, 0}, {14, 0}, {93, 0}, { 8, 0}, { 4, 0},   // 10-19
  { 7, 0}, {10, 0}, {40, 0}, {93, 0}, {20, 0}, {32, 0}, {36, 0}, {91, 0}, {66, 1}, {35, 0},   // 20-29
  {93, 0}, {93, 0}, {83, 0}, {15, 0}, {81, 0}, {84, 0}, {85, 0}, {33, 0}, {37, 0}, {27, 0},   // 30-39
  {26, 0}, {30, 0}, {29, 3}, {28, 0}, {23, 0}, {22, 0}, {24, 2}, {25, 0}, {24, 0}, {93, 0},   // 40-49
  {65, 0}, {65, 0}, {62, 0}, {62, 0}, {56, 0}, {65, 0}, {65, 0}, {94, 0}, {94, 0}, {73, 6},   // 50-59
  {74, 6}, {94, 0}, {94, 0}, {39, 5}, {15, 0}, {15, 0}, {71, 0}, {72, 0},                     // 60-67
};

// trace byte  ->  trace flag;  line-style byte  ->  line style
constexpr int8_t kOldTraces[kOldTraceCount] = {0, 1, 0, 1};
constexpr int8_t kOldLineStyles[kOldLineStyleCount] = {1, 2, 0};

// colour index (0-28)  ->  red, green, blue
constexpr ColorRef kOldPalette[kOldColourCount] = {
  Rgb(0x00, 0x00, 0x00), Rgb(0x40, 0x40, 0x40), Rgb(0x80, 0x80, 0x80), Rgb(0xC0, 0xC0, 0xC0),   //  0- 3 greys
  Rgb(0xC0, 0x00, 0x00), Rgb(0xFF, 0x00, 0x00), Rgb(0xFF, 0x60, 0x60), Rgb(0xFF, 0xA0, 0xA0),   //  4- 7 reds
  Rgb(0xC0, 0x00, 0xC0), Rgb(0xFF, 0x00, 0xFF), Rgb(0xFF, 0x60, 0xFF), Rgb(0xFF, 0xA0, 0xFF),   //  8-11 magentas
  Rgb(0x00, 0x00, 0xC0), Rgb(0x00, 0x00, 0xFF), Rgb(0x60, 0x60, 0xFF), Rgb(0xA0, 0xA0, 0xFF),   // 12-15 blues
  Rgb(0x00, 0xC0, 0xC0), Rgb(0x00, 0xFF, 0xFF), Rgb(0x60, 0xFF, 0xFF), Rgb(0xA0, 0xFF, 0xFF),   // 16-19 cyans
  Rgb(0x00, 0xC0, 0x00), Rgb(0x00, 0xFF, 0x00), Rgb(0x60, 0xFF, 0x60), Rgb(0xA0, 0xFF, 0xA0),   // 20-23 greens
  Rgb(0xC0, 0xC0, 0x00), Rgb(0xFF, 0xFF, 0x00), Rgb(0xFF, 0xFF, 0x60), Rgb(0xFF, 0xFF, 0xA0),   // 24-27 yellows
  Rgb(0xFF, 0xFF, 0xFF),                                                                        // 28 white
};

// old angle unit -> angle unit;  old distance unit -> distance unit
constexpr int8_t kOldAngleUnits[3] = {1, 2, 0};
constexpr int8_t kOldDistanceUnits[3] = {2, 1, 0};
// clang-format on

static_assert(kOldConstructions[63].code == 39 && kOldConstructions[63].parentOrder == 5, "the locus row");
// ApplyOldHeader paints the page background through this index, so a row added or dropped above it
// must fail the build.
static_assert(kOldPalette[kOldWhiteIndex] == kWhite, "index 28 is the white of the page");


// clang-format off
//  source  target  length (negative: a length-prefixed string of that many bytes)
constexpr RemapEntry kHeaderRemap[] = {
  {  0,   4,   2}, {  2,  10,   8}, { 11,  19,   2}, { 15,  21,   1}, { 17,  22,   1}, { 18, 303,   2},
  { 20,  -1,   4}, { 24,  23, -32}, { 58,  56,   3}, { 62,  59,   4}, { 66,  63, -32}, {100,  96,   3},
  {104,  99,   4}, {108, 103, -32}, {142, 136,   3}, {146, 139,   4}, {150, 143, -32}, {184, 176,   3},
  {188, 179,   4}, {192, 183, -32}, {226, 216,   3}, {230, 219,   4}, {234, 223, -32}, {268, 256,   3},
  {272, 259,   4}, {276, 263, -32}, {310, 296,   3}, {314, 299,   4}, {318, 309,   3}, {321, 320,   2},
  {328, 312,   6}, {334, 318,   2},
};
// Targets are big-endian positions inside the native fields. Source byte 16, for instance, goes to
// offset 23, the second byte of the two-byte field at 22; the later swap brings it to 22, where a
// little-endian read gives its value unchanged.
constexpr RemapEntry kRecordRemap[] = {
  {  0,   8,   8}, {  8,  16,   2}, { 10,  18,   4}, { 14,   0,   2}, { 16,  23,   1}, { 18,  24,   4},
  { 39,  29,   2}, { 43,  28,   1}, { 46,  31,   5}, { 52,  36,   4}, { 56,  40,   1}, { 58,  41, -32},
  { 92,  74, -38}, {132, 113,   2}, {134, 115,   1},
};
// clang-format on

/* Whether every entry stays inside its source and target. */
constexpr bool RemapFits(std::span<const RemapEntry> remap, int32_t source, int32_t target) {
  // Evaluated at compile time by the asserts below, so a mistyped row stops the build instead of
  // being skipped by RemapRecord at run time.
  for (const RemapEntry& e : remap) {
    const int32_t n = e.length < 0 ? -e.length : e.length;
    if (e.source < 0 || e.source + n > source) return false;
    if (e.target == kRemapModulePoint) {
      // The module point is a separate four-byte buffer, so no other length fits it.
      if (n != 4) return false;
    } else if (e.target < 0 || e.target + n > target) {
      return false;
    }
  }
  return true;
}
static_assert(RemapFits(kHeaderRemap, kOldSwappedHeaderBytes, kOldHeaderBytes), "the header remap fits");
static_assert(RemapFits(kRecordRemap, kOldSwappedRecordBytes, kOldRecordBytes), "the record remap fits");

// Adds up the steps until the entry with count 0, so a descriptor without that end mark would be
// read past its end.
constexpr size_t DescribedBytes(const SwapStep* d) {
  size_t n = 0;
  for (; d->count != 0; ++d) n += size_t{d->count} * d->width;
  return n;
}

}  // namespace

// The header: {1 x 4, 3 x 2, 2 x 4}, then from offset 18 the font and style
// area: {5 x 1, seven times (36 x 1, 1 x 4), 2 x 1, 2 x 2, 3 x 1, 3 x 2,
// 2 x 1, 2 x 1}.
constexpr SwapStep kOldHeaderSwap[] = {
    {1, 4},  {3, 2}, {2, 4}, {5, 1},  {36, 1}, {1, 4}, {36, 1}, {1, 4}, {36, 1}, {1, 4}, {36, 1},
    {1, 4},  {36, 1}, {1, 4}, {36, 1}, {1, 4}, {36, 1}, {1, 4}, {2, 1},  {2, 2},  {3, 1},  {3, 2},
    {2, 1},  {2, 1},  {0, 0},
};
// The steps follow the native record's offsets: the run of 72 single bytes covers offsets 41 to
// 112, which passes over both remapped strings without reversing them.
constexpr SwapStep kOldRecordSwap[] = {
    {1, 2}, {1, 4}, {1, 2}, {2, 4}, {1, 2}, {1, 4}, {3, 2}, {8, 1}, {1, 4}, {1, 1}, {72, 1}, {1, 2}, {1, 1}, {0, 0},
};
static_assert(DescribedBytes(kOldHeaderSwap) == kOldHeaderBytes, "the header descriptor covers the 322 bytes");
static_assert(DescribedBytes(kOldRecordSwap) == kOldRecordBytes, "the record descriptor covers the 116 bytes");

const std::span<const RemapEntry> kOldHeaderRemap(kHeaderRemap);
const std::span<const RemapEntry> kOldRecordRemap(kRecordRemap);

// Walks the fields in order and reverses each in place: 00 00 01 02 becomes 02 01 00 00, which a
// little-endian load reads as 258. Running it twice on the same data would undo it.
void SwapFields(const SwapStep* descriptor, uint8_t* data, size_t size) {
  size_t at = 0;
  for (const SwapStep* d = descriptor; d->count != 0; ++d) {
    for (uint16_t i = 0; i < d->count; ++i) {
      // A field that would cross the end stops the walk; the fields before it stay swapped.
      if (d->width == 0 || at + d->width > size) return;
      if (d->width > 1) std::reverse(data + at, data + at + d->width);
      at += d->width;
    }
  }
}

void RemapRecord(std::span<const RemapEntry> remap, std::span<const uint8_t> source, std::span<uint8_t> target,
                 uint8_t modulePoint[4]) {
  // Bytes that no entry targets stay 0, which ReadOldHeader counts on before it stores the object
  // count itself.
  std::fill(target.begin(), target.end(), uint8_t{0});
  for (const RemapEntry& e : remap) {
    const size_t n = static_cast<size_t>(e.length < 0 ? -e.length : e.length);
    const auto from = static_cast<size_t>(e.source);
    if (e.source < 0 || from + n > source.size()) continue;
    if (e.target == kRemapModulePoint) {
      // Copied raw, outside the target, so SwapFields never reaches it; ApplyOldHeader reverses
      // these four bytes on its own.
      if (modulePoint && n == 4) std::memcpy(modulePoint, source.data() + from, 4);
      continue;
    }
    const auto to = static_cast<size_t>(e.target);
    if (e.target < 0 || to + n > target.size()) continue;
    if (e.length >= 0) {
      std::memcpy(target.data() + to, source.data() + from, n);
    } else {
      // A length byte and up to n - 1 characters become a NUL-terminated string.
      const size_t characters = std::min<size_t>(source[from], n - 1);
      // With an entry of -32 a length byte of 40 is cut to 31 characters, leaving the last byte of
      // the field for the NUL.
      std::memcpy(target.data() + to, source.data() + from + 1, characters);
      target[to + characters] = 0;
    }
  }
}

// False means the index is outside the table and *kind is untouched. True can still deliver 18,
// the mark for an unknown object, so callers have to test for both.
bool OldKindToKind(int32_t oldKind, int32_t* kind) {
  if (oldKind < 0 || oldKind >= kOldKindCount) return false;
  *kind = kOldKinds[oldKind];
  return true;
}

bool OldTypeToType(int32_t oldType, int32_t* type) {
  if (oldType < 0 || oldType >= kOldTypeCount) return false;
  *type = kOldTypes[oldType];
  return true;
}

// Delivers the code together with the order that the object's parents need; the two belong to one
// row and must be used together.
bool OldConstructionToCode(int32_t oldConstruction, OldConstruction* out) {
  if (oldConstruction < 0 || oldConstruction >= kOldConstructionCount) return false;
  *out = kOldConstructions[oldConstruction];
  return true;
}

bool OldTraceToTrace(int32_t oldTrace, int32_t* trace) {
  if (oldTrace < 0 || oldTrace >= kOldTraceCount) return false;
  *trace = kOldTraces[oldTrace];
  return true;
}

// An unlisted style is not refused: it becomes 1, the same as old style 0.
int32_t OldLineStyle(int32_t oldLineStyle) {
  return oldLineStyle >= 0 && oldLineStyle < kOldLineStyleCount ? kOldLineStyles[oldLineStyle] : 1;
}

// An index outside the palette gives entry 0, black.
ColorRef OldPaletteColour(int32_t index) {
  return kOldPalette[index >= 0 && index < kOldColourCount ? index : 0];
}

// -1 marks an unlisted unit; ApplyOldHeader then leaves the page's present unit alone.
int32_t OldAngleUnit(int32_t oldUnit) { return oldUnit >= 0 && oldUnit < 3 ? kOldAngleUnits[oldUnit] : -1; }
int32_t OldDistanceUnit(int32_t oldUnit) { return oldUnit >= 0 && oldUnit < 3 ? kOldDistanceUnits[oldUnit] : -1; }

// Writes the parents to out in the new order and returns how many there are. The two spans must
// not overlap, because several cases read old after out has been written.
size_t ReorderOldParents(int32_t order, std::span<const uint32_t> old, std::span<uint32_t> out) {
  const size_t n = old.size();
  // Room for one more than the input is demanded for every order, since orders 2 and 5 can add a
  // parent; 0 reports too little room.
  if (out.size() < n + 1) return 0;
  std::copy(old.begin(), old.end(), out.begin());
  switch (order) {
    case 1: std::reverse(out.begin(), out.begin() + static_cast<ptrdiff_t>(n)); return n;
    case 2:
      if (n < 2) return n;
      // The second parent is repeated as the third: {a, b} becomes {a, b, b}. With three or more
      // parents the old third is overwritten and the rest are dropped from the count.
      out[2] = old[1];
      return 3;
    case 3:
      if (n < 2) return n;
      // The second parent moves to the end: {a, b, c, d} becomes {a, c, d, b}.
      std::rotate(out.begin() + 1, out.begin() + 2, out.begin() + static_cast<ptrdiff_t>(n));
      return n;
    case 4:
      if (n >= 2) std::swap(out[0], out[1]);
      return n;
    case 5:
      if (n < 1) return n;
      // The last parent is also put in front, so {a, b, c} becomes {c, a, b, c}, one longer.
      out[0] = old[n - 1];
      std::copy(old.begin(), old.end(), out.begin() + 1);
      return n + 1;
    case 6:
      if (n < 3) return n;
      // {a, b, c} becomes {c, a, b}; parents after the third keep their places.
      out[0] = old[2];
      out[1] = old[0];
      out[2] = old[1];
      return n;
    default: return n;
  }
}

// Scales a unit by tens until it is at least 10 pixels long: 0.5 goes to 5, then 50, while 25
// stays as it is.
double OldUnitLength(double pixelsPerUnit) {
  constexpr int32_t kMostSteps = 8;
  double unit = pixelsPerUnit;
  // Written as a negation so that NaN, which fails every comparison, is caught along with zero and
  // negative values.
  if (!(unit > 0) || !std::isfinite(unit)) return 10;
  for (int32_t i = 0; unit < 10 && i < kMostSteps; ++i) unit *= 10;
  // Eight steps may not be enough for a tiny value: 1e-9 only reaches about 0.1 and is raised to
  // 10 here.
  return std::max(unit, 10.0);
}

TextStyle OldTextStyle(uint16_t flags, uint16_t font, uint16_t size, bool swapped) {
  constexpr int32_t kMinSize = 8, kMaxSize = 127, kDefaultSize = 12;
  constexpr uint16_t kBold = 1, kItalic = 2, kUnderline = 4, kCondensed = 8, kExtended = 0x80;
  TextStyle style;
  FillTextStyle(&style, kStylePlain);
  style.red = style.green = style.blue = 0;  // the colour is the object's
  style.nesting = 0;
  // Native files keep the old font number for now; ApplyFontMap replaces it once the font block is
  // read. Swapped files do not go through that step, so they take font 1 at once.
  style.font = swapped ? int16_t{1} : static_cast<int16_t>(std::min<int32_t>(font, INT16_MAX));
  // Native sizes hold 192 units to the point, and the 8 rounds to the nearest: 2304 / 12 is 192,
  // plus 8 is 200, and 200 / 16 gives 12.
  int32_t points = swapped ? int32_t{size} : (size / 12 + 8) / 16;
  // A size out of range is replaced by 12, not clamped to the nearer limit.
  if (points < kMinSize || points > kMaxSize) points = kDefaultSize;
  style.size = static_cast<int16_t>(points);
  if (flags & kBold) style.bold = kStyleOn;
  if (flags & kItalic) style.italic = kStyleOn;
  if (flags & kUnderline) style.underline = kStyleOn;
  if (flags & kCondensed) style.width = kWidthCondensed;
  // Tested after condensed, so expanded wins when both flags are set.
  if (flags & kExtended) style.width = kWidthExpanded;
  return style;
}
