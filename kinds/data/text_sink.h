// A bounded text sink: appends to a buffer of size bytes (or only counts,
// with a null buffer), keeping the full length and cutting on a UTF-8
// character boundary, the buffer always terminated once it has room.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/base/utf8_text.h"

struct TextSink {
  char* buffer;
  int32_t size;
  int32_t length = 0;
  bool cut = false;

  TextSink(char* b, int32_t s) : buffer(b), size(s) {
    if (buffer && size > 0) buffer[0] = '\0';
  }

  void Add(std::string_view text) {
    if (buffer && size > 0 && !cut) {
      const size_t room = static_cast<size_t>(size - 1 - length);
      const size_t n = Utf8FitLength(text, room);
      std::memcpy(buffer + length, text.data(), n);
      buffer[length + static_cast<int32_t>(n)] = '\0';
      if (n < text.size()) cut = true;
    }
    length += static_cast<int32_t>(text.size());
  }
};
