// A customer's book against the demo service in the main window.
//
// The book chooser without the service's page (no web engine): its lists
// offer only what the service's price list sells, named and priced as the
// service's page names them; a book the list does not sell is refused with a
// message and the open book stays as it was; the chooser's question stands
// over the chooser.
//
// A square book as a customer meets it: the photo picker's free materials
// come from the service's own address (one slash between its parts), the
// やさしい色 backgrounds show the square book's thumbnails, and a thumbnail the
// service does not have is told in the strip instead of leaving it blank.
#include "editor/EditCommandIds.h"
#include "editor/EditorState.h"
#include "model/page/ImageObj.h"
#include "panels/BackgroundImageListCtrl.h"
#include "panels/BgPanel.h"
#include "panels/BookDlg.h"
#include "panels/MainControlView.h"
#include "panels/PagePanel.h"
#include "services/core/StringTable.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/support/GuiTest.h"
#include "ui/dialogs/WidgetPrompter.h"
#include "ui/skin/SkinButton.h"
#include "tests/support/SessionSetUp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using ac::standin::RecordedRequest;

namespace {

QStringList Texts(const QComboBox* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
  return texts;
}

class DemoBook : public ac::test::MainWindowTest {
protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenDemoWindow()); }
  // A new book of the kind and book type, chosen in the chooser's lists.
  void NewBook(int kind, int bookType) {
    WhenChooserShows([kind, bookType](CBookDlg* dlg) {
      EXPECT_TRUE(dlg->Choose(kind, bookType));
      dlg->OnBnClickedOk();
    });
    ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(1), 1) << LogTail();
  }
  // The service answers the はがき landscape book's parameters with 400 pages
  // at least: a book the editor cannot make (its most pages are fewer).
  void AskAtLeast400PagesOfTheSmallBook() {
    const QByteArray fixture = ac::test::ReadFile(ac::test::FixturePath("service") + "/photobook/GetNewParameter.php");
    const std::string base = m_base.toStdString();
    m_service.SetHandler("/photobook/GetNewParameter.php", [fixture, base](const RecordedRequest& rq) {
      std::string body = fixture.toStdString();
      for (size_t at = body.find("${SERVICE}"); at != std::string::npos; at = body.find("${SERVICE}"))
        body.replace(at, 10, base);
      body.replace(body.find("${SESSION}"), 10, "standin-session-bookroads");
      if (rq.query.find("std=4x6&type=H") != std::string::npos)
        body.replace(body.find("<PageMin>16</PageMin>"), 21, "<PageMin>400</PageMin>");
      return ac::standin::Canned{200, body, "text/xml"};
    });
  }
  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }
  static bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }
  // The status the stand-in last answered for the path (0: never asked).
  int Status(const std::string& path) const {
    int status = 0;
    for (const RecordedRequest& rq : m_service.Requests())
      if (rq.path == path) status = rq.status;
    return status;
  }
};

using Chooser = DemoBook;
using DemoWalk = DemoBook;

