/*
 * Builds sketch objects by hand, paints them into an in-memory surface and gives tests the
 * resulting pixels. PaintFixture fills in an object's kind data and bounds, and AddToRing files it
 * in the page ring of its category. TestView::Paint then has DrawTestPage walk the rings from 1 to
 * 10 and call the draw operations that InstallRenderers set up, after which a buffered picture is
 * copied to the window surface for Pixel to read. Objects must be added before the Paint that is
 * to show them, and the fixture must outlive its drawing, since it owns the sample, vertex and
 * cell blocks the objects point into.
 */
#include "tests/winport/test_view.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/screen_rects.h"
#include "core/model/object_kinds.h"
#include "core/model/renderer_registry.h"
#include "core/model/sketch_object.h"
#include "core/prefs/category_styles.h"
#include "core/services/display_metrics.h"
#include "kinds/data/arc_kind_data.h"
#include "kinds/data/circle_kind_data.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/iterated_image_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/picture_kind_data.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/data/polygon_kind_data.h"
#include "kinds/data/straight_kind_data.h"
#include "kinds/data/table_kind_data.h"
#include "platform/dc_text_port.h"
#include "platform/raster_dc.h"
#include "text/drawing/text_drawing.h"
#include "text/labels/auto_labels.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"
#include "winport/install_renderers.h"
#include "winport/picture_data.h"
#include "winport/render_framework.h"
#include "winport/view_painting.h"

namespace {

// A document the test pages belong to: its address is all that is used.
char g_testDocument;


// Walks ring k from its newest object back to its oldest and calls drawSelected on the selected
// ones that are defined and touch r. An empty ring has a null entry and returns at once.
void DrawSelectionHighlights(DrawPort* port, Sketch* page, const Rect16& r, int32_t k) {
  SketchObject* last = page->categoryRings[k];
  if (!last) return;
  bool begun = false;
  SketchObject* o = last;
  do {
    if (IsSelected(o) && o->defined && RectsOverlap(o->bounds, r)) {
      // The highlight pen is set up only when the first object needs it, so a ring without a
      // matching selection leaves the port untouched. The call with false after the loop pairs
      // with this one and is guarded by the same flag.
      if (!begun) winport::SetupHighlightPen(port, k, true);
      begun = true;
      if (const ObjectKind* kind = GetObjectKind(o->kind); kind && kind->drawSelected) kind->drawSelected(port, o);
    }
    o = o->ringPrev;
  } while (o != last);
  if (begun) winport::SetupHighlightPen(port, k, false);
}

}  // namespace

// Paints the rings in ascending number, so a higher ring covers a lower one. Within a ring the
// walk follows ringPrev from the newest object: after adding A, B and C it draws C, B, A, which
// leaves A on top. Picked objects are the exception, being held back until the rest of the ring is
// done.
void DrawTestPage(DrawPort* port, Sketch* page, const Rect16& rect) {
  Rect16 r = rect;
  // Negative insets grow the rectangle by 7 on each side, so an object whose bounds end just
  // outside the painted area is still drawn. A rectangle 50..100 becomes 43..107.
  InsetRect(&r, -7, -7);
  for (int32_t k = 1; k <= 10; ++k) {
    SketchObject* last = page->categoryRings[k];
    if (!last) continue;
    // The mode fixes how highlights relate to the objects of a ring. Mode 0 (rings 5, 6 and 10)
    // draws them beneath the objects, mode 1 (2, 3, 8 and 9) draws them over the objects, and mode
    // 2 (1, 4 and 7) draws them after the others and leaves the selected objects themselves
    // undrawn.
    int32_t mode = (k == 5 || k == 6 || k == 10) ? 0 : (k == 1 || k == 4 || k == 7) ? 2 : 1;
    bool first = true;
    SketchObject* aside[2] = {nullptr, nullptr};
    int asideCount = 0;
    SketchObject* o = last;
    do {
      // Read before the draw call, so the walk does not depend on this object's link afterwards.
      SketchObject* next = o->ringPrev;
      if (o->defined && o->hidden == kShown && RectsOverlap(o->bounds, r)) {
        // Highlights go down just before the first visible object, so the ring's own objects cover
        // them. If no object passes the test above, first stays true and neither this call nor the
        // one after the loop runs.
        if (first && mode == 0) DrawSelectionHighlights(port, page, r, k);
        first = false;
        const ObjectKind* kind = GetObjectKind(o->kind);
        if (mode == 2 && IsSelected(o)) {
          // its highlight stands for it
        } else if ((o->drawFlags & kDrawPicked) && asideCount < 2) {
          // Room for two: a third picked object in the same ring finds asideCount at 2 and is
          // drawn in its normal place.
          aside[asideCount++] = o;
        } else if (kind && kind->draw) {
          kind->draw(port, o);
        }
      }
      o = next;
    } while (o != last);
    // Going backwards puts the object met first, the newest picked one, on top. With C and B set
    // aside in that order, B is drawn and then C.
    for (int i = asideCount - 1; i >= 0; --i) {
      const ObjectKind* kind = GetObjectKind(aside[i]->kind);
      if (kind && kind->draw) kind->draw(port, aside[i]);
    }
    if (!first && mode != 0) DrawSelectionHighlights(port, page, r, k);
  }
}

