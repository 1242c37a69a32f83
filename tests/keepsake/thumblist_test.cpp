// The page thumbnail list over the editor view, offscreen, with synthetic
// mouse events: dragging a spread moves it, Ctrl at the release duplicates
// it, a drop on the cover lands after the inside front cover, the ghost
// picture follows the pointer, and the editor's clipboard commands reach the
// pages through the view.
#include "editor/EditCommandIds.h"
#include "keepsake/EditDragOut.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/ThumbListCtrl.h"
#include "platform/Prompter.h"
#include "tests/keepsake/EditViewFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

namespace {

// Each test drives a real list against a six-page book and compares page pointers, so a move must
// carry the same page object to its new place and an undo must bring that object back. Items 0, 1
// and 5 are the cover and inside covers, which stay put; items 2, 3 and 4 are the spreads that can
// be dragged.
class ThumbList : public ac::test::EditViewFixture {
protected:
  void SetUp() override {
    EditViewFixture::SetUp();
    Param().m_dwCoverType = ac::kCoverHard;
    // Position in this list is the page index used by the tests: kinds 1 and 2 open the book, 3
    // closes it, and the three 0 pages between are the spreads.
    for (int kind : {1, 2, 0, 0, 0, 3}) {
      auto page = Editor().NewPage();
      page->m_PageType = kind;
      page->SetBgColor(true, 0xFFFFFF);
      page->SetBgColor(false, 0xFFFFFF);
      Editor().PutPage(Editor().Pages().size(), std::move(page));
    }
    for (int i = 0; i < 6; ++i) m_view->Session().SetThumbImage(Page(i), i, true);  // as a loaded book has them
    // The first spread is current, which is the page the copy and paste test acts on without
    // selecting one.
    Editor().SetEditCartItem(Page(2));
    m_list = std::make_unique<CThumbListCtrl>(m_view, m_view->Session());
    m_list->resize(200, 700);
    m_view->SetThumbList(m_list.get());
    m_list->InitThumbList(80, 40);
    QApplication::processEvents();
  }
  void TearDown() override {
    // The view holds a plain pointer to the list, so it is cleared before the list is destroyed,
    // and both happen before the base fixture takes down the view and session the list was built
    // on.
    m_view->SetThumbList(nullptr);
    m_list.reset();
    EditViewFixture::TearDown();
  }
  CCartItem* Page(int i) { return Editor().Pages().at(std::size_t(i)).get(); }
  std::vector<const CCartItem*> Order() {
    std::vector<const CCartItem*> order;
    for (const auto& p : Editor().Pages()) order.push_back(p.get());
    return order;
  }
  QPoint Centre(int item) { return m_list->GetThumbRect(item).center(); }
  // Events go to the viewport, since Qt delivers a scroll area's mouse input there, and pos is in
  // its coordinates. A move names no causing button, as in Qt; buttons is the state after the
  // event, so a release passes NoButton.
  void Mouse(QEvent::Type type, QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* vp = m_list->viewport();
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)), button, buttons, mods);
    QApplication::sendEvent(vp, &event);
  }
  // Presses on item from, moves over item to in steps and releases there.
  void Drag(int from, int to, Qt::KeyboardModifiers atRelease = Qt::NoModifier) {
    const QPoint a = Centre(from), b = Centre(to);
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    // Quarter steps give the list several moves to recognise a drag; the step i = 4 lands exactly
    // on b, which the ghost position check below relies on.
    for (int i = 1; i <= 4; ++i) Mouse(QEvent::MouseMove, a + (b - a) * i / 4, Qt::LeftButton);
    EXPECT_TRUE(m_list->IsDragging());
    EXPECT_TRUE(m_list->Ghost().isVisible()) << "the ghost follows the pointer";
    EXPECT_EQ(m_list->Ghost().pos() + m_list->Ghost().HotSpot(), m_list->viewport()->mapToGlobal(b));
    EXPECT_EQ(m_list->DropTarget(), to);
    // The modifier is set on the release alone, so the choice between move and duplicate has to be
    // read at the drop and not at the press.
    Mouse(QEvent::MouseButtonRelease, b, Qt::NoButton, atRelease);
    EXPECT_FALSE(m_list->Ghost().isVisible());
    QApplication::processEvents();
  }

  std::unique_ptr<CThumbListCtrl> m_list;
};

