#include "core/base/text_style.h"

#include <gtest/gtest.h>

namespace {

TEST(TextStyleTest, Helpers) {
  TextStyle s;
  FillTextStyle(&s, 1);
  EXPECT_EQ(s.nesting, 1);
  EXPECT_FALSE(TextStyleIsEmpty(s));
  FillTextStyle(&s, 0);
  EXPECT_TRUE(TextStyleIsEmpty(s));

  // Resolution fills unset fields 0-9 from the parent and adds nesting levels.
  TextStyle child = {};
  child.bold = 2;
  child.nesting = 1;
  TextStyle parent = {};
  parent.font = 3;
  parent.size = 12;
  parent.bold = 1;
  parent.nesting = 2;
  ResolveTextStyle(&child, child, parent);
  EXPECT_EQ(child.font, 3);
  EXPECT_EQ(child.size, 12);
  EXPECT_EQ(child.bold, 2);
  EXPECT_EQ(child.nesting, 3);

  // Overlay copies the set fields 0-9, never the nesting level.
  TextStyle dst = parent;
  TextStyle src = {};
  src.italic = 2;
  src.nesting = 5;
  OverlayTextStyle(&dst, src);
  EXPECT_EQ(dst.italic, 2);
  EXPECT_EQ(dst.nesting, 2);

  // The common style of red and blue has no colour; equal fields stay.
  TextStyle red = {}, blue = {};
  red.size = blue.size = 12;
  red.red = 256, red.green = 1, red.blue = 1;
  blue.red = 1, blue.green = 1, blue.blue = 256;
  TextStyle common = red;
  CommonTextStyle(&common, blue, false);
  EXPECT_EQ(common.size, 12);
  EXPECT_EQ(common.red, 0);
  EXPECT_EQ(common.green, 0);
  EXPECT_EQ(common.blue, 0);
  CommonTextStyle(&common, blue, true);
  EXPECT_TRUE(TextStylesEqual(common, blue));

  // A style reduced against itself is empty only at nesting level 0.
  TextStyle flat = red, nested = red;
  nested.nesting = 1;
  EXPECT_TRUE(ReduceTextStyle(&flat, red));
  EXPECT_FALSE(ReduceTextStyle(&nested, nested));
  // Colours are cleared together only when all three are equal.
  TextStyle partly = red;
  partly.green = 9;
  EXPECT_FALSE(ReduceTextStyle(&partly, red));
  EXPECT_EQ(partly.red, 256);

  TextStyle out = {};
  TextStyle current = {};
  current.bold = 2;
  ToggleStyleValue(current, &out, kStyleBold, 2);
  EXPECT_EQ(out.bold, 1);
  ToggleStyleValue(current, &out, kStyleItalic, 2);
  EXPECT_EQ(out.italic, 2);

  EXPECT_EQ(StyleLetterIndex('P'), 0);
  EXPECT_EQ(StyleLetterIndex('#'), 1);
  EXPECT_EQ(StyleLetterIndex('+'), 10);
  EXPECT_EQ(StyleLetterIndex('Z'), 11);
  for (int32_t f = 0; f < kTextStyleFieldCount; ++f) EXPECT_EQ(StyleLetterIndex(StyleIndexLetter(f)), f);
}

}  // namespace
