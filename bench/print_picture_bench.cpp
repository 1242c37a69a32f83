// Peak memory of a large PNG or GIF background drawn at print size, as the
// order draws it: an 8000 x 8000 picture loaded for an A4 spread at 300 dpi
// (5000 x 3500: LoadDrawBitmap, then drawn twice, the second time loading
// it again), in a process of its own whose peak resident size (VmHWM, as
// the process reads its own) is printed. The pictures: a plain PNG, an
// interlaced PNG, a plain and an interlaced GIF; the interlaced GIF also
// into 7000 x 4900.
//
// Reference, measured in the same run: the plain PNG drawn the same way,
// whose rows come in order and are reduced a band at a time; what each
// picture holds beyond it is what its own read holds. The ratio of the
// worst picture's peak to the reference's at the same size is printed last.
//
//   print_picture_bench                  every case and the reference
//   print_picture_bench draw FILE W H    the background drawn (a child process)
#include "bench/BenchSupport.h"
#include "model/page/ImageObj.h"
#include "model/page/ObjControl.h"
#include "model/page/PageEditor.h"
#include "model/render/PhotoDraw.h"
#include "platform/System.h"
#include "tests/support/LargePictures.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The child's work: the background loaded and drawn into a spread, then
// drawn again; its peak in kB.
int DrawBackground(const QString& path, QSize spread) {
  CImageObj bg;
  bg.m_dwImageType = IMAGETYPE_BG_LEFT;
  bg.m_rtLayout = bg.m_rtImage = RECT{0, 0, spread.width(), spread.height()};
  bg.m_strPath = path;
  QImage page(spread, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter p(&page);
  DrawBitmap loaded = LoadDrawBitmap(bg);
  if (!loaded.bitmap) return 1;
  const int first = DrawImageObj(bg, &p, 1, DRAW_COMPOSITION, 0, spread.width(), spread.height(), nullptr, false,
                                 nullptr, &loaded);
  loaded = DrawBitmap();
  const int second =
      DrawImageObj(bg, &p, 1, DRAW_COMPOSITION, 0, spread.width(), spread.height(), nullptr, false, nullptr, nullptr);
  p.end();
  if (first != 1 || second != 1) return 1;
  std::printf("peak %ld\n", long(ac::bench::ResidentMb("VmHWM:") * 1024));
  return 0;
}

// The child's peak in kB.
long RunChild(const QString& self, const QString& file, QSize spread) {
  return ac::bench::RunChildProcess(self, {QStringLiteral("draw"), file, QString::number(spread.width()),
                                           QString::number(spread.height())})
      .peakKb;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 5 && std::strcmp(argv[1], "draw") == 0) {
    ac::KeepFreedPictureMemory();  // as the program does at start
    QGuiApplication app(argc, argv);
    return DrawBackground(QString::fromLocal8Bit(argv[2]), QSize(std::atoi(argv[3]), std::atoi(argv[4])));
  }
  QGuiApplication app(argc, argv);
  QTemporaryDir dir;
  const auto write = [&dir](const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::exit(1);
    std::printf("%-22s %8lld kB\n", name, static_cast<long long>(bytes.size() / 1024));
    return path;
  };
  constexpr int kSide = 8000;
  const QString plainPng = write("plain.png", ac::test::QuarterPng({kSide, kSide, 8, 2, false}));
  const QString interlacedPng = write("interlaced.png", ac::test::QuarterPng({kSide, kSide, 8, 2, true}));
  const QString plainGif = write("plain.gif", ac::test::QuarterGif(kSide, kSide, false));
  const QString interlacedGif = write("interlaced.gif", ac::test::QuarterGif(kSide, kSide, true));
  struct Case {
    const char* name;
    QString file;
    QSize spread;
  };
  const QSize a4(5000, 3500), large(7000, 4900);
  const Case cases[] = {
      {"interlaced PNG", interlacedPng, a4},
      {"plain GIF", plainGif, a4},
      {"interlaced GIF", interlacedGif, a4},
      {"interlaced GIF", interlacedGif, large},
  };
  const QString self = QCoreApplication::applicationFilePath();
  // The most of three rounds each: the peak does not vary with the machine's load.
  const auto peakOf = [&self](const QString& file, QSize spread) {
    long most = 0;
    for (int round = 0; round < 3; ++round) most = std::max(most, RunChild(self, file, spread));
    return most;
  };
  const long referenceA4 = peakOf(plainPng, a4), referenceLarge = peakOf(plainPng, large);
  std::printf("%-16s into %4d x %4d: %5ld MB peak (reference)\n", "plain PNG", a4.width(), a4.height(),
              referenceA4 / 1024);
  std::printf("%-16s into %4d x %4d: %5ld MB peak (reference)\n", "plain PNG", large.width(), large.height(),
              referenceLarge / 1024);
  double worst = 0;
  const char* worstCase = "";
  for (const Case& c : cases) {
    const long reference = c.spread == a4 ? referenceA4 : referenceLarge;
    const long peak = peakOf(c.file, c.spread);
    const double ratio = double(peak) / double(reference);
    std::printf("%-16s into %4d x %4d: %5ld MB peak, %.2fx the plain PNG's\n", c.name, c.spread.width(),
                c.spread.height(), peak / 1024, ratio);
    std::fflush(stdout);
    if (ratio > worst) worst = ratio, worstCase = c.name;
  }
  std::printf("Peak memory against the plain PNG drawn the same way, the worst picture (%s): %.2f\n", worstCase,
              worst);
  return 0;
}
