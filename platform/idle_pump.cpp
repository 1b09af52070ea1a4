#include "platform/idle_pump.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

namespace {

struct Pump {
  std::unique_ptr<QTimer> timer;
  IdleStep step;
  int32_t idleCount = 0;
  bool running = false;
  int32_t held = 0;
  int64_t passes = 0;
  int64_t skipped = 0;
};

Pump& ThePump() {
  static Pump pump;
  return pump;
}

}  // namespace

void StartIdlePump(IdleStep step) {
  Pump& p = ThePump();
  p.step = std::move(step);
  p.passes = p.skipped = 0;
  p.idleCount = 0;
  if (!p.timer) {
    p.timer = std::make_unique<QTimer>();
    QObject::connect(p.timer.get(), &QTimer::timeout, [] { RunIdlePass(); });
  }
  p.timer->start(0);
}

void StopIdlePump() {
  Pump& p = ThePump();
  p.timer.reset();
  p.step = nullptr;
}

void WakeIdlePump() {
  Pump& p = ThePump();
  if (p.timer && p.timer->interval() != 0) p.timer->start(0);
}

void NoteUserInput() { ThePump().idleCount = 0; }

/*
** One pass: the step runs with the idle count, which then grows (kept
** below the 32-bit limit so that its low byte keeps cycling); the timer's
** interval follows the step's answer. A pass due while one runs (a modal
** loop opened by the step) is counted and skipped.
*/
bool RunIdlePass() {
  Pump& p = ThePump();
  if (p.running || p.held > 0) {
    ++p.skipped;
    return false;
  }
  if (!p.step) return false;
  p.running = true;
  bool more = p.step(p.idleCount);
  p.running = false;
  ++p.passes;
  p.idleCount = (p.idleCount + 1) & 0x3FFFFFFF;
  if (p.timer) {
    int interval = more ? 0 : kIdleHeartbeatMs;
    if (p.timer->interval() != interval || !p.timer->isActive()) p.timer->start(interval);
  }
  return true;
}

void HoldIdlePasses(bool hold) {
  Pump& p = ThePump();
  p.held = hold ? p.held + 1 : (p.held > 0 ? p.held - 1 : 0);
}

bool IdlePassRunning() { return ThePump().running; }
int64_t IdlePassesRun() { return ThePump().passes; }
int64_t IdlePassesSkipped() { return ThePump().skipped; }
