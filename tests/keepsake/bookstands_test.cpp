// The main window follows the book that stands, through the tool bar's roads
// against the demo service (tests/fixtures/service): saved work of another
// book type opened over the open book gives the page strip that book's shape,
// and back; a new book and a change of book each ask the service for the
// parameters once; the book chooser's page asks its question again after it
// was cancelled, and the Undo button shows what the editor's history holds
// whichever way the chooser was left; a change of book is one step of the
// history (↶ brings the book before back, ↷ the new one), a change that
// cannot be converted leaves the book as it was, and a save after the change
// was undone writes the book before's pair. After every road that puts
// another book in, every panel that depends on the book shows the book that
// stands, and loads its list of the service again only for another book.
// Around a swap the strip shows the pictures drawn before of the pages that
// come back (↶, ↷) at once and draws the cells in view first; a change and
// an open end on the photo panel, while ↶ and ↷ keep the panel that is open.
#include "editor/EditCommandIds.h"
#include "editor/Autosave.h"
#include "editor/EditorState.h"
#include "keepsake/ThumbListCtrl.h"
#include "panels/BgPanel.h"
#include "panels/BookDlg.h"
#include "panels/BookPanel.h"
#include "panels/LayoutPanel.h"
#include "panels/MainControlCore.h"
#include "panels/MainControlView.h"
#include "panels/PagePanel.h"
#include "panels/PagePanelCore.h"
#include "panels/PhotoSelectPanel.h"
#include "services/catalog/BookCatalogue.h"
#include "services/core/DataPath.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/core/WorkerPool.h"
#include "tests/support/TestSupport.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/support/GuiTest.h"
#include "tests/support/SessionSetUp.h"
#include "tests/toolbar/FakeWebView.h"
#include "ui/skin/BalloonMsg.h"
#include "ui/skin/ProgressDlg.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

using ac::standin::RecordedRequest;

namespace {

constexpr int kPrintCover = 14;
constexpr int kHardCover = 15;
constexpr int kLeather = 16;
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