TEST_F(Chooser, TheListsOfferWhatThePriceListSellsInTheCustomersWords) {
  QStringList kinds;
  std::vector<QStringList> sizes;
  int keptA4 = -1, instead = -1;
  WhenChooserShows([&](CBookDlg* dlg) {
    // The lists are the whole chooser: no pane of a page that could not
    // hand a choice back, the lists in the body above the buttons.
    EXPECT_FALSE(dlg->Browser()->isVisible());
    EXPECT_TRUE(dlg->KindList()->isVisible());
    EXPECT_TRUE(dlg->TypeList()->isVisible());
    EXPECT_LT(dlg->TypeList()->geometry().bottom(), dlg->OkButton()->geometry().top() - 40);
    EXPECT_GT(dlg->TypeList()->width(), 300);
    kinds = Texts(dlg->KindList());
    for (int k = 0; k < dlg->KindList()->count(); ++k) {
      dlg->KindList()->setCurrentIndex(k);
      sizes.push_back(Texts(dlg->TypeList()));
    }
    // Another cover keeps the size shown when it is sold in it, else shows the first it is sold in.
    dlg->KindList()->setCurrentIndex(0);
    dlg->TypeList()->setCurrentIndex(dlg->TypeList()->findData(6));  // A4 landscape
    dlg->KindList()->setCurrentIndex(1);
    keptA4 = dlg->TypeList()->currentData().toInt();
    dlg->KindList()->setCurrentIndex(0);
    dlg->TypeList()->setCurrentIndex(dlg->TypeList()->findData(0));  // 4x6 landscape
    dlg->KindList()->setCurrentIndex(1);
    instead = dlg->TypeList()->currentData().toInt();
    ac::test::GrabToPng(dlg->window(), ac::test::ShotsFolder(), QStringLiteral("chooser_lists"));
    dlg->OnBnClickedCancel();
  });
  m_frame->MainControlView()->OnBnClickedButtonBook(1);
  EXPECT_EQ(kinds, QStringList({"プリント表紙", "ハードカバー", "レザー表紙 ブラウン"}));
  ASSERT_EQ(sizes.size(), 3u);
  // The page's size labels and prices (base + 16 pages x unit), the sizes each cover is sold in.
  EXPECT_EQ(sizes[0], QStringList({"はがき(KG)/横/15X10cm　4,780円 ～", "A5/縦/21X15cm　4,780円 ～",
                                   "SQ15/正方形/15X15cm　5,260円 ～", "SQ21/正方形/21X21cm　6,380円 ～",
                                   "A4/横/30X21cm　7,100円 ～", "A4/縦/21X30cm　7,100円 ～"}));
  EXPECT_EQ(sizes[1], QStringList({"SQ21/正方形/21X21cm　8,380円 ～", "A4/横/30X21cm　9,500円 ～",
                                   "A4/縦/21X30cm　9,500円 ～"}));
  EXPECT_EQ(sizes[2], QStringList({"A4/横/30X21cm　6,900円 ～", "A4/縦/21X30cm　6,900円 ～"}));
  for (const QStringList& list : sizes)
    for (const QString& text : list) EXPECT_FALSE(text.contains(QStringLiteral("4x6"))) << text.toStdString();
  EXPECT_EQ(keptA4, 6);
  EXPECT_EQ(instead, 5);  // no hard cover in 4x6: SQ21
  EXPECT_FALSE(int(m_outer->BookOpen()));  // cancelled: no book

  NewBook(15, 6);  // A4 landscape, hard cover
  EXPECT_EQ(Params().m_dwBookType, 6u);
  EXPECT_EQ(Params().m_chCoverCode, u'H');
}

