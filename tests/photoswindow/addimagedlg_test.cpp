// The photo picker dialog, offscreen, with a scripted prompter: ticks of a
// folder's photos reach the strip, the page limit refuses too many photos,
// the sort chosen in the combo is the order the editor receives, switching
// the source drops the chosen photos, the shared albums need a connection.
#include "photos/PhotoList.h"
#include "photos/window/AddImageDlg.h"
#include "photos/window/BaseFrame.h"
#include "photos/window/ListCtrlEx.h"
#include "photos/window/ListCtrlVertical.h"
#include "platform/Prompter.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestSupport.h"
#include "ui/skin/ProgressDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <atomic>
#include <functional>

using namespace ac;
using namespace ac::test;

namespace {

class PickerDialog : public ::testing::Test {
protected:
  void SetUp() override {
    SetPrompter(&prompter);
    // Names against dates: a.jpg newest, c.jpg oldest (modification times are the listing dates of photos without EXIF).
    for (const char* name : {"c.jpg", "a.jpg", "b.jpg", "d.jpg"}) {
      JpegShape shape;
      shape.width = 300;
      shape.height = 200;
      ASSERT_TRUE(WriteFile(dir.File(QStringLiteral("photos/") + name), MakeJpeg(shape)));
    }
  }
  void TearDown() override { SetPrompter(nullptr); }

  // The dialog showing the photo folder with its thumbnails built.
  void open(CAddImageDlg& dlg) {
    dlg.SetImagesFolder(dir.File("work/images"));
    ASSERT_TRUE(dlg.InitDialog());
    dlg.show();
    CListCtrlEx* list = dlg.Frame(CAddImageDlg::kSourceLocal)->PhotoList();
    QSignalSpy finished(list, &CListCtrlEx::thumbnailsFinished);
    dlg.Frame(CAddImageDlg::kSourceLocal)->OnSelChanged(dir.File("photos"));
    ASSERT_TRUE(finished.wait(20000));
    ASSERT_EQ(list->GetItemCount(), 4);
  }
  int indexOf(CListCtrlEx* list, const QString& name) {
    for (int i = 0; i < list->GetItemCount(); ++i)
      if (list->GetItem(i)->m_szFileName == name) return i;
    return -1;
  }
  QStringList names(const std::vector<CIMAGE_INFO>& records) {
    QStringList out;
    for (const CIMAGE_INFO& r : records) out << QFileInfo(r.m_strSrcPath).fileName();
    return out;
  }

  TempFolder dir;
  ScriptedPrompter prompter;
};

}  // namespace

TEST_F(PickerDialog, LimitThenSortedResultThroughTheHook) {
  CAddImageDlg dlg(nullptr, "http://127.0.0.1:1/img", 1);
  dlg.m_nPageLimit = 2;
  dlg.m_nPageFreeFrames = 3;
  std::vector<ac::PickerChoice> handed;
  dlg.SetResultHook([&](const ac::PickerChoice& r) { handed.push_back(r); });
  open(dlg);
  CListCtrlEx* list = dlg.Frame(CAddImageDlg::kSourceLocal)->PhotoList();
  for (const char* name : {"d.jpg", "b.jpg", "a.jpg"}) list->ClickItem(indexOf(list, name), false);
  EXPECT_EQ(dlg.Strip().Count(), 3);
  EXPECT_EQ(dlg.Strip().Items()[0].m_szFileName, "d.jpg");  // arrival order
  EXPECT_FALSE(dlg.AllPagesEnabled());                      // three frames for three photos
  EXPECT_EQ(dlg.StripWindow()->Count(), 3);
  GrabToPng(&dlg, ShotsFolder(), "picker_dialog");

  // Three photos for a page that takes two: text 360 with the limit.
  EXPECT_FALSE(dlg.Apply(1));
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_EQ(prompter.Messages()[0].text, LoadFormatString(360, 2));
  EXPECT_TRUE(handed.empty());

  // The strip's close mark drops one and unticks it in the list.
  dlg.RemoveStripItem(0);
  EXPECT_FALSE(list->IsTicked(indexOf(list, "d.jpg")));
  EXPECT_EQ(dlg.Strip().Count(), 2);

  // Name descending chosen in the combo: the editor gets b, a.
  dlg.SetSortMode(1);
  EXPECT_EQ(dlg.Strip().Count(), 2);  // a re-sort keeps the chosen photos
  ASSERT_TRUE(dlg.Apply(1));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(names(handed[0].records), (QStringList{"b.jpg", "a.jpg"}));
  EXPECT_EQ(handed[0].applyMode, 1);
  for (const CIMAGE_INFO& r : dlg.Result().records) EXPECT_GT(QFileInfo(r.m_strDstPath).size(), 0);
}

