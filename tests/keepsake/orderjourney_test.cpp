// One whole journey through the running program's own classes, offscreen,
// against the stand-in service on 127.0.0.1: a new book of type 6 from the
// tool bar's chooser, photos dropped into its frames, a Japanese text, the
// save, the program dropped and the work opened again, every page in the
// page preview, and the order: the road's checks, every cover and page file
// drawn, checked, uploaded and the order registered. The stand-in then holds
// exactly the files the service must receive and one registration.
#include "editor/EditCommandIds.h"
#include "keepsake/EditorDialogs.h"
#include "model/page/ImageObj.h"
#include "model/page/TextObj.h"
#include "model/text/RichEditCtrlEx.h"
#include "panels/BookDlg.h"
#include "panels/MainControlView.h"
#include "photos/window/AddImageDlg.h"
#include "platform/Prompter.h"
#include "preview/window/PreviewDlg.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/net/ServiceQuery.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/keepsake/OrderParameters.h"
#include "tests/support/AlbumFakes.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"
#include "ui/skin/SkinButton.h"
#include "tests/support/SessionSetUp.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <csignal>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using ac::standin::Canned;
using ac::standin::RecordedRequest;

namespace {

// What a page holds, as the user would see it again after opening the work.
struct PhotoState {
  RECT layout, image;
  float angle;
  QString file;   // name in the images folder
  QByteArray md5; // the picture's bytes
  bool operator==(const PhotoState& o) const {
    return std::memcmp(&layout, &o.layout, sizeof layout) == 0 && std::memcmp(&image, &o.image, sizeof image) == 0 &&
           angle == o.angle && file == o.file && md5 == o.md5;
  }
};
struct TextState {
  RECT rect;
  QString plain;
  QString rtf;
  bool operator==(const TextState& o) const {
    return std::memcmp(&rect, &o.rect, sizeof rect) == 0 && plain == o.plain && rtf == o.rtf;
  }
};
struct PageState {
  int type;
  std::vector<PhotoState> photos;
  std::vector<TextState> texts;
  bool operator==(const PageState&) const = default;
};

QByteArray Md5Of(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
}

std::vector<PageState> StateOf(const ac::EditorState& editor) {
  std::vector<PageState> out;
  for (const auto& page : editor.Pages()) {
    PageState s{page->m_PageType, {}, {}};
    for (const auto& o : page->m_ImageObjList)
      s.photos.push_back({o->m_rtLayout, o->m_rtImage, o->m_fAngle, QFileInfo(o->m_strPath).fileName(),
                          Md5Of(o->m_strPath)});
    for (const auto& t : page->m_TextObjList) {
      CRichEditCtrlEx engine;
      engine.SetRTF(t->m_strRTF);
      // The album file keeps the RTF with plain line ends, without the one after its closing brace.
      QString rtf = t->m_strRTF;
      rtf.remove(u'\r');
      s.texts.push_back({t->m_rtText, engine.GetWindowText(), rtf.trimmed()});
    }
    out.push_back(std::move(s));
  }
  return out;
}

// A camera-like photo: a gradient with a mark, so that every file differs.
QString WritePhoto(const QString& folder, int n) {
  QImage img(1200, 800, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 1200, 800);
  g.setColorAt(0, QColor::fromHsv((n * 47) % 360, 180, 230));
  g.setColorAt(1, QColor::fromHsv((n * 47 + 120) % 360, 200, 120));
  p.fillRect(img.rect(), g);
  p.setPen(Qt::white);
  p.drawEllipse(QPoint(200 + n * 100, 400), 150, 150);
  p.end();
  const QString path = folder + QStringLiteral("/DSC%1.jpg").arg(n, 4, 10, QLatin1Char('0'));
  return img.save(path, "JPEG", 92) ? path : QString();
}

// The name a multipart file part carries, and its bytes.
std::optional<std::pair<std::string, std::string>> UploadedFile(const RecordedRequest& rq) {
  static const QRegularExpression name(QStringLiteral("filename=\"([^\"]+)\""));
  const QRegularExpressionMatch m = name.match(QString::fromStdString(rq.body.substr(0, 4096)));
  const std::optional<std::string> bytes = ac::standin::FormField(rq, "upfile[0]");
  if (!m.hasMatch() || !bytes) return std::nullopt;
  return std::make_pair(m.captured(1).toStdString(), *bytes);
}

int RoundHalfUp(double x) { return int(x + 0.5); }

// Runs the event loop until done() or the time is up.
bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}
// Waits until the preview's worker has put its picture in.
bool WaitIdle(CPageView* view) {
  return WaitFor([view] { return !view->IsBusy() && view->HasPicture(); });
}

