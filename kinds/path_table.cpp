/*
 * Keeps one row of functions for each path type and the operations that the rows share, so that
 * callers work on a path without knowing its shape. A path's type leads through the type hierarchy
 * to its row, and the row's functions do the geometry. A point on a path keeps its parameter as
 * raw words in its values list; computing the point reads those words, turns them into a position
 * through the row and stores the result in the point. Saving and loading send the same words
 * through the row's encode and decode functions, which fix the byte layout. The one changeable
 * global is the locus evaluator, which starts as a stand-by that reports points as undefined.
 */
#include "kinds/path_table.h"

#include <cstring>

#include "core/list_pool.h"
#include "core/random_numbers.h"
#include "core/sketch_object.h"
#include "core/type_hierarchy.h"
#include "kinds/path_rows.h"
#include "kinds/point_kind_data.h"

// The seven rows, one per path type. Columns: stored words; 1 position at,
// 2 compute point, 3 new point, 4 project, 5 visible range, 6 sample,
// 7 parameter bytes (encode, decode), 8 end kind, 9 range length,
// 10 set parameter, 11 travel.
const PathRow PathTypeTable[kPathRowCount] = {
    /* kPathSegment */ {.parameterWords = 2, .positionAt = StraightPositionAt,
                      .computePoint = ComputeFromStoredParameter, .newPoint = SegmentNewPoint,
                      .project = StraightProject, .visibleRange = UnitRange, .sample = StraightSample,
                      .encodeParameter = EncodeOneDouble, .decodeParameter = DecodeOneDouble,
                      .endKind = SegmentEndKind, .rangeLength = StraightRangeLength,
                      .setParameter = CopyParameter, .travel = TravelOnPath},
    /* kPathRay */ {.parameterWords = 2, .positionAt = StraightPositionAt,
                  .computePoint = ComputeFromStoredParameter, .newPoint = RayLineNewPoint,
                  .project = StraightProject, .visibleRange = RayVisibleRange, .sample = StraightSample,
                  .encodeParameter = EncodeOneDouble, .decodeParameter = DecodeOneDouble,
                  .endKind = RayEndKind, .rangeLength = StraightRangeLength, .setParameter = CopyParameter,
                  .travel = TravelOnPath},
    /* kPathLine */ {.parameterWords = 2, .positionAt = StraightPositionAt,
                   .computePoint = ComputeFromStoredParameter, .newPoint = RayLineNewPoint,
                   .project = StraightProject, .visibleRange = LineVisibleRange, .sample = StraightSample,
                   .encodeParameter = EncodeOneDouble, .decodeParameter = DecodeOneDouble,
                   .endKind = LineEndKind, .rangeLength = StraightRangeLength, .setParameter = CopyParameter,
                   .travel = TravelOnPath},
    /* kPathPolygon */ {.parameterWords = 4, .positionAt = PolygonPositionAt,
                      .computePoint = PolygonComputePoint, .newPoint = PolygonNewPoint,
                      .project = PolygonProject, .visibleRange = UnitRange, .sample = PolygonSample,
                      .encodeParameter = EncodePolygonParameter, .decodeParameter = DecodePolygonParameter,
                      .endKind = ClosedEndKind, .rangeLength = PolygonRangeLength,
                      .setParameter = PolygonSetParameter, .travel = TravelOnPath},
    /* kPathCircle */ {.parameterWords = 4, .positionAt = CirclePositionAt,
                     .computePoint = CircleComputePoint, .newPoint = CircleNewPoint, .project = CircleProject,
                     .visibleRange = CircleVisibleRange, .sample = CircleSample,
                     .encodeParameter = EncodeTwoDoubles, .decodeParameter = DecodeTwoDoubles,
                     .endKind = ClosedEndKind, .rangeLength = CircleRangeLength,
                     .setParameter = CircleSetParameter, .travel = CircleTravel},
    /* kPathLocus */ {.parameterWords = 2, .positionAt = LocusPositionAt,
                    .computePoint = ComputeFromStoredParameter, .newPoint = LocusNewPoint,
                    .project = LocusProject, .visibleRange = UnitRange, .sample = LocusSample,
                    .encodeParameter = EncodeOneDouble, .decodeParameter = DecodeOneDouble,
                    .endKind = LocusEndKind, .rangeLength = LocusRangeLength, .setParameter = CopyParameter,
                    .travel = LocusTravel},
    /* kPathArc */ {.parameterWords = 2, .positionAt = ArcPositionAt, .computePoint = ComputeFromStoredParameter,
                  .newPoint = ArcNewPoint, .project = ArcProject, .visibleRange = UnitRange,
                  .sample = ArcSample, .encodeParameter = EncodeOneDouble, .decodeParameter = DecodeOneDouble,
                  .endKind = ArcEndKind, .rangeLength = ArcRangeLength, .setParameter = CopyParameter,
                  .travel = ArcTravel},
};
// PathRowForType uses the path type as an index, so the enumerators and the rows must keep the
// same order. The assertion pins the enumerators only; the order of the initialisers above has to
// be kept by hand.
static_assert(kPathSegment == 0 && kPathRay == 1 && kPathLine == 2 && kPathPolygon == 3 && kPathCircle == 4 &&
                  kPathLocus == 5 && kPathArc == 6 && kPathArc + 1 == kPathRowCount,
              "the rows stand in path-type order");

