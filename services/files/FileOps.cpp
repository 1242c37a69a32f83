/*
 * Carries out moves, copies, renames and deletes for paths given as QString, working on
 * std::filesystem paths and carrying the cause of a failure in an error_code until it is logged.
 * FolderOperation checks its arguments and then hands over to moveTree, copyTree, removeTree or a
 * plain rename. The copies end in copyFile, which fills a temporary file and renames it into
 * place. ListFolder and the wildcard matching feed FindMatches and through it IsExistFile, which
 * decides whether an operation has a source at all. RenamePathFile draws new names from a clock
 * and remembers the last one in a global.
 */
#include "services/files/FileOps.h"

#include "services/core/StringTable.h"
#include "services/core/OsHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedRead.h"
#include "platform/Log.h"
#include "platform/SafePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ac {

namespace {

// Goes through Qt's file name encoding, as fromPath does on the way back, so that a name read from
// a folder reaches the system with the same bytes.
fs::path toPath(const QString& s) { return fs::path(QFile::encodeName(s).toStdString()); }
QString fromPath(const fs::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.native())); }

bool hasWildcards(const QString& s) { return s.contains(u'*') || s.contains(u'?'); }

// Eats pattern and name from the front together; '?' takes exactly one UTF-16 unit. At a '*' it
// tries each possible rest of the name by recursion: for "a*c" and "abc" the star first leaves
// "bc", which fails, then "c", which matches.
bool matchFrom(QStringView p, QStringView n) {
  while (!p.isEmpty()) {
    if (p[0] == u'*') {
      p = p.mid(1);
      if (p.isEmpty()) return true;
      // The bound is inclusive, so that the star may also swallow the whole rest of the name.
      for (qsizetype i = 0; i <= n.size(); ++i)
        if (matchFrom(p, n.mid(i))) return true;
      return false;
    }
    if (n.isEmpty()) return false;
    if (p[0] != u'?' && p[0].toCaseFolded() != n[0].toCaseFolded()) return false;
    p = p.mid(1);
    n = n.mid(1);
  }
  // The pattern is used up, so leftover characters in the name mean no match: "ab" does not match
  // "abc".
  return n.isEmpty();
}

// Looks at what the path leads to, so a link to a plain file yields that file's size, while
// ListFolder leaves links out. A missing path, a device or a pipe gives nullopt.
std::optional<FolderEntry> entryOf(const fs::path& p) {
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  if (ec) return std::nullopt;
  FolderEntry e;
  e.path = fromPath(p);
  e.name = fromPath(p.filename());
  if (fs::is_directory(st)) {
    e.folder = true;
  } else if (fs::is_regular_file(st)) {
    e.size = fs::file_size(p, ec);
    if (ec) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return e;
}

}  // namespace

bool WildcardMatch(const QString& pattern, const QString& name) {
  // Taken before the real matching because matchFrom would ask for a dot in the name for "*.*".
  if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*")) return true;
  if (matchFrom(pattern, name)) return true;
  // "name.*" also matches a name without an extension
  return pattern.endsWith(QLatin1String(".*")) && matchFrom(QStringView(pattern).chopped(2), name);
}

// Never throws for an unreadable folder: it returns the entries read until the error, and *ok is
// true only when the listing is complete. A caller that passes no ok cannot tell an empty folder
// from an unreadable one.
std::vector<FolderEntry> ListFolder(const QString& folder, bool* ok) {
  std::vector<FolderEntry> out;
  std::error_code ec;
  fs::directory_iterator it(toPath(folder), ec);
  if (ec) {
    AC_LOG("folder not readable : %s (%s)", folder, FormatWin32Error(ec.value()));
    if (ok) *ok = false;
    return out;
  }
  // increment(ec) reports an error instead of throwing and then leaves the iterator at the end, so
  // the loop stops and ec is examined below.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // links are not followed: an album folder holds plain files and folders
    const fs::file_status st = it->symlink_status(ec);
    // An entry that cannot be examined ends the listing instead of being skipped, so that *ok
    // turns false.
    if (ec) break;
    if (!fs::is_directory(st) && !fs::is_regular_file(st)) continue;
    FolderEntry e;
    e.path = fromPath(it->path());
    e.name = fromPath(it->path().filename());
    e.folder = fs::is_directory(st);
    if (!e.folder) e.size = it->file_size(ec);
    if (ec) break;
    out.push_back(std::move(e));
  }
  if (ec) AC_LOG("folder not fully read : %s (%s)", folder, FormatWin32Error(ec.value()));
  if (ok) *ok = !ec;
  // Names that differ only in case are ordered by their exact spelling, so the result does not
  // depend on the order in which the folder delivers them. IsExistFile relies on the order, since
  // it judges the first match.
  std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) {
    const int c = a.name.compare(b.name, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return out;
}

// Only the last component is treated as a pattern; a '*' in a folder name before it is taken
// literally.
std::vector<FolderEntry> FindMatches(const QString& path) {
  if (path.isEmpty()) return {};
  const QString& slashed = path;
  const qsizetype cut = slashed.lastIndexOf(u'/');
  const QString last = slashed.mid(cut + 1);
  if (!hasWildcards(last)) {
    auto e = entryOf(toPath(slashed));
    if (!e) return {};
    return {*e};
  }
  const QString folder = cut < 0 ? QStringLiteral(".") : (cut == 0 ? QStringLiteral("/") : slashed.left(cut));
  std::vector<FolderEntry> out;
  for (FolderEntry& e : ListFolder(folder))
    if (WildcardMatch(last, e.name)) out.push_back(std::move(e));
  return out;
}

}  // namespace ac

