#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "platform/Log.h"
#include "tests/support/RecordedNotices.h"
#include "services/core/StringTable.h"
#include "services/core/CmdLine.h"
#include "services/core/Settings.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using ac::test::ReadFile;
using ac::test::WriteFile;

namespace {

// Points the settings file into a fresh folder for one test.
class SettingsFolder {
public:
  SettingsFolder() { qputenv("ALBUMCRAFT_PROGRAM_DATA", m_tmp.Path().toUtf8()); }
  ~SettingsFolder() { qunsetenv("ALBUMCRAFT_PROGRAM_DATA"); }
  QString Ini() const { return m_tmp.File("albumcraft.ini"); }

private:
  ac::test::TempFolder m_tmp;
};

QByteArray utf16le(const QString& s) {
  QByteArray out;
  for (QChar c : s) {
    out.append(char(c.unicode() & 0xFF));
    out.append(char(c.unicode() >> 8));
  }
  return out;
}

}  // namespace

TEST(Settings, MissingFileReadsDefaultsAndCreatesNothing) {
  SettingsFolder s;
  EXPECT_EQ(GetINIInt(ac::ini::kPhotoSelect, ac::ini::kSort, ac::ini::kSortDefault), 2);
  EXPECT_EQ(GetINIString("Save", "SavePath", "/docs"), "/docs");
  EXPECT_EQ(GetINIString("Login", "ID"), "");
  EXPECT_FALSE(QFileInfo::exists(s.Ini()));
}

