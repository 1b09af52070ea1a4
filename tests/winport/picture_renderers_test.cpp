// Pictures drawn through the view: their images at any size, the
// placeholder, the stipple of a fading picture, the frame and handles of a
// selected one, and the parts of a picture a partial repaint draws.
#include <gtest/gtest.h>

#include <vector>

#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/services/output_state.h"
#include "platform/raster_dc.h"
#include "tests/support/test_dibs.h"
#include "tests/winport/recording_dc.h"
#include "tests/winport/test_view.h"
#include "winport/picture_renderers.h"
#include "winport/render_framework.h"

namespace {

constexpr ColorRef kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0), kBlue = Rgb(0, 0, 255), kYellow = Rgb(255, 255, 0);
constexpr ColorRef kCyan = Rgb(0, 255, 255), kMagenta = Rgb(255, 0, 255);
// The same four colours as 0xRRGGBB, top row first.
const uint32_t kFour[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

class PictureRenderers : public ::testing::Test {
 protected:
  // Encodes the colours, row by row, as a w x h DIB and places it on the fixture's page. The image
  // size and the bounds are independent, so a 2 x 2 image in a 4 x 4 frame is drawn at twice its
  // size.
  SketchObject* Picture(const Rect16& bounds, const DibForm& form, int32_t w, int32_t h,
                        std::span<const uint32_t> colours) {
    return f.Picture(bounds, TestDibBlock(MakeTestDib(form, w, h, colours)));
  }
  PaintFixture f;
};

TEST_F(PictureRenderers, ImagesOfEveryFormDrawAtTheirSizeAndStretched) {
  // The five forms carry the same four colours, so one table of expected pixels serves them all.
  const DibForm forms[] = {{40, 24}, {124, 32, 3, false, {0x000000FF, 0x0000FF00, 0x00FF0000}}, {40, 4, 2}, {12, 8},
                           {40, 24, 0, true}};
  int16_t x = 10;
  for (const DibForm& form : forms) {
    Picture({x, 10, static_cast<int16_t>(x + 2), 12}, form, 2, 2, kFour);
    Picture({x, 20, static_cast<int16_t>(x + 4), 24}, form, 2, 2, kFour);
    // The wider picture of each pair covers 4 of these 10 columns, so the pixel at left + 4 falls
    // in the gap and must stay white. The last pair starts at 50 and ends at 54, inside the
    // 70-pixel view.
    x += 10;
  }
  TestView view(f.page(), 70, 30);
  view.Paint();
  SaveTestImage(view, "pictures_every_form");
  const ColorRef expected[2][2] = {{kRed, kGreen}, {kBlue, kYellow}};
  for (int i = 0; i < 5; ++i) {
    const int left = 10 + 10 * i;
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(view.Pixel(left + c, 10 + r), expected[r][c]) << "form " << i << " at 1:1";
        for (int d = 0; d < 4; ++d) {
          // d walks the 2 x 2 block that one image pixel becomes: for c = 1, r = 0, d = 3 it is
          // (left + 3, 21), still green.
          EXPECT_EQ(view.Pixel(left + 2 * c + d % 2, 20 + 2 * r + d / 2), expected[r][c]) << "form " << i << " x2";
        }
      }
    }
    EXPECT_EQ(view.Pixel(left + 4, 22), kWhite) << "nothing past the frame";
  }
}

TEST_F(PictureRenderers, APictureWithoutAnImageShowsItsPlaceholder) {
  f.Picture({50, 50, 150, 150}, nullptr);
  TestView view(f.page(), 200, 200);
  view.Paint();
  SaveTestImage(view, "picture_placeholder");
  EXPECT_EQ(view.Pixel(100, 100), kCyan) << "on the diagonals";
  EXPECT_EQ(view.Pixel(50, 80), kCyan) << "the frame";
  // Off the frame and off both diagonals, which cross column 60 at rows 60 and 139.
  EXPECT_EQ(view.Pixel(60, 100), kWhite);
  EXPECT_EQ(view.Pixel(139, 60), kCyan) << "the other diagonal, from (149, 50)";
}

