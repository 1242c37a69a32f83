#include "services/core/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ac {
namespace {

// Lets the calling thread work on prompt and urgent calls waiting for a
// worker (defined below).
void HelpUrgentWork();

// Whether this thread runs a posted task now.
thread_local bool t_inTask = false;
// Set once the workers are being stopped: the posted tasks still running end.
std::atomic<bool> g_stopping{false};

// One ParallelFor: the next index to hand out and the number done.
struct Batch {
  Batch(int n, const std::function<void(int)>& f, WorkPriority p) : count(n), fn(f), priority(p) {}
  // A posted task: the batch holds its own work, done once.
  explicit Batch(std::function<void(int)> task)
      : count(1), own(std::move(task)), fn(own), priority(WorkPriority::kNormal) {}
  const int count;
  std::function<void(int)> own;
  const std::function<void(int)>& fn;  // own, or the caller's, which lives on its stack until done == count
  const WorkPriority priority;
  std::atomic<int> next{0};
  std::mutex mutex;
  std::condition_variable finished;
  int done = 0;  // guarded by mutex

  // Takes indices until none is left; between two indices of a normal call
  // urgent calls go first. Returns after its last fn call; the caller may
  // then return (and fn die) once done reaches count.
  void Work() {
    for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      fn(i);
      {
        std::lock_guard lock(mutex);
        if (++done == count) finished.notify_all();
      }
      if (priority == WorkPriority::kNormal) HelpUrgentWork();
    }
  }
};

class Pool {
public:
  Pool() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    m_threads.reserve(cores - 1);
    for (unsigned i = 1; i < cores; ++i) m_threads.emplace_back([this] { Run(); });
    m_threadCount = unsigned(m_threads.size());
  }
  ~Pool() { ShutDown(); }
  // The tasks under way are asked to end, and every worker joined.
  void ShutDown() {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
      g_stopping = true;
      threads.swap(m_threads);
      for (std::thread& t : m_awaitedThreads) threads.push_back(std::move(t));
      m_awaitedThreads.clear();
      m_threadCount = 0;
    }
    m_wake.notify_all();
    m_awaitedWake.notify_all();
    for (std::thread& t : threads) t.join();
  }

  // Hands task to a thread of the awaited tasks, started when none is free
  // (at most one a core; past that the task waits for the first to be
  // free). False once the pool is stopped: nothing takes it.
  bool PostAwaited(std::function<void()> task) {
    {
      std::lock_guard lock(m_mutex);
      if (m_stop) return false;
      m_awaited.push_back(std::move(task));
      if (m_awaited.size() > m_awaitedIdle && m_awaitedThreads.size() < m_threadCount + 1)
        m_awaitedThreads.emplace_back([this] { RunAwaited(); });
    }
    m_awaitedWake.notify_one();
    return true;
  }
  unsigned Threads() const { return m_threadCount.load() + 1; }

  // Asks `helpers` workers to join the batch; a task posted on its own
  // waits until no ParallelFor wants a worker.
  void Post(const std::shared_ptr<Batch>& batch, unsigned helpers, bool task = false) {
    {
      std::lock_guard lock(m_mutex);
      std::deque<std::shared_ptr<Batch>>& queue = batch->priority == WorkPriority::kPrompt   ? m_prompt
                                                  : batch->priority == WorkPriority::kUrgent ? m_urgent
                                                  : task                                     ? m_tasks
                                                                                             : m_queue;
      for (unsigned i = 0; i < helpers; ++i) queue.push_back(batch);
      Count();
    }
    if (helpers == 1)
      m_wake.notify_one();
    else
      m_wake.notify_all();
  }

  // Works on the prompt and urgent batches that wait for a worker, until
  // none waits; only on the prompt ones with promptOnly.
  void HelpUrgent(bool promptOnly = false) {
    for (;;) {
      if (m_promptWaiting.load(std::memory_order_relaxed) == 0 &&
          (promptOnly || m_urgentWaiting.load(std::memory_order_relaxed) == 0))
        return;
      std::shared_ptr<Batch> batch;
      {
        std::lock_guard lock(m_mutex);
        if (!m_prompt.empty()) batch = TakeFront(m_prompt);
        else if (!promptOnly && !m_urgent.empty()) batch = TakeFront(m_urgent);
        else return;
      }
      batch->Work();
    }
  }

