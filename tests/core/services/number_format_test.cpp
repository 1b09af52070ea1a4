/*
 * Checks how value ranges are written as text and how the numeric locale is set up. The range
 * tests cover precision, tolerance and cutting to the buffer; the locale tests change LC_NUMERIC,
 * which is shared by the whole process.
 */
#include "core/services/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/services/ui_services.h"

namespace {

// Also checks on each use that the returned length matches the text written, without its
// terminator.
std::string Range(double low, double high) {
  char buffer[256];
  size_t n = FormatValueRange(low, high, buffer, sizeof buffer);
  EXPECT_EQ(n, std::string(buffer).size());
  return buffer;
}

// Smaller values get more decimals: 0.001 is written with four, 0.05 with three, 0.25 with two and
// 12.345 with one. Each end is formatted by itself, and -1 gets four.
TEST(FormatValueRangeTest, DecimalsBySizeAndTheRangeRule) {
  struct Case {
    double low, high;
    const char* text;
  };
  const Case cases[] = {
      {0.05, 2, "0.050...2.0"},
      {3, 3, "3.0"},
      {0, 0, ""},
      {-1, 1, "-1.0000...1.0"},
      {0, 5, "0.0...5.0"},
      {0.5, 0.50005, "0.50"},       // below the tolerance: low alone
      {0.001, 0.25, "0.0010...0.25"},
      {12.345, 99.99, "12.3...100.0"},
      {0, 0.00005, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Range(c.low, c.high), c.text) << c.low << ", " << c.high;
}

TEST(FormatValueRangeTest, HugeAndNonFiniteValuesStayInTheBuffer) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Range(nan, 1), "undefined");
  EXPECT_EQ(Range(1, inf), "1.0...undefined");
  std::string huge = Range(1e300, 1e301);
  // 1e300 alone has 301 digits before the point, so the text fills all 255 characters and leaves
  // one byte for the terminator.
  EXPECT_EQ(huge.size(), 255u);  // cut to the buffer
  char small[8];
  EXPECT_EQ(FormatValueRange(0.05, 2, small, sizeof small), 7u);
  EXPECT_STREQ(small, "0.050..");
  EXPECT_EQ(FormatValueRange(1, 2, nullptr, 0), 0u);
}

bool MenuBuilderOk() { return true; }
bool MenuBuilderFails() { return false; }

// The result of InitNumberLocale is the one the menu builder entry returns.
TEST(NumberLocaleTest, DecimalSeparatorAndTheMenuBuildersResult) {
  UiServices ok = {.InitMenuBuilder = MenuBuilderOk};
  const UiServices* previous = InstallUiServices(&ok);
  EXPECT_TRUE(InitNumberLocale());
  EXPECT_EQ(NumberDecimalSeparator(), '.');
  UiServices failing = {.InitMenuBuilder = MenuBuilderFails};
  InstallUiServices(&failing);
  EXPECT_FALSE(InitNumberLocale());
  InstallUiServices(previous);
}

TEST(NumberLocaleTest, SetsTheNumericLocaleBackToC) {
  if (!std::setlocale(LC_NUMERIC, "C.UTF-8") && !std::setlocale(LC_NUMERIC, "C.utf8")) {
    GTEST_SKIP() << "no C.UTF-8 locale";
  }
  InitNumberLocale();
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST(NumberLocaleTest, NumbersUseThePointUnderACommaLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string it returned.
  std::string saved = previous ? previous : "C";
  bool comma = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
    if (std::setlocale(LC_NUMERIC, name)) {
      comma = true;
      break;
    }
  }
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";
  EXPECT_EQ(Range(0.05, 2), "0.050...2.0");  // independent of the locale even before
  InitNumberLocale();
  char text[32];
  // snprintf follows LC_NUMERIC, so this would print "1,5" if the comma locale were still active.
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  EXPECT_STREQ(text, "1.5");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
