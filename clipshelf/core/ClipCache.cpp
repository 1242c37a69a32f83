#include "clipshelf/core/ClipCache.h"

#include "clipshelf/core/ClipHttp.h"
#include "platform/SafePath.h"
#include "platform/System.h"
#include "services/core/DataPath.h"
#include "services/net/UrlEncode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ac {
namespace {

// One name below a folder: accepted by safeRelativeName and without a separator.
std::optional<QString> oneName(const QString& name) {
  const std::optional<QString> rel = safeRelativeName(name);
  if (!rel || rel->contains(u'/')) return std::nullopt;
  return rel;
}

// Writes the whole buffer to fd; false on any error.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Opens dir/part for writing, empty and locked for this download alone. Two
// pickers (or the program) may fetch the same item at once: the second one
// finds the file locked and fails (errno EWOULDBLOCK) instead of writing
// into it. A .part file that an ended process left is taken over. -1 with
// errno set on failure.
int openPartFile(int dir, const QByteArray& part) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ::openat(dir, part.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(fd);
      errno = err;
      return -1;
    }
    // The lock counts only while the name still leads to the locked file
    // (its writer may have renamed it into place meanwhile).
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::fstatat(dir, part.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      if (::ftruncate(fd, 0) == 0) return fd;
      const int err = errno;
      ::close(fd);
      errno = err;
      return -1;
    }
    ::close(fd);
  }
  errno = EWOULDBLOCK;
  return -1;
}

}  // namespace

QString ClipCacheFolder() { return GetDataPath(4); }

std::optional<QString> ClipItemName(const QString& folderTitle, const QString& fileName) {
  const std::optional<QString> title = oneName(folderTitle);
  const std::optional<QString> file = oneName(fileName);
  if (!title || !file) return std::nullopt;
  return *title + u'/' + *file;
}

QString ClipDownloadUrl(const QString& catalogueUrl, const QString& folderName, const QString& fileName) {
  const qsizetype slash = catalogueUrl.lastIndexOf(u'/');
  if (slash < 0) return {};
  return catalogueUrl.left(slash) + u'/' + PathSegment(folderName) + u'/' + PathSegment(fileName);
}

bool IsClipPictureFile(const QString& path) {
  const qsizetype dot = path.lastIndexOf(u'.');
  if (dot < 0 || path.indexOf(u'/', dot) >= 0) return false;
  const QString ext = path.mid(dot + 1).toLower();
  return ext == QLatin1String("emf") || ext == QLatin1String("png");
}

bool ClipFileExists(const QString& cache, const QString& name) {
  const qsizetype slash = name.lastIndexOf(u'/');
  const FolderFd folder = OpenFolderBelow(cache, name.left(std::max<qsizetype>(slash, 0)), false);
  if (!folder.valid()) return false;
  struct stat st {};
  return ::fstatat(folder.get(), QFile::encodeName(name.mid(slash + 1)).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(st.st_mode);
}

bool ClipDownload(const QString& url, const QString& cache, const QString& name, const std::atomic<bool>* stop,
                  QString* reason) {
  QString dummy;
  if (!reason) reason = &dummy;
  const std::optional<QString> rel = safeRelativeName(name);
  if (cache.isEmpty() || !rel) {
    *reason = QStringLiteral("no place for %1").arg(name);
    return false;
  }
  const qsizetype slash = rel->lastIndexOf(u'/');
  const QByteArray file = QFile::encodeName(rel->mid(slash + 1));
  const QByteArray part = file + ".part";
  if (!QDir().mkpath(cache)) {
    *reason = QStringLiteral("cannot make %1").arg(cache);
    return false;
  }
  const FolderFd folder = OpenFolderBelow(cache, rel->left(std::max<qsizetype>(slash, 0)), true);
  if (!folder.valid()) {
    *reason = QStringLiteral("cannot open the folder of %1: %2").arg(*rel, ErrorText(errno));
    return false;
  }
  const int fd = openPartFile(folder.get(), part);
  if (fd < 0) {
    *reason = errno == EWOULDBLOCK ? QStringLiteral("%1 is being downloaded already").arg(*rel)
                                   : QStringLiteral("cannot create %1.part: %2").arg(*rel, ErrorText(errno));
    return false;
  }
  bool writeFailed = false;
  int writeErrno = 0;
  http::Request rq = ClipRequest(url, http::FileKind::Picture);
  // The whole transfer may take a while for a large item on a slow line,
  // but never hangs: it ends when no byte came for the receive time-out.
  rq.totalTimeoutMs = http::ApplyTimeLimit(300000);
  rq.cancel = stop;
  rq.sink = [&](long status, const char* data, size_t size) {
    if (status != 200) return true;  // an error page is read and dropped
    if (!writeAll(fd, data, size)) {
      writeFailed = true;
      writeErrno = errno;
      return false;
    }
    return true;
  };
  const http::Result r = http::Perform(rq);
  bool ok = false;
  if (writeFailed) {
    *reason = QStringLiteral("cannot write %1.part: %2").arg(*rel, ErrorText(writeErrno));
  } else if (const QString failure = ClipReplyFailure(url, r); !failure.isEmpty()) {
    *reason = failure;
  } else if (r.received <= 0 || (r.contentLength >= 0 && r.received != r.contentLength)) {
    *reason = QStringLiteral("%1: incomplete answer (%2 bytes)").arg(url).arg(r.received);
  } else if (::fdatasync(fd) != 0) {
    *reason = QStringLiteral("cannot write %1.part: %2").arg(*rel, ErrorText(errno));
  } else {
    ok = true;
  }
  // Renamed or removed while still locked, so that no other writer can
  // take the file over half way.
  if (ok && ::renameat(folder.get(), part.constData(), folder.get(), file.constData()) != 0) {
    *reason = QStringLiteral("cannot rename %1.part: %2").arg(*rel, ErrorText(errno));
    ok = false;
  }
  if (!ok) ::unlinkat(folder.get(), part.constData(), 0);
  ::close(fd);
  return ok;
}

std::optional<QString> FetchClipItem(const ClipSource& source, const CXMLFolder& folder, const CXMLFile& item,
                                     const std::atomic<bool>* stop) {
  const std::optional<QString> name = ClipItemName(folder.m_strTitle, item.m_strFileName);
  if (!name || source.cacheFolder.isEmpty()) return std::nullopt;
  const QString path = source.cacheFolder + u'/' + *name;
  if (ClipFileExists(source.cacheFolder, *name)) {
    if (!IsClipPictureFile(*name)) return std::nullopt;
    return path;
  }
  const QString url = ClipDownloadUrl(source.catalogueUrl, folder.m_strName, item.m_strFileName);
  if (url.isEmpty() || !ClipDownload(url, source.cacheFolder, *name, stop)) return std::nullopt;
  return path;
}

}  // namespace ac
