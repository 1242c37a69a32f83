// One spread of a landscape book (7204 x 2480) drawn at print size for an
// order and encoded as the order's JPEG: a background, eight camera-sized
// photos (two with masks and an effect) and a QR code. The mask pack is found
// beside the program, as the program finds it.
//
// References, measured in the same run:
//   - what the drawing cannot avoid, on one thread: decoding those photos at
//     the size the page needs (DCT scaling) and encoding the finished page
//     with bare libjpeg-turbo;
//   - libvips composing the same spread (photos shrunk on load and cropped
//     into their frames, laid on the paper, saved as JPEG) on one thread and
//     on every core.
// Ours runs on one thread and on every core. Medians of alternating rounds.
// Prints the peak memory, every ratio, and last the ratio to the floor.
#include <vips/vips.h>  // before Qt, whose keyword macros clash with GLib's headers

#include "model/page/CartItem.h"
#include "model/render/PageDraw.h"
#include "platform/System.h"
#include "services/core/WorkerPool.h"
#include "services/image/JpegCodec.h"
#include "bench/BenchSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>


#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kPageWidth = 7204, kPageHeight = 2480;
constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;
constexpr int kQuality = 95;

// The peak resident memory of this process since the last ResetPeakMemory, in MB (VmHWM).
double PeakMemoryMB() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  double kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
  std::fclose(f);
  return kb / 1024.0;
}

