// Transformed images (constructions 20 to 38): the image of a pre-image
// (parent 0, any object whose kind maps its geometry) under a translation,
// rotation, dilation or reflection whose parameters come from marked parents
// (a centre, a mirror, a vector, an angle, a ratio, distances) or from fixed
// values kept in the image's value block (the parameter block).
//
// Each construction selects one row of the TransformVariantTable (its
// transformation-variant column): the operation, which parents and block
// items it takes, and the block's size in memory and in the handheld file.
// The parameters are computed on every recompute into TransformParams and
// the pre-image's kind maps its geometry through the operation function of
// the TransformOpTable (its mapGeometry entry). Variant 19 is the quarter
// turn of the second unit point and variant 20 the identity of
// parametrically coloured images; their rows compute elsewhere.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/list_pool.h"
#include "core/base/result_code.h"
#include "core/model/object_kinds.h"

struct SketchObject;
struct TransferContext;

enum TransformOperation : int32_t {
  kOpTranslate = 0,
  kOpRotate = 1,
  kOpDilate = 2,
  kOpReflect = 3,
  kOpIdentity = 4,
  kTransformOperationCount = 5,
};

// The flag word of a variant. Parents after the pre-image, in bit order:
enum TransformFlag : uint32_t {
  kTfCentre = 0x1,            // a centre point
  kTfMirror = 0x2,            // a straight object
  kTfAngleValue = 0x4,        // an angle-valued object
  kTfAnglePoints = 0x8,       // first point, vertex, last point
  kTfRatioValue = 0x10,
  kTfRatioPoints = 0x20,      // three collinear points
  kTfRatioSegments = 0x40,    // numerator, denominator
  kTfFirstDistance = 0x80,
  kTfSecondDistance = 0x100,
  kTfVector = 0x400,          // start point, end point
  // Fixed items of the parameter block, in this order:
  kTfAngleItem = 0x800,
  kTfRatioItem = 0x1000,
  kTfFirstDistanceItem = 0x2000,
  kTfSecondDistanceItem = 0x4000,
  // Modifiers:
  kTfPolar = 0x8000,          // the first distance is laid off along the angle
  kTfQuarterTurn = 0x10000,   // 90 degrees about the pre-image's first parent
};

// One row of the TransformVariantTable (16 bytes).
struct TransformVariant {
  int32_t operation;       // TransformOperation
  uint32_t flags;          // TransformFlag bits
  uint16_t parentCount;    // the pre-image included
  uint16_t memoryWords;    // the parameter block in memory, 32-bit words
  uint16_t handheldWords;  // the block's items in the handheld file
  uint16_t zero;
};
static_assert(sizeof(TransformVariant) == 16, "a variant row is 16 bytes");

inline constexpr int32_t kTransformVariantCount = 21;
extern const TransformVariant TransformVariantTable[kTransformVariantCount];

/* The row of a variant, or null outside 0-20. */
const TransformVariant* GetTransformVariant(int32_t variant);

/* The variant of an object's construction, or null when its construction is no transformation. */
const TransformVariant* TransformVariantOf(const SketchObject* object);
int32_t TransformVariantNumberOf(const SketchObject* object);  // -1 when none

// The parameters of one image, computed on every recompute and never
// stored: the translation (pixels, y down), minus the sine and the cosine of
// the rotation (a positive angle turns counter-clockwise on screen), the
// ratio, the centre and the mirror's two points.
struct TransformParams {
  double dx, dy;
  double s, c;
  double ratio;
  double cx, cy;
  double ax, ay;
  double bx, by;
};

// --- The operations (the TransformOpTable) -------------------------------------

/*
** Each maps count points (count > 0), one length (0) or one direction
** (count < 0, radians of the y-down screen, wrapped into (-pi, pi]) from
** source to destination (which may be the same) by the TransformParams in
** params.
**
** Translate: points move by (dx, dy); lengths and directions are copied.
** Rotate: about the centre, exactly for quarter and half turns (c = 1,
** s = +-1, c = -1), so four quarter turns give a point back bit for bit;
** directions gain the angle. Dilate: p' = centre + ratio (p - centre),
** lengths times the ratio with its sign, directions turned by pi when the
** ratio is negative. Reflect: across the line through the mirror's points;
** a direction becomes theta + 2a, a the angle at A from the direction to B.
** Identity copies.
*/
void TranslateOp(const void* source, void* destination, int32_t count, const void* params);
void RotateOp(const void* source, void* destination, int32_t count, const void* params);
void DilateOp(const void* source, void* destination, int32_t count, const void* params);
void ReflectOp(const void* source, void* destination, int32_t count, const void* params);
void IdentityOp(const void* source, void* destination, int32_t count, const void* params);

