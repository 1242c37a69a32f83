// A whole book composed for an order: the cover and spreads of book type 6
// (7204 x 2480) with eight camera-sized photos each, drawn at print size,
// written as checked JPEG files and uploaded to the loopback stand-in. The
// reference, measured in the same run, is the page benchmark's for the same
// pages: decode each page's photos and encode the page with bare
// libjpeg-turbo, once on one thread and once on four threads (the
// composition draws two units at once and decodes their photos on every
// core). The peak memory counted is what the composition adds to the
// process (the set-up's own peak is left out). Prints the ratio to the
// reference of four threads last.
//   compose_bench            4 spreads (a few minutes)
//   compose_bench --full     20 spreads, the whole book
//   compose_bench --spreads N
#include "bench/BenchSupport.h"
#include "model/graphics/BitmapResource.h"
#include "model/page/CartItem.h"
#include "model/page/PageEditor.h"
#include "model/render/PageDraw.h"
#include "order/CompositionWorker.h"
#include "platform/System.h"
#include "tools/standin/StandInService.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

namespace {

constexpr int kPageWidth = 7204, kPageHeight = 2480;
constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;
constexpr int kThreads = 4;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One page's share of the reference: its photos decoded, a page encoded.
void ReferencePage(const QStringList& photos, const QImage& page) {
  for (const QString& p : photos) {
    std::unique_ptr<unsigned char[]> pixels;
    ac::bench::DecodeJpegFile(p, &pixels);
  }
  (void)ac::bench::EncodePage(page, 100);
}

std::shared_ptr<CCartItem> MakeUnit(CPageEditorData* editor, int type, const QStringList& photos,
                                    const QString& bg) {
  auto unit = std::make_shared<CCartItem>(editor);
  unit->m_PageType = type;
  if (type == PAGETYPE_FRONT_COVER) unit->m_nBackboneWidthOrg = 120;
  unit->SetBgImage(bg, 0, kPageWidth, kPageHeight, RECT{0, 0, kPageWidth / 2, kPageHeight}, true);
  unit->SetBgColor(false, 0xF0F0F0);
  const int fw = 1600, fh = 1100;
  for (int i = 0; i < 8; ++i) {
    auto photo = std::make_unique<CImageObj>();
    const int x = 100 + (i / 4) * (kPageWidth / 2) + (i % 2) * (fw + 100);
    const int y = 100 + ((i / 2) % 2) * (fh + 80);
    photo->m_rtLayout = RECT{x, y, x + fw, y + fh};
    photo->m_rtImage = RECT{x - 67, y, x + fw + 67, y + fh};
    photo->m_strPath = photos[size_t(i)];
    photo->m_dwImageType = IMAGETYPE_PHOTO;
    photo->m_nImageWidth = kPhotoWidth;
    photo->m_nImageHeight = kPhotoHeight;
    unit->AddObject(std::move(photo));
  }
  return unit;
}

}  // namespace

