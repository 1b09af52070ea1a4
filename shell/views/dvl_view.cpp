#include "shell/views/dvl_view.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <utility>
#include <cmath>
#include <cstring>

#include "core/base/screen_rects.h"
#include "core/model/draw_sketch.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "platform/fpu_environment.h"
#include "platform/idle_pump.h"
#include "platform/input_events_qt.h"
#include "platform/input_state.h"
#include "platform/message_box.h"
#include "platform/modal_qt.h"
#include "platform/raster_dc_qt.h"
#include "platform/surface_widget.h"
#include "shell/documents/document_host.h"
#include "shell/documents/scribble_doc.h"
#include "shell/views/idle_step.h"
#include "shell/views/surface_sync.h"
#include "shell/views/view_cursors.h"
#include "shell/views/view_frame.h"
#include "winport/display_setup.h"
#include "winport/engine_entries.h"
#include "winport/render_framework.h"
#include "winport/output/printer_output_qt.h"
#include "winport/progress/progress_feedback.h"
#include "winport/resource_strings.h"
#include "winport/shell_services.h"
#include "winport/view_painting.h"

// The viewport: a surface whose resize is the view's size step. The scroll
// area takes the viewport's paint and resize events (viewportEvent) and
// hands them on here.
class SketchViewport : public SurfaceWidget {
 public:
  SketchViewport(CDVLView* view, QWidget* parent) : SurfaceWidget(parent), view_(view) {}

  void SurfaceResized() override {
    view_->sync_.MarkAll();  // the resized surface keeps old pixels and new white ones
    view_->OnSize();
  }
  void Paint(QPaintEvent* event) { paintEvent(event); }
  void Resized(QResizeEvent* event) { resizeEvent(event); }

 private:
  CDVLView* view_;
};

