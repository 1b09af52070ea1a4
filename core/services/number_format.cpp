#include "core/services/number_format.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <string_view>

#include "core/base/packed_reals.h"
#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/services/ui_services.h"

namespace {

constexpr int kUnitWordList = 7;
constexpr int kUndefinedItem = 2;
constexpr int kSeparatorList = 3;
constexpr int kRangeSeparatorItem = 29;
constexpr double kRangeTolerance = 0.0001;

char g_decimalSeparator = '.';

/* Decimals of one number of a value range. */
int RangeDecimals(double v) {
  if (v == 0) return 1;
  if (v < 0) return 4;
  if (v >= 1) return 1;
  if (v >= 0.1) return 2;
  if (v >= 0.01) return 3;
  return 4;
}

// Appends to a fixed buffer, cutting on a character boundary once it is full.
struct TextSink {
  char* buffer;
  size_t size;
  size_t length = 0;

  void Append(std::string_view text) {
    if (size == 0) return;
    length += CopyUtf8(buffer + length, size - length, text);
  }
  void AppendNumber(double v) {
    if (!IsFiniteNumber(v)) {
      std::string_view word = ListString(kUnitWordList, kUndefinedItem);
      Append(word.empty() ? std::string_view("undefined") : word);
      return;
    }
    // to_chars is independent of the process locale and never overflows:
    // a number too long for the buffer is cut like any other text.
    char digits[400];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed,
                                      RangeDecimals(v));
    if (error == std::errc()) Append(std::string_view(digits, static_cast<size_t>(end - digits)));
  }
};

}  // namespace

bool InitNumberLocale() {
  std::setlocale(LC_NUMERIC, "C");
  g_decimalSeparator = '.';
  return InitMenuBuilder();
}

char NumberDecimalSeparator() { return g_decimalSeparator; }

size_t FormatValueRange(double low, double high, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return 0;
  TextSink out{buffer, size};
  buffer[0] = '\0';
  if (high - low >= kRangeTolerance) {
    out.AppendNumber(low);
    out.Append(ListString(kSeparatorList, kRangeSeparatorItem));
    out.AppendNumber(high);
  } else if (low != 0) {
    out.AppendNumber(low);
  }
  return out.length;
}
