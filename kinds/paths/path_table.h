// Paths: every object on which a point can be placed and along which it
// can move (segments, rays, lines and axes, polygon boundaries, circles and
// circle interiors, loci and function plots, arcs and arc interiors). The
// PathTypeTable gives each of the seven path rows the same eleven
// operations, so points on objects, label anchors, loci, animation and the
// previous-version reader work on any path without knowing its kind. The
// row of an object is the path type of its type (TypeHierarchy); 8 is none.
//
// Two kinds of parameter: the generic one, a double (t on straight paths,
// the fraction of the perimeter on polygons, the angle in radians on
// circles, the normalised u of loci, the fraction of the arc or of the whole
// boundary on arcs), and the stored one, the PathParameter a point on the
// path keeps in its value list (2 or 4 words by row).
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/result_code.h"
#include "core/model/type_hierarchy.h"

struct SketchObject;
struct TransferContext;

// The stored parameter of a polygon: the local fraction along one edge, the
// edge index and 4 reserved bytes.
struct PolygonPathParameter {
  double u;
  int32_t edge;
  int32_t reserved;
};

// The stored parameter of a circle: the cosine and sine of the angle.
struct CirclePathParameter {
  double cosine;
  double sine;
};

union PathParameter {
  double t;  // segment, ray, line, locus, arc: the generic parameter itself
  PolygonPathParameter polygon;
  CirclePathParameter circle;
};
static_assert(sizeof(PathParameter) == 16, "the largest stored parameter is four words");

// A parameter range (low, high).
struct ParameterRange {
  double low;
  double high;
};

// End kinds of a path.
enum PathEndKind : int32_t {
  kPathClosed = 0,   // polygon, circle, arc interior, closed locus
  kPathTwoEnds = 1,  // segment, arc, open locus
  kPathOneEnd = 2,   // ray
  kPathNoEnd = 3,    // line
};

/* The callback of the sample operation: (argument, generic parameter, position, defined). */
using PathSampleCallback = void (*)(void* argument, double t, PointD position, int32_t defined);

// One row: the stored parameter's size in 32-bit words, then the eleven
// operations in word order. The first argument is always the path object.
struct PathRow {
  int32_t parameterWords;                                                                // 0
  void (*positionAt)(SketchObject* path, double t, PointD* position, int32_t* defined);  // 1
  void (*computePoint)(SketchObject* path, SketchObject* point);                         // 2
  void (*newPoint)(SketchObject* path, bool preferVisible, const Rect16* visible, PathParameter* stored,
                   PointD* position);                                                    // 3
  void (*project)(SketchObject* path, PointD position, PointD* projected, double* t,
                  PathParameter* stored);                                                // 4
  void (*visibleRange)(SketchObject* path, const Rect16* visible, ParameterRange* range);  // 5
  void (*sample)(SketchObject* path, int32_t n, ParameterRange range, PathSampleCallback callback,
                 void* argument);                                                        // 6
  ResultCode (*streamParameter)(TransferContext* context);                               // 7
  int32_t (*endKind)(SketchObject* path);                                                // 8
  void (*rangeLength)(SketchObject* path, ParameterRange range, double* length);         // 9
  void (*setParameter)(SketchObject* path, double t, PathParameter* stored);             // 10
  int32_t (*travel)(SketchObject* path, double from, double to, ParameterRange* range, double* length,
                    bool* forward);                                                      // 11
};

inline constexpr int32_t kPathRowCount = 7;
extern const PathRow PathTypeTable[kPathRowCount];

/* The row of a path type, or null for 8 (no path) and any number outside the table. */
const PathRow* PathRowForType(int32_t type);

/*
** The row of an object (by its type), or null when it is not a path or its
** record is not of a kind whose data that row reads (a damaged document
** can pair a path type with, say, a point).
*/
const PathRow* PathRowOf(const SketchObject* object);

// --- Operations several rows share -------------------------------------------

/* Positions the point from its stored parameter through the path row's position-at. */
void ComputeFromStoredParameter(SketchObject* path, SketchObject* point);

/* The stored parameter is the generic one. */
void CopyParameter(SketchObject* path, double t, PathParameter* stored);

/* The range (0, 1). */
void UnitRange(SketchObject* path, const Rect16* visible, ParameterRange* range);

/*
** Direction and distance of travel from one generic parameter to another:
** forward = to > from; the length is the range length of the ordered pair;
** the range becomes (0, 1) for closed and two-ended paths, gets the low end
** 0 for a ray, and stays for a line; on a closed path the shorter way round
** is taken. Returns 1.
*/
int32_t TravelOnPath(SketchObject* path, double from, double to, ParameterRange* range, double* length,
                     bool* forward);

// --- A point's stored parameter ----------------------------------------------

/* Reads the stored parameter from the point's value list; false when the list is shorter than words. */
bool ReadPointParameter(const SketchObject* point, int32_t words, PathParameter* stored);

/* Writes the stored parameter into the point's value list (2 or 4 words); false when memory is short. */
bool WritePointParameter(SketchObject* point, int32_t words, const PathParameter& stored);

inline constexpr ResultCode kResultNotPathType = 10;  // notice: a pathless or unknown type

/*
** The construction data of a point on a path: moves its stored parameter
** (the value block) through the context by the row of its path, found from
** the type of parent 0 for a live source and from the type code of the
** block's leading word for an image or a stored record. An unknown type, one
** without a path, or a stored record of another kind of path than the
** point's own gives notice 10 and moves nothing (the point then takes a
** parameter from its position when it is computed). The doubles rows move
** their doubles; the polygon row a 16-byte record of which the first 12
** bytes (u, k) are copied. Read into a point whose path is known, the
** parameter is kept on that path (decision 610).
*/
ResultCode StreamPointPathParameter(TransferContext* context);

/* Makes StreamPointPathParameter the data function of the point on a path (construction 15). */
void InstallPathTable();

// --- Loci ----------------------------------------------------------------------

/*
** The locus evaluator: the traced points (or plot points) at count path
** parameters (domain values) of the locus, and whether each is defined; the
** driver is restored once, after them all. The loci's own code installs
** it; until then every evaluation is undefined.
*/
using LocusEvaluator = void (*)(SketchObject* locus, const double* parameters, int32_t count, PointD* points,
                                int32_t* defined);
LocusEvaluator SetLocusEvaluator(LocusEvaluator evaluator);

/* One point of the locus through the installed evaluator. */
void EvaluateLocusPoint(SketchObject* locus, double parameter, PointD* point, int32_t* defined);
