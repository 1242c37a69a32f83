// Speed of the retoucher's full-size road against libjpeg-turbo's tools
// doing the same decoding and encoding of the same photo:
//   ours:      load a 24-MP photo, straighten it by 5 degrees, apply a colour
//              correction and save it at quality 99 (replacing a file)
//   reference: djpeg photo.jpg > photo.ppm; cjpeg -quality 99 photo.ppm > out.jpg
// One thread on both sides. Each side runs five times, alternating with the
// other; the best run counts. The ratio ours / reference is printed last
// (goal: <= 2.0).
#include "platform/System.h"
#include "retoucher/RetouchPhoto.h"
#include "retoucher/RetouchRules.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// A photo-like picture: gradients with some texture.
QImage PhotoLike(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int t = ((x * 7 + y * 13) ^ (x * y >> 6)) & 31;
      row[x] = qRgb((x * 255 / w + t) & 255, (y * 255 / h + 40) & 255, ((x + y) * 255 / (w + h) + t * 2) & 255);
    }
  }
  return img;
}

bool Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  ac::KeepFreedPictureMemory();  // as the program does at start
  QApplication app(argc, argv);  // the straighten draws with QPainter
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  const std::string photo = dir.filePath(QStringLiteral("photo.jpg")).toStdString();
  const std::string ppm = dir.filePath(QStringLiteral("photo.ppm")).toStdString();
  const std::string refOut = dir.filePath(QStringLiteral("ref.jpg")).toStdString();
  const QString ourOut = dir.filePath(QStringLiteral("ours.jpg"));
  std::printf("making a 6000 x 4000 photo...\n");
  {
    QFile f(QString::fromStdString(photo));
    if (!f.open(QIODevice::WriteOnly) || f.write(ac::retouch::EncodeJpegFile(PhotoLike(6000, 4000), 92)) <= 0) return 1;
  }
  QFile::copy(QString::fromStdString(photo), ourOut);

  const auto ours = [&]() -> qint64 {
    QElapsedTimer t;
    t.start();
    ac::retouch::CRetouchPhoto p;
    if (!p.Load(QString::fromStdString(photo))) return -1;
    // The straighten of the dialog: slider 100 (5 degrees) on the fitted view.
    const ac::retouch::Fit fit = ac::retouch::ComputeFit(p.Width(), p.Height(), 640, 640);
    p.Straighten(5.0f, ac::retouch::StraightenFor(fit.viewWidth, fit.viewHeight, 5.0f).scale);
    p.Colour(-40);
    const QByteArray jpeg = p.Encode(99);
    if (jpeg.isEmpty() || !ac::retouch::ReplaceFileContents(ourOut, jpeg)) return -1;
    return t.nsecsElapsed();
  };
  const auto reference = [&]() -> qint64 {
    QElapsedTimer t;
    t.start();
    if (!Run({"djpeg", "-outfile", ppm, photo})) return -1;
    if (!Run({"cjpeg", "-quality", "99", "-outfile", refOut, ppm})) return -1;
    return t.nsecsElapsed();
  };
  qint64 bestOurs = -1, bestRef = -1;
  for (int run = 0; run < 5; ++run) {
    const qint64 o = ours(), r = reference();
    if (o < 0 || r < 0) {
      std::fprintf(stderr, "a run failed\n");
      return 1;
    }
    if (bestOurs < 0 || o < bestOurs) bestOurs = o;
    if (bestRef < 0 || r < bestRef) bestRef = r;
  }
  std::printf("retoucher load + straighten + colour + save q99: %.1f ms\n", bestOurs / 1e6);
  std::printf("djpeg + cjpeg -quality 99:                      %.1f ms\n", bestRef / 1e6);
  std::printf("retouch ratio: %.2f (goal <= 2.0)\n", double(bestOurs) / double(bestRef));
  return 0;
}