namespace {

using ac::fromPath;
using ac::toPath;

QString kindTitle(int kind) {
  switch (kind) {
    case ac::FO_MOVE_KIND: return LoadFormatString(327);
    case ac::FO_COPY_KIND: return LoadFormatString(127);
    case ac::FO_DELETE_KIND: return LoadFormatString(129);
    case ac::FO_RENAME_KIND: return LoadFormatString(130);
    default: return {};
  }
}

// Copies one file over its destination through a temporary file beside it,
// so that a failed copy never leaves a partial file under the name.
bool copyFile(const fs::path& from, const fs::path& to, std::error_code& ec,
              const std::function<void(uint64_t)>& copied = {}) {
  fs::create_directories(to.parent_path(), ec);
  if (ec) return false;
  // a regular file only, opened without waiting: a pipe is not waited on,
  // a device not copied on (nor copied as an empty file)
  ac::BoundedReadStatus opened = ac::BoundedReadStatus::kFailed;
  int err = 0;
  // Size and mode are then read from the open descriptor, so they belong to the very file being
  // copied even if its name is given to another one meanwhile.
  const int in = ac::OpenRegularFile(fromPath(from), &opened, &err);
  struct stat st {};
  if (in < 0 || ::fstat(in, &st) != 0) {
    // Three sources of the cause: errno when fstat failed, EINVAL when the path is no regular
    // file, else the error of the opening. It is built before close, which may change errno.
    ec = std::error_code(in >= 0 ? errno : opened == ac::BoundedReadStatus::kNotAFile ? EINVAL : err,
                         std::generic_category());
    if (in >= 0) ::close(in);
    return false;
  }
  QString tmp;
  // The temporary lies beside the destination because a rename works only within one file system.
  const int out = ac::CreateUniqueTemp(fromPath(to), &tmp);
  bool ok = out >= 0 && ac::CopyRange(in, 0, out, uint64_t(st.st_size), copied);
  // errno is saved before the close calls can overwrite it.
  if (!ok) ec = std::error_code(errno, std::generic_category());
  ::close(in);
  // The permission bits are set while the file still has its temporary name, so it appears under
  // the final name with the source's mode. The mask drops the file type bits.
  if (out >= 0) {
    ::fchmod(out, st.st_mode & 07777);
    // Some file systems report a failed write only at close. An earlier error is kept, being the
    // first cause.
    if (::close(out) != 0 && ok) {
      ec = std::error_code(errno, std::generic_category());
      ok = false;
    }
    if (ok) fs::rename(toPath(tmp), to, ec);
    // The temporary is removed with an error code of its own, so that ec still tells why the copy
    // failed.
    if (!ok || ec) {
      std::error_code ignore;
      fs::remove(toPath(tmp), ignore);
      return false;
    }
  }
  return ok;
}

// Copies a file or a folder tree; the destination becomes the copy (an
// existing folder receives the content, existing files are replaced).
bool copyTree(const fs::path& from, const fs::path& to, std::error_code& ec) {
  // A link given as the source is followed, while links inside the tree do not come up in
  // ListFolder and are not copied. The first failure ends the copy; what was copied until then
  // stays.
  const fs::file_status st = fs::status(from, ec);
  if (ec) return false;
  if (!fs::is_directory(st)) return copyFile(from, to, ec);
  fs::create_directories(to, ec);
  if (ec) return false;
  bool ok = true;
  // ListFolder has set ok before the first pass. The entries of a partly read folder are still
  // copied, and the failure is reported after them.
  for (const ac::FolderEntry& e : ac::ListFolder(fromPath(from), &ok)) {
    if (!copyTree(toPath(e.path), to / toPath(e.name), ec)) return false;
  }
  // ListFolder tells only that reading failed, so a general I/O error stands for the cause. The
  // false result also keeps moveTree from removing the source.
  if (!ok) ec = std::make_error_code(std::errc::io_error);
  return ok;
}

// Removes a file or a folder tree as platform/SafePath's RemoveFolderTree
// does: a link at the path or inside the tree goes as a link, never followed.
bool removeTree(const fs::path& path, std::error_code& ec) {
  // The callee returns only a bool, so errno is read right after it; isBusy later decides on a
  // second try from this code.
  if (ac::RemoveFolderTree(fromPath(path))) return true;
  ec = std::error_code(errno, std::generic_category());
  return false;
}

// Tries a rename first, which moves a whole tree without touching its content. After the fallback
// the source is removed only once copyTree has returned true; if that removal fails, the result is
// false although the copy exists.
bool moveTree(const fs::path& from, const fs::path& to, std::error_code& ec) {
  fs::create_directories(to.parent_path(), ec);
  if (ec) return false;
  fs::rename(from, to, ec);
  if (!ec) return true;
  // another file system, or a folder onto an existing one: copy, then remove
  if (ec != std::errc::cross_device_link && ec != std::errc::directory_not_empty && ec != std::errc::file_exists)
    return false;
  // The rename's error was expected; from here on ec tells only of the copy or the removal.
  ec.clear();
  if (!copyTree(from, to, ec)) return false;
  return removeTree(from, ec);
}

bool isBusy(const std::error_code& ec) {
  return ec == std::errc::device_or_resource_busy || ec == std::errc::text_file_busy;
}

}  // namespace

