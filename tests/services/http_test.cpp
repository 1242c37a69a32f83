// The HTTP client, the multipart POSTs, the service queries and the
// connectivity check, against the stand-in service on 127.0.0.1.
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpClient.h"
#include "services/net/HttpTransfer.h"
#include "services/net/MultipartPost.h"
#include "services/net/ServiceAddress.h"
#include "services/net/ServiceQuery.h"
#include "services/queries/BookMaximum.h"
#include "services/net/ServiceReply.h"
#include "services/net/TransferLimits.h"
#include "platform/CodePage.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "tests/support/RecordedNotices.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstring>

using ac::standin::Canned;
using ac::standin::Failure;
using ac::standin::StandInService;
using ac::test::ReadFile;
using ac::test::TempFolder;
using ac::test::WriteFile;

namespace {

// 20003 bytes, a size that differs from the 777 garbage bytes and from the 7 used as a marker
// below. The "end" at the tail makes a cut-off copy unequal even where its bytes are otherwise
// right.
const QByteArray kPicture = QByteArray(20000, 'p') + "end";
// Blank space surrounds the markup on both sides, and kXmlStored is what must remain: the ends are
// cut, while the line break between the declaration and the root element stays.
const QByteArray kXmlReply = "  \r\n<?xml version=\"1.0\"?>\r\n<Reply><Value>1</Value></Reply>\r\n\r\n";
const QByteArray kXmlStored = "<?xml version=\"1.0\"?>\r\n<Reply><Value>1</Value></Reply>";

// How the stand-in spoils an answer; each row of the reply tables names one.
struct Spoil {
  const char* name;
  // Empty means that no failure is scripted and the service answers normally. Several tests also
  // use this to tell the good row from the spoiled ones.
  std::optional<Failure> failure;
};
const Spoil kOk{"200", std::nullopt};
const Spoil k404{"404", Failure{.status = 404}};
const Spoil k500{"500", Failure{.status = 500}};
// The target exists and holds the same bytes as the picture. A client that followed the redirect
// would therefore report success, which lets the tests tell "not followed" from "followed but not
// found".
const Spoil kRedirect{"redirect", Failure{.redirectTo = "/moved/target"}};
const Spoil kSlow{"slow", Failure{.delayMs = 4000}};
// Every time-out of the service tests: well below the slow answers' delay.
constexpr int kSpoiledLimitMs = 2000;
const Spoil kDropped{"dropped", Failure{.dropAfterBytes = 20}};
const Spoil kEmpty{"empty", Failure{.empty = true}};
const Spoil kGarbage{"garbage", Failure{.garbage = true}};

// Gives a test its own running service, a folder that the service reads, a folder for results, and
// recorders for messages and notices. The service address, connectivity state, prompter and time
// limit are global to the program, so SetUp puts them in a known state and TearDown undoes them
// for the next test.
class ServiceTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The environment variable wins over the configured address, so one left in the caller's shell
    // would send the tests to another service than the one started here.
    qunsetenv("ALBUMCRAFT_SERVICE");
    ASSERT_TRUE(WriteFile(m_fixtures.File("img/photo.jpg"), kPicture));
    ASSERT_TRUE(WriteFile(m_fixtures.File("moved/target"), kPicture));
    ASSERT_TRUE(WriteFile(m_fixtures.File("xml/reply.xml"), kXmlReply));
    m_service = std::make_unique<StandInService>(m_fixtures.Path().toStdString());
    ASSERT_TRUE(m_service->Start());
    ac::SetServiceBase(Base());
    // Without a system query the connectivity check has to probe the service address, so online or
    // offline follows from whether the service is running. The reset after it drops an answer
    // remembered from an earlier test.
    ac::SetSystemConnectionQuery(nullptr);
    ac::ResetConnectivityState();
    ac::SetPrompter(&m_prompter);
    // Spoiled answers (4 s late, or trickling) are cut short; an exchange
    // that must succeed keeps room for a loaded machine under a sanitizer,
    // where even a plain first request has taken longer than one second.
    ac::http::SetTimeLimitForTesting(kSpoiledLimitMs);
  }
  void TearDown() override {
    // The program holds a plain pointer to m_prompter, so it is taken back before the fixture and
    // its members are destroyed.
    ac::SetPrompter(nullptr);
    EXPECT_TRUE(m_prompter.Messages().empty()) << "the network layer opens no box";
    // 0 brings back the client's normal time-outs. The limit is global and would otherwise cut
    // exchanges in tests that don't use this fixture.
    ac::http::SetTimeLimitForTesting(0);
    ac::SetServiceBase({});
    ac::ResetConnectivityState();
    m_service->Stop();
  }
  QString Base() const { return QString::fromStdString(m_service->BaseUrl()); }
  QString Url(const char* path) const { return Base() + QString::fromLatin1(path); }
  // Clears earlier scripts first, so a failure that one table row left unused cannot reach the
  // next. For kOk the clearing is the whole effect. Within the fixture the name Spoil means this
  // method, which is why the tables write ::Spoil for the struct.
  void Spoil(const std::string& path, const ::Spoil& spoil) {
    m_service->ClearScripts();
    if (spoil.failure) m_service->Script(path, *spoil.failure, 1);
  }
  // What the customer is to be told: reported for the editor to tell.
  QStringList Shown() const { return m_notices.Texts(); }
  // A service address where nothing listens.
  static QString DeadBase() {
    // Starting a real service and stopping it again yields a well-formed address with a port that
    // was free a moment ago. The address has to be read before Stop, while the service still has
    // its port.
    StandInService gone;
    EXPECT_TRUE(gone.Start());
    const QString base = QString::fromStdString(gone.BaseUrl());
    gone.Stop();
    return base;
  }

  // Declared before m_service, so the folder outlives the service that reads from it when the
  // members are destroyed in reverse order.
  TempFolder m_fixtures;
  TempFolder m_out;
  std::unique_ptr<StandInService> m_service;
  ac::ScriptedPrompter m_prompter;
  RecordedNotices m_notices;
};

// Files in a folder other than the named ones (left-over temporary files).
QStringList strayFiles(const QString& folder, const QStringList& expected) {
  QStringList stray;
  // Hidden files are listed too, because a temporary file whose name starts with a dot would
  // otherwise go unnoticed.
  for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
    if (!expected.contains(f)) stray << f;
  return stray;
}

