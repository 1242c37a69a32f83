// Which road an order takes, through the running program's own windows
// against the stand-in: an ordinary order sends every file of its book even
// when the service's parameters still name an earlier session (saved work
// carries one back), every shape of book the service lets a customer order
// reaches it as it must, a connection that fails during the order or a
// service that cannot take it now (or give the order's parameters) is told
// in our own words, keeps the book and lets the customer order again, and the
// basket then shows the order that went; a log removed while the program
// runs stops no order. The order button names every page with an empty frame in one
// message and warns of a changed page count only when the count changed;
// photos dropped beyond the book's frames add only spreads they fill. A new
// leather book filled from its picker prints every chosen photo, its cover
// taking none by any road, and older work with photos in the cover's frames
// opens (its page strip showing the leather) and orders as before. Saved
// work whose photos' picture rectangles were damaged on the disk opens with
// each laid as placed and prints as it did before; one whose objects' frames
// were damaged opens with each where a new one of its kind goes, and orders. A cover
// order's summary says what is ordered; the order's login shows the member's
// shared albums. Words typed in the in-place editor are an edit on every road
// that leaves the page (the order, the open, a change of book, a model album,
// the preview, another page): asked about, saved and printed alike.
#include "editor/BookKinds.h"
#include "editor/EditCommandIds.h"
#include "editor/FontCatalogue.h"
#include "editor/OrderRoad.h"
#include "keepsake/EditPageButtons.h"
#include "keepsake/EditorDialogs.h"
#include "keepsake/InPlaceTextEditor.h"
#include "keepsake/MainFrame.h"
#include "keepsake/shell/DefaultParams.h"
#include "keepsake/shell/RunParams.h"
#include "model/graphics/BitmapResource.h"
#include "model/page/ImageObj.h"
#include "model/page/QRCodeObj.h"
#include "model/page/TextObj.h"
#include "model/text/RichEditCtrlEx.h"
#include "panels/MainControlView.h"
#include "panels/PagePanel.h"
#include "panels/PagePanelCore.h"
#include "panels/PhotoSelectCore.h"
#include "panels/PhotoSelectPanel.h"
#include "photos/window/BaseFrame.h"
#include "photos/window/ListCtrlEx.h"
#include "photos/window/AddImageDlg.h"
#include "photos/PhotoPlacing.h"
#include "preview/window/PreviewDlg.h"
#include "services/core/DataPath.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/xml/ClipArtFileList.h"
#include "composition/CompositionDlg.h"
#include "keepsake/shell/WorkFolder.h"
#include "ui/skin/ProgressDlg.h"
#include "tests/keepsake/JourneyDriver.h"
#include "tests/keepsake/DesktopEnd.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/keepsake/OrderParameters.h"
#include "tests/keepsake/SavedWorkChange.h"
#include "tests/support/CustomersFolder.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/GuiTest.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/PrintRect.h"
#include "services/image/DecodeLimits.h"
#include "ui/dialogs/LoginDlg.h"
#include "ui/richedit/RichEditWnd.h"
#include "ui/dialogs/WidgetPrompter.h"
#include "ui/skin/SkinButton.h"
#include "tests/support/SessionSetUp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

using ac::standin::Canned;
using ac::standin::RecordedRequest;

namespace {

const std::string kUpload = "/photobook/upload/upload.php";
const std::string kRegistration = "/photobook/order/dbupdate.php";
const std::string kIndexCopy = "/photobook/index_copy.php";

// A print cover book whose product the service has priced anew: its
// item in the price list, the price before and after.
struct RaisedPrice {
  int bookType;
  const char* size;  // the item's size name and direction
  char direction;
  int base, unit, newBase, newUnit;
};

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
    OpenWindow();
  }
  // The main window; a new book's selection panel that knows no photo folder
  // yet opens the photo picker: closed here as a user would (the photos are
  // dropped).
  void OpenWindow() {
    OpenFrame();
    m_view->Dialogs().m_onPickerShown = [](CAddImageDlg& dlg) { QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); }); };
  }
  // The service's parameters (they too name an earlier order's session).
  void CanAnswers() {
    const QString xml =
        ac::test::OrderParameterXml(m_base, QStringLiteral("second_order-0002"), QStringLiteral("first_order-0001"));
    m_service.SetCanned("/photobook/GetNewParameter.php", Canned{200, xml.toStdString(), "text/xml"});
    m_service.SetCanned(kUpload, Canned{200, "TRANSRES=1"});
  }
  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }

  // A soft-cover book of type 6 with a photo in every frame, saved; extra
  // photos more than its frames are dropped with them.
  void MakeBook(int extra = 0, int bookType = 6) {
    ChangeKnownParams([bookType](ST_DEFAULT_PARAM& p) {
      ac::test::SetShortSoftCoverBook(p);
      p.m_dwBookType = uint32_t(bookType);
      // The earlier order's session, as opened saved work carries it back.
      p.m_strOldSessionID = QStringLiteral("first_order-0001");
    });
    ASSERT_NE(m_outer->InitData(false), 0);
    ASSERT_EQ(Editor().CoverType(), ac::kCoverSoft);
    m_builtPages = Editor().GetPageCount();
    ASSERT_NO_FATAL_FAILURE(FillFrames(extra));
    ASSERT_NO_FATAL_FAILURE(Save(QStringLiteral("Roads.wqk")));
    Editor().SetPageChanged(0);
  }
  // A photo in every frame: the photos dropped onto the first frame of the
  // first page that takes photos (a leather book's front cover takes none),
  // as many as there are frames from there on (and extra more).
  void FillFrames(int extra = 0) {
    const bool leather = Editor().CoverType() == ac::kCoverLeather;
    CCartItem* start = nullptr;
    int frames = 0;
    for (const auto& page : Editor().Pages()) {
      if (leather && page->m_PageType == PAGETYPE_FRONT_COVER) continue;
      if (!start && !page->m_ImageObjList.empty()) start = page.get();
      if (start) frames += int(page->m_ImageObjList.size());
    }
    if (!start) return;  // a book without frames (a leather cover order)
    Editor().OnUserSelectPage(start);
    QApplication::processEvents();
    QMimeData data;
    QList<QUrl> urls;
    for (int i = 0; i < frames + extra; ++i) urls << QUrl::fromLocalFile(WritePhoto(i));
    data.setUrls(urls);
    const RECT first = start->m_ImageObjList.front()->m_rtLayout;
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    QDropEvent drop(QPointF(f.left + (first.left + first.right) / 2 * z, f.top + (first.top + first.bottom) / 2 * z),
                    Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(m_view)->event(&drop);
    ASSERT_TRUE(drop.isAccepted());
    for (const auto& page : Editor().Pages())
      for (const auto& photo : page->m_ImageObjList)
        ASSERT_FALSE(photo->m_strPath.isEmpty() && !(leather && page->m_PageType == PAGETYPE_FRONT_COVER));
  }
  // Saved as a customer saves (the album file goes up with the order).
  void Save(const QString& name) {
    const QString archive = m_dir.File(name);
    m_prompter.QueueFiles({archive});
    QTest::keyClick(m_outer, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFileInfo::exists(archive));
    ASSERT_EQ(Editor().ModifyFlag(), 0);
  }
  // A new main window for a run of runType, whose book comes from the
  // service's parameters (GetParameter.php, as a start with run parameters
  // takes them): book, cover and the earlier order's session; the order's
  // refresh answers with orderSession.
  void OpenServiceBook(std::uint32_t runType, const ac::test::OrderBook& book, const QString& oldSession,
                       const QString& orderSession) {
    m_frame.reset();
    ClearWork();
    m_state.run.m_dwRunType = runType;
    m_state.run.m_strURL = m_base + QStringLiteral("/photobook/GetParameter.php");
    m_state.run.m_strSID = QStringLiteral("start-0001");
    m_state.run.m_strMID = QStringLiteral("standin-member-0001");
    m_state.run.m_strCID = (runType & ac::kRunCoverOrder) ? QStringLiteral("cover-0001") : QString();
    m_service.SetCanned("/photobook/GetParameter.php",
                        Canned{200, ac::test::OrderParameterXml(m_base, "start-0001", oldSession, book).toStdString(),
                               "text/xml"});
    m_service.SetCanned("/photobook/GetNewParameter.php",
                        Canned{200, ac::test::OrderParameterXml(m_base, orderSession, oldSession, book).toStdString(),
                               "text/xml"});
    OpenWindow();
    ST_DEFAULT_PARAM read = Params();
    ASSERT_EQ(ac::GetDefaultParam(m_state.run, &read), 1);
    m_view->Session().KnowParams(read);
    ASSERT_NE(m_outer->InitData(false), 0);
  }
  QString WritePhoto(int n) {
    if (m_metafilePhotos.count(n)) {
      const QString path = m_dir.File(QStringLiteral("IMG%1.emf").arg(n));
      EXPECT_TRUE(ac::test::WriteFile(path, MetafilePhoto(false, m_discs)));
      return path;
    }
    QImage img(900, 600, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((n * 53) % 360, 170, 220));
    if (m_discs) DrawDisc(img);
    const bool png = m_pngPhotos.count(n) != 0;
    const QString path = m_dir.File(QStringLiteral("IMG%1.%2").arg(n).arg(png ? "png" : "jpg"));
    EXPECT_TRUE(img.save(path, png ? "PNG" : "JPEG", 90));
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
  // The service answers as it should again, and the book is ordered.
  void OrderOnceTheServiceAnswers() {
    m_service.ClearScripts();
    CanAnswers();
    ac::test::BrowserCatcher browser;
    m_prompter.Clear();
    Order();
    EXPECT_EQ(Editor().MakeBookDone(), 1) << Shown() << LogTail();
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
  // 注文する until the book is made: the spine's correction may turn the
  // customer back once. The texts the attempts showed.
  QStringList OrderByTheButton() {
    QStringList shown;
    for (int attempt = 0; attempt < 2 && !Editor().MakeBookDone(); ++attempt) {
      shown += OrderButton();
      if (shown.isEmpty() || shown.back() != LoadFormatString(552)) break;
    }
    return shown;
  }
  // A new customer's first order: the order asks for the login, which is
  // given; the service takes none of the files, so the order stops there
  // with the book kept and the customer logged in.
  void LogInAtAnOrderThatFails(const QString& id, const QString& password) {
    m_frame.reset();
    m_state.m_bLoginPass = 0;  // the order asks for the login
    OpenWindow();
    ASSERT_NO_FATAL_FAILURE(MakeBook());
    ac::test::DialogAnswers answers;
    answers.WhenShown<CLoginDlg>("the order's login", [id, password](CLoginDlg* dlg) {
      if (dlg->MemberRadio() && dlg->MemberRadio()->isVisible()) dlg->MemberRadio()->click();
      dlg->LoginIDEdit()->setFocus();
      QTest::keyClicks(dlg->LoginIDEdit(), id);
      dlg->PasswordEdit()->setFocus();
      QTest::keyClicks(dlg->PasswordEdit(), password);
      dlg->OkButton()->click();
    });
    m_service.Script(kUpload, ac::standin::Failure{.status = 503}, -1);
    m_prompter.Clear();
    Order();
    ASSERT_TRUE(answers.AllAnswered()) << "the first order asks for the login";
    ASSERT_EQ(Editor().MakeBookDone(), 0) << Shown();
    // The run's login is one: the panels and the picker see the order's login.
    ASSERT_TRUE(m_view->Session().IsLoggedIn());
    m_service.ClearScripts();
    CanAnswers();
    m_prompter.Clear();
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
  // Each uploaded file's name and the query of its upload (its record).
  std::map<std::string, std::string> UploadQueries() const {
    static const QRegularExpression name(QStringLiteral("filename=\"([^\"]+)\""));
    std::map<std::string, std::string> queries;
    for (const RecordedRequest& rq : Requests(kUpload)) {
      const QRegularExpressionMatch m = name.match(QString::fromStdString(rq.body.substr(0, 4096)));
      if (m.hasMatch()) queries[m.captured(1).toStdString()] = rq.query;
    }
    return queries;
  }
  // How many times a file of that name was posted.
  int Posted(const std::string& file) const {
    int n = 0;
    for (const RecordedRequest& rq : Requests(kUpload))
      n += rq.body.substr(0, 4096).find("filename=\"" + file + "\"") != std::string::npos ? 1 : 0;
    return n;
  }
  int m_builtPages = 0;  // the page count of the book as built, before its photos
  std::set<int> m_metafilePhotos;  // the photos dropped as metafiles (IMG<n>.emf)
  std::set<int> m_pngPhotos;       // the photos dropped as PNG files (IMG<n>.png)
  bool m_discs = false;            // each photo with a dark disc in its middle
  // A disc a third of the picture's height across in its middle: drawn
  // stretched, cut off or moved, it shows.
  static void DrawDisc(QImage& picture) {
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(QPointF(picture.width() / 2.0, picture.height() / 2.0), picture.height() / 6.0,
                  picture.height() / 6.0);
  }
  // A 4:3 photo as a metafile: one StretchDIBits record holding a PNG, its
  // file cut at half its bytes when cut.
  static QByteArray MetafilePhoto(bool cut, bool disc = false) {
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    if (disc) DrawDisc(picture);
    QByteArray png = ac::test::Encoded(picture, "PNG");
    if (cut) png = png.left(png.size() / 2);
    return ac::test::EmfBuilder(400, 300).stretchPictureFile(0, 0, 400, 300, 400, 300, 5, png).done();
  }
  // The label of the page holding obj (among its photos or clip art).
  QString PageOf(const CImageObj* obj) {
    int ordinal = 0;
    for (const auto& page : Editor().Pages()) {
      if (page->m_PageType == PAGETYPE_SPREAD) ++ordinal;
      for (const auto* list : {&page->m_ImageObjList, &page->m_ClipArtList})
        for (const auto& o : *list)
          if (o.get() == obj) return ac::OrderRoad::PageLabel(page.get(), ordinal);
    }
    return {};
  }
  // The n-th spread (from 1), shown in the editor as the customer chose it.
  CCartItem* ShowSpread(int n) {
    CCartItem* spread = nullptr;
    int spreads = 0;
    for (const auto& page : Editor().Pages())
      if (page->m_PageType == PAGETYPE_SPREAD && ++spreads == n) spread = page.get();
    if (spread && Editor().EditCartItem() != spread) EXPECT_EQ(Editor().OnUserSelectPage(spread), 0);
    return spread;
  }
  // An order refused by its check: nothing of the book reached the service;
  // the refusal (text 442), empty when none was shown.
  QString OrderRefusedBeforeSending() {
    m_service.ClearRequests();
    m_prompter.Clear();
    Order();
    EXPECT_EQ(Editor().MakeBookDone(), 0);
    EXPECT_TRUE(Requests(kUpload).empty()) << "nothing of the book reached the service";
    EXPECT_TRUE(Requests(kRegistration).empty());
    return Refusal();
  }
  // The order check's refusal (text 442) among the texts shown; empty: none.
  QString Refusal() const {
    QString refusal;
    for (const auto& m : m_prompter.Messages())
      if (m.text.contains(QStringLiteral("イメージの情報が壊れている"))) refusal = m.text;
    return refusal;
  }
  std::string Shown() const {
    std::string shown;
    for (const auto& m : m_prompter.Messages()) shown += m.text.toStdString() + "\n";
    return shown;
  }
  void OrderAtTheServicesPriceOfToday(const RaisedPrice& raised);

  // ---- a leather book ----------------------------------------------------------------
  // The colour of the n-th chosen photo.
  static QColor ChosenColour(int n) { return QColor::fromHsv((n * 53) % 360, 170, 220); }
  // A folder of count photos, each of its own colour, as the picker lists them.
  QString ChosenFolder(int count, const QString& name = QStringLiteral("chosen")) {
    const QString folder = m_dir.File(name);
    QDir().mkpath(folder);
    for (int n = 0; n < count; ++n) {
      QImage img(900, 600, QImage::Format_RGB32);
      img.fill(ChosenColour(n));
      EXPECT_TRUE(img.save(folder + QStringLiteral("/DSC%1.jpg").arg(n, 3, 10, QLatin1Char('0')), "JPEG", 95));
    }
    return folder;
  }
  // The picker, once shown, lists the folder, ticks 全て選択 and puts the
  // photos in with its button applyButton ("applyAll": 全ページに入れる,
  // "applyPage": このページに入れる); what it was offered is kept.
  struct PickerSeen {
    int shown = 0;
    bool applied = false;
    int pageFreeFrames = -1;
    const CCartItem* page = nullptr;  // the page being edited as it opened
  };
  void ChooseAllLater(const QString& folder, int count, const char* applyButton, PickerSeen* seen) {
    m_view->Dialogs().m_onPickerShown = [this, folder, count, applyButton, seen](CAddImageDlg& dlg) {
      ++seen->shown;
      seen->pageFreeFrames = dlg.m_nPageFreeFrames;
      seen->page = Editor().EditCartItem();
      QTimer::singleShot(0, &dlg, [&dlg, folder, count, applyButton, seen] {
        dlg.SwitchSource(CAddImageDlg::kSourceLocal);
        CListCtrlEx* list = dlg.Frame(CAddImageDlg::kSourceLocal)->PhotoList();
        QSignalSpy finished(list, &CListCtrlEx::thumbnailsFinished);
        dlg.Frame(CAddImageDlg::kSourceLocal)->OnSelChanged(folder);
        auto* selectAll = dlg.findChild<CxSkinButton*>(QStringLiteral("selectAll"));
        auto* apply = dlg.findChild<CxSkinButton*>(QLatin1String(applyButton));
        if (!finished.wait(60000) || !selectAll || !apply) {
          ADD_FAILURE() << "the picker did not list the photos";
          dlg.reject();
          return;
        }
        selectAll->click();
        EXPECT_EQ(dlg.Strip().Count(), count);
        EXPECT_TRUE(apply->isEnabled()) << applyButton;
        apply->click();
        seen->applied = dlg.result() == QDialog::Accepted || !dlg.isVisible();
        if (dlg.isVisible()) dlg.reject();
      });
    };
  }
  // A new brown leather book (A4 of bookType) from the tool bar, the
  // service's parameters naming it; the picker it opens takes count photos
  // with applyButton.
  void NewLeatherBook(int bookType, int count, const char* applyButton, PickerSeen* seen) {
    const ac::test::OrderBook leather{bookType, QStringLiteral("leather"), u'L', 3, 0};
    m_service.SetCanned("/photobook/GetNewParameter.php",
                        Canned{200,
                               ac::test::OrderParameterXml(m_base, QStringLiteral("leather_order-0002"), QString(), leather)
                                   .toStdString(),
                               "text/xml"});
    ChangeKnownParams([](ST_DEFAULT_PARAM& p) { p.m_dwPageMin = 4; });  // a short book keeps the order quick
    // A customer whose photo panel knows no folder yet: the new book opens the picker.
    SetINIInt(QStringLiteral("PhotoSelect"), QStringLiteral("IDEvent"), 2);
    SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), QString());
    ChooseAllLater(ChosenFolder(count), count, applyButton, seen);
    ChooseBookLater(bookType, 16);  // レザー表紙 (ブラウン)
    ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(1), 1) << Shown() << LogTail();
    ASSERT_EQ(Editor().CoverType(), ac::kCoverLeather);
    ASSERT_TRUE(QTest::qWaitFor([seen] { return seen->shown > 0 && !QApplication::activeModalWidget(); }, 120000))
        << "the new book's picker";
    ASSERT_EQ(Editor().Pages().front()->m_PageType, PAGETYPE_FRONT_COVER);
  }
  CCartItem* LeatherCover() { return Editor().Pages().front().get(); }
  // The paths of the photos the cover's frames hold (empty for an empty frame).
  QStringList CoverPhotos() {
    QStringList paths;
    for (const auto& frame : LeatherCover()->m_ImageObjList) paths << frame->m_strPath;
    return paths;
  }
  // Every picture the service received (the pages, the cover, their
  // slides and thumbnails), decoded, by its file name.
  std::map<std::string, QImage> ReceivedPictures() const {
    static const QRegularExpression name(QStringLiteral("filename=\"([^\"]+\\.jpg)\""));
    std::map<std::string, QImage> pictures;
    for (const RecordedRequest& rq : Requests(kUpload)) {
      const QRegularExpressionMatch m = name.match(QString::fromStdString(rq.body.substr(0, 4096)));
      const std::optional<std::string> bytes = ac::standin::FormField(rq, "upfile[0]");
      if (!m.hasMatch() || !bytes) continue;
      QImage img;
      EXPECT_TRUE(img.loadFromData(QByteArray::fromStdString(*bytes), "JPEG")) << m.captured(1).toStdString();
      pictures[m.captured(1).toStdString()] = img.convertToFormat(QImage::Format_RGB32);
    }
    return pictures;
  }
  // The printed pages the service received (Keepsake<n>.jpg), decoded.
  std::vector<QImage> PrintedPages() const {
    static const QRegularExpression page(QStringLiteral("^Keepsake\\d+\\.jpg$"));
    std::vector<QImage> pages;
    for (const auto& [name, img] : ReceivedPictures())
      if (page.match(QString::fromStdString(name)).hasMatch()) pages.push_back(img);
    return pages;
  }
  // Whether a printed page shows the colour over a photo's area at least
  // (least: the points of every fourth row and column).
  static bool Shows(const std::vector<QImage>& pages, QColor colour, int least = 400) {
    for (const QImage& img : pages) {
      int hits = 0;
      for (int y = 0; y < img.height(); y += 4) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); x += 4)
          if (std::abs(qRed(row[x]) - colour.red()) <= 30 && std::abs(qGreen(row[x]) - colour.green()) <= 30 &&
              std::abs(qBlue(row[x]) - colour.blue()) <= 30)
            ++hits;
      }
      if (hits >= least) return true;
    }
    return false;
  }
  // The book ordered as it stands (no change of its page count to warn of),
  // the service's requests of this order alone kept; true when it went.
  bool OrderedAsItStands() {
    Editor().SetPageChanged(0);
    ac::test::BrowserCatcher browser;
    m_service.ClearRequests();
    m_prompter.Clear();
    Order();
    return Editor().MakeBookDone() == 1;
  }
  void LeatherBookOrderedWithEveryPhoto(int bookType);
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
  ASSERT_EQ(Params().m_strOldSessionID, QStringLiteral("first_order-0001"));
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

