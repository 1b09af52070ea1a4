// The plane-geometry primitives per call: every straight object is clipped
// for drawing, and every hit test and angle measure relates a point to a line.
#include <benchmark/benchmark.h>

#include "core/base/plane_geometry.h"

namespace {

void BM_ClipLineToRect(benchmark::State& state) {
  const Rect16 r = {-20000, -20000, 20000, 20000};
  PointD a = {12.5, -40.25}, b = {300.75, 99.5};
  const double m = (b.y - a.y) / (b.x - a.x);
  Point16 out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ClipLineToRect(a, b, m, r, &out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ClipLineToRect);

void BM_PointLineRelation(benchmark::State& state) {
  PointD a = {10, 0}, b = {0, 0}, p = {5.5, -3.25};
  double angle, t, c, s;
  int32_t side;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PointLineRelation(a, b, p, &angle, &t, &c, &s, &side));
    benchmark::DoNotOptimize(angle);
  }
}
BENCHMARK(BM_PointLineRelation);

}  // namespace