// The price list cannot be had at the first start: the customer is told so
// once, in words, the chooser is not shown and no book is made (it would
// have no price and none of the service's parameters: no order could come of
// it); the tool bar offers Book and Load again. Once the list is back, the
// same choice as the book that was not made -- はがき, print cover -- makes
// it, priced and with the service's parameters.
TEST_F(Chooser, WithoutThePriceListNoBookIsMadeAndTheChoiceWorksOnceItIsBack) {
  const std::string priceList = "/photobook/basket/cover_list_editor_v2.php";
  ac::standin::Failure missing;
  missing.status = 404;
  m_service.Script(priceList, missing);
  int choosersShown = 0;
  bool stop = false;
  std::function<void()> look = [&] {
    if (stop) return;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* dlg = qobject_cast<CBookDlg*>(w); dlg && dlg->isVisible()) {
        ++choosersShown;
        dlg->OnBnClickedCancel();
      }
    QTimer::singleShot(100, look);
  };
  QTimer::singleShot(100, look);
  m_outer->SetStartDialog([] { return 1; });  // 新規作成
  ASSERT_EQ(m_outer->Init(m_frame.get()), 1);
  ASSERT_TRUE(WaitFor([&] { return Status(priceList) == 404 && !m_prompter.Messages().empty(); }));
  WaitFor([] { return false; }, 500);  // whatever the start would do after it
  stop = true;
  const auto shown = m_prompter.Messages();
  ASSERT_EQ(shown.size(), 1u) << shown.back().text.toStdString();
  // no book is open: nothing is said of one kept
  EXPECT_EQ(shown[0].text, LoadFormatString(64721));
  EXPECT_FALSE(shown[0].text.contains(QStringLiteral("変更していません"))) << shown[0].text.toStdString();
  EXPECT_EQ(choosersShown, 0);
  EXPECT_EQ(int(m_outer->BookOpen()), 0);
  EXPECT_TRUE(Editor().Pages().empty());
  CMainControlView* bar = m_frame->MainControlView();
  EXPECT_TRUE(bar->Button(ac::IDC_BUTTON_BOOK)->isEnabled());
  EXPECT_TRUE(bar->Button(ac::IDC_BUTTON_LOAD)->isEnabled());
  EXPECT_FALSE(bar->Button(ac::IDC_BUTTON_SAVE)->isEnabled());

  // the list is back: the tool bar's Book makes the book chosen
  m_service.ClearScripts();
  m_prompter.Clear();
  bool chosen = false;
  WhenChooserShows([&](CBookDlg* dlg) {
    EXPECT_EQ(dlg->m_bChangeBook, 0) << "a new book, not a change of one";
    chosen = dlg->Choose(14, 0);  // はがき, print cover
    EXPECT_TRUE(chosen);
    dlg->OnBnClickedOk();
  });
  bar->Button(ac::IDC_BUTTON_BOOK)->click();
  EXPECT_TRUE(chosen);
  EXPECT_EQ(int(m_outer->BookOpen()), 1) << LogTail();
  EXPECT_FALSE(Editor().Pages().empty());
  const ST_DEFAULT_PARAM& param = Params();
  EXPECT_EQ(param.m_dwBookType, 0u);
  EXPECT_FALSE(param.m_strNewSessionID.isEmpty());
  EXPECT_FALSE(param.m_strURL_Upload.isEmpty());
  EXPECT_FALSE(param.m_strURL_Image.isEmpty());
  auto* pages = qobject_cast<CSubViewPage*>(m_frame->SwitchView(CMainFrame::Page));
  ASSERT_NE(pages, nullptr);
  EXPECT_FALSE(pages->PriceText().isEmpty()) << "the book has its price";
  for (const auto& m : m_prompter.Messages()) EXPECT_FALSE(m.text.startsWith(QStringLiteral("Error"))) << m.text.toStdString();
}

// The service's page (shown inside the program) names a book the price list
// does not sell: the order could never go through, so the change is refused
// in words and the open book stays, pages and all.
TEST_F(Chooser, ABookThePriceListDoesNotSellIsRefusedAndTheBookKept) {
  NewBook(14, 1);  // A5 portrait, print cover
  const int pages = Editor().GetPageCount();
  Editor().SetModifyFlag(0);
  ac::SetWebViewFactory([](QWidget* parent) {
    auto* page = new FakeWebView(parent);
    page->m_embedded = true;
    return page;
  });
  for (const char* fragment : {"#15_h_4x6_00", "#5_v_A4_00"}) {  // 4x6 hard cover; the black soft cover
    SCOPED_TRACE(fragment);
    m_prompter.Clear();
    WhenChooserShows([fragment](CBookDlg* dlg) {
      auto* page = static_cast<FakeWebView*>(dlg->Browser());
      page->Follow(page->m_address.left(page->m_address.indexOf(u'#')) + QLatin1String(fragment));
      dlg->OnBnClickedOk();
    });
    EXPECT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(0), 0);
    const ST_DEFAULT_PARAM& param = Params();
    EXPECT_EQ(param.m_dwBookType, 1u);
    EXPECT_EQ(param.m_chCoverCode, u'C');
    EXPECT_EQ(param.m_strCoverName, QStringLiteral("skin1"));
    EXPECT_EQ(Editor().GetPageCount(), pages);
    EXPECT_EQ(int(m_outer->BookOpen()), 1);
    const auto shown = m_prompter.Messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().text.contains(QStringLiteral("お取り扱いしていません"))) << shown.back().text.toStdString();
    EXPECT_TRUE(shown.back().text.contains(QStringLiteral("変更していません")));
  }
}

