// The tool bar in the main window: its book flow drives the outer view and
// the editor through the chooser in the overlay; the tool windows are
// created hidden and placed by the main window.
#include "keepsake/EditorDialogs.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "panels/BookDlg.h"
#include "panels/MainControlView.h"
#include "panels/PageToolDlg.h"
#include "panels/QRCodeToolDlg.h"
#include "panels/SnapToolDlg.h"
#include "photos/window/AddImageDlg.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestSupport.h"
#include "tests/toolbar/FakeWebView.h"
#include "ui/skin/SkinButton.h"
#include "tests/support/SessionSetUp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

namespace {

class ToolBarHostTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Offline: the page maximum stays 80 without asking the service.
    ac::SetSystemConnectionQuery([](unsigned* flags) {
      *flags = 0x20;
      return true;
    });
    ac::ResetConnectivityState();
    ac::SetWebViewFactory([](QWidget* parent) { return new FakeWebView(parent); });
    // The price list of an earlier run, which the chooser's lists offer offline.
    QDir().mkpath(GetDataPath(12));
    QFile::remove(GetDataPath(12) + QStringLiteral("/Price.xml"));
    ASSERT_TRUE(QFile::copy(ac::test::FixturePath(QStringLiteral("service/photobook/basket/cover_list_editor_v2.php")),
                            GetDataPath(12) + QStringLiteral("/Price.xml")));
    m_frame = std::make_unique<CMainFrame>(&m_state);
    m_frame->StopStartupTimer();
    // A new book's selection panel that knows no photo folder yet opens the
    // photo picker: closed here as a user would.
    m_frame->KeepsakeView()->EditView()->Dialogs().m_onPickerShown = [](CAddImageDlg& dlg) {
      QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); });
    };
    m_frame->resize(1280, 800);
    m_frame->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    m_frame.reset();
    ac::SetWebViewFactory(nullptr);
    ac::SetSystemConnectionQuery(nullptr);
    ac::ResetConnectivityState();
  }
  // Answers the chooser once it is placed in the overlay, however long a busy
  // machine takes to show it (asked again every 50 ms, for at most 20 s).
  static void ChooseLater(int bookType, int kindIndex, int triesLeft = 400) {
    QTimer::singleShot(50, [bookType, kindIndex, triesLeft] {
      for (QWidget* w : QApplication::allWidgets()) {
        if (auto* dlg = qobject_cast<CBookDlg*>(w); dlg && dlg->isVisible()) {
          dlg->KindList()->setCurrentIndex(kindIndex);
          dlg->TypeList()->setCurrentIndex(dlg->TypeList()->findData(bookType));
          dlg->OnBnClickedOk();
          return;
        }
      }
      if (triesLeft > 0) ChooseLater(bookType, kindIndex, triesLeft - 1);
    });
  }
  ac::StartupState m_state;
  std::unique_ptr<CMainFrame> m_frame;
};