// Null for a type without a hierarchy row and for one whose path type lies outside the table,
// which is how types that are no paths are told apart. The result points into the constant table
// and is not to be freed.
const PathRow* PathRowForType(int32_t type) {
  const TypeRow* row = GetTypeRow(type);
  if (!row || row->pathType < 0 || row->pathType >= kPathRowCount) return nullptr;
  return &PathTypeTable[row->pathType];
}

const PathRow* PathRowOf(const SketchObject* object) { return object ? PathRowForType(object->type) : nullptr; }

// --- Shared operations ----------------------------------------------------------

void PlacePoint(SketchObject* point, PointD position, int32_t defined) {
  // The coordinates are written even when defined is 0, so an undefined point takes on the
  // position passed with it.
  PointKindData* data = KindData<PointKindData>(point);
  data->x = position.x;
  data->y = position.y;
  point->defined = defined;
}

// The cast keeps the fraction of the quotient.
double RandomFraction() { return NextRandom() / static_cast<double>(kRandomMax); }

// False means only that the parameter could not be written back to the point. The projection has
// been handed stored by then, so ComputeFromStoredParameter ignores the answer and goes on with
// it.
bool PointParameterOrProjection(SketchObject* path, const PathRow& row, SketchObject* point,
                                PathParameter* stored) {
  if (ReadPointParameter(point, row.parameterWords, stored)) return true;
  // A point that lost its parameter (an unreadable record) gets the one of
  // its last position on the path before it is computed.
  const PointKindData* data = KindData<PointKindData>(point);
  PointD projected;
  // This must come before PlacePoint overwrites x and y, which are the only trace of where the
  // point was. The null says that the generic parameter is not wanted separately.
  row.project(path, {data->x, data->y}, &projected, nullptr, stored);
  return WritePointParameter(point, row.parameterWords, *stored);
}

// Serves the rows whose stored form is the generic parameter t itself. Polygons and circles store
// an edge or a direction instead and have compute functions of their own.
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

