#include "tests/winport/test_view.h"

#include "core/base/screen_rects.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "kinds/point_kind_data.h"
#include "kinds/straight_kind_data.h"
#include "winport/install_renderers.h"
#include "winport/render_framework.h"
#include "winport/view_painting.h"

namespace {

// A document the test pages belong to: its address is all that is used.
char g_testDocument;


void DrawSelectionHighlights(DrawPort* port, Sketch* page, const Rect16& r, int32_t k) {
  SketchObject* last = page->categoryRings[k];
  if (!last) return;
  bool begun = false;
  SketchObject* o = last;
  do {
    if (IsSelected(o) && o->defined && RectsOverlap(o->bounds, r)) {
      if (!begun) winport::SetupHighlightPen(port, k, true);
      begun = true;
      if (const ObjectKind* kind = GetObjectKind(o->kind); kind && kind->drawSelected) kind->drawSelected(port, o);
    }
    o = o->ringPrev;
  } while (o != last);
  if (begun) winport::SetupHighlightPen(port, k, false);
}

// Disc interiors follow the interior rule like every interior renderer.
void DrawTestDisc(DrawPort* port, SketchObject* object) {
  const auto* d = KindData<TestDiscData>(object);
  winport::InteriorPaint paint;
  if (!winport::BeginInteriorPaint(port, object, &paint)) return;
  int32_t x = winport::RoundToDevice(d->x), y = winport::RoundToDevice(d->y);
  int32_t r = winport::RoundToDevice(d->radius);
  port->currentDc->Ellipse(x - r, y - r, x + r + 1, y + r + 1);
  winport::EndInteriorPaint(port, &paint);
}

// Its selection highlight: the selection pass's pen and the hatch chosen for its colour.
void DrawTestDiscSelected(DrawPort* port, SketchObject* object) {
  const auto* d = KindData<TestDiscData>(object);
  DeviceContext* dc = port->currentDc;
  dc->SaveDc();
  DcObject brush = 0;
  if (winport::CreateSelectionHatchBrush(dc, static_cast<ColorRef>(object->colour), &brush)) {
    int32_t x = winport::RoundToDevice(d->x), y = winport::RoundToDevice(d->y);
    int32_t r = winport::RoundToDevice(d->radius);
    dc->SetBrushOrg(x - port->scrollX, y - port->scrollY);
    dc->SelectObject(brush);
    dc->Ellipse(x - r, y - r, x + r + 1, y + r + 1);
  }
  dc->RestoreDc(-1);
  if (brush) dc->DeleteObject(brush);
}

}  // namespace

void DrawTestPage(DrawPort* port, Sketch* page, const Rect16& rect) {
  Rect16 r = rect;
  InsetRect(&r, -7, -7);
  for (int32_t k = 1; k <= 10; ++k) {
    SketchObject* last = page->categoryRings[k];
    if (!last) continue;
    int32_t mode = (k == 5 || k == 6 || k == 10) ? 0 : (k == 1 || k == 4 || k == 7) ? 2 : 1;
    bool first = true;
    SketchObject* aside[2] = {nullptr, nullptr};
    int asideCount = 0;
    SketchObject* o = last;
    do {
      SketchObject* next = o->ringPrev;
      if (o->defined && o->hidden == kShown && RectsOverlap(o->bounds, r)) {
        if (first && mode == 0) DrawSelectionHighlights(port, page, r, k);
        first = false;
        const ObjectKind* kind = GetObjectKind(o->kind);
        if (mode == 2 && IsSelected(o)) {
          // its highlight stands for it
        } else if ((o->drawFlags & kDrawPicked) && asideCount < 2) {
          aside[asideCount++] = o;
        } else if (kind && kind->draw) {
          kind->draw(port, o);
        }
      }
      o = next;
    } while (o != last);
    for (int i = asideCount - 1; i >= 0; --i) {
      const ObjectKind* kind = GetObjectKind(aside[i]->kind);
      if (kind && kind->draw) kind->draw(port, aside[i]);
    }
    if (!first && mode != 0) DrawSelectionHighlights(port, page, r, k);
  }
}

PaintFixture::PaintFixture() {
  SetPageColours();
  page()->prefs.traceFading = 0;
  EmptyRect(&page()->invalidRect);
  EmptyRect(&page()->traceArea);
  page()->document = reinterpret_cast<SketchDocument*>(&g_testDocument);
  MutableObjectKind(kKindPoint)->recordSize = static_cast<int32_t>(kKindDataOffset + sizeof(PointKindData));
  MutableObjectKind(kKindStraight)->recordSize = static_cast<int32_t>(kKindDataOffset + sizeof(StraightKindData));
  MutableObjectKind(kKindCircleInterior)->recordSize = static_cast<int32_t>(kKindDataOffset + sizeof(TestDiscData));
  winport::InstallRenderers();
  RegisterKindRenderersForTests();
}

