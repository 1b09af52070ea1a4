#include "platform/raster_spans.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kEpsilon = kShapeEpsilon;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Widens [lo, hi] of a row by the x range where the horizontal line y meets
// the closed convex polygon given by its corners.
void ConvexRowRange(std::span<const RasterPointD> corners, double y, double* lo, double* hi) {
  size_t n = corners.size();
  for (size_t i = 0; i < n; ++i) {
    RasterPointD a = corners[i];
    RasterPointD b = corners[(i + 1) % n];
    if (a.y == b.y) {
      if (a.y == y) {
        *lo = std::min({*lo, a.x, b.x});
        *hi = std::max({*hi, a.x, b.x});
      }
      continue;
    }
    if ((a.y - y) * (b.y - y) > 0) continue;
    double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
    *lo = std::min(*lo, x);
    *hi = std::max(*hi, x);
  }
}

void DiscRowRange(RasterPointD c, double radius, double y, double* lo, double* hi) {
  double dy = y - c.y;
  double q = radius * radius - dy * dy;
  if (q < 0) return;
  double h = std::sqrt(q);
  *lo = std::min(*lo, c.x - h);
  *hi = std::max(*hi, c.x + h);
}

double NormalizeAngle(double a) {
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  return a;
}

// Span buffers given back by finished sets, for the next ones (one thread draws).
constexpr size_t kSpareBuffers = 16;
thread_local std::vector<std::vector<RasterSpan>> t_spareSpans;

}  // namespace

/*
** A new set takes the largest buffer given back: the first set of a shape
** (its outline, the widest) then gets a buffer that one drawing of the
** shape grew, however the sets alive together before it passed their
** buffers around.
*/
SpanSet::SpanSet() {
  if (t_spareSpans.empty()) return;
  auto largest = std::max_element(t_spareSpans.begin(), t_spareSpans.end(),
                                  [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
  spans_.swap(*largest);
  if (largest != t_spareSpans.end() - 1) largest->swap(t_spareSpans.back());
  t_spareSpans.pop_back();
}

SpanSet::~SpanSet() {
  if (spans_.capacity() == 0 || t_spareSpans.size() >= kSpareBuffers) return;
  spans_.clear();
  t_spareSpans.push_back(std::move(spans_));
}

void SpanSet::Append(const SpanSet& other) {
  spans_.insert(spans_.end(), other.spans_.begin(), other.spans_.end());
}

void SpanSet::Normalize() {
  if (spans_.size() < 2) return;
  auto before = [](const RasterSpan& a, const RasterSpan& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; };
  // Most shapes make their spans in order already.
  if (!std::is_sorted(spans_.begin(), spans_.end(), before)) std::sort(spans_.begin(), spans_.end(), before);
  size_t out = 0;
  for (size_t i = 1; i < spans_.size(); ++i) {
    RasterSpan& cur = spans_[out];
    const RasterSpan& next = spans_[i];
    if (next.y == cur.y && next.x0 <= cur.x1) {
      cur.x1 = std::max(cur.x1, next.x1);
    } else {
      spans_[++out] = next;
    }
  }
  spans_.resize(out + 1);
}

void SpanSet::Clip(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  size_t out = 0;
  for (const RasterSpan& s : spans_) {
    if (s.y < top || s.y >= bottom) continue;
    int32_t x0 = std::max(s.x0, left);
    int32_t x1 = std::min(s.x1, right);
    if (x1 > x0) spans_[out++] = {s.y, x0, x1};
  }
  spans_.resize(out);
}

void SpanSet::Subtract(const SpanSet& other) {
  SpanSet result;
  const std::vector<RasterSpan>& cut = other.spans_;
  size_t j = 0;
  for (const RasterSpan& s : spans_) {
    while (j < cut.size() && (cut[j].y < s.y || (cut[j].y == s.y && cut[j].x1 <= s.x0))) ++j;
    int32_t x = s.x0;
    for (size_t k = j; k < cut.size() && cut[k].y == s.y && cut[k].x0 < s.x1; ++k) {
      result.Add(s.y, x, cut[k].x0);
      x = std::max(x, cut[k].x1);
    }
    result.Add(s.y, x, s.x1);
  }
  spans_.swap(result.spans_);
}

bool SpanSet::Bounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
  if (spans_.empty()) return false;
  int32_t l = spans_[0].x0, t = spans_[0].y, r = spans_[0].x1, b = spans_[0].y + 1;
  for (const RasterSpan& s : spans_) {
    l = std::min(l, s.x0);
    r = std::max(r, s.x1);
    t = std::min(t, s.y);
    b = std::max(b, s.y + 1);
  }
  *left = l;
  *top = t;
  *right = r;
  *bottom = b;
  return true;
}

EllipseBox MakeEllipseBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return {(static_cast<double>(left) + right - 1) / 2, (static_cast<double>(top) + bottom - 1) / 2,
          (static_cast<double>(right) - left - 1) / 2, (static_cast<double>(bottom) - top - 1) / 2};
}