TEST_F(ThumbList, DragMovesCtrlReleaseDuplicates) {
  ASSERT_EQ(m_list->count(), 6);
  const auto before = Order();
  Drag(2, 4);
  // Dropped on item 4, page 2 goes behind it: 0 1 2 3 4 5 becomes 0 1 3 4 2 5.
  EXPECT_EQ(Order(), (std::vector<const CCartItem*>{before[0], before[1], before[3], before[4], before[2], before[5]}));
  EXPECT_EQ(m_list->GetItemPage(4), before[2]) << "the list follows the book";
  m_view->Session().OnEditCommand(ac::kCmdUndo);
  QApplication::processEvents();
  EXPECT_EQ(Order(), before);

  // The undo has restored the first order, so the copy of page 3 goes behind page 4, at index 5.
  Drag(3, 4, Qt::ControlModifier);
  ASSERT_EQ(Editor().Pages().size(), 7u);
  EXPECT_EQ(Order()[5], Editor().EditCartItem()) << "the duplicate after the target becomes current";
  EXPECT_EQ(m_list->count(), 7);
}

TEST_F(ThumbList, DropOnTheCoverLandsAfterTheInsideFrontCover) {
  const auto before = Order();
  Drag(4, 0);
  // The target is item 0, yet page 4 arrives at index 2, keeping the inside front cover at index
  // 1.
  EXPECT_EQ(Order(), (std::vector<const CCartItem*>{before[0], before[1], before[4], before[2], before[3], before[5]}));
}

TEST_F(ThumbList, CoverAndInsideCoversDoNotDrag) {
  for (int item : {0, 1, 5}) {
    const QPoint a = Centre(item);
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    Mouse(QEvent::MouseMove, Centre(3), Qt::LeftButton);
    EXPECT_FALSE(m_list->IsDragging()) << item;
    Mouse(QEvent::MouseButtonRelease, Centre(3), Qt::NoButton);
    // The release was over item 3, so the page opened is the one pressed, not the one under the
    // pointer at the end.
    EXPECT_EQ(Editor().EditCartItem(), Page(item)) << "a click on an item opens its page";
  }
}

TEST_F(ThumbList, PageCopyAndPasteThroughTheView) {
  m_view->Session().OnEditCommand(ac::kCmdPageCopy);
  m_view->Session().OnEditCommand(ac::kCmdPagePaste);
  QApplication::processEvents();
  EXPECT_EQ(Editor().Pages().size(), 7u);
  EXPECT_EQ(m_list->count(), 7);
}

// An object dragged out of the editor onto a thumbnail: the ghost follows the
// pointer over the list, the release moves the object to that page.
TEST_F(ThumbList, ObjectDraggedOntoAThumbnailMovesThere) {
  auto photo = std::make_unique<CImageObj>();
  photo->m_nObjKind = OBJKIND_IMAGE;
  photo->m_dwImageType = IMAGETYPE_PHOTO;
  photo->m_rtLayout = photo->m_rtImage = RECT{100, 100, 600, 500};
  photo->m_strPath = QStringLiteral("/photos/a.jpg");
  // The page takes ownership of the photo; the returned pointer makes it the editor's selected
  // object, the one dragged out below.
  Editor().SetEditLayout(static_cast<CImageObj*>(Page(2)->AddObject(std::move(photo))));
  // The tracker takes points in the view's coordinates, so the thumbnail's centre goes from the
  // list's viewport through global coordinates.
  const QPoint over = m_view->mapFromGlobal(m_list->viewport()->mapToGlobal(Centre(4)));
  ASSERT_TRUE(m_view->DragOut().Track(over, false));
  EXPECT_TRUE(m_view->DragOut().Ghost().isVisible());
  EXPECT_EQ(m_list->DropTarget(), 4);
  ASSERT_TRUE(m_view->DragOut().Drop(over, false, QPoint()));
  EXPECT_FALSE(m_view->DragOut().Ghost().isVisible());
  EXPECT_EQ(m_list->DropTarget(), -1);
  EXPECT_TRUE(Page(2)->m_ImageObjList.empty());
  ASSERT_EQ(Page(4)->m_ImageObjList.size(), 1u);
  EXPECT_EQ(Page(4)->m_ImageObjList[0]->m_rtLayout, (RECT{100, 100, 600, 500}));
  // A single undo reverses both halves of the move, the removal from page 2 and the addition to
  // page 4.
  m_view->Session().OnEditCommand(ac::kCmdUndo);
  EXPECT_EQ(Page(2)->m_ImageObjList.size(), 1u);
  EXPECT_TRUE(Page(4)->m_ImageObjList.empty());
}

}  // namespace
