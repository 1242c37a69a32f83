// The memory the pictures of a page hold, against the decode budget all
// threads share (1 GiB): each case runs in a process of its own, whose peak
// resident size (what `/usr/bin/time -v` reports) is read when it ends.
//   edit and page: a 16000 x 16000 PNG photo (976 MB decoded) loaded as the
//                  open road loads it, its edit copy for the screen, while a
//                  page drawing loads it for its frame on another thread;
//   two pages:     two page drawings load such a photo for their frames at
//                  once;
//   metafile JPEG: an 812-byte metafile whose bitmap record holds a
//                  progressive JPEG declaring 8000 x 8000 pixels, played;
//   metafile PNG:  a metafile whose bitmap record holds an 8000 x 8000 PNG
//                  (about 250 KB), played.
// The reference is the decode budget plus a fixed margin of 256 MB for the
// program, Qt and the pictures kept at their frames' sizes. The metafile
// cases also give their playing time against the playback's time budget
// (10 s). The pictures are made once into the build folder.
// Then the thumbnails of hostile picture files, as the photo picker's
// thumbnail engine builds one (CThumbnailEngine::BuildJob, a box of 90 x 90),
// each file in a process of its own: one-bit PNG files of 16000 x 16000 and
// of 8000 x 8000 (interlaced) in a few kilobytes, 8000 x 8000 PNG and GIF
// pictures of four flat quarters (8 and 16 bits, interlaced), files far too
// short for the picture they declare (PNG, GIF, BMP, a progressive JPEG of
// 16000 x 16000), a progressive JPEG declaring 6000 x 6000 in 600 bytes, and
// the metafiles above drawn at the thumbnail's size. Each peak is printed
// with what it holds above the same process that makes no thumbnail, against
// 64 MB. Prints the ratio of the largest peak of the pictures of a page to
// the reference last.
//   picture_memory_bench
#include "model/emf/DrawEMF.h"
#include "model/page/ImageObj.h"
#include "model/page/PhotoServices.h"
#include "model/render/PhotoDraw.h"
#include "photos/ThumbnailEngine.h"
#include "platform/Prompter.h"
#include "services/image/DecodeLimits.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/LargePictures.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

