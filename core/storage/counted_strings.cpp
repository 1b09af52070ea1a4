/*
 * Converts text to and from length-prefixed records; either direction can run first without a
 * destination, just to learn the size needed.
 */
#include "core/storage/counted_strings.h"

#include <algorithm>
#include <cstring>

#include "core/base/utf8_text.h"
#include "core/storage/record_header.h"

size_t PackCountedString(std::span<uint8_t> record, std::string_view text, size_t length) {
  if (length == 0 || length > text.size()) length = text.size();
  if (length > kCountedStringMaxLength) length = Utf8FitLength(text, kCountedStringMaxLength);
  size_t stored = CountedStringSize(length);
  if (record.empty()) return stored;
  if (record.size() < stored) return 0;
  StoreLE16(record.data(), static_cast<uint16_t>(length));
  if (length > 0) std::memcpy(record.data() + 2, text.data(), length);
  // One or two zero bytes: length 4 is stored in 8 and leaves 2, length 5 also in 8 and leaves 1.
  std::memset(record.data() + 2 + length, 0, stored - 2 - length);  // the NUL and the padding
  return stored;
}

size_t UnpackCountedString(char* buffer, size_t size, std::span<const uint8_t> record) {
  if (record.size() < 3) return 0;
  size_t length = LoadLE16(record.data());
  // The size is at least 3 here, so the subtraction cannot wrap; length 4 passes with 7 bytes,
  // without padding.
  if (record.size() - 2 < length + 1) return 0;
  if (buffer && size > 0) {
    std::string_view text(reinterpret_cast<const char*>(record.data() + 2), length);
    text = text.substr(0, std::min(text.find('\0'), text.size()));  // stop at an early NUL
    CopyUtf8(buffer, size, text);
  }
  return length + 1;
}
