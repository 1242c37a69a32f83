// The photo picker over a folder of 12-MP camera photos (about 4.5 MB each,
// made once into the build folder), once for photos without an EXIF
// thumbnail and once for photos with one (160 x 120, as cameras write it):
//   first page: the folder listed and sorted as the picker lists it
//               (ListLocalPhotos), its thumbnail jobs started
//               (CThumbnailEngine), until the first visible page (items
//               0..19) has its thumbnails;
//     reference: the same 20 files read and decoded at 1/8 (libjpeg-turbo
//               DCT scaling) on as many threads as the engine has workers;
//   all:        the engine until every thumbnail is built, against every file
//               decoded at 1/8 on as many threads, in this one process (the
//               floor: a photo without a thumbnail of its own has every
//               coefficient read, whatever the scale), and against
//               `djpeg -scale 1/8` run once a file on as many processes at
//               once (what a shell script over the folder does).
// The thumbnail cache is emptied before each run; the files are warm in the
// page cache; the allocator is set up as the program sets it up at start. Sides alternate round by round; the first round is reported
// apart, the medians of the later ones count. Ratios and goals are printed last.
//   thumbs_bench [--files N] [--rounds R]     default 1000 files, 5 rounds
#include "photos/PhotoList.h"
#include "photos/ThumbList.h"
#include "photos/ThumbnailEngine.h"
#include "platform/System.h"
#include "services/core/Settings.h"
#include "services/core/WorkerPool.h"
#include "services/image/JpegCodec.h"
#include "tests/support/JpegFixtures.h"

#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kPage = 20;
constexpr int kDistinct = 40;
// How long the picker's thumbnails may take before the run is taken as failed.
constexpr int kTimeoutMs = 300000;

// The camera's 160 x 120 thumbnail in the EXIF block.
QByteArray withExifThumbnail(const QByteArray& jpeg) {
  const QImage picture = ac::DecodeJpeg(jpeg, QSize(500, 375));
  const QByteArray thumb =
      ac::EncodeJpeg(picture.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 85);
  return ac::test::WithExifData(jpeg, [&](Exiv2::ExifData& exif) {
    exif["Exif.Image.Model"] = "Bench camera";
    exif["Exif.Photo.DateTimeOriginal"] = "2020:01:02 03:04:05";
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()),
                                            long(thumb.size()));
  });
}

// A folder of `count` photos named as a camera names them, hard links to
// the distinct ones (the same bytes on disk); made once, kept in the build
// folder. The folder's files in name order, empty on failure.
QStringList folderOf(const QString& folder, const QStringList& distinct, int count) {
  QDir().mkpath(folder);
  QStringList files;
  for (int i = 0; i < count; ++i) {
    const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0'));
    if (!QFileInfo::exists(path)) {
      const QString& from = distinct[i % distinct.size()];
      if (::link(QFile::encodeName(from).constData(), QFile::encodeName(path).constData()) != 0 &&
          !QFile::copy(from, path))
        return {};
    }
    files << path;
  }
  // a folder made for more files keeps only this run's
  for (const QString& name : QDir(folder).entryList(QDir::Files))
    if (!files.contains(QDir(folder).filePath(name))) QFile::remove(QDir(folder).filePath(name));
  return files;
}

// Reads every file through (the page cache holds them for both sides).
void warm(const QStringList& files) {
  for (const QString& f : files) {
    QFile file(f);
    if (file.open(QIODevice::ReadOnly)) file.readAll();
  }
}

// The files decoded at 1/8 on `threads` threads in this process; seconds, -1 on failure.
double decodeEighths(const QStringList& files, unsigned threads) {
  std::atomic<bool> ok{true};
  const auto start = std::chrono::steady_clock::now();
  ac::ParallelFor(int(files.size()), [&](int i) {
    QFile f(files[i]);
    if (!f.open(QIODevice::ReadOnly) || ac::DecodeJpeg(f.readAll(), QSize(500, 375)).isNull()) ok = false;
  }, threads);
  return ok ? ac::bench::Seconds(start) : -1;
}

// `djpeg -scale 1/8` once a file, `processes` at a time; seconds, -1 when
// djpeg is missing or fails.
double djpegEighths(const QString& folder, unsigned processes) {
  const QString script = QStringLiteral("cd '%1' && ls | xargs -P %2 -n 1 djpeg -scale 1/8 -outfile /dev/null")
                             .arg(folder)
                             .arg(processes);
  const auto start = std::chrono::steady_clock::now();
  if (std::system(script.toLocal8Bit().constData()) != 0) return -1;
  return ac::bench::Seconds(start);
}

struct PickerTimes {
  double firstPage = -1;
  double all = -1;
  QStringList firstFiles;  // the first page's files in the list's order
};

