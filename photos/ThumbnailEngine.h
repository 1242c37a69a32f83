#pragma once
// The one thumbnail engine of every thumbnail list of the program (picker,
// selection panel, gallery, stamps, backgrounds, clip art).
//
// A list hands the engine a run of immutable jobs; worker threads build the
// thumbnails, visible items first, and each result comes back to the GUI
// thread as a queued signal, exactly once per job: ThumbnailReady, or
// ThumbnailFailed for a picture that cannot be read (never tried again in
// that run). Workers never wait on the GUI thread. Stop() asks them to
// finish and waits for them: at most one thumbnail (or one cancelled
// download) each; nothing of a stopped run is delivered afterwards, and no
// thread outlives the engine.
#include "photos/Thumbnail.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ac {

struct ThumbJob {
  QString path;         // the local file
  QString url;          // server lists: fetched into path when the file is missing
  QString fallbackUrl;  // the full picture, fetched when url fails (and shrunk by the thumbnail)
  QSize box = kThumbBox.size();
};

class CThumbnailEngine : public QObject {
  Q_OBJECT
public:
  // Builds one thumbnail; runs on a worker thread.
  using Builder = std::function<std::optional<ThumbResult>(const ThumbJob& job, QString* error)>;

  // workers 0: one per core. A builder replaces the cached thumbnail maker
  // (and its downloads).
  explicit CThumbnailEngine(int workers = 0, QObject* parent = nullptr, Builder builder = {});
  ~CThumbnailEngine() override;

  // Stops a running run, then starts one over the jobs (indices are the
  // list's item indices), from the first visible item on.
  void Start(std::vector<ThumbJob> jobs, int firstVisible = 0);
  // Asks the workers to stop and waits for them.
  void Stop();
  bool IsRunning() const;
  // The first item the list shows: workers go on from there.
  void SetFirstVisible(int index);
  int Workers() const { return m_workers; }

  // The default builder: downloads a missing server picture, then the
  // cached thumbnail.
  static std::optional<ThumbResult> BuildJob(const ThumbJob& job, const std::atomic<bool>& stop, QString* error);

signals:
  void ThumbnailReady(int index, const QImage& image, QSize pictureSize);
  void ThumbnailFailed(int index, const QString& error);
  // Every job of the run was delivered (not sent for a stopped run).
  void Finished();

private:
  struct Run;
  // One finished job, or (index -1) the end of one worker.
  struct Outcome {
    quint64 generation;
    int index;
    std::optional<ThumbResult> result;
    QString error;
  };
  void work(std::shared_ptr<Run> run);
  void post(Outcome outcome);
  // GUI thread: hands every queued outcome on.
  Q_INVOKABLE void drainOutcomes();
  void deliver(const Outcome& outcome);
  void workerDone(quint64 generation);

  int m_workers;
  Builder m_builder;
  std::shared_ptr<Run> m_run;
  std::vector<std::thread> m_threads;
  quint64 m_generation = 0;
  int m_pending = 0;        // results of the run not yet delivered
  int m_workersAlive = 0;   // workers of the run that have not reported their end
  // Outcomes pass from the workers to the GUI thread through this queue;
  // the queued call that drains it carries no data of its own.
  std::mutex m_outcomesMutex;
  std::vector<Outcome> m_outcomes;
  bool m_drainPosted = false;
};

}  // namespace ac
