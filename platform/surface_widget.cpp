#include "platform/surface_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

SurfaceWidget::SurfaceWidget(QWidget* parent) : QWidget(parent) {
  // The surface covers every pixel: Qt need not erase behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  surface_.Resize(std::max(width(), 1), std::max(height(), 1));
  surface_.onDamage = [this](const QRect& rect) { update(rect); };
}

void SurfaceWidget::paintEvent(QPaintEvent* event) {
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
