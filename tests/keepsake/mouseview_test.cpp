// The editor view's mouse, offscreen with QTest over a fixture spread: the
// press-and-hold time with the real timer, click versus drag, the zoom tool
// of the dock palette, the zoom navigator (click to reset, drag to scroll)
// and the palette's grip and edges.
#include "editor/PagePainter.h"
#include "keepsake/DockDlg.h"
#include "keepsake/EditPageButtons.h"
#include "keepsake/EditToolWindows.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/ZoomInfoDlg.h"
#include "platform/Prompter.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestSupport.h"
#include "ui/skin/SkinButton.h"
#include "tests/keepsake/EditViewFixture.h"
#include "editor/EditCommandIds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {

POINT PointOf(QPoint p) { return POINT{p.x(), p.y()}; }

class MouseView : public ac::test::EditViewFixture {
protected:
  void SetUp() override {
    EditViewFixture::SetUp();
    auto cover = Editor().NewPage();
    cover->m_PageType = PAGETYPE_FRONT_COVER;
    Editor().PutPage(Editor().Pages().size(), std::move(cover));
    auto page = Editor().NewPage();
    m_page = page.get();
    m_page->SetBgColor(true, 0xFFFFFF);
    m_page->SetBgColor(false, 0xFFFFFF);
    Editor().PutPage(Editor().Pages().size(), std::move(page));
    m_photo = AddPhoto({300, 300, 1200, 900});
    AddPhoto({2000, 300, 2900, 900});
    ASSERT_EQ(Editor().OnUserSelectPage(m_page), 0);
    m_view->Session().Mouse().SetSnap(ac::SnapSettings{0, false, 10});
  }
  CImageObj* AddPhoto(RECT frame) { return AddPhotoObj(m_page, frame, QStringLiteral("photo.jpg")); }
  // A move with the left button held, as the window system delivers it.
  static void DragTo(QWidget* w, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
  }

  CCartItem* m_page = nullptr;
  CImageObj* m_photo = nullptr;
};

TEST_F(MouseView, HoldTimeThenDrag) {
  const QPoint at = Screen(700, 600);
  QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(Editor().EditLayout(), m_photo);
  EXPECT_EQ(Editor().MouseMode(), ac::kMouseMove);
  EXPECT_TRUE(m_view->HoldTimer()->isActive());
  DragTo(m_view, at + QPoint(30, 0));
  EXPECT_EQ(m_photo->m_rtLayout.left, 300) << "no move within the hold time";
  // The hold timer (200 ms) runs on the event loop.
  QTest::qWait(200);
  for (int i = 0; i < 200 && m_view->HoldTimer()->isActive(); ++i) QTest::qWait(10);
  EXPECT_FALSE(m_view->HoldTimer()->isActive());
  DragTo(m_view, at + QPoint(30, 0));
  const int moved = int(30 / Editor().GetZoom());
  EXPECT_NEAR(m_photo->m_rtLayout.left, 300 + moved, 1);
  // A frame of the drag (the view from the drag's buffer, the photo over it)
  // shows what the full drawing shows.
  const QImage dragFrame = m_view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage full = m_view->RenderView().convertToFormat(QImage::Format_RGB32);
  EXPECT_LT(ac::test::DiffRatio(dragFrame, full, 8), 0.01);
  ac::test::GrabToPng(m_view, ac::test::ShotsFolder(), "mouseview_dragging");
  QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, at + QPoint(30, 0));
  EXPECT_EQ(Editor().MouseMode(), ac::kMouseNone);
  EXPECT_EQ(Editor().ModifyFlag(), 1);
  ac::test::GrabToPng(m_view, ac::test::ShotsFolder(), "mouseview_moved");
}

