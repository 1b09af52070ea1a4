// The raster back end's pixel rules, checked pixel by pixel on small images.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/raster_dc.h"
#include "platform/raster_dc_qt.h"
#include "platform/raster_spans.h"
#include "platform/surface_widget.h"

namespace {

// Draws lines, shapes, brushes, blits and text through a device context and compares the pixels
// that come back with text maps, counts or single colours worked out by hand. Canvas owns an
// image, the context on it and the objects handed to it; its reads go through that same context,
// so a test that changes the mapping or the clip resets them before it reads the whole image. The
// random line tests and the pie filter test take their expected pixels from a second method
// instead. Object, measuring and window tests create their contexts directly, and the window ones
// also check reported damage or the pixels a widget shows.
constexpr DcColor kWhite = DcRgb(255, 255, 255);
constexpr DcColor kBlack = DcRgb(0, 0, 0);
constexpr DcColor kRed = DcRgb(255, 0, 0);
constexpr DcColor kGrey = DcRgb(128, 128, 128);

// An image of the given size, white, with a context on it.
class Canvas {
 public:
  // The image is filled directly, before the context exists, so no brush, clip or raster operation
  // can affect the starting colour. The context works on a pointer to image_, which is declared
  // first and therefore destroyed after dc_.
  Canvas(int w, int h, DcColor fill = kWhite) : image_(w, h, QImage::Format_RGB32) {
    image_.fill(QColor(DcRed(fill), DcGreen(fill), DcBlue(fill)));
    dc_ = CreateImageDc(&image_);
  }
  DeviceContext* dc() { return dc_.get(); }
  // Takes logical coordinates, as the context's GetPixel does: a window origin shifts what is
  // read, and a point outside the clip gives kDcInvalidColor instead of the pixel.
  DcColor At(int x, int y) { return dc_->GetPixel(x, y); }
  // Rows of the area as text: '#' for the colour, '.' for anything else.
  std::string Map(int x0, int y0, int x1, int y1, DcColor c) {
    // x1 and y1 are exclusive and each row ends in a newline, so Map(0, 1, 14, 2, c) gives 14
    // characters and one newline.
    std::string s;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) s += dc_->GetPixel(x, y) == c ? '#' : '.';
      s += '\n';
    }
    return s;
  }
  // Loops over the image's device size but reads in logical coordinates, so the mapping must be
  // the identity and the clip reset for the count to cover the whole image.
  int Count(DcColor c) {
    int n = 0;
    for (int y = 0; y < image_.height(); ++y)
      for (int x = 0; x < image_.width(); ++x) n += dc_->GetPixel(x, y) == c;
    return n;
  }
  // Creates and selects a pen and keeps its handle for the destructor. A second call leaves the
  // earlier pen alive until then.
  void Pen(int style, int width, DcColor c) {
    DcObject pen = dc_->CreatePen(style, width, c);
    dc_->SelectObject(pen);
    dc_objects_.push_back(pen);
  }
  // Takes over the brush: the destructor deletes it, so the caller must not delete it as well.
  void Brush(DcObject brush) {
    dc_objects_.push_back(brush);
    dc_->SelectObject(brush);
  }
  // Stock objects replace the pen and brush first, so that nothing in the list is still selected
  // when it is deleted. Fonts are not covered here; a test that selects one must put a stock font
  // back itself.
  ~Canvas() {
    dc_->SelectObject(dc_->GetStockObject(kStockBlackPen));
    dc_->SelectObject(dc_->GetStockObject(kStockWhiteBrush));
    for (DcObject o : dc_objects_) dc_->DeleteObject(o);
  }

 private:
  QImage image_;
  std::unique_ptr<DeviceContext> dc_;
  std::vector<DcObject> dc_objects_;
};

// LineTo draws up to its end point but not the point itself, while the current position still
// moves there. From (10, 10) to (20, 10) that is columns 10 to 19, and a following LineTo would
// start with pixel 20, so a chain has neither gaps nor doubled joints.
TEST(RasterLines, LeaveOutTheirLastPixel) {
  struct Case {
    DcPoint from, to;
    DcPoint lastDrawn, leftOut;
  } cases[] = {
      {{10, 10}, {20, 10}, {19, 10}, {20, 10}},
      {{20, 12}, {10, 12}, {11, 12}, {10, 12}},
      {{5, 2}, {5, 15}, {5, 14}, {5, 15}},
      {{2, 2}, {8, 8}, {7, 7}, {8, 8}},
  };
  for (const Case& c : cases) {
    Canvas cv(32, 20);
    cv.dc()->MoveTo(c.from.x, c.from.y);
    cv.dc()->LineTo(c.to.x, c.to.y);
    EXPECT_EQ(cv.At(c.from.x, c.from.y), kBlack);
    EXPECT_EQ(cv.At(c.lastDrawn.x, c.lastDrawn.y), kBlack);
    EXPECT_EQ(cv.At(c.leftOut.x, c.leftOut.y), kWhite);
    EXPECT_EQ(cv.dc()->GetCurrentPosition().x, c.to.x);
  }
}

TEST(RasterLines, PolylineJointsAreDrawnOnceUnderXor) {
  Canvas cv(12, 12);
  // This operation inverts the destination whatever the pen's colour, so a joint drawn twice would
  // turn white again.
  cv.dc()->SetRop2(kRop2Not);
  DcPoint pts[] = {{1, 1}, {6, 1}, {6, 6}};
  cv.dc()->Polyline(pts);
  EXPECT_EQ(cv.At(6, 1), kBlack);  // inverted once, not twice
  EXPECT_EQ(cv.At(6, 5), kBlack);
  EXPECT_EQ(cv.At(6, 6), kWhite);
  // Five pixels on row 1 (columns 1 to 5) and five in column 6 (rows 1 to 5); the final point (6,
  // 6) is left out.
  EXPECT_EQ(cv.Count(kBlack), 10);
}

