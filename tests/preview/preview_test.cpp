// The page preview: zoom steps and mapping, page buttons and labels, the
// pictures drawn at print size with their fold lines, and the window offscreen
// (a page drawn by the worker, cached while open, gone after close).
#include "editor/EditorState.h"
#include "editor/PageSnapshot.h"
#include "model/page/CartItem.h"
#include "model/page/ImageObj.h"
#include "platform/Prompter.h"
#include "platform/SafePath.h"
#include "services/core/StringTable.h"
#include "preview/PreviewModel.h"
#include "preview/window/PreviewDlg.h"
#include "tests/support/CustomersFolder.h"
#include "tests/support/GuiTest.h"
#include "ui/skin/SkinButton.h"
#include "tests/support/SessionSetUp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pv = ac::preview;

namespace {

TEST(PreviewZoom, StepsClampsAndFits) {
  struct Case {
    float from;
    bool in;
    bool moved;
    float to;
    int step;
  } cases[] = {
      {1.0f, true, false, 1.0f, 6},          // 100 % is the top step
      {1.0f / 8, false, false, 1.0f / 8, 6},  // 1/8 the bottom one (step untouched)
      {0.3f, true, true, 1.0f / 3, 3},       {0.3f, false, true, 1.0f / 4, 2},
      {0.5f, true, true, 2.0f / 3, 5},       {0.06f, true, true, 1.0f / 8, 0},
  };
  for (const Case& c : cases) {
    pv::Zoom z;
    z.zoom = c.from;
    const bool moved = c.in ? pv::ZoomIn(z) : pv::ZoomOut(z);
    EXPECT_EQ(moved, c.moved) << c.from;
    EXPECT_FLOAT_EQ(z.zoom, c.to) << c.from;
    EXPECT_EQ(z.step, c.step) << c.from;
  }
  EXPECT_FLOAT_EQ(pv::ClampZoom(0.01f), 0.05f);
  EXPECT_FLOAT_EQ(pv::ClampZoom(3.0f), 1.0f);

  // A picture smaller than the window: 100 %, centred.
  pv::Zoom small = pv::FitToWindow(QSize(800, 600), QSize(400, 200));
  EXPECT_FLOAT_EQ(small.zoom, 1.0f);
  EXPECT_EQ(small.step, 6);
  EXPECT_EQ(pv::PictureOrigin(QSize(800, 600), QSize(400, 200), small), QPoint(200, 200));
  // A larger one is fitted, never below 5 %.
  pv::Zoom big = pv::FitToWindow(QSize(800, 600), QSize(8000, 3000));
  EXPECT_FLOAT_EQ(big.zoom, 0.1f);
  EXPECT_EQ(big.step, -1);
  EXPECT_FLOAT_EQ(pv::FitToWindow(QSize(100, 100), QSize(100000, 1000)).zoom, 0.05f);

  // Zoomed in, the centre stays in the middle without an empty band.
  pv::Zoom in;
  in.zoom = 0.5f;
  in.centre = QPointF(4000, 1500);
  EXPECT_EQ(pv::ScrollForCentre(QSize(800, 600), QSize(8000, 3000), in), QPoint(1600, 450));
  in.centre = QPointF(10, 10);  // near the corner: clamped
  EXPECT_EQ(pv::PictureOrigin(QSize(800, 600), QSize(8000, 3000), in), QPoint(0, 0));
  in.centre = QPointF(8000, 3000);
  EXPECT_EQ(pv::PictureOrigin(QSize(800, 600), QSize(8000, 3000), in), QPoint(-3200, -900));
  const QPointF back = pv::CentreForScroll(QSize(800, 600), QSize(8000, 3000), 0.5f, QPoint(1600, 450));
  EXPECT_NEAR(back.x(), 4000, 1);
  EXPECT_NEAR(back.y(), 1500, 1);
}

TEST(PreviewPages, NamesLabelsAndZoomButtons) {
  EXPECT_EQ(pv::PreviewFileName("/p", PAGETYPE_FRONT_COVER, 0), "/p/cover.jpg");
  EXPECT_EQ(pv::PreviewFileName("/p", PAGETYPE_INSIDE_FRONT, 0), "/p/prologue.jpg");
  EXPECT_EQ(pv::PreviewFileName("/p", PAGETYPE_INSIDE_BACK, 9), "/p/epilogue.jpg");
  EXPECT_EQ(pv::PreviewFileName("/p", PAGETYPE_SPREAD, 3), "/p/Keepsake3.jpg");

  EXPECT_EQ(pv::PageLabels(PAGETYPE_FRONT_COVER, 0), std::make_pair(QString("裏カバー"), QString("表カバー")));
  EXPECT_EQ(pv::PageLabels(PAGETYPE_INSIDE_FRONT, 0), std::make_pair(QString(), QString("見返し(表紙)")));
  EXPECT_EQ(pv::PageLabels(PAGETYPE_INSIDE_BACK, 4), std::make_pair(QString("見返し(裏表紙)"), QString()));
  EXPECT_EQ(pv::PageLabels(PAGETYPE_SPREAD, 3), std::make_pair(QString("5ページ"), QString("6ページ")));

  EXPECT_FALSE(pv::ZoomInEnabled(6));
  EXPECT_TRUE(pv::ZoomInEnabled(-1));
  EXPECT_FALSE(pv::ZoomOutEnabled(0, 0));
  EXPECT_TRUE(pv::ZoomOutEnabled(1, 0));
  EXPECT_FALSE(pv::ZoomOutEnabled(1, ac::kCoverLeather));  // 1/6 is the end of the button for cover type 1
  EXPECT_TRUE(pv::ZoomOutEnabled(-1, ac::kCoverLeather));
}

class PreviewBook : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    m_param.m_dwBookType = 0;
    m_param.m_dwCoverType = 0;
    m_param.m_dwPageMin = 4;
    m_param.m_dwPageMax = 20;
    ac::SessionSetUp::BookSizes(m_editor) = {1200, 400, 1300, 420};
    m_editor.SetGuide(&m_guide);
  }
  void TearDown() override { ac::SetPrompter(nullptr); }
  CCartItem* Add(int kind, COLORREF colour = 0xFFFFFF) {
    auto page = m_editor.NewPage();
    page->m_PageType = kind;
    page->SetBgColor(true, colour);
    page->SetBgColor(false, colour);
    CCartItem* raw = page.get();
    m_editor.PutPage(m_editor.Pages().size(), std::move(page));
    return raw;
  }
  pv::RenderJob Job(const CCartItem* page, const QString& file) {
    auto snapshot = std::make_shared<ac::PageSnapshot>(m_editor);
    pv::RenderJob job;
    job.page = snapshot->Pages()[std::size_t(m_editor.IndexOf(page))].get();
    job.owner = snapshot;
    job.bookType = 0;
    job.coverType = int(m_param.m_dwCoverType);
    job.spread = m_editor.GetPageSize();
    job.cover = m_editor.GetCoverSize();
    job.spineLimit = 200;
    job.file = file;
    job.cancel = snapshot->CancelFlag();
    return job;
  }
  // x positions of the fold lines along the middle row (dark runs on white),
  // inside the hatched bleed bands at the edges.
  static std::vector<int> FoldLines(const QImage& picture) {
    std::vector<int> at;
    const int y = picture.height() / 2;
    bool inLine = false;
    for (int x = 60; x < picture.width() - 60; ++x) {
      const bool dark = qGray(picture.pixel(x, y)) < 235;
      if (dark && !inLine) at.push_back(x);
      inLine = dark;
    }
    return at;
  }

  ac::ScriptedPrompter m_prompter;
  CGuideTables m_guide;
  ac::EditorState m_editor;
  // the open book's parameters: what a test writes, the editor reads
  ST_DEFAULT_PARAM& m_param = ac::test::SetUpBook(m_editor);
  QTemporaryDir m_dir;
};

