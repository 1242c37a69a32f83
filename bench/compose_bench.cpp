// A whole book composed for an order against the libjpeg-turbo floor of the
// same files, on the same number of threads, timed in alternation.
//
// The book: a cover and 40 spreads of book type 6 (7204 x 2480), six photos
// a spread in frames of three sizes, 210 distinct camera photos (12 MP,
// about 4.5 MB, written once into the build folder). Ours: the composition
// worker as an order runs it: every unit drawn at print size, its files
// written, checked and uploaded to the loopback stand-in (a process of its
// own, so that what it holds of each upload is not counted), then the index
// sheet. The floor, on as many threads as the worker pool has: each photo
// decoded at the size its frame needs (DCT scaling), every file the order
// writes encoded at the same size, quality (100) and sampling, from a page
// that ours drew (so both encode the same pictures), and the index sheet's
// reduced pages decoded (each page on any free thread) and the sheet
// encoded. No drawing, no check, no upload.
//
// Peak memory: the composition's peak above the process's size before it,
// in print-size canvases (a 32-bit 7204 x 2480 canvas is 68 MiB).
// Prints the median of alternating rounds, and last the ratio of ours to
// the floor (goal <= 1.3).
//   compose_bench              40 spreads, 3 rounds
//   compose_bench --spreads N  --rounds N
#include "bench/BenchSupport.h"
#include "model/graphics/BitmapResource.h"
#include "model/page/CartItem.h"
#include "model/page/PageEditor.h"
#include "model/render/PageDraw.h"
#include "order/CompositionWorker.h"
#include "platform/System.h"
#include "services/net/ServiceAddress.h"
#include "services/core/WorkerPool.h"
#include "services/image/JpegCodec.h"
#include "tools/standin/StandInService.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include <unistd.h>
#include <vector>

namespace {

constexpr int kPageWidth = 7204, kPageHeight = 2480;
constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;
constexpr int kDistinctPhotos = 210;
constexpr int kPhotosPerUnit = 6;
constexpr int kQuality = 100;  // the order's files

struct Frame {
  QRect layout;  // the frame on the spread
  QRect image;   // the photo's drawn rectangle (covers the frame, 4:3)
};

// Three frames a page: a large one and two small ones, mirrored on the right page.
std::vector<Frame> Frames() {
  std::vector<Frame> frames;
  const QRect page[3] = {QRect(150, 200, 2000, 1500), QRect(2300, 200, 1150, 800), QRect(2300, 1150, 1150, 1100)};
  for (int side = 0; side < 2; ++side) {
    for (const QRect& r : page) {
      const QRect layout = r.translated(side * kPageWidth / 2, 0);
      // the photo covers the frame at 4:3, centred
      int w = layout.width(), h = layout.width() * 3 / 4;
      if (h < layout.height()) {
        h = layout.height();
        w = h * 4 / 3;
      }
      frames.push_back({layout, QRect(layout.center().x() - w / 2, layout.center().y() - h / 2, w, h)});
    }
  }
  return frames;
}

std::shared_ptr<CCartItem> MakeUnit(CPageEditorData* editor, int type, const QStringList& photos, const QString& bg) {
  auto unit = std::make_shared<CCartItem>(editor);
  unit->m_PageType = type;
  if (type == PAGETYPE_FRONT_COVER) unit->m_nSpineWidthOrg = 120;
  unit->SetBgImage(bg, 0, kPageWidth, kPageHeight, RECT{0, 0, kPageWidth / 2, kPageHeight}, true);
  unit->SetBgColor(false, 0xF0F0F0);
  const std::vector<Frame> frames = Frames();
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    auto photo = std::make_unique<CImageObj>();
    photo->m_rtLayout = RECT{f.layout.left(), f.layout.top(), f.layout.right() + 1, f.layout.bottom() + 1};
    photo->m_rtImage = RECT{f.image.left(), f.image.top(), f.image.right() + 1, f.image.bottom() + 1};
    photo->m_strPath = photos[qsizetype(i)];
    photo->m_dwImageType = IMAGETYPE_PHOTO;
    photo->m_nImageWidth = kPhotoWidth;
    photo->m_nImageHeight = kPhotoHeight;
    unit->AddObject(std::move(photo));
  }
  return unit;
}

QImage Load(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? ac::DecodeJpeg(f.readAll()).convertToFormat(QImage::Format_RGB32) : QImage();
}

