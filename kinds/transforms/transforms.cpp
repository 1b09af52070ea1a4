// Transformed images: the variant table, the five operations, computing the
// parameters, the compute of constructions 20 to 38 and the reverse mapping
// of drags. The parameter block's stored forms are in transform_params.cpp.
#include "kinds/transforms/transforms.h"

#include <cmath>
#include <cstring>

#include "core/base/plane_geometry.h"
#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/construction_data.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/object_values.h"
#include "kinds/data/point_line_access.h"

namespace {

constexpr double kPi = kGeometryPi;
constexpr double kHalfPi = kGeometryHalfPi;
constexpr double kMirrorReach = 100;  // the reflected direction is measured at A + 100 (cos, sin)

}  // namespace

// The 21 variants. Columns: operation, flags, parents (pre-image included),
// block words in memory, block words in the handheld file.
constexpr TransformVariant TransformVariantTable[kTransformVariantCount] = {
    /*  0 */ {kOpTranslate, 0x400, 3, 0, 0},    // by a marked vector
    /*  1 */ {kOpTranslate, 0x6000, 1, 12, 4},  // rectangular, fixed x and y
    /*  2 */ {kOpTranslate, 0x2100, 2, 6, 2},   // rectangular, fixed x, marked y
    /*  3 */ {kOpTranslate, 0x4080, 2, 6, 2},   // rectangular, marked x, fixed y
    /*  4 */ {kOpTranslate, 0x180, 3, 0, 0},    // rectangular, marked x and y
    /*  5 */ {kOpTranslate, 0xA800, 1, 14, 6},  // polar, fixed angle and distance
    /*  6 */ {kOpTranslate, 0xA008, 4, 6, 2},   // polar, angle of three points, fixed distance
    /*  7 */ {kOpTranslate, 0xA004, 2, 6, 2},   // polar, marked angle, fixed distance
    /*  8 */ {kOpTranslate, 0x8880, 2, 8, 4},   // polar, fixed angle, marked distance
    /*  9 */ {kOpTranslate, 0x8088, 5, 0, 0},   // polar, angle of three points, marked distance
    /* 10 */ {kOpTranslate, 0x8084, 3, 0, 0},   // polar, marked angle and distance
    /* 11 */ {kOpRotate, 0x801, 2, 8, 4},       // about a centre by a fixed angle
    /* 12 */ {kOpRotate, 0x9, 5, 0, 0},         // by the angle of three points
    /* 13 */ {kOpRotate, 0x5, 3, 0, 0},         // by a marked angle
    /* 14 */ {kOpDilate, 0x1001, 2, 2, 2},      // about a centre by a fixed ratio
    /* 15 */ {kOpDilate, 0x41, 4, 0, 0},        // by the ratio of two segments
    /* 16 */ {kOpDilate, 0x21, 5, 0, 0},        // by the ratio of three collinear points
    /* 17 */ {kOpDilate, 0x11, 3, 0, 0},        // by a marked ratio
    /* 18 */ {kOpReflect, 0x2, 2, 0, 0},        // across a marked mirror
    /* 19 */ {kOpRotate, 0x10000, 0, 2, 2},     // the quarter turn of the second unit point
    /* 20 */ {kOpIdentity, 0, 0, 0, 0},         // parametrically coloured images
};

const GeometryMapFn TransformOpTable[kTransformOperationCount] = {
    /* kOpTranslate */ TranslateOp,
    /* kOpRotate    */ RotateOp,
    /* kOpDilate    */ DilateOp,
    /* kOpReflect   */ ReflectOp,
    /* kOpIdentity  */ IdentityOp,
};