namespace {

constexpr int32_t kCoordinateLimit = 30000;
constexpr int32_t kInvalidGrowth = 7;
constexpr int32_t kMappingUnits = 1000;


/* Moves a context's pixels by (dx, dy) device pixels; what is uncovered keeps its old pixels. */
void ShiftPixels(DeviceContext* dc, int32_t dx, int32_t dy) {
  if (!dc) return;
  DcPixels px = dc->LockPixels();
  if (!px.bits || px.width <= 0 || px.height <= 0) return;
  int32_t w = px.width, h = px.height;
  if (std::abs(dx) >= w || std::abs(dy) >= h) return;
  int32_t rowCopy = w - std::abs(dx);
  auto row = [&](int32_t y) { return px.bits + static_cast<size_t>(px.stride) * y; };
  auto move = [&](int32_t y) {
    uint32_t* to = row(y);
    uint32_t* from = row(y - dy);
    std::memmove(to + std::max(dx, 0), from + std::max(-dx, 0), sizeof(uint32_t) * rowCopy);
  };
  if (dy > 0) {
    for (int32_t y = h - 1; y >= dy; --y) move(y);
  } else {
    for (int32_t y = 0; y < h + dy; ++y) move(y);
  }
  dc->PixelsChanged({0, 0, w, h});
}

/* The rectangle grown by 7 units on each side not already at the limits. */
Rect16 GrownInvalid(const Rect16& r) {
  auto grow = [](int16_t v, int32_t by) {
    if ((by < 0 && v <= -kCoordinateLimit) || (by > 0 && v >= kCoordinateLimit)) return v;
    return static_cast<int16_t>(std::clamp<int32_t>(v + by, -kCoordinateLimit, kCoordinateLimit));
  };
  return {grow(r.left, -kInvalidGrowth), grow(r.top, -kInvalidGrowth), grow(r.right, kInvalidGrowth),
          grow(r.bottom, kInvalidGrowth)};
}

Rect16 EmptyRect16() {
  Rect16 r;
  EmptyRect(&r);
  return r;
}

QRect ToQRect(const DcRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

int16_t RoundSketchCoordinate(double v) {
  if (std::isnan(v) || v >= kCoordinateLimit) return kCoordinateLimit;
  if (v <= -kCoordinateLimit) return -kCoordinateLimit;
  return static_cast<int16_t>(std::floor(v + 0.5));
}

void InstallViewDocumentHost() {
  DocumentHost* host = MutableDocumentHost();
  host->DetachView = [](CDVLView* view) { view->DetachDocument(); };
  host->ViewPort = [](CDVLView* view) { return view ? view->Port() : nullptr; };
  host->RepaintView = [](CDVLView* view) { view->viewport()->repaint(); };
  host->InvalidateView = [](CDVLView* view) { view->Invalidate(nullptr, false); };
  host->ApplyViewMapping = [](CDVLView* view) { view->ApplySketchMapping(); };
}

CDVLView::CDVLView(CScribbleDoc* document, QWidget* parent)
    : QAbstractScrollArea(parent), document_(document), surface_(new SketchViewport(this, nullptr)) {
  setViewport(surface_);
  surface_->setMouseTracking(true);
  surface_->Surface().onDamage = [this](const QRect& r) {
    // A copy from the image makes the surface show the image there; any other drawing makes it differ.
    DcRect box{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    if (copying_) {
      sync_.Copied(box);
      copied_ = box;
    } else {
      sync_.Mark(box);
    }
    if (painting_) return;
    if (showingNow_) {
      shownNow_ = shownNow_.united(r);  // repainted at once when the copy is done
    } else {
      surface_->update(r);
    }
  };
  owedTimer_ = new QTimer(this);
  owedTimer_->setSingleShot(true);
  connect(owedTimer_, &QTimer::timeout, this, [this] { SettleOwedPaint(); });
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  port_.interiorRop = 9;
  pendingRect_ = EmptyRect16();
  for (int bar = 0; bar < 2; ++bar) {
    QScrollBar* b = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
    b->setSingleStep(kScrollLine);
    connect(b, &QAbstractSlider::actionTriggered, this, [this, bar](int action) { OnScrollAction(bar, action); });
  }
  // Delete and Backspace reach the sketch when no text control claims them.
  clearAction_ = new QAction(this);
  clearAction_->setShortcut(QKeySequence(Qt::Key_Delete));
  backspaceAction_ = new QAction(this);
  backspaceAction_->setShortcut(QKeySequence(Qt::Key_Backspace));
  for (QAction* a : {clearAction_, backspaceAction_}) {
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
  }
  connect(clearAction_, &QAction::triggered, this, [] { entries::SketchKeyCommand(kKeyDelete, 0); });
  connect(backspaceAction_, &QAction::triggered, this, [] { entries::SketchKeyCommand(kKeyBackspace, 0); });
  if (document_) document_->AddView(this);
  winport::RegisterSketchView(this);
}

CDVLView::~CDVLView() {
  winport::UnregisterSketchView(this);
  if (document_) document_->RemoveView(this);
  if (port_.imageDc) winport::DropViewBuffers(&port_, nullptr, nullptr);
}

void CDVLView::DetachDocument() { document_ = nullptr; }

SketchDocument* CDVLView::Document() { return document_ ? document_->EngineDocument() : nullptr; }

bool CDVLView::IsActive() { return document_ && document_->GetActiveView() == this; }

Sketch* CDVLView::GetViewPage() const { return document_ ? document_->CurrentPage() : nullptr; }

bool CDVLView::IsFrontPage() const { return GetViewPage() && GetViewPage() == FrontPage(); }

DcRect CDVLView::ClientRect() const { return {0, 0, viewport()->width(), viewport()->height()}; }

// --- Coordinates ---------------------------------------------------------------------

PointerPoint CDVLView::ClientToSketch(int32_t x, int32_t y) const {
  return {RoundSketchCoordinate((x + port_.scrollX) / scaleX_), RoundSketchCoordinate((y + port_.scrollY) / scaleY_)};
}

bool CDVLView::SketchPointAtScreen(int32_t x, int32_t y, Point16* point) {
  QPoint client = viewport()->mapFromGlobal(QPoint(x, y));
  PointerPoint p = ClientToSketch(client.x(), client.y());
  *point = {p.x, p.y};
  return true;
}

Rect16 CDVLView::ClientRectToSketch(const DcRect& c) const {
  PointerPoint a = ClientToSketch(c.left, c.top), b = ClientToSketch(c.right, c.bottom);
  return {a.x, a.y, b.x, b.y};
}

DcRect CDVLView::SketchRectToClient(const Rect16& s) const {
  auto x = [this](int16_t v) { return RoundSketchCoordinate(v * scaleX_ - port_.scrollX); };
  auto y = [this](int16_t v) { return RoundSketchCoordinate(v * scaleY_ - port_.scrollY); };
  return {x(s.left), y(s.top), x(s.right), y(s.bottom)};
}

void CDVLView::UpdateZoomFactor() {
  if (!port_.windowDc) AttachWindowDC();
  scaleX_ = scaleY_ = 1.0;  // no zoom: one sketch unit is one pixel
}

void CDVLView::SetMappingMode() {
  if (!port_.windowDc) return;
  int32_t sx = RoundSketchCoordinate(scaleX_ * kMappingUnits), sy = RoundSketchCoordinate(scaleY_ * kMappingUnits);
  DcMapping m = port_.windowDc->GetMapping();
  if (sx == kMappingUnits && sy == kMappingUnits) {
    m.mode = kMapText;
  } else {
    m.mode = kMapAnisotropic;
    m.windowExtent = {kMappingUnits, kMappingUnits};
    m.viewportExtent = {sx, sy};
  }
  port_.windowDc->SetMapping(m, false);
  mappingApplied_ = true;
}

void CDVLView::AttachWindowDC() {
  if (port_.windowDc) return;
  windowDc_ = CreateWindowDc(&surface_->Surface());
  ScopedCurrentPage current(GetViewPage());
  winport::InitDrawPort(&port_, windowDc_.get(), this, GetViewPage());
}

bool CDVLView::GetDrawPort(DrawPort** port) {
  AttachWindowDC();
  *port = port_.windowDc ? &port_ : nullptr;
  return *port != nullptr;
}

/*
** Each bar's range grows to hold the extent and the position; the page is
** the client size. The port takes the positions as its scroll position and
** every context of the port its viewport origin; the active view's page
** learns what is visible.
*/
void CDVLView::ApplySketchMapping() {
  if (!port_.window) return;
  if (!mappingApplied_) SetMappingMode();
  DcRect client = ClientRect();
  DcRect extent = document_ ? document_->ExtentRect() : client;
  int32_t size[2] = {client.right - client.left, client.bottom - client.top};
  int32_t low[2] = {extent.left, extent.top}, high[2] = {extent.right, extent.bottom};
  for (int bar = 0; bar < 2; ++bar) {
    ScrollInfo info = scroll_[bar];
    info.minimum = std::min(low[bar], info.position);
    info.maximum = std::max(high[bar], info.position + size[bar]);
    info.page = size[bar];
    SetBarInfo(bar, info);
  }
  port_.scrollX = static_cast<int16_t>(std::clamp(scroll_[0].position, -32768, 32767));
  port_.scrollY = static_cast<int16_t>(std::clamp(scroll_[1].position, -32768, 32767));
  Sketch* page = GetViewPage();
  if (page && IsActive()) {
    page->window.left = RoundSketchCoordinate(scroll_[0].position / scaleX_);
    page->window.right = RoundSketchCoordinate((scroll_[0].position + size[0]) / scaleX_);
    page->window.top = RoundSketchCoordinate(scroll_[1].position / scaleY_);
    page->window.bottom = RoundSketchCoordinate((scroll_[1].position + size[1]) / scaleY_);
  }
  for (DeviceContext* dc : {port_.windowDc, port_.imageDc, port_.fadeDc}) {
    if (dc) dc->SetViewportOrg(-port_.scrollX, -port_.scrollY);
  }
}

void CDVLView::SetBarInfo(int32_t bar, const ScrollInfo& info) {
  scroll_[bar] = info;
  QScrollBar* b = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
  syncingBars_ = true;
  b->setRange(info.minimum, std::max(info.minimum, info.maximum - info.page));
  b->setPageStep(std::max(info.page, 1));
  b->setValue(info.position);
  syncingBars_ = false;
}

// --- Scrolling -----------------------------------------------------------------------------

/*
** A scroll request: lines of 8 pixels, pages not past the range, the thumb
** within minimum .. maximum - page (the bar holds it there), the edges.
** The bar shows the position the view chose.
*/
void CDVLView::OnScrollAction(int32_t bar, int action) {
  if (syncingBars_) return;
  QScrollBar* b = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
  const ScrollInfo& info = scroll_[bar];
  int32_t position = info.position;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: position -= kScrollLine; break;
    case QAbstractSlider::SliderSingleStepAdd: position += kScrollLine; break;
    case QAbstractSlider::SliderPageStepSub: position = std::max(info.minimum, position - info.page); break;
    case QAbstractSlider::SliderPageStepAdd:
      position = std::min(info.maximum - info.page, position + info.page);
      break;
    case QAbstractSlider::SliderMove:
      position = std::max(info.minimum, std::min(b->sliderPosition(), info.maximum - info.page));
      break;
    case QAbstractSlider::SliderToMinimum: position = info.minimum; break;
    case QAbstractSlider::SliderToMaximum: position = info.maximum; break;
    default: return;
  }
  SetScrollPosition(bar, position, true);
  if (document_) document_->UpdateScrollExtent();
  b->setSliderPosition(scroll_[bar].position);
}

void CDVLView::scrollContentsBy(int, int) {
  // The view scrolls its contents itself (ScrollContents).
}

void CDVLView::SetScrollPosition(int32_t bar, int32_t position, bool now) {
  ScrollInfo info = scroll_[bar];
  if (position == info.position) return;
  if (position + info.page > info.maximum) {
    info.maximum = position + info.page;
  } else if (position < info.minimum) {
    info.minimum = position;
  }
  int32_t old = info.position;
  info.position = position;
  SetBarInfo(bar, info);
  if (now) ScrollContents(bar == 0 ? old - position : 0, bar == 1 ? old - position : 0);
}

void CDVLView::ScrollContents(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  for (DeviceContext* dc : {port_.windowDc, port_.imageDc, port_.fadeDc}) ShiftPixels(dc, dx, dy);
  ApplySketchMapping();
  if (Sketch* page = GetViewPage()) {
    if (winport::ScrollViewBy(page, &port_, dx, dy) == 0) InvalidateSketchRect(nullptr, true, false);
  }
}

void CDVLView::ScrollToSketchOrigin(Sketch* page, bool useScroll) {
  if (!page) return;
  UpdateZoomFactor();
  int32_t x = RoundSketchCoordinate(page->window.left * scaleX_), y = RoundSketchCoordinate(page->window.top * scaleY_);
  int32_t oldX = scroll_[0].position, oldY = scroll_[1].position;
  SetScrollPosition(0, x, false);
  SetScrollPosition(1, y, false);
  if (useScroll) {
    ScrollContents(oldX - x, oldY - y);
  } else {
    ApplySketchMapping();
    viewport()->update();
  }
  ScopedCurrentPage current(page);
  RefreshView(useScroll ? 1 : 0);
}

/*
** A stored size of 0 (a document that never recorded one) leaves the frame
** as it is. The frame never grows past the screen: a window far larger
** (a stored size up to 32767 units) left the document area's placement of
** the next window searching a huge extent for many seconds. (The area
** itself may not be laid out yet when a document opens at start-up.)
*/
void CDVLView::RestoreFrameSize(int16_t storedWidth, int16_t storedHeight) {
  ScrollToSketchOrigin(GetViewPage(), false);
  QWidget* window = parentWidget();
  auto* frame = dynamic_cast<ViewFrame*>(window);
  if (!frame || frame->SizeRestored() || storedWidth <= 0 || storedHeight <= 0) return;
  int w = verticalScrollBar()->sizeHint().width() + static_cast<int>(storedWidth * scaleX_);
  int h = horizontalScrollBar()->sizeHint().height() + static_cast<int>(storedHeight * scaleY_);
  QSize wanted = window->size() - size() + QSize(w, h);
  if (QScreen* screen = window->screen()) wanted = wanted.boundedTo(screen->availableGeometry().size());
  window->resize(wanted);
  frame->MarkSizeRestored();
}

bool CDVLView::SendVisibleRect() {
  Sketch* page = GetViewPage();
  if (!page || !IsActive()) return false;
  page->window = ClientRectToSketch(ClientRect());
  return true;
}

// --- Painting -------------------------------------------------------------------------------

/*
** The image is copied to the surface only where the two may differ (the
** surface sync's box within the rectangle grown by 1), and of that only the
** box of pixels that do differ: a frame that drew the same pixels again
** copies nothing, so its window is not repainted.
*/
void CDVLView::PaintFromBuffer(const DcRect* clientRect) {
  DcRect r = clientRect ? *clientRect : ClientRect();
  if (!port_.windowDc) return;
  if (!port_.imageDc) {
    UnionRect(ClientRectToSketch(r), &pendingRect_);
    DrawPendingRect();
    return;
  }
  sync_.Watch(port_.imageDc);
  sync_.Limit(ClientRect());
  DcRect box = sync_.Needed({r.left - 1, r.top - 1, r.right + 1, r.bottom + 1});
  if (box.left >= box.right || box.top >= box.bottom) return;
  // Pixels are compared only where both contexts map a logical point to the same device pixel.
  DcPoint corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
  port_.windowDc->DeviceToLogical(corners);
  DcPoint check[2] = {corners[0], corners[1]};
  port_.imageDc->LogicalToDevice(check);
  bool alike = check[0].x == box.left && check[0].y == box.top && check[1].x == box.right && check[1].y == box.bottom;
  if (alike) {
    DcPixels shown = port_.windowDc->LockPixels(), image = port_.imageDc->LockPixels();
    auto holds = [&box](const DcPixels& p) {
      return p.bits && box.left >= 0 && box.top >= 0 && box.right <= p.width && box.bottom <= p.height;
    };
    if (holds(shown) && holds(image)) {
      DcRect differ = DifferingBox(shown, image, box);
      if (differ.left < differ.right) {
        CopyImageToSurface(differ, true);
        if (!(copied_.left <= differ.left && copied_.top <= differ.top && copied_.right >= differ.right &&
              copied_.bottom >= differ.bottom)) {
          return;  // the window's clip held part of the copy back: that part still differs
        }
      }
      sync_.Copied(box);
      return;
    }
  }
  CopyImageToSurface(box, alike);
}

/* Copies a device box of the image to the surface; with same, what it writes shows the image (no other mapping). */
void CDVLView::CopyImageToSurface(const DcRect& box, bool same) {
  DcPoint corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
  port_.windowDc->DeviceToLogical(corners);
  copied_ = {};
  copying_ = same;
  port_.windowDc->BitBlt(corners[0].x, corners[0].y, corners[1].x - corners[0].x, corners[1].y - corners[0].y,
                         port_.imageDc, corners[0].x, corners[0].y, kRopSrcCopy);
  copying_ = false;
}

/*
** Draws what is pending and inside the client area into the port's current
** context, clipped to it: the drawing limit grows to three times the
** client (held within +-30000), the image is prepared and the page's
** drawing walk runs. The document notes that its page is painted.
*/
void CDVLView::DrawPendingRect() {
  Sketch* page = GetViewPage();
  if (!page || !port_.windowDc) return;
  ScopedCurrentPage current(page);
  if (!port_.currentDc) port_.currentDc = port_.windowDc;
  Rect16 client;
  winport::GetClientLogicalRect(&port_, &client);
  Rect16 r = pendingRect_;
  pendingRect_ = EmptyRect16();
  if (!IntersectRect(client, &r)) return;
  DeviceContext* dc = port_.currentDc;
  port_.updateRect = {r.left, r.top, r.right, r.bottom};
  dc->SaveDc();
  dc->IntersectClipRect(r.left, r.top, r.right, r.bottom);
  const DcRect& limit = port_.drawLimit;
  bool inside = client.left >= limit.left && client.top >= limit.top && client.right <= limit.right &&
                client.bottom <= limit.bottom;
  if (!inside) {
    int32_t w = client.right - client.left, h = client.bottom - client.top;
    auto clamp = [](int32_t v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); };
    port_.drawLimit = {clamp(client.left - w), clamp(client.top - h), clamp(client.right + w),
                       clamp(client.bottom + h)};
  }
  winport::PrepareViewImage(&port_, &port_.updateRect);
  DrawSketchRect(&port_, &r);
  winport::NotifyPaintObservers(r, &port_);
  if (document_) {
    document_->repaintPending = false;
    document_->drawnFrame = page->motion.frameCounter;
  }
  dc->RestoreDc(-1);
}

void CDVLView::FlushInvalidRect(bool paintNow) {
  Sketch* page = GetViewPage();
  if (!page || IsEmptyRect(page->invalidRect)) return;
  Rect16 copy = GrownInvalid(page->invalidRect);
  InvalidateSketchRect(&copy, false, false);
  UnionRect(copy, &pendingRect_);
  if (paintNow) {
    DrawPendingRect();
    PaintFromBuffer(nullptr);
  }
}

bool CDVLView::InvalidateSketchRect(const Rect16* rect, bool paintNow, bool whole) {
  Sketch* page = GetViewPage();
  bool invalidated = false;
  if (!rect || whole) {
    if (page) {
      ScopedCurrentPage current(page);
      UnionRect(ClientRectToSketch(ClientRect()), &page->invalidRect);
      port_.updateRect = {};
      winport::BeginBufferedPaint(&port_);
      if (whole) ResetSketchViews(page);
    }
    viewport()->update();
    invalidated = true;
  } else if (!IsEmptyRect(*rect)) {
    QRect r = ToQRect(SketchRectToClient(*rect)).intersected(viewport()->rect());
    if (!r.isEmpty()) {
      viewport()->update(r);
      invalidated = true;
    }
  }
  if (paintNow && page) {
    ScopedCurrentPage current(page);
    RefreshView(1);
  }
  return invalidated;
}

/*
** The engine's repaint of a page rectangle (null: the whole view): it joins
** what is pending and is drawn and shown at once with now, else when the
** window next paints.
*/
void CDVLView::Invalidate(const Rect16* rect, bool now) {
  if (!rect) {
    pendingRect_ = ClientRectToSketch(ClientRect());
  } else {
    UnionRect(*rect, &pendingRect_);
  }
  if (!now) {
    QRect r = rect ? ToQRect(SketchRectToClient(*rect)) : viewport()->rect();
    OwePaint(r.intersected(viewport()->rect()));
    return;
  }
  DcRect client = rect ? SketchRectToClient(*rect) : ClientRect();
  DrawPendingRect();
  // Inside an idle pass (the motion frame's drawing) what the copy changes
  // is painted before the pass ends, not through a posted update.
  showingNow_ = IdlePassRunning() && !painting_;
  PaintFromBuffer(&client);
  showingNow_ = false;
  if (paintOwed_ && OwedPaintShown()) {
    paintOwed_ = false;
    owedPaint_ = QRect();
    owedTimer_->stop();
  }
  if (!shownNow_.isEmpty()) viewport()->repaint(std::exchange(shownNow_, QRect()));
}

/*
** Whether the settling of the owed paint would do nothing now: nothing is
** left to draw and the surface already shows the image wherever the owed
** rectangle (grown by 1, as the settling's copy grows it) may differ.
*/
bool CDVLView::OwedPaintShown() const {
  Sketch* page = GetViewPage();
  bool pending = !IsEmptyRect(pendingRect_) || (page && !IsEmptyRect(page->invalidRect));
  if (pending || !port_.imageDc || !port_.windowDc || !sync_.Watches(port_.imageDc)) return false;
  QRect r = owedPaint_;
  DcRect box = sync_.Needed({r.left() - 1, r.top() - 1, r.right() + 2, r.bottom() + 2});
  return box.left >= box.right || box.top >= box.bottom;
}

/*
** A paint asked for without drawing now is settled once the events already
** queued were handled: a motion frame asks for one and then, in the same
** idle pass, draws the same rectangle at once. When nothing is left to
** draw by then, the surface takes what differs from the image, and the
** window is repainted only where pixels changed (nowhere for a frame that
** drew the same pixels again); otherwise the window is repainted there, and
** its paint draws what is pending, as before.
*/
void CDVLView::OwePaint(const QRect& clientRect) {
  if (clientRect.isEmpty()) return;
  owedPaint_ = owedPaint_.united(clientRect);
  if (paintOwed_) return;
  paintOwed_ = true;
  // A timer due at once fires after the events already queued, and starting
  // it wakes no thread: a posted call would write to the loop's wake-up.
  owedTimer_->start(0);
}

void CDVLView::SettleOwedPaint() {
  paintOwed_ = false;
  QRect r = std::exchange(owedPaint_, QRect());
  if (r.isEmpty()) return;
  Sketch* page = GetViewPage();
  bool pending = !IsEmptyRect(pendingRect_) || (page && !IsEmptyRect(page->invalidRect));
  if (pending || !port_.imageDc || !port_.windowDc) {
    viewport()->repaint(r);  // within the events being handled, as the update asked for would have been
    return;
  }
  DcRect client{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  PaintFromBuffer(&client);
}

void CDVLView::OnDraw(const QRect& paintRect) {
  painting_ = true;
  if (Sketch* page = GetViewPage(); page && !IsEmptyRect(page->invalidRect)) {
    ScopedCurrentPage current(page);
    RefreshView(1);
  }
  if (!IsEmptyRect(pendingRect_)) DrawPendingRect();
  DcRect r{paintRect.left(), paintRect.top(), paintRect.right() + 1, paintRect.bottom() + 1};
  PaintFromBuffer(&r);
  if (!preedit_.isEmpty()) DrawPreedit();
  painting_ = false;
}

void CDVLView::StepFade() {
  Sketch* page = GetViewPage();
  if (!page || IsEmptyRect(page->traceArea)) return;
  ScopedCurrentPage current(page);
  if (winport::FadeViewStep(&port_)) InvalidateSketchRect(nullptr, false, false);
}

// --- Life cycle -------------------------------------------------------------------------------

void CDVLView::OnInitialUpdate() {
  if (document_ && !document_->GetActiveView()) document_->SetActiveView(this);
  Sketch* page = GetViewPage();
  AttachWindowDC();
  if (page) {
    ScopedCurrentPage current(page);
    ScrollToSketchOrigin(page, false);
    document_->UpdateScrollExtent();
    winport::BeginBufferedPaint(&port_);
    RecomputeAllObjects(false);
  }
  initialised_ = true;
}

/*
** A new size: the document's extent is brought up to date (an empty page's
** extent is the client rectangle) and the mapping applied, the buffers
** made for the size and the whole client repainted.
*/
void CDVLView::OnSize() {
  if (!initialised_) return;
  Sketch* page = GetViewPage();
  if (!page) return;
  ScopedCurrentPage current(page);
  document_->UpdateScrollExtent();
  port_.updateRect = {};
  winport::BeginBufferedPaint(&port_);
  if (!port_.window) return;
  pendingRect_ = ClientRectToSketch(ClientRect());
  RefreshView(1);
  if (!IsEmptyRect(pendingRect_)) {
    DrawPendingRect();
    PaintFromBuffer(nullptr);
  }
}

/*
** With the view's page current: the page becomes the front page, the
** document the main frame's active one, and one idle step runs.
*/
void CDVLView::OnActivateView() {
  Sketch* page = GetViewPage();
  if (!page) return;
  document_->SetActiveView(this);
  ScopedCurrentPage current(page);
  if (!CurrentIsFront()) ActivateCurrentPage();
  document_->Activate(true);
  EngineIdleStep(0);
}

/* The viewport's paint: the image brought up to date, then shown; its resize: the surface follows. */
bool CDVLView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint: {
      auto* paint = static_cast<QPaintEvent*>(event);
      OnDraw(paint->rect());
      surface_->Paint(paint);
      return true;
    }
    case QEvent::Resize:
      surface_->Resized(static_cast<QResizeEvent*>(event));
      return true;
    case QEvent::CursorChange:
      if (!settingCursor_) shownCursor_ = -1;  // set or unset by other code
      return QAbstractScrollArea::viewportEvent(event);
    default:
      return QAbstractScrollArea::viewportEvent(event);
  }
}

