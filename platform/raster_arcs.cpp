#include "platform/raster_arcs.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A row holds at most two border spans cut into AngleCut's parts, and a run
// of each of the pie's two lines; its fill, one span cut into parts, less
// those.
constexpr int kMaxPenParts = 2 * AngleCut::kMaxParts + 2;
constexpr int kMaxBrushParts = AngleCut::kMaxParts + kMaxPenParts + 1;

// The line runs of the figure being made, kept between figures (one thread draws).
thread_local std::vector<RasterSpan> t_lineRuns;

/* Sorts a row's few spans by their start and merges those that overlap or touch (as SpanSet::Normalize); the new count. */
int SortAndMerge(RasterSpan* s, int n) {
  // Most rows hold one span, or two apart in order.
  if (n < 2 || (n == 2 && s[0].x1 < s[1].x0)) return n;
  for (int i = 1; i < n; ++i) {
    RasterSpan v = s[i];
    int j = i;
    for (; j > 0 && s[j - 1].x0 > v.x0; --j) s[j] = s[j - 1];
    s[j] = v;
  }
  if (n < 2) return n;
  int out = 0;
  for (int i = 1; i < n; ++i) {
    if (s[i].x0 <= s[out].x1) {
      s[out].x1 = std::max(s[out].x1, s[i].x1);
    } else {
      s[++out] = s[i];
    }
  }
  return out + 1;
}

/*
** The fill's spans of row y over the columns [x0, x1) of the figure inside
** the clip: cut by angle when an angle cut is given, else by the chord when
** one is given, else the whole run. Returns their count in fill.
*/
int FillRow(int32_t y, int32_t x0, int32_t x1, const AngleCut* angle, const ChordCut* chord, RasterSpan* fill) {
  if (x1 <= x0) return 0;
  if (angle) return SortAndMerge(fill, angle->Cut(y, x0, x1, fill));
  if (chord && !chord->Cut(y, &x0, &x1)) return 0;
  fill[0] = {y, x0, x1};
  return 1;
}

/*
** The pixels of the line from a to c as the span-set way adds them (the
** steps of StepLine from the rounded ends and the end itself) in the rows
** top .. bottom - 1 and columns left .. right - 1, as runs along rows.
*/
void AddLineRuns(RasterPointD a, RasterPointD c, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 std::vector<RasterSpan>* runs) {
  const int32_t x0 = static_cast<int32_t>(std::lround(a.x)), y0 = static_cast<int32_t>(std::lround(a.y));
  const int32_t x1 = static_cast<int32_t>(std::lround(c.x)), y1 = static_cast<int32_t>(std::lround(c.y));
  auto put = [&](int32_t x, int32_t y) {
    if (x < left || x >= right || y < top || y >= bottom) return;
    if (!runs->empty()) {
      RasterSpan& r = runs->back();
      if (r.y == y && x >= r.x0 - 1 && x <= r.x1) {
        r.x0 = std::min(r.x0, x);
        r.x1 = std::max(r.x1, x + 1);
        return;
      }
    }
    runs->push_back({y, x, x + 1});
  };
  int64_t first, last;
  LineStepsWithin(x0, y0, x1, y1, left, right, top, bottom, &first, &last);
  if (first < last) StepLinePart(x0, y0, x1, y1, first, last, put);
  put(x1, y1);
}

