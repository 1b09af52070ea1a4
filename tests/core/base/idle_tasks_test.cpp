#include "core/base/idle_tasks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/random_numbers.h"
#include "core/services/deadlines.h"
#include "tests/support/recording_ui.h"

namespace {

// An owner record that embeds its task, as the engine's owners do.
struct Owner {
  IdleTask task{};
  std::string name;
  int32_t answer = 1;                 // what the callback answers
  std::vector<std::string>* log = nullptr;
  void (*action)(Owner*) = nullptr;   // extra work done inside the callback
  Owner* other = nullptr;
  int calls = 0;
  int32_t lastMode = -1;
};

Owner* OwnerOf(IdleTask* task) { return reinterpret_cast<Owner*>(task); }  // task is the first member

int32_t Callback(IdleTask* task, int32_t mode) {
  Owner* o = OwnerOf(task);
  ++o->calls;
  o->lastMode = mode;
  if (o->log) o->log->push_back(o->name);
  int32_t answer = o->answer;  // read before the action, which may free the owner
  if (o->action) o->action(o);
  return answer;
}

class IdleTasksTest : public ::testing::Test {
 protected:
  ~IdleTasksTest() override {
    for (auto& o : owners_) RemoveIdleTask(&o->task);
    SetIdleExtraDelay(0);
  }
  Owner* Make(const std::string& name, int32_t priority, bool queue = true) {
    owners_.push_back(std::make_unique<Owner>());
    Owner* o = owners_.back().get();
    o->name = name;
    o->log = &log_;
    if (queue) AddIdleTask(&o->task, Callback, priority);
    return o;
  }
  static std::vector<std::string> QueueNames() {
    std::vector<std::string> names;
    for (const IdleTask* t = FirstIdleTask(); t; t = t->next) {
      names.push_back(reinterpret_cast<const Owner*>(t)->name);
    }
    return names;
  }
  RecordingUi ui_;
  std::vector<std::string> log_;
  std::vector<std::unique_ptr<Owner>> owners_;
};

TEST_F(IdleTasksTest, OnePassRunsPriorityZeroAndTheHighestActiveGroup) {
  Make("a0", 0);
  Make("b0", 0);
  Owner* p20 = Make("p20", 20);
  Make("p10", 10);
  EXPECT_TRUE(RunIdleTasks());
  EXPECT_EQ(log_, (std::vector<std::string>{"b0", "a0", "p20"}));
  log_.clear();
  p20->task.active = 0;  // suspended by its owner: the next group runs instead
  RunIdleTasks();
  EXPECT_EQ(log_, (std::vector<std::string>{"b0", "a0", "p10"}));
}

TEST_F(IdleTasksTest, AGroupRunsWholeAndInactiveTasksKeepTheGroup) {
  Make("x20", 20);
  Owner* y20 = Make("y20", 20);
  Make("z20", 20);
  Make("p5", 5);
  y20->task.active = 0;
  RunIdleTasks();
  EXPECT_EQ(log_, (std::vector<std::string>{"z20", "x20"}));
}

TEST_F(IdleTasksTest, InsertionOrderByPriority) {
  Make("zero", 0);
  Make("twenty", 20);
  Make("old10", 10);
  Make("new10", 10);
  EXPECT_EQ(QueueNames(), (std::vector<std::string>{"zero", "twenty", "new10", "old10"}));
  Make("head0", 0);
  Make("two", 2);
  Make("thirty", 30);
  EXPECT_EQ(QueueNames(),
            (std::vector<std::string>{"head0", "zero", "thirty", "twenty", "new10", "old10", "two"}));
}

TEST_F(IdleTasksTest, AddingAQueuedTaskAgainMovesItAndNeverLoops) {
  Owner* a = Make("a", 10);
  Make("b", 5);
  AddIdleTask(&a->task, Callback, 10);
  AddIdleTask(&a->task, Callback, 10);
  EXPECT_EQ(QueueNames(), (std::vector<std::string>{"a", "b"}));
  AddIdleTask(&a->task, Callback, 2);  // a new priority takes its new place
  EXPECT_EQ(QueueNames(), (std::vector<std::string>{"b", "a"}));
  RunIdleTasks();
  EXPECT_EQ(log_, std::vector<std::string>{"b"});
}

TEST_F(IdleTasksTest, AnsweringZeroOrRemovingItselfLeavesTheQueueConsistent) {
  Owner* done = Make("done", 0);
  done->answer = 0;
  Owner* self = Make("self", 0);
  self->action = [](Owner* o) { RemoveIdleTask(&o->task); };
  Make("keeps", 0);
  RunIdleTasks();
  EXPECT_EQ(log_, (std::vector<std::string>{"keeps", "self", "done"}));
  EXPECT_FALSE(done->task.active);
  EXPECT_FALSE(self->task.active);
  EXPECT_EQ(QueueNames(), std::vector<std::string>{"keeps"});
}

TEST_F(IdleTasksTest, RemovingTheFollowingTaskDuringAPass) {
  Owner* second = Make("second", 0);
  Owner* first = Make("first", 0);
  first->other = second;
  first->action = [](Owner* o) { RemoveIdleTask(&o->other->task); };
  Make("third", 20);
  RunIdleTasks();
  EXPECT_EQ(log_, (std::vector<std::string>{"first", "third"}));
}

int32_t FreeingCallback(IdleTask* task, int32_t) {
  RemoveIdleTask(task);
  delete reinterpret_cast<Owner*>(task);  // the owner goes away from its own tick
  return 1;
}

TEST_F(IdleTasksTest, ACallbackMayFreeItsOwner) {
  Make("after", 0);
  auto* doomed = new Owner;
  AddIdleTask(&doomed->task, FreeingCallback, 0);
  auto* doomedNext = new Owner;  // frees itself and is followed by a task freed the same way
  AddIdleTask(&doomedNext->task, FreeingCallback, 0);
  Make("p10", 10);
  RunIdleTasks();  // under the address sanitizer any read of a freed task fails here
  EXPECT_EQ(log_, (std::vector<std::string>{"after", "p10"}));
}

TEST_F(IdleTasksTest, ExtraDelayGrowsWhenLateAndRecovers) {
  Owner* late = Make("late", 0);
  late->action = [](Owner*) { MarkIdleLate(); };
  std::vector<int32_t> delays;
  for (int i = 0; i < 6; ++i) {
    IdleTick();
    delays.push_back(IdleExtraDelay());
  }
  EXPECT_EQ(delays, (std::vector<int32_t>{30, 60, 90, 120, 150, 180}));
  SetIdleExtraDelay(240);
  IdleTick();
  EXPECT_EQ(IdleExtraDelay(), 270);
  IdleTick();
  EXPECT_EQ(IdleExtraDelay(), 270);
  late->action = nullptr;
  EXPECT_TRUE(IdleTick());
  EXPECT_FALSE(IdleLate());
  EXPECT_EQ(IdleExtraDelay(), 255);
  SetIdleExtraDelay(10);
  IdleTick();
  EXPECT_EQ(IdleExtraDelay(), 0);
  RemoveIdleTask(&late->task);
  EXPECT_FALSE(IdleTick());
}

TEST_F(IdleTasksTest, FlushCallsInModeOneUntilDone) {
  Owner* refresh = Make("refresh", 20);
  refresh->action = [](Owner* o) { o->answer = o->calls < 2; };  // the third call answers 0
  RunIdleTaskUntilDone(&refresh->task);
  EXPECT_EQ(refresh->calls, 3);
  EXPECT_EQ(refresh->lastMode, kIdleModeFlush);
  EXPECT_FALSE(refresh->task.active);
  EXPECT_FALSE(IdleTaskQueued(&refresh->task));
  RunIdleTaskUntilDone(&refresh->task);  // not queued: nothing
  EXPECT_EQ(refresh->calls, 3);
}

TEST_F(IdleTasksTest, FlushOfATaskThatNeverFinishesStops) {
  Owner* tick = Make("tick", 0);  // answers 1 forever, like a page tick while motion runs
  RunIdleTaskUntilDone(&tick->task);
  EXPECT_EQ(tick->calls, kIdleFlushLimit);
  EXPECT_TRUE(IdleTaskQueued(&tick->task));
  Owner* quits = Make("quits", 0);
  quits->action = [](Owner* o) { RemoveIdleTask(&o->task); };
  RunIdleTaskUntilDone(&quits->task);
  EXPECT_EQ(quits->calls, 1);
}

TEST_F(IdleTasksTest, ANestedPassNeverReentersARunningTask) {
  Owner* modal = Make("modal", 0);
  modal->action = [](Owner* o) {
    if (o->calls == 1) {
      IdleTick();  // a modal loop's timer runs the idle step from inside the callback
      RunIdleTaskUntilDone(&o->task);
    }
  };
  Make("frame", 0);
  RunIdleTasks();
  EXPECT_EQ(modal->calls, 1);
  EXPECT_EQ(log_, (std::vector<std::string>{"frame", "modal", "frame"}));
}

// What a pass finds about the next one: the earliest wait said by a task
// that stays queued, at once when some task stays without saying it waits
// (or a task came during the pass), nothing when the queue holds no active
// task. The waits are in tick counts, so they are read against now.
TEST_F(IdleTasksTest, APassSaysWhenTheNextOneIsDue) {
  ui_.SetTick(1000);
  Owner* slow = Make("slow", 0);
  slow->action = [](Owner*) { IdleTaskWaitsUntil(1040); };
  Owner* fast = Make("fast", 0);
  fast->action = [](Owner*) { IdleTaskWaitsUntil(1016); };
  RunIdleTasks();
  EXPECT_EQ(IdleNextPassDelay(1000), 16);
  EXPECT_EQ(IdleNextPassDelay(1010), 6);
  EXPECT_EQ(IdleNextPassDelay(1030), 0);  // passed: at once
  Owner* plain = Make("plain", 5);  // stays queued without a wait
  EXPECT_EQ(IdleNextPassDelay(1000), 0) << "a task came since the pass";
  RunIdleTasks();
  EXPECT_EQ(IdleNextPassDelay(1000), 0);
  plain->answer = 0;
  RunIdleTasks();  // plain leaves the queue
  EXPECT_EQ(IdleNextPassDelay(1000), 16);
  // A task that said it waits but answered 0 has left: no wait is kept for it.
  fast->answer = 0;
  RunIdleTasks();
  EXPECT_EQ(IdleNextPassDelay(1000), 40);
  // A suspended task keeps the queue but asks for no pass.
  slow->task.active = 0;
  RunIdleTasks();
  EXPECT_EQ(IdleNextPassDelay(1000), kIdleNothingDue);
  RemoveIdleTask(&slow->task);
  RunIdleTasks();
  EXPECT_EQ(IdleNextPassDelay(1000), kIdleNothingDue);
  // A wait said outside a pass changes nothing.
  IdleTaskWaitsUntil(1001);
  EXPECT_EQ(IdleNextPassDelay(1000), kIdleNothingDue);
}

// A callback that removes or suspends its own task while answering nonzero
// has not stayed for work: only a task still queued and active asks for the
// next pass at once, before or after the others in the pass.
TEST_F(IdleTasksTest, OnlyATaskThatStaysAsksForThePassAtOnce) {
  Owner* waiter = Make("waiter", 0);
  waiter->action = [](Owner*) { IdleTaskWaitsUntil(1016); };
  Owner* sleeper = Make("sleeper", 0);
  sleeper->action = [](Owner* o) { o->task.active = 0; };
  Owner* leaver = Make("leaver", 0);
  leaver->action = [](Owner* o) { RemoveIdleTask(&o->task); };
  RunIdleTasks();
  EXPECT_EQ(IdleNextPassDelay(1000), 16);
  Owner* plain = Make("plain", 0);
  AddIdleTask(&sleeper->task, Callback, 0);
  AddIdleTask(&leaver->task, Callback, 0);
  ASSERT_EQ(QueueNames(), (std::vector<std::string>{"leaver", "sleeper", "plain", "waiter"}));
  RunIdleTasks();
  EXPECT_EQ(IdleNextPassDelay(1000), 0);
  AddIdleTask(&sleeper->task, Callback, 0);
  AddIdleTask(&leaver->task, Callback, 0);
  AddIdleTask(&plain->task, Callback, 0);  // first now: the others follow a task that stayed
  RunIdleTasks();
  EXPECT_EQ(IdleNextPassDelay(1000), 0);
  RemoveIdleTask(&plain->task);
  RunIdleTasks();
  EXPECT_EQ(IdleNextPassDelay(1000), 16);
}

int g_wakes = 0;

TEST_F(IdleTasksTest, WakeHookAndActiveQuery) {
  IdleWakeHook previous = SetIdleWakeHook([] { ++g_wakes; });
  EXPECT_FALSE(IdleTasksActive());
  Owner* a = Make("a", 5);
  EXPECT_EQ(g_wakes, 1);
  EXPECT_TRUE(IdleTasksActive());
  a->task.active = 0;
  EXPECT_FALSE(IdleTasksActive());
  RemoveIdleTask(&a->task);
  SetIdleWakeHook(previous);
}

class DeadlineTest : public ::testing::Test {
 protected:
  RecordingUi ui_;
};

TEST_F(DeadlineTest, WrapSafeComparison) {
  ui_.SetTick(0xFFFFFFF0u);
  uint32_t word = 0;
  EXPECT_EQ(SetDeadline(&word, 32), 0x10u);
  EXPECT_EQ(word, 0x10u);
  ui_.SetTick(0xFFFFFFFFu);
  EXPECT_FALSE(DeadlinePassed(word));
  ui_.SetTick(0x0000000Fu);
  EXPECT_FALSE(DeadlinePassed(word));
  ui_.SetTick(0x00000010u);
  EXPECT_TRUE(DeadlinePassed(word));
  ui_.SetTick(0x00000011u);
  EXPECT_TRUE(DeadlinePassed(word));
  // A deadline near the top of the range passes once "now" has wrapped.
  ui_.SetTick(0xFFFFFFE0u);
  SetDeadline(&word, 0x1F);
  ui_.SetTick(0x00000005u);
  EXPECT_TRUE(DeadlinePassed(word));
}

TEST_F(DeadlineTest, ZeroMeansNone) {
  EXPECT_TRUE(DeadlinePassed(0));
  uint32_t word = 77;
  EXPECT_EQ(SetDeadline(&word, 0), 0u);
  EXPECT_EQ(word, 0u);
  ui_.SetTick(0xFFFFFFF0u);
  EXPECT_EQ(SetDeadline(&word, 16), 1u);  // the sum wraps to 0: kept as a real deadline
  EXPECT_FALSE(DeadlinePassed(word));
  ui_.AdvanceTick(17);
  EXPECT_TRUE(DeadlinePassed(word));
}

TEST(RandomTest, ExactSequenceAndRepeatableSeed) {
  uint32_t saved = GetRandomSeed();
  SetRandomSeed(1);
  EXPECT_EQ(NextRandom(), 16838);
  EXPECT_EQ(GetRandomSeed(), 1103527590u);
  EXPECT_EQ(NextRandom(), 5758);
  EXPECT_EQ(NextRandom(), 10113);
  uint32_t mark = GetRandomSeed();
  std::vector<int32_t> first, again;
  for (int i = 0; i < 100; ++i) first.push_back(NextRandom());
  SetRandomSeed(mark);
  for (int i = 0; i < 100; ++i) again.push_back(NextRandom());
  EXPECT_EQ(first, again);
  for (int32_t v : first) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, kRandomMax);
  }
  SetRandomSeed(saved);
}

}  // namespace
