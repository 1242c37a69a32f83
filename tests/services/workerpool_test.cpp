#include "services/core/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(WorkerPool, EveryIndexRunsOnceOnTheThreadsAsked) {
  struct Case { int count; unsigned threads; };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{1000, 0}, Case{57, 1}, Case{57, 2}, Case{3, 64}}) {
    std::vector<std::atomic<int>> hits(size_t(c.count));
    std::mutex mutex;
    std::set<std::thread::id> threads;
    ac::ParallelFor(c.count, [&](int i) {
      ++hits[size_t(i)];
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
    }, c.threads);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(hits[size_t(i)].load(), 1) << c.count << " " << i;
    const unsigned limit = c.threads == 0 ? ac::WorkerCount() : c.threads;
    EXPECT_LE(threads.size(), size_t(limit));
    if (c.threads == 1 && c.count > 0) EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
  }
}

// Calls inside calls, from several threads at once: every index done, no hang.
TEST(WorkerPool, NestedCallsFromSeveralThreadsFinish) {
  std::atomic<int> total{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 3; ++t)
    callers.emplace_back([&] {
      ac::ParallelFor(16, [&](int) { ac::ParallelFor(50, [&](int) { ++total; }); });
    });
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(total.load(), 3 * 16 * 50);
}

TEST(WorkerPool, VerdictsAndStop) {
  std::vector<bool> verdicts;
  EXPECT_FALSE(ac::ParallelAll(9, [](int i) { return i % 3 != 1; }, &verdicts));
  EXPECT_EQ(verdicts, (std::vector<bool>{true, false, true, true, false, true, true, false, true}));
  EXPECT_TRUE(ac::ParallelAll(0, [](int) { return false; }, &verdicts));
  EXPECT_TRUE(verdicts.empty());

  // Stopped after the first index on one thread: the rest is never judged and fails.
  std::atomic<bool> stop{false};
  int judged = 0;
  EXPECT_FALSE(ac::ParallelAll(5, [&](int) { ++judged; stop = true; return true; }, &verdicts, 1, &stop));
  EXPECT_EQ(judged, 1);
  EXPECT_EQ(verdicts, (std::vector<bool>{true, false, false, false, false}));
}

}  // namespace

namespace {

TEST(WorkerPool, LimitBoundsTheThreads) {
  ac::SetWorkerLimit(1);
  EXPECT_EQ(ac::WorkerCount(), 1u);
  std::set<std::thread::id> threads;
  ac::ParallelFor(100, [&](int) { threads.insert(std::this_thread::get_id()); });  // one thread: no lock needed
  EXPECT_EQ(threads.size(), 1u);
  ac::SetWorkerLimit(0);
  EXPECT_GE(ac::WorkerCount(), 1u);
}

}  // namespace

namespace {

// Urgent work asked for while a long call keeps every worker busy is taken
// by the workers between two of that call's indices, before the call ends,
// instead of waiting for it with only its own caller working on it.
TEST(WorkerPool, UrgentWorkGoesBeforeTheIndicesOfALongCall) {
  if (ac::WorkerCount() < 3) GTEST_SKIP() << "needs workers beside the two callers";
  using namespace std::chrono_literals;
  constexpr int kLong = 400;
  std::atomic<int> longDone{0};
  std::thread background([&] {
    ac::ParallelFor(kLong, [&](int) {
      std::this_thread::sleep_for(2ms);
      ++longDone;
    });
  });
  while (longDone.load() < 8) std::this_thread::yield();  // the long call is under way on the workers
  std::mutex mutex;
  std::set<std::thread::id> urgentThreads;
  ac::ParallelFor(32, [&](int) {
    {
      std::lock_guard lock(mutex);
      urgentThreads.insert(std::this_thread::get_id());
    }
    std::this_thread::sleep_for(2ms);
  }, 0, ac::WorkPriority::kUrgent);
  const int doneMeanwhile = longDone.load();
  background.join();
  EXPECT_GT(urgentThreads.size(), 1u);  // workers left the long call for it
  EXPECT_LT(doneMeanwhile, kLong);      // and it ended before the long call
  EXPECT_EQ(longDone.load(), kLong);
}

}  // namespace

