// Stamps dragged from the stamp panel's strip onto the album editor,
// offscreen: the stamp lands on the page at the drop point as clip art with
// one undo step, the used-stamp list is written, and a drop beside the page
// places nothing.
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "model/page/ImageObj.h"
#include "panels/StampList.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "tests/support/TestSupport.h"
#include "tests/keepsake/EditViewFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>

namespace {

class StampDrop : public ac::test::EditViewFixture {
protected:
  void SetUp() override {
    EditViewFixture::SetUp();
    m_page = AddNewPage(PAGETYPE_SPREAD);
    ASSERT_EQ(m_view->Editor().OnUserSelectPage(m_page), 0);
    // the stamps are in the clip-art folder already
    const QString clip = GetDataPath(4);
    QDir().mkpath(clip);
    for (const char* name : {"flower01.emf", "flower02.emf"}) {
      QFile::remove(clip + QLatin1Char('/') + QLatin1String(name));
      ASSERT_TRUE(QFile::copy(ac::test::FixturePath(QStringLiteral("service/photobook/xml/Image/") + QLatin1String(name)),
                              clip + QLatin1Char('/') + QLatin1String(name)));
    }
    m_list = std::make_unique<CStampListCtrl>();
    m_list->SetEditCommands(m_view);
    for (auto& f : m_files) m_list->InsertStamp(m_list->count(), &f);
    m_list->resize(300, 70);
    m_list->show();
  }
  void TearDown() override {
    m_list.reset();
    EditViewFixture::TearDown();
  }
  // Presses on the first stamp, drags and releases over the editor's client point.
  void DragTo(QPoint editorClient) {
    QWidget* vp = m_list->viewport();
    const QPoint start = m_list->visualItemRect(m_list->item(0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, start, vp->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    const QPoint global = m_view->mapToGlobal(editorClient);
    for (int i = 1; i <= 4; ++i) {
      const QPoint p = start + (vp->mapFromGlobal(global) - start) * i / 4;
      QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(vp, &move);
    }
    const QPoint end = vp->mapFromGlobal(global);
    QMouseEvent release(QEvent::MouseButtonRelease, end, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
  }

  CCartItem* m_page = nullptr;
  _ST_XML_FILE m_files[2] = {{QStringLiteral("flower01.emf"), 1, 0}, {QStringLiteral("flower02.emf"), 1, 0}};
  std::unique_ptr<CStampListCtrl> m_list;
};

}  // namespace

TEST_F(StampDrop, StampsLandAtTheDropPointWithOneUndoStep) {
  m_list->item(0)->setSelected(true);
  m_list->item(1)->setSelected(true);
  const RECT& f = m_view->Editor().m_rtFrame;
  const float z = m_view->Editor().m_fZoom;
  const QPoint drop(f.left + int(900 * z), f.top + int(600 * z));
  DragTo(drop);
  ASSERT_EQ(m_page->m_ClipArtList.size(), 2u);
  const CImageObj* first = m_page->m_ClipArtList[0].get();
  EXPECT_TRUE(first->m_dwImageType & IMAGETYPE_CLIPART);
  const int cx = (first->m_rtLayout.left + first->m_rtLayout.right) / 2;
  const int cy = (first->m_rtLayout.top + first->m_rtLayout.bottom) / 2;
  EXPECT_NEAR(cx, 900, 8);  // centred on the drop point
  EXPECT_NEAR(cy, 600, 8);
  // the second stamp goes a step further from the same drop position
  EXPECT_GT(m_page->m_ClipArtList[1]->m_rtLayout.left, first->m_rtLayout.left - 1);
  ASSERT_EQ(m_view->Editor().UndoLists().UndoActions().size(), 2u);
  EXPECT_TRUE(m_view->Editor().UndoLists().UndoActions().back()->bGroupFirstItem);
  EXPECT_FALSE(m_view->Editor().UndoLists().UndoActions().front()->bGroupFirstItem);
  EXPECT_EQ(m_view->Editor().UndoLists().UndoActions().back()->nAction, ACTION_OBJECT_ADDED);
  EXPECT_TRUE(m_list->selectedItems().isEmpty());
  EXPECT_TRUE(QFile::exists(GetDataPath(12) + QStringLiteral("/RecentlyUsedCliparts.xml")));
  EXPECT_TRUE(m_view->Editor().m_bModify);
}

TEST_F(StampDrop, ADropBesideThePagePlacesNothing) {
  m_list->item(0)->setSelected(true);
  const RECT& f = m_view->Editor().m_rtFrame;
  DragTo(QPoint(f.left - 10, f.top + 20));
  EXPECT_TRUE(m_page->m_ClipArtList.empty());
  EXPECT_TRUE(m_view->Editor().UndoLists().UndoActions().empty());
  EXPECT_EQ(m_list->selectedItems().size(), 1);  // the selection stays
}
