/*
 * Draws loci and iterated images, ordinary and selected, as sequences of packed elements. An
 * object's entry finds the category of what it repeats, checks the element size and calls that
 * category's registered renderer; the renderer prepares pens and brushes and passes a callback to
 * an enumerator, which calls it once per element with a context. The callbacks read shared state:
 * the per-element colour flag, pen width and style, and the draw session's fading object and last
 * outcode. A renderer therefore has to set that state before it enumerates. Highlights of most
 * outlines mark a thinned choice of elements, while interiors are hatched whole.
 */
#include "winport/locus_renderers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "core/base/engine_memory.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/services/display_metrics.h"
#include "kinds/data/iterated_image_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_elements.h"
#include "kinds/data/locus_kind_data.h"
#include "kinds/iteration/iterations.h"
#include "platform/draw_port.h"
#include "winport/page_access.h"
#include "winport/point_line_renderers.h"
#include "winport/polygon_text_button_renderers.h"
#include "winport/render_framework.h"
#include "winport/view_painting.h"

namespace winport {

namespace {

constexpr int32_t kElementThickWidth = 3;
constexpr int32_t kLocusPickWidth = 2;
// The farthest coordinate at which an arc is still drawn as one device figure, kept inside the
// 16-bit range of Rect16. Centre 29000 with radius 1000 reaches 30000, so ArcElementBox asks for
// flattening.
constexpr double kArcElementLimit = 29999.0;

// Sizes of the elements of each category (without a colour).
constexpr int32_t kPointSampleBytes = sizeof(LocusPointSample);
constexpr int32_t kPointImageBytes = sizeof(PointImageElement);

// The prototype's first 32 bits, copied bytewise so that the buffer needs no alignment. A null
// prototype gives 0, which the circle renderers take as not filled.
int32_t FirstWord(const void* prototype) {
  int32_t word = 0;
  if (prototype) std::memcpy(&word, prototype, sizeof word);
  return word;
}

/* The vertex count of polygon elements: the prototype's 16-bit header. */
int32_t PrototypeVertexCount(const void* prototype) {
  // Only 16 bits are the count; a 32-bit read would mix the following bytes into it. Without a
  // prototype the count is 0.
  uint16_t n = 0;
  if (prototype) std::memcpy(&n, prototype, sizeof n);
  return n;
}

// Copies a T out of the packed bytes, because a stride need not keep elements aligned for T. It
// checks no length: DispatchElements has compared the stride with the element size before any
// callback runs.
template <class T>
T ElementAs(const uint8_t* element) {
  T value;
  std::memcpy(&value, element, sizeof value);
  return value;
}

// The colour fills the last four bytes of the stride, behind the geometry: with a stride of 20 it
// is read from bytes 16 to 19. The top byte is masked off. Without per-element colours the result
// is 0.
ColorRef ElementColour(const LocusDrawing& locus, const uint8_t* element) {
  if (!locus.elementColours || locus.stride < 4) return 0;
  uint32_t colour;
  std::memcpy(&colour, element + locus.stride - 4, sizeof colour);
  return colour & 0xFFFFFF;
}

bool IsThick(const SketchObject* object) { return object->lineStyle == kLineThick; }

/*
** Per-element colours for an entry: the flag from the object; when on, the
** per-element pen is 3 wide for thick objects and dotted for dashed ones, and
** an object that fades becomes the fading object so its elements fade too.
*/
void BeginElementColours(SketchObject* object) {
  // The flag has to be updated before it is read in the next line. Width and style are set in both
  // cases, so that nothing is left over from the object drawn before.
  UpdateElementColorFlag(object);
  bool on = GetElementColorFlag() != 0;
  SetElementPenWidth(on && IsThick(object) ? kElementThickWidth : 0);
  SetElementPenStyle(on && object->lineStyle == kLineDashed ? kPenDot : kPenSolid);
  if (on && (object->drawFlags & kDrawFading)) g_drawSession.fadingObject = object;
}

/*
** A pen and, for fills, a brush of one element's own colour (faded while a
** fading object is drawn), in the per-element style and width, for a scope.
*/
class ElementPaint {
 public:
  // Pen and brush are made here and held by the ScopedPaint member, so the element must be drawn
  // while this object lives. Without the brush argument 0 is passed, and the caller's brush is
  // meant to stay in use, such as the hollow one for circles.
  ElementPaint(DeviceContext* dc, ColorRef colour, bool brush)
      : paint_(dc, dc->CreatePen(GetElementPenStyle(), GetElementPenWidth(), Faded(colour)),
               brush ? dc->CreateSolidBrush(Faded(colour)) : 0) {}

 private:
  static ColorRef Faded(ColorRef colour) {
    if (g_drawSession.fadingObject) FadeColor(&colour);
    return colour;
  }
  ScopedPaint paint_;
};

/*
** The interior rule for loci of interiors: in the mask pass what is selected
** (and no per-element colours); otherwise a solid brush of the interior
** colour and a width-0 pen of it (nullPen: no pen), or a width-2 pen of the
** highlight colour with the pick bit, in the interior's raster mode.
*/
class LocusInteriorPaint {
 public:
  // The raster mode for interiors doubles as the sign of the mask pass. The per-element colour
  // flag is cleared there because the callbacks would otherwise replace the selected pen and brush
  // with the elements' own.
  LocusInteriorPaint(DrawPort* port, SketchObject* object, bool nullPen) : dc_(port->currentDc) {
    if (port->interiorRop == kRop2CopyPen) {
      SetElementColorFlag(0);
      paint_.emplace(dc_, 0, 0);
      return;
    }
    int32_t mode;
    ColorRef colour = InteriorColor(port, object, &mode);
    DcObject pen = 0;
    // The pick bit wins over nullPen: a picked polygon locus gets its highlight outline although
    // it is otherwise drawn without a pen.
    if (object->drawFlags & kDrawPicked) {
      pen = dc_->CreatePen(kPenSolid, kLocusPickWidth, port->highlightColor);
    } else if (!nullPen) {
      pen = dc_->CreatePen(kPenSolid, 0, colour);
    }
    paint_.emplace(dc_, pen, dc_->CreateSolidBrush(colour));
    // Whenever there is no pen of its own, the null pen replaces the one the context holds, which
    // would otherwise outline each interior.
    if (!pen) dc_->SelectObject(dc_->GetStockObject(kStockNullPen));
    dc_->SetRop2(mode);
  }

