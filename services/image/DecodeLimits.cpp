#include "services/image/DecodeLimits.h"

#include "platform/AtomicFile.h"
#include "platform/System.h"

#include <QFile>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace ac {

namespace {

struct Budget {
  std::mutex mutex;
  std::condition_variable freed;
  qint64 size = kDecodeBudgetBytes;
  qint64 held = 0;
  int waiters = 0;
};

Budget& budget() {
  static Budget b;
  return b;
}

}  // namespace

std::optional<QByteArray> ReadPhotoFile(const QString& path, qint64 limit, qint64* fileSize, QString* error) {
  auto fail = [error](const QString& reason) {
    if (error) *error = reason;
    return std::nullopt;
  };
  // Non-blocking: opening a pipe without a writer must not wait for one.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(ErrorText(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = errno;
    ::close(fd);
    return fail(S_ISDIR(st.st_mode) || st.st_mode == 0 ? ErrorText(err ? err : EISDIR)
                                                        : QStringLiteral("not a regular file"));
  }
  if (fileSize) *fileSize = st.st_size;
  const qint64 want = std::min<qint64>(std::max<qint64>(limit, 0), st.st_size);
  QByteArray bytes(want, Qt::Uninitialized);
  const int64_t got = ReadFully(fd, bytes.data(), size_t(want));  // less when the file shrank
  if (got < 0) {
    const int err = errno;
    ::close(fd);
    return fail(ErrorText(err));
  }
  ::close(fd);
  bytes.truncate(got);
  return bytes;
}

bool IsRegularPhotoFile(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

DecodeReservation::DecodeReservation(qint64 bytes) {
  Budget& b = budget();
  std::unique_lock<std::mutex> lock(b.mutex);
  if (bytes <= 0 || bytes > b.size) return;
  ++b.waiters;
  b.freed.wait(lock, [&] { return b.held + bytes <= b.size; });
  --b.waiters;
  b.held += bytes;
  m_bytes = bytes;
}

DecodeReservation::~DecodeReservation() {
  if (m_bytes <= 0) return;
  Budget& b = budget();
  {
    std::lock_guard<std::mutex> lock(b.mutex);
    b.held -= m_bytes;
  }
  b.freed.notify_all();
}

void SetDecodeBudgetForTesting(qint64 bytes) {
  Budget& b = budget();
  {
    std::lock_guard<std::mutex> lock(b.mutex);
    b.size = bytes > 0 ? bytes : kDecodeBudgetBytes;
  }
  b.freed.notify_all();
}

qint64 DecodeBudget() {
  std::lock_guard<std::mutex> lock(budget().mutex);
  return budget().size;
}

qint64 DecodeBytesHeld() {
  std::lock_guard<std::mutex> lock(budget().mutex);
  return budget().held;
}

int DecodeWaiters() {
  std::lock_guard<std::mutex> lock(budget().mutex);
  return budget().waiters;
}

}  // namespace ac
