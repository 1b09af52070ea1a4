/*
 * Converts stored 8-bit text between the Macintosh set and this system's, with two byte maps
 * computed at compile time from the character lists below and checked by the static asserts.
 * ConvertCharset does the work in one pass and can run without an output to measure.
 * ConvertStringCharset uses that to run it twice, once to size and once to fill a new heap string.
 * DecodeMacText shares the Mac-to-Windows map but goes on to UTF-8, so characters that 1252 lacks
 * survive. The tables are constant, so calls share no changing state.
 */
#include "text/charsets/charset_tables.h"

#include <array>
#include <cstring>

#include "core/base/engine_memory.h"
#include "text/charsets/windows1252.h"

namespace {

// Mac OS Roman, bytes 0x80-0xFF, in the older form in which 0xDB is the
// currency sign (later forms put the euro there).
constexpr uint16_t kMacRoman[128] = {
    // 0       1       2       3       4       5       6       7
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0
    0x00FF, 0x0178, 0x2044, 0x00A4, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8
};

// Windows-1252, bytes 0x80-0x9F (0xA0-0xFF are their own code points); 0
// for the five bytes the code page leaves unassigned.
constexpr uint16_t k1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

// Takes 0x80 to 0xFF only, since a smaller byte would index before the table. 0x80 gives 0x20AC,
// 0xA4 gives 0xA4, and an unassigned byte gives 0.
constexpr uint32_t Cp1252(int byte) { return byte < 0xA0 ? k1252High[byte - 0x80] : static_cast<uint32_t>(byte); }

// Must not be asked for 0, which would match the unassigned byte 0x81. No kMacRoman entry is 0.
constexpr int32_t Find1252(uint32_t cp) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (Cp1252(b) == cp) return b;
  }
  return -1;
}

constexpr int32_t FindMac(uint32_t cp) {
  for (int b = 0; b < 128; ++b) {
    if (kMacRoman[b] == cp) return 0x80 + b;
  }
  return -1;
}

constexpr uint8_t kMacRingAbove = 0xFB, kMacMacron = 0xF8, kDegreeSign = 0xB0, kMacPi = 0xB9;
constexpr uint8_t k1252Macron = 0xAF;

/*
** The byte maps, from the two character tables: every character that both
** sets hold goes to its byte in the other set; bytes without a counterpart
** are kept (0). From the Macintosh set the ring above becomes the degree
** sign and the macron is kept; to it the macron is kept too.
*/
constexpr CharsetTable MakeMacToWindows() {
  CharsetTable t{};
  for (int b = 0x80; b <= 0xFF; ++b) {
    int32_t to = Find1252(kMacRoman[b - 0x80]);
    // The ring above (U+02DA) is not in 1252, so the search gave -1. Mac 0xA1, the real degree
    // sign, also goes to 0xB0, so the way back can only yield 0xA1.
    if (b == kMacRingAbove) to = kDegreeSign;
    // The search does find the macron, at 0xAF; -1 discards that so the byte stays 0xF8.
    if (b == kMacMacron) to = -1;
    t.map[b - 0x80] = to < 0 || to == b ? 0 : static_cast<uint8_t>(to);
  }
  t.substitutions[0] = {"\r", "\r\n"};
  // Pi has no 1252 byte, so its map entry is 0 and only this substitution changes it.
  t.substitutions[1] = {"\xB9", "pi"};
  t.substitutions[2] = {nullptr, nullptr};
  return t;
}

constexpr CharsetTable MakeWindowsToMac() {
  CharsetTable t{};
  for (int b = 0x80; b <= 0xFF; ++b) {
    const uint32_t cp = Cp1252(b);
    // Unassigned 1252 bytes have code point 0 and are kept without a search.
    int32_t to = cp ? FindMac(cp) : -1;
    if (b == k1252Macron) to = -1;
    t.map[b - 0x80] = to < 0 || to == b ? 0 : static_cast<uint8_t>(to);
  }
  // Only the pair is replaced; a lone CR or LF stays. Nothing turns "pi" back into 0xB9, so a
  // round trip does not restore that byte.
  t.substitutions[0] = {"\r\n", "\r"};
  t.substitutions[1] = {nullptr, nullptr};
  t.substitutions[2] = {nullptr, nullptr};
  return t;
}

