// The main window follows the book that stands, through the tool bar's roads
// against the demo service (tests/fixtures/service): saved work of another
// book type opened over the open book gives the page strip that book's shape,
// and back; a new book and a change of book each ask the service for the
// parameters once; the book chooser's page asks its question again after it
// was cancelled, and the Undo button shows what the editor's history holds
// whichever way the chooser was left.
#include "editor/EditCommandIds.h"
#include "editor/EditorState.h"
#include "keepsake/ThumbListCtrl.h"
#include "panels/BookDlg.h"
#include "panels/MainControlCore.h"
#include "panels/MainControlView.h"
#include "panels/PagePanel.h"
#include "panels/PagePanelCore.h"
#include "services/core/StringTable.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/support/SessionSetUp.h"
#include "tests/toolbar/FakeWebView.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using ac::standin::RecordedRequest;

namespace {

constexpr int kPrintCover = 14;
constexpr int kHardCover = 15;
constexpr int kSQ21 = 5;
constexpr int kA4Portrait = 7;

class BookStands : public ac::test::MainWindowTest {
protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenDemoWindow()); }
  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }
  CSubViewPage* PagePanel() const { return m_frame->findChild<CSubViewPage*>(); }
  CMainControlView* Bar() const { return m_frame->MainControlView(); }
  unsigned BookType() { return Editor().DefaultParam() ? Editor().DefaultParam()->m_dwBookType : ~0u; }

  // The Book button's flow with the kind and book type chosen in the chooser's lists.
  int ChooseBook(int kind, int bookType) {
    WhenChooserShows([kind, bookType](CBookDlg* dlg) {
      EXPECT_TRUE(dlg->Choose(kind, bookType));
      dlg->OnBnClickedOk();
    });
    return Bar()->OnBnClickedButtonBook(Bar()->Host()->BookOpen() ? 0 : 1);
  }
  // From now on the chooser shows its page inside the program.
  void ChooserPagesInside() {
    ac::SetWebViewFactory([](QWidget* parent) {
      auto* page = new FakeWebView(parent);
      page->m_embedded = true;
      return page;
    });
  }
  // The chooser's page moved to the choice of kind and book type.
  static void PageChose(CBookDlg* dlg, int kind, int bookType) {
    auto* page = dynamic_cast<FakeWebView*>(dlg->Browser());
    ASSERT_NE(page, nullptr);
    QChar letter;
    QString size;
    ASSERT_TRUE(ac::BookTypeToLetterSize(bookType, &letter, &size));
    QUrl url(page->m_address);
    url.setFragment(QStringLiteral("%1_%2_%3_00").arg(kind).arg(letter).arg(size));
    page->Follow(url.toString());
  }
  int Requests(const std::string& path) const {
    int n = 0;
    for (const RecordedRequest& rq : m_service.Requests()) n += rq.path == path;
    return n;
  }
  // The page strip in the shape of the book that stands: the page panel's
  // cells, the list's cells and every thumbnail the size the book's pages
  // want, one item a spread in the book's order.
  void ExpectStripOfTheBook(const char* book) {
    SCOPED_TRACE(book);
    QApplication::processEvents();
    CSubViewPage* pages = PagePanel();
    ASSERT_NE(pages, nullptr);
    const QSize page = Editor().GetPageSize();
    const int bookType = int(BookType());
    const QSize want = ac::PageThumbSize(page.width(), page.height(), bookType, pages->ThumbList()->viewport()->size());
    ASSERT_TRUE(want.isValid());
    // the thumbnail keeps the page's proportions: neither squeezed nor cut
    EXPECT_NEAR(double(want.width()) / want.height(), double(page.width()) / page.height(), 0.05);
    EXPECT_EQ(pages->ThumbSize(), want);
    EXPECT_EQ(m_view->Session().ThumbnailSize(), want);
    CThumbListCtrl* list = m_view->ThumbList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), Editor().ThumbCount());
    for (int i = 0; i < list->count(); ++i) {
      EXPECT_EQ(list->GetItemPage(i), Editor().PageAtThumb(i)) << i;
      EXPECT_EQ(list->GetThumbRect(i).size(), want) << i;
    }
    ASSERT_EQ(int(m_view->Session().Thumbnails().size()), Editor().ThumbCount());
    EXPECT_TRUE(QTest::qWaitFor([&] {
      for (const QImage& thumb : m_view->Session().Thumbnails())
        if (thumb.size() != want) return false;
      return true;
    }, 20000)) << "the pictures never came at the size of the book's thumbnails";
  }
};

