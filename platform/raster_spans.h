// Shape rasterisation of the raster back end, in device pixels: every shape
// becomes a set of horizontal spans that is painted once, so a raster
// operation that is not idempotent (invert, xor) touches each pixel of a
// shape exactly once. Pixel (x, y) is sampled at the point (x, y); filled
// regions take a pixel when that point lies inside, with left and top edges
// inside and right and bottom edges outside.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <climits>
#include <span>
#include <utility>
#include <vector>

struct RasterSpan {
  int32_t y;
  int32_t x0;  // first pixel
  int32_t x1;  // one past the last pixel
};

// Spans gathered from one or more shapes; Normalize sorts them by row and x
// and merges the overlapping and touching ones. A set takes its buffer from
// the ones sets of earlier shapes gave back, so drawing a shape allocates
// nothing once the buffers have grown to the shapes drawn.
class SpanSet {
 public:
  SpanSet();
  ~SpanSet();
  SpanSet(SpanSet&& other) noexcept : spans_(std::move(other.spans_)) {}
  SpanSet& operator=(SpanSet&& other) noexcept {
    spans_.swap(other.spans_);
    return *this;
  }
  SpanSet(const SpanSet&) = delete;
  SpanSet& operator=(const SpanSet&) = delete;

  void Add(int32_t y, int32_t x0, int32_t x1) {
    if (x1 > x0) spans_.push_back({y, x0, x1});
  }
  void AddPixel(int32_t x, int32_t y) { spans_.push_back({y, x, x + 1}); }
  void Append(const SpanSet& other);
  void Normalize();
  /* Keeps only the parts inside [left, right) x [top, bottom). */
  void Clip(int32_t left, int32_t top, int32_t right, int32_t bottom);
  /* Removes every pixel of other (both must be normalised). */
  void Subtract(const SpanSet& other);
  bool Empty() const { return spans_.empty(); }
  const std::vector<RasterSpan>& Spans() const { return spans_; }
  void Clear() { spans_.clear(); }
  /* Bounding box of the spans: left, top, right, bottom (exclusive); false when empty. */
  bool Bounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;

 private:
  std::vector<RasterSpan> spans_;
};

struct RasterPointD {
  double x;
  double y;
};

// An ellipse inscribed in the box [left, right) x [top, bottom): semi-axes
// (right-left)/2 and (bottom-top)/2 measured to the outer edge of the box's
// border pixels, centred between the first and last pixel.
struct EllipseBox {
  double cx;
  double cy;
  double a;  // semi-axis through the centres of the border pixels
  double b;
};
EllipseBox MakeEllipseBox(int32_t left, int32_t top, int32_t right, int32_t bottom);

// Angle range of arcs: from start counter-clockwise (on the screen) by sweep;
// a full turn when full is set.
struct AngleRange {
  double start;
  double sweep;
  bool full;
};
/* The range from the radial line through (xs, ys) to the one through (xe, ye). */
AngleRange MakeAngleRange(const EllipseBox& box, double xs, double ys, double xe, double ye);
bool AngleInRange(const AngleRange& range, double angle);
/* The on-screen angle of (x, y) seen from the ellipse's centre (y grows down). */
double ScreenAngle(const EllipseBox& box, double x, double y);
/* The point of the centre line at an on-screen angle. */
RasterPointD EllipsePointAt(const EllipseBox& box, double angle);

// The shape functions below make only the rows from rowFrom to rowTo - 1
// when given (the rows a clip lets through).

/*
** The pixels inside the ellipse whose semi-axes are box.a + grow and
** box.b + grow (grow 0.5 gives the whole figure of a box). With strict set,
** pixels exactly on the boundary are left out.
*/
void EllipseRegion(const EllipseBox& box, double grow, bool strict, SpanSet* out, int32_t rowFrom = INT32_MIN,
                   int32_t rowTo = INT32_MAX);
/* The border pixels of EllipseRegion(grow 0.5): those with a 4-neighbour outside. */
void EllipseOutline(const EllipseBox& box, SpanSet* out, int32_t rowFrom = INT32_MIN, int32_t rowTo = INT32_MAX);

// The tolerance of the shape functions' boundary tests.
inline constexpr double kShapeEpsilon = 1e-9;

