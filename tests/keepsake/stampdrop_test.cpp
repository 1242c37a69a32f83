// Stamps dragged from the stamp panel's strip onto the album editor,
// offscreen: the stamp lands on the page at the drop point as clip art with
// one undo step, the used-stamp list is written, and a drop beside the page
// places nothing, as does one onto a leather cover (said once). In the whole
// main window, with the mouse and keys going through the window system as a
// user's do: the drag ends at the release over the editor (its ghost gone,
// the window taking the mouse again), and Esc or the program losing the
// focus ends it without placing anything.
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "model/page/ImageObj.h"
#include "panels/StampCore.h"
#include "panels/StampList.h"
#include "panels/StampPanel.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "tests/support/TestSupport.h"
#include "tests/keepsake/EditViewFixture.h"
#include "tests/support/SessionSetUp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

namespace {

// The two stamps of the tests, put in the clip-art folder as if used before.
bool CopyStampsToClipArtFolder() {
  const QString clip = GetDataPath(4);
  QDir().mkpath(clip);
  for (const char* name : {"flower01.emf", "flower02.emf"}) {
    QFile::remove(clip + QLatin1Char('/') + QLatin1String(name));
    if (!QFile::copy(ac::test::FixturePath(QStringLiteral("service/photobook/xml/Image/") + QLatin1String(name)),
                     clip + QLatin1Char('/') + QLatin1String(name)))
      return false;
  }
  return true;
}

// A stamp's cell picture, as the panel sets it once the stamp has arrived.
QImage StampPicture() {
  QImage picture(ac::kStampCell, ac::kStampCell, QImage::Format_RGB32);
  picture.fill(QColor(200, 80, 80));
  return picture;
}

class StampDrop : public ac::test::EditViewFixture {
protected:
  void SetUp() override {
    EditViewFixture::SetUp();
    m_page = AddNewPage(PAGETYPE_SPREAD);
    ASSERT_EQ(ac::test::EditorOf(m_view->Session()).OnUserSelectPage(m_page), 0);
    ASSERT_TRUE(CopyStampsToClipArtFolder());
    m_list = std::make_unique<CStampListCtrl>();
    m_list->SetEditCommands(&m_view->Session());
    for (auto& f : m_files) {
      m_list->InsertStamp(m_list->count(), &f);
      m_list->SetStampImage(m_list->count() - 1, StampPicture());
    }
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
  ST_XML_FILE m_files[2] = {{QStringLiteral("flower01.emf"), 1, 0}, {QStringLiteral("flower02.emf"), 1, 0}};
  std::unique_ptr<CStampListCtrl> m_list;
};

}  // namespace

TEST_F(StampDrop, StampsLandAtTheDropPointWithOneUndoStep) {
  m_list->item(0)->setSelected(true);
  m_list->item(1)->setSelected(true);
  const RECT& f = ac::test::EditorOf(m_view->Session()).Frame();
  const float z = ac::test::EditorOf(m_view->Session()).GetZoom();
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
  ASSERT_EQ(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().size(), 2u);
  EXPECT_TRUE(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().back()->GroupFirst());
  EXPECT_FALSE(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().front()->GroupFirst());
  EXPECT_EQ(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().back()->Id(), ac::CommandId::AddClipArt) << "a stamp is recorded as clip art";
  EXPECT_TRUE(m_list->selectedItems().isEmpty());
  EXPECT_TRUE(QFile::exists(GetDataPath(12) + QStringLiteral("/RecentlyUsedCliparts.xml")));
  EXPECT_TRUE(ac::test::EditorOf(m_view->Session()).ModifyFlag());
}

TEST_F(StampDrop, ADropBesideThePagePlacesNothing) {
  m_list->item(0)->setSelected(true);
  const RECT& f = ac::test::EditorOf(m_view->Session()).Frame();
  DragTo(QPoint(f.left - 10, f.top + 20));
  EXPECT_TRUE(m_page->m_ClipArtList.empty());
  EXPECT_TRUE(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().empty());
  EXPECT_EQ(m_list->selectedItems().size(), 1);  // the selection stays
}

// Stamps dropped onto the front cover of a leather book, which takes
// nothing: text 435 once, in front, for the whole drop; nothing placed.
TEST_F(StampDrop, ALeatherCoverTakesNoStamp) {
  Param().m_dwCoverType = ac::kCoverLeather;
  CCartItem* cover = AddNewPage(PAGETYPE_FRONT_COVER);
  ASSERT_EQ(ac::test::EditorOf(m_view->Session()).OnUserSelectPage(cover), 0);
  m_list->item(0)->setSelected(true);
  m_list->item(1)->setSelected(true);
  const RECT& f = ac::test::EditorOf(m_view->Session()).Frame();
  m_prompter.Clear();
  DragTo(QPoint((f.left + f.right) / 2, (f.top + f.bottom) / 2));
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_EQ(m_prompter.Messages().front().text, LoadFormatString(435));
  EXPECT_TRUE(m_prompter.Messages().front().style & ac::MB_TOPMOST);
  EXPECT_TRUE(cover->m_ClipArtList.empty());
  EXPECT_TRUE(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().empty());
}

// A stamp whose picture is still on its way cannot be dragged: no drag, nothing placed.
TEST_F(StampDrop, AStampWithoutItsPictureIsNotDragged) {
  ST_XML_FILE arriving{QStringLiteral("flower02.emf"), 1, 0};
  m_list->InsertStamp(0, &arriving);
  ASSERT_FALSE(m_list->HasPicture(0));
  m_list->item(0)->setSelected(true);
  const RECT& f = ac::test::EditorOf(m_view->Session()).Frame();
  const float z = ac::test::EditorOf(m_view->Session()).GetZoom();
  DragTo(QPoint(f.left + int(900 * z), f.top + int(600 * z)));
  EXPECT_FALSE(m_list->IsDragging());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_TRUE(m_page->m_ClipArtList.empty());
  EXPECT_TRUE(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().empty());
  // once its picture is there, the same drag places it
  m_list->SetStampImage(0, StampPicture());
  m_list->clearSelection();
  m_list->item(0)->setSelected(true);
  DragTo(QPoint(f.left + int(900 * z), f.top + int(600 * z)));
  EXPECT_EQ(m_page->m_ClipArtList.size(), 1u);
}

namespace {

// The stamp panel of the main window, its strip holding the two stamps.
class StampDragInWindow : public ac::test::EditViewFixture {
protected:
  StampDragInWindow() { m_inMainFrame = true; }
  void SetUp() override {
    EditViewFixture::SetUp();
    m_page = AddNewPage(PAGETYPE_SPREAD);
    ASSERT_EQ(Editor().OnUserSelectPage(m_page), 0);
    ASSERT_TRUE(CopyStampsToClipArtFolder());
    auto* panel = qobject_cast<CSubViewStamp*>(m_frame->SwitchView(CMainFrame::Stamp));
    ASSERT_TRUE(panel);
    m_strip = panel->Strip();
    m_strip->clear();
    for (auto& f : m_files) {
      m_strip->InsertStamp(m_strip->count(), &f);
      m_strip->SetStampImage(m_strip->count() - 1, StampPicture());
    }
    QApplication::processEvents();
    ASSERT_TRUE(m_strip->isVisible());
  }
  QWindow* Window() { return m_frame->windowHandle(); }
  QPoint InWindow(QWidget* w, QPoint p) { return w->mapTo(m_frame.get(), p); }
  // Presses on the first stamp and drags (the button held) to the editor's client point.
  void PressAndDragTo(QPoint editorClient) {
    m_strip->item(0)->setSelected(true);
    QWidget* vp = m_strip->viewport();
    const QPoint start = InWindow(vp, m_strip->visualItemRect(m_strip->item(0)).center());
    const QPoint end = InWindow(m_view, editorClient);
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, start);
    for (int i = 1; i <= 6; ++i) QTest::mouseMove(Window(), start + (end - start) * i / 6);
    QApplication::processEvents();
  }
  QPoint OnPage() { return Screen(900, 600); }