TEST_F(MouseView, ClickSelectsWithoutMoving) {
  // The photo on the right is the last drawn; a click on it selects it and
  // changes nothing.
  CImageObj* top = m_page->m_ImageObjList.back().get();
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, Screen(2400, 600));
  EXPECT_EQ(Editor().EditLayout(), top);
  EXPECT_EQ(top->m_rtLayout, RECT({2000, 300, 2900, 900}));
  EXPECT_EQ(Editor().ModifyFlag(), 0);
  // Empty page space drops the selection.
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, Screen(1700, 1100));
  EXPECT_EQ(Editor().EditLayout(), nullptr);
}

TEST_F(MouseView, ZoomToolNavigatorAndReset) {
  const float fit = Editor().GetFitZoom();
  CDockDlg* dock = m_view->Dock();
  ASSERT_NE(dock, nullptr);
  EXPECT_FALSE(dock->m_btnZoomOut->isEnabled());
  QTest::mouseClick(dock->m_btnZoomIn, Qt::LeftButton);
  EXPECT_EQ(Editor().MouseMode(), ac::kMouseZoomIn);
  // A click on the page with the zoom-in tool: centred there, one step in.
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, Screen(900, 600));
  EXPECT_NEAR(Editor().GetZoom(), fit + 0.2f, 1e-5f);
  EXPECT_EQ(Editor().MouseMode(), ac::kMouseZoomIn) << "the tool stays";
  EXPECT_TRUE(dock->m_btnZoomOut->isEnabled());
  CZoomInfoDlg* nav = m_view->ToolWindows().Navigator();
  ASSERT_TRUE(nav->isVisible());
  ac::test::GrabToPng(m_view, ac::test::ShotsFolder(), "mouseview_zoomed");
  // The page buttons moved to the bottom centre, 139 pixels apart and further
  // by what the page labels in their tabs need; on the last spread the next
  // one is there but disabled.
  CxSkinButton* prev = m_view->PageButtons().Prev();
  CxSkinButton* next = m_view->PageButtons().Next();
  const int grow = ac::PagePainter::NavigatorTabWidth(Editor(), Editor().EditCartItem()) - ac::PagePainter::kNavigatorTab;
  EXPECT_GE(grow, 0);
  EXPECT_EQ(prev->geometry(), QRect(m_view->width() / 2 - 129 - grow, m_view->height() - 34, 19, 19));
  EXPECT_EQ(next->geometry(), QRect(m_view->width() / 2 + 10 + grow, m_view->height() - 34, 19, 19));
  EXPECT_TRUE(prev->isVisibleTo(m_view) && prev->isEnabled());
  EXPECT_TRUE(next->isVisibleTo(m_view));
  EXPECT_FALSE(next->isEnabled());
  // Dragging in the navigator's picture scrolls the page the other way.
  const RECT before = Editor().Frame();
  const QPoint inPicture(nav->m_rtImage.left + 10, nav->m_rtImage.top + 5);
  QTest::mousePress(nav, Qt::LeftButton, Qt::NoModifier, inPicture);
  DragTo(nav, inPicture + QPoint(4, 0));
  QTest::mouseRelease(nav, Qt::LeftButton, Qt::NoModifier, inPicture + QPoint(4, 0));
  EXPECT_LT(Editor().Frame().left, before.left);
  EXPECT_EQ(Editor().Frame().Width(), before.Width());
  // The "X" goes back to the fit zoom and hides the navigator.
  QTest::mouseClick(nav, Qt::LeftButton, Qt::NoModifier, QPoint(nav->width() - 10, 10));
  EXPECT_EQ(Editor().GetZoom(), fit);
  EXPECT_FALSE(nav->isVisible());
  EXPECT_EQ(Editor().MouseMode(), ac::kMouseNone);
  EXPECT_FALSE(dock->m_btnZoomIn->GetCheck());
  EXPECT_FALSE(dock->m_btnZoomOut->isEnabled());
  // Back beside the page, enabled; the next one hidden on the last spread.
  EXPECT_EQ(prev->size(), QSize(23, 38));
  EXPECT_TRUE(prev->isEnabled());
  EXPECT_FALSE(next->isVisibleTo(m_view));
}

