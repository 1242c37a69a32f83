// Speed of the order-file check and of the thumbnail builder against
// libjpeg-turbo's djpeg doing the same decoding over the same files:
//   check:      CheckFile over 50 large JPEG files  vs  djpeg -grayscale -scale 1/8
//   thumbnails: CreateThumbImage over 200 camera-sized JPEG files  vs  djpeg -scale 1/8
// Each side runs five times, alternating with the other; the best run counts. Ratios are printed last
// (goals: check <= 1.1, thumbnails <= 1.2).
#include "model/graphics/ImageHelpers.h"
#include "services/image/JpegCheck.h"
#include "services/image/JpegCodec.h"

#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {


QStringList makeFiles(const QString& folder, const QString& stem, int count, QSize size, int quality) {
  std::vector<QByteArray> variants;
  for (int seed = 0; seed < 4; ++seed) variants.push_back(ac::EncodeJpeg(ac::bench::photoLike(size.width(), size.height(), seed), quality));
  QStringList files;
  for (int i = 0; i < count; ++i) {
    const QString path = QStringLiteral("%1/%2_%3.jpg").arg(folder, stem).arg(i, 3, 10, QLatin1Char('0'));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(variants[size_t(i) % variants.size()]) < 0) return {};
    files << path;
  }
  return files;
}

bool runDjpeg(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

qint64 djpegOver(const QStringList& files, const std::vector<std::string>& options) {
  QElapsedTimer t;
  t.start();
  for (const QString& f : files) {
    std::vector<std::string> args{"djpeg"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-outfile", "/dev/null", f.toStdString()});
    if (!runDjpeg(args)) {
      std::fprintf(stderr, "djpeg failed on %s\n", qPrintable(f));
      return -1;
    }
  }
  return t.nsecsElapsed();
}


}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  std::printf("making files...\n");
  const QStringList large = makeFiles(dir.path(), QStringLiteral("page"), 50, QSize(5000, 3500), 95);
  const QStringList camera = makeFiles(dir.path(), QStringLiteral("camera"), 200, QSize(4000, 3000), 90);
  if (large.isEmpty() || camera.isEmpty()) return 1;
  const QString work = dir.filePath(QStringLiteral("thumbs"));
  QDir().mkpath(work);

  const auto ourCheckRun = [&] {
    QElapsedTimer t;
    t.start();
    for (const QString& f : large) {
      if (!CheckFile(f)) return qint64(-1);
    }
    return t.nsecsElapsed();
  };
  const auto refCheckRun = [&] { return djpegOver(large, {"-grayscale", "-scale", "1/8"}); };
  const auto ourThumbsRun = [&] {
    // Fresh copies each run (not timed): the builder replaces its file.
    QStringList copies;
    for (const QString& f : camera) {
      const QString c = work + u'/' + QFileInfo(f).fileName();
      QFile::remove(c);
      if (!QFile::copy(f, c)) return qint64(-1);
      copies << c;
    }
    ::sync();  // the copies' write-back must not run during the timed part
    QElapsedTimer t;
    t.start();
    for (const QString& c : copies) {
      if (!CreateThumbImage(c)) return qint64(-1);
    }
    return t.nsecsElapsed();
  };
  const auto refThumbsRun = [&] { return djpegOver(camera, {"-scale", "1/8"}); };
  constexpr int kRuns = 5;
  // Ours and the reference alternate, so both see the same machine load.
  qint64 ourCheck = -1, refCheck = -1, ourThumbs = -1, refThumbs = -1;
  for (int run = 0; run < kRuns; ++run) {
    ac::bench::keepBest(ourCheck, ourCheckRun());
    ac::bench::keepBest(refCheck, refCheckRun());
    ac::bench::keepBest(ourThumbs, ourThumbsRun());
    ac::bench::keepBest(refThumbs, refThumbsRun());
  }
  if (ourCheck <= 0 || refCheck <= 0 || ourThumbs <= 0 || refThumbs <= 0) {
    std::fprintf(stderr, "benchmark failed\n");
    return 1;
  }
  const auto ms = [](qint64 ns) { return double(ns) / 1e6; };
  std::printf("check      (50 files 5000x3500):   ours %8.1f ms   djpeg -grayscale -scale 1/8 %8.1f ms\n", ms(ourCheck), ms(refCheck));
  std::printf("thumbnails (200 files 4000x3000):  ours %8.1f ms   djpeg -scale 1/8            %8.1f ms\n", ms(ourThumbs), ms(refThumbs));
  std::printf("ratio check %.3f (goal <= 1.1), ratio thumbnails %.3f (goal <= 1.2)\n", double(ourCheck) / double(refCheck),
              double(ourThumbs) / double(refThumbs));
  return 0;
}
