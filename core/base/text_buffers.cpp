/*
 * Helpers for C strings that accept null pointers; the copy is limited first by characters, then
 * by buffer bytes.
 */
#include "core/base/text_buffers.h"

#include <cstring>

#include "core/base/utf8_text.h"

size_t StringLength(const char* text) { return text ? std::strlen(text) : 0; }

char* ClearText(char* buffer) {
  if (buffer) buffer[0] = '\0';
  return buffer;
}

size_t CopyString255(char* buffer, size_t size, std::string_view text) {
  return CopyUtf8(buffer, size, text.substr(0, Utf8PrefixBytes(text, kMaxTextCharacters)));
}