constexpr CharsetTable kMacToWindows = MakeMacToWindows();
constexpr CharsetTable kWindowsToMac = MakeWindowsToMac();

static_assert(kMacToWindows.map[0xDB - 0x80] == 0xA4, "the old currency sign");
static_assert(kMacToWindows.map[kMacRingAbove - 0x80] == kDegreeSign, "ring above to degree");
static_assert(kMacToWindows.map[kMacMacron - 0x80] == 0, "the macron is kept");
static_assert(kMacToWindows.map[0xB0 - 0x80] == 0, "infinity has no counterpart");
static_assert(kMacToWindows.map[0xA5 - 0x80] == 0x95, "bullet");
static_assert(kWindowsToMac.map[0xA4 - 0x80] == 0xDB, "currency sign back");
static_assert(kWindowsToMac.map[0x80 - 0x80] == 0 && kWindowsToMac.map[k1252Macron - 0x80] == 0, "euro, macron kept");
static_assert(kWindowsToMac.map[kDegreeSign - 0x80] == 0xA1, "degree back to the Mac degree sign");

// The directory: entry source x 4 + target.
constexpr std::array<const CharsetTable*, kCharsetCount * kCharsetCount> kDirectory = [] {
  std::array<const CharsetTable*, kCharsetCount * kCharsetCount> d{};
  // Mac to this system is entry 2 x 4 + 3 = 11, and the reverse is 3 x 4 + 2 = 14. The others stay
  // null from the empty initializer.
  d[kCharsetMacintosh * kCharsetCount + kCharsetThisSystem] = &kMacToWindows;
  d[kCharsetThisSystem * kCharsetCount + kCharsetMacintosh] = &kWindowsToMac;
  return d;
}();
static_assert(kDirectory.size() == 16, "a 16-entry directory");

/* The substitution whose source starts the input, or null. */
const CharsetSubstitution* SubstitutionAt(const CharsetTable& table, const char* at, size_t left) {
  for (const CharsetSubstitution& s : table.substitutions) {
    if (!s.source) break;
    const size_t n = std::strlen(s.source);
    // The length test comes first so the comparison cannot read past the input: a CR as the last
    // byte does not match CR LF.
    if (n <= left && at[0] == s.source[0] && std::memcmp(at, s.source, n) == 0) return &s;
  }
  return nullptr;
}

}  // namespace

const CharsetTable* GetCharsetTable(int32_t source, int32_t target) {
  // Both sets are checked before the index is formed, so it is at most 3 x 4 + 3 = 15.
  if (source < 0 || source >= kCharsetCount || target < 0 || target >= kCharsetCount) return nullptr;
  return kDirectory[static_cast<size_t>(source * kCharsetCount + target)];
}

bool HasCharsetTable(int32_t source, int32_t target) { return GetCharsetTable(source, target) != nullptr; }

