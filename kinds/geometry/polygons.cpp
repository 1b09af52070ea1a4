// Polygon interiors (kind 4): kind-table entries, the compute of
// construction 8, the types by vertex count and the polygon row of the
// locus elements. The polygons' path row is in kinds/polygon_paths.cpp.
#include "kinds/geometry/polygons.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/base/work_array.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/services/output_state.h"
#include "core/storage/record_header.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_elements.h"
#include "kinds/geometry/points.h"
#include "kinds/transforms/transforms.h"

// Holds a polygon's vertices in sketch coordinates and derives its screen vertices, bounds and
// defined flag from them. The compute, the map and the stream's writes into a live polygon fill
// the vertices and then call UpdatePolygonScreenGeometry, whose screen vertices serve the hit
// tests, the rectangle test and the locus elements. That update can clear the defined flag but
// does not set it, so a polygon must already be marked defined when it gets there. InitPolygon
// sizes the arrays once, and later writers compare counts before they write. The engine reaches
// most of this through the table entries set by InstallPolygonKind.
static_assert(std::endian::native == std::endian::little,
              "stored doubles are little-endian and are moved as the memory holds them");

namespace {

constexpr int32_t kTypePolygonInterior = 15;
constexpr int32_t kTypeTriangle = 47;  // then quadrilateral, pentagon, hexagon
constexpr int32_t kTypeHexagon = 50;
constexpr int16_t kBoundsMargin = 2;
constexpr uint32_t kStoredCountBytes = 4;  // stored: an i32 count
constexpr uint32_t kImageHeaderBytes = 8;  // memory image: an i16 count in an 8-byte header

PolygonKindData* Data(SketchObject* p) { return KindData<PolygonKindData>(p); }
const PolygonKindData* Data(const SketchObject* p) { return KindData<PolygonKindData>(p); }

// Saturates instead of wrapping, so 32769 becomes 32767 and not a negative coordinate.
int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// Counts 3 to 6 map onto consecutive types: 5 gives 47 + 5 - 3 = 49, the pentagon. Fewer than 3 or
// more than 6 give the general type 15.
int32_t TypeForCount(uint32_t n) {
  return n >= 3 && n <= 6 ? kTypeTriangle + static_cast<int32_t>(n) - 3 : kTypePolygonInterior;
}
static_assert(kTypeTriangle + 3 == kTypeHexagon, "the four named polygons follow one another");

// An unchanged type returns early, so a label that was already derived is not sent back to be
// derived again.
void SetType(SketchObject* polygon, int32_t type) {
  if (polygon->type == type) return;
  polygon->type = type;
  // A label derived from the type is derived again by the label engine.
  if (polygon->label.origin == kLabelDerived) polygon->label.origin = kLabelPlaceholder;
}

bool IsTransformedImage(const SketchObject* o) { return TransformVariantOf(o) != nullptr; }

// The pointers are cleared after freeing because the other functions take a null array to mean
// that the polygon has no geometry. A partly failed InitPolygon also calls this, so some of the
// pointers may be null already.
void FreeArrays(PolygonKindData* p) {
  EngineFree(p->vertices);
  EngineFree(p->screenVertices);
  EngineFree(p->perimeterCache);
  p->vertices = nullptr;
  p->screenVertices = nullptr;
  p->perimeterCache = nullptr;
}

/*
** The kind's init: the vertex count from the creation argument (an object
** of code 0), the parents (code 8) or parent 0's count (an image), within
** 1 to 400; the three arrays; the type. Called without an object it only
** gives back the argument, which owns nothing.
*/
int InitPolygon(SketchObject* polygon, void* creationArgument) {
  if (!polygon) return 1;
  int64_t n = 0;
  if (polygon->constructionCode == kCodeIndependent) {
    // The argument carries the count itself in the pointer value; it is not an address to be read.
    n = reinterpret_cast<intptr_t>(creationArgument);
  } else if (polygon->constructionCode == kCodePolygonInterior) {
    n = ListCount(polygon->parents);
  } else if (const PolygonKindData* from = KindDataOf<PolygonKindData>(ParentAt(polygon, 0), kKindPolygonInterior)) {
    // When parent 0 is not a polygon interior, n stays 0 and the range test below refuses the
    // object.
    n = from->vertexCount;
  }
  if (n < 1 || n > kMaxPolygonVertices) return 0;
  PolygonKindData* p = Data(polygon);
  const size_t count = static_cast<size_t>(n);
  // Zero fill puts all vertices at the origin. The screen update treats coinciding vertices as
  // undefined, so arrays that were not yet computed do not pass for a real polygon.
  p->vertices = static_cast<PointD*>(EngineAlloc(count * sizeof(PointD), kAllocZeroFill));
  p->screenVertices = static_cast<Point16*>(EngineAlloc(count * sizeof(Point16), kAllocZeroFill));
  p->perimeterCache = static_cast<PerimeterEntry*>(EngineAlloc(count * sizeof(PerimeterEntry), kAllocZeroFill));
  if (!p->vertices || !p->screenVertices || !p->perimeterCache) {
    FreeArrays(p);
    return 0;
  }
  // The count is stored only once all three arrays exist, and before the type is set, because
  // SetPolygonTypeByVertexCount may read it.
  p->vertexCount = static_cast<uint16_t>(n);
  p->cacheStamp = 0;
  SetPolygonTypeByVertexCount(polygon);
  return 1;
}

void FreePolygon(SketchObject* polygon) { FreeArrays(Data(polygon)); }

/* Construction 8: vertex i at parent point i. */
int ComputePolygon(SketchObject* polygon, SketchObject* const* parents) {
  PolygonKindData* p = Data(polygon);
  // The arrays keep their creation size, so if the parent list has since changed length the
  // polygon becomes undefined instead of writing or reading past an end.
  if (!p->vertices || ListCount(polygon->parents) != p->vertexCount) {
    polygon->defined = 0;
    return 0;
  }
  for (uint16_t i = 0; i < p->vertexCount; ++i) {
    // A parent without a position ends the loop at once. Vertices before it already hold new
    // values, those after it old ones, and the cleared flag is what marks the mixture as unusable.
    if (!PointPosition(parents[i], &p->vertices[i])) {
      polygon->defined = 0;
      return 0;
    }
  }
  UpdatePolygonScreenGeometry(polygon);
  // The flag is returned rather than 1, since the update clears it when the vertices coincide or
  // are not finite.
  return polygon->defined;
}

// Tests only the outline, with the modulo closing the last vertex back to the first. A rectangle
// lying wholly inside the interior, touching no edge, is therefore not a match.
int PolygonInRectangle(const Rect16* rect, SketchObject* polygon) {
  const PolygonKindData* p = Data(polygon);
  for (uint16_t i = 0; p->screenVertices && i < p->vertexCount; ++i) {
    if (SegmentMeetsRect(*rect, p->screenVertices[i], p->screenVertices[(i + 1) % p->vertexCount])) return 1;
  }
  return 0;
}

SketchObject* LiveObject(const TransferEnd& end) {
  if (end.form != kFormLive || (end.addressing != kAddressObject && end.addressing != 1)) return nullptr;
  return static_cast<SketchObject*>(end.base);
}

/* Moves a non-live end past bytes of the record when the context advances. */
void Advance(TransferContext* context, TransferEnd* end, uint32_t bytes, bool isSource) {
  if (!context->advance || end->form == kFormLive) return;
  // A negative source length means no limit is tracked. Otherwise the step is cut to what remains,
  // so the length cannot fall below zero. A target's length is left as it was.
  if (isSource && end->length >= 0) {
    bytes = std::min<uint32_t>(bytes, static_cast<uint32_t>(end->length));
    end->length -= static_cast<int32_t>(bytes);
  }
  end->cursor += bytes;
}

/*
** The geometry stream: stored, an i32 count and the vertices (exactly
** 4 + 16 n bytes: 35 when shorter, notice 4 when longer); in a memory image
** an i16 count in an 8-byte header and the vertices. A count that is not the
** live polygon's (its arrays were sized when it was made) is damaged (35).
** A swap exchanges the vertices with an image of the same count.
*/
ResultCode StreamPolygonGeometry(TransferContext* context) {
  // These are references, so the measured length and the cursor moves reach the caller's context.
  TransferEnd& source = context->source;
  TransferEnd& target = context->target;
  const auto headerOf = [](const TransferEnd& end) {
    return end.form == kFormStored ? kStoredCountBytes : kImageHeaderBytes;
  };
  // The size is returned in the target's length. Five vertices need 4 + 80 = 84 bytes stored and 8
  // + 80 = 88 in an image; a live target has no header and needs 80. A source that is not a live
  // object measures as no vertices.
  if (context->operation == kTransferMeasure) {
    const SketchObject* from = LiveObject(source);
    const uint32_t n = from ? Data(from)->vertexCount : 0;
    target.length = static_cast<int32_t>((target.form == kFormLive ? 0 : headerOf(target)) + sizeof(PointD) * n);
    return kResultOk;
  }
  // Picks the polygon whose arrays take part: the target for a swap or when reading from a record
  // or image, the source when writing out or copying between objects.
  SketchObject* live = LiveObject(context->operation == kTransferSwap || source.form != kFormLive ? target : source);
  if (!live) return kResultDataMissing;
  PolygonKindData* p = Data(live);
  if (!p->vertices) return kResultDataMissing;
  const uint32_t n = p->vertexCount, vertexBytes = static_cast<uint32_t>(sizeof(PointD)) * n;

  if (context->operation == kTransferSwap) {
    if (source.form != kFormImage || !source.cursor) return kResultDataMissing;
    if (source.length >= 0 && static_cast<uint32_t>(source.length) < kImageHeaderBytes + vertexBytes) {
      return kResultDamaged;
    }
    // The count is compared before the first exchange, so a mismatch leaves both the image and the
    // polygon untouched.
    if (LoadLE16(source.cursor) != n) return kResultDamaged;
    uint8_t* at = source.cursor + kImageHeaderBytes;
    // Exchanging one vertex at a time needs room for just one. The copies go through memcpy
    // because the image is a byte buffer with no promised alignment for doubles.
    for (uint32_t i = 0; i < n; ++i, at += sizeof(PointD)) {
      PointD held;
      std::memcpy(&held, at, sizeof held);
      std::memcpy(at, &p->vertices[i], sizeof held);
      p->vertices[i] = held;
    }
    UpdatePolygonScreenGeometry(live);
    return kResultOk;
  }
  if (context->operation != kTransferCopy) return kResultDataMissing;

  if (source.form == kFormLive) {
    if (target.form == kFormLive) {  // object to object
      SketchObject* to = LiveObject(target);
      if (!to || !Data(to)->vertices || Data(to)->vertexCount != n) return kResultDamaged;
      std::memcpy(Data(to)->vertices, p->vertices, vertexBytes);
      UpdatePolygonScreenGeometry(to);
      return kResultOk;
    }
    if (!target.cursor) return kResultDataMissing;
    // Room is checked before the header is written, so a refused target is not half filled. A
    // negative length skips the check.
    if (target.length >= 0 && static_cast<uint32_t>(target.length) < headerOf(target) + vertexBytes) {
      return kResultDamaged;  // a target given its room takes no more than it has
    }
    if (target.form == kFormStored) {
      StoreLE32(target.cursor, n);
    } else {
      // Clearing the whole header keeps leftover memory out of the bytes after the 16-bit count.
      std::memset(target.cursor, 0, kImageHeaderBytes);
      StoreLE16(target.cursor, static_cast<uint16_t>(n));
    }
    std::memcpy(target.cursor + headerOf(target), p->vertices, vertexBytes);
    Advance(context, &target, headerOf(target) + vertexBytes, false);
    return kResultOk;
  }

  // From an image or a stored record into the live polygon.
  if (!source.cursor || source.length < static_cast<int32_t>(headerOf(source))) return kResultDamaged;
  const uint32_t header = headerOf(source), available = static_cast<uint32_t>(source.length);
  // Both widths are read as signed, so a damaged count such as 0xFFFF in an image becomes -1 and
  // is refused below.
  const int64_t count = source.form == kFormStored ? static_cast<int32_t>(LoadLE32(source.cursor))
                                                   : static_cast<int16_t>(LoadLE16(source.cursor));
  // The count's range is tested before it is multiplied, so the size cannot go wrong through a
  // negative or huge count. A stored record of five vertices needs 84 bytes: 80 available is
  // damaged, 90 passes and is reported as long further down.
  if (count < 0 || count > kMaxPolygonVertices || available < header + sizeof(PointD) * count) return kResultDamaged;
  if (count != n) return kResultDamaged;
  std::memcpy(p->vertices, source.cursor + header, vertexBytes);
  // A long record is still loaded in full; the code only tells the caller that bytes were left
  // over.
  ResultCode code = available > header + vertexBytes ? kResultRecordLong : kResultOk;
  Advance(context, &source, header + vertexBytes, true);
  UpdatePolygonScreenGeometry(live);
  return code;
}

/* The image of a polygon: its n vertices mapped as points. */
int MapPolygon(const SketchObject* source, SketchObject* image, const void* argument, GeometryMapFn map) {
  const PolygonKindData* from = Data(source);
  PolygonKindData* to = Data(image);
  // The map writes as many points as the source has straight into the image's array, so unequal
  // counts must stop here.
  if (!map || !from->vertices || !to->vertices || from->vertexCount != to->vertexCount) {
    image->defined = 0;
    return 0;
  }
  map(from->vertices, to->vertices, from->vertexCount, argument);
  UpdatePolygonScreenGeometry(image);
  return 1;
}

/* Printing and pictures: the vertices at the output scale for the renderer, then put back. */
void DrawPolygonScaled(DrawPort* port, SketchObject* polygon, const PrintSettings*) {
  const ObjectKind* kind = GetObjectKind(polygon->kind);
  PolygonKindData* p = Data(polygon);
  if (!p->vertices) return;
  const size_t bytes = sizeof(PointD) * p->vertexCount;
  auto* saved = static_cast<PointD*>(EngineAlloc(bytes, 0));
  if (!saved) return;  // nothing is drawn
  std::memcpy(saved, p->vertices, bytes);
  // Bounds and flag are kept as well as the vertices, because the update for the scaled vertices
  // overwrites the one and may clear the other.
  const Rect16 bounds = polygon->bounds;
  const int32_t defined = polygon->defined;
  const double s = g_outputState.outputScale;
  for (uint16_t i = 0; i < p->vertexCount; ++i) {
    // The origin is added before scaling: x = 10 with origin 5 and scale 2 gives 30. The renderer
    // then draws from the screen vertices rebuilt from these values.
    p->vertices[i] = {(p->vertices[i].x + g_outputState.originX) * s, (p->vertices[i].y + g_outputState.originY) * s};
  }
  UpdatePolygonScreenGeometry(polygon);
  if (polygon->defined && kind && kind->draw) kind->draw(port, polygon);
  std::memcpy(p->vertices, saved, bytes);
  // The flag must be put back by hand, since the update below cannot set it again if the scaled
  // pass cleared it.
  polygon->defined = defined;
  // Rebuilds the screen vertices from the restored positions. The bounds are restored after it
  // because it writes them too.
  UpdatePolygonScreenGeometry(polygon);
  polygon->bounds = bounds;
  EngineFree(saved);
}

// --- Locus elements -------------------------------------------------------------------

// An element of a traced polygon: {defined (i32), n screen vertices}, the
// vertices written only when defined; the header holds n.
int32_t PolygonSampleSize(const SketchObject* traced, int32_t) {
  // Five vertices take 4 + 5 * 4 = 24 bytes. This must agree with the distance StorePolygonElement
  // moves on.
  const PolygonKindData* p = KindDataOf<PolygonKindData>(traced, kKindPolygonInterior);
  return static_cast<int32_t>(sizeof(int32_t) + sizeof(Point16) * (p ? p->vertexCount : 0));
}

uint8_t* StorePolygonElement(SketchObject* polygon, uint8_t* element, double) {
  PolygonKindData* p = Data(polygon);
  // For output the vertices are scaled in place and stay scaled on return, unlike in
  // DrawPolygonScaled, which puts them back.
  if (g_outputState.outputFlag && polygon->defined && p->vertices) {
    const double s = g_outputState.outputScale;
    for (uint16_t i = 0; i < p->vertexCount; ++i) {
      p->vertices[i] = {(p->vertices[i].x + g_outputState.originX) * s, (p->vertices[i].y + g_outputState.originY) * s};
    }
    UpdatePolygonScreenGeometry(polygon);
  }
  // Read after the update, which may have found the scaled polygon undefined.
  const int32_t defined = polygon->defined && p->screenVertices ? 1 : 0;
  std::memcpy(element, &defined, sizeof defined);
  if (defined) std::memcpy(element + sizeof defined, p->screenVertices, sizeof(Point16) * p->vertexCount);
  // An undefined element takes the same room as a defined one, so elements stay evenly spaced and
  // can be found by index.
  return element + sizeof defined + sizeof(Point16) * p->vertexCount;
}

// Writes the vertex count at the start of the header, where HitPolygonElements reads it back. A
// traced object that is not a polygon leaves 0 there, which that test takes as no hit.
LocusElementStore PreparePolygonElements(SketchObject* traced, uint8_t* elementData, int32_t, int32_t) {
  std::memset(elementData, 0, kLocusElementDataSize);
  const PolygonKindData* p = KindDataOf<PolygonKindData>(traced, kKindPolygonInterior);
  uint16_t n = p ? p->vertexCount : 0;
  std::memcpy(elementData, &n, sizeof n);
  return StorePolygonElement;
}

/* Even-odd in 64-bit integers over n screen vertices. */
bool InsideScreenPolygon(const Point16* v, uint32_t n, Point16 point) {
  // Each edge crossing on one side of the point flips the result. For the square (0,0), (10,0),
  // (10,10), (0,10) and the point (5,5), the right edge gives 5 - 10 < 0 and flips, the left gives
  // 5 < 0 and does not, so the point is inside.
  bool inside = false;
  const int64_t px = point.x, py = point.y;
  for (uint32_t i = 0, j = n - 1; i < n; j = i++) {
    const int64_t xi = v[i].x, yi = v[i].y, xj = v[j].x, yj = v[j].y;
    // Each edge includes its upper end in y and excludes its lower one, so a vertex level with the
    // point is not counted twice where the outline passes through it. Horizontal edges fail both
    // halves, which also keeps the divisor below from being zero.
    if ((yi <= py && py < yj) || (yj <= py && py < yi)) {
      // The product of two 16-bit coordinate differences can reach about 4.3 billion, beyond 32
      // bits, hence the 64-bit operands.
      const int64_t xo = (xj - xi) * (py - yi) / (yj - yi);
      if (px - xi < xo) inside = !inside;
    }
  }
  return n > 0 && inside;
}

int HitPolygonElements(const LocusElementSpan* span, Point16 point) {
  uint16_t n = 0;
  if (span->header) std::memcpy(&n, span->header, sizeof n);
  // The count comes from stored bytes and sizes the copies into the fixed array below, so it is
  // bounded first.
  if (n == 0 || n > kMaxPolygonVertices) return 0;
  Point16 vertices[kMaxPolygonVertices];
  for (int32_t i = 0; i < span->count; ++i) {
    // The index is widened before multiplying, so a long run of elements does not overflow a
    // 32-bit product.
    const uint8_t* e = span->elements + static_cast<size_t>(i) * span->stride;
    int32_t defined;
    std::memcpy(&defined, e, sizeof defined);
    if (!defined) continue;
    std::memcpy(vertices, e + sizeof defined, sizeof(Point16) * n);
    if (InsideScreenPolygon(vertices, n, point)) return 1;
  }
  return 0;
}

}  // namespace

