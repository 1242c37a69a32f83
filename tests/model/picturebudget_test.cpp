// A page's pictures are decoded within the one decode budget whatever their
// format and whatever size they are drawn at (a photo at print size, a
// background, clip art): the load waits while the budget is taken, and a
// picture needing more than all of it is refused as too large, with the
// text that says so.
#include "editor/PictureTeller.h"
#include "model/page/ImageObj.h"
#include "model/page/PhotoServices.h"
#include "model/render/PhotoDraw.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "services/image/DecodeLimits.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The pictures the page model reports are told in the editor's words, as in the program.
static const bool kPictureTellerInstalled = (ac::InstallPictureTeller(), true);

namespace {

using ac::test::TempFolder;

struct BudgetGuard {
  ~BudgetGuard() { ac::SetDecodeBudgetForTesting(0); }
};

}  // namespace

TEST(PictureBudget, EveryPictureOfAPageDecodesWithinTheBudget) {
  BudgetGuard guard;
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  TempFolder tmp;
  QImage pattern(160, 120, QImage::Format_RGB32);
  pattern.fill(Qt::blue);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) pattern.setPixel(x, y, qRgb(255, 0, 0));
  struct Case {
    const char* name;
    const char* file;
    unsigned type;
    int rotate;
  };
  const Case cases[] = {
      {"png photo", "photo.png", IMAGETYPE_PHOTO, 0},
      {"bmp photo turned", "photo.bmp", IMAGETYPE_PHOTO, 1},
      {"png background", "back.png", IMAGETYPE_BACKGROUND, 0},
      {"png clip art", "clip.png", IMAGETYPE_CLIPART, 0},
      {"jpeg at full size", "photo.jpg", IMAGETYPE_PHOTO, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = tmp.File(QString::fromLatin1(c.file));
    ASSERT_TRUE(pattern.save(path));
    CImageObj obj;
    obj.m_dwImageType = c.type;
    obj.m_nRotateType = c.rotate;

    // Waits while the budget is taken, then loads.
    ac::SetDecodeBudgetForTesting(1 << 20);
    std::atomic<int> loaded{-1};
    std::thread worker;
    {
      const ac::DecodeReservation held((1 << 20) - 4096);
      ASSERT_TRUE(held.ok());
      worker = std::thread([&] { loaded = obj.LoadBitmapSrc(path); });
      for (int i = 0; i < 60000 && ac::DecodeWaiters() == 0 && loaded < 0; ++i) QThread::msleep(1);
      EXPECT_EQ(ac::DecodeWaiters(), 1) << "the picture is decoded outside the budget";
    }
    worker.join();
    EXPECT_EQ(loaded, 1);
    ASSERT_TRUE(obj.m_pbmLoad);
    EXPECT_EQ(obj.m_pbmLoad->size(), c.rotate & 1 ? QSize(120, 160) : QSize(160, 120));
    EXPECT_EQ(ac::DecodeBytesHeld(), 0);

    // More than the whole budget: refused as too large.
    prompter.Clear();
    ac::SetDecodeBudgetForTesting(16 << 10);
    EXPECT_EQ(obj.LoadBitmapSrc(path), 0);
    EXPECT_FALSE(obj.m_pbmLoad);
    ASSERT_EQ(prompter.Messages().size(), 1u);
    // Named by its file's name (a photo's path goes to the log).
    EXPECT_EQ(prompter.Messages()[0].text, LoadFormatString(555, QString::fromLatin1(c.file)));
    ac::SetDecodeBudgetForTesting(0);
  }
  ac::SetPrompter(nullptr);
}

// The page road keeps a photo's picture from its loading until it is drawn
// (ahead of the drawing, on another thread): what it keeps outlives the
// decode's reservation, so it is only as large as its picture rectangle
// needs, whatever the format, and the budget is all given back.
TEST(PictureBudget, APictureKeptForDrawingIsOnlyAsLargeAsItsFrameNeeds) {
  BudgetGuard guard;
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  TempFolder tmp;
  QImage pattern(1600, 1200, QImage::Format_RGB32);
  pattern.fill(Qt::blue);
  struct Case {
    const char* name;
    const char* file;
    int rotate;
    RECT frame;
    QSize kept;
  };
  const Case cases[] = {
      {"png photo", "photo.png", 0, RECT{0, 0, 160, 120}, {160, 120}},
      {"bmp photo turned", "photo.bmp", 1, RECT{10, 10, 130, 170}, {120, 160}},
      {"png photo larger than its file", "large.png", 0, RECT{0, 0, 3200, 2400}, {1600, 1200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = tmp.File(QString::fromLatin1(c.file));
    ASSERT_TRUE(pattern.save(path));
    CImageObj obj;
    obj.m_dwImageType = IMAGETYPE_PHOTO;
    obj.m_nRotateType = c.rotate;
    obj.m_rtLayout = obj.m_rtImage = c.frame;
    obj.m_strPath = path;
    // The whole picture's decode fits the budget; what outlives it is small.
    ac::SetDecodeBudgetForTesting(16 << 20);
    DrawBitmap made = LoadDrawBitmap(obj);
    ASSERT_TRUE(made.bitmap);
    EXPECT_EQ(made.bitmap->size(), c.kept);
    EXPECT_EQ(qBlue(made.bitmap->pixel(made.bitmap->width() / 2, made.bitmap->height() / 2)), 255);
    EXPECT_EQ(ac::DecodeBytesHeld(), 0);
  }
  EXPECT_TRUE(prompter.Messages().empty());
  ac::SetPrompter(nullptr);
}