TEST(RasterLines, WidePensAreCentredWithRoundEnds) {
  Canvas cv(40, 20);
  cv.Pen(kPenSolid, 3, kBlack);
  cv.dc()->MoveTo(10, 10);
  cv.dc()->LineTo(30, 10);
  // Width 3 reaches one pixel to either side of the line: rows 9 to 11 and columns 9 to 31. Unlike
  // a thin line, a wide one covers its end point, here column 30, and its cap goes one pixel
  // further.
  EXPECT_EQ(cv.Map(8, 8, 33, 13, kBlack),
            ".........................\n"
            ".#######################.\n"
            ".#######################.\n"
            ".#######################.\n"
            ".........................\n");
  // An even width cannot be centred on a pixel row. The extra row goes above the line, so width 2
  // at y = 10 covers rows 9 and 10.
  Canvas two(40, 20);
  two.Pen(kPenSolid, 2, kBlack);
  two.dc()->MoveTo(10, 10);
  two.dc()->LineTo(20, 10);
  EXPECT_EQ(two.At(15, 9), kBlack);
  EXPECT_EQ(two.At(15, 10), kBlack);
  EXPECT_EQ(two.At(15, 11), kWhite);
  EXPECT_EQ(two.At(15, 8), kWhite);
}

TEST(RasterLines, WideXorPolylinePaintsEachPixelOnce) {
  Canvas cv(40, 40);
  cv.Pen(kPenSolid, 5, kWhite);
  cv.dc()->SetRop2(kRop2XorPen);
  // The path closes on its start, so two strokes overlap at each of the three corners. They come
  // out black only if the strokes are merged into one area before the raster operation is applied.
  DcPoint pts[] = {{5, 5}, {30, 5}, {30, 30}, {5, 5}};
  cv.dc()->Polyline(pts);
  // White XOR white is black; a pixel drawn twice would be white again.
  EXPECT_EQ(cv.At(30, 5), kBlack);
  EXPECT_EQ(cv.At(5, 5), kBlack);
  EXPECT_EQ(cv.At(18, 6), kBlack);
  EXPECT_EQ(cv.At(18, 18), kBlack);
}

TEST(RasterLines, DottedPenRunsThreeOnThreeOff) {
  // Grey tells untouched pixels apart from gaps that were painted in the white background colour.
  Canvas cv(30, 4, kGrey);
  cv.Pen(kPenDot, 0, kBlack);
  cv.dc()->SetBkColor(kWhite);
  cv.dc()->MoveTo(0, 1);
  cv.dc()->LineTo(13, 1);
  // The line has 13 pixels, 0 to 12: on at 0 to 2, 6 to 8 and 12, with gaps at 3 to 5 and 9 to 11.
  // Opaque mode paints the gaps; pixel 13 is the end point and stays grey.
  EXPECT_EQ(cv.Map(0, 1, 14, 2, kBlack), "###...###...#.\n");
  EXPECT_EQ(cv.Map(0, 1, 14, 2, kWhite), "...###...###..\n");
  cv.dc()->SetBkMode(kBkTransparent);
  cv.dc()->MoveTo(0, 2);
  cv.dc()->LineTo(13, 2);
  // In transparent mode the gaps keep the grey, and so does the undrawn end at column 13.
  EXPECT_EQ(cv.Map(0, 2, 14, 3, kGrey), "...###...###.#\n");
}

TEST(RasterLines, ClippedLinesTakeTheSameStepsAsWholeOnes) {
  // Lines from far outside, drawn under a clip, change exactly the pixels
  // that the whole line changes inside it: solid in copy mode (whose ends
  // inside the clip take the direct path), dotted, and under xor.
  std::mt19937 random(11);
  // near keeps a point inside the clip, which covers 10 to 49; far can put it hundreds of pixels
  // outside the 60 x 60 image.
  std::uniform_int_distribution<int> far(-300, 360), near(12, 48);
  struct Pen {
    int style;
    int32_t rop;
  } pens[] = {{kPenSolid, kRop2CopyPen}, {kPenDot, kRop2CopyPen}, {kPenSolid, kRop2XorPen}};
  for (const Pen& pen : pens) {
    for (int i = 0; i < 60; ++i) {
      // One line in three has both ends inside the clip. The others start anywhere in the far
      // range, and half of those end in a near column.
      bool inside = i % 3 == 0;
      DcPoint a{inside ? near(random) : far(random), inside ? near(random) : far(random)};
      DcPoint b{i % 2 ? near(random) : far(random), far(random)};
      if (inside) b = {near(random), near(random)};
      Canvas whole(60, 60), clipped(60, 60);
      for (Canvas* c : {&whole, &clipped}) {
        c->Pen(pen.style, 0, kBlack);
        c->dc()->SetRop2(pen.rop);
        c->dc()->SetBkMode(kBkTransparent);
      }
      clipped.dc()->IntersectClipRect(10, 10, 50, 50);
      const DcPoint line[2] = {a, b};
      whole.dc()->Polyline(line);
      // A clipped line may skip its steps outside the clip but must still count them: otherwise
      // its slope would round differently inside, or the dots would start afresh at the clip's
      // edge.
      clipped.dc()->Polyline(line);
      std::string w = whole.Map(10, 10, 50, 50, kWhite), c = clipped.Map(10, 10, 50, 50, kWhite);
      ASSERT_EQ(w, c) << pen.style << " " << pen.rop << " (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")";
      int outside = 0;
      // With the clip still set, reads outside it would return kDcInvalidColor rather than the
      // pixels this loop has to check.
      clipped.dc()->ResetClip();
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) outside += (x < 10 || x >= 50 || y < 10 || y >= 50) && clipped.At(x, y) != kWhite;
      EXPECT_EQ(outside, 0);
    }
  }
}

