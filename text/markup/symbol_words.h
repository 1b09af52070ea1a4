// The words that stand for symbol codes in plain text ("pi" for the code of
// pi, "Angle " for the angle sign, ...), from string list 20.
#pragma once

#include <cstdint>
#include <string_view>

struct MarkupWriteCursor;

/* The word of a symbol code: the word paired with its decimal code in string list 20, else "?". */
std::string_view SymbolWordOf(int32_t code);

/* Writes the word at the cursor (when given) and answers its length. */
size_t SymbolCodeWord(int32_t code, MarkupWriteCursor* cursor);
