// From a mouse move to the repainted frame in a sketch view, over a chain of
// objects that all depend on one free point (segments from it, their
// midpoints, circles through those and the intersections), as a drag of that
// point moves them. One iteration is one frame of the drag: the point moves
// and its dependents are recomputed (what the motion frame does), then the
// view takes the mouse move (the pointer entry, the idle step, the repaint of
// what changed through the DrawPort) and the window paints.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "bench/cold_caches.h"
#include "bench/dependent_chain.h"
#include "bench/drag_start.h"
#include "core/commands/engine_startup.h"
#include "core/model/dependency_walks.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/services/host_settings.h"
#include "core/services/number_format.h"
#include "core/services/ui_views.h"
#include "interact/install_interact.h"
#include "interact/motion/drag_move.h"
#include "interact/motion/motion.h"
#include "kinds/geometry/points.h"
#include "kinds/install_kinds.h"
#include "shell/documents/scribble_doc.h"
#include "shell/views/dvl_view.h"
#include "text/install_text.h"
#include "winport/install_renderers.h"
#include "winport/ui_services_qt.h"

namespace {

// The construction a scene holds: the dependent chain, or the hidden chain
// (one object in fifty shown) in the size of a large window.
enum SceneShape { kDependentChain, kHiddenChain };

class ViewScene {
 public:
  explicit ViewScene(int objects, SceneShape shape = kDependentChain) {
    SetPreferencesPath(dir_.filePath("prefs.dat").toStdString());
    InstallPlatformUiServices();
    InstallConstructionKinds();
    InstallTextEngine();
    InstallInteraction();
    winport::InstallRenderers();
    if (!EngineInit() || !InitNumberLocale() || !doc_.OnNewDocument()) std::abort();
    Sketch* page = doc_.CurrentPage();
    {
      ScopedCurrentPage current(page);
      drag_ = shape == kHiddenChain ? BuildHiddenChain((objects - 3) / 2)
                                    : BuildDependentChain(objects / kChainObjectsPerGroup, 400, 300, 250);
      ActivateCurrentPage();
    }
    view_ = new CDVLView(&doc_);
    window_.setCentralWidget(view_);
    if (shape == kHiddenChain) {
      window_.resize(1400, 1000);
    } else {
      window_.resize(900, 700);
    }
    window_.show();
    view_->OnInitialUpdate();
    QApplication::processEvents();
  }
  /* How many objects the drag's frame recomputes (the moving set kept since its first frame). */
  uint32_t Moving() { return doc_.CurrentPage()->motion.movingCount; }
  /* The page area (in pixels) the last drag frame left to draw again: the old and new areas of what moves. */
  int32_t InvalidArea() const { return invalidArea_; }
  ~ViewScene() {
    if (CurrentDragMove().dragging) {
      ScopedCurrentPage current(doc_.CurrentPage());
      EndDragMove();
    }
    delete view_;
    EngineShutdown();
  }

  /* The engine's part of a frame: the point moves and its chain is recomputed, its areas invalidated. */
  void Move(double x, double y) {
    ScopedCurrentPage current(doc_.CurrentPage());
    MoveAndRecompute(drag_, x, y);
  }
  /* The view's part: the mouse move (entry, idle step, repaint through the DrawPort) and the window's paint. */
  void Repaint(double x, double y) {
    view_->PointerMove(static_cast<int>(x), static_cast<int>(y), false);
    view_->viewport()->repaint();
  }
  /*
  ** A drag of the free point begun as the pointer begins one (the plan, the
  ** drag's start at the point's place), and its first frame, which marks the
  ** moving set and keeps its parents.
  */
  void BeginDrag() {
    {
      ScopedCurrentPage current(doc_.CurrentPage());
      BeginTranslateDrag(drag_, {400, 400});
    }
    DragFrame(401, 400);
  }
  /*
  ** One frame of that drag as the sketch's tick makes it in the running
  ** program: the pointer's target stored, the motion frame (the dragged
  ** point moved, the moving set recomputed from its kept parents, the old
  ** and new areas invalidated), the view refreshed (the invalid area drawn
  ** into the image) and the events that follow handled (the window's paint
  ** of what differs).
  */
  void DragFrame(int16_t x, int16_t y) {
    {
      ScopedCurrentPage current(doc_.CurrentPage());
      StoreDragTarget({x, y});
      RunMotionFrame();
      const Rect16& invalid = doc_.CurrentPage()->invalidRect;
      invalidArea_ = IsEmptyRect(invalid) ? 0 : (invalid.right - invalid.left) * (invalid.bottom - invalid.top);
      RefreshView(0);
    }
    QApplication::processEvents();
  }
  /* What a frame leaves to repaint when only the view's part is measured: the whole window. */
  void InvalidateWindow() {
    Sketch* page = doc_.CurrentPage();
    page->invalidRect = page->window;
  }

