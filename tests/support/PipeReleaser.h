#pragma once
// A pipe's write end opened and closed every few seconds while it lives: a
// reader that waits on the pipe for a writer is let go (and then reads the
// pipe's end), so a test of a reader that must not wait fails by its time
// instead of hanging.
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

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

}  // namespace ac::test
