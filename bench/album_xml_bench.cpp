// Reading and writing an album of 80 pages with 12 objects each. The result
// is the read time (load, records, and their release) as a ratio to a bare
// pugixml parse of the same file in this process; the goal is at most 3.
#include "platform/Prompter.h"
#include "services/xml/AlbumData.h"
#include "services/xml/AlbumFile.h"
#include "services/xml/XML.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

const QString kRtf = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'82\\'6f\\'83\\'53"
    "\\'83\\'56\\'83\\'62\\'83\\'4e;}}{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\\pard\\qc\\cf1\\f0"
    "\\fs48 \\u22799?\\u20241?\\u12415? 2012\\par}");

std::unique_ptr<ST_XML_IMAGEDATA> photo(int page, int n) {
  auto r = std::make_unique<ST_XML_IMAGEDATA>();
  r->ImageType = 1;
  r->ClipType = 0;
  r->FilePath = QStringLiteral("C:\\Users\\hanako\\Pictures\\2012\\旅行_%1_%2.jpg").arg(page).arg(n);
  r->FileName = QStringLiteral("\\img_%1_%2.jpg").arg(page).arg(n);
  r->Angle = float(n) * 1.5f;
  r->LayoutRect = {-47 + n * 700, 100, 600 + n * 700, 900};
  r->ImageRect = {-100 + n * 700, 50, 700 + n * 700, 1000};
  r->CropRect = {0, 0, 3000, 2000};
  r->Contrast = 110;
  r->MaskIndex = 2;
  r->MaskType = "PNG";
  r->MaskRect = {0, 0, 400, 300};
  r->Error = QStringLiteral("none");
  r->nTotal = 2;
  return r;
}

std::vector<ST_XML_PAGEDATA> makeAlbum() {
  std::vector<ST_XML_PAGEDATA> pages(80);
  for (int p = 0; p < 80; ++p) {
    ST_XML_PAGEDATA& page = pages[size_t(p)];
    page.PageType = p == 0 ? 1 : 0;
    for (int n = 0; n < 6; ++n) page.ImageList.push_back(photo(p, n));
    for (int n = 0; n < 3; ++n) {
      auto clip = std::make_unique<ST_XML_IMAGEDATA>();
      clip->ImageType = 4;
      clip->ClipType = 1;
      clip->FileName = QStringLiteral("stamp_%1.emf").arg(n);
      clip->LayoutRect = clip->ImageRect = {100 * n, 2000, 100 * n + 300, 2300};
      clip->Angle = 10;
      page.ClipArtList.push_back(std::move(clip));
    }
    auto qr = std::make_unique<ST_XML_QRCODEDATA>();
    qr->URL = QStringLiteral("https://example.com/album/%1").arg(p);
    qr->LayoutRect = {5000, 2000, 5400, 2400};
    page.QRCodeList.push_back(std::move(qr));
    for (int n = 0; n < 2; ++n) {
      auto text = std::make_unique<ST_XML_TEXTDATA>();
      text->Left = -20 + 1000 * n;
      text->Top = 3000;
      text->Width = 900;
      text->Height = 200;
      text->Text = kRtf;
      page.TextList.push_back(std::move(text));
    }
    if (p == 0) {
      page.Title = std::make_unique<ST_XML_TEXTDATA>();
      page.Title->Text = kRtf;
    }
    page.LeftBg.Image.FileName = QStringLiteral("\\bg_%1.jpg").arg(p);
    page.RightBg.Color = 0xC0C0C0;
  }
  return pages;
}

// Average time of one call over a batch, the best of several batches.
double bestSeconds(int rounds, int batch, const std::function<void()>& work) {
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    for (int i = 0; i < batch; ++i) work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / batch);
  }
  return best;
}

class QuietPrompter : public ac::IPrompter {
public:
  int MessageBox(const QString&, const QString&, unsigned) override { return ac::IDOK; }
  QStringList FileDialog(const ac::FileDialogRequest&) override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QuietPrompter prompter;
  ac::SetPrompter(&prompter);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("albumcraft.xml"));
  std::vector<ST_XML_PAGEDATA> pages = makeAlbum();
  ST_XML_SAVEDATA save;
  save.Pages = &pages;
  save.BookType = 3;
  save.CoverID = QStringLiteral("CV-1");

  const double write = bestSeconds(3, 5, [&] {
    CXML xml(path, 0);
    if (!SaveTemplateData(xml, &save)) std::abort();
  });

  size_t objects = 0;
  auto readAlbum = [&] {
    CXML xml(path, 1);
    ST_XML_TEMPLATEDATA data;
    if (!xml.m_bLoadStatus || !GetTemplateData(xml, &data, 0)) std::abort();
    objects = 0;
    for (const auto& p : data.Pages) objects += p.ImageList.size() + p.ClipArtList.size() + p.QRCodeList.size() + p.TextList.size();
  };
  const QByteArray file = path.toLocal8Bit();
  auto parseAlbum = [&] {
    pugi::xml_document doc;
    if (!doc.load_file(file.constData())) std::abort();
  };
  // Single calls of both alternate, so that both meet the same load of the
  // machine; the best of many counts (on a busy machine a batch of calls is
  // rarely left alone for its whole length).
  double read = 1e9, parse = 1e9;
  for (int round = 0; round < 300; ++round) {
    read = std::min(read, bestSeconds(1, 1, readAlbum));
    parse = std::min(parse, bestSeconds(1, 1, parseAlbum));
  }

  std::printf("album: 80 pages, %zu objects\n", objects);
  std::printf("write: %.2f ms\n", write * 1e3);
  std::printf("read (load + records): %.2f ms\n", read * 1e3);
  std::printf("bare pugixml parse: %.2f ms\n", parse * 1e3);
  std::printf("read / parse ratio: %.2f (goal <= 3)\n", read / parse);
  return 0;
}
