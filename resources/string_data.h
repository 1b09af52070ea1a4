// The compiled-in string lists, generated from resources/strings.txt.
#pragma once

#include <cstdint>

inline constexpr int kStringListCount = 24;

struct StringListRange {
  uint16_t first;  // string id of item 0
  uint16_t last;   // string id of the last item
};

extern const StringListRange kStringListRanges[kStringListCount];
// kStringListItems[list][item]: the UTF-8 text, or null for a missing item.
extern const char* const* const kStringListItems[kStringListCount];
