// The pictures of the bars' buttons, drawn by the program: the Toolbox's
// tools and the symbol-like glyphs of the other bars.
#pragma once

#include <QIcon>
#include <QString>

// Images of the Toolbox (the positions of its picture strip).
enum ToolboxImage : int {
  kImageArrow = 0,
  kImageRotateArrow = 1,
  kImageDilateArrow = 2,
  kImagePoint = 3,
  kImageCompass = 4,
  kImageStraightedge = 5,
  kImageRay = 6,
  kImageLine = 7,
  kImageInformation = 8,
  kImageText = 9,
  kImageCustom = 10,
};

/* A Toolbox tool's picture, 20 by 20. */
QIcon ToolboxIcon(int image);

/* A button picture showing a short text (a glyph of the notation or text bars), side by side pixels square. */
QIcon GlyphIcon(const QString& glyph, int side);
