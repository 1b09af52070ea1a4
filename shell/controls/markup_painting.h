// Formatted text (a mark-up tree) on a control: the text style a control's
// font gives, the choice of the nesting level at which a tree fits a box,
// and a canvas (an image with a text port) on which a tree is measured and
// drawn before it is painted onto the control.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/text_style.h"

class DcTextPort;
struct DeviceContext;
class QFont;
class QString;
class TextPort;

/*
** The number of the installed-font table's entry whose face is the name,
** compared exactly from the second entry on; 1 (the first entry) when none
** is.
*/
int32_t FontNumberOfFace(const QString& face);

/* All fields plain (black), the font's table number and pixel height, nesting level 0. */
TextStyle ControlTextStyle(const QFont& font);

// What a measured tree takes.
struct MarkupExtent {
  int32_t width;
  int32_t overhang;
  int32_t ascent;
  int32_t descent;
};

inline constexpr int32_t kDeepestFitLevel = 4;

/*
** Measures the tree at nesting levels 0, 1, ... until its full width (width
** + overhang) is less than the box's width and its height (ascent +
** descent) less than its height; after the measurement at level 4 that
** layout stands even when it does not fit. Answers the level; *extent is
** the last measurement.
*/
int32_t FitNestingLevel(const std::function<MarkupExtent(int32_t level)>& measure, int32_t boxWidth,
                        int32_t boxHeight, MarkupExtent* extent);

// An image of a control's size, filled with its background, and the text
// port over it; painted onto the control when drawing is done.
class MarkupCanvas {
 public:
  MarkupCanvas(const QSize& size, const QColor& background);
  ~MarkupCanvas();
  MarkupCanvas(const MarkupCanvas&) = delete;
  MarkupCanvas& operator=(const MarkupCanvas&) = delete;

  TextPort* Port();
  /* The image, with the port's drawing finished. */
  const QImage& Image();

 private:
  QImage image_;
  std::unique_ptr<DeviceContext> dc_;
  std::unique_ptr<DcTextPort> port_;
};