// A book the price list does not sell, chosen on the service's page for a new
// book: where no book is open (the start) the refusal says nothing of a kept
// book; beside an open book it says that book is unchanged, and it is.
TEST_F(Chooser, ABookNotSoldForANewBookSpeaksOfTheOpenBookOnlyWhereOneIsOpen) {
  const auto pageInside = [](QWidget* parent) {
    auto* page = new FakeWebView(parent);
    page->m_embedded = true;
    return page;
  };
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "beside an open book" : "no book open");
    if (open) {
      NewBook(14, 1);  // A5 portrait, print cover, chosen in the lists
      Editor().SetModifyFlag(0);
    }
    ASSERT_EQ(Editor().Pages().empty(), !open);
    const int pages = Editor().GetPageCount();
    m_prompter.Clear();
    ac::SetWebViewFactory(pageInside);
    WhenChooserShows([](CBookDlg* dlg) {
      auto* page = static_cast<FakeWebView*>(dlg->Browser());
      page->Follow(page->m_address.left(page->m_address.indexOf(u'#')) + QLatin1String("#15_h_4x6_00"));
      dlg->OnBnClickedOk();
    });
    EXPECT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(1), 0);
    ac::SetWebViewFactory(nullptr);
    EXPECT_EQ(int(m_outer->BookOpen()), open ? 1 : 0);
    EXPECT_EQ(Editor().GetPageCount(), pages);
    const auto shown = m_prompter.Messages();
    std::string said;
    for (const auto& m : shown) said += m.text.toStdString() + "\n";
    ASSERT_EQ(shown.size(), 1u) << said;
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("お取り扱いしていません"))) << shown[0].text.toStdString();
    EXPECT_EQ(shown[0].text.contains(QStringLiteral("変更していません")), open) << shown[0].text.toStdString();
  }
}

// A new book asked for while edited work is open, whose book the service's
// parameters do not let the editor make (a page minimum beyond the book's
// maximum): the new album is built beside the open one and never takes its
// place. The open album, its undo history, its modified flag, its book's size
// and the parameters stay; the customer is told in words what failed and that
// the open book is kept, and the service's figures go to the log.
TEST_F(Chooser, ANewBookThatCannotBeMadeLeavesTheOpenBookAndItsHistory) {
  NewBook(14, 1);  // A5 portrait, print cover
  ASSERT_TRUE(m_view->Session().OnEditCommand(ac::kCmdPageAdd));
  ASSERT_TRUE(Editor().CanUndo());
  ASSERT_TRUE(Editor().ModifyFlag());
  std::vector<const CCartItem*> before;
  for (const auto& page : Editor().Pages()) before.push_back(page.get());
  const ac::BookSize size = Editor().BookSizes();
  const unsigned pageMin = Params().m_dwPageMin;
  // the service answers the はがき landscape book's parameters with 400 pages at least
  AskAtLeast400PagesOfTheSmallBook();
  m_prompter.Clear();
  m_prompter.QueueAnswer(ac::IDNO);  // the open book is not saved first
  WhenChooserShows([](CBookDlg* dlg) {
    EXPECT_TRUE(dlg->Choose(14, 0));  // はがき landscape, print cover
    dlg->OnBnClickedOk();
  });
  EXPECT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(1), 0);

  std::vector<const CCartItem*> after;
  for (const auto& page : Editor().Pages()) after.push_back(page.get());
  EXPECT_EQ(after, before);
  EXPECT_TRUE(Editor().CanUndo());
  EXPECT_TRUE(Editor().ModifyFlag());
  EXPECT_EQ(Editor().BookSizes().nBookWidth, size.nBookWidth);
  EXPECT_EQ(Editor().BookSizes().nBookHeight, size.nBookHeight);
  const ST_DEFAULT_PARAM& param = Params();
  EXPECT_EQ(param.m_dwBookType, 1u);
  EXPECT_EQ(param.m_chCoverCode, u'C');
  EXPECT_EQ(param.m_dwPageMin, pageMin);
  EXPECT_EQ(int(m_outer->BookOpen()), 1);
  const auto shown = m_prompter.Messages();
  ASSERT_EQ(shown.size(), 2u);  // the save question, then what failed
  EXPECT_EQ(shown[1].text, LoadFormatString(64406));
  EXPECT_TRUE(shown[1].text.contains(QStringLiteral("変更していません")));
  EXPECT_FALSE(shown[1].text.contains(QStringLiteral("400")));
  EXPECT_NE(LogTail().find("400"), std::string::npos) << LogTail();
  // the history still takes the edit back
  ASSERT_TRUE(m_view->Session().OnEditCommand(ac::kCmdUndo));
  EXPECT_EQ(Editor().Pages().size(), before.size() - 1);
}

