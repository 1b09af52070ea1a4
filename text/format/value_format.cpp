#include "text/format/value_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/services/number_format.h"
#include "text/drawing/caption_text.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

constexpr double kTwelveOverPi = 3.8197186342054796;
constexpr double kExponentThreshold = 1000000.0;
constexpr int kSeparatorList = 3;
constexpr int kPiTextItem = 31;
constexpr int kUnitList = 7;
constexpr int kUndefinedItem = 2;

// The exponent forms of a slot: a choice of the superscript x10^E and the
// infinity sign, parsed when a slot first needs it.
constexpr std::string_view kExponentTemplate = "<%'P<?2<+<H<!d7><T2x10>><%6xE<T0x>>><!A5>>'>";

// A number's text in the C locale: at most 400 bytes (a double with 15 fixed decimals is far shorter).
struct NumberText {
  char text[400];
  size_t length = 0;
  std::string_view view() const { return {text, length}; }
};

/* printf's "%.nf" in the C locale. */
NumberText Fixed(double v, int32_t decimals) {
  NumberText n;
  const auto r = std::to_chars(n.text, n.text + sizeof n.text, v, std::chars_format::fixed, decimals);
  n.length = r.ec == std::errc() ? static_cast<size_t>(r.ptr - n.text) : 0;
  return n;
}

/* Cuts trailing zeros of the fraction, and a point left at the end. */
void TrimFraction(NumberText* n, size_t end) {
  const std::string_view head(n->text, end);
  const size_t point = head.find('.');
  if (point == std::string_view::npos) return;
  size_t e = end;
  while (e > point + 1 && n->text[e - 1] == '0') --e;
  if (e == point + 1) e = point;
  std::memmove(n->text + e, n->text + end, n->length - end);
  n->length -= end - e;
}

/*
** printf's "%.Pg" (with alternate, "%#.Pg": trailing zeros and the point
** kept) in the C locale: scientific when the exponent is below -4 or at
** least P, else fixed with P - 1 - exponent decimals.
*/
NumberText General(double v, int32_t significant, bool alternate) {
  if (significant < 1) significant = 1;
  NumberText n;
  const auto r = std::to_chars(n.text, n.text + sizeof n.text, v, std::chars_format::scientific, significant - 1);
  if (r.ec != std::errc()) return n;
  n.length = static_cast<size_t>(r.ptr - n.text);
  const std::string_view s = n.view();
  const size_t e = s.find('e');
  if (e == std::string_view::npos) return n;  // an infinity or NaN
  // The exponent as written ("e-05", "e+300"): to_chars leaves the text unterminated.
  int32_t exponent = 0;
  const char* digits = n.text + e + 2;
  std::from_chars(digits, n.text + n.length, exponent);
  if (n.text[e + 1] == '-') exponent = -exponent;
  if (exponent < -4 || exponent >= significant) {
    if (alternate && significant == 1) {
      std::memmove(n.text + e + 1, n.text + e, n.length - e);  // "%#.1g" keeps the point: "3.e+06"
      n.text[e] = '.';
      ++n.length;
    } else if (!alternate) {
      TrimFraction(&n, e);
    }
    return n;
  }
  n = Fixed(v, significant - 1 - exponent);
  if (!alternate) {
    TrimFraction(&n, n.length);
  } else if (n.view().find('.') == std::string_view::npos) {
    n.text[n.length++] = '.';
  }
  return n;
}

/* Writes the text into the buffer with the number locale's decimal separator; answers the length. */
size_t Put(char* buffer, size_t size, std::string_view prefix, std::string_view number) {
  if (!buffer || size == 0) return 0;
  size_t out = 0;
  for (std::string_view part : {prefix, number}) {
    for (char c : part) {
      if (out + 1 >= size) break;
      buffer[out++] = c == '.' ? NumberDecimalSeparator() : c;
    }
  }
  buffer[out] = '\0';
  return out;
}

/* The decimal form of a precision: -1 "%g", 0 "%.0f", n n decimals. */
NumberText WithPrecision(double v, int32_t precision) {
  if (precision < 0) return General(v, 6, false);
  return Fixed(v, precision > 9 ? 9 : precision);
}

bool ZeroShowsNothing(int32_t form) { return form == kValueSigned; }
bool SignOnly(int32_t form) { return form == kValueSignOnly || form == kValueSignedSignOnly; }
bool PlusSign(int32_t form) { return form == kValueSigned || form == kValueSignedSignOnly; }

// How a value is written: a plain text, or a mantissa and exponent, or the sign of an infinity.
struct ValueText {
  int32_t choice = kValueChoiceNumber;
  char number[420] = "";
  char exponent[16] = "";
};