// The program's log removed while it runs (by a cleaner, by the customer):
// 注文する goes through. Every file of the book, the index sheet and the album
// go up, the order is registered and the customer reads that it was sent;
// only the log's copy, which could not be made, is left out.
TEST_F(OrderRoads, AnOrderGoesThroughWhenTheLogWasRemoved) {
  ASSERT_NO_FATAL_FAILURE(MakeBook());
  ASSERT_TRUE(QFile::remove(m_logPath));
  ac::test::BrowserCatcher browser;
  m_service.ClearRequests();
  const QStringList shown = OrderByTheButton();
  ASSERT_EQ(Editor().MakeBookDone(), 1) << shown.join(u'\n').toStdString();
  EXPECT_TRUE(shown.contains(LoadFormatString(267))) << shown.join(u'\n').toStdString();
  EXPECT_TRUE(shown.filter(QStringLiteral("ページ作成中エラー")).isEmpty()) << shown.join(u'\n').toStdString();
  const std::string s = "second_order-0002";
  const std::set<std::string> names = UploadedNames();
  for (const std::string& name : {"cover_" + s + ".jpg", s + ".jpg", "albumcraft_" + s + ".xml", std::string("Keepsake1.jpg")})
    EXPECT_EQ(names.count(name), 1u) << name;
  EXPECT_EQ(names.count("albumcraft_" + s + ".log"), 0u) << "no log to copy";
  EXPECT_EQ(Requests(kRegistration).size(), 1u);
  EXPECT_FALSE(QFileInfo::exists(GetDataPath(2) + "/Composition"));
}

// Each folder of ours that the customer's roads clear or remove made a
// symbolic link to a folder of the customer's (a linked folder standing in
// the order log's place, the order's folder, the backup of the ordered work,
// the preview's): the preview opened and closed and 注文する through the
// window leave every file of each as it was; the log's copy goes up all the
// same, from a folder of the program's own.
TEST_F(OrderRoads, NoFolderOfTheCustomersIsClearedThroughALink) {
  ASSERT_NO_FATAL_FAILURE(MakeBook());
  struct Linked {
    const char* name;
    QString folder;
  };
  const Linked linked[] = {
      {"Log", GetDataPath(11)},
      {"Composition", GetDataPath(2) + "/Composition"},
      {"Temp_Backup", GetDataPath(3)},
      {"Preview", GetDataPath(0) + "/Preview"},
  };
  for (const Linked& l : linked) {
    const QString customers = m_dir.File(QStringLiteral("customers/") + l.name);
    ASSERT_NO_FATAL_FAILURE(ac::test::MakeCustomersFolder(customers));
    QDir().mkpath(QFileInfo(l.folder).absolutePath());
    ASSERT_NO_FATAL_FAILURE(ac::test::LinkInPlace(l.folder, customers));
  }
  // the preview, opened on the page and closed once its picture is drawn
  bool drawn = false;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<CPreviewDlg*>(QApplication::activeModalWidget());
    if (!dlg || dlg->View()->IsBusy() || !dlg->View()->HasPicture()) return;
    drawn = QFileInfo::exists(dlg->View()->FileName());
    watch.stop();
    for (auto* b : dlg->findChildren<QAbstractButton*>())
      if (b->accessibleName() == QStringLiteral("閉じる")) QTest::mouseClick(b, Qt::LeftButton);
  });
  watch.start();
  m_view->Dialogs().Preview();
  EXPECT_TRUE(drawn);
  // 注文する
  ac::test::BrowserCatcher browser;
  m_service.ClearRequests();
  const QStringList shown = OrderByTheButton();
  ASSERT_EQ(Editor().MakeBookDone(), 1) << shown.join(u'\n').toStdString();
  EXPECT_EQ(UploadedNames().count("albumcraft_second_order-0002.log"), 1u);
  for (const Linked& l : linked) {
    SCOPED_TRACE(l.name);
    ac::test::ExpectCustomersFolderWhole(m_dir.File(QStringLiteral("customers/") + l.name));
    EXPECT_FALSE(QFileInfo(l.folder).isSymLink());
  }
  EXPECT_TRUE(QFileInfo::exists(GetDataPath(3) + "/Parameter.xml")) << "the ordered work is kept in the backup";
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
  ASSERT_NO_FATAL_FAILURE(OrderOnceTheServiceAnswers());
  EXPECT_EQ(Requests(kRegistration).size(), 1u);
}


