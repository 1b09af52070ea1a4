// Counted strings inside stored records: a u16 length (little-endian), the
// text, a NUL, and one zero byte of padding when needed to make the total
// even. The stored size is length + 3 rounded up to even: length + 4 for an
// even length, length + 3 for an odd one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

inline constexpr size_t kCountedStringMaxLength = 0xFFFF;

/* The stored size of a counted string of length bytes. */
constexpr size_t CountedStringSize(size_t length) { return (length + 4) & ~size_t{1}; }

/*
** Packs text as a counted string. A length of 0 means the text's own
** length; a length beyond the text is taken as the text's length, and one
** beyond 65535 bytes is cut on a character boundary. With an empty record
** nothing is written (a measure); otherwise the record must hold the stored
** size. Returns the stored size, or 0 when a non-empty record is too small.
*/
size_t PackCountedString(std::span<uint8_t> record, std::string_view text, size_t length = 0);

/*
** Reads the counted string at the start of record. The record must hold the
** length word, the text and its NUL (the padding byte may be missing at the
** very end of the data). With a buffer of size bytes, copies the text with
** its NUL, cut on a character boundary when it does not fit. Returns the
** stored length + 1 (the room the whole text needs), or 0 when the record is
** too short for the length it states (damaged data).
*/
size_t UnpackCountedString(char* buffer, size_t size, std::span<const uint8_t> record);
