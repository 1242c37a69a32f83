// The threaded downloader, the resource update and the member login, against
// the stand-in service on 127.0.0.1.
#include "services/net/Connectivity.h"
#include "services/core/DataPath.h"
#include "ui/dialogs/DownLoadDlg.h"
#include "services/net/HttpTransfer.h"
#include "ui/dialogs/LoginDlg.h"
#include "services/queries/ResourceUpdate.h"
#include "services/net/ServiceAddress.h"
#include "services/net/TransferLimits.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <map>

using ac::standin::Canned;
using ac::standin::Failure;
using ac::standin::RecordedRequest;
using ac::standin::StandInService;
using ac::test::ReadFile;
using ac::test::TempFolder;
using ac::test::WriteFile;

namespace {

// Each test gets its own HTTP service over the fixtures folder, with the process-wide service
// base, connectivity state and prompter pointed at it. A test puts files in fixtures or scripts a
// failure, runs a dialog or UpdateResource, then checks the out folder, the recorded requests and
// the prompter's messages. Downloader and ResourceUpdate are aliases of this class, and Login
// derives from it, so a change in SetUp or TearDown reaches all three groups.
class Online : public ::testing::Test {
protected:
  void SetUp() override {
    qunsetenv("ALBUMCRAFT_SERVICE");
    service = std::make_unique<StandInService>(fixtures.Path().toStdString());
    // A fatal failure here leaves SetUp and skips the test body, but gtest still runs TearDown,
    // which is why service is created before the assertion.
    ASSERT_TRUE(service->Start());
    ac::SetServiceBase(QString::fromStdString(service->BaseUrl()));
    // The connectivity state outlives a test. Every change of the service base in these tests is
    // followed by this reset, so that a result found for one address is not carried over to the
    // next.
    ac::ResetConnectivityState();
    ac::SetPrompter(&prompter);
  }
  void TearDown() override {
    // The prompter is a member of the fixture, so the global pointer to it has to go before the
    // fixture is destroyed.
    ac::SetPrompter(nullptr);
    service->Stop();
    ac::SetServiceBase(QString());
    ac::ResetConnectivityState();
  }
  QString Url(const QString& path) const { return QString::fromStdString(service->BaseUrl()) + path; }
  // Counts exact path matches among GET requests only. A request with another method, such as
  // HEAD, does not add to the number, so "downloaded once" means one GET.
  int RequestsTo(const std::string& path) const {
    int n = 0;
    for (const auto& r : service->Requests())
      if (r.path == path && r.method == "GET") ++n;
    return n;
  }

  // Members are destroyed in reverse order, so the service goes before the folder it serves from.
  TempFolder fixtures;
  TempFolder out;
  std::unique_ptr<StandInService> service;
  ac::ScriptedPrompter prompter;
};

using Downloader = Online;

}  // namespace

TEST_F(Downloader, EmptyQueueEndsAtOnceWithoutNetwork) {
  CDownLoadDlg dlg(nullptr, QString(), 1);
  EXPECT_EQ(dlg.DoModal(), ac::IDOK);
  // Looks at the whole request log and not at RequestsTo, so that a request of any method would
  // show.
  EXPECT_TRUE(service->Requests().empty());
}

// Each file has its own length and letter, from 3000 times 'a' for f0 to 3006 times 'g' for f6, so
// content written to the wrong target or mixed between workers is noticed. With the missing file
// the queue holds eight entries, shared by four workers.
TEST_F(Downloader, ManyFilesFourWorkersEachOnce) {
  std::vector<QString> targets;
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(WriteFile(fixtures.File(QStringLiteral("m/f%1.png").arg(i)), QByteArray(3000 + i, char('a' + i))));
  }
  CDownLoadDlg dlg(nullptr, QString(), 1);
  for (int i = 0; i < 7; ++i) {
    targets.push_back(out.File(QStringLiteral("sub/f%1.png").arg(i)));
    EXPECT_EQ(dlg.SetDownLoadList(Url(QStringLiteral("/m/f%1.png").arg(i)), targets.back()), 1);
  }
  // a missing file on the service is skipped, not an error
  EXPECT_EQ(dlg.SetDownLoadList(Url("/m/missing.png"), out.File("sub/missing.png")), 1);
  EXPECT_EQ(dlg.DoModal(), ac::IDOK);
  EXPECT_EQ(dlg.WorkerCount(), 4);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(ReadFile(targets[size_t(i)]), QByteArray(3000 + i, char('a' + i)));
    EXPECT_EQ(RequestsTo("/m/f" + std::to_string(i) + ".png"), 1);
  }
  EXPECT_FALSE(QFile::exists(out.File("sub/missing.png")));
  EXPECT_TRUE(prompter.Messages().empty());
  EXPECT_TRUE(QDir(out.File("sub")).entryList({"*.tmp", "*.*~"}, QDir::Files).isEmpty());
}

