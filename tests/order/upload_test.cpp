// Uploads of order files and the order's registration against the stand-in
// service: bodies byte for byte, the reply rule, the error codes under
// injected faults, the index copy and the masked log copy.
#include "order/Registration.h"
#include "order/Upload.h"

#include "platform/Log.h"
#include "services/net/HttpTransfer.h"
#include "tests/order/OrderServiceFixture.h"
#include "tests/support/PipeReleaser.h"
#include "tests/support/ResidentPeak.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace ac;
using ac::standin::Canned;
using ac::standin::Failure;
using ac::test::kUploadPath;
using ac::test::TempFolder;

namespace {

// Runs the order upload and registration calls against a local test service, then compares the
// requests it recorded with the exact bytes, queries and order expected. Each service test sets
// canned replies or scripted faults for a path, makes the call, and reads back both the result and
// the recorded requests. The recorded requests and scripts live in the fixture's service, so tests
// that loop over cases clear them between rounds to keep counts and faults apart. The plain tests
// need no service: they check the address, header and form builders directly, and the masked log
// copy on files in a temporary folder.
const std::string kDbPath = "/photobook/dbupdate.php";
const std::string kCopyPath = "/photobook/index_copy.php";

// Adds accepting replies for the registration and the index copy on top of the base fixture, whose
// SetUp has to run first. The upload path gets no reply here, though the page tests count on one
// that accepts.
class OrderServiceTest : public ac::test::OrderServiceFixture {
protected:
  void SetUp() override {
    OrderServiceFixture::SetUp();
    m_service.SetCanned(kDbPath, Canned{200, "TRANSRES=1"});
    m_service.SetCanned(kCopyPath, Canned{200, "OK"});
  }
  // The three ids go out in this order as post_value[0] to post_value[2]. S3 is also the session
  // id that RemoteFileName works into some file names. RegistrationRecord takes its first two ids
  // the other way round, M before U, so the two initialiser lists must not be copied from one
  // another.
  UploadTarget Target() const { return {BaseUrl(), QString::fromStdString(kUploadPath), "U1", "M2", "S3"}; }
  // EXPECT rather than ASSERT, because a fatal GoogleTest assertion can stand only in a function
  // returning void. After a failed write the test is marked failed but still runs on with the
  // path.
  QString MakeFile(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.File(name);
    EXPECT_TRUE(ac::test::WriteFile(path, bytes));
    return path;
  }
};

// Gives repeatable binary content: 3, 10, 17 and so on, wrapping at 256, so that index 36 holds
// 255 and index 37 holds 6. As 7 is odd, 256 bytes in a row take in each byte value once, among
// them zero, CR and LF, which would show up any handling of the file as text.
QByteArray bytesOf(int n) {
  QByteArray b(n, '\0');
  for (int i = 0; i < n; ++i) b[i] = char((i * 7 + 3) & 0xFF);
  return b;
}

}  // namespace

