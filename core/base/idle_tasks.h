// Idle tasks: everything that happens over time (motion frames, drags,
// button sequences, fades, the text caret, menu-state refresh, background
// checks, deferred updates) is a task of one global priority queue, run by
// IdleTick whenever the application is idle, inside modal loops too; a
// pass says when the next one is due, so that the application can sleep
// until then. Owners embed an IdleTask in their own records.
//
// Priorities in use: 0 the page ticks, the About credits scroll and the
// low-memory notice; 20 the command-state refresh; 10 the locus check and
// the delayed print-area extent; 5 the symbol-font prompt and the status
// line; 2 the Tool Folder scan. One pass runs every active priority-0 task,
// then the one group of the highest nonzero priority that has an active
// task, so low-priority work never delays frames.
#pragma once

#include <cstdint>

struct IdleTask;

// Modes a callback is called with.
enum IdleMode : int32_t {
  kIdleModePass = 0,   // an ordinary idle pass
  kIdleModeFlush = 1,  // RunIdleTaskUntilDone: finish the work now
};

/* A task's work; answers nonzero to stay queued. */
using IdleCallback = int32_t (*)(IdleTask* task, int32_t mode);

struct IdleTask {
  IdleTask* next;         // the queue's link
  IdleCallback callback;
  int32_t priority;
  int32_t active;         // set while the task is queued; an owner may clear it to suspend the task
};

// The queue's order: priority-0 tasks first, then the others by descending
// priority, each newcomer before the tasks of its own priority.
//
// A callback may remove its own task, or any other, and may then free the
// record that embeds it: a pass never reads a removed task again.

/*
** Sets the task active with its callback and priority and links it in: a
** priority-0 task, or any task added to an empty queue, goes to the head;
** otherwise it goes before the first task whose priority is nonzero and not
** above its own. A task that is already queued is moved to the place of its
** new priority (never linked twice). Calls the wake hook.
*/
void AddIdleTask(IdleTask* task, IdleCallback callback, int32_t priority);

/* Clears the active flag and unlinks the task; a task that is not queued is left as it is. */
void RemoveIdleTask(IdleTask* task);

/* Whether the task is linked in the queue (whatever its active flag says). */
bool IdleTaskQueued(const IdleTask* task);

/* The head of the queue (follow the next links for the rest); null when empty. */
const IdleTask* FirstIdleTask();

inline constexpr int kIdleFlushLimit = 1000;

/*
** Flushes a pending task at once: calls its callback in mode 1 until it
** answers 0 or the task is no longer active, then removes it if it is still
** active. A task that keeps answering nonzero is called at most 1000 times
** and stays queued. Nothing happens for an inactive task or for one whose
** callback is running already.
*/
void RunIdleTaskUntilDone(IdleTask* task);

/*
** One pass over the queue: every active priority-0 task, then the group of
** the highest nonzero priority that has an active task. A task that answers
** 0 and is still active is removed. Answers whether the queue is non-empty.
*/
bool RunIdleTasks();

/*
** One idle step of the engine: clears the late flag, runs one pass, then
** adapts the extra tick delay: +30 ms when a page tick was late during the
** pass and the delay is below 250 ms (so at most 270 ms), otherwise -15 ms
** down to 0. Answers whether tasks remain queued.
*/
bool IdleTick();

/* A page tick that found itself late during the pass calls this. */
void MarkIdleLate();
bool IdleLate();

/* The extra delay of background page ticks in milliseconds (0-270). */
int32_t IdleExtraDelay();
void SetIdleExtraDelay(int32_t milliseconds);

// --- For the application's idle pump -----------------------------------------

/* Whether some queued task is active (a queue of suspended tasks only asks for no pass). */
bool IdleTasksActive();

/*
** Called by a callback whose work waits for a time (a frame deadline, in
** the deadline words' terms): the task stays queued, but the pass does not
** count it as work to do at once. A callback that stays queued without
** saying so asks for the next pass at once.
*/
void IdleTaskWaitsUntil(uint32_t deadline);

inline constexpr int32_t kIdleNothingDue = -1;

/*
** After a pass, with the tick count now: the milliseconds until the next
** one is due. 0 when a task
** that ran stays queued without having said it waits, when a task was
** added during the pass, or when an active task is queued that did not run
** and no wait was said; the time to the earliest wait a task said
** otherwise (0 once it has passed); kIdleNothingDue when no active task is
** queued, so that the program can sleep until something happens (a task
** added since then makes it 0).
*/
int32_t IdleNextPassDelay(uint32_t now);

/*
** The hook called whenever a task is added, so that the application can
** start its idle timer; null for none. Returns the previous hook.
*/
using IdleWakeHook = void (*)();
IdleWakeHook SetIdleWakeHook(IdleWakeHook hook);
