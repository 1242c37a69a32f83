#include "services/core/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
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
