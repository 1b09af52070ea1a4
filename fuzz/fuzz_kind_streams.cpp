// Reads an arbitrary stored record into a live object through the geometry
// and kind-data streams of points, straight objects, circles, axes, arcs,
// polygons and loci, through the value blocks of unit points and plotted
// points, through the parameter blocks of transformed images and through
// the colour block of parametrically coloured images, then computes or
// tests the object. The first byte chooses the reader (bytes 240 and above
// the colour block), the rest is the record.
//
// Checked: a record shorter than the kind's is refused (35) and changes
// nothing; any record the reader takes is written back byte for byte (its
// first bytes, for a longer one; an arc's orientation as its sign); no
// screen value comes from a non-finite position (the object is undefined
// instead); a polygon takes only its own vertex count; a locus keeps a form,
// a mode and a count it can have; a parameter block reads back the same
// after it is written in its own layout; a colour block that is taken can
// colour, and its image is undefined or defined at a finite position;
// nothing reads past the record.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/list_pool.h"
#include "core/model/construction_codes.h"
#include "core/model/object_handle.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/prefs/prefs.h"
#include "kinds/data/arc_kind_data.h"
#include "kinds/data/circle_kind_data.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/data/polygon_kind_data.h"
#include "kinds/data/straight_kind_data.h"
#include "kinds/colour/param_colour.h"
#include "kinds/data/object_values.h"
#include "kinds/install_kinds.h"
#include "kinds/loci/loci.h"
#include "kinds/paths/path_table.h"
#include "kinds/transforms/transforms.h"
#include "resources/construction_code_ids.h"