TEST_F(PickerDialog, SwitchingSourcesDropsTheChosenPhotos) {
  CAddImageDlg dlg(nullptr, "http://127.0.0.1:1/img", 1);
  open(dlg);
  CListCtrlEx* list = dlg.Frame(CAddImageDlg::kSourceLocal)->PhotoList();
  dlg.SelectAll();
  EXPECT_EQ(dlg.Strip().Count(), 4);
  EXPECT_TRUE(dlg.SwitchSource(CAddImageDlg::kSourceMaterial));
  EXPECT_EQ(dlg.Strip().Count(), 0);
  EXPECT_TRUE(list->List().TickedIndices().empty());
  EXPECT_TRUE(dlg.Frame(CAddImageDlg::kSourceMaterial)->isVisible());
  EXPECT_FALSE(dlg.Frame(CAddImageDlg::kSourceLocal)->isVisible());
  EXPECT_FALSE(dlg.windowTitle().contains(u'('));
  GrabToPng(&dlg, ShotsFolder(), "picker_dialog_materials_offline");
  // The source headers' captions are texts of the string table.
  QStringList captions;
  for (const QAbstractButton* b : dlg.findChildren<QAbstractButton*>()) captions << b->text();
  for (unsigned n : {9401u, 9402u, 9403u}) {
    EXPECT_TRUE(LoadStringResource(n).startsWith("    ")) << n;
    EXPECT_TRUE(captions.contains(LoadStringResource(n))) << n;
  }

  // Nothing chosen: text 188.
  prompter.Clear();
  EXPECT_FALSE(dlg.Apply(0));
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_EQ(prompter.Messages()[0].text, LoadFormatString(188));

  // Shared albums offline: text 359, the source stays.
  AlbumDataList albums;
  dlg.m_pAlbumList = &albums;
  dlg.SetOnline(false);
  prompter.Clear();
  EXPECT_FALSE(dlg.SwitchSource(CAddImageDlg::kSourceShared));
  EXPECT_EQ(dlg.m_nCurrentSource, CAddImageDlg::kSourceMaterial);
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_EQ(prompter.Messages()[0].text, LoadFormatString(359));
}

TEST_F(PickerDialog, SharedAlbumsAsFoldersThenOneAlbum) {
  AlbumDataList albums;
  for (const char* name : {"Summer", "Family"}) {
    auto album = std::make_unique<ST_XML_ALBUMDATA>();
    album->bMyAlbum = 1;
    album->strFolderName = name;
    album->nSharedChk = album->strFolderName == "Family";
    auto image = std::make_unique<ST_XML_ALBUMIMAGE>();
    image->strSrc = "http://127.0.0.1:9/album/one.jpg";
    album->images.push_back(std::move(image));
    albums.push_back(std::move(album));
  }
  // One photo of Summer is cached: its folder shows it as the cover.
  JpegShape shape;
  shape.width = 200;
  shape.height = 150;
  ASSERT_TRUE(WriteFile(dir.File("albums/MyAlbum/0000/one.jpg"), MakeJpeg(shape)));

  CAddImageDlg dlg(nullptr, "http://127.0.0.1:1/img", 1);
  dlg.m_pAlbumList = &albums;
  dlg.m_nCurrentSource = CAddImageDlg::kSourceShared;
  dlg.SetAlbumCacheRoot(dir.File("albums"));
  dlg.SetImagesFolder(dir.File("work/images"));
  ASSERT_TRUE(dlg.InitDialog());
  dlg.show();
  CListCtrlEx* shared = dlg.Frame(CAddImageDlg::kSourceShared)->PhotoList();
  ASSERT_EQ(shared->GetItemCount(), 2);
  EXPECT_TRUE(shared->GetItem(0)->IsFolder());
  GrabToPng(&dlg, ShotsFolder(), "picker_dialog_shared_albums");

  QSignalSpy finished(shared, &CListCtrlEx::thumbnailsFinished);
  shared->DoubleClickItem(0);
  EXPECT_EQ(dlg.m_strAlbumName, "Summer");
  ASSERT_EQ(shared->GetItemCount(), 2);  // the up entry and the photo
  ASSERT_TRUE(finished.wait(20000));
  EXPECT_EQ(shared->GetItem(1)->m_nState, CPhotoItem::kStateReady);
  shared->DoubleClickItem(0);  // up: the albums again
  EXPECT_EQ(shared->GetItemCount(), 2);
  EXPECT_TRUE(dlg.m_strAlbumName.isEmpty());
}