/*
** The row interval [x0, x1) of the region inside an ellipse of semi-axes A,
** B around (cx, cy), B given as its inverse; false when the row misses it.
** With strict, pixels exactly on the boundary are left out.
*/
inline bool EllipseRow(double cx, double cy, double A, double inverseB, int32_t y, bool strict, int32_t* x0,
                       int32_t* x1) {
  double dy = (y - cy) * inverseB;
  double q = 1.0 - dy * dy;
  if (strict ? q <= kShapeEpsilon : q < -kShapeEpsilon) return false;
  double hw = A * std::sqrt(std::max(q, 0.0));
  if (strict) {
    *x0 = static_cast<int32_t>(std::floor(cx - hw + kShapeEpsilon)) + 1;
    *x1 = static_cast<int32_t>(std::ceil(cx + hw - kShapeEpsilon));
  } else {
    *x0 = static_cast<int32_t>(std::ceil(cx - hw - kShapeEpsilon));
    *x1 = static_cast<int32_t>(std::floor(cx + hw + kShapeEpsilon)) + 1;
  }
  return *x1 > *x0;
}

/*
** The rows first..last (inclusive) of EllipseRegion(box, grow, strict): each
** row's [x0, x1) exactly as EllipseRow gives it, made by a walk instead of a
** square root per row. The walk works in half pixels, where the ellipse's
** centre and semi-axes are whole numbers: it follows the right end of the
** rows outward from the centre row with an exact integer test (the same row
** serves the row mirrored about the centre, and the left end is the right
** one mirrored), and takes EllipseRow itself wherever that test comes within
** a margin of the boundary that covers EllipseRow's rounding and tolerance,
** at the few rows of the top and bottom where the square root is steep, and
** for ellipses too large or too far out for the integer test. A table takes
** its buffer from the ones earlier tables gave back, so making the rows
** allocates nothing once the buffers have grown.
*/
inline constexpr RasterSpan kAbsentRow{0, INT32_MAX, INT32_MIN};

class EllipseRows {
 public:
  EllipseRows();
  ~EllipseRows();
  EllipseRows(const EllipseRows&) = delete;
  EllipseRows& operator=(const EllipseRows&) = delete;

  void Make(const EllipseBox& box, double grow, bool strict, int32_t first, int32_t last);
  /* Row y's interval; false when the row misses the region or lies outside first..last. */
  bool Row(int32_t y, int32_t* x0, int32_t* x1) const {
    if (y < first_ || y > last_) return false;
    const RasterSpan& r = rows_[static_cast<size_t>(y - first_ + 1)];
    *x0 = r.x0;
    *x1 = r.x1;
    return r.x1 > r.x0;
  }
  /*
  ** The table itself after Make (first..last not empty): row first at [0],
  ** last at [last - first], and at [-1] and [last - first + 1] absent ones,
  ** so that a walk may look at the rows beside each row without a test. An
  ** absent row is kAbsentRow, whose interval is empty from both sides: a
  ** min and max with it gives an empty interval.
  */
  const RasterSpan* Table() const { return rows_.data() + 1; }
  /*
  ** Whether Make took any row from EllipseRow. A table without one holds
  ** the integer walk's rows only, which depend on the half-unit semi-axes,
  ** the parities of the centre's half units and the distance from the
  ** centre row alone: the same shape at another centre of those parities
  ** (within the walk's reach) has the same table moved by whole pixels.
  */
  bool Rooted() const { return rooted_; }

 private:
  void PutKept(std::span<const int16_t> ends, size_t plain, int64_t k0, int64_t steps, int64_t D, int64_t mFrom, int64_t C,
               const EllipseBox& box, double A, double inverseB, bool strict);

  int32_t first_ = 0, last_ = -1;
  bool rooted_ = false;
  std::vector<RasterSpan> rows_;  // row first + i at i + 1, between two absent ones
};

/*
** Test-only: off, EllipseRows takes EllipseRow for every row, FilterByAngle
** bisects every row's crossings, and the raster back end paints elliptic
** figures the general way with no early leave (what they did before); the
** differential tests compare the two.
*/
void SetEllipseRowWalk(bool on);
bool EllipseRowWalk();

/*
** The first and last rows of EllipseRegion(box, 0.5) with the rows just
** outside rowFrom..rowTo - 1 that decide whether the rows at its ends are
** border; false when there are none.
*/
bool EllipseOutlineRows(const EllipseBox& box, int32_t rowFrom, int32_t rowTo, int32_t* first, int32_t* last);