/* The value's texts by the formatter's rules. */
ValueText MakeValueText(double value, int32_t precision, int32_t form) {
  ValueText t;
  const char* plus = PlusSign(form) ? "+" : "";
  if (std::isnan(value)) {
    CopyUtf8(t.number, sizeof t.number, ListString(kUnitList, kUndefinedItem));
    return t;
  }
  if (std::isinf(value)) {
    t.choice = kValueChoiceInfinity;
    CopyUtf8(t.number, sizeof t.number, value < 0 ? "-" : plus);
    return t;
  }
  if (std::fabs(value) > kExponentThreshold) {
    const int32_t significant = precision < 0 ? 6 : precision == 0 ? 1 : precision + 1;
    const NumberText n = General(value, significant, precision > 0);
    const std::string_view s = n.view();
    const size_t e = s.find('e');
    if (e == std::string_view::npos) {
      Put(t.number, sizeof t.number, value > 0 ? plus : "", s);
      return t;
    }
    t.choice = kValueChoicePowerOfTen;
    Put(t.number, sizeof t.number, value > 0 ? plus : "", s.substr(0, e));
    std::string_view digits = s.substr(e + 2);
    while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
    Put(t.exponent, sizeof t.exponent, s[e + 1] == '-' ? "-" : "", digits);
    return t;
  }
  // A negative value that rounds to zero at the precision is zero, in every form.
  if (value < 0 && precision >= 0 && value > -0.5 * std::pow(10.0, -(precision > 9 ? 9 : precision))) value = 0;
  if (value == 0) value = 0.0;  // never "-0"
  if (value == 0 && ZeroShowsNothing(form)) return t;
  if (std::fabs(value) == 1 && SignOnly(form)) {
    CopyUtf8(t.number, sizeof t.number, value < 0 ? "-" : plus);
    return t;
  }
  Put(t.number, sizeof t.number, value > 0 ? plus : "", WithPrecision(value, precision).view());
  return t;
}

struct ExponentParse {
  TextCache* cache;
  int32_t slot;
};

/* The placeholders of the exponent template: "P..." the choice, anything else the exponent run. */
int32_t ExponentPlaceholder(MarkupNode** out, const char* name, int32_t length, MarkupNode* parent,
                            const ParseOptions* options) {
  auto* p = static_cast<ExponentParse*>(options->user);
  if (length < 1) return kParseSyntaxError;
  MarkupParseCursor cursor = {name + 1, name + length, 0, 0};
  MarkupNode* node = nullptr;
  const int32_t r = ParseMarkupElement(&node, &cursor, parent, options);
  if (r >= kParseOutOfMemory || !node) return r >= kParseOutOfMemory ? r : kParseSyntaxError;
  const int32_t item = p->slot + (name[0] == 'P' ? 1 : 2);
  SetCacheNode(p->cache, item, node);
  *out = node;
  return r;
}

/*
** Gives the slot its exponent choice: the number run is wrapped in a new
** row after which the template is parsed. False (the run as it was) when
** memory is short.
*/
bool MakeExponentChoice(TextCache* cache, int32_t slot) {
  MarkupNode* run = CacheNode(cache, slot);
  if (!run) return false;
  MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
  if (!row) return false;
  WrapInParent(run, row);
  ExponentParse context = {cache, slot};
  ParseOptions options = {};
  options.placeholder = ExponentPlaceholder;
  options.user = &context;
  MarkupParseCursor cursor = {kExponentTemplate.data(), kExponentTemplate.data() + kExponentTemplate.size(), 0, 0};
  MarkupNode* made = nullptr;
  const int32_t r = ParseMarkupElement(&made, &cursor, row, &options);
  if (r >= kParseOutOfMemory || !CacheNode(cache, slot + 1) ||
      !CacheNode(cache, slot + 2)) {
    MarkupNode* choice = CacheNode(cache, slot + 1);
    if (choice && choice->parent == row) FreeMarkupNode(choice);
    SetCacheNode(cache, slot + 1, nullptr);
    SetCacheNode(cache, slot + 2, nullptr);
    MarkupNode* first = UnwrapNode(row);
    if (!first->parent) FreeNodeChain(first->nextSibling);  // a root: only the run stays
    return false;
  }
  return true;
}

void ShowChoice(MarkupNode* choice, int32_t alternative) {
  if (!choice) return;
  SetNodeOption(choice, alternative);
  if (MarkupNode* shown = ShownAlternative(choice)) MarkSubtreeDirty(shown);
  RefreshAlternative(choice, alternative);
  MarkNodeDirty(choice);
}

}  // namespace

