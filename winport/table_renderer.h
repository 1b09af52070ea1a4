// The renderer of tables (kind 17): an opaque box in the window colour, the
// cell texts centred in their cells, the frame with a shadow edge on the
// right and at the bottom, and the inner column and row lines, all with the
// cell gap g as pen width. A table of values whose last row tracks the
// current values shows that row, once two entries stand above it, in the
// colour halfway to the page's background; the shadow and the inner lines
// take that colour too. A picked table draws in the port's highlight colour,
// a selected one gets two thin rectangles in the selection colour.
//
// Column widths and row heights come from the table's kind data: each is
// held to 0 .. 30000, so no coordinate wraps, and drawing stops at the
// table's right and bottom edges and at the bottom limit.
#pragma once

#include <cstdint>

#include "core/base/text_style.h"
#include "core/services/colour_values.h"

struct DrawPort;
struct SketchObject;

namespace winport {

inline constexpr int32_t kTableClampMargin = 50;   // a table reaching the clamp stops this far above it
inline constexpr int32_t kTablePendingRowFirst = 3;  // the tracking row fades from this row on

void DrawTable(DrawPort* port, SketchObject* table);
void DrawTableSelected(DrawPort* port, SketchObject* table);

/*
** Draws the table's cells and lines in the colour down to bottomLimit (a
** device y; 30000 or more: the whole table, but 50 output units above the
** clamp when the table reaches it).
*/
void DrawTableGrid(ColorRef colour, DrawPort* port, SketchObject* table, int32_t bottomLimit);

/* The style with its colour (black when it has none) halfway to the page's background, the stored words halved. */
TextStyle BlendTextColorWithBackground(const TextStyle& style);

}  // namespace winport
