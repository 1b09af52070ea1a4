#include "core/base/utf8_text.h"

#include <cstring>

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

size_t Utf8FitLength(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  size_t n = maxBytes;
  // Step back over continuation bytes so that the cut lands before a lead byte.
  while (n > 0 && IsContinuation(static_cast<unsigned char>(text[n]))) --n;
  return n;
}

size_t CopyUtf8(char* buffer, size_t size, std::string_view text) {
  if (size == 0 || buffer == nullptr) return 0;
  size_t n = Utf8FitLength(text, size - 1);
  if (n > 0) std::memmove(buffer, text.data(), n);  // an empty view may have no data
  buffer[n] = '\0';
  return n;
}

size_t Utf8PrefixBytes(std::string_view text, size_t maxChars) {
  size_t i = 0, chars = 0;
  while (i < text.size() && chars < maxChars) {
    ++i;
    while (i < text.size() && IsContinuation(static_cast<unsigned char>(text[i]))) ++i;
    ++chars;
  }
  return i;
}
