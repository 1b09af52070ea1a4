/*
 * Builds a category's default text style by starting from a blank TextStyle and choosing the size
 * by category.
 */
#include "core/prefs/category_styles.h"

namespace {

constexpr int16_t kDefaultFont = 1;
constexpr int16_t kTableSize = 10;
constexpr int16_t kTextSize = 12;

}  // namespace

void DefaultCategoryTextStyle(int32_t category, TextStyle* style) {
  *style = TextStyle{};
  style->font = kDefaultFont;
  style->size = category == kTextCategoryTable ? kTableSize : kTextSize;
  style->nesting = 0;
}