// The target name already exists as a link to a file in another folder. Writing through the link
// would change victim.txt, so the link itself has to give way to a regular file. The victim's 7
// bytes differ from the 3000 served, so a size comparison through the link still lets the entry
// into the queue.
TEST_F(Downloader, ALinkPlantedAtTheNameIsReplacedNotFollowed) {
  ASSERT_TRUE(WriteFile(fixtures.File("m/a.png"), QByteArray(3000, 'a')));
  TempFolder outside;
  const QString victim = outside.File("victim.txt");
  ASSERT_TRUE(WriteFile(victim, "keep me"));
  const QString target = out.File("a.png");
  ASSERT_TRUE(QFile::link(victim, target));
  CDownLoadDlg dlg(nullptr, QString(), 1);
  ASSERT_EQ(dlg.SetDownLoadList(Url("/m/a.png"), target), 1);
  EXPECT_EQ(dlg.DoModal(), ac::IDOK);
  EXPECT_EQ(ReadFile(victim), "keep me");
  EXPECT_FALSE(QFileInfo(target).isSymLink());
  EXPECT_EQ(ReadFile(target), QByteArray(3000, 'a'));
}

// With a single file the progress counts blocks and not files: 65536 / 8192 = 8 units, and all 8
// are done at the end. One entry also means one worker.
TEST_F(Downloader, OneFileCountsEightKilobyteBlocks) {
  ASSERT_TRUE(WriteFile(fixtures.File("big.jpg"), QByteArray(65536, 'x')));
  CDownLoadDlg dlg(nullptr, QString(), 1);
  ASSERT_EQ(dlg.SetDownLoadList(Url("/big.jpg"), out.File("big.jpg")), 1);
  EXPECT_EQ(dlg.DoModal(), ac::IDOK);
  EXPECT_EQ(dlg.WorkerCount(), 1);
  EXPECT_EQ(dlg.SizeUnits(), 8);
  EXPECT_EQ(dlg.DoneCount(), 8);
  EXPECT_EQ(ReadFile(out.File("big.jpg")).size(), 65536);
}

// Unlike a missing file, which is skipped, these three failures end the run with IDCANCEL and
// exactly one message. The target holds older content beforehand and must still hold it
// afterwards, so a download may touch the target only once it is complete.
TEST_F(Downloader, FailuresReachTheWindowAndLeaveNoPartialFile) {
  ASSERT_TRUE(WriteFile(fixtures.File("a.png"), QByteArray(50000, 'n')));
  struct Case { const char* name; Failure failure; };
  const Case cases[] = {
      {"500", Failure{.status = 500}},
      {"dropped", Failure{.dropAfterBytes = 1000}},
      {"empty", Failure{.empty = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompter.Clear();
    const QString target = out.File(QStringLiteral("old-%1.png").arg(c.name));
    ASSERT_TRUE(WriteFile(target, "previous"));
    service->Script("/a.png", c.failure, -1);
    CDownLoadDlg dlg(nullptr, QString(), 1);
    ASSERT_EQ(dlg.SetDownLoadList(Url("/a.png"), target), 1);
    EXPECT_EQ(dlg.DoModal(), ac::IDCANCEL);
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].text, LoadFormatString(168));
    EXPECT_EQ(ReadFile(target), "previous");
    // Takes the script for /a.png away again, so that the next case starts with its own failure
    // only.
    service->ClearScripts();
  }
}

// At 2000 bytes a second the 400000 bytes would need 200 seconds, so the run can end soon only
// because of the close after 500 ms. The timer fires inside the event loop of DoModal.
TEST_F(Downloader, ClosingTheWindowStopsASlowDownload) {
  ASSERT_TRUE(WriteFile(fixtures.File("slow.bin"), QByteArray(400000, 's')));
  service->Script("/slow.bin", Failure{.trickleBytesPerSec = 2000}, -1);
  CDownLoadDlg dlg(nullptr, QString(), 1);
  ASSERT_EQ(dlg.SetDownLoadList(Url("/slow.bin"), out.File("slow.bin")), 1);
  QTimer::singleShot(500, &dlg, [&] { dlg.close(); });
  EXPECT_EQ(dlg.DoModal(), ac::IDCANCEL);
  EXPECT_FALSE(QFile::exists(out.File("slow.bin")));
}

