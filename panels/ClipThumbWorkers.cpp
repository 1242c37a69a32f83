/*
 * Makes clip-art thumbnails in the background and hands them back on the receiver's thread. Start
 * gives up to four threads one shared run; each takes the next job, fetches the file when it is
 * missing or empty, scales it with MakeClipThumbnail and queues the picture to the receiver. Start
 * and the destructor both go through Stop, so one object has at most one run.
 */
#include "panels/ClipThumbWorkers.h"

#include "model/emf/DrawEMF.h"
#include "platform/Log.h"
#include "services/image/DecodeLimits.h"
#include "services/image/PngGuard.h"
#include "services/net/HttpClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>
#include <QPainter>

#include <algorithm>

namespace ac {

namespace {

constexpr int kFetchSeconds = 20;
constexpr qint64 kMaxPicturePixels = qint64(8000) * 8000;

bool IsMetafile(const QString& path) {
  // Read as every photo is read: a pipe or a device is no metafile, at once.
  const QByteArray head = ac::ReadPhotoFile(path, 44).value_or(QByteArray());
  // An enhanced metafile starts with its header record (type 1) and " EMF" at 40.
  return head.size() >= 44 && head[0] == 1 && head[1] == 0 && head[2] == 0 && head[3] == 0 && head.mid(40, 4) == " EMF";
}

// Centres the largest rectangle of the picture's proportions in the box: 200 x 100 in 70 x 90
// becomes 70 x 35 at (0, 27).
QRect Fit(const QSize& picture, const QSize& box) {
  if (picture.isEmpty()) return {};
  const QSize s = picture.scaled(box, Qt::KeepAspectRatio);
  return QRect(QPoint((box.width() - s.width()) / 2, (box.height() - s.height()) / 2), s);
}

}  // namespace

QImage MakeClipThumbnail(const QString& path, QSize size) {
  QImage thumb(size, QImage::Format_ARGB32_Premultiplied);
  thumb.fill(Qt::transparent);
  if (IsMetafile(path)) {
    const QImage picture = RasterizeEMF(path);
    if (picture.isNull()) return {};
    QPainter p(&thumb);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(Fit(picture.size(), size), picture);
    return thumb;
  }
  ac::PictureReader guarded(path);
  QImageReader& reader = *guarded;
  const QSize natural = reader.size();
  // Judged by the size the reader reports, before any pixel is decoded; the product is taken in 64
  // bits because 70000 x 70000 overflows an int.
  if (!natural.isValid() || qint64(natural.width()) * natural.height() > kMaxPicturePixels) return {};
  const QRect target = Fit(natural, size);
  reader.setScaledSize(target.size());
  const QImage picture = reader.read();
  if (picture.isNull()) return {};
  QPainter p(&thumb);
  p.drawImage(target.topLeft(), picture);
  return thumb;
}

// Shared by the owner, the workers and the queued reports, so a report delivered after Stop can
// still read the flag and drop itself.
struct ClipThumbWorkers::Run {
  std::vector<ClipThumbJob> jobs;  // never changed once the run starts
  std::atomic<std::size_t> next{0};
  std::atomic<int> running{0};
  std::atomic<bool> stop{false};
  QObject* receiver = nullptr;  // outlives the run: its owner stops the run first
  ResultFn result;
  DoneFn done;
  FetchFn fetch;
};

ClipThumbWorkers::ClipThumbWorkers() {
  m_fetch = [](const QString& url, const QString& path, const std::atomic<bool>* cancel) {
    QDir().mkpath(QFileInfo(path).path());
    return DownLoadImage(url, path, kFetchSeconds, cancel) == 1;
  };
}

ClipThumbWorkers::~ClipThumbWorkers() { Stop(); }

void ClipThumbWorkers::Start(std::vector<ClipThumbJob> jobs, int threads, QObject* receiver, ResultFn result,
                             DoneFn done) {
  Stop();
  auto run = std::make_shared<Run>();
  run->jobs = std::move(jobs);
  run->receiver = receiver;
  run->result = std::move(result);
  run->done = std::move(done);
  run->fetch = m_fetch;
  m_run = run;
  const int n = std::clamp(threads, 1, 4);
  // Set before the first thread starts, or an early worker could count down to zero and announce
  // the end while others are still being launched.
  run->running = n;
  for (int t = 0; t < n; ++t) {
    m_threads.emplace_back([run] {
      for (;;) {
        if (run->stop.load()) break;
        // Gives each index to one worker; a worker that draws one past the list leaves.
        const std::size_t i = run->next.fetch_add(1);
        if (i >= run->jobs.size()) break;
        const ClipThumbJob& job = run->jobs[i];
        QImage thumb;
        const QFileInfo info(job.localPath);
        bool present = info.isFile() && info.size() > 0;
        if (!present && !job.url.isEmpty() && !run->stop.load()) present = run->fetch(job.url, job.localPath, &run->stop);
        if (present && !run->stop.load()) thumb = MakeClipThumbnail(job.localPath);
        if (run->stop.load()) break;
        const int index = job.index;
        if (!run->receiver) continue;
        QMetaObject::invokeMethod(
            run->receiver,
            [run, index, thumb] {
              if (!run->stop.load() && run->result) run->result(index, thumb);
            },
            Qt::QueuedConnection);
      }
      // fetch_sub returns the old value, so 1 marks the last worker out. The others queued their
      // results before counting down, so the end is delivered after them.
      if (run->running.fetch_sub(1) == 1 && run->receiver) {
        QMetaObject::invokeMethod(
            run->receiver,
            [run] {
              if (!run->stop.load() && run->done) run->done();
            },
            Qt::QueuedConnection);
      }
    });
  }
}

void ClipThumbWorkers::Stop() {
  // Raised before the join, which would otherwise wait for all remaining jobs.
  if (m_run) m_run->stop = true;
  for (std::thread& t : m_threads)
    if (t.joinable()) t.join();
  m_threads.clear();
  m_run.reset();
}

}  // namespace ac
