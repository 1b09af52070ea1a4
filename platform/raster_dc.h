// The raster back ends of DeviceContext that carry no window-system type in
// their interface: memory contexts, the measuring context, the screen's
// resolution, and the failure hooks through which tests make buffers and
// drawing objects unavailable.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/device_context.h"

/*
** A memory context with a 1 x 1 bitmap selected, as CreateCompatibleDc of the
** screen would give; null when it cannot be made.
*/
std::unique_ptr<DeviceContext> CreateMemoryDc();

/*
** A context for measuring text at the screen's resolution. Drawing on it
** changes nothing visible; its metrics match every raster context's.
*/
std::unique_ptr<DeviceContext> CreateMeasureDc();

// The screen's logical resolution in dots per inch. Fixed (96 by default) so
// that measurements do not depend on the display the program runs on.
int32_t ScreenDpi();
void SetScreenDpi(int32_t dpi);

/* The pixels of a bitmap object, for direct access; bits is null for anything else. */
DcPixels BitmapPixels(DcObject bitmap);

/* Live pens, brushes, fonts and bitmaps that are not stock objects (leak checks). */
int32_t LiveDrawObjects();

// Failure plans for tests: each counter fails that many of the next
// creations (-1: every one) and counts down; 0 fails none.
struct DcFaultPlan {
  int32_t failBitmaps = 0;    // CreateCompatibleBitmap
  int32_t failMemoryDcs = 0;  // CreateCompatibleDc and CreateMemoryDc
  int32_t failObjects = 0;    // pens, brushes and fonts
};

void SetDcFaultPlan(const DcFaultPlan& plan);
DcFaultPlan CurrentDcFaultPlan();

// Installs a plan for a scope and restores the previous one.
class ScopedDcFaults {
 public:
  explicit ScopedDcFaults(const DcFaultPlan& plan) : previous_(CurrentDcFaultPlan()) {
    SetDcFaultPlan(plan);
  }
  ~ScopedDcFaults() { SetDcFaultPlan(previous_); }
  ScopedDcFaults(const ScopedDcFaults&) = delete;
  ScopedDcFaults& operator=(const ScopedDcFaults&) = delete;

 private:
  DcFaultPlan previous_;
};