// A locus is drawn in the ring its kind data names.
static int32_t LocusRing(const SketchObject* locus) { return KindData<LocusKindData>(locus)->ring; }

// Prepares the page and the kind table before a test adds objects. The kind records are reserved
// first because the builders write their data straight into them; pictures and tables reserve
// theirs in their own builders.
PaintFixture::PaintFixture() {
  SetPageColours();
  page()->prefs.traceFading = 0;
  EmptyRect(&page()->invalidRect);
  EmptyRect(&page()->traceArea);
  page()->document = reinterpret_cast<SketchDocument*>(&g_testDocument);
  ReserveKindRecord<PointKindData>(kKindPoint);
  ReserveKindRecord<StraightKindData>(kKindStraight);
  ReserveKindRecord<CircleKindData>(kKindCircle);
  ReserveKindRecord<CircleKindData>(kKindCircleInterior);
  ReserveKindRecord<ArcKindData>(kKindArc);
  ReserveKindRecord<ArcKindData>(kKindArcInterior);
  ReserveKindRecord<PolygonKindData>(kKindPolygonInterior);
  ReserveKindRecord<LocusKindData>(kKindLocus);
  ReserveKindRecord<CoordSystemKindData>(kKindCoordinateSystem);
  ReserveKindRecord<AxisKindData>(kKindAxis);
  ReserveKindRecord<IteratedImageKindData>(kKindIteratedImage);
  // Lets a locus choose its ring through its kind data, so Locus must store the ring before
  // calling AddToRing.
  MutableObjectKind(kKindLocus)->ringOf = LocusRing;
  winport::InstallRenderers();
  // The text layer fades text colours through the services, as on screen.
  ui_.Services().FadeColor = winport::FadeColor;
}

// Starts from the default colours, then forces a white background and black for entries 9 to 11,
// so that pixel checks have fixed values to compare with. The other entries keep their defaults.
void PaintFixture::SetPageColours() {
  DefaultColorBlock block;
  SetDefaultColors(&block);
  block.colours[kColourBackground] = kWhite;
  for (int i = 9; i < 12; ++i) block.colours[i] = kBlack;
  for (int i = 0; i < 12; ++i) page()->prefs.colours.colours[i] = block.colours[i];
}

// Releases what the kept blocks only point to: picture data, markup trees and labels. The blocks
// themselves are members and go after this body, so the table cells can still be read here. The
// kind operations, locus element renderers and draw session are global and are reset so that the
// next test does not inherit them.
PaintFixture::~PaintFixture() {
  for (SketchObject* o : pictures_) winport::FreePictureData(&KindData<PictureKindData>(o)->data);
  for (SketchObject* o : tables_) {
    TableKindData* t = KindData<TableKindData>(o);
    // Covers the size row and size column too; their trees stay null because Table clears the
    // cells and parses texts only from row 1, column 1.
    for (int32_t i = 0; i < t->rowsAllocated * t->columns; ++i) FreeMarkupNode(t->cells[i].tree);
  }
  for (SketchObject* o : withTextOrLabel_) {
    FreeMarkupNode(o->textTree);
    o->textTree = nullptr;
    ReleaseObjectLabel(o);
  }
  ResetObjectKindOperations();
  ResetLocusElementRenderers();
  winport::g_drawSession = {};
}

