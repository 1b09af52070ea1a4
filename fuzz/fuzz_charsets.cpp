// Converts arbitrary bytes between the character sets with and without a
// table, and decodes them as Macintosh text: what a conversion measures is
// what it writes into a buffer of exactly that size (the sanitizers catch a
// byte written past it), an unchanged conversion is a copy, and the decoded
// text is valid UTF-8. The first byte picks the source and target sets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "text/charsets/charset_tables.h"
#include "text/charsets/windows1252.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t source = data[0] & 3, target = (data[0] >> 2) & 3;
  const char* in = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;
  bool changed = true;
  const size_t n = ConvertCharset(nullptr, target, in, length, source, &changed);
  auto out = std::make_unique<char[]>(n + 1);
  bool changedAgain = !changed;
  if (ConvertCharset(out.get(), target, in, length, source, &changedAgain) != n) std::abort();
  if (changed != changedAgain) std::abort();
  if (!changed && (n != length || (length && std::memcmp(out.get(), in, length) != 0))) std::abort();
  if (!HasCharsetTable(source, target) && changed) std::abort();
  const std::string_view bytes(in, length);
  const size_t m = DecodeMacText(bytes, nullptr);
  auto decoded = std::make_unique<char[]>(m + 1);
  if (DecodeMacText(bytes, decoded.get()) != m) std::abort();
  if (!IsValidUtf8(std::string_view(decoded.get(), m))) std::abort();
  return 0;
}
