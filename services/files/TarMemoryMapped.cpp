#include "services/files/TarMemoryMapped.h"

#include "services/core/DataPath.h"
#include "services/files/FileOps.h"
#include "services/files/FolderSize.h"
#include "services/core/OsHelpers.h"
#include "services/core/StringTable.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedRead.h"
#include "platform/Log.h"
#include "platform/SafePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSizeOffset = 124;
constexpr int kSizeLength = 12;
constexpr int kTypeOffset = 156;
constexpr int kPath2Offset = 157;
constexpr int kVersionOffset = 263;
constexpr int kPathFieldBytes = 100;
constexpr char kTypeFolder = '5';
constexpr char kWrittenVersion = '2';

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The entry type of a file from its extension.
char typeOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
  if (ext == QLatin1String("bmp") || ext == QLatin1String("png") || ext == QLatin1String("jpg") ||
      ext == QLatin1String("jpeg"))
    return '1';
  if (ext == QLatin1String("rtf")) return '2';
  return '0';
}

struct Header {
  QString path;
  char type = 0;
  char version = 0;
  uint64_t size = 0;
};

// Validates and decodes one header; nullopt for a bad version or type byte.
std::optional<Header> decodeHeader(const unsigned char* h, uint64_t at, uint64_t archiveSize) {
  Header out;
  out.version = char(h[kVersionOffset]);
  if (out.version != 0 && out.version != '1' && out.version != '2') {
    AC_LOG("Invalidate Version (uSeek : %I64u / %I64u) / version : [%c]", at, archiveSize, out.version);
    return std::nullopt;
  }
  if (at == 0) {
    if (out.version) AC_LOG("version : [%c]", out.version);
    else AC_LOG("version : [NULL]");
  }
  out.type = char(h[kTypeOffset]);
  if (out.type != '0' && out.type != '1' && out.type != '2' && out.type != '5') {
    AC_LOG("Invalidate typeflag(uSeek : %I64u / %I64u)", at, archiveSize);
    return std::nullopt;
  }
  char16_t units[TarMemoryMapped::kMaxPathUnits];
  int n = 0;
  for (int half = 0; half < 2; ++half) {
    const unsigned char* field = h + (half == 0 ? 0 : kPath2Offset);
    for (int i = 0; i < kPathFieldBytes; i += 2) units[n++] = char16_t(field[i] | (field[i + 1] << 8));
  }
  int len = 0;
  while (len < n && units[len] != 0) ++len;
  out.path = QString::fromUtf16(units, len);
  // octal digits up to the first NUL (leading blanks and a trailing blank
  // as classic tar writes them are tolerated)
  int i = kSizeOffset;
  const int end = kSizeOffset + kSizeLength;
  while (i < end && h[i] == ' ') ++i;
  for (; i < end && h[i] >= '0' && h[i] <= '7'; ++i) out.size = out.size * 8 + uint64_t(h[i] - '0');
  return out;
}

// The entry's name below the archived folder: the path after its first
// separator ('\', or '/' when it has none); empty for the folder itself.
QString entryName(const QString& path) {
  qsizetype sep = path.indexOf(u'\\');
  if (sep < 0) sep = path.indexOf(u'/');
  return sep < 0 ? QString() : path.mid(sep + 1);
}

bool readFully(int fd, void* buffer, size_t size, uint64_t offset) {
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t n = ::pread(fd, p, size, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
    offset += uint64_t(n);
  }
  return true;
}

// Whether every byte from `from` to `end` is zero. Holes of a sparse file
// are zeros without being read: only the data between them is.
bool restIsZero(int fd, uint64_t from, uint64_t end) {
  char buffer[65536];
  while (from < end) {
    uint64_t stop = end;
    const off_t data = ::lseek(fd, off_t(from), SEEK_DATA);
    if (data < 0 && errno == ENXIO) return true;  // nothing but a hole to the end
    if (data >= 0) {
      from = uint64_t(data);
      if (from >= end) return true;
      const off_t hole = ::lseek(fd, data, SEEK_HOLE);
      if (hole > data) stop = std::min(end, uint64_t(hole));
    }
    // (a file system that cannot tell its holes is read through)
    while (from < stop) {
      const size_t n = size_t(std::min<uint64_t>(sizeof buffer, stop - from));
      if (!readFully(fd, buffer, n, from)) return false;
      if (!std::all_of(buffer, buffer + n, [](char c) { return c == 0; })) return false;
      from += n;
    }
  }
  return true;
}