TEST_F(ServiceTest, DownLoadImageReplies) {
  struct Case {
    ::Spoil spoil;
    int result;
  };
  // The garbage row succeeds: a complete 200 answer is stored without a look at whether it is a
  // picture. The redirect row fails although its target holds the right bytes, since a download
  // does not follow redirects.
  const Case cases[] = {{kOk, 1},      {k404, 0},     {k500, 0},   {kRedirect, 0},
                        {kSlow, 0},    {kDropped, 0}, {kEmpty, 0}, {kGarbage, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spoil.name);
    const QString target = m_out.File("images/photo.jpg");
    // The old file is written anew for each row. After a failure it must still read "OLD", so a
    // reply may replace it only once it has arrived completely.
    ASSERT_TRUE(WriteFile(target, "OLD"));
    Spoil("/img/photo.jpg", c.spoil);
    EXPECT_EQ(DownLoadImage(Url("/img/photo.jpg"), target, 1), c.result);
    const QByteArray stored = ReadFile(target);
    if (c.result == 0) EXPECT_EQ(stored, "OLD");
    else if (c.spoil.failure) EXPECT_EQ(stored.size(), 777);
    else EXPECT_EQ(stored, kPicture);
    // A failed transfer must also clear away whatever it had received so far, leaving nothing
    // beside the target.
    EXPECT_EQ(strayFiles(m_out.File("images"), {"photo.jpg"}), QStringList());
  }
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(ServiceTest, DownLoadImageMakesNothingOnFailure) {
  const QString target = m_out.File("deep/folder/x.jpg");
  EXPECT_EQ(DownLoadImage(Url("/img/missing.jpg"), target, 1), 0);
  // The missing folders of the target path are not made before there is something to store. The
  // successful download at the end of this test uses the same path and does create them.
  EXPECT_FALSE(QDir(m_out.File("deep")).exists());
  // Only http and https are fetched; the address is checked before any request.
  m_service->ClearRequests();
  EXPECT_EQ(DownLoadImage(QStringLiteral("file:///etc/passwd"), target, 1), 0);
  EXPECT_EQ(DownLoadImage(QStringLiteral("ftp://127.0.0.1/x.jpg"), target, 1), 0);
  EXPECT_EQ(m_service->Requests().size(), 0u);
  // A target that cannot be written is a failure, not the server's success.
  ASSERT_TRUE(QDir().mkpath(m_out.File("taken.jpg")));
  EXPECT_EQ(DownLoadImage(Url("/img/photo.jpg"), m_out.File("taken.jpg"), 1), 0);
  EXPECT_EQ(GetXMLData(m_out.File("taken.jpg"), 65001, 10, Url("/xml/reply.xml")), 0);
  // This counts the notices of the whole test so far: of all the failures above, one alone is
  // reported. The picture downloads in DownLoadImageReplies fail without a notice.
  EXPECT_EQ(Shown().size(), 1);
  // A cancelled transfer stores nothing.
  const std::atomic<bool> stop{true};
  EXPECT_EQ(DownLoadImage(Url("/img/photo.jpg"), target, 1, &stop), 0);
  EXPECT_FALSE(QFile::exists(target));
  // The program's own agent name, which the service knows.
  ASSERT_EQ(DownLoadImage(Url("/img/photo.jpg"), target, 1), 1);
  EXPECT_EQ(m_service->Requests().back().Header("User-Agent"), "albumcraft");
}

TEST_F(ServiceTest, DownLoadImageReplacesALinkPlantedAtTheName) {
  TempFolder outside;
  const QString victim = outside.File("victim.txt");
  ASSERT_TRUE(WriteFile(victim, "keep me"));
  const QString target = m_out.File("linked.jpg");
  // Opening the name for writing would follow the link and overwrite victim.txt. The download has
  // to put a new file in place of the link itself, so that the victim keeps its text and the
  // target becomes an ordinary file.
  ASSERT_TRUE(QFile::link(victim, target));
  ASSERT_EQ(DownLoadImage(Url("/img/photo.jpg"), target, 1), 1);
  EXPECT_EQ(ReadFile(victim), "keep me");
  EXPECT_FALSE(QFileInfo(target).isSymLink());
  EXPECT_EQ(ReadFile(target), ReadFile(m_fixtures.File("img/photo.jpg")));
}

TEST_F(ServiceTest, GetXMLDataReplies) {
  struct Case {
    ::Spoil spoil;
    int result;
    QString message;  // the one message box shown, empty for none
  };
  // The expected texts are beginnings, not whole messages. The 404 and 500 rows end in the HTTP
  // status, and the slow row has 12002 in the same place. An empty reply fails silently, as does
  // the followed redirect, whose picture bytes contain no '>'.
  const Case cases[] = {
      {kOk, 1, {}},
      {k404, 0, QStringLiteral("Error204　サーバーに接続できません。\n404")},
      {k500, 0, QStringLiteral("Error204　サーバーに接続できません。\n500")},
      {kRedirect, 0, {}},  // followed to a picture: no markup in it, nothing stored
      {kSlow, 0, QStringLiteral("Error204　サーバーに接続できません。\n12002")},
      {kDropped, 0, QStringLiteral("Error232")},
      {kEmpty, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spoil.name);
    // Both recorders collect across calls, so without the clearing a row would see the notices of
    // the rows before it.
    m_prompter.Clear();
    m_notices.Clear();
    const QString target = m_out.File("Xml/Reply.xml");
    ASSERT_TRUE(WriteFile(target, "<old/>"));
    Spoil("/xml/reply.xml", c.spoil);
    EXPECT_EQ(GetXMLData(target, 65001, 10, Url("/xml/reply.xml")), c.result);
    EXPECT_EQ(ReadFile(target), c.result ? kXmlStored : QByteArray("<old/>"));
    const QStringList shown = Shown();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
    } else {
      ASSERT_EQ(shown.size(), 1);
      EXPECT_TRUE(shown[0].startsWith(c.message)) << shown[0].toStdString();
      // The transfer library's words go to the log only.
      static const QRegularExpression english(QStringLiteral("[A-Za-z]{4,}"));
      // Looks for a run of four or more Latin letters, which would betray an English library text.
      // "Error" is itself five letters long and belongs to the message, so it is removed first,
      // from a copy because remove changes the string in place.
      EXPECT_FALSE(english.match(QString(shown[0]).remove(QStringLiteral("Error"))).hasMatch()) << shown[0].toStdString();
    }
    EXPECT_EQ(strayFiles(m_out.File("Xml"), {"Reply.xml"}), QStringList());
  }
  // Bytes that are no text at all are stored only up to their last '>', like any reply.
  const QString target = m_out.File("Xml/Reply.xml");
  Spoil("/xml/reply.xml", kGarbage);
  // Either outcome is accepted, since it depends on whether the garbage happens to contain a '>'.
  // What is fixed is the rule: a stored file ends in '>', and a refused reply leaves the old file
  // alone.
  if (GetXMLData(target, 65001, 10, Url("/xml/reply.xml"))) EXPECT_TRUE(ReadFile(target).endsWith('>'));
  else EXPECT_EQ(ReadFile(target), "<old/>");
}

TEST_F(ServiceTest, GetXMLDataTrimsAndRefusesEmptyResults) {
  struct Case {
    const char* reply;
    int result;
    QByteArray stored;
  };
  // The reply is cut after its last '>' and stripped of leading blanks: "<a>x</a> trailing text"
  // keeps its first 8 characters. With no '>' nothing is left, and an empty result counts as
  // failure, so the old file stays even though the service answered 200.
  const Case cases[] = {
      {"\t <a>x</a>\r\n", 1, "<a>x</a>"},
      {"<a>x</a> trailing text", 1, "<a>x</a>"},
      {"<a>日本語</a>", 1, "<a>日本語</a>"},
      {"no markup at all", 0, "<old/>"},  // an error text is no reply
      {"   \r\n", 0, "<old/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    m_service->SetCanned("/q.php", Canned{.body = c.reply});
    const QString target = m_out.File("r.xml");
    ASSERT_TRUE(WriteFile(target, "<old/>"));
    EXPECT_EQ(GetXMLData(target, 65001, 10, Url("/q.php")), c.result);
    EXPECT_EQ(ReadFile(target), c.stored);
  }
  // The application's name is the agent, in the ANSI code page.
  EXPECT_EQ(ac::FromCodePage(QByteArray::fromStdString(m_service->Requests().back().Header("User-Agent"))),
            QStringLiteral("アルバムクラフト"));
  // Refused before any request.
  m_service->ClearRequests();
  // An empty target and an empty address are each refused on their own, and the request count
  // shows that neither got as far as the network.
  EXPECT_EQ(GetXMLData(QString(), 65001, 10, Url("/q.php")), 0);
  EXPECT_EQ(GetXMLData(m_out.File("r.xml"), 65001, 10, QString()), 0);
  EXPECT_EQ(m_service->Requests().size(), 0u);
}

TEST_F(ServiceTest, GetServerFileLengthReplies) {
  struct Case {
    ::Spoil spoil;
    int result;
    uint64_t length;
  };
  const uint64_t size = uint64_t(kPicture.size());
  // The result says whether the service answered, and the length is written just for a good
  // answer: 404, 500 and the redirect return 1 but leave the 7. A caller must therefore preset the
  // length to recognise these. The dropped row still yields 20003, because the announced length is
  // enough and the body is not needed.
  const Case cases[] = {{kOk, 1, size},      {k404, 1, 7},      {k500, 1, 7},   {kRedirect, 1, 7},
                        {kSlow, 0, 7},       {kDropped, 1, size}, {kEmpty, 1, 0}, {kGarbage, 1, 777}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spoil.name);
    Spoil("/img/photo.jpg", c.spoil);
    // A marker that matches none of the real lengths in the table (20003, 0 and 777), so an
    // untouched output is told apart from a written one.
    uint64_t length = 7;
    EXPECT_EQ(GetServerFileLength(Url("/img/photo.jpg"), &length), c.result);
    EXPECT_EQ(length, c.length);
  }
}

