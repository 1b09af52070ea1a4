#include "kinds/paths/path_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "core/base/list_pool.h"
#include "core/base/random_numbers.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/model/type_hierarchy.h"
#include "core/storage/record_header.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/data/polygon_kind_data.h"
#include "kinds/paths/path_rows.h"

// The seven rows, one per path type. Columns: stored words; 1 position at,
// 2 compute point, 3 new point, 4 project, 5 visible range, 6 sample,
// 7 stream parameter, 8 end kind, 9 range length,
// 10 set parameter, 11 travel.
const PathRow PathTypeTable[kPathRowCount] = {
    /* kPathSegment */ {.parameterWords = 2, .positionAt = StraightPositionAt,
                      .computePoint = ComputeFromStoredParameter, .newPoint = SegmentNewPoint,
                      .project = StraightProject, .visibleRange = UnitRange, .sample = StraightSample,
                      .streamParameter = StreamRealPathParameter,
                      .endKind = SegmentEndKind, .rangeLength = StraightRangeLength,
                      .setParameter = CopyParameter, .travel = TravelOnPath},
    /* kPathRay */ {.parameterWords = 2, .positionAt = StraightPositionAt,
                  .computePoint = ComputeFromStoredParameter, .newPoint = RayLineNewPoint,
                  .project = StraightProject, .visibleRange = RayVisibleRange, .sample = StraightSample,
                  .streamParameter = StreamRealPathParameter,
                  .endKind = RayEndKind, .rangeLength = StraightRangeLength, .setParameter = CopyParameter,
                  .travel = TravelOnPath},
    /* kPathLine */ {.parameterWords = 2, .positionAt = StraightPositionAt,
                   .computePoint = ComputeFromStoredParameter, .newPoint = RayLineNewPoint,
                   .project = StraightProject, .visibleRange = LineVisibleRange, .sample = StraightSample,
                   .streamParameter = StreamRealPathParameter,
                   .endKind = LineEndKind, .rangeLength = StraightRangeLength, .setParameter = CopyParameter,
                   .travel = TravelOnPath},
    /* kPathPolygon */ {.parameterWords = 4, .positionAt = PolygonPositionAt,
                      .computePoint = PolygonComputePoint, .newPoint = PolygonNewPoint,
                      .project = PolygonProject, .visibleRange = UnitRange, .sample = PolygonSample,
                      .streamParameter = StreamPolygonPathParameter,
                      .endKind = ClosedEndKind, .rangeLength = PolygonRangeLength,
                      .setParameter = PolygonSetParameter, .travel = TravelOnPath},
    /* kPathCircle */ {.parameterWords = 4, .positionAt = CirclePositionAt,
                     .computePoint = CircleComputePoint, .newPoint = CircleNewPoint, .project = CircleProject,
                     .visibleRange = CircleVisibleRange, .sample = CircleSample,
                     .streamParameter = StreamRealPathParameter,
                     .endKind = ClosedEndKind, .rangeLength = CircleRangeLength,
                     .setParameter = CircleSetParameter, .travel = CircleTravel},
    /* kPathLocus */ {.parameterWords = 2, .positionAt = LocusPositionAt,
                    .computePoint = ComputeFromStoredParameter, .newPoint = LocusNewPoint,
                    .project = LocusProject, .visibleRange = UnitRange, .sample = LocusSample,
                    .streamParameter = StreamRealPathParameter,
                    .endKind = LocusEndKind, .rangeLength = LocusRangeLength, .setParameter = CopyParameter,
                    .travel = LocusTravel},
    /* kPathArc */ {.parameterWords = 2, .positionAt = ArcPositionAt, .computePoint = ComputeFromStoredParameter,
                  .newPoint = ArcNewPoint, .project = ArcProject, .visibleRange = UnitRange,
                  .sample = ArcSample, .streamParameter = StreamRealPathParameter,
                  .endKind = ArcEndKind, .rangeLength = ArcRangeLength, .setParameter = CopyParameter,
                  .travel = ArcTravel},
};
static_assert(kPathSegment == 0 && kPathRay == 1 && kPathLine == 2 && kPathPolygon == 3 && kPathCircle == 4 &&
                  kPathLocus == 5 && kPathArc == 6 && kPathArc + 1 == kPathRowCount,
              "the rows stand in path-type order");