 private:
  DeviceContext* dc_;
  // Optional because its arguments are known only after the constructor has chosen a branch. It
  // lives as long as this object, so the enumeration has to run inside the same scope.
  std::optional<ScopedPaint> paint_;
};

/* The hatch of a selected interior locus (brush origin 0, 0, no pen, no per-element colours) while draw() draws. */
template <class Draw>
void HatchLocus(DrawPort* port, SketchObject* object, Draw&& draw) {
  // With the flag on, the callbacks would paint elements in their own colours instead of with the
  // hatch that DrawSelectionHatch sets up.
  SetElementColorFlag(0);
  DrawSelectionHatch(port, object, {0, 0}, false, draw);
}

// The callback context of the entries other than point loci.
struct ElementPass {
  DrawPort* port;
  // Points to the description on the renderer's stack, so a pass is valid only during that
  // renderer's enumeration.
  const LocusDrawing* locus;
  int32_t prototypeWord;  // interior flag, vertex count or element type
  bool filled;            // circle-like elements drawn as discs
  int32_t offset;         // highlight offset of straight elements
  Thinning thinning;      // which elements a highlight marks
  bool thin;              // the highlight marks only the picked elements
};

// Decides whether an element is drawn in this pass. While thinning it advances the counter, so a
// callback must ask exactly once per element and must ask for undefined ones too; a second call
// would shift the later marks.
bool Marked(ElementPass* pass, bool defined) {
  return pass->thin ? ThinningPicks(&pass->thinning, defined) : defined;
}

/* Enumerates the elements with the object's pen and a hollow brush selected; nothing when the pen cannot be made. */
void EnumerateWithObjectPen(DrawPort* port, SketchObject* object, LocusElementEnumerator enumerate, void* data,
                            LocusElementCallback callback, ElementPass* pass) {
  DeviceContext* dc = port->currentDc;
  DcObject pen = CreateObjectPen(port, ObjectPenColor(object), object->drawFlags, object->lineStyle,
                                 object->constructionCode != kCodeColourByParameters);
  if (!pen) return;
  ScopedPaint paint(dc, pen, 0);
  // Circles are drawn as closed shapes, and the null brush leaves their inside untouched.
  dc->SelectObject(dc->GetStockObject(kStockNullBrush));
  enumerate(data, callback, pass);
}

/* The element size a category's renderers read, without a colour; 0 for none. */
int32_t ElementBytes(int32_t category, bool image, const void* prototype) {
  switch (category) {
    case kGeomPoint:
      return image ? kPointImageBytes : kPointSampleBytes;
    case kGeomStraight:
      return sizeof(StraightElement);
    case kGeomCircle:
      return sizeof(CircleElement);
    case kGeomPolygon:
      // A 32-bit defined flag, then two 16-bit coordinates per vertex: a triangle takes 4 + 4 * 3
      // = 16 bytes.
      return 4 + 4 * PrototypeVertexCount(prototype);
    case kGeomArc:
      return sizeof(ArcElement);
    default:
      return 0;
  }
}

/*
** Calls the category's draw (or highlight) entry for a locus or iterated
** image whose elements fit their stride.
*/
void DispatchElements(DrawPort* port, SketchObject* object, int32_t category, const void* prototype,
                      LocusElementEnumerator enumerate, bool selected) {
  const LocusElementRenderers* row = GetLocusElementRenderers(category);
  LocusElementRenderer entry = row ? (selected ? row->drawSelected : row->draw) : nullptr;
  if (!entry) return;
  LocusDrawing locus = DescribeLocus(object);
  int32_t bytes = ElementBytes(category, locus.image, prototype);
  // The stride must hold the geometry and, if present, the four colour bytes. A coloured triangle
  // needs 20; with a smaller stride the callbacks would read into the next element, so nothing is
  // drawn at all.
  if (bytes <= 0 || locus.stride < bytes + (locus.elementColours ? 4 : 0)) return;
  // The object is passed twice: as what is being drawn and as the enumerator's data, which both
  // enumerators cast back to a SketchObject.
  entry(port, object, prototype, enumerate, object);
}

// The traced object's kind, not the locus itself, supplies the category. An object without locus
// data or with an unknown traced kind draws nothing.
void DispatchLocus(DrawPort* port, SketchObject* locus, bool selected) {
  const LocusKindData* d = KindDataOf<LocusKindData>(locus, kKindLocus);
  const ObjectKind* traced = d ? GetObjectKind(d->tracedKind) : nullptr;
  if (!traced) return;
  DispatchElements(port, locus, traced->geometryCategory, d->elementData, ForEachLocusSample, selected);
}

// The category comes from the first parent, the object being iterated. Without that parent, its
// kind or the image data nothing is drawn.
void DispatchImage(DrawPort* port, SketchObject* image, bool selected) {
  const IteratedImageKindData* d = KindDataOf<IteratedImageKindData>(image, kKindIteratedImage);
  SketchObject* iterated = ParentAt(image, 0);
  const ObjectKind* kind = iterated ? GetObjectKind(iterated->kind) : nullptr;
  if (!d || !kind) return;
  DispatchElements(port, image, kind->geometryCategory, d->elementData, ForEachIteratedImage, selected);
}

// Brings both point formats into one sample. An image's defined flag becomes kSampleJoined, so the
// plotting code can test both sources for kSampleUndefined alone.
CurveSample ReadCurveSample(const LocusDrawing& locus, const uint8_t* element) {
  CurveSample s{};
  if (locus.image) {
    PointImageElement e = ElementAs<PointImageElement>(element);
    s = {e.x, e.y, e.defined ? kSampleJoined : kSampleUndefined, 0};
  } else {
    LocusPointSample e = ElementAs<LocusPointSample>(element);
    s = {e.x, e.y, e.state, 0};
  }
  s.colour = ElementColour(locus, element);
  return s;
}

/* Draws what the buffer holds (its outline copies in a highlight) and empties it. */
void FlushCurve(CurveBuffer* b) {
  // One point makes no line and is dropped. This is also the normal end of a curve with
  // per-element colours, since AppendCurvePoint has by then drawn each stretch and kept just its
  // end.
  if (b->count > 1) {
    if (b->highlight) {
      DrawPieceOutline(b);
    } else {
      DrawPiecePolyline(b->port->currentDc, b->points, b->count);
    }
  }
  b->count = 0;
}

// The box of the full circle, held to 16 bits: centre 30000 with radius 5000 gives 32767 instead
// of a wrapped 35000. Such a clamped box is not used for drawing, because ArcElementBox then asks
// for flattening.
Rect16 ElementBounds(const ArcElement& e) {
  auto c = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  return {c(e.centre.x - e.radius), c(e.centre.y - e.radius), c(e.centre.x + e.radius), c(e.centre.y + e.radius)};
}

// Only the low byte counts; an orientation of 0x100 is treated as straight.
bool IsCurvedElement(const ArcElement& e) { return (e.orientation & 0xFF) != 0; }

// Draws a defined element with its own pen or with the object pen already selected. Like the other
// callbacks here it returns 1 even for a skipped element, because 0 would end the enumeration.
int DrawStraightLocusElement(void* context, const uint8_t* element) {
  auto* pass = static_cast<ElementPass*>(context);
  StraightElement e = ElementAs<StraightElement>(element);
  if (!e.defined) return 1;
  DrawnSegment segment{e.x1, e.y1, e.x2, e.y2};
  if (GetElementColorFlag()) {
    ElementPaint paint(pass->port->currentDc, ElementColour(*pass->locus, element), false);
    DrawClippedSegment(pass->port, segment);
  } else {
    DrawClippedSegment(pass->port, segment);
  }
  return 1;
}

// Draws copies beside the segment, at the offset the renderer put in the pass, and leaves the
// element itself as it is. The colour flag is not consulted.
int DrawStraightLocusSelectedElement(void* context, const uint8_t* element) {
  auto* pass = static_cast<ElementPass*>(context);
  StraightElement e = ElementAs<StraightElement>(element);
  if (Marked(pass, e.defined != 0)) DrawOffsetSegmentPair(pass->port, pass->offset, {e.x1, e.y1, e.x2, e.y2});
  return 1;
}

int DrawCircleLocusElement(void* context, const uint8_t* element) {
  auto* pass = static_cast<ElementPass*>(context);
  CircleElement e = ElementAs<CircleElement>(element);
  if (!e.defined) return 1;
  DeviceContext* dc = pass->port->currentDc;
  if (GetElementColorFlag()) {
    // An outline circle gets a pen but no brush, so the null brush chosen by
    // EnumerateWithObjectPen stays in force.
    ElementPaint paint(dc, ElementColour(*pass->locus, element), pass->filled);
    DrawEllipseShape(dc, e.bounds, pass->filled);
  } else {
    DrawEllipseShape(dc, e.bounds, pass->filled);
  }
  return 1;
}

// Serves both highlights of circles. Discs come with thin off, so each defined one is drawn under
// the hatch; outlines come with thin on, and only the picked ones are drawn.
int HatchCircleLocusElement(void* context, const uint8_t* element) {
  auto* pass = static_cast<ElementPass*>(context);
  CircleElement e = ElementAs<CircleElement>(element);
  if (Marked(pass, e.defined != 0)) DrawEllipseShape(pass->port->currentDc, e.bounds, pass->filled);
  return 1;
}

/* Fills one polygon element: its defined flag, then the prototype's count of vertices. */
int DrawInteriorLocusElement(void* context, const uint8_t* element) {
  // Used for the ordinary fill and for the hatch. Both passes have thin off, so Marked just tests
  // the defined flag here.
  auto* pass = static_cast<ElementPass*>(context);
  if (!Marked(pass, ElementAs<int32_t>(element) != 0)) return 1;
  int32_t n = pass->prototypeWord;
  DevicePolygon polygon(n);
  for (int32_t i = 0; i < n; ++i) {
    // Vertices follow the four-byte flag, so vertex 2 starts at byte 12. Every element has the
    // prototype's vertex count; none carries a count of its own.
    Point16 v = ElementAs<Point16>(element + 4 + 4 * i);
    polygon[i] = {v.x, v.y};
  }
  if (GetElementColorFlag()) {
    ElementPaint paint(pass->port->currentDc, ElementColour(*pass->locus, element), true);
    FillDevicePolygon(pass->port, polygon.Points(), false);
  } else {
    FillDevicePolygon(pass->port, polygon.Points(), false);
  }
  return 1;
}

/* Draws an arc element with draw; an element that is not curved is its segment. */
template <class Draw>
int DrawArcElementWith(void* context, const uint8_t* element, Draw&& draw) {
  // Holds what strokes, sectors and chords have in common: the mark test, the element's colour and
  // the straight fallback. The callers differ only in the function for a curved element.
  auto* pass = static_cast<ElementPass*>(context);
  ArcElement e = ElementAs<ArcElement>(element);
  if (!Marked(pass, e.visible != 0)) return 1;
  DeviceContext* dc = pass->port->currentDc;
  // Both colour branches draw through this one lambda, so an element has the same shape with and
  // without its own colour.
  auto one = [&] {
    if (IsCurvedElement(e)) {
      draw(dc, e);
    } else {
      DrawClippedSegment(pass->port, {e.p1.x, e.p1.y, e.p2.x, e.p2.y});
    }
  };
  if (GetElementColorFlag()) {
    ElementPaint paint(dc, ElementColour(*pass->locus, element), true);
    one();
  } else {
    one();
  }
  return 1;
}

int DrawArcLocusElement(void* context, const uint8_t* element) {
  return DrawArcElementWith(context, element, StrokeArcElement);
}
int DrawSectorElement(void* context, const uint8_t* element) {
  return DrawArcElementWith(context, element, FillSectorElement);
}
int DrawChordElement(void* context, const uint8_t* element) {
  return DrawArcElementWith(context, element, FillChordElement);
}

/* Highlights of arc elements: hatched interiors, stroked arcs (the selection pass's pen). */
int HatchArcLocusElement(void* context, const uint8_t* element) {
  auto* pass = static_cast<ElementPass*>(context);
  // Sectors are tested first because a sector type also passes the test for arc interiors, as the
  // nested test in DrawArcLocus relies on. In the other order sectors would be hatched as chords.
  if (TypeIsA(pass->prototypeWord, kTypeArcSector)) return DrawSectorElement(context, element);
  if (TypeIsA(pass->prototypeWord, kTypeArcInterior)) return DrawChordElement(context, element);
  return DrawArcLocusElement(context, element);
}

bool IsInteriorArcType(int32_t type) { return TypeIsA(type, kTypeArcInterior); }

}  // namespace

// --- Describing and enumerating -------------------------------------------------------

LocusDrawing DescribeLocus(const SketchObject* object) {
  // Gives loci and iterated images one description. The elements stay in the object's own storage
  // and are not copied, so the description must not outlive them. An object of another kind yields
  // a count of 0.
  LocusDrawing d{};
  d.startMark = d.endMark = kEndMarkNone;
  if (const LocusKindData* l = KindDataOf<LocusKindData>(object, kKindLocus)) {
    d.count = l->samples ? l->sampleCount : 0;
    d.open = l->rangeMode != kLocusClosed;
    d.plotted = l->pointsOnly != 0;
    d.startMark = l->startHandle;
    d.endMark = l->endHandle;
    d.startAngle = l->startHandleDirection;
    d.endAngle = l->endHandleDirection;
    d.elementColours = l->perSampleColour != 0;
    d.stride = l->stride;
    d.elements = l->samples;
  } else if (const IteratedImageKindData* i = KindDataOf<IteratedImageKindData>(object, kKindIteratedImage)) {
    d.image = true;
    // The capacity is only an upper bound for an image; which elements are visited is decided by
    // the runs in ForEachIteratedImage.
    d.count = i->images ? i->capacity : 0;
    d.open = true;
    d.plotted = true;
    d.elementColours = i->perImageColour != 0;
    d.stride = i->stride;
    d.elements = i->images;
  }
  // With a count of 0 the enumerators do not index at all, so negative counts and useless strides
  // need no further test in them.
  if (d.count < 0 || d.stride <= 0) d.count = 0;
  return d;
}

// Visits the samples in order until a callback returns 0, which also skips the closing call. The
// index is widened before the multiplication so that a long locus cannot overflow 32 bits.
void ForEachLocusSample(void* data, LocusElementCallback callback, void* context) {
  LocusDrawing d = DescribeLocus(static_cast<SketchObject*>(data));
  for (int32_t i = 0; i < d.count; ++i) {
    if (!callback(context, d.elements + static_cast<size_t>(i) * d.stride)) return;
  }
  // A closed locus passes its first sample again so that the curve joins up: 5 samples make 6
  // calls. Callbacks of the other categories get this repeat too.
  if (d.count > 0 && !d.open) callback(context, d.elements);
}

namespace {

// Packs the callback and its context into the single data pointer that a run callback receives.
struct ImageElements {
  const LocusDrawing* drawing;
  LocusElementCallback callback;
  void* context;
};

// Turns a run of indices into element callbacks. The second bound cuts a run at the stored count:
// a run from 8 of length 5 with 10 elements visits 8 and 9. False passes the callback's wish to
// stop on.
bool CallBackOnRun(int32_t first, int32_t count, void* data) {
  const auto* e = static_cast<const ImageElements*>(data);
  for (int32_t i = first; i < first + count && i < e->drawing->count; ++i) {
    if (!e->callback(e->context, e->drawing->elements + static_cast<size_t>(i) * e->drawing->stride)) return false;
  }
  return true;
}

}  // namespace

/* The images the iteration shows (all, or only the final ones), in order. */
void ForEachIteratedImage(void* data, LocusElementCallback callback, void* context) {
  const auto* image = static_cast<const SketchObject*>(data);
  LocusDrawing d = DescribeLocus(image);
  ImageElements elements{&d, callback, context};
  ForEachIteratedImageRun(image, CallBackOnRun, &elements);
}

// These four have the signature of the kind table; they differ only in the dispatcher and in the
// selected flag.
void DrawLocusObject(DrawPort* port, SketchObject* locus) { DispatchLocus(port, locus, false); }
void DrawLocusObjectSelected(DrawPort* port, SketchObject* locus) { DispatchLocus(port, locus, true); }
void DrawIteratedImage(DrawPort* port, SketchObject* image) { DispatchImage(port, image, false); }
void DrawIteratedImageSelected(DrawPort* port, SketchObject* image) { DispatchImage(port, image, true); }

// --- Thinning -------------------------------------------------------------------------

Thinning BeginThinning(double step) { return {step, step + 0.5}; }

// Picks about one element in step. The count starts at step + 0.5, so a defined first element is
// picked: step 2.5 picks elements 0, 3, 5 and 8. Undefined elements still raise the count, so the
// next defined one after a gap is picked, and after a long gap several in a row may be.
bool ThinningPicks(Thinning* t, bool defined) {
  bool pick = defined && t->count > t->step;
  if (pick) t->count -= t->step;
  t->count += 1.0;
  return pick;
}

double HighlightStep(const LocusDrawing& locus) {
  if (locus.image || locus.count <= 0) return 0.0;
  return (locus.open ? locus.count - 1 : locus.count) / kHighlightMarks;
}

// --- Point loci -----------------------------------------------------------------------

int32_t CurveOutcode(const DrawPort* port, int32_t x, int32_t y) {
  // Bits 1, 2, 4 and 8 stand for left, right, above and below. If two points share a bit, the
  // segment between them stays outside. The margin of 5 keeps lines whose width reaches the area:
  // with left at 0, x = -5 is inside and x = -6 gives 1.
  const DcRect& u = port->updateRect;
  int32_t code = 0;
  if (x < u.left - 5) code |= 1;
  if (x > u.right + 5) code |= 2;
  if (y < u.top - 5) code |= 4;
  if (y > u.bottom + 5) code |= 8;
  return code;
}

// Points that vary in both directions go out as one polyline. Points on a single horizontal or
// vertical line become one stroke from the smallest to the largest coordinate, so a piece that
// runs back over itself is not drawn twice.
void DrawPiecePolyline(DeviceContext* dc, const DcPoint* points, int32_t count) {
  if (count < 2) return;
  int32_t minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  // Whether the last point lies beyond (or before) every earlier one.
  bool lastMaxX = true, lastMinX = true, lastMaxY = true;
  for (int32_t i = 1; i < count; ++i) {
    const DcPoint& p = points[i];
    bool last = i == count - 1;
    // The last point is compared before it enters the extremes; afterwards it could never exceed
    // them.
    if (last) {
      lastMaxX = p.x > maxX;
      lastMinX = p.x < minX;
      lastMaxY = p.y > maxY;
    }
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
    if (minX != maxX && minY != maxY) {
      dc->Polyline(std::span<const DcPoint>(points, static_cast<size_t>(count)));
      return;
    }
  }
  if (minX == maxX) {
    if (!lastMaxY) ++maxY;
  } else {
    // The stroke stops before its end point, so the range is adjusted to leave out the piece's
    // last point only where it is an extreme. For x = 10, 20, 15 the line runs from 10 to 21 and
    // covers 10 to 20; for 20, 10 it runs from 11 to 21.
    if (lastMinX) ++minX;
    if (!lastMaxX) ++maxX;
  }
  dc->MoveTo(minX, minY);
  dc->LineTo(maxX, maxY);
}

// Draws the piece twice, moved by halfWidth to either side. A point takes m from the segment after
// it and k from the one before, which add up to the full width on a straight run. Width 3 gives m
// = 1 and k = 2: a turn from rightward to downward moves the left copy by (1, -2).
void DrawPieceOutline(CurveBuffer* b) {
  int32_t n = b->count;
  if (n < 2) return;
  const int32_t w = b->halfWidth, m = w / 2, k = w - m;
  // Sized like the curve buffer, so a piece must not exceed kCurveBufferPoints; AddCurveSample
  // flushes when that count is reached.
  DcPoint left[kCurveBufferPoints], right[kCurveBufferPoints];
  // The side of a segment: across its dominant direction, to the left of travel.
  auto side = [&](int32_t i) {
    int32_t dx = b->points[i + 1].x - b->points[i].x, dy = b->points[i + 1].y - b->points[i].y;
    // y grows downward, so for rightward travel the left side is -1 in y. A segment at exactly 45
    // degrees falls through to the next line and moves in x.
    if (std::abs(dy) < std::abs(dx)) return DcPoint{0, dx > 0 ? -1 : 1};
    return DcPoint{dy > 0 ? 1 : dy < 0 ? -1 : 0, 0};
  };
  bool closed = b->points[0].x == b->points[n - 1].x && b->points[0].y == b->points[n - 1].y;
  for (int32_t i = 0; i < n; ++i) {
    DcPoint shift{0, 0};
    if (i < n - 1) {
      DcPoint s = side(i);
      shift = {shift.x + m * s.x, shift.y + m * s.y};
    }
    if (i > 0) {
      DcPoint s = side(i - 1);
      shift = {shift.x + k * s.x, shift.y + k * s.y};
    }
    if (closed && (i == 0 || i == n - 1)) {
      // Both ends of a closed piece take both moves, so the copies close too.
      DcPoint s = i == 0 ? side(n - 2) : side(0);
      // The normal moves gave the first point m of its following segment and the last point k of
      // its preceding one. Each end now takes the part it lacks, so both get the same sum.
      int32_t amount = i == 0 ? k : m;
      shift = {shift.x + amount * s.x, shift.y + amount * s.y};
    }
    left[i] = {b->points[i].x + shift.x, b->points[i].y + shift.y};
    right[i] = {b->points[i].x - shift.x, b->points[i].y - shift.y};
  }
  DeviceContext* dc = b->port->currentDc;
  DrawPiecePolyline(dc, left, n);
  DrawPiecePolyline(dc, right, n);
}

// Adds a point, leaving out a repeat of the last one. The caller must have left room for it. With
// per-element colours the buffer never collects a longer piece: each second point is drawn at
// once.
void AppendCurvePoint(CurveBuffer* b, int32_t x, int32_t y, ColorRef colour) {
  if (b->count > 0 && b->points[b->count - 1].x == x && b->points[b->count - 1].y == y) return;
  b->points[b->count++] = {x, y};
  if (!GetElementColorFlag() || b->count < 2) return;
  // Each stretch in the colour of its end sample.
  {
    ElementPaint paint(b->port->currentDc, colour, false);
    DrawPiecePolyline(b->port->currentDc, b->points, b->count);
  }
  // The end of the drawn stretch starts the next one, so neighbouring colours meet without a gap.
  b->points[0] = {x, y};
  b->count = 1;
}

// Builds pieces from the samples. An undefined sample ends the piece, a merely defined one starts
// a new piece, and other states extend it. Samples beyond one edge of the update area are dropped
// until the curve returns.
int AddCurveSample(void* context, const uint8_t* element) {
  auto* b = static_cast<CurveBuffer*>(context);
  CurveSample s = ReadCurveSample(*b->locus, element);
  if (s.state == kSampleUndefined || s.state == kSampleDefined) {
    FlushCurve(b);
    if (s.state == kSampleUndefined) return 1;
  }
  int32_t code = CurveOutcode(b->port, s.x, s.y);
  // The sample is added before its position is judged, so the stretch that crosses the edge
  // belongs to the piece. A sample that starts a piece is left out here and added below, after the
  // flush.
  if (s.state != kSampleDefined) AppendCurvePoint(b, s.x, s.y, s.colour);
  int32_t previous = g_drawSession.lastOutcode;
  // Say the outcodes run 0, 2, 2, 0. The first 2 draws the piece up to that sample and begins anew
  // there; the second 2 shares the edge, so it alone is kept; the final 0 is joined to it, and the
  // line comes back in from outside. Codes 1 and 2 share no bit, so a stretch across the whole
  // area is still drawn.
  if ((code != 0 && (code & previous) == 0 && b->count > 1) || b->count >= kCurveBufferPoints ||
      s.state == kSampleDefined) {
    // The curve left the area, the buffer is full or a piece starts: the next one begins here.
    FlushCurve(b);
    AppendCurvePoint(b, s.x, s.y, s.colour);
  } else if ((code & previous) != 0) {
    // Still beyond the same edge: only this sample is kept, as the start of what comes back.
    b->count = 0;
    AppendCurvePoint(b, s.x, s.y, s.colour);
  }
  // Stored after the comparison above. It lives in the draw session, which is why
  // DrawPointLocusBody resets it before each enumeration.
  g_drawSession.lastOutcode = code;
  return 1;
}

namespace {

/* Whether a point element is shown: a locus sample's state, an iterated image's defined flag. */
bool Shown(const CurveSample& s) { return s.state != kSampleUndefined; }

}  // namespace

int DrawPlottedSample(void* context, const uint8_t* element) {
  auto* b = static_cast<CurveBuffer*>(context);
  CurveSample s = ReadCurveSample(*b->locus, element);
  if (!Shown(s)) return 1;
  DeviceContext* dc = b->port->currentDc;
  // Centres the square by integer halves: size 3 at x = 10 starts at 9. The extra 1 on the right
  // and bottom makes up for the unit a rectangle loses there when it has no outline.
  int32_t d = b->plotSize, left = s.x - d / 2, top = s.y - d / 2;
  if (GetElementColorFlag()) {
    ElementPaint paint(dc, s.colour, true);
    // ElementPaint has selected a pen of the element's colour, which would enlarge the square, so
    // the null pen must come after it.
    dc->SelectObject(dc->GetStockObject(kStockNullPen));
    dc->Rectangle(left, top, left + d + 1, top + d + 1);
  } else {
    dc->Rectangle(left, top, left + d + 1, top + d + 1);
  }
  return 1;
}

namespace {

// Highlights of plotted loci and iterated images: the buffer and the thinning.
struct PlottedMarks {
  CurveBuffer buffer;
  Thinning thinning;
};

}  // namespace

// Expects a PlottedMarks context, not the bare CurveBuffer that DrawPlottedSample takes. The mark
// is a small fixed square around the sample, drawn with the pen and brush the context already
// holds.
int MarkPlottedSampleEvery(void* context, const uint8_t* element) {
  auto* marks = static_cast<PlottedMarks*>(context);
  CurveSample s = ReadCurveSample(*marks->buffer.locus, element);
  if (!ThinningPicks(&marks->thinning, Shown(s))) return 1;
  marks->buffer.port->currentDc->Rectangle(s.x - 1, s.y - 1, s.x + 2, s.y + 2);
  return 1;
}

void DrawLocusEndMark(DrawPort* port, const CurveSample& sample, int32_t style, double angle, ColorRef colour,
                      bool thick) {
  DeviceContext* dc = port->currentDc;
  if (!dc || sample.state == kSampleUndefined) return;
  if (style == kEndMarkArrowhead) {
    // The arrowhead relies on the pen the caller selected, while the square below makes its own
    // pen and brush. Any other style draws nothing.
    DrawArrowhead(port, {sample.x, sample.y}, angle);
    return;
  }
  if (style != kEndMarkSquare) return;
  int32_t b = thick ? g_displayMetrics.EndMarkSizeThick : g_displayMetrics.EndMarkSize;
  DcObject brush = dc->CreateSolidBrush(colour);
  DcObject pen = dc->CreatePen(kPenSolid, 0, colour);
  // If either object could not be made the square is left out, but the one that exists is still
  // deleted. RestoreDc comes first because an object must not be deleted while it is selected.
  if (brush && pen) {
    dc->SaveDc();
    dc->SelectObject(brush);
    dc->SelectObject(pen);
    int32_t left = sample.x - b / 2, top = sample.y - b / 2;
    dc->Rectangle(left, top, left + b, top + b);
    dc->RestoreDc(-1);
  }
  if (brush) dc->DeleteObject(brush);
  if (pen) dc->DeleteObject(pen);
}

// Shared by the ordinary drawing and the outline highlight of point loci: it sets the element pen,
// plots squares or joins samples into a curve, and adds the end marks. Line style decides both the
// pen and the plot size.
void DrawPointLocusBody(DrawPort* port, SketchObject* object, const void* /*prototype*/,
                        LocusElementEnumerator enumerate, void* data, bool highlight) {
  DeviceContext* dc = port->currentDc;
  if (!dc || !enumerate) return;
  LocusDrawing locus = DescribeLocus(object);
  ColorRef colour = ObjectDrawColor(object);
  uint8_t state = object->drawFlags;
  bool ghost = (state & kDrawGhost) && object->constructionCode != kCodeColourByParameters;
  CurveBuffer b{};
  b.port = port;
  b.locus = &locus;
  b.highlight = highlight;
  DcPoint points[kCurveBufferPoints];  // one buffer's worth on the stack: a frame of loci allocates nothing
  b.points = points;
  // Replaces what BeginElementColours chose, so that the switch below starts from a thin solid pen
  // whether or not elements have colours.
  SetElementPenWidth(0);
  SetElementPenStyle(kPenSolid);
  switch (object->lineStyle) {
    case kLineDashed:
      SetElementPenStyle(kPenDot);
      b.plotSize = g_displayMetrics.PlotSizeDashed;
      break;
    case kLineThick:
      SetElementPenWidth(kElementThickWidth);
      b.plotSize = g_displayMetrics.PlotSizeThick;
      break;
    default:
      b.plotSize = g_displayMetrics.PlotSizeNormal;
      break;
  }
  // Read only by DrawPieceOutline; an ordinary drawing leaves it at 0.
  if (highlight) b.halfWidth = IsThick(object) ? 3 : 2;
  // Otherwise the first sample would be compared with the last position of the locus drawn before.
  g_drawSession.lastOutcode = 0;
  if (locus.plotted) {
    ColorRef fill = ghost ? BlendColourWithBackground(colour, 128, false) : colour;
    DcObject brush = dc->CreateSolidBrush(fill);
    DcObject pen = (state & kDrawPicked) ? dc->CreatePen(kPenSolid, 0, port->highlightColor) : 0;
    if (brush) {
      dc->SaveDc();
      dc->SelectObject(brush);
      // Only picked loci have an outline around their squares; the others are plotted with the
      // null pen.
      dc->SelectObject(pen ? pen : dc->GetStockObject(kStockNullPen));
      enumerate(data, DrawPlottedSample, &b);
      dc->RestoreDc(-1);
      dc->DeleteObject(brush);
    }
    if (pen) dc->DeleteObject(pen);
  } else {
    enumerate(data, AddCurveSample, &b);
    // AddCurveSample draws a piece when something ends it, so the last piece is still in the
    // buffer after the enumeration.
    FlushCurve(&b);
  }
  bool marks = locus.startMark != kEndMarkNone || locus.endMark != kEndMarkNone;
  if (!highlight && !(state & kDrawGhost) && !locus.image && marks && locus.count >= 1) {
    // A dashed locus still gets solid end marks, because a dotted pen would break up an arrowhead.
    int32_t solidStyle = object->lineStyle == kLineDashed ? kLineNormal : object->lineStyle;
    DcObject pen = CreateObjectPen(port, ObjectPenColor(object), state, solidStyle, true);
    if (pen) {
      dc->SaveDc();
      dc->SelectObject(pen);
      CurveSample first = ReadCurveSample(locus, locus.elements);
      // The count does not include the closing repeat of a closed locus, so count - 1 is the last
      // stored sample.
      CurveSample last = ReadCurveSample(locus, locus.elements + static_cast<size_t>(locus.count - 1) * locus.stride);
      DrawLocusEndMark(port, first, locus.startMark, locus.startAngle, colour, IsThick(object));
      DrawLocusEndMark(port, last, locus.endMark, locus.endAngle, colour, IsThick(object));
      dc->RestoreDc(-1);
      dc->DeleteObject(pen);
    }
  }
}

void DrawPointLocus(DrawPort* port, SketchObject* object, const void* prototype, LocusElementEnumerator enumerate,
                    void* data) {
  DeviceContext* dc = port->currentDc;
  if (!dc) return;
  OutputFpuGuard guard;
  ScopedFadeState fade;
  dc->SaveDc();
  BeginElementColours(object);
  // A preview fades with or without per-element colours, and at its own level. This follows
  // BeginElementColours, which sets the fading object only when the colour flag is on.
  if (object->drawFlags & kDrawPreview) {
    g_drawSession.fadingObject = object;
    SetDrawFadeLevel(kPreviewFadeLevel);
  }
  DcObject pen = CreateObjectPen(port, ObjectPenColor(object), object->drawFlags, object->lineStyle, true);
  if (pen) {
    dc->SelectObject(pen);
    DrawPointLocusBody(port, object, prototype, enumerate, data, false);
  }
  // Runs without a pen too, since the SaveDc above must be matched. The pen may be deleted only
  // after this has deselected it.
  dc->RestoreDc(-1);
  if (pen) dc->DeleteObject(pen);
}

void DrawPointLocusSelected(DrawPort* port, SketchObject* object, const void* prototype,
                            LocusElementEnumerator enumerate, void* data) {
  DeviceContext* dc = port->currentDc;
  Sketch* page = CurrentPage();
  if (!dc || !page || !enumerate) return;
  OutputFpuGuard guard;
  LocusDrawing locus = DescribeLocus(object);
  if (locus.plotted) {
    const Rect16& r = object->bounds;
    // The longer side of the bounds sets the number of marks, so that a small locus is not covered
    // by them. An open locus of 101 samples and extent 60 gets step 100 / 10 = 10 and marks
    // samples 0, 10, 20 up to 100.
    int32_t extent = std::max(r.right - r.left, r.bottom - r.top);
    double marks = extent >= 40 ? 10.0 : extent >= 20 ? 5.0 : 2.0;
    int32_t n = locus.open ? locus.count - 1 : locus.count;
    PlottedMarks pass{};
    pass.buffer.port = port;
    pass.buffer.locus = &locus;
    // An open description with a count of 0 would give -1, hence the lower limit.
    pass.thinning = BeginThinning(std::max(0, n) / marks);
    enumerate(data, MarkPlottedSampleEvery, &pass);
    return;
  }
  DcObject pen = CreateObjectPen(port, PageSelectionColour(page), object->drawFlags, kLineNormal, true);
  if (!pen) return;
  dc->SaveDc();
  // With the flag on, AppendCurvePoint would draw stretch by stretch and leave DrawPieceOutline no
  // whole piece to outline.
  SetElementColorFlag(0);
  dc->SelectObject(pen);
  DrawPointLocusBody(port, object, prototype, enumerate, data, true);
  dc->RestoreDc(-1);
  dc->DeleteObject(pen);
}

// --- Straight loci --------------------------------------------------------------------

void DrawStraightLocus(DrawPort* port, SketchObject* object, const void* prototype, LocusElementEnumerator enumerate,
                       void* data) {
  DeviceContext* dc = port->currentDc;
  if (!dc || !enumerate) return;
  OutputFpuGuard guard;
  ScopedFadeState fade;
  BeginElementColours(object);
  LocusDrawing locus = DescribeLocus(object);
  // Thinning is off and the offset unused: each defined element is drawn in place, in its own
  // colour or with the object pen.
  ElementPass pass{port, &locus, FirstWord(prototype), false, 0, {}, false};
  EnumerateWithObjectPen(port, object, enumerate, data, DrawStraightLocusElement, &pass);
}

void DrawStraightLocusSelected(DrawPort* port, SketchObject* object, const void* prototype,
                               LocusElementEnumerator enumerate, void* data) {
  if (!port->currentDc || !enumerate) return;
  OutputFpuGuard guard;
  LocusDrawing locus = DescribeLocus(object);
  // The copies lie 3 units away for thick objects and 2 for others, so that they clear the line.
  // No pen is made here; the one already selected in the context is used.
  ElementPass pass{port, &locus, FirstWord(prototype), false, IsThick(object) ? 3 : 2,
                   BeginThinning(HighlightStep(locus)), true};
  enumerate(data, DrawStraightLocusSelectedElement, &pass);
}

// --- Circle-like loci -----------------------------------------------------------------

void DrawCircleLocus(DrawPort* port, SketchObject* object, const void* prototype, LocusElementEnumerator enumerate,
                     void* data) {
  DeviceContext* dc = port->currentDc;
  if (!dc || !enumerate) return;
  OutputFpuGuard guard;
  ScopedFadeState fade;
  BeginElementColours(object);
  LocusDrawing locus = DescribeLocus(object);
  ElementPass pass{port, &locus, FirstWord(prototype), FirstWord(prototype) != 0, 0, {}, false};
  // A nonzero first word in the prototype means discs, painted by the interior rule. The paint
  // object must stay alive until the enumeration ends, so both share this block.
  if (pass.filled) {
    LocusInteriorPaint paint(port, object, false);
    enumerate(data, DrawCircleLocusElement, &pass);
    return;
  }
  EnumerateWithObjectPen(port, object, enumerate, data, DrawCircleLocusElement, &pass);
}

void DrawCircleLocusSelected(DrawPort* port, SketchObject* object, const void* prototype,
                             LocusElementEnumerator enumerate, void* data) {
  DeviceContext* dc = port->currentDc;
  if (!dc || !enumerate) return;
  OutputFpuGuard guard;
  LocusDrawing locus = DescribeLocus(object);
  ElementPass pass{port, &locus, FirstWord(prototype), FirstWord(prototype) != 0, 0, {}, false};
  if (pass.filled) {
    // Discs are hatched without thinning; only circle outlines go on to the thinned marks below.
    HatchLocus(port, object, [&] { enumerate(data, HatchCircleLocusElement, &pass); });
    return;
  }
  pass.thinning = BeginThinning(HighlightStep(locus));
  pass.thin = true;
  enumerate(data, HatchCircleLocusElement, &pass);
}

// --- Polygon-interior loci ------------------------------------------------------------

void DrawInteriorLocus(DrawPort* port, SketchObject* object, const void* prototype, LocusElementEnumerator enumerate,
                       void* data) {
  if (!port->currentDc || !enumerate) return;
  OutputFpuGuard guard;
  ScopedFadeState fade;
  BeginElementColours(object);
  LocusDrawing locus = DescribeLocus(object);
  ElementPass pass{port, &locus, PrototypeVertexCount(prototype), true, 0, {}, false};
  // Here nullPen is true, so polygon interiors have no outline unless picked, whereas discs and
  // arc interiors get a thin pen of their own colour.
  LocusInteriorPaint paint(port, object, true);
  enumerate(data, DrawInteriorLocusElement, &pass);
}

void DrawInteriorLocusSelected(DrawPort* port, SketchObject* object, const void* prototype,
                               LocusElementEnumerator enumerate, void* data) {
  DeviceContext* dc = port->currentDc;
  if (!dc || !enumerate) return;
  OutputFpuGuard guard;
  LocusDrawing locus = DescribeLocus(object);
  ElementPass pass{port, &locus, PrototypeVertexCount(prototype), true, 0, {}, false};
  // The same callback as in the ordinary drawing: HatchLocus has cleared the colour flag, so it
  // fills with the hatch.
  HatchLocus(port, object, [&] { enumerate(data, DrawInteriorLocusElement, &pass); });
}

// --- Arc-like loci --------------------------------------------------------------------

bool ArcElementBox(const ArcElement& e, Rect16* box, ArcStepper* stepper) {
  *box = ElementBounds(e);
  double cx = e.centre.x, cy = e.centre.y, r = e.radius;
  *stepper = MakeArcStepper(cx, cy, r, r, std::atan2(e.p1.y - cy, e.p1.x - cx), std::atan2(e.p2.y - cy, e.p2.x - cx));
  // True asks the caller to flatten the arc into points, for a large radius or a box that leaves
  // the coordinate limit. The box and the stepper are filled in either way.
  return r >= kFlattenRadius || cx - r < -kArcElementLimit || cy - r < -kArcElementLimit ||
         cx + r > kArcElementLimit || cy + r > kArcElementLimit;
}

namespace {

// A whole figure of the device: Arc, Pie or Chord.
using ArcFigureCall = bool (DeviceContext::*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                              int32_t);

/* The element's figure drawn whole in its box (right and bottom plus 1) from its end point to its start, or flattened. */
template <class Flattened>
void ArcElementFigure(DeviceContext* dc, const ArcElement& e, ArcFigureCall whole, Flattened&& flattened) {
  Rect16 box;
  ArcStepper stepper;
  // The stepper computed along with the box is used only on this path; smaller figures are left to
  // the device whole.
  if (ArcElementBox(e, &box, &stepper)) {
    flattened(&stepper);
    return;
  }
  (dc->*whole)(box.left, box.top, box.right + 1, box.bottom + 1, e.p2.x, e.p2.y, e.p1.x, e.p1.y);
}

}  // namespace

void StrokeArcElement(DeviceContext* dc, const ArcElement& e) {
  ArcElementFigure(dc, e, &DeviceContext::Arc, [&](ArcStepper* s) { DrawArcPolyline(dc, s, false); });
}

void FillSectorElement(DeviceContext* dc, const ArcElement& e) {
  // Differs from the chord in the device call and in the fourth argument of FillArcPolygon, so
  // both paths of an element must be changed together.
  ArcElementFigure(dc, e, &DeviceContext::Pie, [&](ArcStepper* s) { FillArcPolygon(dc, 0, s, true, false); });
}

void FillChordElement(DeviceContext* dc, const ArcElement& e) {
  ArcElementFigure(dc, e, &DeviceContext::Chord, [&](ArcStepper* s) { FillArcPolygon(dc, 0, s, false, false); });
}

void DrawArcLocus(DrawPort* port, SketchObject* object, const void* prototype, LocusElementEnumerator enumerate,
                  void* data) {
  DeviceContext* dc = port->currentDc;
  if (!dc || !enumerate) return;
  OutputFpuGuard guard;
  ScopedFadeState fade;
  // Set here for fading objects as well as previews, because BeginElementColours does so only when
  // elements have their own colours.
  if (object->drawFlags & (kDrawPreview | kDrawFading)) g_drawSession.fadingObject = object;
  if (object->drawFlags & kDrawPreview) SetDrawFadeLevel(kPreviewFadeLevel);
  BeginElementColours(object);
  LocusDrawing locus = DescribeLocus(object);
  int32_t type = FirstWord(prototype);
  ElementPass pass{port, &locus, type, false, 0, {}, false};
  if (IsInteriorArcType(type)) {
    LocusInteriorPaint paint(port, object, false);
    // Inside this branch the type is known to be an arc interior, so whatever is not a sector is a
    // chord.
    enumerate(data, TypeIsA(type, kTypeArcSector) ? DrawSectorElement : DrawChordElement, &pass);
    return;
  }
  EnumerateWithObjectPen(port, object, enumerate, data, DrawArcLocusElement, &pass);
}

void DrawArcLocusSelected(DrawPort* port, SketchObject* object, const void* prototype,
                          LocusElementEnumerator enumerate, void* data) {
  DeviceContext* dc = port->currentDc;
  if (!dc || !enumerate) return;
  OutputFpuGuard guard;
  LocusDrawing locus = DescribeLocus(object);
  int32_t type = FirstWord(prototype);
  ElementPass pass{port, &locus, type, false, 0, {}, false};
  if (IsInteriorArcType(type)) {
    HatchLocus(port, object, [&] { enumerate(data, HatchArcLocusElement, &pass); });
    return;
  }
  pass.thinning = BeginThinning(HighlightStep(locus));
  pass.thin = true;
  // DrawArcElementWith reads the flag even in a highlight, unlike the highlight callbacks of
  // straight elements and circles. Left on, the marks would take the elements' colours.
  SetElementColorFlag(0);
  enumerate(data, HatchArcLocusElement, &pass);
}

}  // namespace winport