TEST(PickerStrip, PicturesAndCloseMarks) {
  QImage thumb(90, 60, QImage::Format_RGB32);
  thumb.fill(Qt::blue);
  const QImage used = CListCtrlVertical::MakeStripPicture(thumb, QRect(11, 20, 90, 60), true);
  const QImage fresh = CListCtrlVertical::MakeStripPicture(thumb, QRect(11, 20, 90, 60), false);
  ASSERT_EQ(used.size(), QSize(112, 100));
  EXPECT_TRUE(SameColour(used.pixel(0, 50), qRgb(255, 0, 0), 10));   // red frame on a used photo
  EXPECT_TRUE(SameColour(fresh.pixel(0, 50), qRgb(0, 0, 0), 10));    // black otherwise
  EXPECT_TRUE(SameColour(fresh.pixel(50, 50), qRgb(0, 0, 255), 10)); // the thumbnail in its place
  EXPECT_TRUE(SameColour(fresh.pixel(50, 10), qRgb(255, 255, 255), 10));

  CListCtrlVertical strip;
  strip.resize(280, 260);
  strip.SetPictures({fresh, used, fresh});
  strip.show();
  QSignalSpy clicked(&strip, &CListCtrlVertical::stripItemClicked);
  // Item 1 sits at (132, 0), drawn 10 pixels lower: its close box is (222, 15)-(238, 31).
  QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(230, 20));
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked[0][0].toInt(), 1);
  QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(180, 60));  // the picture, not its close mark
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(strip.CloseMarkHit(QPoint(100, 270)), -1);
  GrabToPng(&strip, ShotsFolder(), "picker_selected_strip");
}

TEST_F(PickerDialog, MaterialsFromTheLocalCopyWhileOffline) {
  ASSERT_TRUE(WriteFile(dir.File("xml/FgDownLoadList.xml"),
                        "<x><Cover><FileName Label='Sky'>a.jpg</FileName><FileName>../b.jpg</FileName></Cover></x>"));
  CAddImageDlg dlg(nullptr, "http://127.0.0.1:9", 1);
  dlg.SetOnline(false);
  dlg.SetMaterialSource(dir.File("xml"), dir.File("fgimage"));
  dlg.m_nCurrentSource = CAddImageDlg::kSourceMaterial;
  ASSERT_TRUE(dlg.InitDialog());
  CListCtrlEx* list = dlg.Frame(CAddImageDlg::kSourceMaterial)->PhotoList();
  ASSERT_EQ(list->GetItemCount(), 1);  // the name leaving its folder is left out
  EXPECT_EQ(list->GetItem(0)->m_szTitle, "Sky");
}