const PathRow* PathRowForType(int32_t type) {
  const TypeRow* row = GetTypeRow(type);
  if (!row || row->pathType < 0 || row->pathType >= kPathRowCount) return nullptr;
  return &PathTypeTable[row->pathType];
}

namespace {

// The kinds whose records hold the data each path row reads, in path-type order.
struct PathKinds {
  int32_t first;
  int32_t second;  // -1: one kind only
};
constexpr PathKinds kPathKinds[kPathRowCount] = {
    /* kPathSegment */ {kKindStraight, kKindAxis},
    /* kPathRay */ {kKindStraight, kKindAxis},
    /* kPathLine */ {kKindStraight, kKindAxis},
    /* kPathPolygon */ {kKindPolygonInterior, -1},
    /* kPathCircle */ {kKindCircle, kKindCircleInterior},
    /* kPathLocus */ {kKindLocus, -1},
    /* kPathArc */ {kKindArc, kKindArcInterior},
};
static_assert(std::size(kPathKinds) == kPathRowCount, "kinds for every path row");

}  // namespace

const PathRow* PathRowOf(const SketchObject* object) {
  if (!object) return nullptr;
  const PathRow* row = PathRowForType(object->type);
  if (!row) return nullptr;
  const PathKinds& kinds = kPathKinds[row - PathTypeTable];
  return object->kind == kinds.first || object->kind == kinds.second ? row : nullptr;
}

// --- Shared operations ----------------------------------------------------------

/* The position in one store (StorePointPosition). */
void PlacePoint(SketchObject* point, PointD position, int32_t defined) {
  StorePointPosition(KindData<PointKindData>(point), position.x, position.y);
  point->defined = defined;
}

double RandomFraction() { return NextRandom() / static_cast<double>(kRandomMax); }

bool PointParameterOrProjection(SketchObject* path, const PathRow& row, SketchObject* point,
                                PathParameter* stored) {
  if (ReadPointParameter(point, row.parameterWords, stored)) return true;
  // A point that lost its parameter (an unreadable record) gets the one of
  // its last position on the path before it is computed.
  const PointKindData* data = KindData<PointKindData>(point);
  PointD projected;
  row.project(path, {data->x, data->y}, &projected, nullptr, stored);
  return WritePointParameter(point, row.parameterWords, *stored);
}

void ComputeFromStoredParameter(SketchObject* path, SketchObject* point) {
  const PathRow* row = PathRowOf(path);
  if (!row) return;
  PathParameter stored{};
  PointParameterOrProjection(path, *row, point, &stored);
  PointD position;
  int32_t defined = 0;
  row->positionAt(path, stored.t, &position, &defined);
  PlacePoint(point, position, defined);
}

void CopyParameter(SketchObject*, double t, PathParameter* stored) {
  *stored = {};
  stored->t = t;
}

void UnitRange(SketchObject*, const Rect16*, ParameterRange* range) { *range = {0, 1}; }

int32_t TravelOnPath(SketchObject* path, double from, double to, ParameterRange* range, double* length,
                     bool* forward) {
  const PathRow* row = PathRowOf(path);
  *forward = to > from;
  *range = from < to ? ParameterRange{from, to} : ParameterRange{to, from};
  *length = 0;
  if (!row) return 1;
  row->rangeLength(path, *range, length);
  int32_t ends = row->endKind(path);
  if (ends == kPathClosed || ends == kPathTwoEnds) {
    *range = {0, 1};
  } else if (ends == kPathOneEnd) {
    range->low = 0;
  }
  if (ends == kPathClosed) {
    double whole = 0;
    row->rangeLength(path, {0, 1}, &whole);
    if (whole - *length < *length) {  // the shorter way round
      *length = whole - *length;
      *forward = !*forward;
    }
  }
  return 1;
}