double ScreenAngle(const EllipseBox& box, double x, double y) {
  return NormalizeAngle(std::atan2(-(y - box.cy), x - box.cx));
}

AngleRange MakeAngleRange(const EllipseBox& box, double xs, double ys, double xe, double ye) {
  double start = ScreenAngle(box, xs, ys);
  double end = ScreenAngle(box, xe, ye);
  double sweep = NormalizeAngle(end - start);
  bool full = sweep < kEpsilon || sweep > kTwoPi - kEpsilon;
  return {start, full ? kTwoPi : sweep, full};
}

bool AngleInRange(const AngleRange& range, double angle) {
  if (range.full) return true;
  double d = NormalizeAngle(angle - range.start);
  return d <= range.sweep + kEpsilon || d >= kTwoPi - kEpsilon;
}

RasterPointD EllipsePointAt(const EllipseBox& box, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  if (box.a <= 0 || box.b <= 0) {
    return {box.cx + (box.a > 0 ? box.a * (c < 0 ? -1 : 1) : 0),
            box.cy - (box.b > 0 ? box.b * (s < 0 ? -1 : 1) : 0)};
  }
  double t = 1.0 / std::sqrt((c / box.a) * (c / box.a) + (s / box.b) * (s / box.b));
  return {box.cx + t * c, box.cy - t * s};
}

namespace {

bool g_ellipseRowWalk = true;

// The walk's limits: half-pixel semi-axes up to kWalkAxis keep its squares
// in 64 bits, and centres within kWalkReach keep EllipseRow's rounding of
// cx - hw far below the walk's margin.
constexpr int64_t kWalkAxis = 16384;
constexpr double kWalkReach = 1 << 24;
// Rows whose square under the root, 1 - dy * dy, is below kWalkSteep are
// left to EllipseRow: there its rounding grows with the root's slope.
constexpr int64_t kWalkSteep = 10000;  // as its inverse
// The margin, in half pixels, beyond which the integer test and EllipseRow
// agree: above EllipseRow's error (under 1e-7 half pixels inside the
// limits) and its tolerance.
constexpr double kWalkMargin = 1e-6;
// Steps of a row's end after which the walk jumps near the row's end.
constexpr int kWalkStepsBeforeJump = 4;

// A whole number of half units, or -1 when v is not one (or out of reach).
int64_t HalfUnits(double v, double reach) {
  double h = 2 * v;
  if (!(std::fabs(h) <= 2 * reach) || h != std::floor(h)) return INT64_MIN;
  return static_cast<int64_t>(h);
}

// What the walk found at one distance m from the centre row: the right
// end's DX (0 or more), no row, or a row left to EllipseRow.
constexpr int32_t kEndAbsent = -1;
constexpr int32_t kEndByRoot = -2;

/*
** The walk's outcome for the rows m0, m0 + 2, ... of one shape. It depends
** only on the half-unit semi-axes W and H and the parities of the centre's
** half units (the integer test reads nothing else), so every ellipse of the
** same size and parity shares it wherever it lies; the rows left to
** EllipseRow are only marked, since the square root reads the centre
** itself. complete is set once the walk reached the steep rows, which run
** to the end: every row beyond the kept ones is then left to EllipseRow.
** A slot is one cache line: a lookup, hit or miss, reads that line alone,
** and a hit then the ends, two bytes each (a DX is at most kWalkAxis + 2).
*/
using RowEnd = int16_t;
static_assert(kWalkAxis + 2 <= INT16_MAX && kEndByRoot >= INT16_MIN, "an end fits a RowEnd");
struct alignas(64) RowEnds {
  int32_t W = 0, H = 0;
  int8_t parityX = -1, m0 = -1;
  bool complete = false;
  uint32_t plain = 0;         // ends before the first one that is not a DX (absent or left to EllipseRow)
  std::vector<RowEnd> ends;  // the row at m0 + 2 k at k
};
static_assert(sizeof(RowEnds) == 64, "a kept walk's slot is one line");

// The shapes walked from their centre row lately, one slot per hash of the
// shape. A frame draws many circles of a few radii, each at any of the four
// parities, and a dragged chain's circles change their radii slowly along
// it, so that one frame holds a few hundred shapes: the slots hold them all
// and the next frame finds them again. Four slots a shape of such a frame
// keep two hashed to one slot rare (with a quarter of them, a drag frame
// walked one table in eight again).
constexpr size_t kKeptRowEnds = 4096;
// A slot given to another shape lets a buffer longer than this go (the walk
// of an ellipse over 1 024 pixels tall), so that the slots of a long
// session hold about their shapes' size and not the largest each ever held
// (4 MiB at most besides the walks of the tall shapes they hold).
constexpr size_t kKeptEndsLong = 512;
// The slots on the heap, made at a thread's first walk: a thread that
// never draws an ellipse holds none, and the thread-local block every
// thread of the program gets stays small.
thread_local std::unique_ptr<RowEnds[]> t_rowEnds;

RowEnds& RowEndsSlot(int64_t W, int64_t H, int64_t parityX, int64_t m0) {
  const uint64_t key = static_cast<uint64_t>(W) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(H) * 0xC2B2AE3D27D4EB4Full ^
                       static_cast<uint64_t>(parityX * 2 + m0);
  RowEnds* slots = t_rowEnds.get();
  if (slots == nullptr) [[unlikely]] {
    t_rowEnds = std::make_unique<RowEnds[]>(kKeptRowEnds);
    slots = t_rowEnds.get();
  }
  return slots[(key >> 32) % kKeptRowEnds];
}

RowEnds* FindRowEnds(int64_t W, int64_t H, int64_t parityX, int64_t m0) {
  RowEnds& e = RowEndsSlot(W, H, parityX, m0);
  return e.W == W && e.H == H && e.parityX == parityX && e.m0 == m0 ? &e : nullptr;
}

/* The shape's slot, emptied and given to it (W and H within kWalkAxis, parities 0 or 1). */
RowEnds* NewRowEnds(int64_t W, int64_t H, int64_t parityX, int64_t m0) {
  RowEnds& e = RowEndsSlot(W, H, parityX, m0);
  e.W = static_cast<int32_t>(W);
  e.H = static_cast<int32_t>(H);
  e.parityX = static_cast<int8_t>(parityX);
  e.m0 = static_cast<int8_t>(m0);
  e.complete = false;
  e.ends.clear();
  e.plain = 0;
  if (e.ends.capacity() > kKeptEndsLong) e.ends.shrink_to_fit();
  return &e;
}

}  // namespace

