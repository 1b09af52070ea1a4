// Fixtures of the window side's tests: a page with its colours, bare objects
// in its drawing rings, and a view that paints the page through the real
// DrawPort path (buffered paint, a small drawing walk, the blit to the
// window's front image) into an image of a given size.
#pragma once

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "core/model/sketch.h"
#include "core/services/colour_values.h"
#include "platform/draw_port.h"
#include "platform/raster_dc_qt.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_page.h"
#include "winport/view_registry.h"

struct SketchObject;

// A disc interior the tests draw with the interior rule (kind 5's slot).
struct TestDiscData {
  double x;
  double y;
  double radius;
};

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
  SketchObject* Disc(double x, double y, double radius, ColorRef colour);
  void Select(SketchObject* object);
  /* Appends the object to the ring of its kind (as the page's ring insertion does for these tests). */
  void AddToRing(SketchObject* object);

 private:
  void SetPageColours();
  void RegisterKindRenderersForTests();

  RecordingUi ui_;
  TestPage page_;
  SketchObject* lastSelected_ = nullptr;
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