// --- A point's stored parameter --------------------------------------------------

bool ReadPointParameter(const SketchObject* point, int32_t words, PathParameter* stored) {
  *stored = {};
  uint32_t count = 0;
  const uint32_t* items = point->values ? ListItemsAndCount(point->values, &count) : nullptr;
  if (!items || words < 0 || count < static_cast<uint32_t>(words) || words > 4) return false;
  std::memcpy(stored, items, static_cast<size_t>(words) * 4);
  return true;
}

bool WritePointParameter(SketchObject* point, int32_t words, const PathParameter& stored) {
  if (words < 0 || words > 4) return false;
  uint32_t n = static_cast<uint32_t>(words);
  if (point->values == 0) {
    if (!ListAlloc(n, n, &point->values)) return false;
  } else if (!ListSetCount(point->values, n)) {
    // A list too small for this row's parameter (it belonged to another
    // path, or was cut when read) grows to it.
    while (ListCount(point->values) < n) {
      if (!ListAppend(&point->values, 0)) return false;
    }
  }
  std::memcpy(ListItems(point->values), &stored, n * 4);
  return true;
}

// --- Streaming a point's stored parameter -----------------------------------------

namespace {

constexpr int32_t kPointOnPathCode = 15;
constexpr int32_t kPolygonParameterBytes = 16;
constexpr uint32_t kPolygonParameterCopied = 12;  // u and k; the reserved word stays zero

/* The path a point stands on (its first parent), or null. */
const SketchObject* PathOfPoint(const void* base) {
  const auto* point = static_cast<const SketchObject*>(base);
  const SketchObject* path = point && point->parents ? ObjectAt(point->parents, 0) : nullptr;
  return path && !IsNotLinked(path) ? path : nullptr;
}

/* The type of the path a point's value block belongs to (kTypeUnknown when it cannot be told). */
int32_t PathTypeOfSource(const TransferContext* context) {
  const TransferEnd& source = context->source;
  if (source.form == kFormLive) {
    const SketchObject* path = PathOfPoint(source.base);
    return path ? path->type : kTypeUnknown;
  }
  if (!source.cursor || source.length < 4) return kTypeUnknown;
  const uint8_t* word = source.cursor;
  if (source.form == kFormImage) return LoadLE16(word + 2);
  int32_t stored = source.version == kLayoutHandheld ? static_cast<int8_t>(word[2]) : LoadLE16(word + 2);
  return TypeFromStored(stored);
}

void CopyPolygonParameterBytes(void* destination, const void* source, uint32_t byteCount, int32_t) {
  std::memmove(destination, source, std::min(byteCount, kPolygonParameterCopied));
}

double Finite(double v) { return std::isfinite(v) ? v : 0; }

/* The path row of the live point a context streams into (its first parent's); null for any other target. */
const PathRow* TargetPointPathRow(const TransferContext* context) {
  const SketchObject* path = context->target.form == kFormLive ? PathOfPoint(context->target.base) : nullptr;
  return path ? PathRowOf(path) : nullptr;
}

/*
** A parameter read from outside stays on the point's own path: a polygon's
** names one of its edges and a fraction along it, 0 to 1; a segment's, an
** arc's and a locus's lies in 0 to 1 (an arc interior's goes round), a
** ray's is not negative; a circle's is a unit direction.
*/
void KeepParameterOnPath(const TransferEnd& target) {
  const SketchObject* path = PathOfPoint(target.base);
  const PathRow* row = path ? PathRowOf(path) : nullptr;
  uint32_t count = 0;
  uint32_t* items = ListItemsAndCount(target.valueList, &count);
  if (!row || !items || count < static_cast<uint32_t>(row->parameterWords)) return;
  PathParameter stored{};
  const size_t bytes = 4u * static_cast<uint32_t>(row->parameterWords);
  std::memcpy(&stored, items, bytes);
  switch (row - PathTypeTable) {
    case kPathPolygon: {
      int32_t edges = KindData<PolygonKindData>(path)->vertexCount;
      stored.polygon.edge = std::clamp<int32_t>(stored.polygon.edge, 0, std::max(edges - 1, 0));
      stored.polygon.u = std::clamp(Finite(stored.polygon.u), 0.0, 1.0);
      stored.polygon.reserved = 0;
      break;
    }
    case kPathCircle: {
      // A unit direction within the circle's own tolerance is kept bit for
      // bit, so that a document read and saved again is the same.
      double c = Finite(stored.circle.cosine), s = Finite(stored.circle.sine), r = std::hypot(c, s);
      if (!(r > 0) || !std::isfinite(r)) {
        stored.circle = {1, 0};
      } else if (std::fabs(r - 1) > kCircleUnitTolerance) {
        stored.circle = {c / r, s / r};
      } else {
        stored.circle = {c, s};
      }
      break;
    }
    case kPathRay:
      stored.t = std::max(Finite(stored.t), 0.0);
      break;
    case kPathLine:
      stored.t = Finite(stored.t);
      break;
    case kPathArc:
      stored.t = Finite(stored.t);
      stored.t = row->endKind(const_cast<SketchObject*>(path)) == kPathClosed ? stored.t - std::floor(stored.t)
                                                                              : std::clamp(stored.t, 0.0, 1.0);
      break;
    default:  // segment, locus
      stored.t = std::clamp(Finite(stored.t), 0.0, 1.0);
      break;
  }
  std::memcpy(items, &stored, bytes);
}

}  // namespace