// A4 portrait hard cover open, 開く, いいえ to the save question, saved SQ21
// work: the strip takes SQ21's square spreads; and the other way round.
TEST_F(BookStands, OpenedWorkOfAnotherBookTypeGetsThePageStripOfItsBook) {
  ASSERT_EQ(ChooseBook(kPrintCover, kSQ21), 1) << LogTail();
  ASSERT_EQ(BookType(), unsigned(kSQ21));
  ExpectStripOfTheBook("SQ21, new");
  m_prompter.QueueFiles({m_dir.File("SQ21.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);

  ASSERT_EQ(ChooseBook(kHardCover, kA4Portrait), 1) << LogTail();
  ASSERT_EQ(BookType(), unsigned(kA4Portrait));
  ExpectStripOfTheBook("A4 portrait, changed");
  m_prompter.QueueFiles({m_dir.File("A4.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);

  const struct {
    const char* work;
    int bookType;
  } opens[] = {{"SQ21.wqk", kSQ21}, {"A4.wqk", kA4Portrait}};
  for (const auto& open : opens) {
    SCOPED_TRACE(open.work);
    ASSERT_TRUE(m_view->Session().OnEditCommand(ac::kCmdPageAdd));  // an edit not saved
    ASSERT_TRUE(Editor().ModifyFlag());
    m_prompter.Clear();
    m_prompter.QueueAnswer(ac::IDNO);  // いいえ: the open book is not saved first
    m_prompter.QueueFiles({m_dir.File(open.work)});
    Bar()->OnBnClickedButtonLoad();
    ASSERT_EQ(BookType(), unsigned(open.bookType)) << LogTail();
    ASSERT_FALSE(Editor().ModifyFlag());
    ExpectStripOfTheBook(open.work);
    // clicking through the spreads keeps it
    for (int i = 0; i < Editor().ThumbCount(); ++i) {
      ASSERT_NE(m_view->ThumbList(), nullptr);
      m_view->ThumbList()->setCurrentRow(i);
      EXPECT_EQ(Editor().EditCartItem(), Editor().PageAtThumb(i));
    }
    ExpectStripOfTheBook(open.work);
  }
}

// A new book and a change of book each fetch the book's parameters once:
// one session of the service per book.
TEST_F(BookStands, EachBookRoadAsksTheServiceForTheParametersOnce) {
  const struct {
    const char* road;
    int kind;
    int bookType;
  } roads[] = {{"new book", kPrintCover, kSQ21}, {"change of book", kHardCover, kA4Portrait}};
  for (const auto& road : roads) {
    SCOPED_TRACE(road.road);
    Editor().SetModifyFlag(0);
    m_service.ClearRequests();
    ASSERT_EQ(ChooseBook(road.kind, road.bookType), 1) << LogTail();
    ASSERT_EQ(BookType(), unsigned(road.bookType));
    EXPECT_EQ(Requests("/photobook/GetNewParameter.php"), 1);
  }
}

// With the chooser's page inside the program: このサイズで決定, キャンセル to the
// question before the pages are laid out again, このサイズで決定 again asks
// again, and OK then changes the book.
TEST_F(BookStands, ASecondOkAfterTheQuestionWasCancelledAsksAgain) {
  ASSERT_EQ(ChooseBook(kPrintCover, 1), 1) << LogTail();
  Editor().SetModifyFlag(0);
  ChooserPagesInside();
  m_prompter.Clear();
  m_prompter.QueueAnswer(ac::IDCANCEL);
  m_prompter.QueueAnswer(ac::IDOK);
  bool openAfterCancel = false;
  WhenChooserShows([&](CBookDlg* dlg) {
    PageChose(dlg, kPrintCover, kSQ21);
    dlg->OnBnClickedOk();
    openAfterCancel = dlg->isVisible();
    dlg->OnBnClickedOk();
  });
  EXPECT_EQ(Bar()->OnBnClickedButtonBook(0), 1) << LogTail();
  EXPECT_TRUE(openAfterCancel);
  int asked = 0;
  for (const auto& m : m_prompter.Messages()) asked += m.text == LoadFormatString(518);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(BookType(), unsigned(kSQ21));
}

// However the chooser is left without a new book, the Undo button is lit
// while the editor's history holds a step, and it takes the step back.
TEST_F(BookStands, TheUndoButtonFollowsTheHistoryWhenTheChooserIsLeft) {
  ASSERT_EQ(ChooseBook(kPrintCover, 1), 1) << LogTail();
  ChooserPagesInside();
  const struct {
    const char* how;
    bool declineFirst;
  } leaves[] = {{"キャンセル", false}, {"question cancelled, then キャンセル", true}};
  for (const auto& leave : leaves) {
    SCOPED_TRACE(leave.how);
    ASSERT_TRUE(m_view->Session().OnEditCommand(ac::kCmdPageAdd));
    ASSERT_TRUE(Editor().CanUndo());
    CxSkinButton* undo = Bar()->Button(ac::IDC_BUTTON_UNDO);
    ASSERT_TRUE(undo->isEnabled());
    const std::size_t pages = Editor().Pages().size();
    m_prompter.Clear();
    m_prompter.QueueAnswer(ac::IDCANCEL);
    WhenChooserShows([&](CBookDlg* dlg) {
      if (leave.declineFirst) {
        PageChose(dlg, kPrintCover, kSQ21);
        dlg->OnBnClickedOk();
      }
      dlg->OnBnClickedCancel();
    });
    EXPECT_EQ(Bar()->OnBnClickedButtonBook(0), 0);
    EXPECT_EQ(Editor().Pages().size(), pages);
    EXPECT_TRUE(undo->isEnabled());
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(Editor().Pages().size(), pages - 1);
  }
}

}  // namespace
