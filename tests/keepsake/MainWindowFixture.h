#pragma once
// The whole main window as the window tests run it, offscreen: a customer's
// machine with no work (the large-disk stand-in, both work folders gone), the
// stand-in service serving tests/fixtures/service with the program pointed at
// it, the program's log in its data folder, the tool windows' fake web view,
// and CMainFrame with its start timer stopped. A test takes the pieces it
// needs in its SetUp; TearDown undoes whatever was set up, the window first.
#include "keepsake/EditorDialogs.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "keepsake/shell/GuideInfo.h"
#include "panels/BookDlg.h"
#include "panels/MainControlView.h"
#include "panels/OpenAlbumDlg.h"
#include "panels/WebView.h"
#include "photos/window/AddImageDlg.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpTransfer.h"
#include "services/net/ServiceAddress.h"
#include "services/xml/ClipArtFileList.h"
#include "tests/support/AlbumFakes.h"
#include "tests/support/AnsweringWorkHost.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/SessionSetUp.h"
#include "tests/support/TestSupport.h"
#include "tests/toolbar/FakeWebView.h"
#include "tools/standin/StandInService.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDropEvent>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace ac::test {

// Catches the addresses the program opens in the desktop's browser.
class BrowserCatcher : public QObject {
  Q_OBJECT
public:
  BrowserCatcher() {
    QDesktopServices::setUrlHandler("http", this, "open");
    QDesktopServices::setUrlHandler("https", this, "open");
  }
  ~BrowserCatcher() override {
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
  }
  QList<QUrl> opened;
public slots:
  void open(const QUrl& url) { opened << url; }
};

// The stand-in service and a machine without work; the base of every window test.
class StandInWindowTest : public ::testing::Test {
protected:
  // Starts the stand-in and points the program at it: its address (also in
  // the environment with viaEnvironment, as a started program reads it),
  // connectivity as at a fresh start, and each transfer's time limit.
  void StartService(int transferLimitMs, bool viaEnvironment = false) {
    ASSERT_TRUE(m_service.Start());
    m_serviceStarted = true;
    m_base = QString::fromStdString(m_service.BaseUrl());
    if (viaEnvironment)
      qputenv("ALBUMCRAFT_SERVICE", m_base.toUtf8());
    else
      qunsetenv("ALBUMCRAFT_SERVICE");
    ac::SetServiceBase(m_base);
    ac::ResetConnectivityState();
    ac::http::SetTimeLimitForTesting(transferLimitMs);
  }
  // The program's log where its start opens it: a failed step shows its end (LogTail).
  void StartLog() {
    m_logPath = GetProgramDataFolder() + QStringLiteral("/albumcraft.log");
    QDir().mkpath(GetProgramDataFolder());
    ASSERT_TRUE(m_log.Init(m_logPath));
    SetLog(&m_log);
    m_logStarted = true;
  }
  // The tool windows show their pages in a fake web view.
  void UseFakeWebViews() {
    ac::SetWebViewFactory([](QWidget* parent) { return new FakeWebView(parent); });
    m_fakeWebViews = true;
  }
  // No work of an earlier run: the work folder and its backup gone.
  static void ClearWork() {
    QDir(GetDataPath(2)).removeRecursively();
    QDir(GetDataPath(3)).removeRecursively();
  }
  // Undoes what the pieces set up; a test's own TearDown drops its window first.
  void TearDown() override {
    if (m_logStarted) SetLog(nullptr);
    if (m_fakeWebViews) ac::SetWebViewFactory(nullptr);
    ac::SetPrompter(nullptr);
    if (!m_serviceStarted) return;
    ac::http::SetTimeLimitForTesting(0);
    ac::SetServiceBase(QString());
    qunsetenv("ALBUMCRAFT_SERVICE");
    ac::ResetConnectivityState();
    m_service.Stop();
  }
  // The end of the program's log.
  std::string LogTail() {
    m_log.Flush();
    const QList<QByteArray> lines = ac::test::ReadFile(m_logPath).split('\n');
    std::string tail;
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - 40); i < lines.size(); ++i)
      tail += lines[i].toStdString() + "\n";
    return tail;
  }

  ac::standin::StandInService m_service{ac::test::FixturePath("service").toStdString()};
  QString m_base;
  ac::test::ScopedLargeDisk m_disk;
  ac::test::TempFolder m_dir;
  CLog m_log;
  QString m_logPath;