namespace {

// The parent count a variant consumes after the pre-image, from its flag bits.
constexpr int32_t ParentsOfFlags(uint32_t flags) {
  int32_t n = 1;
  if (flags & kTfCentre) n += 1;
  if (flags & kTfMirror) n += 1;
  if (flags & kTfAngleValue) n += 1;
  if (flags & kTfAnglePoints) n += 3;
  if (flags & kTfRatioValue) n += 1;
  if (flags & kTfRatioPoints) n += 3;
  if (flags & kTfRatioSegments) n += 2;
  if (flags & kTfFirstDistance) n += 1;
  if (flags & kTfSecondDistance) n += 1;
  if (flags & kTfVector) n += 2;
  return n;
}

// The block's size from its item bits.
constexpr int32_t BlockWordsOfFlags(uint32_t flags) {
  return (flags & kTfAngleItem ? 8 : 0) + (flags & kTfRatioItem ? 2 : 0) + (flags & kTfFirstDistanceItem ? 6 : 0) +
         (flags & kTfSecondDistanceItem ? 6 : 0);
}

constexpr bool VariantsAreConsistent() {
  for (int32_t v = 0; v < 19; ++v) {
    const TransformVariant& row = TransformVariantTable[v];
    if (row.parentCount != ParentsOfFlags(row.flags) || row.memoryWords != BlockWordsOfFlags(row.flags)) return false;
  }
  return true;
}
static_assert(VariantsAreConsistent(), "every variant's parents and block follow from its flags");

const TransformParams& Params(const void* p) { return *static_cast<const TransformParams*>(p); }

/* Copies what the count names (for the operations that leave a kind of geometry alone). */
void CopyGeometry(const void* source, void* destination, int32_t count) {
  size_t bytes = count > 0 ? sizeof(PointD) * static_cast<size_t>(count) : sizeof(double);
  if (source != destination) std::memmove(destination, source, bytes);
}

/* The point rotated by (s, c) about (cx, cy), exactly for the quarter and half turns. */
PointD Rotated(PointD p, double s, double c, double cx, double cy) {
  if (c == 1) return p;
  if (s == 1) return {cx - (p.y - cy), cy + (p.x - cx)};
  if (s == -1) return {cx + (p.y - cy), cy - (p.x - cx)};
  if (c == -1) return {2 * cx - p.x, 2 * cy - p.y};
  return {cx + c * (p.x - cx) - s * (p.y - cy), cy + s * (p.x - cx) + c * (p.y - cy)};
}

double RotatedDirection(double theta, double s, double c) {
  double gain;
  if (s == 1) {
    gain = kHalfPi;
  } else if (s == -1) {
    gain = -kHalfPi;
  } else if (c == -1) {
    gain = kPi;
  } else if (c == 1) {
    gain = 0;
  } else {
    gain = std::atan(s / c) + (c < 0 ? kPi : 0);
  }
  return WrapAngle(theta + gain);
}

PointD Reflected(PointD p, PointD a, PointD b) {
  const double dx = b.x - a.x, dy = b.y - a.y, d = dx * dx + dy * dy;
  if (d == 0) return p;
  const double e = ((p.x - a.x) * dx + (p.y - a.y) * dy) / d;
  return {2 * (a.x + e * dx) - p.x, 2 * (a.y + e * dy) - p.y};
}

double ReflectedDirection(double theta, PointD a, PointD b) {
  const PointD t{a.x + kMirrorReach * std::cos(theta), a.y + kMirrorReach * std::sin(theta)};
  double angle = 0;
  if (!PointLineRelation(t, a, b, &angle, nullptr, nullptr, nullptr, nullptr)) return theta;
  return WrapAngle(theta + 2 * angle);
}

// --- Reading the parents ---------------------------------------------------------------

// Consumes the parents after the pre-image in flag order; every check is
// made and any failure makes the result 0.
struct ParentReader {
  SketchObject* const* parents;
  uint32_t count;
  uint32_t next = 1;
  bool ok = true;

  SketchObject* Next() {
    SketchObject* p = next < count ? parents[next] : nullptr;
    ++next;
    if (!p || !p->defined) ok = false;
    return p;
  }
  PointD Point() {
    PointD at{};
    if (!PointPosition(Next(), &at)) ok = false;
    return at;
  }
  LineRecord Line() {
    LineRecord line{};
    SketchObject* p = Next();
    if (!p || !GetLineGeometry(p, &line, nullptr, nullptr)) ok = false;
    return line;
  }
  double Value() {
    double v = 0;
    SketchObject* p = Next();
    if (!p || !ObjectValue(p, &v) || !std::isfinite(v)) ok = false;
    return v;
  }
};

bool IsPointImage(const SketchObject* image) { return image->kind == kKindPoint; }

}  // namespace

const TransformVariant* GetTransformVariant(int32_t variant) {
  return variant >= 0 && variant < kTransformVariantCount ? &TransformVariantTable[variant] : nullptr;
}

int32_t TransformVariantNumberOf(const SketchObject* object) {
  const ConstructionCodeRow* row = object ? GetConstructionCodeRow(object->constructionCode) : nullptr;
  return row && row->transformVariant < kTransformVariantCount ? row->transformVariant : -1;
}

const TransformVariant* TransformVariantOf(const SketchObject* object) {
  return GetTransformVariant(TransformVariantNumberOf(object));
}

GeometryMapFn TransformOperationFunction(int32_t operation) {
  return operation >= 0 && operation < kTransformOperationCount ? TransformOpTable[operation] : nullptr;
}

// --- Operations --------------------------------------------------------------------------

void TranslateOp(const void* source, void* destination, int32_t count, const void* params) {
  if (count <= 0) return CopyGeometry(source, destination, count);
  const TransformParams& t = Params(params);
  const auto* from = static_cast<const PointD*>(source);
  auto* to = static_cast<PointD*>(destination);
  for (int32_t i = 0; i < count; ++i) to[i] = {from[i].x + t.dx, from[i].y + t.dy};
}

