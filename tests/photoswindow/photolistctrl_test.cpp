// The selection panel's photo list, offscreen: a folder's thumbnails, the
// same folder not listed twice, the use-count badge, the hover popup, a
// double-click handing the selection to the editor, service photos that
// cannot be fetched shown as failed, and both layouts.
#include "photos/window/PhotoListCtrl.h"
#include "platform/Prompter.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/GuiTest.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace ac;
using namespace ac::test;

namespace {

class RecordingEditor : public IPhotoPlacer {
public:
  QRect PageFrame() const override { return QRect(0, 0, 800, 600); }
  float Zoom() const override { return 1.f; }
  bool HasEmptySlotAt(QPoint) const override { return false; }
  int EnableImageCount(bool, QPoint, int* emptySlots) const override {
    *emptySlots = 0;
    return 32;
  }
  void AddPhoto(QPoint, const CPhotoItem& item, bool, bool, bool noPoint) override {
    names << item.m_szFileName;
    noPoints << noPoint;
  }
  void PhotoSelect(QPoint, const std::vector<CIMAGE_INFO>&) override {}
  bool PageRefusesPhotos() override { return false; }
  QStringList names;
  QList<bool> noPoints;
};

}  // namespace

TEST(PanelPhotoList, ThumbnailsBadgePopupAndDoubleClick) {
  ScriptedPrompter prompter;
  SetPrompter(&prompter);
  TempFolder dir;
  for (int i = 0; i < 5; ++i) {
    JpegShape shape;
    shape.width = 200 + 50 * i;
    shape.height = 150;
    ASSERT_TRUE(WriteFile(dir.File(QStringLiteral("img%1.jpg").arg(i)), MakeJpeg(shape)));
  }
  RecordingEditor editor;
  CPhotoListCtrl list;
  list.SetPlacer(&editor);
  list.resize(230, 300);
  list.show();
  QSignalSpy filled(&list, &CPhotoListCtrl::listFilled);
  QSignalSpy finished(&list, &CPhotoListCtrl::thumbnailsFinished);
  list.SetLocalFileInfo(dir.Path());
  ASSERT_TRUE(filled.wait(20000));
  ASSERT_EQ(list.GetItemCount(), 5);
  ASSERT_TRUE(finished.wait(20000));
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(list.Thumbnail(i).isNull()) << i;

  // The same folder again: no new listing.
  list.SetLocalFileInfo(dir.Path());
  EXPECT_FALSE(list.IsListing());

  list.SetUseCount(1, 2);
  const QImage shot = GrabWidget(&list);
  const QRect badge(list.CellRect(1).right() - 27, list.CellRect(1).top(), 28, 22);
  EXPECT_FALSE(SameColour(DominantColour(shot, badge), qRgb(247, 247, 239), 10));
  GrabToPng(&list, ShotsFolder(), "panel_photo_list");

  // Hovering shows the popup with the photo; leaving hides it.
  QTest::mouseMove(list.viewport(), list.CellRect(2).center());
  EXPECT_TRUE(list.Popup()->isVisible());
  QTest::mouseMove(list.viewport(), QPoint(list.viewport()->width() - 2, list.viewport()->height() - 2));
  EXPECT_FALSE(list.Popup()->isVisible());

  // A double-click hands the selection to the editor's current page.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.CellRect(3).center());
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.CellRect(3).center());
  ASSERT_EQ(editor.names, QStringList{"img3.jpg"});
  EXPECT_TRUE(editor.noPoints[0]);
  EXPECT_FALSE(list.IsSelected(3));

  list.ReplaceStyle(0);
  list.resize(400, 100);
  GrabToPng(&list, ShotsFolder(), "panel_photo_list_horizontal");
  SetPrompter(nullptr);
}

TEST(PanelPhotoList, ServicePhotosThatCannotBeFetchedAreShownFailed) {
  TempFolder dir;
  DownloadDataList records;
  for (int i = 0; i < 2; ++i) {
    auto r = std::make_unique<ST_XML_DOWNLOADDATA>();
    r->strFileName = QStringLiteral("m%1.jpg").arg(i);
    records.push_back(std::move(r));
  }
  CPhotoListCtrl list;
  list.resize(230, 200);
  list.show();
  QSignalSpy failed(&list, &CPhotoListCtrl::photosFailed);
  QSignalSpy finished(&list, &CPhotoListCtrl::thumbnailsFinished);
  EXPECT_EQ(list.SetServerImageInfo(nullptr, "x", dir.Path()), 0);
  ASSERT_EQ(list.SetServerImageInfo(&records, "http://127.0.0.1:9", dir.Path()), 1);
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_EQ(failed.count(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(list.GetItem(i)->m_nState, CPhotoItem::kStateUnusable);
  list.SetSelected(0, true);
  EXPECT_FALSE(list.IsSelected(0));
}

// The list scrolls with the skinned bar beside it, never with the view's own
// bars: under the list in columns, right of it in rows.
TEST(PanelPhotoList, SkinnedScrollBar) {
  TempFolder dir;
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(WriteFile(dir.File(QStringLiteral("p%1.jpg").arg(i)), MakeJpeg(JpegShape{})));
  QWidget host;
  host.resize(400, 200);
  auto* list = new CPhotoListCtrl(&host);
  list->ReplaceStyle(0);
  list->setGeometry(10, 10, 200, 70);
  host.show();
  QSignalSpy filled(list, &CPhotoListCtrl::listFilled);
  list->SetLocalFileInfo(dir.Path());
  ASSERT_TRUE(filled.wait(20000));
  CSkinScrollbar* bar = list->SkinBar();
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->IsHorizontal());
  EXPECT_EQ(bar->geometry(), QRect(10, 80, 200, 13));
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(bar->ThumbShown());
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(list->verticalScrollBar()->isVisible());
  // The bar's end arrow steps the list one column on.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, 6));
  EXPECT_GT(list->ScrollPos(true), 0);
  const QRect first = list->CellRect(0);
  EXPECT_LT(first.left(), 0);

  list->ReplaceStyle(1);
  ASSERT_TRUE(list->SkinBar());
  EXPECT_FALSE(list->SkinBar()->IsHorizontal());
  EXPECT_EQ(list->SkinBar()->geometry(), QRect(210, 10, 13, 70));
}
