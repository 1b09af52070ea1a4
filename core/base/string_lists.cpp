/*
 * Finds strings by list and item number in compiled-in tables and copies them into callers'
 * buffers. ListItemCount supplies the bound for ListString, and both buffer copies go through
 * ListString. LoadSeparatorStrings packs three items into one static buffer, and
 * GetSeparatorStrings hands out a reference to the pointers and lengths it recorded.
 */
#include "core/base/string_lists.h"

#include "core/base/utf8_text.h"
#include "resources/string_data.h"

namespace {

constexpr int kSeparatorList = 3;
constexpr int kRangeSeparatorItem = 29;
constexpr int kEllipsisItem = 30;
constexpr int kPiTextItem = 31;
constexpr int kBuildTagList = 23;
constexpr int kBuildTagItem = 4;
constexpr std::string_view kBuildTag = "Win_0516_";

char g_separatorBuffer[40];
SeparatorStrings g_separators = {g_separatorBuffer, 0, g_separatorBuffer, 0, g_separatorBuffer, 0};

}  // namespace

int ListItemCount(int list) {
  if (list < 0 || list >= kStringListCount) return 0;
  return kStringListRanges[list].last - kStringListRanges[list].first + 1;
}

std::string_view ListString(int list, int item) {
  // A list outside the table has a count of 0, so this test also rejects a bad list before the
  // tables are indexed.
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

bool LoadStringListTable() {
  for (int list = 0; list < kStringListCount; ++list) {
    const StringListRange& r = kStringListRanges[list];
    if (r.last < r.first) return false;
    if (list > 0 && r.first <= kStringListRanges[list - 1].last) return false;
  }
  return true;
}

bool LoadSeparatorStrings() {
  char* at = g_separatorBuffer;
  size_t room = sizeof g_separatorBuffer;
  auto load = [&](int item, const char** text, size_t* length) {
    if (room == 0) {  // the buffer is full: the string stays empty
      *text = "";
      *length = 0;
      return;
    }
    *text = at;
    *length = GetListStringN(kSeparatorList, item, at, room);
    // Steps over the text and its NUL. The copy is at most room - 1 bytes, so room cannot wrap
    // below 0: a 3-byte string in 40 bytes leaves 36.
    at += *length + 1;
    room -= *length + 1;
  };
  load(kRangeSeparatorItem, &g_separators.range, &g_separators.rangeLength);
  load(kEllipsisItem, &g_separators.ellipsis, &g_separators.ellipsisLength);
  load(kPiTextItem, &g_separators.pi, &g_separators.piLength);
  return CheckResourceBuildTag();
}

const SeparatorStrings& GetSeparatorStrings() { return g_separators; }

bool CheckResourceBuildTag() { return ListString(kBuildTagList, kBuildTagItem) == kBuildTag; }
