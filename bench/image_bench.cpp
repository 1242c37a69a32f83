// Speed of the order-file check and of the thumbnail builder, one file after
// another and on the worker pool, against references doing the same work:
//   check:      CheckFile over 50 large JPEG files: grey decode at 1/8 scale of every row.
//               Reference: the same decode with bare libjpeg-turbo in this process (one
//               thread), and djpeg -grayscale -scale 1/8 run by xargs -P on as many cores.
//   thumbnails: CreateThumbImage over 200 camera-sized JPEG files (100 pixels on the longer side).
//               Reference: vipsthumbnail -s 100 over all files in one process on one thread,
//               and vipsthumbnail run by xargs -P on as many cores.
// Each side runs five times, alternating with the others; the best run counts. Every ratio is
// printed; the last line holds the goal: on the pool at most 0.3 of the single-threaded reference.
#include "model/graphics/ImageHelpers.h"
#include "model/graphics/ThumbList.h"
#include "platform/System.h"
#include "services/core/WorkerPool.h"
#include "services/image/CheckList.h"
#include "services/image/JpegCheck.h"
#include "bench/BenchSupport.h"
#include "services/image/JpegCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <csetjmp>
#include <functional>
#include <cstdio>
#include <jpeglib.h>
#include <string>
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

// Runs a shell command line; false when it fails.
bool runShell(const std::string& line) {
  const char* argv[] = {"sh", "-c", line.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string quoted(const QString& s) { return "'" + s.toStdString() + "'"; }

// A file list for xargs, one name a line.
QString writeList(const QString& folder, const QString& name, const QStringList& files) {
  const QString path = folder + u'/' + name;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(files.join(u'\n').toLocal8Bit() + '\n');
  return path;
}

qint64 timedShell(const std::string& line) {
  QElapsedTimer t;
  t.start();
  if (!runShell(line)) {
    std::fprintf(stderr, "failed: %s\n", line.c_str());
    return -1;
  }
  return t.nsecsElapsed();
}

// The check's decoding with bare libjpeg-turbo: grey at 1/8 scale, every row.
struct BareError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

bool bareCheckDecode(const QString& path) {
  FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
  if (!file) return false;
  jpeg_decompress_struct cinfo;
  BareError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<BareError*>(c->err)->jump, 1); };
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_GRAYSCALE;
  cinfo.scale_num = 1;
  cinfo.scale_denom = 8;
  jpeg_start_decompress(&cinfo);
  JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, cinfo.output_width, 64);
  while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, rows, 64);
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  return true;
}


}  // namespace

