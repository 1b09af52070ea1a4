/*
 * Expands caret codes in templates into bounded buffers and offers two small helpers for such
 * strings. Both expanders alternate between copying literal text up to the next caret and fetching
 * the text of the code behind it. ExpandCaretTemplate asks a call-out, first for the length and
 * then for the bytes, can run as a pure measuring pass, and marks cuts with an ellipsis.
 * ExpandMessageTemplate takes its texts from an argument array and drops a code that does not fit.
 * String list 3 supplies the ellipsis and the separator before form letters.
 */
#include "text/labels/templates.h"

#include <algorithm>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "text/labels/auto_labels.h"

namespace {

constexpr int kSeparatorList = 3;
constexpr int kEllipsisItem = 30;
constexpr int kVariantSeparatorItem = 48;
constexpr size_t kScratchBytes = 256;

/* The index of the form letter after a code ("^A|b" gives 1), and how many template bytes it took. */
int32_t ReadForm(std::string_view pattern, size_t at, char separator, size_t* used) {
  *used = 0;
  // Only a separator followed by a lower-case letter is consumed. In "^A|B" the form is 0 and "|B"
  // stays in the template as literal text.
  if (at + 1 < pattern.size() && pattern[at] == separator && pattern[at + 1] >= 'a' && pattern[at + 1] <= 'z') {
    *used = 2;
    return pattern[at + 1] - 'a';
  }
  return 0;
}

/* Moves a byte offset back to the start of the character it falls in. */
size_t CharacterStart(const char* text, size_t at) {
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

// A block for a code's text: a stack buffer, or engine memory for longer texts.
class CodeText {
 public:
  // Lengths up to 256 use the inline array. Above that data() is null when the allocation fails,
  // so callers must test it before writing.
  explicit CodeText(int32_t length) : length_(length) {
    if (length_ > static_cast<int32_t>(sizeof inline_)) {
      heap_ = static_cast<char*>(EngineAlloc(static_cast<size_t>(length_), 0));
    }
  }
  ~CodeText() { EngineFree(heap_); }
  // A copy would share heap_, and both destructors would free the same block.
  CodeText(const CodeText&) = delete;
  CodeText& operator=(const CodeText&) = delete;
  char* data() { return length_ > static_cast<int32_t>(sizeof inline_) ? heap_ : inline_; }

 private:
  int32_t length_;
  char inline_[kScratchBytes];
  char* heap_ = nullptr;
};

}  // namespace

int32_t ExpandCaretTemplate(std::string_view pattern, bool cutAnywhere, int32_t limit, char* buffer,
                            CaretCodeCallout callout, void* context) {
  const bool writing = buffer && limit > 0;
  const std::string_view ellipsis = ListString(kSeparatorList, kEllipsisItem);
  const char separator = ListString(kSeparatorList, kVariantSeparatorItem).empty()
                             ? '|'
                             : ListString(kSeparatorList, kVariantSeparatorItem)[0];
  int32_t total = 0;
  bool overflow = false;
  // Relies on total not exceeding limit while writing; a negative difference would turn into a
  // huge size_t and defeat the bound checks.
  auto room = [&] { return static_cast<size_t>(limit - total); };
  auto write = [&](std::string_view text) {
    if (text.empty()) return;
    std::memcpy(buffer + total, text.data(), text.size());
    total += static_cast<int32_t>(text.size());
  };
  size_t i = 0;
  while (i < pattern.size() && !overflow) {
    const size_t caret = pattern.find('^', i);
    const size_t end = caret == std::string_view::npos ? pattern.size() : caret;
    const std::string_view literal = pattern.substr(i, end - i);
    if (writing) {
      const size_t n = Utf8FitLength(literal, room());
      write(literal.substr(0, n));
      if (n < literal.size()) overflow = true;
    } else {
      total += static_cast<int32_t>(literal.size());
    }
    // A caret at the very end has no code letter and is dropped: "50^" gives "50".
    if (overflow || caret == std::string_view::npos || caret + 1 >= pattern.size()) break;
    const char code = pattern[caret + 1];
    i = caret + 2;
    size_t used = 0;
    const int32_t form = pattern.size() - caret >= 4 ? ReadForm(pattern, i, separator, &used) : 0;
    i += used;
    // Asks for the length alone; a missing call-out or a negative answer counts as empty text.
    const int32_t length = callout ? std::max(0, callout(code, form, context, 0, nullptr)) : 0;
    if (!writing) {
      total += length;
      continue;
    }
    CodeText scratch(length);
    std::string_view text;
    if (length > 0 && scratch.data()) {
      // The answer is ignored and length bytes are taken, so the call-out must fill exactly the
      // length it reported before, or leftover scratch bytes would enter the text.
      callout(code, form, context, length, scratch.data());
      text = std::string_view(scratch.data(), static_cast<size_t>(length));
    }
    // Counts the raw template bytes still to come, codes included, not their expanded length.
    // Without cutAnywhere, room 10, a text of 7 and a rest of 4 would need 11 bytes, so the
    // ellipsis goes in instead of the text.
    const size_t rest = pattern.size() - i;
    if (cutAnywhere) {
      const size_t n = Utf8FitLength(text, room());
      write(text.substr(0, n));
      if (n < text.size()) overflow = true;
    } else if (room() >= text.size() + rest) {
      write(text);
    } else if (room() >= ellipsis.size()) {
      write(ellipsis);
    } else {
      overflow = true;
    }
    if (total >= limit) {
      overflow = i < pattern.size();  // cut short: the rest would not fit
      break;
    }
  }
  if (overflow && writing && static_cast<size_t>(limit) >= ellipsis.size()) {
    // With limit 10, total 10 and a three-byte ellipsis the cut starts at 7. If byte 7 continues a
    // character begun at 6, it moves back to 6 and the result has 9 bytes.
    size_t at = std::min(static_cast<size_t>(total), static_cast<size_t>(limit) - ellipsis.size());
    at = CharacterStart(buffer, at);
    std::memcpy(buffer + at, ellipsis.data(), ellipsis.size());
    total = static_cast<int32_t>(at + ellipsis.size());
  }
  if (writing) buffer[total] = '\0';
  return total;
}

namespace {

/* The text of one argument in the form; view into the argument, the string lists or the scratch buffer. */
std::string_view ArgumentText(std::span<const MessageArgument> arguments, int32_t index, int32_t form,
                              char (&scratch)[kScratchBytes]) {
  // A letter before 'A' gives a negative index and one past the arguments too large an index; both
  // yield empty text, so the code vanishes from the result.
  if (index < 0 || static_cast<size_t>(index) >= arguments.size()) return {};
  const MessageArgument& a = arguments[static_cast<size_t>(index)];
  switch (a.type) {
    case kArgumentText:
    case kArgumentTextToo:
      return a.pointer ? std::string_view(static_cast<const char*>(a.pointer)) : std::string_view{};
    case kArgumentListItem: return ListString(a.first, a.second & 0xFFFF);
    case kArgumentTypeName: {
      const size_t n = TypeName(a.first, a.second != 0, form, scratch, sizeof scratch);
      // The length is capped at 255, so the view stays inside scratch even if TypeName reports
      // more.
      return std::string_view(scratch, std::min(n, sizeof scratch - 1));
    }
    case kArgumentTypeAndLabel: {
      auto* object = static_cast<SketchObject*>(const_cast<void*>(a.pointer));
      if (!object) return {};
      GetTypeAndLabelText(object, form, a.first, scratch, sizeof scratch, true);
      return std::string_view(scratch);
    }
    case kArgumentLabel: {
      auto* object = static_cast<SketchObject*>(const_cast<void*>(a.pointer));
      return object ? GetLabelText(object, a.first) : std::string_view{};
    }
    default: return {};
  }
}

}  // namespace

size_t ExpandMessageTemplate(std::string_view pattern, char* buffer, std::span<const MessageArgument> arguments,
                             size_t size) {
  if (!buffer || size == 0) return 0;
  const size_t room = size - 1;
  const std::string_view separators = ListString(kSeparatorList, kVariantSeparatorItem);
  const char separator = separators.empty() ? '|' : separators[0];
  size_t out = 0, i = 0;
  while (i < pattern.size()) {
    const size_t caret = pattern.find('^', i);
    const size_t end = caret == std::string_view::npos ? pattern.size() : caret;
    const std::string_view literal = pattern.substr(i, end - i);
    const size_t n = Utf8FitLength(literal, room - out);
    if (n > 0) std::memcpy(buffer + out, literal.data(), n);
    out += n;
    if (n < literal.size() || caret == std::string_view::npos || caret + 1 >= pattern.size()) break;
    const char letter = pattern[caret + 1];
    i = caret + 2;
    size_t used = 0;
    const int32_t form = ReadForm(pattern, i, separator, &used);
    i += used;
    char scratch[kScratchBytes];
    // The view may point into scratch, which lives for one pass of the loop, so it has to be
    // copied before the next code is read.
    const std::string_view text = ArgumentText(arguments, letter - 'A', form, scratch);
    const size_t rest = pattern.size() - i;
    // Room is kept for the raw rest of the template, so the words after a code survive a long
    // name. With room 20, 12 bytes written, a text of 6 and a rest of 5, 23 bytes would be needed;
    // the text is left out and the rest follows at 12.
    if (!text.empty() && out + text.size() + rest <= room) {
      std::memcpy(buffer + out, text.data(), text.size());
      out += text.size();
    }
  }
  buffer[out] = '\0';
  return out;
}

size_t AppendBounded(char* buffer, size_t size, std::string_view text, size_t count) {
  if (!buffer || size == 0) return 0;
  // A buffer without a NUL within size gives a length equal to size and counts as full, so nothing
  // beyond it is read or written.
  const size_t length = strnlen(buffer, size);
  if (length + 1 >= size) return 0;
  const std::string_view wanted = count == 0 ? text : text.substr(0, std::min(count, text.size()));
  const size_t n = Utf8FitLength(wanted, size - 1 - length);
  if (n > 0) std::memcpy(buffer + length, wanted.data(), n);
  buffer[length + n] = '\0';
  return n;
}

bool FindCharInListString(char32_t character, int list, int item, int32_t* position) {
  const std::string_view s = ListString(list, item);
  int32_t index = 0;
  // index counts characters while i counts bytes: after one two-byte character, the next one is at
  // position 1 although its byte offset is 2.
  for (size_t i = 0; i < s.size(); ++index) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Strips the length bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three and
    // 0x07 for four.
    char32_t c = n == 1 ? lead : lead & (0x3F >> (n - 1));
    for (size_t k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (c == character) {
      if (position) *position = index;
      return true;
    }
    i += n;
  }
  return false;
}
