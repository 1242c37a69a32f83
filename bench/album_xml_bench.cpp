// Reading the album file of a customer's book: a cover, the two inside covers
// and 40 spreads holding 328 photos, with clip art, texts, a spine title, a
// QR code and backgrounds, as the program writes it. Ours is the whole read
// of the file: the document loaded, the album's records built and released.
// The reference is the bare pugixml parse of the same file (read from disk
// and parsed with the same options, nothing else). Both run in turn in every
// round, a batch of reads each, and the medians count. Prints the ratio and
// the goal last.
#include "bench/BenchSupport.h"
#include "platform/Prompter.h"
#include "services/xml/AlbumData.h"
#include "services/xml/AlbumFile.h"
#include "services/xml/XML.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSpreads = 40;
constexpr int kRounds = 41;
constexpr int kBatch = 8;
constexpr double kGoal = 3.0;

// The rich text of a text box as the text editor writes it (a font table, a
// colour table, Japanese as \u escapes).
const QString kRtf = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'82\\'6f\\'83\\'53"
    "\\'83\\'56\\'83\\'62\\'83\\'4e;}}{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\\pard\\qc\\cf1\\f0"
    "\\fs48 \\u22799?\\u20241?\\u12415? 2012\\par}");

int g_photo = 0;  // photos placed so far, each a different camera file

std::unique_ptr<ST_XML_IMAGEDATA> photo(int n, int count) {
  const int k = g_photo++;
  auto r = std::make_unique<ST_XML_IMAGEDATA>();
  r->ImageType = 1;
  r->ClipType = 0;
  r->FilePath = QStringLiteral("/home/hanako/Pictures/2026/旅行/DSC%1.JPG").arg(1000 + k);
  r->FileName = QStringLiteral("\\DSC%1.JPG").arg(1000 + k);
  r->Angle = n % 3 == 2 ? 4.5f : 0.0f;
  const int w = 3600 / ((count + 1) / 2), left = (n / 2) * w;
  r->LayoutRect = {left + 40, (n % 2) * 600 + 40, left + w - 40, (n % 2) * 600 + 560};
  r->ImageRect = {left - 60, (n % 2) * 600 - 20, left + w + 60, (n % 2) * 600 + 640};
  r->CropRect = {0, 0, 4000, 3000};
  r->Contrast = 100 + k % 7;
  r->Brightness = 100 - k % 5;
  r->MaskIndex = k % 4;
  r->MaskType = k % 4 ? QStringLiteral("PNG") : QString();
  r->MaskRect = {0, 0, 400, 300};
  r->Error = QStringLiteral("0");
  r->nTotal = k % 3;
  return r;
}

std::unique_ptr<ST_XML_IMAGEDATA> clipArt(int n) {
  auto clip = std::make_unique<ST_XML_IMAGEDATA>();
  clip->ImageType = 4;
  clip->ClipType = 1;
  clip->FileName = QStringLiteral("stamp_%1.png").arg(n);
  clip->LayoutRect = clip->ImageRect = {1500 + 300 * n, 900, 1760 + 300 * n, 1160};
  clip->Angle = 10;
  return clip;
}

std::unique_ptr<ST_XML_TEXTDATA> text(int n) {
  auto t = std::make_unique<ST_XML_TEXTDATA>();
  t->Left = 200 + 1800 * n;
  t->Top = 1080;
  t->Width = 1200;
  t->Height = 100;
  t->Text = kRtf;
  return t;
}

ST_XML_PAGEDATA page(int type, int photos) {
  ST_XML_PAGEDATA p;
  p.PageType = type;
  for (int n = 0; n < photos; ++n) p.ImageList.push_back(photo(n, photos));
  p.LeftBg.Color = 0xF4F0E8;
  p.RightBg.Color = 0xF4F0E8;
  p.LeftBg.Image.FileName = QStringLiteral("\\bg_%1.jpg").arg(g_photo % 12);
  return p;
}

// Cover (4 photos and the spine title), inside front (2), 40 spreads of 8
// photos, 2 clip arts and a text each, inside back (2) with the QR code: 328 photos.
std::vector<ST_XML_PAGEDATA> makeAlbum() {
  std::vector<ST_XML_PAGEDATA> pages;
  pages.push_back(page(1, 4));
  pages.back().Title = text(0);
  pages.push_back(page(2, 2));
  for (int s = 0; s < kSpreads; ++s) {
    pages.push_back(page(0, 8));
    for (int n = 0; n < 2; ++n) pages.back().ClipArtList.push_back(clipArt(n));
    pages.back().TextList.push_back(text(s % 2));
  }
  pages.push_back(page(3, 2));
  auto qr = std::make_unique<ST_XML_QRCODEDATA>();
  qr->URL = QStringLiteral("https://example.com/album/2026/hanako");
  qr->LayoutRect = {3000, 900, 3300, 1200};
  pages.back().QRCodeList.push_back(std::move(qr));
  return pages;
}

class QuietPrompter : public ac::IPrompter {
public:
  int MessageBox(const QString&, const QString&, unsigned) override { return ac::IDOK; }
  QStringList FileDialog(const ac::FileDialogRequest&) override { return {}; }
};

// The seconds of one call of work, timed over a batch.
double timed(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kBatch; ++i) work();
  return ac::bench::Seconds(start) / kBatch;
}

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
  save.FaceName = QStringLiteral("IPAGothic");
  {
    CXML xml(path, 0);
    if (!SaveTemplateData(xml, &save)) std::abort();
  }

  size_t photos = 0, objects = 0;
  bool same = true;
  auto readAlbum = [&] {
    CXML xml(path, 1);
    ST_XML_TEMPLATEDATA data;
    if (!xml.m_bLoadStatus || !GetTemplateData(xml, &data, 0)) std::abort();
    photos = objects = 0;
    for (const auto& p : data.Pages) {
      photos += p.ImageList.size();
      objects += p.ImageList.size() + p.ClipArtList.size() + p.QRCodeList.size() + p.TextList.size();
    }
    same = same && data.Pages.size() == pages.size();
  };
  const QByteArray file = QFile::encodeName(path);
  size_t nodes = 0;
  auto parseAlbum = [&] {
    pugi::xml_document doc;
    if (!doc.load_file(file.constData(), pugi::parse_default | pugi::parse_comments | pugi::parse_pi)) std::abort();
    nodes += doc.first_child() ? 1 : 0;
  };
  readAlbum();  // the first read of a process pays for more than a read
  parseAlbum();
  const std::vector<double> medians = ac::bench::AlternatingMedians(
      kRounds, {[&] { return timed(readAlbum); }, [&] { return timed(parseAlbum); }});
  const double read = medians[0], parse = medians[1];
  if (!same || photos != 328) std::abort();

  std::printf("album: %zu pages, %zu photos, %zu objects, %lld bytes\n", pages.size(), photos, objects,
              static_cast<long long>(QFileInfo(path).size()));
  std::printf("read (load, records, release): %.3f ms (median of %d rounds of %d)\n", read * 1e3, kRounds, kBatch);
  std::printf("bare pugixml parse of the same file: %.3f ms\n", parse * 1e3);
  std::printf("read / parse ratio: %.2f (goal <= %.1f)\n", read / parse, kGoal);
  return 0;
}