void PaintFixture::SetPageColours() {
  DefaultColorBlock block;
  SetDefaultColors(&block);
  block.colours[kColourBackground] = kWhite;
  for (int i = 9; i < 12; ++i) block.colours[i] = kBlack;
  for (int i = 0; i < 12; ++i) page()->prefs.colours.colours[i] = block.colours[i];
}

void PaintFixture::RegisterKindRenderersForTests() {
  MutableObjectKind(kKindCircleInterior)->draw = DrawTestDisc;
  MutableObjectKind(kKindCircleInterior)->drawSelected = DrawTestDiscSelected;
}

PaintFixture::~PaintFixture() {
  ResetObjectKindOperations();
  winport::g_drawSession = {};
}

void PaintFixture::SetBackground(ColorRef colour) { page()->prefs.colours.colours[kColourBackground] = colour; }

SketchObject* PaintFixture::Point(double x, double y, ColorRef colour) {
  SketchObject* o = page_.MakeBareObject(kKindPoint, 4);
  o->colour = static_cast<int32_t>(colour);
  o->lineStyle = kLineNormal;
  *KindData<PointKindData>(o) = {x, y};
  int16_t cx = winport::RoundToDevice(x), cy = winport::RoundToDevice(y);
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
  d->line = {double(x1), double(y1), double(x2), double(y2), dx, dy, dx != 0 ? dy / dx : HUGE_VAL};
  d->hitTerm = 16 * (dx * dx + dy * dy);
  d->drawn[0] = {x1, y1};
  d->drawn[1] = {x2, y2};
  o->bounds = {std::min(x1, x2), std::min(y1, y2), static_cast<int16_t>(std::max(x1, x2) + 1),
               static_cast<int16_t>(std::max(y1, y2) + 1)};
  AddToRing(o);
  return o;
}

SketchObject* PaintFixture::Disc(double x, double y, double radius, ColorRef colour) {
  SketchObject* o = page_.MakeBareObject(kKindCircleInterior, 16);
  o->colour = static_cast<int32_t>(colour);
  *KindData<TestDiscData>(o) = {x, y, radius};
  auto c = [](double v) { return static_cast<int16_t>(v); };
  o->bounds = {c(x - radius - 1), c(y - radius - 1), c(x + radius + 2), c(y + radius + 2)};
  AddToRing(o);
  return o;
}

void PaintFixture::Select(SketchObject* object) {
  object->selectionLink = lastSelected_;
  lastSelected_ = object;
}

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
    ScopedCurrentPage current(page_);
    winport::InitDrawPort(&port_, windowDc_.get(), this, page_);
  }
  winport::RegisterSketchView(this);
}

TestView::~TestView() {
  winport::UnregisterSketchView(this);
  winport::FreeViewBuffers(&port_, false);
}

void TestView::Invalidate(const Rect16* rect, bool now) {
  requests.push_back({rect == nullptr, rect ? *rect : Rect16{}, now});
  if (now) Paint(rect);
}

void TestView::Paint(const Rect16* rect) {
  ScopedCurrentPage current(page_);
  Rect16 client;
  port_.currentDc = windowDc_.get();
  winport::GetClientLogicalRect(&port_, &client);
  Rect16 r = client;
  if (rect) IntersectRect(*rect, &r);
  int32_t w = client.right - client.left, h = client.bottom - client.top;
  port_.drawLimit = {client.left - w, client.top - h, client.right + w, client.bottom + h};
  port_.updateRect = {r.left, r.top, r.right, r.bottom};
  winport::BeginBufferedPaint(&port_);
  DrawTestPage(&port_, page_, r);
  winport::NotifyPaintObservers(r, &port_);
  if (port_.imageDc) {
    windowDc_->BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, port_.imageDc, r.left, r.top,
                      kRopSrcCopy);
  }
  port_.currentDc = windowDc_.get();
}

void TestView::Resize(int width, int height) { surface_.Resize(width, height); }

ColorRef TestView::Pixel(int x, int y) {
  if (x < 0 || y < 0 || x >= surface_.Image().width() || y >= surface_.Image().height()) return 0xFFFFFFFF;
  QRgb p = surface_.Image().pixel(x, y);
  return Rgb(static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)), static_cast<uint8_t>(qBlue(p)));
}