TEST_F(PickerDialog, RememberedSharedAlbumsWithoutAlbumsRunTheLogin) {
  AlbumDataList albums;
  {
    CAddImageDlg dlg(nullptr, "http://127.0.0.1:9", 1);
    dlg.m_pAlbumList = &albums;
    dlg.m_nCurrentSource = CAddImageDlg::kSourceShared;
    int logins = 0;
    dlg.SetLoginHook([&] {
      ++logins;
      return false;  // cancelled
    });
    EXPECT_FALSE(dlg.InitDialog());
    EXPECT_EQ(logins, 1);
  }
  CAddImageDlg dlg(nullptr, "http://127.0.0.1:9", 1);
  dlg.m_pAlbumList = &albums;
  dlg.m_nCurrentSource = CAddImageDlg::kSourceShared;
  dlg.m_strAlbumName = "Trip";
  dlg.SetAlbumCacheRoot(dir.File("albums"));
  dlg.SetLoginHook([&] {
    auto album = std::make_unique<ST_XML_ALBUMDATA>();
    album->bMyAlbum = 1;
    album->strFolderName = "Trip";
    auto image = std::make_unique<ST_XML_ALBUMIMAGE>();
    image->strSrc = "http://127.0.0.1:9/a/p.jpg";
    album->images.push_back(std::move(image));
    albums.push_back(std::move(album));
    return true;
  });
  ASSERT_TRUE(dlg.InitDialog());
  CListCtrlEx* shared = dlg.Frame(CAddImageDlg::kSourceShared)->PhotoList();
  EXPECT_EQ(shared->OpenAlbumName(), "Trip");  // the remembered album opens at once
  EXPECT_EQ(dlg.m_strAlbumName, "Trip");
  EXPECT_EQ(shared->GetItemCount(), 2);
}

// After a restart the picker lists the remembered folder in the remembered
// order, the one its sort box shows (the folder is listed while the dialog is
// being made).
TEST_F(PickerDialog, TheRememberedFolderIsListedInTheRememberedOrder) {
  SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), dir.File("photos"));
  SetINIInt(QStringLiteral("PhotoSelect"), QStringLiteral("Sort"), kSortNameDescending);
  CAddImageDlg dlg(nullptr, "http://127.0.0.1:1/img", 1);
  CListCtrlEx* list = dlg.Frame(CAddImageDlg::kSourceLocal)->PhotoList();
  EXPECT_EQ(list->SortMode(), kSortNameDescending);
  QElapsedTimer t;
  t.start();
  while (list->GetItemCount() < 4 && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(list->GetItemCount(), 4);
  QStringList order;
  for (int i = 0; i < 4; ++i) order << list->GetItem(i)->m_szFileName;
  EXPECT_EQ(order, (QStringList{"d.jpg", "c.jpg", "b.jpg", "a.jpg"}));
  SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), QString());
  SetINIInt(QStringLiteral("PhotoSelect"), QStringLiteral("Sort"), kSortDateAscending);
}

// A ticked photo the album uses already is looked up once and its title in
// the list turns red, as the strip's picture says "Duplication"; a photo the
// album does not use keeps the list's own text colour, and so does a used
// one once it is unticked.
TEST_F(PickerDialog, TickedPhotosTheAlbumUsesHaveRedTitles) {
  CAddImageDlg dlg(nullptr, "http://127.0.0.1:1/img", 1);
  int lookups = 0;
  dlg.SetUseCount([&](const CPhotoItem& item) {
    ++lookups;
    return item.m_szFileName == "b.jpg" ? 2 : 0;
  });
  open(dlg);
  CListCtrlEx* list = dlg.Frame(CAddImageDlg::kSourceLocal)->PhotoList();
  const QSize spacing = ThumbSpacing(ThumbListKind::Local);
  const int columns = CThumbList::Columns(list->viewport()->width(), spacing);
  auto cell = [&](const char* name) { return CThumbList::CellRect(indexOf(list, name), columns, spacing); };
  // Red pixels in the title box of a photo's cell, as the list shows it.
  auto redInTitle = [&](const char* name) {
    const QImage shown = GrabWidget(list->viewport());
    const QRect title = kThumbTitleBox.translated(cell(name).topLeft());
    int red = 0;
    for (int y = title.top(); y <= title.bottom(); ++y)
      for (int x = title.left(); x <= title.right(); ++x) red += SameColour(shown.pixel(x, y), qRgb(255, 0, 0), 40);
    return red;
  };
  for (const char* name : {"b.jpg", "a.jpg"})
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell(name).center());
  ASSERT_EQ(dlg.Strip().Count(), 2);
  EXPECT_EQ(list->GetItem(indexOf(list, "b.jpg"))->m_nUseCount, 2) << "the list's own item carries the count";
  EXPECT_EQ(dlg.Strip().Items()[0].m_nUseCount, 2);
  EXPECT_EQ(dlg.Strip().Items()[1].m_nUseCount, 0);
  EXPECT_GT(redInTitle("b.jpg"), 5) << "a used photo's title is red";
  EXPECT_EQ(redInTitle("a.jpg"), 0);
  GrabToPng(&dlg, ShotsFolder(), "picker_dialog_used_photo");

  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell("b.jpg").center());  // unticked
  EXPECT_EQ(redInTitle("b.jpg"), 0);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell("b.jpg").center());  // ticked again
  EXPECT_GT(redInTitle("b.jpg"), 5);
  EXPECT_EQ(lookups, 2) << "a photo found used is not looked up again";
}

