// The MeasureTypeTable: what each measure type computes. Distances come out
// in the page's distance unit, angles in its angle unit (degrees as an
// absolute value), areas in the distance unit squared; pi is the engine's.
#include <cmath>
#include <limits>

#include "core/base/plane_geometry.h"
#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "kinds/calc/calc_compile.h"
#include "kinds/data/arc_kind_data.h"
#include "kinds/data/circle_kind_data.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/line_record.h"
#include "kinds/data/point_line_access.h"
#include "kinds/data/polygon_kind_data.h"
#include "kinds/values/calculations.h"
#include "kinds/values/measurements.h"

namespace {

constexpr double kPi = kGeometryPi;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool At(const SketchObject* p, PointD* at) { return p && PointPosition(p, at); }

/* A circle's or circle interior's data. */
const CircleKindData* CircleOf(const SketchObject* o) {
  if (!o) return nullptr;
  if (const auto* c = KindDataOf<CircleKindData>(o, kKindCircle)) return c;
  return KindDataOf<CircleKindData>(o, kKindCircleInterior);
}

/* An arc's or arc interior's data, its lengths brought up to date. */
const ArcKindData* ArcOf(SketchObject* o) {
  if (!o) return nullptr;
  const ArcKindData* a = KindDataOf<ArcKindData>(o, kKindArc);
  if (!a) a = KindDataOf<ArcKindData>(o, kKindArcInterior);
  if (a) UpdateArcLengths(o);
  return a;
}

const CoordSystemKindData* SystemOf(const SketchObject* o) {
  const CoordSystemKindData* s = KindDataOf<CoordSystemKindData>(o, kKindCoordinateSystem);
  return s && s->xUnit != 0 && s->yUnit != 0 ? s : nullptr;
}

double Distance(double pixels) { return DistanceInSketchUnits(pixels); }
double Angle(double radians) { return AngleInSketchUnits(radians, false); }

// --- Rows ------------------------------------------------------------------------------

/*
** Row 0, length of a segment. A segment by two defined points that is itself
** undefined (the points coincide) has length 0; any other undefined segment
** makes the measurement undefined.
*/
int32_t MeasureLength(SketchObject*, SketchObject* const* p, int32_t n, double* v) {
  if (n < 1 || !p[0]) return kMeasureUndefinedObject;
  const LineRecord* line = LineData(p[0]);
  if (p[0]->defined && line) {
    *v = Distance(std::sqrt(line->dx * line->dx + line->dy * line->dy));
    return kMeasureDefined;
  }
  if (p[0]->constructionCode == kCodeSegment && ListCount(p[0]->parents) == 2) {
    SketchObject* a = ParentAt(p[0], 0);
    SketchObject* b = ParentAt(p[0], 1);
    if (a && b && a->defined && b->defined) {
      *v = 0;
      return kMeasureDefined;
    }
  }
  return kMeasureUndefinedObject;
}

/* Rows 1 and 2: from a point to a point, or to a straight object (horizontal distance to a vertical one). */
int32_t MeasureDistance(SketchObject*, SketchObject* const* p, int32_t n, double* v) {
  PointD a;
  if (n < 2 || !At(p[0], &a)) return kMeasureUndefinedValue;
  PointD b;
  if (At(p[1], &b)) {
    *v = Distance(std::hypot(a.x - b.x, a.y - b.y));
    return kMeasureDefined;
  }
  const LineRecord* line = p[1] && (p[1]->kind == kKindStraight || p[1]->kind == kKindAxis) ? LineData(p[1]) : nullptr;
  if (!line) return kMeasureUndefinedValue;
  if (line->dx != 0) {
    const double m = line->slope;
    *v = Distance(std::fabs((a.x - line->x1) * m + (line->y1 - a.y)) / std::sqrt(m * m + 1));
  } else {
    *v = Distance(std::fabs(line->x1 - a.x));
  }
  return kMeasureDefined;
}

/* Row 3: perimeter of a polygon interior or an arc interior. */
int32_t MeasurePerimeter(SketchObject*, SketchObject* const* p, int32_t n, double* v) {
  if (n < 1 || !p[0]) return kMeasureUndefinedValue;
  if (const auto* polygon = KindDataOf<PolygonKindData>(p[0], kKindPolygonInterior)) {
    UpdatePerimeterCache(p[0]);
    *v = Distance(polygon->perimeter);
    return kMeasureDefined;
  }
  if (const ArcKindData* arc = KindDataOf<ArcKindData>(p[0], kKindArcInterior)) {
    UpdateArcLengths(p[0]);
    *v = Distance(arc->boundaryLength);
    return kMeasureDefined;
  }
  return kMeasureUndefinedValue;
}

/* Row 4: 2 pi r of a circle or circle interior. */
int32_t MeasureCircumference(SketchObject*, SketchObject* const* p, int32_t n, double* v) {
  const CircleKindData* c = n >= 1 ? CircleOf(p[0]) : nullptr;
  if (!c) return kMeasureUndefinedValue;
  *v = Distance(2 * kPi * c->radius);
  return kMeasureDefined;
}

/* Row 5: the angle at parent 1 from parent 0 to parent 2, negated (y grows downwards). */
int32_t MeasureAngle(SketchObject*, SketchObject* const* p, int32_t n, double* v) {
  PointD a, b, c;
  if (n < 3 || !At(p[0], &a) || !At(p[1], &b) || !At(p[2], &c)) return kMeasureUndefinedValue;
  if (PointsEqual(a, b) || PointsEqual(c, b)) return kMeasureUndefinedValue;
  double angle = 0;
  if (!PointLineRelation(a, b, c, &angle, nullptr, nullptr, nullptr, nullptr)) return kMeasureUndefinedValue;
  *v = Angle(-angle);
  return kMeasureDefined;
}

/*
** Row 6: pi r^2 of a circle or circle interior; the shoelace sum of a
** polygon interior; a r^2 / 2 of a sector and (a r^2 - r^2 sin a) / 2 of an
** arc segment (type 27), with a the sweep. r in distance units.
*/
int32_t MeasureArea(SketchObject*, SketchObject* const* p, int32_t n, double* v) {
  if (n < 1 || !p[0]) return kMeasureUndefinedValue;
  if (const CircleKindData* c = CircleOf(p[0])) {
    const double r = Distance(c->radius);
    *v = kPi * r * r;
    return kMeasureDefined;
  }
  if (const auto* polygon = KindDataOf<PolygonKindData>(p[0], kKindPolygonInterior)) {
    const int32_t count = polygon->vertexCount;
    if (count < 1 || !polygon->vertices) return kMeasureUndefinedValue;
    double sum = 0;
    for (int32_t i = 0; i < count; ++i) {
      const PointD& a = polygon->vertices[i];
      const PointD& b = polygon->vertices[(i + 1) % count];
      sum += b.y * a.x - b.x * a.y;
    }
    const double s = Distance(1.0);
    *v = s * s * std::fabs(sum) / 2;
    return kMeasureDefined;
  }
  if (const ArcKindData* arc = KindDataOf<ArcKindData>(p[0], kKindArcInterior)) {
    UpdateArcLengths(p[0]);
    const double r = Distance(arc->radius);
    const double a = arc->sweep;
    *v = p[0]->type == 27 ? (a * r * r - r * r * std::sin(a)) / 2 : a * r * r / 2;
    return kMeasureDefined;
  }
  return kMeasureUndefinedValue;
}

/*
** The sweep of rows 7 and 8 on a circle and two or three points: from the
** first point to the last, passing the middle one when there are three; the
** sign of an angle of exactly 0 counts as positive.
*/
bool CircleSweep(SketchObject* const* p, int32_t n, double* sweep, double* radius) {
  const CircleKindData* c = CircleOf(p[0]);
  if (!c || n < 3) return false;
  const PointD centre = {c->cx, c->cy};
  PointD first, second;
  if (!At(p[1], &first) || !At(p[2], &second)) return false;
  double a2 = 0;
  if (!PointLineRelation(first, centre, second, &a2, nullptr, nullptr, nullptr, nullptr)) return false;
  *radius = c->radius;
  if (n < 4) {
    *sweep = a2;
    return true;
  }
  PointD third;
  double a3 = 0;
  if (!At(p[3], &third) || !PointLineRelation(first, centre, third, &a3, nullptr, nullptr, nullptr, nullptr)) {
    return false;
  }
  const bool sameSign = (a2 >= 0) == (a3 >= 0);
  if (sameSign && std::fabs(a3) > std::fabs(a2)) {
    *sweep = a3;
  } else {
    *sweep = a3 < 0 ? a3 + 2 * kPi : a3 - 2 * kPi;
  }
  return true;
}

/* Row 7: arc angle of a circle and points (-sweep), or of an arc (its sweep). */
int32_t MeasureArcAngle(SketchObject*, SketchObject* const* p, int32_t n, double* v) {
  if (n < 1 || !p[0]) return kMeasureUndefinedValue;
  if (const ArcKindData* arc = ArcOf(p[0])) {
    *v = Angle(arc->sweep);
    return kMeasureDefined;
  }
  double sweep = 0, r = 0;
  if (!CircleSweep(p, n, &sweep, &r)) return kMeasureUndefinedValue;
  *v = Angle(-sweep);
  return kMeasureDefined;
}

/* Row 8: arc length of a circle and points (|r x sweep|), or of an arc. */
int32_t MeasureArcLength(SketchObject*, SketchObject* const* p, int32_t n, double* v) {
  if (n < 1 || !p[0]) return kMeasureUndefinedValue;
  if (const ArcKindData* arc = ArcOf(p[0])) {
    *v = Distance(arc->arcLength);
    return kMeasureDefined;
  }
  double sweep = 0, r = 0;
  if (!CircleSweep(p, n, &sweep, &r)) return kMeasureUndefinedValue;
  *v = Distance(std::fabs(r * sweep));
  return kMeasureDefined;
}

/* Row 9: minus the slope of a straight object; undefined for a vertical one. */
int32_t MeasureSlope(SketchObject*, SketchObject* const* p, int32_t n, double* v) {
  const LineRecord* line = n >= 1 && p[0] ? LineData(p[0]) : nullptr;
  if (!line || line->dx == 0) return kMeasureUndefinedValue;
  *v = -(line->dy / line->dx);
  return kMeasureDefined;
}

/* Row 10: radius of a circle or circle interior; of an arc, plus infinity when its points are collinear. */
int32_t MeasureRadius(SketchObject*, SketchObject* const* p, int32_t n, double* v) {
  if (n < 1 || !p[0]) return kMeasureUndefinedValue;
  if (const CircleKindData* c = CircleOf(p[0])) {
    *v = Distance(c->radius);
    return kMeasureDefined;
  }
  if (const ArcKindData* arc = ArcOf(p[0])) {
    *v = arc->orientation == 0 ? kInfinity : Distance(arc->radius);
    return kMeasureDefined;
  }
  return kMeasureUndefinedValue;
}

double SegmentLength(const SketchObject* s) {
  const LineRecord* line = s ? LineData(s) : nullptr;
  return line ? std::sqrt(line->dx * line->dx + line->dy * line->dy) : std::nan("");
}

/*
** Row 11: three points, the foot parameter of the third along the first
** towards the second (plus infinity when the first two are exactly equal and
** the third differs, undefined when they merely nearly coincide); two
** segments, the ratio of their lengths (plus infinity when only the second
** is 0, undefined when both are).
*/
int32_t MeasureRatio(SketchObject*, SketchObject* const* p, int32_t n, double* v) {
  if (n >= 3) {
    PointD a, b, c;
    if (!At(p[0], &a) || !At(p[1], &b) || !At(p[2], &c)) return kMeasureUndefinedValue;
    double t = 0;
    if (PointLineRelation(b, a, c, nullptr, &t, nullptr, nullptr, nullptr)) {
      *v = t;
      return kMeasureDefined;
    }
    if (PointsEqual(a, b) && !PointsEqual(c, a)) {
      *v = kInfinity;
      return kMeasureDefined;
    }
    return kMeasureUndefinedValue;
  }
  if (n < 2) return kMeasureUndefinedValue;
  const double first = SegmentLength(p[0]), second = SegmentLength(p[1]);
  if (std::isnan(first) || std::isnan(second)) return kMeasureUndefinedValue;
  if (second == 0) {
    if (first == 0) return kMeasureUndefinedValue;
    *v = kInfinity;
    return kMeasureDefined;
  }
  *v = first / second;
  return kMeasureDefined;
}

/* Rows 13 and 14: abscissa and ordinate of a point in a coordinate system. */
int32_t MeasureAbscissa(SketchObject*, SketchObject* const* p, int32_t n, double* v) {
  PointD a;
  const CoordSystemKindData* s = n >= 2 ? SystemOf(p[1]) : nullptr;
  if (!s || !At(p[0], &a)) return kMeasureUndefinedValue;
  *v = (a.x - s->originX) / s->xUnit;
  return kMeasureDefined;
}

int32_t MeasureOrdinate(SketchObject*, SketchObject* const* p, int32_t n, double* v) {
  PointD a;
  const CoordSystemKindData* s = n >= 2 ? SystemOf(p[1]) : nullptr;
  if (!s || !At(p[0], &a)) return kMeasureUndefinedValue;
  *v = -(a.y - s->originY) / s->yUnit;
  return kMeasureDefined;
}

/* Row 16: the distance of two points in a coordinate system's units. */
int32_t MeasureCoordinateDistance(SketchObject*, SketchObject* const* p, int32_t n, double* v) {
  PointD a, b;
  const CoordSystemKindData* s = n >= 3 ? SystemOf(p[2]) : nullptr;
  if (!s || !At(p[0], &a) || !At(p[1], &b)) return kMeasureUndefinedValue;
  const double dy = (a.y - b.y) / s->yUnit, dx = (a.x - b.x) / s->xUnit;
  *v = std::sqrt(dy * dy + dx * dx);
  return kMeasureDefined;
}

/* Row 17: the slope in a coordinate system's units; undefined for a vertical line. */
int32_t MeasureCoordinateSlope(SketchObject*, SketchObject* const* p, int32_t n, double* v) {
  const LineRecord* line = n >= 2 && p[0] ? LineData(p[0]) : nullptr;
  const CoordSystemKindData* s = n >= 2 ? SystemOf(p[1]) : nullptr;
  if (!line || !s || line->dx == 0) return kMeasureUndefinedValue;
  *v = -(line->dy / line->dx) * (s->xUnit / s->yUnit);
  return kMeasureDefined;
}

// clang-format off
//   distance angle template                 compute
constexpr MeasureType kMeasureTypeTable[kMeasureTypeCount] = {
  /*  0 length            */ {1, 0, 0,                 0, MeasureLength},
  /*  1 distance          */ {1, 0, 1,                 0, MeasureDistance},
  /*  2 distance          */ {1, 0, 2,                 0, MeasureDistance},
  /*  3 perimeter         */ {1, 0, 3,                 0, MeasurePerimeter},
  /*  4 circumference     */ {1, 0, 4,                 0, MeasureCircumference},
  /*  5 angle             */ {0, 1, 5,                 0, MeasureAngle},
  /*  6 area              */ {2, 0, 6,                 0, MeasureArea},
  /*  7 arc angle         */ {0, 1, kTemplateByParents, 0, MeasureArcAngle},
  /*  8 arc length        */ {1, 0, kTemplateByParents, 0, MeasureArcLength},
  /*  9 slope             */ {0, 0, 13,                0, MeasureSlope},
  /* 10 radius            */ {1, 0, 14,                0, MeasureRadius},
  /* 11 ratio             */ {0, 0, kTemplateByParents, 0, MeasureRatio},
  /* 12 calculation       */ {0, 0, 29,                0, EvaluateCalculationMeasure},
  /* 13 abscissa          */ {0, 0, 27,                0, MeasureAbscissa},
  /* 14 ordinate          */ {0, 0, 28,                0, MeasureOrdinate},
  /* 15 none              */ {0, 0, 31,                0, nullptr},
  /* 16 coordinate length */ {0, 0, 1,                 0, MeasureCoordinateDistance},
  /* 17 coordinate slope  */ {0, 0, 13,                0, MeasureCoordinateSlope},
};
// clang-format on
static_assert(sizeof(kMeasureTypeTable) / sizeof(kMeasureTypeTable[0]) == kMeasureTypeCount,
              "one row per measure type");

}  // namespace