TEST_F(PreviewBook, SpreadHasItsSizeAndOneFoldLine) {
  Add(PAGETYPE_FRONT_COVER);
  CCartItem* spread = Add(PAGETYPE_SPREAD);
  Add(PAGETYPE_SPREAD);
  const QString file = m_dir.filePath("Keepsake1.jpg");
  ASSERT_EQ(pv::RenderPreview(Job(spread, file)), pv::RenderResult::Done);
  const QImage picture(file);
  ASSERT_EQ(picture.size(), QSize(1200, 400));
  const auto lines = FoldLines(picture);
  ASSERT_EQ(lines.size(), 1u) << lines[0] << " " << lines[1];
  EXPECT_NEAR(lines[0], 600, 3);
}

// A book being made has frames still empty: the preview shows its pages
// with nothing in them, the cover and the spreads alike.
TEST_F(PreviewBook, PagesWithAnEmptyFrameArePreviewed) {
  CCartItem* cover = Add(PAGETYPE_FRONT_COVER);
  CCartItem* spread = Add(PAGETYPE_SPREAD);
  for (CCartItem* page : {cover, spread}) {
    auto frame = std::make_unique<CImageObj>();
    frame->m_dwImageType = IMAGETYPE_PHOTO;
    frame->m_rtLayout = frame->m_rtImage = RECT{100, 100, 500, 300};
    page->AddObject(std::move(frame));
  }
  for (CCartItem* page : {cover, spread}) {
    const QString file = m_dir.filePath(page == cover ? "cover.jpg" : "Keepsake1.jpg");
    EXPECT_EQ(pv::RenderPreview(Job(page, file)), pv::RenderResult::Done) << page->m_PageType;
    EXPECT_TRUE(QFileInfo::exists(file));
  }
}

