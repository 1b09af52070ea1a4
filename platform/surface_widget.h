// SurfaceWidget: a widget that shows a WindowSurface. Qt paints widgets only
// in their paint event, so drawing "on the window" draws into the surface's
// front image; each change schedules a repaint of its rectangle, and the
// paint event copies that part of the image to the screen. A resize resizes
// the image.
#pragma once

#include <QWidget>

#include "platform/raster_dc_qt.h"

class SurfaceWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SurfaceWidget(QWidget* parent = nullptr);

  WindowSurface& Surface() { return surface_; }

  /* Called after the image was resized to the widget's new size. */
  virtual void SurfaceResized() {}

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  WindowSurface surface_;
};