const MeasureType* GetMeasureType(int32_t row) {
  return row >= 0 && row < kMeasureTypeCount ? &kMeasureTypeTable[row] : nullptr;
}

int32_t MeasureTypeOf(const SketchObject* object) {
  const ConstructionCodeRow* row = object ? GetConstructionCodeRow(object->constructionCode) : nullptr;
  if (!row) return object && object->kind == kKindCalculation ? kMeasureCalculation : -1;
  if (row->measureType == kMeasureDecidedPerObject) return kMeasureCalculation;
  if (row->measureType == kNotMeasurement) return object->kind == kKindCalculation ? kMeasureCalculation : -1;
  return row->measureType;
}

int32_t MeasureTemplateItem(const SketchObject* object) {
  const MeasureType* type = GetMeasureType(MeasureTypeOf(object));
  if (!type) return 0;
  if (type->templateItem != kTemplateByParents) return type->templateItem;
  const uint32_t n = ListCount(object->parents);
  switch (object->constructionCode) {
    case kCodeMeasureArcAngle: return n >= 4 ? 9 : n == 3 ? 8 : 7;
    case kCodeMeasureArcLength: return n >= 4 ? 12 : n == 3 ? 11 : 10;
    case kCodeMeasureRatio: return n >= 3 ? 16 : 15;
    default: return 0;
  }
}

void MeasurementUnits(const SketchObject* object, int32_t* distanceExponent, int32_t* angleExponent,
                      int32_t* flag) {
  *distanceExponent = *angleExponent = *flag = 0;
  const int32_t row = MeasureTypeOf(object);
  if (row == kMeasureCalculation) {
    if (object->kind == kKindCalculation) {
      const ValueDimension d = DimensionOfValue(object);
      *distanceExponent = d.distance;
      *angleExponent = d.angle;
      *flag = d.invalid;
    }
    return;
  }
  if (const MeasureType* type = GetMeasureType(row)) {
    *distanceExponent = type->distanceExponent;
    *angleExponent = type->angleExponent;
  }
}