// Returns a zeroed block that lives as long as the fixture. Later calls may grow the vector, but
// that moves only the owning pointers, so addresses handed out earlier stay valid.
uint8_t* PaintFixture::Keep(size_t bytes) {
  blocks_.push_back(std::make_unique<uint8_t[]>(bytes));
  return blocks_.back().get();
}

void PaintFixture::SetBackground(ColorRef colour) { page()->prefs.colours.colours[kColourBackground] = colour; }

SketchObject* PaintFixture::Point(double x, double y, ColorRef colour) {
  SketchObject* o = page_.MakeBareObject(kKindPoint, 4);
  o->colour = static_cast<int32_t>(colour);
  o->lineStyle = kLineNormal;
  *KindData<PointKindData>(o) = {x, y};
  int16_t cx = winport::RoundToDevice(x), cy = winport::RoundToDevice(y);
  // Right and bottom are exclusive, so -3 and +4 give a box 7 wide centred on the point: a centre
  // at 10 spans 7 to 14.
  o->bounds = {static_cast<int16_t>(cx - 3), static_cast<int16_t>(cy - 3), static_cast<int16_t>(cx + 4),
               static_cast<int16_t>(cy + 4)};
  AddToRing(o);
  return o;
}

SketchObject* PaintFixture::Segment(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColorRef colour,
                                    int32_t type) {
  SketchObject* o = page_.MakeBareObject(kKindStraight, type);
  o->colour = static_cast<int32_t>(colour);
  o->lineStyle = kLineNormal;
  auto* d = KindData<StraightKindData>(o);
  double dx = x2 - x1, dy = y2 - y1;
  // A vertical segment has dx = 0, so its slope is stored as HUGE_VAL instead of dividing by zero.
  d->line = {double(x1), double(y1), double(x2), double(y2), dx, dy, dx != 0 ? dy / dx : HUGE_VAL};
  // Sixteen times the squared length: from (10, 20) to (13, 24), dx = 3 and dy = 4 give 16 * 25 =
  // 400.
  d->hitTerm = 16 * (dx * dx + dy * dy);
  d->drawn[0] = {x1, y1};
  d->drawn[1] = {x2, y2};
  // The ends may come in either order, hence min and max. The +1 keeps a horizontal or vertical
  // segment from having empty bounds.
  o->bounds = {std::min(x1, x2), std::min(y1, y2), static_cast<int16_t>(std::max(x1, x2) + 1),
               static_cast<int16_t>(std::max(y1, y2) + 1)};
  AddToRing(o);
  return o;
}

namespace {

// Computes in double and clamps before the cast, because converting an out-of-range double to
// int16_t is undefined. Centre 50, radius 20 and grow 4 give 26 to 75, the extra 1 making the far
// edge exclusive.
Rect16 BoxAround(double x, double y, double rx, double ry, int16_t grow) {
  auto c = [](double v) { return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); };
  return {c(x - rx - grow), c(y - ry - grow), c(x + rx + grow + 1), c(y + ry + grow + 1)};
}

// Shared by Circle and Disc, whose kinds both use CircleKindData. The object is not yet in a ring;
// the caller must add it or DrawTestPage will not reach it.
SketchObject* MakeRound(TestPage& page, int32_t kind, int32_t type, double x, double y, double radius,
                        ColorRef colour) {
  SketchObject* o = page.MakeBareObject(kind, type);
  o->colour = static_cast<int32_t>(colour);
  o->lineStyle = kLineNormal;
  *KindData<CircleKindData>(o) = {x, y, radius, winport::RoundToDevice(x), winport::RoundToDevice(y),
                                  winport::RoundToDevice(radius)};
  o->bounds = BoxAround(x, y, radius, radius, 4);
  return o;
}

}  // namespace

SketchObject* PaintFixture::Circle(double x, double y, double radius, ColorRef colour) {
  SketchObject* o = MakeRound(page_, kKindCircle, 22, x, y, radius, colour);
  AddToRing(o);
  return o;
}

SketchObject* PaintFixture::Disc(double x, double y, double radius, ColorRef colour) {
  SketchObject* o = MakeRound(page_, kKindCircleInterior, 16, x, y, radius, colour);
  AddToRing(o);
  return o;
}

