#include "core/model/object_kinds.h"

#include "core/model/sketch_object.h"

namespace {

constexpr int32_t kHeaderSize = static_cast<int32_t>(kKindDataOffset);

// The scalar entries of each kind. The operation entries start null and are
// filled at start-up by the code that owns them.
#define KIND(id, geom, ring_, trace_, line, placed, clipped, text, isect, placement, colour, image) \
  {.storedKind = id, .recordSize = kHeaderSize, .geometryCategory = geom,                 \
          .imageKind = image, .ring = ring_, .traceable = trace_, .hasLineStyle = line,         \
          .screenPlaced = placed, .viewClippedExtent = clipped, .textCategory = text,           \
          .intersectionRule = isect, .placementClass = placement, .colourClass = colour}

// clang-format off
//   kind                   geom          ring trace line placed clipped text            intersection       placement colour image
constexpr ObjectKind kKindScalars[kObjectKindCount] = {
  KIND(kKindCaption,          kGeomOther,    8,   0,   0,    1,     0, kTextCaption,   kIntersectNever,  0,  9, kKindCaption),
  KIND(kKindPoint,            kGeomPoint,   10,   1,   0,    0,     0, kTextLabelOnly, kIntersectNever,  3,  0, kKindPoint),
  KIND(kKindStraight,         kGeomStraight, 6,   1,   1,    0,     1, kTextLabelOnly, kIntersectAlways, 3,  1, kKindStraight),
  KIND(kKindCircle,           kGeomCircle,   6,   1,   1,    0,     0, kTextLabelOnly, kIntersectAlways, 3,  2, kKindCircle),
  KIND(kKindPolygonInterior,  kGeomPolygon,  2,   1,   0,    0,     0, kTextLabelOnly, kIntersectNever,  3,  3, kKindPolygonInterior),
  KIND(kKindCircleInterior,   kGeomCircle,   2,   1,   0,    0,     0, kTextLabelOnly, kIntersectNever,  3,  3, kKindCircleInterior),
  KIND(kKindLocus,            kGeomOther,   12,   1,   1,    0,     1, kTextLabelOnly, kIntersectNever,  3,  5, kKindLocus),
  KIND(kKindMeasurement,      kGeomOther,    8,   0,   0,    1,     0, kTextValue,     kIntersectNever,  0,  9, kKindMeasurement),
  KIND(kKindCoordinateSystem, kGeomOther,    4,   0,   1,    0,     1, kTextLabelOnly, kIntersectNever,  3,  8, kKindCoordinateSystem),
  KIND(kKindAxis,             kGeomOther,    5,   1,   1,    0,     1, kTextLabelOnly, kIntersectAlways, 3,  1, kKindStraight),
  KIND(kKindActionButton,     kGeomOther,    9,   0,   0,    1,     0, kTextButton,    kIntersectNever,  1, 10, kKindActionButton),
  KIND(kKindCalculation,      kGeomOther,    8,   0,   0,    1,     0, kTextValue,     kIntersectNever,  0,  9, kKindCalculation),
  KIND(kKindArc,              kGeomArc,      6,   1,   1,    0,     0, kTextLabelOnly, kIntersectAlways, 3,  2, kKindArc),
  KIND(kKindArcInterior,      kGeomArc,      2,   1,   0,    0,     0, kTextLabelOnly, kIntersectNever,  3,  3, kKindArcInterior),
  KIND(kKindIterationRule,    kGeomOther,    0,   0,   0,    0,     0, kTextNone,      kIntersectNever,  3,  9, kKindIterationRule),
  KIND(kKindIteratedImage,    kGeomOther,   12,   1,   1,    0,     1, kTextNone,      kIntersectNever,  3,  9, kKindIteratedImage),
  KIND(kKindPicture,          kGeomOther,    1,   0,   0,    0,     0, kTextNone,      kIntersectNever,  1,  9, kKindPicture),
  KIND(kKindTable,            kGeomOther,    7,   0,   0,    1,     0, kTextTable,     kIntersectNever,  0,  9, kKindTable),
};
// clang-format on
#undef KIND

constexpr bool RowsInKindOrder() {
  for (int32_t k = 0; k < kObjectKindCount; ++k) {
    if (kKindScalars[k].storedKind != k) return false;
  }
  return true;
}
static_assert(RowsInKindOrder(), "row k of the kind table is kind k");

ObjectKind g_kinds[kObjectKindCount] = {
    kKindScalars[0],  kKindScalars[1],  kKindScalars[2],  kKindScalars[3],  kKindScalars[4],
    kKindScalars[5],  kKindScalars[6],  kKindScalars[7],  kKindScalars[8],  kKindScalars[9],
    kKindScalars[10], kKindScalars[11], kKindScalars[12], kKindScalars[13], kKindScalars[14],
    kKindScalars[15], kKindScalars[16], kKindScalars[17],
};

// An iterated image takes its first parent's ring; bounded so that a damaged
// chain of images can never loop.
constexpr int kMaxImageChain = 1 << 20;

}  // namespace

namespace object_kinds_detail {
ObjectKind* const g_table = g_kinds;
}  // namespace object_kinds_detail

int32_t StoredKindToKind(int32_t stored) {
  return stored >= 0 && stored < kObjectKindCount ? stored : kKindUnknown;
}

/*
** The drawing ring of the object: its kind's ring, except ring 12. An
** iterated image takes the ring of its first parent, climbing through images
** of images without recursion; a locus (or any other ring-12 kind) asks its
** kind's ringOf hook. Returns 0 when nothing can be decided.
*/
int32_t ObjectCategory(const SketchObject* object) {
  for (int step = 0; object && step < kMaxImageChain; ++step) {
    const ObjectKind* kind = GetObjectKind(object->kind);
    if (!kind) return 0;
    if (kind->ring != kRingPerObject) return kind->ring;
    if (object->kind != kKindIteratedImage) return kind->ringOf ? kind->ringOf(object) : 0;
    object = ObjectAt(object->parents, 0);
  }
  return 0;
}

void ResetObjectKindOperations() {
  for (int32_t k = 0; k < kObjectKindCount; ++k) g_kinds[k] = kKindScalars[k];
}