TEST(RasterLines, SolidLinesTakeTheStepsOfTheLineStepper) {
  // Solid copy-mode lines take paths of their own, with both ends inside
  // the clip and through it: every pixel and the damaged box are those of
  // StepLine's steps inside the clip.
  std::mt19937 random(23);
  constexpr int kSize = 160;
  std::uniform_int_distribution<int> at(0, kSize - 1), far(-200, kSize + 200), small(-3, 3);
  for (int i = 0; i < 3000; ++i) {
    // The first 1500 lines have both ends in the image and no clip; the rest are drawn through a
    // clip.
    const bool through = i >= 1500;
    DcPoint a{at(random), at(random)}, b{at(random), at(random)};
    // Very short lines, at most three pixels along either axis, including lines whose two ends
    // coincide.
    if (i % 4 == 1) b = {std::clamp(a.x + small(random), 0, kSize - 1), std::clamp(a.y + small(random), 0, kSize - 1)};
    if (i % 4 == 2) {  // near the diagonals, where most steps take the minor step
      int d = at(random) / 2;
      // small / 2 truncates to -1, 0 or 1, so before clamping the two axes differ in length by at
      // most one step.
      b = {std::clamp(a.x + (i % 8 < 4 ? d : -d) + small(random) / 2, 0, kSize - 1),
           std::clamp(a.y + (i % 3 ? d : -d), 0, kSize - 1)};
    }
    DcRect clip{0, 0, kSize, kSize};
    if (through) {
      // Odd i moves the start far out, and i not divisible by 3 moves the end. When i is divisible
      // by 6 both ends stay in the image, though the clip may still cut the line.
      if (i % 2) a = {far(random), far(random)};
      if (i % 3) b = {far(random), far(random)};
      if (i % 5 == 0) b.y = a.y;  // rows and columns cut by the clip too
      if (i % 5 == 1) b.x = a.x;
      // Left and top fall in 0 to 79, right and bottom in 80 to 159, so the clip is never empty.
      clip = {at(random) / 2, at(random) / 2, kSize / 2 + at(random) / 2, kSize / 2 + at(random) / 2};
    }
    QImage expected(kSize, kSize, QImage::Format_RGB32);
    expected.fill(QColor(255, 255, 255));
    QRect box;
    // The reference walks the whole line and drops the steps outside the clip, so clipping cannot
    // change which pixels it picks. box grows by one pixel per kept step and stays null when none
    // lands inside.
    StepLine(a.x, a.y, b.x, b.y, [&](int32_t x, int32_t y) {
      if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
      expected.setPixel(x, y, 0xFF000000u);
      box |= QRect(x, y, 1, 1);
    });
    WindowSurface surface;
    surface.Resize(kSize, kSize);
    surface.Image().fill(QColor(255, 255, 255));
    QRect damaged;
    // Set after the resize and the direct fill, so that just the line's damage is gathered. Damage
    // may arrive in several pieces; it is their union that must equal the box.
    surface.onDamage = [&](const QRect& r) { damaged |= r; };
    std::unique_ptr<DeviceContext> dc = CreateWindowDc(&surface);
    if (through) dc->IntersectClipRect(clip.left, clip.top, clip.right, clip.bottom);
    const DcPoint line[2] = {a, b};
    dc->Polyline(line);
    ASSERT_TRUE(surface.Image() == expected) << i << " (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")";
    ASSERT_EQ(damaged, box) << i << " (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")";
  }
}

TEST(RasterShapes, PieFilterKeepsThePixelsOfTheAngleRange) {
  // The cross-product test against the angles of the pixels themselves.
  std::mt19937 random(5);
  std::uniform_real_distribution<double> angle(0, 6.283185307179586), size(4, 40);
  for (int i = 0; i < 200; ++i) {
    // The centre lies halfway between columns 30 and 31 but exactly on row 29, so a horizontal
    // radial line runs through pixel positions and a vertical one between them.
    EllipseBox box{30.5, 29.0, size(random), size(random)};
    AngleRange range{angle(random), angle(random), false};
    // Radial lines along the rows and columns too.
    const double quarter = 1.5707963267948966;
    // The first eight ranges place their radial lines on the axes, where a point lying on the line
    // has a cross product of exactly zero and the choice of side matters.
    if (i < 8) range = {(i % 4) * quarter, i < 4 ? quarter : 3 * quarter, false};
    SpanSet all;
    // Starts from full rows, columns 0 to 60, so the filter has to cut spans at the radial lines
    // and not just keep or drop them whole.
    for (int y = 0; y < 60; ++y) all.Add(y, 0, 61);
    FilterByAngle(box, range, &all);
    std::vector<std::string> kept(60, std::string(61, '.'));
    for (const RasterSpan& s : all.Spans()) {
      for (int x = s.x0; x < s.x1; ++x) kept[s.y][x] = '#';
    }
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 61; ++x) {
        // The reference decides pixel by pixel from the pixel's own angle; the centre has no angle
        // and counts as inside.
        bool in = (x == box.cx && y == box.cy) || AngleInRange(range, ScreenAngle(box, x, y));
        ASSERT_EQ(kept[y][x] == '#', in) << i << " at " << x << "," << y;
      }
    }
  }
}

TEST(RasterShapes, RectangleCoversLeftToRightMinusOne) {
  Canvas cv(10, 8, kGrey);
  cv.dc()->Rectangle(2, 1, 7, 6);
  // Right and bottom are exclusive: (2, 1, 7, 6) covers columns 2 to 6 and rows 1 to 5, outline
  // included. The default brush fills the interior white.
  EXPECT_EQ(cv.Map(0, 0, 10, 8, kBlack),
            "..........\n"
            "..#####...\n"
            "..#...#...\n"
            "..#...#...\n"
            "..#...#...\n"
            "..#####...\n"
            "..........\n"
            "..........\n");
  EXPECT_EQ(cv.At(3, 2), kWhite);
}

TEST(RasterShapes, RectangleWithNullPenIsOnePixelSmaller) {
  Canvas cv(10, 8, kGrey);
  cv.dc()->SelectObject(cv.dc()->GetStockObject(kStockNullPen));
  cv.dc()->SelectObject(cv.dc()->GetStockObject(kStockBlackBrush));
  cv.dc()->Rectangle(2, 1, 7, 6);
  // Without a pen the right column and bottom row that the outline would take are not filled
  // either, which leaves 4 x 4 pixels instead of 5 x 5.
  EXPECT_EQ(cv.Map(0, 0, 10, 8, kBlack),
            "..........\n"
            "..####....\n"
            "..####....\n"
            "..####....\n"
            "..####....\n"
            "..........\n"
            "..........\n"
            "..........\n");
}

