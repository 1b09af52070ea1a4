// Streams a point's stored path parameter from an arbitrary stored value
// block (leading word and data) into a live point on a polygon: a damaged
// block may claim any type, length and edge, and must come back as notice
// 10, a damaged-data code or a parameter whose edge lies inside the polygon,
// which then positions the point on the polygon.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/base/engine_memory.h"
#include "core/base/list_pool.h"
#include "core/model/object_handle.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/data/polygon_kind_data.h"
#include "kinds/paths/path_table.h"

namespace {

template <class Data>
SketchObject* Make(int32_t kind, int32_t type) {
  auto* o = static_cast<SketchObject*>(EngineAlloc(kKindDataOffset + sizeof(Data), kAllocZeroFill));
  if (!o) std::abort();
  o->kind = kind;
  o->type = type;
  o->defined = 1;
  o->changeCounter = 1;
  RegisterObjectHandle(o);
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ListPool* pool = nullptr;
  if (!NewListPool(&pool, 256)) return 0;
  ListPool* previous = SetCurrentListPool(pool);
  SketchObject* square = Make<PolygonKindData>(kKindPolygonInterior, 15);
  PointD vertices[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  PerimeterEntry cache[4];
  auto* p = KindData<PolygonKindData>(square);
  p->vertexCount = 4;
  p->vertices = vertices;
  p->perimeterCache = cache;
  SketchObject* point = Make<PointKindData>(kKindPoint, 4);
  ListAppendObject(&point->parents, square);

  TransferContext context;
  context.source = StoredEnd(data, static_cast<int32_t>(size));
  context.target = LiveEnd(point);
  ResultCode code = StreamPointPathParameter(&context);
  if (code == kResultNotPathType && context.target.valueList != 0) std::abort();
  if (context.target.valueList) point->values = context.target.valueList;
  PathParameter stored;
  if (!IsFatalError(code) && PathRowOf(square) && ReadPointParameter(point, 4, &stored) && size >= 4 &&
      (data[2] | data[3] << 8) == 15) {
    if (stored.polygon.edge < 0 || stored.polygon.edge > 3) std::abort();
  }
  PathRowOf(square)->computePoint(square, point);
  const PointKindData* at = KindData<PointKindData>(point);
  if (!(at->x >= 0 && at->x <= 10 && at->y >= 0 && at->y <= 10)) std::abort();

  ReleaseObjectHandle(point->handle);
  ReleaseObjectHandle(square->handle);
  EngineFree(point);
  EngineFree(square);
  FreeCurrentListPool();
  SetCurrentListPool(previous);
  return 0;
}
