#include "platform/idle_pump.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

namespace {

struct Pump {
  std::unique_ptr<QTimer> timer;  // single-shot: set again after each pass
  IdleStep step;
  int32_t idleCount = 0;
  bool running = false;
  int32_t held = 0;      // holds of HoldIdlePasses not yet released
  bool owed = false;     // woken, or a pass skipped, while a pass ran or passes were held
  int32_t dueIn = -1;    // what the running pass's step said through IdleWorkDueIn; -1 none
  int64_t passes = 0;
  int64_t skipped = 0;
};

Pump& ThePump() {
  static Pump pump;
  return pump;
}

/* Sets the timer for the next pass in interval milliseconds, unless it is set for sooner already. */
void SetTimer(Pump& p, int32_t interval) {
  if (!p.timer) return;
  if (p.timer->isActive() && p.timer->remainingTime() <= interval) return;
  p.timer->start(interval);
}

}  // namespace

void StartIdlePump(IdleStep step) {
  Pump& p = ThePump();
  p.step = std::move(step);
  p.passes = p.skipped = 0;
  p.idleCount = 0;
  if (!p.timer) {
    p.timer = std::make_unique<QTimer>();
    p.timer->setSingleShot(true);
    // The tick's 16 ms frames need the interval kept to the millisecond.
    p.timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(p.timer.get(), &QTimer::timeout, [] { RunIdlePass(); });
  }
  p.timer->start(0);
}

void StopIdlePump() {
  Pump& p = ThePump();
  p.timer.reset();
  p.step = nullptr;
  p.owed = false;
}

void WakeIdlePump() {
  Pump& p = ThePump();
  if (p.running) {
    p.owed = true;
    return;
  }
  SetTimer(p, 0);
}

void NoteUserInput() {
  ThePump().idleCount = 0;
  WakeIdlePump();
}

void IdleWorkDueIn(int32_t milliseconds) { ThePump().dueIn = milliseconds < 0 ? 0 : milliseconds; }

bool IdlePumpTimerSet() { return ThePump().timer && ThePump().timer->isActive(); }
int32_t IdlePumpInterval() { return ThePump().timer ? ThePump().timer->interval() : -1; }

/*
** One pass: the step runs with the idle count, which then grows (kept
** below the 32-bit limit so that its low byte keeps cycling); the timer
** follows the step's answer: at once while work waits, at the time the
** step said its work is due, or not at all (the program sleeps) when no
** work waits. A pass due while one runs (a modal loop opened by the step)
** or while passes are held is counted, skipped and owed: the next pass
** comes at once (for a held pass, when the last hold is released).
*/
bool RunIdlePass() {
  Pump& p = ThePump();
  if (p.running || p.held > 0) {
    ++p.skipped;
    p.owed = true;
    return false;
  }
  if (!p.step) return false;
  p.running = true;
  p.owed = false;
  p.dueIn = -1;
  bool more = p.step(p.idleCount);
  p.running = false;
  ++p.passes;
  p.idleCount = (p.idleCount + 1) & 0x3FFFFFFF;
  if (!p.timer) return true;
  if (p.owed) {
    SetTimer(p, 0);
  } else if (more) {
    p.timer->start(p.dueIn < 0 ? 0 : p.dueIn);
  } else {
    p.timer->stop();
  }
  return true;
}

void HoldIdlePasses(bool hold) {
  Pump& p = ThePump();
  p.held = hold ? p.held + 1 : (p.held > 0 ? p.held - 1 : 0);
  // The timer is single-shot: a pass skipped while held is owed once the last hold goes.
  if (p.held == 0 && p.owed) WakeIdlePump();
}

bool IdlePassRunning() { return ThePump().running; }
int64_t IdlePassesRun() { return ThePump().passes; }
int64_t IdlePassesSkipped() { return ThePump().skipped; }