TEST_F(OrderServiceTest, PageUploadIsByteExact) {
  const QByteArray content = bytesOf(20000);
  const QString path = MakeFile("Keepsake3.jpg", content);
  WorkStatus status;
  // The braces hold the image count, the page, the kind and the local path. Kind 2 is a page unit,
  // whose reply has to accept it; kind 0 stands for any other file. Count 4 and page 2 come back
  // in the query below as image_count=4 and page=2.
  const UploadResult r = UpLoadImage(Target(), {4, 2, 2, path}, nullptr, &status);
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  const auto posts = Posts(kUploadPath);
  ASSERT_EQ(posts.size(), 1u);
  const auto& rq = posts[0];
  EXPECT_EQ(rq.method, "POST");
  EXPECT_EQ(rq.query, "page=2&dualChk=2&image_count=4");
  EXPECT_EQ(rq.Header("Accept"), "text/*");
  EXPECT_EQ(rq.Header("Content-Type"), "multipart/form-data; boundary=---------------------------0l65b55c016");
  EXPECT_EQ(rq.Header("User-Agent"), "VIViv");
  // In multipart bodies a delimiter line is the header's boundary with two more dashes in front,
  // and the closing one has two more behind it. The dash counts here and in the Content-Type check
  // therefore differ on purpose.
  const std::string d = "-----------------------------0l65b55c016\r\n";
  // The body opens with a line break before its first delimiter, and that break counts towards
  // Content-Length. img_filesize is the size of the file alone, 20000, not that of the body.
  const std::string expected = "\r\n" + d + "Content-Disposition: form-data; name=\"post_value[0]\"\r\n\r\nU1\r\n" + d +
                               "Content-Disposition: form-data; name=\"post_value[1]\"\r\n\r\nM2\r\n" + d +
                               "Content-Disposition: form-data; name=\"post_value[2]\"\r\n\r\nS3\r\n" + d +
                               "Content-Disposition: form-data; name=\"img_filesize\"\r\n\r\n20000\r\n" + d +
                               "Content-Disposition: form-data; name=\"upfile[0]\"; filename=\"Keepsake3.jpg\"\r\n"
                               "Content-Type: image/jpeg\r\nContent-Transfer-Encoding: binary\r\n\r\n" +
                               content.toStdString() + "\r\n-----------------------------0l65b55c016--\r\n";
  EXPECT_EQ(rq.body, expected);
  EXPECT_EQ(rq.Header("Content-Length"), std::to_string(expected.size()));
  // The progress counters cover the whole body, form fields and footer included, so they end above
  // the file's 20000 bytes. Code that shows progress must not compare them with the file size.
  EXPECT_EQ(status.sent.load(), int64_t(expected.size()));
  EXPECT_EQ(status.toSend.load(), int64_t(expected.size()));
  EXPECT_NE(status.end.load(), 0);
}

TEST_F(OrderServiceTest, ALargeFileArrivesByteExactInLargeReads) {
  // Several of the transfer's pieces and an odd remainder, so that the
  // header, every piece boundary and the footer are crossed.
  const QByteArray content = bytesOf(int(3 * http::kBodySourcePiece) + 12345);
  const QString path = MakeFile("Keepsake7.jpg", content);
  WorkStatus status;
  const UploadResult r = UpLoadImage(Target(), {4, 7, 2, path}, nullptr, &status);
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  const auto posts = Posts(kUploadPath);
  ASSERT_EQ(posts.size(), 1u);
  const std::string& body = posts[0].body;
  const std::string head = "filename=\"Keepsake7.jpg\"\r\nContent-Type: image/jpeg\r\n"
                           "Content-Transfer-Encoding: binary\r\n\r\n";
  // The file's bytes begin right after its part header, so finding that header gives the offset
  // for the checks below. The size check has to come before them: compare would shorten its range
  // on a short body, and substr throws when its start lies past the end.
  const size_t at = body.find(head);
  ASSERT_NE(at, std::string::npos);
  const size_t start = at + head.size();
  ASSERT_GE(body.size(), start + size_t(content.size()));
  EXPECT_TRUE(body.compare(start, size_t(content.size()), content.constData(), size_t(content.size())) == 0);
  EXPECT_EQ(body.substr(start + size_t(content.size())), "\r\n-----------------------------0l65b55c016--\r\n");
  EXPECT_EQ(status.sent.load(), int64_t(body.size()));
  EXPECT_EQ(posts[0].Header("Content-Length"), std::to_string(body.size()));
}