/* A change of the system's colours: buffers made again and the page's views reset. */
void CDVLView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange && initialised_) InvalidateSketchRect(nullptr, false, true);
  QAbstractScrollArea::changeEvent(event);
}

// --- Mouse input ---------------------------------------------------------------------------

void CDVLView::PointerDown(PointerPoint point, int32_t modifier) {
  if (KeysDown() & kKeyShift) modifier += kModifierShift;
  Sketch* page = GetViewPage();
  {
    ScopedCurrentPage current(page);
    entries::CanvasMouseMove(modifier, point);
    entries::CanvasMouseDown(modifier, point);
  }
  EngineIdleStep(0);
  if (document_ && !IsActive()) {
    document_->SetActiveView(this);
    SendVisibleRect();
  }
  SetViewCursor();
  SyncInputMethod();
}

void CDVLView::mousePressEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    if (document_ && document_->pressedInView) {
      document_->pressedInView = false;  // the click that activated the window
      return;
    }
    if (document_ && document_->menuJustLeft) {
      document_->menuJustLeft = false;
      SetViewCursor();
    }
    buttonHeld_ = true;
    int32_t modifier = 0;
    if (KeysDown() & kKeyAlt) {
      modifier = kModifierAlt;
      altDrag_ = true;
    }
    PointerDown(ClientToSketch(p.x(), p.y()), modifier);
    EngineIdleStep(0);
  } else if (event->button() == Qt::RightButton) {
    PointerPoint point = ClientToSketch(p.x(), p.y());
    int32_t modifier = kModifierRightButton + ((KeysDown() & kKeyShift) ? kModifierShift : 0);
    ScopedCurrentPage current(GetViewPage());
    entries::CanvasMouseDown(modifier, point);
  } else if (event->button() == Qt::MiddleButton) {
    entries::SketchKeyCommand(kKeyRight, 1);
  }
}