// The same book that cannot be made, chosen where no book is open yet (the
// start): the customer reads that the new book could not be made and why,
// and nothing of a book that would be kept, for there is none.
TEST_F(Chooser, ANewBookThatCannotBeMadeWithNoBookOpenSpeaksOfNoOpenBook) {
  ASSERT_TRUE(Editor().Pages().empty());
  AskAtLeast400PagesOfTheSmallBook();
  m_prompter.Clear();
  WhenChooserShows([](CBookDlg* dlg) {
    EXPECT_TRUE(dlg->Choose(14, 0));  // はがき landscape, print cover
    dlg->OnBnClickedOk();
  });
  EXPECT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(1), 0);
  EXPECT_TRUE(Editor().Pages().empty());
  EXPECT_FALSE(int(m_outer->BookOpen()));
  const auto shown = m_prompter.Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, LoadFormatString(64684));
  EXPECT_TRUE(shown[0].text.contains(QStringLiteral("作れませんでした")));
  EXPECT_FALSE(shown[0].text.contains(QStringLiteral("変更していません"))) << shown[0].text.toStdString();
}

// The question before the pages are laid out again belongs to the chooser's
// window, so that it stands in front of the chooser, not behind it.
TEST_F(Chooser, TheQuestionStandsOverTheChooser) {
  NewBook(14, 1);
  Editor().SetModifyFlag(0);
  ac::WidgetPrompter widgets(m_frame.get());
  ac::SetPrompter(&widgets);
  QWidget* owner = nullptr;
  QWidget* chooserWindow = nullptr;
  QString asked;
  std::function<void()> answer = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(50, answer);
      return;
    }
    owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    asked = box->text();
    box->button(QMessageBox::Cancel)->click();
  };
  WhenChooserShows([&](CBookDlg* dlg) {
    chooserWindow = dlg->window();
    ASSERT_TRUE(dlg->Choose(14, 5));  // SQ21
    QTimer::singleShot(50, answer);
    dlg->OnBnClickedOk();
    dlg->OnBnClickedCancel();  // the question was cancelled: the chooser was still open
  });
  EXPECT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(0), 0);
  ac::SetPrompter(&m_prompter);
  EXPECT_TRUE(asked.contains(QStringLiteral("再配置"))) << asked.toStdString();
  ASSERT_NE(chooserWindow, nullptr);
  EXPECT_NE(chooserWindow, m_frame.get());
  EXPECT_EQ(owner, chooserWindow);
  EXPECT_EQ(Params().m_dwBookType, 1u);
}

