// The picker's thumbnail list window, offscreen: a folder listed off the GUI
// thread and its thumbnails built, clicks, Shift runs and the marquee on
// the screen, the retouch double-click only for JPEG photos, the empty and
// offline pictures, the free-material titles, and closing while loading.
#include "photos/window/ListCtrlEx.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/GuiTest.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace ac;
using namespace ac::test;

namespace {

// Each test gets its own temporary folder. The lists are locals of the test body, so they are gone
// before dir is destroyed.
class ThumbListWindow : public ::testing::Test {
protected:
  // Adds notes.tif to the pictures, so the folder holds one file more than the list should show:
  // writeFolder(6, 1) writes 8 files for 7 items. The JPEG widths cycle through 320, 360 and 400.
  // A failed ASSERT here returns from this helper only; the test body goes on.
  void writeFolder(int jpegs, int pngs) {
    for (int i = 0; i < jpegs; ++i) {
      JpegShape shape;
      shape.width = 320 + 40 * (i % 3);
      shape.height = 240;
      ASSERT_TRUE(WriteFile(dir.File(QStringLiteral("photo%1.jpg").arg(i)), MakeJpeg(shape)));
    }
    for (int i = 0; i < pngs; ++i) {
      QImage img(200, 300, QImage::Format_RGB32);
      img.fill(QColor::fromHsv((i * 90) % 360, 200, 200));
      ASSERT_TRUE(img.save(dir.File(QStringLiteral("plain%1.png").arg(i)), "PNG"));
    }
    ASSERT_TRUE(WriteFile(dir.File("notes.tif"), "II*\0"));
  }
  // Waits for the listing, then for every thumbnail.
  void fill(CListCtrlEx& list) {
    // Both spies must exist before the listing starts, since a spy counts only the signals sent
    // after it is connected.
    QSignalSpy filled(&list, &CListCtrlEx::listFilled);
    QSignalSpy finished(&list, &CListCtrlEx::thumbnailsFinished);
    list.SetLocalFileInfo(dir.Path());
    ASSERT_TRUE(filled.wait(20000));
    // The thumbnails may finish while the first wait still runs the event loop. QSignalSpy::wait()
    // looks for a further signal, so it is skipped when finished already holds one, and also for a
    // list without items.
    if (list.GetItemCount() > 0 && finished.isEmpty()) ASSERT_TRUE(finished.wait(20000));
  }
  // Takes the column count from the current viewport width, so call it after the list has its
  // final size. The scroll position is left out: the point fits a viewport click only while the
  // list stands at its top.
  QPoint cellCentre(const CListCtrlEx& list, int index) {
    const int columns = CThumbList::Columns(list.viewport()->width(), ThumbSpacing(list.List().Kind()));
    return CThumbList::CellRect(index, columns, ThumbSpacing(list.List().Kind())).center();
  }

  TempFolder dir;
};

}  // namespace

TEST_F(ThumbListWindow, ListsTicksAndRuns) {
  writeFolder(6, 1);
  CListCtrlEx list;
  list.resize(520, 460);
  list.show();
  fill(list);
  ASSERT_EQ(list.GetItemCount(), 7);  // the TIFF file is not listed
  for (int i = 0; i < list.GetItemCount(); ++i) {
    EXPECT_EQ(list.GetItem(i)->m_nState, CPhotoItem::kStateReady) << i;
    EXPECT_FALSE(list.Thumbnail(i).isNull()) << i;
  }

  // Connected after fill(), so the counts below start with the first click.
  QSignalSpy reported(&list, &CListCtrlEx::itemReported);
  QSignalSpy preview(&list, &CListCtrlEx::previewRequested);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cellCentre(list, 1));
  EXPECT_TRUE(list.IsTicked(1));
  ASSERT_EQ(preview.count(), 1);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(list, 4));
  EXPECT_EQ(list.List().TickedIndices(), (std::vector<int>{1, 2, 3, 4}));
  // The count covers both clicks: as many reports as ticked items, although item 1 was already
  // ticked when the run began.
  EXPECT_EQ(reported.count(), 4);
  EXPECT_EQ(preview.count(), 1);  // a Shift run shows no preview
  GrabToPng(&list, ShotsFolder(), "picker_thumbnail_list");

  // The marquee from the empty space after the last cell toggles the cells it meets.
  const QPoint from = cellCentre(list, 6) + QPoint(70, 0);
  QTest::mousePress(list.viewport(), Qt::LeftButton, {}, from);
  // Built by hand so that it reads as a drag: no button changes, but the left one is held.
  // sendEvent delivers it at once, so the marquee has its size before the release.
  QMouseEvent move(QEvent::MouseMove, QPointF(cellCentre(list, 5)), list.viewport()->mapToGlobal(QPointF(cellCentre(list, 5))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list.viewport(), &move);
  QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, cellCentre(list, 5));
  // Items 5 and 6 were unticked before the drag, so toggling ticks them.
  EXPECT_TRUE(list.IsTicked(5));
  EXPECT_TRUE(list.IsTicked(6));

  // Re-sorting keeps the ticks and rebuilds the thumbnails (from the cache).
  const QString ticked = list.GetItem(1)->m_szFileName;
  // A new spy, connected before the re-sort, so that the wait answers to the rebuilt thumbnails
  // and not to those of fill().
  QSignalSpy finished(&list, &CListCtrlEx::thumbnailsFinished);
  list.SetSortMode(1);
  list.Refresh();
  ASSERT_TRUE(finished.wait(20000));
  // The item is found by its name, because the new order may have given it another index.
  for (int i = 0; i < list.GetItemCount(); ++i)
    if (list.GetItem(i)->m_szFileName == ticked) EXPECT_TRUE(list.IsTicked(i));

  QSignalSpy cleared(&list, &CListCtrlEx::listCleared);
  list.DeselectAll();
  EXPECT_TRUE(list.List().TickedIndices().empty());
  // Six items were ticked by now, yet the clearing is reported once and not per item.
  EXPECT_EQ(cleared.count(), 1);
}