TEST_F(OrderServiceTest, RemoteNamesAndContentTypes) {
  struct Case {
    const char* local;
    const char* remote;
    bool image;
  };
  // The session id is put before the extension of albumcraft.xml, while names that already carry
  // it stay as they are, and so does x.jpeg, which lacks it. Image type goes by the extension .jpg
  // in either case; .jpeg does not count and is sent as application/octet-stream.
  const Case cases[] = {{"albumcraft.xml", "albumcraft_S3.xml", false},
                        {"cover_S3.JPG", "cover_S3.JPG", true},
                        {"albumcraft_S3.log", "albumcraft_S3.log", false},
                        {"x.jpeg", "x.jpeg", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    m_service.ClearRequests();
    const QString path = MakeFile(QString::fromLatin1(c.local), "abc");
    ASSERT_TRUE(UpLoadImage(Target(), {0, 0, 0, path}, nullptr).ok);
    const auto posts = Posts(kUploadPath);
    ASSERT_EQ(posts.size(), 1u);
    // With an image count of 0 the query leaves image_count out altogether instead of sending a
    // zero.
    EXPECT_EQ(posts[0].query, "page=0&dualChk=0");
    EXPECT_NE(posts[0].body.find(std::string("filename=\"") + c.remote + "\""), std::string::npos);
    EXPECT_NE(posts[0].body.find(c.image ? "Content-Type: image/jpeg" : "Content-Type: application/octet-stream"),
              std::string::npos);
    EXPECT_EQ(RemoteFileName(QString::fromLatin1(c.local), "S3"), QString::fromLatin1(c.remote));
    EXPECT_EQ(IsImageFileName(QString::fromLatin1(c.local)), c.image);
  }
}

TEST_F(OrderServiceTest, ReplyRuleForPagesWithOneRetry) {
  struct Case {
    const char* reply;
    bool accepted;
  };
  // The marker may be in either case and have text around it, but exactly one character must stand
  // between TRANSRES and the 1. So "TRANSRES 1" passes, while "TRANSRES1" with none and "TRANSRES
  // = 1" with three are refused.
  const Case cases[] = {{"TRANSRES=1", true}, {"TRANSRES 1", true}, {"ok transres=1\n", true}, {"TRANSRES=0", false},
                        {"TRANSRES1", false}, {"TRANSRES = 1", false}, {"", false},          {"<html>x</html>", false}};
  const QString path = MakeFile("Keepsake1.jpg", "jpeg bytes");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    m_service.ClearRequests();
    m_service.SetCanned(kUploadPath, Canned{200, c.reply});
    const UploadResult page = UpLoadImage(Target(), {1, 1, 2, path}, nullptr);
    EXPECT_EQ(page.ok, c.accepted);
    // A refused page is posted a second time before the call gives up, hence two requests against
    // one for an accepted page. The count holds only because the requests were cleared at the top
    // of the round.
    EXPECT_EQ(Posts(kUploadPath).size(), c.accepted ? 1u : 2u);
    if (!c.accepted) {
      EXPECT_EQ(page.code, kUploadRefused);
    }
    // Any other file is sent once the request ended, whatever the reply.
    m_service.ClearRequests();
    EXPECT_TRUE(UpLoadImage(Target(), {0, 0, 0, path}, nullptr).ok);
    EXPECT_EQ(Posts(kUploadPath).size(), 1u);
  }
}