namespace {

constexpr double kMarginMB = 256;
constexpr int kPhotoSide = 16000;
constexpr int kEmfPictureSide = 8000;

QString folder() { return QStringLiteral(ALBUMCRAFT_BINARY_DIR "/bench_pictures"); }
QString photoPath() { return folder() + QStringLiteral("/photo16000.png"); }
QString emfJpegPath() { return folder() + QStringLiteral("/progressive8000.emf"); }
QString emfPngPath() { return folder() + QStringLiteral("/png8000.emf"); }

// What a thumbnail of a hostile picture file may hold, above the process that makes none.
constexpr double kThumbnailGoalMB = 64;

// The hostile picture files whose thumbnails are made; a metafile (no
// bytes) is one of those above, drawn at the thumbnail's size.
struct HostileFile {
  const char* name;
  QString path;
  std::function<QByteArray()> bytes;
};

const std::vector<HostileFile>& hostileFiles() {
  using namespace ac::test;
  const auto at = [](const char* file) { return folder() + QStringLiteral("/hostile/") + QLatin1String(file); };
  static const std::vector<HostileFile> files = {
      {"1-bit PNG 16000^2", at("bits16000.png"), [] { return FlatPng(16000, 16000, Qt::green); }},
      {"1-bit PNG 8000^2 interlaced", at("bits8000i.png"), [] { return FlatPng(8000, 8000, Qt::green, false, true); }},
      {"PNG 8000^2", at("quarters8000.png"), [] { return QuarterPng({.width = 8000, .height = 8000}); }},
      {"16-bit PNG 8000^2 interlaced", at("deep8000i.png"),
       [] { return QuarterPng({.width = 8000, .height = 8000, .depth = 16, .interlaced = true}); }},
      {"GIF 8000^2", at("quarters8000.gif"), [] { return QuarterGif(8000, 8000); }},
      {"GIF 8000^2 interlaced", at("quarters8000i.gif"), [] { return QuarterGif(8000, 8000, true); }},
      {"PNG 8000^2, 1 row", at("short8000.png"), [] { return FlatPng(8000, 8000, Qt::green, true, false, 1); }},
      {"GIF 8000^2, 1 pixel", at("tiny8000.gif"), [] { return TinyGif(8000, 8000); }},
      {"BMP 8000^2, header", at("header8000.bmp"), [] { return BmpHeaderOnly(8000, 8000); }},
      {"progressive JPEG 16000^2", at("prog16000.jpg"),
       [] { return WithDeclaredSize(MakeJpeg(JpegShape{.width = 16, .height = 16, .progressive = true}), 16000, 16000); }},
      {"progressive JPEG 6000^2", at("prog6000.jpg"),
       [] { return WithDeclaredSize(MakeJpeg(JpegShape{.width = 16, .height = 16, .progressive = true}), 6000, 6000); }},
      {"metafile, JPEG record", emfJpegPath(), nullptr},
      {"metafile, PNG record", emfPngPath(), nullptr},
  };
  return files;
}

QByteArray encoded(const QImage& image, const char* format, bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setProgressiveScanWrite(progressive);
  if (!writer.write(image)) std::printf("cannot write a %s picture\n", format);
  return bytes;
}

// A picture of one colour with a band of another: compresses as a flat
// picture does.
QImage flatPicture(int side) {
  QImage image(side, side, QImage::Format_RGB32);
  if (image.isNull()) return image;
  image.fill(qRgb(40, 120, 200));
  QPainter(&image).fillRect(0, side / 3, side, side / 3, QColor(200, 60, 40));
  return image;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The metafile of one bitmap record holding a picture file, drawn over 100 x 100.
QByteArray metafileWith(const QByteArray& file, uint32_t compression, int side) {
  ac::test::EmfBuilder b;
  b.stretchPictureFile(0, 0, 100, 100, side, side, compression, file);
  return b.done();
}

// Makes the files the cases read (in a process of their own: the photo is
// made in memory).
bool makeFiles() {
  QDir().mkpath(folder());
  if (!QFileInfo::exists(photoPath())) {
    const QImage photo = flatPicture(kPhotoSide);
    if (photo.isNull() || !writeFile(photoPath(), encoded(photo, "PNG"))) return false;
  }
  if (!QFileInfo::exists(emfJpegPath())) {
    // A small progressive JPEG whose frame header declares 8000 x 8000.
    QByteArray jpeg = encoded(flatPicture(16), "JPEG", true);
    for (qsizetype at = 0; at + 9 < jpeg.size(); ++at) {
      if (uchar(jpeg[at]) == 0xFF && uchar(jpeg[at + 1]) == 0xC2) {
        jpeg[at + 5] = char(kEmfPictureSide >> 8), jpeg[at + 6] = char(kEmfPictureSide & 0xFF);
        jpeg[at + 7] = char(kEmfPictureSide >> 8), jpeg[at + 8] = char(kEmfPictureSide & 0xFF);
        break;
      }
    }
    if (!writeFile(emfJpegPath(), metafileWith(jpeg, 4, kEmfPictureSide))) return false;
  }
  if (!QFileInfo::exists(emfPngPath())) {
    const QByteArray png = encoded(flatPicture(kEmfPictureSide), "PNG");
    if (!writeFile(emfPngPath(), metafileWith(png, 5, kEmfPictureSide))) return false;
  }
  QDir().mkpath(folder() + QStringLiteral("/hostile"));
  for (const HostileFile& f : hostileFiles())
    if (f.bytes && !QFileInfo::exists(f.path) && !writeFile(f.path, f.bytes())) return false;
  return true;
}

// The thumbnail of a hostile file, as the picker's engine makes it (none,
// with its reason, is a right answer); a metafile drawn at that size.
void thumbnailOf(const HostileFile& file) {
  const ac::ThumbJob job{file.path, {}, {}, ac::kThumbBox.size()};
  if (!file.bytes) {
    QImage thumb(job.box, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::white);
    QPainter p(&thumb);
    DrawEMF(&p, file.path, 1, QRect(QPoint(0, 0), job.box));
    return;
  }
  const std::atomic<bool> stop{false};
  QString error;
  const std::optional<ac::ThumbResult> made = ac::CThumbnailEngine::BuildJob(job, stop, &error);
  std::printf("  %s\n", made ? qPrintable(QStringLiteral("a thumbnail of %1 x %2").arg(made->image.width()).arg(made->image.height()))
                              : qPrintable(QStringLiteral("no thumbnail: ") + error));
}

// The case numbers of the thumbnails: kFirstThumbnail + the file's index;
// kIdle starts as they do and makes none.
constexpr int kFirstThumbnail = 10;
constexpr int kIdle = 9;

void placePhoto(CImageObj& obj, RECT frame) {
  obj.m_dwImageType = IMAGETYPE_PHOTO;
  obj.m_rtLayout = obj.m_rtImage = frame;
  obj.m_strPath = photoPath();
}

void twoAtOnce(const std::function<void()>& one, const std::function<void()>& other) {
  std::thread worker(other);
  one();
  worker.join();
}

// Runs one case in this process; its time in milliseconds.
qint64 runCase(int which) {
  QElapsedTimer clock;
  clock.start();
  switch (which) {
    case 0: {
      SetEditScreenSize(QSize(1920, 1080));
      CImageObj edit, page;
      placePhoto(edit, RECT{100, 100, 2100, 1600});
      placePhoto(page, RECT{100, 100, 2100, 1600});
      DrawBitmap loaded;
      twoAtOnce([&] { edit.SetBitmapEdit(nullptr, photoPath()); }, [&] { loaded = LoadDrawBitmap(page); });
      if (!edit.m_pbmSrc || !loaded.bitmap) std::printf("  a load failed\n");
      break;
    }
    case 1: {
      CImageObj left, right;
      placePhoto(left, RECT{100, 100, 3100, 2350});
      placePhoto(right, RECT{3300, 100, 6300, 2350});
      DrawBitmap a, b;
      twoAtOnce([&] { a = LoadDrawBitmap(left); }, [&] { b = LoadDrawBitmap(right); });
      if (!a.bitmap || !b.bitmap) std::printf("  a load failed\n");
      break;
    }
    case 2:
    case 3: {
      QImage target(2000, 2000, QImage::Format_ARGB32_Premultiplied);
      target.fill(Qt::white);
      QPainter p(&target);
      DrawEMF(&p, which == 2 ? emfJpegPath() : emfPngPath(), 1, QRect(0, 0, 2000, 2000));
      break;
    }
    case kIdle:
      break;
    default:
      thumbnailOf(hostileFiles()[size_t(which - kFirstThumbnail)]);
      break;
  }
  return clock.elapsed();
}

struct Outcome {
  double peakMB = 0;
  double seconds = 0;
  bool ok = false;
};

// Runs the case in a child process: its peak resident size and time.
Outcome inChild(int which, int argc, char** argv) {
  std::fflush(stdout);  // what this process printed is not the child's to print again
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    QGuiApplication app(argc, argv);
    ac::ScriptedPrompter prompter;  // a refused picture's message goes nowhere
    ac::SetPrompter(&prompter);
    const qint64 ms = which < 0 ? (makeFiles() ? 0 : -1) : runCase(which);
    std::fflush(stdout);
    const ssize_t wrote = ::write(pipeEnds[1], &ms, sizeof ms);
    ::_exit(wrote == sizeof ms && ms >= 0 ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  qint64 ms = -1;
  const bool read = ::read(pipeEnds[0], &ms, sizeof ms) == sizeof ms;
  ::close(pipeEnds[0]);
  int status = 0;
  struct rusage usage {};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return {};
  Outcome out;
  out.ok = read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  out.peakMB = double(usage.ru_maxrss) / 1024.0;  // kilobytes
  out.seconds = double(ms) / 1000.0;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (!inChild(-1, argc, argv).ok) {
    std::printf("the pictures could not be made\n");
    return 1;
  }
  const double budgetMB = double(ac::kDecodeBudgetBytes) / (1024.0 * 1024.0);
  const double referenceMB = budgetMB + kMarginMB;
  const char* names[] = {"edit and page", "two pages", "metafile JPEG", "metafile PNG"};
  double worst = 0;
  for (int which = 0; which < 4; ++which) {
    const Outcome out = inChild(which, argc, argv);
    if (!out.ok) {
      std::printf("%-14s failed\n", names[which]);
      return 1;
    }
    std::printf("%-14s peak %7.0f MB  time %6.2f s%s\n", names[which], out.peakMB, out.seconds,
                which >= 2 ? "  (playback budget 10 s)" : "");
    worst = std::max(worst, out.peakMB);
  }
  // The thumbnails of hostile files, against the same process making none.
  const Outcome idle = inChild(kIdle, argc, argv);
  if (!idle.ok) {
    std::printf("the idle process failed\n");
    return 1;
  }
  std::printf("thumbnails of hostile files (a process making none peaks at %.0f MB):\n", idle.peakMB);
  double worstThumbnail = 0;
  const char* worstName = "";
  for (size_t i = 0; i < hostileFiles().size(); ++i) {
    const Outcome out = inChild(kFirstThumbnail + int(i), argc, argv);
    if (!out.ok) {
      std::printf("%-30s failed\n", hostileFiles()[i].name);
      return 1;
    }
    const double above = std::max(0.0, out.peakMB - idle.peakMB);
    std::printf("%-30s peak %5.0f MB, %5.1f MB above  time %6.2f s\n", hostileFiles()[i].name, out.peakMB, above,
                out.seconds);
    if (above > worstThumbnail) worstThumbnail = above, worstName = hostileFiles()[i].name;
  }
  std::printf("largest thumbnail: %.1f MB above the process (%s), goal <= %.0f MB\n", worstThumbnail, worstName,
              kThumbnailGoalMB);
  std::printf("largest peak %.0f MB against the decode budget + margin %.0f MB: ratio %.2f (goal <= 1.00)\n", worst,
              referenceMB, worst / referenceMB);
  return 0;
}
