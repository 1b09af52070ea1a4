// The clipboard's block layouts, apart from any clipboard: the script block
// ([u32 h, little-endian][h header bytes][the script]) and text blocks (the
// bytes and a NUL). Blocks read from the clipboard come from other programs
// and are untrusted: every length is checked before it is used. Plain C++
// on the engine (the fuzz targets build it alone).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/base/result_code.h"

namespace winport {

/* The script block of a header and a script; false when the sizes cannot be stored. */
bool BuildScriptBlock(const void* header, int32_t headerLength, const void* script, int32_t scriptLength,
                      std::vector<uint8_t>* block);

/*
** The script of a block in a new engine buffer (its length in *length) and
** the header copied to header (expectedHeader bytes). Null when the block is
** shorter than 4 + expectedHeader bytes, when its stored header length is
** another, or when engine memory is short.
*/
char* ParseScriptBlock(const uint8_t* block, size_t size, int32_t expectedHeader, void* header, int32_t* length);

/* A text block: the bytes and one NUL. */
void BuildTextBlock(const char* text, int32_t length, std::vector<uint8_t>* block);

/*
** The whole block in a new engine buffer one byte longer, the NUL after the
** block's bytes, so an empty block writes nothing before the buffer and a
** text without a NUL keeps its last character; *length the block's size.
** 100 when engine memory is short, 101 for a block too large to hold.
*/
ResultCode CopyClipboardBlock(const uint8_t* block, size_t size, char** buffer, int32_t* length);

}  // namespace winport
