#pragma once
// A pipe's write end opened and closed every few seconds while it lives: a
// reader that waits on the pipe for a writer is let go (and then reads the
// pipe's end), so a test of a reader that must not wait fails by its time
// instead of hanging. PipeWatch below tells a wait instead, for a reader or a writer.
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ac::test {

class PipeReleaser {
public:
  explicit PipeReleaser(QString path) : m_path(std::move(path)), m_thread([this] { run(); }) {}
  ~PipeReleaser() {
    m_stop = true;
    m_thread.join();
  }

private:
  void run() {
    int waited = 0;
    while (!m_stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (++waited % 80 != 0) continue;  // every 8 seconds
      const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  }
  QString m_path;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// Watches pipes for a piece of work that must not wait on them: once it has
// waited 10 seconds, the other end of each is opened, so the work goes on
// and Done tells that it had to be let go. For a reader the pipes are
// opened for writing (and closed) every 100 ms; for a writer they are
// opened for reading and read until Done, so its lines never fill them.
class PipeWatch {
public:
  enum Work { kReads, kWrites };
  explicit PipeWatch(QStringList pipes, Work work = kReads)
      : m_thread([this, pipes = std::move(pipes), work] { run(pipes, work); }) {}
  ~PipeWatch() { Done(); }
  // Ends the watch; whether the work had waited on a pipe.
  bool Done() {
    {
      std::lock_guard lock(m_mutex);
      m_done = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable()) m_thread.join();
    return m_waited;
  }

private:
  void run(const QStringList& pipes, Work work) {
    std::unique_lock lock(m_mutex);
    if (m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_done; })) return;
    m_waited = true;
    std::vector<int> read;
    if (work == kWrites)
      for (const QString& pipe : pipes) read.push_back(::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    char drain[4096];
    do {
      if (work == kReads)
        for (const QString& pipe : pipes) {
          const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          if (fd >= 0) ::close(fd);
        }
      for (const int fd : read)
        while (fd >= 0 && ::read(fd, drain, sizeof drain) > 0) {
        }
    } while (!m_cv.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_done; }));
    for (const int fd : read)
      if (fd >= 0) ::close(fd);
  }
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_done = false;
  bool m_waited = false;
  std::thread m_thread;
};

}  // namespace ac::test
