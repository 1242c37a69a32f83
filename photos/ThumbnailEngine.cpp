/*
 * Builds thumbnails on worker threads and returns each result to the GUI thread. Start() puts the
 * jobs into a shared Run, from which workers take indices under a lock; they push outcomes into a
 * mutex-guarded queue that a queued call empties. An outcome carries the generation of its run,
 * and one whose number no longer matches m_generation is dropped. Finished() needs both counters,
 * m_pending and m_workersAlive, at zero; the workers themselves never touch these.
 */
#include "photos/ThumbnailEngine.h"

#include "services/net/HttpClient.h"
#include "platform/Log.h"

#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <mutex>

namespace ac {

namespace {
constexpr int kThumbTimeoutSeconds = 2;
constexpr int kPictureTimeoutSeconds = 20;
constexpr int kMaxWorkers = 16;
}  // namespace

struct CThumbnailEngine::Run {
  explicit Run(std::vector<ThumbJob> j, quint64 g) : jobs(std::move(j)), taken(jobs.size(), 0), generation(g) {}

  // The next job to build: from the first visible item on when the list
  // scrolled since the last choice, else the one after the last taken.
  int take() {
    std::lock_guard<std::mutex> lock(mutex);
    const int n = int(jobs.size());
    if (n == 0) return -1;
    const int visible = firstVisible.load();
    // lastVisible starts at -1 and firstVisible is never negative, so the first call places the
    // cursor too. With 100 jobs and a scroll to 40, the next picks are 40 to 99, then the free
    // ones from 0.
    if (visible != lastVisible) {
      lastVisible = visible;
      cursor = std::clamp(visible, 0, n - 1);
    }
    for (int k = 0; k < n; ++k) {
      const int i = (cursor + k) % n;
      if (!taken[size_t(i)]) {
        taken[size_t(i)] = 1;
        cursor = (i + 1) % n;
        return i;
      }
    }
    return -1;
  }

