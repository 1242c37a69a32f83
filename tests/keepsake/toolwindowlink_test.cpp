// The page, QR-code and snap tool windows in the main window follow the
// editor: a selected QR code brings its window beside it and a press
// elsewhere hides it, the dock's buttons show and hide the page and snap
// tools, the snap window changes the running editor at once and passes keys
// on to it, the page tool acts on the spread, the tool bar's Open button
// takes the editor's open road, and undo drops mouse input while it runs.
#include "keepsake/DockDlg.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "keepsake/ToolWindowLink.h"
#include "model/page/QRCodeObj.h"
#include "panels/MainControlView.h"
#include "panels/PageToolDlg.h"
#include "panels/QRCodeToolDlg.h"
#include "panels/SnapToolDlg.h"
#include "platform/Prompter.h"
#include "services/core/Settings.h"
#include "services/net/Connectivity.h"
#include "tests/keepsake/EditViewFixture.h"
#include "tests/support/AnsweringWorkHost.h"
#include "tests/support/TestSupport.h"
#include "ui/skin/SkinButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

namespace {

class ToolWindowLinkTest : public ac::test::EditViewFixture {
protected:
  ToolWindowLinkTest() { m_inMainFrame = true; }
  void SetUp() override {
    QFile::remove(GetINIPath());
    ac::SetSystemConnectionQuery([](unsigned* flags) {
      *flags = 0x20;
      return true;
    });
    ac::ResetConnectivityState();
    EditViewFixture::SetUp();
    auto page = Editor().NewPage();
    m_page = page.get();
    Editor().PutPage(Editor().Pages().size(), std::move(page));
    auto qr = std::make_unique<CQRCodeObj>();
    qr->m_dwImageType = IMAGETYPE_QRCODE;
    qr->m_strURL = QStringLiteral("https://example.invalid/album");
    qr->m_rtLayout = qr->m_rtImage = RECT{2400, 400, 2800, 800};
    ASSERT_EQ(qr->CreateQRCode(), 1);
    m_qr = static_cast<CQRCodeObj*>(m_page->AddObject(std::move(qr)));
    auto photo = std::make_unique<CImageObj>();
    photo->m_dwImageType = IMAGETYPE_PHOTO;
    photo->m_rtLayout = photo->m_rtImage = RECT{300, 300, 1200, 900};
    m_photo = static_cast<CImageObj*>(m_page->AddObject(std::move(photo)));
    ASSERT_EQ(Editor().OnUserSelectPage(m_page), 0);
    QApplication::processEvents();
  }
  void TearDown() override {
    EditViewFixture::TearDown();
    ac::SetSystemConnectionQuery(nullptr);
    ac::ResetConnectivityState();
  }
  void Click(QPoint client) {
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, client);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, client);
  }
  CDockDlg* Dock() { return m_view->Dock(); }

  CCartItem* m_page = nullptr;
  CQRCodeObj* m_qr = nullptr;
  CImageObj* m_photo = nullptr;
};

TEST_F(ToolWindowLinkTest, QrToolStandsBesideTheSelectedCodeAndGoesWithIt) {
  CQRCodeToolDlg* qr = m_frame->QRCodeToolDlg();
  m_frame->activateWindow();
  m_view->setFocus();
  const bool focused = QApplication::focusWidget() == m_view;
  Click(Screen(2600, 600));
  ASSERT_EQ(Editor().EditLayout(), m_qr);
  ASSERT_TRUE(qr->isVisible());
  if (focused) {
    EXPECT_EQ(QApplication::focusWidget(), m_view) << "the editor keeps the keys";
  }
  EXPECT_EQ(qr->Mode(), 1);  // it changes the selected code
  EXPECT_EQ(qr->Edit()->text(), m_qr->m_strURL);
  // 10 px right of the code on the screen, level with its top (inside the work area).
  const QPoint topRight = m_view->mapToGlobal(Screen(2800, 400));
  const QRect work = m_frame->screen()->availableGeometry();
  const int x = std::min(topRight.x() + 10, work.right() + 1 - qr->width());
  EXPECT_EQ(qr->pos(), QPoint(std::max(x, work.left()), std::max(std::min(topRight.y(), work.bottom() + 1 - qr->height()), work.top())));
  // A press on empty page space drops the selection and the window.
  Click(Screen(1800, 1000));
  EXPECT_EQ(Editor().EditLayout(), nullptr);
  EXPECT_FALSE(qr->isVisible());
  EXPECT_EQ(qr->Address(), QString());
  // Escape on the editor after selecting it again hides it too.
  Click(Screen(2600, 600));
  ASSERT_TRUE(qr->isVisible());
  QTest::keyClick(m_view, Qt::Key_Escape);
  EXPECT_FALSE(qr->isVisible());
}

TEST_F(ToolWindowLinkTest, QrToolDeleteIsAnUndoableEditorStep) {
  Click(Screen(2600, 600));
  CQRCodeToolDlg* qr = m_frame->QRCodeToolDlg();
  ASSERT_TRUE(qr->isVisible());
  QTest::mouseClick(qr->DeleteButton(), Qt::LeftButton);
  EXPECT_TRUE(m_page->m_QRCodeList.empty());
  EXPECT_FALSE(qr->isVisible());
  Editor().Undo();
  EXPECT_EQ(m_page->m_QRCodeList.size(), 1u);
}