TEST_F(PictureRenderers, AFadingPictureLaysOnThroughTheStipple) {
  std::vector<uint32_t> red(64 * 64, 0xFF0000);
  const struct {
    uint8_t flags;
    int32_t level;
    int redPerCell;
  } cases[] = {
      {kDrawFading, 10, 29},
      {kDrawPreview, 0, 29},  // a preview fades at level 10 whatever the session says
      {kDrawFading, 0, 64},
      {kDrawFading, 1, 60},
      {kDrawFading, 20, 0},
  };
  for (const auto& c : cases) {
    // Each case paints its own page, so no picture of an earlier case lies under the new one.
    PaintFixture fixture;
    SketchObject* picture = fixture.Picture({0, 0, 64, 64}, TestDibBlock(MakeTestDib({40, 24}, 64, 64, red)));
    picture->drawFlags |= c.flags;
    // The level belongs to the drawing session, not to the picture, so it is set before the paint
    // and put back to 0 for whatever is drawn next.
    winport::SetDrawFadeLevel(c.level);
    TestView view(fixture.page(), 64, 64);
    view.Paint();
    winport::SetDrawFadeLevel(0);
    for (int cell = 0; cell < 64; ++cell) {
      int count = 0;
      // Cells are numbered row by row: cell 10 covers columns 16 to 23 and rows 8 to 15. An 8 x 8
      // cell holds one full period of the pattern, so the count does not depend on where the
      // pattern starts.
      for (int p = 0; p < 64; ++p) count += view.Pixel(8 * (cell % 8) + p % 8, 8 * (cell / 8) + p / 8) == kRed;
      EXPECT_EQ(count, c.redPerCell) << "flags " << int{c.flags} << " level " << c.level << " cell " << cell;
      // One wrong cell ends the case, which keeps a failure from being reported 64 times.
      if (count != c.redPerCell) break;
    }
  }
}

// A context that gives no pixels: blits go through its raster operations.
class NoPixelsDc : public RecordingDc {
 public:
  using RecordingDc::RecordingDc;
  // Only the direct access is withheld. Drawing calls still reach the bitmap through the base
  // class, so GetPixel can compare the result.
  DcPixels LockPixels() override { return {}; }
};

TEST_F(PictureRenderers, TheStippleIsTheSameThroughAContextsOwnBlit) {
  std::unique_ptr<DeviceContext> body = CreateMemoryDc();
  const DcObject bitmap = body->CreateCompatibleBitmap(16, 16);
  const DcObject previous = body->SelectObject(bitmap);
  DcObject red = body->CreateSolidBrush(kRed);
  body->FillRect({0, 0, 16, 16}, red);
  body->DeleteObject(red);
  // level: the stipple's set bits of 64
  const struct {
    int32_t level, set;
  } levels[] = {{0, 0}, {5, 19}, {10, 35}, {19, 61}, {20, 64}};
  for (const auto [level, set] : levels) {
    RecordingDc own(24, 24);
    NoPixelsDc other(24, 24);
    // The cast gives both list elements one type, without which the loop's list could not be
    // deduced.
    for (RecordingDc* dc : {&own, static_cast<RecordingDc*>(&other)}) {
      // An origin that is no multiple of 8 makes the two paths differ if just one of them honours
      // it.
      dc->SetBrushOrg(3, 5);
      winport::BlitWithStipple(dc, 4, 2, 16, 16, body.get(), 0, 0, level);
    }
    int redPixels = 0;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        ASSERT_EQ(own.GetPixel(x, y), other.GetPixel(x, y)) << "level " << level << " at " << x << ", " << y;
        redPixels += own.GetPixel(x, y) == kRed;
      }
    }
    // At level 10 that is 4 x (64 - 35) = 116 red pixels, at level 0 all 256 and at level 20 none.
    EXPECT_EQ(redPixels, 4 * (64 - set)) << "level " << level << ": 16 x 16 pixels hold the pattern four times";
  }
  // The bitmap has to be selected out before it can be deleted.
  body->SelectObject(previous);
  body->DeleteObject(bitmap);
}

TEST_F(PictureRenderers, ASelectedPictureShowsItsFrameAndHandles) {
  std::vector<uint32_t> blue(100 * 60, 0x0000FF);
  SketchObject* picture = Picture({20, 20, 120, 80}, {40, 24}, 100, 60, blue);
  f.Select(picture);
  TestView view(f.page(), 140, 100);
  view.Paint();
  SaveTestImage(view, "picture_selected");
  EXPECT_EQ(view.Pixel(22, 50), kMagenta) << "the 5-pixel frame inside the bounds";
  // The frame takes columns 20 to 24, so 25 is the first column of the image.
  EXPECT_EQ(view.Pixel(25, 50), kBlue);
  EXPECT_EQ(view.Pixel(22, 22), kWhite) << "the top-left handle";
  EXPECT_EQ(view.Pixel(117, 77), kWhite) << "the bottom-right handle";
  picture->drawFlags |= kDrawPicked;
  view.Paint();
  EXPECT_EQ(view.Pixel(26, 50), kCyan) << "a picked picture's 7-pixel frame";
}