// A photo whose work copy was overwritten or deleted is previewed as the
// editor shows it: the page is drawn, its frame with the missing picture's
// grey plate, and the photo is named once in words, not in a load error box
// (the order refuses it).
TEST_F(PreviewBook, APhotoWhoseFileCannotBeReadIsPreviewedAsMissing) {
  const struct {
    const char* name;
    QByteArray bytes;  // empty: no file at all
  } cases[] = {{"random bytes", QByteArray(4096, '\x5a')}, {"deleted", QByteArray()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCartItem* spread = Add(PAGETYPE_SPREAD);
    auto photo = std::make_unique<CImageObj>();
    photo->m_dwImageType = IMAGETYPE_PHOTO;
    photo->m_rtLayout = photo->m_rtImage = RECT{100, 100, 500, 300};
    photo->m_strPath = m_dir.filePath(QStringLiteral("work_%1.jpg").arg(c.bytes.isEmpty()));
    if (!c.bytes.isEmpty()) {
      QFile file(photo->m_strPath);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.bytes);
    }
    spread->AddObject(std::move(photo));
    m_prompter.Clear();
    const QString file = m_dir.filePath(QStringLiteral("Keepsake_%1.jpg").arg(c.bytes.isEmpty()));
    EXPECT_EQ(pv::RenderPreview(Job(spread, file)), pv::RenderResult::Done);
    const QImage drawn(file);
    ASSERT_FALSE(drawn.isNull());
    // the frame's place is the missing picture's grey plate, as on the edit screen
    const QColor inFrame = drawn.pixelColor(drawn.width() * 120 / 1200, drawn.height() * 200 / 400);
    EXPECT_NEAR(inFrame.lightness(), 0xB4, 16) << inFrame.name().toStdString();
    // told once in words naming it; previewed again, nothing more
    EXPECT_EQ(pv::RenderPreview(Job(spread, file)), pv::RenderResult::Done);
    QCoreApplication::processEvents();
    ASSERT_EQ(m_prompter.Messages().size(), 1u);
    EXPECT_EQ(m_prompter.Messages().front().text,
              LoadFormatString(64130, QStringLiteral("work_%1.jpg").arg(c.bytes.isEmpty())));
  }
}

