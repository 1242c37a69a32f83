// One page drawn from several threads at once: the preview and the order's
// composition draw pages on workers while the edit screen draws on the GUI
// thread. Drawing only reads the page, so every thread gets the same picture
// and the page is left as it was. Built with ThreadSanitizer (scripts/build.sh
// tsan) this test also shows any write the drawing makes into the page.
#include "model/graphics/BitmapResource.h"
#include "model/page/CartItem.h"
#include "model/render/PageDraw.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include <array>
#include <latch>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 4;
constexpr int kWidth = 2400, kHeight = 1200, kSpine = 100;  // a front cover at print size

// A picture file of two colours side by side.
QString Picture(const ac::test::TempFolder& dir, const QString& name, int w, int h, QRgb left, QRgb right,
                const char* format) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, x < w / 2 ? left : right);
  const QString path = dir.File(name);
  EXPECT_TRUE(image.save(path, format));
  return path;
}

// What drawing must leave as it was.
struct PageFacts {
  std::vector<RECT> rects;
  std::vector<int> values;
  bool operator==(const PageFacts&) const = default;
};

PageFacts Facts(const CCartItem& page) {
  PageFacts f;
  auto image = [&](const CImageObj& o) {
    f.rects.insert(f.rects.end(), {o.m_rtImage, o.m_rtLayout, o.m_rtMask});
    f.values.insert(f.values.end(), {o.m_nMaskWidth, o.m_nMaskHeight, o.m_pbmLoad ? 1 : 0, o.m_pbmMask ? 1 : 0,
                                     o.m_pbmAlpha ? 1 : 0, o.m_hEmptyBrush ? 1 : 0, o.m_pToolTip ? 1 : 0,
                                     int(o.m_guidRawFormat.data1)});
  };
  for (const auto& o : page.m_ImageObjList) image(*o);
  for (const auto& o : page.m_ClipArtList) image(*o);
  for (const auto& o : page.m_QRCodeList) image(*o);
  image(page.m_LeftBg);
  image(page.m_RightBg);
  for (const CTextObj* t : {&page.m_Title}) {
    f.rects.push_back(t->m_rtText);
    f.values.insert(f.values.end(), {int(t->m_fAngle), t->m_nMinWidth, t->m_nMinHeight});
  }
  for (const auto& t : page.m_TextObjList) {
    f.rects.push_back(t->m_rtText);
    f.values.insert(f.values.end(), {int(t->m_fAngle), t->m_nMinWidth, t->m_nMinHeight});
  }
  return f;
}

struct BusyPage {
  ac::test::TempFolder dir;
  CPageEditorData editor;
  CCartItem page{&editor};

