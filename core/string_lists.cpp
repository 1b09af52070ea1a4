/*
 * Looks strings up by list and item number; the item count bounds the table read, so a bad number
 * gives empty text.
 */
#include "core/string_lists.h"

#include "core/utf8_text.h"
#include "resources/string_data.h"

int ListItemCount(int list) {
  if (list < 0 || list >= kStringListCount) return 0;
  // Both ends of the range count: ids 10 to 12 make 3 items.
  return kStringListRanges[list].last - kStringListRanges[list].first + 1;
}

std::string_view ListString(int list, int item) {
  if (item < 0 || item >= ListItemCount(list)) return {};
  const char* text = kStringListItems[list][item];
  return text ? std::string_view(text) : std::string_view();
}

size_t GetListStringN(int list, int item, char* buffer, size_t size) {
  return CopyUtf8(buffer, size, ListString(list, item));
}

size_t GetListString(int list, int item, char (&buffer)[256]) {
  return GetListStringN(list, item, buffer, sizeof buffer);
}