// Types 26 and 27 make an arc interior, other types a plain arc. Angles are in radians, and since
// y grows downwards on the surface, a positive angle turns clockwise: centre (50, 50), radius 20
// and angle pi/2 put the end at (50, 70), below the centre.
SketchObject* PaintFixture::Arc(double x, double y, double radius, double first, double second, ColorRef colour,
                                int32_t type) {
  bool interior = type == 26 || type == 27;
  SketchObject* o = page_.MakeBareObject(interior ? kKindArcInterior : kKindArc, type);
  o->colour = static_cast<int32_t>(colour);
  o->lineStyle = kLineNormal;
  o->changeCounter = 1;
  auto* a = KindData<ArcKindData>(o);
  a->cx = x;
  a->cy = y;
  a->radius = radius;
  a->firstAngle = first;
  a->secondAngle = second;
  a->orientation = -1;
  a->p1 = {x + radius * std::cos(first), y + radius * std::sin(first)};
  a->p2 = {x + radius * std::cos(second), y + radius * std::sin(second)};
  a->screenCentre = ScreenPoint({x, y});
  a->screenRadius = winport::RoundToDevice(radius);
  a->screenP1 = ScreenPoint(a->p1);
  a->screenP2 = ScreenPoint(a->p2);
  // Covers the whole circle and not just the swept part, so the bounds hold whichever way the arc
  // runs between its ends.
  o->bounds = BoxAround(x, y, radius, radius, 8);
  AddToRing(o);
  return o;
}

SketchObject* PaintFixture::Polygon(std::span<const Point16> vertices, ColorRef colour) {
  SketchObject* o = page_.MakeBareObject(kKindPolygonInterior, 15);
  o->colour = static_cast<int32_t>(colour);
  auto* p = KindData<PolygonKindData>(o);
  p->vertexCount = static_cast<uint16_t>(vertices.size());
  // The vertices are copied into a kept block, so the caller's array need not outlive this call.
  p->screenVertices = reinterpret_cast<Point16*>(Keep(vertices.size_bytes()));
  std::copy(vertices.begin(), vertices.end(), p->screenVertices);
  EmptyRect(&o->bounds);
  for (const Point16& v : vertices) {
    // Each vertex counts as a box of one pixel, since a box without width or height would be
    // empty. Corners from (40, 40) to (160, 110) give bounds 40, 40, 161, 111.
    UnionRect({v.x, v.y, static_cast<int16_t>(v.x + 1), static_cast<int16_t>(v.y + 1)}, &o->bounds);
  }
  AddToRing(o);
  return o;
}

// Takes the samples as raw bytes, so elements must be laid out as the renderer for tracedKind
// reads them, stride bytes apart. The bytes are copied and may be released after the call.
SketchObject* PaintFixture::Locus(int32_t tracedKind, std::span<const uint8_t> elements, int32_t stride,
                                  int32_t header, int32_t ring, ColorRef colour) {
  SketchObject* o = page_.MakeBareObject(kKindLocus, 38);
  o->colour = static_cast<int32_t>(colour);
  o->lineStyle = kLineNormal;
  auto* l = KindData<LocusKindData>(o);
  // Only whole elements count: 50 bytes at stride 12 give 4 samples. A stride of zero or less
  // gives none and avoids the division.
  l->sampleCount = stride > 0 ? static_cast<int32_t>(elements.size() / static_cast<size_t>(stride)) : 0;
  l->rangeMode = kLocusBounded;
  l->plotForm = 4;
  l->startHandle = l->endHandle = 1;
  l->stride = static_cast<uint16_t>(stride);
  l->tracedKind = tracedKind;
  l->ring = ring;
  std::memcpy(l->elementData, &header, sizeof header);
  if (!elements.empty()) {
    l->samples = Keep(elements.size());
    std::memcpy(l->samples, elements.data(), elements.size());
  }
  // Bounds this wide make the object pass the overlap test in DrawTestPage for ordinary view
  // sizes, wherever its samples lie.
  o->bounds = {-30000, -30000, 30000, 30000};
  AddToRing(o);
  return o;
}