void CDVLView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  QPoint p = event->position().toPoint();
  LeftButtonUp(p.x(), p.y(), (event->modifiers() & Qt::ShiftModifier) != 0);
}

void CDVLView::LeftButtonUp(int32_t x, int32_t y, bool shift) {
  buttonHeld_ = false;
  if (document_ && document_->menuJustLeft) {
    document_->menuJustLeft = false;
    document_->pressedInView = false;
    PointerMove(x, y, shift);
    return;
  }
  int32_t modifier = shift || (KeysDown() & kKeyShift) ? kModifierShift : 0;
  {
    ScopedCurrentPage current(GetViewPage());
    PointerPoint point = ClientToSketch(x, y);
    altDrag_ = false;
    entries::CanvasMouseUp(modifier, point);
    EngineIdleStep(0);
  }
  if (document_) document_->SetActiveView(this);
  SyncInputMethod();
}

/*
** A move reaches the engine only when the view's page is the front page,
** its window is the active one and no menu has just been left with the
** button still down; the position is the pointer's now, not the event's.
*/
void CDVLView::mouseMoveEvent(QMouseEvent* event) {
  if (document_ && document_->menuJustLeft && PrimaryButtonDown()) return;
  if (!IsFrontPage() || !window()->isActiveWindow()) return;
  PointerScreenPos s = CursorPosition();
  QPoint p = MapFromScreen(viewport(), QPoint(s.x, s.y));
  PointerMove(p.x(), p.y(), (event->modifiers() & Qt::ShiftModifier) != 0);
}

