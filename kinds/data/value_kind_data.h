// The kind data that measurements (kind 7) and calculations (kind 11) begin
// with: the text part they share with captions, then the value and how it is
// shown.
#pragma once

#include <cstdint>

#include "text/drawing/caption_text.h"

struct MarkupNode;

// How a value object names itself in its text.
enum ValueNameStyle : int32_t {
  kValueNameTemplate = 0,  // the measure type's name template
  kValueNoName = 1,        // the value alone
  kValueNameCustom = 2,    // a mark-up tree of its own
  kValueNameLabel = 3,     // the object's label
};

inline constexpr int32_t kMaxValuePrecision = 5;

struct ValueObjectData {
  CaptionText text;
  int32_t valueDefined;
  int32_t precision;          // decimal places, 0-5
  int32_t nameStyle;          // ValueNameStyle
  MarkupNode* customName;     // name style 2: the name, owned
  int32_t builtDistanceUnit;  // the page's units when the text was built (-1: never built)
  int32_t builtAngleUnit;
  int32_t piMultiple;         // shown as a multiple of pi
  int32_t nameTemplateItem;   // item of string list 6
  double value;               // in the page's units
};

// What a new value object is made with (the live end of its kind-data
// stream, and the creation argument of measurements): precision 0-5, name
// style 0-3 and, for style 2, the custom name (owned by the record until the
// object takes it); a stored record's text record also gives the frame's
// top-left (hasPosition 0: a new object's default place).
struct ValueCreationRecord {
  int32_t precision;
  int32_t nameStyle;
  MarkupNode* customName;
  int32_t hasPosition;
  int32_t x, y;
};
