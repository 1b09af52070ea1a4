/*
 * Checks the lookup of fonts by one-based number, with the first entry standing in for numbers out
 * of range.
 */
#include "core/services/font_table.h"

#include <gtest/gtest.h>

namespace {

TEST(FontTableTest, FontNumbersCountFromOneAndOutOfRangeMeansTheDefault) {
  FontTable saved = g_fontTable;
  FontEntry entries[3] = {{"Default"}, {"DejaVu Sans"}, {"DejaVu Serif"}};
  g_fontTable = {entries, 3};
  struct Case {
    int32_t number;
    const FontEntry* expected;
  };
  const Case cases[] = {{1, &entries[0]}, {3, &entries[2]}, {0, &entries[0]}, {4, &entries[0]}, {-2, &entries[0]}};
  for (const Case& c : cases) EXPECT_EQ(FontEntryOfNumber(c.number), c.expected) << c.number;
  // An empty table has no default to fall back on, so even number 1 gives null.
  g_fontTable = {entries, 0};
  EXPECT_EQ(FontEntryOfNumber(1), nullptr);
  g_fontTable = saved;
}

}  // namespace
