// The text part that begins the kind data of captions, measurements and
// calculations: the text cache (value slots and references the text keeps
// so that new values replace only numbers), whether the object is
// rebuilding its own text (then its values are not refreshed), and the
// text's base style. The text tree itself is the object header's textTree,
// owned by the object.
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"
#include "core/base/text_style.h"

struct CaptionText {
  HandleList cache;         // text cache items (value slots); 0 when none
  int32_t valuesSuspended;  // 1 while the object rebuilds its own text
  TextStyle style;          // base style of the text
};
