// The order road without windows: MakeBook's steps with a recording host
// (each check, limit and message, the three hand-overs), the page checks
// (blank-page runs, empty frames, missing photos and backgrounds), the
// rectangle tests, the open flag, and one whole road against the stand-in.
#include "editor/OrderRoad.h"
#include "order/CompositionWorker.h"
#include "tests/editor/BookFixture.h"

#include "platform/Prompter.h"
#include "services/catalog/Catalog.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpTransfer.h"
#include "services/queries/OrderQueries.h"
#include "services/net/ServiceAddress.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ac::OrderRoad;
using ac::OrderRoadEnd;
using ac::standin::Canned;

// Records the road's calls; answers as told.
class FakeHost : public ac::IOrderRoadHost {
public:
  std::vector<std::string> calls;
  bool online = true, act = true, plugin = false, param = true, bookType = true, login = true, composed = true;
  bool useService = false;  // the service-bound steps go to the real service
  int save = 1;
  QString basket, subKey, openedUrl, openedKey;
  CCartItem* shown = nullptr;
  ST_DEFAULT_PARAM* paramRecord = nullptr;

  bool Online() override { return useService ? IOrderRoadHost::Online() : online; }
  void SetRedraw(bool) override {}
  void ShowPage(CCartItem* page) override {
    shown = page;
    calls.push_back("show");
  }
  bool IsAct() override { return act; }
  bool PluginRunning() override { return plugin; }
  bool UpdateDefaultParam(ST_DEFAULT_PARAM& fresh) override {
    calls.push_back("param");
    if (param && paramRecord && fresh.m_strNewSessionID.isEmpty()) fresh.m_strNewSessionID = "SID1";
    if (refresh) refresh(fresh);
    return param;
  }
  std::function<void(ST_DEFAULT_PARAM&)> refresh;  // what the service's refresh brings
  bool RefreshPriceList() override { return prices; }
  QString OrderPrice() override { return price; }
  bool prices = true;  // the price list could be had again
  QString price;       // the order's price as the summary shows it
  bool UpdateBookType(const ST_DEFAULT_PARAM& p) override {
    calls.push_back("booktype");
    return useService ? IOrderRoadHost::UpdateBookType(p) : bookType;
  }
  int SaveUserData() override {
    calls.push_back("save");
    return save;
  }
  QString WorkName() override { return workName; }
  bool Login(ILoginEditor& editor) override {
    calls.push_back("login");
    loginEditor = &editor;
    return login;
  }
  bool SetUploadInfo(const ST_DEFAULT_PARAM& p, QString* url, QString* failure) override {
    calls.push_back("upload");
    if (useService) return IOrderRoadHost::SetUploadInfo(p, url, failure);
    if (!basket.isEmpty()) *url = basket;
    return !basket.isEmpty();
  }
  bool GetBrowserInfo(ST_XML_BROWSERINFO* b) override {
    calls.push_back("browser");
    if (useService) return IOrderRoadHost::GetBrowserInfo(b);
    if (!subKey.isEmpty()) b->strSubKey = subKey;
    return true;
  }
  ac::CompositionEnd ShowComposition(ac::CompositionJob job) override {
    calls.push_back("compose");
    composedFolderExisted = QDir(job.folder).exists();
    jobUnits = job.album ? job.album->UnitCount() : -1;
    jobSaveName = job.registration ? job.registration->record.saveName : QString();
    return {composed, uploadCode};
  }
  void SendUploadFailed(int event) override { calls.push_back("failed" + std::to_string(event)); }
  void OpenUrl(const QString& url, const QString& key) override {
    openedUrl = url;
    openedKey = key;
    calls.push_back("open");
  }
  void SendOrderDone() override { calls.push_back("done6"); }
  void SetOrderSent() override { calls.push_back("sent"); }
  void CloseProgram() override { calls.push_back("close"); }
  bool TextFits(const CCartItem&, const CTextObj& text, const RECT&) override { return !text.m_strRTF.contains("LONG"); }
  bool composedFolderExisted = false;
  int jobUnits = 0;
  QString workName, jobSaveName;
  int uploadCode = 0;
  ILoginEditor* loginEditor = nullptr;
};

