#pragma once
// The kill loops of the work folder's writers: a copy of the test works on
// until it is killed (SIGKILL) at a random moment, and the test checks what
// it left. The child tells its progress through lines appended to a mark
// file. A fork (KilledChild) runs the editor's writers alone; the window
// roads run in the test program started again (a process of many threads
// cannot fork), killed at a moment WaitForKillMoment picks.
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace ac::test {

// Appends one line to the mark file; false when it could not.
inline bool Mark(const QString& file, const QByteArray& line) {
  const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (fd < 0) return false;
  const QByteArray text = line + '\n';
  const bool ok = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
  ::close(fd);
  return ok;
}

// The largest number the mark file holds on a line of its own; fallback when none.
inline int LargestMark(const QString& mark, int fallback) {
  int most = fallback;
  for (const QByteArray& line : ReadFile(mark).split('\n')) {
    bool ok = false;
    const int n = line.toInt(&ok);
    if (ok) most = std::max(most, n);
  }
  return most;
}

// fork needs a process of one thread.
inline bool SingleThreaded() {
  return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == 1;
}

// A kill lands at random within this time after the child is ready. Code
// built with ThreadSanitizer runs many times slower and gets a wider window.
#if defined(__SANITIZE_THREAD__)
constexpr unsigned kKillWindowUs = 1500000;
#else
constexpr unsigned kKillWindowUs = 150000;
#endif

// A snapshot of folders that changes whenever one of their files is
// written, renamed or removed, or a folder is renamed away.
inline QString FolderSignature(const QStringList& folders) {
  QString sig;
  for (const QString& folder : folders) {
    sig += folder + u'\n';
    for (const QFileInfo& f :
         QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      sig += f.fileName() + u':' + QString::number(f.size()) + u':' +
             QString::number(f.lastModified().toMSecsSinceEpoch()) + u'\n';
  }
  return sig;
}

// Waits until the moment of a kill on a road that takes about roadMs, and
// says which moment it was. Odd kills land anywhere on the road (up to a
// fifth past its usual end); even ones right as the folders are written:
// after a random part of the road, at their next change, then up to 2 ms.
inline std::string WaitForKillMoment(std::mt19937& random, int kill, double roadMs, const QStringList& written) {
  if (kill % 2 == 1) {
    const unsigned us = std::uniform_int_distribution<unsigned>(0, unsigned(roadMs * 1200))(random);
    QThread::usleep(us);
    return std::to_string(us / 1000) + " ms into the road";
  }
  const unsigned arm = std::uniform_int_distribution<unsigned>(0, unsigned(roadMs * 800))(random);
  const unsigned extra = std::uniform_int_distribution<unsigned>(0, 2000)(random);
  QThread::usleep(arm);
  const QString before = FolderSignature(written);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(qint64(roadMs * 2));
  while (FolderSignature(written) == before && std::chrono::steady_clock::now() < give_up) QThread::usleep(200);
  QThread::usleep(extra);
  return "at a write " + std::to_string(arm / 1000) + " ms into the road, +" + std::to_string(extra) + " us";
}

// A working copy of this process: started by Start, which returns once the
// child has marked itself "ready" (run marks it); WaitUntil waits longer
// for something it must have done; Kill ends it.
class KilledChild {
public:
  // Runs `run` in the child (exit 0 when it returns true, 3 otherwise).
  void Start(const QString& mark, const std::function<bool()>& run) {
    m_mark = mark;
    const int readyBefore = int(ReadFile(mark).count("ready"));
    m_pid = ::fork();
    ASSERT_GE(m_pid, 0);
    if (m_pid == 0) ::_exit(run() ? 0 : 3);
    m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    WaitUntil([&] { return int(ReadFile(mark).count("ready")) != readyBefore; }, "the child never got ready");
  }
  void WaitUntil(const std::function<bool()>& done, const char* failure) {
    int status = 0;
    while (!done()) {
      ASSERT_EQ(::waitpid(m_pid, &status, WNOHANG), 0) << "the child ended early: " << status;
      ASSERT_LT(std::chrono::steady_clock::now(), m_deadline) << failure;
      QThread::usleep(500);
    }
  }
  // Kills the child and expects that it was still working.
  void Kill() {
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(m_pid, &status, 0), m_pid);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child failed: " << WEXITSTATUS(status);
  }

private:
  QString m_mark;
  pid_t m_pid = -1;
  std::chrono::steady_clock::time_point m_deadline;
};

}  // namespace ac::test