/*
** The box of the points the figure's pixels can take (x0, y0 its least
** corner, x1, y1 its greatest), for the outline's pixels the part of the
** sector of its range between two curves: outside the ellipse grown by a
** pixel no pixel of the region lies, and within inner (the radius, along
** the radial line at an angle, inside which no pen pixel lies; none when
** the centre itself may hold one) none of the outline does. For each angle
** the pixels of the sector lie on the radial line's segment between the
** two curves, so their coordinates span those of the curves' points over
** the range; both curves are convex and symmetric about the axes, so each
** coordinate is monotone along them between the axes, and its extremes lie
** at the range's ends and at the axes the range passes. The lines' ends
** are taken in too, a pie takes the centre, whose lines and fill run from
** it, and a filled chord the cap its chord cuts off (TakeChordCap); a full
** range takes the whole ellipse.
*/
struct Extent {
  double x0, y0, x1, y1;
  void Take(RasterPointD p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
};

/* The box of the ellipse. */
Extent Whole(const EllipseBox& e) { return {e.cx - e.a, e.cy - e.b, e.cx + e.a, e.cy + e.b}; }

/*
** Takes in the cap of outer that ChordCut(p, q) keeps, the pixels on the
** right of the line from p to q: its crossings of outer and those of
** outer's top, bottom, left and right points on that side (or within a
** pixel of it), which bound the cap. False when no cap is worked out: the
** line misses outer or p is q (a cut that keeps whole rows), or the cut's
** bound on some row of outer lies outside the range where its conversion
** to a column holds (a chord nearly along a row), where the cut keeps rows
** of its own.
*/
bool TakeChordCap(RasterPointD p, RasterPointD q, const EllipseBox& outer, Extent* e) {
  const double dx = q.x - p.x, dy = q.y - p.y;
  if (dy != 0) {
    constexpr double kColumns = 1 << 30;
    for (double y : {outer.cy - outer.b - 2, outer.cy + outer.b + 2}) {
      if (!(std::fabs(p.x + dx * (y - p.y) / dy) < kColumns)) return false;
    }
  }
  const double u = (p.x - outer.cx) / outer.a, v = (p.y - outer.cy) / outer.b;
  const double du = dx / outer.a, dv = dy / outer.b;
  const double qa = du * du + dv * dv, qb = u * du + v * dv, qc = u * u + v * v - 1;
  const double disc = qb * qb - qa * qc;
  if (!(qa > 0) || !(disc >= 0)) return false;
  for (double t : {(-qb - std::sqrt(disc)) / qa, (-qb + std::sqrt(disc)) / qa}) e->Take({p.x + t * dx, p.y + t * dy});
  const double slack = -(std::fabs(dx) + std::fabs(dy));
  const RasterPointD extremes[4] = {{outer.cx, outer.cy - outer.b},
                                    {outer.cx, outer.cy + outer.b},
                                    {outer.cx - outer.a, outer.cy},
                                    {outer.cx + outer.a, outer.cy}};
  for (const RasterPointD& x : extremes) {
    if (dx * (x.y - p.y) - dy * (x.x - p.x) >= slack) e->Take(x);
  }
  return true;
}

template <class Inner>
Extent SectorExtent(const ArcRowsFigure& f, const EllipseBox& outer, Inner&& inner) {
  const EllipseBox& box = f.box;
  const RasterPointD centre{box.cx, box.cy};
  const RasterPointD top{box.cx, box.cy - outer.b}, bottom{box.cx, box.cy + outer.b};
  const RasterPointD right{box.cx + outer.a, box.cy}, left{box.cx - outer.a, box.cy};
  if (f.range.full) return Whole(outer);
  Extent e{INFINITY, INFINITY, -INFINITY, -INFINITY};
  bool centreIn = f.kind == ArcKind::kPie;
  for (double angle : {f.range.start, f.range.start + f.range.sweep}) {
    e.Take(EllipsePointAt(outer, angle));
    double r;
    if (centreIn || !inner(angle, &r)) {
      centreIn = true;
    } else {
      e.Take({box.cx + r * std::cos(angle), box.cy - r * std::sin(angle)});
    }
  }
  if (centreIn) e.Take(centre);
  if (AngleInRange(f.range, 0)) e.Take(right);
  if (AngleInRange(f.range, std::numbers::pi / 2)) e.Take(top);
  if (AngleInRange(f.range, std::numbers::pi)) e.Take(left);
  if (AngleInRange(f.range, 3 * std::numbers::pi / 2)) e.Take(bottom);
  if (f.kind != ArcKind::kArc) {
    e.Take(f.p0);
    e.Take(f.p1);
  }
  if (f.kind == ArcKind::kChord && f.fill && !TakeChordCap(f.p0, f.p1, outer, &e)) return Whole(outer);
  return e;
}

/*
** The radius along the radial line at angle (on the screen) within which
** no border pixel of the one-pixel outline lies: a border pixel lies in the
** ellipse E of half axes a + 0.5, b + 0.5 with a 4-neighbour outside it,
** so outside the intersection of E moved by each of the four unit steps,
** a convex set about the centre when both half axes are at least one (else
** false: the centre may be border). Its radius is the least of the four
** moved ellipses' along the line, each a root of a quadratic. A flat
** ellipse's set is thin, and its radius small at steep angles, as the
** outline's pixels are.
*/
bool OutlineInnerRadius(const EllipseBox& box, double angle, double* radius) {
  const double A = box.a + 0.5, B = box.b + 0.5;
  if (A < 1.01 || B < 1.01) return false;
  const double c = std::cos(angle), s = std::sin(angle);
  const double ia = 1 / (A * A), ib = 1 / (B * B);
  const double alpha = c * c * ia + s * s * ib;
  // The steps along the axes: with a step v, |r u + v| on E solved for r.
  auto root = [&](double beta, double gamma) { return (-beta + std::sqrt(beta * beta - alpha * gamma)) / alpha; };
  const double rx = root(std::fabs(c) * ia, ia - 1), ry = root(std::fabs(s) * ib, ib - 1);
  *radius = std::min(rx, ry) * (1 - 1e-9);
  return true;
}

/* The rows and columns of the extent, grown by a pixel (a row and column more past the ends), inside the clip. */
bool ExtentWithin(const Extent& e, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  const double x0 = std::max(std::floor(e.x0) - 1, static_cast<double>(*left));
  const double x1 = std::min(std::ceil(e.x1) + 2, static_cast<double>(*right));
  const double y0 = std::max(std::floor(e.y0) - 1, static_cast<double>(*top));
  const double y1 = std::min(std::ceil(e.y1) + 2, static_cast<double>(*bottom));
  if (!(x0 < x1) || !(y0 < y1)) return false;
  *left = static_cast<int32_t>(x0);
  *top = static_cast<int32_t>(y0);
  *right = static_cast<int32_t>(x1);
  *bottom = static_cast<int32_t>(y1);
  return true;
}

}  // namespace

