// TextObjectOps: the operations of the kinds whose body is formatted text
// (captions, measurements, calculations), in their fixed order.
#pragma once

#include <cstdint>

struct SketchObject;
struct TextStyle;

struct TextObjectOps {
  TextStyle* (*styleAddress)(SketchObject* object);                  // the text's base style
  int32_t (*writeText)(SketchObject* object, int32_t options);       // length of the written mark-up
  void (*setStyle)(SketchObject* object, const TextStyle* style);    // text and appearance style
  int32_t (*mayRefreshValues)(SketchObject* object, int32_t mode);
  void (*refreshValues)(SketchObject* object);
};
