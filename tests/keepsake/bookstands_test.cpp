// The main window follows the book that stands, through the tool bar's roads
// against the demo service (tests/fixtures/service): saved work of another
// book type opened over the open book gives the page strip that book's shape,
// and back; a new book and a change of book each ask the service for the
// parameters once; the book chooser's page asks its question again after it
// was cancelled, and the Undo button shows what the editor's history holds
// whichever way the chooser was left; a change of book is one step of the
// history (↶ brings the book before back, ↷ the new one), a change that
// cannot be converted leaves the book as it was, and a save after the change
// was undone writes the book before's pair.
#include "editor/EditCommandIds.h"
#include "editor/Autosave.h"
#include "editor/EditorState.h"
#include "keepsake/ThumbListCtrl.h"
#include "panels/BookDlg.h"
#include "panels/MainControlCore.h"
#include "panels/MainControlView.h"
#include "panels/PagePanel.h"
#include "panels/PagePanelCore.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "tests/support/TestSupport.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/support/SessionSetUp.h"
#include "tests/toolbar/FakeWebView.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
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

// The book type a work folder's file names (Parameter.xml, an album file); -1 without one.
int BookTypeIn(const QString& path) {
  const QRegularExpression tag(QStringLiteral("<BookType>\\s*(\\d+)\\s*</BookType>"));
  const QRegularExpressionMatch m = tag.match(QString::fromUtf8(ac::test::ReadFile(path)));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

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
  // OK to the chooser's question before the pages are laid out again, いいえ
  // to the save question of the modified book.
  void NotSavedBeforeTheChange() {
    m_prompter.QueueAnswer(ac::IDOK);
    m_prompter.QueueAnswer(ac::IDNO);
  }
  // What the book's pages hold, a line a page: kind, spine, backgrounds and
  // every object with its rectangles.
  std::vector<std::string> PagesHeld() {
    std::vector<std::string> lines;
    for (const auto& p : Editor().Pages()) {
      std::string line = "kind " + std::to_string(p->m_PageType) + " spine " + std::to_string(p->m_nSpineWidthOrg) +
                         "/" + std::to_string(p->m_nSpineWidthEdit) + " title " + RectText(p->m_Title.m_rtText) +
                         " bg " + p->m_LeftBg.m_strPath.toStdString() + "|" + p->m_RightBg.m_strPath.toStdString();
      for (const auto& o : p->m_ImageObjList)
        line += " photo " + o->m_strPath.toStdString() + " " + RectText(o->m_rtLayout) + " " + RectText(o->m_rtImage);
      for (const auto& o : p->m_ClipArtList) line += " clip " + RectText(o->m_rtLayout);
      for (const auto& o : p->m_QRCodeList) line += " qr " + RectText(o->m_rtLayout);
      for (const auto& o : p->m_TextObjList) line += " text " + RectText(o->m_rtText) + " " + o->m_strRTF.toStdString();
      lines.push_back(line);
    }
    return lines;
  }
  // What the window shows of the book: the page panel's summary and the strip's cells.
  std::string Summary() const {
    return PagePanel()->CoverText().toStdString() + " / " + PagePanel()->PriceText().toStdString();
  }
  // A photo of the test's own, dropped onto the first frame of the page (made current).
  void DropPhotoOn(CCartItem* page) {
    ASSERT_FALSE(page->m_ImageObjList.empty());
    Editor().OnUserSelectPage(page);
    QApplication::processEvents();
    QImage img(900, 600, QImage::Format_RGB32);
    img.fill(QColor(200, 120, 60));
    QPainter(&img).drawEllipse(QPoint(450, 300), 200, 200);
    const QString file = m_dir.File("IMG0001.jpg");
    ASSERT_TRUE(img.save(file, "JPEG", 90));
    const RECT first = page->m_ImageObjList.front()->m_rtLayout;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const RECT& frame = Editor().Frame();
    const float z = Editor().GetZoom();
    QDropEvent drop(QPointF(frame.left + (first.left + first.right) / 2 * z, frame.top + (first.top + first.bottom) / 2 * z),
                    Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(m_view)->event(&drop);
    ASSERT_FALSE(page->m_ImageObjList.front()->m_strPath.isEmpty()) << LogTail();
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

// An A4 hard cover with a text on its cover, ブック変更 to SQ21 with a print
// cover: ↶ brings the A4 book back whole (its parameters, size, pages and
// objects, the strip's cells, the summary), ↷ the SQ21 book again, and the
// text put on before the change is still a step of the history.
TEST_F(BookStands, AChangeOfBookIsOneStepOfTheHistory) {
  ASSERT_EQ(ChooseBook(kHardCover, kA4Portrait), 1) << LogTail();
  Editor().OnUserSelectPage(Editor().Pages().front().get());
  ASSERT_TRUE(m_view->Session().AddTextObject(QStringLiteral("ふたりの旅"), QStringLiteral("MS UI Gothic"), 24, PFA_LEFT, 0,
                                              false, false, false, false));
  Editor().ReleaseSelect();
  ASSERT_TRUE(Editor().CanUndo());
  const ST_DEFAULT_PARAM a4 = *Editor().DefaultParam();
  const ac::BookSize a4Size = Editor().BookSizes();
  const std::vector<std::string> a4Pages = PagesHeld();
  ExpectStripOfTheBook("A4 hard cover");
  const std::string a4Summary = Summary();

  NotSavedBeforeTheChange();
  ASSERT_EQ(ChooseBook(kPrintCover, kSQ21), 1) << LogTail();
  ASSERT_EQ(BookType(), unsigned(kSQ21));
  const std::vector<std::string> sqPages = PagesHeld();
  ASSERT_NE(sqPages, a4Pages);
  ExpectStripOfTheBook("SQ21, changed");
  const std::string sqSummary = Summary();
  ASSERT_NE(sqSummary, a4Summary);
  CxSkinButton* undo = Bar()->Button(ac::IDC_BUTTON_UNDO);
  CxSkinButton* redo = Bar()->Button(ac::IDC_BUTTON_REDO);
  ASSERT_TRUE(undo->isEnabled());

  QTest::mouseClick(undo, Qt::LeftButton);  // ↶
  EXPECT_TRUE(*Editor().DefaultParam() == a4) << "the A4 book's parameters";
  EXPECT_EQ(Editor().BookSizes().nBookWidth, a4Size.nBookWidth);
  EXPECT_EQ(Editor().BookSizes().nCoverWidth, a4Size.nCoverWidth);
  EXPECT_EQ(PagesHeld(), a4Pages);
  ExpectStripOfTheBook("A4, the change undone");
  EXPECT_EQ(Summary(), a4Summary);
  EXPECT_TRUE(redo->isEnabled());
  EXPECT_TRUE(undo->isEnabled()) << "the text put on before the change";

  QTest::keyClick(m_view, Qt::Key_Y, Qt::ControlModifier);  // Ctrl+Y
  EXPECT_EQ(BookType(), unsigned(kSQ21));
  EXPECT_EQ(PagesHeld(), sqPages);
  ExpectStripOfTheBook("SQ21, the change redone");
  EXPECT_EQ(Summary(), sqSummary);

  QTest::keyClick(m_view, Qt::Key_Z, Qt::ControlModifier);  // Ctrl+Z
  ASSERT_EQ(BookType(), unsigned(kA4Portrait));
  QTest::mouseClick(undo, Qt::LeftButton);  // the text goes
  EXPECT_EQ(BookType(), unsigned(kA4Portrait));
  EXPECT_TRUE(Editor().Pages().front()->m_TextObjList.empty());
  EXPECT_EQ(Editor().Pages().size(), a4Pages.size());
}

// Saved work whose photo on a spread was damaged on the disk before it was
// saved, opened again: ブック変更 cannot convert that page. The customer is
// told once what happened and that the book is unchanged; the open book, its
// very pages and its history stay as they were.
TEST_F(BookStands, AChangeThatCannotBeConvertedLeavesTheBookAndItsHistory) {
  ASSERT_EQ(ChooseBook(kPrintCover, kA4Portrait), 1) << LogTail();
  CCartItem* spread = Editor().PageAtThumb(2);
  ASSERT_NE(spread, nullptr);
  ASSERT_EQ(spread->m_PageType, PAGETYPE_SPREAD);
  ASSERT_NO_FATAL_FAILURE(DropPhotoOn(spread));
  const QString photo = spread->m_ImageObjList.front()->m_strPath;
  Editor().OnUserSelectPage(Editor().Pages().front().get());
  ASSERT_TRUE(ac::test::WriteFile(photo, QByteArray("not a picture any more")));
  m_prompter.QueueFiles({m_dir.File("A4.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1) << LogTail();
  m_prompter.Clear();
  m_prompter.QueueFiles({m_dir.File("A4.wqk")});
  Bar()->OnBnClickedButtonLoad();
  ASSERT_EQ(BookType(), unsigned(kA4Portrait)) << LogTail();
  ASSERT_TRUE(m_view->Session().OnEditCommand(ac::kCmdPageAdd));  // a step of the history

  const ST_DEFAULT_PARAM before = *Editor().DefaultParam();
  const ac::Book* book = Editor().OpenBook();
  std::vector<const CCartItem*> pages;
  for (const auto& p : Editor().Pages()) pages.push_back(p.get());
  const std::vector<std::string> held = PagesHeld();
  const std::size_t steps = Editor().UndoLists().UndoActions().size();
  ExpectStripOfTheBook("A4, opened");
  const std::string summary = Summary();
  m_prompter.Clear();
  NotSavedBeforeTheChange();
  EXPECT_EQ(ChooseBook(kHardCover, kSQ21), 0);
  std::vector<QString> told;  // beside the two questions before the change
  for (const auto& m : m_prompter.Messages())
    if (m.text != LoadFormatString(518) && m.text != LoadFormatString(231)) told.push_back(m.text);
  ASSERT_EQ(told.size(), 1u);
  // what happened and what is kept, without a restart that would lose nothing anyway
  EXPECT_TRUE(told[0].contains(QStringLiteral("読み込めない写真"))) << told[0].toStdString();
  EXPECT_TRUE(told[0].contains(QStringLiteral("いまのフォトブックは変更していません"))) << told[0].toStdString();
  EXPECT_FALSE(told[0].contains(QStringLiteral("プログラムを閉じ"))) << told[0].toStdString();
  EXPECT_FALSE(told[0].contains(QStringLiteral("Error"))) << told[0].toStdString();
  EXPECT_EQ(Editor().OpenBook(), book);
  EXPECT_TRUE(*Editor().DefaultParam() == before);
  std::vector<const CCartItem*> after;
  for (const auto& p : Editor().Pages()) after.push_back(p.get());
  EXPECT_EQ(after, pages) << "the very pages of the open book";
  EXPECT_EQ(PagesHeld(), held) << "nothing of them converted";
  EXPECT_EQ(Editor().UndoLists().UndoActions().size(), steps);
  ExpectStripOfTheBook("A4, the change failed");
  EXPECT_EQ(Summary(), summary);
  const std::size_t count = Editor().Pages().size();
  QTest::keyClick(m_view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Editor().Pages().size(), count - 1) << "the page added before is still a step";
}

// A change undone, then saved: the work folder and the saved work hold the
// book before's pair (parameters and album of A4), and opened again it is A4.
TEST_F(BookStands, ASaveAfterTheChangeWasUndoneWritesTheBookBefore) {
  ASSERT_EQ(ChooseBook(kHardCover, kA4Portrait), 1) << LogTail();
  const std::size_t a4Pages = Editor().Pages().size();
  NotSavedBeforeTheChange();
  ASSERT_EQ(ChooseBook(kPrintCover, kSQ21), 1) << LogTail();
  const QString work = GetDataPath(2);
  ASSERT_EQ(BookTypeIn(work + "/Parameter.xml"), kSQ21);
  QTest::keyClick(m_view, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(BookType(), unsigned(kA4Portrait));
  m_prompter.QueueFiles({m_dir.File("undone.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1) << LogTail();
  EXPECT_EQ(BookTypeIn(work + "/Parameter.xml"), kA4Portrait);
  EXPECT_EQ(BookTypeIn(ac::SavedXmlPath(work)), kA4Portrait);
  ac::Autosave& autosave = m_view->Session().AutosaveOf();
  autosave.OnEdited();
  ASSERT_EQ(autosave.Flush(), 1);
  EXPECT_EQ(BookTypeIn(work + "/Parameter.xml"), kA4Portrait);
  EXPECT_EQ(BookTypeIn(ac::AutosaveXmlPath(work)), kA4Portrait);

  // another book, then the saved work opened again
  NotSavedBeforeTheChange();
  ASSERT_EQ(ChooseBook(kPrintCover, kSQ21), 1) << LogTail();
  Editor().SetModifyFlag(0);
  m_prompter.Clear();
  m_prompter.QueueFiles({m_dir.File("undone.wqk")});
  Bar()->OnBnClickedButtonLoad();
  EXPECT_EQ(BookType(), unsigned(kA4Portrait)) << LogTail();
  EXPECT_EQ(Editor().CoverType(), ac::kCoverHard);
  EXPECT_EQ(Editor().Pages().size(), a4Pages);
  ExpectStripOfTheBook("A4, opened again");
}

}  // namespace