TEST_F(OrderServiceTest, ErrorCodesUnderFaults) {
  const QString path = MakeFile("Keepsake1.jpg", bytesOf(30000));
  // The file is opened before anything is sent, so a missing one gives its own code and leaves no
  // request on the service.
  EXPECT_EQ(UpLoadImage(Target(), {0, 1, 2, m_dir.File("missing.jpg")}, nullptr).code, kUploadLocalOpen);
  EXPECT_TRUE(Posts(kUploadPath).empty());

  struct Case {
    const char* name;
    Failure failure;
    int code;
  };
  // A cut connection and an overlong wait both count as send failures, while a complete but
  // unusable answer counts as a refusal. The slow case needs the transfer's time limit to be below
  // its 3000 ms delay.
  const Case cases[] = {
      {"dropped", Failure{.dropAfterBytes = 3}, kUploadSend},
      {"slow", Failure{.delayMs = 3000}, kUploadSend},
      {"server error", Failure{.status = 500}, kUploadRefused},  // sent twice, then refused
      {"garbage", Failure{.garbage = true}, kUploadRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_service.ClearScripts();
    // The last argument is how many requests the fault applies to: -1 keeps it up for every
    // attempt, so the retry fails as well, while 1 further down spoils the first attempt and lets
    // the second reach the canned reply.
    m_service.Script(kUploadPath, c.failure, -1);
    const UploadResult r = UpLoadImage(Target(), {1, 1, 2, path}, nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, c.code);
    EXPECT_FALSE(r.message.isEmpty());
  }
  m_service.ClearScripts();

  // A file answered with a server error, or cut off on the way, goes up once
  // more, a page unit or any other file alike.
  const Failure once[] = {Failure{.status = 500}, Failure{.status = 502}, Failure{.status = 503},
                          Failure{.dropAfterBytes = 3}};
  for (const Failure& failure : once) {
    SCOPED_TRACE(failure.status);
    m_service.SetCanned(kUploadPath, Canned{200, "TRANSRES=1"});
    for (const int kind : {2, 0}) {
      SCOPED_TRACE(kind);
      m_service.ClearRequests();
      m_service.Script(kUploadPath, failure, 1);
      // The first attempt uses up the single scripted fault and the second gets TRANSRES=1, so the
      // upload ends well with attempts at 2. A page unit is sent with count 1 and page 1, the
      // other kind with zeros.
      const UploadResult up = UpLoadImage(Target(), {kind == 2 ? 1 : 0, kind == 2 ? 1 : 0, kind, path}, nullptr);
      EXPECT_TRUE(up.ok) << up.message.toStdString();
      EXPECT_EQ(up.attempts, 2);
      EXPECT_EQ(Posts(kUploadPath).size(), 2u);
    }
    m_service.ClearScripts();
  }
  // A service that answers every attempt with an error status refuses the
  // file (code 5), whatever its kind; no connection was lost.
  for (const int kind : {2, 0}) {
    SCOPED_TRACE(kind);
    m_service.ClearRequests();
    m_service.Script(kUploadPath, Failure{.status = 503}, -1);
    // Kind 0 ignores the text of a reply but not its status: the same file that passes with
    // "TRANSRES=0" under status 200 is refused under 503.
    const UploadResult up = UpLoadImage(Target(), {0, 0, kind, path}, nullptr);
    EXPECT_EQ(up.code, kUploadRefused);
    EXPECT_FALSE(up.connectionLost);
    EXPECT_EQ(Posts(kUploadPath).size(), 2u);
    m_service.ClearScripts();
  }

  // Refused: nothing listens at the address.
  UploadTarget dead = Target();
  // A connection that cannot be made has a code of its own, kUploadRequest, apart from kUploadSend
  // for one that breaks once it is open.
  dead.server = RefusingAddress();
  EXPECT_EQ(UpLoadImage(dead, {1, 1, 2, path}, nullptr).code, kUploadRequest);
}

TEST_F(OrderServiceTest, StopEndsAnUploadAsStopped) {
  const QString path = MakeFile("Keepsake1.jpg", bytesOf(100));
  // The flag is already set when the call begins, so nothing may reach the service. The result
  // reports stopped apart from ok, which lets a caller tell a cancelled upload from a failed one.
  std::atomic<bool> stop{true};
  const UploadResult r = UpLoadImage(Target(), {1, 1, 2, path}, &stop);
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(Posts(kUploadPath).empty());
}

TEST(OrderUpload, SizesAreSixtyFourBit) {
  // 5000000000 is above the 32-bit limit of 4294967295; cut to 32 bits it would be sent as
  // 705032704. The header is built from the number alone, so no file of that size is needed.
  const QByteArray h = BuildPostHeader("a.jpg", "U", "M", "S", 5000000000ull, true);
  EXPECT_TRUE(h.contains("name=\"img_filesize\"\r\n\r\n5000000000\r\n"));
}

TEST(OrderUpload, ServerAddresses) {
  EXPECT_EQ(ServerBase("albumcraft.example"), "http://albumcraft.example");
  EXPECT_EQ(ServerBase("albumcraft.example:8080"), "http://albumcraft.example:8080");
  EXPECT_EQ(ServerBase("https://albumcraft.example:8443/x"), "https://albumcraft.example:8443");
  EXPECT_EQ(ServerBase("ftp://albumcraft.example"), "");
  EXPECT_EQ(ServerBase(""), "");
  // URL_Upload as a path or as a whole address: the file goes to URL_Server's host.
  const UploadFileInfo pageInfo{3, 2, 2, QString()};
  for (const char* upload : {"/photobook/upload/upload.php", "photobook/upload/upload.php",
                             "http://127.0.0.1:8080/photobook/upload/upload.php",
                             "http://elsewhere.example/photobook/upload/upload.php"})
    EXPECT_EQ(UploadUrl({"http://127.0.0.1:8080/photobook/", upload, "U", "M", "S"}, pageInfo),
              "http://127.0.0.1:8080/photobook/upload/upload.php?page=2&dualChk=2&image_count=3")
        << upload;
}

TEST(OrderRegistration, FieldsInOrder) {
  // The last three members are the cover id, the save name and the title. While they are empty
  // their fields are left out, which gives the eight names below; once filled they follow as
  // fields 8, 9 and 10, after OpenFlag.
  RegistrationRecord r{"M", "U", "S", 7, 11, 42, 8, false, {}, {}, {}};
  QStringList names;
  for (const auto& f : RegistrationFields(r)) names << f.first;
  EXPECT_EQ(names, (QStringList{"mid", "uid", "sid", "color_id", "TransNum", "ImageCnt", "max_page_count", "OpenFlag"}));
  r.coverId = "C9";
  r.saveName = QString(60, u'x');
  r.title = QStringLiteral("結婚式");
  r.openFlag = true;
  const auto fields = RegistrationFields(r);
  ASSERT_EQ(fields.size(), 11);
  EXPECT_EQ(fields[7].second, "1");
  EXPECT_EQ(fields[8], qMakePair(QStringLiteral("cid"), QStringLiteral("C9")));
  EXPECT_EQ(fields[9].second, QString(50, u'x'));
  const QByteArray body = BuildRegistrationBody(r);
  EXPECT_TRUE(body.startsWith("\r\n-----------------------------0l65b55c016\r\n"
                              "Content-Disposition: form-data; name=\"mid\"\r\n\r\nM\r\n"));
  EXPECT_TRUE(body.endsWith("\r\n-----------------------------0l65b55c016--\r\n"));
  EXPECT_TRUE(body.contains(QStringLiteral("結婚式").toUtf8()));

  // The 50-character cut counts an emoji as one character and never splits it.
  const QString emoji = QStringLiteral("\U0001F338");  // two UTF-16 units
  struct Cut {
    QString text, sent;
  };
  // The limit counts code points, not UTF-16 units. 49 letters, an emoji and "b" are 51
  // characters, so the "b" goes; with 48 letters the text is exactly 50 characters and stays
  // whole, although it takes 51 units. Sixty emoji come down to 50, which are 100 units.
  const Cut cuts[] = {
      {QString(49, u'a') + emoji + "b", QString(49, u'a') + emoji},
      {QString(48, u'a') + emoji + "b", QString(48, u'a') + emoji + "b"},
      {QString(50, u'a') + emoji, QString(50, u'a')},
      {QString(25, u'あ') + emoji.repeated(30), QString(25, u'あ') + emoji.repeated(25)},
      {emoji.repeated(60), emoji.repeated(50)},
  };
  for (const Cut& c : cuts) {
    r.saveName = c.text;
    r.title = c.text;
    const auto cut = RegistrationFields(r);
    EXPECT_EQ(cut[9].second, c.sent);
    EXPECT_EQ(cut[10].second, c.sent);
    // Half of a surrogate pair cannot be written as UTF-8 and Qt puts a question mark in its
    // place. None of the inputs holds one, so a question mark in the body would mean that a cut
    // went through an emoji.
    EXPECT_FALSE(BuildRegistrationBody(r).contains('?'));
    EXPECT_TRUE(BuildRegistrationBody(r).contains(c.sent.toUtf8()));
  }
}

TEST_F(OrderServiceTest, RegistrationOnTheService) {
  RegistrationRecord r{"M", "U", "S3", 7, 11, 42, 8, false, {}, {}, QStringLiteral("結婚式")};
  const QString url = QString::fromStdString(m_service.BaseUrl() + kDbPath);
  EXPECT_TRUE(CallDBUpdate(url, r).ok);
  auto posts = Posts(kDbPath);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].body, BuildRegistrationBody(r).toStdString());
  // The length has to count bytes, not characters: the three characters of this title take nine
  // bytes in UTF-8.
  EXPECT_EQ(posts[0].Header("Content-Length"), std::to_string(BuildRegistrationBody(r).size()));
  EXPECT_EQ(standin::FormField(posts[0], "title").value_or(""), "結婚式");
  EXPECT_EQ(standin::FormField(posts[0], "TransNum").value_or(""), "11");

  // Registration replies follow the same marker rule as pages, and the colon accepted below shows
  // that the one separating character need not be an equals sign.
  for (const char* reply : {"TRANSRES=0", "TRANSRES1", "", "nothing"}) {
    m_service.SetCanned(kDbPath, Canned{200, reply});
    EXPECT_FALSE(CallDBUpdate(url, r).ok) << reply;
  }
  m_service.SetCanned(kDbPath, Canned{200, "transres:1"});
  EXPECT_TRUE(CallDBUpdate(url, r).ok);
}