int main(int argc, char** argv) {
  ac::KeepFreedPictureMemory();  // as the program does at start
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  std::printf("making files...\n");
  const QStringList large = makeFiles(dir.path(), QStringLiteral("page"), 50, QSize(5000, 3500), 95);
  const QStringList camera = makeFiles(dir.path(), QStringLiteral("camera"), 200, QSize(4000, 3000), 90);
  if (large.isEmpty() || camera.isEmpty()) return 1;
  const QString work = dir.filePath(QStringLiteral("thumbs"));
  const QString vipsOut = dir.filePath(QStringLiteral("vips"));
  QDir().mkpath(work);
  QDir().mkpath(vipsOut);
  const unsigned cores = ac::WorkerCount();
  const std::string largeList = quoted(writeList(dir.path(), QStringLiteral("large.txt"), large));
  const std::string cameraList = quoted(writeList(dir.path(), QStringLiteral("camera.txt"), camera));
  const std::string vipsOutput = quoted(vipsOut + QStringLiteral("/%s.jpg"));
  // Files a vipsthumbnail process takes in the parallel run: the list split evenly over the cores.
  const int perProcess = int((camera.size() + int(cores) - 1) / int(cores));

  const auto timed = [](const std::function<bool()>& run) {
    QElapsedTimer t;
    t.start();
    return run() ? t.nsecsElapsed() : qint64(-1);
  };
  const auto ourCheckRun = [&] {
    return timed([&] {
      for (const QString& f : large)
        if (!CheckFile(f)) return false;
      return true;
    });
  };
  const auto poolCheckRun = [&] { return timed([&] { return ac::CheckFiles(large); }); };
  const auto refCheckRun = [&] {
    return timed([&] {
      for (const QString& f : large)
        if (!bareCheckDecode(f)) return false;
      return true;
    });
  };
  const auto peerCheckRun = [&] {
    return timedShell("xargs -P " + std::to_string(cores) + " -n 1 djpeg -grayscale -scale 1/8 -outfile /dev/null < " + largeList);
  };
  // Fresh copies each run (not timed): the builder replaces its files.
  const auto freshCopies = [&](QStringList* copies) {
    for (const QString& f : camera) {
      const QString c = work + u'/' + QFileInfo(f).fileName();
      QFile::remove(c);
      if (!QFile::copy(f, c)) return false;
      *copies << c;
    }
    ::sync();  // the copies' write-back must not run during the timed part
    return true;
  };
  const auto ourThumbsRun = [&] {
    QStringList copies;
    if (!freshCopies(&copies)) return qint64(-1);
    return timed([&] {
      for (const QString& c : copies)
        if (!CreateThumbImage(c)) return false;
      return true;
    });
  };
  const auto poolThumbsRun = [&] {
    QStringList copies;
    if (!freshCopies(&copies)) return qint64(-1);
    return timed([&] { return ac::CreateThumbImages(copies); });
  };
  const auto refThumbsRun = [&] {
    return timedShell("VIPS_CONCURRENCY=1 xargs -n " + std::to_string(camera.size()) + " vipsthumbnail -s 100 -o " +
                      vipsOutput + " < " + cameraList);
  };
  const auto peerThumbsRun = [&] {
    return timedShell("VIPS_CONCURRENCY=1 xargs -P " + std::to_string(cores) + " -n " + std::to_string(perProcess) +
                      " vipsthumbnail -s 100 -o " + vipsOutput + " < " + cameraList);
  };
  constexpr int kRuns = 5;
  // All sides alternate, so that all see the same machine load.
  qint64 ourCheck = -1, poolCheck = -1, refCheck = -1, peerCheck = -1;
  qint64 ourThumbs = -1, poolThumbs = -1, refThumbs = -1, peerThumbs = -1;
  for (int run = 0; run < kRuns; ++run) {
    ac::bench::keepBest(ourCheck, ourCheckRun());
    ac::bench::keepBest(poolCheck, poolCheckRun());
    ac::bench::keepBest(refCheck, refCheckRun());
    ac::bench::keepBest(peerCheck, peerCheckRun());
    ac::bench::keepBest(ourThumbs, ourThumbsRun());
    ac::bench::keepBest(poolThumbs, poolThumbsRun());
    ac::bench::keepBest(refThumbs, refThumbsRun());
    ac::bench::keepBest(peerThumbs, peerThumbsRun());
  }
  for (qint64 t : {ourCheck, poolCheck, refCheck, peerCheck, ourThumbs, poolThumbs, refThumbs, peerThumbs}) {
    if (t <= 0) {
      std::fprintf(stderr, "benchmark failed\n");
      return 1;
    }
  }
  const auto ms = [](qint64 ns) { return double(ns) / 1e6; };
  const auto ratio = [](qint64 a, qint64 b) { return double(a) / double(b); };
  std::printf("check (50 files 5000x3500):\n");
  std::printf("  ours, one thread        %8.1f ms   libjpeg-turbo in process, one thread %8.1f ms   ratio %.3f\n",
              ms(ourCheck), ms(refCheck), ratio(ourCheck, refCheck));
  std::printf("  ours, pool of %2u        %8.1f ms   xargs -P %u djpeg -grayscale -scale 1/8 %8.1f ms   ratio %.3f\n", cores,
              ms(poolCheck), cores, ms(peerCheck), ratio(poolCheck, peerCheck));
  std::printf("thumbnails (200 files 4000x3000):\n");
  std::printf("  ours, one thread        %8.1f ms   vipsthumbnail -s 100, one thread     %8.1f ms   ratio %.3f\n",
              ms(ourThumbs), ms(refThumbs), ratio(ourThumbs, refThumbs));
  std::printf("  ours, pool of %2u        %8.1f ms   xargs -P %u vipsthumbnail -s 100      %8.1f ms   ratio %.3f\n", cores,
              ms(poolThumbs), cores, ms(peerThumbs), ratio(poolThumbs, peerThumbs));
  std::printf("pool against the single-threaded reference (goal <= 0.3): check %.3f, thumbnails %.3f\n",
              ratio(poolCheck, refCheck), ratio(poolThumbs, refThumbs));
  return 0;
}
