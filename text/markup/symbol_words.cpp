#include "text/markup/symbol_words.h"

#include <charconv>

#include "core/base/string_lists.h"
#include "text/markup/markup_language.h"

namespace {

constexpr int kSymbolWordList = 20;

}  // namespace

/*
** List 20 holds pairs of items: a decimal code, then its word. The first
** pair whose code matches gives the word; no match gives "?".
*/
std::string_view SymbolWordOf(int32_t code) {
  const int count = ListItemCount(kSymbolWordList);
  for (int item = 0; item + 1 < count; item += 2) {
    const std::string_view key = ListString(kSymbolWordList, item);
    if (key.empty()) break;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    if (error == std::errc() && end == key.data() + key.size() && value == code) {
      return ListString(kSymbolWordList, item + 1);
    }
  }
  return "?";
}

size_t SymbolCodeWord(int32_t code, MarkupWriteCursor* cursor) {
  const std::string_view word = SymbolWordOf(code);
  if (cursor) WriteMarkupChars(cursor, word);
  return word.size();
}