void CDVLView::PointerMove(int32_t x, int32_t y, bool shift) {
  if (!IsFrontPage()) return;
  int32_t modifier = (shift || (KeysDown() & kKeyShift) ? kModifierShift : 0) +
                     ((KeysDown() & kKeyAlt) ? kModifierAlt : 0);
  ScopedCurrentPage current(GetViewPage());
  entries::CanvasMouseMove(modifier, ClientToSketch(x, y));
  EngineIdleStep(0);
  RefreshView(1);
}

void CDVLView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  QPoint p = event->position().toPoint();
  int32_t modifier = (event->modifiers() & Qt::ShiftModifier) || (KeysDown() & kKeyShift) ? kModifierShift : 0;
  {
    ScopedCurrentPage current(GetViewPage());
    entries::CanvasDoubleClick(modifier, ClientToSketch(p.x(), p.y()));
  }
  EngineIdleStep(0);
  SyncInputMethod();
}

/*
** The wheel steps the Toolbox while it is shown: Up forward, Down backward,
** with Shift, one command per 120 units or part of them. The view never
** scrolls by the wheel.
*/
void CDVLView::wheelEvent(QWheelEvent* event) {
  if (!IsToolboxVisible()) {
    event->ignore();
    return;
  }
  int32_t delta = event->angleDelta().y();
  int32_t steps = (std::abs(delta) + kWheelStep - 1) / kWheelStep;
  for (int32_t i = 0; i < steps; ++i) entries::SketchKeyCommand(delta > 0 ? kKeyUp : kKeyDown, 1);
  event->accept();
}

