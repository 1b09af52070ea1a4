#include "kinds/coords/grid_geometry.h"

#include <algorithm>
#include <cmath>

#include "core/base/screen_pairs.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/services/display_metrics.h"
#include "kinds/coords/spacing_cycle.h"
#include "kinds/data/kind_access.h"

namespace {

// The grid covers the whole drawing area.
constexpr Rect16 kGridBounds = {-20000, -20000, 20000, 20000};

// Each spacing loop ends after this many steps: enough to bring the largest
// double down to the metrics (about a thousand steps), never endless.
constexpr int kSpacingLoopLimit = 4096;

constexpr double kHitTolerance = 2;                  // pixels on each side of a grid point
constexpr double kFifteenDegreeSteps = 3.8197186342054796;  // 12 / pi: radians to steps of 15 degrees
constexpr double kFifteenDegrees = 0.26179938779915;        // pi / 12

// The directions the polar hit test tries, 0, 15, 30 and 45 degrees (the
// larger offset is held against the cosine, so these cover every ray).
constexpr double kRaySines[] = {0, 0.2588190451025, 0.5, 0.7071067811865};
constexpr double kRayCosines[] = {1, 0.965925826289, 0.8660254037844, 0.7071067811865};
static_assert(std::size(kRaySines) == std::size(kRayCosines));

bool PositiveFinite(double v) { return v > 0 && std::isfinite(v); }

/* Whether d lies within the tolerance of a whole multiple of the spacing, on either side. */
bool NearMultiple(double d, double spacing, double tolerance) {
  const double r = std::fmod(d, spacing);
  return r <= tolerance || spacing - r <= tolerance;
}

const CoordSystemKindData* UsableGrid(const SketchObject* system) {
  const CoordSystemKindData* cs = KindDataOf<CoordSystemKindData>(system, kKindCoordinateSystem);
  return cs && system->defined && GridUnitsUsable(*cs) ? cs : nullptr;
}

}  // namespace

bool GridUnitsUsable(const CoordSystemKindData& system) {
  return PositiveFinite(system.xUnit) && PositiveFinite(system.yUnit);
}

void GridTickSpacings(CoordSystemKindData* system) {
  const DisplayMetrics& m = g_displayMetrics;
  double sx = system->xUnit, sy = system->yUnit;
  if (system->gridForm != kGridPolar) {
    sx = TickSpacingCycle(sx, m.GridSpacingHigh).spacing;
    sy = TickSpacingCycle(sy, m.GridSpacingHigh).spacing;
  } else {
    int32_t n = 0;
    for (int step = 0; step < kSpacingLoopLimit && sx * sy > m.GridSpacingArea; ++step) {
      const double factor = n == 2 ? 0.4 : 0.5;
      sx *= factor;
      sy *= factor;
      n = n == 0 ? 2 : n - 1;
    }
    if (sx > 0 && sy > 0) {
      for (int step = 0; step < kSpacingLoopLimit &&
                         (sx * sy < m.GridSpacingArea || sx < m.GridSpacingLow || sy < m.GridSpacingLow);
           ++step) {
        const double factor = n == 1 ? 2.5 : 2;
        sx *= factor;
        sy *= factor;
        n = (n + 1) % 3;
      }
    }
  }
  system->gridXSpacing = sx;
  system->gridYSpacing = sy;
}

void GridTickSpacing(SketchObject* system) {
  if (!KindDataOf<CoordSystemKindData>(system, kKindCoordinateSystem)) return;
  system->bounds = kGridBounds;
  GridTickSpacings(KindData<CoordSystemKindData>(system));
}

int HitGrid(SketchObject* system, PointD point) {
  const CoordSystemKindData* cs = UsableGrid(system);
  if (!cs) return 0;
  const double sx = cs->gridXSpacing, sy = cs->gridYSpacing;
  if (!PositiveFinite(sx) || !PositiveFinite(sy)) return 0;
  double c = std::fabs(point.x - cs->originX);
  const double e = std::fabs(point.y - cs->originY);
  if (cs->gridForm != kGridPolar) {
    return NearMultiple(c, sx, kHitTolerance) && NearMultiple(e, sy, kHitTolerance) ? 1 : 0;
  }
  // Unequal spacings: the horizontal offset is measured in vertical units.
  double tx = kHitTolerance;
  const double ty = kHitTolerance;
  if (sx != sy) {
    const double q = sy / sx;
    c *= q;
    tx = kHitTolerance * q;
  }
  const double o = std::max(tx, kHitTolerance);
  const double r = std::sqrt(c * c + e * e);
  // The nearest ring at or beyond r - o; the origin is no ring.
  const double k = std::ceil((r - o) / sy);
  if (!(k >= 1)) return 0;
  const double ring = k * sy;
  if ((ring - o) * (ring - o) > r * r) return 0;
  const bool wide = c >= e;
  const double p = wide ? e : c, tp = wide ? ty : tx;
  const double q = wide ? c : e, tq = wide ? tx : ty;
  for (size_t i = 0; i < std::size(kRaySines); ++i) {
    if (std::fabs(p - ring * kRaySines[i]) <= tp && std::fabs(q - ring * kRayCosines[i]) <= tq) return 1;
  }
  return 0;
}

PointD SnapToGrid(PointD position, const SketchObject* system) {
  // The answer kept as a pair made in registers: of the given position
  // returned as it is the compiler made that pair through the stack, two
  // 8-byte stores and a 16-byte load that waits for them (PairOf).
  const screen_pairs::Pair given = screen_pairs::PairOf(position.x, position.y);
  screen_pairs::Pair out = given;
  const CoordSystemKindData* cs = KindDataOf<CoordSystemKindData>(system, kKindCoordinateSystem);
  if (cs && GridUnitsUsable(*cs)) {
    const double u = (position.x - cs->originX) / cs->xUnit;
    const double v = (position.y - cs->originY) / cs->yUnit;
    if (!(u == 0 && v == 0) && std::isfinite(u) && std::isfinite(v)) {
      double x, y;
      if (cs->gridForm != kGridPolar) {
        x = cs->originX + cs->xUnit * std::floor(u + 0.5);
        y = cs->originY + cs->yUnit * std::floor(v + 0.5);
      } else {
        const double q = std::floor(std::sqrt(u * u + v * v) + 0.5);
        const double t = q == 0 ? 0 : std::floor(std::atan2(-v, u) * kFifteenDegreeSteps + 0.5) * kFifteenDegrees;
        x = cs->originX + std::cos(t) * cs->xUnit * q;
        y = cs->originY - std::sin(t) * q * cs->yUnit;
      }
      // Units so small that the position lies past every grid point in range: no grid point to go to.
      if (std::isfinite(x) && std::isfinite(y)) out = screen_pairs::PairOf(x, y);
    }
  }
  return {out[0], out[1]};
}
