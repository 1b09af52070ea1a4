// Path row 3: the boundary of a polygon interior. The generic parameter is
// the fraction t of the perimeter from vertex 0; the stored parameter is
// the local fraction u along edge k and the edge index k.
#include <algorithm>
#include <cmath>

#include "core/base/plane_geometry.h"
#include "core/base/random_numbers.h"
#include "core/base/screen_rects.h"
#include "core/model/sketch_object.h"
#include "kinds/data/polygon_kind_data.h"
#include "kinds/paths/path_rows.h"

namespace {

constexpr int kVisibleDraws = 10;
constexpr PolygonPathParameter kUndefinedPolygonParameter = {0.79, 1, 0};
constexpr PolygonPathParameter kNoLengthParameter = {0.333, 0, 0};

PolygonKindData& Polygon(SketchObject* path) {
  UpdatePerimeterCache(path);
  return *KindData<PolygonKindData>(path);
}

/* The point at local fraction u along edge k (the last edge runs back to vertex 0). */
PointD OnEdge(const PolygonKindData& p, int k, double u) {
  const PointD a = p.vertices[k], b = p.vertices[(k + 1) % p.vertexCount];
  return {a.x + u * (b.x - a.x), a.y + u * (b.y - a.y)};
}

/* The fraction reached before edge k. */
double FractionBefore(const PolygonKindData& p, int k) { return k == 0 ? 0 : p.perimeterCache[k - 1].fraction; }

/* The first edge whose cumulative fraction is at least t (the last edge for t beyond 1). */
int EdgeOf(const PolygonKindData& p, double t) {
  for (int k = 0; k < p.vertexCount; ++k) {
    if (p.perimeterCache[k].fraction >= t) return k;
  }
  return p.vertexCount - 1;
}

int ClampEdge(const PolygonKindData& p, int32_t k) { return std::clamp<int32_t>(k, 0, p.vertexCount - 1); }

}  // namespace

void UpdatePerimeterCache(SketchObject* polygon) {
  PolygonKindData* p = KindData<PolygonKindData>(polygon);
  if (p->cacheStamp == polygon->changeCounter || !p->perimeterCache || !p->vertices) return;
  double total = 0;
  for (int k = 0; k < p->vertexCount; ++k) {
    const PointD a = p->vertices[k], b = p->vertices[(k + 1) % p->vertexCount];
    p->perimeterCache[k].length = std::hypot(b.x - a.x, b.y - a.y);
    total += p->perimeterCache[k].length;
  }
  double running = 0;
  for (int k = 0; k < p->vertexCount; ++k) {
    running += p->perimeterCache[k].length;
    p->perimeterCache[k].fraction = total > 0 ? running / total : 1;
  }
  p->perimeter = total;
  p->cacheStamp = polygon->changeCounter;
}

void PolygonPositionAt(SketchObject* path, double t, PointD* position, int32_t* defined) {
  const PolygonKindData& p = Polygon(path);
  *defined = 1;
  if (p.vertexCount == 0) {
    *position = {0, 0};
    return;
  }
  // The boundary is closed: a parameter from outside goes round it, so the
  // fraction along an edge stays within the edge however short the edge is.
  if (!std::isfinite(t)) t = 0;
  if (t < 0 || t > 1) t -= std::floor(t);
  int k = EdgeOf(p, t);
  double c0 = FractionBefore(p, k), span = p.perimeterCache[k].fraction - c0;
  *position = OnEdge(p, k, span > 0 ? (t - c0) / span : 0);
}

void PolygonComputePoint(SketchObject* path, SketchObject* point) {
  const PolygonKindData& p = Polygon(path);
  PathParameter stored{};
  PointParameterOrProjection(path, PathTypeTable[kPathPolygon], point, &stored);
  if (p.vertexCount == 0) return;
  const double u = std::isfinite(stored.polygon.u) ? std::clamp(stored.polygon.u, 0.0, 1.0) : 0;
  PlacePoint(point, OnEdge(p, ClampEdge(p, stored.polygon.edge), u), 1);
}

