/*
 * Translates Qt fonts into the mark-up engine's text style and provides an off-screen image to
 * draw on. The canvas builds upward from image to device context to port. Image takes the last two
 * down, so drawing must be complete before it is called.
 */
#include "shell/controls/markup_painting.h"

#include <QFont>
#include <QFontInfo>
#include <QString>
#include <algorithm>
#include <cstring>

#include "core/services/font_table.h"
#include "platform/dc_text_port.h"
#include "platform/raster_dc_qt.h"

int32_t FontNumberOfFace(const QString& face) {
  const QByteArray name = face.toUtf8();
  for (int32_t i = 1; i < g_fontTable.count; ++i) {
    // Index i is zero-based and the answer one-based: a match at index 1 answers 2.
    if (std::strncmp(g_fontTable.entries[i].faceName, name.constData(), kFaceNameBytes) == 0) return i + 1;
  }
  return 1;
}

TextStyle ControlTextStyle(const QFont& font) {
  TextStyle style;
  FillTextStyle(&style, kStylePlain);
  style.font = static_cast<int16_t>(FontNumberOfFace(font.family()));
  style.size = static_cast<int16_t>(std::clamp(QFontInfo(font).pixelSize(), 1, 32767));
  style.nesting = 0;
  return style;
}

int32_t FitNestingLevel(const std::function<MarkupExtent(int32_t level)>& measure, int32_t boxWidth,
                        int32_t boxHeight, MarkupExtent* extent) {
  int32_t level = 0;
  for (;; ++level) {
    *extent = measure(level);
    // An exact fill does not fit: width 95 plus overhang 5 in a box 100 wide at level 0 goes on to
    // level 1.
    bool fits = extent->width + extent->overhang < boxWidth && extent->ascent + extent->descent < boxHeight;
    if (fits || level == kDeepestFitLevel) return level;
  }
}

MarkupCanvas::MarkupCanvas(const QSize& size, const QColor& background)
    : image_(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32) {
  image_.fill(background);
  dc_ = CreateImageDc(&image_);
  port_ = std::make_unique<DcTextPort>(dc_.get());
}

MarkupCanvas::~MarkupCanvas() = default;

TextPort* MarkupCanvas::Port() { return port_.get(); }

const QImage& MarkupCanvas::Image() {
  // The port was built on the context's raw pointer, so it goes first; afterwards Port answers
  // null.
  port_.reset();
  dc_.reset();  // the context hands its drawing to the image
  return image_;
}