TEST(Settings, FirstWriteCreatesMarkedFileAndJapaneseRoundTrips) {
  SettingsFolder s;
  const QString label = QStringLiteral("ピクチャ／旅行 2024 😀");
  ASSERT_EQ(SetINIString("PhotoSelect", "PathLabel", label), 1);
  ASSERT_EQ(SetINIInt("PhotoSelect", "Sort", -1), 1);
  ASSERT_EQ(SetINIString("Login", "ID", "member01"), 1);
  const QByteArray bytes = ReadFile(s.Ini());
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  EXPECT_EQ(bytes.mid(2), utf16le("[PhotoSelect]\r\nPathLabel=" + label + "\r\nSort=-1\r\n[Login]\r\nID=member01\r\n"));
  EXPECT_EQ(GetINIString("PhotoSelect", "PathLabel"), label);
  EXPECT_EQ(GetINIInt("photoselect", "SORT", 2), -1);  // names ignore case
  EXPECT_TRUE(QDir(QFileInfo(s.Ini()).path()).entryList({".~ac*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
  // replacing a value keeps the other lines where they are
  ASSERT_EQ(SetINIString("PhotoSelect", "PathLabel", "x"), 1);
  EXPECT_EQ(ReadFile(s.Ini()).mid(2), utf16le("[PhotoSelect]\r\nPathLabel=x\r\nSort=-1\r\n[Login]\r\nID=member01\r\n"));
}

TEST(Settings, LongValuesReadBackCutTo254) {
  SettingsFolder s;
  const QString longValue = QString(300, QChar(u'写'));
  ASSERT_EQ(SetINIString("PhotoSelect", "LastDIR", longValue), 1);
  EXPECT_EQ(GetINIString("PhotoSelect", "LastDIR"), longValue.left(254));
  // a surrogate pair across the cut is not halved
  const QString pairs = QString(253, u'a') + QStringLiteral("😀😀");
  ASSERT_EQ(SetINIString("PhotoSelect", "LastDIR", pairs), 1);
  EXPECT_EQ(GetINIString("PhotoSelect", "LastDIR"), QString(253, u'a'));
}

TEST(Settings, BalloonKeysShareTheirFirst30Characters) {
  SettingsFolder s;
  const QString a = QString(30, u'あ') + QStringLiteral("一");
  const QString b = QString(30, u'あ') + QStringLiteral("二");
  ASSERT_EQ(SetINIInt(ac::ini::kBalloonMsg, ac::ini::BalloonKey(a), 0), 1);
  EXPECT_EQ(GetINIInt(ac::ini::kBalloonMsg, ac::ini::BalloonKey(b), 1), 0);
}

TEST(Settings, FileWithoutMarkIsReadAsUtf8AndRewrittenWithMark) {
  SettingsFolder s;
  ASSERT_TRUE(WriteFile(s.Ini(), "; comment\n[Save]\nSavePath = \"/home/ユーザー\" \n\n[CSnapToolDlg]\nGrid=1x\n"));
  EXPECT_EQ(GetINIString("Save", "SavePath"), QStringLiteral("/home/ユーザー"));
  EXPECT_EQ(GetINIInt("CSnapToolDlg", "Grid", 0), 1);
  ASSERT_EQ(SetINIInt("CSnapToolDlg", "SnapDot", 1), 1);
  const QByteArray bytes = ReadFile(s.Ini());
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  EXPECT_EQ(bytes.mid(2), utf16le("; comment\r\n[Save]\r\nSavePath = \"/home/ユーザー\" \r\n\r\n[CSnapToolDlg]\r\nGrid=1x\r\n"
                                  "SnapDot=1\r\n"));
}

TEST(Settings, IntegerTexts) {
  SettingsFolder s;
  struct Case { const char* text; int expect; };
  const Case cases[] = {{"10", 10}, {"-7", -7}, {"+3", 3}, {"12abc", 12}, {"abc", 0}, {"", 5}, {"99999999999", INT32_MAX}};
  for (const auto& c : cases) {
    ASSERT_EQ(SetINIString("T", "k", c.text), 1);
    EXPECT_EQ(GetINIInt("T", "k", 5), c.expect) << c.text;
  }
}

TEST(Settings, LinesThatWouldBreakTheFileAreRefused) {
  SettingsFolder s;
  ASSERT_EQ(SetINIString("A", "k", "v"), 1);
  const QByteArray before = ReadFile(s.Ini());
  EXPECT_EQ(SetINIString("A", "k", "x\r\n[B]\r\nk=1"), 0);
  EXPECT_EQ(SetINIString("A", "a=b", "v"), 0);
  EXPECT_EQ(SetINIString("A]", "k", "v"), 0);
  EXPECT_EQ(ReadFile(s.Ini()), before);
}

TEST(Settings, CreateIniFileMarksAMissingOrEmptyFileOnly) {
  ac::test::TempFolder tmp;
  const QString path = tmp.File("sub/albumcraft.ini");
  EXPECT_EQ(CreateINIFile(path), 0);
  EXPECT_EQ(ReadFile(path), QByteArray("\xFF\xFE"));
  ASSERT_TRUE(WriteFile(path, ""));
  EXPECT_EQ(CreateINIFile(path), 0);
  EXPECT_EQ(ReadFile(path), QByteArray("\xFF\xFE"));
  ASSERT_TRUE(WriteFile(path, "[a]\n"));
  EXPECT_EQ(CreateINIFile(path), 0);
  EXPECT_EQ(ReadFile(path), QByteArray("[a]\n"));
  // a file where the folder should be
  ASSERT_TRUE(WriteFile(tmp.File("blocker"), "x"));
  EXPECT_NE(CreateINIFile(tmp.File("blocker/albumcraft.ini")), 0);
}

TEST(Settings, ShiftJisFileWithoutMarkKeepsItsText) {
  SettingsFolder s;
  const QString path = QStringLiteral("C:\\Users\\ユーザー\\写真");
  ASSERT_TRUE(WriteFile(s.Ini(), ac::ToCodePage("[Save]\r\nSavePath=" + path + "\r\n[Login]\r\nID=会員\r\n", "cp932")));
  EXPECT_EQ(GetINIString("Save", "SavePath"), path);
  ASSERT_EQ(SetINIInt("CSnapToolDlg", "Grid", 1), 1);
  EXPECT_EQ(GetINIString("Save", "SavePath"), path);
  EXPECT_EQ(GetINIString("Login", "ID"), QStringLiteral("会員"));
  EXPECT_TRUE(ReadFile(s.Ini()).startsWith("\xFF\xFE"));
}

// A file that cannot be decoded is never written over: it is kept under
// another name, the settings start anew and the user is told where the old
// file is. A file too large to be ours counts as such a file.
TEST(Settings, AFileThatCannotBeDecodedIsSetAsideAndTheUserIsTold) {
  SettingsFolder s;
  RecordedNotices notices;  // reported for the editor to tell
  struct Case { const char* name; QByteArray bytes; };
  // Each file holds lines that would read (Grid=5), but its text is not the
  // file's: it gives the defaults from the first read on.
  const Case cases[] = {
      {"neither UTF-8 nor Shift_JIS", QByteArray("[CSnapToolDlg]\r\nGrid=5\r\n[Save]\r\nSavePath=\x81\x20\xFF\xFE\r\n")},
      {"UTF-16 cut in half", QByteArray("\xFF\xFE[\0S\0]\0\x0d", 9)},
      {"UTF-16 cut at an odd byte",
       "\xFF\xFE" + utf16le("[CSnapToolDlg]\r\nGrid=5\r\n[Save]\r\nSavePath=/home/a/Documents") + QByteArray("\x73", 1)},
      {"a line of 5 MB", "[CSnapToolDlg]\nGrid=5\n[Save]\nSavePath=" + QByteArray(5 << 20, 'x') + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notices.Clear();
    ASSERT_TRUE(WriteFile(s.Ini(), c.bytes));
    EXPECT_EQ(GetINIInt("CSnapToolDlg", "Grid", 7), 7);  // read: the defaults, nothing shown
    EXPECT_EQ(GetINIString("Save", "SavePath", "/docs"), "/docs");
    EXPECT_TRUE(notices.Notices().empty());
    EXPECT_EQ(SetINIInt("CSnapToolDlg", "Grid", 1), 1);
    EXPECT_EQ(GetINIInt("CSnapToolDlg", "Grid", 7), 1);
    EXPECT_EQ(ReadFile(s.Ini() + ".unreadable"), c.bytes);
    ASSERT_EQ(notices.Notices().size(), 1u);
    EXPECT_TRUE(notices.Notices()[0].text.startsWith(LoadFormatString(64201).section(u'\n', 0, 0)));
    EXPECT_TRUE(notices.Notices()[0].text.contains(s.Ini() + ".unreadable"));
    // the next writes go on without a word
    EXPECT_EQ(SetINIInt("CSnapToolDlg", "SnapDot", 1), 1);
    EXPECT_EQ(notices.Notices().size(), 1u);
  }
}

// Something other than a file at the settings path (a pipe nobody writes,
// a link to an endless device, a folder) is never waited on nor read
// without end: every read gives the defaults at once, no write touches it,
// and the user is told once that the settings cannot be kept.
TEST(Settings, NoFileAtTheSettingsPathGivesDefaultsAndIsToldOnce) {
  RecordedNotices notices;  // reported for the editor to tell
  struct Case {
    const char* name;
    std::function<bool(const QString&)> make;
  };
  const Case cases[] = {
      {"pipe", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
      {"link to /dev/zero", [](const QString& path) { return QFile::link("/dev/zero", path); }},
      {"folder", [](const QString& path) { return QDir().mkpath(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFolder s;
    ASSERT_TRUE(c.make(s.Ini()));
    auto reads = std::async(std::launch::async, [] {
      return std::make_pair(GetINIInt("CSnapToolDlg", "Grid", 7), GetINIString("Save", "SavePath", "/docs"));
    });
    if (reads.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // a reader waiting for a writer of the pipe: one comes, and the case fails
      const int fd = ::open(QFile::encodeName(s.Ini()).constData(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
      ADD_FAILURE() << "the read waited";
    }
    EXPECT_EQ(reads.get(), std::make_pair(7, QStringLiteral("/docs")));
    EXPECT_FALSE(ac::IniFileUnreadable(s.Ini()));
    EXPECT_EQ(SetINIInt("CSnapToolDlg", "Grid", 1), 0);
    EXPECT_EQ(SetINIInt("CSnapToolDlg", "Grid", 2), 0);
    EXPECT_TRUE(ac::IniPathHoldsNoFile(s.Ini()));
    EXPECT_FALSE(QFileInfo::exists(s.Ini() + ".unreadable"));
  }
  ASSERT_EQ(notices.Notices().size(), 1u);
  EXPECT_EQ(notices.Notices()[0].text, ac::LoadStringResource(64290));
}

// The documents of settings files are kept for a few paths: those of paths
// that are gone are dropped, and no more than a few are kept at all.
TEST(Settings, KeptDocumentsStayFew) {
  ac::test::TempFolder tmp;
  for (int i = 0; i < 40; ++i) {
    const QString path = tmp.File(QStringLiteral("gone%1.ini").arg(i));
    ASSERT_TRUE(WriteFile(path, "[A]\r\nB=1\r\n"));
    EXPECT_EQ(ac::ReadIniValue(path, "A", "B"), QStringLiteral("1"));
    QFile::remove(path);
  }
  EXPECT_LE(ac::CachedIniDocuments(), 1u);
  for (int i = 0; i < 40; ++i) {
    const QString path = tmp.File(QStringLiteral("kept%1.ini").arg(i));
    ASSERT_TRUE(WriteFile(path, "[A]\r\nB=2\r\n"));
    EXPECT_EQ(ac::ReadIniValue(path, "A", "B"), QStringLiteral("2"));
  }
  EXPECT_LE(ac::CachedIniDocuments(), 8u);
  // a dropped document is read again
  EXPECT_EQ(ac::ReadIniValue(tmp.File("kept0.ini"), "A", "B"), QStringLiteral("2"));
}

// The file is read and decoded once: later reads take the kept document
// while the file stays as it was, and read it again when it has changed.
TEST(Settings, TheFileIsReadOnceUntilItChanges) {
  SettingsFolder s;
  ASSERT_EQ(SetINIString("Login", "ID", "member01"), 1);
  ASSERT_TRUE(WriteFile(s.Ini(), "[Login]\nID=member02\n"));
  EXPECT_EQ(GetINIString("Login", "ID"), QStringLiteral("member02"));
  // the same bytes' length, the same file and the same time: the kept text is read
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(s.Ini()).constData(), &before), 0);
  {
    QFile f(s.Ini());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.write("[Login]\nID=member03\n") > 0);
  }
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(s.Ini()).constData(), times, 0), 0);
  EXPECT_EQ(GetINIString("Login", "ID"), QStringLiteral("member02"));
  // another time: read again
  const timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(s.Ini()).constData(), later, 0), 0);
  EXPECT_EQ(GetINIString("Login", "ID"), QStringLiteral("member03"));
  // another writer replaces the file: read again
  ASSERT_TRUE(ac::WriteFileAtomically(s.Ini(), "[Login]\nID=member04\n"));
  EXPECT_EQ(GetINIString("Login", "ID"), QStringLiteral("member04"));
  // a value written here is read back from the kept document
  ASSERT_EQ(SetINIString("Login", "ID", "member05"), 1);
  EXPECT_EQ(GetINIString("Login", "ID"), QStringLiteral("member05"));
}

TEST(Settings, ValuesKeepTheirBlanksAndQuotes) {
  SettingsFolder s;
  const QString values[] = {QStringLiteral(" lead"), QStringLiteral("trail "), QStringLiteral("\"quoted\""),
                            QStringLiteral("'single'"), QStringLiteral("  "), QStringLiteral("a \"b\" c"),
                            QStringLiteral("\"open"), QStringLiteral("\u3000全角\u3000"), QStringLiteral("\"")};
  for (const QString& v : values) {
    ASSERT_EQ(SetINIString("PhotoSelect", "PathLabel", v), 1);
    EXPECT_EQ(GetINIString("PhotoSelect", "PathLabel"), v) << v.toStdString();
  }
  // the stored form is what the Windows profile functions read back the same way
  ASSERT_EQ(SetINIString("PhotoSelect", "PathLabel", " lead"), 1);
  EXPECT_EQ(ReadFile(s.Ini()).mid(2), utf16le("[PhotoSelect]\r\nPathLabel=\" lead\"\r\n"));
  ASSERT_EQ(SetINIString("PhotoSelect", "PathLabel", "plain text"), 1);
  EXPECT_EQ(ReadFile(s.Ini()).mid(2), utf16le("[PhotoSelect]\r\nPathLabel=plain text\r\n"));
}

TEST(Settings, WritersOnSeveralThreadsLoseNothing) {
  SettingsFolder s;
  constexpr int kThreads = 8, kKeys = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int k = 0; k < kKeys; ++k) SetINIInt(QStringLiteral("T%1").arg(t), QStringLiteral("k%1").arg(k), t * 100 + k);
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t)
    for (int k = 0; k < kKeys; ++k)
      EXPECT_EQ(GetINIInt(QStringLiteral("T%1").arg(t), QStringLiteral("k%1").arg(k), -1), t * 100 + k) << t << " " << k;
}

TEST(CmdLine, Entries) {
  struct Case {
    QStringList args;
    QStringList entries;
  };
  const Case cases[] = {
      {{"program", "-sid", "ABC", "-fname", "C:\\a", "b.xml"}, {"program", "-sid:ABC", "-fname:C:\\a b.xml"}},
      {{"program", "-recovery", "-sid", "X"}, {"program", "-sid:X"}},
      {{"program", "-sid"}, {"program"}},
      {{"program", "-url", "-x", "y"}, {"program", "-url:-x y"}},  // short words are values
      {{"program", "", "-mid", "", "z"}, {"program", "-mid: z"}},
      {{"program"}, {"program"}},
      {{"-abc", "v"}, {"-abc:v"}},
  };
  for (const auto& c : cases) {
    const auto entries = GetCmdLine(c.args);
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, c.entries) << c.args.join(' ').toStdString();
  }
  EXPECT_FALSE(GetCmdLine(QStringList{}));
}