// Starts the peak over from the present resident memory (Linux 4.0 and later).
void ResetPeakMemory() {
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ac::KeepFreedPictureMemory();  // as the program does at start
  if (VIPS_INIT(argv[0])) {
    std::printf("libvips failed to start: %s\n", vips_error_buffer());
    return 1;
  }
  vips_cache_set_max(0);  // every round decodes afresh, as ours does
  QGuiApplication app(argc, argv);
  QTemporaryDir dir;
  const QStringList photos = ac::bench::WritePhotos(dir.path(), 8, kPhotoWidth, kPhotoHeight);
  QImage paper(256, 256, QImage::Format_RGB32);
  paper.fill(qRgb(240, 232, 220));
  const QString bgPath = dir.filePath(QStringLiteral("paper.png"));
  paper.save(bgPath);

  CPageEditorData editor;
  editor.m_PageSize = QSize(kPageWidth / 2, kPageHeight);
  CCartItem page(&editor);
  page.SetBgImage(bgPath, 0, kPageWidth, kPageHeight, RECT{0, 0, kPageWidth / 2, kPageHeight}, true);
  page.SetBgColor(false, 0xF0F0F0);
  // Four frames a page, 2 x 2, each photo cropped into its frame.
  const int fw = 1600, fh = 1100;
  const auto frameX = [&](int i) { return 100 + (i / 4) * (kPageWidth / 2) + (i % 2) * (fw + 100); };
  const auto frameY = [&](int i) { return 100 + ((i / 2) % 2) * (fh + 80); };
  for (int i = 0; i < 8; ++i) {
    auto photo = std::make_unique<CImageObj>();
    const int x = frameX(i);
    const int y = frameY(i);
    photo->m_rtLayout = RECT{x, y, x + fw, y + fh};
    photo->m_rtImage = RECT{x - 67, y, x + fw + 67, y + fh};
    photo->m_strPath = photos[size_t(i)];
    photo->m_dwImageType = IMAGETYPE_PHOTO;
    photo->m_nImageWidth = kPhotoWidth;
    photo->m_nImageHeight = kPhotoHeight;
    if (i < 2) {
      photo->SetMask(3, QStringLiteral("PNG"), RECT{0, 0, 400, 275});
      photo->m_nEffect = 1;
    }
    page.AddObject(std::move(photo));
  }
  auto qr = std::make_unique<CQRCodeObj>();
  qr->m_strURL = QStringLiteral("https://example.com/photobook/order?id=20121212");
  qr->m_rtLayout = RECT{6600, 1900, 7000, 2300};
  qr->CreateQRCode();
  page.AddObject(std::move(qr));

  // The page the drawing paints into, kept from page to page as an order's
  // composition keeps it (a fresh 71 MB buffer would be faulted in page by
  // page each time); the floor encodes the last page drawn.
  QImage drawn(kPageWidth, kPageHeight, QImage::Format_RGB32);
  // Ours: the page drawn and encoded as the order's file.
  const auto ours = [&](unsigned threads, size_t* bytes) {
    ac::SetWorkerLimit(threads);
    double s = 0;
    // On a worker thread, as an order's composition draws (not on the GUI thread).
    std::thread worker([&] {
      const auto start = std::chrono::steady_clock::now();
      {
        QPainter painter(&drawn);
        if (DrawFrame(&editor, &page, &painter, kPageWidth, kPageHeight, 1, DRAW_COMPOSITION, nullptr) != 1) {
          std::printf("drawing failed\n");
          std::exit(1);
        }
      }
      *bytes = size_t(ac::EncodeJpeg(drawn, kQuality).size());
      s = ac::bench::Seconds(start);
    });
    worker.join();
    ac::SetWorkerLimit(0);
    return s;
  };
  // The floor on one thread: each photo decoded at the size its frame needs, the page encoded.
  const auto floor = [&](size_t* bytes) {
    const auto start = std::chrono::steady_clock::now();
    for (const QString& path : photos) {
      std::unique_ptr<unsigned char[]> pixels;  // each photo in memory of its own, as the drawing holds it
      ac::bench::DecodeJpegFile(path, &pixels, fw + 134, fh);
    }
    *bytes = ac::bench::EncodePage(drawn, kQuality);
    return ac::bench::Seconds(start);
  };
  // libvips: the same spread composed and saved, on `threads` threads.
  const QByteArray vipsOut = dir.filePath(QStringLiteral("vips.jpg")).toLocal8Bit();
  const auto vips = [&](int threads) {
    vips_concurrency_set(threads);
    const auto start = std::chrono::steady_clock::now();
    VipsImage* canvas = nullptr;
    VipsImage* black = nullptr;
    double paperColour[3] = {240, 232, 220}, zero[3] = {0, 0, 0};
    if (vips_black(&black, kPageWidth, kPageHeight, "bands", 3, nullptr) ||
        vips_linear(black, &canvas, zero, paperColour, 3, "uchar", TRUE, nullptr)) {
      std::printf("libvips failed: %s\n", vips_error_buffer());
      std::exit(1);
    }
    g_object_unref(black);
    for (int i = 0; i < 8; ++i) {
      VipsImage* photo = nullptr;
      VipsImage* next = nullptr;
      if (vips_thumbnail(photos[size_t(i)].toLocal8Bit().constData(), &photo, fw, "height", fh, "crop",
                         VIPS_INTERESTING_CENTRE, nullptr) ||
          vips_insert(canvas, photo, &next, frameX(i), frameY(i), nullptr)) {
        std::printf("libvips failed: %s\n", vips_error_buffer());
        std::exit(1);
      }
      g_object_unref(photo);
      g_object_unref(canvas);
      canvas = next;
    }
    if (vips_jpegsave(canvas, vipsOut.constData(), "Q", kQuality, nullptr)) {
      std::printf("libvips failed: %s\n", vips_error_buffer());
      std::exit(1);
    }
    g_object_unref(canvas);
    return ac::bench::Seconds(start);
  };

  const unsigned cores = ac::WorkerCount();
  // Peak memory first, before the references have run: one drawing on every core.
  ResetPeakMemory();
  const double before = PeakMemoryMB();
  size_t firstBytes = 0;
  ours(0, &firstBytes);
  const double oursPeak = PeakMemoryMB();

  size_t encoded = 0, floorBytes = 0;
  // All sides alternate, so that all meet the same load of the machine; the
  // median of each counts.
  const std::vector<double> m = ac::bench::AlternatingMedians(
      5, {[&] { return ours(1, &encoded); }, [&] { return ours(0, &encoded); }, [&] { return floor(&floorBytes); },
          [&] { return vips(1); }, [&] { return vips(int(cores)); }});
  const double oursOne = m[0], oursAll = m[1], floorTime = m[2], vipsOne = m[3], vipsAll = m[4];
  std::printf("ours, draw + encode: one thread %.3f s, %u threads %.3f s (%zu bytes)\n", oursOne, cores, oursAll, encoded);
  std::printf("decode 8 photos at the needed size + encode the page in place, bare libjpeg-turbo, one thread: %.3f s "
              "(%zu bytes)\n",
              floorTime, floorBytes);
  std::printf("libvips composing the spread: one thread %.3f s, %u threads %.3f s\n", vipsOne, cores, vipsAll);
  std::printf("peak memory of this process while drawing and encoding: %.1f MB (%.1f MB before; goal < 250)\n",
              oursPeak, before);
  std::printf("ratio to libvips, one thread: %.2f\n", oursOne / vipsOne);
  std::printf("ratio to libvips, %u threads: %.2f (goal <= 1.0)\n", cores, oursAll / vipsAll);
  std::printf("ratio %.2f (to the libjpeg-turbo floor, one thread; goal <= 1.3)\n", oursOne / floorTime);
  return 0;
}