class OrderJourney : public ac::test::MainWindowTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartService(20000));
    // The service's parameters of the book: a short book keeps the journey quick.
    m_service.SetCanned("/photobook/GetNewParameter.php", Canned{200, ParameterXml().toStdString(), "text/xml"});
    m_service.SetCanned("/photobook/upload/upload.php", Canned{200, "TRANSRES=1"});
    ac::SetPrompter(&m_prompter);
    ASSERT_NO_FATAL_FAILURE(StartLog());
    UseFakeWebViews();
    ClearWork();
    ASSERT_NO_FATAL_FAILURE(PrepareStandAloneStart());  // the service's notice lets this user order without a login
    OpenFrame();
  }
  QString ParameterXml() const { return ac::test::OrderParameterXml(m_base, QStringLiteral("wedding_2026-0612")); }
  void OpenFrame() {
    MainWindowTest::OpenFrame();
    ChangeKnownParams([](ST_DEFAULT_PARAM& p) { p.m_dwPageMin = 4; });
    // A new book's selection panel that knows no photo folder yet opens the
    // photo picker: closed here as a user would (the photos are dropped).
    m_view->Dialogs().m_onPickerShown = [](CAddImageDlg& dlg) { QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); }); };
  }
  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }
  // Answers the book chooser once the tool bar put it into its overlay. The
  // chooser shows only after the price list came (slow on a loaded machine):
  // looked for until it shows, and if it never does the overlay is closed
  // with a failure instead of waiting for ever.
  void ChooseLater(int bookType, int kindIndex) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto look = std::make_shared<std::function<void()>>();
    *look = [bookType, kindIndex, clock, look] {
      for (QWidget* w : QApplication::allWidgets())
        if (auto* dlg = qobject_cast<CBookDlg*>(w); dlg && dlg->isVisible()) {
          dlg->KindList()->setCurrentIndex(kindIndex);
          dlg->TypeList()->setCurrentIndex(dlg->TypeList()->findData(bookType));
          dlg->OnBnClickedOk();
          *look = nullptr;
          return;
        }
      if (clock->elapsed() > 180000) {
        ADD_FAILURE() << "the book chooser never showed";
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        *look = nullptr;
        return;
      }
      QTimer::singleShot(50, *look);
    };
    QTimer::singleShot(50, *look);
  }
  // Drops files from the desktop at a page point of the current page.
  void Drop(const QStringList& files, POINT at) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    QDropEvent drop(QPointF(f.left + at.x * z, f.top + at.y * z), Qt::CopyAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    static_cast<QObject*>(m_view)->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
  }
  std::vector<RecordedRequest> Posts(const std::string& path) const {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : m_service.Requests())
      if (r.method == "POST" && r.path == path) out.push_back(r);
    return out;
  }

};

