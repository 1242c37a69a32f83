/*
 * Bounds what one photo can cost in file reading and in decoding memory. Both read functions open
 * through OpenPhotoFile and finish in readAndClose, which owns the descriptor from then on.
 * Decoding memory is counted in one process-wide Budget: a DecodeReservation adds its bytes when
 * built and gives them back when destroyed.
 */
#include "services/image/DecodeLimits.h"

#include "platform/AtomicFile.h"
#include "platform/BoundedRead.h"
#include "platform/System.h"
#include "services/core/WorkerPool.h"

#include <QFile>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace ac {

namespace {

// The mutex guards size, held and waiters; freed is signalled when held falls or size changes.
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

int OpenPhotoFile(const QString& path, qint64* size, QString* error) {
  BoundedReadStatus status = BoundedReadStatus::kFailed;
  int err = 0;
  const int fd = OpenRegularFile(path, &status, &err, size);
  if (fd >= 0) return fd;
  if (error) *error = BoundedReadRefusal(status, err);
  return -1;
}

namespace {

// Reads up to want bytes of fd into buffer and closes it: the bytes read
// (less when the file shrank), or -1 with the reason.
qint64 readAndClose(int fd, char* buffer, qint64 want, QString* error) {
  const int64_t got = ReadFully(fd, buffer, size_t(want));
  // errno is saved before close, which may overwrite it.
  const int err = errno;
  ::close(fd);
  if (got < 0 && error) *error = ErrorText(err);
  return got < 0 ? -1 : qint64(got);
}

}  // namespace

std::optional<QByteArray> ReadPhotoFile(const QString& path, qint64 limit, qint64* fileSize, QString* error) {
  qint64 size = 0;
  const int fd = OpenPhotoFile(path, &size, error);
  if (fd < 0) return std::nullopt;
  if (fileSize) *fileSize = size;
  // The buffer is the smaller of limit and file size: limit 4096 on a 1000-byte file gives 1000,
  // and a negative limit gives 0.
  QByteArray bytes(std::min<qint64>(std::max<qint64>(limit, 0), size), Qt::Uninitialized);
  const qint64 got = readAndClose(fd, bytes.data(), bytes.size(), error);
  if (got < 0) return std::nullopt;
  // Cuts off the uninitialized tail when the file shrank after it was opened.
  bytes.truncate(got);
  return bytes;
}

qint64 ReadPhotoFileInto(const QString& path, char* buffer, qint64 capacity, qint64* fileSize, QString* error) {
  qint64 size = 0;
  const int fd = OpenPhotoFile(path, &size, error);
  if (fd < 0) return -1;
  if (fileSize) *fileSize = size;
  return readAndClose(fd, buffer, std::min<qint64>(std::max<qint64>(capacity, 0), size), error);
}

bool IsRegularPhotoFile(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

DecodeReservation::DecodeReservation(qint64 bytes) {
  Budget& b = budget();
  std::unique_lock<std::mutex> lock(b.mutex);
  // Returning here leaves m_bytes at 0, so ok() is false and the destructor gives nothing back.
  if (bytes <= 0 || bytes > b.size) return;
  ++b.waiters;
  // With a size of 100 and 70 held, a request for 40 waits until held is at most 60. There is no
  // queue: a later, smaller request may go first.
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
  // All waiters are woken because they need different amounts; a single one woken might still not
  // fit.
  b.freed.notify_all();
}

void SetDecodeBudgetForTesting(qint64 bytes) {
  Budget& b = budget();
  {
    std::lock_guard<std::mutex> lock(b.mutex);
    b.size = bytes > 0 ? bytes : kDecodeBudgetBytes;
  }
  // A larger size may let waiting reservations through without any being released.
  b.freed.notify_all();
}

qint64 DecodeBytesHeld() {
  std::lock_guard<std::mutex> lock(budget().mutex);
  return budget().held;
}

int DecodeWaiters() {
  std::lock_guard<std::mutex> lock(budget().mutex);
  return budget().waiters;
}

bool DecodeOverdue(const QDeadlineTimer& deadline) { return deadline.hasExpired() || TaskStopping(); }

QString DecodeOverdueReason() {
  // The program's end is tested first, so it is the reason given when the deadline has passed too.
  return TaskStopping() ? QStringLiteral("decoding stopped as the program ends")
                        : QStringLiteral("decoding stopped at its time limit");
}

}  // namespace ac
