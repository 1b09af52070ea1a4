// A circle's and a segment's figure with its pen in one call
// (OutlineEllipse, PolylineWithPen) on the raster back end, which makes no
// pen, against the general way (the base class's body: make the pen, save,
// select, draw, restore, delete), over random figures and context states.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/raster_dc.h"
#include "platform/raster_dc_qt.h"

namespace {

constexpr int kImageWidth = 240, kImageHeight = 180;

enum PenFigure { kOutlineEllipse, kSegment };

struct PenCase {
  PenFigure figure;
  int32_t left, top, right, bottom;  // the ellipse's box, or the segment's ends
  bool clippedAway;                  // a segment passing no points
  DcLogPen pen;
  DcRect clip;  // none when empty
  bool scaled;
};

struct PenDrawn {
  QImage image;
  std::vector<QRect> damage;
  bool result;
  bool ownObjectsSelected;
  int32_t rop2;
  DcPoint position;
  int32_t liveChange;
  int32_t faultsLeft;
};

std::string Describe(const PenCase& c, int32_t failObjects) {
  return std::string(c.figure == kOutlineEllipse ? "ellipse " : "segment ") + std::to_string(c.left) + "," +
         std::to_string(c.top) + "," + std::to_string(c.right) + "," + std::to_string(c.bottom) +
         (c.clippedAway ? " away" : "") + " pen " + std::to_string(c.pen.style) + "/" +
         std::to_string(c.pen.width) + " clip " + std::to_string(c.clip.left) + "," + std::to_string(c.clip.top) +
         "," + std::to_string(c.clip.right) + "," + std::to_string(c.clip.bottom) + (c.scaled ? " scaled" : "") +
         " faults " + std::to_string(failObjects);
}

// The figure over a state of its own (a dashed pen, a hatched brush, XOR
// mode, a current position), then an ellipse and a line in that state,
// which show whether it came back.
PenDrawn DrawWithPen(const PenCase& c, bool generalWay, int32_t failObjects) {
  WindowSurface surface;
  surface.Resize(kImageWidth, kImageHeight);
  surface.Image().fill(QColor(90, 140, 200));
  PenDrawn out{};
  surface.onDamage = [&out](const QRect& r) { out.damage.push_back(r); };
  std::unique_ptr<DeviceContext> dc = CreateWindowDc(&surface);
  DcObject pen = dc->CreatePen(kPenDash, 0, DcRgb(10, 200, 10));
  DcObject brush = dc->CreateHatchBrush(kHatchDiagonalCross, DcRgb(120, 0, 120));
  dc->SelectObject(pen);
  dc->SelectObject(brush);
  dc->SetRop2(kRop2XorPen);
  dc->MoveTo(17, 23);
  if (c.clip.right > c.clip.left) dc->IntersectClipRect(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
  if (c.scaled) {
    dc->SetMapMode(kMapAnisotropic);
    dc->SetWindowExt(3, 2);
    dc->SetViewportExt(2, 3);
  }
  const DcPoint ends[2] = {{c.left, c.top}, {c.right, c.bottom}};
  const std::span<const DcPoint> points(ends, c.clippedAway ? 0 : 2);
  const int32_t live = LiveDrawObjects();
  {
    ScopedDcFaults faults({.failObjects = failObjects});
    if (c.figure == kOutlineEllipse) {
      out.result = generalWay ? dc->DeviceContext::OutlineEllipse(c.left, c.top, c.right, c.bottom, c.pen)
                              : dc->OutlineEllipse(c.left, c.top, c.right, c.bottom, c.pen);
    } else {
      out.result = generalWay ? dc->DeviceContext::PolylineWithPen(points, c.pen) : dc->PolylineWithPen(points, c.pen);
    }
    out.faultsLeft = CurrentDcFaultPlan().failObjects;
  }
  out.liveChange = LiveDrawObjects() - live;
  out.rop2 = dc->GetRop2();
  out.position = dc->GetCurrentPosition();
  out.ownObjectsSelected = dc->GetCurrentObject(kDcObjectPen) == pen && dc->GetCurrentObject(kDcObjectBrush) == brush;
  dc->Ellipse(c.left - 3, c.top + 2, c.right + 4, c.bottom + 5);
  dc->LineTo(c.right, c.bottom);
  dc->SelectObject(dc->GetStockObject(kStockBlackPen));
  dc->SelectObject(dc->GetStockObject(kStockWhiteBrush));
  dc->DeleteObject(pen);
  dc->DeleteObject(brush);
  out.image = surface.Image().copy();
  return out;
}

::testing::AssertionResult SameAsTheGeneralWay(const PenCase& c, int32_t failObjects = 0) {
  const PenDrawn direct = DrawWithPen(c, false, failObjects), general = DrawWithPen(c, true, failObjects);
  const std::string what = Describe(c, failObjects);
  if (direct.result != general.result) return ::testing::AssertionFailure() << "result differs: " << what;
  if (direct.image != general.image) return ::testing::AssertionFailure() << "pixels differ: " << what;
  if (direct.damage != general.damage) return ::testing::AssertionFailure() << "damage differs: " << what;
  if (direct.rop2 != general.rop2 || direct.ownObjectsSelected != general.ownObjectsSelected ||
      direct.position.x != general.position.x || direct.position.y != general.position.y ||
      direct.liveChange != general.liveChange || direct.faultsLeft != general.faultsLeft) {
    return ::testing::AssertionFailure() << "state differs: " << what;
  }
  return ::testing::AssertionSuccess();
}

TEST(PenFigures, DrawTheGeneralWaysPixelsDamageAndStateWithoutTheirPen) {
  // Circles and segments with the pens an object takes (one pixel, thick,
  // picked, dotted, dashed) and values NewPen corrects, colours with high
  // bits, tiny to large, across the image's edges and clips, under a
  // scaled mapping; segments of every slope and clipped away.
  std::mt19937 random(31);
  auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  const DcLogPen pens[] = {{kPenSolid, 0, 0}, {kPenSolid, 3, 0},      {kPenSolid, 2, 0},  {kPenDot, 0, 0},
                           {kPenDash, 0, 0},  {kPenInsideFrame, 4, 0}, {kPenSolid, -2, 0}, {99, 1, 0}};
  for (int i = 0; i < 1600; ++i) {
    PenCase c{};
    c.figure = i % 2 == 0 ? kOutlineEllipse : kSegment;
    const int32_t cx = in(-20, kImageWidth + 20), cy = in(-20, kImageHeight + 20);
    if (c.figure == kOutlineEllipse) {
      const int32_t r = in(0, 4) == 0 ? in(0, 3) : in(3, 120);
      c.left = cx - r;
      c.top = cy - r;
      c.right = cx + r + in(0, 1);
      c.bottom = cy + r + in(0, 1);
    } else {
      c.left = cx;
      c.top = cy;
      c.right = in(0, 5) == 0 ? cx : in(-40, kImageWidth + 40);
      c.bottom = in(0, 5) == 0 ? cy : in(-40, kImageHeight + 40);
      c.clippedAway = in(0, 9) == 0;
    }
    c.pen = pens[in(0, 7)];
    c.pen.color = static_cast<DcColor>(in(0, 0xFFFFFF)) | (in(0, 3) == 0 ? 0x01000000u : 0u);
    if (in(0, 2) == 0) {
      const int32_t x = in(-5, kImageWidth), y = in(-5, kImageHeight);
      c.clip = {x, y, x + in(1, 100), y + in(1, 100)};
    }
    c.scaled = in(0, 9) == 0;
    ASSERT_TRUE(SameAsTheGeneralWay(c));
  }
}

TEST(PenFigures, APenThatCannotBeMadeDrawsNothingAndCountsAsTheGeneralWay) {
  struct FaultCase {
    int32_t failObjects;  // the plan: fail the next n creations, every one (-1), none (0)
    bool draws;
  };
  // Two to fail leaves the counter at one, as the general way does.
  const FaultCase faults[] = {{1, false}, {2, false}, {-1, false}, {0, true}};
  const PenCase figures[] = {
      {kOutlineEllipse, 40, 30, 90, 80, false, {kPenSolid, 0, DcRgb(200, 30, 60)}, {}, false},
      {kSegment, 10, 20, 150, 90, false, {kPenSolid, 3, DcRgb(200, 30, 60)}, {}, false},
      {kSegment, 10, 20, 150, 90, true, {kPenDot, 0, DcRgb(200, 30, 60)}, {}, false},
  };
  for (const PenCase& c : figures) {
    for (const FaultCase& f : faults) {
      EXPECT_TRUE(SameAsTheGeneralWay(c, f.failObjects));
      EXPECT_EQ(DrawWithPen(c, false, f.failObjects).result, f.draws) << Describe(c, f.failObjects);
    }
  }
}

}  // namespace
