// Renderers of loci (kind 6) and iterated images (kind 15). Both keep many
// sampled copies of one element object; they are drawn by element renderers
// chosen by the element's geometry category (points, straight objects,
// circle-like objects, polygon interiors, arc-like objects), each with a
// draw and a highlight entry (core/model/renderer_registry.h) that receive
// an enumerator over the elements.
//
// Point loci join their samples into a curve through a 400-point buffer that
// breaks at undefined samples, drops stretches outside the repainted area and
// draws pieces as they fill (the last point carried into the next piece), or
// draw them as plotted points; open curves end in squares or arrowheads.
// Highlights mark about one element in sixteen (10, 5 or 2 marks on plotted
// loci). An empty or damaged sample set draws nothing.
#pragma once

#include <cstdint>

#include "core/base/screen_rects.h"
#include "core/model/renderer_registry.h"
#include "core/services/colour_values.h"
#include "kinds/data/arc_kind_data.h"
#include "platform/device_context.h"
#include "winport/circle_arc_renderers.h"

struct DrawPort;
struct SketchObject;

namespace winport {

inline constexpr int32_t kCurveBufferPoints = 400;
// Highlights of loci other than plotted points mark about this many elements.
inline constexpr double kHighlightMarks = 16.0;

// End marks of open curves.
enum LocusEndMark : int32_t {
  kEndMarkSquare = 0,
  kEndMarkNone = 1,
  kEndMarkArrowhead = 2,
};

// What the element renderers read of the locus or iterated image they draw.
struct LocusDrawing {
  bool image;              // an iterated image (kind 15)
  int32_t count;           // N elements
  bool open;               // the curve has ends (not a closed locus)
  bool plotted;            // point samples shown as plotted points
  int32_t startMark;       // LocusEndMark at the first and the last sample
  int32_t endMark;
  double startAngle;       // outward directions of the curve at its ends
  double endAngle;
  bool elementColours;     // each element carries its colour in its last word
  int32_t stride;          // bytes from one element to the next
  const uint8_t* elements;
};

/* The drawing description of a locus or iterated image; count 0 for any other object. */
LocusDrawing DescribeLocus(const SketchObject* object);

// The enumerators of the two kinds; data is the locus or iterated image.
void ForEachLocusSample(void* locus, LocusElementCallback callback, void* context);
void ForEachIteratedImage(void* image, LocusElementCallback callback, void* context);

/*
** The draw slots of kinds 6 and 15: the element renderers of the traced
** object's geometry category (an iterated image's first parent's), called
** with the element prototype and the kind's enumerator. Nothing when the
** elements do not fit the stored stride.
*/
void DrawLocusObject(DrawPort* port, SketchObject* locus);
void DrawLocusObjectSelected(DrawPort* port, SketchObject* locus);
void DrawIteratedImage(DrawPort* port, SketchObject* image);
void DrawIteratedImageSelected(DrawPort* port, SketchObject* image);

// Draw and highlight entries of the five categories.
void DrawPointLocus(DrawPort* port, SketchObject* object, const void* prototype, LocusElementEnumerator enumerate,
                    void* data);
void DrawPointLocusSelected(DrawPort* port, SketchObject* object, const void* prototype,
                            LocusElementEnumerator enumerate, void* data);
void DrawStraightLocus(DrawPort* port, SketchObject* object, const void* prototype, LocusElementEnumerator enumerate,
                       void* data);
void DrawStraightLocusSelected(DrawPort* port, SketchObject* object, const void* prototype,
                               LocusElementEnumerator enumerate, void* data);
void DrawCircleLocus(DrawPort* port, SketchObject* object, const void* prototype, LocusElementEnumerator enumerate,
                     void* data);
void DrawCircleLocusSelected(DrawPort* port, SketchObject* object, const void* prototype,
                             LocusElementEnumerator enumerate, void* data);
void DrawInteriorLocus(DrawPort* port, SketchObject* object, const void* prototype, LocusElementEnumerator enumerate,
                       void* data);
void DrawInteriorLocusSelected(DrawPort* port, SketchObject* object, const void* prototype,
                               LocusElementEnumerator enumerate, void* data);
void DrawArcLocus(DrawPort* port, SketchObject* object, const void* prototype, LocusElementEnumerator enumerate,
                  void* data);
void DrawArcLocusSelected(DrawPort* port, SketchObject* object, const void* prototype,
                          LocusElementEnumerator enumerate, void* data);

// --- Point loci ----------------------------------------------------------------------

// A point element as the point entries read it, from either layout.
struct CurveSample {
  int16_t x, y;
  int32_t state;     // 0 undefined, 1 starts a new piece, other: continues the curve
  ColorRef colour;   // the element's own colour (per-element colours)
};

// The callback context of point loci: the points of the piece being built.
struct CurveBuffer {
  DrawPort* port;
  const LocusDrawing* locus;
  DcPoint* points;     // kCurveBufferPoints, for one drawing
  int32_t count;       // points held
  bool highlight;      // pieces drawn as two outline copies
  int32_t halfWidth;   // distance of the highlight copies from the curve
  int32_t plotSize;    // side of a plotted point
};

/* The body of a point locus: plotted points or the joined curve, then the end marks. */
void DrawPointLocusBody(DrawPort* port, SketchObject* object, const void* prototype,
                        LocusElementEnumerator enumerate, void* data, bool highlight);

// Per-element callbacks of point loci; each answers 1 (go on).
int AddCurveSample(void* buffer, const uint8_t* sample);
int DrawPlottedSample(void* buffer, const uint8_t* sample);
int MarkPlottedSampleEvery(void* buffer, const uint8_t* sample);

/* Stores a point unless it repeats the last; with per-element colours each stretch is drawn at once in its end's colour. */
void AppendCurvePoint(CurveBuffer* buffer, int32_t x, int32_t y, ColorRef colour);

/*
** Draws a piece as one polyline; a piece lying on one horizontal or vertical
** line becomes a single line with one-pixel fix-ups, so that it leaves out
** its last sample's pixel as a polyline would and covers its whole range
** when it turns back.
*/
void DrawPiecePolyline(DeviceContext* dc, const DcPoint* points, int32_t count);

/* The highlight of a piece: two copies moved to either side of the curve by the half width. */
void DrawPieceOutline(CurveBuffer* buffer);

/* A square or arrowhead at a defined sample; arrowheads point along the angle with the selected pen. */
void DrawLocusEndMark(DrawPort* port, const CurveSample& sample, int32_t style, double angle, ColorRef colour,
                      bool thick);

/* The clip outcode of a point against the update rectangle grown by 5: 1 left, 2 right, 4 above, 8 below. */
int32_t CurveOutcode(const DrawPort* port, int32_t x, int32_t y);

// --- Thinning of highlights ----------------------------------------------------------

// A running count that picks the first defined element and then about one
// in every step (a real step, so 15.9 picks every 16th).
struct Thinning {
  double step;
  double count;
};
Thinning BeginThinning(double step);
/* Whether the element is marked; counts it either way. */
bool ThinningPicks(Thinning* thinning, bool defined);

/* The thinning step of a highlight: (N - 1) / 16 on open loci, N / 16 on closed ones, 0 for iterated images. */
double HighlightStep(const LocusDrawing& locus);

// --- Arc elements --------------------------------------------------------------------

/*
** The device box of an arc element (centre plus and minus radius) and a
** stepper from its start to its end point; true when it must be flattened
** (a radius of 1000 or more, or a box leaving -29999 to 29999).
*/
bool ArcElementBox(const ArcElement& element, Rect16* box, ArcStepper* stepper);
void StrokeArcElement(DeviceContext* dc, const ArcElement& element);
void FillSectorElement(DeviceContext* dc, const ArcElement& element);
void FillChordElement(DeviceContext* dc, const ArcElement& element);

}  // namespace winport
