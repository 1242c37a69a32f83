// The desktop's end waits for no one: from the first SIGTERM the process
// ends within the bound even while its application's thread is held up in
// a long step and never reads the signal, and a second SIGTERM ends it
// sooner. A forked child listens and then holds its thread; the test signals it.
#include "platform/EndSignals.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(EndSignals, TheProcessEndsInTimeWhileItsThreadIsHeldUp) {
  struct Case {
    const char* name;
    int secondAfterMs;  // -1: one signal
    int atLeastMs, atMostMs;
  };
  const Case cases[] = {{"one signal", -1, ac::kDesktopEndMs - 100, 3000},
                        {"a second signal 200 ms after the first", 200, 1600, 2500}};
  // fork needs a process of one thread
  ASSERT_EQ(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!ac::ListenForEndSignals([](int) {})) ::_exit(3);
      [[maybe_unused]] const ssize_t told = ::write(ready[1], "r", 1);
      // a step that never comes back to the event loop (a signal's handler cuts a sleep short)
      QElapsedTimer held;
      held.start();
      while (held.elapsed() < 20000) ::usleep(10000);
      ::_exit(4);
    }
    ::close(ready[1]);
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1) << "the child listens";
    ::close(ready[0]);
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    if (c.secondAfterMs >= 0) {
      ::usleep(useconds_t(c.secondAfterMs) * 1000);
      ::kill(child, SIGTERM);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const qint64 ms = clock.elapsed();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_GE(ms, c.atLeastMs) << "the thread had its time to end the program itself";
    EXPECT_LE(ms, c.atMostMs);
  }
}

// A step on the application's thread reads its events only now and then:
// the time a desktop's end has had is counted from the signal's coming,
// not from the late reading.
TEST(EndSignals, TheTimeSinceTheSignalCountsFromItsComing) {
  ASSERT_EQ(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
  int ready[2], told[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(told), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!ac::ListenForEndSignals([](int) {})) ::_exit(3);
    const long long before = ac::MsSinceFirstEndSignal();
    [[maybe_unused]] const ssize_t r = ::write(ready[1], "r", 1);
    QElapsedTimer held;  // held up, its events unread
    held.start();
    while (held.elapsed() < 600) ::usleep(10000);
    const long long since[2] = {before, ac::MsSinceFirstEndSignal()};
    [[maybe_unused]] const ssize_t w = ::write(told[1], since, sizeof since);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(told[1]);
  char r = 0;
  ASSERT_EQ(::read(ready[0], &r, 1), 1) << "the child listens";
  QElapsedTimer clock;
  clock.start();
  ASSERT_EQ(::kill(child, SIGTERM), 0);
  long long since[2] = {};
  ASSERT_EQ(::read(told[0], since, sizeof since), ssize_t(sizeof since));
  const qint64 signalled = clock.elapsed();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  ::close(told[0]);
  EXPECT_EQ(since[0], -1) << "no signal yet";
  EXPECT_GE(since[1], signalled - 100);
  EXPECT_LE(since[1], signalled + 5);
}

}  // namespace