TEST_F(ThumbListWindow, RetouchOnlyForReadyJpegPhotos) {
  writeFolder(1, 1);
  CListCtrlEx list;
  list.resize(400, 300);
  QStringList called;
  // Stands in for the real retouching and records the path it is given.
  list.SetRetoucher([&](QWidget*, const QString& path, const QString&) {
    called << path;
    return 0;
  });
  list.show();
  fill(list);
  ASSERT_EQ(list.GetItemCount(), 2);
  // Both items are double-clicked, so the test does not depend on which of the two files is listed
  // first.
  for (int i = 0; i < 2; ++i) list.DoubleClickItem(i);
  ASSERT_EQ(called.size(), 1);
  EXPECT_TRUE(called[0].endsWith(".jpg"));
}

TEST_F(ThumbListWindow, BrokenPhotoIsMarkedOnceAndNeverTicked) {
  writeFolder(2, 0);
  ASSERT_TRUE(WriteFile(dir.File("broken.png"), "not a picture"));
  CListCtrlEx list;
  list.resize(400, 300);
  list.show();
  fill(list);
  ASSERT_EQ(list.GetItemCount(), 3);
  int broken = -1;
  // The position is searched for, not assumed; -1 stays when the file was not listed.
  for (int i = 0; i < 3; ++i)
    if (list.GetItem(i)->m_szFileName == "broken.png") broken = i;
  ASSERT_GE(broken, 0);
  EXPECT_EQ(list.GetItem(broken)->m_nState, CPhotoItem::kStateUnusable);
  // fill() came back although one photo failed, so a broken file still counts towards the end of
  // the work.
  EXPECT_FALSE(list.ThumbnailsRunning());
  list.ClickItem(broken, false);
  EXPECT_FALSE(list.IsTicked(broken));
}

TEST_F(ThumbListWindow, EmptyOfflineAndMaterialPictures) {
  CListCtrlEx empty;
  empty.resize(420, 240);
  empty.show();
  QSignalSpy filled(&empty, &CListCtrlEx::listFilled);
  // writeFolder() is not called in this test, so the folder has no files at all, not even the
  // TIFF.
  empty.SetLocalFileInfo(dir.Path());
  ASSERT_TRUE(filled.wait(20000));
  EXPECT_EQ(empty.GetItemCount(), 0);
  GrabToPng(&empty, ShotsFolder(), "picker_thumbnail_list_empty");
  const QImage emptyShot = GrabWidget(&empty);

  CListCtrlEx offline(ThumbListKind::FreeMaterial);
  // The same size as the empty list, so that the two grabs can be compared pixel by pixel.
  offline.resize(420, 240);
  offline.SetOnline(false);
  offline.show();
  const QImage offlineShot = GrabWidget(&offline);
  GrabToPng(&offline, ShotsFolder(), "picker_thumbnail_list_offline");
  EXPECT_GT(DiffRatio(emptyShot, offlineShot, 8), 0.001);

  // Free materials whose pictures cannot be fetched (nothing listens there):
  // marked unusable, titles numbered when missing.
  DownloadDataList records;
  for (int i = 0; i < 3; ++i) {
    auto r = std::make_unique<ST_XML_DOWNLOADDATA>();
    r->strFileName = QStringLiteral("m%1.jpg").arg(i);
    // Only the middle record has a title; records 0 and 2 must get a numbered one.
    r->strLabel = i == 1 ? QStringLiteral("Sky") : QString();
    records.push_back(std::move(r));
  }
  CListCtrlEx materials(ThumbListKind::FreeMaterial);
  materials.resize(420, 240);
  materials.show();
  QSignalSpy finished(&materials, &CListCtrlEx::thumbnailsFinished);
  materials.SetServerImageInfo(records, "http://127.0.0.1:9", dir.File("fg"));
  // No wait is needed here: the items are there as soon as SetServerImageInfo returns, and only
  // the pictures come later.
  ASSERT_EQ(materials.GetItemCount(), 3);
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_EQ(materials.List().DisplayTitle(0), "lumo_000");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(materials.GetItem(i)->m_nState, CPhotoItem::kStateUnusable) << i;
  // A failed fetch must leave no thumbnail file behind.
  EXPECT_FALSE(QFileInfo::exists(dir.File("fg/thum_m0.jpg")));
  GrabToPng(&materials, ShotsFolder(), "picker_material_list_failed");
}

TEST_F(ThumbListWindow, ClosingWhileLoadingStopsTheWorkers) {
  writeFolder(30, 0);
  for (int round = 0; round < 3; ++round) {
    auto list = std::make_unique<CListCtrlEx>();
    list->resize(400, 300);
    list->show();
    QSignalSpy filled(list.get(), &CListCtrlEx::listFilled);
    list->SetLocalFileInfo(dir.Path());
    // Round 0 destroys the list right after the listing was started; rounds 1 and 2 wait for the
    // listing first, so the thumbnail work is what gets cut off.
    if (round > 0) ASSERT_TRUE(filled.wait(20000));
    // Destroyed with its listing or thumbnails still running: nothing arrives later.
    list.reset();
    // Runs the event loop for a moment, so that a late call from a worker would show up here.
    QTest::qWait(20);
  }
}