private:
  std::shared_ptr<Batch> TakeFront(std::deque<std::shared_ptr<Batch>>& queue) {  // under m_mutex
    std::shared_ptr<Batch> batch = std::move(queue.front());
    queue.pop_front();
    Count();
    return batch;
  }
  void Count() {  // under m_mutex
    m_urgentWaiting = m_urgent.size();
    m_promptWaiting = m_prompt.size();
  }

  void Run() {
    for (;;) {
      std::shared_ptr<Batch> batch;
      {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] {
          return m_stop || !m_prompt.empty() || !m_urgent.empty() || !m_queue.empty() || !m_tasks.empty();
        });
        if (m_stop) return;
        batch = TakeFront(!m_prompt.empty() ? m_prompt
                          : !m_urgent.empty() ? m_urgent
                          : !m_queue.empty()  ? m_queue
                                              : m_tasks);
      }
      batch->Work();  // a batch already finished finds no index left
    }
  }

  // A thread of the awaited tasks: takes them one by one, never a call's
  // indices, so that nothing it runs waits behind work that waits for it.
  void RunAwaited() {
    t_inTask = true;
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(m_mutex);
        ++m_awaitedIdle;
        m_awaitedWake.wait(lock, [this] { return m_stop || !m_awaited.empty(); });
        --m_awaitedIdle;
        if (m_stop) return;
        task = std::move(m_awaited.front());
        m_awaited.pop_front();
      }
      task();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_awaitedWake;
  std::deque<std::function<void()>> m_awaited;  // awaited tasks not taken yet
  std::vector<std::thread> m_awaitedThreads;
  size_t m_awaitedIdle = 0;  // threads of the awaited tasks waiting for one
  std::deque<std::shared_ptr<Batch>> m_queue;
  std::deque<std::shared_ptr<Batch>> m_prompt;  // taken first
  std::deque<std::shared_ptr<Batch>> m_urgent;  // taken next
  std::deque<std::shared_ptr<Batch>> m_tasks;   // taken last
  std::atomic<size_t> m_urgentWaiting{0};       // m_urgent's size, read without the lock
  std::atomic<size_t> m_promptWaiting{0};       // m_prompt's size, read without the lock
  bool m_stop = false;
  std::vector<std::thread> m_threads;
  std::atomic<unsigned> m_threadCount{0};  // workers not stopped
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

std::atomic<unsigned> g_limit{0};

void HelpUrgentWork() { ThePool().HelpUrgent(); }

}  // namespace

unsigned WorkerCount() {
  const unsigned all = ThePool().Threads(), limit = g_limit.load();
  return limit == 0 ? all : std::min(limit, all);
}

void SetWorkerLimit(unsigned n) { g_limit = n; }

void ParallelFor(int count, const std::function<void(int)>& fn, unsigned threads, WorkPriority priority) {
  if (count <= 0) return;
  Pool& pool = ThePool();
  const unsigned limit = threads == 0 ? WorkerCount() : std::min(threads, WorkerCount());
  const unsigned helpers = std::min(limit, unsigned(count)) - 1;
  if (helpers == 0) {
    for (int i = 0; i < count; ++i) fn(i);
    return;
  }
  auto batch = std::make_shared<Batch>(count, fn, priority);
  pool.Post(batch, helpers);
  batch->Work();
  std::unique_lock lock(batch->mutex);
  batch->finished.wait(lock, [&] { return batch->done == batch->count; });
}

void PostTask(std::function<void()> task) {
  if (!task) return;
  if (WorkerCount() < 2) {
    task();
    return;
  }
  ThePool().Post(std::make_shared<Batch>([task = std::move(task)](int) {
                   t_inTask = true;
                   task();
                   t_inTask = false;
                 }),
                 1, true);
}

void PostAwaitedTask(std::function<void()> task) {
  if (!task) return;
  if (WorkerCount() < 2 || !ThePool().PostAwaited(task)) task();
}

void ShutDownWorkers() { ThePool().ShutDown(); }

bool TaskStopping() { return t_inTask && g_stopping.load(std::memory_order_relaxed); }

void YieldToPromptWork() {
  if (t_inTask) ThePool().HelpUrgent(true);
}

bool ParallelAll(int count, const std::function<bool(int)>& judge, std::vector<bool>* verdicts, unsigned threads,
                 const std::atomic<bool>* stop) {
  // Bytes, not vector<bool>: neighbouring verdicts are written by different threads.
  std::vector<char> v(size_t(std::max(count, 0)), 0);
  ParallelFor(count, [&](int i) { v[size_t(i)] = (!stop || !stop->load()) && judge(i) ? 1 : 0; }, threads);
  if (verdicts) verdicts->assign(v.begin(), v.end());
  return std::all_of(v.begin(), v.end(), [](char c) { return c != 0; });
}

}  // namespace ac