 private:
  QTemporaryDir dir_;
  CScribbleDoc doc_;
  QMainWindow window_;
  CDVLView* view_ = nullptr;
  SketchObject* drag_ = nullptr;
  int32_t invalidArea_ = 0;
};

// The whole frame, and its two parts apart.
void BM_MouseMoveToRepaintedFrame(benchmark::State& state) {
  ViewScene scene(static_cast<int>(state.range(0)));
  double t = 0;
  for (auto _ : state) {
    t += 0.02;
    double x = 400 + 40 * std::cos(t), y = 300 + 40 * std::sin(t);
    scene.Move(x, y);
    scene.Repaint(x, y);
  }
  state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_MouseMoveToRepaintedFrame)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_FrameRecomputeOnly(benchmark::State& state) {
  ViewScene scene(static_cast<int>(state.range(0)));
  double t = 0;
  for (auto _ : state) {
    t += 0.02;
    scene.Move(400 + 40 * std::cos(t), 300 + 40 * std::sin(t));
  }
}
BENCHMARK(BM_FrameRecomputeOnly)->Arg(10000)->Unit(benchmark::kMillisecond);
// The engine's part at the large size, where the records no longer stay in the caches.
BENCHMARK(BM_FrameRecomputeOnly)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_FrameRepaintOnly(benchmark::State& state) {
  ViewScene scene(static_cast<int>(state.range(0)));
  double t = 0;
  for (auto _ : state) {
    t += 0.02;
    scene.InvalidateWindow();
    scene.Repaint(400 + 40 * std::cos(t), 300 + 40 * std::sin(t));
  }
}
BENCHMARK(BM_FrameRepaintOnly)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// A frame of a drag in the view (the point moved, its dependents recomputed,
// the pointer's move, the window's paint) over the hidden chain in a large
// window: what a move of a large construction costs when almost nothing of
// it is shown.
void BM_DragFrameHiddenChain(benchmark::State& state) {
  ViewScene scene(static_cast<int>(state.range(0)), kHiddenChain);
  int step = 0;
  for (auto _ : state) {
    ++step;
    double x = 400 + step % 40, y = 400 + (step / 40) % 40;
    scene.Move(x, y);
    scene.Repaint(x, y);
  }
  state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DragFrameHiddenChain)->Arg(1003)->Arg(10003)->Arg(50003)->Unit(benchmark::kMillisecond);

/*
** The frames of a drag as the running program makes them, with other work
** between: before each frame (outside the timing) a buffer larger than the
** processor's last cache is written over, as the display server and the
** input tool do between two moves, so that the records, the lists, the
** handle slots, the image and the drawing walk's tables all come from
** memory. A frame costs more here than in BM_DragFrameHiddenChain, where
** whatever the last frame read stays in the caches.
*/
template <SceneShape shape>
void DragFrameCold(benchmark::State& state) {
  ViewScene scene(static_cast<int>(state.range(0)), shape);
  ColdCaches cold;
  int step = 0;
  for (auto _ : state) {
    cold.Evict(state);
    ++step;
    double x, y;
    if (shape == kHiddenChain) {
      x = 400 + step % 40, y = 400 + (step / 40) % 40;
    } else {
      x = 400 + 40 * std::cos(0.02 * step), y = 300 + 40 * std::sin(0.02 * step);
    }
    scene.Move(x, y);
    scene.Repaint(x, y);
  }
  state.counters["objects"] = static_cast<double>(state.range(0));
}
void BM_DragFrameHiddenChainCold(benchmark::State& state) { DragFrameCold<kHiddenChain>(state); }
void BM_MouseMoveToRepaintedFrameCold(benchmark::State& state) { DragFrameCold<kDependentChain>(state); }
BENCHMARK(BM_DragFrameHiddenChainCold)->Arg(10003)->Arg(50003)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MouseMoveToRepaintedFrameCold)->Arg(10000)->Unit(benchmark::kMillisecond);

/*
** The hidden chain's drag through the motion manager, as the running
** program drags it: the frames above collect the dependents and recompute
** them again on every move and copy the whole viewport to the window, where
** the program's frame walks the moving set kept since the drag began, with
** its parents kept, and paints only the box that differs. Warm (each frame
** right after the last) and cold (the caches written over before each, as
** the display server and the input tool do in the 20 ms between two moves).
*/
template <bool cold>
void DragMotionFrame(benchmark::State& state) {
  ViewScene scene(static_cast<int>(state.range(0)), kHiddenChain);
  scene.BeginDrag();
  ColdCaches evict;
  int step = 0;
  for (auto _ : state) {
    if (cold) evict.Evict(state);
    ++step;
    scene.DragFrame(static_cast<int16_t>(400 + step % 40), static_cast<int16_t>(400 + (step / 40) % 40));
  }
  state.counters["objects"] = static_cast<double>(state.range(0));
  state.counters["moving"] = static_cast<double>(scene.Moving());
  state.counters["redrawn_px"] = static_cast<double>(scene.InvalidArea());
}
void BM_DragMotionFrameHiddenChain(benchmark::State& state) { DragMotionFrame<false>(state); }
void BM_DragMotionFrameHiddenChainCold(benchmark::State& state) { DragMotionFrame<true>(state); }
BENCHMARK(BM_DragMotionFrameHiddenChain)->Arg(1003)->Arg(10003)->Arg(50003)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragMotionFrameHiddenChainCold)->Arg(1003)->Arg(10003)->Arg(50003)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
