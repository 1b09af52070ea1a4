/*
 * Checks UTF-8 and turns mixed bytes into valid UTF-8, reading what is not UTF-8 as Windows-1252.
 * Utf8SequenceLength judges one sequence at a time and drives both the validity check and the two
 * mixed converters. Of these, Utf8FromMixedLength gives the buffer size that Utf8FromMixed then
 * fills, so the two must keep the same branches.
 */
#include "text/charsets/windows1252.h"

namespace {

// Code points of the bytes 0x80-0x9F; the five unassigned bytes keep their
// C1 control code points.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

size_t Utf8SequenceLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  // Lead bytes start at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms. A sequence cut
  // off by the end of the bytes gives 0.
  if (c >= 0xC2 && c <= 0xDF) return n >= 2 && Continuation(p[1]) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (n < 3 || !Continuation(p[1]) || !Continuation(p[2])) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    if (c == 0xED && p[1] >= 0xA0) return 0;  // surrogates
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (n < 4 || !Continuation(p[1]) || !Continuation(p[2]) || !Continuation(p[3])) return 0;
    if (c == 0xF0 && p[1] < 0x90) return 0;   // overlong
    if (c == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  // Reached by a stray continuation byte, 0xC0, 0xC1 and 0xF5 to 0xFF.
  return 0;
}

bool IsValidUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t k = Utf8SequenceLength(bytes);
    // Leaving here also keeps the loop finite, since removing 0 bytes would repeat forever.
    if (k == 0) return false;
    bytes.remove_prefix(k);
  }
  return true;
}

uint32_t Windows1252CodePoint(uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

size_t EncodeUtf8(uint32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

size_t Utf8FromMixedLength(std::string_view bytes) {
  size_t total = 0;
  char scratch[4];
  while (!bytes.empty()) {
    const size_t k = Utf8SequenceLength(bytes);
    if (k > 0) {
      total += k;
      bytes.remove_prefix(k);
    } else {
      // Only the length counts; scratch is overwritten each time.
      total += EncodeUtf8(Windows1252CodePoint(static_cast<uint8_t>(bytes[0])), scratch);
      bytes.remove_prefix(1);
    }
  }
  return total;
}

size_t Utf8FromMixed(std::string_view bytes, char* out) {
  size_t at = 0;
  while (!bytes.empty()) {
    const size_t k = Utf8SequenceLength(bytes);
    if (k > 0) {
      for (size_t i = 0; i < k; ++i) out[at++] = bytes[i];
      bytes.remove_prefix(k);
    } else {
      // Just one byte is taken as 1252, then the scan tries again at the next. E9 followed by "a"
      // is no sequence, so E9 becomes C3 A9 and "a" is kept.
      at += EncodeUtf8(Windows1252CodePoint(static_cast<uint8_t>(bytes[0])), out + at);
      bytes.remove_prefix(1);
    }
  }
  return at;
}
