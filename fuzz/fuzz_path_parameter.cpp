// Reads a point's stored path parameter from arbitrary bytes for a path
// type chosen by the first byte: a damaged record may claim any length and
// any edge, and must come back as notice 10, code 35 or a parameter whose
// edge lies inside the polygon, and positions that stay on the polygon.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/engine_memory.h"
#include "core/list_pool.h"
#include "core/object_handle.h"
#include "core/sketch_object.h"
#include "kinds/path_table.h"
#include "kinds/point_kind_data.h"
#include "kinds/polygon_kind_data.h"

namespace {

template <class Data>
SketchObject* Make(int32_t type) {
  auto* o = static_cast<SketchObject*>(EngineAlloc(kKindDataOffset + sizeof(Data), kAllocZeroFill));
  if (!o) std::abort();
  o->type = type;
  o->defined = 1;
  o->changeCounter = 1;
  RegisterObjectHandle(o);
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ListPool* pool = nullptr;
  if (!NewListPool(&pool, 256)) return 0;
  ListPool* previous = SetCurrentListPool(pool);
  SketchObject* square = Make<PolygonKindData>(15);
  PointD vertices[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  PerimeterEntry cache[4];
  auto* p = KindData<PolygonKindData>(square);
  p->vertexCount = 4;
  p->vertices = vertices;
  p->perimeterCache = cache;
  SketchObject* point = Make<PointKindData>(4);
  ListAppendObject(&point->parents, square);

  // Stored types: the polygon, a circle, a segment, a point (no path), unknown.
  const int32_t stored[] = {15, 28, 14, 4, 1000};
  int32_t type = stored[data[0] % 5];
  ResultCode code = ReadStoredPointParameter(point, square, type, data + 1, static_cast<int32_t>(size - 1));
  if (code != kResultOk && code != kResultNotPathType && code != kResultDamaged) std::abort();
  if (code == kResultNotPathType && point->values != 0) std::abort();
  if (code == kResultOk && type == 15) {
    PathParameter parameter;
    if (!ReadPointParameter(point, 4, &parameter)) std::abort();
    if (parameter.polygon.edge < 0 || parameter.polygon.edge > 3) std::abort();
    PathRowOf(square)->computePoint(square, point);
  }
  ReleaseObjectHandle(point->handle);
  ReleaseObjectHandle(square->handle);
  EngineFree(point);
  EngineFree(square);
  FreeCurrentListPool();
  SetCurrentListPool(previous);
  return 0;
}
