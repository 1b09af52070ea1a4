// Drawing a picture into a view's off-screen image on the raster back end
// (the body filled, the DIB stretched into it, the AND or stippled
// transfer), plain and fading at level 10, at 256 x 192 and 1024 x 768 to
// show the cost is linear in the pixels; and building the font table from
// a list of 3000 families (our part, without the font database).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/storage/dib_chunk.h"
#include "core/storage/global_block.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/picture_kind_data.h"
#include "kinds/pictures/pictures.h"
#include "platform/draw_port.h"
#include "platform/raster_dc.h"
#include "winport/font_table.h"
#include "winport/picture_data.h"
#include "winport/picture_renderers.h"
#include "winport/render_framework.h"

namespace {

/* A bottom-up 24-bit DIB of a colour ramp. */
GlobalHandle RampDib(int32_t w, int32_t h) {
  const size_t row = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  GlobalHandle dib = NewGlobalHandle(kDibInfoHeaderSize + row * h);
  DibInfoHeader header{};
  header.size = kDibInfoHeaderSize;
  header.width = w;
  header.height = h;
  header.planes = 1;
  header.bitCount = 24;
  WriteDibInfoHeader(header, GlobalHandleData(dib));
  uint8_t* bits = GlobalHandleData(dib) + kDibInfoHeaderSize;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = bits + row * y + 3 * x;
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x + y);
    }
  }
  return dib;
}

// A view's off-screen image of 1100 x 800 and a free picture on it.
struct PictureScene {
  explicit PictureScene(int32_t w, int32_t h, uint8_t flags) {
    InstallPictureKind();
    image = CreateMemoryDc();
    bitmap = image->CreateCompatibleBitmap(1100, 800);
    previous = image->SelectObject(bitmap);
    port.currentDc = port.windowDc = port.imageDc = image.get();
    record.resize(static_cast<size_t>(GetObjectKind(kKindPicture)->recordSize));
    picture = reinterpret_cast<SketchObject*>(record.data());
    picture->kind = kKindPicture;
    picture->defined = 1;
    picture->selectable = 1;
    picture->drawFlags = flags;
    picture->bounds = {40, 16, static_cast<int16_t>(40 + w), static_cast<int16_t>(16 + h)};
    KindData<PictureKindData>(picture)->data.dib = RampDib(w, h);
  }
  ~PictureScene() {
    winport::FreePictureData(&KindData<PictureKindData>(picture)->data);
    image->SelectObject(previous);
    image->DeleteObject(bitmap);
  }
  std::unique_ptr<DeviceContext> image;
  DcObject bitmap = 0, previous = 0;
  DrawPort port;
  std::vector<uint64_t> record;
  SketchObject* picture = nullptr;
};

/*
** The argument is the picture's width (its height three quarters of it):
** the work is in its pixels, so the size the time scales with is w x h,
** sixteen times as many for four times the width.
*/
void DrawPictureBench(benchmark::State& state, uint8_t flags) {
  const auto w = static_cast<int32_t>(state.range(0)), h = w * 3 / 4;
  PictureScene scene(w, h, flags);
  winport::SetDrawFadeLevel(flags ? 10 : 0);
  for (auto _ : state) winport::DrawPicture(&scene.port, scene.picture);
  winport::SetDrawFadeLevel(0);
  state.SetItemsProcessed(state.iterations() * int64_t{w} * h);
  state.SetComplexityN(int64_t{w} * h);
  state.counters["pixels"] = static_cast<double>(int64_t{w} * h);
}

void BM_DrawPicture(benchmark::State& state) { DrawPictureBench(state, 0); }
void BM_DrawPictureFading(benchmark::State& state) { DrawPictureBench(state, kDrawFading); }
BENCHMARK(BM_DrawPicture)->Arg(256)->Arg(1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPictureFading)->Arg(256)->Arg(1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_BuildFontTable(benchmark::State& state) {
  std::mt19937 random(7);
  std::vector<winport::EnumeratedFont> fonts;
  const char* words[] = {"Sans", "Serif", "Mono", "Display", "Text", "Condensed", "Light", "Bold", "CJK", "Script"};
  for (int64_t i = 0; i < state.range(0); ++i) {
    std::string name = "Family " + std::to_string(random() % 100000);
    for (int k = 0; k < 2; ++k) name += std::string(" ") + words[random() % 10];
    fonts.push_back({name, static_cast<uint8_t>(i % 7 == 0 ? 134 : 0), winport::PitchAndFamilyOfName(name, false),
                     400, false, i % 5 == 0 ? winport::kFontTypeRaster : winport::kFontTypeTrueType});
  }
  fonts.push_back({"DejaVu Sans", 0, 0x22, 400, false, winport::kFontTypeTrueType});
  for (auto _ : state) {
    benchmark::DoNotOptimize(winport::BuildFontTableFrom(fonts, "Sans Serif"));
    winport::FreeFontTable();
  }
}
BENCHMARK(BM_BuildFontTable)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
