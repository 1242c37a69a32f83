// The thumbnail engine over a folder of generated 12-MP camera JPEGs (half of
// them with an EXIF thumbnail, as cameras write them) against libjpeg-turbo's
// djpeg -scale 1/8 over the same files, with as many djpeg processes at a
// time as the engine has workers:
//   first page: the time until the first visible page (items 0..19) is shown
//   all:        the time until every thumbnail is built
// Thumbnail cache emptied before each run, files warm in the page cache.
// Each side runs three times, alternating; the best run counts. Ratios are
// printed last (goals: all <= 0.5, first page <= 0.02).
//   thumbs_bench [--files N] [--full]     default 200 files; --full: 2,000
#include "photos/ThumbnailEngine.h"
#include "services/image/JpegCodec.h"
#include "tests/support/JpegFixtures.h"

#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kPage = 20;
constexpr int kRuns = 3;


// The camera's 160 x 120 thumbnail in the EXIF block.
QByteArray withExifThumbnail(const QByteArray& jpeg, const QImage& picture) {
  const QByteArray thumb = ac::EncodeJpeg(picture.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 85);
  return ac::test::WithExifData(jpeg, [&](Exiv2::ExifData& exif) {
    exif["Exif.Image.Model"] = "Bench camera";
    exif["Exif.Photo.DateTimeOriginal"] = "2020:01:02 03:04:05";
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()),
                                            long(thumb.size()));
  });
}

QStringList makeFiles(const QString& folder, int count) {
  std::vector<QByteArray> plain, withThumb;
  for (int seed = 0; seed < 4; ++seed) {
    const QImage picture = ac::bench::photoLike(4000, 3000, seed);
    plain.push_back(ac::EncodeJpeg(picture, 90));
    withThumb.push_back(withExifThumbnail(plain.back(), picture));
  }
  QStringList files;
  for (int i = 0; i < count; ++i) {
    const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0'));
    const QByteArray& bytes = (i % 2 ? withThumb : plain)[size_t(i / 2) % plain.size()];
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    files << path;
  }
  return files;
}

// djpeg -scale 1/8 over every file, at most `parallel` processes at a time.
qint64 djpegRun(const QStringList& files, int parallel) {
  QElapsedTimer t;
  t.start();
  int running = 0;
  bool ok = true;
  const auto reap = [&] {
    int status = 0;
    if (wait(&status) > 0) {
      --running;
      ok &= WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
  };
  for (const QString& f : files) {
    while (running >= parallel) reap();
    const std::string file = f.toStdString();
    const char* argv[] = {"djpeg", "-scale", "1/8", "-outfile", "/dev/null", file.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
    ++running;
  }
  while (running > 0) reap();
  return ok ? t.nsecsElapsed() : -1;
}

struct EngineTimes {
  qint64 firstPage = -1;
  qint64 all = -1;
};

EngineTimes engineRun(const QStringList& files, int workers) {
  ac::ClearThumbnailCache();
  std::vector<ac::ThumbJob> jobs;
  for (const QString& f : files) jobs.push_back(ac::ThumbJob{f, {}, {}, ac::kThumbBox.size()});
  ac::CThumbnailEngine engine(workers);
  EngineTimes times;
  int pageShown = 0, delivered = 0, failed = 0;
  bool finished = false;
  QElapsedTimer t;
  QObject::connect(&engine, &ac::CThumbnailEngine::ThumbnailReady, [&](int index, const QImage&, QSize) {
    ++delivered;
    if (index < kPage && ++pageShown == std::min<int>(kPage, int(files.size()))) times.firstPage = t.nsecsElapsed();
  });
  QObject::connect(&engine, &ac::CThumbnailEngine::ThumbnailFailed, [&](int, const QString&) { ++failed; });
  QObject::connect(&engine, &ac::CThumbnailEngine::Finished, [&] {
    times.all = t.nsecsElapsed();
    finished = true;
  });
  t.start();
  engine.Start(std::move(jobs), 0);
  while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  if (failed || delivered != files.size()) return EngineTimes{};
  return times;
}


}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int count = 200;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--full")) count = 2000;
    else if (!std::strcmp(argv[i], "--files") && i + 1 < argc) count = std::max(kPage, std::atoi(argv[++i]));
  }
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  std::printf("making %d files of 4000 x 3000...\n", count);
  const QStringList files = makeFiles(dir.path(), count);
  if (files.isEmpty()) return 1;
  const int workers = ac::CThumbnailEngine().Workers();

  qint64 firstPage = -1, all = -1, ref = -1;
  djpegRun(files, workers);  // warm the page cache for both sides
  for (int run = 0; run < kRuns; ++run) {
    const EngineTimes e = engineRun(files, workers);
    ac::bench::keepBest(firstPage, e.firstPage);
    ac::bench::keepBest(all, e.all);
    ac::bench::keepBest(ref, djpegRun(files, workers));
  }
  if (firstPage <= 0 || all <= 0 || ref <= 0) {
    std::fprintf(stderr, "benchmark failed\n");
    return 1;
  }
  const auto ms = [](qint64 ns) { return double(ns) / 1e6; };
  std::printf("%d files, %d workers / djpeg processes\n", count, workers);
  std::printf("engine: first page of %d %8.1f ms, all %8.1f ms;  djpeg -scale 1/8 all %8.1f ms\n", kPage, ms(firstPage),
              ms(all), ms(ref));
  std::printf("ratio all %.3f (goal <= 0.5), ratio first page %.4f (goal <= 0.02)\n", double(all) / double(ref),
              double(firstPage) / double(ref));
  return 0;
}
