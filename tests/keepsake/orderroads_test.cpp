// Which road an order takes, through the running program's own windows
// against the stand-in: an ordinary order sends every file of its book even
// when the service's parameters still name an earlier session (saved work
// carries one back), and a connection that fails during the order is told in
// our own words, keeps the book and lets the customer order again. The order
// button names every page with an empty frame in one message and warns of a
// changed page count only when the count changed; photos dropped beyond the
// book's frames add only spreads they fill.
#include "editor/EditCommandIds.h"
#include "editor/OrderRoad.h"
#include "keepsake/EditorDialogs.h"
#include "keepsake/MainFrame.h"
#include "model/page/ImageObj.h"
#include "panels/MainControlView.h"
#include "panels/PagePanel.h"
#include "photos/window/AddImageDlg.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "tests/keepsake/JourneyDriver.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/keepsake/OrderParameters.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <set>

using ac::standin::Canned;
using ac::standin::RecordedRequest;

namespace {

const std::string kUpload = "/photobook/upload/upload.php";
const std::string kRegistration = "/photobook/order/dbupdate.php";
const std::string kIndexCopy = "/photobook/index_copy.php";

class OrderRoads : public ac::test::MainWindowTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartService(20000));
    CanAnswers();
    ac::SetPrompter(&m_prompter);
    ASSERT_NO_FATAL_FAILURE(StartLog());
    UseFakeWebViews();
    ClearWork();
    ASSERT_NO_FATAL_FAILURE(PrepareStandAloneStart());  // run flag 1: an ordinary order
    OpenFrame();
    // A new book's selection panel that knows no photo folder yet opens the
    // photo picker: closed here as a user would (the photos are dropped).
    m_view->Dialogs().m_onPickerShown = [](CAddImageDlg& dlg) { QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); }); };
  }
  // The service's parameters (they too name an earlier order's session).
  void CanAnswers() {
    const QString xml =
        ac::test::OrderParameterXml(m_base, QStringLiteral("second_order-0002"), QStringLiteral("first_order-0001"));
    m_service.SetCanned("/photobook/GetNewParameter.php", Canned{200, xml.toStdString(), "text/xml"});
    m_service.SetCanned(kUpload, Canned{200, "TRANSRES=1"});
  }
  ac::EditorState& Editor() { return m_view->Session().Editor(); }

  // A soft-cover book of type 6 with a photo in every frame, saved; extra
  // photos more than its frames are dropped with them.
  void MakeBook(int extra = 0) {
    ac::test::SetShortSoftCoverBook(m_outer->m_stDefaultParam);
    // The earlier order's session, as opened saved work carries it back.
    m_outer->m_stDefaultParam.m_strOldSessionID = QStringLiteral("first_order-0001");
    ASSERT_NE(m_outer->InitData(false), 0);
    m_outer->m_bDataInitialised = 1;
    ASSERT_EQ(Editor().CoverType(), ac::kCoverSoft);
    m_builtPages = Editor().GetPageCount();
    CCartItem* cover = Editor().Pages().front().get();
    Editor().OnUserSelectPage(cover);
    QApplication::processEvents();
    int frames = 0;
    for (const auto& page : Editor().Pages()) frames += int(page->m_ImageObjList.size());
    ASSERT_GT(frames, 0);
    QMimeData data;
    QList<QUrl> urls;
    for (int i = 0; i < frames + extra; ++i) urls << QUrl::fromLocalFile(WritePhoto(i));
    data.setUrls(urls);
    const RECT first = cover->m_ImageObjList.front()->m_rtLayout;
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    QDropEvent drop(QPointF(f.left + (first.left + first.right) / 2 * z, f.top + (first.top + first.bottom) / 2 * z),
                    Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(m_view)->event(&drop);
    ASSERT_TRUE(drop.isAccepted());
    // Saved as a customer saves (the album file goes up with the order).
    const QString archive = m_dir.File("Roads.wqk");
    m_prompter.QueueFiles({archive});
    QTest::keyClick(m_outer, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFileInfo::exists(archive));
    ASSERT_EQ(Editor().ModifyFlag(), 0);
    Editor().SetPageChanged(0);
  }
  QString WritePhoto(int n) {
    QImage img(900, 600, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((n * 53) % 360, 170, 220));
    const QString path = m_dir.File(QStringLiteral("IMG%1.jpg").arg(n));
    EXPECT_TRUE(img.save(path, "JPEG", 90));
    return path;
  }
  // The order command, as the tool bar's button gives it; the road may turn
  // the customer back once first (a corrected spine), then it goes on.
  void Order() {
    for (int attempt = 0; attempt < 2 && !Editor().MakeBookDone(); ++attempt) {
      ASSERT_TRUE(m_view->Session().OnOrderCommand(ac::kCmdOrder));
      QApplication::processEvents();
      if (!m_prompter.Messages().empty() &&
          m_prompter.Messages().back().text != LoadFormatString(552))
        break;  // anything but the spine's correction ends the attempts
    }
  }
  // 注文する in the tool bar, once; the texts the attempt showed.
  QStringList OrderButton() {
    m_prompter.Clear();
    CxSkinButton* order = m_frame->MainControlView()->Button(ac::IDC_BUTTON_MAKEBOOK);
    EXPECT_TRUE(order->isEnabled());
    order->click();
    QApplication::processEvents();
    QStringList shown;
    for (const auto& m : m_prompter.Messages()) shown << m.text;
    return shown;
  }
  CSubViewPage* PagePanel() { return dynamic_cast<CSubViewPage*>(m_frame->SwitchView(CMainFrame::Page)); }
  // The labels of the spreads holding an empty frame, in book order.
  QStringList PagesWithEmptyFrames() {
    QStringList labels;
    int ordinal = 0;
    for (const auto& page : Editor().Pages()) {
      if (page->m_PageType != PAGETYPE_SPREAD) continue;
      ++ordinal;
      for (const auto& obj : page->m_ImageObjList)
        if (obj->m_strPath.isEmpty()) {
          labels << ac::OrderRoad::PageLabel(page.get(), ordinal);
          break;
        }
    }
    return labels;
  }
  std::vector<RecordedRequest> Requests(const std::string& path) const {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : m_service.Requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  std::set<std::string> UploadedNames() const {
    static const QRegularExpression name(QStringLiteral("filename=\"([^\"]+)\""));
    std::set<std::string> names;
    for (const RecordedRequest& rq : Requests(kUpload)) {
      const QRegularExpressionMatch m = name.match(QString::fromStdString(rq.body.substr(0, 4096)));
      if (m.hasMatch()) names.insert(m.captured(1).toStdString());
    }
    return names;
  }
  int m_builtPages = 0;  // the page count of the book as built, before its photos
  std::string Shown() const {
    std::string shown;
    for (const auto& m : m_prompter.Messages()) shown += m.text.toStdString() + "\n";
    return shown;
  }
};

// Run flag 1 and parameters that carry an OldSessionID: the ordinary road,
// every page, the index sheet, the album XML and the log, no index copy.
TEST_F(OrderRoads, AnOrdinaryOrderWithAnEarlierSessionSendsEveryPage) {
  ASSERT_NO_FATAL_FAILURE(MakeBook());
  ac::test::BrowserCatcher browser;
  m_service.ClearRequests();
  m_prompter.Clear();
  Order();
  ASSERT_EQ(Editor().MakeBookDone(), 1) << Shown() << LogTail();
  ASSERT_EQ(m_outer->m_stDefaultParam.m_strOldSessionID, QStringLiteral("first_order-0001"));
  const std::string s = "second_order-0002";

  std::set<std::string> wanted{"front_cover_" + s + ".jpg", "slide_cover_" + s + ".jpg", "thum_cover_" + s + ".jpg",
                               "cover_" + s + ".jpg",       s + ".jpg",                   "albumcraft_" + s + ".xml",
                               "albumcraft_" + s + ".log"};
  int spreads = 0;
  for (const auto& unit : Editor().Pages()) {
    if (unit->m_PageType != PAGETYPE_SPREAD) continue;
    const std::string page = "Keepsake" + std::to_string(2 * spreads + 1) + ".jpg";
    wanted.insert(page);
    wanted.insert("slide_" + page);
    ++spreads;
  }
  ASSERT_GT(spreads, 0);
  EXPECT_EQ(UploadedNames(), wanted);
  EXPECT_TRUE(Requests(kIndexCopy).empty()) << "the index copy belongs to the cover order";
  const std::vector<RecordedRequest> registrations = Requests(kRegistration);
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_EQ(ac::standin::FormField(registrations.front(), "TransNum").value_or(""), std::to_string(spreads));
  EXPECT_NE(Shown().find(LoadFormatString(267).toStdString()), std::string::npos) << Shown();
}

// The service drops every upload's connection: the customer reads that the
// connection failed, that the book is kept and to order again, in Japanese
// and without curl's words; ordering again once the service answers works.
TEST_F(OrderRoads, ALostConnectionKeepsTheBookAndOrderingAgainWorks) {
  ASSERT_NO_FATAL_FAILURE(MakeBook());
  const size_t pages = Editor().Pages().size();
  m_service.Script(kUpload, ac::standin::Failure{.dropAfterBytes = 0}, -1);
  m_service.ClearRequests();
  m_prompter.Clear();
  Order();
  EXPECT_EQ(Editor().MakeBookDone(), 0);
  ASSERT_FALSE(m_prompter.Messages().empty());
  const QString told = m_prompter.Messages().back().text;
  EXPECT_EQ(told, ac::LoadStringResource(64000)) << Shown();
  for (const char* foreign : {"Failed", "connect", "127.0.0.1", "Error301", "サポートセンター"})
    EXPECT_EQ(Shown().find(foreign), std::string::npos) << foreign << "\n" << Shown();
  EXPECT_TRUE(Requests(kRegistration).empty());
  QApplication::processEvents();
  EXPECT_TRUE(m_frame->isVisible());
  EXPECT_EQ(Editor().Pages().size(), pages) << "the book is kept";
  EXPECT_FALSE(QFileInfo::exists(GetDataPath(3))) << "the work is not set aside as ordered";

  // The service answers again: the same book is ordered.
  m_service.ClearScripts();
  CanAnswers();
  ac::test::BrowserCatcher browser;
  m_prompter.Clear();
  Order();
  EXPECT_EQ(Editor().MakeBookDone(), 1) << Shown() << LogTail();
  EXPECT_EQ(Requests(kRegistration).size(), 1u);
}

// Three spreads added with the page panel, their frames empty: the order
// button warns once of the new page count, then names all three pages in one
// message. A spread added and taken away again (Ctrl+Z, or ページ削除) leaves
// the count as it was: the next attempt warns of no change and names the same
// three pages at once again.
TEST_F(OrderRoads, EveryEmptyFrameIsNamedAtOnceAndOnlyAChangedCountIsWarnedOf) {
  ASSERT_NO_FATAL_FAILURE(MakeBook());
  CSubViewPage* pages = PagePanel();
  ASSERT_NE(pages, nullptr);
  const int count = Editor().GetPageCount();
  for (int i = 0; i < 3; ++i) QTest::mouseClick(pages->AddButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(Editor().GetPageCount(), count + 6);
  const QStringList empty = PagesWithEmptyFrames();
  ASSERT_EQ(empty.size(), 3) << empty.join(u' ').toStdString();
  const QString named = LoadFormatString(279, empty.join(QStringLiteral(", ")));
  auto emptyFrameTexts = [](const QStringList& shown) { return shown.filter(QStringLiteral("Error226")); };

  QStringList shown = OrderButton();
  EXPECT_TRUE(shown.contains(LoadFormatString(274))) << "six pages more: " << shown.join(u'\n').toStdString();
  shown = OrderButton();
  EXPECT_FALSE(shown.contains(LoadFormatString(274)));
  EXPECT_EQ(emptyFrameTexts(shown), QStringList{named}) << shown.join(u'\n').toStdString();

  // A spread added and undone.
  QTest::mouseClick(pages->AddButton(), Qt::LeftButton);
  ASSERT_EQ(Editor().GetPageCount(), count + 8);
  m_view->setFocus();
  QTest::keyClick(m_view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_EQ(Editor().GetPageCount(), count + 6);
  shown = OrderButton();
  EXPECT_FALSE(shown.contains(LoadFormatString(274))) << "the page count is as it was";
  EXPECT_EQ(emptyFrameTexts(shown), QStringList{named}) << shown.join(u'\n').toStdString();

  // A spread added, shown and deleted.
  CCartItem* current = Editor().EditCartItem();
  QTest::mouseClick(pages->AddButton(), Qt::LeftButton);
  ASSERT_EQ(Editor().GetPageCount(), count + 8);
  CCartItem* added = Editor().GetNextPage(current);
  ASSERT_NE(added, nullptr);
  ASSERT_EQ(Editor().OnUserSelectPage(added), 0);
  QTest::mouseClick(pages->DeleteButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(Editor().GetPageCount(), count + 6);
  shown = OrderButton();
  EXPECT_FALSE(shown.contains(LoadFormatString(274))) << "the page count is as it was";
  EXPECT_EQ(emptyFrameTexts(shown), QStringList{named}) << shown.join(u'\n').toStdString();
  EXPECT_EQ(Editor().MakeBookDone(), 0);
}

// Three photos more than the book's frames, dropped on its first frame: two
// spreads are added, the second keeps only the frame its photo fills, and
// the book orders without an empty frame.
TEST_F(OrderRoads, PhotosBeyondTheFramesAddOnlySpreadsTheyFill) {
  ASSERT_NO_FATAL_FAILURE(MakeBook(3));
  EXPECT_EQ(Editor().GetPageCount(), m_builtPages + 4) << "two spreads for three photos";
  EXPECT_TRUE(PagesWithEmptyFrames().isEmpty()) << PagesWithEmptyFrames().join(u' ').toStdString();
  const CCartItem* last = Editor().GetLastPage();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->m_ImageObjList.size(), 1u) << "the last spread holds its one photo";

  ac::test::BrowserCatcher browser;
  m_prompter.Clear();
  Order();
  EXPECT_EQ(Editor().MakeBookDone(), 1) << Shown() << LogTail();
  EXPECT_EQ(Shown().find("Error226"), std::string::npos) << Shown();
}

}  // namespace