const LocusElementDescriptor kPolygonLocusElements = {
    .sampleSize = PolygonSampleSize,
    .prepare = PreparePolygonElements,
    .hitTest = HitPolygonElements,
    .inRectangle = nullptr,
    .countFactor = 4,
    .quarterType = -1,
};

// --- Public entries ------------------------------------------------------------------------

void UpdatePolygonScreenGeometry(SketchObject* polygon) {
  PolygonKindData* p = Data(polygon);
  if (!p->vertices || !p->screenVertices || p->vertexCount == 0) {
    polygon->defined = 0;
    return;
  }
  // A stamp one behind the change counter cannot match it, which marks the perimeter cache as
  // stale after any change of the vertices.
  p->cacheStamp = polygon->changeCounter - 1;
  bool varies = false;
  double perimeter = 0;
  // All vertices are compared with the first, so a polygon collapsed to one point is found
  // whatever its count. A single vertex passes InitPolygon but always ends up undefined here.
  const PointD first = p->vertices[0];
  Rect16 b;
  EmptyRect(&b);
  for (uint16_t i = 0; i < p->vertexCount; ++i) {
    const PointD v = p->vertices[i], next = p->vertices[(i + 1) % p->vertexCount];
    perimeter += std::hypot(next.x - v.x, next.y - v.y);  // not finite with any vertex that is not
    if (v.x != first.x || v.y != first.y) varies = true;
    const Point16 s = ScreenPoint(v);
    p->screenVertices[i] = s;
    b.left = std::min(b.left, s.x);
    b.top = std::min(b.top, s.y);
    b.right = std::max(b.right, s.x);
    b.bottom = std::max(b.bottom, s.y);
  }
  // The screen vertices have been rewritten by now, while the bounds keep their former value.
  if (!varies || !std::isfinite(perimeter)) {
    polygon->defined = 0;
    return;
  }
  // The bounds reach 2 pixels beyond the vertices on each side: screen x from 10 to 50 gives 8 to
  // 52. The clamp keeps the margin from wrapping near the 16-bit limits.
  polygon->bounds = {Clamp16(int64_t{b.left} - kBoundsMargin), Clamp16(int64_t{b.top} - kBoundsMargin),
                     Clamp16(int64_t{b.right} + kBoundsMargin), Clamp16(int64_t{b.bottom} + kBoundsMargin)};
}