ResultCode StreamRealPathParameter(TransferContext* context) { return TransferRealValueBlock(context); }

ResultCode StreamPolygonPathParameter(TransferContext* context) {
  return TransferValueBlock(context, kPolygonParameterBytes, kPolygonParameterBytes, true, CopyPolygonParameterBytes);
}

ResultCode StreamPointPathParameter(TransferContext* context) {
  const PathRow* row = PathRowForType(PathTypeOfSource(context));
  // A stored parameter of another kind of path than the point's own (a
  // damaged document) is left out like one of no path: the point takes the
  // parameter of its position.
  if (row && context->source.form == kFormStored) {
    const PathRow* own = TargetPointPathRow(context);
    if (own && own != row) row = nullptr;
  }
  if (!row) {
    if (context->operation == kTransferMeasure) context->target.length = 0;
    return kResultNotPathType;
  }
  ResultCode code = row->streamParameter(context);
  const TransferEnd& target = context->target;
  if (context->operation == kTransferCopy && target.form == kFormLive && target.valueList && !IsFatalError(code)) {
    KeepParameterOnPath(target);
  }
  return code;
}

void InstallPathTable() {
  if (ConstructionOps* ops = MutableConstructionOps(kPointOnPathCode)) ops->data = StreamPointPathParameter;
}

// --- Loci ------------------------------------------------------------------------------

namespace {

void UndefinedLocusPoints(SketchObject*, const double*, int32_t count, PointD* points, int32_t* defined) {
  for (int32_t i = 0; i < count; ++i) {
    points[i] = {0, 0};
    defined[i] = 0;
  }
}

}  // namespace

LocusEvaluator g_locusEvaluator = UndefinedLocusPoints;

LocusEvaluator SetLocusEvaluator(LocusEvaluator evaluator) {
  LocusEvaluator previous = g_locusEvaluator;
  g_locusEvaluator = evaluator ? evaluator : UndefinedLocusPoints;
  return previous;
}

void EvaluateLocusPoint(SketchObject* locus, double parameter, PointD* point, int32_t* defined) {
  g_locusEvaluator(locus, &parameter, 1, point, defined);
}
