/*
 * Converts pixels and radians to and from units of display. Two file-wide values shape the
 * results: the pixel factors, and the current page's units, which the functions named
 * InSketchUnits read at each call. The other conversions take their unit as an argument.
 */
#include "core/base/units.h"

#include <cmath>

namespace {

constexpr double kDefaultResolution = 100;

double g_pixelsPerUnit[kDistanceUnitCount] = {1, kDefaultResolution * kInchesPerCentimetre, kDefaultResolution};
PageUnits g_pageUnits = {kUnitPixels, kAngleDegrees};

}  // namespace

void SetUnitFactorsFromResolution(double pixelsPerInch) {
  g_pixelsPerUnit[kUnitPixels] = 1;
  // At 100 pixels per inch this is about 39.37, so 100 pixels convert to 2.54 cm.
  g_pixelsPerUnit[kUnitCentimetres] = pixelsPerInch * kInchesPerCentimetre;
  g_pixelsPerUnit[kUnitInches] = pixelsPerInch;
}

double PixelsPerUnit(int32_t unit) {
  // A factor of 1 lets values in an unknown unit pass through both conversions unchanged.
  if (unit <= kUnitPixels || unit >= kDistanceUnitCount) return 1;
  return g_pixelsPerUnit[unit];
}

PageUnits CurrentPageUnits() { return g_pageUnits; }
void SetCurrentPageUnits(PageUnits units) { g_pageUnits = units; }

double AngleToRadians(double value, int32_t unit) {
  switch (unit) {
    case kAngleRadians:
      return value;
    case kAngleDegrees:
    case kAngleDirectedDegrees:
      return value * kRadiansPerDegree;
    default:
      return 0;
  }
}

double AngleInSketchUnits(double radians, bool signedValue) {
  switch (CurrentPageUnits().angleUnit) {
    case kAngleRadians:
      return radians;
    case kAngleDegrees:
      // An angle of -pi/2 gives 90 here, or -90 when signedValue is set.
      return signedValue ? radians * kDegreesPerRadian : std::fabs(radians * kDegreesPerRadian);
    case kAngleDirectedDegrees:
      return radians * kDegreesPerRadian;
    default:
      return 0;
  }
}

double DistanceInSketchUnits(double pixels) { return PixelsToUnit(pixels, CurrentPageUnits().distanceUnit); }

double PixelsToUnit(double pixels, int32_t unit) {
  return unit == kUnitPixels ? pixels : pixels / PixelsPerUnit(unit);
}

double UnitToPixels(double value, int32_t unit) {
  return unit == kUnitPixels ? value : value * PixelsPerUnit(unit);
}
