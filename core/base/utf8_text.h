// UTF-8 rules for the engine's fixed-size text buffers: every cut falls on a
// character boundary and every copy is NUL-terminated.
#pragma once

#include <cstddef>
#include <string_view>

/*
** The number of bytes of text that fit in maxBytes without splitting a
** character: maxBytes itself when that ends on a boundary, else less.
*/
size_t Utf8FitLength(std::string_view text, size_t maxBytes);

/*
** Copies text into buffer of size bytes, cut on a character boundary to at
** most size - 1 bytes, and NUL-terminates it. Returns the bytes copied. A
** size of 0 writes nothing and returns 0.
*/
size_t CopyUtf8(char* buffer, size_t size, std::string_view text);

/*
** The byte length of the first maxChars characters of text (all of it when it
** is shorter): for limits given in characters ("at most 255 characters").
*/
size_t Utf8PrefixBytes(std::string_view text, size_t maxChars);