TEST(RasterShapes, InsideFramePenStaysInTheBox) {
  Canvas cv(20, 20, kGrey);
  cv.Pen(kPenInsideFrame, 3, kBlack);
  cv.dc()->SelectObject(cv.dc()->GetStockObject(kStockNullBrush));
  // The box covers columns 2 to 13 and rows 2 to 11. The 3-pixel frame grows inwards from its
  // edge, so the left side is columns 2 to 4 and column 5 is already the hollow interior.
  cv.dc()->Rectangle(2, 2, 14, 12);
  EXPECT_EQ(cv.At(2, 2), kBlack);
  EXPECT_EQ(cv.At(13, 11), kBlack);
  EXPECT_EQ(cv.At(1, 5), kGrey);
  EXPECT_EQ(cv.At(14, 5), kGrey);
  EXPECT_EQ(cv.At(4, 5), kBlack);
  EXPECT_EQ(cv.At(5, 5), kGrey);
}

TEST(RasterShapes, SmallEllipsesHaveTheirOutlineAndFill) {
  Canvas cv(12, 12, kGrey);
  DcObject red = cv.dc()->CreateSolidBrush(kRed);
  cv.Brush(red);
  cv.dc()->Ellipse(1, 1, 6, 6);  // a point: 5 x 5
  // The box is columns and rows 1 to 5. Twelve outline pixels and nine fill pixels make 21 of the
  // 25; the four corners stay untouched.
  EXPECT_EQ(cv.Map(0, 0, 7, 7, kBlack),
            ".......\n"
            "..###..\n"
            ".#...#.\n"
            ".#...#.\n"
            ".#...#.\n"
            "..###..\n"
            ".......\n");
  EXPECT_EQ(cv.Map(0, 0, 7, 7, kRed),
            ".......\n"
            ".......\n"
            "..###..\n"
            "..###..\n"
            "..###..\n"
            ".......\n"
            ".......\n");
}

TEST(RasterShapes, LargeEllipseIsSymmetricAndInsideItsBox) {
  Canvas cv(60, 50, kGrey);
  cv.dc()->SelectObject(cv.dc()->GetStockObject(kStockNullBrush));
  cv.dc()->Ellipse(5, 5, 46, 36);
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 60; ++x) {
      DcColor c = cv.At(x, y);
      if (c != kBlack) continue;
      EXPECT_TRUE(x >= 5 && x <= 45 && y >= 5 && y <= 35) << x << "," << y;
      // The figure spans columns 5 to 45 and rows 5 to 35, so its centre is (25, 20) and the
      // mirror of (x, y) is (50 - x, y) or (x, 40 - y).
      EXPECT_EQ(cv.At(50 - x, y), kBlack) << "mirror of " << x << "," << y;
      EXPECT_EQ(cv.At(x, 40 - y), kBlack) << "mirror of " << x << "," << y;
    }
  }
  EXPECT_EQ(cv.At(5, 20), kBlack);
  EXPECT_EQ(cv.At(45, 20), kBlack);
  EXPECT_EQ(cv.At(25, 5), kBlack);
  EXPECT_EQ(cv.At(25, 35), kBlack);
}

TEST(RasterShapes, HollowEllipsesPaintedRowByRowMatchTheGeneralOutline) {
  // A solid one-pixel pen in copy mode with a hollow brush paints the
  // outline straight into the pixels; an inside-frame pen of width 1 takes
  // the general way. Both must give the same pixels, clipped or not.
  struct Case {
    int32_t left, top, right, bottom;
    bool clip;
  };
  const Case cases[] = {
      {1, 1, 6, 6, false},  {5, 5, 46, 36, false},  {-20, -10, 40, 70, false}, {3, 2, 4, 9, false},
      {10, 4, 50, 44, true}, {5, 5, 46, 36, true}, {0, 0, 60, 50, false},
  };
  for (const Case& c : cases) {
    Canvas fast(60, 50, kGrey), general(60, 50, kGrey);
    fast.Pen(kPenSolid, 1, kBlack);
    general.Pen(kPenInsideFrame, 1, kBlack);
    for (Canvas* cv : {&fast, &general}) {
      cv->dc()->SelectObject(cv->dc()->GetStockObject(kStockNullBrush));
      // The clip cuts through the figures on some sides, so the direct painter has to stop its
      // rows and columns at the same pixels as the general one.
      if (c.clip) cv->dc()->IntersectClipRect(12, 9, 41, 30);
      cv->dc()->Ellipse(c.left, c.top, c.right, c.bottom);
    }
    EXPECT_EQ(fast.Map(0, 0, 60, 50, kBlack), general.Map(0, 0, 60, 50, kBlack))
        << c.left << "," << c.top << "," << c.right << "," << c.bottom << (c.clip ? " clipped" : "");
    // Two blank images would also compare equal, so at least one outline pixel must have been
    // drawn.
    EXPECT_GT(fast.Count(kBlack), 0) << c.left << "," << c.top;
  }
}

TEST(RasterShapes, PolygonFillModes) {
  // A pentagram: the centre is outside under alternate, inside under winding.
  DcPoint star[] = {{50, 5}, {79, 95}, {2, 39}, {98, 39}, {21, 95}};
  for (int mode : {kFillAlternate, kFillWinding}) {
    Canvas cv(100, 100);
    cv.dc()->SelectObject(cv.dc()->GetStockObject(kStockNullPen));
    DcObject brush = cv.dc()->CreateSolidBrush(kRed);
    cv.Brush(brush);
    cv.dc()->SetPolyFillMode(mode);
    cv.dc()->Polygon(star);
    // The star's line winds twice around the centre: an even number of crossings is outside under
    // alternate, a nonzero winding is inside. The tip at (50, 20) is wound once and is filled in
    // both modes.
    EXPECT_EQ(cv.At(50, 55), mode == kFillAlternate ? kWhite : kRed);
    EXPECT_EQ(cv.At(50, 20), kRed);
  }
  // The right and bottom edges of a polygon are outside.
  Canvas sq(20, 20);
  sq.dc()->SelectObject(sq.dc()->GetStockObject(kStockNullPen));
  sq.dc()->SelectObject(sq.dc()->GetStockObject(kStockBlackBrush));
  DcPoint box[] = {{2, 2}, {10, 2}, {10, 8}, {2, 8}};
  sq.dc()->Polygon(box);
  // Columns 2 to 9 and rows 2 to 7. A null-pen Rectangle with the same corners would be one pixel
  // smaller in each direction, so the two calls are not interchangeable.
  EXPECT_EQ(sq.Count(kBlack), 8 * 6);
  EXPECT_EQ(sq.At(9, 7), kBlack);
  EXPECT_EQ(sq.At(10, 7), kWhite);
  EXPECT_EQ(sq.At(9, 8), kWhite);
}

