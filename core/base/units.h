// Units of distance and angle: the engine computes in sketch pixels and
// radians; a page's units apply only when values are shown or entered.
#pragma once

#include <cstdint>

enum DistanceUnit : int32_t {
  kUnitPixels = 0,
  kUnitCentimetres = 1,
  kUnitInches = 2,
};
inline constexpr int32_t kDistanceUnitCount = 3;

enum AngleUnit : int32_t {
  kAngleRadians = 0,
  kAngleDegrees = 1,
  kAngleDirectedDegrees = 2,
};

// The factors of pi = 3.1415926535898, which every result matches (not the
// values of full-precision pi).
inline constexpr double kRadiansPerDegree = 0.017453292519943334;
inline constexpr double kDegreesPerRadian = 57.295779513082195;
inline constexpr double kInchesPerCentimetre = 0.39370078740157477;

/*
** The pixels per distance unit, kept with the preferences and derived from
** the screen resolution: 1 for pixels, resolution x 0.39370078740157477 for
** centimetres, resolution for inches. Until set, a resolution of 100.
*/
void SetUnitFactorsFromResolution(double pixelsPerInch);
double PixelsPerUnit(int32_t unit);  // 1 for pixels and for a unit out of range

// The current page's units (its copy of the document preferences).
struct PageUnits {
  int32_t distanceUnit;  // DistanceUnit
  int32_t angleUnit;     // AngleUnit
};

/* The units of the current page; pixels and degrees when none was set. */
PageUnits CurrentPageUnits();
/* Sets the units the current page uses (by the page code when a page becomes current or is edited). */
void SetCurrentPageUnits(PageUnits units);

/* Radians unchanged; degrees and directed degrees x 0.017453292519943334; any other unit 0. */
double AngleToRadians(double value, int32_t unit);

/*
** Radians in the current page's angle unit: radians unchanged; degrees
** |v x 57.295779513082195| unless signed is asked, when they count as
** directed degrees; directed degrees v x 57.295779513082195; any other unit 0.
*/
double AngleInSketchUnits(double radians, bool signedValue);

/* Pixels in the current page's distance unit. */
double DistanceInSketchUnits(double pixels);

/* Division and multiplication by the unit's factor; pixels unchanged. */
double PixelsToUnit(double pixels, int32_t unit);
double UnitToPixels(double value, int32_t unit);
