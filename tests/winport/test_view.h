// Fixtures of the window side's tests: a page with its colours, bare objects
// in its drawing rings, and a view that paints the page through the real
// DrawPort path (buffered paint, a small drawing walk, the blit to the
// window's front image) into an image of a given size.
#pragma once

#include <QImage>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/base/screen_rects.h"
#include "core/model/sketch.h"
#include "core/services/colour_values.h"
#include "core/storage/global_block.h"
#include "kinds/data/locus_kind_data.h"
#include "platform/draw_port.h"
#include "platform/raster_dc_qt.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_page.h"
#include "tests/winport/recording_dc.h"
#include "winport/view_registry.h"

struct SketchObject;

/*
** The page painter's walk in screen mode, as far as these tests need it:
** rings 1 to 10, each from its last object back; selection highlights
** before (categories 5, 6, 10) or after the ring, selected objects of
** categories 1, 4 and 7 drawn only by their highlight, up to two
** pick-highlighted objects drawn last.
*/
void DrawTestPage(DrawPort* port, Sketch* page, const Rect16& rect);

class PaintFixture {
 public:
  PaintFixture();
  ~PaintFixture();
  PaintFixture(const PaintFixture&) = delete;
  PaintFixture& operator=(const PaintFixture&) = delete;

  Sketch* page() { return page_.page(); }
  RecordingUi& ui() { return ui_; }
  void SetBackground(ColorRef colour);

  SketchObject* Point(double x, double y, ColorRef colour = Rgb(255, 0, 0));
  SketchObject* Segment(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColorRef colour = Rgb(0, 0, 128),
                        int32_t type = 14);
  SketchObject* Circle(double x, double y, double radius, ColorRef colour = Rgb(0, 0, 128));
  SketchObject* Disc(double x, double y, double radius, ColorRef colour);
  /* An arc (kind 12) or, with an interior type (26 sector, 27 segment), an arc interior from first to second angle. */
  SketchObject* Arc(double x, double y, double radius, double first, double second, ColorRef colour,
                    int32_t type = 24);
  SketchObject* Polygon(std::span<const Point16> vertices, ColorRef colour);
  /*
  ** A locus (kind 6) of elements of the traced kind: count elements of
  ** stride bytes, the element header's first word, drawn in the ring.
  */
  SketchObject* Locus(int32_t tracedKind, std::span<const uint8_t> elements, int32_t stride, int32_t header,
                      int32_t ring, ColorRef colour = Rgb(0, 0, 128));
  /* An iterated image of the object: count images of stride bytes and the element header's first word. */
  SketchObject* IteratedImage(SketchObject* iterated, std::span<const uint8_t> images, int32_t stride, int32_t header,
                              ColorRef colour = Rgb(0, 0, 128));
  /* A locus of point samples (24 bytes each). */
  SketchObject* PointLocus(std::span<const LocusPointSample> samples, ColorRef colour = Rgb(0, 0, 128));
  /* A text-like object of the kind (0, 7, 11) whose body is the mark-up, at (x, y). */
  SketchObject* Text(int32_t kind, const char* markup, int16_t x, int16_t y);
  SketchObject* Button(const char* caption, const Rect16& bounds, ColorRef colour = Rgb(255, 0, 0));
  /* A free picture (kind 16) of the frame holding the DIB (null: none), which the fixture frees. */
  SketchObject* Picture(const Rect16& bounds, GlobalHandle dib);
  /*
  ** A table (kind 17) at the bounds of rows x columns cells (the sizes row and
  ** column counted), the column widths and row heights from index 1, the
  ** texts of the cells (i, j >= 1) row by row (null: an empty cell), laid
  ** out in the table's default style.
  */
  SketchObject* Table(const Rect16& bounds, int32_t rows, int32_t columns, std::span<const int32_t> widths,
                      std::span<const int32_t> heights, std::span<const char* const> texts,
                      ColorRef colour = kBlack);
  SketchObject* Axis(double originX, double originY, bool horizontal, double spacing, int32_t markPeriod,
                     int32_t labelPeriod, double unitsPerAxisUnit, ColorRef colour = Rgb(0, 0, 128));
  SketchObject* CoordinateSystem(double originX, double originY, double unitX, double unitY, int32_t gridForm,
                                 ColorRef colour = Rgb(128, 128, 128));
  /* Makes the object a child of the parent (the axis of a coordinate system, the iterated object of an image). */
  void Link(SketchObject* child, SketchObject* parent) { page_.Link(child, parent); }
  void Select(SketchObject* object);
  /* Appends the object to the ring of its kind (as the page's ring insertion does for these tests). */
  void AddToRing(SketchObject* object);

 private:
  void SetPageColours();
  /* A block the fixture frees at its end (kind data that points outside the record). */
  uint8_t* Keep(size_t bytes);

  RecordingUi ui_;
  TestPage page_;
  SketchObject* lastSelected_ = nullptr;
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  std::vector<SketchObject*> withTextOrLabel_;
  std::vector<SketchObject*> pictures_;
  std::vector<SketchObject*> tables_;
};

// A view of the page: its own window surface, window context and port.
class TestView : public winport::SketchViewHost {
 public:
  TestView(Sketch* page, int width, int height, bool active = true);
  ~TestView() override;
  TestView(const TestView&) = delete;
  TestView& operator=(const TestView&) = delete;

  DrawPort* Port() override { return &port_; }
  Sketch* Page() override { return page_; }
  SketchDocument* Document() override { return page_->document; }
  bool IsActive() override { return active_; }
  void Invalidate(const Rect16* rect, bool now) override;

  /* Paints a logical rectangle (null: the whole view) through the port. */
  void Paint(const Rect16* rect = nullptr);
  /* Resizes the window (the buffers follow at the next paint). */
  void Resize(int width, int height);

  ColorRef Pixel(int x, int y);
  QImage& Front() { return surface_.Image(); }
  DeviceContext* WindowDc() { return windowDc_.get(); }
  bool SavePng(const std::string& path) { return surface_.Image().save(QString::fromStdString(path)); }

  // Invalidate calls received: (rect or whole, now).
  struct Request {
    bool whole;
    Rect16 rect;
    bool now;
  };
  std::vector<Request> requests;

 private:
  Sketch* page_;
  bool active_;
  WindowSurface surface_;
  std::unique_ptr<DeviceContext> windowDc_;
  DrawPort port_;
};

// A port on a recording context of a given size: contrast black, highlight
// cyan, the drawing limit and update rectangle the whole surface, and the
// interior colour pass of a light page.
struct RecordingPort {
  RecordingPort(int32_t width, int32_t height) : dc(width, height) {
    port.currentDc = &dc;
    port.windowDc = &dc;
    port.contrastColor = kBlack;
    port.highlightColor = Rgb(0, 255, 255);
    port.drawLimit = {0, 0, width, height};
    port.updateRect = {0, 0, width, height};
    port.interiorRop = 9;
  }
  RecordingDc dc;
  DrawPort port;
};

/*
** Writes the view's front image as test_images/<name>.png under the test's
** working folder (the build tree), for looking at what a test drew.
*/
void SaveTestImage(TestView& view, const std::string& name);