TEST(RasterShapes, PieAndChordRunCounterClockwiseFromTheStartPoint) {
  // A quarter from the right (start) to the top (end) of the circle.
  Canvas pie(42, 42);
  pie.dc()->SelectObject(pie.dc()->GetStockObject(kStockBlackBrush));
  // The circle's centre is (20, 20). The start (40, 20) is to its right and the end (20, 0) above
  // it; counter-clockwise is as seen on the screen, where y grows downwards.
  pie.dc()->Pie(0, 0, 41, 41, 40, 20, 20, 0);
  EXPECT_EQ(pie.At(28, 12), kBlack);   // upper right: inside
  EXPECT_EQ(pie.At(12, 12), kWhite);   // upper left
  EXPECT_EQ(pie.At(28, 28), kWhite);   // lower right
  // The other way round covers three quarters.
  Canvas rev(42, 42);
  rev.dc()->SelectObject(rev.dc()->GetStockObject(kStockBlackBrush));
  // Swapping the two points selects the rest of the circle, because the direction of travel stays
  // the same.
  rev.dc()->Pie(0, 0, 41, 41, 20, 0, 40, 20);
  EXPECT_EQ(rev.At(28, 12), kWhite);
  EXPECT_EQ(rev.At(12, 12), kBlack);
  EXPECT_EQ(rev.At(28, 28), kBlack);
  // A chord leaves out the triangle between the centre and the ends.
  Canvas chord(42, 42);
  chord.dc()->SelectObject(chord.dc()->GetStockObject(kStockBlackBrush));
  // The chord runs from (40, 20) to (20, 0), the line x - y = 20. Point (33, 7) gives 26 and lies
  // between line and curve; (24, 16) gives 8 and lies on the centre's side.
  chord.dc()->Chord(0, 0, 41, 41, 40, 20, 20, 0);
  EXPECT_EQ(chord.At(33, 7), kBlack);
  EXPECT_EQ(chord.At(24, 16), kWhite);
  // An arc draws only the curve.
  Canvas arc(42, 42);
  // Both end points of the arc are drawn here, (40, 20) and (20, 0), unlike the last pixel of a
  // thin line.
  arc.dc()->Arc(0, 0, 41, 41, 40, 20, 20, 0);
  EXPECT_EQ(arc.At(40, 20), kBlack);
  EXPECT_EQ(arc.At(20, 0), kBlack);
  EXPECT_EQ(arc.At(0, 20), kWhite);
  EXPECT_EQ(arc.At(20, 40), kWhite);
}

TEST(RasterRops, PenRasterOperationsOnEachChannel) {
  // In red and green, pen and destination between them hold all four pairs of bits, so a wrong
  // operation shows up. For red, F0 AND CC is C0 and (NOT F0) OR CC is CF.
  constexpr DcColor kPen = DcRgb(0xF0, 0x0F, 0xAA);
  constexpr DcColor kDest = DcRgb(0xCC, 0x33, 0x55);
  struct Case {
    int rop2;
    DcColor expected;
  } cases[] = {
      {kRop2CopyPen, kPen},
      {kRop2MaskPen, DcRgb(0xC0, 0x03, 0x00)},
      {kRop2MergePen, DcRgb(0xFC, 0x3F, 0xFF)},
      {kRop2NotXorPen, DcRgb(0xC3, 0xC3, 0x00)},
      {kRop2MergeNotPen, DcRgb(0xCF, 0xF3, 0x55)},
      {kRop2XorPen, DcRgb(0x3C, 0x3C, 0xFF)},
      {kRop2Not, DcRgb(0x33, 0xCC, 0xAA)},
      {kRop2Nop, kDest},
      {kRop2Black, kBlack},
      {kRop2White, kWhite},
  };
  for (const Case& c : cases) {
    Canvas cv(4, 4, kDest);
    cv.Pen(kPenSolid, 0, kPen);
    cv.dc()->SetRop2(c.rop2);
    cv.dc()->MoveTo(0, 1);
    cv.dc()->LineTo(3, 1);
    EXPECT_EQ(cv.At(1, 1), c.expected) << "rop2 " << c.rop2;
    EXPECT_EQ(cv.At(1, 2), kDest);
  }
}

TEST(RasterBrushes, DiagonalCrossHatchFollowsTheBrushOrigin) {
  Canvas cv(16, 16, kGrey);
  DcObject hatch = cv.dc()->CreateHatchBrush(kHatchDiagonalCross, kBlack);
  cv.Brush(hatch);
  cv.dc()->SelectObject(cv.dc()->GetStockObject(kStockNullPen));
  cv.dc()->SetBkMode(kBkTransparent);
  cv.dc()->SetBrushOrg(3, 2);
  // With a null pen the last column and row are left out, so 17 is needed to fill all 16.
  cv.dc()->Rectangle(0, 0, 17, 17);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The pattern cell starts at the brush origin and repeats every eight pixels. The mask also
      // wraps negative offsets: x = 0 gives (0 - 3) & 7 = 5.
      int cx = (x - 3) & 7, cy = (y - 2) & 7;
      bool on = cx == cy || cx == 7 - cy;
      EXPECT_EQ(cv.At(x, y), on ? kBlack : kGrey) << x << "," << y;
    }
  }
  // Opaque: the gaps take the background colour.
  Canvas op(8, 8, kGrey);
  DcObject h2 = op.dc()->CreateHatchBrush(kHatchDiagonalCross, kBlack);
  op.Brush(h2);
  op.dc()->SelectObject(op.dc()->GetStockObject(kStockNullPen));
  op.dc()->Rectangle(0, 0, 9, 9);
  EXPECT_EQ(op.At(1, 0), kWhite);
  EXPECT_EQ(op.At(0, 0), kBlack);
}

