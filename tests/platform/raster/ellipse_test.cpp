// The ellipse row walk against a square root per row: the rows of the
// table, and whole figures painted through the raster back end with the
// walk on and off (the way figures were painted before it), byte for byte,
// with the damage they report.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/raster_dc.h"
#include "platform/raster_dc_qt.h"
#include "platform/raster_spans.h"

namespace {

// Turns the walk off for the life of the guard.
class WalkOff {
 public:
  WalkOff() { SetEllipseRowWalk(false); }
  ~WalkOff() { SetEllipseRowWalk(true); }
};

struct RowCase {
  int32_t left, top, right, bottom;
  double grow;
  bool strict;
};

/* Every row of the table from first to last against EllipseRow; the first differing row, or "". */
std::string CompareRows(const RowCase& c, int32_t first, int32_t last) {
  EllipseBox box = MakeEllipseBox(c.left, c.top, c.right, c.bottom);
  EllipseRows rows;
  rows.Make(box, c.grow, c.strict, first, last);
  double A = box.a + c.grow, B = box.b + c.grow;
  for (int32_t y = first; y <= last; ++y) {
    int32_t want0 = 0, want1 = 0, got0 = 0, got1 = 0;
    bool want = A > 0 && B > 0 && EllipseRow(box.cx, box.cy, A, 1.0 / B, y, c.strict, &want0, &want1);
    bool got = rows.Row(y, &got0, &got1);
    if (want != got || (want && (want0 != got0 || want1 != got1))) {
      return "box " + std::to_string(c.left) + "," + std::to_string(c.top) + "," + std::to_string(c.right) + "," +
             std::to_string(c.bottom) + " grow " + std::to_string(c.grow) + (c.strict ? " strict" : "") + " row " +
             std::to_string(y) + ": want " + (want ? std::to_string(want0) + ".." + std::to_string(want1) : "none") +
             ", got " + (got ? std::to_string(got0) + ".." + std::to_string(got1) : "none");
    }
  }
  return "";
}

/*
** Filters the spans that spans adds by the range twice, with the row walk
** and with the bisection (the walk off), and the first way the two results
** differ, or "" when they are the same.
*/
template <class Spans>
std::string CompareAngleFilters(const EllipseBox& box, const AngleRange& range, Spans spans) {
  SpanSet walked, bisected;
  spans(&walked);
  spans(&bisected);
  FilterByAngle(box, range, &walked);
  {
    WalkOff off;
    FilterByAngle(box, range, &bisected);
  }
  if (walked.Spans().size() != bisected.Spans().size()) {
    return std::to_string(walked.Spans().size()) + " spans against " + std::to_string(bisected.Spans().size());
  }
  for (size_t k = 0; k < walked.Spans().size(); ++k) {
    const RasterSpan &w = walked.Spans()[k], &b = bisected.Spans()[k];
    if (w.y != b.y || w.x0 != b.x0 || w.x1 != b.x1) return "span " + std::to_string(k) + " row " + std::to_string(b.y);
  }
  return "";
}

TEST(EllipseRowWalk, GivesTheRowsOfASquareRootPerRow) {
  // Circles of whole radii meet pixel centres exactly (at the Pythagorean
  // triples), where the walk hands the row to the square root; boxes of
  // every parity, slivers, the pens' grow values, centres far out and axes
  // beyond the walk's reach.
  std::mt19937 random(42);
  std::uniform_int_distribution<int32_t> size(1, 4000), pen(0, 9), coin(0, 1), pick(0, 9);
  std::uniform_int_distribution<int32_t> near(-3000, 3000), far(-40000000, 40000000);
  std::vector<RowCase> cases = {
      {0, 0, 1, 1, 0.5, false},        {0, 0, 2, 1, 0.5, false},     {0, 0, 11, 11, 0.5, false},
      {0, 0, 11, 11, 0.5, true},       {-5, -5, 6, 6, 0.5, false},   {0, 0, 101, 101, 0.5, false},
      {0, 0, 1001, 1001, -1.5, true},  {3, 2, 4, 9, 0.5, false},     {0, 0, 40000, 30000, 0.5, false},
      {-100, 7, 3901, 12, 4.5, false}, {0, 0, 16385, 3, 0.5, false}, {0, 0, 2, 16000, -0.5, true},
  };
  for (int i = 0; i < 3000; ++i) {
    int32_t w = size(random), h = pick(random) < 3 ? w : size(random);
    if (pick(random) == 0) w = 1 + w % 4;  // slivers
    int32_t x = pick(random) == 0 ? far(random) : near(random), y = pick(random) == 0 ? far(random) : near(random);
    int32_t p = pen(random);
    double grows[] = {0.5, p / 2.0, -p / 2.0, 0.5 - p};
    cases.push_back({x, y, x + w, y + h, grows[pick(random) % 4], coin(random) == 1});
  }
  for (const RowCase& c : cases) {
    EllipseBox box = MakeEllipseBox(c.left, c.top, c.right, c.bottom);
    int32_t top = static_cast<int32_t>(box.cy - box.b - c.grow) - 2;
    int32_t bottom = static_cast<int32_t>(box.cy + box.b + c.grow) + 2;
    ASSERT_EQ(CompareRows(c, top, bottom), "");
    // A window of rows as a clip gives it, anywhere over the figure.
    int32_t from = std::uniform_int_distribution<int32_t>(top - 50, bottom)(random);
    ASSERT_EQ(CompareRows(c, from, from + std::uniform_int_distribution<int32_t>(0, 300)(random)), "");
  }
}

TEST(EllipseRowWalk, AngleFilterKeepsTheSpansOfTheBisection) {
  // Spans short and long, on every side of the centre and through it, cut
  // by random ranges (radial lines along the rows and columns among them):
  // the kept spans with the guesses and the ends tried first are those of
  // a bisection of every crossing, span for span.
  std::mt19937 random(31);
  std::uniform_real_distribution<double> angle(-7, 7), unit(0, 1);
  const double quarter = 1.5707963267948966;
  for (int i = 0; i < 600; ++i) {
    EllipseBox box{std::floor(unit(random) * 40) / 2, std::floor(unit(random) * 40) / 2, 5 + unit(random) * 80,
                   5 + unit(random) * 80};
    AngleRange range = MakeAngleRange(box, box.cx + 100 * std::cos(angle(random)), box.cy - 100 * std::sin(angle(random)),
                                      box.cx + 100 * std::cos(angle(random)), box.cy - 100 * std::sin(angle(random)));
    if (i % 10 == 0) range = {(i / 10 % 4) * quarter, (1 + i / 10 % 3) * quarter, false};
    if (range.full) continue;
    auto spans = [&](SpanSet* out) {
      std::mt19937 same(static_cast<uint32_t>(i));
      std::uniform_int_distribution<int32_t> x(-90, 90), n(0, 6);
      for (int32_t y = -90; y <= 90; y += 1 + (i % 3)) {
        int32_t x0 = x(same);
        if (i % 2) {
          out->Add(y, std::min(x0, -x0), std::max(x0, -x0) + 1);  // a long span about the centre column
        } else {
          out->Add(y, x0, x0 + n(same));  // an outline's short runs
          out->Add(y, x0 + 8, x0 + 8 + n(same));
        }
      }
    };
    ASSERT_EQ(CompareAngleFilters(box, range, spans), "") << i;
  }
}

TEST(EllipseRowWalk, AngleFilterDecidesFarSpansAsTheBisection) {
  // Spans taken as wholly on one side of a radial line without a test:
  // lines about as flat as the cut-off for that (on both sides of it, both
  // ways along the row), steep ones, spans ending a pixel or two from the
  // crossing and spans thousands of pixels out, against the bisection.
  std::mt19937 random(47);
  std::uniform_real_distribution<double> unit(0, 1), any(-7, 7);
  // clang-format off
  const double kFlat[] = {
    /* far below the cut-off (a change moved pixels away), below, at, above it, and steeper */
    2e-6, 1e-5, 9.99e-4, 1e-3, 1.0001e-3, 1.5e-3, 2e-3, 5e-3, 0.05, 0.7, 1.5,
  };
  // clang-format on
  constexpr int n = static_cast<int>(std::size(kFlat));
  for (int i = 0; i < 32 * n; ++i) {
    const double flat = kFlat[i % n] * (i / n % 2 ? -1 : 1) + (i / (2 * n) % 2 ? std::numbers::pi : 0);
    EllipseBox box{std::floor(unit(random) * 40) / 2, std::floor(unit(random) * 40) / 2, 5 + unit(random) * 80,
                   5 + unit(random) * 80};
    const double other = any(random);
    const double first = i / (4 * n) % 2 ? flat : other, second = i / (4 * n) % 2 ? other : flat;
    AngleRange range = MakeAngleRange(box, box.cx + 100 * std::cos(first), box.cy - 100 * std::sin(first),
                                      box.cx + 100 * std::cos(second), box.cy - 100 * std::sin(second));
    if (range.full) continue;
    const int32_t reach = i / (8 * n) % 2 ? 3000 : 120;
    auto spans = [&](SpanSet* out) {
      std::mt19937 same(static_cast<uint32_t>(i));
      std::uniform_int_distribution<int32_t> x(-reach, reach), length(1, 5), row(-reach, reach);
      for (int k = 0; k < 160; ++k) {
        const int32_t y = row(same), x0 = x(same);
        out->Add(y, x0, x0 + length(same));
        // Ending or starting a pixel or two from where the line crosses the row.
        const double at = box.cx + (box.cy - y) * std::cos(flat) / std::sin(flat);
        if (std::fabs(at) < 1e6) {
          const int32_t c = static_cast<int32_t>(std::floor(at)) + length(same) - 3;
          out->Add(y, c - length(same), c);
          out->Add(y, c + 1, c + 1 + length(same));
        }
      }
    };
    ASSERT_EQ(CompareAngleFilters(box, range, spans), "") << i;
  }
}

TEST(EllipseRowWalk, KeptWalksGiveTheRowsOfEveryCentreAndWindow) {
  // Tables of one shape share the walk's outcome wherever the shape lies:
  // a few shapes drawn again and again at centres of both parities (whole
  // and half pixels), far out too, with row windows through the centre
  // (a walk kept only up to the window's end), away from it (taken from a
  // kept walk, or walked apart) and whole again, interleaved with enough
  // other shapes to push kept walks out.
  std::mt19937 random(5);
  auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  struct Shape {
    int32_t w, h;
    double grow;
    bool strict;
  };
  // The walk's centre lies on whole or half units by the box and the grow:
  // the pairs have the same half-unit axes at the other parity.
  std::vector<Shape> shapes = {{251, 251, 0.5, false}, {252, 252, 0.0, false}, {250, 401, -1.5, false},
                               {249, 400, -1.0, false}, {7, 7, 0.5, false},    {1001, 1001, 0.5, true},
                               {252, 251, 0.5, false},  {2, 300, 0.5, false}};
  for (int i = 0; i < 200; ++i) shapes.push_back({in(1, 600), in(1, 600), in(0, 1) ? 0.5 : in(-4, 4) / 2.0, false});
  for (int i = 0; i < 6000; ++i) {
    const Shape& s = shapes[static_cast<size_t>(in(0, 9) < 7 ? in(0, 7) : in(0, static_cast<int32_t>(shapes.size()) - 1))];
    int32_t x = in(0, 19) == 0 ? in(-20000000, 20000000) : in(-500, 1500);
    int32_t y = in(0, 19) == 0 ? in(-20000000, 20000000) : in(-500, 1500);
    RowCase c{x, y, x + s.w, y + s.h, s.grow, s.strict};
    int32_t top = y - 3 - static_cast<int32_t>(std::abs(s.grow)), bottom = y + s.h + 3 + static_cast<int32_t>(std::abs(s.grow));
    int32_t from = top, to = bottom;
    switch (in(0, 3)) {
      case 0: break;  // the whole figure
      case 1: from = in(top, y + s.h / 2), to = in(y + s.h / 2, bottom); break;  // through the centre
      case 2: from = in(top, bottom), to = from + in(0, 40); break;  // anywhere
      default: from = in(y + s.h / 2 + 1, bottom + 5), to = from + in(0, 300); break;  // below the centre
    }
    ASSERT_EQ(CompareRows(c, from, to), "");
  }
}

TEST(EllipseRowWalk, KeptWalksHoldThroughMoreShapesThanSlots) {
  // A dragged chain's circles change their radii slowly along it, so one
  // frame draws a few hundred shapes at every parity: more shapes than the
  // kept walks have slots, tall ones among them (whose long buffers a slot
  // lets go when another shape takes it), each drawn whole and then again
  // at other centres and through windows that start and end inside, above
  // and below the centre, against the square root per row.
  std::mt19937 random(11);
  auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  for (int round = 0; round < 3; ++round) {
    for (int32_t r = 1; r < 1400; r += 1 + round) {
      const int32_t w = r % 97 == 0 ? 2 * r + 2500 : 2 * r + in(0, 1);  // some taller than 2 048 pixels
      const int32_t h = r % 97 == 0 ? w : 2 * r + in(0, 1);
      for (int pass = 0; pass < 2; ++pass) {
        int32_t x = in(-700, 700) + pass, y = in(-700, 700) + (round + pass) % 2;
        RowCase c{x, y, x + w, y + h, 0.5, false};
        int32_t top = y - 2, bottom = y + h + 2, centre = y + h / 2;
        int32_t from = top, to = bottom;
        if (pass == 1) {
          from = in(top, bottom);
          to = in(0, 1) ? in(from, bottom) : in(centre, bottom + 3);
        }
        ASSERT_EQ(CompareRows(c, from, to), "");
      }
    }
  }
}

TEST(EllipseRowWalk, KeptWalksOfTheWidestShapesHoldTheirEnds) {
  // A kept walk stores each row's end in two bytes: the widest shapes the
  // walk takes (half-unit axes of 16 383 and 16 384, so both parities of
  // the centre, flat and tall) walked whole and then read from the kept
  // walk at other centres, whole and through windows about the centre.
  struct Wide {
    int32_t w, h;  // the box; the pen's grow of 0.5 makes the half-unit axes w and h
  };
  const Wide shapes[] = {
      // w      h
      {16383, 3},
      {16384, 3},
      {16384, 41},
      {16383, 16384},
      {3, 16384},
  };
  for (const Wide& s : shapes) {
    const int32_t x = -8000, y = 5;
    ASSERT_EQ(CompareRows({x, y, x + s.w, y + s.h, 0.5, false}, y - 2, y + s.h + 2), "");
    for (int32_t move : {1, 2, 7}) {
      const int32_t mx = x + move * 301, my = y + 2 * move, centre = my + s.h / 2;
      ASSERT_EQ(CompareRows({mx, my, mx + s.w, my + s.h, 0.5, false}, my - 2, my + s.h + 2), "");
      ASSERT_EQ(CompareRows({mx, my, mx + s.w, my + s.h, 0.5, false}, centre - 1 - move, centre + move), "");
    }
  }
}

// A figure on an image or the window surface, drawn with the walk on and off.
struct Figure {
  int32_t kind;  // 0 ellipse, 1 arc, 2 pie, 3 chord
  int32_t left, top, right, bottom;
  int32_t xs, ys, xe, ye;
  int32_t penStyle, penWidth;
  int32_t brush;  // 0 null, 1 solid, 2 hatched
  int32_t rop2;
  bool bkOpaque;
  DcRect clip;  // none when empty
  bool scaled;  // an anisotropic mapping
};

constexpr int kImageWidth = 240, kImageHeight = 180;

struct Drawn {
  QImage image;
  std::vector<QRect> damage;
};

Drawn Draw(const Figure& f) {
  WindowSurface surface;
  surface.Resize(kImageWidth, kImageHeight);
  surface.Image().fill(QColor(90, 140, 200));
  Drawn out;
  surface.onDamage = [&out](const QRect& r) { out.damage.push_back(r); };
  std::unique_ptr<DeviceContext> dc = CreateWindowDc(&surface);
  DcObject pen = dc->CreatePen(f.penStyle, f.penWidth, DcRgb(200, 30, 60));
  DcObject brush = f.brush == 1   ? dc->CreateSolidBrush(DcRgb(250, 220, 10))
                   : f.brush == 2 ? dc->CreateHatchBrush(kHatchDiagonalCross, DcRgb(0, 90, 0))
                                  : dc->GetStockObject(kStockNullBrush);
  dc->SelectObject(pen);
  dc->SelectObject(brush);
  dc->SetRop2(f.rop2);
  dc->SetBkMode(f.bkOpaque ? kBkOpaque : kBkTransparent);
  if (f.clip.right > f.clip.left) dc->IntersectClipRect(f.clip.left, f.clip.top, f.clip.right, f.clip.bottom);
  if (f.scaled) {
    dc->SetMapMode(kMapAnisotropic);
    dc->SetWindowExt(3, 2);
    dc->SetViewportExt(2, 3);
  }
  switch (f.kind) {
    case 0: dc->Ellipse(f.left, f.top, f.right, f.bottom); break;
    case 1: dc->Arc(f.left, f.top, f.right, f.bottom, f.xs, f.ys, f.xe, f.ye); break;
    case 2: dc->Pie(f.left, f.top, f.right, f.bottom, f.xs, f.ys, f.xe, f.ye); break;
    default: dc->Chord(f.left, f.top, f.right, f.bottom, f.xs, f.ys, f.xe, f.ye); break;
  }
  dc->SelectObject(dc->GetStockObject(kStockBlackPen));
  dc->SelectObject(dc->GetStockObject(kStockWhiteBrush));
  dc->DeleteObject(pen);
  if (f.brush != 0) dc->DeleteObject(brush);
  out.image = surface.Image().copy();
  return out;
}

std::string Describe(const Figure& f) {
  auto n = [](int32_t v) { return std::to_string(v); };
  return "kind " + n(f.kind) + " box " + n(f.left) + "," + n(f.top) + "," + n(f.right) + "," + n(f.bottom) +
         " from " + n(f.xs) + "," + n(f.ys) + " to " + n(f.xe) + "," + n(f.ye) + " pen " + n(f.penStyle) + "/" +
         n(f.penWidth) + " brush " + n(f.brush) + " rop " + n(f.rop2) + " clip " + n(f.clip.left) + "," +
         n(f.clip.top) + "," + n(f.clip.right) + "," + n(f.clip.bottom) + (f.scaled ? " scaled" : "");
}

/* The figure drawn with the row walk and without it: the same pixels and damage; counts the figures that drew. */
::testing::AssertionResult SameWithoutTheWalk(const Figure& f, int* drawnSomething) {
  Drawn walked = Draw(f);
  Drawn before;
  {
    WalkOff off;
    before = Draw(f);
  }
  if (walked.image != before.image) return ::testing::AssertionFailure() << "pixels differ: " << Describe(f);
  if (walked.damage != before.damage) return ::testing::AssertionFailure() << "damage differs: " << Describe(f);
  *drawnSomething += !before.damage.empty();
  return ::testing::AssertionSuccess();
}

TEST(EllipseRowWalk, FiguresPaintTheSamePixelsAndDamageAsBefore) {
  std::mt19937 random(7);
  auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  const int32_t pens[] = {kPenSolid, kPenSolid, kPenSolid, kPenDash, kPenDot, kPenDashDotDot, kPenNull,
                          kPenInsideFrame};
  const int32_t rops[] = {kRop2CopyPen, kRop2CopyPen, kRop2CopyPen, kRop2XorPen, kRop2Not, kRop2MaskPen};
  int drawnSomething = 0;
  for (int i = 0; i < 1500; ++i) {
    Figure f{};
    f.kind = in(0, 3);
    int32_t r = in(0, 9) < 6 ? in(0, 120) : in(0, 2000);
    int32_t ry = in(0, 3) == 0 ? in(0, 2000) : r;
    // Centres inside the image, near it, or far out.
    int32_t reach = in(0, 4) == 0 ? 5000 : 60;
    int32_t cx = in(-reach, kImageWidth + reach), cy = in(-reach, kImageHeight + reach);
    f.left = cx - r;
    f.top = cy - ry;
    f.right = cx + r + in(0, 1);
    f.bottom = cy + ry + in(0, 1);
    f.xs = cx + in(-200, 200);
    f.ys = cy + in(-200, 200);
    f.xe = in(0, 5) == 0 ? f.xs : cx + in(-200, 200);
    f.ye = in(0, 5) == 0 ? f.ys : cy + in(-200, 200);
    f.penStyle = pens[in(0, 7)];
    f.penWidth = in(0, 3) == 0 ? in(2, 9) : in(0, 1);
    f.brush = in(0, 2);
    f.rop2 = rops[in(0, 5)];
    f.bkOpaque = in(0, 1) == 1;
    if (in(0, 2) > 0) {
      bool small = in(0, 1) == 1;
      int32_t x = in(-20, kImageWidth), y = in(-20, kImageHeight);
      f.clip = {x, y, x + (small ? in(1, 30) : in(60, 300)), y + (small ? in(1, 30) : in(60, 300))};
    }
    f.scaled = in(0, 15) == 0;
    ASSERT_TRUE(SameWithoutTheWalk(f, &drawnSomething));
  }
  // The cases reach the image often enough to mean something.
  EXPECT_GT(drawnSomething, 300);
}

TEST(EllipseRowWalk, OnePixelOutlinesInCopyModeMatchTheGeneralWay) {
  // The outline painter of hollow and solid circles with a one-pixel pen in
  // copy mode, the figure of nearly every sketch: tiny, flat and huge
  // ellipses, centres off the image on every side (negative columns
  // included), clips that cut through the rows and the ends of the figure.
  std::mt19937 random(11);
  auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  int drawnSomething = 0;
  for (int i = 0; i < 1500; ++i) {
    Figure f{};
    int32_t rx = in(0, 3) == 0 ? in(0, 3) : in(0, 9) < 7 ? in(0, 150) : in(0, 3000);
    int32_t ry = in(0, 3) == 0 ? in(0, 4) == 0 ? in(0, 2) : in(0, 300) : rx;
    int32_t cx = in(-200, kImageWidth + 200), cy = in(-200, kImageHeight + 200);
    f.left = cx - rx;
    f.top = cy - ry;
    f.right = cx + rx + in(0, 1);
    f.bottom = cy + ry + in(0, 1);
    f.penStyle = kPenSolid;
    f.penWidth = in(0, 1);
    f.brush = in(0, 1);
    f.rop2 = kRop2CopyPen;
    if (in(0, 1) == 1) {
      int32_t x = in(-20, kImageWidth), y = in(-20, kImageHeight);
      f.clip = {x, y, x + in(1, 200), y + in(1, 200)};
    }
    ASSERT_TRUE(SameWithoutTheWalk(f, &drawnSomething));
  }
  EXPECT_GT(drawnSomething, 300);
}

TEST(EllipseRowWalk, OutlinesBetweenTheClipsSidesMatchTheGeneralWayInEveryWindowOfRows) {
  // Hollow one-pixel outlines whose columns lie between the clip's sides,
  // painted a row below the centre and its mirror above together: centres
  // on whole and half rows, radii up to 200 (taller than the image), and
  // windows of rows that cut the figure above, below or on both sides of
  // the centre, unevenly, so that some rows have their mirror outside the
  // window; every pen a figure of the sketch takes.
  std::mt19937 random(23);
  auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  const int32_t pens[] = {kPenSolid, kPenSolid, kPenSolid, kPenDash, kPenDot, kPenNull};
  int drawnSomething = 0;
  for (int i = 0; i < 3000; ++i) {
    Figure f{};
    const int32_t rx = in(0, 9) == 0 ? in(0, 3) : in(0, 110), ry = in(0, 2) == 0 ? in(0, 200) : rx;
    const int32_t cx = in(rx + 2, kImageWidth - rx - 3), cy = in(-ry - 5, kImageHeight + ry + 5);
    f.left = cx - rx;
    f.top = cy - ry;
    f.right = cx + rx + in(0, 1);
    f.bottom = cy + ry + in(0, 1);
    f.penStyle = pens[in(0, 5)];
    f.penWidth = in(0, 1);
    f.rop2 = kRop2CopyPen;
    if (in(0, 3) > 0) {
      const int32_t top = in(-10, kImageHeight), bottom = in(top, kImageHeight + 10);
      f.clip = {0, top, kImageWidth, bottom};
    }
    ASSERT_TRUE(SameWithoutTheWalk(f, &drawnSomething));
  }
  EXPECT_GT(drawnSomething, 1500);
}

TEST(EllipseRowWalk, SmallFiguresDrawnFromTheirShapesStampMatchTheGeneralWay) {
  // Points and small ellipses of more shapes than there are stamps, each
  // drawn again and again at whole and half centres all over the image,
  // hollow and filled, inside the clip, against its edges and outside it:
  // a stamp made at one place paints the pixels and damage of the general
  // way at every other.
  std::mt19937 random(41);
  auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  int drawnSomething = 0;
  for (int i = 0; i < 4000; ++i) {
    Figure f{};
    const int32_t shape = i < 2000 ? in(0, 11) : in(0, 599);  // a few shapes often, then many
    const int32_t w = 1 + shape % 50, h = shape % 3 == 0 ? 1 + (shape * 7) % 50 : w;
    f.kind = 0;
    f.left = in(-8, kImageWidth + 8 - w);
    f.top = in(-8, kImageHeight + 8 - h);
    f.right = f.left + w;
    f.bottom = f.top + h;
    f.penStyle = kPenSolid;
    f.penWidth = in(0, 1);
    f.brush = in(0, 1);
    f.rop2 = kRop2CopyPen;
    if (in(0, 3) == 0) f.clip = {in(0, 120), in(0, 90), in(120, kImageWidth), in(90, kImageHeight)};
    ASSERT_TRUE(SameWithoutTheWalk(f, &drawnSomething)) << i;
  }
  EXPECT_GT(drawnSomething, 3000);
}

TEST(EllipseRowWalk, ArcsPiesAndChordsPaintedRowByRowMatchTheSpanSets) {
  // Arcs, pies and chords with a one-pixel pen (or none), painted row by
  // row in the rows their range reaches, against the span sets: start and
  // end points in every octant and on the axes and diagonals (where a
  // radial line runs along a row or a column), start = end and sweeps of a
  // hair, tiny, flat and huge ellipses, centres off the image, clips
  // cutting every way, fills of each kind and the raster operations that
  // read the pixels.
  std::mt19937 random(23);
  auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  const int32_t pens[] = {kPenSolid, kPenSolid, kPenNull, kPenInsideFrame};
  const int32_t rops[] = {kRop2CopyPen, kRop2CopyPen, kRop2CopyPen, kRop2XorPen, kRop2Not, kRop2MaskPen, kRop2MergePen};
  // Directions of the end points: the axes and diagonals, or anywhere.
  auto end = [&](int32_t c, int32_t reach, bool xAxis, int32_t octant) {
    static constexpr int32_t kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1}, kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    return c + (xAxis ? kDx[octant] : kDy[octant]) * reach;
  };
  int drawnSomething = 0;
  for (int i = 0; i < 5000; ++i) {
    Figure f{};
    f.kind = in(1, 3);
    const int32_t size = in(0, 9);
    int32_t rx = size < 2 ? in(0, 3) : size < 8 ? in(0, 150) : in(0, 4000);
    int32_t ry = in(0, 4) == 0 ? (in(0, 1) ? in(0, 2) : in(0, 300)) : rx;
    int32_t reach = in(0, 7) == 0 ? 3000 : 40;
    int32_t cx = in(-reach, kImageWidth + reach), cy = in(-reach, kImageHeight + reach);
    f.left = cx - rx;
    f.top = cy - ry;
    f.right = cx + rx + in(0, 1);
    f.bottom = cy + ry + in(0, 1);
    const int32_t mcx = (f.left + f.right) / 2, mcy = (f.top + f.bottom) / 2;
    if (in(0, 2) == 0) {
      const int32_t o0 = in(0, 7), o1 = in(0, 7), r0 = in(1, 300), r1 = in(1, 300);
      f.xs = end(mcx, r0, true, o0);
      f.ys = end(mcy, r0, false, o0);
      f.xe = end(mcx, r1, true, o1);
      f.ye = end(mcy, r1, false, o1);
    } else {
      f.xs = mcx + in(-300, 300);
      f.ys = mcy + in(-300, 300);
      const int32_t e = in(0, 9);
      f.xe = e == 0 ? f.xs : e == 1 ? f.xs + in(-1, 1) : mcx + in(-300, 300);
      f.ye = e == 0 ? f.ys : e == 1 ? f.ys + in(-1, 1) : mcy + in(-300, 300);
    }
    f.penStyle = pens[in(0, 3)];
    f.penWidth = in(0, 1);
    f.brush = in(0, 2);
    f.rop2 = rops[in(0, 6)];
    f.bkOpaque = in(0, 1) == 1;
    if (in(0, 2) > 0) {
      const int32_t kind = in(0, 3);
      int32_t x = in(-20, kImageWidth), y = in(-20, kImageHeight);
      if (kind == 0) {
        f.clip = {x, y, x + in(1, 30), y + in(1, 30)};  // small
      } else if (kind == 1) {
        f.clip = {x, -10, x + in(1, 40), kImageHeight + 10};  // a band of columns
      } else if (kind == 2) {
        f.clip = {-10, y, kImageWidth + 10, y + in(1, 40)};  // a band of rows
      } else {
        f.clip = {x, y, x + in(60, 300), y + in(60, 300)};
      }
    }
    f.scaled = in(0, 15) == 0;
    ASSERT_TRUE(SameWithoutTheWalk(f, &drawnSomething)) << i;
  }
  EXPECT_GT(drawnSomething, 1000);
}

