#include "platform/AtomicFile.h"

#include "platform/SafePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ac {
namespace {

constexpr uint64_t kCopyBuffer = 1u << 20;

std::atomic<uint64_t> g_syncs{0};
thread_local int t_deferred = 0;  // DeferDiskSyncs alive on this thread

bool syncsDeferred() { return t_deferred > 0; }

int countedSync(int fd) {
  g_syncs.fetch_add(1, std::memory_order_relaxed);
  return ::fsync(fd);
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool fail(QString* reason, const QString& path, const QString& what, int err) {
  WriteFailureWatch::Note(err, path);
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

constexpr char kTempPrefix[] = ".~ac";

// ".~ac<pid>.<random>": short, and fixed in length whatever the target's name.
QByteArray tempName() {
  return kTempPrefix + QByteArray::number(qint64(::getpid())) + '.' +
         QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// A temporary entry whose writer has ended. Entries of this process and of
// live processes (or of processes we may not signal) are kept.
bool isStaleTemp(const char* name) {
  if (std::strncmp(name, kTempPrefix, sizeof kTempPrefix - 1) != 0) return false;
  const char* p = name + sizeof kTempPrefix - 1;
  long long pid = 0;
  const char* digits = p;
  while (*p >= '0' && *p <= '9' && pid < (1LL << 31)) pid = pid * 10 + (*p++ - '0');
  if (p == digits || *p != '.' || pid <= 0 || pid >= (1LL << 31)) return false;
  const char* rest = ++p;
  while ((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'z')) ++p;
  if (p == rest || *p != 0) return false;
  if (pid_t(pid) == ::getpid()) return false;
  return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// ---- the notes of where this process keeps temporaries ----------------------

std::mutex g_notesMutex;
QString g_notesFolder;                           // guarded by g_notesMutex
pid_t g_notesPid = 0;                            // the process the open notes belong to
int g_notesFd = -1;
std::set<std::pair<dev_t, ino_t>> g_notedFolders;  // noted by this process

// The notes file of this process, opened on first use (and again in a
// forked child, whose notes are its own); -1 when notes are not kept.
// Called with g_notesMutex held.
int notesFile() {
  if (g_notesPid != ::getpid()) {
    if (g_notesFd >= 0) ::close(g_notesFd);
    g_notesFd = -1;
    g_notedFolders.clear();
    g_notesPid = ::getpid();
  }
  if (g_notesFd >= 0 || g_notesFolder.isEmpty()) return g_notesFd;
  const QByteArray folder = native(g_notesFolder);
  if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) return -1;
  const QByteArray file = folder + '/' + QByteArray::number(qint64(g_notesPid));
  g_notesFd = ::open(file.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  return g_notesFd;
}

QByteArray encodedPath(const QByteArray& path) { return path.toPercentEncoding("/"); }

// Appends one line to the notes; called with g_notesMutex held.
void appendNote(const QByteArray& line) {
  const int fd = notesFile();
  if (fd >= 0) writeAll(fd, line.constData(), size_t(line.size()));
}

// Notes the folder before a temporary is made in it: a process killed right
// after has its entry noted.
void noteFolder(int folder) {
  struct stat st {};
  if (::fstat(folder, &st) != 0) return;
  const std::lock_guard<std::mutex> lock(g_notesMutex);
  if (notesFile() < 0 || g_notedFolders.count({st.st_dev, st.st_ino})) return;
  char path[4096];
  const QByteArray link = "/proc/self/fd/" + QByteArray::number(folder);
  const ssize_t n = ::readlink(link.constData(), path, sizeof path - 1);
  if (n <= 0 || path[0] != '/') return;
  appendNote("F " + encodedPath(QByteArray(path, int(n))) + '\n');
  g_notedFolders.insert({st.st_dev, st.st_ino});
}

// Creates a fresh temporary file in the folder; -1 with errno set.
int createTemp(int folder, QByteArray* name) {
  noteFolder(folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray candidate = tempName();
    const int fd = ::openat(folder, candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *name = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

}  // namespace

namespace {

// Whether the open folder is the one at path itself, reached through no link.
bool reachedAsNoted(int dir, const QByteArray& path) {
  char real[4096];
  const QByteArray link = "/proc/self/fd/" + QByteArray::number(dir);
  const ssize_t n = ::readlink(link.constData(), real, sizeof real - 1);
  return n > 0 && QByteArray(real, int(n)) == path;
}

// Removes the temporaries of ended writers in one folder; the number removed.
// A noted folder (a real path, as it was noted) is swept only while it is
// still that folder: a link put in its place or above it is not followed.
int removeStaleIn(const QByteArray& folder, bool noted = false) {
  const FolderFd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noted ? O_NOFOLLOW : 0)));
  if (noted && dir.valid() && !reachedAsNoted(dir.get(), folder)) return 0;
  const auto names = dir.valid() ? ListFolderAt(dir.get()) : std::nullopt;
  if (!names) return 0;
  int removed = 0;
  for (const QByteArray& name : *names)
    if (isStaleTemp(name.constData()) && RemoveEntryAt(dir.get(), name)) ++removed;
  return removed;
}

// A noted file ("B <dev> <ino> <size> <mtime ns> <path> <keeper>"): removed
// only while it is the very file noted and its keeper is there.
int removeNotedFile(const QList<QByteArray>& fields) {
  if (fields.size() != 7) return 0;
  const QByteArray path = QByteArray::fromPercentEncoding(fields[5]);
  const QByteArray keeper = QByteArray::fromPercentEncoding(fields[6]);
  struct stat st {}, kept {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || ::stat(keeper.constData(), &kept) != 0) return 0;
  const qint64 mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  if (fields[1].toULongLong() != st.st_dev || fields[2].toULongLong() != st.st_ino ||
      fields[3].toLongLong() != st.st_size || fields[4].toLongLong() != mtime)
    return 0;
  return ::unlink(path.constData()) == 0 ? 1 : 0;
}

// The process id a notes file is named by; 0 for any other name.
pid_t notesPid(const QByteArray& name) {
  if (name.isEmpty() || name.size() > 10) return 0;
  for (const char c : name)
    if (c < '0' || c > '9') return 0;
  const qint64 pid = name.toLongLong();
  return pid > 0 && pid < (qint64(1) << 31) ? pid_t(pid) : 0;
}

}  // namespace

void RemoveStaleTemps(const QString& folder) {
  static std::mutex mutex;
  static std::set<QString> done;
  const QString key = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!done.insert(key).second) return;
  }
  removeStaleIn(native(key));
}

void SetLeftoverNotesFolder(const QString& folder) {
  const std::lock_guard<std::mutex> lock(g_notesMutex);
  if (g_notesFd >= 0) ::close(g_notesFd);
  g_notesFd = -1;
  g_notedFolders.clear();
  g_notesFolder = folder;
}

void NoteLeftoverFile(const QString& path, const QString& keeper, const QString& sameFileAs) {
  struct stat st {};
  const QByteArray file = native(QFileInfo(path).absoluteFilePath());
  const QByteArray identity = sameFileAs.isEmpty() ? file : native(sameFileAs);
  if (::lstat(identity.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const qint64 mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  const std::lock_guard<std::mutex> lock(g_notesMutex);
  appendNote("B " + QByteArray::number(qulonglong(st.st_dev)) + ' ' + QByteArray::number(qulonglong(st.st_ino)) + ' ' +
             QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(mtime) + ' ' + encodedPath(file) + ' ' +
             encodedPath(native(QFileInfo(keeper).absoluteFilePath())) + '\n');
}

int RemoveLeftoversOfEndedRuns() {
  QByteArray folder;
  {
    const std::lock_guard<std::mutex> lock(g_notesMutex);
    folder = native(g_notesFolder);
  }
  if (folder.isEmpty()) return 0;
  const FolderFd notes(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  const auto names = notes.valid() ? ListFolderAt(notes.get()) : std::nullopt;
  if (!names) return 0;
  int removed = 0;
  for (const QByteArray& name : *names) {
    const pid_t pid = notesPid(name);
    // a live process (a second instance, or one we may not ask) keeps everything
    if (pid == 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    const int fd = ::openat(notes.get(), name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    QByteArray text;
    char buffer[8192];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < (8 << 20);) text.append(buffer, n);
    ::close(fd);
    std::set<QByteArray> swept;
    for (const QByteArray& line : text.split('\n')) {
      const QList<QByteArray> fields = line.split(' ');
      if (fields.size() == 2 && fields[0] == "F") {
        const QByteArray path = QByteArray::fromPercentEncoding(fields[1]);
        if (path.startsWith('/') && swept.insert(path).second) removed += removeStaleIn(path, true);
      } else if (fields.size() > 1 && fields[0] == "B") {
        removed += removeNotedFile(fields);
      }
    }
    ::unlinkat(notes.get(), name.constData(), 0);
  }
  return removed;
}

int CreateTempAt(int folder, QByteArray* name) { return createTemp(folder, name); }

bool CreateTempFolderAt(int folder, QByteArray* name) {
  noteFolder(folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray candidate = tempName();
    if (::mkdirat(folder, candidate.constData(), 0777) == 0) {
      *name = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* reason, bool durable) {
  if (path.isEmpty()) {
    if (reason) *reason = QStringLiteral("no file name");
    return false;
  }
  const QByteArray target = QFile::encodeName(path);
  QString tempPath;
  const int fd = CreateUniqueTemp(path, &tempPath);
  if (fd < 0) return fail(reason, path, QStringLiteral("cannot create a temporary file beside ") + path, errno);
  const QByteArray temp = native(tempPath);

  // Keep the permissions of the file being replaced; a new file gets rw-r--r--.
  struct stat old {};
  const bool replacing = ::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
  ::fchmod(fd, replacing ? (old.st_mode & 07777) : 0644);

  if (!writeAll(fd, data.constData(), size_t(data.size()))) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.constData());
    return fail(reason, path, QStringLiteral("cannot write ") + path, err);
  }
  durable = durable && !syncsDeferred();
  if (durable && countedSync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.constData());
    return fail(reason, path, QStringLiteral("cannot flush ") + path, err);
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.constData());
    return fail(reason, path, QStringLiteral("cannot close ") + path, err);
  }
  if (::rename(temp.constData(), target.constData()) != 0) {
    const int err = errno;
    ::unlink(temp.constData());
    return fail(reason, path, QStringLiteral("cannot replace ") + path, err);
  }
  if (durable) SyncFolder(QFileInfo(path).absolutePath());
  return true;
}

AtomicFile::AtomicFile(const QString& path) : m_strPath(path) {}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Open() {
  Abandon();
  m_nError = 0;
  m_fd = CreateUniqueTemp(m_strPath, &m_strTemp);
  if (m_fd < 0) {
    Failed(errno);
    m_strTemp.clear();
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
  return Failed(errno);
}

bool AtomicFile::Commit() {
  if (m_fd < 0) {
    m_nError = EBADF;
    return false;
  }
  const bool durable = !syncsDeferred();
  if (durable && countedSync(m_fd) != 0) {
    Failed(errno);
    Abandon();
    return false;
  }
  const int rc = ::close(m_fd);
  m_fd = -1;
  if (rc != 0) {
    Failed(errno);
    ::unlink(native(m_strTemp).constData());
    return false;
  }
  if (::rename(native(m_strTemp).constData(), native(m_strPath).constData()) != 0) {
    Failed(errno);
    ::unlink(native(m_strTemp).constData());
    return false;
  }
  if (durable) SyncFolder(QFileInfo(m_strPath).absolutePath());
  return true;
}

bool AtomicFile::Failed(int error) {
  m_nError = error;
  WriteFailureWatch::Note(error, m_strPath);
  return false;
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
  const bool ok = countedSync(fd) == 0;
  ::close(fd);
  return ok;
}

DeferDiskSyncs::DeferDiskSyncs() { ++t_deferred; }

DeferDiskSyncs::~DeferDiskSyncs() { --t_deferred; }

bool DiskSyncsDeferred() { return syncsDeferred(); }

namespace {
thread_local WriteFailureWatch* t_watch = nullptr;  // the innermost watch of this thread
}  // namespace

WriteFailureWatch::WriteFailureWatch() : m_pOuter(t_watch) { t_watch = this; }

WriteFailureWatch::~WriteFailureWatch() { t_watch = m_pOuter; }

void WriteFailureWatch::Note(int error, const QString& path) {
  for (WriteFailureWatch* w = t_watch; w; w = w->m_pOuter) {
    if (w->m_nError != 0) continue;
    w->m_nError = error;
    w->m_strPath = path;
  }
}

bool WriteFailuresWatched() { return t_watch != nullptr; }

bool IsDiskFullError(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

uint64_t DiskSyncCount() { return g_syncs.load(std::memory_order_relaxed); }

int CreateUniqueTemp(const QString& path, QString* tempPath) {
  const QString folder = folderOf(path);
  RemoveStaleTemps(folder);
  const int dir = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  QByteArray name;
  const int fd = createTemp(dir, &name);
  const int err = errno;
  ::close(dir);
  if (fd < 0) {
    errno = err;
    return -1;
  }
  if (tempPath) *tempPath = folder + u'/' + QFile::decodeName(name);
  return fd;
}

int64_t ReadFully(int fd, char* buffer, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, buffer + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += size_t(n);
  }
  return int64_t(got);
}

namespace {

// Copies size bytes of `in` from offset onto `out` at its position, the
// kernel copying between the files where the file systems allow it.
bool copyBytes(int in, uint64_t offset, int out, uint64_t size) {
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

}  // namespace

bool CopyRange(int in, uint64_t offset, int out, uint64_t size, const std::function<void(uint64_t copied)>& copied) {
  const uint64_t end = offset + size;
  // Holes of `in` are kept as holes where `out` ends at its position (a new
  // file: nothing of its own lies under them) and `in` holds the whole range.
  struct stat inStat {}, outStat {};
  const off_t outStart = ::lseek(out, 0, SEEK_CUR);
  const off_t inPosition = ::lseek(in, 0, SEEK_CUR);
  const bool holes = outStart >= 0 && inPosition >= 0 && ::fstat(in, &inStat) == 0 && ::fstat(out, &outStat) == 0 &&
                     S_ISREG(inStat.st_mode) && S_ISREG(outStat.st_mode) && outStat.st_size == outStart &&
                     uint64_t(inStat.st_size) >= end;
  bool ok = true;
  bool endsInHole = false;
  uint64_t p = offset;
  while (ok && p < end) {
    uint64_t n = end - p;
    if (holes) {
      off_t data = ::lseek(in, off_t(p), SEEK_DATA);
      if (data < 0 && errno == ENXIO) data = off_t(end);  // a hole to the file's end
      if (data > off_t(p)) {
        n = std::min<uint64_t>(uint64_t(data), end) - p;
        ok = ::lseek(out, off_t(n), SEEK_CUR) >= 0;
        endsInHole = true;
      } else {
        const off_t hole = ::lseek(in, off_t(p), SEEK_HOLE);
        if (hole > off_t(p)) n = std::min<uint64_t>(n, uint64_t(hole) - p);
        endsInHole = false;
      }
    }
    if (!endsInHole) {
      if (copied) n = std::min<uint64_t>(n, kCopyPieceBytes);
      ok = copyBytes(in, p, out, n);
    }
    if (!ok) break;
    p += n;
    if (copied) copied(p - offset);
  }
  const int err = errno;
  if (holes) ::lseek(in, inPosition, SEEK_SET);
  // a range that ends in a hole: the file is given its length
  if (ok && holes && endsInHole && ::ftruncate(out, outStart + off_t(size)) != 0) return false;
  errno = err;
  return ok;
}

}  // namespace ac