void RotateOp(const void* source, void* destination, int32_t count, const void* params) {
  const TransformParams& t = Params(params);
  if (count == 0) return CopyGeometry(source, destination, count);
  if (count < 0) {
    *static_cast<double*>(destination) = RotatedDirection(*static_cast<const double*>(source), t.s, t.c);
    return;
  }
  const auto* from = static_cast<const PointD*>(source);
  auto* to = static_cast<PointD*>(destination);
  for (int32_t i = 0; i < count; ++i) to[i] = Rotated(from[i], t.s, t.c, t.cx, t.cy);
}

void DilateOp(const void* source, void* destination, int32_t count, const void* params) {
  const TransformParams& t = Params(params);
  if (count == 0) {
    *static_cast<double*>(destination) = *static_cast<const double*>(source) * t.ratio;
    return;
  }
  if (count < 0) {
    // A negative ratio is a dilation through a half turn: directions turn too.
    double theta = *static_cast<const double*>(source);
    *static_cast<double*>(destination) = t.ratio < 0 ? WrapAngle(theta + kPi) : theta;
    return;
  }
  const auto* from = static_cast<const PointD*>(source);
  auto* to = static_cast<PointD*>(destination);
  for (int32_t i = 0; i < count; ++i) {
    to[i] = {t.cx + t.ratio * (from[i].x - t.cx), t.cy + t.ratio * (from[i].y - t.cy)};
  }
}

void ReflectOp(const void* source, void* destination, int32_t count, const void* params) {
  const TransformParams& t = Params(params);
  const PointD a{t.ax, t.ay}, b{t.bx, t.by};
  if (count == 0) return CopyGeometry(source, destination, count);
  if (count < 0) {
    *static_cast<double*>(destination) = ReflectedDirection(*static_cast<const double*>(source), a, b);
    return;
  }
  const auto* from = static_cast<const PointD*>(source);
  auto* to = static_cast<PointD*>(destination);
  for (int32_t i = 0; i < count; ++i) to[i] = Reflected(from[i], a, b);
}

void IdentityOp(const void* source, void* destination, int32_t count, const void*) {
  CopyGeometry(source, destination, count);
}

// --- Parameters ---------------------------------------------------------------------------

int ComputeTransformParams(const SketchObject* image, SketchObject* const* parents, TransformParams* out) {
  // The identity, by its fields (dx, dy, s, c, ratio, then the points).
  *out = TransformParams{0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0};
  const TransformVariant* v = TransformVariantOf(image);
  if (!v || !parents) return 0;
  const uint32_t flags = v->flags;
  ParentReader in{parents, ListCount(image->parents)};
  if (in.count < 1 || in.count < v->parentCount || !parents[0]) return 0;
  const uint32_t unit = static_cast<uint32_t>(CurrentPageUnits().distanceUnit);
  TransformParams& p = *out;

  if (flags & kTfQuarterTurn) {
    const SketchObject* pre = parents[0];
    PointD origin{};
    if (!PointPosition(ParentAt(pre, 0), &origin)) in.ok = false;
    p.cx = origin.x;
    p.cy = origin.y;
    p.s = pre->constructionCode == kCodeUnitPointX ? -1 : 1;
    p.c = 0;
  }
  if (flags & kTfCentre) {
    PointD centre = in.Point();
    p.cx = centre.x;
    p.cy = centre.y;
  }
  if (flags & kTfMirror) {
    LineRecord line = in.Line();
    p.ax = line.x1;
    p.ay = line.y1;
    p.bx = line.x2;
    p.by = line.y2;
  }
  if (flags & kTfAngleValue) {
    double a = AngleToRadians(in.Value(), CurrentPageUnits().angleUnit);
    p.s = -std::sin(a);
    p.c = std::cos(a);
  }
  if (flags & kTfAnglePoints) {
    PointD first = in.Point(), vertex = in.Point(), last = in.Point();
    if (in.ok && !PointLineRelation(first, vertex, last, nullptr, nullptr, &p.c, &p.s, nullptr)) in.ok = false;
  }
  if (flags & kTfRatioValue) {
    p.ratio = in.Value();
    if (p.ratio == 0 && !IsPointImage(image)) in.ok = false;
  }
  if (flags & kTfRatioPoints) {
    PointD q1 = in.Point(), q2 = in.Point(), q3 = in.Point();
    if (in.ok && !PointLineRelation(q2, q1, q3, nullptr, &p.ratio, nullptr, nullptr, nullptr)) in.ok = false;
    if (p.ratio == 0 && !IsPointImage(image)) in.ok = false;
  }
  if (flags & kTfRatioSegments) {
    LineRecord numerator = in.Line(), denominator = in.Line();
    double d2 = denominator.dx * denominator.dx + denominator.dy * denominator.dy;
    if (d2 == 0) {
      in.ok = false;
    } else {
      p.ratio = std::sqrt((numerator.dx * numerator.dx + numerator.dy * numerator.dy) / d2);
    }
    if (p.ratio == 0 && !IsPointImage(image)) in.ok = false;
  }
  if (flags & kTfFirstDistance) {
    p.dx = UnitToPixels(in.Value(), static_cast<int32_t>(unit));
    if (!std::isfinite(p.dx)) in.ok = false;
  }
  if (flags & kTfSecondDistance) {
    double dy = UnitToPixels(in.Value(), static_cast<int32_t>(unit));
    if (!std::isfinite(dy)) in.ok = false;
    p.dy = flags & kTfPolar ? dy : -dy;
  }
  if (flags & kTfVector) {
    PointD start = in.Point(), end = in.Point();
    p.dx = end.x - start.x;
    p.dy = end.y - start.y;
  }
  if (flags & (kTfAngleItem | kTfRatioItem | kTfFirstDistanceItem | kTfSecondDistanceItem)) {
    uint32_t count = 0;
    const uint32_t* words = image->values ? ListItemsAndCount(image->values, &count) : nullptr;
    TransformParamBlock block;
    if (!words || !ReadTransformParamBlock(words, count, *v, &block)) {
      in.ok = false;
    } else {
      if (flags & kTfAngleItem) {
        p.s = block.angle.minusSine;
        p.c = block.angle.cosine;
      }
      if (flags & kTfRatioItem) p.ratio = block.ratio;
      if (flags & kTfFirstDistanceItem) p.dx = block.distance[0].pixels;
      if (flags & kTfSecondDistanceItem) p.dy = -block.distance[1].pixels;
    }
  }
  if (flags & kTfPolar) {
    p.dy = p.dx * p.s;
    p.dx = p.dx * p.c;
  }
  return in.ok ? 1 : 0;
}

