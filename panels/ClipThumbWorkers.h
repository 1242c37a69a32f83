#pragma once
// The thumbnail workers of the clip-art picker's lists, without widgets. Each
// run gets an immutable list of jobs (item index, local file, address); up to
// four workers take the next job from a shared counter, fetch the file when it
// is not on disk yet, and make its thumbnail. Every job taken is reported once,
// by a queued call on the receiver's thread, and the end of the run once more;
// the workers never touch the list. Stop sets the flag (a running transfer ends
// at once) and joins the threads; reports of a stopped run are dropped.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace ac {

// The thumbnail cell of the picker's lists.
inline constexpr QSize kClipThumbSize{70, 90};

struct ClipThumbJob {
  int index = 0;       // the item the result belongs to
  QString localPath;   // the file below the ClipArts folder
  QString url;         // where it is fetched from when missing (empty: never)
};

// The picture of a clip-art file fitted into size on a transparent image; a
// null image when the file is neither a readable picture nor a metafile.
QImage MakeClipThumbnail(const QString& path, QSize size = kClipThumbSize);

class ClipThumbWorkers {
public:
  // index and picture (null when the file could not be fetched or read).
  using ResultFn = std::function<void(int index, const QImage& thumb)>;
  using DoneFn = std::function<void()>;
  // The fetch; the default is the HTTP client's DownLoadImage. Tests may replace it.
  using FetchFn = std::function<bool(const QString& url, const QString& path, const std::atomic<bool>* cancel)>;

  ClipThumbWorkers();
  ~ClipThumbWorkers();  // stops and joins
  ClipThumbWorkers(const ClipThumbWorkers&) = delete;
  ClipThumbWorkers& operator=(const ClipThumbWorkers&) = delete;

  FetchFn m_fetch;

  // Starts a run of threads workers over the jobs; results and the end arrive
  // on the receiver's thread. The receiver must outlive the run: its owner
  // stops the run before it goes. A running run is stopped first.
  void Start(std::vector<ClipThumbJob> jobs, int threads, QObject* receiver, ResultFn result, DoneFn done);
  // Stops the run and joins its threads; no report of it arrives afterwards.
  void Stop();
  bool IsRunning() const { return !m_threads.empty(); }

private:
  struct Run;
  std::shared_ptr<Run> m_run;
  std::vector<std::thread> m_threads;
};

}  // namespace ac
