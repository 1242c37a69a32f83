// The main window joined to its editor, offscreen: the tool bar's Undo and
// Redo follow the album, keys reach a focused text field before the
// accelerators, Delete and Ctrl+X act on the selected object, a press on
// empty page space opens the background panel, and the tool bar's pin of the
// page column shows in the page panel's pin box.
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "keepsake/ToolBarHost.h"
#include "model/page/ImageObj.h"
#include "panels/BgPanel.h"
#include "panels/MainControlView.h"
#include "panels/PagePanel.h"
#include "panels/TextPanel.h"
#include "tests/keepsake/EditViewFixture.h"
#include "tests/support/AlbumFakes.h"
#include "tests/support/TestSupport.h"
#include "ui/skin/SkinButton.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTest>

namespace {

class FrameWiring : public ac::test::EditViewFixture {
protected:
  FrameWiring() { m_inMainFrame = true; }
  void SetUp() override {
    EditViewFixture::SetUp();
    AddNewPage(PAGETYPE_FRONT_COVER);
    m_page = AddNewPage(PAGETYPE_SPREAD);
    ASSERT_EQ(Editor().OnUserSelectPage(m_page), 0);
    m_bar = m_frame->MainControlView();
    m_bar->SetControlState(0);
  }
  // An empty photo frame on the spread, selected.
  CImageObj* SelectEmptyFrame() {
    CImageObj* frame = AddPhotoObj(m_page, RECT{300, 200, 900, 700}, QString());
    frame->m_pbmSrc.reset();
    frame->m_pbmAdjust.reset();
    Editor().SetEditLayout(frame);
    return frame;
  }
  bool OnPage(const CObjControl* obj) const {
    for (const auto& o : m_page->m_ImageObjList)
      if (o.get() == obj) return true;
    return false;
  }
  CxSkinButton* Button(int id) const { return m_bar->Button(id); }

  CCartItem* m_page = nullptr;
  CMainControlView* m_bar = nullptr;
  ac::test::TempFolder m_files;
};

TEST_F(FrameWiring, DeleteTakesTheSelectedEmptyFrameAndTheToolBarUndoesIt) {
  CImageObj* frame = SelectEmptyFrame();
  EXPECT_FALSE(Button(ac::IDC_BUTTON_UNDO)->isEnabled());
  m_view->setFocus();
  QTest::keyClick(m_view, Qt::Key_Delete);
  EXPECT_FALSE(OnPage(frame));
  EXPECT_EQ(Editor().EditLayout(), nullptr);
  // the tool bar's buttons follow the album
  EXPECT_TRUE(Button(ac::IDC_BUTTON_UNDO)->isEnabled());
  EXPECT_FALSE(Button(ac::IDC_BUTTON_REDO)->isEnabled());
  EXPECT_TRUE(Button(ac::IDC_BUTTON_SAVE)->isEnabled());
  QTest::mouseClick(Button(ac::IDC_BUTTON_UNDO), Qt::LeftButton);
  EXPECT_EQ(m_page->m_ImageObjList.size(), 1u);
  EXPECT_FALSE(Button(ac::IDC_BUTTON_UNDO)->isEnabled());
  EXPECT_TRUE(Button(ac::IDC_BUTTON_REDO)->isEnabled());
  QTest::mouseClick(Button(ac::IDC_BUTTON_REDO), Qt::LeftButton);
  EXPECT_TRUE(m_page->m_ImageObjList.empty());
  EXPECT_TRUE(Button(ac::IDC_BUTTON_UNDO)->isEnabled());
  EXPECT_FALSE(Button(ac::IDC_BUTTON_REDO)->isEnabled());
}

// Delete on a photo takes its picture (the frame stays); Ctrl+X copies it
// first and takes off the page what it copied, the frame with its photo.
TEST_F(FrameWiring, DeleteAndCutOnAPhoto) {
  struct Case {
    const char* name;
    QKeyCombination key;
    bool copied;
  };
  for (const Case& c : {Case{"Delete", QKeyCombination(Qt::Key_Delete), false},
                        Case{"Ctrl+X", Qt::CTRL | Qt::Key_X, true}}) {
    SCOPED_TRACE(c.name);
    const QString file = m_files.File(QStringLiteral("p.png"));
    ASSERT_TRUE(ac::test::WriteFile(file, ac::test::PngBytes(Qt::blue, QSize(40, 30))));
    CImageObj* photo = AddPhotoObj(m_page, RECT{1900, 200, 2500, 700}, file);
    Editor().SetEditLayout(photo);
    m_view->setFocus();
    QTest::keyClick(m_view, c.key.key(), c.key.keyboardModifiers());
    EXPECT_EQ(OnPage(photo), !c.copied);  // a cut frame is held by its undo step
    EXPECT_TRUE(photo->m_strPath.isEmpty());
    const CObjControl* copy = m_view->Session().Clipboard().CopiedObject();
    EXPECT_EQ(copy != nullptr, c.copied);
    if (copy) EXPECT_TRUE(QFileInfo(copy->m_strPath).isFile());  // the clipboard keeps its own copy of the picture
  }
}

// A focused text field takes its editing keys; the accelerators leave them to it.
TEST_F(FrameWiring, KeysReachAFocusedTextField) {
  auto* panel = qobject_cast<CSubViewTextEdit*>(m_frame->SwitchView(CMainFrame::TextEdit));
  ASSERT_TRUE(panel);
  QPlainTextEdit* field = panel->TextField();
  ASSERT_TRUE(field->isEnabled());
  CImageObj* frame = SelectEmptyFrame();  // a selection the keys must leave alone
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("abc"));
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(field->toPlainText().isEmpty());
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field->toPlainText(), u"abcabc");
  QTest::keyClick(field, Qt::Key_Home);
  QTest::keyClick(field, Qt::Key_Delete);
  EXPECT_EQ(field->toPlainText(), u"bcabc");
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(field->toPlainText(), u"abcabc");
  EXPECT_TRUE(OnPage(frame));
  EXPECT_FALSE(Editor().CanUndo());
}