TEST(RasterBrushes, PatternBrushUsesTextColourForZeroBits) {
  Canvas cv(8, 8);
  // The high bit is the leftmost pixel. 0xF0 gives four 1 bits, painted in the background colour,
  // then four 0 bits in the text colour; the lower four rows swap the halves.
  const uint8_t rows[8] = {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F};
  DcObject brush = cv.dc()->CreatePatternBrush(rows);
  cv.dc()->SetTextColor(kRed);
  cv.dc()->SetBkColor(kGrey);
  DcRect all{0, 0, 8, 8};
  // FillRect takes the brush as an argument, without selecting it, and covers the whole 8 x 8 area
  // up to its exclusive right and bottom edges.
  cv.dc()->FillRect(all, brush);
  EXPECT_EQ(cv.At(0, 0), kGrey);
  EXPECT_EQ(cv.At(7, 0), kRed);
  EXPECT_EQ(cv.At(0, 7), kRed);
  EXPECT_EQ(cv.At(7, 7), kGrey);
  cv.dc()->DeleteObject(brush);
}

TEST(RasterState, SaveAndRestoreBringBackEverything) {
  Canvas cv(20, 20);
  DeviceContext* dc = cv.dc();
  DcObject pen = dc->CreatePen(kPenSolid, 0, kRed);
  int level = dc->SaveDc();
  EXPECT_EQ(level, 1);
  dc->SelectObject(pen);
  dc->SetRop2(kRop2XorPen);
  dc->SetTextColor(kRed);
  dc->SetBkMode(kBkTransparent);
  dc->IntersectClipRect(0, 0, 5, 5);
  dc->SetWindowOrg(3, 3);
  // The second level holds the XOR state. RestoreDc(-1) goes back one level and so drops just the
  // mask operation; RestoreDc(level) then returns to the state before the first save.
  EXPECT_EQ(dc->SaveDc(), 2);
  dc->SetRop2(kRop2MaskPen);
  EXPECT_TRUE(dc->RestoreDc(-1));
  EXPECT_EQ(dc->GetRop2(), kRop2XorPen);
  EXPECT_TRUE(dc->RestoreDc(level));
  EXPECT_EQ(dc->GetRop2(), kRop2CopyPen);
  EXPECT_EQ(dc->GetTextColor(), kBlack);
  EXPECT_EQ(dc->GetBkMode(), kBkOpaque);
  EXPECT_NE(dc->GetCurrentObject(kDcObjectPen), pen);
  EXPECT_EQ(dc->GetMapping().windowOrigin.x, 0);
  DcRect clip;
  dc->GetClipBox(&clip);
  EXPECT_EQ(clip.right, 20);
  // A restore uses up the level it returns to. Both levels are gone by now, so an absolute and a
  // relative restore each fail.
  EXPECT_FALSE(dc->RestoreDc(1));
  EXPECT_FALSE(dc->RestoreDc(-1));
  // The restore put the earlier pen back, so this one is no longer selected and can be deleted.
  EXPECT_TRUE(dc->DeleteObject(pen));
}

TEST(RasterState, ClipAndMappingMoveAndLimitTheDrawing) {
  Canvas cv(20, 20);
  DeviceContext* dc = cv.dc();
  dc->SetWindowOrg(5, 5);  // logical (5, 5) is device (0, 0)
  // The clip is given in logical units: with the origin at (5, 5) it is device (0, 0) to (4, 4),
  // which is why 25 pixels are black at the end.
  dc->IntersectClipRect(5, 5, 10, 10);
  dc->SelectObject(dc->GetStockObject(kStockBlackBrush));
  dc->SelectObject(dc->GetStockObject(kStockNullPen));
  dc->Rectangle(0, 0, 30, 30);
  EXPECT_EQ(dc->GetPixel(9, 9), kBlack);              // logical, device (4, 4)
  EXPECT_EQ(dc->GetPixel(10, 10), kDcInvalidColor);  // outside the clip
  dc->SetWindowOrg(0, 0);
  dc->ResetClip();
  EXPECT_EQ(cv.Count(kBlack), 25);
  EXPECT_EQ(cv.At(4, 4), kBlack);
  EXPECT_EQ(cv.At(5, 5), kWhite);
}

TEST(RasterState, AnisotropicMappingScales) {
  Canvas cv(40, 40);
  DeviceContext* dc = cv.dc();
  dc->SetMapMode(kMapAnisotropic);
  dc->SetWindowExt(10, 10);
  dc->SetViewportExt(20, 20);
  dc->SelectObject(dc->GetStockObject(kStockBlackBrush));
  dc->SelectObject(dc->GetStockObject(kStockNullPen));
  dc->Rectangle(1, 1, 6, 6);  // device (2, 2, 12, 12), null pen: 9 x 9
  // Back to one unit per pixel before reading; under the scaled mapping Count and At would look at
  // the wrong pixels.
  dc->SetMapMode(kMapText);
  EXPECT_EQ(cv.Count(kBlack), 81);
  EXPECT_EQ(cv.At(2, 2), kBlack);
  EXPECT_EQ(cv.At(10, 10), kBlack);
  EXPECT_EQ(cv.At(11, 11), kWhite);
}

TEST(RasterBlits, RasterOperationsOfBlits) {
  Canvas src(4, 1);
  src.dc()->SetPixel(0, 0, kBlack);
  src.dc()->SetPixel(1, 0, kRed);
  src.dc()->SetPixel(2, 0, kWhite);
  src.dc()->SetPixel(3, 0, kGrey);
  struct Case {
    uint32_t rop;
    DcColor dest;
    DcColor expected[4];
  } cases[] = {
      {kRopSrcCopy, kGrey, {kBlack, kRed, kWhite, kGrey}},
      {kRopSrcAnd, DcRgb(0, 255, 255), {kBlack, kBlack, DcRgb(0, 255, 255), DcRgb(0, 128, 128)}},
      {kRopSrcPaint, DcRgb(0, 0, 255), {DcRgb(0, 0, 255), DcRgb(255, 0, 255), kWhite, DcRgb(128, 128, 255)}},
      {kRopDstInvert, kBlack, {kWhite, kWhite, kWhite, kWhite}},
  };
  // The operations work on each channel's bits. Red AND cyan (0, 255, 255) is black, and grey OR
  // blue is (128, 128, 255). The invert ignores the source, so its four results are equal.
  for (const Case& c : cases) {
    Canvas dst(4, 1, c.dest);
    dst.dc()->BitBlt(0, 0, 4, 1, src.dc(), 0, 0, c.rop);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, 0), c.expected[x]) << std::hex << c.rop << " x " << x;
  }
}