// Every book the service lets a customer order goes through the program's
// window against the stand-in, and the service receives each shape's files
// and registration as it must: a cover order sends the cover (a hard cover
// its inside covers too) and asks for the earlier order's index sheet; an
// ordinary order, with or without an earlier session, sends every page, the
// index sheet, the album and the log; a leather book sends no cover file.
// Then the customer's browser shows the basket of the order that went.
TEST_F(OrderRoads, EveryShapeOfBookIsOrderedAsTheServiceMustReceiveIt) {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", m_dir.Path().toLocal8Bit());  // the plug-in link's socket (none answers)
  const std::uint32_t coverOrder = ac::kRunWithParams | ac::kRunCoverOrder;
  const ac::test::OrderBook printed{6, QStringLiteral("skin1"), u'C', 0, 0};
  const ac::test::OrderBook hard{6, QStringLiteral("diy"), u'H', 0, 0};
  const ac::test::OrderBook leather{6, QStringLiteral("leather"), u'L', 3, 0};
  auto pages = [](ac::test::OrderBook book) {
    book.pageCnt = 10;  // a cover order's book counts the page count it is given
    return book;
  };
  struct Shape {
    const char* name;
    std::uint32_t runType;
    ac::test::OrderBook book;
    const char* oldSession;
    int coverType;  // as the program takes the parameters
  };
  const Shape shapes[] = {
      {"cover order, printed cover", coverOrder, pages(printed), "first-0001", ac::kCoverSoft},
      {"cover order, hard cover", coverOrder, pages(hard), "first-0001", ac::kCoverHard},
      // A material book's cover order is its printed cover.
      {"cover order of a leather book", coverOrder, pages(leather), "first-0001", ac::kCoverSoft},
      {"ordinary order, printed cover, earlier session", ac::kRunStandAlone, printed, "first-0001", ac::kCoverSoft},
      {"ordinary order, printed cover, first order", ac::kRunStandAlone, printed, "", ac::kCoverSoft},
      {"ordinary order, hard cover", ac::kRunStandAlone, hard, "", ac::kCoverHard},
      {"ordinary order, leather", ac::kRunStandAlone, leather, "", ac::kCoverLeather},
  };
  int n = 0;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const bool repeat = (shape.runType & ac::kRunCoverOrder) != 0;
    const std::string s = "shape" + std::to_string(++n) + "-0002";
    ASSERT_NO_FATAL_FAILURE(OpenServiceBook(shape.runType, shape.book, shape.oldSession, QString::fromStdString(s)));
    ASSERT_EQ(Editor().CoverType(), shape.coverType);
    ASSERT_NO_FATAL_FAILURE(FillFrames());
    if (!repeat) {
      ASSERT_NO_FATAL_FAILURE(Save(QStringLiteral("Shape%1.wqk").arg(n)));
    }
    Editor().SetPageChanged(0);
    ac::test::BrowserCatcher browser;
    m_service.ClearRequests();
    m_prompter.Clear();
    Order();
    ASSERT_EQ(Editor().MakeBookDone(), 1) << Shown() << LogTail();

    // What the service must receive: the cover's four files (none for a
    // leather book), each printed unit's slide and page with its record,
    // and for an ordinary order the index sheet, the album and the log.
    std::set<std::string> wanted;
    if (shape.coverType != ac::kCoverLeather)
      wanted = {"front_cover_" + s + ".jpg", "slide_cover_" + s + ".jpg", "thum_cover_" + s + ".jpg", "cover_" + s + ".jpg"};
    const bool pagesSent = !repeat || shape.coverType == ac::kCoverHard;
    std::map<std::string, std::string> records;
    int spreads = 0, insideCovers = 0, photos = 0;
    for (const auto& unit : Editor().Pages()) {
      photos += int(unit->m_ImageObjList.size());
      const std::string count = std::to_string(unit->m_ImageObjList.size());
      if (unit->m_PageType == PAGETYPE_SPREAD) {
        ++spreads;
        const std::string page = "Keepsake" + std::to_string(2 * spreads - 1) + ".jpg";
        records[page] = "page=" + std::to_string(spreads) + "&dualChk=2&image_count=" + count;
      } else if (shape.coverType == ac::kCoverHard && unit->m_PageType != PAGETYPE_FRONT_COVER) {
        ++insideCovers;
        const std::string page = (unit->m_PageType == PAGETYPE_INSIDE_FRONT ? "prologue_" : "epilogue_") + s + ".jpg";
        records[page] = "page=0&dualChk=0";
      }
    }
    EXPECT_EQ(spreads == 0, repeat) << "a cover order's book is built without spreads";
    EXPECT_EQ(insideCovers, shape.coverType == ac::kCoverHard ? 2 : 0);
    if (pagesSent) {
      for (const auto& [page, record] : records) {
        wanted.insert(page);
        wanted.insert("slide_" + page);
      }
    }
    if (!repeat)
      for (const std::string& trailer : {s + ".jpg", "albumcraft_" + s + ".xml", "albumcraft_" + s + ".log"})
        wanted.insert(trailer);
    EXPECT_EQ(UploadedNames(), wanted);
    const std::map<std::string, std::string> queries = UploadQueries();
    for (const auto& [page, record] : records) {
      if (!pagesSent) break;
      const auto sent = queries.find(page);
      ASSERT_NE(sent, queries.end()) << page;
      EXPECT_EQ(sent->second, record) << page;
    }

    const std::vector<RecordedRequest> copies = Requests(kIndexCopy);
    if (repeat) {
      ASSERT_EQ(copies.size(), 1u) << "a cover order asks for the earlier order's index sheet";
      const QUrlQuery copy(QString::fromStdString(copies.front().query));
      EXPECT_EQ(copy.queryItemValue("osession"), QString::fromLatin1(shape.oldSession));
      EXPECT_EQ(copy.queryItemValue("nsession"), QString::fromStdString(s));
    } else {
      EXPECT_TRUE(copies.empty()) << "the index copy belongs to the cover order";
    }
    const std::vector<RecordedRequest> registrations = Requests(kRegistration);
    ASSERT_EQ(registrations.size(), 1u);
    const RecordedRequest& reg = registrations.front();
    EXPECT_EQ(ac::standin::FormField(reg, "sid").value_or(""), s);
    EXPECT_EQ(ac::standin::FormField(reg, "mid").value_or(""), "standin-member-0001");
    EXPECT_EQ(ac::standin::FormField(reg, "TransNum").value_or(""),
              std::to_string(pagesSent ? spreads + insideCovers : 0));
    EXPECT_EQ(ac::standin::FormField(reg, "ImageCnt").value_or(""), std::to_string(photos));
    EXPECT_EQ(ac::standin::FormField(reg, "cid").has_value(), shape.coverType == ac::kCoverHard);
    EXPECT_NE(Shown().find(LoadFormatString(267).toStdString()), std::string::npos) << Shown();
    // The browser shows the basket of the order that went, which the
    // service's login check names (none of these orders logged in): never
    // the service's home page.
    QApplication::processEvents();
    ASSERT_EQ(browser.opened.size(), 1);
    const QUrl basket = browser.opened.front();
    EXPECT_EQ(basket.path(), QStringLiteral("/photobook/basket/list.php")) << basket.toString().toStdString();
    EXPECT_EQ(QUrlQuery(basket).queryItemValue("sid"), QString::fromStdString(s));
    EXPECT_EQ(QUrlQuery(basket).queryItemValue("mid"), QStringLiteral("standin-member-0001"));
  }
  if (runtime.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
  else qputenv("XDG_RUNTIME_DIR", runtime);
}

// A hard cover's cover order (started with -pcid): the page panel's summary
// says that the earlier book is ordered again with its cover made anew, with
// that book's page count and price.
TEST_F(OrderRoads, ACoverOrderSaysWhatIsOrdered) {
  ac::test::OrderBook hard{5, QStringLiteral("diy"), u'H', 0, 24};  // SQ21, the earlier book's 48 pages
  ASSERT_NO_FATAL_FAILURE(OpenServiceBook(ac::kRunWithParams | ac::kRunCoverOrder, hard, QStringLiteral("first-0001"),
                                          QStringLiteral("cover_again-0002")));
  ASSERT_EQ(Editor().CoverType(), ac::kCoverHard);
  m_outer->GetPriceInfo();  // the service's price list, as the start loads it
  CSubViewPage* panel = PagePanel();
  ASSERT_NE(panel, nullptr);
  m_view->Session().UpdatePageInfo();
  const QStringList summary = panel->SummaryLines();
  const QStringList ordered = LoadFormatString(64680).split(u'\n');
  ASSERT_GE(summary.size(), ordered.size());
  EXPECT_EQ(summary.mid(0, ordered.size()), ordered) << summary.join(u'|').toStdString();
  EXPECT_TRUE(summary.join(QString()).contains(QStringLiteral("表紙を作り直して再注文"))) << summary.join(u'|').toStdString();
  EXPECT_TRUE(summary.contains(LoadFormatString(114, 48L))) << summary.join(u'|').toStdString();
  EXPECT_EQ(summary.last(), LoadFormatString(251, QStringLiteral("14,780")));  // 5,180 + 200 x 48
  ac::test::GrabToPng(panel, ac::test::ShotsFolder(), "cover_order_summary");
  // an ordinary book of the same kind says nothing of a cover order
  ASSERT_NO_FATAL_FAILURE(OpenServiceBook(ac::kRunStandAlone, hard, QString(), QStringLiteral("new_book-0003")));
  EXPECT_FALSE(PagePanel()->SummaryLines().contains(ordered.front())) << PagePanel()->SummaryLines().join(u'|').toStdString();
}

// The service answers 503: to the files, then to the registration. Every
// file is sent twice before the order stops, and the customer reads that
// the service could not take the order now, that the book is kept and to
// order again later; no file name, no error number, no call to support.
TEST_F(OrderRoads, AServiceThatCannotTakeTheOrderNowIsNotTheCustomersFault) {
  ASSERT_NO_FATAL_FAILURE(MakeBook());
  const size_t pages = Editor().Pages().size();
  auto ourOwnWords = [this, pages](unsigned text) {
    ASSERT_FALSE(m_prompter.Messages().empty());
    EXPECT_EQ(m_prompter.Messages().back().text, ac::LoadStringResource(text)) << Shown();
    for (const char* foreign : {".jpg", "Error", "サポートセンター", "HTTP", "503"})
      EXPECT_EQ(Shown().find(foreign), std::string::npos) << foreign << "\n" << Shown();
    EXPECT_EQ(Editor().MakeBookDone(), 0);
    EXPECT_EQ(Editor().Pages().size(), pages) << "the book is kept";
    EXPECT_FALSE(QFileInfo::exists(GetDataPath(3))) << "the work is not set aside as ordered";
  };

  m_service.Script(kUpload, ac::standin::Failure{.status = 503}, -1);
  m_service.ClearRequests();
  m_prompter.Clear();
  Order();
  ASSERT_NO_FATAL_FAILURE(ourOwnWords(64020));
  // The cover goes first: its first file was tried once more, nothing after it.
  const std::string first = "front_cover_second_order-0002.jpg";
  EXPECT_EQ(Posted(first), 2);
  EXPECT_EQ(UploadedNames(), std::set<std::string>{first});
  EXPECT_TRUE(Requests(kRegistration).empty());

  m_service.ClearScripts();
  CanAnswers();
  m_service.Script(kRegistration, ac::standin::Failure{.status = 503}, -1);
  m_prompter.Clear();
  Order();
  ASSERT_NO_FATAL_FAILURE(ourOwnWords(64021));
  EXPECT_EQ(m_prompter.Messages().size(), 1u) << Shown();

  // The service takes orders again: the same book goes.
  ASSERT_NO_FATAL_FAILURE(OrderOnceTheServiceAnswers());
}