void ForEachArcRow(const ArcRowsFigure& f, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   ArcRowSink sink, void* context) {
  if (left >= right || top >= bottom) return;
  const EllipseBox& box = f.box;
  // The rows and columns the figure's pixels can take.
  const EllipseBox outer{box.cx, box.cy, box.a + 1, box.b + 1};
  const Extent extent = SectorExtent(f, outer, [&](double angle, double* r) {
    return OutlineInnerRadius(box, angle, r);
  });
  if (!ExtentWithin(extent, &left, &top, &right, &bottom)) return;
  const int32_t rowFrom = top, rowTo = bottom;

  // The lines' pixels in those rows: the runs of each line, which follow
  // it a row at a time, turned to run down.
  std::vector<RasterSpan>& runs = t_lineRuns;
  runs.clear();
  size_t lineEnds[2] = {0, 0};
  auto addLine = [&](RasterPointD a, RasterPointD c, size_t* end) {
    const size_t from = runs.size();
    AddLineRuns(a, c, left, rowFrom, right, rowTo, &runs);
    if (runs.size() > from + 1 && runs[from].y > runs.back().y) std::reverse(runs.begin() + from, runs.end());
    *end = runs.size();
  };
  if (f.pen && !f.range.full && f.kind == ArcKind::kChord) {
    addLine(f.p1, f.p0, &lineEnds[0]);
    lineEnds[1] = lineEnds[0];
  } else if (f.pen && f.kind == ArcKind::kPie) {
    const RasterPointD centre{std::round(box.cx), std::round(box.cy)};
    addLine(centre, f.p0, &lineEnds[0]);
    addLine(centre, f.p1, &lineEnds[1]);
  }
  size_t lineAt[2] = {0, lineEnds[0]};

  EllipseRows rows;
  int32_t first, last;
  const bool anyRows = EllipseOutlineRows(box, rowFrom, rowTo, &first, &last);
  if (anyRows) rows.Make(box, 0.5, false, first, last);
  const bool byAngle = !f.range.full;
  const AngleCut angle(box, f.range);
  const ChordCut chord(f.p0, f.p1);
  const bool fillByAngle = byAngle && f.kind == ArcKind::kPie, fillByChord = byAngle && f.kind == ArcKind::kChord;
  RasterSpan pen[kMaxPenParts], brush[kMaxBrushParts], fill[AngleCut::kMaxParts];
  // The table's rows from rowFrom - 1 to rowTo (its absent rows beyond its
  // ends, or the rows of the ellipse just outside the clip), or absent ones.
  const RasterSpan* const table = anyRows ? rows.Table() : nullptr;
  auto rowAt = [&](int32_t y) -> const RasterSpan& {
    return anyRows && y >= first - 1 && y <= last + 1 ? table[y - first] : kAbsentRow;
  };
  for (int32_t y = rowFrom; y < rowTo; ++y) {
    const RasterSpan& here = rowAt(y);
    const int32_t rx0 = here.x0, rx1 = here.x1;
    const bool present = rx1 > rx0;
    int np = 0;
    if (f.pen) {
      if (present) {
        // The row's border: its part outside the rows above and below (the
        // whole row at the top and bottom, where an absent row makes in0 >=
        // in1), as ForEachEllipseOutlineRow.
        const RasterSpan &above = rowAt(y - 1), &below = rowAt(y + 1);
        const int32_t in0 = std::max({rx0 + 1, above.x0, below.x0});
        const int32_t in1 = std::min({rx1 - 1, above.x1, below.x1});
        RasterSpan border[2] = {{y, rx0, rx1}, {y, 0, 0}};
        int nb = 1;
        if (in1 > in0) {
          border[0].x1 = in0;
          border[1] = {y, in1, rx1};
          nb = 2;
        }
        for (int i = 0; i < nb; ++i) {
          const int32_t x0 = std::max(border[i].x0, left), x1 = std::min(border[i].x1, right);
          if (x1 <= x0) continue;
          if (byAngle) {
            np += angle.Cut(y, x0, x1, pen + np);
          } else {
            pen[np++] = {y, x0, x1};
          }
        }
      }
      for (int line = 0; line < 2; ++line) {
        size_t& at = lineAt[line];
        while (at < lineEnds[line] && runs[at].y < y) ++at;
        for (; at < lineEnds[line] && runs[at].y == y && np < kMaxPenParts; ++at) pen[np++] = runs[at];
      }
      np = SortAndMerge(pen, np);
    }
    const int nf = f.fill && present ? FillRow(y, std::max(rx0, left), std::min(rx1, right), fillByAngle ? &angle : nullptr,
                                               fillByChord ? &chord : nullptr, fill)
                                     : 0;
    // The fill less the pen's pixels (SpanSet::Subtract on one row).
    int nbr = 0;
    for (int i = 0; i < nf; ++i) {
      int32_t x = fill[i].x0;
      for (int k = 0; k < np; ++k) {
        if (pen[k].x1 <= x || pen[k].x0 >= fill[i].x1) continue;
        if (pen[k].x0 > x) brush[nbr++] = {y, x, pen[k].x0};
        x = std::max(x, pen[k].x1);
      }
      if (fill[i].x1 > x) brush[nbr++] = {y, x, fill[i].x1};
    }
    if (nbr > 0 || np > 0) sink(context, y, brush, nbr, pen, np);
  }
}