TEST(CmdLine, OptionValues) {
  const QStringList entries{"program", "-fname:C:\\a b.xml", "-url:http://h/x?-sid=9", "-sid:  ABC", "-sid:SECOND",
                            "-colorid:bool", "-ocid:7", "-scheme_param:x?sid=1&mid=2"};
  struct Case { const char* option; const char* value; };
  const Case cases[] = {
      {"-fname", "C:\\a b.xml"},  // the drive's colon stays in the value
      {"-sid", "ABC"},            // first occurrence, leading blanks removed
      {"-colorid", ""},           // "bool" reads as empty
      {"-cid", ""},               // no substring matching: "-ocid" is another option
      {"-ocid", "7"},
      {"-mid", ""},               // text inside another entry's value does not match
      {"sid", ""},
      {"-pcid", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetOptionString(entries, c.option), c.value) << c.option;
  EXPECT_EQ(GetOptionString({}, "-sid"), "");
  EXPECT_EQ(GetOptionString(entries, ""), "");
  EXPECT_EQ(GetOptionString({"program"}, "-sid"), "");
}

TEST(CmdLine, IdentifiersAreMaskedInTheLog) {
  ac::test::TempFolder tmp;
  CLog log;
  ASSERT_TRUE(log.Init(tmp.File("albumcraft.log")));
  SetLog(&log);
  // option names and query keys in any case
  const auto entries = GetCmdLine({"program", "-sid", "SESSION-123", "-mid", "MEMBER-456", "-uid", "UNIQUE-789",
                                   "-scheme_param", "app://x?ocid=1&sid=QSESSION&mid=QMEMBER&UID=QUNIQUE", "-pcid",
                                   "COVER-1", "-SID", "UPPER-SESSION", "-Mid", "MIXED-MEMBER", "-url",
                                   "http://h/param.php?sid=URL-SESSION", "-sid", "-DASH-SESSION", "-uid", "-DASH-UNIQUE"});
  ASSERT_TRUE(entries);
  EXPECT_EQ(GetOptionString(*entries, "-sid"), "SESSION-123");
  log.Flush();
  SetLog(nullptr);
  const QByteArray text = ReadFile(tmp.File("albumcraft.log"));
  for (const char* secret : {"SESSION-123", "MEMBER-456", "UNIQUE-789", "QSESSION", "QMEMBER", "QUNIQUE", "UPPER-SESSION",
                             "MIXED-MEMBER", "URL-SESSION", "DASH-SESSION", "DASH-UNIQUE"})
    EXPECT_FALSE(text.contains(secret)) << secret;
  EXPECT_TRUE(text.contains("COVER-1"));
  EXPECT_TRUE(text.contains("cmdLine: "));
  CLog::ClearSecrets();
}

TEST(IniDocument, ValuesAndSections) {
  const auto doc = ac::IniDocument::FromBytes(
      "[A]\nk=1\n[B]\nk = ' two '\n;k=3\n[a]\nother=4\nk=5\n");
  EXPECT_EQ(doc.Value("A", "k"), "1");
  EXPECT_EQ(doc.Value("b", "K"), " two ");
  EXPECT_EQ(doc.Value("A", "other"), "4");  // a repeated section continues it
  EXPECT_FALSE(doc.Value("C", "k"));
  EXPECT_FALSE(doc.HadMark());
}