  BusyPage() {
    ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
    editor.m_BookSettings.nCoverType = 0;
    page.m_PageType = PAGETYPE_FRONT_COVER;
    page.m_nSpineWidthOrg = page.m_nSpineWidthEdit = kSpine;
    const int half = (kWidth - kSpine) / 2;
    page.SetBgImage(Picture(dir, "bg.png", 120, 80, qRgb(230, 220, 200), qRgb(200, 210, 230), "PNG"), DRAWTYPE_STRETCH,
                    kWidth, kHeight, RECT{0, 0, half, kHeight}, true);
    page.SetBgColor(false, RGBRef(240, 250, 240));

    // A masked photo, a turned photo whose picture overflows its frame, and
    // an adjusted photo with an outline.
    const QString jpeg = Picture(dir, "photo.jpg", 600, 400, qRgb(200, 40, 40), qRgb(40, 160, 40), "JPEG");
    CImageObj* masked = AddPhoto(RECT{100, 100, 700, 500}, RECT{100, 100, 700, 500}, jpeg);
    masked->SetMask(3, QStringLiteral("PNG"), RECT{0, 0, 400, 300});
    CImageObj* turned = AddPhoto(RECT{800, 150, 1100, 450}, RECT{725, 150, 1175, 450}, jpeg);
    turned->m_fAngle = 12.0f;
    CImageObj* adjusted = AddPhoto(RECT{1400, 600, 2000, 1000}, RECT{1400, 600, 2000, 1000}, jpeg);
    adjusted->m_nBrightness = 120;
    adjusted->m_nSaturation = 60;
    adjusted->m_nColorTemp = 5;
    adjusted->m_nStraight = 40;
    adjusted->m_nLineStyle = 2;
    adjusted->m_fLineDepth = 6.0f;
    adjusted->m_fLinePadding = 4.0f;
    adjusted->m_crLineColor = RGBRef(20, 20, 120);

    // Clip art: a metafile, flipped, and a picture.
    const QByteArray emf = ac::test::EmfBuilder(100, 100).solidBrush(1, 255, 0, 0).nullPen().rect(0, 0, 50, 100).done();
    const QString emfPath = dir.File("clip.emf");
    EXPECT_TRUE(ac::test::WriteFile(emfPath, emf));
    auto clip = std::make_unique<CImageObj>();
    clip->m_dwImageType = IMAGETYPE_CLIPART;
    clip->m_strPath = emfPath;
    clip->m_guidRawFormat = ImageFormat::EMF;
    clip->m_nRotateType = 4;
    clip->m_fAngle = 20.0f;
    clip->m_rtLayout = clip->m_rtImage = RECT{300, 700, 600, 1000};
    page.AddObject(std::move(clip));
    auto stamp = std::make_unique<CImageObj>();
    stamp->m_dwImageType = IMAGETYPE_CLIPART;
    stamp->m_strPath = Picture(dir, "stamp.png", 64, 64, qRgb(250, 200, 0), qRgb(0, 120, 250), "PNG");
    stamp->m_rtLayout = stamp->m_rtImage = RECT{1300, 100, 1500, 300};
    page.AddObject(std::move(stamp));

    // Texts, one with a shadow, and the spine title.
    for (RECT rc : {RECT{1400, 200, 2200, 400}, RECT{150, 1000, 900, 1150}}) {
      auto text = std::make_unique<CTextObj>();
      text->m_rtText = rc;
      text->m_bShadow = rc.top == 200;
      text->m_fAngle = rc.top == 200 ? 0.0f : 8.0f;
      text->m_strRTF = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 MS UI Gothic;}}\\f0\\fs96 \\u12354?\\u12356?Album\\par}");
      page.AddObject(std::move(text));
    }
    page.m_Title.m_strRTF = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 MS UI Gothic;}}\\f0\\fs48 Title\\par}");
    page.m_Title.m_rtText = RECT{0, 0, 900, kSpine};

    auto qr = std::make_unique<CQRCodeObj>();
    qr->m_strURL = QStringLiteral("https://example.invalid/album");
    qr->m_rtLayout = qr->m_rtImage = RECT{2100, 900, 2300, 1100};
    EXPECT_EQ(qr->CreateQRCode(), 1);
    page.AddObject(std::move(qr));
  }

  CImageObj* AddPhoto(RECT frame, RECT picture, const QString& path) {
    auto p = std::make_unique<CImageObj>();
    p->m_dwImageType = IMAGETYPE_PHOTO;
    p->m_rtLayout = frame;
    p->m_rtImage = picture;
    p->m_strPath = path;
    p->m_guidRawFormat = ImageFormat::JPEG;
    return static_cast<CImageObj*>(page.AddObject(std::move(p)));
  }

  // The edit screen's pictures, as the editor loads them for the shown page.
  void Show() {
    for (auto& p : page.m_ImageObjList) {
      ASSERT_EQ(p->SetBitmapEdit(nullptr, p->m_strPath), 1);
    }
    for (auto& p : page.m_ClipArtList) {
      if (p->m_guidRawFormat == ImageFormat::EMF) continue;  // metafiles are played, not loaded
      ASSERT_EQ(p->SetBitmapEdit(nullptr, p->m_strPath), 1);
    }
  }

  QImage Draw(int flags, int* result) {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    *result = DrawFrame(&editor, &page, &painter, kWidth, kHeight, 1, flags, nullptr);
    return image;
  }
};

// Draws the page twice on a thread alone, then twice on each of kThreads
// threads started together. Each drawing of a thread equals the drawing of
// the same rank alone: the painter's glyph cache of a thread makes turned text differ by a
// few levels between the first drawing and later ones, the page never does.
void DrawTogether(BusyPage& t, int flags) {
  constexpr int kRounds = 2;
  int alone[kRounds] = {0, 0};
  QImage reference[kRounds];
  std::thread([&] {  // a thread as new as the others
    for (int k = 0; k < kRounds; ++k) reference[k] = t.Draw(flags, &alone[k]);
  }).join();
  ASSERT_EQ(alone[0], 1);
  ASSERT_EQ(alone[1], 1);
  std::vector<std::array<QImage, kRounds>> images(kThreads);
  std::vector<std::array<int, kRounds>> results(kThreads, {-1, -1});
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      for (int k = 0; k < kRounds; ++k) images[i][k] = t.Draw(flags, &results[i][k]);
    });
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i)
    for (int k = 0; k < kRounds; ++k) {
      EXPECT_EQ(results[i][k], 1) << "thread " << i << " drawing " << k;
      EXPECT_EQ(ac::test::MaxChannelDiff(images[i][k], reference[k]), 0) << "thread " << i << " drawing " << k;
    }
}

}  // namespace

TEST(PageThreads, OutputDrawnFromFourThreadsAtOnce) {
  BusyPage t;
  const PageFacts before = Facts(t.page);
  DrawTogether(t, DRAW_COMPOSITION);
  EXPECT_EQ(Facts(t.page), before) << "drawing wrote into the page";
}

TEST(PageThreads, EditScreenDrawnFromFourThreadsAtOnce) {
  BusyPage t;
  t.Show();
  const PageFacts before = Facts(t.page);
  DrawTogether(t, DRAW_EDIT);
  EXPECT_EQ(Facts(t.page), before) << "drawing wrote into the page";
}
