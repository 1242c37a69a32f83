// The order's picture check of a book of 40 spreads (`--spreads N`): two
// camera photos a spread, a stamp on every spread (one file), and on every
// tenth spread a photo placed as a metafile holding a 2000 x 1500 JPEG.
// `ac::CheckCartItem` (every file once, metafiles walked record by record
// and their pictures read through) against the list check the order ran
// before metafiles were judged (every listed file, a metafile passed
// unread), in alternating rounds; prints the ratio of the two times last.
#include "bench/BenchSupport.h"
#include "model/page/CartItem.h"
#include "model/page/ImageObj.h"
#include "order/PageCheck.h"
#include "services/image/CheckList.h"
#include "tests/support/EmfBuilder.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using ac::test::EmfBuilder;

namespace {

// A stamp as the service's are: a few shapes and a small bitmap.
QByteArray Stamp() {
  std::vector<QColor> pixels(32 * 32, QColor(240, 200, 40));
  EmfBuilder b(300, 300);
  for (int i = 0; i < 40; ++i) b.solidBrush(1, uint8_t(i * 6), 80, 160).rect(i * 5, i * 3, i * 5 + 60, i * 3 + 40);
  return b.stretchDib(100, 100, 64, 64, 32, 32, pixels.data()).done();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  int spreads = 40;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--spreads") == 0) spreads = std::max(1, std::atoi(argv[i + 1]));
  const QStringList photos = ac::bench::CameraPhotos(2 * spreads);
  QTemporaryDir dir;
  if (photos.size() < 2 * spreads || !dir.isValid()) return 1;
  const QString stamp = dir.filePath(QStringLiteral("stamp.emf"));
  const QString metafilePhoto = dir.filePath(QStringLiteral("photo.emf"));
  {
    QFile s(stamp), m(metafilePhoto);
    if (!s.open(QIODevice::WriteOnly) || !m.open(QIODevice::WriteOnly)) return 1;
    s.write(Stamp());
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ac::bench::MakePhoto(2000, 1500, 7).save(&buffer, "JPEG", 92);
    m.write(EmfBuilder(2000, 1500).stretchPictureFile(0, 0, 2000, 1500, 2000, 1500, 4, jpeg).done());
  }
  std::vector<std::unique_ptr<CCartItem>> book;
  std::vector<CCartItem*> pages;
  QStringList listed;       // the files the list check took, in its order
  std::vector<bool> drawn;  // which of them are drawn pictures
  const auto add = [&](CCartItem& page, const QString& path, bool clip) {
    auto obj = std::make_unique<CImageObj>();
    obj->m_strPath = path;
    if (clip) obj->m_dwImageType = IMAGETYPE_CLIPART;
    page.AddObject(std::move(obj));
    listed << path;
    drawn.push_back(clip);
  };
  book.push_back(std::make_unique<CCartItem>(nullptr));
  book.back()->m_PageType = PAGETYPE_FRONT_COVER;
  for (int s = 0; s < spreads; ++s) {
    book.push_back(std::make_unique<CCartItem>(nullptr));
    CCartItem& page = *book.back();
    page.m_PageType = PAGETYPE_SPREAD;
    add(page, s % 10 == 9 ? metafilePhoto : photos[2 * s], false);
    add(page, photos[2 * s + 1], false);
    add(page, stamp, true);
  }
  for (const auto& page : book) pages.push_back(page.get());
  // Both sides once, as a check and to warm the page cache.
  QString text;
  if (!ac::CheckCartItem(pages, 0, &text) || !ac::CheckFiles(listed, nullptr, 0, nullptr, &drawn)) {
    std::printf("the book does not pass: %s\n", qPrintable(text));
    return 1;
  }
  const auto now = [] { return std::chrono::steady_clock::now(); };
  const std::vector<double> medians = ac::bench::AlternatingMedians(
      5, {[&] {
            const auto start = now();
            return ac::CheckCartItem(pages, 0, nullptr) ? ac::bench::Seconds(start) : -1.0;
          },
          [&] {
            const auto start = now();
            return ac::CheckFiles(listed, nullptr, 0, nullptr, &drawn) ? ac::bench::Seconds(start) : -1.0;
          }});
  std::printf("%d spreads, %d files listed (%d distinct)\n", spreads, int(listed.size()), 2 * spreads + 2 - spreads / 10);
  std::printf("the order's picture check: %.3f s\nthe list check, metafiles unread: %.3f s\n", medians[0], medians[1]);
  std::fflush(stdout);
  std::printf("ratio %.2f\n", medians[0] / medians[1]);
  return 0;
}