namespace {

// A posted task runs once on a worker, never on the caller, and only after
// the calls that wait for a worker: a worker freed by a ParallelFor with
// indices left takes those first. Without workers it runs before PostTask
// returns.
TEST(WorkerPool, PostedTasksRunOnceAfterTheCallsWaitingForAWorker) {
  if (ac::WorkerCount() < 3) GTEST_SKIP() << "needs workers beside the caller";
  using namespace std::chrono_literals;
  std::mutex mutex;
  std::condition_variable changed;
  int tasksRun = 0, indicesLeftWhenATaskRan = -1;
  std::atomic<int> indicesLeft{64};
  std::thread::id taskThread;
  std::thread caller([&] {
    ac::ParallelFor(64, [&](int) {
      std::this_thread::sleep_for(1ms);
      --indicesLeft;
    });
  });
  while (indicesLeft.load() > 56) std::this_thread::yield();  // every worker is on the call
  for (int k = 0; k < 4; ++k) {
    ac::PostTask([&] {
      std::lock_guard lock(mutex);
      if (tasksRun++ == 0) indicesLeftWhenATaskRan = indicesLeft.load();
      taskThread = std::this_thread::get_id();
      changed.notify_all();
    });
  }
  caller.join();
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return tasksRun == 4; }));
    EXPECT_NE(taskThread, std::this_thread::get_id());
    // A worker left the call only once no index of it was left to take.
    EXPECT_LE(indicesLeftWhenATaskRan, int(ac::WorkerCount()));
  }

  ac::SetWorkerLimit(1);
  std::thread::id ranOn;
  ac::PostTask([&] { ranOn = std::this_thread::get_id(); });
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  ac::SetWorkerLimit(0);
}

}  // namespace

namespace {

// Workers busy with posted tasks that yield between their steps take the
// indices of a prompt call, and only of a prompt one: an urgent call
// meanwhile is left to its caller.
TEST(WorkerPool, PostedTasksGiveWayToPromptWorkOnly) {
  if (ac::WorkerCount() < 3) GTEST_SKIP() << "needs workers beside the caller";
  using namespace std::chrono_literals;
  const int workers = int(ac::WorkerCount()) - 1;
  std::atomic<int> started{0}, ended{0};
  std::atomic<bool> stop{false};
  for (int k = 0; k < workers; ++k) {
    ac::PostTask([&] {
      ++started;
      while (!stop.load()) {
        ac::YieldToPromptWork();
        std::this_thread::sleep_for(100us);
      }
      ++ended;
    });
  }
  while (started.load() < workers) std::this_thread::yield();  // every worker is in a task

  std::mutex mutex;
  auto threadsOf = [&](ac::WorkPriority priority) {
    std::set<std::thread::id> threads;
    ac::ParallelFor(48, [&](int) {
      {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      std::this_thread::sleep_for(1ms);
    }, 0, priority);
    return threads;
  };
  const std::set<std::thread::id> urgent = threadsOf(ac::WorkPriority::kUrgent);
  const std::set<std::thread::id> prompt = threadsOf(ac::WorkPriority::kPrompt);
  stop = true;
  while (ended.load() < workers) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(urgent, std::set<std::thread::id>{std::this_thread::get_id()});
  EXPECT_GT(prompt.size(), 1u);
}

}  // namespace

namespace {

// Every index of a call waits for a task it posts (a page drawn on the
// workers waiting for its metafile's picture record): the awaited tasks run
// beside the call, on no thread of it, though every thread of the call waits.
TEST(WorkerPool, AwaitedTasksRunWhileEveryThreadOfACallWaitsForThem) {
  if (ac::WorkerCount() < 2) GTEST_SKIP() << "no worker beside the caller";
  using namespace std::chrono_literals;
  const int count = int(ac::WorkerCount()) * 2;
  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::thread::id> callThreads, taskThreads;
  int waitedOut = 0;
  ac::ParallelFor(count, [&](int) {
    const auto done = std::make_shared<bool>(false);
    {
      std::lock_guard lock(mutex);
      callThreads.insert(std::this_thread::get_id());
    }
    ac::PostAwaitedTask([&, done] {
      std::lock_guard lock(mutex);
      taskThreads.insert(std::this_thread::get_id());
      *done = true;
      changed.notify_all();
    });
    std::unique_lock lock(mutex);
    // A bound against a hang only: the task is not asked to be quick.
    if (!changed.wait_for(lock, 60s, [&] { return *done; })) ++waitedOut;
  });
  EXPECT_EQ(waitedOut, 0) << "indices whose task never ran while they waited";
  for (const std::thread::id& t : taskThreads) EXPECT_EQ(callThreads.count(t), 0u) << "a task ran on a thread of the call";

  ac::SetWorkerLimit(1);
  std::thread::id ranOn;
  ac::PostAwaitedTask([&] { ranOn = std::this_thread::get_id(); });
  EXPECT_EQ(ranOn, std::this_thread::get_id()) << "one thread only: on the caller";
  ac::SetWorkerLimit(0);
}

}  // namespace