// The stand-in service in a process of its own, started before this one
// has any thread: the memory it takes for each upload it receives is the
// service's, not the composition's. The child ends when this process does.
// Returns the service's address, or an empty string.
std::string StartServiceProcess() {
  int address[2], alive[2];
  if (pipe(address) != 0 || pipe(alive) != 0) return {};
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    close(address[0]);
    close(alive[1]);
    ac::standin::StandInService service;
    service.SetCanned("/photobook/upload.php", {200, "TRANSRES=1"});
    service.SetKeepBodies(false);
    const std::string url = service.Start() ? service.BaseUrl() : std::string();
    (void)!write(address[1], url.c_str(), url.size() + 1);
    close(address[1]);
    char byte;
    while (read(alive[0], &byte, 1) > 0) {}  // until the parent is gone
    service.Stop();
    _exit(0);
  }
  close(address[1]);
  close(alive[0]);  // alive[1] stays open in this process for its whole life
  std::string url;
  char c;
  while (read(address[0], &c, 1) == 1 && c != 0) url += c;
  close(address[0]);
  return url;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string serviceUrl = StartServiceProcess();
  ac::KeepFreedPictureMemory();  // as the program does at start
  QGuiApplication app(argc, argv);
  ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
  int spreads = 40, rounds = 3;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--spreads") == 0) spreads = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[++i]));
  }
  std::printf("writing or reusing %d camera photos in the build folder\n", kDistinctPhotos);
  std::fflush(stdout);
  const QStringList camera = ac::bench::CameraPhotos(kDistinctPhotos);
  if (camera.isEmpty()) {
    std::printf("the photos could not be written\n");
    return 1;
  }
  QTemporaryDir dir;
  QImage paper(256, 256, QImage::Format_RGB32);
  paper.fill(qRgb(240, 232, 220));
  const QString bg = dir.filePath(QStringLiteral("paper.png"));
  paper.save(bg);

  if (serviceUrl.empty()) {
    std::printf("the stand-in did not start\n");
    return 1;
  }
  // Uploads go out only while the service answers the connectivity check.
  qunsetenv("ALBUMCRAFT_SERVICE");
  ac::SetServiceBase(QString::fromStdString(serviceUrl));

  CPageEditorData editor;
  editor.m_PageSize = QSize(kPageWidth, kPageHeight);
  editor.m_CoverSize = editor.m_PageSize;
  std::vector<std::shared_ptr<const CCartItem>> units;
  std::vector<QStringList> unitPhotos;
  ac::CompositionJob job;
  ac::OrderPlanInput& in = job.plan;
  in.bookType = 6;
  in.coverType = ac::kSoftCover;
  in.sessionId = QStringLiteral("BENCH01");
  in.page = in.cover = QSize(kPageWidth, kPageHeight);
  in.margins = {118, 118, 118, 118};
  in.spineLimit = 200;
  int next = 0;
  auto photosOfUnit = [&] {
    QStringList list;
    for (int k = 0; k < kPhotosPerUnit; ++k) list << camera[next++ % kDistinctPhotos];
    unitPhotos.push_back(list);
    return list;
  };
  units.push_back(MakeUnit(&editor, PAGETYPE_FRONT_COVER, photosOfUnit(), bg));
  in.units.push_back({ac::kCover, kPhotosPerUnit, 120});
  for (int s = 0; s < spreads; ++s) {
    units.push_back(MakeUnit(&editor, PAGETYPE_SPREAD, photosOfUnit(), bg));
    in.units.push_back({ac::kSpread, kPhotosPerUnit, 0});
  }
  const int distinct = std::min(next, kDistinctPhotos);
  job.decor = {10, 10, QStringLiteral("200,40,40"), {}, 2 * spreads, 0, {}};
  job.folder = dir.filePath(QStringLiteral("Composition"));
  job.target = {QString::fromStdString(serviceUrl), QStringLiteral("/photobook/upload.php"), QStringLiteral("U"),
                QStringLiteral("M"), in.sessionId};
  job.albumXmlPath = dir.filePath(QStringLiteral("albumcraft.xml"));
  QFile xml(job.albumXmlPath);
  if (xml.open(QIODevice::WriteOnly)) xml.write("<album/>");
  xml.close();
  job.album = std::make_shared<ac::CartItemAlbum>(&editor, units);
  job.threads = 0;  // as many units at once as the program draws

  QStringList pageFiles;
  const auto ours = [&]() -> double {
    const auto start = std::chrono::steady_clock::now();
    // previews are made as for the composition window, which shows them
    ac::CompositionWorker worker(job, {nullptr, [](int, const QImage&) {}, nullptr});
    worker.Start();
    worker.Wait();
    const double s = ac::bench::Seconds(start);
    const ac::CompositionResult result = worker.Result();
    if (!result.ok) {
      std::printf("composition failed: %s\n", result.message.toUtf8().constData());
      return -1;
    }
    pageFiles = result.pageFiles;
    return s;
  };

  // The first composition gives the peak memory (nothing else has run yet).
  const double beforeMb = ac::bench::ResidentMb("VmRSS:");
  ac::bench::ResetPeakResident();
  const double first = ours();
  const double peakMb = ac::bench::ResidentMb("VmHWM:");
  if (first < 0 || pageFiles.isEmpty()) return 1;

  // What the floor encodes: pictures ours drew, at the files' sizes.
  const std::vector<ac::PlannedFile> coverFiles = ac::PlanCoverFiles(in);
  const std::vector<ac::PlannedFile> plannedPages = ac::PlanPageFiles(in);
  const QImage spread = Load(pageFiles.front());
  const QImage slide = Load(QDir(job.folder).filePath(plannedPages.front().name));
  std::vector<QImage> coverImages;
  for (const ac::PlannedFile& f : coverFiles) coverImages.push_back(Load(QDir(job.folder).filePath(f.name)));
  std::vector<QString> pageNames(pageFiles.begin(), pageFiles.end());
  const auto sheet = ac::LayoutIndexSheet(in.bookType, in.coverType, in.page, pageNames);
  if (spread.isNull() || slide.isNull() || !sheet) {
    std::printf("the composed files could not be read back\n");
    return 1;
  }
  QImage sheetImage(sheet->sheet, QImage::Format_RGB32);
  sheetImage.fill(qRgb(128, 128, 128));
  const std::vector<Frame> frames = Frames();
  const unsigned threads = ac::WorkerCount();
  // Every unit, then each page of the index sheet decoded at its reduced
  // size (a task of its own: the decodes are independent), then the sheet.
  const int unitTasks = int(units.size()), sheetPages = int(sheet->places.size());
  const int tasks = unitTasks + sheetPages + 1;
  const auto floor = [&]() -> double {
    const auto start = std::chrono::steady_clock::now();
    std::atomic<int> nextTask{0};
    std::vector<std::thread> running;
    for (unsigned t = 0; t < threads; ++t) {
      running.emplace_back([&] {
        for (int task = nextTask++; task < tasks; task = nextTask++) {
          if (task == tasks - 1) {
            (void)ac::bench::EncodePage(sheetImage, kQuality);
            continue;
          }
          if (task >= unitTasks) {
            std::unique_ptr<unsigned char[]> pixels;
            ac::bench::DecodeJpegFile(pageNames[size_t(sheet->drawn[size_t(task - unitTasks)])], &pixels,
                                      sheet->thumb.width(), sheet->thumb.height());
            continue;
          }
          for (int k = 0; k < kPhotosPerUnit; ++k) {
            std::unique_ptr<unsigned char[]> pixels;  // each photo in memory of its own, as the drawing holds it
            ac::bench::DecodeJpegFile(unitPhotos[size_t(task)][k], &pixels, frames[size_t(k)].image.width(),
                                      frames[size_t(k)].image.height());
          }
          if (task == 0) {
            for (const QImage& image : coverImages) (void)ac::bench::EncodePage(image, kQuality);
          } else {
            (void)ac::bench::EncodePage(spread, kQuality);
            (void)ac::bench::EncodePage(slide, kQuality);
          }
        }
      });
    }
    for (auto& t : running) t.join();
    return ac::bench::Seconds(start);
  };

  const std::vector<double> medians = ac::bench::AlternatingMedians(rounds, {ours, floor});
  if (medians[0] < 0) return 1;
  const double canvasMb = double(kPageWidth) * kPageHeight * 4 / (1024.0 * 1024.0);
  std::printf("%d units (%d distinct photos of %d x %d), %d rounds, %u threads\n", int(units.size()), distinct,
              kPhotoWidth, kPhotoHeight, rounds, threads);
  std::printf("ours: composed, checked and uploaded in %.2f s (median; first run %.2f s), %.3f s a unit\n", medians[0],
              first, medians[0] / units.size());
  std::printf("floor: decode at the needed size + encode every file, %u threads: %.2f s\n", threads, medians[1]);
  std::printf("peak memory %.0f MB above the %.0f MB before the composition: %.2f canvases of %.0f MB (goal <= 4)\n",
              peakMb - beforeMb, beforeMb, (peakMb - beforeMb) / canvasMb, canvasMb);
  std::printf("ratio %.2f (ours / floor; goal <= 1.3)\n", medians[0] / medians[1]);
  return 0;
}