// A null source is refused for each kind, an empty one for the four known kinds. An unknown kind
// passes the first checks and is turned down in the switch below.
bool FolderOperation(const QString& source, const QString& destination, int kind, bool retry) {
  if (source.isNull()) {
    AC_LOG("pszSrc is NULL");
    return false;
  }
  if (kind == ac::FO_DELETE_KIND) {
    if (source.isEmpty()) {
      AC_LOG("Not Exist Directory : SrcLen %d", int(source.size()));
      return false;
    }
    if (!IsExistFile(source)) return true;
  } else if (kind >= ac::FO_MOVE_KIND && kind <= ac::FO_RENAME_KIND) {
    if (source.isEmpty() || destination.isEmpty()) {
      AC_LOG("Not Exist Src or Dest : SrcLen %d / DestLen %d", int(source.size()), int(destination.size()));
      return false;
    }
    if (!IsExistFile(source)) {
      AC_LOG("Not Exist Directory : %s", source);
      return false;
    }
  }
  // Lengths count UTF-16 units: 257 are accepted, 258 refused.
  if (source.size() >= ac::kMaxOperationPath) {
    AC_LOG("Invalide Parameter : %s", source);
    return false;
  }
  if (kind != ac::FO_DELETE_KIND && destination.size() >= ac::kMaxOperationPath) {
    AC_LOG("Invalide Parameter : %s", destination);
    return false;
  }
  const fs::path from = toPath(source);
  const fs::path to = toPath(destination);
  if (kind != ac::FO_DELETE_KIND) {
    // a folder copied or moved into itself would never end
    const QString src = QDir::cleanPath(QFileInfo(source).absoluteFilePath()) + u'/';
    // The slash added to both paths keeps siblings apart: for the source "/a/b/" the destination
    // "/a/b/c/" is refused, "/a/b2/" is not. The source itself as destination is refused too.
    // Links are not resolved here.
    if ((QDir::cleanPath(QFileInfo(destination).absoluteFilePath()) + u'/').startsWith(src)) {
      AC_LOG("Invalide Parameter : %s", destination);
      return false;
    }
  }
  std::error_code ec;
  bool ok = false;
  switch (kind) {
    case ac::FO_MOVE_KIND: ok = moveTree(from, to, ec); break;
    case ac::FO_COPY_KIND: ok = copyTree(from, to, ec); break;
    case ac::FO_DELETE_KIND: ok = removeTree(from, ec); break;
    // A rename has no fallback: between two file systems it fails, where a move goes on to copy.
    case ac::FO_RENAME_KIND:
      fs::rename(from, to, ec);
      ok = !ec;
      break;
    default:
      AC_LOG("%d is not defined", kind);
      return false;
  }
  if (ok) return true;
  // The second call passes retry as false, so there are at most two tries. It runs through the
  // checks again, so a path that vanished during the wait counts as deleted.
  if (kind == ac::FO_DELETE_KIND && isBusy(ec)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    AC_LOG("SHFileOperation returned : 0x%x", ec.value());
    if (retry) return FolderOperation(source, destination, ac::FO_DELETE_KIND, false);
    AC_LOG("access denied");
    return false;
  }
  AC_LOG("Src:%s\nDest:%s\n%s Failed : 0x%08x\n%s", source, destination, kindTitle(kind), ec.value(),
         FormatWin32Error(ec.value()));
  return false;
}