// The picker asks for the free-material list at the images address the
// parameters give (it ends with a slash): one slash joins them.
TEST_F(DemoWalk, ThePickerAsksForTheFreeMaterialsAtTheirAddress) {
  NewBook(14, 5);  // SQ21, print cover
  // A click on an empty photo frame opens the picker.
  CImageObj* frame = nullptr;
  for (const auto& page : Editor().Pages())
    for (const auto& o : page->m_ImageObjList)
      if (!frame && !(o->m_dwImageType & (IMAGETYPE_CLIPART | IMAGETYPE_QRCODE)) && o->m_strPath.isEmpty()) {
        frame = o.get();
        Editor().OnUserSelectPage(page.get());
      }
  ASSERT_TRUE(frame);
  QApplication::processEvents();
  const RECT& f = Editor().Frame();
  const float z = Editor().GetZoom();
  const int shown = m_pickersShown;
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier,
                    QPoint(f.left + int((frame->m_rtLayout.left + frame->m_rtLayout.right) / 2 * z),
                           f.top + int((frame->m_rtLayout.top + frame->m_rtLayout.bottom) / 2 * z)));
  ASSERT_TRUE(WaitFor([&] { return m_pickersShown > shown; }));
  EXPECT_EQ(Status("/photobook/images/FgDownLoadList.xml"), 200);
  for (const RecordedRequest& rq : m_service.Requests())
    EXPECT_EQ(rq.path.find("//"), std::string::npos) << rq.path;
}

TEST_F(DemoWalk, SquareBackgroundsShowAndAMissingOneIsTold) {
  NewBook(14, 5);  // SQ21: square pages
  auto* panel = qobject_cast<CSubViewBg*>(m_frame->SwitchView(CMainFrame::Bg));
  ASSERT_TRUE(panel);
  panel->m_isOnline = [] { return true; };
  ASSERT_TRUE(WaitFor([&] { return !panel->Groups().empty(); }));
  CBackgroundImageListCtrl* strip = panel->Strip();
  panel->ShowCategory(0);  // やさしい色
  ASSERT_TRUE(WaitFor([&] { return !strip->IsBuilding(); }));
  EXPECT_EQ(panel->CategoryBox()->itemText(0), QStringLiteral("やさしい色"));
  EXPECT_EQ(strip->ShownCount(), 2);
  EXPECT_EQ(strip->FailedCount(), 0);
  EXPECT_TRUE(strip->FailureNotice().isEmpty());
  EXPECT_EQ(Status("/photobook/images/bgimage/thum_bloom_r.jpg"), 200);
  EXPECT_EQ(Status("/photobook/images/bgimage/thum_sky_r.jpg"), 200);
  ac::test::GrabToPng(panel, ac::test::ShotsFolder(), QStringLiteral("demo_backgrounds_square"));

  // The service lacks one: the strip says so, in words, where the cell would be.
  QFile::remove(strip->m_strFolder.isEmpty() ? GetDataPath(8) + QStringLiteral("/thum_sky_r.jpg")
                                             : strip->m_strFolder + QStringLiteral("/thum_sky_r.jpg"));
  m_service.Script("/photobook/images/bgimage/thum_sky_r.jpg", ac::standin::Failure{.status = 404});
  panel->ShowCategory(1);
  panel->ShowCategory(0);
  ASSERT_TRUE(WaitFor([&] { return !strip->IsBuilding() && strip->FailedCount() > 0; }));
  EXPECT_EQ(strip->ShownCount(), 1);
  EXPECT_EQ(strip->FailedCount(), 1);
  EXPECT_TRUE(strip->FailureNotice().contains(QStringLiteral("読み込めませんでした"))) << strip->FailureNotice().toStdString();
  EXPECT_EQ(strip->toolTip(), strip->FailureNotice());
  // The notice is drawn in the strip beside the one cell shown.
  const QImage shot = strip->viewport()->grab().toImage();
  int reddish = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 60; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      reddish += c.red() > 120 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
    }
  EXPECT_GT(reddish, 20);
  ac::test::GrabToPng(panel, ac::test::ShotsFolder(), QStringLiteral("demo_backgrounds_missing"));
}

}  // namespace