TEST_F(OrderJourney, NewBookSavedReopenedPreviewedAndOrdered) {
  // ---- a new book of type 6 (A4 landscape spread), soft cover -----------------------------
  ChooseLater(6, 0);
  ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(1), 1);
  ASSERT_EQ(Params().m_dwBookType, 6u);
  ASSERT_EQ(Editor().CoverType(), ac::kCoverSoft);
  const QSize page(Editor().BookSizes().nBookWidth, Editor().BookSizes().nBookHeight);
  EXPECT_EQ(page, QSize(7204, 2480));
  ASSERT_GE(Editor().Pages().size(), 3u);
  ASSERT_EQ(Editor().Pages().front()->m_PageType, PAGETYPE_FRONT_COVER);

  // ---- photos dropped from the desktop fill every frame of the book ------------------------
  int frames = 0;
  for (const auto& p : Editor().Pages()) frames += int(p->m_ImageObjList.size());
  ASSERT_GT(frames, 0);
  QStringList photos;
  for (int i = 0; i < frames; ++i) photos << WritePhoto(m_dir.Path(), i);
  CCartItem* cover = Editor().Pages().front().get();
  Editor().OnUserSelectPage(cover);
  QApplication::processEvents();
  const RECT first = cover->m_ImageObjList.front()->m_rtLayout;
  Drop(photos, POINT{(first.left + first.right) / 2, (first.top + first.bottom) / 2});
  int placed = 0;
  for (const auto& p : Editor().Pages())
    for (const auto& o : p->m_ImageObjList) placed += !o->m_strPath.isEmpty();
  ASSERT_EQ(placed, frames) << "every frame holds a photo";

  // ---- a Japanese text on the first spread ----------------------------------------------------
  CCartItem* spread = Editor().Pages()[1].get();
  Editor().OnUserSelectPage(spread);
  const QString words = QStringLiteral("結婚式の思い出");
  CTextObj* text = m_view->Session().AddTextObject(words, QStringLiteral("MS UI Gothic"), 24, 1, RGBRef(40, 40, 40),
                                                   true, false, false, false);
  ASSERT_NE(text, nullptr);
  {
    CRichEditCtrlEx engine;
    engine.SetRTF(text->m_strRTF);
    EXPECT_EQ(engine.GetWindowText(), words);
  }

  // ---- saved through Ctrl+S ----------------------------------------------------------------------
  const QString archive = m_dir.File("Wedding.wqk");
  m_prompter.QueueFiles({archive});
  QTest::keyClick(m_outer, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(QFileInfo::exists(archive)) << "saved";
  EXPECT_EQ(Editor().ModifyFlag(), 0);
  const std::vector<PageState> before = StateOf(Editor());

  // ---- the program closes (its work folder goes) and starts again ------------------------------
  ASSERT_EQ(m_view->Close(), 1);
  m_frame.reset();
  QApplication::processEvents();
  EXPECT_FALSE(QFileInfo::exists(GetDataPath(2) + "/albumcraft.xml"));
  OpenFrame();
  ac::test::SetUpRun(m_view->Session(), Params(), ac::BookSize{}, &m_state.guide, m_state.run.m_dwRunType);
  m_view->FollowBook();
  Answers().open.chooseFile = [archive](const QString&) { return archive; };
  QTest::keyClick(m_outer, Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(Editor().Pages().size(), before.size()) << "opened";
  EXPECT_EQ(m_outer->Work().name, QStringLiteral("Wedding"));
  EXPECT_EQ(Params().m_dwBookType, 6u);
  const std::vector<PageState> after = StateOf(Editor());
  for (std::size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(after[i] == before[i]) << "page " << i << " comes back as it was";
    EXPECT_EQ(after[i].type, before[i].type);
    ASSERT_EQ(after[i].photos.size(), before[i].photos.size());
    for (std::size_t k = 0; k < before[i].photos.size(); ++k)
      EXPECT_TRUE(after[i].photos[k] == before[i].photos[k]) << "photo " << k << " " << before[i].photos[k].file.toStdString();
    ASSERT_EQ(after[i].texts.size(), before[i].texts.size());
    for (std::size_t k = 0; k < before[i].texts.size(); ++k) {
      const TextState& a = after[i].texts[k];
      const TextState& b = before[i].texts[k];
      EXPECT_EQ(a.plain, b.plain);
      EXPECT_EQ(a.rtf, b.rtf);
      EXPECT_EQ(QRect(a.rect.left, a.rect.top, a.rect.right, a.rect.bottom),
                QRect(b.rect.left, b.rect.top, b.rect.right, b.rect.bottom));
    }
    for (const PhotoState& p : after[i].photos) EXPECT_FALSE(p.md5.isEmpty()) << p.file.toStdString();
  }
  ASSERT_EQ(after[1].texts.size(), 1u);
  EXPECT_EQ(after[1].texts[0].plain, words);

  // ---- the page preview draws every page -------------------------------------------------------
  Editor().OnUserSelectPage(Editor().Pages().front().get());
  std::vector<const CCartItem*> previewed;
  std::vector<QSize> pictures;
  QString previewFolder;
  std::function<void()> walk = [&] {
    CPreviewDlg* dlg = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<CPreviewDlg*>(w); d && d->isVisible()) dlg = d;
    if (!dlg) {
      QTimer::singleShot(50, walk);  // not shown yet
      return;
    }
    for (std::size_t n = 0; n < Editor().Pages().size() + 1; ++n) {
      CPageView* view = dlg->View();
      if (!WaitIdle(view)) break;
      previewed.push_back(view->Page());
      pictures.push_back(view->PictureSize());
      previewFolder = view->PreviewDir();
      EXPECT_TRUE(QFileInfo::exists(view->FileName())) << view->FileName().toStdString();
      EXPECT_TRUE(view->FileName().startsWith(previewFolder + "/"));
      if (!dlg->NextButton()->isEnabled()) break;
      dlg->OnNextPage();
    }
    dlg->reject();
  };
  QTimer::singleShot(0, walk);
  m_view->OnPreview();
  ASSERT_EQ(previewed.size(), Editor().Pages().size());
  for (std::size_t i = 0; i < previewed.size(); ++i) {
    EXPECT_EQ(previewed[i], Editor().Pages()[i].get());
    EXPECT_FALSE(pictures[i].isEmpty());
  }
  EXPECT_FALSE(previewFolder.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(previewFolder)) << "the cached pictures go with the window";

  // ---- the order ---------------------------------------------------------------------------------
  ac::test::BrowserCatcher browser;
  // the book's colour, as the chooser's page gives it
  ASSERT_NO_FATAL_FAILURE(ChangeOpenParams([](ST_DEFAULT_PARAM& p) { p.m_nColorID = 3; }));
  m_service.ClearRequests();
  m_prompter.Clear();
  // The order road may first turn the user back once (a corrected spine, pages added since the last
  // attempt); the customer's answer is to order again.
  for (int attempt = 0; attempt < 3 && !Editor().MakeBookDone(); ++attempt) {
    ASSERT_TRUE(m_view->Session().OnOrderCommand(ac::kCmdOrder));
    QApplication::processEvents();
  }
  std::string shown;
  for (const auto& m : m_prompter.Messages()) shown += m.text.toStdString() + "\n";
  ASSERT_EQ(Editor().MakeBookDone(), 1) << shown;

  const ST_DEFAULT_PARAM& param = Params();
  const QString s = param.m_strNewSessionID;
  EXPECT_EQ(s, QStringLiteral("wedding_2026-0612"));

  // What the order's plan says: names, sizes and resolutions of every file.
  const ST_GUIDE_COVER* row = m_state.guide.Cover(6);
  ASSERT_NE(row, nullptr);
  const int L = row->m_nDimension[0], T = row->m_nDimension[1], R = row->m_nDimension[2], B = row->m_nDimension[3];
  const int spineLimit = GetMaxSpineWidth(m_state.guide, 6, param.m_dwPageMax, ac::kCoverSoft);
  const int spine = Editor().Pages().front()->m_nSpineWidthOrg;
  const int W = page.width(), H = page.height(), Wc = W, Hc = H;
  struct Expected {
    QSize size;
    int dpi;  // 0: not checked
    int kind, pageNo, images;
  };
  std::map<std::string, Expected> expected;
  auto name = [&](const char* pattern) { return QString::fromLatin1(pattern).arg(s).toStdString(); };
  expected[name("cover_%1.jpg")] = {QSize(L + Wc + R + spineLimit, T + Hc + B), 300, 0, 0, 0};
  expected[name("front_cover_%1.jpg")] = {QSize(500, RoundHalfUp(Hc * 500.0 / (Wc / 2))), 0, 0, 0, 0};
  expected[name("slide_cover_%1.jpg")] = {QSize(810, RoundHalfUp(Hc * 810.0 / (Wc + spine))), 0, 0, 0, 0};
  expected[name("thum_cover_%1.jpg")] = {QSize(160, RoundHalfUp(Hc * 160.0 / (Wc + spine))), 0, 0, 0, 0};
  int spreads = 0, photosTotal = 0, mostPhotos = 0;
  for (const auto& unit : Editor().Pages()) {
    const int n = int(unit->m_ImageObjList.size());
    photosTotal += n;
    mostPhotos = std::max(mostPhotos, n);
    if (unit->m_PageType != PAGETYPE_SPREAD) continue;
    const int number = 2 * spreads + 1;
    ++spreads;
    expected["Keepsake" + std::to_string(number) + ".jpg"] = {page, 0, 2, spreads, n};
    const int unitSpine = unit->m_nSpineWidthOrg;
    expected["slide_Keepsake" + std::to_string(number) + ".jpg"] = {
        QSize(810, RoundHalfUp(H * 810.0 / (W + unitSpine))), 0, 0, 0, 0};
  }
  expected[s.toStdString() + ".jpg"] = {page.transposed(), 0, 0, 0, 0};  // the index sheet, upright for type 6

  // The stand-in holds exactly these pictures, the album XML and the masked log.
  std::map<std::string, RecordedRequest> uploads;
  for (const RecordedRequest& rq : Posts("/photobook/upload/upload.php")) {
    const auto file = UploadedFile(rq);
    ASSERT_TRUE(file) << "a well-formed upload";
    EXPECT_FALSE(uploads.count(file->first)) << file->first << " went up once";
    uploads[file->first] = rq;
  }
  std::set<std::string> names;
  for (const auto& [n, rq] : uploads) names.insert(n);
  std::set<std::string> wanted;
  for (const auto& [n, e] : expected) wanted.insert(n);
  wanted.insert("albumcraft_" + s.toStdString() + ".xml");
  wanted.insert("albumcraft_" + s.toStdString() + ".log");
  EXPECT_EQ(names, wanted);

  for (const auto& [n, e] : expected) {
    SCOPED_TRACE(n);
    const auto it = uploads.find(n);
    if (it == uploads.end()) continue;
    const std::string bytes = UploadedFile(it->second)->second;
    QImage img;
    ASSERT_TRUE(img.loadFromData(QByteArray::fromStdString(bytes), "JPEG")) << "decodable";
    EXPECT_EQ(img.size(), e.size);
    if (e.dpi) {
      EXPECT_EQ(RoundHalfUp(img.dotsPerMeterX() * 0.0254), e.dpi);
    }
    const QString query = QString::fromStdString(it->second.query);
    const QString designed = e.kind == 2
                                 ? QStringLiteral("page=%1&dualChk=2&image_count=%2").arg(e.pageNo).arg(e.images)
                                 : QStringLiteral("page=0&dualChk=0");
    EXPECT_EQ(query, designed);
  }
  // The log that went up names no identifier.
  if (const auto it = uploads.find("albumcraft_" + s.toStdString() + ".log"); it != uploads.end()) {
    const std::string log = UploadedFile(it->second)->second;
    EXPECT_NE(log.find("MakeBook"), std::string::npos) << "the run's own lines";
    for (const char* id : {"standin-unique-0001", "standin-member-0001", "wedding_2026-0612"})
      EXPECT_EQ(log.find(id), std::string::npos) << id;
  }
  // The album XML went up as it was saved with the work.
  if (const auto it = uploads.find("albumcraft_" + s.toStdString() + ".xml"); it != uploads.end()) {
    EXPECT_NE(UploadedFile(it->second)->second.find("<"), std::string::npos);
  }

  // One registration with the right counts.
  const std::vector<RecordedRequest> registrations = Posts("/photobook/order/dbupdate.php");
  ASSERT_EQ(registrations.size(), 1u);
  const RecordedRequest& reg = registrations.front();
  auto field = [&](const char* f) { return ac::standin::FormField(reg, f).value_or("<none>"); };
  EXPECT_EQ(field("mid"), param.m_strMemberID.toStdString());  // no login in this run: the parameters' own
  EXPECT_EQ(field("uid"), "standin-unique-0001");
  EXPECT_EQ(field("sid"), s.toStdString());
  EXPECT_EQ(field("color_id"), "3");
  EXPECT_EQ(field("TransNum"), std::to_string(spreads));
  EXPECT_EQ(field("ImageCnt"), std::to_string(photosTotal));
  EXPECT_EQ(field("max_page_count"), std::to_string(mostPhotos));
  EXPECT_EQ(field("OpenFlag"), "1");  // a text is on the book
  EXPECT_EQ(field("savename"), "Wedding");

  // The program's own log outlives the order and goes on.
  const qint64 logSize = QFileInfo(m_logPath).size();
  AC_LOG("after the order");
  m_log.Flush();
  EXPECT_GT(QFileInfo(m_logPath).size(), logSize) << "the running log is still written";
  // The order folder is gone; the ordered work stays in the backup folder.
  EXPECT_FALSE(QFileInfo::exists(GetDataPath(2) + "/Composition"));
  EXPECT_TRUE(QFileInfo::exists(GetDataPath(3) + "/albumcraft.xml"));
  // The user was told and the basket (or home) page of the service opened.
  EXPECT_NE(shown.find(LoadFormatString(267).toStdString()), std::string::npos) << shown;
  QApplication::processEvents();
  ASSERT_EQ(browser.opened.size(), 1);
  EXPECT_EQ(browser.opened.front().host(), QStringLiteral("127.0.0.1"));
}