// The dock's Page button is for ordinary pages: not on an end paper, nor on
// the cover of a leather book.
TEST_F(MouseView, PageToolButtonFollowsThePage) {
  CDockDlg* dock = m_view->Dock();
  auto endPaper = Editor().NewPage();
  endPaper->m_PageType = PAGETYPE_INSIDE_FRONT;
  CCartItem* inside = endPaper.get();
  Editor().PutPage(1, std::move(endPaper));
  CCartItem* cover = Editor().Pages().front().get();
  struct Case {
    CCartItem* page;
    int coverType;
    bool enabled;
  } cases[] = {{m_page, 0, true}, {inside, 0, false}, {cover, 0, true}, {cover, 1, false}, {m_page, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page->m_PageType * 10 + c.coverType);
    Param().m_dwCoverType = c.coverType;
    Editor().OnUserSelectPage(c.page);
    m_view->Session().SetControlPos();
    EXPECT_EQ(dock->m_btnPage->isEnabled(), c.enabled);
  }
}

TEST_F(MouseView, ZoomOutToolWithAltZoomsIn) {
  const float fit = Editor().GetFitZoom();
  m_view->Session().SetZoomTool(ac::kMouseZoomOut);
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::AltModifier, Screen(900, 600));
  EXPECT_NEAR(Editor().GetZoom(), fit + 0.2f, 1e-5f);
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, Screen(900, 600));
  EXPECT_EQ(Editor().GetZoom(), fit);
}

