#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/AppThread.h"
#include "services/core/DataPath.h"
#include "services/core/OsHelpers.h"
#include "services/core/StringTable.h"
#include "tests/support/RecordedNotices.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>
#include <cerrno>
#include <gtest/gtest.h>
#include <netdb.h>
#include <thread>
#include <vector>

namespace {

// Takes the place of the desktop's browser launch for http and https.
class UrlCatcher : public QObject {
  Q_OBJECT
public:
  UrlCatcher() {
    QDesktopServices::setUrlHandler("http", this, "open");
    QDesktopServices::setUrlHandler("https", this, "open");
  }
  ~UrlCatcher() override {
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
  }
  QList<QUrl> opened;
public slots:
  void open(const QUrl& url) { opened << url; }
};

}  // namespace

TEST(OsHelpers, GotoUrlOpensOnlyWebAddresses) {
  UrlCatcher catcher;
  // the failures are reported for the editor to tell; no box opens here
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  RecordedNotices notices;
  struct Case { QString in; QString opened; };
  const Case cases[] = {
      {"www.example.jp/a?b=1", "http://www.example.jp/a?b=1"},
      {"HTTPS://Example.jp/x", "https://example.jp/x"},
      {"http://127.0.0.1:8080/basket", "http://127.0.0.1:8080/basket"},
      {"https://example.jp/a b", "https://example.jp/a%20b"},
      // other schemes become host names of a web address, never run
      {"file:///etc/passwd", "http://file///etc/passwd"},
  };
  for (const auto& c : cases) {
    catcher.opened.clear();
    EXPECT_EQ(GotoURL(c.in), 0) << c.in.toStdString();
    ASSERT_EQ(catcher.opened.size(), 1) << c.in.toStdString();
    EXPECT_EQ(catcher.opened[0].toString(QUrl::FullyEncoded), c.opened);
  }
  EXPECT_TRUE(notices.Notices().empty());

  const QString key = "SOFTWARE\\Clients\\StartMenuInternet\\x\\shell\\open\\command";
  catcher.opened.clear();
  EXPECT_EQ(GotoURL("example.jp", &key), 0);
  EXPECT_EQ(catcher.opened.size(), 1);

  for (const char* bad : {"", "javascript:alert(1)", "http://", "http:///nohost", "; rm -rf ~"}) {
    catcher.opened.clear();
    notices.Clear();
    EXPECT_NE(GotoURL(QString::fromLatin1(bad)), 0) << bad;
    EXPECT_TRUE(catcher.opened.isEmpty()) << bad;
    ASSERT_EQ(notices.Notices().size(), 1u) << bad;
    EXPECT_EQ(notices.Notices()[0].text, LoadFormatString(123));
    EXPECT_TRUE(notices.Notices()[0].style & ac::MB_TOPMOST);
  }
  EXPECT_TRUE(prompter.Messages().empty());
  ac::SetPrompter(nullptr);
}

// A desktop that starts no browser (none installed, no launcher on the
// path): the customer is told where to go, not that something went wrong
// with the browser's information; the session's query stays out of it.
TEST(OsHelpers, GotoUrlWithoutABrowserNamesTheAddress) {
  RecordedNotices notices;
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", "/nonexistent");
  EXPECT_NE(GotoURL("http://127.0.0.1:8080/basket/list.php?uid=U-9&sid=S-9"), 0);
  qputenv("PATH", path);
  ASSERT_EQ(notices.Texts(), QStringList{LoadFormatString(64474, "http://127.0.0.1:8080/basket/list.php")});
}

