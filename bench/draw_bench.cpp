// Painting a 1600 x 1200 view holding 5 000 points and 5 000 segments through
// the DrawPort: a full repaint, and a small invalid rectangle (where the
// walk's bounds test should keep the time far below the full repaint).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/colour_values.h"
#include "kinds/point_kind_data.h"
#include "kinds/straight_kind_data.h"
#include "platform/raster_dc_qt.h"
#include "tests/support/engine_layers.h"
#include "winport/install_renderers.h"
#include "winport/view_painting.h"

namespace {

constexpr int kWidth = 1600, kHeight = 1200;

// A page of random points and segments in two rings, and a view of it.
class Scene {
 public:
  Scene(int points, int segments) {
    NewListPool(&page_.listPool, kDefaultPoolWords);
    SetCurrentPage(&page_);
    DefaultColorBlock colours;
    SetDefaultColors(&colours);
    colours.colours[kColourBackground] = kWhite;
    std::copy(std::begin(colours.colours), std::end(colours.colours), page_.prefs.colours.colours);
    EmptyRect(&page_.invalidRect);
    EmptyRect(&page_.traceArea);
    MutableObjectKind(kKindPoint)->recordSize = static_cast<int32_t>(kKindDataOffset + sizeof(PointKindData));
    MutableObjectKind(kKindStraight)->recordSize = static_cast<int32_t>(kKindDataOffset + sizeof(StraightKindData));
    winport::InstallRenderers();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1);
    for (int i = 0; i < points; ++i) {
      SketchObject* o = Make(kKindPoint, 4, Rgb(255, 0, 0));
      int px = x(random), py = y(random);
      *KindData<PointKindData>(o) = {double(px), double(py)};
      o->bounds = {int16_t(px - 3), int16_t(py - 3), int16_t(px + 4), int16_t(py + 4)};
      Link(o, 10);
    }
    for (int i = 0; i < segments; ++i) {
      SketchObject* o = Make(kKindStraight, 14, Rgb(0, 0, 128));
      int16_t x1 = int16_t(x(random)), y1 = int16_t(y(random));
      int16_t x2 = int16_t(std::clamp(x1 + x(random) / 8 - 100, 0, kWidth));
      int16_t y2 = int16_t(std::clamp(y1 + y(random) / 8 - 75, 0, kHeight));
      KindData<StraightKindData>(o)->drawn[0] = {x1, y1};
      KindData<StraightKindData>(o)->drawn[1] = {x2, y2};
      o->bounds = {std::min(x1, x2), std::min(y1, y2), int16_t(std::max(x1, x2) + 1), int16_t(std::max(y1, y2) + 1)};
      Link(o, 6);
    }
    surface_.Resize(kWidth, kHeight);
    windowDc_ = CreateWindowDc(&surface_);
    winport::InitDrawPort(&port_, windowDc_.get(), nullptr, &page_);
    port_.drawLimit = {-kWidth, -kHeight, 2 * kWidth, 2 * kHeight};
  }
  ~Scene() {
    winport::FreeViewBuffers(&port_, false);
    for (SketchObject* o : objects_) {
      ReleaseObjectHandle(o->handle);
      EngineFree(o);
    }
    FreeCurrentListPool();
    g_currentPage = nullptr;
    SetCurrentPage(nullptr);
  }

  /* The view's paint: buffered paint, the rings meeting the rectangle, the blit. */
  void Paint(const Rect16& r) {
    port_.updateRect = {r.left, r.top, r.right, r.bottom};
    winport::BeginBufferedPaint(&port_);
    for (int ring : {6, 10}) {
      SketchObject* last = page_.categoryRings[ring];
      SketchObject* o = last;
      do {
        if (RectsOverlap(o->bounds, r)) GetObjectKind(o->kind)->draw(&port_, o);
        o = o->ringPrev;
      } while (o != last);
    }
    windowDc_->BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, port_.imageDc, r.left, r.top,
                      kRopSrcCopy);
  }

 private:
  SketchObject* Make(int32_t kind, int32_t type, ColorRef colour) {
    auto* o = static_cast<SketchObject*>(EngineAlloc(static_cast<size_t>(GetObjectKind(kind)->recordSize),
                                                     kAllocZeroFill));
    o->kind = kind;
    o->type = type;
    o->colour = static_cast<int32_t>(colour);
    o->lineStyle = kLineNormal;
    o->defined = 1;
    o->selectionLink = NotLinked();
    RegisterObjectHandle(o);
    objects_.push_back(o);
    return o;
  }
  void Link(SketchObject* o, int ring) {
    SketchObject*& last = page_.categoryRings[ring];
    if (!last) {
      o->ringNext = o->ringPrev = o;
    } else {
      o->ringPrev = last;
      o->ringNext = last->ringNext;
      last->ringNext->ringPrev = o;
      last->ringNext = o;
    }
    last = o;
  }

  Sketch page_{};
  std::vector<SketchObject*> objects_;
  WindowSurface surface_;
  std::unique_ptr<DeviceContext> windowDc_;
  DrawPort port_;
};

void BM_FullRepaint(benchmark::State& state) {
  Scene scene(5000, 5000);
  Rect16 all{0, 0, kWidth, kHeight};
  for (auto _ : state) scene.Paint(all);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_SmallInvalidRect(benchmark::State& state) {
  Scene scene(5000, 5000);
  Rect16 small{700, 500, 780, 560};
  for (auto _ : state) scene.Paint(small);
}
BENCHMARK(BM_SmallInvalidRect)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  InstallEngineLayerHooks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
