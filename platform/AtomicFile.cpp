#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ac {
namespace {

bool fail(QString* reason, const QString& what, int err) {
  if (reason) *reason = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
  return false;
}

// Makes the rename itself durable.
void syncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* reason, bool durable) {
  if (path.isEmpty()) {
    if (reason) *reason = QStringLiteral("no file name");
    return false;
  }
  const QByteArray target = QFile::encodeName(path);
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  QByteArray temp = target + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail(reason, QStringLiteral("cannot create a temporary file beside ") + path, errno);

  // Keep the permissions of the file being replaced; a new file gets rw-r--r--.
  struct stat old {};
  ::fchmod(fd, ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : 0644);

  const char* p = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(temp.constData());
      return fail(reason, QStringLiteral("cannot write ") + path, err);
    }
    p += n;
    left -= n;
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
  if (durable) syncFolder(folder);
  return true;
}

}  // namespace ac
