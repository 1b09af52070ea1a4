/*
 * Counts milliseconds since its own first call, which starts the clock.
 */
#include "platform/ticks.h"

#include <QElapsedTimer>

uint32_t PlatformTickCount() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return static_cast<uint32_t>(clock.elapsed());
}