TEST(EllipseRowWalk, WideOutlinesPaintedRowByRowMatchTheSpanSets) {
  // Full ellipses with wide pens (solid, inside the frame, dashed, which a
  // wide pen draws solid), their ring and fill from two row tables, against
  // the span sets: pens wider than the figure, tiny, flat and huge
  // ellipses, clips cutting every way, each fill and raster operation.
  std::mt19937 random(29);
  auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  const int32_t pens[] = {kPenSolid, kPenSolid, kPenInsideFrame, kPenDash};
  const int32_t rops[] = {kRop2CopyPen, kRop2CopyPen, kRop2XorPen, kRop2Not, kRop2MaskPen};
  int drawnSomething = 0;
  for (int i = 0; i < 2500; ++i) {
    Figure f{};
    f.kind = 0;
    int32_t rx = in(0, 4) == 0 ? in(0, 6) : in(0, 9) < 8 ? in(0, 150) : in(0, 3000);
    int32_t ry = in(0, 4) == 0 ? in(0, 40) : rx;
    int32_t reach = in(0, 7) == 0 ? 3000 : 40;
    int32_t cx = in(-reach, kImageWidth + reach), cy = in(-reach, kImageHeight + reach);
    f.left = cx - rx;
    f.top = cy - ry;
    f.right = cx + rx + in(0, 1);
    f.bottom = cy + ry + in(0, 1);
    f.penStyle = pens[in(0, 3)];
    f.penWidth = in(2, 24);
    f.brush = in(0, 2);
    f.rop2 = rops[in(0, 4)];
    f.bkOpaque = in(0, 1) == 1;
    if (in(0, 2) > 0) {
      int32_t x = in(-20, kImageWidth), y = in(-20, kImageHeight);
      f.clip = {x, y, x + (in(0, 1) ? in(1, 30) : in(60, 300)), y + (in(0, 1) ? in(1, 30) : in(60, 300))};
    }
    f.scaled = in(0, 15) == 0;
    ASSERT_TRUE(SameWithoutTheWalk(f, &drawnSomething)) << i;
  }
  EXPECT_GT(drawnSomething, 800);
}