TEST_F(OrderServiceTest, IndexCopyIsEncodedAndComesBeforeTheRegistration) {
  const QString base = QString::fromStdString(m_service.BaseUrl());
  EXPECT_EQ(IndexCopyUrl("host:81", "a b&c", "o=1", "n#2"),
            "http://host:81/photobook/index_copy.php?uid=a%20b%26c&osession=o%3D1&nsession=n%232");
  // The canned answer is a plain "OK" without the TRANSRES marker, so the index copy does not go
  // by the reply rule of pages and registrations.
  EXPECT_TRUE(CallIndexCopy(base, "U&x=1", "OLD", "NEW").ok);
  auto gets = Posts(kCopyPath);
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(gets[0].query, "uid=U%26x%3D1&osession=OLD&nsession=NEW");

  OrderRegistration order;
  order.repeatOrder = true;
  order.server = base;
  order.dbUpdateUrl = base + QString::fromStdString(kDbPath);
  order.oldSessionId = "OLD";
  order.record = {"M", "U", "NEW", 0, 0, 0, 0, false, {}, {}, {}};
  QString message;
  // The copy's answer does not decide the registration: the order is
  // registered after a 404 or 500 as after a success.
  for (int status : {404, 500, 0}) {
    SCOPED_TRACE(status);
    m_service.ClearRequests();
    if (status) m_service.Script(kCopyPath, Failure{.status = status}, 1);
    EXPECT_EQ(RegisterOrder(order, &message), RegistrationOutcome::kRegistered);
    // Exactly two requests also means that a failed copy is not asked for again, unlike a failed
    // upload.
    ASSERT_EQ(m_service.Requests().size(), 2u);
    EXPECT_EQ(m_service.Requests()[0].path, kCopyPath);  // the copy is asked for first
    EXPECT_EQ(m_service.Requests()[1].path, kDbPath);
  }
  // A 200 answer that says no is kRefused, while an error status gives kNotTaken, so the caller
  // can tell a rejected order from a service that is busy.
  m_service.SetCanned(kDbPath, Canned{200, "TRANSRES=0"});
  EXPECT_EQ(RegisterOrder(order, &message), RegistrationOutcome::kRefused);
  // An error status is the service unable to take the order now.
  for (int status : {500, 503}) {
    m_service.SetCanned(kDbPath, Canned{status, "busy"});
    EXPECT_EQ(RegisterOrder(order, &message), RegistrationOutcome::kNotTaken) << status;
  }
}

