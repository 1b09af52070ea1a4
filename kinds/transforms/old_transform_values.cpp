/*
 * Turns the two numbers stored for a transformed image into a parameter list. The construction
 * code selects a variant, and its flags decide which items are filled before
 * MakeTransformParamList builds the list. Units come from the current page, or are degrees and
 * pixels when there is none.
 */
#include "kinds/transforms/old_transform_values.h"

#include <cmath>

#include "core/base/units.h"
#include "core/document/previous/old_payloads.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch.h"
#include "kinds/transforms/transforms.h"

ResultCode OldTransformValues(int32_t code, double first, double second, double pixelsPerInch, HandleList* values) {
  *values = 0;
  const ConstructionCodeRow* row = GetConstructionCodeRow(code);
  const TransformVariant* variant = row ? GetTransformVariant(row->transformVariant) : nullptr;
  constexpr uint32_t kItems = kTfAngleItem | kTfRatioItem | kTfFirstDistanceItem | kTfSecondDistanceItem;
  if (!variant || (variant->flags & kItems) == 0) return kResultOk;
  const Sketch* page = CurrentPage();
  const int32_t angleUnit = page ? page->prefs.angleUnit : kAngleDegrees;
  const int32_t distanceUnit = page ? page->prefs.distanceUnit : kUnitPixels;
  const double stored[2] = {first, second};
  int32_t next = 0;
  // Each call uses up one stored value, so the order of the tests below decides which item gets
  // which; a third call yields 0.
  auto take = [&] { return next < 2 ? stored[next++] : 0.0; };
  auto distance = [&](double pixels) {
    TransformDistanceItem item{};
    item.unit = distanceUnit;
    item.value = OldDistanceInUnit(pixels, distanceUnit, pixelsPerInch);
    // Computed back from the converted value, not copied from the argument, so that value and
    // pixels agree at the scale used here.
    item.pixels = UnitToPixels(item.value, distanceUnit);
    return item;
  };
  TransformParamBlock block{};
  double angle = 0, length = 0;
  if (code == kCodeTranslateFixedPolar) {
    angle = first;  // the polar vector (second, first): its length, then its angle
    length = second;
    // Both values are already used, so a later take() yields 0 instead of reading one twice.
    next = 2;
  } else if (variant->flags & kTfAngleItem) {
    angle = take();
  }
  if (variant->flags & kTfAngleItem) {
    // A quarter turn gives minusSine -1 and cosine 0, with value 90 unless the unit is radians.
    block.angle.minusSine = -std::sin(angle);
    block.angle.cosine = std::cos(angle);
    block.angle.unit = angleUnit;
    block.angle.value = angleUnit == kAngleRadians ? angle : angle * kDegreesPerRadian;
  }
  if (variant->flags & kTfRatioItem) block.ratio = take();
  if (variant->flags & kTfFirstDistanceItem) {
    block.distance[0] = distance(code == kCodeTranslateFixedPolar ? length : take());
  }
  if (variant->flags & kTfSecondDistanceItem) {
    const bool negated = code == kCodeTranslateFixedXY || code == kCodeTranslateMarkedXFixedY;
    block.distance[1] = distance(negated ? -take() : take());
  }
  return MakeTransformParamList(block, *variant, values) ? kResultOk : kResultOutOfMemory;
}

void InstallOldTransformValues() { MutableOldFormatServices()->transformValues = OldTransformValues; }