namespace {

// Runs look on the GUI thread and waits for it: a work copy may be made on
// a thread of its own while the GUI thread keeps its windows painted.
void OnGuiThread(const std::function<void()>& look) {
  if (QThread::currentThread() == qApp->thread())
    look();
  else
    QMetaObject::invokeMethod(qApp, look, Qt::BlockingQueuedConnection);
}

CProgressDlg* ShownProgress() {
  CProgressDlg* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<CProgressDlg*>(w); p && p->isVisible()) shown = p;
  return shown;
}

// Copy limits that look at the screen while each work copy is made.
class WatchingLimits : public IPhotoCopyLimits {
public:
  QSize CoverSizePixels() const override {
    OnGuiThread([this] {
      const CProgressDlg* shown = ShownProgress();
      seen.push_back(shown ? shown->Position() : -1);
      totals.push_back(shown ? shown->Total() : -1);
    });
    return {4000, 2000};
  }
  int BookType() const override { return 0; }
  uint32_t PageMax() const override { return 20; }
  int CoverType() const override { return 0; }
  mutable std::vector<int> seen;  // the progress window's position at each copy, -1 without one
  mutable std::vector<int> totals;
};

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
  std::atomic<int> paints{0};

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Copy limits that, while each work copy is made, see whether the progress
// window stands in front of the picker and whether the picker is still
// painted when it asks for it.
class FrontWatch : public IPhotoCopyLimits {
public:
  FrontWatch(QWidget* picker, PaintCounter* counter) : m_picker(picker), m_counter(counter) {}
  QSize CoverSizePixels() const override {
    int before = 0;
    OnGuiThread([&] {
      CProgressDlg* p = ShownProgress();
      inFront.push_back(p && p->windowModality() == Qt::WindowModal && p->windowHandle() &&
                        p->windowHandle()->isExposed() && QApplication::activeWindow() == p);
      before = m_counter->paints;
      m_picker->update();
    });
    // The copy goes on for a while; meanwhile the picker takes its paint.
    QElapsedTimer copying;
    copying.start();
    while (m_counter->paints == before && copying.elapsed() < 1500) QThread::msleep(10);
    painted.push_back(m_counter->paints != before);
    return {4000, 2000};
  }
  int BookType() const override { return 0; }
  uint32_t PageMax() const override { return 20; }
  int CoverType() const override { return 0; }
  mutable std::vector<bool> inFront;
  mutable std::vector<bool> painted;

private:
  QWidget* m_picker;
  PaintCounter* m_counter;
};

}  // namespace

