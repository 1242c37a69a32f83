// The main window's fixed panes, panel slot, busy flag and accelerators, the
// caption bar and the start dialog, offscreen.
#include "editor/EditCommandIds.h"
#include "keepsake/EmptyView.h"
#include "keepsake/FixSplitterWnd.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "keepsake/StartDlg.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/TitleView.h"
#include "model/page/CartItem.h"
#include "services/core/StringTable.h"
#include "ui/skin/BalloonMsg.h"
#include "platform/Prompter.h"
#include "ui/skin/ProgressDlg.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SessionSetUp.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a real main frame over a default start-up state, drives it by direct calls and
// synthesised mouse and key events, and reads back geometry, visibility and the widget in each
// splitter pane. Fixture tests get a fresh frame whose start-up timer is stopped, so panels, page
// and book types change only as the test asks. Frame and test share the state object by pointer,
// which lets a test alter the run type or guide table after the frame exists. The start dialog is
// tested without a frame, and the last test builds its own because it needs the start-up timer
// running.
class MainFrameTest : public ::testing::Test {
protected:
  // The timer is stopped before events are processed; otherwise the outer view's initialisation
  // could run in the middle of a test. The frame is shown and events are processed so that the
  // splitters have laid out their panes before geometry is read.
  void SetUp() override {
    m_frame = std::make_unique<CMainFrame>(&m_state);
    m_frame->StopStartupTimer();
    m_frame->resize(1280, 800);
    m_frame->show();
    QApplication::processEvents();
  }
  // Geometry of a pane widget inside its splitter.
  static QRect At(QWidget* w) { return w && w->isVisible() ? w->geometry() : QRect(); }

  // Declared before the frame, so it is destroyed after it: the frame is given a pointer to this
  // object.
  ac::StartupState m_state;
  std::unique_ptr<CMainFrame> m_frame;
};

// The heights add up without gaps: 20 + 70 + 106 = 196, the top of the fourth pane. In the inner
// splitter the page column takes 198 and the middle pane the rest, as the first column is hidden.
TEST_F(MainFrameTest, DesignedPanes) {
  EXPECT_EQ(m_frame->minimumSize(), QSize(1024, 600));
  EXPECT_TRUE(m_frame->windowFlags() & Qt::FramelessWindowHint);
  CFixSplitterWnd* outer = m_frame->Splitter();
  CFixSplitterWnd* inner = m_frame->SubSplitter();
  EXPECT_EQ(At(outer->Pane(0)).height(), 20);
  EXPECT_EQ(At(outer->Pane(1)).height(), 70);
  EXPECT_EQ(At(outer->Pane(2)).height(), 106);
  EXPECT_EQ(outer->Pane(2)->objectName(), "CSubViewPhotoSelect");
  EXPECT_EQ(At(outer->Pane(3)).top(), 196);
  EXPECT_FALSE(inner->Pane(0)->isVisible());  // the placeholder column at 0
  EXPECT_EQ(At(inner->Pane(2)).width(), 198);
  EXPECT_EQ(inner->Pane(2)->objectName(), "CSubViewPage");
  EXPECT_EQ(At(inner->Pane(1)).width(), outer->width() - 198);
  m_frame->ShowPagePanel(false);
  EXPECT_EQ(At(inner->Pane(2)).width(), 26);
}

TEST_F(MainFrameTest, PanelSlotFollowsTheBookType) {
  CFixSplitterWnd* outer = m_frame->Splitter();
  CFixSplitterWnd* inner = m_frame->SubSplitter();
  QWidget* photoSelect = outer->Pane(2);
  struct Step { int bookType; int layout; };
  // The steps cover both changes of layout and repeats within one: 3 to 10 stays at the side, 0 to
  // 0 stays on top. A repeat must leave the panel where it is.
  for (const Step s : {Step{3, 1}, Step{10, 1}, Step{0, 0}, Step{0, 0}, Step{11, 1}, Step{5, 0}}) {
    SCOPED_TRACE(s.bookType);
    m_frame->ChangePanelLayout(s.bookType);
    EXPECT_EQ(m_frame->PanelLayout(), s.layout);
    if (s.layout == 1) {
      EXPECT_EQ(inner->Pane(0), photoSelect);  // moved, not created again
      EXPECT_EQ(At(photoSelect).width(), 198);
      EXPECT_FALSE(outer->Pane(2)->isVisible());
    } else {
      EXPECT_EQ(outer->Pane(2), photoSelect);
      EXPECT_EQ(At(photoSelect).height(), 106);
      EXPECT_FALSE(inner->Pane(0)->isVisible());
    }
  }
}