/*
** EllipseOutline's spans, handed to visit(y, x0, x1) row by row from the top
** (the left span of a row first) instead of collected: what a painter that
** writes pixels straight away takes. rows holds the rows of the region
** (grow 0.5) from first to last, as EllipseOutlineRows gives them; with
** region set, inner(y, x0, x1) gets each row's part of the region that is
** not border (the fill inside a one-pixel outline), when there is one.
*/
template <class Visit, class Inner>
void ForEachEllipseOutlineRow(const EllipseRows& rows, int32_t first, int32_t last, int32_t rowFrom, int32_t rowTo,
                              Visit&& visit, Inner&& inner) {
  struct Row {
    bool present;
    int32_t x0, x1;
  };
  auto rowAt = [&](int32_t y) {
    Row r{false, 0, 0};
    r.present = rows.Row(y, &r.x0, &r.x1);
    return r;
  };
  Row above{false, 0, 0}, here = rowAt(first);
  for (int32_t y = first; y <= last; ++y) {
    Row below = y < last ? rowAt(y + 1) : Row{false, 0, 0};
    if (here.present && y >= rowFrom && y < rowTo) {
      int32_t in0 = here.x0 + 1, in1 = here.x1 - 1;
      if (!above.present || !below.present) {
        in1 = in0;  // the top and bottom rows are border everywhere
      } else {
        in0 = std::max({in0, above.x0, below.x0});
        in1 = std::min({in1, above.x1, below.x1});
      }
      if (in1 <= in0) {
        visit(y, here.x0, here.x1);
      } else {
        visit(y, here.x0, in0);
        inner(y, in0, in1);
        visit(y, in1, here.x1);
      }
    }
    above = here;
    here = below;
  }
}

template <class Visit>
void ForEachEllipseOutlineSpan(const EllipseBox& box, int32_t rowFrom, int32_t rowTo, Visit&& visit) {
  int32_t first, last;
  if (!EllipseOutlineRows(box, rowFrom, rowTo, &first, &last)) return;
  EllipseRows rows;
  rows.Make(box, 0.5, false, first, last);
  ForEachEllipseOutlineRow(rows, first, last, rowFrom, rowTo, visit, [](int32_t, int32_t, int32_t) {});
}

/* The ring between the ellipses grown by outer and inner (inner excluded). */
void EllipseRing(const EllipseBox& box, double outer, double inner, SpanSet* out, int32_t rowFrom = INT32_MIN,
                 int32_t rowTo = INT32_MAX);
/* Keeps the spans' pixels whose angle lies in the range. */
void FilterByAngle(const EllipseBox& box, const AngleRange& range, SpanSet* spans);
/* Keeps the pixels on the right of the directed line from p to q (on the screen: the side a
** counter-clockwise arc from p to q bulges to). */
void FilterByChord(RasterPointD p, RasterPointD q, SpanSet* spans);

/*
** FilterByAngle's work on one span: the parts of row y's [x0, x1) whose
** angle lies in the range (a range that is not full), written to out (at
** most kMaxParts of them, in no order and possibly overlapping: the centre
** pixel is kept on its own); returns their count.
*/
class AngleCut {
 public:
  static constexpr int kMaxParts = 3;
  AngleCut(const EllipseBox& box, const AngleRange& range);
  int Cut(int32_t y, int32_t x0, int32_t x1, RasterSpan* out) const;

 private:
  // How far from a radial line's crossing a span is taken as on one side
  // of it, in pixels, and the distance from the centre each way within
  // which that holds.
  static constexpr double kFarFromCrossing = 2;
  static constexpr double kFarLimit = 65536;
  int CutNear(int32_t y, int32_t x0, int32_t x1, RasterSpan* out) const;
  bool InRange(int32_t x, int32_t y) const;
  double cx_, cy_;
  double sx_, sy_, ex_, ey_;
  bool wide_, alongRow_;
  double startSlope_, endSlope_;
  bool bothFar_;  // a span far from both lines' crossings is kept or dropped whole
};

/*
** Most spans (an outline's runs) lie away from both radial lines: each
** test then holds one value over the span, its first one before the
** line's crossing (x = cx + py cos / sin) and the other after it, and the
** span is kept whole or not at all. The centre pixel lies on both lines,
** so such a span never holds it. The rest are cut by CutNear.
*/
inline int AngleCut::Cut(int32_t y, int32_t x0, int32_t x1, RasterSpan* out) const {
  if (bothFar_ && x1 > x0) {
    const double py = -(y - cy_), from = x0 - kFarFromCrossing, to = x1 - 1 + kFarFromCrossing;
    const double startAt = cx_ + py * startSlope_, endAt = cx_ + py * endSlope_;
    if ((to <= startAt || from >= startAt) && (to <= endAt || from >= endAt) && std::fabs(py) < kFarLimit &&
        std::fabs(x0 - cx_) < kFarLimit && std::fabs(x1 - cx_) < kFarLimit) {
      const bool afterStart = (to <= startAt) == (sy_ > 0), beforeEnd = (to <= endAt) == (ey_ < 0);
      if (!(wide_ ? afterStart || beforeEnd : afterStart && beforeEnd)) return 0;
      out[0] = {y, x0, x1};
      return 1;
    }
  }
  return CutNear(y, x0, x1, out);
}