TEST(RasterBlits, StippleKeepsDestinationWhereThePatternIsSet) {
  // D AND (P OR S): with a black text colour and a white background, 1 bits of
  // the pattern keep the destination and 0 bits take D AND S.
  Canvas src(8, 1, kRed);
  Canvas dst(8, 1, DcRgb(0, 255, 0));
  // 0xAA alternates 1 and 0 from the left. Pixel 0 has a white pattern bit and keeps the green;
  // pixel 1 has a black one and becomes green AND red, which is black.
  const uint8_t rows[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  DcObject brush = dst.dc()->CreatePatternBrush(rows);
  dst.Brush(brush);
  dst.dc()->SetTextColor(kBlack);
  dst.dc()->SetBkColor(kWhite);
  dst.dc()->BitBlt(0, 0, 8, 1, src.dc(), 0, 0, kRopPatOrSrcAndDst);
  EXPECT_EQ(dst.At(0, 0), DcRgb(0, 255, 0));
  EXPECT_EQ(dst.At(1, 0), kBlack);
}

TEST(RasterBlits, OverlappingBlitWithinOneImageMovesThePixels) {
  Canvas cv(10, 1);
  for (int x = 0; x < 10; ++x) cv.dc()->SetPixel(x, 0, DcRgb(x * 20, 0, 0));
  // Source columns 0 to 7 land on 2 to 9 of the same image. A plain left-to-right copy would read
  // pixels it had just overwritten: column 4 would get 0 instead of 40.
  cv.dc()->BitBlt(2, 0, 8, 1, cv.dc(), 0, 0, kRopSrcCopy);
  for (int x = 2; x < 10; ++x) EXPECT_EQ(cv.At(x, 0), DcRgb((x - 2) * 20, 0, 0));
}

TEST(RasterBlits, StretchDoublesAndMirrors) {
  Canvas src(2, 1);
  src.dc()->SetPixel(0, 0, kBlack);
  src.dc()->SetPixel(1, 0, kRed);
  Canvas dst(4, 1);
  dst.dc()->StretchBlt(0, 0, 4, 1, src.dc(), 0, 0, 2, 1, kRopSrcCopy);
  EXPECT_EQ(dst.Map(0, 0, 4, 1, kBlack), "##..\n");
  EXPECT_EQ(dst.Map(0, 0, 4, 1, kRed), "..##\n");
  Canvas mir(2, 1);
  // A negative width mirrors: starting at x = 2 and running left, source column 0 lands on column
  // 1 and source column 1 on column 0.
  mir.dc()->StretchBlt(2, 0, -2, 1, src.dc(), 0, 0, 2, 1, kRopSrcCopy);
  EXPECT_EQ(mir.At(0, 0), kRed);
  EXPECT_EQ(mir.At(1, 0), kBlack);
}

TEST(RasterText, TextOutUsesTheTextColourInsideItsCell) {
  Canvas cv(120, 40);
  DcLogFont lf{};
  lf.height = -16;
  lf.weight = 700;
  lf.pitchAndFamily = kPitchVariable | kFamilySwiss;
  DcObject font = cv.dc()->CreateFontIndirect(lf);
  cv.dc()->SelectObject(font);
  cv.dc()->SetTextColor(kRed);
  // The pen is black so that text drawn in the pen's colour by mistake would show up as black
  // pixels below.
  cv.Pen(kPenSolid, 0, kBlack);
  cv.dc()->SetBkMode(kBkTransparent);
  DcTextMetrics tm;
  ASSERT_TRUE(cv.dc()->GetTextMetrics(&tm));
  EXPECT_EQ(tm.height, tm.ascent + tm.descent);
  EXPECT_GE(tm.height, 16);
  DcSize size;
  cv.dc()->GetTextExtentPoint("HHH", &size);
  EXPECT_GT(size.cx, 0);
  cv.dc()->TextOut(10, 5, "HHH");
  int reds = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) {
      DcColor c = cv.At(x, y);
      if (c == kWhite) continue;
      EXPECT_NE(c, kBlack);
      EXPECT_TRUE(x >= 10 && x < 10 + size.cx && y >= 5 && y < 5 + tm.height) << x << "," << y;
      // Blends of red and white at the edges of the letters are allowed, but they do not count
      // towards the pure red pixels required.
      reds += c == kRed;
    }
  }
  EXPECT_GT(reds, 20);
  // Canvas does not know about this font, so it is replaced by a stock font and deleted here.
  cv.dc()->SelectObject(cv.dc()->GetStockObject(kStockSystemFont));
  cv.dc()->DeleteObject(font);
}

TEST(RasterText, ExtentsFitWholeCharacters) {
  std::unique_ptr<DeviceContext> dc = CreateMeasureDc();
  std::string text = "a\xC3\xA9z";  // a, e acute (two bytes), z
  std::vector<int32_t> extents(text.size());
  int32_t fit = -1;
  DcSize size;
  ASSERT_TRUE(dc->GetTextExtentExPoint(text, 1 << 20, &fit, extents, &size));
  // Fit and extents count bytes, not characters: the text has three characters but four bytes.
  // Both bytes of the accented letter carry the same cumulative width, and the last entry equals
  // the total width.
  EXPECT_EQ(fit, 4);
  EXPECT_EQ(extents[1], extents[2]);
  EXPECT_EQ(extents[3], size.cx);
  EXPECT_LT(extents[0], extents[1]);
  // One unit less than the width through the second character leaves room for the first alone.
  ASSERT_TRUE(dc->GetTextExtentExPoint(text, extents[1] - 1, &fit, extents, &size));
  EXPECT_EQ(fit, 1);  // the two bytes of the e are never split
  DcRect r{5, 5, 6, 6};
  // With the calculate flag the rectangle is an output: it starts as 1 x 1 and is resized to the
  // text, and the return value is its height.
  int32_t h = dc->DrawText("-0.123456", &r, kDtSingleLine | kDtNoPrefix | kDtCalcRect);
  EXPECT_EQ(r.bottom - r.top, h);
  EXPECT_GT(r.right - r.left, 20);
  EXPECT_EQ(dc->GetDeviceCaps(kCapLogPixelsX), ScreenDpi());
}

