// The engine's idle step as the window side runs it, and the deferred
// updates that wait for it: the status line and the scroll extent of a
// document's views.
#pragma once

#include <cstdint>

namespace winport {

/*
** Holds the engine's idle work back for a scope (a message box or dialog
** is open), unless keepIdle; the previous state comes back afterwards.
*/
class ScopedIdleSuspension {
 public:
  explicit ScopedIdleSuspension(bool keepIdle);
  ~ScopedIdleSuspension();
  ScopedIdleSuspension(const ScopedIdleSuspension&) = delete;
  ScopedIdleSuspension& operator=(const ScopedIdleSuspension&) = delete;

 private:
  bool saved_;
};

bool IdleSuspended();

/*
** One engine idle step with the front page current: the Shift state goes
** to the command mode; once the menus are built and with a front page, one
** pass of the idle queue (unless suspended) and the page's invalid
** rectangle repainted; every 256th idle pass, after motion frames ran, the
** page's extent is measured again. A call from inside a step returns true
** at once and does nothing. True while the idle queue holds work.
*/
bool IdleUpdate(int32_t idleCount);

/* Whether an idle step is running (its re-entry guard); a poll of the input holds it too. */
bool IdleUpdateBusy();

/* Holds the re-entry guard for a scope (the input polls let events run). */
class ScopedIdleBusy {
 public:
  ScopedIdleBusy();
  ~ScopedIdleBusy();
  ScopedIdleBusy(const ScopedIdleBusy&) = delete;
  ScopedIdleBusy& operator=(const ScopedIdleBusy&) = delete;

 private:
  bool saved_;
};

/*
** The status line shows the engine's status text: with 0 through one idle
** task of priority 5, queued once; with 1 at once (a queued task removed).
*/
void ScheduleStatusLineUpdate(int32_t now);

}  // namespace winport