// The length belongs to the stretch between from and to, while the range answered is how far the
// motion may go. On a closed path where length is proportional to the parameter, 0.9 to 0.1 first
// measures 0.8 of the whole, backward; the other way is 0.2, so the answer becomes 0.2 and
// forward, across the join.
int32_t TravelOnPath(SketchObject* path, double from, double to, ParameterRange* range, double* length,
                     bool* forward) {
  const PathRow* row = PathRowOf(path);
  *forward = to > from;
  *range = from < to ? ParameterRange{from, to} : ParameterRange{to, from};
  *length = 0;
  if (!row) return 1;
  // Measured before the range is widened below, since afterwards from and to are no longer in it.
  row->rangeLength(path, *range, length);
  int32_t ends = row->endKind(path);
  if (ends == kPathClosed || ends == kPathTwoEnds) {
    *range = {0, 1};
  } else if (ends == kPathOneEnd) {
    // Only the low side is a real end: going from 3 to 1 gives the range 0 to 3. A path with no
    // ends keeps the plain stretch.
    range->low = 0;
  }
  if (ends == kPathClosed) {
    double whole = 0;
    row->rangeLength(path, {0, 1}, &whole);
    // A stretch of exactly half the path keeps its direction.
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
  // A longer list is accepted and its extra words ignored. The bound of 4 words is the 16 bytes of
  // the largest rows and limits the copy below. On false, stored stays cleared.
  if (!items || words < 0 || count < static_cast<uint32_t>(words) || words > 4) return false;
  std::memcpy(stored, items, static_cast<size_t>(words) * 4);
  return true;
}

// The words are copied as they lie in memory; only the encode functions give them a fixed byte
// order.
bool WritePointParameter(SketchObject* point, int32_t words, const PathParameter& stored) {
  if (words < 0 || words > 4) return false;
  uint32_t n = static_cast<uint32_t>(words);
  // A point without a list gets one on its first write. An existing list is set to exactly n
  // words, so a parameter of another length leaves no stale tail.
  if (point->values == 0) {
    if (!ListAlloc(n, n, &point->values)) return false;
  } else if (!ListSetCount(point->values, n)) {
    return false;
  }
  std::memcpy(ListItems(point->values), &stored, n * 4);
  return true;
}

const PathRow* PathRowForStoredType(int32_t storedType) { return PathRowForType(TypeFromStored(storedType)); }

// The row comes from the type number in the record, not from the path object, which is only passed
// on to the decoder. On failure the answer tells an unsuitable type, damaged bytes and lack of
// memory apart. After damaged bytes the point's list is untouched, and PointParameterOrProjection
// can supply a parameter later if there is none.
ResultCode ReadStoredPointParameter(SketchObject* point, SketchObject* path, int32_t storedType,
                                    const uint8_t* bytes, int32_t length) {
  const PathRow* row = PathRowForStoredType(storedType);
  if (!row) return kResultNotPathType;
  PathParameter stored{};
  if (!row->decodeParameter(path, bytes, length, &stored)) return kResultDamaged;
  return WritePointParameter(point, row->parameterWords, stored) ? kResultOk : kResultOutOfMemory;
}

// The path is the point's first parent. Answers the bytes written, 8 or 16 by row, so the buffer
// needs room for 16; 0 means that nothing was written.
int32_t WriteStoredPointParameter(const SketchObject* point, uint8_t* bytes) {
  SketchObject* path = point->parents ? ObjectAt(point->parents, 0) : nullptr;
  const PathRow* row = PathRowOf(path);
  PathParameter stored{};
  if (!row || !ReadPointParameter(point, row->parameterWords, &stored)) return 0;
  row->encodeParameter(stored, bytes);
  return row->parameterWords * 4;
}

// --- Stored bytes of the doubles rows ----------------------------------------------

namespace {

// Shifting the bits out puts the lowest byte first on any machine. 1.0 has the bits
// 3FF0000000000000 hex and is stored as six zero bytes, then F0, then 3F.
void PutDouble(double v, uint8_t* bytes) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

double GetDouble(const uint8_t* bytes) {
  uint64_t bits = 0;
  // Each byte is widened to 64 bits before the shift, because shifting a plain int by 32 or more
  // is undefined.
  for (int i = 0; i < 8; ++i) bits |= uint64_t{bytes[i]} << (8 * i);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

}  // namespace

void EncodeOneDouble(const PathParameter& stored, uint8_t* bytes) { PutDouble(stored.t, bytes); }

bool DecodeOneDouble(SketchObject*, const uint8_t* bytes, int32_t length, PathParameter* stored) {
  // Bytes past the eighth are ignored.
  if (length < 8) return false;
  *stored = {};
  stored->t = GetDouble(bytes);
  return true;
}

void EncodeTwoDoubles(const PathParameter& stored, uint8_t* bytes) {
  PutDouble(stored.circle.cosine, bytes);
  PutDouble(stored.circle.sine, bytes + 8);
}

bool DecodeTwoDoubles(SketchObject*, const uint8_t* bytes, int32_t length, PathParameter* stored) {
  if (length < 16) return false;
  stored->circle = {GetDouble(bytes), GetDouble(bytes + 8)};
  return true;
}

void EncodePolygonParameter(const PathParameter& stored, uint8_t* bytes) {
  PutDouble(stored.polygon.u, bytes);
  // Going through an unsigned value carries a negative edge number over bit for bit.
  uint32_t k = static_cast<uint32_t>(stored.polygon.edge);
  for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<uint8_t>(k >> (8 * i));
  // The 8 bytes of u and 4 of the edge are filled up to the row's 16, with zeros so that equal
  // parameters give equal bytes.
  std::memset(bytes + 12, 0, 4);
}

// --- Loci ------------------------------------------------------------------------------

namespace {

// Lets loci be evaluated before an evaluator is installed, without a null test at the call.
void UndefinedLocusPoint(SketchObject*, double, PointD* point, int32_t* defined) {
  *point = {0, 0};
  *defined = 0;
}

}  // namespace

LocusEvaluator g_locusEvaluator = UndefinedLocusPoint;

// Answers the evaluator replaced, so a caller can put it back afterwards. Null reinstates the
// undefined one, which keeps the global callable.
LocusEvaluator SetLocusEvaluator(LocusEvaluator evaluator) {
  LocusEvaluator previous = g_locusEvaluator;
  g_locusEvaluator = evaluator ? evaluator : UndefinedLocusPoint;
  return previous;
}
