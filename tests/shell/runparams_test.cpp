// The command line and the run type, the packed query of -scheme_param
// included, with hostile values.
#include "keepsake/shell/RunParams.h"
#include "tests/shell/ShellTestSupport.h"

using ac::RunParams;

namespace {

class RunParamsTest : public ac::test::ShellTest {
protected:
  // Puts a program path at index 0, where an argument list has it, and expects 1 from GetParameter
  // in every case, refused values included.
  RunParams Read(const QStringList& options) {
    RunParams p;
    EXPECT_EQ(ac::GetParameter(QStringList{QStringLiteral("/opt/albumcraft/albumcraft")} + options, p), 1);
    return p;
  }
};

TEST_F(RunParamsTest, Options) {
  struct Case {
    const char* name;
    QStringList args;
    uint32_t runType;
    QString cid, colorid, fname;
  };
  // The run type adds up: 1 with no parameters, 2 with them, 4 more for -ocid and 8 more for
  // -pcid, so 6 and 10. With both, -pcid alone counts, giving 10 and not 14. A file name puts it
  // back to 1 while the cid is still kept.
  const Case cases[] = {
      {"no arguments", {}, 1, "", "", ""},
      {"ids only", {"-sid", "S1", "-uid", "U1"}, 2, "", "", ""},
      {"ocid", {"-sid", "S1", "-ocid", "O1"}, 6, "O1", "", ""},
      {"pcid", {"-sid", "S1", "-pcid", "P1", "-colorid", "3"}, 10, "P1", "3", ""},
      {"pcid wins over ocid", {"-ocid", "O1", "-pcid", "P1"}, 10, "P1", "", ""},
      {"fname wins the run type", {"-fname", "/home/u/a.wqk", "-pcid", "P1"}, 1, "P1", "", "/home/u/a.wqk"},
      {"bool reads as empty", {"-pcid", "bool", "-sid", "S"}, 2, "", "", ""},
      {"option name must match whole", {"-pcidx", "P9", "-sid", "S"}, 2, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunParams p = Read(c.args);
    EXPECT_EQ(p.m_dwRunType, c.runType);
    EXPECT_EQ(p.m_strCID, c.cid);
    EXPECT_EQ(p.m_strColorID, c.colorid);
    EXPECT_EQ(p.m_strFName, c.fname);
  }
  const RunParams r = Read({"-recovery", "1", "-untar", "/tmp/x.wqk"});
  EXPECT_EQ(r.m_bRecovery, 1);
  EXPECT_EQ(r.m_strUnTar, "/tmp/x.wqk");
}

TEST_F(RunParamsTest, SchemeQuery) {
  const QString base = Base();
  struct Case {
    const char* name;
    QString value;
    QString sid, uid, mid, cid, colorid, url;
    uint32_t runType;
  };
  // A pair is split at its first equals sign, and escapes are decoded: u%2Bv becomes u+v. pcid
  // wins even when ocid follows it, so the second row ends with P2.
  const Case cases[] = {
      {"one pair is read", "albumcraft://run?sid=S1", "S1", "", "", "", "", "", 2},
      {"pairs in any order", "albumcraft://run?colorid=7&pcid=P2&ocid=O2&sid=S2&uid=U2&mid=M2", "S2", "U2", "M2", "P2",
       "7", "", 10},
      {"keys match whole: xsid and sidx are not sid", "x://r?xsid=BAD&sidx=BAD&sid=GOOD", "GOOD", "", "", "", "", "",
       2},
      {"value with '=' kept after the first", "x://r?sid=a=b", "a=b", "", "", "", "", "", 2},
      {"percent escapes decoded", "x://r?mid=M%20one&uid=u%2Bv", "", "u+v", "M one", "", "", "", 2},
      {"url on the service host taken", "x://r?url=" + base + "/photobook/GetParameter.php", "", "", "", "", "", base + "/photobook/GetParameter.php", 2},
      {"url elsewhere refused", "x://r?url=http://evil.example/p.php&sid=S", "S", "", "", "", "", "", 2},
      {"url with user info refused", "x://r?url=http://a@127.0.0.1/p", "", "", "", "", "", "", 2},
      {"no query mark: whole value", "sid=S3&ocid=O3", "S3", "", "", "O3", "", "", 6},
      {"empty pairs skipped", "x://r?&&sid=S4&", "S4", "", "", "", "", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunParams p = Read({"-scheme_param", c.value});
    EXPECT_EQ(p.m_strSID, c.sid);
    EXPECT_EQ(p.m_strUID, c.uid);
    EXPECT_EQ(p.m_strMID, c.mid);
    EXPECT_EQ(p.m_strCID, c.cid);
    EXPECT_EQ(p.m_strColorID, c.colorid);
    EXPECT_EQ(p.m_strURL, c.url);
    EXPECT_EQ(p.m_dwRunType, c.runType);
  }
}

TEST_F(RunParamsTest, UrlOptionOnlyForTheServiceHost) {
  EXPECT_EQ(Read({"-url", Base() + "/p.php", "-sid", "S"}).m_strURL, Base() + "/p.php");
  // The host differs from the service's, so m_strURL stays empty; the address is noted in
  // m_lstRefused and the call still succeeds.
  const RunParams refused = Read({"-url", "http://127.0.0.2:1/p.php", "-sid", "S"});
  EXPECT_TRUE(refused.m_strURL.isEmpty());
  EXPECT_EQ(refused.m_lstRefused, QStringList{"http://127.0.0.2:1/p.php"});
  EXPECT_TRUE(Read({"-url", "file:///etc/passwd"}).m_strURL.isEmpty());
  // Base() begins with http and mid(4) cuts that off, so only the scheme differs while host and
  // port stay the same.
  EXPECT_TRUE(Read({"-url", "https" + Base().mid(4)}).m_strURL.isEmpty());  // another scheme is another service
}

TEST_F(RunParamsTest, IdentifiersAreMaskedInTheLog) {
  ac::test::TempFolder folder;
  CLog log;
  ASSERT_TRUE(log.Init(folder.File("t.log")));
  // The log must be in place before Read, as the parser writes to the global one, and taken out
  // again before this local object goes.
  SetLog(&log);
  Read({"-scheme_param", "x://r?sid=SECRET%2DSID&uid=UNIQ-ID-9&mid=MEMBER-77"});
  log.Flush();
  SetLog(nullptr);
  const QByteArray text = ac::test::ReadFile(folder.File("t.log"));
  // The sid was given as SECRET%2DSID, which decodes to SECRET-SID; searching for the common part
  // catches both the raw and the decoded form.
  EXPECT_FALSE(text.contains("SECRET")) << text.constData();
  EXPECT_FALSE(text.contains("UNIQ-ID-9"));
  EXPECT_FALSE(text.contains("MEMBER-77"));
  // Shows that the parser did write to the log, so the three checks above do not pass on an empty
  // file.
  EXPECT_TRUE(text.contains("strTemp"));
  // The call is static: the masked values outlast this log and would otherwise carry over to later
  // tests.
  CLog::ClearSecrets();
}

}  // namespace