TEST_F(Downloader, AnEndlessReplyStopsAtTheSizeLimit) {
  ac::http::SetSizeLimitForTesting(100000);
  service->Script("/endless.png", Failure{.endless = true}, -1);
  CDownLoadDlg dlg(nullptr, QString(), 1);
  ASSERT_EQ(dlg.SetDownLoadList(Url("/endless.png"), out.File("endless.png")), 1);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(dlg.DoModal(), ac::IDCANCEL);
  // The limit is process-wide, so it is put back right after the run and does not reach later
  // tests.
  ac::http::SetSizeLimitForTesting(0);
  EXPECT_LT(clock.elapsed(), 20000);
  EXPECT_FALSE(QFile::exists(out.File("endless.png")));
  // Hidden files are listed too, so a temporary file with a leading dot would also count as a
  // leftover.
  EXPECT_TRUE(QDir(out.Path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// SetDownLoadList returns 1 when an entry is queued and 0 when it is not. An existing target is
// compared by size alone: same.png is left out although its 100 bytes differ from the server's,
// while other.png with 7 bytes against 100 is queued.
TEST_F(Downloader, QueueRules) {
  ASSERT_TRUE(WriteFile(fixtures.File("s.png"), QByteArray(100, 'q')));
  CDownLoadDlg dlg(nullptr, QString(), 1);
  EXPECT_EQ(dlg.SetDownLoadList(QString(), out.File("x")), 0);
  ASSERT_TRUE(WriteFile(out.File("same.png"), QByteArray(100, 'z')));
  EXPECT_EQ(dlg.SetDownLoadList(Url("/s.png"), out.File("same.png")), 0);  // already the server's size
  ASSERT_TRUE(WriteFile(out.File("other.png"), QByteArray(7, 'z')));
  EXPECT_EQ(dlg.SetDownLoadList(Url("/s.png"), out.File("other.png")), 1);
  // service pictures by kind, names kept inside their folder
  EXPECT_EQ(dlg.SetDownLoadList(0, "../../escape.png", Url("")), 0);
  EXPECT_EQ(dlg.SetDownLoadList(2, "a.png", Url("")), 0);
  EXPECT_EQ(dlg.SetDownLoadList(1, "p.png", Url("")), 1);
  // The two entries are other.png and p.png; the refused calls left nothing in the queue.
  EXPECT_EQ(dlg.QueuedCount(), 2);
  // a service name is one path segment of the address, whatever it holds
  ASSERT_TRUE(WriteFile(fixtures.File("fgimage/a b#c?.png"), QByteArray(10, 'n')));
  // A decoy for an unencoded address: a raw '#' starts the fragment, which would cut "a b#c?.png"
  // to "a b" and fetch these 3 bytes in place of the 10 expected below.
  ASSERT_TRUE(WriteFile(fixtures.File("fgimage/a b"), QByteArray(3, 'w')));
  EXPECT_EQ(dlg.SetDownLoadList(1, "a b#c?.png", Url("")), 1);
  EXPECT_EQ(dlg.DoModal(), ac::IDOK);
  EXPECT_EQ(ReadFile(dlg.ImageFolder() + "fgimage/a b#c?.png"), QByteArray(10, 'n'));
  EXPECT_TRUE(dlg.ImageFolder().endsWith("/images_src/"));
}

// A plain QDialog rejects itself on Escape. The key is sent at 100 ms while the reply is held back
// for 600 ms, so it arrives in the middle of the download, which must still end with IDOK and the
// full file.
TEST_F(Downloader, EscapeDoesNotEndTheDownload) {
  ASSERT_TRUE(WriteFile(fixtures.File("e.bin"), QByteArray(30000, 'e')));
  service->Script("/e.bin", Failure{.delayMs = 600}, 1);
  CDownLoadDlg dlg(nullptr, QString(), 1);
  ASSERT_EQ(dlg.SetDownLoadList(Url("/e.bin"), out.File("e.bin")), 1);
  QTimer::singleShot(100, &dlg, [&] {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &esc);
  });
  EXPECT_EQ(dlg.DoModal(), ac::IDOK);
  EXPECT_EQ(ReadFile(out.File("e.bin")).size(), 30000);
}

// ---- Resource update -------------------------------------------------------------

using ResourceUpdate = Online;

namespace {
// The entries go into the XML as they are, so callers must pass well-formed markup. The assertion
// returns from this helper only; the calling test goes on after a failed write.
void writeList(const TempFolder& fixtures, const QString& entries) {
  ASSERT_TRUE(WriteFile(fixtures.File("ksake/ResourceUpdate.xml"), ("<setup>" + entries + "</setup>").toUtf8()));
}
}  // namespace

TEST_F(ResourceUpdate, InstallsDataFilesIntoTheUserFolderOnly) {
  ASSERT_TRUE(WriteFile(fixtures.File("res/IDR_PNG_WARNING.png"), QByteArray(500, 'w')));
  ASSERT_TRUE(WriteFile(fixtures.File("res/Update.exe"), QByteArray(10, 'x')));
  writeList(fixtures, QStringLiteral("<f folivan='1' name='IDR_PNG_WARNING.png' version='2' url='%1'/>"
                                     "<f folivan='1' name='Update.exe' version='9' url='%1'/>"
                                     "<f folivan='1' name='../escape.png' version='9' url='%1'/>"
                                     "<f folivan='0' name='other.png' version='1' url='%1'/>")
                          .arg(Url("/res")));
  EXPECT_EQ(UpdateResource(), 1);
  // The file must arrive in the resource folder and not beside the program. For Update.exe the
  // request count matters as well: it is turned down before any GET is sent.
  const QString folder = GetResourceFolder();
  EXPECT_EQ(ReadFile(folder + "/IDR_PNG_WARNING.png").size(), 500);
  EXPECT_FALSE(QFile::exists(folder + "/Update.exe"));
  EXPECT_FALSE(QFile::exists(GetProgramPath(true) + "/IDR_PNG_WARNING.png"));
  EXPECT_EQ(RequestsTo("/res/Update.exe"), 0);

  // current now: no second download
  service->ClearRequests();
  EXPECT_EQ(UpdateResource(), 1);
  EXPECT_EQ(RequestsTo("/res/IDR_PNG_WARNING.png"), 0);

  // an older listed version never replaces the newer installed one
  writeList(fixtures, QStringLiteral("<f folivan='1' name='IDR_PNG_WARNING.png' version='1.9' url='%1'/>").arg(Url("/res")));
  // Version 2 is installed and 1.9 is listed. The request log was not cleared in between, so the
  // zero below covers this run and the one before it.
  EXPECT_EQ(UpdateResource(), 1);
  EXPECT_EQ(RequestsTo("/res/IDR_PNG_WARNING.png"), 0);
}

// Each file contains its own name, so a mix-up shows in the content. Left unencoded, "x#y.png"
// would be cut to "x" and "q?.png" to "q", which exist as decoys, and "p%41.png" would be decoded
// to "pA.png".
TEST_F(ResourceUpdate, NamesAreEncodedInTheAddress) {
  const char* names[] = {"a b.png", "x#y.png", "q?.png", "p%41.png"};
  QString list;
  for (const char* name : names) {
    ASSERT_TRUE(WriteFile(fixtures.File(QStringLiteral("res/%1").arg(name)), QByteArray(name)));
    // Both values go in with one arg call, which makes a single pass, so the "%41" inside a name
    // is not taken for a place marker.
    list += QStringLiteral("<f folivan='1' name='%1' version='1' url='%2'/>").arg(name, Url("/res"));
  }
  ASSERT_TRUE(WriteFile(fixtures.File("res/x"), "wrong file"));
  ASSERT_TRUE(WriteFile(fixtures.File("res/q"), "wrong file"));
  writeList(fixtures, list);
  EXPECT_EQ(UpdateResource(), 1);
  for (const char* name : names) EXPECT_EQ(ReadFile(GetResourceFolder() + "/" + name), QByteArray(name)) << name;
}

TEST_F(ResourceUpdate, FailuresAndForeignHosts) {
  ASSERT_TRUE(WriteFile(fixtures.File("res/a.png"), QByteArray(10, 'a')));
  // the last needy entry has no address: nothing is downloaded
  writeList(fixtures, QStringLiteral("<f folivan='1' name='a.png' version='1' url='%1'/><f folivan='1' name='b.png' version='1'/>")
                          .arg(Url("/res")));
  EXPECT_EQ(UpdateResource(), 0);
  // The entry for a.png is usable on its own, but one entry without an address fails the whole
  // update before the first download starts.
  EXPECT_EQ(RequestsTo("/res/a.png"), 0);
  // an address on another host is not followed
  writeList(fixtures, QStringLiteral("<f folivan='1' name='c.png' version='1' url='http://elsewhere.example/res'/>"));
  EXPECT_EQ(UpdateResource(), 0);
  // nor one on the service's host with another port or scheme
  StandInService other(fixtures.Path().toStdString());
  // The second service offers the same fixtures folder, so a.png could be fetched there if the
  // address were followed. Its empty request log at the end shows that it was not contacted.
  ASSERT_TRUE(other.Start());
  const QString host = QString::fromStdString(other.BaseUrl());
  for (const QString& base : {host + "/res", Url("/res").replace("http://", "https://")}) {
    SCOPED_TRACE(base.toStdString());
    writeList(fixtures, QStringLiteral("<f folivan='1' name='a.png' version='1' url='%1'/>").arg(base));
    EXPECT_EQ(UpdateResource(), 0);
  }
  EXPECT_TRUE(other.Requests().empty());
  // no list at all
  QFile::remove(fixtures.File("ksake/ResourceUpdate.xml"));
  EXPECT_EQ(UpdateResource(), 0);
}

// An unreachable service gives 1, the same as being up to date, whereas a reachable service
// without a list gives 0. There is no fixture here, so the test sets and restores the base itself.
TEST(ResourceUpdateOffline, OfflineIsNoFailure) {
  ac::SetServiceBase(QStringLiteral("http://127.0.0.1:9"));
  ac::ResetConnectivityState();
  EXPECT_EQ(UpdateResource(), 1);
  ac::SetServiceBase(QString());
  ac::ResetConnectivityState();
}

// Versions compare part by part as numbers: 9 is less than 10, although "9" sorts after "10" as
// text. Missing parts count as zero, so "1.0" equals "1.0.0". The file extension is matched
// without regard to case.
TEST(ResourceUpdateVersions, Comparison) {
  EXPECT_LT(ac::CompareVersions("1.2.9", "1.2.10"), 0);
  EXPECT_EQ(ac::CompareVersions("1.0", "1.0.0"), 0);
  EXPECT_GT(ac::CompareVersions("2", "1.9.9"), 0);
  EXPECT_TRUE(ac::IsInstallableResource("a.PNG"));
  EXPECT_FALSE(ac::IsInstallableResource("a.so"));
  EXPECT_FALSE(ac::IsInstallableResource("Update.exe"));
}

// ---- Login ---------------------------------------------------------------------------

namespace {

// Stands in for the editor and keeps what the login writes. DefaultParam hands out a pointer to
// the same param that SetMemberID changes, so a later login sees the member ID of an earlier one.
struct Editor : ILoginEditor {
  ST_DEFAULT_PARAM param;
  int login = 0;
  QString basket;
  const ST_DEFAULT_PARAM* DefaultParam() const override { return &param; }
  void SetMemberID(const QString& memberID) override { param.m_strMemberID = memberID; }
  void SetLoginFlag(int l) override { login = l; }
  void SetBasketURL(const QString& u) override { basket = u; }
};

// Collects the reported results in order: 1 for a successful login, 2 for a refused, timed-out or
// offline one.
struct Notify : ILoginNotify {
  std::vector<int> results;
  void OnLoginChkstatus(int w) override { results.push_back(w); }
};

// The login fields the service receives: a POST form, nothing in the query.
std::map<QString, QString> loginFields(const RecordedRequest& r) {
  std::map<QString, QString> out;
  // A login sent by GET, or with anything in the query, yields an empty map. Answer then finds no
  // password and refuses with 5555, so the login itself fails as well as the field checks.
  if (r.method != "POST" || !r.query.empty()) return out;
  // A field that is present but empty stays in the map as an empty string, while an absent one is
  // left out. SilentLoginFillsEditorAndAlbums relies on this when it expects three fields with an
  // empty "mid".
  for (const char* name : {"id", "pwd", "mid"})
    if (const auto value = ac::standin::FormField(r, name)) out[QString::fromLatin1(name)] = QString::fromStdString(*value);
  return out;
}

class Login : public Online {
protected:
  void SetUp() override {
    // Must come first, since it creates the service that the handlers are registered on.
    Online::SetUp();
    QDir().mkpath(GetDataPath(12));
    editor.param.m_strUniqueID = "U1";
    editor.param.m_strNewSessionID = "S-SECRET-1";
    editor.param.m_strMemberID = "";
    // The handlers hold this fixture's pointer. Online::TearDown stops the service before the
    // fixture is destroyed, so they do not outlive it.
    service->SetHandler("/photobook/z_logincheck_xml.php", [this](const RecordedRequest& r) { return Answer(r); });
    service->SetHandler("/photobook/z_logincheck_album.php", [this](const RecordedRequest& r) { return Answer(r); });
    log.Init(out.File("albumcraft.log"));
    SetLog(&log);
  }
  void TearDown() override {
    // Detaches the log before the member it points to is destroyed.
    SetLog(nullptr);
    Online::TearDown();
  }
  // The password picks the result: "right-pass" gives 0000, "suspended" 4444, anything else 5555.
  // An empty ID gives 0000 whatever the password, but the member ID M-777 is sent only for 0000
  // with a password.
  Canned Answer(const RecordedRequest& r) {
    const auto q = loginFields(r);
    Canned c;
    c.contentType = "text/xml";
    const QString pwd = q.count("pwd") ? q.at("pwd") : QString();
    QString code = pwd == "right-pass" ? "0000" : pwd == "suspended" ? "4444" : "5555";
    if (q.count("id") && q.at("id").isEmpty()) code = "0000";  // non-member order
    // The basket path and the album are sent with refusals too, so FailuresReportTheirTexts shows
    // that the client drops them when the code is not a success.
    c.body = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Data><ResultCode>%1</ResultCode>"
                            "<MemberID>%2</MemberID><BasketURL>basket/list.php</BasketURL>"
                            "<AlbumList Type='myalbum' FolderName='旅行' SharedChk='1'><i Src='http://h/p/1.jpg' Date='2013-04-01 12:30:00'/></AlbumList></Data>")
                 .arg(code, code == "0000" && !pwd.isEmpty() ? "M-777" : "")
                 .toStdString();
    return c;
  }
  // Runs the event loop until the condition holds (bounded).
  template <class Pred>
  bool WaitFor(Pred pred) {
    // Up to 1000 turns of at least 5 ms each, so a condition that never holds is given up after no
    // less than 5 seconds. The condition is tested once more at the end, and that value is
    // returned.
    for (int i = 0; i < 1000 && !pred(); ++i) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
    return pred();
  }

  // A login without the dialog shown; the results it reported (bounded wait).
  std::vector<int> LoginSilently(const QString& password) {
    // Declared before the dialog, so it is destroyed after it and the dialog's pointer to it stays
    // valid. An empty return means the worker did not start or reported nothing in time, which
    // fails a comparison with {1} or {2} alike.
    Notify n;
    CLoginDlg dlg;
    dlg.m_pEditView = &editor;
    dlg.m_pNotifyWnd = &n;
    dlg.m_strLoginID = "user@example.jp";
    dlg.m_strPassword = password;
    if (dlg.OpenThread() != 1) return {};
    WaitFor([&] { return !n.results.empty(); });
    return n.results;
  }

  Editor editor;
  Notify notify;
  CLog log;
};

}  // namespace

TEST_F(Login, SilentLoginFillsEditorAndAlbums) {
  AlbumDataList albums;
  CLoginDlg dlg;
  dlg.m_pEditView = &editor;
  dlg.m_pNotifyWnd = &notify;
  dlg.m_pAlbumList = &albums;
  dlg.m_bAlbumMode = 1;
  dlg.m_strLoginID = "user@example.jp";
  dlg.m_strPassword = "right-pass";
  ASSERT_EQ(dlg.OpenThread(), 1);
  // Called before any events are processed, while the first login is still pending.
  EXPECT_EQ(dlg.OpenThread(), 0);  // one worker at a time
  ASSERT_TRUE(WaitFor([&] { return !notify.results.empty(); }));
  EXPECT_EQ(notify.results, std::vector<int>{1});
  EXPECT_EQ(editor.param.m_strMemberID, "M-777");
  EXPECT_EQ(editor.login, 1);
  // The relative path "basket/list.php" from the reply is joined to the service base, and the
  // editor's unique ID, the new member ID and the session ID are appended.
  EXPECT_EQ(editor.basket, Url("/basket/list.php?uid=U1&mid=M-777&sid=S-SECRET-1"));
  ASSERT_EQ(albums.size(), 1u);
  EXPECT_EQ(albums[0]->strFolderName, QStringLiteral("旅行"));

  const auto requests = service->Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().path, "/photobook/z_logincheck_album.php");
  const auto q = loginFields(requests.back());
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q.at("id"), "user@example.jp");
  EXPECT_EQ(q.at("pwd"), "right-pass");
  EXPECT_EQ(q.at("mid"), "");
  EXPECT_EQ(requests.back().query, "");
  // Brings the log file up to date first; otherwise the checks for absent text could pass merely
  // because lines were not yet written.
  log.Flush();
  const QByteArray written = ReadFile(out.File("albumcraft.log"));
  EXPECT_FALSE(written.contains("right-pass"));
  EXPECT_FALSE(written.contains("user@example.jp"));
}

