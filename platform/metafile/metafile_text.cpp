/*
 * Converts text between UTF-8, UTF-16 and the two 8-bit code pages of Windows metafiles. The
 * Unicode forms are decoded and built by hand one code point at a time, with U+FFFD for malformed
 * input; the code pages go through four iconv converters kept for the life of the process.
 * Code-page conversion first tries the whole text and goes piece by piece only when that fails, so
 * one bad character does not lose the rest. The converters are shared and hold state, so calls
 * that use them must not overlap between threads.
 */
#include "platform/metafile/metafile_text.h"

#include <iconv.h>

namespace metafile {

namespace {

/* Decodes one UTF-8 character at i (advancing i); U+FFFD for a malformed one. */
char32_t NextCodePoint(std::string_view s, size_t* i) {
  const uint8_t c = static_cast<uint8_t>(s[*i]);
  const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (extra == 0) {
    ++*i;
    return c;
  }
  // A stray continuation byte or a character cut off by the end uses up one byte only, so decoding
  // resumes at the very next byte.
  if (extra < 0 || s.size() - *i <= static_cast<size_t>(extra)) {
    ++*i;
    return U'\uFFFD';
  }
  // The mask keeps the payload bits of the lead byte. For E4 BD A0, extra is 2 and the mask 0x0F,
  // giving 4, then 0x13D, then U+4F60.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const uint8_t t = static_cast<uint8_t>(s[*i + k]);
    if ((t & 0xC0) != 0x80) {
      ++*i;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (t & 0x3F);
  }
  *i += static_cast<size_t>(extra) + 1;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return U'\uFFFD';
  return cp;
}

void AppendUtf16(char32_t cp, std::u16string* out) {
  if (cp < 0x10000) {
    out->push_back(static_cast<char16_t>(cp));
  } else {
    // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
    cp -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// One converter per direction and code page, opened on first use.
struct Converter {
  const char* to;
  const char* from;
  iconv_t cd = reinterpret_cast<iconv_t>(-1);

  /* Converts the whole input; false (nothing appended) when a character has no code. */
  bool Convert(std::string_view in, std::string* out) {
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Returns the descriptor to its initial state, since an earlier conversion may have stopped in
    // the middle of a character.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Four output bytes for each input byte cover these conversions; a single Windows-1252 byte
    // needs at most three in UTF-8.
    std::string buffer(in.size() * 4 + 8, '\0');
    char* source = const_cast<char*>(in.data());
    size_t left = in.size();
    char* target = buffer.data();
    size_t room = buffer.size();
    // The output goes to a separate buffer, so a failure part way leaves out as it was.
    if (iconv(cd, &source, &left, &target, &room) == static_cast<size_t>(-1)) return false;
    out->append(buffer.data(), buffer.size() - room);
    return true;
  }
};

Converter g_toWestern{"WINDOWS-1252", "UTF-8"};
Converter g_toChinese{"CP936", "UTF-8"};
Converter g_fromWestern{"UTF-8", "WINDOWS-1252"};
Converter g_fromChinese{"UTF-8", "CP936"};

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input, as no character takes more UTF-16 units than it had UTF-8 bytes.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) AppendUtf16(NextCodePoint(text, &i), &out);
  return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t u = units[i];
    // A high surrogate counts only with a low one right after it; a lone half becomes U+FFFD
    // below.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = U'\uFFFD';
    }
    AppendUtf8(u, &out);
  }
  return out;
}

void TextUnitsWithAdvances(std::string_view text, std::span<const int32_t> extents, bool symbolBytes,
                           std::u16string* units, std::vector<uint32_t>* advances) {
  units->clear();
  advances->clear();
  int32_t before = 0;
  auto extentAt = [&](size_t byte) { return byte < extents.size() ? extents[byte] : before; };
  for (size_t i = 0; i < text.size();) {
    char32_t cp = symbolBytes ? static_cast<uint8_t>(text[i++]) : NextCodePoint(text, &i);
    // Extents are running totals indexed by byte, and i - 1 is the character's last byte. For a
    // one-byte and a three-byte character with extents 8, 24, 24, 24, the advances are 8 and 16.
    // Missing or falling extents give 0.
    int32_t after = extentAt(i - 1);
    uint32_t advance = static_cast<uint32_t>(after > before ? after - before : 0);
    size_t first = units->size();
    AppendUtf16(cp, units);
    advances->push_back(advance);
    // The second half of a surrogate pair gets advance 0, which keeps both lists the same length
    // without widening the text.
    if (units->size() - first == 2) advances->push_back(0);
    before = after;
  }
}

std::string EncodeForWindowsMetafile(std::string_view utf8, uint8_t* charset) {
  std::string out;
  // One character set must serve the whole text, so a single character outside Windows-1252 moves
  // all of it to code page 936.
  if (g_toWestern.Convert(utf8, &out)) {
    *charset = kCharsetWestern;
    return out;
  }
  out.clear();
  *charset = kCharsetChinese;
  if (g_toChinese.Convert(utf8, &out)) return out;
  out.clear();
  for (size_t i = 0; i < utf8.size();) {
    size_t start = i;
    NextCodePoint(utf8, &i);
    // Start and i mark exactly one character, or one malformed byte, so each failure costs a
    // single "?".
    if (!g_toChinese.Convert(utf8.substr(start, i - start), &out)) out.push_back('?');
  }
  return out;
}

std::string DecodeWindowsMetafileText(std::string_view bytes, uint8_t charset) {
  Converter& c = charset == kCharsetChinese ? g_fromChinese : g_fromWestern;
  std::string out;
  if (c.Convert(bytes, &out)) return out;
  // A byte without a code (or a cut double-byte character) becomes U+FFFD, one at a time.
  out.clear();
  for (size_t i = 0; i < bytes.size();) {
    // From 0x81 up a byte is taken as the first of a pair. If the pair has no code, both bytes are
    // consumed and give one U+FFFD.
    size_t take = (charset == kCharsetChinese && static_cast<uint8_t>(bytes[i]) >= 0x81 && i + 1 < bytes.size()) ? 2 : 1;
    if (!c.Convert(bytes.substr(i, take), &out)) AppendUtf8(U'\uFFFD', &out);
    i += take;
  }
  return out;
}

}  // namespace metafile