TEST_F(MouseView, DockGripAndEdges) {
  CDockDlg* dock = m_view->Dock();
  // First at the top-right corner.
  EXPECT_EQ(dock->m_nDockSide, 6);
  EXPECT_EQ(dock->geometry().right(), m_view->width() - 1);
  EXPECT_EQ(dock->geometry().top(), 0);
  // A press on the grip drags it; dropped 9 pixels from the left edge it clings.
  QTest::mousePress(dock, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
  DragTo(dock, dock->mapFromParent(QPoint(9 + 5, 300 + 10)));
  QTest::mouseRelease(dock, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
  EXPECT_EQ(dock->pos(), QPoint(0, 300));
  EXPECT_EQ(dock->m_nDockSide, 1);
  // At x 10 the press is no grip.
  const QPoint was = dock->pos();
  QTest::mousePress(dock, Qt::LeftButton, Qt::NoModifier, QPoint(10, 30));
  DragTo(dock, QPoint(200, 200));
  QTest::mouseRelease(dock, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
  EXPECT_EQ(dock->pos(), was);
  // Enter and Escape do nothing.
  QTest::keyClick(dock, Qt::Key_Escape);
  EXPECT_TRUE(dock->isVisible());
}

// Pure red pixels on a row of the view between two columns.
int RedOnRow(const QImage& img, int y, int x0, int x1) {
  int n = 0;
  for (int x = x0; x <= x1; ++x) n += img.pixelColor(x, y) == QColor(255, 0, 0) ? 1 : 0;
  return n;
}

TEST_F(MouseView, HoverAndSelectionOutlinesAreDrawn) {
  const QPoint topLeft = Screen(300, 300), topRight = Screen(1200, 300);
  const int length = topRight.x() - topLeft.x() - 9;
  const int plain = RedOnRow(m_view->RenderView(), topLeft.y(), topLeft.x() + 5, topRight.x() - 5);
  // The pointer over the photo: a dotted outline.
  QMouseEvent hover(QEvent::MouseMove, Screen(700, 600), m_view->mapToGlobal(Screen(700, 600)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(m_view, &hover);
  ASSERT_EQ(Editor().HoverObject(), m_photo);
  const int dotted = RedOnRow(m_view->RenderView(), topLeft.y(), topLeft.x() + 5, topRight.x() - 5) - plain;
  EXPECT_GT(dotted, length / 4);
  EXPECT_LT(dotted, length * 3 / 4);
  // Selected: a solid outline and the handles.
  Editor().SetHoverObject(nullptr);
  const QImage unselected = m_view->RenderView();
  Editor().SetEditLayout(m_photo);
  const QImage selected = m_view->RenderView();
  EXPECT_GE(RedOnRow(selected, topLeft.y(), topLeft.x() + 5, topRight.x() - 5) - plain, length - 2);
  const QPoint corner = Screen(1200, 900) + QPoint(2, 2);  // the resize handle
  EXPECT_NE(selected.pixelColor(corner), unselected.pixelColor(corner));
}

TEST_F(MouseView, RightButtonBringsTheHoveredPhotoForward) {
  // A photo over the first one's right part.
  CImageObj* upper = AddPhoto({800, 500, 1700, 1000});
  ASSERT_EQ(m_page->m_ImageObjList.back().get(), upper);
  QMouseEvent hover(QEvent::MouseMove, Screen(400, 400), m_view->mapToGlobal(Screen(400, 400)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(m_view, &hover);
  ASSERT_EQ(Editor().HoverObject(), m_photo);
  EXPECT_EQ(m_view->Session().ContextObjectAt(PointOf(Screen(400, 400))), m_photo);
  EXPECT_EQ(Editor().TargetObject(), m_photo);
  EXPECT_EQ(Editor().EditLayout(), m_photo);
  EXPECT_EQ(m_page->m_ImageObjList.back().get(), m_photo) << "drawn on top now";
  ASSERT_EQ(Editor().UndoLists().UndoActions().size(), 1u);
  Editor().Undo();
  EXPECT_EQ(m_page->m_ImageObjList.back().get(), upper);
  // Without a hovered object only the selection under the point counts.
  Editor().SetHoverObject(nullptr);
  Editor().SetEditLayout(upper);
  EXPECT_EQ(m_view->Session().ContextObjectAt(PointOf(Screen(1500, 900))), upper);
  EXPECT_EQ(m_view->Session().ContextObjectAt(PointOf(Screen(2500, 1100))), nullptr);
  EXPECT_EQ(Editor().TargetObject(), nullptr);
}

TEST_F(MouseView, SpaceIsTheHandToolWhileZoomedIn) {
  // At the fit zoom the navigator is hidden: Space does nothing.
  QTest::keyPress(m_view, Qt::Key_Space);
  EXPECT_EQ(Editor().MouseMode(), ac::kMouseNone);
  QTest::keyRelease(m_view, Qt::Key_Space);
  // Ctrl with the wheel zooms in; the zoom commands step.
  QWheelEvent wheel(QPointF(600, 400), m_view->mapToGlobal(QPointF(600, 400)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(m_view, &wheel);
  const float fit = Editor().GetFitZoom();
  EXPECT_NEAR(Editor().GetZoom(), fit + 0.2f, 1e-5f);
  EXPECT_TRUE(m_view->Session().OnEditCommand(ac::kCmdZoomIn));
  EXPECT_NEAR(Editor().GetZoom(), fit + 0.4f, 1e-5f);
  EXPECT_TRUE(m_view->Session().OnEditCommand(ac::kCmdZoomOut));
  EXPECT_NEAR(Editor().GetZoom(), fit + 0.2f, 1e-5f);
  ASSERT_TRUE(m_view->ToolWindows().Navigator()->isVisible());
  // Space held: the hand tool drags the page; released, the mode ends.
  QTest::keyPress(m_view, Qt::Key_Space);
  EXPECT_EQ(Editor().MouseMode(), ac::kMouseHand);
  const int left = Editor().Frame().left;
  QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(600, 400));
  DragTo(m_view, QPoint(700, 400));
  QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(700, 400));
  EXPECT_GT(Editor().Frame().left, left);
  QTest::keyRelease(m_view, Qt::Key_Space);
  EXPECT_EQ(Editor().MouseMode(), ac::kMouseNone);
  EXPECT_TRUE(m_view->Dock()->m_btnZoomOut->isEnabled());
}

}  // namespace
