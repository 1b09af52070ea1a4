// The operations of the seven path rows, for the PathTypeTable
// (kinds/paths/path_table.cpp). One file per family: straight objects, polygons,
// circles, loci, arcs.
#pragma once

#include <cstdint>

#include "kinds/paths/path_table.h"

struct SketchObject;

// --- Helpers the rows share ----------------------------------------------------

/* The point's stored parameter, derived from its position by the row's project when it has none. */
bool PointParameterOrProjection(SketchObject* path, const PathRow& row, SketchObject* point,
                                PathParameter* stored);

/* Sets the point's position and defined flag. */
void PlacePoint(SketchObject* point, PointD position, int32_t defined);

/* The installed locus evaluator (never null); EvaluateLocusPoint for one point. */
extern LocusEvaluator g_locusEvaluator;

/* A random number 0-1 from the engine's generator: NextRandom() / 32767. */
double RandomFraction();

/* Word 7 of the rows whose stored parameter is doubles, and of the polygon row. */
ResultCode StreamRealPathParameter(TransferContext* context);
ResultCode StreamPolygonPathParameter(TransferContext* context);

// --- Segment, ray and line (rows 0-2) -----------------------------------------

void StraightPositionAt(SketchObject* path, double t, PointD* position, int32_t* defined);
void SegmentNewPoint(SketchObject* path, bool preferVisible, const Rect16* visible, PathParameter* stored,
                     PointD* position);
void RayLineNewPoint(SketchObject* path, bool preferVisible, const Rect16* visible, PathParameter* stored,
                     PointD* position);
void StraightProject(SketchObject* path, PointD position, PointD* projected, double* t, PathParameter* stored);
void RayVisibleRange(SketchObject* path, const Rect16* visible, ParameterRange* range);
void LineVisibleRange(SketchObject* path, const Rect16* visible, ParameterRange* range);
void StraightSample(SketchObject* path, int32_t n, ParameterRange range, PathSampleCallback callback,
                    void* argument);
int32_t SegmentEndKind(SketchObject* path);
int32_t RayEndKind(SketchObject* path);
int32_t LineEndKind(SketchObject* path);
void StraightRangeLength(SketchObject* path, ParameterRange range, double* length);

// --- Polygon (row 3) -------------------------------------------------------------

void PolygonPositionAt(SketchObject* path, double t, PointD* position, int32_t* defined);
void PolygonComputePoint(SketchObject* path, SketchObject* point);
void PolygonNewPoint(SketchObject* path, bool preferVisible, const Rect16* visible, PathParameter* stored,
                     PointD* position);
void PolygonProject(SketchObject* path, PointD position, PointD* projected, double* t, PathParameter* stored);
void PolygonSample(SketchObject* path, int32_t n, ParameterRange range, PathSampleCallback callback,
                   void* argument);
int32_t ClosedEndKind(SketchObject* path);
void PolygonRangeLength(SketchObject* path, ParameterRange range, double* length);
void PolygonSetParameter(SketchObject* path, double t, PathParameter* stored);

// --- Circle (row 4) ----------------------------------------------------------------

// A stored direction (cos a, sin a) this near unit length is a unit one and is kept as it is.
inline constexpr double kCircleUnitTolerance = 1e-9;

void CirclePositionAt(SketchObject* path, double t, PointD* position, int32_t* defined);
void CircleComputePoint(SketchObject* path, SketchObject* point);
void CircleNewPoint(SketchObject* path, bool preferVisible, const Rect16* visible, PathParameter* stored,
                    PointD* position);
void CircleProject(SketchObject* path, PointD position, PointD* projected, double* t, PathParameter* stored);
void CircleVisibleRange(SketchObject* path, const Rect16* visible, ParameterRange* range);
void CircleSample(SketchObject* path, int32_t n, ParameterRange range, PathSampleCallback callback,
                  void* argument);
void CircleRangeLength(SketchObject* path, ParameterRange range, double* length);
void CircleSetParameter(SketchObject* path, double t, PathParameter* stored);
int32_t CircleTravel(SketchObject* path, double from, double to, ParameterRange* range, double* length,
                     bool* forward);

// --- Locus (row 5) -------------------------------------------------------------------

void LocusPositionAt(SketchObject* path, double t, PointD* position, int32_t* defined);
void LocusNewPoint(SketchObject* path, bool preferVisible, const Rect16* visible, PathParameter* stored,
                   PointD* position);
void LocusProject(SketchObject* path, PointD position, PointD* projected, double* t, PathParameter* stored);
void LocusSample(SketchObject* path, int32_t n, ParameterRange range, PathSampleCallback callback,
                 void* argument);
int32_t LocusEndKind(SketchObject* path);
void LocusRangeLength(SketchObject* path, ParameterRange range, double* length);
int32_t LocusTravel(SketchObject* path, double from, double to, ParameterRange* range, double* length,
                    bool* forward);

// --- Arc (row 6) -----------------------------------------------------------------------

void ArcPositionAt(SketchObject* path, double t, PointD* position, int32_t* defined);
void ArcNewPoint(SketchObject* path, bool preferVisible, const Rect16* visible, PathParameter* stored,
                 PointD* position);
void ArcProject(SketchObject* path, PointD position, PointD* projected, double* t, PathParameter* stored);
void ArcSample(SketchObject* path, int32_t n, ParameterRange range, PathSampleCallback callback,
               void* argument);
int32_t ArcEndKind(SketchObject* path);
void ArcRangeLength(SketchObject* path, ParameterRange range, double* length);
int32_t ArcTravel(SketchObject* path, double from, double to, ParameterRange* range, double* length,
                  bool* forward);