// The refresh of the service's parameters that starts an order fails: the
// service cannot be reached (nothing listens at the parameters' address), it
// answers with an error, or its reply is no parameters. The customer reads
// one message in our own words, that the book is kept and nothing was sent;
// no internal name, error number or code. Nothing goes to the service, and
// the order goes once the service answers.
TEST_F(OrderRoads, AnOrderWhoseParametersCannotBeHadSaysSoOnceAndKeepsTheBook) {
  ASSERT_NO_FATAL_FAILURE(MakeBook());
  const size_t pages = Editor().Pages().size();
  const QString paramURL = m_state.m_strParamURL;
  const std::string kParameters = "/photobook/GetNewParameter.php";
  struct Case {
    const char* name;
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {"unreachable", [this] { m_state.m_strParamURL = QStringLiteral("http://127.0.0.1:1/photobook/GetNewParameter.php"); }},
      {"error 500", [this, kParameters] { m_service.Script(kParameters, ac::standin::Failure{.status = 500}, -1); }},
      {"garbage", [this, kParameters] { m_service.Script(kParameters, ac::standin::Failure{.garbage = true}, -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    m_service.ClearRequests();
    m_prompter.Clear();
    Order();
    QStringList told;
    for (const auto& m : m_prompter.Messages())
      if (m.text != LoadFormatString(552)) told << m.text;  // the spine's correction belongs to the first try
    EXPECT_EQ(told, QStringList{ac::LoadStringResource(64022)}) << Shown();
    for (const char* foreign : {"UpdateDefaultParam", "Error", "HTTP", "500", "127.0.0.1"})
      EXPECT_EQ(Shown().find(foreign), std::string::npos) << foreign << "\n" << Shown();
    EXPECT_EQ(Editor().MakeBookDone(), 0);
    EXPECT_EQ(Editor().Pages().size(), pages) << "the book is kept";
    EXPECT_TRUE(Requests(kUpload).empty()) << "nothing is sent";
    EXPECT_TRUE(Requests(kRegistration).empty()) << "nothing is registered";
    EXPECT_FALSE(QFileInfo::exists(GetDataPath(3))) << "the work is not set aside as ordered";
    m_state.m_strParamURL = paramURL;
    m_service.ClearScripts();
  }

  // The service answers again: the same book is ordered.
  ASSERT_NO_FATAL_FAILURE(OrderOnceTheServiceAnswers());
  EXPECT_EQ(Requests(kRegistration).size(), 1u);
}

// The disk runs full before 注文する: the documents folder (where the
// service's parameters land first), the program's data folder (the work
// folder, the order's files) or both. The customer reads one message: that
// the disk is full, a folder on it, that the book is kept and the order not
// made; nothing is sent, and the order goes once there is room again.
TEST_F(OrderRoads, AFullDiskAtTheOrderSaysSoOnceWithItsFolderAndKeepsTheBook) {
  ASSERT_NO_FATAL_FAILURE(MakeBook());
  const size_t pages = Editor().Pages().size();
  const QString documents = GetDataPath(1), data = GetDataPath(0);
  struct Case {
    const char* name;
    QStringList full;  // the folders whose disk is full
  };
  const Case cases[] = {
      {"documents folder", {documents}},
      {"data folder", {data}},
      {"both", {documents, data}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<ac::test::SmallDisk>> disks;
    for (const QString& folder : c.full) {
      disks.push_back(std::make_unique<ac::test::SmallDisk>(folder, 32 << 20));
      if (!disks.back()->Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
      ASSERT_TRUE(disks.back()->FillLeaving(0));
    }
    m_service.ClearRequests();
    m_prompter.Clear();
    Order();
    QStringList shown;
    for (const auto& m : m_prompter.Messages())
      if (m.text != LoadFormatString(552)) shown << m.text;  // the spine's correction belongs to the first try
    ASSERT_EQ(shown.size(), 1) << Shown() << LogTail();
    const QString told = shown.front();
    bool named = false;
    for (const QString& folder : c.full)
      named = named || told == LoadFormatString(64030, QDir::toNativeSeparators(folder)) ||
              told.contains(QDir::toNativeSeparators(folder) + u'/');
    EXPECT_TRUE(named) << Shown();
    EXPECT_TRUE(told.contains(QStringLiteral("ディスクに空きがない"))) << Shown();
    EXPECT_TRUE(told.contains(QStringLiteral("作成したブックはそのまま残っています"))) << Shown();
    EXPECT_EQ(Editor().MakeBookDone(), 0);
    EXPECT_EQ(Editor().Pages().size(), pages) << "the book is kept";
    EXPECT_TRUE(Requests(kUpload).empty()) << "nothing is sent";
    EXPECT_TRUE(Requests(kRegistration).empty()) << "nothing is registered";
  }
  ASSERT_NO_FATAL_FAILURE(OrderOnceTheServiceAnswers());
  EXPECT_EQ(Requests(kRegistration).size(), 1u);
}

// A new customer logs in at the first order, whose files the service cannot
// take; the second order, in a session of its own, goes. The basket page the
// program opens names the session that was registered, never the failed one.
TEST_F(OrderRoads, AfterAFailedOrderTheBasketShowsTheOrderThatWent) {
  auto session = [this](const char* id) {
    m_service.SetCanned("/photobook/GetNewParameter.php",
                        Canned{200, ac::test::OrderParameterXml(m_base, QString::fromLatin1(id)).toStdString(), "text/xml"});
  };
  session("failed_try-0001");
  ASSERT_NO_FATAL_FAILURE(LogInAtAnOrderThatFails(QStringLiteral("new@example.com"), QStringLiteral("first-pass")));
  session("second_try-0002");
  ac::test::BrowserCatcher browser;
  m_service.ClearRequests();
  m_prompter.Clear();
  Order();
  ASSERT_EQ(Editor().MakeBookDone(), 1) << Shown() << LogTail();
  const std::vector<RecordedRequest> registrations = Requests(kRegistration);
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_EQ(ac::standin::FormField(registrations.front(), "sid").value_or(""), "second_try-0002");
  QApplication::processEvents();
  ASSERT_EQ(browser.opened.size(), 1);
  const QUrl basket = browser.opened.front();
  EXPECT_EQ(basket.path(), QStringLiteral("/photobook/basket/list.php")) << basket.toString().toStdString();
  EXPECT_EQ(QUrlQuery(basket).queryItemValue("sid"), QStringLiteral("second_try-0002"))
      << basket.toString().toStdString();
}

// A customer logs in at the order, whose files the service cannot take, and
// goes on editing. That login counts for the shared albums: the photo picker
// and the selection panel list the member's albums ("demo" at the stand-in)
// without asking for the login again.
TEST_F(OrderRoads, TheOrdersLoginShowsTheMembersSharedAlbums) {
  ASSERT_NO_FATAL_FAILURE(LogInAtAnOrderThatFails(QStringLiteral("member@example.com"), QStringLiteral("member-pass")));

  // The picker, opened on the shared albums: the member's folder is listed.
  int folders = -1;
  m_view->Dialogs().m_onPickerShown = [&folders](CAddImageDlg& dlg) {
    folders = dlg.Frame(CAddImageDlg::kSourceShared)->PhotoList()->GetItemCount();
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); });
  };
  ac::PickerRequest request;
  request.lastSource = CAddImageDlg::kSourceShared;
  m_view->Dialogs().RunPhotoPicker(request);
  EXPECT_EQ(folders, 1) << Shown() << LogTail();
  ASSERT_EQ(m_view->Session().m_lstAlbumData.size(), 1u);
  EXPECT_EQ(m_view->Session().m_lstAlbumData.front()->strFolderName, QStringLiteral("demo"));

  // The selection panel's shared albums, their list not fetched yet: the photos of "demo".
  m_view->Session().m_lstAlbumData.clear();
  auto* select = dynamic_cast<CSubViewPhotoSelect*>(m_frame->SwitchView(CMainFrame::PhotoSelect));
  ASSERT_NE(select, nullptr);
  int asked = 0;
  select->m_runLogin = [&asked](CLoginDlg&) {
    ++asked;
    return int(QDialog::Rejected);
  };
  select->OnTimer(ac::kSourceTimerShared);
  EXPECT_EQ(asked, 0) << "the order's login is the run's login";
  ASSERT_EQ(select->Items().size(), 2u) << Shown() << LogTail();
  EXPECT_EQ(select->Items()[0].m_dwFlags, CPhotoItem::kSharedAlbumPhoto);
  EXPECT_TRUE(m_prompter.Messages().empty()) << Shown();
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

// A book made while the service could not be reached was priced from the
// price list of an earlier run; the service has raised the price of its
// product (print cover) since. 注文する brings the price list up to date with
// the parameters: before anything is sent the summary shows the service's
// price and the customer is asked once whether to order at it. Declined,
// nothing is sent and the book is kept; ordered again, the price stands and
// the order goes without asking again.
void OrderRoads::OrderAtTheServicesPriceOfToday(const RaisedPrice& raised) {
  ASSERT_NO_FATAL_FAILURE(MakeBook(0, raised.bookType));
  m_outer->GetPriceInfo();  // the list the book was priced from
  m_view->Session().UpdatePageInfo();
  CSubViewPage* panel = PagePanel();
  ASSERT_NE(panel, nullptr);
  const int pages = std::max(16, Editor().GetPageCount());
  const QString before = ac::FormatPriceText(raised.base + raised.unit * pages);
  const QString after = ac::FormatPriceText(raised.newBase + raised.newUnit * pages);
  ASSERT_EQ(panel->SummaryLines().last(), LoadFormatString(251, before));
  // The service's price of today.
  QString list = QString::fromUtf8(ac::test::ReadFile(
      ac::test::FixturePath(QStringLiteral("service/photobook/basket/cover_list_editor_v2.php"))));
  const auto item = [&raised](int base, int unit) {
    return QStringLiteral("base=\"%1\" unit=\"%2\" base_sale=\"%1\" unit_sale=\"%2\" size_text=\"%3\" direction=\"%4\"")
        .arg(base)
        .arg(unit)
        .arg(QLatin1String(raised.size))
        .arg(QLatin1Char(raised.direction));
  };
  const QString was = item(raised.base, raised.unit);
  ASSERT_TRUE(list.contains(was));
  list.replace(was, item(raised.newBase, raised.newUnit));
  list.replace(QStringLiteral("${SERVICE}"), m_base);
  const std::string kPriceList = "/photobook/basket/cover_list_editor_v2.php";
  m_service.SetCanned(kPriceList, Canned{200, list.toStdString(), "text/xml"});
  const QString asked = LoadFormatString(64040, before, after);
  auto timesAsked = [this, asked] {
    int n = 0;
    for (const auto& m : m_prompter.Messages()) n += m.text == asked ? 1 : 0;
    return n;
  };

  // 注文する, and No to the new price (the spine's correction may come first).
  m_service.ClearRequests();
  m_prompter.Clear();
  for (int attempt = 0; attempt < 2; ++attempt) {
    m_prompter.QueueAnswer(ac::IDNO);
    ASSERT_TRUE(m_view->Session().OnOrderCommand(ac::kCmdOrder));
    QApplication::processEvents();
    if (m_prompter.Messages().empty() || m_prompter.Messages().back().text != LoadFormatString(552)) break;
  }
  EXPECT_EQ(timesAsked(), 1) << Shown();
  EXPECT_EQ(Editor().MakeBookDone(), 0) << Shown();
  EXPECT_EQ(panel->SummaryLines().last(), LoadFormatString(251, after)) << "the price that stands, before anything is sent";
  EXPECT_TRUE(Requests(kUpload).empty()) << "nothing is sent";
  EXPECT_TRUE(Requests(kRegistration).empty());

  // Ordered again: the price stands, nothing is asked, the order goes.
  ac::test::BrowserCatcher browser;
  m_service.ClearRequests();
  m_prompter.Clear();
  Order();
  ASSERT_EQ(Editor().MakeBookDone(), 1) << Shown() << LogTail();
  EXPECT_EQ(timesAsked(), 0) << Shown();
  EXPECT_EQ(panel->SummaryLines().last(), LoadFormatString(251, after));
  const std::vector<RecordedRequest> fetched = Requests(kPriceList), uploads = Requests(kUpload);
  ASSERT_FALSE(fetched.empty());
  ASSERT_FALSE(uploads.empty());
  EXPECT_LT(fetched.front().serial, uploads.front().serial) << "the price list is asked before the files go";
  EXPECT_NE(Shown().find(LoadFormatString(267).toStdString()), std::string::npos) << Shown();
}

TEST_F(OrderRoads, ABookPricedOfflineIsOrderedAtTheServicesPriceOfToday) {
  OrderAtTheServicesPriceOfToday({6, "A4", 'h', 4380, 170, 5380, 200});
}

// 4x6 names two books: the A5 portrait book's price raised alone, the
// postcard's left, is the A5 book's price.
TEST_F(OrderRoads, AnA5BookIsOrderedAtItsOwnPriceNotThePostcards) {
  OrderAtTheServicesPriceOfToday({1, "4x6", 'v', 2860, 120, 3860, 150});
}

// A photo of the book has reddish faces: the warning comes at the first
// 注文する, whose files the service cannot take, and not at the tries after
// it, once the service takes them either.
TEST_F(OrderRoads, TheReddishPhotoWarningComesOnceABook) {
  ASSERT_NO_FATAL_FAILURE(MakeBook());
  CImageObj* photo = nullptr;
  for (const auto& page : Editor().Pages())
    if (page->m_PageType == PAGETYPE_SPREAD && !page->m_ImageObjList.empty() && !photo)
      photo = static_cast<CImageObj*>(page->m_ImageObjList.front().get());
  ASSERT_NE(photo, nullptr);
  photo->m_FaceInfo.bAlarm = 1;  // as the face check marks a reddish face
  const QString reddish = LoadFormatString(433);
  int told = 0;
  auto count = [&] {
    for (const auto& m : m_prompter.Messages()) told += m.text == reddish ? 1 : 0;
  };
  m_service.Script(kUpload, ac::standin::Failure{.status = 503}, -1);
  for (int attempt = 0; attempt < 2; ++attempt) {
    m_prompter.Clear();
    Order();
    EXPECT_EQ(Editor().MakeBookDone(), 0);
    EXPECT_TRUE(Shown().find(LoadFormatString(64020).toStdString()) != std::string::npos) << Shown();
    count();
  }
  ASSERT_NO_FATAL_FAILURE(OrderOnceTheServiceAnswers());
  count();
  EXPECT_EQ(told, 1);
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


// A new leather book filled as a customer fills it: 新規作成, レザー表紙,
// the picker it opens, 全て選択, 全ページに入れる. The book starts on its
// leather cover, whose frames take no photo: every chosen photo goes to a
// spread (one spread added for those the spreads lack), the cover's frames
// stay as its data has them, empty, and the order prints every photo.
void OrderRoads::LeatherBookOrderedWithEveryPhoto(int bookType) {
  constexpr int kChosen = 6;
  PickerSeen seen;
  ASSERT_NO_FATAL_FAILURE(NewLeatherBook(bookType, kChosen, "applyAll", &seen));
  ASSERT_TRUE(seen.applied) << Shown();
  EXPECT_EQ(seen.page, LeatherCover()) << "a new leather book starts on its cover";
  EXPECT_EQ(seen.pageFreeFrames, 0) << "the cover's frames are no place for the photos";
  const QStringList cover = CoverPhotos();
  EXPECT_FALSE(cover.isEmpty()) << "the cover keeps the frames of its data";
  for (const QString& path : cover) EXPECT_TRUE(path.isEmpty()) << "a photo on the leather cover: " << path.toStdString();
  int onSpreads = 0;
  for (const auto& page : Editor().Pages())
    for (const auto& photo : page->m_ImageObjList)
      if (page->m_PageType == PAGETYPE_SPREAD && !photo->m_strPath.isEmpty()) ++onSpreads;
  EXPECT_EQ(onSpreads, kChosen);
  EXPECT_TRUE(PagesWithEmptyFrames().isEmpty()) << PagesWithEmptyFrames().join(u' ').toStdString();
  EXPECT_EQ(Shown(), "") << "nothing is left over";

  ASSERT_NO_FATAL_FAILURE(Save(QStringLiteral("Leather%1.wqk").arg(bookType)));
  ASSERT_TRUE(OrderedAsItStands()) << Shown() << LogTail();
  const std::vector<QImage> printed = PrintedPages();
  ASSERT_FALSE(printed.empty());
  for (int n = 0; n < kChosen; ++n) EXPECT_TRUE(Shows(printed, ChosenColour(n))) << "photo " << n << " is not printed";
}

TEST_F(OrderRoads, ANewA4LandscapeLeatherBookPrintsEveryChosenPhoto) { LeatherBookOrderedWithEveryPhoto(6); }
TEST_F(OrderRoads, ANewA4PortraitLeatherBookPrintsEveryChosenPhoto) { LeatherBookOrderedWithEveryPhoto(7); }

// The leather cover shown, every road that would place a photo on it is
// refused with text 435, once, in front, and nothing lands there: files
// dropped from the desktop, the selection panel's photos dropped onto it, the
// picker's このページに入れる (before it asks about photos used already). A
// copied photo pasted and a photo dragged onto its cell of the page strip
// land nowhere either, and nothing is said.
TEST_F(OrderRoads, NothingLandsOnALeatherCover) {
  PickerSeen seen;
  ASSERT_NO_FATAL_FAILURE(NewLeatherBook(6, 2, "applyAll", &seen));
  ASSERT_TRUE(seen.applied) << Shown();
  const QStringList emptyCover = CoverPhotos();
  ASSERT_FALSE(emptyCover.isEmpty());
  CCartItem* spread = ShowSpread(1);
  ASSERT_NE(spread, nullptr);
  CImageObj* photo = spread->m_ImageObjList.front().get();
  ASSERT_FALSE(photo->m_strPath.isEmpty());
  const QString images = GetDataPath(2) + QStringLiteral("/images");
  QStringList copies;
  const QString locked = LoadFormatString(435);
  // The cover shown, nothing told yet, the work copies as they stand.
  auto showCover = [&] {
    if (Editor().EditCartItem() != LeatherCover()) ASSERT_EQ(Editor().OnUserSelectPage(LeatherCover()), 0);
    QApplication::processEvents();
    copies = QDir(images).entryList(QDir::Files);
    m_prompter.Clear();
  };
  auto refusedOnce = [&](const char* road) {
    SCOPED_TRACE(road);
    ASSERT_EQ(m_prompter.Messages().size(), 1u) << Shown();
    EXPECT_EQ(m_prompter.Messages().front().text, locked);
    EXPECT_TRUE(m_prompter.Messages().front().style & ac::MB_TOPMOST);
    EXPECT_EQ(CoverPhotos(), emptyCover);
    EXPECT_EQ(QDir(images).entryList(QDir::Files), copies) << "no work copy is left";
    m_prompter.Clear();
  };
  auto refusedSilently = [&](const char* road) {
    SCOPED_TRACE(road);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(CoverPhotos(), emptyCover);
    EXPECT_EQ(QDir(images).entryList(QDir::Files), copies) << "no work copy is left";
  };

  // Files from the desktop.
  ASSERT_NO_FATAL_FAILURE(showCover());
  {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(WritePhoto(0)), QUrl::fromLocalFile(WritePhoto(1))});
    const RECT& f = Editor().Frame();
    QDropEvent drop(QPointF((f.left + f.right) / 2.0, (f.top + f.bottom) / 2.0), Qt::CopyAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    static_cast<QObject*>(m_view)->event(&drop);
  }
  refusedOnce("files dropped from the desktop");

  // The selection panel's photos.
  ASSERT_NO_FATAL_FAILURE(showCover());
  {
    const QPoint coverCentre((Editor().Frame().left + Editor().Frame().right) / 2,
                             (Editor().Frame().top + Editor().Frame().bottom) / 2);
    ac::PlaceRequest request;
    for (int n = 0; n < 2; ++n) {
      CPhotoItem item;
      item.Init(WritePhoto(n), QStringLiteral("IMG%1.jpg").arg(n), CPhotoItem::kLocal);
      request.selected.push_back(item);
    }
    request.drop = coverCentre;
    request.destFolder = images;
    const ac::PlaceOutcome outcome = ac::PlaceSelectedPhotos(m_view->PhotoPort(), request);
    EXPECT_TRUE(outcome.refused);
    EXPECT_EQ(outcome.added, 0);
  }
  refusedOnce("the selection panel's photos dropped");

  // A copied photo pasted.
  ShowSpread(1);
  m_view->setFocus();
  {
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    const RECT& r = photo->m_rtLayout;
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier,
                      QPoint(f.left + int((r.left + r.right) / 2 * z), f.top + int((r.top + r.bottom) / 2 * z)));
  }
  ASSERT_EQ(Editor().EditLayout(), photo);
  QTest::keyClick(m_view, Qt::Key_C, Qt::ControlModifier);
  ASSERT_NO_FATAL_FAILURE(showCover());
  m_view->setFocus();
  QTest::keyClick(m_view, Qt::Key_V, Qt::ControlModifier);
  QApplication::processEvents();
  refusedSilently("a copied photo pasted");

  // A photo dragged onto the cover's cell of the page strip.
  ASSERT_EQ(Editor().OnUserSelectPage(spread), 0);
  ac::test::EditorOf(m_view->Session()).SetEditLayout(photo);
  copies = QDir(images).entryList(QDir::Files);
  m_prompter.Clear();
  EXPECT_EQ(m_view->Session().DropObjectOnPage(LeatherCover(), false), 1);
  refusedSilently("a photo dragged onto the cover's cell");
  EXPECT_FALSE(photo->m_strPath.isEmpty()) << "the photo stays where it was";
  EXPECT_TRUE(std::any_of(spread->m_ImageObjList.begin(), spread->m_ImageObjList.end(),
                          [photo](const auto& obj) { return obj.get() == photo; }));

  // The picker's このページに入れる.
  ASSERT_NO_FATAL_FAILURE(showCover());
  PickerSeen page;
  ChooseAllLater(ChosenFolder(2, QStringLiteral("more")), 2, "applyPage", &page);
  m_view->Session().Placer().PhotoSelect(nullptr, nullptr);
  EXPECT_EQ(page.shown, 1);
  refusedOnce("the picker's このページに入れる");

  // The same with photos the book uses already: refused before the question
  // about using them again is asked (はい would be answered).
  ASSERT_NO_FATAL_FAILURE(showCover());
  PickerSeen used;
  ChooseAllLater(ChosenFolder(2), 2, "applyPage", &used);
  m_prompter.QueueAnswer(ac::IDYES);
  m_view->Session().Placer().PhotoSelect(nullptr, nullptr);
  EXPECT_EQ(used.shown, 1);
  refusedOnce("the picker's このページに入れる with used photos");
}

// Work saved by an earlier version, which let the fill put photos into a
// leather cover's frames, opened by the program started again (at 1600 x
// 1000): it opens with those photos kept in the cover's data (a change to
// another cover shows them), the page strip shows the leather as the new
// book's did; its cover copied as a page and pasted makes no spread; and it
// orders as it did, its spreads printed, nothing more, and no cover file sent.
TEST_F(OrderRoads, OlderWorkWithPhotosInALeatherCoversFramesOpensAndOrders) {
  PickerSeen seen;
  ASSERT_NO_FATAL_FAILURE(NewLeatherBook(6, 4, "applyAll", &seen));
  ASSERT_TRUE(seen.applied) << Shown();
  // The photos an earlier fill put there.
  CCartItem* cover = LeatherCover();
  ASSERT_FALSE(cover->m_ImageObjList.empty());
  const QString images = GetDataPath(2) + QStringLiteral("/images");
  int n = 0;
  for (const auto& frame : cover->m_ImageObjList) {
    const QString source = WritePhoto(10 + n);
    const QString copy = images + QStringLiteral("/cover%1.jpg").arg(n++);
    ASSERT_TRUE(QFile::copy(source, copy));
    const RECT& f = Editor().Frame();
    ASSERT_EQ(frame->SetBitmap(&Editor(), Editor().BookType(), Editor().CoverType(), copy, f.Width(), f.Height(), nullptr,
                               0, 1, cover->m_PageType, 0),
              1);
    frame->m_dwImageType = IMAGETYPE_PHOTO;
    frame->m_strFilePath = source;
  }
  const QStringList before = CoverPhotos();
  for (const QString& path : before) ASSERT_FALSE(path.isEmpty());
  Editor().SetModifyFlag(1);
  ASSERT_NO_FATAL_FAILURE(Save(QStringLiteral("Older.wqk")));
  m_view->Session().FinishThumbnails();
  const QImage leatherCell = m_view->Session().Thumbnails().front();
  ASSERT_FALSE(leatherCell.isNull());

  // The program started again at 1600 x 1000, 開く: the saved work.
  m_frame.reset();
  OpenFrame();
  m_frame->resize(1600, 1000);
  QApplication::processEvents();
  m_prompter.Clear();
  m_prompter.QueueFiles({m_dir.File(QStringLiteral("Older.wqk"))});
  m_frame->MainControlView()->OnBnClickedButtonLoad();
  ASSERT_EQ(Editor().CoverType(), ac::kCoverLeather) << Shown() << LogTail();
  ASSERT_EQ(LeatherCover()->m_ImageObjList.size(), size_t(before.size())) << "the cover's frames are kept";
  for (const auto& frame : LeatherCover()->m_ImageObjList)
    EXPECT_FALSE(frame->m_strPath.isEmpty()) << "the cover's photos stay in its data";
  // The page strip shows the leather cover as the new book's strip did.
  auto stripShowsLeather = [&] {
    const QImage& cell = m_view->Session().Thumbnails().front();
    if (cell.isNull()) return false;
    const QImage want = leatherCell.scaled(cell.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return ac::test::DiffRatio(cell.convertToFormat(want.format()), want, 40) < 0.1;
  };
  QElapsedTimer t;
  t.start();
  while (!stripShowsLeather() && t.elapsed() < 15000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(stripShowsLeather()) << "the opened leather cover's cell";

  // The cover copied as a page (ページコピー of its menu, Shift+Ctrl+C), then
  // pasted on a spread: nothing was copied, so no spread made of the cover's
  // frames and photos comes, and nothing more is printed.
  const std::size_t pages = Editor().Pages().size();
  const int spreads = int(std::count_if(Editor().Pages().begin(), Editor().Pages().end(),
                                        [](const auto& page) { return page->m_PageType == PAGETYPE_SPREAD; }));
  auto pageMiddle = [&] {
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    return QPoint(f.left + int(float(f.Width()) * z / 2), f.top + int(float(f.Height()) * z / 2));
  };
  if (Editor().EditCartItem() != LeatherCover()) ASSERT_EQ(Editor().OnUserSelectPage(LeatherCover()), 0);
  QApplication::processEvents();
  m_prompter.Clear();
  EXPECT_TRUE(ac::test::ChooseFromContextMenu(m_view, pageMiddle(), ac::kCmdPageCopy)) << "offered on the cover";
  m_view->setFocus();
  QTest::keyClick(m_view, Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
  ShowSpread(1);
  QApplication::processEvents();
  EXPECT_FALSE(ac::test::ChooseFromContextMenu(m_view, pageMiddle(), ac::kCmdPagePaste)) << "nothing to paste";
  m_view->setFocus();
  QTest::keyClick(m_view, Qt::Key_V, Qt::ShiftModifier | Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(Editor().Pages().size(), pages) << "no spread made of the cover";
  EXPECT_EQ(Shown(), "");

  ASSERT_TRUE(OrderedAsItStands()) << Shown() << LogTail();
  const std::set<std::string> sent = UploadedNames();
  for (const std::string& name : sent) EXPECT_EQ(name.find("cover_"), std::string::npos) << name;
  const std::vector<QImage> printed = PrintedPages();
  EXPECT_EQ(int(printed.size()), spreads) << "a page printed for each spread, none more";
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(Shows(printed, ChosenColour(k))) << "photo " << k << " is not printed";
}

// A saved work whose photo records' picture rectangles were damaged on the
// disk, each way on a JPEG photo and on a metafile photo: empty, written as
// nan and as text (both read as nothing), and from -2^30 to 2^30 wide (a
// width beyond an int). 開く in the program started again, then the order
// without a change of book: nothing is refused, each such photo is laid in
// its frame as its placement laid it, and every page and cover the service
// receives is the one the work printed before it was damaged -- each photo
// whole, its disc round where it was.
TEST_F(OrderRoads, DamagedPictureRectanglesAreLaidAgainAtTheOpenAndPrintAsPlaced) {
  const std::pair<const char*, const char*> damages[] = {
      {"empty", "0,0,0,0"},
      {"nan", "nan,nan,nan,nan"},
      {"text", "picture"},
      {"-2^30 to 2^30 wide", "-1073741824,100,1073741824,700"},
  };
  // a JPEG photo and a metafile photo a damage: IMG<2k>.jpg, IMG<2k+1>.emf
  m_metafilePhotos = {1, 3, 5, 7};
  m_discs = true;
  ASSERT_NO_FATAL_FAILURE(MakeBook(2));
  // The photos as placed: their work copies' names, frames and pictures.
  std::map<QString, std::pair<RECT, RECT>> placed;
  std::map<QString, ac::test::RecordAttributes> changes;
  std::map<QString, std::string> damageOf;
  for (const auto& page : Editor().Pages())
    for (const auto& photo : page->m_ImageObjList) {
      const QString source = QFileInfo(photo->m_strFilePath).completeBaseName();
      const int n = source.startsWith(QStringLiteral("IMG")) ? source.mid(3).toInt() : -1;
      if (n < 0 || n >= 2 * int(std::size(damages))) continue;
      const QString name = QFileInfo(photo->m_strPath).fileName();
      placed[name] = {photo->m_rtLayout, photo->m_rtImage};
      changes[name] = {{QStringLiteral("ImageRect"), QLatin1String(damages[n / 2].second)}};
      damageOf[name] = std::string(damages[n / 2].first) + (n % 2 ? ", metafile" : ", JPEG");
    }
  ASSERT_EQ(changes.size(), 2 * std::size(damages)) << "a photo a damage and kind";
  ASSERT_TRUE(OrderedAsItStands()) << Shown() << LogTail();
  const std::map<std::string, QImage> asPlaced = ReceivedPictures();
  ASSERT_FALSE(asPlaced.empty());

  const QString damaged = m_dir.File(QStringLiteral("Damaged.wqk"));
  ASSERT_TRUE(QFile::copy(m_dir.File(QStringLiteral("Roads.wqk")), damaged));
  ASSERT_NO_FATAL_FAILURE(
      ac::test::ChangeSavedAlbum(damaged, [&](QString& album) { ac::test::ChangePhotoRecords(album, changes); }));
  m_frame.reset();
  OpenWindow();
  m_prompter.Clear();
  m_prompter.QueueFiles({damaged});
  m_frame->MainControlView()->OnBnClickedButtonLoad();
  ASSERT_EQ(Editor().Document().FilePath().isEmpty(), false) << Shown() << LogTail();
  int laid = 0;
  for (const auto& page : Editor().Pages())
    for (const auto& photo : page->m_ImageObjList) {
      const auto was = placed.find(QFileInfo(photo->m_strPath).fileName());
      if (was == placed.end()) continue;
      SCOPED_TRACE(damageOf[was->first]);
      ++laid;
      // within a pixel's rounding of the placement's
      const auto near = [](const RECT& got, const RECT& want) {
        return std::abs(got.left - want.left) <= 2 && std::abs(got.top - want.top) <= 2 &&
               std::abs(got.right - want.right) <= 2 && std::abs(got.bottom - want.bottom) <= 2;
      };
      EXPECT_PRED2(near, photo->m_rtLayout, was->second.first) << "the frame";
      EXPECT_PRED2(near, photo->m_rtImage, was->second.second) << "the picture";
    }
  EXPECT_EQ(laid, int(placed.size())) << "every damaged photo opened";

  ASSERT_TRUE(OrderedAsItStands()) << Shown() << LogTail();
  EXPECT_TRUE(Refusal().isEmpty()) << Refusal().toStdString();
  const std::map<std::string, QImage> printed = ReceivedPictures();
  ASSERT_EQ(printed.size(), asPlaced.size());
  for (const auto& [name, want] : asPlaced) {
    SCOPED_TRACE(name);
    const auto got = printed.find(name);
    ASSERT_NE(got, printed.end()) << "received";
    ASSERT_EQ(got->second.size(), want.size());
    EXPECT_LT(ac::test::DiffRatio(got->second, want, 40), 0.002) << "as the work printed before";
  }
}

// A desktop's end (a logout, a shutdown: SIGTERM) inside a long step of the
// book's roads, through the real main window run as a child of the test:
// inside the save's steps, inside the order's composition before anything
// went up, and inside its uploads. The program ends within three seconds,
// a second SIGTERM waiting on nothing, no question shown or taken as an
// answer; the order registers nothing; the next start offers exactly the
// work that was not saved.
class OrderRoadsEndedByTheDesktop : public OrderRoads {
protected:
  void SetUp() override {
    if (ac::test::DesktopEndRoad().isEmpty()) GTEST_SKIP() << "started by OrderRoads.ADesktopEnd* only";
    ac::test::AdoptTheTestsFolders();
    OrderRoads::SetUp();
    m_service.SetAccessLog(AccessLog().toStdString());
  }
  static QString AccessLog() { return ac::test::DesktopEndFolder() + QStringLiteral("/service.log"); }
};

// The child: the road the test named, then the signal at its moment.
TEST_F(OrderRoadsEndedByTheDesktop, GoesDownItsRoad) {
  const QString road = ac::test::DesktopEndRoad();
  // the composition's question, the save's report
  ac::test::RealBoxesFor<ac::ScriptedPrompter> prompter({ac::LoadStringResource(291), QStringLiteral("編集データを保存しました")});
  if (road.startsWith(QLatin1String("save"))) {
    // a book with its photos, never saved: the save is the road
    ChangeKnownParams([](ST_DEFAULT_PARAM& p) { ac::test::SetShortSoftCoverBook(p); });
    ASSERT_NE(m_outer->InitData(false), 0);
    ASSERT_NO_FATAL_FAILURE(FillFrames());
    ASSERT_NE(Editor().ModifyFlag(), 0);
    ac::SetPrompter(&prompter);
    prompter.QueueFiles({ac::test::DesktopEndFolder() + QStringLiteral("/Saved.wqk")});
    // at the save's first moments, as its file is named, or once its steps show
    if (road == QLatin1String("save"))
      prompter.termAtFiles = true;
    else
      ac::test::TermWhen([] { return ac::test::ShownWindow<CProgressDlg>() != nullptr; }, m_frame.get());
    QTest::keyClick(m_outer, Qt::Key_S, Qt::ControlModifier);
  } else if (road == QLatin1String("change-book")) {
    // the saved book changed to SQ21 with a hard cover: the signal right as the chooser's OK starts the change
    // (sent by the chooser's own OK: a watch that polls for the chooser could
    // miss it shown and closed between two of its looks)
    ASSERT_NO_FATAL_FAILURE(MakeBook());
    ac::SetPrompter(&prompter);
    WhenChooserShows([](CBookDlg* dlg) {
      EXPECT_TRUE(dlg->Choose(15, 5)) << "not offered: kind 15, book type 5";
      dlg->OnBnClickedOk();
      ac::test::TermNow();
    });
    m_frame->MainControlView()->OnBnClickedButtonBook(0);
  } else {
    ASSERT_NO_FATAL_FAILURE(MakeBook());
    ac::SetPrompter(&prompter);
    const bool uploads = road == QLatin1String("upload");
    ac::test::TermWhen(
        [uploads] {
          return ac::test::ShownWindow<CCompositionDlg>() &&
                 (!uploads || ac::test::ReadFile(AccessLog()).contains(kUpload.c_str()));
        },
        m_frame.get());
    Order();
  }
  // A road that returned to the window ends with it.
  (void)ac::test::WaitFor([&] { return !m_frame->isVisible(); }, 60000);
  ac::test::Mark(ac::test::DesktopEndMark(), m_frame->isVisible() ? "open" : "closed");
  ::_exit(0);
}

TEST_F(OrderRoads, ADesktopEndInsideASaveOrAnOrderEndsAtOnceAndKeepsExactlyTheUnsavedWork) {
  struct Case {
    const char* road;
    int secondAfterMs;  // a second SIGTERM this long after the first; -1: none
  };
  const Case cases[] = {{"save", -1},        {"save", 100},       {"save-steps", -1}, {"composition", -1},
                        {"composition", 100}, {"upload", -1},      {"upload", 100},    {"change-book", -1}};
  const QString folder = m_dir.File(QStringLiteral("ended"));
  const QString work = GetDataPath(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.road) + (c.secondAfterMs >= 0 ? ", a second signal" : ""));
    m_frame.reset();  // the child is the program now
    ClearWork();
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const ac::test::DesktopEndRun run = ac::test::RunToTheDesktopEnd(
        QStringLiteral("OrderRoadsEndedByTheDesktop.*"), QString::fromLatin1(c.road), m_dir.File(QStringLiteral("mark")),
        folder, c.secondAfterMs);
    ASSERT_TRUE(run.termed) << "the road never reached its moment: " << run.marks.toStdString() << "\n" << LogTail();
    EXPECT_GE(run.endMs, 0) << "the program did not end";
    EXPECT_LE(run.endMs, ac::test::kDesktopEndBoundMs);
    const QByteArray served = ac::test::ReadFile(folder + QStringLiteral("/service.log"));
    EXPECT_FALSE(served.contains(kRegistration.c_str())) << "registered:\n" << served.toStdString();
    if (std::string(c.road) == "upload")
      EXPECT_TRUE(served.contains(kUpload.c_str())) << "the signal came inside the uploads";
    // Exactly the unsaved work is offered: a save that went through leaves
    // nothing to offer, one that stopped leaves the work.
    const bool saved = QFileInfo(folder + QStringLiteral("/Saved.wqk")).size() > 0;
    const bool offered = ac::LoadLocalWorkData(work);
    const QString road = QString::fromLatin1(c.road);
    if (road.startsWith(QLatin1String("save"))) {
      EXPECT_NE(saved, offered) << "saved " << saved << ", offered " << offered;
    } else if (road == QLatin1String("change-book")) {
      EXPECT_TRUE(offered) << "the changed book was not saved";
      EXPECT_TRUE(ac::test::ReadFile(work + QStringLiteral("/Parameter.xml")).contains("<BookType>5</BookType>"))
          << "the work offered is the book changed to";
    } else {
      EXPECT_FALSE(offered) << "the book was saved before the order";
    }
  }
}
}  // namespace

// The order's check reads every printed picture before anything is sent: a
// stamp whose file was cut short, a photo placed as a metafile whose picture
// record is cut and a photo whose work copy is damaged each stop the order
// before any file goes up, named as the customer knows them (the stamp's
// name, the photo's own file, never our work copy) with their pages, the
// book kept. Put back whole, the same metafile photo and stamp are ordered.
TEST_F(OrderRoads, BrokenStampsAndMetafilePhotosStopTheOrderBeforeAnythingIsSent) {
  m_metafilePhotos = {3};
  ASSERT_NO_FATAL_FAILURE(MakeBook());
  // The photos as placed: the metafile one and a JPEG one, by their own files.
  CImageObj* metafile = nullptr;
  CImageObj* jpeg = nullptr;
  for (const auto& page : Editor().Pages())
    for (const auto& photo : page->m_ImageObjList) {
      if (photo->m_strFilePath.endsWith(QStringLiteral("IMG3.emf"))) metafile = photo.get();
      if (photo->m_strFilePath.endsWith(QStringLiteral("IMG5.jpg"))) jpeg = photo.get();
    }
  ASSERT_NE(metafile, nullptr);
  ASSERT_NE(jpeg, nullptr);
  ASSERT_NE(metafile->m_strPath, metafile->m_strFilePath) << "the photo is the book's work copy";
  // The cat stamp on the second spread, from the stamp folder as the panel places it.
  const QString stampPath = GetDataPath(4) + QStringLiteral("/animal01.emf");
  QDir().mkpath(GetDataPath(4));
  const QByteArray stampBytes =
      ac::test::ReadFile(ac::test::FixturePath(QStringLiteral("service/photobook/xml/Image/animal01.emf")));
  ASSERT_TRUE(ac::test::WriteFile(stampPath, stampBytes));
  CCartItem* second = ShowSpread(2);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(Editor().EditCartItem(), second);
  ST_XML_FILE cat;
  cat.strName = QStringLiteral("animal01.emf");
  cat.dwType = 1;
  ASSERT_EQ(m_view->Session().OnUserAddClipArtImage(0u, &cat, 1), 1);
  ASSERT_EQ(second->m_ClipArtList.size(), 1u);
  const CImageObj* stamp = static_cast<const CImageObj*>(second->m_ClipArtList.front().get());
  QApplication::processEvents();
  ASSERT_NO_FATAL_FAILURE(Save(QStringLiteral("Roads.wqk")));

  // The stamp's file cut at half, the metafile photo's record cut, the JPEG's work copy damaged.
  ASSERT_TRUE(ac::test::WriteFile(stampPath, stampBytes.left(stampBytes.size() / 2)));
  const QByteArray metafileWhole = ac::test::ReadFile(metafile->m_strPath);
  ASSERT_TRUE(ac::test::WriteFile(metafile->m_strPath, MetafilePhoto(true)));
  const QByteArray jpegWhole = ac::test::ReadFile(jpeg->m_strPath);
  ASSERT_TRUE(ac::test::WriteFile(jpeg->m_strPath, jpegWhole.left(jpegWhole.size() / 2)));
  const size_t pages = Editor().Pages().size();
  const QString refusal = OrderRefusedBeforeSending();
  const QString workCopy = QFileInfo(jpeg->m_strPath).fileName();
  ASSERT_FALSE(refusal.isEmpty()) << Shown();
  for (const auto& [name, obj] : {std::pair{QStringLiteral("animal01.emf"), stamp},
                                  std::pair{QStringLiteral("IMG3.emf"), static_cast<const CImageObj*>(metafile)},
                                  std::pair{QStringLiteral("IMG5.jpg"), static_cast<const CImageObj*>(jpeg)}}) {
    const QString line = QStringLiteral("「%1」　%2 %3").arg(name, ac::LoadStringResource(445), PageOf(obj));
    EXPECT_TRUE(refusal.contains(line)) << line.toStdString() << "\n" << refusal.toStdString();
  }
  EXPECT_FALSE(refusal.contains(workCopy)) << refusal.toStdString();
  for (const char* foreign : {"Error301", "サポートセンター", "/"})
    EXPECT_FALSE(refusal.contains(QString::fromUtf8(foreign))) << foreign << "\n" << refusal.toStdString();
  EXPECT_NE(metafile->State(), ac::PictureState::Whole);
  EXPECT_NE(stamp->State(), ac::PictureState::Whole);
  EXPECT_EQ(Editor().Pages().size(), pages) << "the book is kept";
  EXPECT_EQ(second->m_ClipArtList.size(), 1u) << "the stamp stays on its page";

  // Put back whole: the metafile photo and the stamp go up with the book.
  ASSERT_TRUE(ac::test::WriteFile(stampPath, stampBytes));
  ASSERT_TRUE(ac::test::WriteFile(metafile->m_strPath, metafileWhole));
  ASSERT_TRUE(ac::test::WriteFile(jpeg->m_strPath, jpegWhole));
  ASSERT_NO_FATAL_FAILURE(OrderOnceTheServiceAnswers());
  EXPECT_EQ(Requests(kRegistration).size(), 1u);
  EXPECT_EQ(metafile->State(), ac::PictureState::Whole);
  EXPECT_EQ(stamp->State(), ac::PictureState::Whole);
}

// A stamp and a clip art metafile placed whole, then damaged where the
// check's reduced read did not look: the stamp's file and the metafile's
// picture record each lose their IEND chunk (every row still there). The
// print reads them whole and would refuse them half-way through the order;
// the check refuses them first, named, and nothing reaches the service.
TEST_F(OrderRoads, PicturesWithoutTheirEndStopTheOrderBeforeAnythingIsSent) {
  ASSERT_NO_FATAL_FAILURE(MakeBook());
  QDir().mkpath(GetDataPath(4));
  const QByteArray png = ac::test::FlatPng(400, 300, QColor(200, 40, 90));
  const QByteArray emf = ac::test::EmfBuilder(400, 300).stretchPictureFile(0, 0, 400, 300, 400, 300, 5, png).done();
  const QString stampPath = GetDataPath(4) + QStringLiteral("/heart01.png");
  const QString metafilePath = GetDataPath(4) + QStringLiteral("/ribbon01.emf");
  ASSERT_TRUE(ac::test::WriteFile(stampPath, png));
  ASSERT_TRUE(ac::test::WriteFile(metafilePath, emf));
  CCartItem* second = ShowSpread(2);
  ASSERT_NE(second, nullptr);
  for (const QString& name : {QStringLiteral("heart01.png"), QStringLiteral("ribbon01.emf")}) {
    ST_XML_FILE file;
    file.strName = name;
    file.dwType = 1;
    ASSERT_EQ(m_view->Session().OnUserAddClipArtImage(0u, &file, 1), 1) << name.toStdString();
  }
  ASSERT_EQ(second->m_ClipArtList.size(), 2u);
  QApplication::processEvents();
  ASSERT_NO_FATAL_FAILURE(Save(QStringLiteral("Roads.wqk")));

  const QByteArray noEnd = png.left(png.size() - 12);
  ASSERT_TRUE(ac::test::WriteFile(stampPath, noEnd));
  ASSERT_TRUE(ac::test::WriteFile(
      metafilePath, ac::test::EmfBuilder(400, 300).stretchPictureFile(0, 0, 400, 300, 400, 300, 5, noEnd).done()));
  const QString refusal = OrderRefusedBeforeSending();
  ASSERT_FALSE(refusal.isEmpty()) << Shown();
  for (const auto& clip : second->m_ClipArtList) {
    const auto* obj = static_cast<const CImageObj*>(clip.get());
    const QString line = QStringLiteral("「%1」　%2 %3")
                             .arg(QFileInfo(obj->m_strPath).fileName(), ac::LoadStringResource(445), PageOf(obj));
    EXPECT_TRUE(refusal.contains(line)) << line.toStdString() << "\n" << refusal.toStdString();
    EXPECT_NE(obj->State(), ac::PictureState::Whole);
  }
  EXPECT_EQ(Shown().find("Error301"), std::string::npos) << Shown();
}

// Work copies as a hostile or damaged disk leaves them: random bytes under a
// PNG photo's name, a metafile photo whose header's bounds give 0 x 0
// pixels, one whose frame gives 65535 x 65535, one cut to its first 20
// bytes. The print could draw none of them (the composition would stop at
// its page after the pages before it went up): the order's check refuses
// them all before anything is sent, each named once, by the customer's
// file, with its pages, in the one box.
TEST_F(OrderRoads, FilesThePrintCannotDrawStopTheOrderBeforeAnythingIsSent) {
  m_pngPhotos = {1};
  m_metafilePhotos = {2, 3, 4};
  ASSERT_NO_FATAL_FAILURE(MakeBook());
  std::map<int, CImageObj*> photoOf;
  for (const auto& page : Editor().Pages())
    for (const auto& photo : page->m_ImageObjList)
      for (int n = 1; n <= 4; ++n)
        if (QFileInfo(photo->m_strFilePath).completeBaseName() == QStringLiteral("IMG%1").arg(n))
          photoOf[n] = photo.get();
  ASSERT_EQ(photoOf.size(), 4u);
  const auto put = [](QByteArray bytes, int at, std::initializer_list<qint32> values) {
    for (const qint32 v : values) {
      std::memcpy(bytes.data() + at, &v, 4);
      at += 4;
    }
    return bytes;
  };
  QByteArray noise(2800, '\0');
  for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + (i >> 3) * 31) & 0xFF);
  const QByteArray whole = MetafilePhoto(false);
  const std::map<int, QByteArray> damaged{
      {1, noise},
      {2, put(whole, 8, {0, 0, -1, -1})},             // bounds: 0 x 0 pixels
      {3, put(whole, 24, {0, 0, 655350, 655350})},    // frame: 65535 x 65535 pixels
      {4, whole.left(20)},
  };
  for (const auto& [n, bytes] : damaged) {
    ASSERT_NE(photoOf[n]->m_strPath, photoOf[n]->m_strFilePath) << "the photo is the book's work copy";
    ASSERT_TRUE(ac::test::WriteFile(photoOf[n]->m_strPath, bytes));
  }
  const QString refusal = OrderRefusedBeforeSending();
  ASSERT_FALSE(refusal.isEmpty()) << Shown();
  for (const auto& [n, photo] : photoOf) {
    const QString line = QStringLiteral("「%1」　%2 %3")
                             .arg(QFileInfo(photo->m_strFilePath).fileName(), ac::LoadStringResource(445), PageOf(photo));
    EXPECT_EQ(refusal.count(line), 1) << line.toStdString() << "\n" << refusal.toStdString();
    EXPECT_NE(photo->State(), ac::PictureState::Whole) << n;
  }
}

// The order's check judges the files on the worker pool while the
// application's thread waits for it. With the program's own message boxes,
// photos whose work copies are too large to check and an empty work copy
// among whole ones are told by nobody on the pool (a box asked for there
// would wait for the thread that waits for the pool): the check returns,
// and one box names each of them by the customer's own file, with its pages.
TEST_F(OrderRoads, TheChecksWorkersShowNothingAndOneBoxNamesEveryBrokenPhoto) {
  ASSERT_NO_FATAL_FAILURE(MakeBook());
  std::vector<CImageObj*> photos;
  for (const auto& page : Editor().Pages())
    for (const auto& photo : page->m_ImageObjList)
      if (!photo->m_strPath.isEmpty()) photos.push_back(photo.get());
  ASSERT_GE(photos.size(), 6u);
  // Two work copies whose decode needs more than the budget holds, one empty.
  const QByteArray large = ac::test::MakeJpeg(ac::test::JpegShape{.width = 1024, .height = 1024, .progressive = true});
  const std::vector<CImageObj*> broken{photos[1], photos[3], photos[4]};
  ASSERT_TRUE(ac::test::WriteFile(photos[1]->m_strPath, large));
  ASSERT_TRUE(ac::test::WriteFile(photos[3]->m_strPath, large));
  ASSERT_TRUE(ac::test::WriteFile(photos[4]->m_strPath, QByteArray()));
  m_service.ClearRequests();

  // Every box of the program's prompter, as the customer meets it: read, then OK.
  ac::WidgetPrompter boxes(m_frame.get());
  ac::SetPrompter(&boxes);
  QStringList seen;
  QTimer answer;
  answer.setInterval(50);
  QObject::connect(&answer, &QTimer::timeout, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->buttons().isEmpty()) return;
    seen << box->text();
    QAbstractButton* ok = box->buttons().front();
    QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
  });
  answer.start();
  // A check that never returns ends the program with a word, not at the run's time limit.
  std::mutex mutex;
  std::condition_variable returned;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!returned.wait_for(lock, std::chrono::seconds(120), [&] { return done; })) {
      std::fprintf(stderr, "the order's check never returned\n");
      std::_Exit(3);
    }
  });
  ac::SetDecodeBudgetForTesting(1 << 20);
  const bool composed =
      m_view->Session().Road().Compose(m_dir.File(QStringLiteral("composed")), ac::OrderRoadContext());
  ac::SetDecodeBudgetForTesting(0);
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  returned.notify_all();
  watchdog.join();
  answer.stop();
  ac::SetPrompter(&m_prompter);

  EXPECT_FALSE(composed);
  EXPECT_TRUE(Requests(kUpload).empty());
  ASSERT_EQ(seen.size(), 1) << seen.join(QStringLiteral("\n----\n")).toStdString();
  const QString& box = seen.front();
  for (const CImageObj* photo : broken) {
    const QString line = QStringLiteral("「%1」　%2 %3")
                             .arg(QFileInfo(photo->m_strFilePath).fileName(), ac::LoadStringResource(445), PageOf(photo));
    EXPECT_TRUE(box.contains(line)) << line.toStdString() << "\n" << box.toStdString();
    EXPECT_FALSE(box.contains(QFileInfo(photo->m_strPath).fileName())) << "the work copy's name is ours";
  }
  EXPECT_EQ(photos[1]->State(), ac::PictureState::TooLarge);
  EXPECT_EQ(photos[3]->State(), ac::PictureState::TooLarge);
  EXPECT_NE(photos[4]->State(), ac::PictureState::Whole);
  EXPECT_EQ(photos[0]->State(), ac::PictureState::Whole);
}