// Fills the image data the way Locus fills its samples: whole strides only, bytes copied, header
// at the start of elementData. The iterated object is linked in as well, so it has to be built
// first.
SketchObject* PaintFixture::IteratedImage(SketchObject* iterated, std::span<const uint8_t> images, int32_t stride,
                                         int32_t header, ColorRef colour) {
  SketchObject* o = page_.MakeBareObject(kKindIteratedImage, 52);
  o->colour = static_cast<int32_t>(colour);
  o->lineStyle = kLineNormal;
  auto* d = KindData<IteratedImageKindData>(o);
  d->capacity = stride > 0 ? static_cast<int32_t>(images.size() / static_cast<size_t>(stride)) : 0;
  d->stride = static_cast<uint16_t>(stride);
  std::memcpy(d->elementData, &header, sizeof header);
  if (!images.empty()) {
    d->images = Keep(images.size());
    std::memcpy(d->images, images.data(), images.size());
  }
  o->bounds = {-30000, -30000, 30000, 30000};
  page_.Link(o, iterated);
  AddToRing(o);
  return o;
}

// Reuses Locus with a typed sample array, then replaces the type and the wide bounds it set. Ring
// 6 is one where DrawTestPage puts the highlights beneath the objects.
SketchObject* PaintFixture::PointLocus(std::span<const LocusPointSample> samples, ColorRef colour) {
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(samples.data()), samples.size_bytes());
  SketchObject* o = Locus(kKindPoint, bytes, sizeof(LocusPointSample), 0, 6, colour);
  o->type = 37;
  EmptyRect(&o->bounds);
  for (const LocusPointSample& s : samples) {
    // Samples with state 0 are left out of the bounds, though they remain in the sample data.
    if (s.state) UnionRect({s.x, s.y, static_cast<int16_t>(s.x + 1), static_cast<int16_t>(s.y + 1)}, &o->bounds);
  }
  InsetRect(&o->bounds, -6, -6);
  return o;
}

// Sizes the object from its own markup. The tree is measured with a measuring context, and width,
// ascent and descent are read back from its root with a margin added on both sides: a width of 80
// with a margin of 4 gives 88. Markup that yields no tree leaves a box of 40 by 20.
SketchObject* PaintFixture::Text(int32_t kind, const char* markup, int16_t x, int16_t y) {
  SketchObject* o = page_.MakeBareObject(kind, kind == kKindCaption ? 19 : 28);
  o->colour = static_cast<int32_t>(kBlack);
  DefaultCategoryTextStyle(kTextCaption, &o->label.style);
  ParseMarkup(&o->textTree, markup, nullptr);
  // Registers the object so that the destructor frees its tree and label.
  withTextOrLabel_.push_back(o);
  int32_t width = 40, height = 20;
  if (o->textTree) {
    std::unique_ptr<DeviceContext> dc = CreateMeasureDc();
    DcTextPort port(dc.get());
    TextStyle style;
    TextStyle fallback;
    DefaultCategoryTextStyle(kTextCaption, &fallback);
    ResolveTextStyle(&style, o->label.style, fallback);
    TextContext context{&port, style, 0, 0};
    MeasureMarkup(o->textTree, &context);
    width = o->textTree->width + 2 * g_displayMetrics.TextMarginX;
    height = o->textTree->ascent + o->textTree->descent + 2 * g_displayMetrics.TextMarginY;
  }
  o->bounds = {x, y, static_cast<int16_t>(x + width), static_cast<int16_t>(y + height)};
  AddToRing(o);
  return o;
}

SketchObject* PaintFixture::Button(const char* caption, const Rect16& bounds, ColorRef colour) {
  SketchObject* o = page_.MakeBareObject(kKindActionButton, 20);
  o->colour = static_cast<int32_t>(colour);
  DefaultCategoryTextStyle(kTextButton, &o->label.style);
  StoreLabelText(o, caption);
  withTextOrLabel_.push_back(o);
  o->bounds = bounds;
  AddToRing(o);
  return o;
}

// Takes over the dib: the fixture frees it on destruction through FreePictureData, so the caller
// must not. Current and natural size both come from the bounds, so the two agree.
SketchObject* PaintFixture::Picture(const Rect16& bounds, GlobalHandle dib) {
  ReserveKindRecord<PictureKindData>(kKindPicture);
  SketchObject* o = page_.MakeBareObject(kKindPicture, 61);
  o->colour = static_cast<int32_t>(kWhite);
  o->bounds = bounds;
  PictureKindData* p = KindData<PictureKindData>(o);
  p->data.dib = dib;
  p->width = p->naturalWidth = static_cast<int16_t>(bounds.right - bounds.left);
  p->height = p->naturalHeight = static_cast<int16_t>(bounds.bottom - bounds.top);
  pictures_.push_back(o);
  AddToRing(o);
  return o;
}