class OrderRoadTest : public ::testing::Test {
public:  // the rows of the step table reach the fixture
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // A photo that passes the check before the composition.
    m_photo = m_dir.filePath("photo.jpg");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(m_photo, "JPEG"));
    Reset();
  }
  // A fresh road: empty book, default answers, a stand-alone start after a login.
  void Reset() {
    m_editor.DeleteCartItem();
    m_prompter.Clear();
    m_host = FakeHost();
    m_host.paramRecord = &m_param;
    m_param.m_dwPageMax = 8;
    m_param.m_dwPageMin = 4;
    m_param.m_dwBookType = 0;
    m_param.m_strNewSessionID = "SID0";
    m_editor.ApplyModifyFlag(0);
    m_editor.SetPageChanged(0);
    m_road.m_strBasketURL.clear();
    m_login = ac::LoginState();
    m_login.SetLoggedIn(1, &m_param);
    m_context = ac::OrderRoadContext();
    m_context.runType = 1;
    m_context.workFolder = m_dir.filePath("Temp");
    m_context.backupFolder = m_dir.filePath("Temp_Backup");
    QDir().mkpath(m_context.workFolder);
  }

  // A book from page kinds, each page filled with one photo unless blank.
  void Build(const std::vector<int>& kinds, int coverType, const std::vector<bool>& blank = {}) {
    m_param.m_dwCoverType = std::uint32_t(coverType);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      auto page = m_editor.NewPage();
      page->m_PageType = kinds[i];
      if (i >= blank.size() || !blank[i]) AddPhoto(page.get(), m_photo);
      m_editor.PutPage(m_editor.Pages().size(), std::move(page));
    }
    CCartItem* first = m_editor.Pages().empty() ? nullptr : At(0);
    if (first && first->m_PageType == PAGETYPE_FRONT_COVER)
      m_editor.ResetSpineWidth(m_editor.GetPageCount(), first, false);
    m_editor.SetEditCartItem(first);
  }
  static CImageObj* AddPhoto(CCartItem* page, const QString& path) {
    auto obj = std::make_unique<CImageObj>();
    obj->m_dwImageType = IMAGETYPE_PHOTO;
    obj->m_strPath = path;
    obj->m_rtLayout = {10, 10, 100, 100};
    CImageObj* raw = obj.get();
    page->m_ImageObjList.push_back(std::move(obj));
    return raw;
  }
  CCartItem* At(int i) const { return m_editor.Pages().at(std::size_t(i)).get(); }
  QStringList Shown() const {
    QStringList texts;
    for (const auto& m : m_prompter.Messages()) texts << m.text;
    return texts;
  }
  // A text of the table was shown (its opening words, before any value).
  bool ShownText(int number) const {
    const QString head = LoadFormatString(number).left(8);
    for (const QString& t : Shown())
      if (t.contains(head)) return true;
    return false;
  }
  OrderRoadEnd Run() { return m_road.MakeBook(m_context); }

  QTemporaryDir m_dir;
  QString m_photo;
  ac::test::BookFixture m_book;
  ac::ScriptedPrompter& m_prompter = m_book.prompter;
  ST_DEFAULT_PARAM& m_param = m_book.param;
  ac::EditorState& m_editor = m_book.editor;
  FakeHost m_host;
  ac::LoginState m_login;
  OrderRoad m_road{m_editor, m_host, m_login};
  ac::OrderRoadContext m_context;
};

