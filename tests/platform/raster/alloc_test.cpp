// The raster back end draws shapes without heap allocations once its
// buffers have grown: a program of its own, since it counts every
// allocation through operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "platform/raster_dc.h"

namespace {

// On only during the measured drawing, so allocations by the test framework and the set-up are
// left out.
bool g_counting = false;
long g_allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (g_counting) ++g_allocations;
  // malloc may return null for a size of zero, which would look like a failure, so at least one
  // byte is requested.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory comes from malloc above, so both forms of delete have to hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(RasterAllocations, ShapesDrawnAgainAllocateNothing) {
  std::unique_ptr<DeviceContext> dc = CreateMemoryDc();
  DcObject bitmap = dc->CreateCompatibleBitmap(200, 160);
  DcObject replaced = dc->SelectObject(bitmap);
  DcObject thin = dc->CreatePen(kPenSolid, 0, DcRgb(0, 0, 128));
  DcObject wide = dc->CreatePen(kPenSolid, 3, DcRgb(255, 0, 0));
  DcObject dotted = dc->CreatePen(kPenDot, 0, DcRgb(0, 128, 0));
  DcObject hatch = dc->CreateHatchBrush(kHatchDiagonalCross, DcRgb(0, 0, 0));
  DcObject solid = dc->CreateSolidBrush(DcRgb(255, 255, 0));
  // The first point lies far outside the bitmap, so clipping of long lines is measured too.
  const DcPoint lines[4] = {{-500, 10}, {300, 150}, {20, 20}, {180, 20}};
  const DcPoint star[5] = {{100, 10}, {130, 120}, {40, 50}, {160, 50}, {70, 120}};
  auto draw = [&] {
    dc->SaveDc();
    dc->IntersectClipRect(5, 5, 195, 155);
    for (DcObject pen : {thin, wide, dotted}) {
      dc->SelectObject(pen);
      dc->SelectObject(pen == wide ? hatch : solid);
      dc->Polyline(lines);
      dc->MoveTo(10, 150);
      dc->LineTo(190, 140);
      dc->Polygon(star);
      dc->Ellipse(20, 20, 90, 80);
      dc->Pie(100, 20, 180, 100, 180, 60, 140, 20);
      dc->Chord(10, 90, 80, 150, 10, 120, 80, 120);
      dc->Arc(-300, -300, 500, 500, 500, 100, 100, -300);
      dc->Rectangle(120, 110, 190, 150);
    }
    dc->RestoreDc(-1);
  };
  // Unmeasured rounds with the same shapes let the buffers reach their full size first.
  draw();
  draw();
  g_allocations = 0;
  g_counting = true;
  draw();
  g_counting = false;
  EXPECT_EQ(g_allocations, 0);
  // Stock objects take the place of the test's own, so none of those is selected when deleted.
  dc->SelectObject(dc->GetStockObject(kStockBlackPen));
  dc->SelectObject(dc->GetStockObject(kStockWhiteBrush));
  for (DcObject o : {thin, wide, dotted, hatch, solid}) dc->DeleteObject(o);
  // The original bitmap goes back in before the test's bitmap is deleted, for the same reason.
  dc->SelectObject(replaced);
  dc->DeleteObject(bitmap);
}

}  // namespace
