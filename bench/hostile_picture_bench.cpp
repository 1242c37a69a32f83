// Metafiles holding huge pictures in their bitmap records, as a hostile or
// careless file brings them: one 8000 x 8000 PNG record, twenty of them (the
// same picture), twelve different 8000 x 8000 PNG records, one 16000 x 16000
// PNG record and one progressive 8000 x 8000 JPEG record, each drawn
// 100 x 100 in its metafile. Each metafile file is drawn twice (a page of
// 800 x 800 and its thumbnail) and rasterized once through the program's
// file roads, in a process of its own, whose peak memory (as the process
// reads its own: a forked child's ru_maxrss would count this process's size
// at the fork, the pictures' files it holds) and CPU time are printed. The
// metafiles are made before, so that the process does only the drawing's
// work.
//
// References, measured in the same run with alternating rounds; the three
// children of a round run on one core (the one this process is on when the
// round begins): the cores of a virtual machine differ in speed by as much
// as a third, and a ratio of two runs on two of them says nothing of the
// work:
//  - the same metafiles whose records hold the picture already at the
//    largest size it is drawn (800 x 800): the drawing's own work;
//  - each different record's picture file decoded once, alone, by the same
//    decoder at the size it is drawn (800 x 800): the least any drawing of
//    the metafile must spend. Its ratio is printed for each metafile and,
//    for the worst of the goal's (the twelve different records and the
//    16000 x 16000 record), last (the goal: 1.3).
//
//   hostile_picture_bench              every case and its references
//   hostile_picture_bench draw FILE    the metafile drawn (a child process)
//   hostile_picture_bench decode FILE...
//                                      each picture file decoded once at the
//                                      size it is drawn (a child process)
#include "bench/BenchSupport.h"
#include "model/emf/DrawEMF.h"
#include "platform/System.h"
#include "services/image/PictureDecode.h"
#include "tests/support/EmfBuilder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

QByteArray Be32(uint32_t v) {
  QByteArray out(4, Qt::Uninitialized);
  qToBigEndian(v, out.data());
  return out;
}

QByteArray Chunk(const char* type, const QByteArray& body) {
  const QByteArray typed = QByteArray(type, 4) + body;
  return Be32(uint32_t(body.size())) + typed +
         Be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
}

// An 8-bit RGB PNG of side x side pixels, a soft gradient (its green
// channel given by tint), compressed as it is made (no row held beyond the
// one being written).
QByteArray GradientPng(int side, int tint = 160) {
  z_stream z{};
  deflateInit(&z, 9);
  QByteArray idat;
  std::vector<uint8_t> row(size_t(1 + 3 * side));
  std::vector<uint8_t> out(1 << 16);
  for (int y = 0; y < side; ++y) {
    row[0] = 0;
    for (int x = 0; x < side; ++x) {
      row[size_t(1 + 3 * x)] = uint8_t(40 + y * 120 / side);
      row[size_t(2 + 3 * x)] = uint8_t(tint);
      row[size_t(3 + 3 * x)] = uint8_t(60 + x * 100 / side);
    }
    z.next_in = row.data();
    z.avail_in = uInt(row.size());
    const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, flush);
      idat.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - z.avail_out));
    } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
  }
  deflateEnd(&z);
  QByteArray ihdr = Be32(uint32_t(side)) + Be32(uint32_t(side));
  ihdr += QByteArray("\x08\x02\x00\x00\x00", 5);
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", idat) + Chunk("IEND", {});
}

// A progressive JPEG of side x side pixels with a camera photo's detail
// (gradients and fine texture), quality 90.
QByteArray ProgressiveJpeg(int side) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = JDIMENSION(side);
  c.image_height = JDIMENSION(side);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(3 * side));
  uint32_t seed = 7;
  while (c.next_scanline < c.image_height) {
    const int y = int(c.next_scanline);
    for (int x = 0; x < side; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = int(seed >> 28);
      row[size_t(3 * x)] = uint8_t(std::min(255, 30 + y * 150 / side + grain));
      row[size_t(3 * x + 1)] = uint8_t(std::min(255, 90 + ((x / 37 + y / 53) % 7) * 12 + grain));
      row[size_t(3 * x + 2)] = uint8_t(std::min(255, 50 + x * 140 / side + grain));
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  QByteArray out(reinterpret_cast<const char*>(mem), qsizetype(size));
  free(mem);
  return out;
}

QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, 90);
  return bytes;
}

