// The editor view's keys, offscreen: a held arrow key (auto-repeat) moves a
// text and records one undo step, Ctrl+Z and Ctrl+Y reach undo and redo, and
// under run flag 8 the accelerators do nothing.
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "platform/Prompter.h"
#include "tests/keepsake/EditViewFixture.h"
#include "tests/support/SessionSetUp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

namespace {

class EditKeys : public ac::test::EditViewFixture {
protected:
  void SetUp() override {
    EditViewFixture::SetUp();
    ac::EditorState& e = ac::test::EditorOf(m_view->Session());
    CCartItem* page = e.AppendPage(e.NewPage());
    ASSERT_EQ(e.OnUserSelectPage(page), 0);
    auto text = std::make_unique<CTextObj>();
    text->m_nObjKind = OBJKIND_TEXT;
    text->m_rtText = RECT{1000, 500, 1400, 700};
    m_text = static_cast<CTextObj*>(page->AddObject(std::move(text)));
  }
  void Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false) {
    QKeyEvent event(type, key, mods, QString(), repeat);
    QApplication::sendEvent(m_view, &event);
  }

  CTextObj* m_text = nullptr;
};

TEST_F(EditKeys, HeldArrowIsOneUndoStepAndCtrlZUndoesIt) {
  ac::EditorState& e = ac::test::EditorOf(m_view->Session());
  e.SetEditText(m_text);
  const int step = ac::ArrowStep(e.GetZoom(), false, false);
  Key(QEvent::KeyPress, Qt::Key_Right);
  for (int i = 0; i < 3; ++i) {
    Key(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, true);
    Key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, true);
  }
  Key(QEvent::KeyRelease, Qt::Key_Right);
  EXPECT_EQ(m_text->m_rtText.left, 1000 + 4 * step);
  EXPECT_EQ(e.UndoLists().UndoActions().size(), 1u);
  Key(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(m_text->m_rtText.left, 1000);
  Key(QEvent::KeyPress, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(m_text->m_rtText.left, 1000 + 4 * step);
}

TEST_F(EditKeys, RunFlag8TurnsTheAcceleratorsOff) {
  ac::EditorState& e = ac::test::EditorOf(m_view->Session());
  e.SetEditText(m_text);
  Key(QEvent::KeyPress, Qt::Key_Left);
  Key(QEvent::KeyRelease, Qt::Key_Left);
  const int moved = m_text->m_rtText.left;
  e.SetRunType(ac::kRunTypePcid);
  Key(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(m_text->m_rtText.left, moved);
  EXPECT_TRUE(e.CanUndo());
}

// Ctrl+M in the whole window follows the tool bar's order button: while it
// cannot be used (no book made with the tool bar yet) the user is told why
// and no order starts.
class OrderKey : public ac::test::EditViewFixture {
protected:
  OrderKey() { m_inMainFrame = true; }
};

TEST_F(OrderKey, FollowsTheOrderButton) {
  ac::EditorState& e = ac::test::EditorOf(m_view->Session());
  CCartItem* page = e.AppendPage(e.NewPage());
  ASSERT_EQ(e.OnUserSelectPage(page), 0);
  m_prompter.Clear();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_M, Qt::ControlModifier);
  QApplication::sendEvent(m_view, &press);
  const auto shown = m_prompter.Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, QStringLiteral("\"16ページから製作可能です。\""));
  EXPECT_EQ(shown[0].style, unsigned(ac::MB_OK));
  EXPECT_EQ(e.MakeBookDone(), 0);
}

}  // namespace
