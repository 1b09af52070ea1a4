// Character sets of stored 8-bit text and the conversion between them.
// Sets are numbered 0 to 3 by the platform that wrote a document: 0 and 1
// have no tables, 2 is the Macintosh character set (Mac OS Roman in the
// older form in which 0xDB is the currency sign), 3 is this system's, which
// inside the engine is UTF-8 read as Windows-1252 where the bytes are not
// valid UTF-8 (text/charsets/windows1252.h).
//
// The tables convert bytes to bytes: a 128-byte map of the bytes 0x80-0xFF
// (0, or the byte itself, keeps the byte) and up to two substitutions of a
// byte sequence by another. Only 2 to 3 and 3 to 2 exist.
//
// Text of a set-2 page becomes this system's text in one step from its
// stored bytes (DecodeMacText): a byte that the 2-to-3 map sends to a
// Windows-1252 byte becomes that byte's character, and a byte it keeps for
// want of a counterpart becomes its own Mac OS Roman character, so Mac
// symbols (infinity, less-or-equal, not-equal) stay what they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum CharacterSet : int32_t {
  kCharsetUnknown = 0,
  kCharsetOther = 1,
  kCharsetMacintosh = 2,
  kCharsetThisSystem = 3,
  kCharsetCount = 4,
};

// One sequence substitution: source replaced by replacement (a null source ends a table's list).
struct CharsetSubstitution {
  const char* source;
  const char* replacement;
};

struct CharsetTable {
  uint8_t map[128];                     // bytes 0x80-0xFF; 0 keeps the byte
  CharsetSubstitution substitutions[3];  // ended by a null source
};

/* The table of the directory entry source x 4 + target; null when none exists (or a set is out of range). */
const CharsetTable* GetCharsetTable(int32_t source, int32_t target);

/* Whether a table converts from source to target. */
bool HasCharsetTable(int32_t source, int32_t target);

/*
** Converts length bytes of input from the source set to the target set and
** answers the output's length; with a null output it only measures. Nothing
** is written until the first change: the unchanged part before it is then
** copied. When nothing changes (or no table exists) the whole input is
** copied to an output given. *changed (when given) tells whether anything
** changed. Output and input must not overlap.
*/
size_t ConvertCharset(char* output, int32_t target, const char* input, size_t length, int32_t source,
                      bool* changed);

/*
** Replaces a heap string (EngineAlloc) by its converted copy: *string and
** *lengthOut (the length out includes the NUL when terminate is set) take
** the new string. An unchanged string stays as it is (no copy is made).
** Answers 1, or 0 when memory is short (the old string and length stay).
*/
int32_t ConvertStringCharset(char** string, size_t length, bool terminate, size_t* lengthOut, int32_t source,
                             int32_t target, uint32_t allocationFlags);

/* The Unicode character of a Mac OS Roman byte (older form: 0xDB is the currency sign). */
uint32_t MacRomanCodePoint(uint8_t byte);

/* The Windows-1252 byte of a Unicode character; -1 when 1252 has none. */
int32_t Windows1252ByteOf(uint32_t codePoint);

/*
** The UTF-8 text of set-2 bytes: a byte below 0x80 is itself, CR becomes CR
** LF and the pi byte 0xB9 "pi" (the 2-to-3 substitutions); a byte the map
** sends to a Windows-1252 byte becomes that byte's character; a byte it
** keeps becomes its Mac OS Roman character. With a null output it only
** measures; answers the length.
*/
size_t DecodeMacText(std::string_view bytes, char* output);