int ApplyTransformToObject(SketchObject* image, SketchObject* const* parents) {
  TransformParams params;
  const TransformVariant* v = TransformVariantOf(image);
  const SketchObject* pre = parents ? parents[0] : nullptr;
  const ObjectKind* kind = pre ? GetObjectKind(pre->kind) : nullptr;
  GeometryMapFn op = v ? TransformOperationFunction(v->operation) : nullptr;
  if (!kind || !kind->mapGeometry || !op || image->kind != kind->imageKind ||
      !ComputeTransformParams(image, parents, &params)) {
    image->defined = 0;
    return 0;
  }
  return kind->mapGeometry(pre, image, &params, op);
}

void TransformPointsByImage(int32_t mode, SketchObject* image, SketchObject* const* parents, TransformMove* move) {
  TransformParams p;
  const TransformVariant* v = TransformVariantOf(image);
  if (!v || !ComputeTransformParams(image, parents, &p)) {
    image->defined = 0;
    return;
  }
  if (mode < 0 || mode > 2) return;
  const double inverseRatio = p.ratio == 0 ? 1 : 1 / p.ratio;
  if (mode == 0) {
    // The displacement through the inverse of the linear part.
    PointD d{move->dx, move->dy};
    switch (v->operation) {
      case kOpRotate:
        d = Rotated(d, -p.s, p.c, 0, 0);
        break;
      case kOpDilate:
        d = {d.x * inverseRatio, d.y * inverseRatio};
        break;
      case kOpReflect:
        d = Reflected(d, {0, 0}, {p.bx - p.ax, p.by - p.ay});
        break;
      default:
        break;
    }
    move->dx = d.x;
    move->dy = d.y;
  }
  PointD target{move->targetX, move->targetY};
  switch (v->operation) {
    case kOpTranslate:
      target = {target.x - p.dx, target.y - p.dy};
      break;
    case kOpRotate:
      target = Rotated(target, -p.s, p.c, p.cx, p.cy);
      break;
    case kOpDilate:
      target = {p.cx + inverseRatio * (target.x - p.cx), p.cy + inverseRatio * (target.y - p.cy)};
      break;
    case kOpReflect:
      move->direction = -move->direction;
      target = Reflected(target, {p.ax, p.ay}, {p.bx, p.by});
      break;
    default:
      break;
  }
  move->targetX = target.x;
  move->targetY = target.y;
}

void InstallTransformKinds() {
  for (int32_t code = kCodeTranslateByVector; code <= kCodeReflect; ++code) {
    RegisterConstructionCompute(code, ApplyTransformToObject);
  }
  RegisterTransformParamsConverter(ConvertTransformParams);
}