void CDVLView::keyPressEvent(QKeyEvent* event) {
  if (OpenEditor() && !event->text().isEmpty() && event->text()[0].unicode() >= 32 && event->text()[0].unicode() != 127) {
    // The key's text goes to the open editor as one piece of typed text.
    const QByteArray utf8 = event->text().toUtf8();
    {
      ScopedCurrentPage current(GetViewPage());
      entries::SketchTypedText(utf8.constData(), static_cast<int32_t>(utf8.size()));
    }
    EngineIdleStep(0);
    SyncInputMethod();
    event->accept();
    return;
  }
  bool used = false;
  for (char32_t c : event->text().toUcs4()) {
    if (c != 127 && document_) used = document_->HandleTypedChar(static_cast<int32_t>(c)) || used;
  }
  if (used) {
    event->accept();
  } else {
    QAbstractScrollArea::keyPressEvent(event);
  }
}

void CDVLView::SetViewCursor() {
  ViewCursor shape;
  if (winport::LongOperationBusy() || winport::WaitCursorShown()) {
    shape = ViewCursor::kWait;
  } else if (!IsFrontPage() || (document_ && document_->menuJustLeft && PrimaryButtonDown())) {
    shape = ViewCursor::kArrow;
  } else {
    shape = CursorOfHoverState(entries::PointerCursorState());
  }
  // The shape this function set last, unchanged by anything since (the
  // viewport's cursor-change events tell), is what the viewport shows.
  if (static_cast<int32_t>(shape) == shownCursor_) return;
  // Each change of the shape is a request to the display server: an unchanged one is not sent.
  QCursor cursor = CursorOf(shape);
  if (!viewport()->testAttribute(Qt::WA_SetCursor) || !(viewport()->cursor() == cursor)) {
    settingCursor_ = true;
    viewport()->setCursor(cursor);
    settingCursor_ = false;
  }
  shownCursor_ = static_cast<int32_t>(shape);
}

