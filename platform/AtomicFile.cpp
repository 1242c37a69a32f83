#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ac {
namespace {

constexpr uint64_t kCopyBuffer = 1u << 20;

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool fail(QString* reason, const QString& what, int err) {
  if (reason) *reason = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
  return false;
}

// Writes all bytes; false with errno set (EIO when nothing could be written).
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* reason, bool durable) {
  if (path.isEmpty()) {
    if (reason) *reason = QStringLiteral("no file name");
    return false;
  }
  const QByteArray target = QFile::encodeName(path);
  QByteArray temp = target + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail(reason, QStringLiteral("cannot create a temporary file beside ") + path, errno);

  // Keep the permissions of the file being replaced; a new file gets rw-r--r--.
  struct stat old {};
  ::fchmod(fd, ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : 0644);

  if (!writeAll(fd, data.constData(), size_t(data.size()))) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.constData());
    return fail(reason, QStringLiteral("cannot write ") + path, err);
  }
  if (durable && ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.constData());
    return fail(reason, QStringLiteral("cannot flush ") + path, err);
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.constData());
    return fail(reason, QStringLiteral("cannot close ") + path, err);
  }
  if (::rename(temp.constData(), target.constData()) != 0) {
    const int err = errno;
    ::unlink(temp.constData());
    return fail(reason, QStringLiteral("cannot replace ") + path, err);
  }
  if (durable) SyncFolder(QFileInfo(path).absolutePath());
  return true;
}

AtomicFile::AtomicFile(const QString& path) : m_strPath(path), m_strTemp(path + QStringLiteral(".tmp")) {}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Open() {
  Abandon();
  m_nError = 0;
  const QByteArray tmp = native(m_strTemp);
  // A stale temporary file from an interrupted run is removed first, so that
  // O_EXCL never follows a link planted under that name.
  if (::unlink(tmp.constData()) != 0 && errno != ENOENT) {
    m_nError = errno;
    return false;
  }
  m_fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (m_fd < 0) {
    m_nError = errno;
    return false;
  }
  return true;
}

bool AtomicFile::Write(const char* data, size_t size) {
  if (m_fd < 0) {
    m_nError = EBADF;
    return false;
  }
  if (writeAll(m_fd, data, size)) return true;
  m_nError = errno;
  return false;
}

bool AtomicFile::Commit() {
  if (m_fd < 0) {
    m_nError = EBADF;
    return false;
  }
  if (::fsync(m_fd) != 0) {
    m_nError = errno;
    Abandon();
    return false;
  }
  const int rc = ::close(m_fd);
  m_fd = -1;
  if (rc != 0) {
    m_nError = errno;
    ::unlink(native(m_strTemp).constData());
    return false;
  }
  if (::rename(native(m_strTemp).constData(), native(m_strPath).constData()) != 0) {
    m_nError = errno;
    ::unlink(native(m_strTemp).constData());
    return false;
  }
  SyncFolder(QFileInfo(m_strPath).absolutePath());
  return true;
}

void AtomicFile::Abandon() {
  if (m_fd < 0) return;
  ::close(m_fd);
  m_fd = -1;
  ::unlink(native(m_strTemp).constData());
}

bool SyncFolder(const QString& folder) {
  const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

int CreateUniqueTemp(const QString& path, QString* tempPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString name =
        path + u'.' + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
    const int fd = ::open(native(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (tempPath) *tempPath = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

bool CopyRange(int in, uint64_t offset, int out, uint64_t size) {
  // The kernel copies between the files without a trip through this
  // process where the file systems allow it.
  while (size > 0) {
    loff_t from = loff_t(offset);
    const ssize_t n = ::copy_file_range(in, &from, out, nullptr, size_t(std::min<uint64_t>(size, 1u << 30)), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF))
      break;  // a file system that cannot: copy through a buffer below
    if (n < 0) return false;
    if (n == 0) break;  // an early end, or a file system that copies nothing: the reads below tell which
    offset += uint64_t(n);
    size -= uint64_t(n);
  }
  // 1 MiB reads and writes, the size GNU tar uses at its fastest setting.
  std::vector<char> buffer(size_t(std::min<uint64_t>(size, kCopyBuffer)));
  while (size > 0) {
    const ssize_t n = ::pread(in, buffer.data(), size_t(std::min<uint64_t>(size, buffer.size())), off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENODATA;
      return false;
    }
    if (!writeAll(out, buffer.data(), size_t(n))) return false;
    offset += uint64_t(n);
    size -= uint64_t(n);
  }
  return true;
}

}  // namespace ac