// Opens a regular file without waiting (OpenRegularFile): the descriptor
// and its size as opened, or -1 with the log's "Error Line" of `line`.
int openRegular(const QString& path, int line, uint64_t* size) {
  ac::BoundedReadStatus status = ac::BoundedReadStatus::kFailed;
  int err = 0;
  qint64 opened = 0;
  const int fd = ac::OpenRegularFile(path, &status, &err, &opened);
  if (fd < 0)
    AC_LOG("Error Line : %d\n%s\nFileName : %s", line,
           status == ac::BoundedReadStatus::kNotAFile ? QStringLiteral("not a regular file") : FormatWin32Error(err), path);
  *size = uint64_t(opened);
  return fd;
}

// What could not be extracted, in our words, for the caller to tell (empty:
// nothing to tell); the system's go to the log. A full disk under a watch of
// the writes is told by the watch's owner.
QString failureText(const char* what, int err, const QString& entry) {
  const QString error = FormatWin32Error(err);
  AC_LOG("%s\n%s\n%s", QString::fromLatin1(what), error, entry);
  if (ac::IsDiskFullError(err) && ac::WriteFailuresWatched()) return {};
  return LoadFormatString(64005, ac::leafOf(entry));
}

// Every component of a relative name fits a Linux file name (255 bytes).
bool fitsFileSystem(const QString& rel) {
  for (const QString& part : rel.split(u'/'))
    if (native(part).size() > NAME_MAX) return false;
  return true;
}