namespace {

// Every road that leaves the page as it stands, taken straight from the
// in-place editor: words typed into a text of saved work, nothing else
// changed. The words are an edit of their own wherever the road goes: 開く
// and ブック変更 ask about them as about any change (はい saves them, いいえ
// goes on without saving them), 注文する saves them before its pictures, so
// that the saved work and the order's album XML hold what is printed; a
// model album, the preview and another page meet them recorded; and no
// editor is left over the page or over another work.
enum class PlaceRoad { Open, Order, ChangeBook, ModelAlbum, Preview, NextPage };
struct PlaceRoadCase {
  const char* name;
  PlaceRoad road;
  int answer;  // to the road's save question (0: it asks none)
};
const PlaceRoadCase kPlaceRoadCases[] = {
    {"OpenYes", PlaceRoad::Open, ac::IDYES},
    {"OpenNo", PlaceRoad::Open, ac::IDNO},
    {"Order", PlaceRoad::Order, 0},
    {"ChangeBookYes", PlaceRoad::ChangeBook, ac::IDYES},
    {"ChangeBookNo", PlaceRoad::ChangeBook, ac::IDNO},
    {"ModelAlbum", PlaceRoad::ModelAlbum, 0},
    {"Preview", PlaceRoad::Preview, 0},
    {"NextPage", PlaceRoad::NextPage, 0},
};
void PrintTo(const PlaceRoadCase& c, std::ostream* os) { *os << c.name; }

// Answers each box whose text begins as one of answers does with its
// answer, every other as the scripted prompter does; every box is kept.
class AnswerByText : public ac::ScriptedPrompter {
public:
  std::vector<std::pair<QString, int>> answers;
  int MessageBox(const QString& text, const QString& caption, unsigned style) override {
    const int scripted = ScriptedPrompter::MessageBox(text, caption, style);
    for (const auto& [head, answer] : answers)
      if (text.startsWith(head)) return answer;
    return scripted;
  }
  int Count(const QString& head) const {
    int n = 0;
    for (const auto& m : Messages()) n += m.text.startsWith(head) ? 1 : 0;
    return n;
  }
};

class WordsTypedInPlace : public OrderRoads, public testing::WithParamInterface<PlaceRoadCase> {
protected:
  void TearDown() override {
    ac::SetPrompter(&m_prompter);
    OrderRoads::TearDown();
  }
  // The plain words of the first text of the first spread; empty without one.
  QString FirstSpreadWords() {
    for (const auto& page : Editor().Pages()) {
      if (page->m_PageType != PAGETYPE_SPREAD || page->m_TextObjList.empty()) continue;
      CRichEditCtrlEx engine;
      engine.SetRTF(page->m_TextObjList.front()->m_strRTF);
      return engine.GetWindowText();
    }
    return {};
  }
  // The ordered book with 「Hello」 on its first spread, saved as Hello.wqk
  // (Roads.wqk holds it without the text); then, in text mode, the text
  // clicked and clicked again and 「 World」 typed at its end.
  void TypeWorldInPlace() {
    ASSERT_NO_FATAL_FAILURE(MakeBook());
    CCartItem* spread = ShowSpread(1);
    ASSERT_TRUE(spread);
    ASSERT_NE(m_view->Session().AddTextObject(QStringLiteral("Hello"), ac::DefaultTextFace(), 24, 0, 0, false, false,
                                              false, false),
              nullptr);
    m_view->Session().ReleaseSelect();
    QTest::mouseClick(m_frame->MainControlView()->Button(ac::IDC_RADIO_TEXTEDIT), Qt::LeftButton);
    // Clicked where the text stands now (the text panel that the first click
    // shows may move the page).
    const auto clickText = [&] {
      QApplication::processEvents();
      const RECT& r = spread->m_TextObjList.front()->m_rtText;
      const RECT& frame = Editor().Frame();
      const float z = Editor().GetZoom();
      QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier,
                        QPoint(frame.left + int(float(r.left + r.right) / 2 * z),
                               frame.top + int(float(r.top + r.bottom) / 2 * z)));
    };
    // (The first click on the text added settles it: saved with it.)
    clickText();
    ASSERT_NO_FATAL_FAILURE(Save(QStringLiteral("Hello.wqk")));
    clickText();
    ASSERT_EQ(Editor().EditText(), spread->m_TextObjList.front().get()) << "the first click selects the text";
    clickText();
    ASSERT_TRUE(ac::test::WaitFor([&] { return m_view->IsTextEditorVisible(); }, 10000)) << "the in-place editor opened";
    CRichEditCtrlExWnd* editor = m_view->TextEditor().Control();
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral(" World"));
    ASSERT_EQ(editor->GetRTF(SF_TEXT), QStringLiteral("Hello World"));
    ASSERT_EQ(Editor().ModifyFlag(), 0) << "the words are still being typed";
  }
  // Clicks a tool bar button, whose road may hold modal windows: back when it is over.
  void ClickTool(int id) {
    CxSkinButton* button = m_frame->MainControlView()->Button(id);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    QApplication::processEvents();
  }
  // The preview closes as soon as it shows.
  void ClosePreviewWhenShown(bool* shown) {
    m_closePreview = [this, shown] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* preview = qobject_cast<CPreviewDlg*>(w); preview && preview->isVisible()) {
          *shown = true;
          preview->reject();
          return;
        }
      QTimer::singleShot(100, m_closePreview);
    };
    QTimer::singleShot(100, m_closePreview);
  }
  std::function<void()> m_closePreview;
};

