// Labels drawn again convert and measure their texts without heap
// allocations: a small frame of labelled points (a dot and its styled label
// each) measured and drawn into a memory context, the way the drawing walk
// does, counts what the frame asks of the heap once its caches are warm. A program of its own, since it
// counts every allocation of the process (alloc_counting.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/base/text_style.h"
#include "core/model/object_kinds.h"
#include "core/prefs/category_styles.h"
#include "platform/draw_port.h"
#include "platform/raster_dc.h"
#include "tests/winport/alloc_counting.h"
#include "winport/styled_text.h"

namespace {

// The frame: a dot and a label for each of 40 points, the labels measured
// on the context in their fonts (as the label boxes are laid out) and drawn.
// Measuring allocates nothing once warm; drawing allocates only what the
// painter each text line begins costs (the painter, its state and its clip),
// not the conversion of the text, its lines or its pen.
TEST(LabelAllocations, AWarmFrameOfLabelsConvertsAndMeasuresWithoutAllocating) {
  constexpr int kLabels = 40;
  std::unique_ptr<DeviceContext> dc = CreateMemoryDc();
  DcObject bitmap = dc->CreateCompatibleBitmap(400, 300);
  DcObject replaced = dc->SelectObject(bitmap);
  DcObject dot = dc->CreateSolidBrush(DcRgb(255, 0, 0));
  DrawPort port;
  port.currentDc = dc.get();
  TextStyle style{};
  DefaultCategoryTextStyle(kTextLabelOnly, &style);
  TextStyle bold = style;
  bold.bold = kStyleOn;
  char names[kLabels][8];
  for (int i = 0; i < kLabels; ++i) std::snprintf(names[i], sizeof names[i], "%c%d", 'A' + i % 26, i);
  const TextStyle* styles[kLabels];
  for (int i = 0; i < kLabels; ++i) styles[i] = i % 3 ? &style : &bold;
  auto measure = [&] {
    for (int i = 0; i < kLabels; ++i) {
      DcObject font = winport::CreateStyleFont(dc.get(), *styles[i]);
      DcObject previous = dc->SelectObject(font);
      DcRect r{0, 0, 0, 0};
      dc->DrawText(names[i], &r, kDtCalcRect | kDtNoPrefix);
      dc->DrawText("first\nsecond", &r, kDtCalcRect | kDtNoPrefix);
      DcSize size{};
      int32_t fit = 0;
      dc->GetTextExtentExPoint(names[i], 1000, &fit, {}, &size);
      dc->SelectObject(previous);
      dc->DeleteObject(font);
    }
  };
  auto draw = [&] {
    dc->PatBlt(0, 0, 400, 300, kRopWhiteness);
    DcObject old = dc->SelectObject(dot);
    for (int i = 0; i < kLabels; ++i) {
      int16_t x = static_cast<int16_t>(10 + (i % 8) * 48), y = static_cast<int16_t>(10 + (i / 8) * 55);
      dc->Ellipse(x - 3, y - 3, x + 4, y + 4);
      winport::DrawStyledText(&port, names[i], static_cast<int32_t>(std::strlen(names[i])), styles[i],
                              static_cast<int16_t>(x + 5), static_cast<int16_t>(y + 4), nullptr);
    }
    dc->SelectObject(old);
  };
  for (int warm = 0; warm < 2; ++warm) {
    measure();
    draw();
  }
  g_allocations = 0;
  g_counting = true;
  measure();
  g_counting = false;
  EXPECT_LE(g_allocations, 2) << "allocations measuring a warm frame of " << kLabels << " labels";
  g_allocations = 0;
  g_counting = true;
  draw();
  g_counting = false;
  EXPECT_LE(g_allocations, 6 * kLabels) << "allocations drawing a warm frame of " << kLabels << " labels";
  dc->SelectObject(replaced);
  dc->DeleteObject(dot);
  dc->DeleteObject(bitmap);
}

}  // namespace
