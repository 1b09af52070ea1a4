// The default text style of each text category (0 geometric labels,
// 1 captions, 2 measurements and calculations, 3 buttons, 4 tables).
#pragma once

#include <cstdint>

#include "core/base/text_style.h"

inline constexpr int32_t kTextCategoryTable = 4;

/* All fields unset except font 1 and size 10 for tables, 12 for every other category. */
void DefaultCategoryTextStyle(int32_t category, TextStyle* style);