TEST_P(WordsTypedInPlace, AreAnEditOnEveryRoad) {
  const PlaceRoadCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(TypeWorldInPlace());
  const QString typed = m_dir.File(QStringLiteral("Typed.wqk"));
  const QString saveQuestion = LoadFormatString(231);
  AnswerByText prompter;
  prompter.answers = {{saveQuestion, c.answer}, {ac::LoadStringResource(64300).left(12), ac::IDCANCEL}};
  prompter.QueueFiles({typed});  // the save's dialog, where one is asked
  ac::SetPrompter(&prompter);
  Answers().open.chooseFile = [this](const QString&) { return m_dir.File(QStringLiteral("Roads.wqk")); };

  switch (c.road) {
    case PlaceRoad::Open: {
      ASSERT_NO_FATAL_FAILURE(ClickTool(ac::IDC_BUTTON_LOAD));
      ASSERT_EQ(Answers().opened, 1) << "the other work opened\n" << LogTail();
      EXPECT_EQ(prompter.Count(saveQuestion), 1) << "the words are asked about";
      EXPECT_TRUE(FirstSpreadWords().isEmpty()) << "the other work shows its own first spread";
      EXPECT_EQ(QFileInfo::exists(typed), c.answer == ac::IDYES);
      if (c.answer == ac::IDYES) {
        // The saved work holds the words.
        Answers().open.chooseFile = [typed](const QString&) { return typed; };
        ASSERT_EQ(m_view->Session().LoadXML(), 1);
        EXPECT_EQ(FirstSpreadWords(), QStringLiteral("Hello World"));
      }
      break;
    }
    case PlaceRoad::Order: {
      m_service.SetUploadFolder(m_dir.File("uploads").toStdString());
      ac::test::BrowserCatcher browser;
      for (int attempt = 0; attempt < 2 && !Editor().MakeBookDone(); ++attempt)
        ASSERT_NO_FATAL_FAILURE(ClickTool(ac::IDC_BUTTON_MAKEBOOK));
      ASSERT_EQ(Editor().MakeBookDone(), 1) << LogTail();
      // The order saved the words first, and the album XML it sent and the
      // one it keeps hold them.
      ASSERT_TRUE(QFileInfo::exists(typed)) << "the words were saved before the order";
      const QString session = Params().m_strNewSessionID;
      const QByteArray sent = ac::test::ReadFile(m_dir.File("uploads/" + session + "/albumcraft_" + session + ".xml"));
      ASSERT_FALSE(sent.isEmpty());
      EXPECT_TRUE(sent.contains("World")) << sent.toStdString();
      const QByteArray kept = ac::test::ReadFile(GetDataPath(3) + QStringLiteral("/albumcraft.xml"));
      EXPECT_TRUE(kept.contains("World")) << "the ordered work kept holds the words";
      EXPECT_EQ(FirstSpreadWords(), QStringLiteral("Hello World"));
      break;
    }
    case PlaceRoad::ChangeBook: {
      ChooseBookLater(1, 14);
      ASSERT_NO_FATAL_FAILURE(ClickTool(ac::IDC_BUTTON_BOOK));
      EXPECT_EQ(Params().m_dwBookType, 1u) << "the book changed";
      EXPECT_EQ(prompter.Count(saveQuestion), 1) << "the words are asked about";
      EXPECT_EQ(QFileInfo::exists(typed), c.answer == ac::IDYES);
      EXPECT_EQ(FirstSpreadWords(), QStringLiteral("Hello World")) << "the changed book keeps its album";
      break;
    }
    case PlaceRoad::ModelAlbum: {
      ASSERT_NO_FATAL_FAILURE(UseAModelAlbum());
      EXPECT_EQ(prompter.Count(ac::LoadStringResource(64300).left(12)), 1) << "the text is not dropped unasked";
      EXPECT_EQ(FirstSpreadWords(), QStringLiteral("Hello World"));
      EXPECT_EQ(Editor().ModifyFlag(), 1) << "the words are an edit";
      break;
    }
    case PlaceRoad::Preview: {
      bool shown = false;
      ClosePreviewWhenShown(&shown);
      ASSERT_NO_FATAL_FAILURE(ClickTool(ac::IDC_BUTTON_PREVIEW));
      EXPECT_TRUE(shown);
      EXPECT_EQ(FirstSpreadWords(), QStringLiteral("Hello World"));
      EXPECT_EQ(Editor().ModifyFlag(), 1) << "the words are an edit";
      break;
    }
    case PlaceRoad::NextPage: {
      CCartItem* first = Editor().EditCartItem();
      QTest::mouseClick(m_view->PageButtons().Next(), Qt::LeftButton);
      QApplication::processEvents();
      EXPECT_NE(Editor().EditCartItem(), first) << "the next page shows";
      EXPECT_EQ(FirstSpreadWords(), QStringLiteral("Hello World"));
      EXPECT_EQ(Editor().ModifyFlag(), 1) << "the words are an edit";
      EXPECT_TRUE(Editor().CanUndo());
      break;
    }
  }
  EXPECT_FALSE(m_view->IsTextEditorVisible()) << "no editor is left over the page";
}