// Photos chosen where the disk of the work folder has too little room for
// their copies: the customer is told once that the disk is too small (the
// sizes in the units read everywhere), and that no photo was put in and the
// book is as it was; nothing is handed on.
TEST_F(PickerDialog, TooLittleRoomForTheCopiesSaysNoPhotoWentIn) {
  ASSERT_TRUE(QDir().mkpath(dir.File("work")));
  SmallDisk disk(dir.File("work"), 4 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  ASSERT_TRUE(QDir().mkpath(dir.File("work/images")));
  CAddImageDlg dlg(nullptr, "http://127.0.0.1:1/img", 1);
  dlg.m_nAlbumLimit = 10;
  std::vector<ac::PickerChoice> handed;
  dlg.SetResultHook([&](const ac::PickerChoice& r) { handed.push_back(r); });
  open(dlg);
  CListCtrlEx* list = dlg.Frame(CAddImageDlg::kSourceLocal)->PhotoList();
  for (int i = 0; i < list->GetItemCount(); ++i) list->ClickItem(i, false);
  prompter.Clear();
  EXPECT_FALSE(dlg.Apply(0));
  ASSERT_EQ(prompter.Messages().size(), 1u);
  const QString told = prompter.Messages()[0].text;
  EXPECT_TRUE(told.startsWith(QStringLiteral("ハードディスクの容量が足りないです。"))) << told.toStdString();
  EXPECT_TRUE(told.contains(LoadFormatString(64726))) << told.toStdString();
  EXPECT_TRUE(ac::test::RoomSizesInCustomerUnits(told)) << told.toStdString();
  EXPECT_TRUE(handed.empty());
  EXPECT_EQ(QDir(dir.File("work/images")).entryList(QDir::Files), QStringList());
}

// A long copy keeps its progress in front: the progress window is modal to
// the picker (a window manager keeps it above and gives it the focus), on
// the screen and active from the first photo on, and the picker under it
// is painted while each copy runs instead of turning black.
TEST_F(PickerDialog, TheProgressStandsInFrontAndThePickerStaysPaintedWhileCopying) {
  CAddImageDlg dlg(nullptr, "http://127.0.0.1:1/img", 1);
  PaintCounter counter;
  FrontWatch watch(&dlg, &counter);
  dlg.SetCopyLimits(&watch);
  dlg.m_nAlbumLimit = 10;
  open(dlg);
  dlg.installEventFilter(&counter);
  CListCtrlEx* list = dlg.Frame(CAddImageDlg::kSourceLocal)->PhotoList();
  for (int i = 0; i < list->GetItemCount(); ++i) list->ClickItem(i, false);
  ASSERT_EQ(dlg.Strip().Count(), 4);
  ASSERT_TRUE(dlg.Apply(0));
  dlg.removeEventFilter(&counter);
  EXPECT_EQ(watch.inFront, (std::vector<bool>{true, true, true, true})) << "the progress window is not in front";
  EXPECT_EQ(watch.painted, (std::vector<bool>{true, true, true, true})) << "the picker is not painted during a copy";
  EXPECT_EQ(dlg.Result().records.size(), 4u);
  EXPECT_EQ(ShownProgress(), nullptr);
}

// The work copies of the chosen photos are made under a progress window that
// stands from the first photo on and counts each one; it is gone afterwards.
TEST_F(PickerDialog, WorkCopiesShowTheirProgressFromTheFirstPhoto) {
  CAddImageDlg dlg(nullptr, "http://127.0.0.1:1/img", 1);
  WatchingLimits limits;
  dlg.SetCopyLimits(&limits);
  dlg.m_nAlbumLimit = 10;
  open(dlg);
  CListCtrlEx* list = dlg.Frame(CAddImageDlg::kSourceLocal)->PhotoList();
  for (int i = 0; i < list->GetItemCount(); ++i) list->ClickItem(i, false);
  ASSERT_EQ(dlg.Strip().Count(), 4);
  ASSERT_TRUE(dlg.Apply(0));
  EXPECT_EQ(limits.seen, (std::vector<int>{0, 1, 2, 3})) << "the window counts the photos done";
  EXPECT_EQ(limits.totals, (std::vector<int>{4, 4, 4, 4}));
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* p = qobject_cast<CProgressDlg*>(w)) {
      EXPECT_FALSE(p->isVisible()) << "the progress window stays up";
    }
  }
  EXPECT_EQ(dlg.Result().records.size(), 4u);
}