TEST(EllipseRowWalk, WideArcsPiesAndChordsPaintedRowByRowMatchTheSpanSets) {
  // Arcs, pies and chords with wide pens, their ring from two row tables
  // cut by angle and their ends' discs and capsules row by row, against
  // the span sets: ends in every direction, start = end, tiny and huge
  // figures, clips cutting every way, each fill and raster operation
  // (the pen painted over the fill it overlaps).
  std::mt19937 random(31);
  auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  const int32_t pens[] = {kPenSolid, kPenSolid, kPenInsideFrame, kPenDash};
  const int32_t rops[] = {kRop2CopyPen, kRop2CopyPen, kRop2XorPen, kRop2Not, kRop2MaskPen};
  int drawnSomething = 0;
  for (int i = 0; i < 3000; ++i) {
    Figure f{};
    f.kind = in(1, 3);
    int32_t rx = in(0, 4) == 0 ? in(0, 6) : in(0, 9) < 8 ? in(0, 150) : in(0, 3000);
    int32_t ry = in(0, 4) == 0 ? in(0, 40) : rx;
    int32_t reach = in(0, 7) == 0 ? 3000 : 40;
    int32_t cx = in(-reach, kImageWidth + reach), cy = in(-reach, kImageHeight + reach);
    f.left = cx - rx;
    f.top = cy - ry;
    f.right = cx + rx + in(0, 1);
    f.bottom = cy + ry + in(0, 1);
    const int32_t mcx = (f.left + f.right) / 2, mcy = (f.top + f.bottom) / 2;
    f.xs = mcx + in(-300, 300);
    f.ys = in(0, 5) == 0 ? mcy : mcy + in(-300, 300);
    const int32_t e = in(0, 9);
    f.xe = e == 0 ? f.xs : mcx + in(-300, 300);
    f.ye = e == 0 ? f.ys : e == 1 ? mcy : mcy + in(-300, 300);
    f.penStyle = pens[in(0, 3)];
    f.penWidth = in(2, 24);
    f.brush = in(0, 2);
    f.rop2 = rops[in(0, 4)];
    f.bkOpaque = in(0, 1) == 1;
    if (in(0, 2) > 0) {
      int32_t x = in(-20, kImageWidth), y = in(-20, kImageHeight);
      f.clip = {x, y, x + (in(0, 1) ? in(1, 30) : in(60, 300)), y + (in(0, 1) ? in(1, 30) : in(60, 300))};
    }
    f.scaled = in(0, 15) == 0;
    ASSERT_TRUE(SameWithoutTheWalk(f, &drawnSomething)) << i;
  }
  EXPECT_GT(drawnSomething, 800);
}