INSTANTIATE_TEST_SUITE_P(Roads, WordsTypedInPlace, testing::ValuesIn(kPlaceRoadCases),
                         [](const testing::TestParamInfo<PlaceRoadCase>& info) { return std::string(info.param.name); });

}  // namespace

// A saved work whose page objects' frames were damaged on the disk, each way
// -- empty, written as nan and as text (read as nothing), -2^30 to 2^30 wide
// (beyond an int), far off the page, a few page heights below it, wholly
// beside it -- on a JPEG photo, a metafile photo, a stamp, a QR code and a
// text, and photos whose mask windows were damaged (-2^31 to 2^31, nan,
// beyond their picture). 開く in the program started again, then the order without a
// change of book: nothing refused and nothing lost, each damaged object on
// its page as a new one of its kind is placed (a photo in its picture's
// proportions, a sixth of the page across at most, a stamp the size its
// placement gives it, a code its symbol's, a text its words') and selected
// by a click on it, each masked photo's window its mask's whole, each photo
// printed; the sound objects where they were.
TEST_F(OrderRoads, FramesNoPageHoldsAreLaidAgainAtTheOpenAndOrdered) {
  struct Damage {
    const char* name;
    const char* rect;                // a picture's or a code's LayoutRect
    const char *left, *top, *w, *h;  // a text's
  };
  const Damage damages[] = {
      {"empty", "0,0,0,0", "0", "0", "0", "0"},
      {"nan", "nan,nan,nan,nan", "nan", "nan", "nan", "nan"},
      {"text", "frame", "left", "top", "width", "height"},
      {"-2^30 to 2^30 wide", "-1073741824,100,1073741824,700", "-1073741824", "100", "2147483648", "600"},
      {"far off the page", "1000000,1000000,1000600,1000600", "1000000", "1000000", "600", "200"},
      {"a few page heights down", "100,12000,700,12600", "100", "12639", "600", "200"},
      {"wholly beside the page", "30000,100,30600,700", "30000", "100", "600", "200"},
  };
  const std::size_t n = std::size(damages);
  // mask windows damaged: each on a photo of its own, after those above
  const char* const maskDamages[] = {"-2147483648,-2147483648,2147483647,2147483647", "nan,nan,nan,nan",
                                     "0,0,800,800"};
  const std::size_t masks = std::size(maskDamages);
  ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
  // a JPEG photo and a metafile photo a damage: IMG<2k>.jpg, IMG<2k+1>.emf
  m_metafilePhotos.clear();
  for (std::size_t k = 0; k < n; ++k) m_metafilePhotos.insert(int(2 * k + 1));
  ASSERT_NO_FATAL_FAILURE(MakeBook(int(2 * n + masks)));
  // On the first spread a stamp, a QR code and a text a damage, and one of
  // each more that stays sound, as the customer adds them.
  CCartItem* spread = ShowSpread(1);
  ASSERT_NE(spread, nullptr);
  QDir().mkpath(GetDataPath(4));
  ASSERT_TRUE(ac::test::WriteFile(
      GetDataPath(4) + QStringLiteral("/animal01.emf"),
      ac::test::ReadFile(ac::test::FixturePath(QStringLiteral("service/photobook/xml/Image/animal01.emf")))));
  ST_XML_FILE cat;
  cat.strName = QStringLiteral("animal01.emf");
  cat.dwType = 1;
  for (std::size_t i = 0; i <= n; ++i) {
    ASSERT_EQ(m_view->Session().OnUserAddClipArtImage(0u, &cat, 1), 1);
    ASSERT_NE(m_view->Session().AddQRCode(QStringLiteral("https://example.com/%1").arg(i)), nullptr);
    ASSERT_NE(m_view->Session().AddTextObject(QStringLiteral("Words %1").arg(i), ac::DefaultTextFace(), 24, 0, 0,
                                              false, false, false, false),
              nullptr);
    m_view->Session().ReleaseSelect();
  }
  QApplication::processEvents();
  ASSERT_NO_FATAL_FAILURE(Save(QStringLiteral("Roads.wqk")));
  // Every object as saved, by page and kind; the damaged ones named.
  struct Saved {
    std::vector<RECT> frames, pictures, stamps, codes, texts;
  };
  const auto state = [this] {
    std::vector<Saved> pages;
    for (const auto& page : Editor().Pages()) {
      Saved s;
      for (const auto& photo : page->m_ImageObjList) s.frames.push_back(photo->m_rtLayout);
      for (const auto& photo : page->m_ImageObjList) s.pictures.push_back(photo->m_rtImage);
      for (const auto& stamp : page->m_ClipArtList) s.stamps.push_back(stamp->m_rtLayout);
      for (const auto& code : page->m_QRCodeList) s.codes.push_back(code->m_rtLayout);
      for (const auto& text : page->m_TextObjList) s.texts.push_back(text->m_rtText);
      pages.push_back(std::move(s));
    }
    return pages;
  };
  const std::vector<Saved> saved = state();
  std::map<QString, ac::test::RecordAttributes> photoChanges;
  std::map<QString, std::string> damageOf, maskDamageOf;
  for (const auto& page : Editor().Pages())
    for (const auto& photo : page->m_ImageObjList) {
      const QString source = QFileInfo(photo->m_strFilePath).completeBaseName();
      const int k = source.startsWith(QStringLiteral("IMG")) ? source.mid(3).toInt() : -1;
      if (k < 0 || k >= int(2 * n + masks)) continue;
      const QString name = QFileInfo(photo->m_strPath).fileName();
      if (k >= 2 * int(n)) {
        photoChanges[name] = {{QStringLiteral("MaskIndex"), QStringLiteral("1")},
                              {QStringLiteral("MaskType"), QStringLiteral("PNG")},
                              {QStringLiteral("MaskRect"), QLatin1String(maskDamages[k - 2 * n])}};
        maskDamageOf[name] = maskDamages[k - 2 * n];
        continue;
      }
      photoChanges[name] = {{QStringLiteral("LayoutRect"), QLatin1String(damages[k / 2].rect)}};
      damageOf[name] = std::string(damages[k / 2].name) + (k % 2 ? ", metafile" : ", JPEG");
    }
  ASSERT_EQ(photoChanges.size(), 2 * n + masks) << "a photo a damage and kind";
  std::map<std::size_t, ac::test::RecordAttributes> stampChanges, codeChanges, textChanges;
  for (std::size_t i = 0; i < n; ++i) {
    const Damage& d = damages[i];
    stampChanges[i] = {{QStringLiteral("LayoutRect"), QLatin1String(d.rect)},
                       {QStringLiteral("ImageRect"), QLatin1String(d.rect)}};
    codeChanges[i] = {{QStringLiteral("LayoutRect"), QLatin1String(d.rect)}};
    textChanges[i] = {{QStringLiteral("Left"), QLatin1String(d.left)},
                      {QStringLiteral("Top"), QLatin1String(d.top)},
                      {QStringLiteral("Width"), QLatin1String(d.w)},
                      {QStringLiteral("Height"), QLatin1String(d.h)}};
  }
  const QString damaged = m_dir.File(QStringLiteral("Damaged.wqk"));
  ASSERT_TRUE(QFile::copy(m_dir.File(QStringLiteral("Roads.wqk")), damaged));
  ASSERT_NO_FATAL_FAILURE(ac::test::ChangeSavedAlbum(damaged, [&](QString& album) {
    ASSERT_NO_FATAL_FAILURE(ac::test::ChangePhotoRecords(album, photoChanges));
    ASSERT_NO_FATAL_FAILURE(ac::test::ChangeNthElements(album, QStringLiteral("ClipArt"), n + 1, stampChanges));
    ASSERT_NO_FATAL_FAILURE(ac::test::ChangeNthElements(album, QStringLiteral("QRCode"), n + 1, codeChanges));
    ASSERT_NO_FATAL_FAILURE(ac::test::ChangeNthElements(album, QStringLiteral("Text"), n + 1, textChanges));
  }));
  m_frame.reset();
  OpenWindow();
  m_prompter.Clear();
  m_prompter.QueueFiles({damaged});
  m_frame->MainControlView()->OnBnClickedButtonLoad();
  ASSERT_FALSE(Editor().Document().FilePath().isEmpty()) << Shown() << LogTail();
  EXPECT_TRUE(m_prompter.Messages().empty()) << Shown();
  const std::vector<Saved> opened = state();
  ASSERT_EQ(opened.size(), saved.size()) << "every page opened";

  // sides reckoned in 64 bits: a rectangle left damaged may overflow an int
  const auto Wide = [](const RECT& r) { return std::int64_t(r.right) - r.left; };
  const auto High = [](const RECT& r) { return std::int64_t(r.bottom) - r.top; };
  std::size_t laid = 0;
  std::set<const CObjControl*> relaid;  // the objects laid again
  for (std::size_t p = 0; p < opened.size(); ++p) {
    const CCartItem& page = *Editor().Pages()[p];
    const QSize area = Editor().PageAreaSize(&page);
    const int W = area.width() + page.m_nSpineWidthEdit, H = area.height();
    const auto onPage = [W, H](const RECT& r) {
      return r.left >= 0 && r.top >= 0 && r.right <= W && r.bottom <= H && r.right > r.left && r.bottom > r.top;
    };
    const auto inProportion = [&](const RECT& r, double w, double h) {
      return std::abs(double(Wide(r)) * h - double(High(r)) * w) <= std::max(w, h) * 1.5;
    };
    ASSERT_EQ(opened[p].frames.size(), saved[p].frames.size());
    for (std::size_t i = 0; i < opened[p].frames.size(); ++i) {
      const CImageObj& photo = *page.m_ImageObjList[i];
      const QString name = QFileInfo(photo.m_strPath).fileName();
      if (const auto mask = maskDamageOf.find(name); mask != maskDamageOf.end()) {
        SCOPED_TRACE(mask->second);
        ++laid;
        EXPECT_EQ(photo.m_rtMask, (RECT{0, 0, 400, 400})) << "the mask's whole, as the mask list gives it";
        EXPECT_EQ(opened[p].frames[i], saved[p].frames[i]) << "a sound frame, page " << p;
        EXPECT_EQ(opened[p].pictures[i], saved[p].pictures[i]) << "a sound picture, page " << p;
        continue;
      }
      const auto damage = damageOf.find(name);
      if (damage == damageOf.end()) {
        EXPECT_EQ(opened[p].frames[i], saved[p].frames[i]) << "a sound frame, page " << p;
        EXPECT_EQ(opened[p].pictures[i], saved[p].pictures[i]) << "a sound picture, page " << p;
        continue;
      }
      SCOPED_TRACE(damage->second);
      ++laid;
      relaid.insert(&photo);
      const RECT& frame = opened[p].frames[i];
      const bool metafile = photo.m_strPath.endsWith(QStringLiteral(".emf"));
      EXPECT_TRUE(onPage(frame)) << ::testing::PrintToString(frame);
      EXPECT_TRUE(inProportion(frame, metafile ? 4 : 3, metafile ? 3 : 2)) << ::testing::PrintToString(frame);
      EXPECT_LE(Wide(frame), W / 6);
      EXPECT_EQ(opened[p].pictures[i], frame) << "the picture over its frame";
    }
    ASSERT_EQ(opened[p].stamps.size(), saved[p].stamps.size());
    ASSERT_EQ(opened[p].codes.size(), saved[p].codes.size());
    ASSERT_EQ(opened[p].texts.size(), saved[p].texts.size());
    if (saved[p].stamps.empty()) {
      EXPECT_EQ(opened[p].codes, saved[p].codes);
      EXPECT_EQ(opened[p].texts, saved[p].texts);
      continue;
    }
    ASSERT_EQ(opened[p].stamps.size(), n + 1) << "the first spread";
    EXPECT_EQ(opened[p].stamps[n], saved[p].stamps[n]) << "the sound stamp";
    EXPECT_EQ(opened[p].codes[n], saved[p].codes[n]) << "the sound code";
    EXPECT_EQ(opened[p].texts[n], saved[p].texts[n]) << "the sound text";
    for (std::size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(damages[i].name);
      laid += 3;
      relaid.insert({page.m_ClipArtList[i].get(), page.m_QRCodeList[i].get(), page.m_TextObjList[i].get()});
      const RECT& stamp = opened[p].stamps[i];
      EXPECT_TRUE(onPage(stamp)) << ::testing::PrintToString(stamp);
      EXPECT_EQ(Wide(stamp), Wide(saved[p].stamps[n])) << "the stamp as placed";
      EXPECT_EQ(High(stamp), High(saved[p].stamps[n])) << "the stamp as placed";
      EXPECT_EQ(page.m_ClipArtList[i]->m_rtImage, stamp);
      const CQRCodeObj& code = *page.m_QRCodeList[i];
      EXPECT_TRUE(onPage(code.m_rtLayout)) << ::testing::PrintToString(code.m_rtLayout);
      EXPECT_EQ(Wide(code.m_rtLayout), int(code.m_nImageWidth));
      EXPECT_EQ(Wide(code.m_rtLayout), Wide(saved[p].codes[i])) << "the code as placed";
      const CTextObj& text = *page.m_TextObjList[i];
      EXPECT_TRUE(onPage(text.m_rtText)) << ::testing::PrintToString(text.m_rtText);
      EXPECT_NEAR(Wide(text.m_rtText), Wide(saved[p].texts[i]), 4) << "the text as placed";
      EXPECT_NEAR(High(text.m_rtText), High(saved[p].texts[i]), 4) << "the text as placed";
      CRichEditCtrlEx engine;
      engine.SetRTF(text.m_strRTF);
      EXPECT_EQ(engine.GetWindowText().trimmed(), QStringLiteral("Words %1").arg(i)) << "the words kept";
    }
  }
  EXPECT_EQ(laid, 2 * n + 3 * n + masks) << "every damaged object opened";

  // Each object laid again is taken by a click on it: on a spot of it that
  // nothing the mouse meets first covers (QR codes, texts, stamps, photos,
  // a later one of a list over an earlier one; a photo taken goes on top,
  // so they are taken in their order, which the drawing keeps). Saved.
  std::size_t clicked = 0;
  for (const auto& owned : Editor().Pages()) {
    CCartItem* page = owned.get();
    std::vector<const CObjControl*> targets;
    for (const auto* list : {&page->m_ClipArtList, &page->m_ImageObjList})
      for (const auto& obj : *list)
        if (relaid.count(obj.get())) targets.push_back(obj.get());
    for (const auto& code : page->m_QRCodeList)
      if (relaid.count(code.get())) targets.push_back(code.get());
    for (const auto& text : page->m_TextObjList)
      if (relaid.count(text.get())) targets.push_back(text.get());
    for (const CObjControl* obj : targets) {
      std::vector<std::pair<const CObjControl*, RECT>> layers;  // from the top
      for (auto it = page->m_QRCodeList.rbegin(); it != page->m_QRCodeList.rend(); ++it)
        layers.emplace_back(it->get(), (*it)->m_rtLayout);
      for (auto it = page->m_TextObjList.rbegin(); it != page->m_TextObjList.rend(); ++it)
        layers.emplace_back(it->get(), (*it)->m_rtText);
      for (const auto* list : {&page->m_ClipArtList, &page->m_ImageObjList})
        for (auto it = list->rbegin(); it != list->rend(); ++it) layers.emplace_back(it->get(), (*it)->m_rtLayout);
      const std::size_t at = std::size_t(
          std::find_if(layers.begin(), layers.end(), [obj](const auto& l) { return l.first == obj; }) - layers.begin());
      ASSERT_LT(at, layers.size());
      const RECT r = layers[at].second;
      const auto* picture = dynamic_cast<const CImageObj*>(obj);
      SCOPED_TRACE(::testing::PrintToString(r) + " type " + std::to_string(picture ? picture->m_dwImageType : 2u) +
                   " at " + std::to_string(at) + " page " + std::to_string(Editor().IndexOf(page)));
      if (Editor().EditCartItem() != page) ASSERT_EQ(Editor().OnUserSelectPage(page), 0);
      QApplication::processEvents();
      // a photo is taken at its edge once its picture is there
      if (picture && (picture->m_dwImageType & IMAGETYPE_PHOTO))
        ASSERT_TRUE(QTest::qWaitFor([picture] { return picture->m_pbmAdjust != nullptr; }, 30000));
      // screen pixels over it, each as a page point, half a screen pixel
      // clear of every edge
      const float z = Editor().GetZoom();
      const RECT& f = Editor().Frame();
      const double margin = 0.5 / z;
      const auto inside = [](double x, double y, const RECT& o, double grow) {
        return x > o.left - grow && x < o.right + grow && y > o.top - grow && y < o.bottom + grow;
      };
      // the one nearest its middle (its corners hold a photo's buttons)
      std::optional<QPoint> spot;
      double nearest = 0;
      const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
      for (int sy = f.top + int(float(r.top) * z); sy <= f.top + int(float(r.bottom) * z); ++sy)
        for (int sx = f.left + int(float(r.left) * z); sx <= f.left + int(float(r.right) * z); ++sx) {
          const double x = (sx - f.left) / double(z), y = (sy - f.top) / double(z);
          if (!inside(x, y, r, -margin)) continue;
          bool covered = false;
          for (std::size_t above = 0; above < at && !covered; ++above)
            covered = inside(x, y, layers[above].second, margin);
          const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
          if (!covered && (!spot || d < nearest)) {
            spot = QPoint(sx, sy);
            nearest = d;
          }
        }
      ASSERT_TRUE(spot.has_value()) << "a spot that nothing covers";
      m_view->Session().ReleaseSelect();
      QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, *spot);
      QApplication::processEvents();
      const CObjControl* selected = Editor().EditLayout() ? static_cast<const CObjControl*>(Editor().EditLayout())
                                                          : static_cast<const CObjControl*>(Editor().EditText());
      EXPECT_EQ(selected, obj) << "clicked at " << spot->x() << "," << spot->y();
      m_view->Session().ReleaseSelect();
      ++clicked;
    }
  }
  EXPECT_EQ(clicked, relaid.size()) << "every object laid again clicked";
  ASSERT_NO_FATAL_FAILURE(Save(QStringLiteral("Clicked.wqk")));

  ASSERT_TRUE(OrderedAsItStands()) << Shown() << LogTail();
  EXPECT_TRUE(Refusal().isEmpty()) << Refusal().toStdString();
  std::vector<QImage> printed;  // the pages and the cover
  for (const auto& [name, img] : ReceivedPictures()) printed.push_back(img);
  // Laid down a cascade, each photo shows at least the edges the next one
  // leaves uncovered.
  for (std::size_t k = 0; k < n; ++k)
    EXPECT_TRUE(Shows(printed, ChosenColour(int(2 * k)), 20)) << "JPEG photo " << 2 * k << " is not printed";
  EXPECT_TRUE(Shows(printed, QColor(40, 120, 200))) << "the metafile photos are not printed";
}