void SetEllipseRowWalk(bool on) { g_ellipseRowWalk = on; }
bool EllipseRowWalk() { return g_ellipseRowWalk; }

// Row tables given back, kept at their size: Make writes every row of a
// table, so one taken again is not filled first.
thread_local std::vector<std::vector<RasterSpan>> t_spareRows;

EllipseRows::EllipseRows() {
  if (t_spareRows.empty()) return;
  rows_.swap(t_spareRows.back());
  t_spareRows.pop_back();
}

EllipseRows::~EllipseRows() {
  if (rows_.empty() || t_spareRows.size() >= kSpareBuffers) return;
  t_spareRows.push_back(std::move(rows_));
}

void EllipseRows::Make(const EllipseBox& box, double grow, bool strict, int32_t first, int32_t last) {
  first_ = first;
  last_ = first - 1;
  rooted_ = false;
  const double A = box.a + grow, B = box.b + grow;
  if (last < first || A <= 0 || B <= 0) return;
  last_ = last;
  // Every row between the two absent ones is written below.
  const size_t count = static_cast<size_t>(static_cast<int64_t>(last) - first + 1);
  if (rows_.size() < count + 2) rows_.resize(count + 2);
  rows_[0] = rows_[count + 1] = kAbsentRow;
  const double inverseB = 1.0 / B;
  auto byRoot = [&](int64_t y) {
    if (y < first || y > last) return;
    rooted_ = true;
    RasterSpan& r = rows_[static_cast<size_t>(y - first + 1)];
    if (!EllipseRow(box.cx, box.cy, A, inverseB, static_cast<int32_t>(y), strict, &r.x0, &r.x1)) r = kAbsentRow;
  };
  // Half units: the ellipse is DX^2 / W^2 + DY^2 / H^2 <= 1 around (C, D).
  const int64_t W = HalfUnits(A, kWalkAxis / 2), H = HalfUnits(B, kWalkAxis / 2);
  const int64_t C = HalfUnits(box.cx, kWalkReach), D = HalfUnits(box.cy, kWalkReach);
  if (!g_ellipseRowWalk || W <= 0 || H <= 0 || C == INT64_MIN || D == INT64_MIN ||
      std::fabs(static_cast<double>(first)) > kWalkReach || std::fabs(static_cast<double>(last)) > kWalkReach) {
    for (int64_t y = first; y <= last; ++y) byRoot(y);
    return;
  }
  const int64_t parity = C & 1;  // DX = 2x - C has C's parity
  const int64_t dyFirst = 2 * static_cast<int64_t>(first) - D, dyLast = 2 * static_cast<int64_t>(last) - D;
  const int64_t mFrom = dyFirst <= 0 && dyLast >= 0 ? (D & 1) : std::min(std::llabs(dyFirst), std::llabs(dyLast));
  const int64_t mTo = std::max(std::llabs(dyFirst), std::llabs(dyLast));
  // Row y = (D + m) / 2 and its mirror (D - m) / 2 from one end of the walk
  // (m has D's parity and an end C's, so the halves are exact shifts).
  auto put = [&](int64_t m, int32_t end) __attribute__((always_inline)) {
    const int64_t below = (D + m) >> 1, above = (D - m) >> 1;  // the rows at DY = m and -m
    if (end == kEndByRoot) {
      byRoot(below);
      if (m != 0) byRoot(above);
      return;
    }
    // Only the interval is written: a table's y is never read.
    int32_t x0 = kAbsentRow.x0, x1 = kAbsentRow.x1;
    if (end >= 0) x0 = static_cast<int32_t>((C - end) >> 1), x1 = static_cast<int32_t>(((C + end) >> 1) + 1);
    if (below >= first && below <= last) {
      RasterSpan& r = rows_[static_cast<size_t>(below - first + 1)];
      r.x0 = x0;
      r.x1 = x1;
    }
    if (m != 0 && above >= first && above <= last) {
      RasterSpan& r = rows_[static_cast<size_t>(above - first + 1)];
      r.x0 = x0;
      r.x1 = x1;
    }
  };
  RowEnds* ends = FindRowEnds(W, H, parity, D & 1);
  if (ends != nullptr && (ends->complete || (mTo - ends->m0) / 2 < static_cast<int64_t>(ends->ends.size()))) {
    PutKept(ends->ends, ends->plain, (mFrom - ends->m0) >> 1, (mTo - mFrom) / 2 + 1, D, mFrom, C, box, A, inverseB, strict);
    return;
  }
  // A walk from the centre row keeps its ends for the next table of the
  // same shape; one from elsewhere (a clip away from the centre) does not.
  ends = mFrom == (D & 1) ? NewRowEnds(W, H, parity, D & 1) : nullptr;
  const int64_t WW = W * W, HH = H * H;
  // |G| = HH |DX - HW| (DX + HW) with DX, HW <= W + 3: beyond T, |DX - HW| > kWalkMargin.
  const int64_t T = static_cast<int64_t>(kWalkMargin * static_cast<double>(HH) * static_cast<double>(2 * W + 6)) + 2;
  auto withParity = [parity](int64_t v) { return ((v - parity) & 1) ? v + 1 : v; };
  int64_t rx = withParity(W + 2);  // the right end's DX, walked down from outside
  for (int64_t m = mFrom; m <= mTo; m += 2) {
    const int64_t rest = HH - m * m;
    if (rest * kWalkSteep < HH) {
      // Steep from here to the last row: every further row is steeper.
      if (ends != nullptr) ends->complete = true;
      for (; m <= mTo; m += 2) put(m, kEndByRoot);
      return;
    }
    // The largest DX inside: G = DX^2 HH - WW rest <= 0 (< 0 when strict).
    const int64_t inside = WW * rest;
    // Up to two steps without a branch: below the top and bottom, where a
    // row's end moves by more than two pixels, the right end moves that
    // little from one row to the next. The row is settled when the DX
    // reached lies inside by more than the margin; else the loop below
    // goes on from there (or finds the boundary near).
    const int64_t g0 = rx * rx * HH - inside;
    const int64_t g1 = g0 - 4 * HH * (rx - 1);  // at rx - 2
    const int64_t g2 = g1 - 4 * HH * (rx - 3);  // at rx - 4
    const bool step1 = g0 > T, step2 = step1 && g1 > T;
    rx -= 2 * (static_cast<int64_t>(step1) + static_cast<int64_t>(step2));
    const int64_t reached = step2 ? g2 : step1 ? g1 : g0;
    bool nearBoundary = false;
    if (reached >= -T) {
      int steps = 0;
      while (rx >= 0) {
        const int64_t g = rx * rx * HH - inside;
        if (g < -T) break;
        if (g <= T) {
          nearBoundary = true;
          break;
        }
        rx -= 2;
        if (++steps == kWalkStepsBeforeJump) {
          double hw = static_cast<double>(W) * std::sqrt(static_cast<double>(rest) / static_cast<double>(HH));
          rx = std::min(rx, withParity(static_cast<int64_t>(hw) + 2));
        }
      }
    }
    // Near the boundary rx stays: every DX stepped past lies outside this
    // row, so outside the next.
    const int32_t end = nearBoundary ? kEndByRoot : rx >= 0 ? static_cast<int32_t>(rx) : kEndAbsent;
    if (ends != nullptr) {
      ends->plain += end >= 0 && ends->plain == ends->ends.size();
      ends->ends.push_back(static_cast<RowEnd>(end));
    }
    put(m, end);
  }
}