// Windows "a", CR, LF, "b" to Mac: "a" is only counted; at i = 1 the pair matches, so "a" is
// copied and CR written after it; i moves to 3, "b" follows, and the answer is 3.
size_t ConvertCharset(char* output, int32_t target, const char* input, size_t length, int32_t source,
                      bool* changed) {
  if (changed) *changed = false;
  const CharsetTable* table = GetCharsetTable(source, target);
  if (!table) {
    if (output && length) std::memcpy(output, input, length);
    return length;
  }
  size_t out = 0, i = 0;
  bool differs = false;
  // Emits n bytes for the input from i on; at the first change the unchanged part before it is copied.
  auto emit = [&](const char* bytes, size_t n, bool change) {
    if (change && !differs) {
      differs = true;
      // Up to the first change each step emitted one byte for one, so out equals i here and the
      // copied prefix ends just where the next write goes.
      if (output && i) std::memcpy(output, input, i);
    }
    if (output && differs) std::memcpy(output + out, bytes, n);
    // Counted even when nothing is written, so a measuring call and a writing call give the same
    // length.
    out += n;
  };
  while (i < length) {
    // Substitutions are tried before the map, and a match skips its whole source, so its bytes are
    // not mapped as well.
    if (const CharsetSubstitution* s = SubstitutionAt(*table, input + i, length - i)) {
      const size_t n = std::strlen(s->source);
      emit(s->replacement, std::strlen(s->replacement), true);
      i += n;
      continue;
    }
    const auto byte = static_cast<uint8_t>(input[i]);
    const uint8_t mapped = byte >= 0x80 ? table->map[byte - 0x80] : 0;
    if (mapped != 0 && mapped != byte) {
      const char c = static_cast<char>(mapped);
      emit(&c, 1, true);
    } else {
      emit(input + i, 1, false);
    }
    ++i;
  }
  // Without a change nothing has been written yet, so the input is copied here in one piece.
  if (!differs && output && length) std::memcpy(output, input, length);
  if (changed) *changed = differs;
  return out;
}

int32_t ConvertStringCharset(char** string, size_t length, bool terminate, size_t* lengthOut, int32_t source,
                             int32_t target, uint32_t allocationFlags) {
  // Set first, so the early returns for a null or unchanged string already report the right
  // length.
  if (lengthOut) *lengthOut = length + (terminate ? 1 : 0);
  if (!string || !*string) return 1;
  bool changed = false;
  const size_t n = ConvertCharset(nullptr, target, *string, length, source, &changed);
  if (!changed) return 1;
  // The extra byte for the NUL is allocated even when terminate is off; that flag affects only the
  // reported length.
  auto* copy = static_cast<char*>(EngineAlloc(n + 1, allocationFlags));
  if (!copy) {
    if (lengthOut) *lengthOut = length + (terminate ? 1 : 0);
    return 0;
  }
  ConvertCharset(copy, target, *string, length, source, nullptr);
  copy[n] = '\0';
  // Freed only now because it was the input of the second pass. Other pointers to the old string
  // are invalid from here on.
  EngineFree(*string);
  *string = copy;
  if (lengthOut) *lengthOut = n + (terminate ? 1 : 0);
  return 1;
}

uint32_t MacRomanCodePoint(uint8_t byte) { return byte < 0x80 ? byte : kMacRoman[byte - 0x80]; }

// The five unassigned bytes are not found: U+0081 gives -1, although Windows1252CodePoint turns
// byte 0x81 into U+0081.
int32_t Windows1252ByteOf(uint32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int32_t>(codePoint);
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (Cp1252(b) == codePoint) return b;
  }
  return -1;
}

size_t DecodeMacText(std::string_view bytes, char* output) {
  size_t out = 0;
  auto put = [&](const char* s, size_t n) {
    if (output) std::memcpy(output + out, s, n);
    out += n;
  };
  for (char ch : bytes) {
    const auto byte = static_cast<uint8_t>(ch);
    // CR and pi are handled by hand here, so a change to the substitutions in MakeMacToWindows
    // must be repeated in this chain.
    if (byte == '\r') {
      put("\r\n", 2);
    } else if (byte == kMacPi) {
      put("pi", 2);
    } else if (byte < 0x80) {
      put(&ch, 1);
    } else {
      const uint8_t mapped = kMacToWindows.map[byte - 0x80];
      // 0xA5 maps to 0x95 and becomes the bullet U+2022. 0xB0 has entry 0 and becomes infinity,
      // U+221E. An entry of 0 for a byte equal in both sets gives the same character either way.
      const uint32_t cp = mapped ? Windows1252CodePoint(mapped) : MacRomanCodePoint(byte);
      char utf8[4];
      put(utf8, EncodeUtf8(cp, utf8));
    }
  }
  return out;
}