  // The Book button's flow with the kind and book type chosen in the chooser's
  // lists: a change of the open book, else a new book.
  int ChooseBook(int kind, int bookType) { return ChooseBookOn(Bar()->Host()->BookOpen() ? 0 : 1, kind, bookType); }
  // The same on the road of newBook (1: a new book, also while a book is open).
  int ChooseBookOn(int newBook, int kind, int bookType) {
    WhenChooserShows([kind, bookType](CBookDlg* dlg) {
      EXPECT_TRUE(dlg->Choose(kind, bookType));
      dlg->OnBnClickedOk();
    });
    return Bar()->OnBnClickedButtonBook(newBook);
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
  // A road of the customer's that puts another book in, and the book type that stands after it.
  struct Road {
    const char* road;
    std::function<void()> run;
    unsigned bookType;
  };
  // ブック変更 of the open book (of type from) to a print cover of type to
  // (not saved before), clicked ↶, then Ctrl+Y.
  std::vector<Road> ChangeRoads(unsigned from, unsigned to) {
    return {
        {"ブック変更", [this, to] {
           NotSavedBeforeTheChange();
           EXPECT_EQ(ChooseBook(kPrintCover, int(to)), 1) << LogTail();
         }, to},
        {"↶", [this] { QTest::mouseClick(Bar()->Button(ac::IDC_BUTTON_UNDO), Qt::LeftButton); }, from},
        {"↷", [this] { QTest::keyClick(m_view, Qt::Key_Y, Qt::ControlModifier); }, to},
    };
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

  // ---- the whole window on the book that stands ----
  static constexpr const char* kLeatherNotice = "レザー表紙は一冊ずつ手作業で仕上げます";
  static constexpr const char* kFontCatalogue = "/photobook/xml/Fonts.xml";
  // The service's price list with a notice on its leather cover, which the
  // leather cover's check shows.
  void LeatherCoverWithNotice() {
    QByteArray list = ac::test::ReadFile(ac::test::FixturePath("service") + "/photobook/basket/cover_list_editor_v2.php");
    list.replace("${SERVICE}", m_base.toUtf8());
    const QByteArray leather = R"(kid="16" color_id="3" main_code="L" act="1" message="")";
    ASSERT_TRUE(list.contains(leather));
    list.replace(leather, QByteArray(leather).replace(R"(message="")", QByteArray(R"(message=")") + kLeatherNotice + '"'));
    m_service.SetCanned("/photobook/basket/cover_list_editor_v2.php", {200, list.toStdString(), "text/xml"});
  }
  int LeatherNotices() const {
    int n = 0;
    for (const auto& m : m_prompter.Messages()) n += m.text == QString::fromUtf8(kLeatherNotice);
    return n;
  }
  // What the window has heard before a road: font catalogues asked for, leather notices told.
  struct Heard {
    int fonts = 0;
    int leather = 0;
  };
  Heard HeardNow() const { return {Requests(kFontCatalogue), LeatherNotices()}; }
  // The layout and background panels made, as a customer who opened them.
  void MakeBookPanels() {
    for (int panel : {CMainFrame::Layout, CMainFrame::Bg}) {
      ASSERT_NE(m_frame->SwitchView(panel), nullptr);
      QApplication::processEvents();
    }
  }
  // A main window of its own, its panels made before any book, as at a start.
  void OpenAgainWithPanels() {
    m_frame.reset();
    OpenFrame();
    m_view->Dialogs().m_onPickerShown = [](CAddImageDlg& dlg) { QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); }); };
    MakeBookPanels();
  }
  // Every panel that depends on the book shows the book that stands: the
  // background panel the pictures of its shape first, the layout panel
  // pages of its proportions, the panels their places beside it, the page
  // strip its shape, the page panel a summary with a price, the tool bar the
  // book's buttons and the editor's history; the font catalogue was asked for
  // again, once, and the leather cover's notice told once when it is a leather book.
  // A road that keeps the book (a model album) is not held to fonts and notice.
  void ExpectWindowOnTheBook(const char* road, int bookType, const Heard& before, std::optional<bool> leather) {
    SCOPED_TRACE(road);
    ASSERT_EQ(int(BookType()), bookType) << LogTail();
    auto* bg = qobject_cast<CSubViewBg*>(m_frame->ExistingSubView(CMainFrame::Bg));
    ASSERT_NE(bg, nullptr);
    const QString picture = "bloom" + ac::BookShapeSuffix(bookType) + ".jpg";
    auto first = [bg] {
      return bg->Groups().empty() || bg->Groups()[0].items.empty() ? QString()
                                                                   : FixedToString(bg->Groups()[0].items[0]->szFileName);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return first() == picture; }, 5000))
        << "the background panel offers " << first().toStdString() << ", not " << picture.toStdString();
    auto* layout = qobject_cast<CSubViewLayout*>(m_frame->ExistingSubView(CMainFrame::Layout));
    ASSERT_NE(layout, nullptr);
    const QSize page = Editor().GetPageSize();
    auto proportion = [](QSize s) { return s.height() > 0 ? double(s.width()) / s.height() : 0.0; };
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(proportion(layout->Thumbs().thumb) - proportion(page)) < 0.08; }, 5000))
        << "the layout panel's pages are " << layout->Thumbs().thumb.width() << "x" << layout->Thumbs().thumb.height();
    EXPECT_EQ(m_frame->PanelLayout(), ac::IsPortraitBook(bookType) ? 1 : 0);
    ExpectStripOfTheBook(road);
    EXPECT_FALSE(PagePanel()->PriceText().isEmpty());
    EXPECT_TRUE(Bar()->Button(ac::IDC_BUTTON_TEMPLATE)->isEnabled());
    EXPECT_TRUE(Bar()->Button(ac::IDC_RADIO_LAYOUT)->isEnabled());
    EXPECT_EQ(Bar()->Button(ac::IDC_BUTTON_UNDO)->isEnabled(), Editor().CanUndo());
    EXPECT_EQ(Bar()->Button(ac::IDC_BUTTON_REDO)->isEnabled(), Editor().CanRedo());
    EXPECT_EQ(Bar()->Button(ac::IDC_BUTTON_SAVE)->isEnabled(), Editor().ModifyFlag() != 0);
    if (!leather) return;
    // read once: a road whose book is told to stand twice reads them twice
    EXPECT_EQ(Requests(kFontCatalogue) - before.fonts, 1) << "the fonts of the book";
    EXPECT_EQ(LeatherNotices() - before.leather, *leather ? 1 : 0) << "the leather cover's check";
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

