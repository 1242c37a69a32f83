// The page strip's thumbnails drawn off the GUI thread: each page's picture
// shows its own photo, decoded no larger than the thumbnail shows it; a page
// asked again, forgotten or taken out of the album never gets an older
// picture; an unreadable photo is left out without a message; the
// metafile photos of a long book are each drawn in their cell.
#include "editor/PageSnapshot.h"
#include "editor/PageThumbnails.h"
#include "model/emf/CSCEMFdcRenderer.h"
#include "model/emf/PictureState.h"
#include "model/page/ImageObj.h"
#include "platform/Prompter.h"
#include "services/image/JpegCodec.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SessionSetUp.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

using ac::test::TempFolder;
using ac::test::WriteFile;

const QSize kThumb(160, 80);

class PageThumbs : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    m_param.m_dwBookType = 0;  // 3600 x 1200: the spread fills the thumbnail's width
    m_param.m_dwCoverType = 0;
    ac::SessionSetUp::BookSizes(m_editor) = {3600, 1200, 3600, 1200};
    m_editor.SetGuide(&m_guide);
  }
  void TearDown() override { ac::SetPrompter(nullptr); }

  // A camera-sized photo of one colour.
  QString Photo(const QString& name, QColor colour) {
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = m_temp.File(name);
    EXPECT_TRUE(WriteFile(path, ac::EncodeJpeg(image, 90)));
    return path;
  }
  // A page whose left half is one photo frame (or an empty page for an empty path).
  CCartItem* AddPage(int kind, const QString& photo) {
    auto page = m_editor.NewPage();
    page->m_PageType = kind;
    if (!photo.isEmpty()) {
      auto obj = std::make_unique<CImageObj>();
      obj->m_dwImageType = IMAGETYPE_PHOTO;
      obj->m_rtLayout = obj->m_rtImage = RECT{0, 0, 1800, 1200};
      obj->SetImageInfo(photo);
      obj->m_strPath = photo;
      page->AddObject(std::move(obj));
    }
    return m_editor.PutPage(m_editor.Pages().size(), std::move(page));
  }
  // The colour in the middle of the left half of a thumbnail.
  static QColor LeftHalf(const QImage& thumb) { return QColor(thumb.pixel(156 / 4, 52 / 2)); }
  static bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
           std::abs(a.blue() - b.blue()) <= 12;
  }

  ac::ScriptedPrompter m_prompter;
  CGuideTables m_guide;
  ac::EditorState m_editor;
  // the open book's parameters: what a test writes, the editor reads
  ST_DEFAULT_PARAM& m_param = ac::test::SetUpBook(m_editor);
  TempFolder m_temp;
};

TEST_F(PageThumbs, EachPageShowsItsOwnPhotoDecodedSmall) {
  const std::vector<QColor> colours{Qt::red, Qt::green, Qt::blue, QColor(200, 150, 40)};
  std::vector<const CCartItem*> pages;
  for (size_t i = 0; i < colours.size(); ++i)
    pages.push_back(AddPage(i == 0 ? PAGETYPE_FRONT_COVER : PAGETYPE_SPREAD,
                            Photo(QStringLiteral("p%1.jpg").arg(i), colours[i])));
  std::atomic<int> told{0};
  ac::PageThumbnailer thumbnailer([&] { ++told; });
  thumbnailer.Request(m_editor, pages, kThumb);
  EXPECT_EQ(thumbnailer.Pending(), 4);
  thumbnailer.WaitIdle();
  std::map<const CCartItem*, QImage> got;
  for (auto& done : thumbnailer.TakeFinished()) got[done.page] = done.image;
  ASSERT_EQ(got.size(), 4u);
  EXPECT_GE(told.load(), 1);
  EXPECT_EQ(thumbnailer.Pending(), 0);
  for (size_t i = 0; i < pages.size(); ++i) {
    const QImage& thumb = got[pages[i]];
    ASSERT_EQ(thumb.size(), kThumb);
    EXPECT_TRUE(Near(LeftHalf(thumb), colours[i])) << i << ": " << LeftHalf(thumb).name().toStdString();
    EXPECT_EQ(thumb.pixel(kThumb.width() - 1, kThumb.height() - 1), ac::kThumbBackground) << "below the spread";
  }
  // The photo was decoded at the size it is drawn (1/8 of 1600 x 1200 is
  // the least the file gives, then shrunk to the frame's 78 x 52 pixels).
  ac::PageSnapshot copy(m_editor, {pages[1]});
  CCartItem& page = *copy.Pages()[0];
  ac::DrawPageThumbnail(page, ac::ThumbLayoutOf(m_editor, *pages[1], kThumb), kThumb);
  ASSERT_TRUE(page.m_ImageObjList[0]->m_pbmLoad);
  EXPECT_EQ(page.m_ImageObjList[0]->m_pbmLoad->size(), QSize(78, 52));
  EXPECT_FALSE(pages[1]->m_ImageObjList[0]->m_pbmLoad) << "the album's own page is never touched";
}

