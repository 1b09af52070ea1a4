// Reads counted strings from arbitrary bytes, one after another, into a
// small buffer and a large one: a stated length beyond the data must be
// refused, a copy must stay inside its buffer and stay terminated, and a
// string that reads must pack back to the same stored size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <span>

#include "core/storage/counted_strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> rest(data, size);
  while (!rest.empty()) {
    char small[7];
    char large[512];
    size_t need = UnpackCountedString(small, sizeof small, rest);
    if (need == 0) break;
    if (need != UnpackCountedString(large, sizeof large, rest)) std::abort();
    if (std::strlen(small) >= sizeof small || std::strlen(large) >= sizeof large) std::abort();
    size_t stored = CountedStringSize(need - 1);
    if (need + 2 > rest.size()) std::abort();  // the text and its NUL lie inside the data
    if (need - 1 < sizeof large && std::strlen(large) == need - 1 &&
        PackCountedString({}, std::string_view(large)) != stored) {
      std::abort();
    }
    rest = rest.subspan(std::min(stored, rest.size()));
  }
  return 0;
}
