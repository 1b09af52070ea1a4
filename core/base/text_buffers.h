// Small helpers for the engine's NUL-terminated text buffers.
#pragma once

#include <cstddef>
#include <string_view>

/* The length in bytes of a NUL-terminated text; 0 for null. */
size_t StringLength(const char* text);

/* Empties the buffer and returns it. */
char* ClearText(char* buffer);

inline constexpr size_t kMaxTextCharacters = 255;

/*
** Copies at most 255 characters of text into buffer (size bytes), cut on a
** character boundary, and terminates it. Returns the bytes copied.
*/
size_t CopyString255(char* buffer, size_t size, std::string_view text);
