#include "shell/controls/font_size_field.h"

#include <algorithm>
#include <climits>

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

/*
** Reads [sign] digits [. digits] or [sign] . digits by hand rather than
** with strtod, which would also take exponents, hexadecimal numbers and
** "inf". The value is kept as a double and bounded before it becomes an
** integer.
*/
int32_t ReadSizeText(std::string_view text) {
  size_t i = 0, n = text.size();
  while (i < n && Blank(text[i])) ++i;
  while (n > i && Blank(text[n - 1])) --n;
  if (i == n) return kSizeFieldEmpty;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  double value = 0;
  int32_t digits = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) value = value * 10 + (text[i] - '0');
  if (i < n && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digits, scale /= 10) value += (text[i] - '0') * scale;
  }
  if (digits == 0 || i != n) return kSizeFieldInvalid;
  if (negative) return 0;
  const double twentieths = value * 20;
  return twentieths >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(twentieths);
}

SizeFieldMessage SizeMessageOf(int32_t twentieths) {
  if (twentieths == kSizeFieldInvalid) return kSizeNotANumber;
  if (twentieths >= 0 && (twentieths < kMinSizeTwentieths || twentieths > kMaxSizeTwentieths)) return kSizeOutOfRange;
  return kSizeAccepted;
}

std::string FormatHalfPoints(int32_t twentieths) {
  if (twentieths < 0) return {};
  // Built by hand: printf's "%.1f" would follow the user's decimal comma.
  const int64_t halves = (static_cast<int64_t>(twentieths) + 5) / 10;
  std::string text = std::to_string(halves / 2);
  if (halves % 2 != 0) text += ".5";
  return text;
}

std::string_view DigitsPrefix(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return text.substr(0, i);
}

std::vector<int32_t> SizeListWith(int32_t size) {
  std::vector<int32_t> list(kOfferedFontSizes.begin(), kOfferedFontSizes.end());
  if (size > 0 && std::find(list.begin(), list.end(), size) == list.end()) {
    list.insert(std::upper_bound(list.begin(), list.end(), size), size);
  }
  return list;
}