void ForEachWideEllipseRow(const EllipseBox& box, double outer, double inner, bool fill, int32_t left, int32_t top,
                           int32_t right, int32_t bottom, ArcRowSink sink, void* context) {
  if (left >= right || top >= bottom) return;
  // The rows of each region inside the clip, as EllipseRegion takes them.
  struct Region {
    EllipseRows rows;
    bool any = false;
    int32_t first = 0, last = -1;
  };
  auto make = [&](Region* r, double grow, bool strict) {
    const double A = box.a + grow, B = box.b + grow;
    if (A <= 0 || B <= 0) return;
    r->first = std::max(top, static_cast<int32_t>(std::ceil(box.cy - B - kShapeEpsilon)));
    r->last = std::min(bottom - 1, static_cast<int32_t>(std::floor(box.cy + B + kShapeEpsilon)));
    if (r->last < r->first) return;
    r->rows.Make(box, grow, strict, r->first, r->last);
    r->any = true;
  };
  Region ring, hole;
  make(&ring, outer, false);
  if (!ring.any) return;
  make(&hole, inner, true);
  RasterSpan pen[2], brush[1];
  for (int32_t y = ring.first; y <= ring.last; ++y) {
    int32_t o0, o1, i0 = 0, i1 = 0;
    if (!ring.rows.Row(y, &o0, &o1)) continue;
    const bool inside = hole.any && hole.rows.Row(y, &i0, &i1);
    // The ring's row less the hole's (SpanSet::Subtract), then clipped.
    RasterSpan parts[2] = {{y, o0, o1}, {y, 0, 0}};
    int n = 1;
    if (inside && i0 < o1 && i1 > o0) {
      parts[0].x1 = i0;
      parts[1] = {y, std::max(o0, i1), o1};
      n = 2;
    }
    int np = 0;
    for (int i = 0; i < n; ++i) {
      const int32_t x0 = std::max(parts[i].x0, left), x1 = std::min(parts[i].x1, right);
      if (x1 > x0) pen[np++] = {y, x0, x1};
    }
    int nb = 0;
    if (fill && inside) {
      const int32_t x0 = std::max(i0, left), x1 = std::min(i1, right);
      if (x1 > x0) brush[nb++] = {y, x0, x1};
    }
    if (np > 0 || nb > 0) sink(context, y, brush, nb, pen, np);
  }
}

