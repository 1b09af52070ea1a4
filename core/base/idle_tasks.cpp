#include "core/base/idle_tasks.h"

namespace {

constexpr int32_t kLateDelayStep = 30;
constexpr int32_t kLateDelayLimit = 250;  // grows only while below: at most 270
constexpr int32_t kDelayRecovery = 15;

IdleTask* g_queueHead = nullptr;
bool g_late = false;
int32_t g_extraDelay = 0;
IdleWakeHook g_wakeHook = nullptr;
uint64_t g_additions = 0;                   // tasks added, ever: a pass sees the ones added during it
// The last pass's finding for IdleNextPassDelay.
enum NextPass { kNextAtOnce, kNextAtDeadline, kNextNothing };
NextPass g_nextPass = kNextNothing;
uint32_t g_nextDeadline = 0;
uint64_t g_additionsAtPass = 0;

// A walk over the queue in progress (a pass, or a flush). Passes nest when
// a callback runs a modal loop whose timer calls IdleTick, so the walks in
// progress form a stack. Removing a task moves every walk that was about
// to visit it on to its successor, and tells the walk whose callback it is
// running that the task is gone, so that no walk reads a removed task.
struct Walk {
  IdleTask* next;     // the task to visit next
  IdleTask* current;  // the task whose callback runs; null once it is removed
  Walk* outer;
  bool waits;         // the running callback said its work waits (IdleTaskWaitsUntil)
  uint32_t until;     // the deadline it said
};
Walk* g_walks = nullptr;

class ScopedWalk {
 public:
  explicit ScopedWalk(IdleTask* next) : walk_{next, nullptr, g_walks, false, 0} { g_walks = &walk_; }
  ~ScopedWalk() { g_walks = walk_.outer; }
  ScopedWalk(const ScopedWalk&) = delete;
  ScopedWalk& operator=(const ScopedWalk&) = delete;
  Walk& walk() { return walk_; }

 private:
  Walk walk_;
};

/* Whether the walk or one outside it is running this task's callback. */
bool IsRunningIn(const Walk* walk, const IdleTask* task) {
  for (const Walk* w = walk; w; w = w->outer) {
    if (w->current == task) return true;
  }
  return false;
}

/* Whether some walk in progress is running this task's callback. */
bool IsRunning(const IdleTask* task) { return IsRunningIn(g_walks, task); }

/* Unlinks the task when it is queued; walks in progress step over it. */
void Unlink(IdleTask* task) {
  IdleTask** link = &g_queueHead;
  while (*link && *link != task) link = &(*link)->next;
  if (!*link) return;
  for (Walk* w = g_walks; w; w = w->outer) {
    if (w->next == task) w->next = task->next;
    if (w->current == task) w->current = nullptr;
  }
  *link = task->next;
  task->next = nullptr;
}

/* Calls the task in a walk; answers whether the task is still queued afterwards. */
bool CallTask(Walk& walk, IdleTask* task, int32_t mode, int32_t* answer) {
  walk.current = task;
  walk.waits = false;
  *answer = task->callback ? task->callback(task, mode) : 0;
  bool queued = walk.current != nullptr;
  walk.current = nullptr;
  return queued;
}

}  // namespace

const IdleTask* FirstIdleTask() { return g_queueHead; }

bool IdleTaskQueued(const IdleTask* task) {
  for (const IdleTask* t = g_queueHead; t; t = t->next) {
    if (t == task) return true;
  }
  return false;
}

void AddIdleTask(IdleTask* task, IdleCallback callback, int32_t priority) {
  Unlink(task);  // never linked twice: a queued task moves to its new place
  task->callback = callback;
  task->priority = priority;
  task->active = 1;
  IdleTask** link = &g_queueHead;
  if (priority != 0) {
    while (*link && ((*link)->priority == 0 || (*link)->priority > priority)) link = &(*link)->next;
  }
  task->next = *link;
  *link = task;
  ++g_additions;
  if (g_wakeHook) g_wakeHook();
}