QByteArray ReadAll(const char* path) {
  QFile f(QString::fromLocal8Bit(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A metafile of count records drawing the pictures in turn, each declaring
// itself side x side.
QByteArray Metafile(uint32_t compression, int side, int count, const std::vector<QByteArray>& pictures) {
  ac::test::EmfBuilder b(100, 100);
  for (int i = 0; i < count; ++i)
    b.stretchPictureFile(0, 0, 100, 100, side, side, compression, pictures[size_t(i) % pictures.size()]);
  return b.done();
}

// The peak resident size of this process in kB, printed last by a child
// for its parent.
long OwnPeakKb() { return long(ac::bench::ResidentMb("VmHWM:") * 1024); }

// The child's work: one metafile file drawn twice and rasterized once, or
// each picture file decoded once at the size it is drawn; then its peak.
int ChildWork(int argc, char** argv) {
  if (std::strcmp(argv[1], "decode") == 0) {
    qint64 pixels = 0;
    for (int i = 2; i < argc; ++i)
      pixels += qint64(ac::DecodePictureData(ReadAll(argv[i]), QSize(800, 800), QImage::Format_RGB32).image.width());
    std::printf("%lld\npeak %ld\n", static_cast<long long>(pixels), OwnPeakKb());
    return 0;
  }
  const QString path = QString::fromLocal8Bit(argv[2]);
  for (const int side : {800, 120}) {
    QImage page(side, side, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter p(&page);
    DrawEMF(&p, path, 1, QRect(0, 0, side, side));
    p.end();
  }
  const QImage raster = RasterizeEMF(path);
  std::printf("%lld\npeak %ld\n", static_cast<long long>(raster.width()), OwnPeakKb());
  return 0;
}

using Usage = ac::bench::ChildUsage;

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc >= 3) {
    ac::KeepFreedPictureMemory();  // as the program does at start
    QGuiApplication app(argc, argv);
    return ChildWork(argc, argv);
  }
  QGuiApplication app(argc, argv);

  QTemporaryDir dir;
  struct Case {
    const char* name;
    QStringList files;
    QString reference;
    uint32_t compression;
    int side, count;
    bool goal;  // one of the files the 1.3 goal is set for
  };
  QImage drawn(800, 800, QImage::Format_RGB32);
  drawn.fill(QColor(100, 160, 120));
  auto write = [&dir](const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  };
  const QString png8000 = write("8000.png", GradientPng(8000));
  QStringList twelve;
  for (int i = 0; i < 12; ++i) twelve << write(QStringLiteral("8000-%1.png").arg(i), GradientPng(8000, 100 + 10 * i));
  const QString png16000 = write("16000.png", GradientPng(16000));
  const QString jpeg8000 = write("8000.jpg", ProgressiveJpeg(8000));
  const QString pngRef = write("ref.png", Encoded(drawn, "PNG"));
  const QString jpegRef = write("ref.jpg", Encoded(drawn, "JPEG"));
  const Case cases[] = {
      {"one 8000 x 8000 PNG record", {png8000}, pngRef, 5, 8000, 1, false},
      {"twenty 8000 x 8000 PNG records", {png8000}, pngRef, 5, 8000, 20, false},
      {"twelve different 8000 x 8000 PNG records", twelve, pngRef, 5, 8000, 12, true},
      {"one 16000 x 16000 PNG record", {png16000}, pngRef, 5, 16000, 1, true},
      {"one progressive 8000 x 8000 JPEG record", {jpeg8000}, jpegRef, 4, 8000, 1, false},
  };
  const QString self = QCoreApplication::applicationFilePath();
  const auto readFiles = [](const QStringList& files) {
    std::vector<QByteArray> bytes;
    for (const QString& f : files) bytes.push_back(ReadAll(QFile::encodeName(f).constData()));
    return bytes;
  };
  std::printf("load before: %s", qPrintable(QString::fromLatin1(ReadAll("/proc/loadavg"))));
  double ours = 0, drawnSize = 0, worst = 0;
  const char* worstCase = "";
  for (const Case& c : cases) {
    const QString hostile = write(QStringLiteral("hostile.emf"), Metafile(c.compression, c.side, c.count, readFiles(c.files)));
    const QString atDrawnSize =
        write(QStringLiteral("drawn.emf"), Metafile(c.compression, 800, c.count, readFiles({c.reference})));
    // Alternating rounds (three: a round the machine disturbs does not decide);
    // the least CPU time and the most memory of each are kept.
    Usage best{1e9, 0}, bestRef{1e9, 0}, bestOnce{1e9, 0};
    const auto keep = [](Usage& into, const Usage& u) {
      into = {std::min(into.cpuSeconds, u.cpuSeconds), std::max(into.peakKb, u.peakKb)};
    };
    QStringList differentFiles = c.files;
    differentFiles.removeDuplicates();
    for (int round = 0; round < 3; ++round) {
      const int cpu = sched_getcpu();
      keep(best, ac::bench::RunChildProcess(self, {QStringLiteral("draw"), hostile}, cpu));
      keep(bestRef, ac::bench::RunChildProcess(self, {QStringLiteral("draw"), atDrawnSize}, cpu));
      keep(bestOnce, ac::bench::RunChildProcess(self, QStringList{QStringLiteral("decode")} + differentFiles, cpu));
    }
    const double ratio = bestOnce.cpuSeconds > 0 ? best.cpuSeconds / bestOnce.cpuSeconds : 0.0;
    std::printf("%-42s %6.2f s CPU %5ld MB peak | at drawn size %5.2f s %4ld MB | decoded once %5.2f s %4ld MB %5.2fx\n",
                c.name, best.cpuSeconds, best.peakKb / 1024, bestRef.cpuSeconds, bestRef.peakKb / 1024,
                bestOnce.cpuSeconds, bestOnce.peakKb / 1024, ratio);
    std::fflush(stdout);
    ours += best.cpuSeconds;
    drawnSize += bestRef.cpuSeconds;
    if (c.goal && ratio > worst) worst = ratio, worstCase = c.name;
  }
  std::printf("load after: %s", qPrintable(QString::fromLatin1(ReadAll("/proc/loadavg"))));
  std::printf("CPU time against the pictures at their drawn size: %.2f\n", drawnSize > 0 ? ours / drawnSize : 0.0);
  // The goal holds for each of its metafiles: the worst one is the figure.
  std::printf("CPU time against decoding each record once, the worst of the goal's metafiles (%s): %.2f\n",
              worstCase, worst);
  return 0;
}