// Offline a new book chosen in the chooser (the lists of an earlier run's
// price list) is made of the parameters known last, and the customer is told
// once that prices and parameters are brought up to date at the order. A
// book that is open converts offline to another type through the same
// chooser; the panels follow the new type.
TEST_F(ToolBarHostTest, BookFlowThroughTheChooser) {
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  CMainControlView* bar = m_frame->MainControlView();
  ASSERT_NE(bar, nullptr);
  CKeepsakeView* outer = m_frame->KeepsakeView();
  ac::EditSession& session = outer->EditView()->Session();
  ST_DEFAULT_PARAM known = session.KnownParams();
  known.m_dwPageMin = 10;
  known.m_strNewSessionID = QStringLiteral("known-session");
  session.KnowParams(known);
  EXPECT_FALSE(bar->Button(ac::IDC_BUTTON_SAVE)->isEnabled());
  ChooseLater(7, 1);  // A4 portrait, the hard cover
  EXPECT_EQ(bar->OnBnClickedButtonBook(1), 1);
  ASSERT_TRUE(outer->BookOpen());
  const ST_DEFAULT_PARAM* made = session.Editor().DefaultParam();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->m_dwBookType, 7u);
  EXPECT_EQ(made->m_chCoverCode, u'H');
  EXPECT_EQ(made->m_dwPageMin, 10u);
  EXPECT_EQ(made->m_strNewSessionID, QStringLiteral("known-session"));  // the order takes a new one
  EXPECT_GE(session.Editor().GetPageCount(), 10);
  EXPECT_EQ(session.Editor().BookSizes().nBookWidth, outer->BookSizeOf(7, u'H').nBookWidth);
  int told = 0;
  std::string shown;
  for (const auto& m : prompter.Messages()) {
    shown += m.text.toStdString() + "\n";
    told += m.text == LoadFormatString(64407);
  }
  EXPECT_EQ(told, 1) << shown;
  EXPECT_EQ(prompter.Messages().size(), 1u) << shown;
  EXPECT_TRUE(bar->Button(ac::IDC_BUTTON_SAVE)->isEnabled());
  // the work folder holds the new book's pair: its parameters and its album
  EXPECT_TRUE(QFile::exists(GetDataPath(2) + QStringLiteral("/Parameter.xml")));

  // a start's book (4x6, print cover) converted to A4 portrait, hard cover
  session.KnowParams(known);
  ac::test::EditorOf(session).ForgetBook();
  ASSERT_EQ(outer->InitData(false), 1);
  EXPECT_EQ(session.Editor().DefaultParam()->m_dwBookType, 0u);
  EXPECT_EQ(m_frame->PanelLayout(), 0);  // landscape: the bottom row
  ac::test::EditorOf(session).SetModifyFlag(0);  // nothing to save first
  prompter.Clear();
  ChooseLater(7, 1);
  EXPECT_EQ(bar->OnBnClickedButtonBook(0), 1);
  // told once, beside the question before the relayout: changed with the
  // settings known last, brought up to date at the order; sizes and layouts to look over
  std::vector<QString> changeTold;
  shown.clear();
  for (const auto& m : prompter.Messages()) {
    shown += m.text.toStdString() + "\n";
    if (m.text != LoadFormatString(518)) changeTold.push_back(m.text);
  }
  ASSERT_EQ(changeTold.size(), 1u) << shown;
  EXPECT_EQ(changeTold[0], LoadFormatString(64432));
  EXPECT_EQ(session.Editor().DefaultParam()->m_dwBookType, 7u);
  EXPECT_EQ(session.Editor().DefaultParam()->m_chCoverCode, u'H');
  EXPECT_EQ(session.Editor().DefaultParam()->m_strCoverName, u"diy");
  EXPECT_EQ(session.Editor().BookSizes().nBookWidth, outer->BookSizeOf(7, u'H').nBookWidth);
  EXPECT_TRUE(outer->BookOpen());
  EXPECT_EQ(m_frame->PanelLayout(), 1);  // portrait: the side column
  EXPECT_TRUE(bar->Button(ac::IDC_BUTTON_SAVE)->isEnabled());
  EXPECT_TRUE(bar->Button(ac::IDC_BUTTON_MAKEBOOK)->isVisible());
  EXPECT_EQ(m_frame->CurrentSubView(), 2);
  ac::SetPrompter(nullptr);
}

TEST_F(ToolBarHostTest, ToolWindowsAreCreatedHiddenAndPlaced) {
  ASSERT_NE(m_frame->PageToolDlg(), nullptr);
  EXPECT_FALSE(m_frame->PageToolDlg()->isVisible());
  EXPECT_FALSE(m_frame->QRCodeToolDlg()->isVisible());
  EXPECT_FALSE(m_frame->SnapToolDlg()->isVisible());
  m_frame->ShowQRCodeToolDlg(5, QRect(100, 120, 80, 80), 1, QStringLiteral("https://example.com"));
  EXPECT_TRUE(m_frame->QRCodeToolDlg()->isVisible());
  EXPECT_EQ(m_frame->QRCodeToolDlg()->pos(), QPoint(190, 120));
  EXPECT_EQ(m_frame->QRCodeToolDlg()->Mode(), 1);
  EXPECT_EQ(m_frame->QRCodeToolDlg()->Edit()->text(), u"https://example.com");
  m_frame->ShowQRCodeToolDlg(0);
  EXPECT_FALSE(m_frame->QRCodeToolDlg()->isVisible());
  m_frame->ShowPageToolDlg(5, QRect(300, 300, 40, 30));
  EXPECT_TRUE(m_frame->PageToolDlg()->isVisible());
  EXPECT_EQ(m_frame->PageToolDlg()->pos(), QPoint(300, 330));
  m_frame->ShowPageToolDlg(0);
  EXPECT_FALSE(m_frame->PageToolDlg()->isVisible());
}

}  // namespace