// The notice that the book was changed comes over a window that already
// draws the new book: never over the old pages left on the screen under the
// new book's panels.
TEST_F(BookStands, TheChangeIsToldOverTheNewBookDrawn) {
  ASSERT_EQ(ChooseBook(kPrintCover, kA4Portrait), 1) << LogTail();
  struct Watching : ac::IPrompter {
    ac::IPrompter* inner = nullptr;
    QWidget* view = nullptr;
    std::vector<std::pair<QString, bool>> shown;  // the text, and whether the view drew meanwhile
    int MessageBox(const QString& text, const QString& caption, unsigned style) override {
      shown.emplace_back(text, view->updatesEnabled());
      return inner->MessageBox(text, caption, style);
    }
    QStringList FileDialog(const ac::FileDialogRequest& request) override { return inner->FileDialog(request); }
  } watching;
  watching.inner = &m_prompter;
  watching.view = m_view;
  NotSavedBeforeTheChange();
  ac::SetPrompter(&watching);
  const int changed = ChooseBook(kPrintCover, kSQ21);
  ac::SetPrompter(&m_prompter);
  ASSERT_EQ(changed, 1) << LogTail();
  int told = 0;
  for (const auto& [text, drawing] : watching.shown) {
    if (text != LoadFormatString(269)) continue;
    ++told;
    EXPECT_TRUE(drawing) << "the editing view does not draw while the change is told";
  }
  EXPECT_EQ(told, 1);
}

// A4 with a photo on its cover, ブック変更 to SQ21, ↶, ↷: while the book that
// comes loads its first page's pictures (ページ生成中, whose progress window
// lets the window paint), the editing view and the page strip show the open
// book whole, as before the road; then the one swap shows the other book.
TEST_F(BookStands, TheOpenBookStaysDrawnWhileAnotherBookLoads) {
  ASSERT_EQ(ChooseBook(kPrintCover, kA4Portrait), 1) << LogTail();
  ASSERT_NO_FATAL_FAILURE(DropPhotoOn(Editor().Pages().front().get()));
  Editor().ReleaseSelect();
  CThumbListCtrl* strip = m_view->ThumbList();
  ASSERT_NE(strip, nullptr);
  // the window settled: every thumbnail drawn as its page stands and shown
  // in the strip, every paint done. A picture asked again (the cover's, once
  // the photo is on it) leaves the one drawn before in the strip until it
  // comes: a strip with a picture still to come is not settled.
  const auto drawn = [&] {
    const std::vector<QImage>& thumbs = m_view->Session().Thumbnails();
    if (int(thumbs.size()) != Editor().ThumbCount() || strip->count() != Editor().ThumbCount()) return false;
    if (m_view->Session().StripPictures().size() != thumbs.size()) return false;  // one missing or to come
    for (int i = 0; i < strip->count(); ++i)
      if (strip->item(i)->data(Qt::DecorationRole).value<QImage>().cacheKey() != thumbs[std::size_t(i)].cacheKey())
        return false;
    return true;
  };
  const auto settled = [&] {
    EXPECT_TRUE(QTest::qWaitFor([&] {
      if (!drawn()) return false;
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      return drawn();  // nothing asked again meanwhile
    }, 20000)) << "the strip's pictures never came";
  };
  // What the view and the strip show whenever ページ生成中 comes up.
  struct Looking : QObject {
    std::function<void()> look;
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* progress = event->type() == QEvent::Show ? qobject_cast<CProgressDlg*>(watched) : nullptr;
      if (!progress) return false;
      for (const QLabel* label : progress->findChildren<QLabel*>())
        if (label->text() == LoadFormatString(140)) {
          look();
          break;
        }
      return false;
    }
  } looking;
  std::vector<std::pair<QImage, QImage>> seen;  // the view, the strip
  looking.look = [&] { seen.emplace_back(ac::test::GrabWidget(m_view), ac::test::GrabWidget(strip)); };
  qApp->installEventFilter(&looking);

  for (const auto& road : ChangeRoads(kA4Portrait, kSQ21)) {
    SCOPED_TRACE(road.road);
    settled();
    const QImage view = ac::test::GrabWidget(m_view), thumbs = ac::test::GrabWidget(strip);
    seen.clear();
    road.run();
    ASSERT_EQ(BookType(), road.bookType) << LogTail();
    ASSERT_FALSE(seen.empty()) << "the first page's pictures were loaded without ページ生成中";
    for (const auto& [viewDuring, thumbsDuring] : seen) {
      EXPECT_LT(ac::test::DiffRatio(view, viewDuring, 24), 0.01) << "the editing view shows the open book whole";
      EXPECT_LT(ac::test::DiffRatio(thumbs, thumbsDuring, 24), 0.002) << "the strip shows the open book's pages";
    }
    settled();
    EXPECT_GT(ac::test::DiffRatio(view, ac::test::GrabWidget(m_view), 24), 0.05) << "the other book is drawn";
  }
  qApp->removeEventFilter(&looking);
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

