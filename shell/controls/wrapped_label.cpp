/*
 * Draws text wrapped to the widget's width and tells Qt's layouts how tall it is at a given width.
 * Measuring and painting go through the same Layout pass, so the reported height and the drawn
 * lines agree. The size hint picks a width first and derives the height from it; changes of text,
 * font or line limit call updateGeometry so that layouts ask again.
 */
#include "shell/controls/wrapped_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void WrappedLabel::SetText(const QString& text) {
  text_ = text;
  updateGeometry();
  update();
}

void WrappedLabel::SetMaximumLineWidth(int width) {
  maxLineWidth_ = std::max(1, width);
  // No repaint is asked for: the limit only shapes the size hints, while painting wraps at the
  // actual width.
  updateGeometry();
}

/*
** Each paragraph (a line break ends one) is laid out with word-boundary
** wrapping that falls back to breaking anywhere, line under line.
*/
int WrappedLabel::Layout(int width, int* lines, QPainter* painter) const {
  const QFontMetrics metrics(font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  int y = 0, count = 0;
  // Two line breaks in a row leave an empty paragraph, which still takes a line, so "a", blank,
  // "b" counts 3.
  const QStringList paragraphs = text_.split(QLatin1Char('\n'));
  for (const QString& paragraph : paragraphs) {
    QTextLayout layout(paragraph, font());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(std::max(1, width));
      line.setPosition(QPointF(0, y));
      y += metrics.lineSpacing();
      ++count;
    }
    layout.endLayout();
    if (painter) layout.draw(painter, QPointF(0, 0));
  }
  if (lines) *lines = count;
  return std::max(y, metrics.height());
}

int WrappedLabel::LineCount(int width) const {
  int lines = 0;
  Layout(width, &lines);
  return lines;
}

int WrappedLabel::heightForWidth(int width) const { return Layout(width, nullptr); }

QSize WrappedLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  int natural = 1;
  for (const QString& paragraph : text_.split(QLatin1Char('\n'))) {
    // The extra pixel leaves room for rounding, so that text at its natural width does not wrap:
    // an advance of 120 gives 121.
    natural = std::max(natural, static_cast<int>(std::ceil(metrics.horizontalAdvance(paragraph))) + 1);
  }
  int width = std::min(natural, maxLineWidth_);
  return QSize(width, heightForWidth(width));
}

QSize WrappedLabel::minimumSizeHint() const {
  const QSize hint = sizeHint();
  // The height belongs to the hint's width, not to the narrower minimum; heightForWidth answers
  // for narrower widths.
  return QSize(std::min(hint.width(), QFontMetrics(font()).averageCharWidth() * 4), heightForWidth(hint.width()));
}

void WrappedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  Layout(width(), nullptr, &painter);
}

void WrappedLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) updateGeometry();
  QWidget::changeEvent(event);
}