TEST_F(MainFrameTest, SwitchViewPutsThePanelIntoTheSlot) {
  QWidget* stamp = m_frame->SwitchView(CMainFrame::Stamp);
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(m_frame->Splitter()->Pane(2), stamp);
  EXPECT_TRUE(stamp->isVisible());
  EXPECT_FALSE(m_frame->CreateSubView(CMainFrame::PhotoSelect)->isVisible());
  EXPECT_EQ(m_frame->SwitchView(CMainFrame::Stamp), stamp);  // already shown: the same panel
  EXPECT_EQ(m_frame->CurrentSubView(), CMainFrame::Stamp);
  EXPECT_EQ(m_frame->GetSubView(8), nullptr);
  EXPECT_EQ(m_frame->GetSubView(-1), nullptr);
  // Book type 7 uses the side column. The panel on show moves there, and the next one switched to
  // must land there too instead of in the top band.
  m_frame->ChangePanelLayout(7);
  EXPECT_EQ(m_frame->SubSplitter()->Pane(0), stamp);
  QWidget* text = m_frame->SwitchView(CMainFrame::TextEdit);
  EXPECT_EQ(m_frame->SubSplitter()->Pane(0), text);
  EXPECT_EQ(text->parentWidget(), m_frame->SubSplitter());
}

TEST_F(MainFrameTest, BusyFlagDropsMouseInput) {
  QPushButton* target = new QPushButton(m_frame->KeepsakeView());
  target->show();
  QSignalSpy clicked(target, &QPushButton::clicked);
  m_frame->SetBusy(true);
  QTest::mouseClick(target, Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 0);
  // The second click proves that the button does take clicks, so the zero above comes from the
  // busy flag and not from a badly placed target.
  m_frame->SetBusy(false);
  QTest::mouseClick(target, Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 1);
}

TEST_F(MainFrameTest, AcceleratorsReachTheCommandHandler) {
  std::vector<int> commands;
  m_frame->SetCommandHandler([&](int c) { commands.push_back(c); });
  QWidget* view = m_frame->KeepsakeView();
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Q, Qt::ControlModifier);  // no such accelerator
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(commands, (std::vector<int>{ac::kCmdUndo, ac::kCmdClear}));
  commands.clear();
  // Set on the shared state after the frame was built, so the run type has to be looked up when
  // the key arrives, not remembered from construction.
  m_state.run.m_dwRunType = ac::kRunWithParams | ac::kRunCoverOrder;  // cover-order mode: none
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(commands.empty());
}

// Each panel explains itself once with its balloon tip; the page column when it opens.
TEST_F(MainFrameTest, PanelsShowTheirBalloonTips) {
  struct Case {
    int index;
    unsigned text;
  } cases[] = {{CMainFrame::Stamp, 527}, {CMainFrame::PhotoEdit, 531}, {CMainFrame::Bg, 532}, {CMainFrame::Page, 529}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The page column is opened by its own call, not through the panel slot.
    if (c.index == CMainFrame::Page)
      m_frame->ShowPagePanel(true);
    else
      ASSERT_TRUE(m_frame->SwitchView(c.index));
    QWidget* tip = ac::skin::CurrentBalloon();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->accessibleName(), LoadFormatString(c.text));
    // Closed in each round, so that a tip left from one panel cannot be taken for the next one's.
    ac::skin::CloseBalloonMsg();
  }
}

// The layout panel does not open on an end paper: the user is told why and
// the panel shown stays.
TEST_F(MainFrameTest, NoLayoutPanelOnEndPapers) {
  ac::EditorState& editor = ac::test::EditorOf(m_frame->KeepsakeView()->EditView()->Session());
  auto page = editor.NewPage();
  page->m_PageType = PAGETYPE_INSIDE_FRONT;
  // Must come before the page is moved into the list: after the move the local pointer is null.
  editor.SetEditCartItem(page.get());
  editor.PutPage(editor.Pages().size(), std::move(page));
  // A panel has to be on show first, so that the refused switch has something to leave in place.
  ASSERT_TRUE(m_frame->SwitchView(CMainFrame::Stamp));
  ac::skin::CloseBalloonMsg();
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  EXPECT_EQ(m_frame->SwitchView(CMainFrame::Layout), nullptr);
  // The prompter is a local object, so it is unhooked before the first assertion that could leave
  // the test early.
  ac::SetPrompter(nullptr);
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_EQ(prompter.Messages()[0].text, QStringLiteral("見返しページでは該当機能をご利用頂けません"));
  EXPECT_EQ(m_frame->CurrentSubView(), CMainFrame::Stamp);
  editor.SetEditCartItem(nullptr);
  editor.DeleteCartItem();
}

TEST_F(MainFrameTest, BookSizes) {
  CKeepsakeView* view = m_frame->KeepsakeView();
  // Only row 5 gets a cover size of its own, so type 5 yields a 4800 x 2400 book with a 5200 x
  // 2800 cover; in the other cases cover and book sizes agree.
  m_state.guide.m_HardCover[5].m_nWidth = 5200;
  m_state.guide.m_HardCover[5].m_nHeight = 2800;
  struct Case { int bookType; QChar code; int w, h, cw, ch; };
  const Case cases[] = {
      {0, u'C', 3600, 1200, 3600, 1200}, {7, u'L', 4960, 3602, 4960, 3602}, {5, u'H', 4800, 2400, 5200, 2800},
      {12, u'C', 0, 0, 0, 0},  // outside 0-11: none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bookType);
    const ac::BookSize size = view->BookSizeOf(c.bookType, c.code);
    EXPECT_EQ(size.nBookWidth, c.w);
    EXPECT_EQ(size.nBookHeight, c.h);
    EXPECT_EQ(size.nCoverWidth, c.cw);
    EXPECT_EQ(size.nCoverHeight, c.ch);
  }
}

