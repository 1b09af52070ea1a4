// Painting a view through the DrawPort and the page's drawing walk.
//
// The scene: objects of every drawn kind (points and segments with labels,
// circles, discs, triangles, arcs, sectors, loci, captions, buttons, a grid
// with its axes) spread over a 1280 x 1024 view. It is painted whole through
// our drawing layer (buffered paint, DrawSketchRect, the blit) and, as the
// baseline, by QPainter on a QImage with the same aliased pens, brushes and
// shapes; the repaint of one drag tick's invalid rectangle is measured too.
// The object count runs 1 000, 10 000 and 50 000 to show linear scaling.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/model/draw_sketch.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/prefs/category_styles.h"
#include "core/services/colour_values.h"
#include "core/services/display_metrics.h"
#include "kinds/data/arc_kind_data.h"
#include "kinds/data/circle_kind_data.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_kind_data.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/data/polygon_kind_data.h"
#include "kinds/data/straight_kind_data.h"
#include "platform/dc_text_port.h"
#include "platform/raster_dc.h"
#include "platform/raster_dc_qt.h"
#include "tests/support/engine_layers.h"
#include "text/drawing/text_drawing.h"
#include "text/labels/auto_labels.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"
#include "winport/install_renderers.h"
#include "winport/render_framework.h"
#include "winport/styled_text.h"
#include "winport/ui_services_qt.h"
#include "winport/view_painting.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024;
constexpr double kPi = std::numbers::pi;
constexpr int kLocusSamples = 200;