  CCartItem* m_page = nullptr;
  ST_XML_FILE m_files[2] = {{QStringLiteral("flower01.emf"), 1, 0}, {QStringLiteral("flower02.emf"), 1, 0}};
  CStampListCtrl* m_strip = nullptr;
};

}  // namespace

TEST_F(StampDragInWindow, TheDragEndsAtTheReleaseOverThePage) {
  PressAndDragTo(OnPage());
  ASSERT_TRUE(m_strip->IsDragging());
  EXPECT_TRUE(m_strip->DragGhost().isVisible());
  QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(m_view, OnPage()));
  QApplication::processEvents();
  EXPECT_FALSE(m_strip->IsDragging());
  EXPECT_FALSE(m_strip->DragGhost().isVisible());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);  // the window takes the mouse again
  ASSERT_EQ(m_page->m_ClipArtList.size(), 1u);
  EXPECT_EQ(Editor().UndoLists().UndoActions().size(), 1u);
  // and the editor answers the mouse: a click selects the stamp just placed
  const RECT& r = m_page->m_ClipArtList[0]->m_rtLayout;
  QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier,
                    InWindow(m_view, Screen((r.left + r.right) / 2, (r.top + r.bottom) / 2)));
  QApplication::processEvents();
  EXPECT_EQ(Editor().EditLayout(), m_page->m_ClipArtList[0].get());
}

TEST_F(StampDragInWindow, EscOrLosingTheFocusEndsTheDragWithoutADrop) {
  PressAndDragTo(OnPage());
  ASSERT_TRUE(m_strip->IsDragging());
  QTest::keyClick(Window(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(m_strip->IsDragging());
  EXPECT_FALSE(m_strip->DragGhost().isVisible());
  QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(m_view, OnPage()));
  EXPECT_TRUE(m_page->m_ClipArtList.empty());

  PressAndDragTo(OnPage());
  ASSERT_TRUE(m_strip->IsDragging());
  QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationInactive);
  QApplication::processEvents();
  EXPECT_FALSE(m_strip->IsDragging());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationActive);
  QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(m_view, OnPage()));
  QApplication::processEvents();
  EXPECT_TRUE(m_page->m_ClipArtList.empty());
  EXPECT_TRUE(Editor().UndoLists().UndoActions().empty());
}