// Started by the service with its browser plug-in running: an upload the
// service refuses ends the composition, the plug-in hears error event 5, and
// the program stays open with the work where it was.
TEST_F(OrderJourney, AFailedUploadIsAnErrorEventForThePlugin) {
  m_frame.reset();
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", m_dir.Path().toLocal8Bit());
  m_state.run.m_dwRunType = ac::kRunWithParams;
  m_state.run.m_strMID = QStringLiteral("standin-member-0001");
  OpenFrame();
  ac::test::ChildProgram peer;
  ASSERT_TRUE(peer.Start(QStringLiteral(ALBUMCRAFT_PLUGINPEER),
                         {"--socket", m_dir.File("albumcraft-plugin"), "--events-out", m_dir.File("events.txt")}));
  ASSERT_TRUE(WaitFor([&] { return m_outer->Plugin().GetProcessStatus() == 1; }));

  // The service's book (as its parameters gave it), photos in its frames.
  ST_DEFAULT_PARAM p = Params();
  ac::test::SetShortSoftCoverBook(p);
  p.m_strUniqueID = QStringLiteral("standin-unique-0001");
  p.m_strMemberID = QStringLiteral("standin-member-0001");
  p.m_strNewSessionID = QStringLiteral("plugin-order-1");
  p.m_strURL_Server = m_base + QStringLiteral("/photobook/");
  p.m_strURL_Upload = QStringLiteral("/photobook/upload/upload.php");
  p.m_strURL_DBUpdate = m_base + QStringLiteral("/photobook/order/dbupdate.php");
  m_view->Session().KnowParams(p);
  ASSERT_NE(m_outer->InitData(false), 0);
  CCartItem* cover = Editor().Pages().front().get();
  Editor().OnUserSelectPage(cover);
  QApplication::processEvents();
  int frames = 0;
  for (const auto& page : Editor().Pages()) frames += int(page->m_ImageObjList.size());
  QStringList photos;
  for (int i = 0; i < frames; ++i) photos << WritePhoto(m_dir.Path(), i);
  const RECT first = cover->m_ImageObjList.front()->m_rtLayout;
  Drop(photos, POINT{(first.left + first.right) / 2, (first.top + first.bottom) / 2});
  Editor().SetModifyFlag(0);
  Editor().SetPageChanged(0);

  m_service.Script("/photobook/upload/upload.php", ac::standin::Failure{503});
  m_prompter.Clear();
  ASSERT_TRUE(m_view->Session().OnOrderCommand(ac::kCmdOrder));
  ASSERT_TRUE(WaitFor([&] {
    QFile f(m_dir.File("events.txt"));
    return f.open(QIODevice::ReadOnly) && f.readAll().contains('\n');
  }));
  QFile events(m_dir.File("events.txt"));
  ASSERT_TRUE(events.open(QIODevice::ReadOnly));
  EXPECT_EQ(events.readAll(), QByteArray("5\n"));
  EXPECT_EQ(Editor().MakeBookDone(), 0);
  EXPECT_FALSE(m_prompter.Messages().empty()) << "the failure is shown";
  QApplication::processEvents();
  EXPECT_TRUE(m_frame->isVisible()) << "an upload error never closes the program";
  EXPECT_FALSE(QFileInfo::exists(GetDataPath(2) + "/Composition"));
  EXPECT_FALSE(QFileInfo::exists(GetDataPath(3))) << "the work is not set aside as ordered";

  m_frame.reset();
  peer.Signal(SIGKILL);
  peer.Wait(3000);
  if (runtime.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
  else qputenv("XDG_RUNTIME_DIR", runtime);
}

// Started by the service with its plug-in running: when the book's
// parameters cannot be had the user is told and the plug-in hears the
// closing event, so the service's page does not wait for a program that ends.
TEST_F(OrderJourney, AFailedServiceStartTellsThePlugin) {
  m_frame.reset();
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", m_dir.Path().toLocal8Bit());
  m_state.run.m_dwRunType = ac::kRunWithParams;
  m_service.SetCanned("/photobook/GetNewParameter.php", Canned{500, "down"});
  OpenFrame();
  ac::test::ChildProgram peer;
  ASSERT_TRUE(peer.Start(QStringLiteral(ALBUMCRAFT_PLUGINPEER),
                         {"--socket", m_dir.File("albumcraft-plugin"), "--events-out", m_dir.File("events.txt")}));
  ASSERT_TRUE(WaitFor([&] { return m_outer->Plugin().GetProcessStatus() == 1; }));
  m_prompter.Clear();
  EXPECT_EQ(m_outer->Init(m_frame.get()), 0);
  ASSERT_TRUE(WaitFor([&] {
    QFile f(m_dir.File("events.txt"));
    return f.open(QIODevice::ReadOnly) && f.readAll().contains('\n');
  }));
  QFile events(m_dir.File("events.txt"));
  ASSERT_TRUE(events.open(QIODevice::ReadOnly));
  EXPECT_EQ(events.readAll(), QByteArray("0\n"));
  ASSERT_FALSE(m_prompter.Messages().empty());
  EXPECT_EQ(m_prompter.Messages().front().text, LoadFormatString(120));

  m_frame.reset();
  peer.Signal(SIGKILL);
  peer.Wait(3000);
  if (runtime.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
  else qputenv("XDG_RUNTIME_DIR", runtime);
}

}  // namespace

