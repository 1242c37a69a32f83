// The photos of the page about to be shown, decoded on the workers ahead of
// the page's load: the page drawn from them equals the page loaded without
// them (turned, cropped and plain photos, a PNG beside them); a newer page
// drops the older page's work; a photo whose file changed after its decode
// is decoded again by the load.
#include "editor/EditorState.h"
#include "editor/PagePrefetch.h"
#include "model/page/ImageObj.h"
#include "model/page/PageEditor.h"
#include "model/page/PhotoServices.h"
#include "model/render/PageDraw.h"
#include "platform/Prompter.h"
#include "services/image/JpegCodec.h"
#include "services/image/JpegHandOver.h"
#include "tests/support/PipeReleaser.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SessionSetUp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using ac::test::TempFolder;
using ac::test::WriteFile;

class PagePrefetchTest : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    ::SetEditScreenSize(QSize(900, 600));  // edit copies of 600 x 400: a DCT-scaled decode
    m_param.m_dwBookType = 0;
    m_param.m_dwCoverType = 0;
    ac::SessionSetUp::BookSizes(m_editor) = {3600, 1200, 3600, 1200};
    m_editor.SetGuide(&m_guide);
  }
  void TearDown() override {
    ac::JpegHandOver::Instance().Clear();
    ::SetEditScreenSize(QSize());
    ac::SetPrompter(nullptr);
  }

  // A camera-like photo whose every part differs, so that any other scale
  // or crop shows.
  QString Photo(const QString& name, int seed, QSize size = QSize(2400, 1600)) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        image.setPixel(x, y, qRgb((x * 255 / size.width() + seed) & 255, (y * 255 / size.height()) & 255,
                                  ((x ^ y) / 16 * 37 + seed * 11) & 255));
    const QString path = m_temp.File(name);
    EXPECT_TRUE(WriteFile(path, ac::EncodeJpeg(image, 90)));
    return path;
  }
  static std::unique_ptr<CImageObj> Frame(const QString& path, RECT rc) {
    auto obj = std::make_unique<CImageObj>();
    obj->m_dwImageType = IMAGETYPE_PHOTO;
    obj->m_rtLayout = obj->m_rtImage = rc;
    obj->SetImageInfo(path);
    return obj;
  }
  // A spread of four photos: plain, turned a quarter, cropped, and a PNG.
  CCartItem* AddPage(int seed) {
    auto page = m_editor.NewPage();
    page->m_PageType = PAGETYPE_SPREAD;
    page->AddObject(Frame(Photo(QStringLiteral("plain%1.jpg").arg(seed), seed), RECT{0, 0, 900, 600}));
    auto turned = Frame(Photo(QStringLiteral("turned%1.jpg").arg(seed), seed + 40), RECT{900, 0, 1500, 900});
    turned->m_nRotateType = 1;
    page->AddObject(std::move(turned));
    auto cropped = Frame(Photo(QStringLiteral("cropped%1.jpg").arg(seed), seed + 80), RECT{1800, 0, 2700, 600});
    cropped->m_rtCrop = RECT{600, 400, 1200, 800};  // x, y, width, height in file pixels
    page->AddObject(std::move(cropped));
    const QString png = m_temp.File(QStringLiteral("flat%1.png").arg(seed));
    EXPECT_TRUE(WriteFile(png, ac::test::PngBytes(QColor(20, 200, 90), QSize(800, 600))));
    page->AddObject(Frame(png, RECT{2700, 600, 3600, 1200}));
    return m_editor.PutPage(m_editor.Pages().size(), std::move(page));
  }
  QImage Draw(const CCartItem* page) {
    QImage image(900, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::gray);
    QPainter p(&image);
    p.scale(0.25, 0.25);
    EXPECT_EQ(DrawFrame(&m_editor, page, &p, 3600, 1200, 1, DRAW_EDIT, nullptr), 1);
    return image;
  }

  ac::ScriptedPrompter m_prompter;
  CGuideTables m_guide;
  ac::EditorState m_editor;
  // the open book's parameters: what a test writes, the editor reads
  ST_DEFAULT_PARAM& m_param = ac::test::SetUpBook(m_editor);
  TempFolder m_temp;
};

TEST_F(PagePrefetchTest, ThePageDrawnFromPrefetchedPhotosEqualsThePageLoadedAlone) {
  CCartItem* page = AddPage(1);
  const std::vector<ac::JpegDecodeKey> keys = ac::EditPictureKeys(*page);
  ASSERT_EQ(keys.size(), 4u) << "every picture waiting for its load";

  // Without prefetch: the load decodes every photo itself.
  ASSERT_EQ(page->AllocatedImageMemory(m_editor.Document()), 1);
  const QImage alone = Draw(page);
  page->FreeImageMemory();

  // With prefetch: the workers' decodes are waiting when the load asks.
  {
    ac::PagePrefetch prefetch;
    prefetch.Prefetch(*page);
    prefetch.WaitIdle();
    EXPECT_EQ(ac::JpegHandOver::Instance().Count(), 3) << "three JPEG photos decoded; the PNG is the load's";
    ASSERT_EQ(page->AllocatedImageMemory(m_editor.Document()), 1);
    EXPECT_EQ(ac::JpegHandOver::Instance().Count(), 0) << "every decode taken by the load";
  }
  EXPECT_EQ(Draw(page), alone);
  page->FreeImageMemory();

  // The editor's own road (page load while the workers still decode).
  ASSERT_EQ(ac::LoadPagePictures(*page, m_editor.Document()), 1);
  EXPECT_EQ(Draw(page), alone);
  EXPECT_EQ(ac::JpegHandOver::Instance().Count(), 0);
  EXPECT_TRUE(m_prompter.Messages().empty());
}