TEST(OrderLog, UploadedCopyMasksIdentifiers) {
  TempFolder dir;
  const QString log = dir.File("albumcraft.log");
  ASSERT_TRUE(ac::test::WriteFile(log, "login member MEMBER777 session SESS-999\nplain line\n"));
  // The logs folder does not exist yet, so the copy has to create it. Masking covers the text of
  // the log; the session id in the copy's own file name stays.
  const QString copy = dir.File("logs/albumcraft_SESS-999.log");
  ASSERT_TRUE(WriteMaskedLogCopy(log, copy, {"MEMBER777", "SESS-999"}));
  const QByteArray masked = ac::test::ReadFile(copy);
  EXPECT_FALSE(masked.contains("MEMBER777"));
  EXPECT_FALSE(masked.contains("SESS-999"));
  EXPECT_TRUE(masked.contains("plain line"));
  EXPECT_TRUE(ac::test::ReadFile(log).contains("MEMBER777"));  // the log itself is untouched
  // CLog's secrets are shared by the whole process, so they are cleared here to keep this test's
  // identifiers from being masked in later ones.
  CLog::ClearSecrets();
}

// A log whose part in use was begun a moment ago: the copy holds it whole
// and, before it, the newest whole lines of the earlier part, up to the bound.
TEST(OrderLog, AYoungPartIsCopiedAfterTheEarlierPartsNewestLines) {
  TempFolder dir;
  const QString log = dir.File("albumcraft.log");
  QByteArray before;
  int n = 0;
  // Each line is 96 bytes: 15 of numbered text, 80 letters and the line break. Filling 1 MiB past
  // the bound makes sure that the earlier part has to be cut, and the numbers make each line
  // different, so a wrong stretch of it would be noticed.
  while (before.size() < kLogCopyBytes + (1 << 20))
    before += QStringLiteral("earlier %1 ").arg(n++, 6, 10, QChar(u'0')).toUtf8() + QByteArray(80, 'e') + '\n';
  ASSERT_TRUE(ac::test::WriteFile(EarlierLogPart(log), before));
  const QByteArray now = "now SESS-42 first\nnow last\n";
  ASSERT_TRUE(ac::test::WriteFile(log, now));
  const QString copy = dir.File("logs/albumcraft_SESS-42.log");
  ASSERT_TRUE(WriteMaskedLogCopy(log, copy, {"SESS-42"}));
  const QByteArray made = ac::test::ReadFile(copy);
  EXPECT_LE(made.size(), kLogCopyBytes);
  // Dropping a partial line costs less than one line of 96 bytes, and masking shortens the newer
  // part by 3, so a copy filled up to the bound ends within 200 bytes of it.
  EXPECT_GT(made.size(), kLogCopyBytes - 200);
  EXPECT_TRUE(made.startsWith("earlier ")) << "whole lines";
  const QByteArray masked = "now **** first\nnow last\n";
  EXPECT_TRUE(made.endsWith(QByteArray(80, 'e') + '\n' + masked));
  // What stands before the newer lines must be an unbroken tail of the earlier part, which proves
  // that the newest lines were kept and none skipped.
  EXPECT_TRUE(before.endsWith(made.left(made.size() - masked.size())));
  CLog::ClearSecrets();
}