// --- Printing ---------------------------------------------------------------------------------

/* Whether the page has something to print; alert 415 when it has not. */
bool CDVLView::CheckPrintable() {
  Sketch* page = GetViewPage();
  if (!page) return false;
  ScopedCurrentPage current(page);
  if (entries::ComputePrintBounds(0)) return true;
  ShowEngineAlert(kAlertNothingToPrint);
  return false;
}

namespace {
CDVLView::PreviewRunner g_previewRunner = nullptr;
}  // namespace

CDVLView::PreviewRunner CDVLView::SetPreviewRunner(PreviewRunner runner) {
  return std::exchange(g_previewRunner, runner);
}

/* The preview through the installed runner; without one (or when it cannot start) the class library's failure box. */
void CDVLView::OnFilePrintPreview() {
  if (!CheckPrintable()) return;
  printSettings_.scalePercent = 0;
  if (g_previewRunner && g_previewRunner(this)) return;
  PlatformMessageBox(winport::ResourceString(winport::kStringApplicationTitle),
                     winport::ResourceString(winport::kStringCommandFailed), kButtonsOk);
}

void CDVLView::OnFilePrint() {
  if (!CheckPrintable()) return;
  printSettings_.scalePercent = 0;
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  if (RunModal(&dialog) != QDialog::Accepted) return;
  PrintOnPrinter(&printer);
}

/*
** The printing hooks in their order (winport/output/printer_output_qt.h):
** settings from the printer and the page's print options, output begins,
** each tile drawn by the raster back end in bands and laid on its sheet,
** output ends; the whole client area is the update rectangle of the port
** the tiles are drawn through.
*/
bool CDVLView::PrintOnPrinter(QPrinter* printer) {
  Sketch* page = GetViewPage();
  if (!page || !printer) return false;
  port_.updateRect = ClientRect();
  return winport::PrintSketchOnPrinter(printer, page, port_, &printSettings_);
}