TEST(OsHelpers, GotoUrlLogsNoQuery) {
  UrlCatcher catcher;
  ac::test::TempFolder tmp;
  CLog log;
  ASSERT_TRUE(log.Init(tmp.File("albumcraft.log")));
  SetLog(&log);
  EXPECT_EQ(GotoURL("http://127.0.0.1:8080/basket/list.php?uid=U-9&mid=M-9&sid=S-9#F-9"), 0);
  log.Flush();
  SetLog(nullptr);
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened[0].query(), "uid=U-9&mid=M-9&sid=S-9");  // the browser gets it whole
  const QByteArray text = ac::test::ReadFile(tmp.File("albumcraft.log"));
  EXPECT_TRUE(text.contains("127.0.0.1:8080/basket/list.php")) << text.toStdString();
  for (const char* id : {"U-9", "M-9", "S-9", "F-9"}) EXPECT_FALSE(text.contains(id)) << id;
}

TEST(OsHelpers, FileVersionOfTheProgramOnly) {
  QString version;
  EXPECT_TRUE(GetFileVersion(GetProgramPath(false), version));
  EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(version).hasMatch()) << version.toStdString();
  QString other = "unchanged";
  EXPECT_FALSE(GetFileVersion("/bin/sh", other));
  EXPECT_FALSE(GetFileVersion("", other));
  EXPECT_EQ(other, "unchanged");
}

TEST(OsHelpers, ErrorTexts) {
  struct Case { QString got; QString expect; };
  errno = EACCES;
  const Case cases[] = {
      {FormatWin32Error(ENOENT), "No such file or directory(Win32Err:2)"},
      {FormatWin32Error(), "Permission denied(Win32Err:13)"},
      {FormatWinSockError(ECONNREFUSED), "Connection refused(WinSockErr:111)"},
      {FormatWinSockError(EAI_NONAME), QString::fromUtf8(gai_strerror(EAI_NONAME)) + "(WinSockErr:-2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expect);
}

TEST(OsHelpers, WorkingSetInMebibytes) {
  const std::size_t before = GetWorkingSetSize();
  EXPECT_GT(before, 0u);
  EXPECT_LT(before, SIZE_MAX);
  std::vector<char> block(64 << 20, 1);  // touched, so resident
  EXPECT_GE(GetWorkingSetSize(), before + 32) << int(block[12345]);
}

#include "oshelpers_test.moc"

// Work for the application's thread runs at once there; from a worker it is
// queued to that thread and the worker goes on without waiting for it.
TEST(AppThread, WorkRunsOnTheApplicationsThreadAndAWorkerDoesNotWait) {
  const std::thread::id app = std::this_thread::get_id();
  std::thread::id ranOn;
  int runs = 0;
  ac::RunOnAppThread([&] {
    ++runs;
    ranOn = std::this_thread::get_id();
  });
  EXPECT_EQ(runs, 1) << "at once on the application's thread";
  EXPECT_EQ(ranOn, app);
  bool returned = false;
  std::thread worker([&] {
    ac::RunOnAppThread([&] {
      ++runs;
      ranOn = std::this_thread::get_id();
    });
    returned = true;
  });
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(runs, 1) << "not run on the worker";
  QCoreApplication::processEvents();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(ranOn, app);
}

// Work posted waits for the event under way to end, even on the
// application's own thread (a box met while a window paints opens after the
// painting), and runs there, posted from any thread.
TEST(AppThread, PostedWorkRunsOnTheApplicationsThreadAfterTheEventUnderWay) {
  const std::thread::id app = std::this_thread::get_id();
  std::vector<std::thread::id> ranOn;
  ac::PostToAppThread([&] { ranOn.push_back(std::this_thread::get_id()); });
  EXPECT_TRUE(ranOn.empty()) << "not at once, though on the application's thread";
  std::thread worker([&] { ac::PostToAppThread([&] { ranOn.push_back(std::this_thread::get_id()); }); });
  worker.join();
  EXPECT_TRUE(ranOn.empty()) << "not run on the worker";
  QCoreApplication::processEvents();
  ASSERT_EQ(ranOn.size(), 2u);
  for (const std::thread::id id : ranOn) EXPECT_EQ(id, app);
}
