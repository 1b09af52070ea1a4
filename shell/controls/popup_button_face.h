// The face of pop-up buttons: the raised two-line frame, the caption 18
// pixels in from the left (embossed when disabled) and, with the focus, a
// black frame with a dotted focus rectangle inside. The pop-up menu buttons
// draw it, and so do the colour swatches of the text palette and the text
// style dialog.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <array>

class QPainter;
class QPalette;

// The parts of an item's face: where the caption goes and the drop arrow.
struct PopupFaceRects {
  QRect text;                   // the caption's rectangle
  std::array<QPoint, 3> arrow;  // the drop arrow's corners
};

/*
** The face's geometry for an item rectangle: the caption's rectangle (the
** inner frame's, its top 2 and its left 18 pixels in) and the drop arrow
** (right - 15, top + 8), (right - 7, top + 8), (right - 11, top + 12) with
** right the item's right edge, moved out by half the shortfall of an item
** narrower than 22 pixels.
*/
PopupFaceRects PopupFaceGeometry(const QRect& item, bool focused);

/* Draws the face of an item with its caption (an "&" marks the mnemonic). */
void DrawPopupButtonFace(QPainter* painter, const QPalette& palette, const QRect& item, bool focused, bool enabled,
                         const QString& text);

/* Draws the drop arrow: black when enabled and active, else grey with a white edge. */
void DrawPopupArrow(QPainter* painter, const QPalette& palette, const QRect& item, bool enabled, bool active);
