// UTF-8 validity and the Windows-1252 fallback: text stored by the Windows
// build is in code page 1252; text that is not valid UTF-8 is taken as 1252
// and converted, so such text still reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/* The length of the valid UTF-8 sequence at the start of the bytes (1-4), or 0 when there is none. */
size_t Utf8SequenceLength(std::string_view bytes);

/* True when the bytes are valid UTF-8 throughout. */
bool IsValidUtf8(std::string_view bytes);

/* The Unicode code point of a Windows-1252 byte. */
uint32_t Windows1252CodePoint(uint8_t byte);

/* Writes the UTF-8 form of a code point into out (room for 4) and answers its length. */
size_t EncodeUtf8(uint32_t codePoint, char* out);

/*
** Converts bytes to valid UTF-8: valid sequences are kept, every other byte
** is taken as a Windows-1252 character. Writes into out (which must hold
** Utf8FromMixedLength(bytes) bytes) and answers the length written.
*/
size_t Utf8FromMixed(std::string_view bytes, char* out);
size_t Utf8FromMixedLength(std::string_view bytes);
