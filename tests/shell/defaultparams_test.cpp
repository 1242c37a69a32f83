// Default parameters: the cover derivation, the fetch at a start with run
// parameters and the refresh before an order, with their refusals.
#include "keepsake/shell/DefaultParams.h"
#include "services/core/DataPath.h"
#include "services/xml/ParamFile.h"
#include "services/xml/XML.h"
#include "tests/shell/ShellTestSupport.h"

#include <QDir>
#include <QFile>
#include <QUrlQuery>

using ac::standin::Canned;
using ac::standin::Failure;

namespace {

ST_DEFAULT_PARAM Fresh() {
  ST_DEFAULT_PARAM p;
  ReleaseDefaultParam(&p);
  return p;
}

TEST(DefaultParamsRecord, Defaults) {
  const ST_DEFAULT_PARAM p = Fresh();
  EXPECT_EQ(p.m_dwPageMax, 60u);
  EXPECT_EQ(p.m_dwPageMin, 16u);
  EXPECT_EQ(p.m_strCoverName, "skin1");
  EXPECT_EQ(p.m_chCoverCode, QChar(u'C'));
  EXPECT_EQ(p.m_dwLogPeriod, 5u);
  // A record holding nothing but the defaults does not pass the check, so a reset record is told
  // apart from a filled one.
  EXPECT_FALSE(CheckDefaultParam(p));
}

TEST(DefaultParamsRecord, CoverDerivation) {
  struct Case {
    const char* name;
    QString cover;
    char16_t code;
    // The cover type as read from the file, while the member type below is the one expected
    // afterwards. The two differ in every row, which shows that the read value is not simply
    // copied.
    uint32_t fileType;
    uint32_t runType;
    uint32_t type;
    QString outCover;
    char16_t outCode;
  };
  // Each row reads: name, cover, code, file's cover type, run type, then the expected type, cover
  // and code. Since "brown" is the tail of "oakbrown", a match on part of a name would give S
  // where F is due. Run type 10 turns black/S into skin1/C with type 0, while run type 6 keeps
  // black and derives S with type 1. Code H wins over the name: black becomes diy with type 2.
  const Case cases[] = {
      {"leather with code C becomes L", "leather", u'C', 0, 1, 1, "leather", u'L'},
      {"fabric S", "brown", u'C', 0, 1, 1, "brown", u'S'},
      {"fabric F", "oakbrown", u'X', 0, 2, 1, "oakbrown", u'F'},
      {"unknown material keeps the file's code", "velvet", u'Q', 0, 1, 1, "velvet", u'Q'},
      {"cover-order mode: printed cover", "black", u'S', 1, 10, 0, "skin1", u'C'},
      {"ocid mode is no cover-order mode", "black", u'C', 0, 6, 1, "black", u'S'},
      {"hard cover whatever the name", "black", u'H', 0, 1, 2, "diy", u'H'},
      {"empty name is the printed cover", "", u'L', 2, 1, 0, "skin1", u'C'},
      {"file's cover type is replaced", "skin1", u'C', 2, 1, 0, "skin1", u'C'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both records start from the defaults, so a row sets only the three fields the derivation
    // reads, and the unique id stays unset in the source.
    ST_DEFAULT_PARAM read = Fresh();
    read.m_strCoverName = c.cover;
    read.m_chCoverCode = QChar(c.code);
    read.m_dwCoverType = c.fileType;
    ST_DEFAULT_PARAM d = Fresh();
    d.m_strUniqueID = "kept";
    TakeReadParams(read, &d, c.runType);
    EXPECT_EQ(d.m_dwCoverType, c.type);
    EXPECT_EQ(d.m_strCoverName, c.outCover);
    EXPECT_EQ(d.m_chCoverCode, QChar(c.outCode));
    EXPECT_EQ(d.m_strUniqueID, "kept");  // an empty unique id never replaces one
  }
}

class DefaultParamsFetch : public ac::test::ShellTest {
protected:
  // The identifiers hold characters with a meaning in a URL on purpose. Sent raw, the sid "s&id=1"
  // would split into sid=s and a separate id=1.
  ac::RunParams Run() {
    ac::RunParams r;
    r.m_dwRunType = ac::kRunWithParams;
    r.m_strURL = Base() + "/photobook/GetParameter.php";
    r.m_strSID = "s&id=1";
    r.m_strCID = "c 2";
    r.m_strUID = "u/3";
    r.m_strMID = "m?4";
    return r;
  }
public:
  // A full disk under a folder the fetch writes, while a case runs.
  std::unique_ptr<ac::test::SmallDisk> m_disk;
};

TEST_F(DefaultParamsFetch, StartFetch) {
  ST_DEFAULT_PARAM d = Fresh();
  ASSERT_EQ(ac::GetDefaultParam(Run(), &d), 1);
  EXPECT_EQ(d.m_strNewSessionID, "standin-session-start");
  EXPECT_EQ(d.m_dwBookType, 6u);
  EXPECT_EQ(d.m_strCoverName, "leather");
  EXPECT_EQ(d.m_chCoverCode, QChar(u'L'));  // derived from the cover name
  EXPECT_EQ(d.m_dwCoverType, 1u);
  EXPECT_EQ(d.m_strURL_Upload, Base() + "/photobook/upload/upload.php");
  EXPECT_EQ(d.m_strMemberID, "standin-member-0001");
  EXPECT_EQ(d.m_dwPageCnt, 12u);
  // The reply is also kept on disk, in the folder from which the start-up initialisation moves it
  // into the work folder.
  EXPECT_TRUE(QFile::exists(GetDataPath(1) + "/Parameter.xml"));
  // every identifier travels URL-encoded: the query has exactly the four keys
  const auto requests = m_service->Requests();
  // The assertion must come before back(), which is undefined on an empty vector.
  ASSERT_FALSE(requests.empty());
  const QUrlQuery q(QString::fromStdString(requests.back().query));
  // An unencoded ampersand in the sid would show here as a fifth item.
  EXPECT_EQ(q.queryItems().size(), 4);
  // Full decoding is asked for because the default form of queryItemValue may leave delimiters
  // such as %26 encoded, and the comparison would then fail.
  EXPECT_EQ(q.queryItemValue("sid", QUrl::FullyDecoded), "s&id=1");
  EXPECT_EQ(q.queryItemValue("cid", QUrl::FullyDecoded), "c 2");
  EXPECT_EQ(q.queryItemValue("mid", QUrl::FullyDecoded), "m?4");
}

// Every refusal of the start's fetch is told once, in the customer's words
// (no connection error with a bare number, no function name); the customer
// sees a word while the service is asked.
TEST_F(DefaultParamsFetch, StartFetchRefusals) {
  // In the table the first number stands for a service that was asked but gave no usable
  // parameters, the second for a reply that could not be stored. Text 120 goes with unusable run
  // parameters and 359 with being offline.
  constexpr int kNoParameters = 64224, kNoRoom = 64435;
  struct Case {
    const char* name;
    // Runs after the fixture is renewed and may change both the service and the run parameters, so
    // that one row can break either side of the exchange.
    std::function<void(DefaultParamsFetch&, ac::RunParams&)> setup;
    std::vector<int> texts;
    bool asked;  // the service was asked (a wait note shown and closed)
  };
  // The first three rows are refused before any request, hence no wait note. The others reach the
  // service, and the note must open and close although the fetch fails.
  const std::vector<Case> cases = {
      {"no service address", [](DefaultParamsFetch&, ac::RunParams& r) { r.m_strURL.clear(); }, {120}, false},
      {"neither session nor cover", [](DefaultParamsFetch&, ac::RunParams& r) { r.m_strSID.clear(); r.m_strCID.clear(); },
       {120}, false},
      {"offline", [](DefaultParamsFetch& t, ac::RunParams&) { t.GoOffline(); }, {359}, false},
      {"service fails", [](DefaultParamsFetch& t, ac::RunParams&) {
         t.m_service->Script("/photobook/GetParameter.php", Failure{.status = 500}); }, {kNoParameters}, true},
      {"service unavailable", [](DefaultParamsFetch& t, ac::RunParams&) {
         t.m_service->Script("/photobook/GetParameter.php", Failure{.status = 503}); }, {kNoParameters}, true},
      {"reply without Parameter", [](DefaultParamsFetch& t, ac::RunParams&) {
         t.m_service->SetCanned("/photobook/GetParameter.php", Canned{200, "<Other/>", "text/xml"}); }, {kNoParameters}, true},
      {"reply that is no XML", [](DefaultParamsFetch& t, ac::RunParams&) {
         t.m_service->Script("/photobook/GetParameter.php", Failure{.garbage = true}); }, {kNoParameters}, true},
      // the service answered, but the reply has no room: the disk is told, not the service
      {"the documents folder's disk is full", [](DefaultParamsFetch& t, ac::RunParams&) {
         // The folder must exist before a disk can be mounted on it.
         QDir().mkpath(GetDataPath(1));
         t.m_disk = std::make_unique<ac::test::SmallDisk>(GetDataPath(1), 8 << 20);
         if (t.m_disk->Mounted()) ASSERT_TRUE(t.m_disk->FillLeaving(0)); }, {kNoRoom}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The small disk goes first, because SetUp replaces the temporary home and thereby deletes the
    // folder tree the disk is mounted in.
    m_disk.reset();
    // The framework has already run SetUp once for this test, so each round closes the previous
    // set-up before opening a new one. The final set-up is left for the framework to close.
    TearDown();
    SetUp();
    ac::RunParams r = Run();
    c.setup(*this, r);
    if (m_disk && !m_disk->Mounted()) continue;  // mounting a small disk needs root
    ST_DEFAULT_PARAM d = Fresh();
    // A marker value: it must survive, since a refused fetch leaves the caller's record as it was.
    d.m_strNewSessionID = "before";
    std::vector<bool> waits;
    EXPECT_EQ(ac::GetDefaultParam(r, &d, [&](bool waiting) { waits.push_back(waiting); }), 0);
    EXPECT_EQ(d.m_strNewSessionID, "before");
    // Some candidates are expected by no row. They are listed so that a wrong text appears by its
    // number in the failure message instead of as -1.
    EXPECT_EQ(ac::test::ShownTexts(m_prompter, {106, 112, 115, 116, 120, 359, 64006, kNoParameters, kNoRoom}), c.texts);
    for (const auto& m : m_prompter.Messages()) {
      EXPECT_FALSE(m.text.contains("Error2")) << m.text.toStdString();
      EXPECT_FALSE(m.text.contains("GetDefaultParam")) << m.text.toStdString();
    }
    EXPECT_EQ(waits, (c.asked ? std::vector<bool>{true, false} : std::vector<bool>{}));
  }
  // The disk of the last row is still held here and has to go before the fixture and its home are
  // torn down.
  m_disk.reset();
}

TEST_F(DefaultParamsFetch, RefreshTakesOverOnlyServiceFields) {
  ST_DEFAULT_PARAM d = Fresh();
  // These fields describe the customer's own book and must come through the refresh unchanged;
  // only the session id is expected to be new.
  d.m_dwBookType = 6;
  d.m_strCoverName = "leather";
  d.m_chCoverCode = u'L';
  d.m_dwCoverType = 1;
  d.m_strURL_Template = "keep.xml";
  d.m_strUniqueID = "mine";
  d.m_dwPageCnt = 3;
  QString paramURL = Base() + "/photobook/GetNewParameter.php";
  ac::RunParams run;
  run.m_dwRunType = ac::kRunWithParams;
  ASSERT_EQ(ac::UpdateDefaultParam(true, run, &paramURL, &d), 1);
  EXPECT_TRUE(d.m_strNewSessionID.startsWith("standin-session-")) << d.m_strNewSessionID.toStdString();
  EXPECT_EQ(d.m_dwBookType, 6u);
  EXPECT_EQ(d.m_strCoverName, "leather");
  EXPECT_EQ(d.m_chCoverCode, QChar(u'L'));
  EXPECT_EQ(d.m_strURL_Template, "keep.xml");
  EXPECT_EQ(d.m_strUniqueID, "mine");  // only a stand-alone start takes the unique id
  EXPECT_EQ(d.m_dwPageCnt, 3u);
  // The cover name and main code come from the record itself. The exact comparison also shows that
  // no session or customer identifier is sent along.
  EXPECT_EQ(QString::fromStdString(m_service->Requests().back().query), "std=A4&type=H&covername=leather&maincode=L");
  CXML written(GetDataPath(2) + "/Parameter.xml", 1);
  ST_DEFAULT_PARAM back = Fresh();
  // This is the global overload that reads an XML document, not the ac:: one that asks the
  // service. Reading the file back proves that the new session reached the disk as well as the
  // record.
  ASSERT_EQ(GetDefaultParam(written, &back, 1), 1);
  EXPECT_EQ(back.m_strNewSessionID, d.m_strNewSessionID);

  // The record and address are used again, so the run type is the only input changed on purpose,
  // and "mine" now gives way to the service's id.
  run.m_dwRunType = ac::kRunStandAlone;
  ASSERT_EQ(ac::UpdateDefaultParam(true, run, &paramURL, &d), 1);
  EXPECT_EQ(d.m_strUniqueID, "standin-unique-0001");
}

TEST_F(DefaultParamsFetch, RefreshRefusals) {
  const char* const emptied[] = {"NewSessionID", "URL_Server", "URL_Upload", "URL_DBUpdate"};
  for (const char* field : emptied) {
    SCOPED_TRACE(field);
    QByteArray body = ac::test::ReadFile(ac::test::FixturePath("service/photobook/GetNewParameter.php"));
    // Empties one element and keeps its tags: from the end of the opening tag up to the next "<"
    // the text is cut, so <URL_Server>x</URL_Server> becomes <URL_Server></URL_Server>. The
    // fixture must therefore contain each tag, written without attributes.
    const QByteArray open = QByteArray("<") + field + ">";
    const qsizetype a = body.indexOf(open) + open.size();
    body.remove(a, body.indexOf('<', a) - a);
    m_service->SetCanned("/photobook/GetNewParameter.php", Canned{200, body.toStdString(), "text/xml"});
    m_prompter.Clear();
    ST_DEFAULT_PARAM d = Fresh();
    d.m_strNewSessionID = "before";
    // Left empty so that the call has to find the address itself; it is filled in even though the
    // refresh is refused.
    QString paramURL;  // from the version file
    ac::RunParams run;
    EXPECT_EQ(ac::UpdateDefaultParam(true, run, &paramURL, &d), 0);
    EXPECT_EQ(d.m_strNewSessionID, "before");
    EXPECT_EQ(paramURL, Base() + "/photobook/GetNewParameter.php");
    // the road that asked tells the customer; the refresh only logs
    EXPECT_TRUE(m_prompter.Messages().empty()) << m_prompter.Messages().front().text.toStdString();
  }
  // nor does a service that fails or answers garbage show anything of its own
  for (const Failure& f : {Failure{.status = 500}, Failure{.status = 503}, Failure{.garbage = true}}) {
    // The loop above left a reply with an emptied field behind. Old scripts are dropped and the
    // full reply is restored, so that the scripted failure is the only thing wrong with the
    // service's answer.
    m_service->ClearScripts();
    m_service->SetCanned("/photobook/GetNewParameter.php",
                         Canned{200, ac::test::ReadFile(ac::test::FixturePath("service/photobook/GetNewParameter.php"))
                                         .toStdString(), "text/xml"});
    m_service->Script("/photobook/GetNewParameter.php", f);
    m_prompter.Clear();
    ST_DEFAULT_PARAM d = Fresh();
    QString paramURL = Base() + "/photobook/GetNewParameter.php";
    EXPECT_EQ(ac::UpdateDefaultParam(false, ac::RunParams{}, &paramURL, &d), 0);
    // front() is safe on an empty list here, since the streamed message is evaluated only when the
    // expectation fails.
    EXPECT_TRUE(m_prompter.Messages().empty()) << f.status << ": " << m_prompter.Messages().front().text.toStdString();
  }
  ST_DEFAULT_PARAM outside = Fresh();
  outside.m_dwBookType = 12;
  QString paramURL = Base() + "/photobook/GetNewParameter.php";
  EXPECT_EQ(ac::UpdateDefaultParam(true, ac::RunParams{}, &paramURL, &outside), 0);
  GoOffline();
  // Drops whatever the call before may have shown, so that the next check counts the offline call
  // alone.
  m_prompter.Clear();
  EXPECT_EQ(ac::UpdateDefaultParam(false, ac::RunParams{}, &paramURL, &outside), 0);
  EXPECT_TRUE(m_prompter.Messages().empty());
  // Differs from the call before only in its first argument: offline, false stays silent while
  // true shows text 359.
  EXPECT_EQ(ac::UpdateDefaultParam(true, ac::RunParams{}, &paramURL, &outside), 0);
  EXPECT_EQ(ac::test::ShownTexts(m_prompter, {359}), std::vector<int>{359});
}

}  // namespace