size_t FormatNumberPiFraction(char* buffer, size_t size, double value, bool piText) {
  if (!buffer || size == 0) return 0;
  // Beyond 1e12 twelfths a double holds no fraction to compare, and far beyond
  // it (or not finite) the count is no integer at all.
  constexpr double kMostTwelfths = 1e12;
  if (value != 0 && std::fabs(value * kTwelveOverPi) < kMostTwelfths) {
    const double twelfths = value * kTwelveOverPi;
    const int64_t k = static_cast<int64_t>(std::floor(twelfths + 0.5));
    if (k != 0 && std::fabs(twelfths - static_cast<double>(k)) < 0.001) {
      int64_t numerator = k < 0 ? -k : k, denominator = 12;
      while (numerator % 2 == 0 && denominator % 2 == 0) {
        numerator /= 2;
        denominator /= 2;
      }
      if (numerator % denominator == 0) {
        numerator /= denominator;
        denominator = 1;
      }
      if (denominator % numerator == 0) {
        denominator /= numerator;
        numerator = 1;
      }
      for (int64_t i = 2; i < denominator; ++i) {
        if (numerator % i == 0 && denominator % i == 0) {
          numerator /= i;
          denominator /= i;
        }
      }
      const std::string_view pi = piText && !ListString(kSeparatorList, kPiTextItem).empty()
                                      ? ListString(kSeparatorList, kPiTextItem)
                                      : std::string_view("Pi");
      char text[64];
      int n = std::snprintf(text, sizeof text, "%s", k < 0 ? "-" : "");
      if (numerator > 1) n += std::snprintf(text + n, sizeof text - n, "%lld", static_cast<long long>(numerator));
      n += std::snprintf(text + n, sizeof text - n, "%.*s", static_cast<int>(pi.size()), pi.data());
      if (denominator > 1) std::snprintf(text + n, sizeof text - n, "/%lld", static_cast<long long>(denominator));
      return CopyUtf8(buffer, size, text);
    }
  }
  int32_t precision = 3;
  if (std::fabs(value) < 0.01) ++precision;
  if (std::fabs(value) < 0.001) ++precision;
  NumberText n;
  // A value that is no number takes the general form (its digits cannot be counted).
  const int32_t digits =
      std::isfinite(value) ? static_cast<int32_t>(std::log10(std::fabs(value) + 0.1) + 2) : static_cast<int32_t>(size);
  if (static_cast<size_t>(digits + precision) >= size) {
    n = General(value, precision, true);
  } else {
    n = Fixed(value, precision);
  }
  if (n.view().find('.') != std::string_view::npos && n.view().find('e') == std::string_view::npos) {
    // Cut trailing zeros while the text is longer than three characters and
    // the zero does not follow the point; a point left at the end goes too.
    while (n.length > 3 && n.text[n.length - 1] == '0' && n.text[n.length - 2] != '.') --n.length;
    if (n.length > 0 && n.text[n.length - 1] == '.') --n.length;
  }
  return Put(buffer, size, "", n.view());
}

size_t FormatValuePlain(char* buffer, size_t size, double value, int32_t precision, int32_t form) {
  const ValueText t = MakeValueText(value, precision, form);
  char text[460];
  switch (t.choice) {
    case kValueChoicePowerOfTen: std::snprintf(text, sizeof text, "%se%s", t.number, t.exponent); break;
    case kValueChoiceInfinity: std::snprintf(text, sizeof text, "%s\xE2\x88\x9E", t.number); break;
    default: std::snprintf(text, sizeof text, "%s", t.number); break;
  }
  return buffer && size > 0 ? CopyUtf8(buffer, size, text) : 0;
}

bool AddValueTextSlot(TextCache* cache, int32_t slot, MarkupNode* parent, MarkupNode** run) {
  MarkupNode* node = NewMarkupNode(kTextRunNode, parent, 0);
  if (!node) return false;
  SetCacheNode(cache, slot, node);
  SetCacheNode(cache, slot + 1, nullptr);
  SetCacheNode(cache, slot + 2, nullptr);
  if (run) *run = node;
  return true;
}

void FormatValueText(TextCache* cache, int32_t slot, double value, int32_t precision, int32_t form) {
  MarkupNode* run = CacheNode(cache, slot);
  if (!run) return;
  const ValueText t = MakeValueText(value, precision, form);
  MarkupNode* choice = CacheNode(cache, slot + 1);
  if (t.choice != kValueChoiceNumber && !choice) {
    if (!MakeExponentChoice(cache, slot)) return;
    choice = CacheNode(cache, slot + 1);
  }
  // Compact: a number short enough is written into the run itself, no block made and freed a frame.
  SetNodeTextCompact(run, t.number, static_cast<int32_t>(std::strlen(t.number)));
  if (t.choice == kValueChoicePowerOfTen) {
    SetNodeTextCompact(CacheNode(cache, slot + 2), t.exponent, static_cast<int32_t>(std::strlen(t.exponent)));
  }
  ShowChoice(choice, t.choice);
}

void SetValueSlotText(TextCache* cache, int32_t slot, std::string_view text) {
  MarkupNode* run = CacheNode(cache, slot);
  if (!run) return;
  SetNodeTextCompact(run, text.data(), static_cast<int32_t>(text.size()));
  ShowChoice(CacheNode(cache, slot + 1), kValueChoiceNumber);
}

MarkupNode* NumberToTextTree(double value, int32_t precision) {
  intptr_t items[kValueSlotItems] = {};
  TextCache cache = {kValueSlotItems, items};
  MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
  if (!row) return nullptr;
  if (!AddValueTextSlot(&cache, 0, row)) {
    FreeMarkupNode(row);
    return nullptr;
  }
  FormatValueText(&cache, 0, value, precision, kValuePlain);
  return row;
}