// Rebuilds the tree of folder `from` inside the empty folder `to`: folders
// anew, files as hard links (copies where the file system has none), links
// as links; nothing is followed and nothing in `from` changes.
bool mirrorTree(int from, int to) {
  const auto names = ac::ListFolderAt(from);
  if (!names) return false;
  for (const QByteArray& name : *names) {
    const char* n = name.constData();
    struct stat st {};
    if (::fstatat(from, n, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
      if (::mkdirat(to, n, 0700) != 0) return false;
      const ac::FolderFd in(::openat(from, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      const ac::FolderFd out(::openat(to, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!in.valid() || !out.valid() || !mirrorTree(in.get(), out.get())) return false;
      if (::fchmod(out.get(), st.st_mode & 07777) != 0) return false;
    } else if (S_ISREG(st.st_mode)) {
      if (::linkat(from, n, to, n, 0) == 0) continue;
      if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP && errno != ENOSYS) return false;
      const int in = ::openat(from, n, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      const int out = in < 0 ? -1 : ::openat(to, n, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 07777);
      bool ok = out >= 0 && ac::CopyRange(in, 0, out, uint64_t(st.st_size));
      const int err = errno;
      if (in >= 0) ::close(in);
      if (out >= 0 && ::close(out) != 0) ok = false;
      if (!ok) {
        errno = err;
        return false;
      }
    } else if (S_ISLNK(st.st_mode)) {
      std::vector<char> link(size_t(st.st_size) + 2);
      const ssize_t len = ::readlinkat(from, n, link.data(), link.size() - 1);
      if (len < 0 || size_t(len) >= link.size() - 1) return false;
      link[size_t(len)] = 0;
      if (::symlinkat(link.data(), to, n) != 0) return false;
    } else {
      AC_LOG("not kept (neither file, folder nor link) : %s", QFile::decodeName(name));
    }
  }
  return true;
}

// The new folder an archive is extracted into, beside its target. Begin
// makes it (holding the target's present content), Commit swaps it in; one
// not committed is removed with everything in it.
class Staging {
public:
  Staging() = default;
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  ~Staging() {
    if (m_parent.valid() && !m_name.isEmpty() && !ac::RemoveEntryAt(m_parent.get(), m_name))
      AC_LOG("not removed : %s/%s (%s)", m_parentPath, QFile::decodeName(m_name), FormatWin32Error(errno));
  }

  bool Begin(const QString& target, const QString& archive) {
    // the target itself is the program's own folder: a link there is the user's choice
    const QFileInfo info(target);
    m_existed = info.exists();
    if (m_existed && !info.isDir()) return fail(ENOTDIR, archive);
    const QFileInfo real(m_existed ? info.canonicalFilePath() : info.absoluteFilePath());
    m_parentPath = real.absolutePath();
    m_target = native(real.fileName());
    std::error_code ec;
    std::filesystem::create_directories(native(m_parentPath).toStdString(), ec);
    if (ec) return fail(ec.value(), archive);
    ac::RemoveStaleTemps(m_parentPath);
    m_parent = ac::FolderFd(::open(native(m_parentPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_parent.valid() || !ac::CreateTempFolderAt(m_parent.get(), &m_name)) return fail(errno, archive);
    if (!m_existed) return true;
    const ac::FolderFd from(::openat(m_parent.get(), m_target.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const ac::FolderFd to(::openat(m_parent.get(), m_name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!from.valid() || !to.valid() || ::fstat(from.get(), &st) != 0 || !mirrorTree(from.get(), to.get()) ||
        ::fchmod(to.get(), st.st_mode & 07777) != 0)
      return fail(errno, archive);
    return true;
  }

  QString Path() const { return m_parentPath + u'/' + QFile::decodeName(m_name); }

  bool Commit(const QString& archive) {
    const int parent = m_parent.get();
    const char* staged = m_name.constData();
    const char* target = m_target.constData();
    if (!m_existed) {
      int rc = ::renameat2(parent, staged, parent, target, RENAME_NOREPLACE);
      if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) rc = ::renameat(parent, staged, parent, target);
      if (rc != 0) return fail(errno, archive);
      m_name.clear();
    } else if (::renameat2(parent, staged, parent, target, RENAME_EXCHANGE) != 0) {
      if (errno != EINVAL && errno != ENOSYS) return fail(errno, archive);
      // no atomic exchange here: the old folder goes aside first, and back on failure
      QByteArray aside;
      if (!ac::CreateTempFolderAt(parent, &aside)) return fail(errno, archive);
      if (::renameat(parent, target, parent, aside.constData()) != 0) {
        const int err = errno;
        ::unlinkat(parent, aside.constData(), AT_REMOVEDIR);
        return fail(err, archive);
      }
      if (::renameat(parent, staged, parent, target) != 0) {
        const int err = errno;
        ::renameat(parent, aside.constData(), parent, target);
        return fail(err, archive);
      }
      m_name = aside;
    }
    // what is under the staging name now is the old content; the destructor removes it
    ac::SyncFolder(m_parentPath);
    return true;
  }

private:
  bool fail(int err, const QString& archive) {
    AC_LOG("Error Line : %d\n%s\nFileName : %s", 25, FormatWin32Error(err), archive);
    if (ac::IsDiskFullError(err) && !m_parentPath.isEmpty()) ac::WriteFailureWatch::Note(err, m_parentPath);
    errno = err;
    return false;
  }

  ac::FolderFd m_parent;
  QString m_parentPath;
  QByteArray m_name;    // the staging folder's name in the parent
  QByteArray m_target;  // the target's name in the parent
  bool m_existed = false;
};

}  // namespace

bool TarMemoryMapped::CreateTarFile(const QString& source, const QString& archive, ac::IProgress* progress,
                                    uint64_t archiveSize, bool retry) {
  m_strEmptyFile.clear();
  m_bEmptyFile = false;
  m_nWriteError = 0;
  if (WriteArchive(source, archive, progress, archiveSize)) return true;
  if (!retry) return false;
  AC_LOG("[%s] is Retry", archive);
  if (progress) progress->Step(ac::IProgress::SetPosition, 0);
  const bool ok = CreateTarFile(source, archive, progress, archiveSize, false);
  if (!ok) AC_LOG("failed");
  return ok;
}

bool TarMemoryMapped::WriteArchive(const QString& source, const QString& archive, ac::IProgress* progress,
                                   uint64_t archiveSize) {
  const QFileInfo info(QDir::cleanPath(QFileInfo(source).absoluteFilePath()));
  if (!info.exists()) {
    AC_LOG("not exist folder");
    return false;
  }
  if (info.fileName().isEmpty()) {
    AC_LOG("dot folder");
    return false;
  }
  ac::AtomicFile file(archive);
  if (!file.Open()) {
    m_nWriteError = file.Error();
    AC_LOG("Error Line : %d\n%s", 1, FormatWin32Error(file.Error()));
    return false;
  }
  m_fd = file.Handle();
  m_chunk.assign(kWriteBuffer, 0);
  m_nFill = 0;
  m_uWritten = 0;
  m_uLimit = archiveSize;
  m_pProgress = progress;
  bool ok = info.isDir() ? EnumFiles(info.absoluteFilePath(), info.fileName())
                         : setVectorDataFromFile(info.absoluteFilePath(), info.fileName());
  ok = ok && FlushChunk();
  if (ok && m_uWritten != archiveSize) {
    AC_LOG("Error Line : %d\narchive %I64u bytes, computed %I64u", 2, m_uWritten, archiveSize);
    ok = false;
  }
  m_fd = -1;
  m_pProgress = nullptr;
  m_chunk.clear();
  m_chunk.shrink_to_fit();
  if (!ok) return false;  // the temporary file is removed with `file`

  const bool emptyStop = m_bEmptyFile;
  const QString emptyName = m_strEmptyFile;
  const bool verified = UnTar(file.TempPath(), nullptr, true, 0);
  m_bEmptyFile = emptyStop;
  m_strEmptyFile = emptyName;
  if (!verified) {
    AC_LOG("Error Line : %d\nverification failed : %s", 3, file.TempPath());
    return false;
  }
  if (!file.Commit()) {
    m_nWriteError = file.Error();
    AC_LOG("Error Line : %d\n%s", 4, FormatWin32Error(file.Error()));
    return false;
  }
  AC_LOG("[%s] is Ok", archive);
  return true;
}

bool TarMemoryMapped::EnumFiles(const QString& folder, const QString& entryPath) {
  if (!CreateHeader(entryPath, 0, kTypeFolder)) return false;
  AC_LOG("strpath : %s", entryPath);
  bool listed = true;
  const auto entries = ac::ListFolder(folder, &listed);
  if (!listed) return false;
  for (const ac::FolderEntry& e : entries) {
    const QString childEntry = entryPath + u'\\' + e.name;
    if (e.folder) {
      if (!EnumFiles(e.path, childEntry)) {
        AC_LOG("failed");
        return false;
      }
    } else if (!setVectorDataFromFile(e.path, childEntry)) {
      AC_LOG("setVectorDataFromFile failed");
      return false;
    }
  }
  return true;
}

bool TarMemoryMapped::setVectorDataFromFile(const QString& file, const QString& entryPath) {
  if (m_lstLeftOut.contains(file)) {
    AC_LOG("Left out(%s)", file);
    return true;
  }
  if (m_pPages && !IsUsed(file, m_pPages)) {
    AC_LOG("Not used(%s)", file);
    return true;
  }
  // A pipe or a device in the folder is not waited on, not read: the save fails.
  uint64_t size = 0;
  const int fd = openRegular(file, 5, &size);
  if (fd < 0) return false;
  const QString name = QFileInfo(file).fileName();
  AC_LOG("%s (%I64d Bytes)", name, size);
  bool ok = false;
  if (size == 0) {
    AC_LOG("0Kbytes File");
    m_strEmptyFile = name;
    m_bEmptyFile = true;
  } else if (size >= ac::kMaxSavedSize) {
    // the size field holds 32 bits: a larger file would be stored wrongly
    AC_LOG("Error Line : %d\nfile of 4 GiB or more\nFileName : %s", 6, file);
  } else if (CreateHeader(entryPath, size, typeOf(name))) {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    uint64_t left = size;
    ok = true;
    while (ok && left > 0) {
      if (m_uWritten + m_nFill + 1 > m_uLimit) {
        AC_LOG("Error Line : %d\narchive larger than computed (%I64u)\nFileName : %s", 7, m_uLimit, file);
        ok = false;
        break;
      }
      const size_t room = std::min<uint64_t>({m_chunk.size() - m_nFill, left, m_uLimit - m_uWritten - m_nFill});
      const ssize_t n = ::read(fd, m_chunk.data() + m_nFill, room);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        AC_LOG("Error Line : %d\n%s\nFileName : %s", 8, n == 0 ? QStringLiteral("file shrank") : FormatWin32Error(errno),
               file);
        ok = false;
        break;
      }
      m_nFill += size_t(n);
      left -= uint64_t(n);
      if (m_nFill == m_chunk.size()) ok = FlushChunk();
    }
  }
  ::close(fd);
  return ok;
}

bool TarMemoryMapped::CreateHeader(const QString& entryPath, uint64_t size, char type) {
  if (entryPath.size() > kMaxPathUnits) {
    // a cut path would extract somewhere else: refuse it
    AC_LOG("Error Line : %d\npath of %d units is too long : %s", 9, int(entryPath.size()), entryPath);
    return false;
  }
  char h[kHeaderSize] = {};
  for (qsizetype i = 0; i < entryPath.size(); ++i) {
    const char16_t u = entryPath[i].unicode();
    char* at = i < 50 ? h + 2 * i : h + kPath2Offset + 2 * (i - 50);
    at[0] = char(u & 0xFF);
    at[1] = char(u >> 8);
  }
  std::snprintf(h + kSizeOffset, kSizeLength, "%o", unsigned(uint32_t(size)));
  h[kTypeOffset] = type;
  h[kVersionOffset] = kWrittenVersion;
  return CopyData(h, sizeof h);
}

bool TarMemoryMapped::CopyData(const char* data, size_t size) {
  if (m_uWritten + m_nFill + size > m_uLimit) {
    AC_LOG("Error Line : %d\narchive larger than computed (%I64u)", 10, m_uLimit);
    return false;
  }
  while (size > 0) {
    const size_t n = std::min(size, m_chunk.size() - m_nFill);
    std::memcpy(m_chunk.data() + m_nFill, data, n);
    m_nFill += n;
    data += n;
    size -= n;
    if (m_nFill == m_chunk.size() && !FlushChunk()) return false;
  }
  return true;
}

bool TarMemoryMapped::FlushChunk() {
  const char* p = m_chunk.data();
  size_t left = m_nFill;
  while (left > 0) {
    const ssize_t n = ::write(m_fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // a write that takes nothing is a full disk
      m_nWriteError = n < 0 ? errno : ENOSPC;
      AC_LOG("Error Line : %d\n%s", 11, FormatWin32Error(m_nWriteError));
      return false;
    }
    p += n;
    left -= size_t(n);
  }
  const uint64_t before = m_uWritten;
  m_uWritten += m_nFill;
  m_nFill = 0;
  // one progress step for every 64 KiB chunk of the archive completed
  if (m_pProgress)
    for (uint64_t i = before / kChunkSize; i < m_uWritten / kChunkSize; ++i) m_pProgress->Step(ac::IProgress::Advance);
  return true;
}

QString TarMemoryMapped::BesideArchiveFolder(const QString& archive) {
  // the archive's own path without its extension
  const QFileInfo info(archive);
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return info.absolutePath() + u'/' + (dot > 0 ? name.left(dot) : name);
}

bool TarMemoryMapped::UnTar(const QString& archive, ac::IProgress* progress, bool checkOnly, unsigned mode) {
  m_strEmptyFile.clear();
  m_bEmptyFile = false;
  m_strFailure.clear();
  QString target;
  if (!checkOnly) {
    if (mode & BesideArchive) {
      target = BesideArchiveFolder(archive);
    } else {
      target = GetDataPath(2);
    }
    if (target.isEmpty()) {
      AC_LOG("Error Line : %d\nno target folder\nFileName : %s", 20, archive);
      return false;
    }
  }
  // A regular file only, opened without waiting (a pipe, a device: refused
  // at once), and no larger than a saved work can be, told from the size
  // the open saw before anything of it is read.
  uint64_t archiveSize = 0;
  const int fd = openRegular(archive, 21, &archiveSize);
  if (fd < 0) return false;
  if (archiveSize > kMaxArchiveSize) {
    AC_LOG("Error Line : %d\narchive of %I64u bytes, larger than a saved work\nFileName : %s", 28, archiveSize, archive);
    ::close(fd);
    return false;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  const bool picturesOnly = mode & PicturesOnly;

  // Where the entries end: the archive's end, or the start of a zero tail
  // that the first pass found (the second does not read the tail again).
  uint64_t entriesEnd = archiveSize;
  // One pass over the headers; with `root` set the entries are written below
  // that folder (each folder on the way opened without following links).
  auto pass = [&](const QString& root) -> bool {
    unsigned char h[kHeaderSize];
    uint64_t p = 0;
    while (p < entriesEnd) {
      const size_t got = size_t(std::min<uint64_t>(kHeaderSize, archiveSize - p));
      if (!readFully(fd, h, got, p)) {
        AC_LOG("FindNextHeader Failed");
        return false;
      }
      // Zero bytes after the last entry (a tail the writer reserved but did
      // not fill) end the archive; anything else short of a header is a cut.
      if (std::all_of(h, h + got, [](unsigned char c) { return c == 0; }) && restIsZero(fd, p + got, archiveSize)) {
        if (p == 0) {
          // zeros where the first header belongs: nothing was ever written
          AC_LOG("Error Line : %d\nno entry (%I64u bytes of zeros)\nFileName : %s", 29, archiveSize, archive);
          return false;
        }
        entriesEnd = p;
        break;
      }
      if (got < size_t(kHeaderSize)) {
        AC_LOG("Error Line : %d\ntruncated header (uSeek : %I64u / %I64u)", 26, p, archiveSize);
        return false;
      }
      const auto header = decodeHeader(h, p, archiveSize);
      if (!header) {
        AC_LOG("FindNextHeader Failed");
        return false;
      }
      p += kHeaderSize;
      const QString name = entryName(header->path);
      const bool folder = header->type == kTypeFolder;
      // where the entry goes, relative to the target ('/'-separated); empty
      // for the archived folder itself and for what this mode skips
      QString dest;
      if (!name.isEmpty()) {
        const auto rel = ac::safeRelativeName(name);
        if (!rel) {
          AC_LOG("Error Line : %d\nunsafe entry name : %s\nFileName : %s", 22, header->path, archive);
          return false;
        }
        dest = *rel;
        if (picturesOnly) {
          const qsizetype sep = dest.indexOf(u'/');
          dest = !folder && sep > 0 && dest.left(sep) == QLatin1String("images") ? dest.mid(sep + 1) : QString();
        }
        if (!dest.isEmpty() && !fitsFileSystem(dest)) {
          // names made on Windows count UTF-16 units; Linux counts bytes
          const QString error = FormatWin32Error(ENAMETOOLONG);
          if (!checkOnly) m_strFailure = failureText("Extract Failed", ENAMETOOLONG, header->path);
          AC_LOG("Error Line : %d\n%s\nFileName : %s\nEntry : %s", 27, error, archive, header->path);
          return false;
        }
      }
      if (folder) {
        AC_LOG("Extract Directory : [%s]", name);
        if (!root.isEmpty() && !dest.isEmpty() && !ac::OpenFolderBelow(root, dest, true).valid()) {
          const int err = errno;
          const QString error = FormatWin32Error(err);
          if (ac::IsDiskFullError(err)) ac::WriteFailureWatch::Note(err, root + u'/' + dest);
          m_strFailure = failureText("CreateDirectory Failed", err, header->path);
          AC_LOG("Error Line : %d\n%s\nFileName : %s", 23, error, archive);
          return false;
        }
      } else {
        AC_LOG("Extract File : %s (%I64d Bytes)", name, header->size);
        const uint64_t stored = header->version == 0 ? (header->size + 511) / 512 * 512 : header->size;
        if (header->size > archiveSize - p || stored > archiveSize - p) {
          AC_LOG("FileSize Error");
          return false;
        }
        if (root.isEmpty() && m_pDataFiles && !checkOnly && !name.isEmpty() && header->size <= kMaxDataFile &&
            name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) {
          QByteArray bytes(qsizetype(header->size), Qt::Uninitialized);
          if (readFully(fd, bytes.data(), size_t(header->size), p))
            m_pDataFiles->push_back({QString(name).replace(u'\\', u'/'), bytes});
        }
        // a large entry steps the bar as it goes, so that the windows stay painted
        const auto copied = [&](uint64_t done) {
          if (progress && done < header->size) progress->Step(ac::IProgress::SetPosition, int((p + done) * 100 / archiveSize));
        };
        if (!root.isEmpty() && !dest.isEmpty() && !Extract(fd, root, dest, p, header->size, copied)) {
          const int err = errno;
          const QString error = FormatWin32Error(err);
          m_strFailure = failureText("Extract Failed", err, header->path);
          AC_LOG("Error Line : %d\n%s\nFileName : %s", 24, error, archive);
          return false;
        }
        p += stored;
      }
      if (progress && !root.isEmpty()) progress->Step(ac::IProgress::SetPosition, int(p * 100 / archiveSize));
    }
    return true;
  };

  // Everything is checked before anything is written; then the entries go
  // into a new folder beside the target, which takes the target's place only
  // when every entry was written. A failure leaves the target as it was.
  bool ok = pass(QString());
  if (ok && !checkOnly) {
    Staging staging;
    ok = staging.Begin(target, archive) && pass(staging.Path()) && staging.Commit(archive);
  }
  ::close(fd);
  return ok;
}

bool TarMemoryMapped::Extract(int archive, const QString& root, const QString& rel, uint64_t offset, uint64_t size,
                              const std::function<void(uint64_t)>& copied) {
  if (size == 0) return true;
  const qsizetype cut = rel.lastIndexOf(u'/');
  const auto noteFull = [&root, &rel] {
    const int err = errno;
    if (ac::IsDiskFullError(err)) ac::WriteFailureWatch::Note(err, root + u'/' + rel);
    errno = err;
    return false;
  };
  const ac::FolderFd folder = ac::OpenFolderBelow(root, cut < 0 ? QString() : rel.left(cut), true);
  if (!folder.valid()) return noteFull();
  const QByteArray leaf = native(rel.mid(cut + 1));
  QByteArray temp;
  const int out = ac::CreateTempAt(folder.get(), &temp);
  if (out < 0) return noteFull();
  bool ok = ac::CopyRange(archive, offset, out, size, copied);
  int err = ok ? 0 : errno;
  if (::close(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // renaming replaces whatever has the name (a link is replaced, never followed)
  if (ok && ::renameat(folder.get(), temp.constData(), folder.get(), leaf.constData()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlinkat(folder.get(), temp.constData(), 0);
    AC_LOG("Error Line : %d\n%s", 30, FormatWin32Error(err));
    // the copy writes past the atomic files: a full disk is noted here for the watches
    if (ac::IsDiskFullError(err)) ac::WriteFailureWatch::Note(err, root + u'/' + rel);
    errno = err;
  }
  return ok;
}