// Row 0 and column 0 hold sizes, not text, so rows and columns each count one more than the
// visible cells. Entry 0 of widths and heights is ignored, and sizes missing from a short span
// stay 0. Sizes are stored unchecked, which lets a test pass damaged ones.
SketchObject* PaintFixture::Table(const Rect16& bounds, int32_t rows, int32_t columns, std::span<const int32_t> widths,
                                  std::span<const int32_t> heights, std::span<const char* const> texts,
                                  ColorRef colour) {
  ReserveKindRecord<TableKindData>(kKindTable);
  SketchObject* o = page_.MakeBareObject(kKindTable, 66);
  o->colour = static_cast<int32_t>(colour);
  o->bounds = bounds;
  DefaultCategoryTextStyle(kTextTable, &o->label.style);
  TableKindData* t = KindData<TableKindData>(o);
  t->rowsInUse = t->rowsAllocated = rows;
  t->columns = columns;
  t->cells = reinterpret_cast<TableCell*>(Keep(sizeof(TableCell) * static_cast<size_t>(rows * columns)));
  std::memset(t->cells, 0, sizeof(TableCell) * static_cast<size_t>(rows * columns));
  for (int32_t j = 1; j < columns && j < static_cast<int32_t>(widths.size()); ++j) {
    TableCellAt(t, 0, j)->size = widths[j];
  }
  for (int32_t i = 1; i < rows && i < static_cast<int32_t>(heights.size()); ++i) {
    TableCellAt(t, i, 0)->size = heights[i];
  }
  std::unique_ptr<DeviceContext> dc = CreateMeasureDc();
  DcTextPort port(dc.get());
  TextStyle fallback, style;
  DefaultCategoryTextStyle(kTextTable, &fallback);
  ResolveTextStyle(&style, o->label.style, fallback);
  TextContext context{&port, style, 0, 0};
  size_t next = 0;
  for (int32_t i = 1; i < rows; ++i) {
    // Texts fill the cells row by row from (1, 1): with 5 rows and 2 columns, four texts land in
    // rows 1 to 4 of column 1. A null text leaves its cell empty but still uses up its place.
    for (int32_t j = 1; j < columns && next < texts.size(); ++j, ++next) {
      MarkupNode** tree = &TableCellAt(t, i, j)->tree;
      // ParseMarkup returns 0 on success; only then is the tree measured, so that its size is
      // known before the table is drawn.
      if (texts[next] && ParseMarkup(tree, texts[next], nullptr) == 0 && *tree) MeasureMarkup(*tree, &context);
    }
  }
  tables_.push_back(o);
  AddToRing(o);
  return o;
}

SketchObject* PaintFixture::Axis(double originX, double originY, bool horizontal, double spacing,
                                 int32_t markPeriod, int32_t labelPeriod, double unitsPerAxisUnit,
                                 ColorRef colour) {
  SketchObject* o = page_.MakeBareObject(kKindAxis, 33);
  o->colour = static_cast<int32_t>(colour);
  o->lineStyle = kLineNormal;
  DefaultCategoryTextStyle(kTextLabelOnly, &o->label.style);
  auto* a = KindData<AxisKindData>(o);
  a->pixelsPerUnit = unitsPerAxisUnit;
  a->originX = originX;
  a->originY = originY;
  a->horizontal = horizontal ? 1 : 0;
  a->tickSpacing = spacing;
  a->tickGroup = markPeriod;
  a->labelInterval = labelPeriod;
  Point16 o16 = ScreenPoint({originX, originY});
  // The line runs 20000 each way from zero, not from the origin, with only the cross coordinate
  // taken from it. A horizontal axis with its origin at y = 80 goes from (-20000, 80) to (20000,
  // 80).
  a->straight.drawn[0] = horizontal ? Point16{-20000, o16.y} : Point16{o16.x, -20000};
  a->straight.drawn[1] = horizontal ? Point16{20000, o16.y} : Point16{o16.x, 20000};
  o->bounds = {-30000, -30000, 30000, 30000};
  AddToRing(o);
  return o;
}