/*
** Writes the rows of a table from a kept walk: step j is the distance
** m = mFrom + 2 j from the centre row, whose end is ends[k0 + j] (or left to
** EllipseRow past the kept ones), for the row below the centre and its
** mirror above. Each side's steps that fall inside the table are worked
** out first, so the loops write without a test of the row; the row at the
** centre (m = 0) is written by both sides with the same interval. The first
** plain ends of the walk are all DXs (the absent rows and those left to
** EllipseRow come after them, near the top and bottom), so the steps among
** them are written without a test of the end either.
*/
void EllipseRows::PutKept(std::span<const int16_t> ends, size_t plain, int64_t k0, int64_t steps, int64_t D, int64_t mFrom,
                          int64_t C, const EllipseBox& box, double A, double inverseB, bool strict) {
  RasterSpan* const table = rows_.data() + 1;  // row first_ at [0]
  const int64_t count = static_cast<int64_t>(last_) - first_ + 1;
  const int64_t keptSteps = std::clamp<int64_t>(static_cast<int64_t>(ends.size()) - k0, 0, steps);
  const int16_t* const kept = ends.data() + std::min<int64_t>(k0, static_cast<int64_t>(ends.size()));
  auto byRoot = [&](int64_t i) {
    rooted_ = true;
    RasterSpan& r = table[i];
    if (!EllipseRow(box.cx, box.cy, A, inverseB, static_cast<int32_t>(first_ + i), strict, &r.x0, &r.x1)) {
      r = kAbsentRow;
    }
  };
  // An end E has C's parity, so the interval [(C - E) / 2, (C + E) / 2 + 1)
  // is [half - E / 2, right + E / 2) with E / 2 rounded down.
  const int64_t half = C >> 1, right = half + 1 + (C & 1);
  // The side below: step j at [b0 + j]; the side above: at [a0 - j].
  const int64_t b0 = ((D + mFrom) >> 1) - first_, a0 = ((D - mFrom) >> 1) - first_;
  for (int side = 0; side < 2; ++side) {
    const int64_t origin = side == 0 ? b0 : a0, dir = side == 0 ? 1 : -1;
    const int64_t jFrom = side == 0 ? std::max<int64_t>(0, -b0) : std::max<int64_t>(0, a0 - count + 1);
    const int64_t jTo = side == 0 ? std::min(steps, count - b0) : std::min(steps, a0 + 1);
    const int64_t jKept = std::min(jTo, keptSteps);
    RasterSpan* r = table + origin + dir * jFrom;
    const int16_t* k = kept + jFrom;
    const int16_t* const kEnd = kept + std::max(jFrom, jKept);
    // The leading ends that are DXs, without a test of each.
    const int64_t plainSteps = std::clamp<int64_t>(static_cast<int64_t>(plain) - k0 - jFrom, 0, kEnd - k);
    if (dir > 0) {
      for (int64_t i = 0; i < plainSteps; ++i) {
        const int32_t e = k[i] >> 1;
        r[i].x0 = static_cast<int32_t>(half - e);
        r[i].x1 = static_cast<int32_t>(right + e);
      }
    } else {
      for (int64_t i = 0; i < plainSteps; ++i) {
        const int32_t e = k[i] >> 1;
        r[-i].x0 = static_cast<int32_t>(half - e);
        r[-i].x1 = static_cast<int32_t>(right + e);
      }
    }
    k += plainSteps;
    r += dir * plainSteps;
    for (; k != kEnd; ++k, r += dir) {
      const int32_t end = *k;
      if (end >= 0) {
        r->x0 = static_cast<int32_t>(half - (end >> 1));
        r->x1 = static_cast<int32_t>(right + (end >> 1));
      } else if (end == kEndAbsent) {
        r->x0 = kAbsentRow.x0;
        r->x1 = kAbsentRow.x1;
      } else {
        byRoot(r - table);
      }
    }
    for (int64_t j = std::max(jFrom, jKept); j < jTo; ++j) byRoot(origin + dir * j);
  }
}