TEST_F(ServiceTest, IsValideURLReplies) {
  struct Case {
    ::Spoil spoil;
    int result;
    QString message;
  };
  // The answer's status decides, not its body, so the dropped, empty and garbage rows count as
  // valid. A redirect is valid too. In these rows the message stays empty on success, and 404 has
  // a text of its own, different from that for 500.
  const Case cases[] = {{kOk, 1, {}},
                        {k404, 0, QStringLiteral("Not Found File(404)")},
                        {k500, 0, QStringLiteral("Connect HTTP Failed(500)")},
                        {kRedirect, 1, {}},
                        {kDropped, 1, {}},
                        {kEmpty, 1, {}},
                        {kGarbage, 1, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spoil.name);
    Spoil("/img/photo.jpg", c.spoil);
    QString message;
    EXPECT_EQ(IsValideURL(Url("/img/photo.jpg"), &message), c.result);
    EXPECT_EQ(message, c.message);
  }
  // An address that does not answer is told in the customer's words, without the transfer's number.
  Spoil("/img/photo.jpg", kSlow);
  QString message;
  EXPECT_EQ(IsValideURL(Url("/img/photo.jpg"), &message), 0);
  EXPECT_EQ(message, LoadFormatString(64471)) << message.toStdString();
  message.clear();
  // A refused connection while the service itself is still reachable. It gets text 64472, as
  // against 64471 for the time-out above and 64473 when the connectivity check already fails.
  EXPECT_EQ(IsValideURL(QStringLiteral("http://127.0.0.1:1/"), &message), 0);
  EXPECT_EQ(message, LoadFormatString(64472)) << message.toStdString();
}