// The layout and background panels made, each road that puts another book
// in hands them the book that stands: a book of another type has each list
// asked of the service once, the same book again (saved work of its type
// opened, a model album laid over it) keeps the lists the panels hold.
TEST_F(BookStands, ThePanelsLoadTheirListsAgainOnlyForAnotherBook) {
  static constexpr const char* kLayouts = "/photobook/xml/Layout_new.xml";
  static constexpr const char* kBackgrounds = "/photobook/images/BackgroundList.xml";
  ASSERT_EQ(ChooseBook(kPrintCover, kA4Portrait), 1) << LogTail();
  ASSERT_NO_FATAL_FAILURE(MakeBookPanels());
  m_prompter.QueueFiles({m_dir.File("A4.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  auto* layout = qobject_cast<CSubViewLayout*>(m_frame->ExistingSubView(CMainFrame::Layout));
  auto* bg = qobject_cast<CSubViewBg*>(m_frame->ExistingSubView(CMainFrame::Bg));
  ASSERT_TRUE(layout && bg);
  // The panels load on a timer: the A4 lists in before the first road, so
  // that a late A4 load is not counted as the change's.
  const std::optional<ac::PanelBook> a4 = ac::StandingBook(m_view->Session());
  ASSERT_TRUE(a4);
  ASSERT_TRUE(QTest::qWaitFor([&] { return layout->LoadedBook() == *a4 && bg->LoadedBook() == *a4; }, 5000));
  CxSkinButton* undo = Bar()->Button(ac::IDC_BUTTON_UNDO);
  const struct {
    const char* road;
    std::function<void()> run;
    int bookType;
    int asked;  // of each list
  } roads[] = {
      {"change to SQ21", [&] { NotSavedBeforeTheChange(); ASSERT_EQ(ChooseBook(kPrintCover, kSQ21), 1) << LogTail(); },
       kSQ21, 1},
      {"↶", [&] { QTest::mouseClick(undo, Qt::LeftButton); }, kA4Portrait, 1},
      {"↷", [&] { QTest::keyClick(m_view, Qt::Key_Y, Qt::ControlModifier); }, kSQ21, 1},
      {"↶ again", [&] { QTest::keyClick(m_view, Qt::Key_Z, Qt::ControlModifier); }, kA4Portrait, 1},
      {"saved work of the same book opened",
       [&] {
         m_prompter.QueueAnswer(ac::IDNO);  // the changes are not saved first
         m_prompter.QueueFiles({m_dir.File("A4.wqk")});
         Bar()->OnBnClickedButtonLoad();
       },
       kA4Portrait, 0},
      {"model album",
       [&] {
         bool chosen = false;
         PickModelAlbumLater(&chosen);
         Bar()->Button(ac::IDC_BUTTON_TEMPLATE)->click();
         ASSERT_TRUE(chosen);
       },
       kA4Portrait, 0},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.road);
    m_prompter.Clear();
    m_service.ClearRequests();
    ASSERT_NO_FATAL_FAILURE(road.run());
    ASSERT_EQ(int(BookType()), road.bookType) << LogTail();
    const std::optional<ac::PanelBook> standing = ac::StandingBook(m_view->Session());
    ASSERT_TRUE(standing);
    EXPECT_TRUE(QTest::qWaitFor([&] { return layout->LoadedBook() == *standing && bg->LoadedBook() == *standing; }, 5000))
        << "the panels hold the lists of type " << layout->LoadedBook().kind << " and " << bg->LoadedBook().kind;
    QTest::qWait(300);  // nothing more comes
    EXPECT_EQ(Requests(kLayouts), road.asked) << "the layouts";
    EXPECT_EQ(Requests(kBackgrounds), road.asked) << "the backgrounds";
  }
}

// An A4 leather book, then every road that puts another book in, with the
// background and layout panels made: the change to SQ21, ↶ and ↷ of it, the
// open of the saved A4, a model album, a start with the saved SQ21 and a new
// A4 book made while that one is open. After each the whole window shows the
// book that stands.
TEST_F(BookStands, TheWholeWindowFollowsTheBookThatStandsOnEveryRoad) {
  ASSERT_NO_FATAL_FAILURE(LeatherCoverWithNotice());
  // the photo panel each road shows lists the test's folder
  SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), m_dir.Path());
  Heard heard = HeardNow();
  ASSERT_EQ(ChooseBook(kLeather, kA4Portrait), 1) << LogTail();
  ASSERT_NO_FATAL_FAILURE(MakeBookPanels());
  ExpectWindowOnTheBook("new book", kA4Portrait, heard, true);
  const std::string a4Summary = Summary();
  m_prompter.QueueFiles({m_dir.File("A4.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);

  heard = HeardNow();
  NotSavedBeforeTheChange();
  ASSERT_EQ(ChooseBook(kPrintCover, kSQ21), 1) << LogTail();
  ExpectWindowOnTheBook("change", kSQ21, heard, false);
  const std::string sqSummary = Summary();

  heard = HeardNow();
  QTest::mouseClick(Bar()->Button(ac::IDC_BUTTON_UNDO), Qt::LeftButton);  // ↶
  ExpectWindowOnTheBook("the change undone", kA4Portrait, heard, true);
  EXPECT_EQ(Summary(), a4Summary);

  heard = HeardNow();
  QTest::keyClick(m_view, Qt::Key_Y, Qt::ControlModifier);  // ↷
  ExpectWindowOnTheBook("the change redone", kSQ21, heard, false);
  EXPECT_EQ(Summary(), sqSummary);
  m_prompter.QueueFiles({m_dir.File("SQ21.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);

  heard = HeardNow();
  m_prompter.QueueFiles({m_dir.File("A4.wqk")});
  Bar()->OnBnClickedButtonLoad();
  ExpectWindowOnTheBook("saved work of another type opened", kA4Portrait, heard, true);

  heard = HeardNow();
  bool chosen = false;
  PickModelAlbumLater(&chosen);
  Bar()->Button(ac::IDC_BUTTON_TEMPLATE)->click();
  ASSERT_TRUE(chosen);
  ExpectWindowOnTheBook("model album", kA4Portrait, heard, std::nullopt);

  // the program started again with the saved SQ21 named on its command line
  Editor().SetModifyFlag(0);
  ASSERT_NO_FATAL_FAILURE(OpenAgainWithPanels());
  heard = HeardNow();
  m_state.run.m_strFName = m_dir.File("SQ21.wqk");
  ASSERT_EQ(m_outer->Init(m_frame.get()), 1) << LogTail();
  m_state.run.m_strFName.clear();
  ExpectWindowOnTheBook("start with saved work", kSQ21, heard, false);

  heard = HeardNow();
  ASSERT_EQ(ChooseBookOn(1, kPrintCover, kA4Portrait), 1) << LogTail();
  ExpectWindowOnTheBook("new book while a book is open", kA4Portrait, heard, false);
}

}  // namespace

namespace {

// The strip's pictures around a swap of books, and the panel shown after it.
class StripAfterSwap : public BookStands {
protected:
  CThumbListCtrl* Strip() const { return m_view->ThumbList(); }
  // Every thumbnail drawn and put in, every paint done.
  void Settle() {
    ASSERT_TRUE(QTest::qWaitFor([&] {
      if (int(m_view->Session().Thumbnails().size()) != Editor().ThumbCount()) return false;
      for (const QImage& thumb : m_view->Session().Thumbnails())
        if (thumb.isNull() || thumb.size() != m_view->Session().ThumbnailSize()) return false;
      return true;
    }, 30000)) << "the strip's pictures never came";
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // A photo of the test's own on the first frame of every page that has one.
  void PhotosOnEveryPage() {
    for (const auto& page : Editor().Pages())
      if (!page->m_ImageObjList.empty()) ASSERT_NO_FATAL_FAILURE(DropPhotoOn(page.get()));
    Editor().OnUserSelectPage(Editor().Pages().front().get());
    Editor().ReleaseSelect();
  }
  // The part of the strip's picture where cell i stands.
  QImage Cell(const QImage& strip, int i) const {
    const QRect r = Strip()->GetThumbRect(i).translated(Strip()->viewport()->mapTo(Strip(), QPoint(0, 0)));
    return strip.copy(r);
  }
  // The panel the window shows in its panel slot, and its radio checked on the tool bar.
  int ShownPanel() const {
    int shown = -1;
    for (int i = CMainFrame::Layout; i < CMainFrame::SubViewCount; ++i)
      if (QWidget* panel = m_frame->ExistingSubView(i); panel && panel->isVisible()) shown = shown < 0 ? i : -2;
    return shown;
  }
  std::vector<int> RadiosChecked() const {
    std::vector<int> checked;
    for (int id = ac::IDC_RADIO_LAYOUT; id <= ac::IDC_RADIO_TEXTEDIT; ++id)
      if (Bar()->Button(id)->GetCheck()) checked.push_back(id);
    return checked;
  }
};

// A4 with a photo on every page, ブック変更 to SQ21, ↶, ↷: the pages that come
// back were drawn in the strip before; right at the swap (no event handled
// after the click) every cell in view shows its page's picture as it was
// drawn then, not an empty cell waiting for the drawing.
TEST_F(StripAfterSwap, UndoAndRedoShowThePicturesDrawnBeforeAtOnce) {
  ASSERT_EQ(ChooseBook(kPrintCover, kA4Portrait), 1) << LogTail();
  ASSERT_NO_FATAL_FAILURE(PhotosOnEveryPage());
  ASSERT_NO_FATAL_FAILURE(Settle());
  const QImage a4 = ac::test::GrabWidget(Strip());
  NotSavedBeforeTheChange();
  ASSERT_EQ(ChooseBook(kPrintCover, kSQ21), 1) << LogTail();
  ASSERT_NO_FATAL_FAILURE(Settle());
  const QImage sq = ac::test::GrabWidget(Strip());
  ASSERT_GT(ac::test::DiffRatio(a4, sq, 24), 0.05) << "the two books' strips look alike";

  std::vector<Road> roads = ChangeRoads(kA4Portrait, kSQ21);
  roads.erase(roads.begin());  // the change was made above
  roads.push_back({"Ctrl+Z", [&] { QTest::keyClick(m_view, Qt::Key_Z, Qt::ControlModifier); }, kA4Portrait});
  for (const auto& road : roads) {
    SCOPED_TRACE(road.road);
    road.run();
    ASSERT_EQ(BookType(), road.bookType) << LogTail();
    const QImage& strip = road.bookType == kA4Portrait ? a4 : sq;
    const QImage now = ac::test::GrabWidget(Strip());
    ASSERT_EQ(now.size(), strip.size());
    for (int i = 0; i < Strip()->count(); ++i) {
      const QImage before = Cell(strip, i);
      if (before.isNull()) continue;  // out of view
      EXPECT_LT(ac::test::DiffRatio(before, Cell(now, i), 24), 0.01) << "cell " << i << " is not its picture";
    }
    ASSERT_NO_FATAL_FAILURE(Settle());
  }
}

// A4 with a photo on every page, ブック変更 to SQ21, then ↶, ↷, ↶: the
// pictures the pages bring back were drawn at the strip's size before, and
// none is drawn again, nor is the strip's list made again cell by cell
// (each pass would paint every cell once more).
TEST_F(StripAfterSwap, UndoAndRedoDrawNoPageAgain) {
  ASSERT_EQ(ChooseBook(kPrintCover, kA4Portrait), 1) << LogTail();
  ASSERT_NO_FATAL_FAILURE(PhotosOnEveryPage());
  ASSERT_NO_FATAL_FAILURE(Settle());
  NotSavedBeforeTheChange();
  ASSERT_EQ(ChooseBook(kPrintCover, kSQ21), 1) << LogTail();
  ASSERT_NO_FATAL_FAILURE(Settle());
  std::vector<Road> roads = ChangeRoads(kA4Portrait, kSQ21);
  roads.erase(roads.begin());  // the change was made above
  roads.push_back({"Ctrl+Z", [&] { QTest::keyClick(m_view, Qt::Key_Z, Qt::ControlModifier); }, kA4Portrait});
  for (const auto& road : roads) {
    SCOPED_TRACE(road.road);
    const quint64 asked = m_view->Session().ThumbnailsAsked();
    int rebuilt = 0;
    const QMetaObject::Connection counting =
        QObject::connect(Strip()->model(), &QAbstractItemModel::modelReset, [&] { ++rebuilt; });
    road.run();
    ASSERT_EQ(BookType(), road.bookType) << LogTail();
    ASSERT_NO_FATAL_FAILURE(Settle());
    QObject::disconnect(counting);
    EXPECT_EQ(m_view->Session().ThumbnailsAsked() - asked, 0u) << "pages drawn again";
    EXPECT_LE(rebuilt, 1) << "the strip's list made again " << rebuilt << " times";
  }
}

// A book of many spreads scrolled to its last pages, ブック変更 to another
// size with one drawing worker: the strip's cells in view after the swap
// get their pictures before any cell out of view does.
TEST_F(StripAfterSwap, AChangeDrawsTheCellsInViewFirst) {
  ASSERT_EQ(ChooseBook(kPrintCover, kSQ21), 1) << LogTail();
  while (Editor().ThumbCount() < 16) ASSERT_TRUE(m_view->Session().OnEditCommand(ac::kCmdPageAdd));
  ASSERT_NO_FATAL_FAILURE(PhotosOnEveryPage());
  ASSERT_NO_FATAL_FAILURE(Settle());
  Editor().OnUserSelectPage(Editor().Pages().back().get());
  QApplication::processEvents();
  ac::SetWorkerLimit(1);
  struct Unlimit {
    ~Unlimit() { ac::SetWorkerLimit(0); }
  } unlimit;

  NotSavedBeforeTheChange();
  ASSERT_EQ(ChooseBook(kPrintCover, kA4Portrait), 1) << LogTail();
  const std::vector<int> inView = Strip()->ItemsInView();
  ASSERT_FALSE(inView.empty());
  ASSERT_LT(int(inView.size()), Strip()->count()) << "every cell is in view";
  // what the strip shows, and which pictures out of view were put in, after each event handled
  std::vector<std::pair<QImage, bool>> seen;
  const QSize want = m_view->Session().ThumbnailSize();
  const auto outOfViewDrawn = [&] {
    const auto& thumbs = m_view->Session().Thumbnails();
    for (int i = 0; i < int(thumbs.size()); ++i)
      if (std::find(inView.begin(), inView.end(), i) == inView.end() && thumbs[size_t(i)].size() == want) return true;
    return false;
  };
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 30000) {
    seen.emplace_back(ac::test::GrabWidget(Strip()), outOfViewDrawn());
    if (seen.back().second) break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  ASSERT_NO_FATAL_FAILURE(Settle());
  ASSERT_EQ(Strip()->ItemsInView(), inView) << "the strip scrolled meanwhile";
  const QImage drawn = ac::test::GrabWidget(Strip());
  ASSERT_TRUE(seen.back().second) << "no picture out of view came";
  // the first moment a picture out of view was in: every cell in view stood already
  const QImage& then = seen.back().first;
  for (int i : inView)
    EXPECT_LT(ac::test::DiffRatio(Cell(drawn, i), Cell(then, i), 24), 0.01) << "cell " << i << " in view was not drawn yet";
}

// The layout panel, then the background panel, open in the panel slot: a
// change of book and the opening of saved work end on the photo panel, its
// radio checked and its tip shown; ↶ and ↷ of the change keep the panel that
// is open.
TEST_F(StripAfterSwap, AChangeAndAnOpenShowThePhotoPanelUndoAndRedoKeepTheOpenOne) {
  // The photo panel lists a folder of the customer's photos chosen before
  // (rather than opening the picker by itself); its tip shows over that list.
  ac::test::TempFolder photos;
  QImage photo(300, 200, QImage::Format_RGB32);
  photo.fill(QColor(200, 120, 60));
  ASSERT_TRUE(photo.save(photos.File("IMG0002.jpg"), "JPEG", 90));
  SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), photos.Path());
  struct Forget {
    ~Forget() { SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), QString()); }
  } forget;
  ASSERT_EQ(ChooseBook(kPrintCover, kSQ21), 1) << LogTail();
  auto* list = qobject_cast<CSubViewPhotoSelect*>(m_frame->ExistingSubView(CMainFrame::PhotoSelect));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !list->Items().empty(); }, 10000)) << "the photo panel listed nothing";
  m_prompter.QueueFiles({m_dir.File("SQ21.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  const struct {
    const char* name;
    int panel;
    std::function<void()> open;
    std::vector<int> radios;
  } panels[] = {
      {"layout", CMainFrame::Layout, [&] { QTest::mouseClick(Bar()->Button(ac::IDC_RADIO_LAYOUT), Qt::LeftButton); },
       {ac::IDC_RADIO_LAYOUT}},
      {"background", CMainFrame::Bg, [&] { m_frame->Panels()->ShowBackgroundPanel(true); }, {}},
  };
  for (const auto& panel : panels) {
    SCOPED_TRACE(panel.name);
    std::vector<Road> roads = ChangeRoads(kSQ21, kA4Portrait);
    roads.push_back({"開く", [&] {
                       m_prompter.QueueAnswer(ac::IDNO);  // いいえ: the changed book is not saved first
                       m_prompter.QueueFiles({m_dir.File("SQ21.wqk")});
                       Bar()->OnBnClickedButtonLoad();
                     }, kSQ21});
    for (const auto& road : roads) {
      SCOPED_TRACE(road.road);
      if (ShownPanel() != panel.panel) panel.open();  // (its radio again would fold the pane)
      QApplication::processEvents();
      ASSERT_EQ(ShownPanel(), panel.panel);
      ac::skin::CloseBalloonMsg();
      m_prompter.Clear();
      road.run();
      ASSERT_EQ(BookType(), road.bookType) << LogTail();
      QApplication::processEvents();
      const bool photos = std::string(road.road) == "ブック変更" || std::string(road.road) == "開く";
      const int shown = photos ? int(CMainFrame::PhotoSelect) : panel.panel;
      EXPECT_EQ(ShownPanel(), shown);
      EXPECT_EQ(m_frame->CurrentSubView(), shown);
      EXPECT_EQ(RadiosChecked(), photos ? std::vector<int>{ac::IDC_RADIO_PHOTOSELECT} : panel.radios);
      const QWidget* tip = ac::skin::CurrentBalloon();
      const bool photoTip = tip && tip->accessibleName() == LoadFormatString(527);
      EXPECT_EQ(photoTip, photos) << "the photo panel's tip " << (photos ? "is not shown" : "came up");
      ac::skin::CloseBalloonMsg();
    }
  }
}

}  // namespace