// Anything at the log's path but a regular file is refused at once, the
// copy not made: a pipe would hold the order, a device would never end.
TEST(OrderLog, OnlyARegularLogIsCopied) {
  TempFolder dir;
  struct Case {
    const char* what;
    std::function<bool(const QString&)> make;
  };
  // Opening a pipe for reading normally waits until a writer comes, and reading /dev/zero has no
  // end, so the kind of file must be settled before any plain open or read.
  const Case cases[] = {
      {"a pipe", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
      {"a link to /dev/zero", [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); }},
      {"a folder", [](const QString& path) { return QDir().mkpath(path); }},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own numbered folder, because mkfifo and link fail when something already
    // stands at the path.
    const QString log = dir.File(QStringLiteral("%1/albumcraft.log").arg(++i));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(log).absolutePath()));
    ASSERT_TRUE(c.make(log));
    const ac::test::PipeReleaser releaser(log);
    // Has to stand before the call, so that the growth checked at the end covers the copy attempt.
    // Reading /dev/zero into memory would soon pass the 16 MB.
    const ac::test::ResidentPeak peak;
    const QString copy = dir.File(QStringLiteral("%1/logs/albumcraft_S.log").arg(i));
    QString error;
    EXPECT_FALSE(WriteMaskedLogCopy(log, copy, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_LT(peak.GrowthMb(), 16.0);
  }
}

