/*
 * Opens a path only if it turns out to be a regular file, and reads such files whole up to a byte
 * limit. The path-based OpenRegularFile does the open and the type check; the QFile and stdio
 * variants wrap its descriptor, and ReadBoundedFile reads from it directly. Failures travel as a
 * status plus an errno, which BoundedReadRefusal turns into text.
 */
#include "platform/BoundedRead.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ac {

namespace {

struct Closer {
  int fd;
  ~Closer() { ::close(fd); }
};

BoundedRead Outcome(BoundedReadStatus status, int error = 0) {
  BoundedRead r;
  r.status = status;
  r.error = error;
  return r;
}

}  // namespace

// Writes *status only on failure and *size only on success, so callers set kRead themselves. The
// type is checked with fstat on the open descriptor, so the answer holds for the very file that is
// read, even if the path is replaced meanwhile.
int OpenRegularFile(const QString& path, BoundedReadStatus* status, int* error, qint64* size) {
  *error = 0;
  if (path.isEmpty()) {
    *status = BoundedReadStatus::kAbsent;
    *error = ENOENT;
    return -1;
  }
  // O_NONBLOCK: a pipe nobody writes is not waited on at the open (a
  // regular file reads as it always does).
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    *status = *error == ENOENT || *error == ENOTDIR ? BoundedReadStatus::kAbsent : BoundedReadStatus::kFailed;
    return -1;
  }
  struct stat st {};
  const bool stated = ::fstat(fd, &st) == 0;
  if (stated && S_ISREG(st.st_mode)) {
    if (size) *size = st.st_size;
    return fd;
  }
  *error = stated ? 0 : errno;
  *status = stated ? BoundedReadStatus::kNotAFile : BoundedReadStatus::kFailed;
  ::close(fd);
  return -1;
}

bool OpenRegularFile(QFile& file, const QString& path, BoundedReadStatus* status, int* error) {
  BoundedReadStatus st = BoundedReadStatus::kFailed;
  int err = 0;
  const int fd = OpenRegularFile(path, &st, &err);
  // With AutoCloseHandle a successful open hands the descriptor to the QFile; after a failed one
  // it is still ours to close.
  if (fd >= 0 && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    st = BoundedReadStatus::kFailed;
  } else if (fd >= 0) {
    st = BoundedReadStatus::kRead;
  }
  if (status) *status = st;
  if (error) *error = err;
  return st == BoundedReadStatus::kRead;
}

std::FILE* OpenRegularStream(const QString& path, BoundedReadStatus* status, int* error, qint64* size) {
  BoundedReadStatus st = BoundedReadStatus::kFailed;
  int err = 0;
  const int fd = OpenRegularFile(path, &st, &err, size);
  std::FILE* stream = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
  if (fd >= 0 && !stream) {
    // Saved before close, which may change errno.
    err = errno;
    ::close(fd);
    st = BoundedReadStatus::kFailed;
  } else if (stream) {
    st = BoundedReadStatus::kRead;
  }
  if (status) *status = st;
  if (error) *error = err;
  return stream;
}

QString BoundedReadRefusal(BoundedReadStatus status, int error) {
  switch (status) {
    case BoundedReadStatus::kNotAFile: return QStringLiteral("not a regular file");
    case BoundedReadStatus::kTooLarge: return QStringLiteral("larger than its bound");
    default: return qt_error_string(error);
  }
}

BoundedRead ReadBoundedFile(const QString& path, qint64 maxBytes) {
  maxBytes = std::max<qint64>(maxBytes, 0);
  BoundedReadStatus status = BoundedReadStatus::kFailed;
  int error = 0;
  qint64 size = 0;
  const int fd = OpenRegularFile(path, &status, &error, &size);
  if (fd < 0) return Outcome(status, error);
  const Closer closer{fd};
  // Refuses early by the reported size; the check after the loop catches files that grew or report
  // less than they hold.
  if (size > maxBytes) return Outcome(BoundedReadStatus::kTooLarge);
  // Room for the size the file has now and one byte more, which tells a
  // file that grew while it was read; grown as it is read, never past the
  // bound and that byte.
  const qint64 most = maxBytes + 1;
  QByteArray bytes(qsizetype(std::min<qint64>(std::max<qint64>(size, 0) + 1, most)), Qt::Uninitialized);
  qint64 got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got >= most) break;
      // With maxBytes 100000 and a reported size of 0, the buffer goes from 1 byte to 65536, then
      // to 100001 rather than 131072. Filling that last byte proves the file too large.
      bytes.resize(qsizetype(std::min<qint64>(std::max<qint64>(got * 2, 64 * 1024), most)));
    }
    const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Outcome(BoundedReadStatus::kFailed, errno);
    if (n == 0) break;
    got += n;
  }
  if (got > maxBytes) return Outcome(BoundedReadStatus::kTooLarge);
  bytes.truncate(qsizetype(got));
  BoundedRead r;
  r.status = BoundedReadStatus::kRead;
  r.bytes = std::move(bytes);
  return r;
}

}  // namespace ac
