// Polygon interiors, text-like objects and action buttons drawn through the
// view.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "tests/winport/test_view.h"
#include "text/markup/line_stack.h"
#include "text/sketch/text_width.h"
#include "winport/polygon_text_button_renderers.h"
#include "winport/render_framework.h"

namespace {

constexpr ColorRef kGreen = Rgb(0, 200, 0);
constexpr ColorRef kBlue = Rgb(0, 0, 255);
constexpr ColorRef kCyan = Rgb(0, 255, 255);
constexpr ColorRef kMagenta = Rgb(255, 0, 255);
constexpr ColorRef kRed = Rgb(255, 0, 0);
constexpr ColorRef kSilver = Rgb(0xC0, 0xC0, 0xC0);
constexpr ColorRef kGrey = Rgb(0x80, 0x80, 0x80);

struct Box {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  bool Empty() const { return left > right; }
};

/* The box of the pixels in the area (exclusive right and bottom) that pass the test. */
template <class Test>
Box PixelsWhere(TestView& view, DcRect area, Test&& test) {
  Box b;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (!test(view.Pixel(x, y))) continue;
      b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
    }
  }
  return b;
}

int Darkest(ColorRef c) { return std::min({RedOf(c), GreenOf(c), BlueOf(c)}); }

class PolygonTextButtonRenderers : public ::testing::Test {
 protected:
  PaintFixture f;
};

TEST_F(PolygonTextButtonRenderers, PolygonsFillByTheAlternateRuleWithAnyVertexCount) {
  // A pentagram: the doubly covered centre stays empty.
  std::vector<Point16> star;
  for (int i = 0; i < 5; ++i) {
    double a = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
    star.push_back({static_cast<int16_t>(60 + 50 * std::cos(a)), static_cast<int16_t>(60 + 50 * std::sin(a))});
  }
  f.Polygon(star, kGreen);
  // 600 vertices round a circle: every part of it is filled, past the 400th vertex too.
  std::vector<Point16> round;
  for (int i = 0; i < 600; ++i) {
    double a = 2 * std::numbers::pi * i / 600;
    round.push_back({static_cast<int16_t>(std::lround(200 + 50 * std::cos(a))),
                     static_cast<int16_t>(std::lround(60 + 50 * std::sin(a)))});
  }
  f.Polygon(round, kBlue);
  TestView view(f.page(), 260, 120);
  view.Paint();
  SaveTestImage(view, "polygons");
  EXPECT_EQ(view.Pixel(60, 62), kWhite);
  EXPECT_EQ(view.Pixel(60, 20), kGreen);  // a point of the star
  for (int i : {100, 450, 520, 599}) {
    double a = 2 * std::numbers::pi * i / 600;
    int x = static_cast<int>(200 + 44 * std::cos(a)), y = static_cast<int>(60 + 44 * std::sin(a));
    EXPECT_EQ(view.Pixel(x, y), kBlue) << i;
  }
}

TEST_F(PolygonTextButtonRenderers, PolygonMaskPassUsesWhatThePainterSelected) {
  const Point16 square[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
  SketchObject* p = f.Polygon(square, kGreen);
  RecordingPort rec(60, 60);
  rec.port.interiorRop = kRop2CopyPen;
  DcObject brush = rec.dc.CreateSolidBrush(kBlue);
  rec.dc.SelectObject(brush);
  winport::DrawPolygonInterior(&rec.port, p);
  EXPECT_EQ(rec.dc.GetPixel(30, 30), kBlue);
  rec.dc.SelectObject(rec.dc.GetStockObject(kStockWhiteBrush));
  rec.dc.DeleteObject(brush);
  // The colour pass with the pick bit: its own colour and a width-3 outline in the highlight colour.
  p->drawFlags = kDrawPicked;
  RecordingPort again(60, 60);
  winport::DrawPolygonInterior(&again.port, p);
  EXPECT_EQ(again.dc.GetPixel(30, 30), kGreen);
  EXPECT_EQ(again.dc.GetPixel(50, 30), kCyan);
  EXPECT_EQ(again.dc.GetPixel(51, 30), kCyan);
  EXPECT_EQ(again.dc.GetPixel(52, 30), kWhite);
}

TEST_F(PolygonTextButtonRenderers, SelectedPolygonIsHatchedFromItsFirstVertex) {
  const Point16 square[4] = {{13, 11}, {53, 11}, {53, 51}, {13, 51}};
  f.Select(f.Polygon(square, kGreen));
  TestView view(f.page(), 70, 70);
  view.Paint();
  // The diagonal cross starts at the first vertex: its corner pixel carries the hatch.
  EXPECT_NE(view.Pixel(13, 11), kGreen);
  EXPECT_NE(view.Pixel(13, 11), kWhite);
  Box hatch = PixelsWhere(view, {14, 12, 52, 50}, [](ColorRef c) { return c != kGreen && c != kWhite; });
  EXPECT_FALSE(hatch.Empty());
}

TEST_F(PolygonTextButtonRenderers, TextIsDrawnInItsFadeState) {
  SketchObject* plain = f.Text(kKindCaption, "<T5xHello>", 10, 10);
  SketchObject* preview = f.Text(kKindCaption, "<T5xHello>", 10, 50);
  preview->drawFlags = kDrawPreview;
  // A text that does not fade stays as it is while others fade.
  winport::SetDrawFadeLevel(12);
  TestView view(f.page(), 120, 90);
  view.Paint();
  winport::SetDrawFadeLevel(0);
  SaveTestImage(view, "texts");
  const Rect16& a = plain->bounds;
  int darkest = 255;
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x) darkest = std::min(darkest, Darkest(view.Pixel(x, y)));
  EXPECT_LT(darkest, 60);
  const Rect16& b = preview->bounds;
  int faded = 255;
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x) faded = std::min(faded, Darkest(view.Pixel(x, y)));
  EXPECT_GE(faded, 185);  // black at level 15 is 191; antialiasing only lightens it
  EXPECT_LT(faded, 255);
  EXPECT_EQ(winport::g_drawSession.fadingObject, nullptr);
}

