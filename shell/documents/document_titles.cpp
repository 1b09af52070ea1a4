#include "shell/documents/document_titles.h"

#include <string_view>

#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"

namespace {

constexpr int kTitleList = 3;
constexpr int kUntitledItem = 7;   // "未命名 %d"
constexpr int kCopyItem = 8;       // "%.*s 的副本"
constexpr int kNumberedCopyItem = 9;  // "%.*s 的副本 %d"
constexpr size_t kExtensionLength = 4;
constexpr std::string_view kNamePart = "%.*s";
constexpr std::string_view kNumberPart = "%d";

/*
** The format of a list item around its name part: what stands before and
** after "%.*s", and after "%d" when there is one. The formats are read
** from the string list, so only the places of the two parts are fixed.
*/
struct CopyFormat {
  std::string before;
  std::string between;  // after the name, up to the number (or the end)
  std::string after;    // after the number
};

CopyFormat SplitFormat(std::string_view format) {
  CopyFormat f;
  size_t name = format.find(kNamePart);
  if (name == std::string_view::npos) {
    f.between = std::string(format);
    return f;
  }
  f.before = std::string(format.substr(0, name));
  std::string_view rest = format.substr(name + kNamePart.size());
  size_t number = rest.find(kNumberPart);
  f.between = std::string(rest.substr(0, number));
  if (number != std::string_view::npos) f.after = std::string(rest.substr(number + kNumberPart.size()));
  return f;
}

/* before + name cut to what the width leaves + between + number + after + extension. */
std::string Compose(const CopyFormat& f, const std::string& name, const std::string& number,
                    const std::string& extension, size_t width) {
  size_t fixed = f.before.size() + f.between.size() + number.size() + f.after.size() + extension.size() + 1;
  size_t room = width > fixed ? width - fixed : 0;
  std::string text = f.before + name.substr(0, Utf8FitLength(name, room)) + f.between + number + f.after;
  return text + extension;
}

/*
** Where a four-character extension starts: the name has at least five
** characters and the fourth from the end is a dot; npos otherwise.
*/
size_t ExtensionStart(const std::string& name) {
  size_t at = name.size(), chars = 0;
  while (at > 0 && chars < kExtensionLength) {
    --at;
    if ((static_cast<unsigned char>(name[at]) & 0xC0) != 0x80) ++chars;
  }
  if (chars < kExtensionLength || at == 0 || name[at] != '.') return std::string::npos;
  return at;
}

}  // namespace

std::string NextUntitledName(int32_t* counter, size_t width, const NameFreeFn& nameFree) {
  std::string format(ListString(kTitleList, kUntitledItem));
  size_t number = format.find(kNumberPart);
  for (;;) {
    ++*counter;
    std::string name = format;
    if (number != std::string::npos) name.replace(number, kNumberPart.size(), std::to_string(*counter));
    name.resize(Utf8FitLength(name, width > 0 ? width - 1 : 0));
    if (!nameFree || nameFree(name)) return name;
  }
}

std::string MakeCopyName(const std::string& name, size_t width, const NameFreeFn& nameFree) {
  std::string stem = name, extension;
  size_t at = ExtensionStart(name);
  if (at != std::string::npos) {
    extension = name.substr(at);
    stem.resize(at);
  }
  std::string candidate = Compose(SplitFormat(ListString(kTitleList, kCopyItem)), stem, {}, extension, width);
  CopyFormat numbered = SplitFormat(ListString(kTitleList, kNumberedCopyItem));
  for (int32_t n = 2; nameFree && !nameFree(candidate); ++n) {
    candidate = Compose(numbered, stem, std::to_string(n), extension, width);
  }
  return candidate;
}