private:
  bool m_serviceStarted = false;
  bool m_logStarted = false;
  bool m_fakeWebViews = false;
};

// CMainFrame made directly (not through the start-up chain) for m_state,
// with a scripted prompter.
class MainWindowTest : public StandInWindowTest {
protected:
  // A stand-alone start against the stand-in: its parameters' address, the
  // login the service's notice lets pass, and the guide tables read.
  void PrepareStandAloneStart() {
    m_state.run.m_dwRunType = ac::kRunStandAlone;
    m_state.m_strParamURL = m_base + QStringLiteral("/photobook/GetNewParameter.php");
    m_state.m_bLoginPass = 1;
    ac::InitGuideInfo(&m_state.guide);
    ASSERT_TRUE(ac::GetGuideInfo(&m_state.guide, true));
    SetAppGuideTables(&m_state.guide);
  }
  // The main window, its start timer stopped, shown at 1280 x 800.
  void OpenFrame() {
    m_frame = std::make_unique<CMainFrame>(&m_state);
    m_frame->StopStartupTimer();
    m_frame->resize(1280, 800);
    m_frame->show();
    QApplication::processEvents();
    m_outer = m_frame->KeepsakeView();
    m_view = m_outer->EditView();
    m_answers.reset();  // they answered the window that went
  }
  // The test's answers to the open and save roads of the window's editor,
  // over the program's own (made on first use).
  AnsweringWorkHost& Answers() {
    if (!m_answers) {
      m_answers = std::make_unique<AnsweringWorkHost>(m_view->WorkHost());
      m_view->Session().SetWorkHost(m_answers.get());
    }
    return *m_answers;
  }
  // The main window against the demo fixtures, ready for a customer's
  // short book: a stand-alone start, the program's log, the fake web views,
  // no work of an earlier run, a book of 4 pages at least.
  void OpenDemoFrame() {
    ASSERT_NO_FATAL_FAILURE(StartService(20000));
    ac::SetPrompter(&m_prompter);
    ASSERT_NO_FATAL_FAILURE(StartLog());
    UseFakeWebViews();
    ClearWork();
    ASSERT_NO_FATAL_FAILURE(PrepareStandAloneStart());
    OpenFrame();
    ChangeKnownParams([](ST_DEFAULT_PARAM& p) { p.m_dwPageMin = 4; });  // a short book keeps the order quick
  }
  // The parameters the start knows before any book (what the next start's
  // book or new book is made of), changed by change.
  template <typename F>
  void ChangeKnownParams(F&& change) {
    ST_DEFAULT_PARAM p = m_view->Session().KnownParams();
    change(p);
    m_view->Session().KnowParams(p);
  }
  // The open book's parameters changed by change, taken into the open book
  // by the road the order's refresh takes (the editor hands out none to write).
  template <typename F>
  void ChangeOpenParams(F&& change) {
    ac::EditorState& editor = ac::test::EditorOf(m_view->Session());
    ASSERT_NE(editor.DefaultParam(), nullptr) << "a book is open";
    ST_DEFAULT_PARAM p = *editor.DefaultParam();
    change(p);
    ASSERT_TRUE(editor.TakeRefreshedParams(p));
  }
  // The open book's parameters (else those known last), read as the program reads them.
  const ST_DEFAULT_PARAM& Params() const { return m_outer->Params(); }
  // Where the centre of a rectangle of the page shown stands in the view, at its zoom.
  QPoint CentreInView(const RECT& r) {
    const ac::EditorState& editor = ac::test::EditorOf(m_view->Session());
    const RECT& f = editor.Frame();
    const float z = editor.GetZoom();
    return QPoint(f.left + int(float(r.left + r.right) / 2 * z), f.top + int(float(r.top + r.bottom) / 2 * z));
  }
  // A file dropped from the desktop on the view at a point, the drop handled
  // as the window system delivers it.
  void DropFileOnView(QPoint at, const QString& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(m_view)->event(&drop);
    QApplication::processEvents();
  }
  // A blue 400 x 300 stamp of the stamp folder (written there first) added
  // to the page shown, as the stamp list adds one; null when none was added.
  CImageObj* AddBlueStamp(CCartItem* page) {
    const QString path = GetDataPath(4) + QStringLiteral("/bluestamp.png");
    QDir().mkpath(GetDataPath(4));
    if (!QFile::exists(path) && !ac::test::WriteFile(path, ac::test::FlatPng(400, 300, QColor(0, 0, 255))))
      return nullptr;
    ST_XML_FILE file;
    file.strName = QStringLiteral("bluestamp.png");
    file.dwType = 1;
    if (m_view->Session().OnUserAddClipArtImage(0u, &file, 1) != 1 || page->m_ClipArtList.empty()) return nullptr;
    return page->m_ClipArtList.back().get();
  }
  // The same window, the photo picker a new book opens closed as a user would.
  void OpenDemoWindow() {
    ASSERT_NO_FATAL_FAILURE(OpenDemoFrame());
    m_view->Dialogs().m_onPickerShown = [this](CAddImageDlg& dlg) {
      ++m_pickersShown;
      QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); });
    };
  }
  // A stand-alone start without a service: the main window over an empty 4x6
  // landscape book of 4 to 20 pages, the work folder gone.
  void OpenSmallBookFrame() {
    ClearWork();
    m_state.run.m_dwRunType = ac::kRunStandAlone;
    OpenFrame();
    ST_DEFAULT_PARAM p = m_outer->Params();
    p.m_dwBookType = 0;
    p.m_dwPageMin = 4;
    p.m_dwPageMax = 20;
    ac::test::SetUpRun(m_view->Session(), p, ac::BookSize{3600, 1200, 3600, 1200}, &m_state.guide, ac::kRunStandAlone);
    m_view->FollowBook();
  }
  // The book chooser's lists, as a user picks them, once the tool bar shows it; then OK.
  void ChooseBookLater(int bookType, int kind) {
    m_choose = [this, bookType, kind] {
      for (QWidget* w : QApplication::allWidgets())
        if (auto* dlg = qobject_cast<CBookDlg*>(w); dlg && dlg->isVisible()) {
          EXPECT_TRUE(dlg->Choose(kind, bookType)) << "not offered: kind " << kind << ", book type " << bookType;
          dlg->OnBnClickedOk();
          return;
        }
      QTimer::singleShot(100, m_choose);  // the chooser is not shown yet
    };
    QTimer::singleShot(100, m_choose);
  }
  // Runs act on the chooser once the tool bar shows it.
  void WhenChooserShows(std::function<void(CBookDlg*)> act) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    m_look = [this, act, clock] {
      for (QWidget* w : QApplication::allWidgets())
        if (auto* dlg = qobject_cast<CBookDlg*>(w); dlg && dlg->isVisible()) {
          act(dlg);
          return;
        }
      if (clock->elapsed() > 60000) {
        ADD_FAILURE() << "the book chooser never showed";
        return;
      }
      QTimer::singleShot(100, m_look);
    };
    QTimer::singleShot(100, m_look);
  }
  // The first model album of the gallery, taken with OK once the gallery lists
  // its albums; *chosen is set then.
  void PickModelAlbumLater(bool* chosen) {
    m_pick = [this, chosen] {
      for (QWidget* w : QApplication::allWidgets())
        if (auto* dlg = qobject_cast<COpenAlbumDlg*>(w); dlg && dlg->isVisible() && !dlg->Albums().entries.empty()) {
          *chosen = true;
          dlg->OkButton()->click();
          return;
        }
      QTimer::singleShot(100, m_pick);
    };
    QTimer::singleShot(100, m_pick);
  }
  // テンプレート in the tool bar, the gallery's first model album chosen; back
  // once every window it opened has closed.
  void UseAModelAlbum() {
    bool chosen = false;
    PickModelAlbumLater(&chosen);
    m_frame->MainControlView()->Button(ac::IDC_BUTTON_TEMPLATE)->click();
    QElapsedTimer t;
    t.start();
    while ((!chosen || QApplication::activeModalWidget()) && t.elapsed() < 20000)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(chosen);
  }
  void TearDown() override {
    m_frame.reset();
    m_answers.reset();
    // the guide tables read for this test leave with it
    if (AppGuideTables() == &m_state.guide) SetAppGuideTables(nullptr);
    StandInWindowTest::TearDown();
  }
  std::function<void()> m_choose;
  std::function<void()> m_look;
  std::function<void()> m_pick;
  ac::ScriptedPrompter m_prompter;
  int m_pickersShown = 0;
  ac::StartupState m_state;
  std::unique_ptr<CMainFrame> m_frame;
  CKeepsakeView* m_outer = nullptr;
  CKeepsakeEditView* m_view = nullptr;
  std::unique_ptr<AnsweringWorkHost> m_answers;
};

}  // namespace ac::test