TEST(EllipseRowWalk, SolidFillsTakeEveryRasterOperation) {
  // Fills under a raster operation work it out once per span; each of the
  // sixteen against its definition, on a disc (painted row by row) and a
  // rectangle (painted from its region).
  constexpr uint32_t p = 0xF00FAA, d = 0xCC3355;
  const uint32_t want[16] = {
      0,          ~(p | d),  ~p & d, ~p, p & ~d, ~d, p ^ d, ~(p & d),
      p & d,      ~(p ^ d),  d,      ~p | d, p,  p | ~d, p | d, 0xFFFFFF,
  };
  for (int32_t rop2 = 1; rop2 <= 16; ++rop2) {
    for (bool disc : {true, false}) {
      QImage image(20, 20, QImage::Format_RGB32);
      image.fill(QColor(0xCC, 0x33, 0x55));
      std::unique_ptr<DeviceContext> dc = CreateImageDc(&image);
      DcObject brush = dc->CreateSolidBrush(DcRgb(0xF0, 0x0F, 0xAA));
      dc->SelectObject(dc->GetStockObject(kStockNullPen));
      dc->SelectObject(brush);
      dc->SetRop2(rop2);
      if (disc) {
        dc->Ellipse(2, 2, 18, 18);
      } else {
        dc->Rectangle(2, 2, 18, 18);
      }
      dc->SelectObject(dc->GetStockObject(kStockWhiteBrush));
      dc->DeleteObject(brush);
      uint32_t w = want[rop2 - 1] & 0xFFFFFF;
      EXPECT_EQ(image.pixel(10, 10), 0xFF000000u | w) << "rop2 " << rop2 << (disc ? " disc" : " rectangle");
      EXPECT_EQ(image.pixel(0, 0), 0xFFCC3355u);
    }
  }
}

}  // namespace

