// Opening an album from its work folder until its first page is on screen: a
// cover and 40 spreads holding 328 camera-sized photos (8 a page), read from
// the album XML, turned into page units, the first page's pictures loaded and
// the page drawn into the editor's back buffer at the fitted zoom.
// The reference, measured in the same run on one thread like the editor, is
// what cannot be avoided: decoding the first page's photos at screen size with
// libjpeg-turbo's DCT scaling. Prints the ratio last.
#include "bench/BenchSupport.h"
#include "editor/AlbumLoad.h"
#include "model/render/PageDraw.h"
#include "services/image/JpegCodec.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;
constexpr int kSpreads = 40;
constexpr int kPerPage = 8;
constexpr int kDistinct = 8;
constexpr int kBookWidth = 3000, kBookHeight = 2250;  // book type 3
const QSize kClient(1200, 800);

// Eight frames of a spread, four a half.
QString PageXml(int pageType, int page) {
  QString xml = QStringLiteral("<Page PageType=\"%1\">").arg(pageType);
  for (int k = 0; k < kPerPage; ++k) {
    const int col = k % 4, row = k / 4;
    const int left = 100 + col * 700, top = 150 + row * 1000;
    const QString rect = QStringLiteral("%1,%2,%3,%4").arg(left).arg(top).arg(left + 640).arg(top + 480);
    xml += QStringLiteral("<Image ImageType=\"1\" FileName=\"\\p%1_%2.jpg\" Angle=\"0\" ImageRect=\"%3\" LayoutRect=\"%3\"/>")
               .arg(page)
               .arg(k)
               .arg(rect);
  }
  xml += QStringLiteral("<BgImage LeftImage=\"1\" Color=\"16777215\"/><BgImage LeftImage=\"0\" Color=\"16777215\"/></Page>");
  return xml;
}

class NoDownloads : public ac::IAlbumLoadHost {
public:
  std::unique_ptr<ac::IDownloadQueue> CreateDownloader() override { return nullptr; }
  bool IsOnline() const override { return false; }
  bool IsKnownFont(const QString&) const override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir root;
  ac::AlbumFolders folders;
  folders.work = root.filePath(QStringLiteral("Temp"));
  folders.xml = root.filePath(QStringLiteral("Xml"));
  QDir().mkpath(folders.Images());

  std::printf("making %d photos of %dx%d...\n", kDistinct, kPhotoWidth, kPhotoHeight);
  std::vector<QString> originals;
  for (int i = 0; i < kDistinct; ++i) {
    const QString path = root.filePath(QStringLiteral("photo%1.jpg").arg(i));
    if (!ac::bench::MakePhoto(kPhotoWidth, kPhotoHeight, i).save(path, "JPEG", 92)) return 1;
    originals.push_back(path);
  }
  // Every frame has a file of its own name (hard links: the same bytes on disk).
  QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TemplateData><BookType>3</BookType>");
  for (int page = 0; page <= kSpreads; ++page) {
    for (int k = 0; k < kPerPage; ++k) {
      const QString name = folders.Images() + QStringLiteral("/p%1_%2.jpg").arg(page).arg(k);
      const QByteArray from = originals[std::size_t((page + k) % kDistinct)].toLocal8Bit();
      if (::link(from.constData(), name.toLocal8Bit().constData()) != 0 && !QFile::copy(QString::fromLocal8Bit(from), name))
        return 1;
    }
    xml += PageXml(page == 0 ? 1 : 0, page);
  }
  xml += QStringLiteral("</TemplateData>");
  const QString albumPath = folders.work + QStringLiteral("/albumcraft.xml");
  {
    QFile f(albumPath);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(xml.toUtf8());
  }

  ST_DEFAULT_PARAM param;
  param.m_dwBookType = 3;
  param.m_dwCoverType = 0;
  param.m_dwPageMin = 16;
  param.m_dwPageMax = 100;
  CGuideTables guide;
  class Host : public ac::NoWindowEditorHost {
  public:
    QSize ClientSize() const override { return kClient; }
  } host;
  NoDownloads loads;

  const int rounds = 3;
  double editor = 0, reference = 0;
  int frames = 0;
  for (int round = 0; round < rounds; ++round) {
    // The editor: open, load the first page, draw it on screen.
    {
      ac::EditorState state(&host);
      state.m_pDefaultParam = &param;
      state.m_pGuide = &guide;
      state.m_BookSize = {kBookWidth, kBookHeight, kBookWidth, kBookHeight};
      const auto start = std::chrono::steady_clock::now();
      if (ac::OpenAlbum(state, albumPath, 0, folders, loads) != 1) {
        std::printf("the album did not load\n");
        return 1;
      }
      QImage screen(kClient, QImage::Format_ARGB32_Premultiplied);
      QPainter p(&screen);
      p.fillRect(screen.rect(), Qt::gray);
      const RECT& f = state.m_rtFrame;
      p.translate(f.left, f.top);
      p.scale(state.m_fZoom, state.m_fZoom);
      DrawFrame(&state, state.m_pEditCartItem, &p, f.Width(), f.Height(), 1, DRAW_EDIT, nullptr);
      p.end();
      editor += ac::bench::Seconds(start);
      frames = int(state.m_pEditCartItem->m_ImageObjList.size());
    }
    // The reference: the first page's photos decoded at their on-screen size.
    {
      const float zoom = float(kClient.width() - 120) / kBookWidth;
      const QSize onScreen(int(640 * zoom), int(480 * zoom));
      const auto start = std::chrono::steady_clock::now();
      for (int k = 0; k < kPerPage; ++k) {
        QFile f(folders.Images() + QStringLiteral("/p0_%1.jpg").arg(k));
        if (!f.open(QIODevice::ReadOnly)) return 1;
        const QImage decoded = ac::DecodeJpeg(f.readAll(), onScreen);
        if (decoded.isNull()) return 1;
      }
      reference += ac::bench::Seconds(start);
    }
  }
  std::printf("first page: %d photos; pages: %d; photos: %d\n", frames, kSpreads + 1, (kSpreads + 1) * kPerPage);
  std::printf("editor open to first page on screen: %.3f s\n", editor / rounds);
  std::printf("reference (decode the page's photos at screen size, libjpeg-turbo DCT scaling): %.3f s\n",
              reference / rounds);
  std::printf("ratio: %.2f (goal at most 2.0)\n", editor / reference);
  return 0;
}