// A press on empty page space with nothing selected: the background panel,
// the half under the pointer checked, no panel radio checked.
TEST_F(FrameWiring, EmptyPageSpaceOpensTheBackgroundPanel) {
  struct Case {
    const char* name;
    int x;
    bool left;
  };
  for (const Case& c : {Case{"left page", 600, true}, Case{"right page", 3000, false}}) {
    SCOPED_TRACE(c.name);
    m_frame->SwitchView(CMainFrame::Stamp);
    m_bar->CheckRadio(ac::IDC_RADIO_STAMP);
    QTest::mouseClick(m_view, Qt::LeftButton, {}, Screen(c.x, 600));
    auto* bg = qobject_cast<CSubViewBg*>(m_frame->GetSubView(CMainFrame::Bg));
    ASSERT_TRUE(bg);
    EXPECT_EQ(m_frame->CurrentSubView(), CMainFrame::Bg);
    EXPECT_TRUE(bg->isVisible());
    EXPECT_EQ(bg->LeftCheck()->isChecked(), c.left);
    EXPECT_EQ(bg->RightCheck()->isChecked(), !c.left);
    EXPECT_FALSE(bg->AllCheck()->isChecked());
    EXPECT_FALSE(Button(ac::IDC_RADIO_STAMP)->GetCheck());
  }
}

TEST_F(FrameWiring, TheToolBarsPinChecksThePinBox) {
  auto* page = qobject_cast<CSubViewPage*>(m_frame->GetSubView(CMainFrame::Page));
  ASSERT_TRUE(page);
  QTest::mouseClick(page->PinButton(), Qt::LeftButton);  // the user folds the column
  ASSERT_FALSE(page->PinButton()->GetCheck());
  m_frame->ToolBarHost()->PinPagePanel();
  EXPECT_TRUE(page->PinButton()->GetCheck());
  EXPECT_EQ(page->width(), CMainFrame::kPageColumnWidth);
}

}  // namespace
