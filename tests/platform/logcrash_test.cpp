// The log keeps every line written before the program ends abnormally: a
// child process logs, then crashes or is killed, and the file holds each of
// its lines whole.
#include "platform/Log.h"
#include "tests/support/TestSupport.h"

#include <QByteArrayList>
#include <QDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kLines = 300;  // some 30 KB: more than a stdio buffer holds

[[noreturn]] void LogThenDie(const QString& path, int signal) {
  CLog log;
  if (!log.Init(path)) ::_exit(3);
  SetLog(&log);
  for (int i = 0; i < kLines; ++i) AC_LOG("line %d of the run before the crash %s", i, QString(40, u'x'));
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  ::_exit(4);
}

TEST(LogCrash, EveryLineBeforeACrashOrAKillIsInTheFile) {
  // fork needs a process of one thread
  ASSERT_EQ(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
  for (const int signal : {SIGKILL, SIGSEGV, SIGABRT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    ac::test::TempFolder tmp;
    const QString path = tmp.File("albumcraft.log");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) LogThenDie(path, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) >= 3) << "the child could not log";
    const QByteArray file = ac::test::ReadFile(path);
    ASSERT_TRUE(file.endsWith('\n')) << "the last line is cut";
    const QByteArrayList lines = file.trimmed().split('\n');
    ASSERT_EQ(lines.size(), kLines);
    EXPECT_TRUE(lines.back().contains(QByteArray("line ") + QByteArray::number(kLines - 1) + " of the run"));
  }
}

}  // namespace
