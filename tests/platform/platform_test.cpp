#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/SafePath.h"
#include "platform/System.h"
#include "platform/TextCut.h"
#include "tests/support/CustomersFolder.h"
#include "tests/support/PipeReleaser.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <csignal>
#include <functional>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ac::FormatPrintf;

TEST(Format, PrintfForms) {
  struct Case { QString expect; QString got; };
  const Case cases[] = {
      {"abc", FormatPrintf("abc")},
      {"x=42", FormatPrintf("x=%d", 42)},
      {"  42|42  |0042", FormatPrintf("%4d|%-4d|%04d", 42, 42, 42)},
      {"-7", FormatPrintf("%ld", -7L)},
      {"9000000000", FormatPrintf("%I64d", 9000000000LL)},
      {"18446744073709551615", FormatPrintf("%llu", ~0ULL)},
      {"ff|FF|0x1f", FormatPrintf("%x|%X|%#x", 255, 255u, 31)},
      {"ffffffff", FormatPrintf("%x", -1)},
      {"写真.jpg", FormatPrintf("%s", QStringLiteral("写真.jpg"))},
      {"[ab   ]", FormatPrintf("[%-5s]", "ab")},
      {"1.50", FormatPrintf("%.2f", 1.5)},
      {"100%", FormatPrintf("100%%")},
      {"A", FormatPrintf("%c", 'A')},
      {"pt[3] 1,2", FormatPrintf("pt[%d] %d,%d", 3, 1, 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expect);
}

TEST(Format, WrongOrMissingArgumentsStayEmpty) {
  EXPECT_EQ(FormatPrintf("a%sb"), "ab");
  EXPECT_EQ(FormatPrintf("a%db", "text"), "ab");
  EXPECT_EQ(FormatPrintf("%s-%d", 5, 6), "-6");
  EXPECT_EQ(FormatPrintf("%f", 3), "");
  EXPECT_EQ(FormatPrintf("%s", nullptr), "(null)");
  EXPECT_EQ(FormatPrintf("%*d", 5, 42), "   42");
  EXPECT_EQ(FormatPrintf("end %"), "end %");
}

TEST(Log, SecretsAreMaskedInEveryLaterLine) {
  ac::test::TempFolder tmp;
  CLog log;
  ASSERT_TRUE(log.Init(tmp.File("albumcraft.log")));
  SetLog(&log);
  AC_LOG("sid=%s mid=%s", "S3CRET-SESSION", "member-77");
  EXPECT_TRUE(log.LastLine().contains("S3CRET-SESSION"));
  CLog::AddSecret("S3CRET-SESSION");
  CLog::AddSecret("member-77");
  AC_LOG("url http://host/x.php?sid=%s&mid=%s", "S3CRET-SESSION", "member-77");
  const QString line = log.LastLine();
  EXPECT_FALSE(line.contains("S3CRET")) << line.toStdString();
  EXPECT_FALSE(line.contains("member-77"));
  EXPECT_TRUE(line.contains("sid=****"));
  EXPECT_TRUE(line.contains("platform_test.cpp"));
  log.Flush();
  SetLog(nullptr);
  const QByteArray file = ac::test::ReadFile(tmp.File("albumcraft.log"));
  EXPECT_TRUE(file.contains("sid=****&mid=****"));
  EXPECT_EQ(file.count("S3CRET-SESSION"), 1);  // only the line written before registration
  CLog::ClearSecrets();
}

// The log is kept in two parts of a bounded size, whatever an earlier run
// left: of a log grown without bound by an older build the start keeps the
// newest part's worth as the earlier part, and a run that writes on starts
// a new part whenever one is full, each part of whole lines, none lost at a
// cut.
TEST(Log, KeptInTwoPartsOfBoundedSize) {
  ac::test::TempFolder tmp;
  const QString path = tmp.File("albumcraft.log");
  const QString earlier = tmp.File("albumcraft.1.log");
  EXPECT_EQ(EarlierLogPart(path), earlier);
  EXPECT_EQ(EarlierLogPart(tmp.File("t")), tmp.File("t.1"));
  QByteArray old = "OLD-FIRST-LINE\n";
  while (old.size() < 3 * kLogPartBytes / 2) old += QByteArray(999, 'o') + '\n';
  old += "OLD-LAST-LINE\n";
  ASSERT_TRUE(ac::test::WriteFile(path, old));
  ASSERT_TRUE(ac::test::WriteFile(tmp.File("albumcraft.2.log"), "a part of another keeping, left alone\n"));
  CLog log;
  ASSERT_TRUE(log.Init(path));
  SetLog(&log);
  AC_LOG("START");
  EXPECT_TRUE(ac::test::ReadFile(path).contains("START"));
  EXPECT_LT(QFileInfo(path).size(), 1024);
  EXPECT_TRUE(ac::test::ReadFile(earlier) == old.right(int(kLogPartBytes))) << "the old log's newest part is the earlier part";
  // Lines enough to fill two parts and more.
  const QString filler(1000, u'x');
  const int lines = int(5 * kLogPartBytes / 2 / 1000);
  for (int i = 0; i < lines; ++i) AC_LOG("line %06d %s", i, filler);
  log.Flush();
  SetLog(nullptr);
  const QByteArray now = ac::test::ReadFile(path);
  const QByteArray before = ac::test::ReadFile(earlier);
  EXPECT_LE(now.size(), kLogPartBytes);
  EXPECT_LE(before.size(), kLogPartBytes);
  EXPECT_GT(before.size(), kLogPartBytes - 2000) << "a part is full before the next begins";
  EXPECT_FALSE(before.contains("OLD-FIRST-LINE"));
  EXPECT_TRUE(now.contains(QStringLiteral("line %1 ").arg(lines - 1, 6, 10, QChar(u'0')).toUtf8()));
  EXPECT_EQ(ac::test::ReadFile(tmp.File("albumcraft.2.log")), "a part of another keeping, left alone\n");
  // Each part of whole lines; the line after the earlier part's last opens the part in use.
  const QRegularExpression number(QStringLiteral("line (\\d{6}) "));
  ASSERT_TRUE(before.endsWith('\n'));
  ASSERT_TRUE(now.endsWith('\n'));
  EXPECT_TRUE(now.startsWith("20")) << "a line's date";
  const QStringList beforeLines = QString::fromUtf8(before).split(u'\n', Qt::SkipEmptyParts);
  const QStringList nowLines = QString::fromUtf8(now).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(beforeLines.isEmpty());
  ASSERT_FALSE(nowLines.isEmpty());
  const auto numberOf = [&](const QString& line) { return number.match(line).captured(1).toInt(); };
  EXPECT_EQ(numberOf(nowLines.front()), numberOf(beforeLines.back()) + 1);
  EXPECT_EQ(numberOf(nowLines.back()), lines - 1);
}

// Whatever stands at the log's path that is not a regular file is neither
// waited on nor written: Init says no at once, and the program runs without
// a log. A pipe that nobody reads would stop an open for writing for ever.
TEST(Log, OnlyARegularFile) {
  ac::test::TempFolder tmp;
  const auto pipe = [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; };
  struct Case {
    const char* what;
    std::function<bool(const QString&)> make;
    bool read = false;  // the pipe has a reader
  };
  const Case cases[] = {
      {"a pipe nobody reads", pipe},
      {"a pipe with a reader", pipe, true},
      {"a folder", [](const QString& path) { return QDir().mkpath(path); }},
      {"a link to /dev/null", [](const QString& path) { return QFile::link(QStringLiteral("/dev/null"), path); }},
      {"a link to a pipe", [&](const QString& path) { return pipe(path + ".fifo") && QFile::link(path + ".fifo", path); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = tmp.File(QStringLiteral("%1/albumcraft.log").arg(++n));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(c.make(path));
    const int reader = c.read ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (c.read) ASSERT_GE(reader, 0);
    {
      ac::test::PipeWatch watch({path}, ac::test::PipeWatch::kWrites);
      CLog log;
      EXPECT_FALSE(log.Init(path));
      EXPECT_TRUE(log.Path().isEmpty());
      EXPECT_FALSE(watch.Done()) << "the open waited for a reader of the pipe";
    }
    if (reader >= 0) {
      char byte;
      EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing was written into the pipe";
      ::close(reader);
    }
  }
}

// The log writes and cuts only a file of its own. A symbolic or hard link
// at the log's name leaves the program without a log, the linked file as it
// was (a log found oversized at the start is not trimmed through it); a
// link at the earlier part's name loses only that name, to the start's trim
// and to a full part put aside, never the linked file's content.
TEST(Log, ALinkedFileIsNeverWrittenOrCut) {
  const auto symbolic = [](const QString& target, const QString& name) { return QFile::link(target, name); };
  const auto hard = [](const QString& target, const QString& name) {
    return ::link(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()) == 0;
  };
  struct Case {
    const char* what;
    std::function<bool(const QString& target, const QString& name)> link;
    bool atLog;  // the link stands at the log's name, else at the earlier part's
  };
  const Case cases[] = {
      {"the log a symbolic link", symbolic, true},
      {"the log a hard link", hard, true},
      {"the earlier part a symbolic link", symbolic, false},
      {"the earlier part a hard link", hard, false},
  };
  // Another file larger than a part, of whole lines.
  QByteArray other;
  while (other.size() < 5 * (1 << 20)) other += "a line of another file, not the log's own " + QByteArray::number(other.size()) + '\n';
  const QString filler(1000, u'x');
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ac::test::TempFolder tmp;
    const QString path = tmp.File("albumcraft.log");
    const QString earlier = tmp.File("albumcraft.1.log");
    const QString target = tmp.File(QStringLiteral("other%1.txt").arg(++n));
    ASSERT_TRUE(ac::test::WriteFile(target, other));
    if (c.atLog) {
      ASSERT_TRUE(c.link(target, path));
      CLog log;
      EXPECT_FALSE(log.Init(path)) << "the program runs without a log";
      EXPECT_TRUE(log.Path().isEmpty());
      AC_LOG("a line nobody keeps");
      EXPECT_FALSE(QFileInfo::exists(earlier)) << "nothing put aside";
    } else {
      QByteArray old;
      while (old.size() < 3 * kLogPartBytes / 2) old += QByteArray(999, 'o') + '\n';
      ASSERT_TRUE(ac::test::WriteFile(path, old));
      ASSERT_TRUE(c.link(target, earlier));
      CLog log;
      ASSERT_TRUE(log.Init(path));
      SetLog(&log);
      AC_LOG("START");
      EXPECT_TRUE(ac::test::ReadFile(earlier) == old.right(int(kLogPartBytes))) << "the oversized log's newest part";
      EXPECT_TRUE(ac::test::ReadFile(target) == other) << "after the start";
      // Linked again, then lines enough to put the part in use aside.
      ASSERT_TRUE(QFile::remove(earlier));
      ASSERT_TRUE(c.link(target, earlier));
      for (int i = 0; i < int(kLogPartBytes / 1000) + 100; ++i) AC_LOG("line %06d %s", i, filler);
      SetLog(nullptr);
      EXPECT_TRUE(ac::test::ReadFile(earlier).contains("START")) << "the full part took the earlier part's name";
      EXPECT_LT(QFileInfo(path).size(), kLogPartBytes);
    }
    EXPECT_TRUE(ac::test::ReadFile(target) == other) << "the linked file as it was";
  }
}

// A name that comes to share the log's file while the program runs (a link
// made by another program) is not cut with it where the full part cannot
// be put aside under the earlier part's name.
TEST(Log, APartSharedSinceTheStartIsNotCut) {
  ac::test::TempFolder tmp;
  const QString path = tmp.File("albumcraft.log");
  ASSERT_TRUE(QDir().mkpath(tmp.File("albumcraft.1.log/held")));  // the earlier part's name cannot be taken
  CLog log;
  ASSERT_TRUE(log.Init(path));
  SetLog(&log);
  AC_LOG("START");
  const QString shared = tmp.File("shared.log");
  ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(shared).constData()), 0);
  const QString filler(1000, u'x');
  for (int i = 0; i < int(kLogPartBytes / 1000) + 100; ++i) AC_LOG("line %06d %s", i, filler);
  SetLog(nullptr);
  const QByteArray kept = ac::test::ReadFile(shared);
  EXPECT_TRUE(kept.contains("START")) << "the shared file was not cut";
  EXPECT_GT(kept.size(), kLogPartBytes - 2000);
}

TEST(SafePath, RefusesHostileNames) {
  const QString base = "/work/folder";
  const char16_t* refused[] = {u"", u".", u"..", u"../x", u"a/../../x", u"a/..", u"/etc/passwd", u"\\etc\\passwd",
                               u"C:\\x.jpg", u"c:x", u"a//b", u"a\\\\b", u"a/./b", u"x\u0001y", u"dir/", u"a:b"};
  for (auto name : refused) EXPECT_FALSE(ac::safeChildPath(base, QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
  QString withNul = QStringLiteral("a.jpg");
  withNul.insert(1, QChar(0));
  EXPECT_FALSE(ac::safeChildPath(base, withNul));
  EXPECT_FALSE(ac::safeChildPath("", "a.jpg"));
}

TEST(SafePath, AcceptsNormalNames) {
  EXPECT_EQ(*ac::safeChildPath("/work/folder", "images\\写真 1.jpg"), "/work/folder/images/写真 1.jpg");
  EXPECT_EQ(*ac::safeChildPath("/work/folder/", "a/b.c"), "/work/folder/a/b.c");
  EXPECT_EQ(*ac::safeChildPath("/work/folder", "..name"), "/work/folder/..name");
  const QString longName(300, u'a');
  EXPECT_TRUE(ac::safeChildPath("/work/folder", longName));
}

TEST(SafePath, RefusesControlAndBidirectionalCharacters) {
  // C1 controls and the characters that reorder text on screen (a name can
  // show "gpj.exe" as "exe.jpg") never reach the file system
  const char16_t* refused[] = {u"a\u0085b.jpg", u"a\u009bb",   u"x\u007f.jpg", u"\u202egpj.exe", u"a\u202ab",
                               u"a\u2066b",      u"a\u2069.jpg", u"\u200fx",    u"x\u200e",       u"a\u061cb",
                               u"dir\u202d/a.jpg"};
  for (auto name : refused)
    EXPECT_FALSE(ac::safeChildPath("/work/folder", QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
  // joiners, ideographic blanks and characters beyond the BMP are ordinary
  const char16_t* accepted[] = {u"a\u200db.jpg", u"写真\u3000一.jpg", u"\U0001F600.png", u"caf\u00e9.jpg"};
  for (auto name : accepted)
    EXPECT_TRUE(ac::safeChildPath("/work/folder", QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
}

TEST(SafePath, CaseInsensitiveLookupStaysInside) {
  ac::test::TempFolder tmp;
  ASSERT_TRUE(ac::test::WriteFile(tmp.File("Images/Photo.JPG"), "x"));
  EXPECT_EQ(*ac::findCaseInsensitive(tmp.Path(), "images\\photo.jpg"), tmp.Path() + "/Images/Photo.JPG");
  EXPECT_FALSE(ac::findCaseInsensitive(tmp.Path(), "../x"));
  EXPECT_FALSE(ac::findCaseInsensitive(tmp.Path(), "images/none.jpg"));
}

TEST(CodePage, Cp932RoundTrip) {
  const QString text = QStringLiteral("アルバム①ｶﾅABC");
  bool lossless = false;
  const QByteArray sjis = ac::ToCodePage(text, "cp932", &lossless);
  EXPECT_TRUE(lossless);
  EXPECT_EQ(sjis.left(2), QByteArray("\x83\x41"));
  EXPECT_EQ(ac::FromCodePage(sjis, "cp932"), text);
  const QByteArray lost = ac::ToCodePage(QStringLiteral("a😀b"), "cp932", &lossless);
  EXPECT_FALSE(lossless);
  EXPECT_EQ(lost, "a?b");
}

// Ranges of one file appended to another, whichever way the kernel lets the
// bytes go; a range beyond the end fails with ENODATA.
TEST(AtomicFile, CopyRangeAppendsTheRange) {
  ac::test::TempFolder folder;
  QByteArray data(3 << 20, '\0');
  for (int i = 0; i < data.size(); ++i) data[i] = char(i * 7 + i / 4096);
  ASSERT_TRUE(ac::test::WriteFile(folder.File("in"), data));
  const int in = ::open(QFile::encodeName(folder.File("in")).constData(), O_RDONLY);
  const int out = ::open(QFile::encodeName(folder.File("out")).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  EXPECT_TRUE(ac::CopyRange(in, 5, out, 100));
  EXPECT_TRUE(ac::CopyRange(in, 1000, out, (2 << 20) + 3));
  EXPECT_TRUE(ac::CopyRange(in, 0, out, 0));
  errno = 0;
  EXPECT_FALSE(ac::CopyRange(in, uint64_t(data.size()) - 10, out, 20));
  EXPECT_EQ(errno, ENODATA);
  ::close(in);
  ::close(out);
  const QByteArray copied = ac::test::ReadFile(folder.File("out"));
  EXPECT_EQ(copied.left(100 + (2 << 20) + 3), data.mid(5, 100) + data.mid(1000, (2 << 20) + 3));
}

namespace {

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The id of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

}  // namespace

TEST(AtomicFile, NamesUpToTheFileSystemLimitAreWritten) {
  ac::test::TempFolder t;
  const QString name255 = QString(85, u'あ');  // 255 bytes, the longest name Linux takes
  ASSERT_EQ(QFile::encodeName(name255).size(), 255);
  QString reason;
  EXPECT_TRUE(ac::WriteFileAtomically(t.File(name255), "one", &reason)) << reason.toStdString();
  EXPECT_EQ(ac::test::ReadFile(t.File(name255)), "one");

  const QString other = QString(84, u'い') + "xyz";
  ac::AtomicFile file(t.File(other));
  ASSERT_TRUE(file.Open()) << file.Error();
  ASSERT_TRUE(file.Write(QByteArray("two")));
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(ac::test::ReadFile(t.File(other)), "two");

  QString temp;
  const int fd = ac::CreateUniqueTemp(t.File(name255), &temp);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(QFileInfo(temp).absolutePath(), QFileInfo(t.File(name255)).absolutePath());
  QFile::remove(temp);
  EXPECT_EQ(Entries(t.Path()), QStringList({name255, other}));
}

TEST(AtomicFile, LeftoversOfEndedWritersAreRemovedAtTheNextWrite) {
  ac::test::TempFolder t;
  ac::test::TempFolder outside;
  ASSERT_TRUE(ac::test::WriteFile(outside.File("victim.txt"), "keep"));
  const pid_t ended = EndedProcess();
  const QString stale = QStringLiteral(".~ac%1.q1w2e3").arg(ended);
  const QString staleFolder = QStringLiteral(".~ac%1.zz9").arg(ended);
  const QString mine = QStringLiteral(".~ac%1.abc").arg(::getpid());   // a writer of this process
  const QString other = QStringLiteral(".~ac%1.abc").arg(::getppid());  // a live writer elsewhere
  const QStringList untouched = {mine, other, QStringLiteral(".~acx.1"), QStringLiteral("a.tmp"),
                                 QStringLiteral("b.jpg.tmp")};
  ASSERT_TRUE(ac::test::WriteFile(t.File(stale), "half"));
  ASSERT_TRUE(ac::test::WriteFile(t.File(staleFolder + "/images/x.jpg"), "half"));
  ASSERT_TRUE(QFile::link(outside.Path(), t.File(staleFolder + "/link")));
  for (const QString& name : untouched) ASSERT_TRUE(ac::test::WriteFile(t.File(name), "live"));

  ASSERT_TRUE(ac::WriteFileAtomically(t.File("new.txt"), "n"));
  QStringList expect = untouched;
  expect << QStringLiteral("new.txt");
  expect.sort();
  EXPECT_EQ(Entries(t.Path()), expect);
  EXPECT_EQ(ac::test::ReadFile(outside.File("victim.txt")), "keep");  // the folder link was removed, not followed

  // the piecewise writer cleans up as well
  ac::test::TempFolder u;
  ASSERT_TRUE(ac::test::WriteFile(u.File(stale), "half"));
  ac::AtomicFile file(u.File("archive.wqk"));
  ASSERT_TRUE(file.Open());
  EXPECT_FALSE(QFileInfo::exists(u.File(stale)));
}

namespace {

// A fork of this process that runs `work`, tells it is done through a pipe
// and waits: killed (SIGKILL) as a run of the program is, or left running as
// a second instance is until Finish.
class ForkedRun {
public:
  explicit ForkedRun(const std::function<void()>& work) {
    int ready[2], hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      work();
      char c = 'r';
      if (::write(ready[1], &c, 1) != 1) ::_exit(3);
      while (::read(hold[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char c = 0;
    m_ready = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    m_hold = hold[1];
  }
  ~ForkedRun() { Finish(); }
  bool Ready() const { return m_ready; }
  pid_t Pid() const { return m_pid; }
  void Kill() {
    if (m_pid > 0) ::kill(m_pid, SIGKILL);
    Finish();
  }
  void Finish() {
    if (m_hold >= 0) ::close(m_hold);
    m_hold = -1;
    if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

private:
  pid_t m_pid = -1;
  int m_hold = -1;
  bool m_ready = false;
};

// A temporary folder of the writers' pattern with a photo in it, as an
// archive being extracted leaves one.
void HalfExtracted(const QString& folder) {
  const ac::FolderFd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  QByteArray name;
  if (!dir.valid() || !ac::CreateTempFolderAt(dir.get(), &name)) ::_exit(4);
  if (!ac::test::WriteFile(folder + u'/' + QFile::decodeName(name) + QStringLiteral("/images/a.jpg"), "half")) ::_exit(4);
}

// A save under way: the archive half written beside the earlier one, whose
// backup is noted.
void HalfSaved(const QString& docs, const QString& stem) {
  const QString archive = docs + u'/' + stem + QStringLiteral(".wqk");
  const QString backup = docs + u'/' + stem + QStringLiteral(".bak");
  if (::link(QFile::encodeName(archive).constData(), QFile::encodeName(backup).constData()) != 0) ::_exit(5);
  ac::NoteLeftoverFile(backup, archive);
  static ac::AtomicFile file(archive);  // never committed nor abandoned: the kill ends it
  if (!file.Open() || !file.Write(QByteArray(1 << 20, 'w'))) ::_exit(5);
}

}  // namespace

// A run killed in the middle of its work leaves half-written files of the
// writers' pattern, a half-extracted folder and a save's backup beside the
// customer's own files. The next start removes exactly those, in every
// folder the run noted, and leaves what a second instance that still runs
// keeps, the customer's files and any file that only looks like ours.
TEST(AtomicFile, WhatAKilledRunLeftGoesAtTheNextStart) {
  ASSERT_EQ(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1)
      << "fork needs a process of one thread";
  ac::test::TempFolder program, docs, data, elsewhere;
  const QString notes = program.File("Running");
  ac::SetLeftoverNotesFolder(notes);
  for (const char* stem : {"Book", "Album", "Gone", "Live"})
    ASSERT_TRUE(ac::test::WriteFile(docs.File(QString(stem) + ".wqk"), stem));
  // the customer's own files, some named much like ours
  const QStringList customers = {"Trip.bak", ".~acnotes.txt", ".~ac12", "a.tmp"};
  for (const QString& name : customers) ASSERT_TRUE(ac::test::WriteFile(docs.File(name), "mine"));
  const QString unnoted = QStringLiteral(".~ac%1.q1").arg(EndedProcess());  // in a folder no run noted
  ASSERT_TRUE(ac::test::WriteFile(elsewhere.File(unnoted), "old"));
  const QRegularExpression ours(QStringLiteral("^\\.~ac\\d+\\."));

  ForkedRun killed([&] {
    HalfSaved(docs.Path(), "Book");
    HalfExtracted(data.Path());
  });
  ForkedRun alsoKilled([&] { HalfSaved(docs.Path(), "Album"); });
  ForkedRun keeperGone([&] { HalfSaved(docs.Path(), "Gone"); });
  for (ForkedRun* run : {&killed, &alsoKilled, &keeperGone}) {
    ASSERT_TRUE(run->Ready());
    run->Kill();
  }
  // after the kill the customer put a file of his own under one backup's
  // name, and removed the archive another backup stood beside
  ASSERT_TRUE(QFile::remove(docs.File("Album.bak")));
  ASSERT_TRUE(ac::test::WriteFile(docs.File("Album.bak"), "mine"));
  ASSERT_TRUE(QFile::remove(docs.File("Gone.wqk")));
  // a second instance at work
  ForkedRun live([&] {
    HalfSaved(docs.Path(), "Live");
    HalfExtracted(data.Path());
  });
  ASSERT_TRUE(live.Ready());
  const QString liveTemps = QStringLiteral(".~ac%1.").arg(live.Pid());
  const QString liveNotes = QString::number(live.Pid());
  ASSERT_EQ(Entries(notes).size(), 4) << Entries(notes).join(' ').toStdString();

  // (the second instance's first write already swept the ended runs'
  // temporaries beside it; the start takes the rest)
  EXPECT_GE(ac::RemoveLeftoversOfEndedRuns(), 2);

  // of the ended runs nothing of ours is left; the live run keeps all
  EXPECT_EQ(Entries(docs.Path()).filter(ours), Entries(docs.Path()).filter(liveTemps));
  EXPECT_EQ(Entries(docs.Path()).filter(liveTemps).size(), 1);
  EXPECT_EQ(Entries(data.Path()).size(), 1);
  EXPECT_EQ(Entries(data.Path()).filter(liveTemps).size(), 1);
  EXPECT_EQ(Entries(notes), QStringList{liveNotes});
  EXPECT_FALSE(QFileInfo::exists(docs.File("Book.bak")));
  EXPECT_TRUE(QFileInfo::exists(docs.File("Live.bak")));
  EXPECT_EQ(ac::test::ReadFile(docs.File("Album.bak")), "mine");
  EXPECT_TRUE(QFileInfo::exists(docs.File("Gone.bak"))) << "without its archive the backup is all there is";
  for (const QString& name : customers) EXPECT_EQ(ac::test::ReadFile(docs.File(name)), "mine") << name.toStdString();
  for (const char* stem : {"Book", "Album", "Live"})
    EXPECT_EQ(ac::test::ReadFile(docs.File(QString(stem) + ".wqk")), stem);
  EXPECT_TRUE(QFileInfo::exists(elsewhere.File(unnoted)));

  // once the second instance has been killed too, the next start takes its leftovers
  live.Kill();
  EXPECT_EQ(ac::RemoveLeftoversOfEndedRuns(), 3);  // its half-written archive and folder, Live.bak
  EXPECT_EQ(Entries(data.Path()), QStringList());
  EXPECT_EQ(Entries(docs.Path()).filter(ours), QStringList());
  EXPECT_FALSE(QFileInfo::exists(docs.File("Live.bak")));
  EXPECT_EQ(Entries(notes), QStringList());
  ac::SetLeftoverNotesFolder(QString());
}

// A folder of ours removed: a link at its place or inside it goes as a link,
// and the customer's folder it names keeps every file; a real tree goes whole.
TEST(SafePath, RemoveFolderTreeRemovesLinksAsLinksAndRealTreesWhole) {
  ac::test::TempFolder t;
  const QString customers = t.File("customers");
  ASSERT_NO_FATAL_FAILURE(ac::test::MakeCustomersFolder(customers));
  const auto link = [](const QString& target, const QString& at) {
    QDir().mkpath(QFileInfo(at).absolutePath());
    ASSERT_TRUE(QFile::link(target, at)) << at.toStdString();
  };
  struct Case {
    const char* name;
    std::function<void(const QString&)> make;  // what stands at the path
  };
  const Case cases[] = {
      {"a link at the top", [&](const QString& at) { link(customers, at); }},
      {"a link to the customer's folder's parent", [&](const QString& at) { link(t.Path(), at); }},
      {"links inside",
       [&](const QString& at) {
         ASSERT_TRUE(ac::test::WriteFile(at + "/Parameter.xml", "ours"));
         link(customers, at + "/images");
         link(customers + "/a.txt", at + "/RTFTexts/0.rtf");
         link(customers + "/sub", at + "/deep/er/sub");
       }},
      {"a real tree",
       [&](const QString& at) {
         for (const char* file : {"a.log", ".hidden", "x/y/z/deep.jpg", "x/y/w.txt"})
           ASSERT_TRUE(ac::test::WriteFile(at + "/" + file, "ours"));
         ASSERT_TRUE(QDir().mkpath(at + "/empty/too"));
         link(at + "/missing", at + "/x/dangling");
       }},
      {"a file", [&](const QString& at) { ASSERT_TRUE(ac::test::WriteFile(at, "ours")); }},
      {"a dangling link", [&](const QString& at) { link(t.File("nowhere"), at); }},
      {"nothing", [](const QString&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString at = t.File("data/Log");
    ASSERT_NO_FATAL_FAILURE(c.make(at));
    EXPECT_TRUE(ac::RemoveFolderTree(at));
    struct stat st {};
    EXPECT_NE(::lstat(QFile::encodeName(at).constData(), &st), 0) << "nothing stands at the path";
    EXPECT_EQ(Entries(t.File("data")), QStringList());
    ac::test::ExpectCustomersFolderWhole(customers);
  }
  // a folder made for our own files after a link stood in its place
  link(customers, t.File("data/Preview"));
  EXPECT_TRUE(ac::MakeOwnFolder(t.File("data/Preview")));
  EXPECT_FALSE(QFileInfo(t.File("data/Preview")).isSymLink());
  EXPECT_EQ(Entries(t.File("data/Preview")), QStringList());
  ac::test::ExpectCustomersFolderWhole(customers);
  errno = 0;
  EXPECT_FALSE(ac::RemoveFolderTree(QString()));
  EXPECT_EQ(errno, EINVAL);
}

// The start sweeps the folders an ended run noted only while each is the
// very folder noted: one that became a link, or is reached through a link
// above it, is left, and the customer's folder the link names keeps its
// files, even those named as our temporaries are; a temporary folder of ours
// holding a link goes, the link as a link.
TEST(AtomicFile, TheStartSweepsNoFolderThroughALink) {
  ac::test::TempFolder program, t;
  const QString base = QFileInfo(t.Path()).canonicalFilePath();
  const QString customers = base + "/theirs/files";
  ASSERT_NO_FATAL_FAILURE(ac::test::MakeCustomersFolder(customers));
  const pid_t ended = EndedProcess();
  const QString stale = QStringLiteral(".~ac%1.q1").arg(ended);
  ASSERT_TRUE(ac::test::WriteFile(customers + "/" + stale, "the customer's"));
  // noted: "Temp" (now a link), "Book/files" (its parent now a link), "Xml" (real)
  ASSERT_TRUE(QFile::link(customers, base + "/Temp"));
  ASSERT_TRUE(QFile::link(base + "/theirs", base + "/Book"));
  ASSERT_TRUE(ac::test::WriteFile(base + "/Xml/" + stale + "/a.xml", "ours"));
  ASSERT_TRUE(QFile::link(customers, base + "/Xml/" + stale + "/linked"));
  const QString notes = program.File("Running");
  QByteArray noted;
  for (const char* folder : {"/Temp", "/Book/files", "/Xml"})
    noted += "F " + QFile::encodeName(base + folder).toPercentEncoding("/") + '\n';
  ASSERT_TRUE(ac::test::WriteFile(notes + "/" + QString::number(ended), noted));
  ac::SetLeftoverNotesFolder(notes);
  EXPECT_EQ(ac::RemoveLeftoversOfEndedRuns(), 1);
  ac::SetLeftoverNotesFolder(QString());
  EXPECT_EQ(Entries(base + "/Xml"), QStringList());
  EXPECT_TRUE(QFileInfo(base + "/Temp").isSymLink());
  EXPECT_EQ(ac::test::ReadFile(customers + "/a.txt"), "the customer's a");
  EXPECT_EQ(ac::test::ReadFile(customers + "/sub/b.txt"), "the customer's b");
  EXPECT_EQ(ac::test::ReadFile(customers + "/" + stale), "the customer's");
  EXPECT_EQ(Entries(notes), QStringList());
}

// The memory of a picture that goes is kept for the next picture of about
// its size, which gets it without a new mapping; a picture much smaller or
// larger gets memory of its own.
TEST(LargeImage, FreedMemoryServesTheNextPictureOfItsSize) {
  const QSize size(2000, 1500);
  const uchar* memory = nullptr;
  {
    QImage first = ac::NewLargeImage(size, QImage::Format_RGB32);
    ASSERT_FALSE(first.isNull());
    first.fill(Qt::red);
    memory = first.constBits();
  }
  {
    QImage larger = ac::NewLargeImage(QSize(4000, 3000), QImage::Format_RGB32);
    ASSERT_FALSE(larger.isNull());
    EXPECT_NE(larger.constBits(), memory);
  }
  QImage next = ac::NewLargeImage(QSize(1900, 1500), QImage::Format_RGB32);
  ASSERT_FALSE(next.isNull());
  EXPECT_EQ(next.constBits(), memory);
  EXPECT_EQ(next.size(), QSize(1900, 1500));
  next.fill(Qt::blue);  // all of it writable
  EXPECT_EQ(next.pixelColor(1899, 1499), QColor(Qt::blue));
  QImage other = ac::NewLargeImage(size, QImage::Format_RGB32);  // the kept memory is lent once
  ASSERT_FALSE(other.isNull());
  EXPECT_NE(other.constBits(), memory);
}

// A print-size picture in memory of its own is an ordinary picture: laid
// out as Qt lays out its own, drawn on in place, detached by a copy that is
// then changed, and gone with its last copy.
TEST(LargeImage, BehavesAsAnyPicture) {
  EXPECT_TRUE(ac::NewLargeImage(QSize(), QImage::Format_RGB32).isNull());
  EXPECT_TRUE(ac::NewLargeImage(QSize(10, 0), QImage::Format_RGB32).isNull());
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_Grayscale8}) {
    SCOPED_TRACE(int(format));
    QImage image = ac::NewLargeImage(QSize(1001, 1203), format);
    ASSERT_FALSE(image.isNull());
    const QImage own(1001, 1203, format);
    EXPECT_EQ(image.bytesPerLine(), own.bytesPerLine());
    EXPECT_EQ(image.format(), format);
    image.fill(Qt::white);
    const uchar* memory = image.constBits();
    {
      QPainter p(&image);
      p.fillRect(QRect(10, 10, 100, 100), Qt::black);
    }
    EXPECT_EQ(image.constBits(), memory);  // drawn in place, not copied
    QImage copy = image;
    copy.setPixel(0, 0, 0);
    EXPECT_NE(copy.constBits(), memory);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::black));
    image = QImage();
    EXPECT_EQ(copy.pixelColor(50, 50), QColor(Qt::black));
  }
}


TEST(TextCut, CountsCharactersAndKeepsEachWhole) {
  const QString emoji = QStringLiteral("\U0001F338");  // one character, two UTF-16 units
  const QString family = QStringLiteral("\U0001F468");
  struct Cut {
    const char* name;
    QString text;
    qsizetype n;
    QString kept;
  };
  const Cut cuts[] = {
      {"the limit's last character is an emoji", QString(49, u'a') + emoji + "b", 50, QString(49, u'a') + emoji},
      {"an emoji just beyond the limit", QString(50, u'a') + emoji, 50, QString(50, u'a')},
      {"emoji only", emoji.repeated(60), 50, emoji.repeated(50)},
      {"shorter than the limit", QStringLiteral("結婚式") + family, 50, QStringLiteral("結婚式") + family},
      {"a lone half counts as one", QString(QChar(0xD83C)) + "ab", 2, QString(QChar(0xD83C)) + "a"},
      {"nothing asked", emoji, 0, QString()},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ac::LeftWhole(c.text, c.n), c.kept);
  }
}