extern const GeometryMapFn TransformOpTable[kTransformOperationCount];

/* The operation function of a variant's operation, or null. */
GeometryMapFn TransformOperationFunction(int32_t operation);

// --- Computing images ------------------------------------------------------------

/*
** Fills the parameters of the image from its parents (the pre-image first,
** then the parameter objects in flag order) and its parameter block. Every
** check is made: an undefined or non-finite value, coincident angle points,
** a ratio of 0 for an image that is not a point, a denominator segment of
** length 0, a missing parent or block each make the answer 0; 1 when all
** parameters are defined.
*/
int ComputeTransformParams(const SketchObject* image, SketchObject* const* parents, TransformParams* out);

/*
** The compute of constructions 20 to 38: the parameters, then the
** pre-image kind's mapGeometry through the variant's operation. Undefined
** (0) when the parameters are, or when the image is not of the pre-image's
** image kind.
*/
int ApplyTransformToObject(SketchObject* image, SketchObject* const* parents);

// The per-move data a drag maps from an image back to its pre-image: the
// displacement, the direction and the target point. (The drag code keeps its
// per-move data as one similarity, DragMove, and maps it by taking two
// points back through the image.)
struct TransformMove {
  double dx, dy;
  double direction;
  double targetX, targetY;
};

/*
** Maps a drag's move record from the image back to its pre-image. Mode 0
** first maps the displacement through the inverse of the linear part
** (rotations about the origin by the opposite angle, dilations by 1 / ratio,
** a ratio of 0 counting as 1, reflections across the mirror's parallel
** through the origin). Modes 0, 1 and 2 then map the target point through the
** whole inverse (reflections also negate the direction). Other modes do
** nothing. When the parameters are undefined the image becomes undefined and
** nothing else changes.
*/
void TransformPointsByImage(int32_t mode, SketchObject* image, SketchObject* const* parents, TransformMove* move);

// --- The parameter block -----------------------------------------------------------

// Items of the block in memory, consecutive in flag order (angle, ratio,
// first distance, second distance). The value as entered and its unit are
// kept for the dialogs; the compute reads the sine and cosine and the pixels.
struct TransformAngleItem {
  double minusSine;
  double cosine;
  double value;    // as entered, in unit
  int32_t unit;    // AngleUnit
  int32_t pad;
};
static_assert(sizeof(TransformAngleItem) == 32, "an angle item is 32 bytes in memory");

struct TransformDistanceItem {
  double pixels;
  double value;    // as entered, in unit; a second distance y upwards
  int32_t unit;    // DistanceUnit
  int32_t pad;
};
static_assert(sizeof(TransformDistanceItem) == 24, "a distance item is 24 bytes in memory");

// The block's items, whichever the variant holds.
struct TransformParamBlock {
  TransformAngleItem angle;
  double ratio;
  TransformDistanceItem distance[2];  // first, second
};

/*
** Reads the items of the variant from a value list's words; false when the
** list holds fewer words than the variant's block.
*/
bool ReadTransformParamBlock(const uint32_t* words, uint32_t count, const TransformVariant& variant,
                             TransformParamBlock* block);

/* Writes the variant's items as its memory block (4 x memoryWords bytes at out). */
void WriteTransformParamBlock(const TransformParamBlock& block, const TransformVariant& variant, uint8_t* out);

/* A new value list holding the variant's block (0 for a variant without one); false when memory is short. */
bool MakeTransformParamList(const TransformParamBlock& block, const TransformVariant& variant, HandleList* list);

// A notice of the block's reader: its header names a construction that is
// not the variant's.
inline constexpr ResultCode kResultUnknownStoredCode = 9;

/*
** The resolution of the handheld file's distances (pixels per inch): the
** preferences' screen resolution when it lies in 36-1200, else 100.
*/
int32_t HandheldResolution();

/*
** The construction-data function of the rows with a parameter block: moves
** the block through the context, converting when exactly one end is a
** stored record. Native stored form: a header (u16 stored code, u16 0) and
** the memory layout, padding zeroed; reading recomputes each distance's
** pixels from its value and unit. Handheld form: a header (u8 stored code,
** u8 item bytes, u16 0), angles as minus sine and cosine, ratios, distances
** in 1/96 inch at the handheld resolution (the second distance negated);
** reading derives the angle's value and the distance's value and unit from
** the current page's units. A stored record must be exactly 4 bytes more
** than the variant's stored items (and, handheld, state that size): else
** 35. A header naming another construction: 9. Memory short: 100.
*/
ResultCode ConvertTransformParams(TransferContext* context, int32_t variant);

/* Registers the compute of constructions 20 to 38 and the parameter converter; idempotent. */
void InstallTransformKinds();