TEST_F(Login, PlainHttpIsWarnedOnceAndTheStandInTakesTheForm) {
  // Whether the warning was given is remembered across dialogs, so earlier tests would otherwise
  // decide the count here.
  CLoginDlg::ResetUnencryptedWarning();
  // This also removes the fixture's handlers: Answer would refuse "demo" with 5555, while the
  // built-in login accepts it and returns DEMO-MEMBER.
  service->ClearScripts();  // the stand-in's own login
  auto warnings = [&] {
    int n = 0;
    for (const auto& m : prompter.Messages()) n += m.text == LoadFormatString(9120) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(LoginSilently("demo"), std::vector<int>{1});
  EXPECT_EQ(LoginSilently("demo"), std::vector<int>{1});
  EXPECT_EQ(editor.param.m_strMemberID, "DEMO-MEMBER");
  EXPECT_EQ(warnings(), 1);
  // a login over https is not warned about
  CLoginDlg::ResetUnencryptedWarning();
  ac::SetServiceBase(QStringLiteral("https://127.0.0.1:9"));
  ac::ResetConnectivityState();
  prompter.Clear();
  // The reset above matters for the zero below: without it, the warning would be absent simply
  // because it had already been given.
  EXPECT_EQ(LoginSilently("demo"), std::vector<int>{2});  // offline
  EXPECT_EQ(warnings(), 0);
}

// Bytes keep arriving, so a limit on idle time alone would not end this; the limit on the whole
// transfer has to. Answer's body of over 200 bytes would take more than 20 seconds at 10 bytes a
// second, well past the 8 seconds allowed.
TEST_F(Login, ATricklingReplyEndsAtTheDeadline) {
  ac::http::SetTimeLimitForTesting(1000);
  service->Script("/photobook/z_logincheck_xml.php", Failure{.trickleBytesPerSec = 10}, 1);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(LoginSilently("right-pass"), std::vector<int>{2});
  ac::http::SetTimeLimitForTesting(0);
  EXPECT_LT(clock.elapsed(), 8000);
}

TEST_F(Login, FailuresReportTheirTexts) {
  struct Case { const char* password; QString message; };
  const Case cases[] = {{"wrong", LoadFormatString(295)}, {"suspended", LoadFormatString(516)}};
  for (const auto& c : cases) {
    Notify n;
    AlbumDataList albums;
    auto keep = std::make_unique<ST_XML_ALBUMDATA>();
    // An entry from before the login, which a refused login must clear from the list.
    albums.push_back(std::move(keep));
    CLoginDlg dlg;
    dlg.m_pEditView = &editor;
    dlg.m_pNotifyWnd = &n;
    dlg.m_pAlbumList = &albums;
    dlg.m_strLoginID = "user@example.jp";
    dlg.m_strPassword = c.password;
    ASSERT_EQ(dlg.OpenThread(), 1);
    ASSERT_TRUE(WaitFor([&] { return !n.results.empty(); }));
    EXPECT_EQ(n.results, std::vector<int>{2});
    EXPECT_EQ(dlg.m_strMessage, c.message);
    EXPECT_TRUE(albums.empty());
    EXPECT_EQ(editor.login, 0);
    // the basket address is rebuilt even on failure
    EXPECT_EQ(editor.basket, Url("/?uid=U1&mid=&sid=S-SECRET-1"));  // no basket path in a refusal
  }
  // The dialogs had an album list but no album mode, so it is the mode and not the list that
  // selects the page.
  EXPECT_EQ(service->Requests().back().path, "/photobook/z_logincheck_xml.php");
}

// Being offline counts as a failed login with result 2, but with a text of its own, and the
// notification still arrives, so a caller is not left waiting.
TEST_F(Login, OfflineStillReports) {
  ac::SetServiceBase(QStringLiteral("http://127.0.0.1:9"));
  ac::ResetConnectivityState();
  CLoginDlg dlg;
  dlg.m_pEditView = &editor;
  dlg.m_pNotifyWnd = &notify;
  dlg.m_strLoginID = "a";
  dlg.m_strPassword = "b";
  ASSERT_EQ(dlg.OpenThread(), 1);
  ASSERT_TRUE(WaitFor([&] { return !notify.results.empty(); }));
  EXPECT_EQ(notify.results, std::vector<int>{2});
  EXPECT_EQ(dlg.m_strMessage, LoadFormatString(359));
}

TEST_F(Login, DialogGoneWhileTheWorkerRuns) {
  service->Script("/photobook/z_logincheck_xml.php", Failure{.delayMs = 400}, 1);
  {
    CLoginDlg dlg;
    dlg.m_pEditView = &editor;
    dlg.m_pNotifyWnd = &notify;
    dlg.m_strLoginID = "user@example.jp";
    dlg.m_strPassword = "right-pass";
    ASSERT_EQ(dlg.OpenThread(), 1);
  }
  // the worker finishes against a dialog that no longer exists
  WaitFor([&] { return service->Requests().size() >= 1; });
  // The reply is held back for 400 ms, so after 800 ms the worker has had time to finish.
  // Processing events then lets a queued result be delivered, if there were one, before the checks
  // that nothing arrived.
  QThread::msleep(800);
  QApplication::processEvents();
  EXPECT_TRUE(notify.results.empty());
  EXPECT_EQ(editor.login, 0);
}

TEST_F(Login, DialogChecksItsFieldsAndRemembersTheID) {
  CLoginDlg dlg;
  dlg.m_pEditView = &editor;
  bool checked = false;
  // Runs as soon as the event loop of DoModal starts. The steps build on each other: each click
  // gets one field further, and only the last one starts the login, which closes the dialog with
  // Accepted when it succeeds.
  QTimer::singleShot(0, &dlg, [&] {
    EXPECT_TRUE(dlg.MemberRadio()->isChecked());
    EXPECT_TRUE(dlg.SaveIDCheck()->isChecked());
    dlg.OkButton()->click();  // no ID
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
    dlg.LoginIDEdit()->setText("me@example.jp");
    dlg.OkButton()->click();  // no password
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
    dlg.PasswordEdit()->setText("right-pass");
    dlg.OkButton()->click();
    EXPECT_FALSE(dlg.OkButton()->isEnabled());
    // the status while the login runs is in Japanese
    EXPECT_TRUE(dlg.ConnectingLabel()->text().startsWith(QStringLiteral("接続中..."))) << dlg.ConnectingLabel()->text().toStdString();
    checked = true;
  });
  EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
  EXPECT_TRUE(checked);
  // At least two and not exactly two, because the warning about plain HTTP may follow as a third
  // message, depending on whether an earlier test already received it.
  ASSERT_GE(prompter.Messages().size(), 2u);
  EXPECT_EQ(prompter.Messages()[0].text, LoadFormatString(292));
  EXPECT_EQ(prompter.Messages()[1].text, LoadFormatString(293));
  EXPECT_EQ(GetINIString("Login", "ID"), "me@example.jp");
  EXPECT_EQ(editor.param.m_strMemberID, "M-777");
  // the password is stored nowhere
  const QByteArray ini = ReadFile(GetProgramDataFolder() + "/albumcraft.ini");
  EXPECT_FALSE(ini.contains("right-pass"));
  // In a file written as UTF-16 a zero byte follows each of these letters, so the byte search
  // above would miss the password. The same bytes are therefore searched again as 16-bit units.
  EXPECT_FALSE(QString::fromUtf16(reinterpret_cast<const char16_t*>(ini.constData()), ini.size() / 2).contains("right-pass"));
}

// "ID保存" shows whole, beside the reissue link, in both forms of the dialog.
TEST_F(Login, SaveIDBoxAndReissueLinkDoNotOverlap) {
  for (int albumMode : {0, 1}) {
    SCOPED_TRACE(albumMode);
    CLoginDlg dlg;
    dlg.m_bAlbumMode = albumMode;
    bool checked = false;
    // Measured from inside the modal loop, when the dialog has been laid out. A width of at least
    // the size hint means that the box's text is not cut off.
    QTimer::singleShot(0, &dlg, [&] {
      const QCheckBox* box = dlg.SaveIDCheck();
      EXPECT_GE(box->width(), box->sizeHint().width());
      EXPECT_FALSE(box->geometry().intersects(dlg.ReissueLink()->geometry()));
      EXPECT_LE(dlg.ReissueLink()->geometry().right(), dlg.width());
      checked = true;
      // Ends DoModal, which would otherwise wait for a user.
      dlg.reject();
    });
    dlg.DoModal();
    EXPECT_TRUE(checked);
  }
}
