// Parametric colour: an image of an object (construction row 79, the image
// kind of its first parent) whose geometry follows the source object and
// whose colour is computed from one value (a spectrum or a grey ramp) or
// from three (red, green and blue, or hue, saturation and brightness).
//
// The image's parents are the source object and the value objects; its
// value block is the 20-byte ParamColorBlock: the mode word (the low four
// bits the cycling, the next four the colouring) and the domain's two ends.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"

struct SketchObject;
struct TransferContext;

enum ColourCycling : uint32_t {
  kCyclingNone = 0,
  kCyclingOneWay = 1,
  kCyclingTwoWay = 2,
};

enum ColouringMode : uint32_t {
  kColouringSpectrum = 1,  // from one value
  kColouringGrey = 2,      // from one value
  kColouringRgb = 3,       // from three values
  kColouringHsb = 4,       // from three values
};

struct ParamColorBlock {
  uint32_t mode;  // cycling | colouring << 4
  double start;
  double end;
};
inline constexpr uint32_t kParamColorBlockBytes = 20;

/* The block in a value list's 5 words; false when the list is short or the block unusable (see below). */
bool ReadParamColorBlock(const uint32_t* words, uint32_t count, ParamColorBlock* block);

/*
** Whether a block can colour: a cycling of 0-2, a colouring of 1-4, finite
** and different domain ends (so nothing divides by 0 or turns a NaN into an
** integer).
*/
bool ParamColorBlockUsable(const ParamColorBlock& block);

/*
** A value mapped to 0..1 over the domain: t = (value - start) / (end -
** start) less its whole part f; without cycling below the domain 0 and
** above it 1; a value on the end of an odd period 1; two-way cycling
** mirrors the odd periods. False (t = 0) for a domain without length or a
** value that is no finite number.
*/
bool NormaliseValue(double value, double start, double end, uint32_t cycling, double* result);

/* Three bytes red, green, blue of a value: the spectrum from violet to red, or grey. */
void ValueToColor(double value, double start, double end, uint32_t cycling, bool spectrum, uint8_t colour[3]);

/*
** Three bytes of three values, each normalised alike: red, green and blue
** from the third, second and first; or hue from the third, saturation from
** the second and brightness from the first (hue 1 is red like hue 0).
*/
void ThreeValuesToColor(double value1, double value2, double value3, double start, double end, uint32_t cycling,
                        bool rgb, uint8_t colour[3]);

/*
** The compute of row 79: undefined while a value parent is undefined or
** infinite or the block unusable; otherwise the colour, and the source's
** geometry copied through its kind's mapping with the identity.
*/
int ComputeParamColor(SketchObject* object, SketchObject* const* parents);

/*
** Row 79's value-block stream: the core's block mover, then a block read
** into a live object is checked: one that cannot colour is refused (35).
*/
ResultCode StreamCheckedColorBlock(TransferContext* context);

/*
** Color Parametric: for exactly one or three selected values and at least
** one selected point or path object, the one-value (kind 10) or
** three-value (kind 11) dialog, then one image of each colourable object
** in one undo step, the sources hidden. The dialogs keep their last domain.
*/
int32_t ColorParametricCommand(uint32_t parameter);

/* The creation callback of the command's transaction (data: the command's state). */
SketchObject* CreateColoredImage(int32_t index, void* data, int32_t* status);

/* Registers row 79's compute and block stream and the command. */
void InstallParamColour();