bool EllipseOutlineRows(const EllipseBox& box, int32_t rowFrom, int32_t rowTo, int32_t* first, int32_t* last) {
  double B = box.b + 0.5;
  if (box.a + 0.5 <= 0 || B <= 0) return false;
  *first = std::max(rowFrom == INT32_MIN ? rowFrom : rowFrom - 1,
                    static_cast<int32_t>(std::ceil(box.cy - B - kEpsilon)));
  *last = std::min(rowTo == INT32_MAX ? rowTo - 1 : rowTo, static_cast<int32_t>(std::floor(box.cy + B + kEpsilon)));
  return *first <= *last;
}

void EllipseRegion(const EllipseBox& box, double grow, bool strict, SpanSet* out, int32_t rowFrom, int32_t rowTo) {
  double A = box.a + grow, B = box.b + grow;
  if (A <= 0 || B <= 0) return;
  int32_t y0 = std::max(rowFrom, static_cast<int32_t>(std::ceil(box.cy - B - kEpsilon)));
  int32_t y1 = std::min(rowTo - 1, static_cast<int32_t>(std::floor(box.cy + B + kEpsilon)));
  if (y1 < y0) return;
  EllipseRows rows;
  rows.Make(box, grow, strict, y0, y1);
  for (int32_t y = y0; y <= y1; ++y) {
    int32_t x0, x1;
    if (rows.Row(y, &x0, &x1)) out->Add(y, x0, x1);
  }
}

