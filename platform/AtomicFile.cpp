#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <vector>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ac {

namespace {
QByteArray native(const QString& path) { return QFile::encodeName(path); }
}  // namespace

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
  while (size > 0) {
    const ssize_t n = ::write(m_fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      m_nError = errno;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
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

bool WriteFileAtomic(const QString& path, const QByteArray& bytes, int* error) {
  AtomicFile file(path);
  const bool ok = file.Open() && file.Write(bytes) && file.Commit();
  if (error) *error = file.Error();
  return ok;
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
  bool kernelCopy = true;
  std::vector<char> buffer;
  while (size > 0) {
    const size_t want = size_t(std::min<uint64_t>(size, 1u << 20));
    ssize_t n;
    if (kernelCopy) {
      off64_t off = off64_t(offset);
      n = ::copy_file_range(in, &off, out, nullptr, want, 0);
      if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)) {
        kernelCopy = false;
        continue;
      }
    } else {
      if (buffer.empty()) buffer.resize(1u << 16);
      n = ::pread(in, buffer.data(), std::min(want, buffer.size()), off_t(offset));
      if (n > 0) {
        for (ssize_t done = 0; done < n;) {
          const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
          if (w < 0) {
            if (errno == EINTR) continue;
            return false;
          }
          done += w;
        }
      }
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENODATA;
      return false;
    }
    offset += uint64_t(n);
    size -= uint64_t(n);
  }
  return true;
}

QString ErrnoText(int error) {
  return QStringLiteral("%1(errno:%2)").arg(QString::fromLocal8Bit(std::strerror(error))).arg(error);
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* reason) {
  if (path.isEmpty()) {
    if (reason) *reason = QStringLiteral("no file name");
    return false;
  }
  int error = 0;
  if (WriteFileAtomic(path, data, &error)) return true;
  if (reason) *reason = QStringLiteral("cannot write ") + path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
  return false;
}

}  // namespace ac