TEST_F(ServiceTest, IsValideURLChecksTheTextFirst) {
  struct Case {
    QString url;
    QString message;
  };
  const Case cases[] = {
      {QStringLiteral("http://127.0.0.1/写真.jpg"), QStringLiteral("URLに日本語が入っている場合は\nエンコードしてください")},
      {QStringLiteral("http://127.0.0.1/ａ"), QStringLiteral("URLに日本語が入っている場合は\nエンコードしてください")},
      {QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("URLにftp://は使えません")},
      {QStringLiteral("http://127.0.0.1/?u=FTP://x"), QStringLiteral("URLにftp://は使えません")},
      {QStringLiteral("http://"), QStringLiteral("untouched")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    QString message = QStringLiteral("untouched");
    EXPECT_EQ(IsValideURL(c.url, &message), 0);
    EXPECT_EQ(message, c.message);
  }
  EXPECT_EQ(m_service->Requests().size(), 0u);
  // Without a scheme, the address is checked with "http://" in front.
  QString url = Url("/img/photo.jpg").mid(7);
  const QString typed = url;
  EXPECT_EQ(IsValideURL(url, nullptr), 1);
  EXPECT_EQ(url, typed);
  // Exactly one entry, which also shows that a connectivity probe is not recorded as a request.
  ASSERT_EQ(m_service->Requests().size(), 1u);
  EXPECT_EQ(m_service->Requests()[0].path, "/img/photo.jpg");
}

TEST_F(ServiceTest, BookMaximumReplies) {
  struct Case {
    const char* name;
    std::optional<std::string> reply;
    std::optional<Failure> failure;
    unsigned maximum;
  };
  // Two characters of the value are read, so "120" gives 12. Values of zero or below, a missing
  // word and a failed transfer give the default of 80. In the dropped row 300 blanks come before
  // the word, so a cut at 100 bytes cannot let a usable value through.
  const Case cases[] = {
      {"64", "TRANSRES=64", {}, 64},
      {"lower case", "transres:64\r\n", {}, 64},
      {"three digits", "TRANSRES=120", {}, 12},
      {"zero", "TRANSRES=0", {}, 80},
      {"negative", "TRANSRES=-5", {}, 80},
      {"no word", "RESULT=64", {}, 80},
      {"ends after word", "TRANSRES", {}, 80},
      {"one digit at the end", "xx TRANSRES=7", {}, 7},
      {"404", "TRANSRES=64", Failure{.status = 404}, 80},
      {"500", "TRANSRES=64", Failure{.status = 500}, 80},
      {"slow", "TRANSRES=64", Failure{.delayMs = 4000}, 80},
      {"dropped", std::string(300, ' ') + "TRANSRES=64", Failure{.dropAfterBytes = 100}, 80},
      {"empty", "TRANSRES=64", Failure{.empty = true}, 80},
      {"garbage", "TRANSRES=64", Failure{.garbage = true}, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_service->ClearScripts();
    m_service->SetCanned("/photobook/sMaximum.php", Canned{.body = *c.reply});
    if (c.failure) m_service->Script("/photobook/sMaximum.php", *c.failure, 1);
    // Starts at 0, which no row expects, so a call that wrote nothing would show. The call returns
    // 1 even when it falls back to 80, so the result cannot tell a caller whether the service was
    // reached.
    unsigned maximum = 0;
    EXPECT_EQ(GetBookMaximumCount(&maximum, 3, u'H'), 1);
    EXPECT_EQ(maximum, c.maximum);
  }
  const auto requests = m_service->Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().query, "booktype=3&maincode=H");
  // The cover code is a query value: encoded.
  EXPECT_EQ(GetBookMaximumCount(nullptr, 11, u'&'), 1);
  EXPECT_EQ(m_service->Requests().back().query, "booktype=11&maincode=%26");
}

TEST_F(ServiceTest, CoverIdReplies) {
  struct Case {
    ::Spoil spoil;
    QString result;
  };
  const Case cases[] = {{kOk, QStringLiteral("CV-001\r\n")}, {k404, {}}, {k500, {}},     {kRedirect, {}},
                        {kSlow, {}},                          {kDropped, {}}, {kEmpty, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spoil.name);
    m_service->ClearScripts();
    // The padding makes the body 508 bytes long, so the cut of the dropped row falls inside it.
    // The 8 bytes of the id may have arrived by then, and the result must be empty all the same: a
    // partial reply is not used, however complete its start looks.
    m_service->SetCanned("/photobook/GetCoverID.php", Canned{.body = std::string("CV-001\r\n") + std::string(500, ' ')});
    if (c.spoil.failure) m_service->Script("/photobook/GetCoverID.php", *c.spoil.failure, 1);
    const QString result = GetCoverID(QStringLiteral("S 1/2"));
    EXPECT_EQ(result.trimmed(), c.result.trimmed());
    // The id is returned with its line end still on it, so a caller that needs the bare id has to
    // trim it.
    if (!c.spoil.failure) {
      EXPECT_TRUE(result.startsWith(c.result));
    }
  }
  // The blank and the slash are both percent-encoded, so a session id cannot change the shape of
  // the address.
  EXPECT_EQ(m_service->Requests().back().query, "sid=S%201%2F2");
}

// The page model's side of the used-material report.
struct FakeAlbum : ac::IUsedMaterialAlbum {
  // The braces in the tests below fill a page in this order: photos, clip art, then two background
  // names, of which the second is the right-hand one. Page does not check its index, so callers
  // must stay below PageCount.
  std::vector<ac::UsedMaterialPage> pages;
  QString sid = QStringLiteral("SID0001");
  int PageCount() const override { return int(pages.size()); }
  ac::UsedMaterialPage Page(int i) const override { return pages[size_t(i)]; }
  QString NewSessionID() const override { return sid; }
};

TEST_F(ServiceTest, IdentifiersAreMaskedInTheLog) {
  TempFolder logDir;
  CLog log;
  ASSERT_TRUE(log.Init(logDir.File("albumcraft.log")));
  SetLog(&log);
  FakeAlbum album;
  // The id has characters that get encoded in an address, yet "secret" itself reads the same in
  // both forms. One search at the end therefore finds a leak of the plain id as well as of the
  // encoded one.
  album.sid = QStringLiteral("SESSION:secret/42");
  album.pages = {{{}, {"star.emf"}, {}, {}}};
  GetCoverID(album.sid);
  PostInfo(&album);
  // The global pointer is taken back before the local log goes out of scope, and the flush comes
  // before the file is read, or lines still held back could be missed.
  SetLog(nullptr);
  log.Flush();
  const QByteArray text = ReadFile(logDir.File("albumcraft.log"));
  EXPECT_TRUE(text.contains("NewSessionID : ****")) << text.toStdString();
  EXPECT_TRUE(text.contains("sticker_used_list.php?sid=****")) << text.toStdString();
  EXPECT_FALSE(text.contains("secret")) << text.toStdString();
  // The values to mask belong to the class and not to this log object, so they would outlive the
  // test and could alter what later tests log.
  CLog::ClearSecrets();
}

TEST(UsedMaterials, CollectsSortedDistinctEntries) {
  using Photo = ac::UsedMaterialPage::Photo;
  struct Case {
    const char* name;
    std::vector<ac::UsedMaterialPage> pages;
    QStringList entries;
  };
  // Folders and extensions are dropped. A frame keeps what follows its '_' (frame_0012.png gives
  // f,0012), and a background what lies between its first and last '_' (bg_0002_x_r.jpg gives
  // b,0002_x). A frame without a dot loses its mask entry too. A background with a single '_' also
  // stops the right one from being read, while an empty left one does not.
  const Case cases[] = {
      {"kinds and order",
       {{{Photo{"C:\\x\\frame_0012.png", 0x2, 3}, Photo{"/home/u/me.jpg", 0x1, 0}},
         {"ClipArts\\star.emf"},
         "bg_0001_h.jpg",
         "bg_0002_x_r.jpg"}},
       {"b,0001", "b,0002_x", "f,0012", "m,3", "s,star"}},
      {"one sticker on two pages", {{{}, {"a/star.emf"}, {}, {}}, {{}, {"b/star.emf"}, {}, {}}}, {"s,star"}},
      {"material name without a dot: neither it nor its mask", {{{Photo{"frame_12", 0x2, 5}}, {}, {}, {}}}, {}},
      {"material name without '_' stays whole", {{{Photo{"frame12.png", 0x2, 0}}, {}, {}, {}}}, {"f,frame12"}},
      {"a plain photo's mask", {{{Photo{"me.jpg", 0x1, 7}}, {}, {}, {}}}, {"m,7"}},
      {"clip art without a dot", {{{}, {"star"}, {}, {}}}, {}},
      {"background with one '_' ends the page", {{{}, {}, "bg_0001.jpg", "bg_0002_h.jpg"}}, {}},
      {"only a right background", {{{}, {}, {}, "bg_0002_h.jpg"}}, {"b,0002"}},
      {"Japanese names", {{{}, {"スタンプ.emf"}, {}, {}}}, {"s,スタンプ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAlbum album;
    album.pages = c.pages;
    EXPECT_EQ(ac::CollectUsedMaterials(album), c.entries);
  }
  QStringList out{QStringLiteral("kept")};
  // The two lists run in parallel: kind i belongs to name i. The pairs are joined with a comma,
  // sorted and freed of duplicates, then appended. "kept" stays in front although it would sort
  // after "b,y", so entries already in the list are not sorted in.
  ac::SortUsedMaterials({"s", "b", "s"}, {"z", "y", "z"}, out);
  EXPECT_EQ(out, QStringList({"kept", "b,y", "s,z"}));
}

TEST_F(ServiceTest, PostInfoSendsTheFormByteForByte) {
  FakeAlbum album;
  album.sid = QStringLiteral("SID 7");
  // The Japanese name is given first on purpose: the form must carry the entries in sorted order,
  // with the background in front and "s,star" before "s,スタンプ".
  album.pages = {{{}, {"a/スタンプ.emf", "a/star.emf"}, "bg_0001_h.jpg", {}}};
  ASSERT_EQ(PostInfo(&album), 1);
  const auto rq = m_service->Requests();
  ASSERT_EQ(rq.size(), 1u);
  EXPECT_EQ(rq[0].method, "POST");
  EXPECT_EQ(rq[0].path, "/photobook/basket/sticker_used_list.php");
  EXPECT_EQ(rq[0].query, "sid=SID%207");
  EXPECT_EQ(rq[0].Header("Content-Type"), "multipart/form-data; boundary=---------------------------0l65b55c016");
  EXPECT_EQ(rq[0].Header("Accept"), "text/*");
  EXPECT_EQ(rq[0].Header("User-Agent"), "VIViv");
  // The delimiters in the body have two dashes more than the boundary in the header, as multipart
  // requires. The empty first line and the extra line breaks before the closing delimiter are part
  // of what is sent, so tidying them would change the bytes compared here.
  const QByteArray expected = ac::ToCodePage(QStringLiteral(
      "\r\n"
      "-----------------------------0l65b55c016\r\n"
      "Content-Disposition: form-data; name=\"post_value[0]\"\r\n\r\nb,0001\r\n"
      "-----------------------------0l65b55c016\r\n"
      "Content-Disposition: form-data; name=\"post_value[1]\"\r\n\r\ns,star\r\n"
      "-----------------------------0l65b55c016\r\n"
      "Content-Disposition: form-data; name=\"post_value[2]\"\r\n\r\ns,スタンプ\r\n"
      "\r\n\r\n-----------------------------0l65b55c016--\r\n"));
  // The expected body is built with the program's own converter, so comparing against it alone
  // would not notice a wrong code page. These 8 bytes for 4 characters pin it down independently.
  EXPECT_TRUE(expected.contains("\x83X\x83^\x83\x93\x83v"));  // the Japanese name in Shift_JIS
  EXPECT_EQ(QByteArray::fromStdString(rq[0].body), expected);
  // The length counts encoded bytes. Counting characters would come out 4 short here, since each
  // character of the Japanese name takes two bytes.
  EXPECT_EQ(rq[0].Header("Content-Length"), std::to_string(expected.size()));
}

TEST_F(ServiceTest, PostInfoReadsTheTransResReply) {
  struct Case {
    const char* reply;
    std::optional<Failure> failure;
    int result;
  };
  // The word is found in any case and with '=' or ':' after it. A failed status outweighs the
  // body: "TRANSRES=1" sent with a 500 is still a failure.
  const Case cases[] = {
      {"transres=1", {}, 1},        {"TRANSRES:1\r\n", {}, 1}, {"TRANSRES=0", {}, 0},
      {"TRANSRES", {}, 0},          {"RESULT=1", {}, 0},       {"", {}, 0},
      {"TRANSRES=1", Failure{.status = 500}, 0}, {"TRANSRES=1", Failure{.delayMs = 4000}, 0},
  };
  FakeAlbum album;
  // At least one entry to report is needed, because a report without entries returns 1 without
  // sending and the replies in the table would not be read.
  album.pages = {{{}, {"star.emf"}, {}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    m_service->ClearScripts();
    m_service->SetCanned("/photobook/basket/sticker_used_list.php", Canned{.body = c.reply});
    if (c.failure) m_service->Script("/photobook/basket/sticker_used_list.php", *c.failure, 1);
    EXPECT_EQ(PostInfo(&album), c.result);
  }
  // Nothing to report: nothing sent, success. No album or no pages: failure.
  m_service->ClearRequests();
  FakeAlbum bare;
  // A plain photo with mask 0 yields no entry, so this album has a page but nothing to report.
  // That is a success, unlike the album without pages below.
  bare.pages = {{{ac::UsedMaterialPage::Photo{"me.jpg", 1, 0}}, {}, {}, {}}};
  EXPECT_EQ(PostInfo(&bare), 1);
  EXPECT_EQ(PostInfo(nullptr), 0);
  const FakeAlbum empty;
  EXPECT_EQ(PostInfo(&empty), 0);
  EXPECT_EQ(m_service->Requests().size(), 0u);
}

TEST_F(ServiceTest, GetXMLDataToPostStoresTheReply) {
  const QString body = ac::MultipartDelimiter() + QStringLiteral("Content-Disposition: form-data; name=\"id\"\r\n\r\n名前\r\n") +
                       ac::MultipartClosing();
  m_service->SetCanned("/photobook/GetUsedBookmarkList.php", Canned{.body = "\r\n<List><Item/></List>\r\n"});
  const QString target = m_out.File("Xml/BookMarkData.xml");
  // The exchange that must succeed runs under the client's normal time-outs: under
  // a sanitizer on a loaded machine a first POST and its reply can take
  // longer than the limit the spoiled answers below are cut to.
  ac::http::SetTimeLimitForTesting(0);
  // The stand-in listens on another port than 80: the address's port is used.
  const int stored = GetXMLDataToPost(Url("/photobook/GetUsedBookmarkList.php"), target, body, 65001);
  // The short limit is put back before the assertion, which would leave the test on failure, and
  // before the spoiled rows, whose slow answer relies on it.
  ac::http::SetTimeLimitForTesting(kSpoiledLimitMs);
  ASSERT_EQ(stored, 1);
  EXPECT_EQ(ReadFile(target), "<List><Item/></List>");
  const auto rq = m_service->Requests().back();
  EXPECT_EQ(rq.method, "POST");
  // This form goes out as UTF-8, unlike the one from PostInfo, which is sent in Shift_JIS.
  EXPECT_EQ(QByteArray::fromStdString(rq.body), body.toUtf8());
  const auto fields = ac::standin::ParseMultipartForm(rq.body, ac::standin::MultipartBoundary(rq.Header("Content-Type")));
  ASSERT_TRUE(fields);
  ASSERT_EQ(fields->size(), 1u);
  EXPECT_EQ(QString::fromStdString((*fields)[0].second), QStringLiteral("名前"));

  struct Case {
    ::Spoil spoil;
    int result;
  };
  const Case cases[] = {{k500, 0}, {kRedirect, 0}, {kSlow, 0}, {kDropped, 0}, {kEmpty, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spoil.name);
    Spoil("/photobook/GetUsedBookmarkList.php", c.spoil);
    // The replacement body differs from the stored file, so a row that wrongly stored its reply
    // would show. The scripted failure still takes precedence over the canned answer, and the 300
    // blanks keep the markup beyond the point where the dropped row is cut.
    m_service->SetCanned("/photobook/GetUsedBookmarkList.php", Canned{.body = std::string(300, ' ') + "<New/>"});
    EXPECT_EQ(GetXMLDataToPost(Url("/photobook/GetUsedBookmarkList.php"), target, body, 65001), c.result);
    EXPECT_EQ(ReadFile(target), "<List><Item/></List>");
  }
  EXPECT_EQ(GetXMLDataToPost(QString(), target, body, 65001), 0);
  EXPECT_EQ(GetXMLDataToPost(QStringLiteral("not a url"), target, body, 65001), 0);
}

TEST_F(ServiceTest, OfflineEverythingFailsWithoutRequests) {
  ac::SetServiceBase(DeadBase());
  // Url builds on m_service, which is still running, while the configured service address is dead.
  // The calls fail because the connectivity check probes the configured address, and the empty
  // request list at the end proves that this check comes before the transfer.
  const QString url = Url("/img/photo.jpg");
  const QString target = m_out.File("x.jpg");
  uint64_t length = 7;
  QString message = QStringLiteral("untouched");
  unsigned maximum = 0;
  FakeAlbum album;
  album.pages = {{{}, {"star.emf"}, {}, {}}};
  EXPECT_EQ(InternetConnected(), 0);
  EXPECT_EQ(DownLoadImage(url, target, 10), 0);
  EXPECT_EQ(GetXMLData(target, 65001, 10, url), 0);
  EXPECT_EQ(GetServerFileLength(url, &length), 0);
  EXPECT_EQ(IsValideURL(url, &message), 0);
  // Offline counts as success here as well, with the default maximum of 80.
  EXPECT_EQ(GetBookMaximumCount(&maximum, 1, u'A'), 1);
  EXPECT_EQ(GetCoverID(QStringLiteral("SID")), QString());
  EXPECT_EQ(PostInfo(&album), 0);
  EXPECT_EQ(GetXMLDataToPost(url, target, QStringLiteral("x"), 65001), 0);
  EXPECT_EQ(length, 7u);
  EXPECT_EQ(message, LoadFormatString(64473)) << "the address check says the connection is missing";
  EXPECT_EQ(maximum, 80u);
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_TRUE(Shown().isEmpty());
  EXPECT_EQ(m_service->Requests().size(), 0u);
  // Every call probed again: a failed probe is not remembered.
  EXPECT_GE(ac::ProbeCount(), 8);
}

TEST_F(ServiceTest, ConnectivityAnswers) {
  // The main window shows the answer in its title.
  struct Window {
    QString title;
    QString windowTitle() const { return title; }
  } window;
  // The listener refers to the local window, so it has to be removed before the test returns, as
  // the last line does.
  ac::SetConnectivityListener([&window](int online) { window.title = ac::ConnectionTitle(online); });
  const QString online = QStringLiteral("アルバムクラフト");
  const QString offline = QStringLiteral("アルバムクラフト - オフライン");

  // The system can tell: its offline flag decides, no probe.
  ac::SetSystemConnectionQuery([](unsigned* flags) { *flags = 0x20 | 0x1; return true; });
  EXPECT_EQ(InternetConnected(), 0);
  EXPECT_EQ(window.windowTitle(), offline);
  ac::SetSystemConnectionQuery([](unsigned* flags) { *flags = 0x1; return true; });
  EXPECT_EQ(InternetConnected(), 1);
  EXPECT_EQ(window.windowTitle(), online);
  EXPECT_EQ(ac::ProbeCount(), 0);

  // It cannot: a successful probe is trusted for its lifetime.
  ac::SetSystemConnectionQuery(nullptr);
  EXPECT_EQ(InternetConnected(), 1);
  EXPECT_EQ(InternetConnected(), 1);
  EXPECT_EQ(ac::ProbeCount(), 1);
  // With a lifetime of 0 a successful probe is out of date at once, so the next call probes again
  // and the count goes from 1 to 2. One minute is then restored, so that the steps below start
  // with a success that is still fresh.
  ac::SetProbeLifetime(std::chrono::milliseconds(0));
  EXPECT_EQ(InternetConnected(), 1);
  EXPECT_EQ(ac::ProbeCount(), 2);
  ac::SetProbeLifetime(std::chrono::minutes(1));

  // A failing probe is not remembered; another service address probes anew.
  ac::SetServiceBase(DeadBase());
  EXPECT_EQ(InternetConnected(), 0);
  EXPECT_EQ(InternetConnected(), 0);
  EXPECT_EQ(ac::ProbeCount(), 4);
  EXPECT_EQ(window.windowTitle(), offline);
  QString message;
  EXPECT_EQ(PingConnective(message), 0);
  EXPECT_TRUE(message.contains(QStringLiteral("WinSockErr:"))) << message.toStdString();

  // From a worker, the title changes on the GUI thread.
  ac::SetServiceBase(Base());
  int answer = -1;
  // The answer is written by the worker and read after join, which makes the plain int enough. The
  // worker's notice is queued for this thread, so the title still says offline until processEvents
  // delivers it.
  std::thread worker([&] { answer = InternetConnected(); });
  worker.join();
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(window.windowTitle(), offline);
  QCoreApplication::processEvents();
  EXPECT_EQ(window.windowTitle(), online);
  ac::SetConnectivityListener(nullptr);
}

TEST_F(ServiceTest, ConnectionFlagsAreLoggedOnce) {
  TempFolder logDir;
  CLog log;
  ASSERT_TRUE(log.Init(logDir.File("albumcraft.log")));
  SetLog(&log);
  // The flags leave out 0x20 and stay the same for both calls. The line must then appear once and
  // not per call, or regular checks would fill the log.
  ac::SetSystemConnectionQuery([](unsigned* flags) { *flags = 0x12; return true; });
  InternetConnected();
  InternetConnected();
  ac::SetSystemConnectionQuery(nullptr);
  SetLog(nullptr);
  log.Flush();
  EXPECT_EQ(ReadFile(logDir.File("albumcraft.log")).count("Connect Status : [0x00000012]"), 1);
}

TEST(ServiceAddress, SettingAndEnvironment) {
  struct Case {
    const char* env;
    const char* setting;
    const char* base;
    const char* scheme;
    int port;
  };
  // A valid environment value wins over the setting, and an unusable one is passed over in favour
  // of it. Schemes other than http and https, and addresses with a user name, fall back to the
  // built-in one. A trailing slash is cut off, and a missing port becomes 80 or 443 by the scheme.
  const Case cases[] = {
      {nullptr, nullptr, "http://albumcraft.corvela.example", "http", 80},
      {nullptr, "https://svc.example:8443/", "https://svc.example:8443", "https", 8443},
      {nullptr, "https://svc.example", "https://svc.example", "https", 443},
      {nullptr, "ftp://svc.example", "http://albumcraft.corvela.example", "http", 80},
      {nullptr, "http://user@svc.example", "http://albumcraft.corvela.example", "http", 80},
      {"http://127.0.0.1:18080", "https://svc.example", "http://127.0.0.1:18080", "http", 18080},
      {"not an address", "https://svc.example", "https://svc.example", "https", 443},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    if (c.env) qputenv("ALBUMCRAFT_SERVICE", c.env);
    else qunsetenv("ALBUMCRAFT_SERVICE");
    // A null setting turns into a null QString, which stands for no setting and gives the built-in
    // address.
    ac::SetServiceBase(QString::fromLatin1(c.setting));
    EXPECT_EQ(ac::GetServiceBase(), QString::fromLatin1(c.base));
    EXPECT_EQ(ac::GetServiceEndpoint().scheme, QString::fromLatin1(c.scheme));
    EXPECT_EQ(ac::GetServiceEndpoint().port, c.port);
  }
  qunsetenv("ALBUMCRAFT_SERVICE");
  ac::SetServiceBase({});
  EXPECT_EQ(ac::ServiceUrl(QStringLiteral("/photobook/x.php")), QStringLiteral("http://albumcraft.corvela.example/photobook/x.php"));
  ac::SetServiceBase(QStringLiteral("https://127.0.0.1:8443"));
  // Scheme, host and port are exchanged while path and query stay as they are. An address that is
  // just a path is put behind the configured base.
  EXPECT_EQ(ac::RebaseServiceUrl(QStringLiteral("http://albumcraft.corvela.example/photobook/a.php?sid=1")),
            QStringLiteral("https://127.0.0.1:8443/photobook/a.php?sid=1"));
  EXPECT_EQ(ac::RebaseServiceUrl(QStringLiteral("/ksake/x.xml")), QStringLiteral("https://127.0.0.1:8443/ksake/x.xml"));
  ac::SetServiceBase({});
}

TEST(ServiceReply, TransResAndTrimming) {
  struct Case {
    QString reply;
    QString value2;
    bool accepted;
  };
  // TransResValue takes up to 2 characters, but acceptance looks at the first: "12" is accepted
  // and "01" is not. In the ß row, upper-casing the whole string would turn ß into "SS" and move
  // the value from position 10 to 11, past the end of the 11 characters of the original.
  const Case cases[] = {
      {QStringLiteral("TRANSRES=1"), QStringLiteral("1"), true},
      {QStringLiteral("ok transres:12\n"), QStringLiteral("12"), true},  // only the first character counts
      {QStringLiteral("TRANSRES=01"), QStringLiteral("01"), false},
      {QStringLiteral("TRANSRES"), {}, false},
      {QStringLiteral("TRANSRES="), {}, false},
      {QStringLiteral("ßTRANSRES=1"), QStringLiteral("1"), true},  // upper-casing never moves positions
      {QString(), {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.toStdString());
    EXPECT_EQ(ac::TransResValue(c.reply, 2), c.value2);
    EXPECT_EQ(ac::TransResAccepted(c.reply), c.accepted);
  }
  // Leading blanks are skipped and reading stops at the first character that is no digit. Text
  // without a leading number gives 0, which GetBookMaximumCount treats like a missing value.
  EXPECT_EQ(ac::TransResNumber(QStringLiteral(" 7x")), 7);
  EXPECT_EQ(ac::TransResNumber(QStringLiteral("-5")), -5);
  EXPECT_EQ(ac::TransResNumber(QStringLiteral("x7")), 0);
  EXPECT_EQ(ac::TrimXmlReply(QStringLiteral(" \r\n<a/>\r\n")), QStringLiteral("<a/>"));
  EXPECT_EQ(ac::TrimXmlReply(QStringLiteral("text")), QString());
  // A lone '>' survives, so the cut goes by the last '>' and does not ask for a '<' in front.
  EXPECT_EQ(ac::TrimXmlReply(QStringLiteral(">")), QStringLiteral(">"));
}

TEST(StandInPeer, ServesTheDemoFixtures) {
  // This test runs without the ServiceTest fixture, so it has to set up the address and
  // connectivity state itself and put them back at the end.
  qunsetenv("ALBUMCRAFT_SERVICE");
  StandInService service(ac::test::FixturePath(QStringLiteral("service")).toStdString());
  ASSERT_TRUE(service.Start());
  ac::SetServiceBase(QString::fromStdString(service.BaseUrl()));
  ac::ResetConnectivityState();
  unsigned maximum = 0;
  EXPECT_EQ(GetBookMaximumCount(&maximum, 0, u'A'), 1);
  EXPECT_GT(maximum, 0u);
  EXPECT_FALSE(GetCoverID(QStringLiteral("DEMO")).trimmed().isEmpty());
  // The used-material report is judged by the service's own rule.
  FakeAlbum album;
  album.pages = {{{}, {"star.emf"}, {}, {}}};
  EXPECT_EQ(PostInfo(&album), 1);
  // An empty session id is refused by the service in its reply. The entries are the same as in the
  // call before, so the id alone makes the difference.
  album.sid.clear();
  EXPECT_EQ(PostInfo(&album), 0);
  ac::SetServiceBase({});
  ac::ResetConnectivityState();
}

// A reply that trickles in never resets the clock: every exchange ends at its
// overall deadline, whatever the stall limit allows.
TEST_F(ServiceTest, TricklingRepliesEndAtTheDeadline) {
  // 1007 bytes at 40 bytes a second take about 25 seconds, and the picture of 20003 bytes over 8
  // minutes. Neither can finish before the 2-second limit from SetUp, so a result of 0 must come
  // from the deadline.
  const std::string slowXml = "<r>" + std::string(1000, 'x') + "</r>";
  m_service->SetCanned("/slow.xml", Canned{.body = slowXml});
  struct Case {
    const char* name;
    std::function<int()> call;
  };
  const Case cases[] = {
      {"DownLoadImage", [&] { return DownLoadImage(Url("/img/photo.jpg"), m_out.File("t.jpg"), 1); }},
      {"GetXMLData", [&] { return GetXMLData(m_out.File("t.xml"), 65001, 1, Url("/slow.xml")); }},
      {"GetXMLDataToPost", [&] { return GetXMLDataToPost(Url("/slow.xml"), m_out.File("p.xml"), QStringLiteral("x"), 65001); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_service->Script("/img/photo.jpg", Failure{.trickleBytesPerSec = 40}, 1);
    m_service->Script("/slow.xml", Failure{.trickleBytesPerSec = 40}, 1);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(c.call(), 0);
    // Leaves room above the 2-second limit for a loaded machine, yet stays far below the 25
    // seconds that the shorter reply would need.
    EXPECT_LT(clock.elapsed(), 5000);
  }
  EXPECT_FALSE(QFile::exists(m_out.File("t.jpg")));
  EXPECT_FALSE(QFile::exists(m_out.File("t.xml")));
}

// Replies larger than their kind allows are refused, with a length or without.
TEST_F(ServiceTest, RepliesAreCappedBySize) {
  // Set before MaxBytes is asked below, so that the request's own limit is the lowered one as
  // well.
  ac::http::SetSizeLimitForTesting(10000);
  const QString target = m_out.File("big.jpg");
  ASSERT_TRUE(WriteFile(target, "OLD"));
  EXPECT_EQ(DownLoadImage(Url("/img/photo.jpg"), target, 1), 0);  // 20003 bytes announced
  EXPECT_EQ(ReadFile(target), "OLD");
  // Without a length: the bytes are counted as they come, through a sink or gathered.
  for (const bool sink : {true, false}) {
    SCOPED_TRACE(sink ? "sink" : "gathered");
    m_service->Script("/img/photo.jpg", Failure{.endless = true}, 1);
    ac::http::Request rq;
    rq.url = Url("/img/photo.jpg");
    rq.maxBodyBytes = ac::http::MaxBytes(ac::http::FileKind::Picture);
    int64_t taken = 0;
    // Without a sink the bytes gather in the result's body. Returning true tells the client to go
    // on, so the transfer can be ended by the size limit but not by this callback.
    if (sink) rq.sink = [&](long, const char*, size_t n) { taken += int64_t(n); return true; };
    const ac::http::Result r = ac::http::Perform(rq);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.tooLarge);
    // The sum covers both variants, whichever way the bytes went: nothing beyond the limit may be
    // handed on before the transfer is refused.
    EXPECT_LE(taken + r.body.size(), 10000);
  }
  ac::http::SetSizeLimitForTesting(0);
  // The same download succeeds once the limit is lifted, which shows that its size was the reason
  // for the refusal above.
  EXPECT_EQ(DownLoadImage(Url("/img/photo.jpg"), target, 1), 1);
  // One table of limits, by the file's kind.
  EXPECT_EQ(ac::http::KindOfFile("a/b.TTF"), ac::http::FileKind::Font);
  EXPECT_EQ(ac::http::KindOfFile("x.xml"), ac::http::FileKind::Xml);
  EXPECT_EQ(ac::http::KindOfFile("album.wqk"), ac::http::FileKind::Archive);
  EXPECT_EQ(ac::http::KindOfFile("p.jpg"), ac::http::FileKind::Picture);
  EXPECT_LT(ac::http::MaxBytes(ac::http::FileKind::Reply), ac::http::MaxBytes(ac::http::FileKind::Xml));
}

// Redirects stay on the address's own scheme, host and port; a POST body never
// goes anywhere else.
TEST_F(ServiceTest, RedirectsStayOnTheService) {
  // Serves the same files as m_service, so a redirect followed there would bring a good reply. It
  // differs by its port, and its empty request list shows that it was not even contacted.
  StandInService foreign(m_fixtures.Path().toStdString());
  ASSERT_TRUE(foreign.Start());
  const std::string elsewhere = foreign.BaseUrl() + "/xml/reply.xml";
  const QString target = m_out.File("Xml/Reply.xml");
  const QString form = QStringLiteral("secret-form-body");
  struct Case {
    const char* name;
    Failure redirect;
    bool post;
    int result;
  };
  const Case cases[] = {
      {"GET 302 same service", Failure{.redirectTo = "/xml/reply.xml"}, false, 1},
      {"GET 302 foreign", Failure{.redirectTo = elsewhere}, false, 0},
      {"GET 301 foreign", Failure{.redirectTo = elsewhere, .redirectStatus = 301}, false, 0},
      {"POST 307 same service", Failure{.redirectTo = "/xml/reply.xml", .redirectStatus = 307}, true, 1},
      {"POST 307 foreign", Failure{.redirectTo = elsewhere, .redirectStatus = 307}, true, 0},
      {"POST 308 foreign", Failure{.redirectTo = elsewhere, .redirectStatus = 308}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_prompter.Clear();
    m_notices.Clear();
    m_service->ClearRequests();
    foreign.ClearRequests();
    m_service->Script("/start", c.redirect, 1);
    // The file from an earlier successful row is removed, so that every row starts without a
    // target.
    QFile::remove(target);
    const int result = c.post ? GetXMLDataToPost(Url("/start"), target, form, 65001)
                              : GetXMLData(target, 65001, 10, Url("/start"));
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(foreign.Requests().empty());
    if (c.result && c.post) {
      const auto rq = m_service->Requests();
      // The first request is the one to /start, the second the redirected one. With 307 the method
      // and the body must be repeated unchanged.
      ASSERT_EQ(rq.size(), 2u);
      EXPECT_EQ(rq[1].method, "POST");
      EXPECT_EQ(rq[1].body, form.toStdString());
    }
  }
  // A file download follows no redirect at all.
  m_service->Script("/img/photo.jpg", Failure{.redirectTo = "/moved/target"}, 1);
  EXPECT_EQ(DownLoadImage(Url("/img/photo.jpg"), m_out.File("r.jpg"), 1), 0);
  // An address the user typed may move to another host, never from https to http.
  struct Hop {
    const char* from;
    const char* to;
    bool otherHosts;
    bool allowed;
  };
  // With otherHosts false, scheme, host and port must all match; host names compare without regard
  // to case, and a missing port equals the default, so A.EXAMPLE:80 is the same place. Even a step
  // up to https is then refused. With true, host and port may change and http may become https,
  // but https to http and other schemes stay forbidden.
  const Hop hops[] = {
      {"http://a.example/x", "http://a.example/y", false, true},
      {"http://a.example/x", "http://A.EXAMPLE:80/y", false, true},
      {"http://a.example/x", "http://a.example:81/y", false, false},
      {"http://a.example/x", "https://a.example/y", false, false},
      {"https://a.example/x", "http://a.example/y", false, false},
      {"http://a.example/x", "http://b.example/y", false, false},
      {"http://a.example/x", "https://b.example/y", true, true},
      {"https://a.example/x", "http://b.example/y", true, false},
      {"https://a.example/x", "https://a.example:444/y", true, true},
      {"http://a.example/x", "ftp://a.example/y", true, false},
  };
  for (const Hop& h : hops)
    EXPECT_EQ(ac::http::RedirectAllowed(QString::fromLatin1(h.from), QString::fromLatin1(h.to), h.otherHosts), h.allowed)
        << h.from << " -> " << h.to;
}

}  // namespace

namespace {

// A peer that takes a request's body at its own pace: its receive buffer is
// small, so the client's socket buffer holds what it has not read yet.
class ThrottledPeer {
public:
  // kSteady reads the body and replies. kStallsAfterHeaders leaves the body unread, so the
  // client's sending gets stuck. kSilentAfterBody reads everything and sends no reply. In each
  // mode the connection stays open, so the client has to end the exchange by its own limits.
  enum Mode { kSteady, kStallsAfterHeaders, kSilentAfterBody };
  // reply: what a steady peer answers once it has the whole body.
  ThrottledPeer(Mode mode, int chunk, int pauseMs,
                std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\nTRANSRES=1")
      : m_mode(mode), m_chunk(chunk), m_pauseMs(pauseMs), m_reply(std::move(reply)) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set on the listening socket and before listen, because the accepted connection takes its
    // receive buffer size from there.
    const int small = 4096;
    ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // The port is left at 0, so the system picks a free one and getsockname tells which. If one of
    // the calls fails, m_port stays 0.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_listen, 1) == 0 &&
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      m_port = ntohs(a.sin_port);
    // Started last, when the socket and the port that Serve and Url depend on are in place.
    m_thread = std::thread([this] { Serve(); });
  }
  ~ThrottledPeer() {
    // The flag ends the polling loops within about 50 ms, and the shutdown wakes an accept that no
    // client ever reached. The socket is closed after the join, so its number cannot be reused
    // while the thread may still be using it.
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);
    m_thread.join();
    ::close(m_listen);
  }
  QString Url() const { return QStringLiteral("http://127.0.0.1:%1/photobook/upload.php").arg(m_port); }
  int64_t BodyBytesRead() const { return m_read.load(); }

private:
  void Serve() {
    const int fd = ::accept(m_listen, nullptr, nullptr);
    if (fd < 0) return;
    std::string head;
    char buf[65536];
    int64_t length = -1, body = 0;
    while (!m_stop) {
      pollfd p{fd, POLLIN, 0};
      // The short wait lets the loop notice m_stop even when the client sends nothing.
      if (::poll(&p, 1, 50) <= 0) continue;
      // The headers are read one byte at a time, so that reading stops exactly at the blank line
      // and no body byte ends up in head. The body count, which the tests compare with the exact
      // size, depends on this.
      const ssize_t n = ::recv(fd, buf, length < 0 ? 1 : size_t(m_chunk), 0);
      if (n <= 0) break;
      if (length < 0) {
        head.append(buf, size_t(n));
        const size_t end = head.find("\r\n\r\n");
        if (end == std::string::npos) continue;
        const size_t at = head.find("Content-Length: ");
        // 16 is the length of "Content-Length: ", and stoll stops at the line end after the
        // digits. Without the header the length is taken as 0 and the body counts as complete.
        length = at == std::string::npos ? 0 : std::stoll(head.substr(at + 16));
        if (m_mode == kStallsAfterHeaders) break;
      } else {
        body += n;
        // The running count is copied to the atomic member because the test reads it from another
        // thread.
        m_read = body;
      }
      if (length >= 0 && body >= length) break;
      // This pause sets the pace: at most m_chunk bytes are taken, then nothing for m_pauseMs.
      if (length >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_pauseMs));
    }
    if (m_mode == kSteady && length >= 0 && body >= length)
      (void)!::send(fd, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
    // Holds the connection, reading nothing more, until the client gives up.
    while (!m_stop) {
      // POLLRDHUP has to be asked for to learn that the client closed its side. Waiting for
      // readable data would not do, since unread body bytes can still be lying in the buffer.
      pollfd p{fd, POLLRDHUP, 0};
      if (::poll(&p, 1, 50) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) break;
    }
    ::close(fd);
  }

  Mode m_mode;
  int m_chunk, m_pauseMs;
  std::string m_reply;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int64_t> m_read{0};
  std::thread m_thread;
};

ac::http::Result postThrough(const ThrottledPeer& peer, int64_t size) {
  ac::http::Request rq;
  rq.url = peer.Url();
  rq.method = "POST";
  rq.bodySize = size;
  int64_t offset = 0;
  rq.bodySource = [&](char* buf, size_t max) -> int64_t {
    // Hands out at most 8192 bytes at a time, less if the client's buffer or the rest of the body
    // is smaller. At the end n is 0, which matches the announced bodySize exactly.
    const int64_t n = std::min<int64_t>(int64_t(max), std::min<int64_t>(8192, size - offset));
    std::memset(buf, 'p', size_t(n));
    offset += n;
    return n;
  };
  return ac::http::Perform(rq);
}

}  // namespace

// An upload that keeps making progress is never cut, however long it takes
// against the time limits (all cut to 1 s here), even when the socket's
// buffer took the whole body at once; a peer that stops reading, or sends no
// reply once it has the body, ends it.
TEST(UploadProgress, ProgressIsMeasuredByWhatThePeerTook) {
  ac::http::SetTimeLimitForTesting(1000);
  {
    SCOPED_TRACE("steady");
    ThrottledPeer peer(ThrottledPeer::kSteady, 4096, 40);  // about 100 KiB a second
    const int64_t size = 300 * 1024;                       // about 3 s
    QElapsedTimer clock;
    clock.start();
    // 300 KiB in reads of 4096 bytes are 75 reads, each followed by 40 ms of pause, which makes 3
    // seconds against a limit of 1 second. The upload must survive because the peer keeps taking
    // bytes.
    const ac::http::Result r = postThrough(peer, size);
    EXPECT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "TRANSRES=1");
    EXPECT_EQ(peer.BodyBytesRead(), size);
    EXPECT_GT(clock.elapsed(), 1500);  // well past every limit
  }
  {
    SCOPED_TRACE("stalled");
    ThrottledPeer peer(ThrottledPeer::kStallsAfterHeaders, 4096, 0);
    QElapsedTimer clock;
    clock.start();
    // 4 MiB are meant to exceed what the socket buffers can hold, so the sending itself comes to a
    // halt instead of finishing into a buffer.
    const ac::http::Result r = postThrough(peer, 4 * 1024 * 1024);
    EXPECT_EQ(r.error, ac::http::kErrTimeout) << r.message.toStdString();
    EXPECT_LT(clock.elapsed(), 30000);
  }
  {
    SCOPED_TRACE("no reply");
    ThrottledPeer peer(ThrottledPeer::kSilentAfterBody, 65536, 0);
    const ac::http::Result r = postThrough(peer, 64 * 1024);
    EXPECT_EQ(r.error, ac::http::kErrTimeout) << r.message.toStdString();
    // The peer did take the whole body, so the time-out above comes from the missing reply and not
    // from a stuck upload.
    EXPECT_EQ(peer.BodyBytesRead(), 64 * 1024);
  }
  // These tests have no fixture to restore the limit, which is global.
  ac::http::SetTimeLimitForTesting(0);
}

// A reply that names two different lengths (two Content-Length headers, or
// a list in one) cannot be read safely and is refused; the same length
// named twice is one length.
TEST(UploadReply, TwoDifferentLengthsAreRefused) {
  struct Case {
    const char* name;
    const char* headers;
    bool ok;
  };
  // The body below is 10 bytes long, so 10 is the true length. The true value stands first in one
  // row and last in another, so neither "the first wins" nor "the last wins" could pass the table.
  const Case cases[] = {
      {"one length", "Content-Length: 10\r\n", true},
      {"the same length twice", "Content-Length: 10\r\nContent-Length: 10\r\n", true},
      {"two lengths, the true one first", "Content-Length: 10\r\nContent-Length: 4\r\n", false},
      {"two lengths, the true one last", "Content-Length: 99\r\nContent-Length: 10\r\n", false},
      {"a list of two lengths", "Content-Length: 10, 12\r\n", false},
      {"any case", "content-length: 10\r\nCONTENT-LENGTH: 11\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThrottledPeer peer(ThrottledPeer::kSteady, 65536, 0,
                       std::string("HTTP/1.1 200 OK\r\n") + c.headers + "Connection: close\r\n\r\nTRANSRES=1");
    const ac::http::Result r = postThrough(peer, 16);
    EXPECT_EQ(r.ok(), c.ok) << r.message.toStdString();
    if (c.ok) {
      EXPECT_EQ(r.body, "TRANSRES=1");
    } else {
      EXPECT_EQ(r.error, ac::http::kErrInvalidServerResponse);
    }
  }
}