TEST_F(MainFrameTest, CaptionBarButtons) {
  CTitleView* title = m_frame->TitleView();
  auto* max = title->findChild<QAbstractButton*>("caption1175");
  auto* min = title->findChild<QAbstractButton*>("caption1174");
  auto* close = title->findChild<QAbstractButton*>("caption1176");
  ASSERT_TRUE(max && min && close);
  // their tips say in Japanese what they do
  EXPECT_EQ(close->toolTip(), QStringLiteral("閉じる"));
  EXPECT_EQ(max->toolTip(), QStringLiteral("最大化"));
  EXPECT_EQ(min->toolTip(), QStringLiteral("最小化"));
  // The buttons stand 26 apart, measured from the right edge: 30, 56 and 82.
  EXPECT_EQ(close->geometry(), QRect(title->width() - 30, 3, 13, 13));
  EXPECT_EQ(max->x(), title->width() - 56);
  EXPECT_EQ(min->x(), title->width() - 82);
  QTest::mouseClick(max, Qt::LeftButton);
  EXPECT_TRUE(m_frame->windowState() & Qt::WindowMaximized);
  // Double-clicking the bar away from the buttons undoes the maximising. The close button comes
  // last because it hides the frame.
  QTest::mouseDClick(title, Qt::LeftButton, {}, QPoint(200, 10));
  EXPECT_FALSE(m_frame->windowState() & Qt::WindowMaximized);
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_FALSE(m_frame->isVisible());
}

TEST(StartDialog, Choices) {
  struct Case { const char* button; int select; int result; };
  for (const Case c : {Case{"button1200", 2, QDialog::Accepted}, Case{"button1199", 1, QDialog::Accepted}}) {
    // A new dialog for each choice, since a click ends it.
    CStartDlg dlg;
    dlg.show();
    QTest::mouseClick(dlg.findChild<QPushButton*>(c.button), Qt::LeftButton);
    EXPECT_EQ(dlg.m_nSelect, c.select);
    EXPECT_EQ(dlg.result(), c.result);
  }
  CStartDlg escaped;
  escaped.show();
  QTest::keyClick(&escaped, Qt::Key_Escape);
  EXPECT_EQ(escaped.m_nSelect, 0);
  EXPECT_EQ(escaped.result(), QDialog::Rejected);
  EXPECT_TRUE(escaped.findChild<QPushButton*>("button1200")->isDefault());
}

}  // namespace

namespace {

// A stand-alone start without an album file: the frame's start-up timer runs
// the outer view's initialisation once it is visible, which arms the start
// dialog; the progress window is replaced, stepped and closed.
TEST(OuterViewStart, StartDialogAfterTheFrameShows) {
  ac::StartupState state;
  state.run.m_dwRunType = ac::kRunStandAlone;
  CMainFrame frame(&state);
  int shown = 0;
  // Stands in for the dialog: the comma expression counts the call and returns 0, and no book is
  // open afterwards. It is set before the frame is shown, ahead of the timer that leads to it.
  frame.KeepsakeView()->SetStartDialog([&] { return ++shown, 0; });
  frame.resize(1280, 800);
  frame.show();
  // The wait ends at the first call or after five seconds, so a start-up that never reaches the
  // dialog fails the checks below instead of hanging.
  QElapsedTimer t;
  t.start();
  while (!shown && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(frame.InitDone());
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(frame.KeepsakeView()->BookOpen());  // no book until the choice is made

  CKeepsakeView* view = frame.KeepsakeView();
  view->ShowProgress(nullptr, "title", "message", 4);
  CProgressDlg* first = view->ProgressDlg();
  ASSERT_NE(first, nullptr);
  view->StepProgress(false);
  view->StepProgress(false);
  EXPECT_EQ(first->Position(), 2);
  // Passing true puts the position back from 2 to 0.
  view->StepProgress(true);
  EXPECT_EQ(first->Position(), 0);
  // Shown again without a close, the window is replaced; the earlier pointer is not used from here
  // on.
  view->ShowProgress(nullptr, "again", "message", 2);
  EXPECT_EQ(view->ProgressDlg()->Total(), 2);
  view->CloseProgress();
  EXPECT_EQ(view->ProgressDlg(), nullptr);

  // Work that ends while its window comes on the screen (its close was
  // queued and runs as the window is shown) leaves no window standing.
  const auto standing = [] {
    // Counts visible windows across the application, not through the view's pointer, so one the
    // view has already let go of would still be found.
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<CProgressDlg*>(w) && w->isVisible();
    return n;
  };
  // Queued before the window is shown: a zero timer fires only once events are processed, which
  // puts the close during or after the showing, not ahead of it.
  QTimer::singleShot(0, view, [view] { view->CloseProgress(); });
  view->ShowProgress(nullptr, "ended", "message", 3);
  QApplication::processEvents();
  EXPECT_EQ(view->ProgressDlg(), nullptr);
  EXPECT_EQ(standing(), 0) << "a progress window stands after its work";
}

}  // namespace