// The picker's road: the folder listed and sorted, its jobs started, until
// the first page and until every thumbnail.
PickerTimes pickerRun(const QString& folder, int count, int workers) {
  ac::ClearThumbnailCache();
  PickerTimes times;
  QElapsedTimer t;
  t.start();
  ac::CThumbList list;
  list.SetItems(ac::ListLocalPhotos(folder, ac::StoredPhotoSortMode()));
  if (list.Count() != count) return {};
  ac::CThumbnailEngine engine(workers);
  int pageShown = 0, delivered = 0, failed = 0;
  bool finished = false;
  QObject::connect(&engine, &ac::CThumbnailEngine::ThumbnailReady, [&](int index, const QImage&, QSize) {
    ++delivered;
    if (index < kPage && ++pageShown == std::min(kPage, count)) times.firstPage = double(t.nsecsElapsed()) / 1e9;
  });
  QObject::connect(&engine, &ac::CThumbnailEngine::ThumbnailFailed, [&](int, const QString&) { ++failed; });
  QObject::connect(&engine, &ac::CThumbnailEngine::Finished, [&] {
    times.all = double(t.nsecsElapsed()) / 1e9;
    finished = true;
  });
  engine.Start(list.Jobs(), 0);
  QTimer wake;  // looks at the clock now and then while no thumbnail comes
  wake.start(1000);
  while (!finished && t.elapsed() < kTimeoutMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  if (!finished) std::fprintf(stderr, "the thumbnails did not finish within %d s\n", kTimeoutMs / 1000);
  if (!finished || failed || delivered != count) return {};
  for (int i = 0; i < std::min(kPage, count); ++i) times.firstFiles << list.Item(i).m_szFilePath;
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  ac::KeepFreedPictureMemory();  // as the program does at start
  QCoreApplication app(argc, argv);
  int count = 1000, rounds = 5;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--files") && i + 1 < argc) count = std::max(kPage, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
  }
  std::printf("camera photos (12 MP, made once in the build folder)...\n");
  std::fflush(stdout);
  const QStringList plain = ac::bench::CameraPhotos(kDistinct);
  if (plain.size() != kDistinct) return 1;
  const QString root = QStringLiteral(ALBUMCRAFT_BINARY_DIR "/bench-thumbs");
  QStringList withThumb;
  QDir().mkpath(root + QStringLiteral("/exif-source"));
  for (const QString& p : plain) {
    const QString path = root + QStringLiteral("/exif-source/") + QFileInfo(p).fileName();
    if (QFileInfo(path).size() < 1000000) {
      QFile in(p), out(path);
      if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return 1;
      const QByteArray bytes = withExifThumbnail(in.readAll());
      if (bytes.isEmpty() || out.write(bytes) != bytes.size()) return 1;
    }
    withThumb << path;
  }
  const int workers = ac::CThumbnailEngine().Workers();
  const unsigned threads = unsigned(workers);
  std::printf("%d files a folder, %.1f MB a photo, %d engine workers, reference on %u threads\n", count,
              double(QFileInfo(plain[0]).size()) / 1e6, workers, threads);

  struct Set {
    const char* name;
    QString folder;
    QStringList files;
  };
  Set sets[] = {{"without EXIF thumbnails", root + QStringLiteral("/plain"), {}},
                {"with EXIF thumbnails", root + QStringLiteral("/exif"), {}}};
  sets[0].files = folderOf(sets[0].folder, plain, count);
  sets[1].files = folderOf(sets[1].folder, withThumb, count);
  struct Result {
    double firstPage, firstRef, all, allRef, djpeg;
  };
  Result results[2];
  for (int s = 0; s < 2; ++s) {
    Set& set = sets[s];
    if (set.files.size() != count) return 1;
    warm(set.files);
    // The first round, apart: it also tells which files the first page shows.
    const PickerTimes first = pickerRun(set.folder, count, workers);
    if (first.firstPage < 0) {
      std::fprintf(stderr, "the picker run failed\n");
      return 1;
    }
    const QStringList page = first.firstFiles;
    std::printf("%s, first round: first page %.3f s (reference %.3f s), all %.3f s (reference %.3f s)\n", set.name,
                first.firstPage, decodeEighths(page, threads), first.all, decodeEighths(set.files, threads));
    std::fflush(stdout);
    std::vector<double> firstPages;
    const std::vector<double> medians = ac::bench::AlternatingMedians(rounds, {
        [&] {
          const PickerTimes t = pickerRun(set.folder, count, workers);
          firstPages.push_back(t.firstPage);
          return t.all;
        },
        [&] { return decodeEighths(page, threads); },
        [&] { return decodeEighths(set.files, threads); },
        [&] { return djpegEighths(set.folder, threads); },
    });
    results[s] = Result{ac::bench::Median(firstPages), medians[1], medians[0], medians[2], medians[3]};
    if (results[s].firstPage <= 0 || results[s].firstRef <= 0 || results[s].all <= 0 || results[s].allRef <= 0 ||
        results[s].djpeg <= 0) {
      std::fprintf(stderr, "a round failed\n");
      return 1;
    }
    std::printf("%s, medians of %d rounds: first page %.3f s, its 20 files at 1/8 %.3f s; all %.3f s, every file "
                "at 1/8 %.3f s, djpeg -scale 1/8 on %u processes %.3f s\n",
                set.name, rounds, results[s].firstPage, results[s].firstRef, results[s].all, results[s].allRef,
                threads, results[s].djpeg);
    std::fflush(stdout);
  }
  for (int s = 0; s < 2; ++s) {
    const Result& r = results[s];
    std::printf("%s: first page %.3f s%s, ratio to its 20 files at 1/8 %.2f; all thumbnails: ratio to the "
                "in-process decode at 1/8 %.2f, ratio to djpeg -scale 1/8 on %u processes %.2f%s\n",
                sets[s].name, r.firstPage, s == 0 ? " (goal at most 0.15 s)" : "", r.firstPage / r.firstRef,
                r.all / r.allRef, threads, r.all / r.djpeg, s == 0 ? " (goal at most 0.5)" : "");
  }
  return 0;
}
