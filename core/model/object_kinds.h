// The ObjectKindTable: one record per object kind, through which the engine
// draws, hit-tests, streams, copies and maps an object without knowing its
// kind. The scalar entries are fixed here; the operation entries are filled at
// start-up by the kinds (compute and stream functions), the text engine and
// the platform's renderers. Every operation entry may be null, and every
// caller skips a null entry.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/result_code.h"

struct SketchObject;
struct DrawPort;
struct PrintSettings;
struct TransferContext;
struct MergeInterface;
struct TextObjectOps;

enum ObjectKindId : int32_t {
  kKindCaption = 0,
  kKindPoint = 1,
  kKindStraight = 2,
  kKindCircle = 3,
  kKindPolygonInterior = 4,
  kKindCircleInterior = 5,
  kKindLocus = 6,
  kKindMeasurement = 7,
  kKindCoordinateSystem = 8,
  kKindAxis = 9,
  kKindActionButton = 10,
  kKindCalculation = 11,
  kKindArc = 12,
  kKindArcInterior = 13,
  kKindIterationRule = 14,
  kKindIteratedImage = 15,
  kKindPicture = 16,
  kKindTable = 17,
  kObjectKindCount = 18,
  kKindUnknown = 19,  // what StoredKindToKind gives for an unknown stored kind
};

// Geometry category (how loci and iterated images sample an object).
enum GeometryCategory : int32_t {
  kGeomPoint = 0,
  kGeomStraight = 1,
  kGeomCircle = 2,
  kGeomPolygon = 3,
  kGeomArc = 4,
  kGeomOther = 6,
};

// Text category: how the object's text is laid out.
enum TextCategory : int32_t {
  kTextLabelOnly = 0,
  kTextCaption = 1,
  kTextValue = 2,
  kTextButton = 3,
  kTextTable = 4,
  kTextNone = 7,
};

inline constexpr int32_t kRingPerObject = 12;  // ring decided by ObjectCategory

// Intersection rule: never, always, or ask the kind's test function.
enum IntersectionRule : int32_t {
  kIntersectAlways = -1,
  kIntersectNever = 0,
  kIntersectAsk = 1,
};

// A geometry mapping, the operation of a transformation (its parameters in
// argument): with count > 0 it maps that many points (PointD pairs), with 0
// one length and with count < 0 one direction (a double: radians, the angle
// of the screen's y-down offsets). Source and destination may be the same.
using GeometryMapFn = void (*)(const void* source, void* destination, int32_t count, const void* argument);

// The 29 entries of a kind in their fixed order, then the kind's hook for a
// ring decided per object (ring 12).
struct ObjectKind {
  int32_t storedKind;                                                        // 0
  int32_t recordSize;                                                        // 1
  int32_t geometryCategory;                                                  // 2
  void (*draw)(DrawPort* port, SketchObject* object);                        // 3
  void (*drawSelected)(DrawPort* port, SketchObject* object);                // 4
  void (*drawScaled)(DrawPort* port, SketchObject* object, const PrintSettings* settings);  // 5
  void (*refreshTextMetrics)(SketchObject* object);                          // 6
  int (*hitTest)(SketchObject* object, PointD point);                        // 7
  int (*inRectangle)(const Rect16* rect, SketchObject* object);              // 8
  int (*initData)(SketchObject* object, void* creationArgument);             // 9
  void (*freeData)(SketchObject* object);                                    // 10
  ResultCode (*streamGeometry)(TransferContext* context);                    // 11
  void (*copyGeometry)(const SketchObject* source, SketchObject* destination);  // 12
  int (*mapGeometry)(const SketchObject* source, SketchObject* destination,
                     const void* argument, GeometryMapFn map);               // 13
  int32_t imageKind;                                                         // 14
  ResultCode (*streamKindData)(TransferContext* context);                    // 15
  int (*labelFollowsGeometry)(SketchObject* object);                         // 16
  int32_t ring;                                                              // 17
  int32_t traceable;                                                         // 18
  int32_t hasLineStyle;                                                      // 19
  int32_t screenPlaced;                                                      // 20
  int32_t viewClippedExtent;                                                 // 21
  int32_t textCategory;                                                      // 22
  int32_t intersectionRule;                                                  // 23 IntersectionRule
  int (*intersectionTest)(SketchObject* object);                             //    its test when kIntersectAsk
  int32_t placementClass;                                                    // 24
  const MergeInterface* (*getValueInterface)();                              // 25
  const TextObjectOps* textObjectOps;                                        // 26
  int32_t colourClass;                                                       // 27
  void (*translateCharset)(SketchObject* object, int mode, int argument);    // 28
  int32_t (*ringOf)(const SketchObject* object);  // ring 12 kinds other than iterated images
};

namespace object_kinds_detail {
extern ObjectKind* const g_table;
}  // namespace object_kinds_detail

/* The record for filling in operation entries at start-up; null when out of range. */
inline ObjectKind* MutableObjectKind(int32_t kind) {
  if (kind < 0 || kind >= kObjectKindCount) return nullptr;
  return &object_kinds_detail::g_table[kind];
}

/*
** The kind record of a kind number, or null for a number outside the table
** (such as kKindUnknown): callers skip what has no record. Inline: the
** computes read their parents' kind data through it.
*/
inline const ObjectKind* GetObjectKind(int32_t kind) { return MutableObjectKind(kind); }

/* Stored kinds 0-17 map to themselves; anything else gives kKindUnknown. */
int32_t StoredKindToKind(int32_t stored);

/* The object's drawing ring (0-10), resolving ring 12 per object. */
int32_t ObjectCategory(const SketchObject* object);

/* Resets every operation entry to null and the record sizes to the header (tests). */
void ResetObjectKindOperations();
