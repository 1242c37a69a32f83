// The logged command line masks the value of an identifier option however
// the option is spelled, even in spellings the program does not read.
#include "platform/Log.h"
#include "services/core/CmdLine.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(CmdLine, EverySpellingOfAnIdentifierIsMasked) {
  struct Case {
    QStringList args;
    const char* secret;
  };
  const Case cases[] = {
      {{"-sid=EQUALS-SID-1"}, "EQUALS-SID-1"},
      {{"--sid", "DOUBLE-DASH-2"}, "DOUBLE-DASH-2"},
      {{"-sid:COLON-SID-3"}, "COLON-SID-3"},
      {{"--mid=MEMBER-EQ-4"}, "MEMBER-EQ-4"},
      {{"/uid", "SLASH-UID-5"}, "SLASH-UID-5"},
      {{"-SID:UPPER-COLON-6"}, "UPPER-COLON-6"},
      {{"-sid=", "SPLIT-SID-7"}, "SPLIT-SID-7"},
      {{"--sid", "-DASHED-SID-8"}, "DASHED-SID-8"},
      {{"--url=http://h/p?sid=URL-SID-9"}, "URL-SID-9"},
      {{"-scheme_param:app://x?mid=SCHEME-MID-10"}, "SCHEME-MID-10"},
      // Long names of the identifiers in the query, which the program does not read.
      {{"-scheme_param", "app://x?ocid=1&SessionID=LONG-SESSION-11"}, "LONG-SESSION-11"},
      {{"-scheme_param:app://x?MemberID=LONG-MEMBER-12&ocid=2"}, "LONG-MEMBER-12"},
      {{"-url", "http://h/p?uniqueid=LONG-UNIQUE-13"}, "LONG-UNIQUE-13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    ac::test::TempFolder tmp;
    CLog log;
    ASSERT_TRUE(log.Init(tmp.File("albumcraft.log")));
    SetLog(&log);
    ASSERT_TRUE(GetCmdLine(QStringList{"program", "-fname", "album.wqk"} + c.args));
    log.Flush();
    SetLog(nullptr);
    const QByteArray text = ac::test::ReadFile(tmp.File("albumcraft.log"));
    EXPECT_TRUE(text.contains("cmdLine: ")) << text.toStdString();
    EXPECT_FALSE(text.contains(c.secret)) << text.toStdString();
    EXPECT_TRUE(text.contains("album.wqk")) << "other values stay readable";
    CLog::ClearSecrets();
  }
}