TEST_F(ToolWindowLinkTest, DockButtonsShowAndHideThePageAndSnapTools) {
  CPageToolDlg* page = m_frame->PageToolDlg();
  CSnapToolDlg* snap = m_frame->SnapToolDlg();
  QTest::mouseClick(Dock()->m_btnPage, Qt::LeftButton);
  ASSERT_TRUE(page->isVisible());
  const QPoint button = Dock()->m_btnPage->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(page->pos().x(), std::min(button.x(), m_frame->screen()->availableGeometry().right() + 1 - page->width()));
  // The Snap button swaps the page tool for the snap tool.
  QTest::mouseClick(Dock()->m_btnSnap, Qt::LeftButton);
  EXPECT_FALSE(page->isVisible());
  EXPECT_FALSE(Dock()->m_btnPage->GetCheck());
  ASSERT_TRUE(snap->isVisible());
  EXPECT_EQ(snap->Step(), m_view->Session().Mouse().Snap().nSnapValue);
  // Its close mark hides it and releases the dock's button.
  QTest::mouseClick(snap, Qt::LeftButton, Qt::NoModifier, ac::ToolCloseMark(snap->width()).center());
  EXPECT_FALSE(snap->isVisible());
  EXPECT_FALSE(Dock()->m_btnSnap->GetCheck());
  // A press in the page hides an open snap tool as well.
  QTest::mouseClick(Dock()->m_btnSnap, Qt::LeftButton);
  ASSERT_TRUE(snap->isVisible());
  Click(Screen(1800, 1000));
  EXPECT_FALSE(snap->isVisible());
  EXPECT_FALSE(Dock()->m_btnSnap->GetCheck());
}

TEST_F(ToolWindowLinkTest, SnapWindowChangesTheRunningEditorAndPassesKeysOn) {
  CSnapToolDlg* snap = m_frame->SnapToolDlg();
  QTest::mouseClick(Dock()->m_btnSnap, Qt::LeftButton);
  ASSERT_TRUE(snap->isVisible());
  const ac::SnapSettings before = m_view->Session().Mouse().Snap();
  EXPECT_FALSE(before.dwSnapMode & ac::kSnapGrid);
  QTest::mouseClick(snap->Check(ac::SnapCtlDot), Qt::LeftButton);
  EXPECT_TRUE(m_view->Session().Mouse().Snap().dwSnapMode & ac::kSnapGrid);
  EXPECT_TRUE(m_view->Session().Mouse().Snap().bGrid);
  EXPECT_EQ(ac::ReadSnapSettings().dwSnapMode & ac::kSnapGrid, ac::kSnapGrid);  // stored at once
  snap->StepEdit()->clear();
  QTest::keyClicks(snap->StepEdit(), QStringLiteral("25"));
  EXPECT_EQ(m_view->Session().Mouse().Snap().nSnapValue, 25);
  // A key in the window (not in its step field) reaches the editor: the
  // selected photo moves.
  Editor().SetEditLayout(m_photo);
  const int left = m_photo->m_rtLayout.left;
  snap->setFocus();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(snap, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(snap, &release);
  EXPECT_GT(m_photo->m_rtLayout.left, left);
  EXPECT_EQ(Editor().UndoLists().UndoActions().size(), 1u);
}

TEST_F(ToolWindowLinkTest, PageToolActsOnTheSpread) {
  QTest::mouseClick(Dock()->m_btnPage, Qt::LeftButton);
  CPageToolDlg* page = m_frame->PageToolDlg();
  ASSERT_TRUE(page->isVisible());
  const int left = m_photo->m_rtLayout.left;
  QTest::mouseClick(page->ExchangeButton(), Qt::LeftButton);
  EXPECT_GT(m_photo->m_rtLayout.left, 1800) << "the left half's photo went to the right half";
  EXPECT_NE(m_photo->m_rtLayout.left, left);
  EXPECT_FALSE(Editor().UndoLists().UndoActions().empty());
  EXPECT_TRUE(page->isVisible());
}

TEST_F(ToolWindowLinkTest, OpenButtonTakesTheEditorsOpenRoad) {
  int asked = 0;
  ac::test::AnsweringWorkHost answers(m_view->WorkHost());
  answers.open.chooseFile = [&](const QString&) {
    ++asked;
    return QString();  // cancelled
  };
  m_view->Session().SetWorkHost(&answers);
  m_frame->MainControlView()->OnBnClickedButtonLoad();
  m_view->Session().SetWorkHost(nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Editor().EditCartItem(), m_page) << "a cancelled open keeps the album";
}

TEST_F(ToolWindowLinkTest, MouseInputIsDroppedWhileTheEditorIsBusy) {
  // An undo step sets the busy flag around itself; afterwards input flows again.
  Editor().SetEditLayout(m_photo);
  QTest::keyClick(m_view, Qt::Key_Right);
  ASSERT_EQ(Editor().UndoLists().UndoActions().size(), 1u);
  Editor().Undo();
  EXPECT_EQ(m_photo->m_rtLayout.left, 300);
  EXPECT_FALSE(m_frame->IsBusy());
  Editor().ReleaseSelect();
  // While busy, a press on the photo's body selects nothing.
  m_view->SetUndoBusy(true);
  EXPECT_TRUE(m_frame->IsBusy());
  Click(Screen(350, 320));
  EXPECT_EQ(Editor().EditLayout(), nullptr);
  m_view->SetUndoBusy(false);
  EXPECT_FALSE(m_frame->IsBusy());
  Click(Screen(350, 320));
  EXPECT_EQ(Editor().EditLayout(), m_photo);
}

}  // namespace