TEST(EllipseRowWalk, ShortSweepsAtTheEdgesOfHugeAndFlatEllipsesMatchTheSpanSets) {
  // Arcs, chords and pies whose range reaches only a few rows or columns of
  // a huge, a flat or a thin ellipse, where the rows and columns visited are
  // bounded by the range's ends: sweeps of a hair to a few degrees beside
  // the top, bottom, left and right, sweeps across them, ends exactly on
  // the axes (the centre on a pixel), flat ellipses whose half height lies
  // around the square root of their half width, one-pixel and wide pens,
  // hollow mostly, clips through the part the range reaches.
  std::mt19937 random(37);
  auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  const int32_t kinds[] = {1, 1, 1, 3, 3, 2};
  const int32_t rops[] = {kRop2CopyPen, kRop2CopyPen, kRop2XorPen, kRop2Not};
  int drawnSomething = 0;
  for (int i = 0; i < 4000; ++i) {
    Figure f{};
    f.kind = kinds[in(0, 5)];
    const int32_t shape = in(0, 5);
    int32_t rx = in(200, 4000), ry = rx;  // huge circles
    if (shape == 1 || shape == 2) {
      // Flat: a half height around the root of the half width.
      rx = in(20, 4000);
      ry = std::max(0, static_cast<int32_t>(std::sqrt(rx)) + in(-4, 3));
    } else if (shape == 3) {
      ry = in(0, 6);  // a sliver
    } else if (shape == 4) {
      std::swap(rx, ry = std::max(0, static_cast<int32_t>(std::sqrt(rx)) + in(-4, 3)));  // tall and thin
    }
    // An axis, and the range beside it, across it or from it.
    const int32_t axis = in(0, 3);
    const double at = axis * std::numbers::pi / 2;
    const int32_t how = in(0, 3);
    const double sweep = in(0, 2) == 0 ? real(1e-5, 1e-3) : real(1e-3, 0.15);
    double a0 = at + real(-0.3, 0.3), a1 = a0 + sweep;
    if (how == 1) a0 = at - real(0, sweep), a1 = a0 + sweep;  // across the axis
    if (how == 2) a0 = at, a1 = at + sweep;                   // from the axis
    if (how == 3) a0 = at - sweep, a1 = at;                   // to the axis
    const bool exact = how >= 2 || in(0, 1) == 0;             // the centre on a pixel
    // The ellipse's point in the range's middle put inside the image.
    const double mid = (a0 + a1) / 2, c = std::cos(mid), s = std::sin(mid);
    const double t = rx > 0 && ry > 0 ? 1 / std::hypot(c / rx, s / ry) : 0;
    const int32_t cx = static_cast<int32_t>(std::lround(in(-10, kImageWidth + 10) - t * c));
    const int32_t cy = static_cast<int32_t>(std::lround(in(-10, kImageHeight + 10) + t * s));
    f.left = cx - rx;
    f.top = cy - ry;
    f.right = cx + rx + (exact ? 1 : in(0, 1));
    f.bottom = cy + ry + (exact ? 1 : in(0, 1));
    // End points far out along the radial lines; on an axis exactly.
    auto endAt = [&](double angle, int32_t* x, int32_t* y) {
      const bool onAxis = exact && (angle == at);
      *x = cx + (onAxis ? (axis == 0 ? 100000 : axis == 2 ? -100000 : 0)
                        : static_cast<int32_t>(std::lround(100000 * std::cos(angle))));
      *y = cy - (onAxis ? (axis == 1 ? 100000 : axis == 3 ? -100000 : 0)
                        : static_cast<int32_t>(std::lround(100000 * std::sin(angle))));
    };
    endAt(a0, &f.xs, &f.ys);
    endAt(a1, &f.xe, &f.ye);
    const int32_t pen = in(0, 9);
    f.penStyle = pen == 9 ? kPenNull : pen == 8 ? kPenInsideFrame : kPenSolid;
    f.penWidth = pen >= 6 && pen < 8 ? in(2, 12) : in(0, 1);
    f.brush = in(0, 3) == 0 ? in(1, 2) : 0;
    f.rop2 = rops[in(0, 3)];
    if (in(0, 3) == 0) {
      const int32_t x = in(0, kImageWidth - 10), y = in(0, kImageHeight - 10);
      f.clip = {x, y, x + in(1, 60), y + in(1, 60)};
    }
    ASSERT_TRUE(SameWithoutTheWalk(f, &drawnSomething)) << i;
  }
  EXPECT_GT(drawnSomething, 2000);
}