void EllipseOutline(const EllipseBox& box, SpanSet* out, int32_t rowFrom, int32_t rowTo) {
  ForEachEllipseOutlineSpan(box, rowFrom, rowTo, [out](int32_t y, int32_t x0, int32_t x1) { out->Add(y, x0, x1); });
}

void EllipseRing(const EllipseBox& box, double outer, double inner, SpanSet* out, int32_t rowFrom, int32_t rowTo) {
  SpanSet ring, hole;
  EllipseRegion(box, outer, false, &ring, rowFrom, rowTo);
  EllipseRegion(box, inner, true, &hole, rowFrom, rowTo);
  ring.Subtract(hole);
  out->Append(ring);
}

namespace {

/*
** The first x in [lo, hi) at which a predicate that is monotone along the
** row (true then false when trueFirst, else false then true) changes; hi
** when it never does.
*/
template <class Pred>
int32_t FirstChange(int32_t lo, int32_t hi, bool trueFirst, Pred&& pred) {
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (pred(mid) == trueFirst) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

/*
** FirstChange's answer found from the span's ends and a guess: a predicate
** that has changed at lo, or not yet at hi - 1, gives lo or hi (a short
** span lies wholly on one side); otherwise the change lies in lo + 1 ..
** hi - 1 and is the guess's ceiling there when the predicate has not
** changed just before it and has at it, else that range is bisected. A
** NaN guess bisects the whole range. A predicate that changes once gives
** the same answer every way.
*/
template <class Pred>
int32_t FirstChangeNear(int32_t lo, int32_t hi, bool trueFirst, double guess, Pred&& pred) {
  if (std::isnan(guess)) return FirstChange(lo, hi, trueFirst, pred);
  if (lo >= hi || pred(lo) != trueFirst) return lo;
  if (pred(hi - 1) == trueFirst) return hi;
  // The ceiling of a guess inside (lo + 1, hi - 1) by truncation: no floating ceil.
  int32_t g = lo + 1;
  if (guess >= hi - 1) {
    g = hi - 1;
  } else if (guess > lo + 1) {
    g = static_cast<int32_t>(guess);
    g += g < guess;
  }
  if (pred(g - 1) == trueFirst && pred(g) != trueFirst) return g;
  return FirstChange(lo + 1, hi - 1, trueFirst, pred);
}

}  // namespace

AngleCut::AngleCut(const EllipseBox& box, const AngleRange& range)
    : cx_(box.cx),
      cy_(box.cy),
      // The range's radial directions (y up). A point lies in the range when
      // it is counter-clockwise of the start and clockwise of the end (for a
      // range of at most a half turn), or either (for a wider one): two
      // cross products, with the angle tolerance of AngleInRange scaled by
      // the point's distance.
      sx_(std::cos(range.start)),
      sy_(std::sin(range.start)),
      ex_(std::cos(range.start + range.sweep)),
      ey_(std::sin(range.start + range.sweep)),
      wide_(range.sweep > std::numbers::pi) {
  // Along a row each test changes once at most, where its radial line
  // crosses it: the kept part of a span is found at the crossing (checked,
  // else bisected), except on a row that a radial line runs along (tested
  // pixel by pixel).
  constexpr double kSteep = 1e-6;
  alongRow_ = std::fabs(sy_) < kSteep || std::fabs(ey_) < kSteep;
  // The guesses' slopes, worked out once (a guess only saves tests: the
  // answer is checked); none with the row walk off, which bisects.
  const bool guess = EllipseRowWalk();
  startSlope_ = guess && !alongRow_ ? sx_ / sy_ : NAN;
  endSlope_ = guess && !alongRow_ ? ex_ / ey_ : NAN;
  // A span kFarFromCrossing pixels or more from where each radial line
  // meets its row lies wholly on one side of both, for lines no flatter
  // than kFarSlope: the tolerance moves a change by at most kEpsilon (|px|
  // + |py|) / |sin|, under 0.2 of a pixel for pixels within kFarLimit of
  // the centre each way.
  constexpr double kFarSlope = 1e-3;
  bothFar_ = guess && std::fabs(sy_) >= kFarSlope && std::fabs(ey_) >= kFarSlope;
}

bool AngleCut::InRange(int32_t x, int32_t y) const {
  if (x == cx_ && y == cy_) return true;
  double px = x - cx_, py = -(y - cy_);
  bool a = sx_ * py - sy_ * px >= -kEpsilon * (std::fabs(px) + std::fabs(py));
  bool b = px * ey_ - py * ex_ >= -kEpsilon * (std::fabs(px) + std::fabs(py));
  return wide_ ? a || b : a && b;
}

/*
** Cut's work on a span near a radial line's crossing (or on a row a line
** runs along, or with the row walk off): each test's change along the
** span found from its ends and the guess, or by bisection.
*/
int AngleCut::CutNear(int32_t y, int32_t x0, int32_t x1, RasterSpan* out) const {
  int n = 0;
  auto add = [&](int32_t from, int32_t to) {
    if (to > from) out[n++] = {y, from, to};
  };
  if (alongRow_) {
    int32_t run = -1;
    for (int32_t x = x0; x < x1; ++x) {
      bool in = InRange(x, y);
      if (in && run < 0) run = x;
      if (!in && run >= 0) {
        add(run, x);
        run = -1;
      }
    }
    if (run >= 0) add(run, x1);
    return n;
  }
  const double py = -(y - cy_);
  auto afterStart = [&](int32_t x) {
    double px = x - cx_;
    return sx_ * py - sy_ * px >= -kEpsilon * (std::fabs(px) + std::fabs(py));
  };
  auto beforeEnd = [&](int32_t x) {
    double px = x - cx_;
    return px * ey_ - py * ex_ >= -kEpsilon * (std::fabs(px) + std::fabs(py));
  };
  // afterStart falls along the row when sy > 0; beforeEnd rises when ey > 0.
  // Each radial line meets the row near x = cx + py cos / sin.
  int32_t a = FirstChangeNear(x0, x1, sy_ > 0, cx_ + py * startSlope_, afterStart);
  int32_t b = FirstChangeNear(x0, x1, ey_ < 0, cx_ + py * endSlope_, beforeEnd);
  // Each test's part of the span: [x0, change) when true first, else [change, x1).
  int32_t a0 = sy_ > 0 ? x0 : a, a1 = sy_ > 0 ? a : x1;
  int32_t b0 = ey_ < 0 ? x0 : b, b1 = ey_ < 0 ? b : x1;
  if (wide_) {
    // The union of the two parts, in order.
    if (a0 > b0) {
      std::swap(a0, b0);
      std::swap(a1, b1);
    }
    if (a1 >= b0 && a1 > a0 && b1 > b0) {
      add(a0, std::max(a1, b1));
    } else {
      add(a0, a1);
      add(b0, b1);
    }
  } else {
    add(std::max(a0, b0), std::min(a1, b1));
  }
  // The centre pixel is always in the range.
  int32_t cx = static_cast<int32_t>(cx_);
  if (y == cy_ && cx == cx_ && cx >= x0 && cx < x1) out[n++] = {y, cx, cx + 1};
  return n;
}

void FilterByAngle(const EllipseBox& box, const AngleRange& range, SpanSet* spans) {
  if (range.full) return;
  const AngleCut cut(box, range);
  SpanSet kept;
  RasterSpan parts[AngleCut::kMaxParts];
  for (const RasterSpan& s : spans->Spans()) {
    const int n = cut.Cut(s.y, s.x0, s.x1, parts);
    for (int i = 0; i < n; ++i) kept.Add(parts[i].y, parts[i].x0, parts[i].x1);
  }
  kept.Normalize();
  *spans = std::move(kept);
}

bool ChordCut::Cut(int32_t y, int32_t* x0, int32_t* x1) const {
  // Keep (x, y) with dx * (y - p.y) - dy * (x - p.x) >= 0.
  double c = dx_ * (y - p_.y);
  if (dy_ == 0) return c >= -kEpsilon && *x1 > *x0;
  double bound = p_.x + c / dy_;  // the line's x on this row
  if (dy_ > 0) {                  // keep x <= bound
    int32_t last = static_cast<int32_t>(std::floor(bound + kEpsilon));
    *x1 = std::min(*x1, last + 1);
  } else {  // keep x >= bound
    int32_t first = static_cast<int32_t>(std::ceil(bound - kEpsilon));
    *x0 = std::max(*x0, first);
  }
  return *x1 > *x0;
}

void FilterByChord(RasterPointD p, RasterPointD q, SpanSet* spans) {
  const ChordCut cut(p, q);
  SpanSet kept;
  for (const RasterSpan& s : spans->Spans()) {
    int32_t x0 = s.x0, x1 = s.x1;
    if (cut.Cut(s.y, &x0, &x1)) kept.Add(s.y, x0, x1);
  }
  *spans = std::move(kept);
}

namespace {

struct PolygonEdge {
  double yTop, yBottom, xAtTop, slope;
  int dir;
};
struct PolygonCrossing {
  double x;
  int dir;
};
// The scan's lists, kept between polygons so that filling one allocates nothing.
thread_local std::vector<PolygonEdge> t_edges;
thread_local std::vector<const PolygonEdge*> t_active;
thread_local std::vector<PolygonCrossing> t_crossings;

}  // namespace

void PolygonRegion(std::span<const RasterPointD> points, bool winding, SpanSet* out) {
  using Edge = PolygonEdge;
  using Crossing = PolygonCrossing;
  std::vector<Edge>& edges = t_edges;
  edges.clear();
  size_t n = points.size();
  if (n < 3) return;
  for (size_t i = 0; i < n; ++i) {
    RasterPointD a = points[i], b = points[(i + 1) % n];
    if (a.y == b.y) continue;
    int dir = a.y < b.y ? 1 : -1;
    if (a.y > b.y) std::swap(a, b);
    edges.push_back({a.y, b.y, a.x, (b.x - a.x) / (b.y - a.y), dir});
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.yTop < r.yTop; });
  double yMax = edges[0].yBottom;
  for (const Edge& e : edges) yMax = std::max(yMax, e.yBottom);
  int32_t yFirst = static_cast<int32_t>(std::ceil(edges[0].yTop));
  int32_t yEnd = static_cast<int32_t>(std::ceil(yMax));  // rows below are outside
  std::vector<const Edge*>& active = t_active;
  std::vector<Crossing>& xs = t_crossings;
  active.clear();
  size_t next = 0;
  for (int32_t y = yFirst; y < yEnd; ++y) {
    while (next < edges.size() && edges[next].yTop <= y) active.push_back(&edges[next++]);
    xs.clear();
    size_t keep = 0;
    for (const Edge* e : active) {
      if (e->yBottom <= y) continue;  // finished: the bottom end is outside
      active[keep++] = e;
      xs.push_back({e->xAtTop + (y - e->yTop) * e->slope, e->dir});
    }
    active.resize(keep);
    if (xs.size() < 2) continue;
    std::sort(xs.begin(), xs.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
    if (!winding) {
      for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        out->Add(y, static_cast<int32_t>(std::ceil(xs[i].x)), static_cast<int32_t>(std::ceil(xs[i + 1].x)));
      }
    } else {
      int count = 0;
      for (size_t i = 0; i + 1 < xs.size(); ++i) {
        count += xs[i].dir;
        if (count != 0) {
          out->Add(y, static_cast<int32_t>(std::ceil(xs[i].x)), static_cast<int32_t>(std::ceil(xs[i + 1].x)));
        }
      }
    }
  }
}