void ForEachWideArcRow(const ArcRowsFigure& f, double outer, double inner, double radius, int32_t left, int32_t top,
                       int32_t right, int32_t bottom, ArcRowSink sink, void* context) {
  if (left >= right || top >= bottom) return;
  const EllipseBox& box = f.box;
  // The ends' shapes, when the figure has them.
  const RasterPointD centre{std::round(box.cx), std::round(box.cy)};
  const bool ends = !f.range.full || f.kind == ArcKind::kPie;
  const RasterPointD none{0, 0};
  const CapsuleRows shapes[2] = {
      !ends                        ? CapsuleRows(none, none, 0)
      : f.kind == ArcKind::kArc    ? CapsuleRows(f.p0, f.p0, radius)
      : f.kind == ArcKind::kPie    ? CapsuleRows(centre, f.p0, radius)
                                   : CapsuleRows(f.p1, f.p0, radius),
      !ends || f.kind == ArcKind::kChord ? CapsuleRows(none, none, 0)
      : f.kind == ArcKind::kArc          ? CapsuleRows(f.p1, f.p1, radius)
                                         : CapsuleRows(centre, f.p1, radius),
  };
  // The rows and columns the ring can reach, as for a thin figure on the
  // ellipse grown to the pen's outer edge (a pixel more) with the hole's
  // edge inside (a ring pixel is not strictly inside it), and the shapes'.
  const EllipseBox reach{box.cx, box.cy, box.a + outer + 1, box.b + outer + 1};
  Extent extent = SectorExtent(f, reach, [&](double angle, double* r) {
    const EllipseBox hole{box.cx, box.cy, box.a + inner, box.b + inner};
    if (hole.a <= 0 || hole.b <= 0) return false;
    const RasterPointD p = EllipsePointAt(hole, angle);
    *r = std::hypot(p.x - box.cx, p.y - box.cy) * (1 - 1e-9);
    return true;
  });
  // The shapes lie within radius of their segments, whose ends are p0, p1
  // and a pie's centre.
  if (ends) {
    const RasterPointD corners[] = {f.p0, f.p1, centre};
    for (int i = 0; i < (f.kind == ArcKind::kPie ? 3 : 2); ++i) {
      extent.Take({corners[i].x - radius, corners[i].y - radius});
      extent.Take({corners[i].x + radius, corners[i].y + radius});
    }
  }
  if (!ExtentWithin(extent, &left, &top, &right, &bottom)) return;
  const int32_t rowFrom = top, rowTo = bottom;
  // The two regions' rows there, as EllipseRegion takes them.
  struct Region {
    EllipseRows rows;
    bool any = false;
  };
  auto make = [&](Region* r, double grow, bool strict) {
    const double A = box.a + grow, B = box.b + grow;
    if (A <= 0 || B <= 0) return;
    const int32_t first = std::max(rowFrom, static_cast<int32_t>(std::ceil(box.cy - B - kShapeEpsilon)));
    const int32_t last = std::min(rowTo - 1, static_cast<int32_t>(std::floor(box.cy + B + kShapeEpsilon)));
    if (last < first) return;
    r->rows.Make(box, grow, strict, first, last);
    r->any = true;
  };
  Region ring, hole;
  make(&ring, outer, false);
  make(&hole, inner, true);
  const bool byAngle = !f.range.full;
  const AngleCut angle(box, f.range);
  const ChordCut chord(f.p0, f.p1);
  const bool fillByAngle = byAngle && f.kind == ArcKind::kPie, fillByChord = byAngle && f.kind == ArcKind::kChord;
  RasterSpan pen[kMaxPenParts], fill[AngleCut::kMaxParts];
  for (int32_t y = rowFrom; y < rowTo; ++y) {
    int32_t o0, o1, i0 = 0, i1 = 0;
    const bool inside = hole.any && hole.rows.Row(y, &i0, &i1);
    int np = 0;
    if (ring.any && ring.rows.Row(y, &o0, &o1)) {
      RasterSpan parts[2] = {{y, o0, o1}, {y, 0, 0}};
      int n = 1;
      if (inside && i0 < o1 && i1 > o0) {
        parts[0].x1 = i0;
        parts[1] = {y, std::max(o0, i1), o1};
        n = 2;
      }
      for (int i = 0; i < n; ++i) {
        const int32_t x0 = std::max(parts[i].x0, left), x1 = std::min(parts[i].x1, right);
        if (x1 <= x0) continue;
        if (byAngle) {
          np += angle.Cut(y, x0, x1, pen + np);
        } else {
          pen[np++] = {y, x0, x1};
        }
      }
    }
    for (const CapsuleRows& s : shapes) {
      int32_t x0, x1;
      if (!s.Row(y, &x0, &x1)) continue;
      x0 = std::max(x0, left);
      x1 = std::min(x1, right);
      if (x1 > x0) pen[np++] = {y, x0, x1};
    }
    np = SortAndMerge(pen, np);
    const int nf = f.fill && inside ? FillRow(y, std::max(i0, left), std::min(i1, right), fillByAngle ? &angle : nullptr,
                                              fillByChord ? &chord : nullptr, fill)
                                    : 0;
    if (nf > 0 || np > 0) sink(context, y, fill, nf, pen, np);
  }
}
