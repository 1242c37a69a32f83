// The book chooser's window with a stand-in page shown inside the program:
// the start address it loads (book.html written beside price.js), OK's
// outcomes (a declined choice is asked again at the next OK), Enter as OK
// and Escape doing nothing, the buttons' places, and the lists choosing
// where the page cannot be written.
#include "panels/BookDlg.h"

#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "tests/support/GuiTest.h"
#include "tests/toolbar/FakeWebView.h"
#include "ui/skin/SkinButton.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The page's own moves: a new fragment in the address it shows.
void PageChose(FakeWebView* page, const char* fragment) {
  QUrl url(page->m_address);
  url.setFragment(QString::fromLatin1(fragment));
  page->m_address = url.toString();
}

class BookDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    ac::SetWebViewFactory([this](QWidget* parent) {
      m_page = new FakeWebView(parent);
      m_page->m_embedded = true;
      return m_page;
    });
  }
  void TearDown() override {
    ac::SetWebViewFactory(nullptr);
    ac::SetPrompter(nullptr);
  }
  std::unique_ptr<CBookDlg> Open(int changeBook) {
    auto dlg = std::make_unique<CBookDlg>();
    dlg->m_strBookFolder = m_dir.filePath("Book");
    dlg->m_bChangeBook = changeBook;
    dlg->m_Choice = {false, 14, QChar(u'h'), "4x6", 1};
    dlg->show();
    return dlg;
  }
  QTemporaryDir m_dir;
  ac::ScriptedPrompter m_prompter;
  FakeWebView* m_page = nullptr;
};

TEST_F(BookDlgTest, StartsOnTheLocalPageWithTheChoice) {
  auto dlg = Open(1);
  ASSERT_TRUE(m_page);
  const QUrl start(m_page->m_address);
  EXPECT_EQ(start.toLocalFile(), m_dir.filePath("Book/book.html"));
  EXPECT_EQ(start.fragment(), "14_h_4x6_01");
  EXPECT_FALSE(dlg->TypeList()->isVisible());  // the page chooses
  EXPECT_TRUE(QFile::exists(m_dir.filePath("Book/book.html")));
  // The buttons sit at the bottom corners, the page above them.
  EXPECT_EQ(dlg->CancelButton()->geometry(), QRect(10, 545 - 10 - 33, 99, 33));
  EXPECT_EQ(dlg->OkButton()->geometry(), QRect(970 - 10 - 176, 545 - 10 - 33, 176, 33));
  EXPECT_EQ(m_page->geometry(), QRect(10, 10, 950, 545 - 20 - 50));
}

TEST_F(BookDlgTest, OkOutcomes) {
  {  // nothing chosen while changing a book: cancelled, no question
    auto dlg = Open(1);
    dlg->OnBnClickedOk();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_TRUE(m_prompter.Messages().empty());
  }
  {  // a new choice asks; declining keeps the dialog, the same OK again asks again
    auto dlg = Open(1);
    PageChose(m_page, "3_v_A4_07");
    m_prompter.QueueAnswer(ac::IDCANCEL);
    dlg->OnBnClickedOk();
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(m_prompter.Messages().size(), 1u);
    EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(518));
    EXPECT_EQ(dlg->m_Choice.size, "A4");
    dlg->OnBnClickedOk();
    ASSERT_EQ(m_prompter.Messages().size(), 2u);
    EXPECT_EQ(m_prompter.Messages()[1].text, LoadFormatString(518));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->m_Choice.size, "A4");
    m_prompter.Clear();
  }
  {  // the page back on the open book's choice after a declined one: unchanged, closed without a question
    auto dlg = Open(1);
    PageChose(m_page, "3_v_A4_07");
    m_prompter.QueueAnswer(ac::IDCANCEL);
    dlg->OnBnClickedOk();
    PageChose(m_page, "14_h_4x6_01");
    dlg->OnBnClickedOk();
    EXPECT_EQ(m_prompter.Messages().size(), 1u);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    m_prompter.Clear();
  }
  {  // a first choice without a fragment: text 528; with one: accepted
    auto dlg = Open(0);
    dlg->OnBnClickedOk();
    ASSERT_EQ(m_prompter.Messages().size(), 1u);
    EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(528));
    EXPECT_TRUE(dlg->isVisible());
    PageChose(m_page, "5_r_8x8_00");
    QTest::keyClick(dlg.get(), Qt::Key_Return);  // Enter is OK
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->m_Choice.kind, 5);
    EXPECT_EQ(dlg->m_Choice.letter, QChar(u'r'));
  }
  {  // Escape does nothing
    auto dlg = Open(1);
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
  }
}

// The Book folder cannot take book.html (here a file stands where its
// folder would be; on a customer's home, a full disk): the page is not sent
// to a file that is not there (the web engine would show its error page and
// OK would take nothing); the lists are drawn in its place and choose.
TEST_F(BookDlgTest, TheListsChooseWhereThePageCannotBeWritten) {
  ASSERT_TRUE(ac::test::WriteFile(m_dir.filePath("Book"), "not a folder"));
  const ac::BookOffers offers = {
      {14, 1, QChar(u'h'), "4x6", 0, "プリント表紙", "文庫/横", "1,000円"},
      {14, 1, QChar(u'v'), "A5", 1, "プリント表紙", "A5/縦", "2,860円"},
  };
  CBookDlg dlg(nullptr, {true, 14, QChar(u'h'), "4x6", 1, true}, offers);
  dlg.m_strBookFolder = m_dir.filePath("Book/inner");
  dlg.show();
  ASSERT_TRUE(m_page);
  EXPECT_TRUE(m_page->m_address.isEmpty()) << m_page->m_address.toStdString();
  EXPECT_FALSE(QFile::exists(m_dir.filePath("Book/inner/book.html")));
  // the kind and size lists are what the dialog draws, where the page would be
  const QImage shown = ac::test::GrabWidget(&dlg);
  for (QComboBox* list : {dlg.KindList(), dlg.TypeList()}) {
    ASSERT_TRUE(list->isVisibleTo(&dlg));
    const QImage own = ac::test::GrabWidget(list);
    EXPECT_LT(ac::test::DiffRatio(shown.copy(list->geometry()), own, 8), 0.02) << list->objectName().toStdString();
  }
  // the lists' choice is taken: A5 portrait, asked before the relayout
  ASSERT_TRUE(dlg.Choose(14, 1, 1));
  m_prompter.QueueAnswer(ac::IDOK);
  dlg.OkButton()->click();
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(518));
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_Choice.letter, QChar(u'v'));
  EXPECT_EQ(dlg.m_Choice.size, "A5");
}

}  // namespace
