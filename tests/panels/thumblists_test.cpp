// The mask and background thumbnail lists: their pictures built by the
// shared thumbnail engine from immutable jobs and set on the GUI thread;
// backgrounds fetched from the stand-in ("thum_" or "s_" by WarpMode), a
// missing one leaving the list, catalogue names kept inside the folder; a
// stop while the workers run.
#include "model/graphics/BitmapResource.h"
#include "panels/BackgroundImageListCtrl.h"
#include "panels/ClipInfoDlg.h"
#include "panels/MaskListCtrl.h"
#include "services/catalog/Catalog.h"
#include "services/net/ServiceAddress.h"
#include "services/xml/AlbumData.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ac::test::TempFolder;
using ac::test::WriteFile;

void SetText(char16_t* out, std::size_t capacity, const QString& text) {
  const std::size_t n = std::min<std::size_t>(std::size_t(text.size()), capacity - 1);
  std::copy(text.utf16(), text.utf16() + n, out);
  out[n] = 0;
}

ST_XML_MASK_GROUP MaskGroup(std::initializer_list<unsigned> ids) {
  ST_XML_MASK_GROUP group;
  for (unsigned id : ids) group.masks.push_back(ST_XML_MASK{id, {u'P', u'N', u'G'}, RECT{0, 0, 400, 400}});
  return group;
}

class MaskList : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
    ASSERT_TRUE(ac::RegisterStencilpack());
  }
};

TEST_F(MaskList, BuildsEveryCellAndReportsClicks) {
  CFrameMaskListCtrl list(nullptr);
  list.resize(400, 200);
  const ST_XML_MASK_GROUP group = MaskGroup({1, 2, 7, 3, 999999});
  list.SetMaskFileInfo(&group);
  ASSERT_EQ(list.count(), 5);
  QSignalSpy done(&list, &CThumbCellList::ThreadDone);
  list.InitPhotoList();
  ASSERT_TRUE(done.wait(20000));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list.CellImage(i).size(), QSize(55, 55));
  }
  // Mask 2 (400 x 300) is fitted and centred: the ground shows above it.
  EXPECT_EQ(QColor(list.CellImage(1).pixel(27, 2)), QColor(236, 233, 216));
  EXPECT_TRUE(list.CellImage(4).isNull()) << "a mask the pack lacks stays empty";
  // A click on a cell, built or not, names its mask.
  list.show();
  QSignalSpy chosen(&list, &CFrameMaskListCtrl::MaskChosen);
  const QRect r = list.visualItemRect(list.item(4));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, r.topLeft() + QPoint(20, 20));
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen.front().front().value<ac::MaskItem>().nResourceID, 999999);
  // Resting on a cell shows the mask large beside it; off the cells it hides.
  const QRect first = list.visualItemRect(list.item(0));
  QTest::mouseMove(list.viewport(), first.topLeft() + QPoint(20, 20));
  ASSERT_NE(list.Popup(), nullptr);
  EXPECT_TRUE(list.Popup()->isVisible());
  EXPECT_EQ(list.Popup()->size(), QSize(192, 192));
  QTest::mouseMove(list.viewport(), QPoint(list.viewport()->width() - 2, list.viewport()->height() - 2));
  EXPECT_FALSE(list.Popup()->isVisible());
  // A list that holds items keeps them.
  const ST_XML_MASK_GROUP other = MaskGroup({11});
  list.SetMaskFileInfo(&other);
  EXPECT_EQ(list.count(), 5);
}

TEST_F(MaskList, GroupChangeWhileBuilding) {
  CFrameMaskListCtrl list(nullptr);
  std::vector<unsigned> many;
  ST_XML_MASK_GROUP big;
  for (int round = 0; round < 30; ++round)
    for (unsigned id : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 11u, 12u, 13u, 14u})
      big.masks.push_back(ST_XML_MASK{id, {u'P', u'N', u'G'}, RECT{0, 0, 400, 400}});
  list.SetMaskFileInfo(&big);
  list.InitPhotoList();
  EXPECT_TRUE(list.IsBuilding());
  list.RemoveAll();  // stops the workers first
  EXPECT_FALSE(list.IsBuilding());
  const ST_XML_MASK_GROUP small = MaskGroup({11, 12});
  list.SetMaskFileInfo(&small);
  QSignalSpy done(&list, &CThumbCellList::ThreadDone);
  list.InitPhotoList();
  ASSERT_TRUE(done.wait(20000));
  QTest::qWait(50);  // nothing of the stopped run arrives afterwards
  EXPECT_EQ(list.count(), 2);
  EXPECT_FALSE(list.CellImage(0).isNull());
  EXPECT_FALSE(list.CellImage(1).isNull());
}