void RemoveIdleTask(IdleTask* task) {
  task->active = 0;
  Unlink(task);
}

void RunIdleTaskUntilDone(IdleTask* task) {
  if (!task->active || IsRunning(task) || !IdleTaskQueued(task)) return;
  ScopedWalk scope(nullptr);
  for (int calls = 0; calls < kIdleFlushLimit; ++calls) {
    int32_t answer = 0;
    if (!CallTask(scope.walk(), task, kIdleModeFlush, &answer)) return;  // removed, perhaps freed
    if (!task->active) return;
    if (answer == 0) {
      RemoveIdleTask(task);
      return;
    }
  }
  // Still asking to be called: it stays queued and goes on in the idle passes.
}

/*
** Besides running the tasks, a pass works out when the next one is due
** (IdleNextPassDelay): the earliest wait said by a task that stays queued,
** unless one stays queued without saying it waits.
*/
bool RunIdleTasks() {
  ScopedWalk scope(g_queueHead);
  Walk& walk = scope.walk();
  uint64_t additions = g_additions;
  bool atOnce = false, waiting = false;
  uint32_t earliest = 0;
  int32_t group = 0;
  while (IdleTask* task = walk.next) {
    walk.next = task->next;
    if (task->priority != group) {
      if (!task->active) continue;
      if (group != 0) break;  // a nonzero group has run
      group = task->priority;
    }
    // A nested pass never re-enters a task; this walk runs none between its calls.
    if (!task->active || IsRunningIn(walk.outer, task)) continue;
    int32_t answer = 0;
    bool queued = CallTask(walk, task, kIdleModePass, &answer);
    if (answer != 0 && !walk.waits) {  // stays for work at once, the common case
      if (!atOnce) atOnce = queued && task->active;
      continue;
    }
    if (!queued || !task->active) continue;
    if (answer == 0) {
      RemoveIdleTask(task);
    } else if (!waiting || static_cast<int32_t>(walk.until - earliest) < 0) {
      waiting = true;
      earliest = walk.until;
    }
  }
  g_nextDeadline = earliest;
  g_additionsAtPass = g_additions;
  if (atOnce || g_additions != additions) {
    g_nextPass = kNextAtOnce;
  } else if (waiting) {
    g_nextPass = kNextAtDeadline;
  } else {
    g_nextPass = IdleTasksActive() ? kNextAtOnce : kNextNothing;
  }
  return g_queueHead != nullptr;
}

void IdleTaskWaitsUntil(uint32_t deadline) {
  if (!g_walks) return;
  g_walks->waits = true;
  g_walks->until = deadline;
}

int32_t IdleNextPassDelay(uint32_t now) {
  if (g_nextPass == kNextNothing) return IdleTasksActive() ? 0 : kIdleNothingDue;
  if (g_nextPass == kNextAtOnce || g_nextDeadline == 0 || g_additions != g_additionsAtPass) return 0;
  int32_t left = static_cast<int32_t>(g_nextDeadline - now);
  return left > 0 ? left : 0;
}

bool IdleTick() {
  g_late = false;
  bool remain = RunIdleTasks();
  if (g_late) {
    if (g_extraDelay < kLateDelayLimit) g_extraDelay += kLateDelayStep;
  } else {
    g_extraDelay = g_extraDelay > kDelayRecovery ? g_extraDelay - kDelayRecovery : 0;
  }
  return remain;
}

void MarkIdleLate() { g_late = true; }
bool IdleLate() { return g_late; }

int32_t IdleExtraDelay() { return g_extraDelay; }
void SetIdleExtraDelay(int32_t milliseconds) { g_extraDelay = milliseconds; }

bool IdleTasksActive() {
  for (const IdleTask* t = g_queueHead; t; t = t->next) {
    if (t->active) return true;
  }
  return false;
}

IdleWakeHook SetIdleWakeHook(IdleWakeHook hook) {
  IdleWakeHook previous = g_wakeHook;
  g_wakeHook = hook;
  return previous;
}