int main(int argc, char** argv) {
  ac::KeepFreedPictureMemory();  // as the program does at start
  QGuiApplication app(argc, argv);
  ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
  int spreads = 4;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--full") == 0) spreads = 20;
    else if (std::strcmp(argv[i], "--spreads") == 0 && i + 1 < argc) spreads = std::max(1, std::atoi(argv[++i]));
  }
  QTemporaryDir dir;
  const QStringList photos = ac::bench::WritePhotos(dir.path(), 8, kPhotoWidth, kPhotoHeight);
  QImage paper(256, 256, QImage::Format_RGB32);
  paper.fill(qRgb(240, 232, 220));
  const QString bg = dir.filePath(QStringLiteral("paper.png"));
  paper.save(bg);

  ac::standin::StandInService service;
  if (!service.Start()) {
    std::printf("the stand-in did not start\n");
    return 1;
  }
  service.SetCanned("/photobook/upload.php", {200, "TRANSRES=1"});
  service.SetKeepBodies(false);  // the service's copies are not the composition's memory

  CPageEditorData editor;
  editor.m_PageSize = QSize(kPageWidth, kPageHeight);
  editor.m_CoverSize = editor.m_PageSize;
  std::vector<std::shared_ptr<const CCartItem>> units;
  ac::CompositionJob job;
  ac::OrderPlanInput& in = job.plan;
  in.bookType = 6;
  in.coverType = ac::kSoftCover;
  in.sessionId = QStringLiteral("BENCH01");
  in.page = in.cover = QSize(kPageWidth, kPageHeight);
  in.margins = {118, 118, 118, 118};
  in.spineLimit = 200;
  units.push_back(MakeUnit(&editor, PAGETYPE_FRONT_COVER, photos, bg));
  in.units.push_back({ac::kCover, 8, 120});
  for (int s = 0; s < spreads; ++s) {
    units.push_back(MakeUnit(&editor, PAGETYPE_SPREAD, photos, bg));
    in.units.push_back({ac::kSpread, 8, 0});
  }
  job.decor = {10, 10, QStringLiteral("200,40,40"), {}, 2 * spreads, 0, {}};
  job.folder = dir.filePath(QStringLiteral("Composition"));
  job.target = {QString::fromStdString(service.BaseUrl()), QStringLiteral("/photobook/upload.php"), QStringLiteral("U"),
                QStringLiteral("M"), in.sessionId};
  job.albumXmlPath = dir.filePath(QStringLiteral("albumcraft.xml"));
  QFile xml(job.albumXmlPath);
  if (xml.open(QIODevice::WriteOnly)) xml.write("<album/>");
  xml.close();
  job.album = std::make_shared<ac::CartItemAlbum>(&editor, units);
  job.threads = 0;  // as many units at once as the program draws

  const double beforeMb = ac::bench::ResidentMb("VmRSS:");
  ac::bench::ResetPeakResident();
  auto start = std::chrono::steady_clock::now();
  ac::CompositionWorker worker(job, {});
  worker.Start();
  worker.Wait();
  const double compose = Seconds(start);
  const ac::CompositionResult result = worker.Result();
  if (!result.ok) {
    std::printf("composition failed: %s\n", result.message.toUtf8().constData());
    return 1;
  }
  const double peakMb = ac::bench::ResidentMb("VmHWM:");
  const double canvasMb = double(kPageWidth) * kPageHeight * 3 / (1024.0 * 1024.0);

  // The reference: one page's photos decoded and a page encoded, per unit.
  QImage page(kPageWidth, kPageHeight, QImage::Format_RGB888);
  page.fill(Qt::gray);
  {
    QPainter p(&page);
    QImage photo;
    photo.load(photos[0]);
    p.drawImage(QRect(100, 100, 3000, 2200), photo);
  }
  const int pages = spreads + 1;
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < pages; ++i) ReferencePage(photos, page);
  const double refSingle = Seconds(start);
  start = std::chrono::steady_clock::now();
  {
    std::vector<std::future<void>> running;
    for (int t = 0; t < kThreads; ++t)
      running.push_back(std::async(std::launch::async, [&, t] {
        for (int i = t; i < pages; i += kThreads) ReferencePage(photos, page);
      }));
    for (auto& f : running) f.wait();
  }
  const double refThreads = Seconds(start);

  std::printf("%d units composed, checked and uploaded in %.2f s\n", pages, compose);
  std::printf("peak memory %.0f MB, %.0f MB above the %.0f MB before the composition (a print-size canvas is %.0f MB;\n"
              "goal: at most four)\n",
              peakMb, peakMb - beforeMb, beforeMb, canvasMb);
  std::printf("reference one thread %.2f s: ratio %.2f (goal 0.6)\n", refSingle, compose / refSingle);
  std::printf("reference %d threads %.2f s\n", kThreads, refThreads);
  std::printf("ratio %.2f\n", compose / refThreads);
  return 0;
}