// Shares its name with the library's namespace. Qt(kNavy) calls this function, while Qt::black
// still finds the library's colour, because a name before :: is looked up without regard to
// functions.
QColor Qt(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// The shares of each kind in the scene, in thousandths.
struct Mix {
  int32_t kind;
  int32_t share;
};
// The shares add up to 1000, so a count of 1000 gives exactly 1000 objects. The order matters too:
// the kinds are made in this order from one random sequence, so moving a row changes the whole
// scene.
constexpr Mix kMix[] = {
    {kKindPoint, 300},          {kKindStraight, 300}, {kKindCircle, 100},     {kKindCircleInterior, 40},
    {kKindPolygonInterior, 40}, {kKindArc, 100},      {kKindArcInterior, 40}, {kKindLocus, 5},
    {kKindCaption, 50},         {kKindActionButton, 25},
};

// A page of objects of every kind, a view of it, and the same picture as QPainter commands.
class Scene {
 public:
  // Sets up the page, the kinds and the renderers, makes the grid and then the mixed objects, and
  // last joins a window surface, its context and the port. The page must be current and the kinds
  // reserved before the first object is made; the measuring context and the label style must exist
  // before Make, which uses both.
  explicit Scene(int count, int width = kWidth, int height = kHeight) : width_(width), height_(height) {
    NewListPool(&page_.listPool, kDefaultPoolWords);
    SetCurrentPage(&page_);
    DefaultColorBlock colours;
    SetDefaultColors(&colours);
    // The background is forced to white to match the white fill that PaintWithQPainter starts
    // from.
    colours.colours[kColourBackground] = kWhite;
    std::copy(std::begin(colours.colours), std::end(colours.colours), page_.prefs.colours.colours);
    EmptyRect(&page_.invalidRect);
    EmptyRect(&page_.traceArea);
    EmptyRect(&page_.extent);
    // New takes its allocation size from the kind's recordSize, and KindData then writes the
    // record type named here, so a kind with a record of its own has to be reserved before an
    // object of it is made.
    ReserveKindRecord<PointKindData>(kKindPoint);
    ReserveKindRecord<StraightKindData>(kKindStraight);
    ReserveKindRecord<CircleKindData>(kKindCircle);
    ReserveKindRecord<CircleKindData>(kKindCircleInterior);
    ReserveKindRecord<PolygonKindData>(kKindPolygonInterior);
    ReserveKindRecord<ArcKindData>(kKindArc);
    ReserveKindRecord<ArcKindData>(kKindArcInterior);
    ReserveKindRecord<LocusKindData>(kKindLocus);
    ReserveKindRecord<CoordSystemKindData>(kKindCoordinateSystem);
    ReserveKindRecord<AxisKindData>(kKindAxis);
    for (int32_t k : {kKindPoint, kKindStraight}) MutableObjectKind(k)->labelFollowsGeometry = LabelAlwaysFollowsGeometry;
    winport::InstallRenderers();
    measure_ = CreateMeasureDc();
    DefaultCategoryTextStyle(kTextLabelOnly, &labelStyle_);
    // This font serves only the QPainter commands; the engine's side draws with the text styles.
    labelFont_ = QFont("DejaVu Sans");
    labelFont_.setPixelSize(12);
    MakeGrid();
    // A fixed seed gives the same scene for the same count and view size, so the two full repaints
    // can be compared object for object.
    std::mt19937 random(7);
    for (const Mix& m : kMix) {
      // The division rounds down, so the minimum of one keeps each kind present in small scenes:
      // for a count of 10, loci come to 10 * 5 / 1000 = 0 and are raised to 1. Such a scene has 14
      // objects instead of 10, and the grid adds three more.
      int n = std::max(1, count * m.share / 1000);
      for (int i = 0; i < n; ++i) Make(m.kind, random);
    }
    surface_.Resize(width_, height_);
    // The surface has its size before the context is made on it, and the port then takes a plain
    // pointer to that context, which the scene keeps owning.
    windowDc_ = CreateWindowDc(&surface_);
    winport::InitDrawPort(&port_, windowDc_.get(), nullptr, &page_);
    // The limit reaches one view size beyond each edge: for 1280 x 1024 it runs from (-1280,
    // -1024) to (2560, 2048).
    port_.drawLimit = {-width_, -height_, 2 * width_, 2 * height_};
    back_ = QImage(width_, height_, QImage::Format_RGB32);
  }
  // The port's buffers go first, while the window context still exists. Handles and labels are
  // released while the page is current and its list pool is alive; the pool and the current page
  // go last.
  ~Scene() {
    winport::FreeViewBuffers(&port_, false);
    // These are the vertex and sample arrays that object records point to. Freeing an object does
    // not free them, which is why they are listed apart.
    for (void* block : blocks_) EngineFree(block);
    for (SketchObject* o : objects_) {
      FreeMarkupNode(o->textTree);
      ReleaseObjectLabel(o);
      ReleaseObjectHandle(o->handle);
      EngineFree(o);
    }
    FreeCurrentListPool();
    SetCurrentPage(nullptr);
  }

  /* The view's paint: buffered paint, the drawing walk over the rectangle, the blit. */
  void Paint(const Rect16& r) {
    // BeginBufferedPaint receives only the port, so the rectangle has to be in updateRect before
    // the call.
    port_.updateRect = {r.left, r.top, r.right, r.bottom};
    winport::BeginBufferedPaint(&port_);
    DrawSketchRect(&port_, &r);
    // Source and destination use the same coordinates: the off-screen image is laid out like the
    // window, and only the rectangle is copied.
    windowDc_->BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, port_.imageDc, r.left, r.top,
                      kRopSrcCopy);
    // The port is left on the window's context, so the next Paint starts from the same state as
    // the first.
    port_.currentDc = windowDc_.get();
  }

  /* The same picture by QPainter into an off-screen image, then onto the front image. */
  void PaintWithQPainter() {
    QPainter p(&back_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(0, 0, width_, height_, Qt::white);
    // Ring 0 is passed over; Make and MakeGrid put their objects in rings 2, 4, 5, 6, 8, 9 and 10.
    // Going up through the rings puts the interiors of ring 2 under the lines of ring 6, and those
    // under the points of ring 10.
    for (int32_t k = 1; k < kRingCount; ++k) {
      for (auto object = qt_[k].rbegin(); object != qt_[k].rend(); ++object) {
        // Within one object the commands run in the order they were recorded, so a label comes
        // after its own shape.
        for (const auto& draw : *object) draw(p);
      }
    }
    // Ends painting on the image before it is read as the source of the next painter.
    p.end();
    QPainter front(&surface_.Image());
    // Source mode copies the pixels without blending, the counterpart of the plain copy that ends
    // Paint.
    front.setCompositionMode(QPainter::CompositionMode_Source);
    front.drawImage(0, 0, back_);
  }

  // Includes the grid's coordinate system and two axes, so a scene of 1000 reports 1003.
  int32_t Objects() const { return static_cast<int32_t>(objects_.size()); }

 private:
  // Makes a bare object of the kind, without the construction code path, and puts it in a ring.
  // The caller still has to fill in the kind's record and the bounds.
  SketchObject* New(int32_t kind, int32_t type, ColorRef colour, int32_t ring) {
    // The block is zero-filled, so a field not set below or by the caller reads as zero or null.
    auto* o = static_cast<SketchObject*>(EngineAlloc(static_cast<size_t>(GetObjectKind(kind)->recordSize),
                                                     kAllocZeroFill));
    o->kind = kind;
    o->type = type;
    o->colour = static_cast<int32_t>(colour);
    o->lineStyle = kLineNormal;
    o->defined = 1;
    // The object joins only its ring here. These four links are marked as being in no list, so a
    // walk that follows orderNext would not find the scene's objects.
    o->selectionLink = o->orderNext = o->orderPrev = o->movingLink = NotLinked();
    o->changeCounter = 1;
    RegisterObjectHandle(o);
    objects_.push_back(o);
    // The page's entry points at the newest object of a circular list, and that object's ringNext
    // is the oldest. After A, B and C the entry is C, C's next is A and A's previous is C. The
    // reference lets the assignment further down move the entry itself.
    SketchObject*& last = page_.categoryRings[ring];
    if (!last) {
      o->ringNext = o->ringPrev = o;
    } else {
      o->ringPrev = last;
      o->ringNext = last->ringNext;
      // The oldest object is reached through last->ringNext, so its back link must be set before
      // the next line overwrites that pointer.
      last->ringNext->ringPrev = o;
      last->ringNext = o;
    }
    last = o;
    ring_ = ring;
    // Opens an empty command list for this object. Callers add to qt_[ring_].back(), so they must
    // record an object's commands before the next call of New.
    qt_[ring].emplace_back();
    return o;
  }

  /* A label beside the object, as the text layer places it; QPainter draws it too. */
  void Label(SketchObject* o, const char* text, int dx, int dy) {
    // The bounds must already be set, since the label's place is an offset from their top left
    // corner. For a point at (100, 200) the bounds start at (97, 197), and the offset (8, 5) puts
    // the label at (105, 202).
    StoreLabelText(o, text);
    o->label.style = labelStyle_;
    o->label.shown = 1;
    o->label.origin = kLabelTyped;
    o->label.positionX = static_cast<int16_t>(dx);
    o->label.positionY = static_cast<int16_t>(dy);
    winport::MeasureStyledText(text, static_cast<int32_t>(std::strlen(text)), &labelStyle_, &o->label.width,
                               &o->label.height);
    int x = o->bounds.left + dx, y = o->bounds.top + dy;
    QString s = QString::fromUtf8(text);
    // A local copy lets the command hold the font by value and not through the scene.
    QFont font = labelFont_;
    qt_[ring_].back().push_back([s, x, y, font](QPainter& p) {
      p.setFont(font);
      p.setPen(Qt::black);
      // QPainter places text by its baseline, so the ascent is added to the top edge.
      p.drawText(x, y + QFontMetrics(font).ascent(), s);
    });
  }

  // Makes one object of the kind at a random place: each case fills the engine's record and bounds
  // and records QPainter commands for the same figure. The number and order of the random draws
  // are part of the scene; one draw more or less shifts everything made afterwards.
  void Make(int32_t kind, std::mt19937& random) {
    // Positions stay 20 pixels inside the view, but radii reach 60, so a figure near an edge can
    // be cut off by it.
    std::uniform_int_distribution<int> x(20, width_ - 20), y(20, height_ - 20), r(5, 60), d(-80, 80);
    constexpr ColorRef kRed = Rgb(255, 0, 0), kNavy = Rgb(0, 0, 128), kGreen = Rgb(0, 160, 0);
    constexpr ColorRef kYellow = Rgb(255, 220, 0), kSilver = Rgb(192, 192, 192);
    char name[8];
    // The name comes from the number of objects made so far. With the grid's three already there,
    // the first point is D3; after 30 objects the next name is E30. Three characters are the
    // longest, well within the buffer.
    std::snprintf(name, sizeof name, "%c%d", 'A' + static_cast<int>(objects_.size() % 26), static_cast<int>(objects_.size() % 100));
    switch (kind) {
      case kKindPoint: {
        int px = x(random), py = y(random);
        SketchObject* o = New(kind, 4, kRed, 10);
        *KindData<PointKindData>(o) = {double(px), double(py)};
        // Right and bottom are exclusive: the bounds cover 7 x 7 pixels centred on the point.
        o->bounds = {int16_t(px - 3), int16_t(py - 3), int16_t(px + 4), int16_t(py + 4)};
        qt_[ring_].back().push_back([px, py](QPainter& p) {
          p.setPen(Qt::black);
          p.setBrush(Qt::red);
          p.drawEllipse(px - 2, py - 2, 4, 4);
        });
        Label(o, name, 8, 5);
        break;
      }
      case kKindStraight: {
        int16_t x1 = int16_t(x(random)), y1 = int16_t(y(random));
        // The second end lies up to 240 pixels away along each axis and is clamped to the view:
        // from x1 = 1200 a draw of 80 gives 1440, cut to 1280.
        int16_t x2 = int16_t(std::clamp(x1 + d(random) * 3, 0, width_)), y2 = int16_t(std::clamp(y1 + d(random) * 3, 0, height_));
        SketchObject* o = New(kind, 14, kNavy, 6);
        KindData<StraightKindData>(o)->drawn[0] = {x1, y1};
        KindData<StraightKindData>(o)->drawn[1] = {x2, y2};
        // The added pixel keeps the rectangle from being empty for a horizontal or vertical
        // segment, as right and bottom are exclusive.
        o->bounds = {std::min(x1, x2), std::min(y1, y2), int16_t(std::max(x1, x2) + 1), int16_t(std::max(y1, y2) + 1)};
        qt_[ring_].back().push_back([=](QPainter& p) {
          p.setPen(Qt(kNavy));
          p.drawLine(x1, y1, x2, y2);
        });
        Label(o, name, (x2 - x1) / 2 + 4, 0);
        break;
      }
      case kKindCircle:
      case kKindCircleInterior: {
        int cx = x(random), cy = y(random), rr = r(random);
        bool interior = kind == kKindCircleInterior;
        ColorRef colour = interior ? kYellow : kGreen;
        SketchObject* o = New(kind, interior ? 16 : 22, colour, interior ? 2 : 6);
        *KindData<CircleKindData>(o) = {double(cx), double(cy), double(rr), int16_t(cx), int16_t(cy), int16_t(rr)};
        // Leaves 4 pixels beyond the radius on each side; the 5 on the right and bottom is the
        // same margin plus the exclusive edge.
        o->bounds = {int16_t(cx - rr - 4), int16_t(cy - rr - 4), int16_t(cx + rr + 5), int16_t(cy + rr + 5)};
        qt_[ring_].back().push_back([=](QPainter& p) {
          p.setPen(Qt(colour));
          if (interior) {
            // Combines colours by a bitwise AND, so interiors darken where they overlap and keep
            // their own colour on white. Yellow (255, 220, 0) over silver (192, 192, 192) gives
            // (192, 192, 0).
            p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            p.setBrush(Qt(colour));
          } else {
            p.setBrush(Qt::NoBrush);
          }
          p.drawEllipse(cx - rr, cy - rr, 2 * rr, 2 * rr);
          // The painter is shared by the commands that follow, so the mode is put back; otherwise
          // later shapes would be combined with the picture too.
          p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        });
        break;
      }
      case kKindPolygonInterior: {
        int cx = x(random), cy = y(random);
        SketchObject* o = New(kind, 47, kSilver, 2);
        auto* poly = KindData<PolygonKindData>(o);
        poly->vertexCount = 3;
        poly->screenVertices = static_cast<Point16*>(EngineAlloc(3 * sizeof(Point16), 0));
        // The record only points to the vertices; this entry is what gets them freed with the
        // scene.
        blocks_.push_back(poly->screenVertices);
        QPolygon q;
        // Starts from the empty rectangle, which then grows by a one-pixel square for each vertex,
        // so the bounds include the pixels of the outermost corners.
        EmptyRect(&o->bounds);
        for (int k = 0; k < 3; ++k) {
          Point16 v{int16_t(std::clamp(cx + d(random), 0, width_)), int16_t(std::clamp(cy + d(random), 0, height_))};
          poly->screenVertices[k] = v;
          q << QPoint(v.x, v.y);
          UnionRect({v.x, v.y, int16_t(v.x + 1), int16_t(v.y + 1)}, &o->bounds);
        }
        qt_[ring_].back().push_back([q, kSilver](QPainter& p) {
          p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
          p.setPen(Qt(kSilver));
          p.setBrush(Qt(kSilver));
          p.drawPolygon(q, Qt::OddEvenFill);
          p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        });
        break;
      }
      case kKindArc:
      case kKindArcInterior: {
        int cx = x(random), cy = y(random), rr = r(random) + 10;
        double first = std::uniform_real_distribution<double>(-kPi, kPi)(random);
        // The sweep is between 0.5 and 5 radians, always short of a full turn. The unwrapped sum
        // is kept for QPainter's span below.
        double second = first + std::uniform_real_distribution<double>(0.5, 5.0)(random);
        bool interior = kind == kKindArcInterior;
        ColorRef colour = interior ? kYellow : kNavy;
        SketchObject* o = New(kind, interior ? 26 : 24, colour, interior ? 2 : 6);
        auto* a = KindData<ArcKindData>(o);
        a->cx = cx;
        a->cy = cy;
        a->radius = rr;
        a->firstAngle = first;
        // Brings the end angle back to at most pi. With first = 2 and a sweep of 3 the sum is 5,
        // stored as 5 - 2 pi, about -1.28.
        a->secondAngle = second > kPi ? second - 2 * kPi : second;
        a->orientation = -1;
        a->screenCentre = {int16_t(cx), int16_t(cy)};
        a->screenRadius = int16_t(rr);
        o->bounds = {int16_t(cx - rr - 8), int16_t(cy - rr - 8), int16_t(cx + rr + 9), int16_t(cy + rr + 9)};
        // QPainter's angles run counter-clockwise in sixteenths of a degree.
        int start = static_cast<int>(std::lround(-second * 180 / kPi * 16));
        // The start is the negated second angle, and the span leads back to the first. For angles
        // 0 and pi / 2 that is a start of -1440 and a span of 1440, a quarter turn ending at 0.
        // The wrapped angle would make some spans negative.
        int span = static_cast<int>(std::lround((second - first) * 180 / kPi * 16));
        qt_[ring_].back().push_back([=](QPainter& p) {
          p.setPen(Qt(colour));
          if (interior) {
            p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            p.setBrush(Qt(colour));
            p.drawPie(cx - rr, cy - rr, 2 * rr, 2 * rr, start, span);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
          } else {
            p.drawArc(cx - rr, cy - rr, 2 * rr, 2 * rr, start, span);
          }
        });
        break;
      }
      case kKindLocus: {
        int cx = x(random), cy = y(random), rr = r(random) + 20;
        SketchObject* o = New(kind, 37, kNavy, 6);
        auto* l = KindData<LocusKindData>(o);
        l->sampleCount = kLocusSamples;
        // The samples lie in a byte array, so the record carries the distance from one to the
        // next.
        l->stride = sizeof(LocusPointSample);
        l->rangeMode = kLocusClosed;
        l->tracedKind = kKindPoint;
        l->startHandle = l->endHandle = 1;
        l->samples = static_cast<uint8_t*>(EngineAlloc(kLocusSamples * sizeof(LocusPointSample), kAllocZeroFill));
        // Listed for freeing with the scene, like a polygon's vertices.
        blocks_.push_back(l->samples);
        QPolygon q;
        for (int k = 0; k < kLocusSamples; ++k) {
          // The last sample stops one step short of the full turn, so the first point is not
          // repeated in the record, whose range is marked as closed.
          double t = 2 * kPi * k / kLocusSamples;
          LocusPointSample s{};
          // The factor runs from 0.7 to 1.3, which widens the curve to at most 1.3 * rr sideways.
          // The bounds allow 2 * rr: for rr = 50 the curve reaches cx + 65 and the bounds cx +
          // 100.
          s.x = int16_t(std::lround(cx + rr * std::cos(t) * (1 + 0.3 * std::cos(3 * t))));
          s.y = int16_t(std::lround(cy + rr * std::sin(t)));
          s.state = k == 0 ? 1 : 2;
          // Copied as bytes because the array is untyped; the offset uses the same size as the
          // stride.
          std::memcpy(l->samples + k * sizeof s, &s, sizeof s);
          q << QPoint(s.x, s.y);
        }
        // QPainter draws an open polyline, so the first point is added again to close the curve.
        q << q.front();
        o->bounds = {int16_t(cx - 2 * rr), int16_t(cy - rr - 2), int16_t(cx + 2 * rr), int16_t(cy + rr + 3)};
        qt_[ring_].back().push_back([q, kNavy](QPainter& p) {
          p.setPen(Qt(kNavy));
          p.drawPolyline(q);
        });
        break;
      }
      case kKindCaption: {
        int16_t cx = int16_t(x(random) - 20), cy = int16_t(y(random));
        SketchObject* o = New(kind, 19, kBlack, 8);
        DefaultCategoryTextStyle(kTextCaption, &o->label.style);
        ParseMarkup(&o->textTree, "<TCxCaption text>", nullptr);
        DcTextPort text(measure_.get());
        TextContext context{&text, o->label.style, 0, 0};
        // Measuring leaves the width, ascent and descent in the text tree, from which the bounds
        // are made. The port and the context are needed only for this call, while the tree stays
        // with the object until the scene is destroyed.
        MeasureMarkup(o->textTree, &context);
        // Adds 4 pixels at each side and 2 above and below; the QPainter text starts at the same
        // inset.
        int w = o->textTree->width + 8, h = o->textTree->ascent + o->textTree->descent + 4;
        o->bounds = {cx, cy, int16_t(cx + w), int16_t(cy + h)};
        int ascent = o->textTree->ascent;
        QFont font = labelFont_;
        qt_[ring_].back().push_back([=](QPainter& p) {
          p.setFont(font);
          p.setPen(Qt::black);
          p.drawText(cx + 4, cy + 2 + ascent, QStringLiteral("Caption text"));
        });
        break;
      }
      case kKindActionButton: {
        int16_t bx = int16_t(x(random) - 40), by = int16_t(y(random));
        SketchObject* o = New(kind, 20, kRed, 9);
        DefaultCategoryTextStyle(kTextButton, &o->label.style);
        StoreLabelText(o, "Show all");
        // Bounds of 80 x 24 pixels. An outlined QPainter rectangle covers one pixel more than its
        // given size, so the height of 23 below fills 24 rows, and the width of 72 from bx + 7
        // ends at bx + 79.
        o->bounds = {bx, by, int16_t(bx + 80), int16_t(by + 24)};
        QFont font = labelFont_;
        qt_[ring_].back().push_back([=](QPainter& p) {
          p.setPen(Qt::black);
          p.setBrush(Qt(kSilver));
          p.drawRect(bx + 7, by, 80 - 8, 23);
          p.setBrush(Qt::red);
          p.drawRect(bx, by, 6, 23);
          p.setPen(Qt::white);
          // White along the left and top, then black along the bottom and right, gives the button
          // its raised edge.
          p.drawPolyline(QPolygon({QPoint(bx + 7, by + 22), QPoint(bx + 7, by + 1), QPoint(bx + 78, by + 1)}));
          p.setPen(Qt::black);
          p.drawPolyline(QPolygon({QPoint(bx + 7, by + 22), QPoint(bx + 78, by + 22), QPoint(bx + 78, by)}));
          p.setFont(font);
          p.drawText(bx + 9, by + QFontMetrics(font).ascent(), QStringLiteral("Show all"));
        });
        break;
      }
      default:
        break;
    }
  }

  /* A rectangular grid with its two axes, drawn below everything. */
  void MakeGrid() {
    constexpr ColorRef kGridColour = Rgb(192, 192, 192), kAxis = Rgb(0, 0, 128);
    const double ox = width_ / 2.0, oy = height_ / 2.0, unit = 40;
    // The coordinate system goes in ring 4 and the axes in ring 5: above the interiors of ring 2
    // and below the lines of ring 6.
    SketchObject* system = New(kKindCoordinateSystem, 34, kGridColour, 4);
    *KindData<CoordSystemKindData>(system) = {ox, oy, unit, unit, unit, unit, kGridRectangular, 0, 1};
    system->bounds = {0, 0, int16_t(width_), int16_t(height_)};
    for (bool horizontal : {true, false}) {
      SketchObject* axis = New(kKindAxis, 33, kAxis, 5);
      DefaultCategoryTextStyle(kTextLabelOnly, &axis->label.style);
      auto* a = KindData<AxisKindData>(axis);
      *a = {};
      a->pixelsPerUnit = unit;
      a->originX = ox;
      a->originY = oy;
      a->horizontal = horizontal;
      // In pixels, 8 * 5 = 40 is one grid unit, and label intervals of 25 and 10 steps come to 200
      // and 80. The QPainter commands below use these same distances for their longer ticks and
      // their labels.
      a->tickSpacing = 8;
      a->tickGroup = 5;
      a->labelInterval = horizontal ? 25 : 10;
      axis->bounds = {0, 0, int16_t(width_), int16_t(height_)};
    }
    int w = width_, h = height_;
    QFont font = labelFont_;
    // The whole grid is recorded under the axis made last, so QPainter draws it in ring 5.
    qt_[ring_].back().push_back([=](QPainter& p) {
      p.setPen(Qt(kGridColour));
      // The remainder gives the first line that keeps the origin on the grid. For a height of 1024
      // the origin is at 512 and the horizontal lines start at 512 mod 40 = 32, so the thirteenth
      // falls on 512.
      for (double gx = std::fmod(ox, unit); gx < w; gx += unit) p.drawLine(int(gx), 0, int(gx), h);
      for (double gy = std::fmod(oy, unit); gy < h; gy += unit) p.drawLine(0, int(gy), w, int(gy));
      p.setPen(Qt(kAxis));
      p.drawLine(0, int(oy), w, int(oy));
      p.drawLine(int(ox), 0, int(ox), h);
      p.setFont(font);
      for (double t = std::fmod(ox, 40.0); t < w; t += 40) p.drawLine(int(t), int(oy) - 4, int(t), int(oy) + 5);
      for (double t = std::fmod(oy, 40.0); t < h; t += 40) p.drawLine(int(ox) - 4, int(t), int(ox) + 5, int(t));
      // One fixed digit stands at each label place, since what counts is the cost of drawing the
      // text and not its value.
      for (double t = std::fmod(ox, 200.0); t < w; t += 200) p.drawText(int(t) - 4, int(oy) + 20, QStringLiteral("5"));
      for (double t = std::fmod(oy, 80.0); t < h; t += 80) p.drawText(int(ox) - 20, int(t) + 5, QStringLiteral("2"));
    });
  }

  int width_, height_;
  Sketch page_{};
  std::vector<SketchObject*> objects_;
  // Arrays reached only through the object records, owned by the scene.
  std::vector<void*> blocks_;
  // The QPainter commands of each object (its label's after its own), by
  // ring, to be drawn in the walk's order: rings 1 to 10, newest first.
  using Commands = std::vector<std::function<void(QPainter&)>>;
  std::vector<Commands> qt_[kRingCount];
  int32_t ring_ = 0;  // of the object being made
  std::unique_ptr<DeviceContext> measure_;
  TextStyle labelStyle_{};
  QFont labelFont_;
  // Declared before the context made on it, so that it is destroyed after that context.
  WindowSurface surface_;
  std::unique_ptr<DeviceContext> windowDc_;
  DrawPort port_;
  QImage back_;
};

// The scene is built once, before the timed loop, so only the painting is measured. The item rate
// counts objects in the scene, the grid included.
void BM_FullRepaint(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  Rect16 all{0, 0, kWidth, kHeight};
  for (auto _ : state) scene.Paint(all);
  state.SetItemsProcessed(state.iterations() * scene.Objects());
}
BENCHMARK(BM_FullRepaint)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_FullRepaintQPainter(benchmark::State& state) {
  // The same count and seed give the same scene as in BM_FullRepaint, so the two times for one
  // argument compare the drawing layers on one picture.
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.PaintWithQPainter();
  state.SetItemsProcessed(state.iterations() * scene.Objects());
}
BENCHMARK(BM_FullRepaintQPainter)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// One drag tick: a point and the segments on it move, so the old and the new
// place of them (about 160 x 160 pixels) are repainted.
void BM_DragTickRepaint(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  // A square of 160 pixels around (640, 510), close to the middle of the view, where the axes
  // cross. The object count changes only how crowded it is and how much the walk has to pass over.
  Rect16 tick{560, 430, 720, 590};
  for (auto _ : state) scene.Paint(tick);
}
BENCHMARK(BM_DragTickRepaint)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Plain labels in their style, as the walk draws them.
void BM_StyledLabels(benchmark::State& state) {
  // Never painted here: it is made for its set-up, the current page and the installed renderers
  // that the text drawing relies on.
  Scene scene(10);
  TextStyle style{};
  DefaultCategoryTextStyle(kTextLabelOnly, &style);
  QImage image(400, 300, QImage::Format_RGB32);
  std::unique_ptr<DeviceContext> dc = CreateImageDc(&image);
  DrawPort port;
  // The labels go straight to the image's context; no buffered paint or update rectangle is
  // involved.
  port.currentDc = dc.get();
  for (auto _ : state) {
    // The last label starts at (297, 198), so each start point lies within the 400 x 300 image.
    for (int i = 0; i < 100; ++i) winport::DrawStyledText(&port, "B12", 3, &style, int16_t(i * 3), int16_t(i * 2), nullptr);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_StyledLabels)->Unit(benchmark::kMicrosecond);

// Elliptic figures straight through a drawing context on a window-sized
// image, as the walk draws circles and arcs.
class FigureCanvas {
 public:
  // The green pen stays selected from here on, while the brush is only made; a benchmark chooses
  // Hollow or Filled before it draws.
  FigureCanvas() : image_(kWidth, kHeight, QImage::Format_RGB32) {
    image_.fill(Qt::white);
    dc_ = CreateImageDc(&image_);
    pen_ = dc_->CreatePen(kPenSolid, 0, DcRgb(0, 160, 0));
    brush_ = dc_->CreateSolidBrush(DcRgb(255, 220, 0));
    dc_->SelectObject(pen_);
  }
  ~FigureCanvas() {
    // Stock objects are selected first so that the pen and the brush are no longer in use by the
    // context when they are deleted.
    dc_->SelectObject(dc_->GetStockObject(kStockBlackPen));
    dc_->SelectObject(dc_->GetStockObject(kStockWhiteBrush));
    dc_->DeleteObject(pen_);
    dc_->DeleteObject(brush_);
  }
  DeviceContext* dc() { return dc_.get(); }
  void Hollow() { dc_->SelectObject(dc_->GetStockObject(kStockNullBrush)); }
  void Filled() { dc_->SelectObject(brush_); }

 private:
  QImage image_;
  std::unique_ptr<DeviceContext> dc_;
  DcObject pen_, brush_;
};

// Many big circles around a drag tick's small clip: most of their outlines
// pass outside it, some through it, some enclose it.
void BM_BigCirclesSmallClip(benchmark::State& state) {
  FigureCanvas canvas;
  canvas.Hollow();
  // The clip is set once and holds for the whole run. It is the same rectangle that
  // BM_DragTickRepaint paints.
  canvas.dc()->IntersectClipRect(560, 430, 720, 590);
  std::mt19937 random(3);
  std::uniform_int_distribution<int> x(-500, kWidth + 500), y(-500, kHeight + 500), r(300, 990);
  struct Circle {
    int x, y, r;
  };
  std::vector<Circle> circles(static_cast<size_t>(state.range(0)));
  // The figures are drawn from the generator before timing starts, so each iteration paints the
  // same circles and no random numbers are timed.
  for (Circle& c : circles) c = {x(random), y(random), r(random)};
  for (auto _ : state) {
    // Right and bottom are exclusive, so the added pixel makes the box 2 * r + 1 wide and centres
    // it on the pixel (x, y).
    for (const Circle& c : circles) canvas.dc()->Ellipse(c.x - c.r, c.y - c.r, c.x + c.r + 1, c.y + c.r + 1);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BigCirclesSmallClip)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One circle (hollow or filled) centred beside the window, crossing it.
void BM_CircleCrossingWindow(benchmark::State& state) {
  FigureCanvas canvas;
  if (state.range(1)) {
    canvas.Filled();
  } else {
    canvas.Hollow();
  }
  const int r = static_cast<int>(state.range(0));
  // For r = 990 the centre is at x = -495, so the circle reaches x = 495 in the window, while its
  // top and bottom, at -478 and 1502, lie outside.
  for (auto _ : state) canvas.dc()->Ellipse(-r / 2 - r, kHeight / 2 - r, -r / 2 + r + 1, kHeight / 2 + r + 1);
}
BENCHMARK(BM_CircleCrossingWindow)->Args({990, 0})->Args({990, 1})->Unit(benchmark::kMicrosecond);

// The circles of a drag over the dependent chain: a ring of overlapping
// circles of radius 125 in the window, with (second argument 1) or without
// a filled point at the centre of each.
void BM_RingOfCircles(benchmark::State& state) {
  FigureCanvas canvas;
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    canvas.Hollow();
    for (int i = 0; i < count; ++i) {
      // The centres step by 0.01 radian on a circle of 250 around the window's middle, so 1666 of
      // them go round about 2.65 times. The farthest outline is 250 + 125 = 375 pixels from the
      // middle, inside the window.
      int cx = 640 + static_cast<int>(250 * std::cos(i * 0.01)), cy = 512 + static_cast<int>(250 * std::sin(i * 0.01));
      canvas.dc()->Ellipse(cx - 125, cy - 125, cx + 126, cy + 126);
    }
    canvas.Filled();
    // With a second argument of 0 the bound is 0 and no centre points are drawn.
    for (int i = 0; i < count * state.range(1); ++i) {
      int cx = 640 + static_cast<int>(250 * std::cos(i * 0.01)), cy = 512 + static_cast<int>(250 * std::sin(i * 0.01));
      canvas.dc()->Ellipse(cx - 3, cy - 3, cx + 4, cy + 4);
    }
  }
  // Only the ring's circles are counted, so with centre points the time per item covers a circle
  // and its point.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RingOfCircles)->Args({1666, 1})->Args({1666, 0})->Unit(benchmark::kMillisecond);

// The segments of a drag over the dependent chain: one-pixel solid lines
// from the dragged point to 1 666 anchors around it, every slope between
// the rows and the columns, all inside the window.
void BM_FanOfLines(benchmark::State& state) {
  FigureCanvas canvas;
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      // The ends are placed by the formula BM_RingOfCircles uses for its centres, at most 250
      // pixels from the middle.
      const DcPoint line[2] = {{640, 512},
                               {640 + static_cast<int>(250 * std::cos(i * 0.01)),
                                512 + static_cast<int>(250 * std::sin(i * 0.01))}};
      canvas.dc()->Polyline(line);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FanOfLines)->Arg(1666)->Unit(benchmark::kMillisecond);

// Arcs, pies and chords of a sketch's arcs, angle marks and sectors: a few
// thousand of random radii (most small, some large and partly outside the
// window), sweeps and kinds, with a one-pixel pen (or, as the third
// argument, a wide one), hollow and half of them filled.
void BM_ArcsAndPies(benchmark::State& state) {
  FigureCanvas canvas;
  // The third argument, when given, is a wide pen's width.
  DcObject wide = 0;
  // A third argument of 1 keeps the canvas's own pen; 3 selects a pen three pixels wide.
  if (state.range(2) > 1) {
    wide = canvas.dc()->CreatePen(kPenSolid, static_cast<int32_t>(state.range(2)), DcRgb(0, 160, 0));
    canvas.dc()->SelectObject(wide);
  }
  std::mt19937 random(11);
  std::uniform_int_distribution<int> x(-200, kWidth + 200), y(-200, kHeight + 200), kind(0, 2);
  std::uniform_int_distribution<int> small(4, 40), large(100, 900), pick(0, 3);
  std::uniform_real_distribution<double> angle(0, 2 * kPi);
  struct Figure {
    int kind, x, y, r, xs, ys, xe, ye;
  };
  std::vector<Figure> figures(static_cast<size_t>(state.range(0)));
  for (Figure& f : figures) {
    f.kind = kind(random);
    f.x = x(random);
    f.y = y(random);
    // One draw in four picks a large radius, the others a small one.
    f.r = pick(random) == 0 ? large(random) : small(random);
    double a0 = angle(random), a1 = angle(random);
    // The arc's ends are given as points whose direction from the centre matters. At 1000 pixels
    // they lie beyond the largest radius, 900, which keeps the rounding of the angle small. The y
    // part is subtracted because rows grow downwards.
    f.xs = f.x + static_cast<int>(1000 * std::cos(a0));
    f.ys = f.y - static_cast<int>(1000 * std::sin(a0));
    f.xe = f.x + static_cast<int>(1000 * std::cos(a1));
    f.ye = f.y - static_cast<int>(1000 * std::sin(a1));
  }
  for (auto _ : state) {
    for (size_t i = 0; i < figures.size(); ++i) {
      const Figure& f = figures[i];
      DeviceContext* dc = canvas.dc();
      // With the second argument set, the figures at odd indexes are filled. The brush is chosen
      // anew for each figure, so that cost is inside the timing.
      if (state.range(1) && i % 2) {
        canvas.Filled();
      } else {
        canvas.Hollow();
      }
      const int l = f.x - f.r, t = f.y - f.r, r = f.x + f.r + 1, b = f.y + f.r + 1;
      if (f.kind == 0) {
        dc->Arc(l, t, r, b, f.xs, f.ys, f.xe, f.ye);
      } else if (f.kind == 1) {
        dc->Pie(l, t, r, b, f.xs, f.ys, f.xe, f.ye);
      } else {
        dc->Chord(l, t, r, b, f.xs, f.ys, f.xe, f.ye);
      }
    }
  }
  if (wide) {
    // The wide pen is still selected, so the stock pen replaces it before it is deleted; the
    // canvas's destructor sees to its own pen later.
    canvas.dc()->SelectObject(canvas.dc()->GetStockObject(kStockBlackPen));
    canvas.dc()->DeleteObject(wide);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArcsAndPies)
    ->Args({3000, 0, 1})
    ->Args({3000, 1, 1})
    ->Args({3000, 0, 3})
    ->Args({3000, 1, 3})
    ->Unit(benchmark::kMillisecond);

// Short arcs of large circles (the arc of an angle mark or a small piece of a
// big circle): a thousand sweeps of 1 to 10 degrees on circles of radius 400
// to 4 000 (and flat ellipses of half height 4 to 30 beside them with the
// second argument), their arcs placed inside the window; the first argument
// picks arcs (0) or hollow chords (1).
void BM_ShortArcsOfLargeCircles(benchmark::State& state) {
  FigureCanvas canvas;
  canvas.Hollow();
  std::mt19937 random(17);
  std::uniform_int_distribution<int> radius(400, 4000), flat(4, 30), x(100, kWidth - 100), y(100, kHeight - 100);
  // In degrees, sweeps from 1 to 10.
  std::uniform_real_distribution<double> angle(0, 2 * kPi), sweep(kPi / 180, kPi / 18);
  struct Figure {
    int l, t, r, b, xs, ys, xe, ye;
  };
  std::vector<Figure> figures(1000);
  for (Figure& f : figures) {
    // For a circle the half height equals the half width; otherwise the ellipse is only 4 to 30
    // pixels high on each side of its centre.
    const int a = radius(random), h = state.range(1) ? flat(random) : a;
    const double a0 = angle(random), a1 = a0 + sweep(random), mid = (a0 + a1) / 2;
    // The centre put so that the sweep's middle lies at a point of the window.
    const int px = x(random), py = y(random);
    // Solves the curve's equation for the centre. With a = 1000, mid = 0 and the chosen point
    // (640, 500), the centre is (-360, 500), and the curve at angle 0 passes through x = -360 +
    // 1000 = 640.
    const int cx = px - static_cast<int>(a * std::cos(mid)), cy = py + static_cast<int>(h * std::sin(mid));
    // The end points lie 10000 pixels out, beyond the largest radius of 4000, so that short sweeps
    // keep their direction after rounding to whole pixels.
    f = {cx - a, cy - h, cx + a + 1, cy + h + 1,
         cx + static_cast<int>(10000 * std::cos(a0)), cy - static_cast<int>(10000 * std::sin(a0)),
         cx + static_cast<int>(10000 * std::cos(a1)), cy - static_cast<int>(10000 * std::sin(a1))};
  }
  for (auto _ : state) {
    DeviceContext* dc = canvas.dc();
    for (const Figure& f : figures) {
      if (state.range(0)) {
        dc->Chord(f.l, f.t, f.r, f.b, f.xs, f.ys, f.xe, f.ye);
      } else {
        dc->Arc(f.l, f.t, f.r, f.b, f.xs, f.ys, f.xe, f.ye);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(figures.size()));
}
// In order: arcs of circles, hollow chords of circles, and arcs of flat ellipses.
BENCHMARK(BM_ShortArcsOfLargeCircles)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

// Circles with wide pens (a highlighted or thick-lined circle): a thousand
// of random radii and pen widths, hollow and filled, some partly outside.
void BM_WideCircleOutlines(benchmark::State& state) {
  FigureCanvas canvas;
  std::mt19937 random(13);
  std::uniform_int_distribution<int> x(-200, kWidth + 200), y(-200, kHeight + 200), small(4, 60), large(100, 700);
  std::uniform_int_distribution<int> pick(0, 3), width(2, 8);
  struct Circle {
    int x, y, r;
    DcObject pen;
  };
  DcObject pens[7];
  // One pen for each width from 2 to 8, shared by the circles, so making pens is not timed. A
  // drawn width w uses pens[w - 2].
  for (int i = 0; i < 7; ++i) pens[i] = canvas.dc()->CreatePen(kPenSolid, 2 + i, DcRgb(200, 0, 40));
  std::vector<Circle> circles(static_cast<size_t>(state.range(0)));
  for (Circle& c : circles) {
    c.x = x(random);
    c.y = y(random);
    c.r = pick(random) == 0 ? large(random) : small(random);
    c.pen = pens[width(random) - 2];
  }
  for (auto _ : state) {
    for (size_t i = 0; i < circles.size(); ++i) {
      const Circle& c = circles[i];
      if (state.range(1) && i % 2) {
        canvas.Filled();
      } else {
        canvas.Hollow();
      }
      // The pen changes with nearly each circle, so selecting it is part of the measured time.
      canvas.dc()->SelectObject(c.pen);
      canvas.dc()->Ellipse(c.x - c.r, c.y - c.r, c.x + c.r + 1, c.y + c.r + 1);
    }
  }
  // The last circle's pen is still selected here and has to be replaced before the pens are
  // deleted.
  canvas.dc()->SelectObject(canvas.dc()->GetStockObject(kStockBlackPen));
  for (DcObject pen : pens) canvas.dc()->DeleteObject(pen);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WideCircleOutlines)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

// The platform is set before the application object is made, because Qt chooses its platform
// plugin then; offscreen needs no display. The application must exist before a scene uses fonts,
// and the layer hooks and interface services are installed before the benchmarks run.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  InstallEngineLayerHooks();
  InstallPlatformUiServices();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