/* FilterByChord's work on one span: false when nothing of it is kept, else the kept part in x0, x1. */
class ChordCut {
 public:
  ChordCut(RasterPointD p, RasterPointD q) : p_(p), dx_(q.x - p.x), dy_(q.y - p.y) {}
  bool Cut(int32_t y, int32_t* x0, int32_t* x1) const;

 private:
  RasterPointD p_;
  double dx_, dy_;
};

/* A filled polygon (alternate or winding: winding true). */
void PolygonRegion(std::span<const RasterPointD> points, bool winding, SpanSet* out);
/* The pixels within radius of the segment (round ends). */
void CapsuleRegion(RasterPointD p, RasterPointD q, double radius, SpanSet* out);
/* A disc of the radius around the centre. */
void DiscRegion(RasterPointD centre, double radius, SpanSet* out);

/* CapsuleRegion's rows one at a time: its rows are first..last (none when last < first). */
class CapsuleRows {
 public:
  CapsuleRows(RasterPointD p, RasterPointD q, double radius);
  int32_t First() const { return first_; }
  int32_t Last() const { return last_; }
  /* Row y's interval; false when the row holds none. */
  bool Row(int32_t y, int32_t* x0, int32_t* x1) const;

 private:
  RasterPointD p_, q_;
  double radius_;
  bool body_ = false;
  RasterPointD corners_[4];
  int32_t first_ = 0, last_ = -1;
};

// One-pixel line stepping: calls plot(x, y) for each pixel of the line from
// (x0, y0) toward (x1, y1), leaving out (x1, y1). The minor coordinate at
// step i is the start's plus floor((2 i minor + major) / (2 major)) (half
// steps round away from the start), kept incrementally. StepLinePart visits
// only the steps first .. last - 1 (the same pixels as those steps of the
// whole line); both return the number of steps of the whole line.
template <class Plot>
int32_t StepLinePart(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int64_t first, int64_t last, Plot&& plot) {
  int64_t dx = static_cast<int64_t>(x1) - x0;
  int64_t dy = static_cast<int64_t>(y1) - y0;
  int64_t adx = dx < 0 ? -dx : dx;
  int64_t ady = dy < 0 ? -dy : dy;
  int64_t steps = adx > ady ? adx : ady;
  if (steps == 0) return 0;
  if (first < 0) first = 0;
  if (last > steps) last = steps;
  int32_t sx = dx < 0 ? -1 : 1;
  int32_t sy = dy < 0 ? -1 : 1;
  bool xMajor = adx >= ady;
  int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  // At step i the error is 2 i minor + major less 2 major for each minor step taken.
  int64_t taken = (2 * first * minor + major) / (2 * major);
  int64_t error = 2 * first * minor + major - 2 * major * taken;
  int32_t x = x0 + static_cast<int32_t>(xMajor ? first * sx : taken * sx);
  int32_t y = y0 + static_cast<int32_t>(xMajor ? taken * sy : first * sy);
  for (int64_t i = first; i < last; ++i) {
    plot(x, y);
    error += 2 * minor;
    if (error >= 2 * major) {
      error -= 2 * major;
      if (xMajor) y += sy;
      else x += sx;
    }
    if (xMajor) x += sx;
    else y += sy;
  }
  return static_cast<int32_t>(steps);
}

template <class Plot>
int32_t StepLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Plot&& plot) {
  return StepLinePart(x0, y0, x1, y1, 0, INT64_MAX, plot);
}

/*
** The steps of the line from (x0, y0) toward (x1, y1) whose major coordinate
** lies in [lo, hi) of that axis (x when |dx| >= |dy|, else y): first and last
** for StepLinePart; first >= last when none.
*/
void LineStepsWithin(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t loX, int32_t hiX, int32_t loY,
                     int32_t hiY, int64_t* first, int64_t* last);
