// Reads an arbitrary stored record into a live object through the geometry
// and kind-data streams of points, straight objects, circles and axes, and
// through the value blocks of unit points and plotted points, then computes
// the object. The first byte chooses the reader, the rest is the record.
//
// Checked: a record shorter than the kind's is refused (35) and changes
// nothing; any record the reader takes is written back byte for byte (its
// first bytes, for a longer one); no screen value comes from a non-finite
// position (the object is undefined instead); nothing reads past the record.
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
#include "kinds/circle_kind_data.h"
#include "kinds/install_kinds.h"
#include "kinds/point_kind_data.h"
#include "kinds/straight_kind_data.h"
#include "resources/construction_code_ids.h"

namespace {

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
  ReleaseObjectHandle(o->handle);
  EngineFree(o);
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
    if (code != kResultDamaged || std::memcmp(before, KindData<uint8_t>(object), static_cast<size_t>(recordSize)) != 0) {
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

bool Finite(const double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  InstallConstructionKinds();
  ListPool* pool = nullptr;
  if (!NewListPool(&pool, 256)) return 0;
  ListPool* previous = SetCurrentListPool(pool);
  const uint8_t selector = data[0] % 6;
  const uint8_t* record = data + 1;
  const size_t length = size - 1;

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
    default: {  // the value block of a unit point or a plotted point, then its compute
      const int32_t code = selector == 4 ? kCodeUnitPointX : kCodePlotStoredPolar;
      SketchObject* parent = selector == 4 ? Make(kKindPoint, 10, kCodeIndependent) : Make(kKindCoordinateSystem, 34, 65);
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