int HitPolygon(SketchObject* polygon, PointD point) {
  const PolygonKindData* p = Data(polygon);
  // The point is rounded to the screen in the same way as the vertices, so the test agrees with
  // the pixel outline.
  return p->screenVertices && InsideScreenPolygon(p->screenVertices, p->vertexCount, ScreenPoint(point));
}

// Finds points near the outline from either side, whereas HitPolygon answers for the interior.
bool HitPolygonEdge(SketchObject* polygon, PointD point) {
  const PolygonKindData* p = Data(polygon);
  const Point16 at = ScreenPoint(point);
  for (uint16_t i = 0; p->screenVertices && i < p->vertexCount; ++i) {
    if (PointNearSegment16(at, p->screenVertices[i], p->screenVertices[(i + 1) % p->vertexCount])) return true;
  }
  return false;
}

void SetPolygonTypeByVertexCount(SketchObject* polygon) {
  // An image is typed by the polygon it comes from: the walk follows parent 0 through successive
  // images to construction 8 and counts that polygon's distinct parents. If the walk ends
  // elsewhere, or a parent is missing, the object's own vertex count decides.
  const SketchObject* o = polygon;
  while (o && o->constructionCode != kCodePolygonInterior && IsTransformedImage(o)) o = ParentAt(o, 0);
  uint32_t n = o && o->constructionCode == kCodePolygonInterior ? ListCountDistinctCyclic(o->parents)
                                                                : Data(polygon)->vertexCount;
  SetType(polygon, TypeForCount(n));
}