  // Must stay declared before taken, whose size is read from it during construction. Being const,
  // it is read by the workers without the lock.
  const std::vector<ThumbJob> jobs;
  std::mutex mutex;
  std::vector<char> taken;
  int cursor = 0;
  int lastVisible = -1;
  std::atomic<int> firstVisible{0};
  std::atomic<bool> stop{false};
  const quint64 generation;
};

CThumbnailEngine::CThumbnailEngine(int workers, QObject* parent, Builder builder)
    : QObject(parent),
      m_workers(workers > 0 ? std::min(workers, kMaxWorkers) : std::clamp(QThread::idealThreadCount(), 1, kMaxWorkers)),
      m_builder(std::move(builder)) {}

CThumbnailEngine::~CThumbnailEngine() { Stop(); }

std::optional<ThumbResult> CThumbnailEngine::BuildJob(const ThumbJob& job, const std::atomic<bool>& stop,
                                                      QString* error) {
  if (!QFileInfo::exists(job.path) && (!job.url.isEmpty() || !job.fallbackUrl.isEmpty())) {
    // Downloads land under a temporary name and are renamed when complete.
    bool fetched = !job.url.isEmpty() && DownLoadImage(job.url, job.path, kThumbTimeoutSeconds, &stop) == 1;
    // The stop flag is checked again here so that a stopped run does not begin the second download
    // with its longer timeout.
    if (!fetched && !stop.load() && !job.fallbackUrl.isEmpty()) {
      fetched = DownLoadImage(job.fallbackUrl, job.path, kPictureTimeoutSeconds, &stop) == 1;
    }
    if (!fetched) {
      AC_LOG("DownloadImage Failed: %s", job.url.isEmpty() ? job.fallbackUrl : job.url);
      if (error) *error = QStringLiteral("download failed");
      return std::nullopt;
    }
  }
  return CachedThumbnail(job.path, job.box, error);
}

void CThumbnailEngine::Start(std::vector<ThumbJob> jobs, int firstVisible) {
  Stop();
  ++m_generation;
  m_pending = int(jobs.size());
  m_run = std::make_shared<Run>(std::move(jobs), m_generation);
  m_run->firstVisible.store(std::max(0, firstVisible));
  if (m_pending == 0) {
    // Queued, so that Finished() arrives after Start() has returned to its caller. A Start() or
    // Stop() in between changes the generation and cancels it.
    QMetaObject::invokeMethod(this, [this, g = m_generation] {
      if (g == m_generation) emit Finished();
    }, Qt::QueuedConnection);
    return;
  }
  const int count = std::min(m_workers, m_pending);
  m_workersAlive = count;
  for (int i = 0; i < count; ++i) m_threads.emplace_back([this, run = m_run] { work(run); });
}

void CThumbnailEngine::Stop() {
  if (m_run) m_run->stop.store(true);
  // Join before clearing the queue: a stopping worker still posts its end marker. This wait cannot
  // deadlock, since post() only queues a call and never waits for this thread.
  for (std::thread& t : m_threads) t.join();
  m_threads.clear();
  m_run.reset();
  m_workersAlive = 0;
  // Outcomes of the stopped run still queued are dropped by their generation.
  ++m_generation;
  std::lock_guard<std::mutex> lock(m_outcomesMutex);
  m_outcomes.clear();
}

bool CThumbnailEngine::IsRunning() const { return m_run && m_workersAlive > 0; }

void CThumbnailEngine::SetFirstVisible(int index) {
  if (m_run) m_run->firstVisible.store(std::max(0, index));
}

void CThumbnailEngine::work(std::shared_ptr<Run> run) {
  while (!run->stop.load()) {
    const int index = run->take();
    if (index < 0) break;
    const ThumbJob& job = run->jobs[size_t(index)];
    QString error;
    std::optional<ThumbResult> result = m_builder ? m_builder(job, &error) : BuildJob(job, run->stop, &error);
    if (run->stop.load()) break;
    if (!result) AC_LOG("nIndex : %d / path : %s / %s", index, job.path, error);
    post(Outcome{run->generation, index, std::move(result), error});
  }
  // Sent on every way out of the loop and after this worker's results, so the queue holds those
  // results ahead of the marker.
  post(Outcome{run->generation, -1, std::nullopt, QString()});
}

void CThumbnailEngine::post(Outcome outcome) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(m_outcomesMutex);
    m_outcomes.push_back(std::move(outcome));
    // One queued call serves all outcomes that gather before it runs.
    wake = !m_drainPosted;
    m_drainPosted = true;
  }
  if (wake) QMetaObject::invokeMethod(this, "drainOutcomes", Qt::QueuedConnection);
}

void CThumbnailEngine::drainOutcomes() {
  std::vector<Outcome> outcomes;
  {
    std::lock_guard<std::mutex> lock(m_outcomesMutex);
    // Swapping lets the signals go out with the mutex free: receivers may call Start() or Stop(),
    // which lock it. The flag is reset under the same lock, so an outcome posted after the swap
    // queues a new call.
    outcomes.swap(m_outcomes);
    m_drainPosted = false;
  }
  for (const Outcome& o : outcomes) {
    if (o.index < 0) workerDone(o.generation);
    else deliver(o);
  }
}

void CThumbnailEngine::deliver(const Outcome& o) {
  if (o.generation != m_generation) return;
  --m_pending;
  if (o.result) emit ThumbnailReady(o.index, o.result->image, o.result->pictureSize);
  else emit ThumbnailFailed(o.index, o.error);
  // A receiver may have refilled the list (a new generation) meanwhile.
  if (o.generation == m_generation && m_pending == 0 && m_workersAlive == 0) emit Finished();
}

void CThumbnailEngine::workerDone(quint64 generation) {
  if (generation != m_generation) return;
  if (--m_workersAlive > 0) return;
  // Every worker has left its loop: the threads end at once, join them here
  // so that none is left running unowned.
  for (std::thread& t : m_threads) t.join();
  m_threads.clear();
  if (m_pending == 0) emit Finished();
}

}  // namespace ac