TEST_F(PagePrefetchTest, ANewerPageDropsTheOlderPagesWork) {
  CCartItem* first = AddPage(1);
  CCartItem* second = AddPage(2);
  ac::PagePrefetch prefetch;
  prefetch.Prefetch(*first);
  prefetch.Prefetch(*second);  // the user went on before the first page was shown
  prefetch.WaitIdle();
  auto& handOver = ac::JpegHandOver::Instance();
  for (const ac::JpegDecodeKey& key : ac::EditPictureKeys(*first))
    EXPECT_FALSE(handOver.Take(key)) << "stale: " << key.path.toStdString();
  int taken = 0;
  for (const ac::JpegDecodeKey& key : ac::EditPictureKeys(*second))
    if (auto d = handOver.Take(key)) {
      ++taken;
      EXPECT_FALSE(d->image.isNull());
    }
  EXPECT_EQ(taken, 3);
  EXPECT_EQ(handOver.Count(), 0);
  // Cancel drops the finished pictures of the page too.
  prefetch.Prefetch(*first);
  prefetch.WaitIdle();
  EXPECT_EQ(handOver.Count(), 3);
  prefetch.Cancel();
  EXPECT_EQ(handOver.Count(), 0);
}

TEST_F(PagePrefetchTest, APhotoChangedAfterItsDecodeIsDecodedAgainByTheLoad) {
  CCartItem* page = AddPage(1);
  ac::PagePrefetch prefetch;
  prefetch.Prefetch(*page);
  prefetch.WaitIdle();
  // the plain photo is replaced by a red one of the same size
  QImage red(2400, 1600, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(WriteFile(page->m_ImageObjList[0]->m_strPath, ac::EncodeJpeg(red, 90)));
  ASSERT_EQ(page->AllocatedImageMemory(m_editor.Document()), 1);
  const QColor shown(Draw(page).pixel(100, 70));
  EXPECT_GT(shown.red(), 230);
  EXPECT_LT(shown.green(), 30);
}

// The hand-over alone: a key not begun is the loader's; a begun one is
// waited for; a failed one is the loader's again.
TEST(JpegHandOverTest, TheLoaderClaimsWaitsOrDecodesItself) {
  TempFolder temp;
  QImage image(640, 480, QImage::Format_RGB32);
  image.fill(QColor(10, 20, 200));
  const QString path = temp.File("p.jpg");
  ASSERT_TRUE(WriteFile(path, ac::EncodeJpeg(image, 90)));
  auto& handOver = ac::JpegHandOver::Instance();
  const ac::JpegDecodeKey key{path, QSize(160, 120), QSize()};

  std::uint64_t n = handOver.Announce({key});
  EXPECT_FALSE(handOver.Take(key)) << "not begun: the loader decodes it";
  EXPECT_FALSE(handOver.Begin(key, n)) << "and no worker begins it then";

  n = handOver.Announce({key});
  ASSERT_TRUE(handOver.Begin(key, n));
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    handOver.Finish(key, ac::DecodeJpegFile(key), ac::FileStamp::Of(path));
  });
  const auto got = handOver.Take(key);  // waits for the worker
  worker.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->image.size(), QSize(160, 120)) << "1/4 of 640 x 480 covers 160 x 120";
  EXPECT_EQ(got->fileSize, QSize(640, 480));

  n = handOver.Announce({key});
  ASSERT_TRUE(handOver.Begin(key, n));
  handOver.Finish(key, ac::DecodedJpeg(), ac::FileStamp::Of(path));  // failed
  EXPECT_FALSE(handOver.Take(key));
  EXPECT_EQ(handOver.Count(), 0);
}

}  // namespace

// A photo of the page whose file became a pipe is no JPEG to decode ahead:
// the workers neither wait on it for a writer nor keep the page's load
// waiting.
TEST_F(PagePrefetchTest, APipeInPlaceOfAPhotoIsPassedOverAtOnce) {
  const QString path = Photo(QStringLiteral("pipe.jpg"), 1);
  auto page = m_editor.NewPage();
  page->m_PageType = PAGETYPE_SPREAD;
  page->AddObject(Frame(path, RECT{0, 0, 900, 600}));
  CCartItem* put = m_editor.PutPage(m_editor.Pages().size(), std::move(page));
  ASSERT_EQ(ac::EditPictureKeys(*put).size(), 1u) << "a photo to decode ahead";
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  const ac::test::PipeReleaser releaser(path);
  QElapsedTimer clock;
  clock.start();
  {
    ac::PagePrefetch prefetch;
    prefetch.Prefetch(*put);
    prefetch.WaitIdle();
  }
  EXPECT_EQ(ac::JpegHandOver::Instance().Count(), 0);
  ac::LoadPagePictures(*put, m_editor.Document());
  EXPECT_TRUE(ac::ShownAsMissing(put->m_ImageObjList.front()->State()));
  EXPECT_LT(clock.elapsed(), 4000) << "waited on the pipe";
}
