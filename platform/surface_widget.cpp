#include "platform/surface_widget.h"

#include "platform/image_region_copy_qt.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

SurfaceWidget::SurfaceWidget(QWidget* parent) : QWidget(parent) {
  // The surface covers every pixel: Qt need not erase behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  surface_.Resize(std::max(width(), 1), std::max(height(), 1));
  surface_.onDamage = [this](const QRect& rect) { update(rect); };
}

/*
** The paint copies the painted region of the image to what the widget
** paints on. Painting into the window's backing store (Qt redirects the
** widget to the store's image, with no painter shared), the rows are copied
** straight into that image when the two hold the same pixel bytes
** (CopyImageRegion); a painter's set-up is then not needed. A render into
** an image of those formats takes the same copy, at its offset; anything
** else (a grab into a pixmap, a render through a painter, another format or
** pixel ratio) draws through a painter, with the same result.
*/
void SurfaceWidget::paintEvent(QPaintEvent* event) {
  QPoint offset;
  QPaintDevice* device = sharedPainter() ? nullptr : redirected(&offset);
  if (device && device->devType() == QInternal::Image &&
      CopyImageRegion(surface_.Image(), event->region(), static_cast<QImage*>(device), offset)) {
    return;
  }
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect r = event->rect();
  painter.drawImage(r, surface_.Image(), r);
}

void SurfaceWidget::resizeEvent(QResizeEvent* event) {
  surface_.Resize(event->size().width(), event->size().height());
  SurfaceResized();
  QWidget::resizeEvent(event);
}