TEST(RasterText, SymbolCharsetDrawsTheMathCharacter) {
  std::unique_ptr<DeviceContext> dc = CreateMeasureDc();
  DcLogFont lf{};
  lf.height = -20;
  lf.charSet = kCharsetSymbol;
  DcObject font = dc->CreateFontIndirect(lf);
  dc->SelectObject(font);
  DcSize pi, space;
  dc->GetTextExtentPoint("p", &pi);      // code 0x70 is pi
  // A lone 0xA5 is not valid UTF-8, so with the symbol character set the byte has to be taken as a
  // character code by itself.
  dc->GetTextExtentPoint("\xA5", &space);  // infinity
  EXPECT_GT(pi.cx, 0);
  EXPECT_GT(space.cx, 0);
  dc->SelectObject(dc->GetStockObject(kStockSystemFont));
  dc->DeleteObject(font);
}

TEST(RasterObjects, HandlesAndBitmapSelection) {
  // Objects left by other code are allowed for by comparing with this starting count. Both
  // contexts are still open at the final comparison, so they must not add to it.
  int32_t live = LiveDrawObjects();
  std::unique_ptr<DeviceContext> a = CreateMemoryDc();
  std::unique_ptr<DeviceContext> b = a->CreateCompatibleDc();
  DcObject bmp = a->CreateCompatibleBitmap(8, 4);
  ASSERT_NE(bmp, 0u);
  EXPECT_EQ(a->GetObjectType(bmp), kDcObjectBitmap);
  DcObject old = a->SelectObject(bmp);
  // Selecting returns the object that was replaced; a nonzero result shows that a new memory
  // context already holds a bitmap.
  EXPECT_NE(old, 0u);
  EXPECT_EQ(b->SelectObject(bmp), 0u);  // held by a
  EXPECT_FALSE(a->DeleteObject(bmp));   // still selected
  // The memory context takes its size from the selected bitmap, which is 8 pixels wide.
  EXPECT_EQ(a->GetDeviceCaps(kCapHorzRes), 8);
  a->SelectObject(old);
  EXPECT_TRUE(a->DeleteObject(bmp));
  EXPECT_EQ(a->GetObjectType(bmp), kDcObjectNone);
  EXPECT_FALSE(a->DeleteObject(bmp));
  DcObject pen = a->CreatePen(kPenSolid, 1, kRed);
  EXPECT_NE(pen, bmp);  // a reused slot gets a new handle
  a->DeleteObject(pen);
  // Deleting a stock object reports success but has no effect: the handle is still a pen
  // afterwards.
  EXPECT_TRUE(a->DeleteObject(a->GetStockObject(kStockBlackPen)));
  EXPECT_EQ(a->GetObjectType(a->GetStockObject(kStockBlackPen)), kDcObjectPen);
  EXPECT_EQ(LiveDrawObjects(), live);
}

TEST(RasterObjects, FaultPlanFailsCreations) {
  std::unique_ptr<DeviceContext> dc = CreateMemoryDc();
  {
    // Each counter makes that many creations of its kind fail, after which creation works again.
    // The inner block ends the plan before the last check.
    ScopedDcFaults faults({.failBitmaps = 1, .failMemoryDcs = 1, .failObjects = 1});
    EXPECT_EQ(dc->CreateCompatibleBitmap(4, 4), 0u);
    EXPECT_EQ(dc->CreateCompatibleDc(), nullptr);
    EXPECT_EQ(dc->CreatePen(kPenSolid, 0, kRed), 0u);
    DcObject again = dc->CreateCompatibleBitmap(4, 4);  // only the first failed
    EXPECT_NE(again, 0u);
    dc->DeleteObject(again);
  }
  // Fails because of the zero width, as no fault plan is in force any more.
  EXPECT_EQ(dc->CreateCompatibleBitmap(0, 4), 0u);
}

TEST(RasterWindow, DrawingOnTheWindowReportsTheChangedArea) {
  WindowSurface surface;
  surface.Resize(50, 40);
  QRect damaged;
  surface.onDamage = [&](const QRect& r) { damaged |= r; };
  std::unique_ptr<DeviceContext> dc = CreateWindowDc(&surface);
  dc->MoveTo(10, 10);
  dc->LineTo(20, 15);
  // The line draws columns 10 to 19, since its end point is left out, and rows 10 to 15: a box 10
  // wide and 6 high.
  EXPECT_EQ(damaged, QRect(10, 10, 10, 6));
  EXPECT_EQ(dc->GetPixel(10, 10), kBlack);
  // The context stays open across the resize and must go on with the surface's resized image. Old
  // pixels keep their place and new columns are white.
  surface.Resize(60, 40);
  EXPECT_EQ(dc->GetPixel(10, 10), kBlack);  // kept across the resize
  EXPECT_EQ(dc->GetPixel(55, 10), kWhite);
}

}  // namespace

namespace {

TEST(SurfaceWidget, DrawingOnTheWindowContextReachesTheScreen) {
  SurfaceWidget widget;
  widget.resize(60, 40);
  widget.show();
  // Lets the show and resize events take effect before anything is drawn on the widget's surface.
  QApplication::processEvents();
  std::unique_ptr<DeviceContext> dc = CreateWindowDc(&widget.Surface());
  DcObject red = dc->CreateSolidBrush(DcRgb(255, 0, 0));
  // The fill covers 10 to 19 both ways, so (15, 15) is inside it and (25, 15) is still the white
  // background.
  dc->FillRect({10, 10, 20, 20}, red);
  dc->DeleteObject(red);
  QApplication::processEvents();
  QImage shown = widget.grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(15, 15)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(shown.pixel(25, 15)), QColor(255, 255, 255));
  widget.resize(80, 50);
  QApplication::processEvents();
  EXPECT_EQ(widget.Surface().Image().width(), 80);
  EXPECT_EQ(dc->GetPixel(15, 15), DcRgb(255, 0, 0));  // kept across the resize
}

}  // namespace