TEST_F(PageThumbs, ChangedForgottenOrRemovedPagesGetNoOlderPicture) {
  CCartItem* changed = AddPage(PAGETYPE_SPREAD, Photo("a.jpg", Qt::red));
  CCartItem* forgotten = AddPage(PAGETYPE_SPREAD, Photo("b.jpg", Qt::green));
  CCartItem* removed = AddPage(PAGETYPE_SPREAD, Photo("c.jpg", Qt::blue));
  ac::PageThumbnailer thumbnailer([] {});
  thumbnailer.Request(m_editor, {changed, forgotten, removed}, kThumb);
  // the first page gets another photo and is asked again; the second is
  // forgotten; the third leaves the album (and is deleted)
  changed->m_ImageObjList[0]->m_strPath = Photo("a2.jpg", Qt::yellow);
  thumbnailer.Request(m_editor, {changed}, kThumb);
  thumbnailer.Forget(forgotten);
  m_editor.TakePage(removed).reset();
  thumbnailer.KeepOnly(m_editor);
  thumbnailer.WaitIdle();
  const auto finished = thumbnailer.TakeFinished();
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].page, changed);
  EXPECT_TRUE(Near(LeftHalf(finished[0].image), Qt::yellow)) << LeftHalf(finished[0].image).name().toStdString();
  EXPECT_EQ(thumbnailer.Pending(), 0);
}

// The strip draws the photo as the edit screen does: the missing picture's
// grey plate over its frame, not the page behind it.
TEST_F(PageThumbs, AnUnreadablePhotoIsDrawnAsMissingWithoutAMessage) {
  const QString broken = m_temp.File("broken.jpg");
  ASSERT_TRUE(WriteFile(broken, QByteArray("\xFF\xD8\xFF\xE0 not a picture")));
  CCartItem* page = AddPage(PAGETYPE_SPREAD, broken);
  page->SetBgColor(true, 0x0000FF);  // COLORREF: red
  ac::PageThumbnailer thumbnailer([] {});
  thumbnailer.Request(m_editor, {page}, kThumb);
  thumbnailer.WaitIdle();
  const auto finished = thumbnailer.TakeFinished();
  ASSERT_EQ(finished.size(), 1u);
  const QImage& thumb = finished[0].image;
  EXPECT_FALSE(Near(LeftHalf(thumb), Qt::red)) << "not the page behind the missing photo";
  int plate = 0;
  for (int y = 4; y < 48; ++y)
    for (int x = 4; x < 74; ++x) plate += Near(QColor(thumb.pixel(x, y)), QColor(0xB4, 0xB4, 0xB4));
  EXPECT_GT(plate, 70 * 44 / 3) << "the missing picture's plate";
  EXPECT_TRUE(m_prompter.Messages().empty());
}

// Pictures found not whole, as the editor's listener would get them.
class RecordedStates final : public ac::IPictureStateListener {
public:
  RecordedStates() : m_before(ac::PictureStateListener()) { ac::SetPictureStateListener(this); }
  ~RecordedStates() override { ac::SetPictureStateListener(m_before); }
  void OnPictureStates(const std::vector<ac::PictureReport>& reports) override {
    std::lock_guard lock(m_mutex);
    m_reports.insert(m_reports.end(), reports.begin(), reports.end());
  }
  std::vector<ac::PictureReport> Reports() const {
    std::lock_guard lock(m_mutex);
    return m_reports;
  }

private:
  ac::IPictureStateListener* m_before;
  mutable std::mutex m_mutex;
  std::vector<ac::PictureReport> m_reports;
};

// A work of 28 spreads with a small metafile photo (one PNG picture record)
// on every other one, as opened: the strip draws every page at once on the
// workers, each metafile's playback waiting for its record's picture. Every
// cell shows its photo, and no drawing runs out of its time waiting.
TEST_F(PageThumbs, EveryMetafilePhotoOfALongBookIsDrawnInItsCell) {
  RecordedStates states;
  ClearDibCache();
  std::vector<const CCartItem*> pages;
  std::map<const CCartItem*, QColor> photoColour;
  for (int i = 0; i < 28; ++i) {
    QString path;
    const QColor colour = QColor::fromHsv((i * 27) % 360, 200, 210);
    if (i % 2 == 0) {
      path = m_temp.File(QStringLiteral("E%1.emf").arg(i));
      ac::test::EmfBuilder emf(400, 300);
      emf.stretchPictureFile(0, 0, 400, 300, 400, 300, 5, ac::test::FlatPng(400, 300, colour));
      EXPECT_TRUE(WriteFile(path, emf.done()));
    }
    pages.push_back(AddPage(PAGETYPE_SPREAD, path));
    if (!path.isEmpty()) photoColour[pages.back()] = colour;
  }
  ac::PageThumbnailer thumbnailer([] {});
  thumbnailer.Request(m_editor, pages, kThumb);
  // A bound far beyond the drawing's need, not a time asked of it.
  std::map<const CCartItem*, QImage> got;
  const QDeadlineTimer bound(120000);
  while (got.size() < pages.size() && !bound.hasExpired()) {
    for (auto& done : thumbnailer.TakeFinished()) got[done.page] = done.image;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(got.size(), pages.size()) << "cells not drawn within two minutes";
  for (const auto& [page, colour] : photoColour)
    EXPECT_TRUE(Near(LeftHalf(got[page]), colour))
        << "spread " << (std::find(pages.begin(), pages.end(), page) - pages.begin()) << ": "
        << LeftHalf(got[page]).name().toStdString() << " for " << colour.name().toStdString();
  for (const ac::PictureReport& r : states.Reports())
    ADD_FAILURE() << "picture " << ac::PictureStateWord(r.state) << " : " << r.path.toStdString();
  ClearDibCache();
}

}  // namespace