class BackgroundList : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(WriteFile(m_service.File("photobook/bgimage/thum_a.jpg"), ac::test::PngBytes(Qt::red, {40, 40})));
    ASSERT_TRUE(WriteFile(m_service.File("photobook/bgimage/s_c.jpg"), ac::test::PngBytes(Qt::blue, {40, 40})));
    ASSERT_TRUE(m_standin.Start());
    m_base = QString::fromStdString(m_standin.BaseUrl()) + QStringLiteral("/photobook");
    ac::SetServiceBase(QString::fromStdString(m_standin.BaseUrl()));
  }
  void TearDown() override { ac::SetServiceBase({}); }

  void Add(const QString& name, int warp) {
    auto item = std::make_unique<ST_XML_BG_ITEM>();
    SetText(item->szFileName, 256, name);
    item->WrapMode = std::uint32_t(warp);
    m_group.items.push_back(std::move(item));
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const auto& rq : m_standin.Requests()) paths.push_back(rq.path);
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  TempFolder m_service;
  TempFolder m_local;
  ac::standin::StandInService m_standin{m_service.Path().toStdString()};
  QString m_base;
  ST_XML_BG_GROUP m_group;
};

TEST_F(BackgroundList, FetchesMissingThumbnailsAndDropsTheUnfound) {
  Add(QStringLiteral("a.jpg"), 4);  // thum_a.jpg on the service
  Add(QStringLiteral("b.jpg"), 4);  // nowhere
  Add(QStringLiteral("c.jpg"), 1);  // s_c.jpg on the service
  Add(QStringLiteral("../escape.jpg"), 4);
  CBackgroundImageListCtrl list(nullptr);
  list.m_strFolder = m_local.Path();
  list.m_strBaseURL = m_base + QStringLiteral("/");  // as the parameters give it: one slash still joins the names
  list.SetBGFileInfo(&m_group);
  ASSERT_EQ(list.count(), 3) << "a name that would leave the folder is left out";
  QSignalSpy done(&list, &CThumbCellList::ThreadDone);
  list.InitPhotoList();
  ASSERT_TRUE(done.wait(20000));
  EXPECT_EQ(list.ShownCount(), 2);
  EXPECT_FALSE(list.CellImage(0).isNull());
  EXPECT_TRUE(list.isRowHidden(1));
  EXPECT_FALSE(list.CellImage(2).isNull());
  EXPECT_EQ(QColor(list.CellImage(2).pixel(27, 27)), QColor(Qt::blue)) << "stretched over the cell";
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/photobook/bgimage/s_c.jpg", "/photobook/bgimage/thum_a.jpg",
                                               "/photobook/bgimage/thum_b.jpg"}));
  // Both kept as thum_ files for later runs.
  EXPECT_TRUE(QFile::exists(m_local.File(QStringLiteral("thum_a.jpg"))));
  EXPECT_TRUE(QFile::exists(m_local.File(QStringLiteral("thum_c.jpg"))));
  // A click hands over the catalogue record.
  list.resize(300, 100);
  list.show();
  QSignalSpy chosen(&list, &CBackgroundImageListCtrl::BackgroundChosen);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(2)).topLeft() + QPoint(20, 20));
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen.front().front().value<const ST_XML_BG_ITEM*>(), m_group.items[2].get());
}

TEST_F(BackgroundList, OfflineWithoutFilesEndsEmpty) {
  Add(QStringLiteral("a.jpg"), 4);
  Add(QStringLiteral("c.jpg"), 1);
  CBackgroundImageListCtrl list(nullptr);
  list.m_strFolder = m_local.Path();
  list.m_strBaseURL = m_base;
  list.m_bOnline = false;
  list.SetBGFileInfo(&m_group);
  QSignalSpy done(&list, &CThumbCellList::ThreadDone);
  list.InitPhotoList();
  ASSERT_TRUE(done.wait(20000));
  EXPECT_EQ(list.ShownCount(), 0);
  EXPECT_TRUE(m_standin.Requests().empty());
}

TEST_F(BackgroundList, StopWhileTheWorkersWait) {
  // Every thumbnail answers slowly: the stop must not wait for them.
  for (int i = 0; i < 8; ++i) {
    const QString name = QStringLiteral("slow%1.jpg").arg(i);
    Add(name, 4);
    ac::standin::Failure slow;
    slow.delayMs = 8000;
    m_standin.Script("/photobook/bgimage/thum_" + name.toStdString(), slow);
  }
  auto list = std::make_unique<CBackgroundImageListCtrl>(nullptr);
  list->m_strFolder = m_local.Path();
  list->m_strBaseURL = m_base;
  list->SetBGFileInfo(&m_group);
  list->InitPhotoList();
  QTest::qWait(300);  // the workers are inside their transfers
  QElapsedTimer timer;
  timer.start();
  list->EndThread();
  EXPECT_LT(timer.elapsed(), 5000) << "a stopped transfer ends at once";
  EXPECT_FALSE(list->IsBuilding());
  list.reset();  // and the list goes away with nothing left running
  QTest::qWait(50);
  EXPECT_TRUE(QDir(m_local.Path()).entryList(QDir::Files).isEmpty()) << "no half-written thumbnail";
}

}  // namespace
