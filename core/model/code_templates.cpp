/*
 * Fills a caret template in one left-to-right pass, alternating a literal run with the code after
 * it. A literal that has to be cut ends the pass, while a code whose text does not fit is dropped
 * and the pass goes on.
 */
#include "core/model/code_templates.h"

#include <algorithm>
#include <cstring>

#include "core/base/utf8_text.h"
#include "core/model/type_hierarchy.h"

size_t ExpandCodeTemplate(std::string_view pattern, const std::string_view texts[3], int32_t typeWord, char* buffer,
                          size_t size, size_t limit) {
  if (size == 0) return 0;
  // One byte is held back for the terminator; a size of 0 would wrap here.
  size_t room = std::min(size - 1, limit), out = 0;
  size_t i = 0;
  while (i < pattern.size()) {
    size_t caret = pattern.find('^', i);
    size_t end = caret == std::string_view::npos ? pattern.size() : caret;
    std::string_view literal = pattern.substr(i, end - i);
    size_t n = Utf8FitLength(literal, room - out);
    if (n) std::memcpy(buffer + out, literal.data(), n);
    out += n;
    if (n < literal.size()) break;
    if (caret == std::string_view::npos || caret + 1 >= pattern.size()) break;
    char letter = pattern[caret + 1];
    i = caret + 2;
    int form = 0;
    // Without a letter a-z after it, the bar stays literal text.
    if (i + 1 < pattern.size() && pattern[i] == '|' && pattern[i + 1] >= 'a' && pattern[i + 1] <= 'z') {
      form = pattern[i + 1] - 'a';
      i += 2;
    }
    std::string_view text;
    char name[256];
    if (letter == 'C' && typeWord >= 0) {
      // Word 5 gives type 5 / 2 + 1 = 3, several.
      size_t length = TypeName(typeWord / 2 + 1, (typeWord & 1) != 0, form, name, sizeof name);
      text = std::string_view(name, length);
    } else if (letter >= 'A' && letter <= 'C') {
      text = texts[letter - 'A'];
    }
    // Later codes count as their raw characters, not their texts: in "^A-^B" the rest after ^A is
    // 3.
    size_t rest = pattern.size() - i;
    if (!text.empty() && out + text.size() + rest <= room) {
      std::memcpy(buffer + out, text.data(), text.size());
      out += text.size();
    }
  }
  buffer[out] = '\0';
  return out;
}
