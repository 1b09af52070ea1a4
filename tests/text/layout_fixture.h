// The fixture of the layout tests: a context of size 12, all plain, font 1,
// over the fixed-metrics port (a font of size s has ascent s, descent s/4 and
// characters s/2 wide, symbol-font characters 3s/4). At size 12: ascent 12,
// descent 3, characters 6, symbols 9; one nesting level down (size 10):
// ascent 10, descent 2, characters 5.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_text_port.h"
#include "tests/support/markup_test_util.h"
#include "text/markup/markup_node.h"

struct Metrics {
  int32_t width, overhang, alignAscent, ascent, descent, positions;
};

inline void ExpectMetrics(const MarkupNode* n, const Metrics& m, const std::string& what) {
  ASSERT_NE(n, nullptr) << what;
  EXPECT_EQ(n->width, m.width) << what;
  EXPECT_EQ(n->overhang, m.overhang) << what;
  EXPECT_EQ(n->alignAscent, m.alignAscent) << what;
  EXPECT_EQ(n->ascent, m.ascent) << what;
  EXPECT_EQ(n->descent, m.descent) << what;
  EXPECT_EQ(n->positions, m.positions) << what;
}

// One row of a layout table: the tree, its metrics after layout, and why.
struct LayoutRow {
  std::string markup;
  Metrics metrics;
  const char* why;
};

class LayoutTest : public ::testing::Test {
 protected:
  LayoutTest() : context_(PlainTextContext(&port_, 12)) {}
  ~LayoutTest() override {
    EXPECT_EQ(TextLevelDepth(), 0);
    FreeTextDrawingCaches();
    EXPECT_EQ(port_.liveFonts(), 0);
    EXPECT_EQ(port_.livePens(), 0);
    EXPECT_EQ(port_.misuse, 0);
    EXPECT_EQ(port_.savedDepth(), 0);
  }

  Tree Laid(const std::string& markup, const TextContext* context = nullptr) {
    Tree tree = ParseTree(markup);
    EXPECT_TRUE(tree) << markup;
    if (tree) MeasureMarkup(tree.get(), context ? context : &context_);
    return tree;
  }

  /* Lays out each row's tree in the fixture's context and checks its metrics. */
  template <size_t N>
  void ExpectLayouts(const LayoutRow (&rows)[N]) {
    for (const LayoutRow& row : rows) {
      Tree tree = Laid(row.markup);
      if (tree) ExpectMetrics(tree.get(), row.metrics, std::string(row.why) + ": " + row.markup);
    }
  }

  /* The context with its pen at (x, y). */
  TextContext At(int32_t x, int32_t y) const {
    TextContext c = context_;
    c.penX = x;
    c.penY = y;
    return c;
  }

  FakeTextPort port_;
  TextContext context_ = {};
};

/* The child's offset in its parent. */
inline void ExpectOffset(const MarkupNode* n, int32_t x, int32_t y, const std::string& what) {
  ASSERT_NE(n, nullptr) << what;
  EXPECT_EQ(n->x, x) << what;
  EXPECT_EQ(n->y, y) << what;
}