// The road's stops, one row each: what was set up, where it ended, the text shown.
TEST_F(OrderRoadTest, StepTable) {
  struct Case {
    const char* name;
    std::function<void(OrderRoadTest&)> setup;
    OrderRoadEnd end;
    int text;  // 0: none expected
    std::vector<std::string> calls;
  };
  const std::vector<std::string> toCompose = {"param", "booktype", "upload", "browser", "compose"};
  const Case cases[] = {
      {"offline", [](OrderRoadTest& t) { t.m_host.online = false; }, OrderRoadEnd::kOffline, 359, {}},
      {"type no longer sold", [](OrderRoadTest& t) { t.m_host.act = false; }, OrderRoadEnd::kNotSold, 550, {}},
      {"pages changed", [](OrderRoadTest& t) { t.m_editor.SetPageChanged(1); }, OrderRoadEnd::kPagesChanged, 274, {}},
      {"book type out of range",
       [](OrderRoadTest& t) {
         t.m_editor.DeleteCartItem();
         t.Build({0, 0}, ac::kCoverLeather);
         t.m_param.m_dwBookType = 12;
       },
       OrderRoadEnd::kBadBookType, 268, {}},
      {"parameters not refreshed", [](OrderRoadTest& t) { t.m_host.param = false; }, OrderRoadEnd::kParamFailed, 0,
       {"param"}},
      {"no session after the refresh",
       [](OrderRoadTest& t) {
         t.m_param.m_strNewSessionID.clear();
         t.m_host.paramRecord = nullptr;
       },
       OrderRoadEnd::kParamFailed, 0, {"param"}},
      {"price list not had again", [](OrderRoadTest& t) { t.m_host.prices = false; }, OrderRoadEnd::kParamFailed,
       64022, {"param"}},
      {"too few pages", [](OrderRoadTest& t) { t.m_param.m_dwPageMin = 10; }, OrderRoadEnd::kTooFewPages, 271,
       {"param"}},
      {"too many pages", [](OrderRoadTest& t) { t.m_param.m_dwPageMax = 2; }, OrderRoadEnd::kTooManyPages, 272,
       {"param"}},
      {"book type not registered", [](OrderRoadTest& t) { t.m_host.bookType = false; },
       OrderRoadEnd::kBookTypeFailed, 329, {"param", "booktype"}},
      {"save failed",
       [](OrderRoadTest& t) {
         t.m_editor.ApplyModifyFlag(1);
         t.m_host.save = 0;
       },
       OrderRoadEnd::kSaveFailed, 0, {"param", "booktype", "save"}},  // the save told why
      {"save cancelled",
       [](OrderRoadTest& t) {
         t.m_editor.ApplyModifyFlag(1);
         t.m_host.save = 2;
       },
       OrderRoadEnd::kSaveCancelled, 0, {"param", "booktype", "save"}},
      {"login cancelled",
       [](OrderRoadTest& t) {
         t.m_login = ac::LoginState();
         t.m_host.login = false;
       },
       OrderRoadEnd::kLoginCancelled, 0, {"param", "booktype", "login"}},
      {"no login needed when the notice allows it",
       [](OrderRoadTest& t) {
         t.m_login = ac::LoginState();
         t.m_login.Start(ac::OrderRun{.loginPass = true, .memberIdArg = {}});
         t.m_host.composed = false;
       },
       OrderRoadEnd::kCompositionCancelled, 0, toCompose},
      {"a parameter start with a member id needs no login",
       [](OrderRoadTest& t) {
         t.m_context.runType = 2;
         t.m_login = ac::LoginState();
         t.m_login.Start(ac::OrderRun{.loginPass = false, .memberIdArg = "M1"});
         t.m_host.composed = false;
       },
       OrderRoadEnd::kCompositionCancelled, 0, toCompose},
      {"composition cancelled", [](OrderRoadTest& t) { t.m_host.composed = false; },
       OrderRoadEnd::kCompositionCancelled, 0, toCompose},
      {"cover-order mode skips the limits and the save",
       [](OrderRoadTest& t) {
         t.m_context.runType = 10;
         t.m_login.Start(ac::OrderRun{.loginPass = false, .memberIdArg = "M1"});
         t.m_param.m_dwPageMin = 100;
         t.m_editor.ApplyModifyFlag(1);
         t.m_host.composed = false;
       },
       OrderRoadEnd::kCompositionCancelled, 0, toCompose},
      {"plug-in running: no refresh and no upload query",
       [](OrderRoadTest& t) {
         t.m_host.plugin = true;
         t.m_host.composed = false;
       },
       OrderRoadEnd::kCompositionCancelled, 0, {"booktype", "browser", "compose"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Build({1, 0, 0}, ac::kCoverSoft);
    c.setup(*this);
    EXPECT_EQ(int(Run()), int(c.end));
    if (c.text) EXPECT_TRUE(ShownText(c.text)) << Shown().join("|").toStdString();
    else EXPECT_TRUE(Shown().isEmpty()) << Shown().join("|").toStdString();
    EXPECT_EQ(m_host.calls, c.calls);
  }
}

TEST_F(OrderRoadTest, PagesChangedStopsOnceThenGoesOn) {
  Build({1, 0, 0}, ac::kCoverSoft);
  m_host.composed = false;
  m_editor.SetPageChanged(1);
  EXPECT_EQ(Run(), OrderRoadEnd::kPagesChanged);
  EXPECT_EQ(Run(), OrderRoadEnd::kCompositionCancelled);
  // A book without a cover is not asked.
  m_editor.DeleteCartItem();
  Build({0, 0}, ac::kCoverLeather);
  m_editor.SetPageChanged(1);
  m_param.m_dwPageMin = 2;
  EXPECT_EQ(Run(), OrderRoadEnd::kCompositionCancelled);
}

TEST_F(OrderRoadTest, SpineWiderThanAllowedIsCorrectedFirst) {
  Build({1, 0, 0}, ac::kCoverSoft);
  m_host.composed = false;
  const int right = At(0)->m_nSpineWidthOrg;
  At(0)->m_nSpineWidthOrg = At(0)->m_nSpineWidthEdit = 500;
  EXPECT_EQ(Run(), OrderRoadEnd::kSpineCorrected);
  EXPECT_TRUE(ShownText(552));
  EXPECT_EQ(At(0)->m_nSpineWidthOrg, right);
  EXPECT_EQ(m_editor.ModifyFlag(), 1);
  m_editor.ApplyModifyFlag(0);
  EXPECT_EQ(Run(), OrderRoadEnd::kCompositionCancelled);
}

TEST_F(OrderRoadTest, HandOverByBrowser) {
  struct Case {
    const char* name;
    bool plugin;
    QString subKey;  // empty: the default (the built-in browser)
    QString basket;
    OrderRoadEnd end;
    std::vector<std::string> tail;
    bool opensBasket;
  };
  // The basket of this order's session; one found earlier in the run named
  // the session of an attempt that failed.
  const QString basket = ac::BasketPageUrl("photobook/basket/index.php", "", "", "SID0");
  const QString earlier = ac::ServiceUrl("/photobook/basket/index.php?uid=&mid=&sid=failed-0001");
  ASSERT_FALSE(basket.isEmpty());
  const Case cases[] = {
      {"another browser", false, "firefox", basket, OrderRoadEnd::kSentToBrowser, {"open", "sent", "close"}, true},
      {"a basket of an earlier attempt shows this order", false, "firefox", earlier, OrderRoadEnd::kSentToBrowser,
       {"open", "sent", "close"}, true},
      {"another browser, basket asked again", false, "firefox", "", OrderRoadEnd::kSentToBrowser,
       {"upload", "open", "sent", "close"}, false},
      {"built-in browser with the plug-in", true, "", basket, OrderRoadEnd::kSentToPlugin, {"done6"}, false},
      {"built-in browser without the plug-in", false, "", basket, OrderRoadEnd::kSentToBrowser, {"open", "close"},
       true},
      {"a basket off the service host is never opened", false, "firefox", "http://evil.example/b",
       OrderRoadEnd::kSentToBrowser, {"open", "sent", "close"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    m_host.plugin = c.plugin;
    m_host.subKey = c.subKey;
    m_host.basket = c.basket;
    QFile autosave(QDir(m_context.workFolder).filePath("albumcraft_temp.xml"));
    ASSERT_TRUE(autosave.open(QIODevice::WriteOnly));
    autosave.close();
    Build({1, 0, 0}, ac::kCoverSoft);
    EXPECT_EQ(Run(), c.end);
    EXPECT_TRUE(m_host.composedFolderExisted);
    EXPECT_EQ(m_editor.MakeBookDone(), 1);
    // The ordered work moved to the backup folder, without its autosave copy.
    EXPECT_FALSE(QDir(m_context.workFolder).exists());
    EXPECT_TRUE(QDir(m_context.backupFolder).exists());
    EXPECT_FALSE(QFile::exists(QDir(m_context.backupFolder).filePath("albumcraft_temp.xml")));
    EXPECT_FALSE(QDir(QDir(m_context.backupFolder).filePath("Composition")).exists());
    std::vector<std::string> tail(m_host.calls.end() - std::ptrdiff_t(c.tail.size()), m_host.calls.end());
    EXPECT_EQ(tail, c.tail);
    if (c.end == OrderRoadEnd::kSentToBrowser) {
      EXPECT_TRUE(ShownText(267));
      EXPECT_EQ(m_host.openedUrl == basket, c.opensBasket) << m_host.openedUrl.toStdString();
      if (!c.opensBasket) EXPECT_TRUE(ac::IsOnServiceHost(m_host.openedUrl)) << m_host.openedUrl.toStdString();
      EXPECT_EQ(m_host.openedKey, c.subKey);
    }
  }
}

// The composition step: a photo that fails its check is marked broken and
// its pages named, and the window is never shown; the job the window gets
// holds every page unit and the work's name as it stands after the save; a
// failed upload is told to the plug-in (4 a local file, 5 the request).
TEST_F(OrderRoadTest, CompositionIsPreparedBeforeTheWindow) {
  Build({1, 0, 0}, ac::kCoverSoft);
  const QString bad = m_dir.filePath("bad.jpg");
  QFile cut(bad);
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write("\xFF\xD8 not a picture");
  cut.close();
  CImageObj* broken = AddPhoto(At(2), bad);
  EXPECT_EQ(Run(), OrderRoadEnd::kCompositionCancelled);
  EXPECT_EQ(std::count(m_host.calls.begin(), m_host.calls.end(), "compose"), 0);
  EXPECT_NE(broken->State(), ac::PictureState::Whole);
  EXPECT_EQ(broken->m_strPath, bad);
  ASSERT_EQ(Shown().size(), 1);
  EXPECT_TRUE(Shown()[0].contains("3~4")) << Shown()[0].toStdString();

  struct Case {
    const char* name;
    bool composed;
    int uploadCode;
    std::vector<std::string> tail;
  };
  const Case cases[] = {
      {"sent", true, ac::kUploadOk, {"compose"}},
      {"cancelled", false, ac::kUploadOk, {"compose"}},
      {"a local file failed", false, ac::kUploadLocalOpen, {"compose", "failed4"}},
      {"a local read failed", false, ac::kUploadLocalRead, {"compose", "failed4"}},
      {"the request failed", false, ac::kUploadRequest, {"compose", "failed5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Build({1, 0, 0}, ac::kCoverSoft);
    m_host.composed = c.composed;
    m_host.uploadCode = c.uploadCode;
    m_host.workName = "Trip";
    const QString folder = QDir(m_context.workFolder).filePath("Composition");
    EXPECT_EQ(m_road.Compose(folder, m_context), c.composed);
    EXPECT_EQ(m_host.calls, c.tail);
    EXPECT_EQ(m_host.jobUnits, 3);
    EXPECT_EQ(m_host.jobSaveName, "Trip");
  }
}

// The order's own login: the road is the login's editor and marks the run's
// login, so a login of this run is not asked again; a basket page is kept
// only on the service host.
TEST_F(OrderRoadTest, TheOrdersLoginIsKeptByTheRoad) {
  Build({1, 0, 0}, ac::kCoverSoft);
  m_login = ac::LoginState();
  m_host.composed = false;
  m_host.login = true;
  EXPECT_EQ(Run(), OrderRoadEnd::kCompositionCancelled);
  ASSERT_EQ(m_host.loginEditor, &m_road);
  EXPECT_EQ(m_host.loginEditor->DefaultParam(), &m_param);
  m_host.loginEditor->SetLoginFlag(1);
  EXPECT_TRUE(m_login.IsLoggedIn());
  m_host.loginEditor->SetBasketURL("http://evil.example/b");
  EXPECT_TRUE(m_road.m_strBasketURL.isEmpty());
  const QString basket = ac::ServiceUrl("/photobook/basket/index.php?uid=u");
  m_host.loginEditor->SetBasketURL(basket);
  EXPECT_EQ(m_road.m_strBasketURL, basket);

  m_host.calls.clear();
  EXPECT_EQ(Run(), OrderRoadEnd::kCompositionCancelled);
  EXPECT_EQ(std::count(m_host.calls.begin(), m_host.calls.end(), "login"), 0);
}

// A start with run parameters but no member id: the first order logs in and
// the member it brought becomes the run's, so the next order goes on without
// asking again; a start with a member of its own keeps that one.
TEST_F(OrderRoadTest, AParameterStartKeepsTheFirstMemberLoggedIn) {
  Build({1, 0, 0}, ac::kCoverSoft);
  m_context.runType = 2;
  m_login = ac::LoginState();
  m_login.Start(ac::OrderRun{});
  m_host.composed = false;
  m_host.login = true;
  EXPECT_EQ(Run(), OrderRoadEnd::kCompositionCancelled);
  ASSERT_EQ(std::count(m_host.calls.begin(), m_host.calls.end(), "login"), 1);
  m_param.m_strMemberID = "M7";  // what the login dialog writes before it marks the login
  m_host.loginEditor->SetLoginFlag(1);
  EXPECT_EQ(m_login.MemberId(), "M7");

  m_host.calls.clear();
  EXPECT_EQ(Run(), OrderRoadEnd::kCompositionCancelled);
  EXPECT_EQ(std::count(m_host.calls.begin(), m_host.calls.end(), "login"), 0);

  m_login = ac::LoginState();
  m_login.Start(ac::OrderRun{.loginPass = false, .memberIdArg = "M1"});
  m_road.SetLoginFlag(1);
  EXPECT_EQ(m_login.MemberId(), "M1");
}

// The order's refresh and the login's member reach the open book (the one
// place the editor holds parameters): what the refresh brings is the book's
// from then on; a refresh that fails, or brings no session, changes nothing.
TEST_F(OrderRoadTest, TheRefreshAndTheMemberReachTheOpenBook) {
  struct Case {
    const char* name;
    bool answered;
    QString session;  // what the refresh brings
    OrderRoadEnd end;
    QString bookSession;
    unsigned bookPageMax;
  };
  const Case cases[] = {
      {"refreshed", true, "SID2", OrderRoadEnd::kCompositionCancelled, "SID2", 30},
      {"refresh failed", false, "SID2", OrderRoadEnd::kParamFailed, "SID0", 8},
      {"no session brought", true, "", OrderRoadEnd::kParamFailed, "SID0", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Build({1, 0, 0}, ac::kCoverSoft);
    m_host.composed = false;
    m_host.param = c.answered;
    m_host.refresh = [&c](ST_DEFAULT_PARAM& fresh) {
      fresh.m_strNewSessionID = c.session;
      fresh.m_dwPageMax = 30;
    };
    EXPECT_EQ(int(Run()), int(c.end));
    const ST_DEFAULT_PARAM* open = m_editor.DefaultParam();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->m_strNewSessionID, c.bookSession);
    EXPECT_EQ(open->m_dwPageMax, c.bookPageMax);
    m_road.SetMemberID("M9");
    EXPECT_EQ(m_editor.DefaultParam()->m_strMemberID, "M9");
  }
}

TEST_F(OrderRoadTest, BlankPagesAreListedAndAsked) {
  // Cover blank, spreads 1-2 filled, 3-4 and 5-6 blank, 7-8 filled, 9-10 blank (open run at the end).
  Build({1, 0, 0, 0, 0, 0}, ac::kCoverSoft, {true, false, true, true, false, true});
  // A QR code alone leaves a page blank.
  At(2)->m_QRCodeList.push_back(std::make_unique<CQRCodeObj>());
  m_param.m_dwPageMax = 20;
  m_prompter.QueueAnswer(ac::IDNO);
  EXPECT_EQ(Run(), OrderRoadEnd::kCheckFailed);
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  const QString expected = LoadFormatString(281, LoadFormatString(283) + " " + LoadFormatString(282) + ", 3~6, 9~10");
  EXPECT_EQ(m_prompter.Messages()[0].text, expected);
  EXPECT_EQ(m_host.shown, At(0));
  EXPECT_EQ(OrderRoad::BlankPagesText(false, {{3, 4}}), LoadFormatString(283) + " 3~4");

  m_prompter.Clear();
  m_prompter.QueueAnswer(ac::IDYES);
  m_host.composed = false;
  EXPECT_EQ(Run(), OrderRoadEnd::kCompositionCancelled);
}

TEST_F(OrderRoadTest, EmptyFramesAndMissingFiles) {
  Build({1, 0, 0}, ac::kCoverSoft);
  CCartItem* spread = At(1);
  CImageObj* empty = AddPhoto(spread, QString());
  AddPhoto(spread, m_photo);
  EXPECT_EQ(Run(), OrderRoadEnd::kCheckFailed);
  EXPECT_TRUE(ShownText(279));
  EXPECT_TRUE(Shown().last().endsWith("1~2"));
  // The empty frame went to the end of the drawing order.
  EXPECT_EQ(spread->m_ImageObjList.back().get(), empty);
  EXPECT_EQ(m_host.shown, spread);

  // A missing photo is named by the customer's own file (the work copy's
  // name means nothing to them) and keeps its reference, shown as broken.
  spread->m_ImageObjList.pop_back();
  m_prompter.Clear();
  const QString gone = m_dir.filePath("11302041.jpg");
  CImageObj* missing = AddPhoto(spread, gone);
  missing->m_strFilePath = QStringLiteral("C:\\Users\\me\\Pictures\\forest.jpg");
  EXPECT_EQ(Run(), OrderRoadEnd::kCheckFailed);
  ASSERT_EQ(Shown().size(), 1);
  EXPECT_TRUE(Shown()[0].startsWith(LoadFormatString(336, QString(), QString()).section(u'\n', 0, 0)));
  EXPECT_TRUE(Shown()[0].endsWith(QStringLiteral(" : forest.jpg"))) << Shown()[0].toStdString();
  EXPECT_FALSE(Shown()[0].contains(QStringLiteral("11302041")));
  EXPECT_EQ(missing->m_strPath, gone);
  EXPECT_NE(missing->State(), ac::PictureState::Whole);

  // A missing background names its page.
  spread->m_ImageObjList.pop_back();
  m_prompter.Clear();
  spread->m_RightBg.m_strPath = m_dir.filePath("bg_missing.jpg");
  EXPECT_EQ(Run(), OrderRoadEnd::kCheckFailed);
  EXPECT_TRUE(ShownText(277));
  EXPECT_TRUE(Shown()[0].endsWith(" 2"));
  spread->m_RightBg.m_strPath.clear();

  // A text cut off by its box.
  m_prompter.Clear();
  auto text = std::make_unique<CTextObj>();
  text->m_rtText = {100, 100, 400, 200};
  text->m_strRTF = "{\\rtf1 LONG}";
  spread->m_TextObjList.push_back(std::move(text));
  EXPECT_EQ(Run(), OrderRoadEnd::kCheckFailed);
  EXPECT_TRUE(ShownText(421));
}

TEST_F(OrderRoadTest, ReddishPhotoWarnsOnce) {
  Build({1, 0, 0}, ac::kCoverSoft);
  static_cast<CImageObj*>(At(1)->m_ImageObjList[0].get())->m_FaceInfo.bAlarm = 1;
  static_cast<CImageObj*>(At(2)->m_ImageObjList[0].get())->m_FaceInfo.bAlarm = 1;
  m_host.composed = false;
  EXPECT_EQ(Run(), OrderRoadEnd::kCompositionCancelled);
  EXPECT_EQ(Shown().size(), 1);
  EXPECT_TRUE(ShownText(433));
  // tried again after the failure: once a book
  m_prompter.Clear();
  EXPECT_EQ(Run(), OrderRoadEnd::kCompositionCancelled);
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join("|").toStdString();
  // another book warns of its own
  m_road.OnAnotherBook();
  EXPECT_EQ(Run(), OrderRoadEnd::kCompositionCancelled);
  EXPECT_TRUE(ShownText(433));
}

TEST(OrderRoadRects, InsideAndOverlap) {
  const RECT area{0, 0, 100, 100};
  struct Case {
    float angle;
    RECT r;
    bool inside, overlap;
  };
  const Case cases[] = {
      {0, {10, 10, 50, 50}, true, true},  {0, {90, 90, 150, 150}, false, true},
      {0, {100, 0, 150, 50}, false, false}, {45, {30, 30, 70, 70}, true, true},
      {45, {80, 80, 120, 120}, false, true}, {45, {0, 0, 100, 100}, false, true},
      {30, {200, 200, 220, 220}, false, false},
  };
  for (const Case& c : cases) {
    const POINT centre{(c.r.left + c.r.right) / 2, (c.r.top + c.r.bottom) / 2};
    EXPECT_EQ(ac::IsRectInside(c.angle, c.r, area, centre), c.inside) << c.angle << " " << c.r.left;
    EXPECT_EQ(ac::IsRectOverlap(c.angle, c.r, area, centre), c.overlap) << c.angle << " " << c.r.left;
  }
}

TEST_F(OrderRoadTest, OpenFlagPhotoCountAndLimit) {
  Build({1, 0, 0}, ac::kCoverSoft);  // 4 pages, one photo on each spread: sum 2
  EXPECT_EQ(m_road.GetOpenFlag(), 1);
  AddPhoto(At(1), m_photo);
  AddPhoto(At(2), m_photo);  // sum 4 == page count
  EXPECT_EQ(m_road.GetOpenFlag(), 0);
  for (int i = 0; i < 4; ++i) AddPhoto(At(1 + i % 2), m_photo);  // sum 8 == 2 x pages
  EXPECT_EQ(m_road.GetOpenFlag(), 0);
  EXPECT_EQ(m_road.GetMaxImageCount(), 4u);
  At(2)->m_TextObjList.push_back(std::make_unique<CTextObj>());
  EXPECT_EQ(m_road.GetOpenFlag(), 1);
  EXPECT_TRUE(m_road.CheckMaxPage());
  m_param.m_dwPageMax = 2;
  EXPECT_FALSE(m_road.CheckMaxPage());
  EXPECT_TRUE(ShownText(272));
}

// The whole road with the service-bound steps against the stand-in: the
// login check answering the order's basket, or failing (then the road goes
// on to the service's home page, and the failure is told once, though the
// basket is asked for again at the end).
TEST_F(OrderRoadTest, AgainstTheStandIn) {
  struct Case {
    const char* name;
    Canned loginCheck;
    bool opensBasket;
  };
  const Case cases[] = {
      {"the basket answered",
       {200,
        "<Data><ResultCode>0000</ResultCode><MemberID>m</MemberID><BasketURL>photobook/basket/"
        "index.php</BasketURL></Data>",
        "text/xml"},
       true},
      {"the login check failing", {500, "", "text/plain"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    ac::standin::StandInService service(ac::test::FixturePath("service").toStdString());
    ASSERT_TRUE(service.Start());
    qunsetenv("ALBUMCRAFT_SERVICE");
    ac::SetServiceBase(QString::fromStdString(service.BaseUrl()));
    ac::ResetConnectivityState();
    ac::http::SetTimeLimitForTesting(3000);
    service.SetCanned("/photobook/z_logincheck_xml.php", c.loginCheck);
    service.SetCanned("/photobook/browserInfo.php",
                      {200, "<Parameter><SubKey>firefox</SubKey></Parameter>", "text/xml"});
    m_param.m_strURL_DBUpdate = QString::fromStdString(service.BaseUrl()) + "/photobook/order/dbupdate.php";
    m_host.useService = true;
    Build({1, 0, 0}, ac::kCoverSoft);
    // The default host writes into the data folders below HOME.
    const QByteArray home = qgetenv("HOME"), dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", m_dir.path().toLocal8Bit());
    qunsetenv("XDG_DATA_HOME");
    const OrderRoadEnd end = Run();
    qputenv("HOME", home);
    if (!dataHome.isEmpty()) qputenv("XDG_DATA_HOME", dataHome);
    EXPECT_EQ(end, OrderRoadEnd::kSentToBrowser);
    const QString base = QString::fromStdString(service.BaseUrl());
    if (c.opensBasket)
      EXPECT_TRUE(m_host.openedUrl.startsWith(base + "/photobook/basket/index.php?")) << m_host.openedUrl.toStdString();
    else
      EXPECT_EQ(m_host.openedUrl, base + "/") << m_host.openedUrl.toStdString();
    EXPECT_EQ(m_host.openedKey, "firefox");
    bool updated = false;
    for (const auto& r : service.Requests()) updated |= r.path == "/photobook/order/sUpdate.php";
    EXPECT_TRUE(updated);
    // the failure in one box: neither the fetch's words (106) nor a second
    // ask add one
    int failures = 0;
    const auto head = [](int number) { return LoadFormatString(number).left(8); };
    for (const QString& t : Shown()) failures += t.startsWith(head(116)) || t.startsWith(head(106));
    EXPECT_EQ(failures, c.opensBasket ? 0 : 1) << Shown().join("|").toStdString();
    if (!c.opensBasket) EXPECT_TRUE(ShownText(116)) << Shown().join("|").toStdString();
    ac::http::SetTimeLimitForTesting(0);
    ac::SetServiceBase(QString());
    ac::ResetConnectivityState();
    service.Stop();
  }
}

}  // namespace