TEST_F(PreviewBook, CoverFoldLinesByCoverType) {
  struct Case {
    int coverType;
    int spine;
    std::vector<int> lines;  // expected x of each line
    int width;
  } cases[] = {
      {0, 40, {600, 640}, 1240},
      {0, 0, {600}, 1200},
      {ac::kCoverHard, 40, {650 - 213, 650, 690, 690 + 213}, 1340},
  };
  for (const Case& c : cases) {
    m_editor.DeleteCartItem();
    m_param.m_dwCoverType = std::uint32_t(c.coverType);
    CCartItem* cover = Add(PAGETYPE_FRONT_COVER);
    cover->m_nSpineWidthEdit = c.spine;
    cover->m_nSpineWidthOrg = c.spine;
    Add(PAGETYPE_SPREAD);
    const QString file = m_dir.filePath(QStringLiteral("cover%1_%2.jpg").arg(c.coverType).arg(c.spine));
    ASSERT_EQ(pv::RenderPreview(Job(cover, file)), pv::RenderResult::Done) << c.coverType;
    const QImage picture(file);
    // Exactly the page's own spine wider than the cover part.
    EXPECT_EQ(picture.width(), c.width) << c.coverType;
    const auto lines = FoldLines(picture);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.coverType << " spine " << c.spine << " first " << lines[0];
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_NEAR(lines[i], c.lines[i], 3) << c.coverType << " line " << i;
  }
}

TEST_F(PreviewBook, CancelledBeforeDrawingWritesNothing) {
  Add(PAGETYPE_FRONT_COVER);
  CCartItem* spread = Add(PAGETYPE_SPREAD);
  const QString file = m_dir.filePath("Keepsake1.jpg");
  pv::RenderJob job = Job(spread, file);
  job.cancel->store(true);
  EXPECT_EQ(pv::RenderPreview(job), pv::RenderResult::Cancelled);
  EXPECT_FALSE(QFileInfo::exists(file));
}

// Waits until the view is idle (its worker's picture is in).
bool WaitIdle(CPageView* view) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 20000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!view->IsBusy() && view->HasPicture()) return true;
  }
  return false;
}