TEST_F(PolygonTextButtonRenderers, PickedTextGetsAFrameOutsideItsBounds) {
  SketchObject* t = f.Text(kKindMeasurement, "<T3x1.5>", 20, 20);
  t->drawFlags = kDrawPicked;
  TestView view(f.page(), 120, 80);
  view.Paint();
  const Rect16& b = t->bounds;
  EXPECT_EQ(view.Pixel(b.left - 2, (b.top + b.bottom) / 2), kCyan);
  EXPECT_EQ(view.Pixel(b.left - 3, (b.top + b.bottom) / 2), kCyan);
  EXPECT_EQ(view.Pixel(b.left - 5, (b.top + b.bottom) / 2), kWhite);
}

TEST_F(PolygonTextButtonRenderers, SelectedCaptionSitsOnTheMidColourWithItsWidthHandle) {
  SketchObject* t = f.Text(kKindCaption, "<T5xHello>", 20, 20);
  f.Select(t);
  TestView plain(f.page(), 120, 80);
  plain.Paint();
  const Rect16& b = t->bounds;
  ColorRef mid = winport::MidSelectionColor();
  EXPECT_EQ(mid, Rgb(255, 127, 255));
  EXPECT_EQ(plain.Pixel(b.left - 1, b.top + 3), kBlack);      // the contrast frame
  EXPECT_EQ(plain.Pixel(b.left, b.top + 3), kWhite);          // inside it the background pen
  EXPECT_EQ(plain.Pixel(b.left + 1, b.bottom - 2), mid);
  EXPECT_EQ(plain.Pixel(b.right - 6, b.bottom - 2), mid);     // left of the width handle
  EXPECT_TRUE(HasTextWidthHandle(t));                         // a selected free caption, wrapped or not
  TestView handle(f.page(), 120, 80);
  handle.Paint();
  SaveTestImage(handle, "selected_caption");
  EXPECT_EQ(handle.Pixel(b.right - 4, b.bottom - 4), kBlack);
  EXPECT_EQ(handle.Pixel(b.right, b.bottom), kBlack);
  EXPECT_EQ(handle.Pixel(b.right - 5, b.bottom - 5), mid);
}

TEST_F(PolygonTextButtonRenderers, ButtonsRaisedAndPressed) {
  // L 20, T 20, R 120, B 50; the face starts at F = L + tab 5 + 2 = 27.
  f.Button("Go", {20, 20, 120, 50}, kRed);
  SketchObject* pressed = f.Button("Go", {20, 70, 120, 100}, kRed);
  pressed->drawFlags = kDrawPressed;
  TestView view(f.page(), 140, 120);
  view.Paint();
  SaveTestImage(view, "buttons");
  EXPECT_EQ(view.Pixel(23, 35), kRed);      // the tab
  EXPECT_EQ(view.Pixel(20, 35), kBlack);    // the outline
  EXPECT_EQ(view.Pixel(27, 20), kBlack);
  EXPECT_EQ(view.Pixel(100, 30), kSilver);  // the face
  EXPECT_EQ(view.Pixel(100, 21), kWhite);   // bevel: white above, black below and right
  EXPECT_EQ(view.Pixel(27, 30), kWhite);
  EXPECT_EQ(view.Pixel(100, 48), kBlack);
  EXPECT_EQ(view.Pixel(118, 30), kBlack);
  EXPECT_EQ(view.Pixel(100, 80), kGrey);    // pressed: grey with the bevel the other way
  EXPECT_EQ(view.Pixel(100, 71), kBlack);
  EXPECT_EQ(view.Pixel(100, 98), kWhite);
  // The caption moves by a pixel when pressed (its full-ink pixels: the edges blend with the face).
  auto ink = [](ColorRef c) { return Darkest(c) < 30; };
  Box up = PixelsWhere(view, {28, 22, 110, 47}, ink);
  Box down = PixelsWhere(view, {28, 72, 110, 97}, ink);
  ASSERT_FALSE(up.Empty());
  EXPECT_EQ(down.left - up.left, 1);
  EXPECT_EQ(down.top - 50 - up.top, 1);
  EXPECT_EQ(down.right - up.right, 1);
}

TEST_F(PolygonTextButtonRenderers, ButtonFramesOfPickAndSelection) {
  SketchObject* picked = f.Button("A", {20, 20, 80, 40}, kRed);
  picked->drawFlags = kDrawPicked;
  SketchObject* selected = f.Button("B", {20, 60, 80, 80}, kRed);
  f.Select(selected);
  TestView view(f.page(), 120, 110);
  view.Paint();
  EXPECT_EQ(view.Pixel(50, 18), kCyan);    // width 3 around (L - 2, T - 2, R + 2, B + 2)
  EXPECT_EQ(view.Pixel(50, 17), kCyan);
  EXPECT_EQ(view.Pixel(50, 15), kWhite);
  EXPECT_EQ(view.Pixel(50, 58), kMagenta);  // width 2 around (L - 2, T - 2, R + 3, B + 3)
  EXPECT_EQ(view.Pixel(82, 70), kMagenta);
  EXPECT_EQ(view.Pixel(50, 55), kWhite);
}

}  // namespace