SketchObject* PaintFixture::CoordinateSystem(double originX, double originY, double unitX, double unitY,
                                             int32_t gridForm, ColorRef colour) {
  SketchObject* o = page_.MakeBareObject(kKindCoordinateSystem, 34);
  o->colour = static_cast<int32_t>(colour);
  o->lineStyle = kLineNormal;
  *KindData<CoordSystemKindData>(o) = {originX, originY, unitX, unitY, unitX, unitY, gridForm, 0, 1};
  o->bounds = {-30000, -30000, 30000, 30000};
  AddToRing(o);
  return o;
}

// Pushes the object onto the front of a chain linked through selectionLink. Select an object only
// once: selecting the current front again would link it to itself.
void PaintFixture::Select(SketchObject* object) {
  object->selectionLink = lastSelected_;
  lastSelected_ = object;
}

// The page entry points at the last object of a circular list, and its ringNext is the first. A
// lone object links to itself, so walks can use do-while and stop on returning to the start.
// Adding B after A sets both links of each to the other and makes B the last.
void PaintFixture::AddToRing(SketchObject* object) {
  int32_t k = ObjectCategory(object);
  SketchObject*& last = page()->categoryRings[k];
  if (!last) {
    object->ringNext = object->ringPrev = object;
  } else {
    SketchObject* first = last->ringNext;
    object->ringPrev = last;
    object->ringNext = first;
    last->ringNext = object;
    first->ringPrev = object;
  }
  last = object;
}

TestView::TestView(Sketch* page, int width, int height, bool active) : page_(page), active_(active) {
  surface_.Resize(width, height);
  windowDc_ = CreateWindowDc(&surface_);
  {
    // The page is current only while the port is set up; the scope ends before the view is
    // registered.
    ScopedCurrentPage current(page_);
    winport::InitDrawPort(&port_, windowDc_.get(), this, page_);
  }
  winport::RegisterSketchView(this);
}

// Unregisters first, so the view can no longer be found by the time its buffers are freed.
TestView::~TestView() {
  winport::UnregisterSketchView(this);
  winport::FreeViewBuffers(&port_, false);
}

// Records each request for tests to inspect, and paints only when now is set. A null rect means
// the whole view and is stored as a flag beside an empty rectangle.
void TestView::Invalidate(const Rect16* rect, bool now) {
  requests.push_back({rect == nullptr, rect ? *rect : Rect16{}, now});
  if (now) Paint(rect);
}

// Paints the whole client area, or its overlap with rect. The client size is measured on the
// window context, so currentDc is put back to it first.
void TestView::Paint(const Rect16* rect) {
  ScopedCurrentPage current(page_);
  Rect16 client;
  port_.currentDc = windowDc_.get();
  winport::GetClientLogicalRect(&port_, &client);
  Rect16 r = client;
  if (rect) IntersectRect(*rect, &r);
  int32_t w = client.right - client.left, h = client.bottom - client.top;
  // Extends the client area by its own size on each side: a 200 by 130 view starting at 0 gets
  // -200, -130, 400, 260.
  port_.drawLimit = {client.left - w, client.top - h, client.right + w, client.bottom + h};
  port_.updateRect = {r.left, r.top, r.right, r.bottom};
  winport::BeginBufferedPaint(&port_);
  DrawTestPage(&port_, page_, r);
  // Runs before the copy below, so whatever observers draw into the buffer reaches the window too.
  winport::NotifyPaintObservers(r, &port_);
  // Without an image context there is no buffer to copy from, and the copy is skipped. Otherwise
  // only the painted part r is copied, leaving older pixels around it as they were.
  if (port_.imageDc) {
    windowDc_->BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, port_.imageDc, r.left, r.top,
                      kRopSrcCopy);
  }
  port_.currentDc = windowDc_.get();
}

void TestView::Resize(int width, int height) { surface_.Resize(width, height); }

// A position outside the image returns 0xFFFFFFFF instead of reading past it. Alpha is dropped
// from the result.
ColorRef TestView::Pixel(int x, int y) {
  if (x < 0 || y < 0 || x >= surface_.Image().width() || y >= surface_.Image().height()) return 0xFFFFFFFF;
  QRgb p = surface_.Image().pixel(x, y);
  return Rgb(static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)), static_cast<uint8_t>(qBlue(p)));
}

// Writes to a folder under the current working directory; mkpath creates it when absent and does
// no harm when it exists.
void SaveTestImage(TestView& view, const std::string& name) {
  QDir().mkpath("test_images");
  view.SavePng("test_images/" + name + ".png");
}