CapsuleRows::CapsuleRows(RasterPointD p, RasterPointD q, double radius) : p_(p), q_(q), radius_(radius) {
  if (radius <= 0) return;
  double len = std::hypot(q.x - p.x, q.y - p.y);
  body_ = len > kEpsilon;
  if (body_) {
    double nx = -(q.y - p.y) / len * radius, ny = (q.x - p.x) / len * radius;
    corners_[0] = {p.x + nx, p.y + ny};
    corners_[1] = {q.x + nx, q.y + ny};
    corners_[2] = {q.x - nx, q.y - ny};
    corners_[3] = {p.x - nx, p.y - ny};
  }
  double yTop = std::min(p.y, q.y) - radius, yBottom = std::max(p.y, q.y) + radius;
  first_ = static_cast<int32_t>(std::ceil(yTop));
  last_ = static_cast<int32_t>(std::ceil(yBottom)) - 1;
}

bool CapsuleRows::Row(int32_t y, int32_t* x0, int32_t* x1) const {
  if (y < first_ || y > last_) return false;
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  DiscRowRange(p_, radius_, y, &lo, &hi);
  DiscRowRange(q_, radius_, y, &lo, &hi);
  if (body_) ConvexRowRange(corners_, y, &lo, &hi);
  if (lo > hi) return false;
  *x0 = static_cast<int32_t>(std::ceil(lo));
  *x1 = static_cast<int32_t>(std::ceil(hi));
  return true;
}

void CapsuleRegion(RasterPointD p, RasterPointD q, double radius, SpanSet* out) {
  const CapsuleRows rows(p, q, radius);
  for (int32_t y = rows.First(); y <= rows.Last(); ++y) {
    int32_t x0, x1;
    if (rows.Row(y, &x0, &x1)) out->Add(y, x0, x1);
  }
}

void DiscRegion(RasterPointD centre, double radius, SpanSet* out) {
  CapsuleRegion(centre, centre, radius, out);
}

void LineStepsWithin(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t loX, int32_t hiX, int32_t loY,
                     int32_t hiY, int64_t* first, int64_t* last) {
  int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
  bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  int64_t start = xMajor ? x0 : y0, delta = xMajor ? dx : dy;
  int64_t lo = xMajor ? loX : loY, hi = xMajor ? hiX : hiY;
  int64_t steps = delta < 0 ? -delta : delta;
  // Step i lies at start + i (or start - i going back).
  if (delta >= 0) {
    *first = std::max<int64_t>(0, lo - start);
    *last = std::min<int64_t>(steps, hi - start);
  } else {
    *first = std::max<int64_t>(0, start - (hi - 1));
    *last = std::min<int64_t>(steps, start - lo + 1);
  }
}
