// The idle pump: the one place the program's idle work runs. A timer of the
// main thread calls the idle step; Qt runs timers inside every nested event
// loop too (modal dialogs, menus, file and colour dialogs), so the same step
// keeps animation going while any of them is open. While the step answers
// that more idle work waits, the next pass comes at once, or when the step
// said that its work waits for a time (IdleWorkDueIn), at that time;
// otherwise the pump sleeps until it is woken: by work queued, by the
// user's input (as the class library's idle processing follows each
// message), or by a pass that was skipped and is owed.
//
// A pass never runs inside another pass: when the step opens a modal loop,
// the passes that fall due in it are skipped, so the engine is never
// re-entered from its own idle work.
#pragma once

#include <cstdint>
#include <functional>

// The interval of the idle timer that modal loops ran idle work from on the
// original platform; tests wait in multiples of it.
inline constexpr int32_t kIdleHeartbeatMs = 20;

// The idle step: called with the idle count (passes since the last user
// input); true while more idle work waits.
using IdleStep = std::function<bool(int32_t idleCount)>;

/* Starts the pump with the step (a running pump takes the new step). Needs the application object. */
void StartIdlePump(IdleStep step);

/* Stops the pump; no pass runs afterwards until it is started again. */
void StopIdlePump();

/* Asks for the next pass at once (work was queued, or a pointer move arrived). */
void WakeIdlePump();

/* Input arrived: the idle count starts again from 0 and the next pass comes at once. */
void NoteUserInput();

/*
** Called by the step during a pass that answers true: its work waits for a
** time, milliseconds from now, so the next pass comes then instead of at
** once. The last call of a pass holds; none means at once.
*/
void IdleWorkDueIn(int32_t milliseconds);

/* Whether the pump's timer is set (false: it sleeps until woken), and the interval it was set with. */
bool IdlePumpTimerSet();
int32_t IdlePumpInterval();

/* Runs one pass now, unless a pass is running already; true when it ran. */
bool RunIdlePass();

/*
** Holds the passes while an engine operation pumps events itself (progress
** feedback): a held pass is counted as skipped. Calls nest; each hold is
** undone by one release.
*/
void HoldIdlePasses(bool hold);

/* Whether a pass is running (a nested loop inside it skips its passes). */
bool IdlePassRunning();

/* Passes run since the pump started, and passes skipped because one was running. */
int64_t IdlePassesRun();
int64_t IdlePassesSkipped();