// Retypes the polygons below an object but not the object itself. An explicit work list replaces
// recursion, so long chains of images do not deepen the call stack.
void RetypeChildPolygons(SketchObject* object) {
  struct Pending {
    SketchObject* parent;
    uint32_t count;  // handed down
  };
  WorkArray<Pending, 16> pending;
  if (!pending.Push({object, 0})) return;
  while (!pending.Empty()) {
    // Copied before the pop, because the pushes below may reuse its slot.
    const Pending at = pending.Back();
    pending.Pop();
    for (uint32_t i = 0; i < ListCount(at.parent->children); ++i) {
      SketchObject* child = ObjectAt(at.parent->children, static_cast<uint16_t>(i));
      if (!child || IsNotLinked(child) || child->kind != kKindPolygonInterior) continue;
      // A polygon of construction 8 counts its own parents; an image has no vertex points as
      // parents and takes the count handed down from the polygon it maps.
      const uint32_t n =
          child->constructionCode == kCodePolygonInterior ? ListCountDistinctCyclic(child->parents) : at.count;
      SetType(child, TypeForCount(n));
      // Each retyped child is queued so that its own images follow. If the list cannot grow, the
      // walk stops and the polygons not yet reached keep their types.
      if (!pending.Push({child, n})) return;
    }
  }
}

// The draw entry is not set here, which is why DrawPolygonScaled tests it before calling.
void InstallPolygonKind() {
  ObjectKind* kind = MutableObjectKind(kKindPolygonInterior);
  kind->recordSize = KindRecordSize<PolygonKindData>();
  kind->drawScaled = DrawPolygonScaled;
  kind->hitTest = HitPolygon;
  kind->inRectangle = PolygonInRectangle;
  kind->initData = InitPolygon;
  kind->freeData = FreePolygon;
  kind->streamGeometry = StreamPolygonGeometry;
  kind->mapGeometry = MapPolygon;
  kind->labelFollowsGeometry = LabelAlwaysFollowsGeometry;
  RegisterConstructionCompute(kCodePolygonInterior, ComputePolygon);
}