// --- SolidEllipse: a point's figure without its objects --------------------

// A figure of SolidEllipse over a context state of its own (a dashed pen, a
// hatched brush, XOR mode), then an ellipse in that state, which shows
// whether the state came back.
struct SolidCase {
  int32_t left, top, right, bottom;
  DcLogPen pen;
  DcColor fill;
  DcRect clip;  // none when empty
  bool scaled;
};

struct SolidDrawn {
  Drawn drawn;
  bool result;
  int32_t rop2;
  bool ownObjectsSelected;
  int32_t liveChange;
  int32_t faultsLeft;
};

SolidDrawn DrawSolid(const SolidCase& c, bool generalWay, int32_t failObjects = 0) {
  WindowSurface surface;
  surface.Resize(kImageWidth, kImageHeight);
  surface.Image().fill(QColor(90, 140, 200));
  SolidDrawn out{};
  surface.onDamage = [&out](const QRect& r) { out.drawn.damage.push_back(r); };
  std::unique_ptr<DeviceContext> dc = CreateWindowDc(&surface);
  DcObject pen = dc->CreatePen(kPenDash, 0, DcRgb(10, 200, 10));
  DcObject brush = dc->CreateHatchBrush(kHatchDiagonalCross, DcRgb(120, 0, 120));
  dc->SelectObject(pen);
  dc->SelectObject(brush);
  dc->SetRop2(kRop2XorPen);
  if (c.clip.right > c.clip.left) dc->IntersectClipRect(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
  if (c.scaled) {
    dc->SetMapMode(kMapAnisotropic);
    dc->SetWindowExt(3, 2);
    dc->SetViewportExt(2, 3);
  }
  const int32_t live = LiveDrawObjects();
  {
    ScopedDcFaults faults({.failObjects = failObjects});
    out.result = generalWay ? dc->DeviceContext::SolidEllipse(c.left, c.top, c.right, c.bottom, c.pen, c.fill)
                            : dc->SolidEllipse(c.left, c.top, c.right, c.bottom, c.pen, c.fill);
    out.faultsLeft = CurrentDcFaultPlan().failObjects;
  }
  out.liveChange = LiveDrawObjects() - live;
  out.rop2 = dc->GetRop2();
  out.ownObjectsSelected = dc->GetCurrentObject(kDcObjectPen) == pen && dc->GetCurrentObject(kDcObjectBrush) == brush;
  dc->Ellipse(c.left - 3, c.top + 2, c.right + 4, c.bottom + 5);
  dc->SelectObject(dc->GetStockObject(kStockBlackPen));
  dc->SelectObject(dc->GetStockObject(kStockWhiteBrush));
  dc->DeleteObject(pen);
  dc->DeleteObject(brush);
  out.drawn.image = surface.Image().copy();
  return out;
}

::testing::AssertionResult SameAsTheGeneralWay(const SolidCase& c, int32_t failObjects = 0) {
  SolidDrawn direct = DrawSolid(c, false, failObjects), general = DrawSolid(c, true, failObjects);
  const std::string what = "box " + std::to_string(c.left) + "," + std::to_string(c.top) + "," +
                           std::to_string(c.right) + "," + std::to_string(c.bottom) + " pen " +
                           std::to_string(c.pen.style) + "/" + std::to_string(c.pen.width) + " clip " +
                           std::to_string(c.clip.left) + "," + std::to_string(c.clip.top) + "," +
                           std::to_string(c.clip.right) + "," + std::to_string(c.clip.bottom) +
                           (c.scaled ? " scaled" : "") + " faults " + std::to_string(failObjects);
  if (direct.result != general.result) return ::testing::AssertionFailure() << "result differs: " << what;
  if (direct.drawn.image != general.drawn.image) return ::testing::AssertionFailure() << "pixels differ: " << what;
  if (direct.drawn.damage != general.drawn.damage) return ::testing::AssertionFailure() << "damage differs: " << what;
  if (direct.rop2 != general.rop2 || direct.ownObjectsSelected != general.ownObjectsSelected ||
      direct.liveChange != general.liveChange || direct.faultsLeft != general.faultsLeft) {
    return ::testing::AssertionFailure() << "state differs: " << what;
  }
  return ::testing::AssertionSuccess();
}

TEST(SolidEllipse, DrawsTheGeneralWaysPixelsDamageAndStateWithoutItsObjects) {
  // Points of every pen a point takes (one pixel, three, none) and pens it
  // does not (dashes, inside frame, values NewPen corrects), tiny to mid
  // sizes, across the image's edges and clips, under a scaled mapping.
  std::mt19937 random(23);
  auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  const DcLogPen pens[] = {{kPenSolid, 0, 0},  {kPenSolid, 3, 0},     {kPenNull, 0, 0},    {kPenSolid, 1, 0},
                           {kPenDot, 0, 0},    {kPenInsideFrame, 4, 0}, {kPenSolid, -2, 0}, {99, 0, 0}};
  for (int i = 0; i < 1200; ++i) {
    SolidCase c{};
    int32_t r = in(0, 5) == 0 ? in(5, 60) : in(0, 5);
    int32_t cx = in(-10, kImageWidth + 10), cy = in(-10, kImageHeight + 10);
    c.left = cx - r;
    c.top = cy - r;
    c.right = cx + r + in(0, 1);
    c.bottom = cy + r + in(0, 1);
    c.pen = pens[in(0, 7)];
    c.pen.color = static_cast<DcColor>(in(0, 0xFFFFFF)) | (in(0, 3) == 0 ? 0x01000000u : 0u);
    c.fill = static_cast<DcColor>(in(0, 0xFFFFFF)) | (in(0, 3) == 0 ? 0x02000000u : 0u);
    if (in(0, 2) == 0) {
      int32_t x = in(-5, kImageWidth), y = in(-5, kImageHeight);
      c.clip = {x, y, x + in(1, 80), y + in(1, 80)};
    }
    c.scaled = in(0, 9) == 0;
    ASSERT_TRUE(SameAsTheGeneralWay(c));
  }
}

TEST(SolidEllipse, AnObjectThatCannotBeMadeDrawsNothingAndCountsAsTheGeneralWay) {
  // The first creation failing (the pen, or the brush after the stock null
  // pen), the second (the brush), every one, and none left to fail.
  struct FaultCase {
    int32_t failObjects;
    int32_t penStyle;
    bool draws;
  };
  const FaultCase cases[] = {
      {1, kPenSolid, false}, {2, kPenSolid, false}, {-1, kPenSolid, false},
      {1, kPenNull, false},  {2, kPenNull, false},  {0, kPenNull, true},
  };
  for (const FaultCase& f : cases) {
    SolidCase c{40, 30, 60, 52, {f.penStyle, 0, DcRgb(200, 30, 60)}, DcRgb(250, 220, 10), {}, false};
    EXPECT_TRUE(SameAsTheGeneralWay(c, f.failObjects)) << f.failObjects << " " << f.penStyle;
    EXPECT_EQ(DrawSolid(c, false, f.failObjects).result, f.draws) << f.failObjects << " " << f.penStyle;
  }
}

TEST(SolidEllipse, StampsPaintedIntoImagesOfOtherWidthsMatchTheGeneralWay) {
  // A point's stamp keeps its pixels' offsets for one image width: a few
  // shapes drawn again and again into images of three widths in turn (the
  // stamp made for one image painted into the next), hollow-looking and
  // filled, against the way without the row walk, which takes no stamp.
  std::mt19937 random(7);
  auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  const int32_t widths[] = {kImageWidth, 97, 333};
  auto draw = [](int32_t width, const SolidCase& c) {
    WindowSurface surface;
    surface.Resize(width, kImageHeight);
    surface.Image().fill(QColor(90, 140, 200));
    Drawn out;
    surface.onDamage = [&out](const QRect& r) { out.damage.push_back(r); };
    std::unique_ptr<DeviceContext> dc = CreateWindowDc(&surface);
    dc->SolidEllipse(c.left, c.top, c.right, c.bottom, c.pen, c.fill);
    out.image = surface.Image().copy();
    return out;
  };
  for (int i = 0; i < 600; ++i) {
    const int32_t width = widths[i % 3];
    const int32_t r = 1 + (i / 3) % 6, cx = in(r + 2, width - r - 3), cy = in(r + 2, kImageHeight - r - 3);
    SolidCase c{};
    c.left = cx - r;
    c.top = cy - r;
    c.right = cx + r + 1 - (i / 18) % 2;
    c.bottom = cy + r + 1;
    c.pen = {kPenSolid, in(0, 1), DcRgb(200, 30, 60)};
    c.fill = in(0, 1) ? DcRgb(250, 220, 10) : DcRgb(200, 30, 60);
    Drawn walked = draw(width, c), before;
    {
      WalkOff off;
      before = draw(width, c);
    }
    ASSERT_TRUE(walked.image == before.image) << i << " width " << width << " radius " << r;
    ASSERT_EQ(walked.damage, before.damage) << i << " width " << width << " radius " << r;
  }
}