TEST_F(PictureRenderers, ARepaintedPartMatchesTheWholePicture) {
  // A 3 x 3 image stretched to 50 x 30: the columns and rows it repeats depend on the whole frame.
  const uint32_t nine[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x800000, 0x008000, 0x000080};
  SketchObject* picture = Picture({5, 5, 55, 35}, {40, 24}, 3, 3, nine);
  TestView whole(f.page(), 60, 40);
  whole.Paint();
  TestView part(f.page(), 60, 40);
  // Painting with the picture hidden leaves the view white. Showing it again and repainting only
  // the rectangle then proves both that the part matches and that nothing outside it was touched.
  picture->hidden = kHiddenByUser;
  part.Paint();
  picture->hidden = kShown;
  const Rect16 repainted{21, 13, 37, 29};
  part.Paint(&repainted);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 60; ++x) {
      const bool inside = x >= 21 && x < 37 && y >= 13 && y < 29;
      ASSERT_EQ(part.Pixel(x, y), inside ? whole.Pixel(x, y) : kWhite) << x << ", " << y;
    }
  }
  // Without a body the picture goes straight onto the view, the same pixels.
  TestView straight(f.page(), 60, 40);
  {
    // The view already has its bitmap when the faults begin, and the inner block limits them to
    // this one paint.
    ScopedDcFaults faults({.failBitmaps = 1000});
    straight.Paint();
  }
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 60; ++x) ASSERT_EQ(straight.Pixel(x, y), whole.Pixel(x, y)) << x << ", " << y;
  }
}

// A printer that cannot stretch device-independent bitmaps.
class NoDibPrinter : public RecordingDc {
 public:
  using RecordingDc::RecordingDc;
  int32_t GetDeviceCaps(int32_t index) override {
    // Clears every raster capability and leaves the other answers as they were.
    return index == kCapRasterCaps ? 0 : RecordingDc::GetDeviceCaps(index);
  }
};

TEST_F(PictureRenderers, PrintedPicturesGoThroughADibAtTheOutputScale) {
  SketchObject* picture = Picture({5, 5, 7, 7}, {40, 24}, 2, 2, kFour);
  RecordingPort printer(40, 40);
  printer.port.drawLimit = printer.port.updateRect = {0, 0, 40, 40};
  g_outputState = {1, 1, 3.0, 1, 1, 0};  // to a printer at three times, the tile one unit on
  const ObjectKind* kind = GetObjectKind(kKindPicture);
  // A null pointer must stop the test here, because the next line calls through it.
  ASSERT_NE(kind->drawScaled, nullptr);
  kind->drawScaled(&printer.port, picture, nullptr);
  EXPECT_EQ(picture->bounds.left, 5) << "the bounds are put back";
  // (5 + 1) x 3 = 18 to (7 + 1) x 3 = 24: each image pixel 3 x 3.
  const ColorRef expected[2][2] = {{kRed, kGreen}, {kBlue, kYellow}};
  for (int y = 18; y < 24; ++y) {
    for (int x = 18; x < 24; ++x) {
      // Rows and columns 18 to 20 map to image index 0, 21 to 23 to index 1.
      EXPECT_EQ(printer.dc.GetPixel(x, y), expected[(y - 18) / 3][(x - 18) / 3]) << x << ", " << y;
    }
  }
  EXPECT_EQ(printer.dc.GetPixel(17, 20), kWhite);
  // A printer that cannot stretch DIBs gets nothing.
  NoDibPrinter plain(40, 40);
  std::unique_ptr<DeviceContext> body = CreateMemoryDc();
  const DcObject bitmap = body->CreateCompatibleBitmap(4, 4);
  const DcObject previous = body->SelectObject(bitmap);
  // The memory bitmap only supplies a valid pixel source, so the refusal comes from the printer's
  // capabilities.
  const DcPixels px = body->LockPixels();
  EXPECT_EQ(winport::StretchBitmapToDevice(&plain, 0, 0, 4, 4, 0, 0, 4, 4, {px.bits, px.width, px.height, px.stride}, 0,
                                           kRopSrcCopy),
            kResultDataMissing);
  body->SelectObject(previous);
  body->DeleteObject(bitmap);
  // The output state is global; later tests expect to draw to the screen.
  g_outputState = kScreenOutputState;
}

}  // namespace