// Goes straight to copyFile, without FolderOperation's tests for existence and for a destination
// inside the source.
bool CopyFileStepping(const QString& source, const QString& destination, const std::function<void(uint64_t)>& copied) {
  if (source.isEmpty() || destination.isEmpty() || source.size() >= ac::kMaxOperationPath ||
      destination.size() >= ac::kMaxOperationPath) {
    AC_LOG("Invalide Parameter : %s", source);
    return false;
  }
  std::error_code ec;
  if (copyFile(toPath(source), toPath(destination), ec, copied)) return true;
  AC_LOG("Src:%s\nDest:%s\n%s Failed : 0x%08x\n%s", source, destination, kindTitle(ac::FO_COPY_KIND), ec.value(),
         FormatWin32Error(ec.value()));
  return false;
}

// With wildcards only the first match by name counts: if "a.jpg" is empty and "b.jpg" is not,
// "*.jpg" gives false.
bool IsExistFile(const QString& path) {
  if (path.isEmpty()) return false;
  const auto matches = ac::FindMatches(path);
  if (matches.empty()) return false;
  const ac::FolderEntry& first = matches.front();
  if (first.folder) {
    AC_LOG("[%s] is Directory", first.path);
    return true;
  }
  if (first.size == 0) {
    AC_LOG("[%s] FileSize is 0", first.path);
    return false;
  }
  return true;
}

// A link is followed to its file. The final test of ec also catches file_size failing, which would
// otherwise hand out the largest uint64_t.
uint64_t GetFileSize64(const QString& path) {
  std::error_code ec;
  const uint64_t size = fs::is_regular_file(toPath(path), ec) ? fs::file_size(toPath(path), ec) : 0;
  return ec ? 0 : size;
}

void BackupDirectory(const QString& path) {
  const QString old = path + QStringLiteral(".old");
  // The older backup must move away first, since a rename onto a folder with content fails. The
  // recursion ends at the first name that IsExistFile reports as free.
  if (IsExistFile(old)) BackupDirectory(old);
  AC_LOG("[%s] To [%s]", path, old);
  if (!FolderOperation(path, old, ac::FO_RENAME_KIND, true)) return;
  std::error_code ec;
  // Adds read and write for the owner and leaves the other bits alone; a failure here is ignored.
  fs::permissions(toPath(old), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
}

namespace {
QString g_lastUniqueName;  // GUI thread only

// Milliseconds of a clock that setting the system time does not move. Cut to 32 bits, it starts
// again from 0 after about 49.7 days, so a number can come back and RenamePathFile has to check
// the folder.
uint32_t tickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

// Any entry named "<stem>" or "<stem>.<anything>" in the folder, empty files included.
bool stemTaken(const QString& folder, const QString& stem) {
  for (const ac::FolderEntry& e : ac::ListFolder(folder.isEmpty() ? QStringLiteral(".") : folder))
    if (ac::WildcardMatch(stem + QStringLiteral(".*"), e.name)) return true;
  return false;
}
}  // namespace

// Changes only the string and reserves the new name; the file under the old path is not touched.
// "/w/photo.jpg" may become "/w/81234567.jpg".
int RenamePathFile(QString& path) {
  // Without a separator sep is -1, so the folder part is empty and the whole path is the file
  // name.
  const qsizetype sep = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  const QString folderPart = path.left(sep + 1);
  const QString fileName = path.mid(sep + 1);
  const qsizetype dot = fileName.lastIndexOf(u'.');
  const QString ext = dot < 0 ? QString() : fileName.mid(dot);
  const QString folder = ac::toSlashes(folderPart);
  QString tick;
  // Each further try comes back to the sleep, which gives the clock time to move on to another
  // number.
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    tick = QString::number(tickCount());
    if (tick == g_lastUniqueName) continue;
    g_lastUniqueName = tick;
    if (stemTaken(folder, tick)) continue;
    // reserve the name: created exclusively, so no one else can draw it
    const QByteArray target = QFile::encodeName(folder + tick + ext);
    // O_EXCL settles the race left after stemTaken: if another process creates the name in
    // between, open fails with EEXIST and a new number is drawn.
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      break;
    }
    if (errno == EEXIST) continue;
    // Another number would not help against a missing folder or a full disk, so the loop ends here
    // and the path gets the name without a reserved file.
    const int err = errno;
    AC_LOG("name not reserved (%s): %s", QString::fromUtf8(target), FormatWin32Error(err));
    if (ac::IsDiskFullError(err)) ac::WriteFailureWatch::Note(err, QFile::decodeName(target));
    break;
  }
  const QString old = path;
  // Built from the folder part as it was passed in, so the caller's own separators survive.
  path = folderPart + tick + ext;
  AC_LOG("%s%s <- %s", tick, ext, old);
  return 1;
}

void RefreshDesktop(const QString& path) {
  // Linux desktops watch their folder themselves; there is nothing to notify.
  Q_UNUSED(path);
}