namespace {

bool Finite(const double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

SketchObject* Make(int32_t kind, int32_t type, int32_t code) {
  const ObjectKind* k = GetObjectKind(kind);
  auto* o = static_cast<SketchObject*>(EngineAlloc(static_cast<size_t>(k->recordSize), kAllocZeroFill));
  if (!o) std::abort();
  o->kind = kind;
  o->type = type;
  o->constructionCode = code;
  o->defined = 1;
  o->selectable = 1;
  o->givenIndex = -1;
  RegisterObjectHandle(o);
  return o;
}

void Free(SketchObject* o) {
  if (const ObjectKind* k = GetObjectKind(o->kind); k && k->freeData) k->freeData(o);
  ReleaseObjectHandle(o->handle);
  EngineFree(o);
}

bool ReadValue(const SketchObject* o, double* v) {
  *v = o ? o->changeCounter * 0.25 : 0;
  return o && o->defined;
}

/*
** A coloured image of a point read from the record (the first byte gives
** one value or three), then computed: a block the reader takes can colour.
*/
void ColouredImage(const uint8_t* record, size_t length) {
  SetObjectValueReader(ReadValue);
  const int values = length > 0 && (record[0] & 1) ? 3 : 1;
  SketchObject* source = Make(kKindPoint, 10, kCodeIndependent);
  *KindData<PointKindData>(source) = {12, -7};
  SketchObject* image = Make(kKindPoint, 10, kCodeParamColoredImage);
  SketchObject* parents[4] = {source};
  if (!ListAppendObject(&image->parents, source)) std::abort();
  for (int i = 1; i <= values; ++i) {
    parents[i] = Make(kKindMeasurement, 28, kCodeIndependent);
    parents[i]->changeCounter = length > static_cast<size_t>(i) ? record[i] - 128 : i;
    if (!ListAppendObject(&image->parents, parents[i])) std::abort();
  }
  TransferContext in;
  in.source = StoredEnd(record, static_cast<int32_t>(length));
  in.target = LiveEnd(image);
  const ResultCode r = GetConstructionOps(kCodeParamColoredImage)->data(&in);
  if (in.target.valueList) {
    if (IsFatalError(r)) std::abort();
    ParamColorBlock block;
    uint32_t count = 0;
    const uint32_t* words = ListItemsAndCount(in.target.valueList, &count);
    if (!ReadParamColorBlock(words, count, &block)) std::abort();
    image->values = in.target.valueList;
    ComputeConstruction(image, parents);
    const PointKindData* at = KindData<PointKindData>(image);
    if (image->defined && !Finite(&at->x, 2)) std::abort();
  } else if (!IsFatalError(r)) {
    std::abort();
  }
  for (int i = 1; i <= values; ++i) Free(parents[i]);
  Free(image);
  Free(source);
  SetObjectValueReader(nullptr);
}

/*
** Two reads of a parameter block agree: in the native layout bit for bit; in
** the handheld one its sines, cosines and ratio so, its distances (scaled
** there and back by the resolution) to rounding.
*/
bool SameBlock(const TransformParamBlock& a, const TransformParamBlock& b, int32_t version) {
  if (version != kLayoutHandheld) return std::memcmp(&a, &b, sizeof a) == 0;
  auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  auto close = [](double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::isnan(x) == std::isnan(y);
    return std::fabs(x - y) <= 1e-12 * std::max({1.0, std::fabs(x), std::fabs(y)});
  };
  return same(a.angle.minusSine, b.angle.minusSine) && same(a.angle.cosine, b.angle.cosine) && same(a.ratio, b.ratio) &&
         close(a.distance[0].pixels, b.distance[0].pixels) && close(a.distance[1].pixels, b.distance[1].pixels);
}

/* The positions along a path at a few parameters are finite. */
void PathStaysFinite(SketchObject* path) {
  const PathRow* row = PathRowOf(path);
  if (!row || !path->defined) return;
  for (double t : {-1.0, 0.0, 0.3, 1.0, 2.5}) {
    PointD p;
    int32_t defined = 0;
    row->positionAt(path, t, &p, &defined);
    if (!Finite(&p.x, 2)) std::abort();
  }
}

/* Reads the record into the object with the stream, then writes it back and compares. */
void GeometryRoundTrip(ResultCode (*stream)(TransferContext*), SketchObject* object, const uint8_t* data,
                       size_t size, int32_t recordSize) {
  uint8_t before[64];
  std::memcpy(before, KindData<uint8_t>(object), static_cast<size_t>(recordSize));
  TransferContext in;
  in.source = StoredEnd(data, static_cast<int32_t>(size));
  in.target = LiveEnd(object);
  ResultCode code = stream(&in);
  if (static_cast<int32_t>(size) < recordSize) {
    if (code != kResultDamaged ||
        std::memcmp(before, KindData<uint8_t>(object), static_cast<size_t>(recordSize)) != 0) {
      std::abort();
    }
    return;
  }
  if (code != kResultOk && code != kResultRecordLong) std::abort();
  uint8_t out[64] = {};
  TransferContext back;
  back.source = LiveEnd(object);
  back.target = StoredEnd(out, recordSize);
  if (stream(&back) != kResultOk || std::memcmp(out, data, static_cast<size_t>(recordSize)) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  InstallConstructionKinds();
  ListPool* pool = nullptr;
  if (!NewListPool(&pool, 256)) return 0;
  ListPool* previous = SetCurrentListPool(pool);
  const uint8_t selector = data[0] % 10;
  const uint8_t* record = data + 1;
  const size_t length = size - 1;
  if (data[0] >= 240) {
    ColouredImage(record, length);
    FreeCurrentListPool();
    SetCurrentListPool(previous);
    return 0;
  }

  switch (selector) {
    case 0: {  // a point's position
      SketchObject* p = Make(kKindPoint, 10, kCodeIndependent);
      GeometryRoundTrip(GetObjectKind(kKindPoint)->streamGeometry, p, record, length, 16);
      const PointKindData* at = KindData<PointKindData>(p);
      if (p->defined && !Finite(&at->x, 2)) std::abort();
      Free(p);
      break;
    }
    case 1: {  // a straight object's defining points
      SketchObject* s = Make(kKindStraight, 12, kCodeLine);
      GeometryRoundTrip(GetObjectKind(kKindStraight)->streamGeometry, s, record, length, 32);
      const LineRecord& line = KindData<StraightKindData>(s)->line;
      if (s->defined && length >= 32 && (!Finite(&line.x1, 4) || (line.dx == 0 && line.dy == 0))) std::abort();
      const Rect16 r = {-100, -100, 100, 100};
      GetObjectKind(kKindStraight)->hitTest(s, {0, 0});
      GetObjectKind(kKindStraight)->inRectangle(&r, s);
      Free(s);
      break;
    }
    case 2: {  // a circle's centre and radius
      SketchObject* c = Make(kKindCircle, 22, kCodeCircleByPoint);
      GeometryRoundTrip(GetObjectKind(kKindCircle)->streamGeometry, c, record, length, 24);
      const CircleKindData* k = KindData<CircleKindData>(c);
      if (c->defined && length >= 24 && !Finite(&k->cx, 3)) std::abort();
      const Rect16 r = {-100, -100, 100, 100};
      GetObjectKind(kKindCircle)->hitTest(c, {0, 0});
      GetObjectKind(kKindCircle)->inRectangle(&r, c);
      Free(c);
      break;
    }
    case 3: {  // an axis's horizontal flag
      SketchObject* a = Make(kKindAxis, 33, kCodeAxisFromUnitPoint);
      TransferContext in;
      in.source = StoredEnd(record, static_cast<int32_t>(length));
      in.target = LiveEnd(a);
      ResultCode code = GetObjectKind(kKindAxis)->streamKindData(&in);
      int32_t flag = KindData<AxisKindData>(a)->horizontal;
      const int32_t expected = length < 2 ? 0 : (record[0] | record[1]) != 0 ? 1 : 0;
      if ((length < 2 && code != kResultDamaged) || flag != expected) std::abort();
      Free(a);
      break;
    }
    case 6: {  // an arc's geometry: 42 bytes, the orientation taken as its sign
      SketchObject* a = Make(kKindArc, 24, kCodeArcThroughPoints);
      const ObjectKind* kind = GetObjectKind(kKindArc);
      TransferContext in;
      in.source = StoredEnd(record, static_cast<int32_t>(length));
      in.target = LiveEnd(a);
      ResultCode code = kind->streamGeometry(&in);
      if ((length < 42) != (code == kResultDamaged)) std::abort();
      const ArcKindData* k = KindData<ArcKindData>(a);
      if (k->orientation < -1 || k->orientation > 1) std::abort();
      if (length >= 42) {
        uint8_t out[42];
        TransferContext back;
        back.source = LiveEnd(a);
        back.target = StoredEnd(out, 42);
        if (kind->streamGeometry(&back) != kResultOk || std::memcmp(out, record, 40) != 0) std::abort();
        int16_t stored, written;
        std::memcpy(&stored, record + 40, 2);
        std::memcpy(&written, out + 40, 2);
        if (written != (stored < 0 ? -1 : stored > 0 ? 1 : 0)) std::abort();
      }
      const Rect16 r = {-100, -100, 100, 100};
      kind->hitTest(a, {0, 0});
      kind->inRectangle(&r, a);
      PathStaysFinite(a);
      Free(a);
      break;
    }
    case 7: {  // a triangle's vertices: exactly its own count
      SketchObject* p = Make(kKindPolygonInterior, 47, kCodeIndependent);
      const ObjectKind* kind = GetObjectKind(kKindPolygonInterior);
      if (!kind->initData(p, reinterpret_cast<void*>(intptr_t{3}))) std::abort();
      TransferContext in;
      in.source = StoredEnd(record, static_cast<int32_t>(length));
      in.target = LiveEnd(p);
      ResultCode code = kind->streamGeometry(&in);
      const bool taken =
          length >= 52 && (record[0] | record[1] << 8 | record[2] << 16 | uint32_t{record[3]} << 24) == 3;
      if (taken != !IsFatalError(code)) std::abort();
      const PolygonKindData* k = KindData<PolygonKindData>(p);
      if (p->defined && !Finite(&k->vertices[0].x, 6)) std::abort();
      const Rect16 r = {-100, -100, 100, 100};
      kind->hitTest(p, {0, 0});
      kind->inRectangle(&r, p);
      PathStaysFinite(p);
      Free(p);
      break;
    }
    case 8: {  // a locus's kind data: a form, a mode and a count a locus can have
      SketchObject* l = Make(kKindLocus, 37, kCodeLocus);
      const ObjectKind* kind = GetObjectKind(kKindLocus);
      const int32_t version = length > 0 && (record[length - 1] & 1) ? kLayoutHandheld : kLayoutNative;
      TransferContext in;
      in.source = StoredEnd(record, static_cast<int32_t>(length), version, version);
      in.target = LiveEnd(l);
      ResultCode code = kind->streamKindData(&in);
      const LocusKindData* k = KindData<LocusKindData>(l);
      if (length < 32 && code != kResultDamaged) std::abort();
      if (code == kResultOk || code == kResultRecordLong) {
        if (k->plotForm < 0 || k->plotForm > 4 || k->rangeMode < 0 || k->rangeMode > 3) std::abort();
        if (k->sampleCount < kMinLocusSamples || k->sampleCount > std::max(g_prefs.maxLocusSamples, kMinLocusSamples)) {
          std::abort();
        }
        uint8_t out[32];
        TransferContext back;
        back.source = LiveEnd(l);
        back.target = StoredEnd(out, 32);
        if (kind->streamKindData(&back) != kResultOk || std::memcmp(out, record, 16) != 0) std::abort();
      }
      Free(l);
      break;
    }
    case 9: {  // a transformed image's parameter block: stable once written in its own layout
      static constexpr int32_t kVariants[] = {1, 2, 3, 5, 6, 7, 8, 11, 14};
      if (length < 1) break;
      const int32_t variant = kVariants[record[0] % std::size(kVariants)];
      const int32_t version = record[0] & 0x80 ? kLayoutHandheld : kLayoutNative;
      const int32_t code = kCodeTranslateByVector + variant;
      const ConstructionOps* ops = GetConstructionOps(code);
      SketchObject* image = Make(kKindPoint, 10, code);
      TransferContext in;
      in.source = StoredEnd(record + 1, static_cast<int32_t>(length - 1), version, version);
      in.target = LiveEnd(image);
      ResultCode result = ops->data(&in);
      if (in.target.valueList) {
        if (IsFatalError(result)) std::abort();
        image->values = in.target.valueList;
        const TransformVariant& v = *GetTransformVariant(variant);
        TransformParamBlock first, second;
        uint32_t count = 0;
        const uint32_t* words = ListItemsAndCount(image->values, &count);
        if (!ReadTransformParamBlock(words, count, v, &first)) std::abort();
        uint8_t out[4 + 56];
        TransferContext measure;
        measure.operation = kTransferMeasure;
        measure.source = LiveEnd(image);
        measure.target = StoredEnd(out, 0, version, version);
        ops->data(&measure);
        TransferContext back;
        back.source = LiveEnd(image);
        back.target = StoredEnd(out, measure.target.length, version, version);
        if (measure.target.length > static_cast<int32_t>(sizeof out) || ops->data(&back) != kResultOk) std::abort();
        TransferContext again;
        again.source = StoredEnd(out, measure.target.length, version, version);
        again.target = LiveEnd(image);
        if (ops->data(&again) != kResultOk || !again.target.valueList) std::abort();
        ListFree(&image->values);
        image->values = again.target.valueList;
        words = ListItemsAndCount(image->values, &count);
        if (!ReadTransformParamBlock(words, count, v, &second) || !SameBlock(first, second, version)) std::abort();
      } else if (!IsFatalError(result) && result != kResultUnknownStoredCode) {
        std::abort();
      }
      Free(image);
      break;
    }
    default: {  // the value block of a unit point or a plotted point, then its compute
      const int32_t code = selector == 4 ? kCodeUnitPointX : kCodePlotStoredPolar;
      SketchObject* parent =
          selector == 4 ? Make(kKindPoint, 10, kCodeIndependent) : Make(kKindCoordinateSystem, 34, 65);
      SketchObject* p = Make(kKindPoint, selector == 4 ? 35 : 53, code);
      if (!ListAppendObject(&p->parents, parent)) std::abort();
      TransferContext in;
      in.source = StoredEnd(record, static_cast<int32_t>(length));
      in.target = LiveEnd(p);
      ResultCode result = GetConstructionOps(code)->data(&in);
      if (in.target.valueList) {
        if (IsFatalError(result)) std::abort();
        p->values = in.target.valueList;
      }
      SketchObject* parents[] = {parent};
      ComputeConstruction(p, parents);
      const PointKindData* at = KindData<PointKindData>(p);
      if (p->defined && !Finite(&at->x, 2)) std::abort();
      Free(p);
      Free(parent);
      break;
    }
  }
  FreeCurrentListPool();
  SetCurrentListPool(previous);
  return 0;
}
