// The math-symbol character encoding: byte codes of a symbol-charset font and
// the Unicode characters a Unicode face draws for them.
#pragma once

#include <cstdint>

/* The Unicode character of a symbol code, or 0 for a code with no character. */
char16_t SymbolCodeToUnicode(uint8_t code);