// What another file holds never goes up as the log's lines: a part of the
// log that is a symbolic link, or a file another name shares through a hard
// link, is not read. The part in use so is not copied; the earlier part so
// adds nothing to the part in use's lines.
TEST(OrderLog, NoLinkedFileIsCopiedAsTheLog) {
  TempFolder dir;
  const QByteArray other = "other file PRIVATE-7 line\n";
  const QString otherPath = dir.File("other.txt");
  ASSERT_TRUE(ac::test::WriteFile(otherPath, other));
  struct Case {
    const char* what;
    bool earlier;  // the link stands at the earlier part (else at the part in use)
    std::function<bool(const QString&)> link;
  };
  // A hard link looks like any regular file to a check of the file type; what gives it away is a
  // link count above one. The symbolic and the hard cases thus need separate checks in the code
  // under test.
  const Case cases[] = {
      {"the part in use a symbolic link", false, [&](const QString& at) { return QFile::link(otherPath, at); }},
      {"the part in use a hard link", false,
       [&](const QString& at) { return ::link(QFile::encodeName(otherPath).constData(), QFile::encodeName(at).constData()) == 0; }},
      {"the earlier part a symbolic link", true, [&](const QString& at) { return QFile::link(otherPath, at); }},
      {"the earlier part a hard link", true,
       [&](const QString& at) { return ::link(QFile::encodeName(otherPath).constData(), QFile::encodeName(at).constData()) == 0; }},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString log = dir.File(QStringLiteral("%1/albumcraft.log").arg(++i));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(log).absolutePath()));
    // A real log is written only when the link goes to the earlier part. In the other cases the
    // path must stay free, or making the link would fail.
    if (c.earlier) ASSERT_TRUE(ac::test::WriteFile(log, "now line\n"));
    ASSERT_TRUE(c.link(c.earlier ? EarlierLogPart(log) : log));
    const QString copy = dir.File(QStringLiteral("%1/logs/albumcraft_S.log").arg(i));
    QString error;
    if (c.earlier) {
      ASSERT_TRUE(WriteMaskedLogCopy(log, copy, {}, &error)) << error.toStdString();
      EXPECT_EQ(ac::test::ReadFile(copy), QByteArray("now line\n"));
    } else {
      EXPECT_FALSE(WriteMaskedLogCopy(log, copy, {}, &error));
      EXPECT_FALSE(error.isEmpty());
      EXPECT_FALSE(QFileInfo::exists(copy));
    }
  }
  // The linked file must also come through unchanged, as a write through either kind of link would
  // have altered it.
  EXPECT_EQ(ac::test::ReadFile(otherPath), other);
}

TEST_F(OrderServiceTest, RegistrationFailureNamesTheErrorCode) {
  // The fault hits one request only and the canned reply behind it accepts, so a second attempt
  // would succeed. The expected failure therefore also shows that CallDBUpdate does not resend a
  // registration after a cut connection, unlike UpLoadImage with its one retry.
  m_service.Script(kDbPath, Failure{.dropAfterBytes = 2}, 1);
  const ServiceCallResult r =
      CallDBUpdate(QString::fromStdString(m_service.BaseUrl() + kDbPath), {"M", "U", "S", 0, 0, 0, 0, false, {}, {}, {}});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.message.startsWith("Error245")) << r.message.toStdString();
}