void PolygonNewPoint(SketchObject* path, bool preferVisible, const Rect16* visible, PathParameter* stored,
                     PointD* position) {
  const PolygonKindData& p = Polygon(path);
  if (p.vertexCount == 0) {
    stored->polygon = kUndefinedPolygonParameter;
    *position = {0, 0};
    return;
  }
  if (!path->defined) {
    double u = RandomFraction();
    int k = NextRandom() % p.vertexCount;
    stored->polygon = {u, k, 0};
    *position = OnEdge(p, k, u);
    return;
  }
  int draws = preferVisible && visible && RectsOverlap(path->bounds, *visible) ? kVisibleDraws : 1;
  PointD candidate;
  for (;;) {
    int32_t defined;
    PolygonPositionAt(path, RandomFraction(), &candidate, &defined);
    if (--draws == 0 || PointInRect(ScreenPoint(candidate), *visible)) break;
  }
  PolygonProject(path, candidate, position, nullptr, stored);
}

void PolygonProject(SketchObject* path, PointD position, PointD* projected, double* t, PathParameter* stored) {
  const PolygonKindData& p = Polygon(path);
  double best = HUGE_VAL;
  int bestEdge = -1;
  double bestU = 0;
  for (int k = 0; k < p.vertexCount; ++k) {
    const PointD a = p.vertices[k], b = p.vertices[(k + 1) % p.vertexCount];
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0 && dy == 0) continue;  // an edge without length
    PointD foot;
    double u = ProjectPointOnLine(position, &foot, a, dx, dy, dy / dx, true, true);
    double d = (foot.x - position.x) * (foot.x - position.x) + (foot.y - position.y) * (foot.y - position.y);
    if (d < best) {  // the first nearest foot wins
      best = d;
      bestEdge = k;
      bestU = u;
      *projected = foot;
    }
  }
  if (bestEdge < 0) {
    *projected = p.vertexCount > 0 ? p.vertices[0] : PointD{0, 0};
    stored->polygon = kNoLengthParameter;
    if (t) *t = 0;
    return;
  }
  stored->polygon = {bestU, bestEdge, 0};
  if (t) {
    double c0 = FractionBefore(p, bestEdge);
    *t = c0 + (p.perimeterCache[bestEdge].fraction - c0) * bestU;
  }
}

void PolygonSample(SketchObject* path, int32_t n, ParameterRange, PathSampleCallback callback, void* argument) {
  const PolygonKindData& p = Polygon(path);
  if (p.vertexCount == 0) return;
  // Every vertex after vertex 0 is sampled when n allows: a step that
  // reaches the next vertex, or too few samples left for the vertices not
  // yet taken, lands on that vertex instead.
  const int vertices = p.vertexCount - 1;
  int taken = 0;
  double t = 0;
  for (int32_t i = 0; i < n; ++i) {
    PointD position;
    int32_t defined;
    PolygonPositionAt(path, t, &position, &defined);
    callback(argument, t, position, 1);
    double next = t + 1.0 / n;
    int32_t toCome = n - (i + 1);
    if (taken < vertices && (next >= p.perimeterCache[taken].fraction || toCome <= vertices - taken)) {
      t = p.perimeterCache[taken].fraction;
      ++taken;
    } else {
      t = next;
    }
  }
}

int32_t ClosedEndKind(SketchObject*) { return kPathClosed; }

void PolygonRangeLength(SketchObject* path, ParameterRange range, double* length) {
  *length = (range.high - range.low) * Polygon(path).perimeter;
}

void PolygonSetParameter(SketchObject* path, double t, PathParameter* stored) {
  const PolygonKindData& p = Polygon(path);
  if (!path->defined || p.vertexCount == 0) {
    stored->polygon = kUndefinedPolygonParameter;
    return;
  }
  int k = EdgeOf(p, t);
  double ck = p.perimeterCache[k].fraction, span = ck - FractionBefore(p, k);
  stored->polygon = {span > 0 ? 1 - (ck - t) / span : 0, k, 0};
}