TEST_F(PreviewBook, WindowShowsCachesAndTurnsPages) {
  Add(PAGETYPE_FRONT_COVER, 0x3366CC);
  CCartItem* first = Add(PAGETYPE_SPREAD, 0x33CC66);
  CCartItem* second = Add(PAGETYPE_SPREAD, 0xCC3366);
  Add(PAGETYPE_SPREAD);
  m_editor.SetEditCartItem(first);
  const QString folder = m_dir.filePath("Preview");
  {
    CPreviewDlg dlg(&m_editor, nullptr, folder);
    dlg.resize(1000, 700);
    dlg.show();
    CPageView* view = dlg.View();
    ASSERT_TRUE(WaitIdle(view));
    EXPECT_EQ(view->Page(), first);
    EXPECT_EQ(view->PageIndex(), 1);
    EXPECT_TRUE(QFileInfo::exists(folder + "/Keepsake1.jpg"));
    EXPECT_EQ(view->PictureSize(), QSize(1200, 400));
    EXPECT_TRUE(dlg.ZoomInButton()->isEnabled());  // fitted below 100 %
    // The picture shows the page's colour in its middle.
    const QImage shot = ac::test::GrabWidget(&dlg);
    ac::test::GrabToPng(&dlg, ac::test::ShotsFolder(), "preview_spread");
    const QPoint mid = view->geometry().center();
    EXPECT_TRUE(ac::test::SameColour(shot.pixel(mid.x() + 60, mid.y()), qRgb(0x66, 0xCC, 0x33), 24));

    // Esc does not close the preview.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());

    // Space turns to the next spread, drawn by a worker.
    QTest::keyClick(&dlg, Qt::Key_Space);
    ASSERT_TRUE(WaitIdle(view));
    EXPECT_EQ(view->Page(), second);
    EXPECT_EQ(view->PageIndex(), 2);
    EXPECT_TRUE(dlg.PriorButton()->isEnabled());

    // Back to the first: loaded from the folder, no worker.
    const QDateTime written = QFileInfo(folder + "/Keepsake1.jpg").lastModified();
    QTest::keyClick(&dlg, Qt::Key_PageUp);
    EXPECT_FALSE(view->IsBusy());
    EXPECT_EQ(view->Page(), first);
    EXPECT_EQ(QFileInfo(folder + "/Keepsake1.jpg").lastModified(), written);

    // Zoom in by the keypad to 100 %; a further step is refused.
    view->m_nBeep = 0xFFFF;
    for (int i = 0; i < 10; ++i) QTest::keyClick(&dlg, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_FLOAT_EQ(view->ZoomState().zoom, 1.0f);
    EXPECT_FALSE(dlg.ZoomInButton()->isEnabled());
    EXPECT_FALSE(view->ZoomIn());
  }
  // The cached pictures go with the window.
  EXPECT_FALSE(QFileInfo::exists(folder));
}

// The preview's folder a symbolic link to a folder of the customer's: the
// preview opened and closed with its 閉じる button draws its pages into a
// folder of its own in the link's place and removes that; the customer's
// folder keeps every file, nothing of the preview written beside them.
TEST_F(PreviewBook, AFolderOfTheCustomersLinkedInThePreviewsPlaceIsLeftWhole) {
  Add(PAGETYPE_FRONT_COVER);
  m_editor.SetEditCartItem(Add(PAGETYPE_SPREAD, 0x33CC66));
  const QString folder = m_dir.filePath("Preview");
  const QString customers = m_dir.filePath("customers");
  ASSERT_NO_FATAL_FAILURE(ac::test::MakeCustomersFolder(customers));
  ASSERT_TRUE(QFile::link(customers, folder));
  {
    CPreviewDlg dlg(&m_editor, nullptr, folder);
    dlg.resize(1000, 700);
    bool drawn = false;
    QTimer::singleShot(0, &dlg, [&] {
      drawn = WaitIdle(dlg.View()) && QFileInfo::exists(folder + "/Keepsake1.jpg");
      for (auto* b : dlg.findChildren<QAbstractButton*>())
        if (b->accessibleName() == QStringLiteral("閉じる")) QTest::mouseClick(b, Qt::LeftButton);
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(drawn);
  }
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_FALSE(QFileInfo(folder).isSymLink());
  ac::test::ExpectCustomersFolderWhole(customers);
}

// What stands in the preview's folder under a page's name and was not drawn
// by this preview -- the picture a run that ended with the preview open left,
// one put there, a link (symbolic or hard) to a picture of the customer's, a
// pipe, a folder, a link to an endless device, a file of 2 GB -- is
// never shown as the page, nor read: the page is drawn anew as it stands now,
// whether the thing was there before the preview opened or put there while it
// was open. A pipe or a device is never waited on, nor a huge file read.
TEST_F(PreviewBook, OnlyPicturesThisPreviewDrewAreShown) {
  const QString outside = m_dir.filePath("customers/photo.jpg");
  QImage red(1200, 400, QImage::Format_RGB32);
  red.fill(qRgb(0xEE, 0x11, 0x11));
  ASSERT_TRUE(QDir().mkpath(m_dir.filePath("customers")));
  ASSERT_TRUE(red.save(outside, "JPEG"));
  const QByteArray outsideBytes = ac::test::ReadFile(outside);
  const struct {
    const char* name;
    std::function<bool(const QString&)> plant;
  } cases[] = {
      {"an ended run's picture", [&](const QString& at) { return red.save(at, "JPEG"); }},
      {"a link to a picture outside", [&](const QString& at) { return QFile::link(outside, at); }},
      {"a pipe", [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }},
      {"a folder", [](const QString& at) { return QDir().mkpath(at + "/inside"); }},
      {"a link to an endless device", [](const QString& at) { return QFile::link(QStringLiteral("/dev/zero"), at); }},
      {"2 GB of holes", [](const QString& at) {
         QFile file(at);
         return file.open(QIODevice::WriteOnly) && file.resize(qint64(2) << 30);
       }},
      {"a hard link to a picture outside",
       [&](const QString& at) { return ::link(QFile::encodeName(outside).constData(), QFile::encodeName(at).constData()) == 0; }},
  };
  Add(PAGETYPE_FRONT_COVER);
  CCartItem* first = Add(PAGETYPE_SPREAD, 0x33CC66);
  Add(PAGETYPE_SPREAD, 0xCC3366);
  const QString folder = m_dir.filePath("Preview");
  const QString page = folder + "/Keepsake1.jpg";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_editor.SetEditCartItem(first);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(c.plant(page));
    // A pipe's open that waited would hold the window: it is let go by a
    // writer after a while, and the wait is then a failure.
    std::atomic<bool> finished{false}, waited{false};
    std::thread release([&] {
      for (int i = 0; i < 300 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (finished) return;
      waited = true;
      for (const QString& at : {page, folder + "/Keepsake2.jpg"})
        if (const int fd = ::open(QFile::encodeName(at).constData(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
    });
    {
      CPreviewDlg dlg(&m_editor, nullptr, folder);
      dlg.resize(1000, 700);
      dlg.show();
      CPageView* view = dlg.View();
      const QPoint mid = view->geometry().center() + QPoint(60, 0);
      ASSERT_TRUE(WaitIdle(view));
      EXPECT_TRUE(ac::test::SameColour(ac::test::GrabWidget(&dlg).pixel(mid), qRgb(0x66, 0xCC, 0x33), 24));
      // Put under the next page's name while the preview is open, and under
      // this page's after it was drawn: both drawn anew when shown.
      ASSERT_TRUE(c.plant(folder + "/Keepsake2.jpg"));
      QTest::keyClick(&dlg, Qt::Key_Space);
      ASSERT_TRUE(WaitIdle(view));
      ASSERT_EQ(view->PageIndex(), 2);
      EXPECT_TRUE(ac::test::SameColour(ac::test::GrabWidget(&dlg).pixel(mid), qRgb(0x66, 0x33, 0xCC), 24));
      ASSERT_TRUE(ac::RemoveFolderTree(page));
      ASSERT_TRUE(c.plant(page));
      QTest::keyClick(&dlg, Qt::Key_PageUp);
      ASSERT_TRUE(WaitIdle(view));
      ASSERT_EQ(view->PageIndex(), 1);
      EXPECT_TRUE(ac::test::SameColour(ac::test::GrabWidget(&dlg).pixel(mid), qRgb(0x66, 0xCC, 0x33), 24));
    }
    finished = true;
    release.join();
    EXPECT_FALSE(waited);
    EXPECT_TRUE(m_prompter.Messages().empty()) << m_prompter.Messages().front().text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(ac::test::ReadFile(outside), outsideBytes);
  }
}

TEST_F(PreviewBook, ClosingWhileAPageIsDrawnStopsTheWorker) {
  Add(PAGETYPE_FRONT_COVER);
  CCartItem* first = Add(PAGETYPE_SPREAD);
  ac::HandInBook(m_editor, *m_editor.DefaultParam(), {7000, 3500, 7000, 3500});  // large enough to be closed mid-way
  m_editor.SetEditCartItem(first);
  const QString folder = m_dir.filePath("Preview");
  {
    CPreviewDlg dlg(&m_editor, nullptr, folder);
    dlg.show();
    dlg.reject();
  }
  EXPECT_FALSE(QFileInfo::exists(folder));
}

}  // namespace
