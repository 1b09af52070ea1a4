// The merge interface of a kind (what ObjectKind::getValueInterface
// answers): how an object's parts render when merged texts and tables show
// it. Kinds without one cannot be shown in merged text.
#pragma once

#include <cstdint>

struct MarkupNode;
struct SketchObject;
struct TextStyle;

struct MergeInterface {
  // 1 when the object is hidden once it has been merged.
  int32_t (*hidesWhenMerged)(const SketchObject* object);
  // The number of parts it shows.
  int32_t (*partCount)(const SketchObject* object);
  // Whether a part changes with the value, and whether a reset drops its rendering.
  void (*refreshRule)(const SketchObject* object, int32_t part, int32_t* changesWithValue, int32_t* dropOnReset);
  // The tree of a part in the style *style; *owned is set when the tree is the caller's (a new one),
  // otherwise it is the object's own (to be copied or wrapped); *flatten, *joinLines and *wrapInStyle
  // say how the caller shows it.
  MarkupNode* (*render)(SketchObject* object, int32_t part, int32_t* flatten, int32_t* joinLines,
                        int32_t* wrapInStyle, TextStyle* style, int32_t* owned);
};
