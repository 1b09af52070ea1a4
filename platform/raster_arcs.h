// Arcs, pies and chords with a one-pixel pen that is not styled (or a null
// pen), made row by row inside the clip instead of as span sets: each row's
// border pixels from the ellipse's row table, cut by the angle filter, with
// the pixels of the pie's radial lines or the chord's line, and the fill
// inside. The pixels are those of the span-set way (the ellipse's outline
// clipped and cut by angle, the lines added, the region clipped and cut,
// less the outline), row for row; only the rows the figure can reach are
// visited, so the cost follows the pixels drawn.
#pragma once

#include <cstdint>

#include "platform/raster_spans.h"

enum class ArcKind : uint8_t { kArc, kPie, kChord };

struct ArcRowsFigure {
  ArcKind kind;
  EllipseBox box;
  AngleRange range;
  RasterPointD p0, p1;  // the centre line's points at the range's start and end
  bool pen;             // a one-pixel pen (false: a null pen)
  bool fill;            // a brush that fills (never for an arc)
};

/*
** The spans of one row, each list sorted, apart and not touching: brush
** (the fill less the pen's pixels) and pen. Both lie inside the clip.
*/
using ArcRowSink = void (*)(void* context, int32_t y, const RasterSpan* brush, int brushCount, const RasterSpan* pen,
                            int penCount);

/*
** Hands sink the rows of the figure inside [left, right) x [top, bottom)
** from the top, rows with nothing to paint left out.
*/
void ForEachArcRow(const ArcRowsFigure& figure, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   ArcRowSink sink, void* context);

/*
** The rows of a full ellipse with a wide pen, as ArcRowSink takes them:
** the pen's ring between the region grown by outer and the strict one
** grown by inner, and the fill (with fill set) inside the latter, each row
** from the two row tables, as the span-set way makes them (EllipseRing and
** EllipseRegion), inside the clip.
*/
void ForEachWideEllipseRow(const EllipseBox& box, double outer, double inner, bool fill, int32_t left, int32_t top,
                           int32_t right, int32_t bottom, ArcRowSink sink, void* context);

/*
** The rows of an arc, pie or chord with a wide pen, as ArcRowSink takes
** them: the pen's ring (as ForEachWideEllipseRow) cut by the angle filter
** with the discs at an arc's ends or the capsules of a pie's sides or a
** chord's line (of radius half the pen), and the fill (with figure.fill)
** of the strict region inside the ring cut by angle or by the chord, not
** less the pen's pixels (the pen paints over it).
*/
void ForEachWideArcRow(const ArcRowsFigure& figure, double outer, double inner, double radius, int32_t left,
                       int32_t top, int32_t right, int32_t bottom, ArcRowSink sink, void* context);
